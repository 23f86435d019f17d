// The current user's registry: keys and typed values (text, 32-bit number,
// binary) behind the Windows calls the program makes, kept in one text file
// in the settings folder ("registry.txt", never moved by "DataPath").
// Every call reads the file afresh and every change replaces it whole
// (written beside, flushed, renamed), under an exclusive lock on
// "registry.lock", so processes of the program never lose each other's
// values and a crash leaves either the old or the new store. Any thread.
//
// Only HKEY_CURRENT_USER exists. Key and value names compare without regard
// to ASCII case and keep the case they were created with; an empty value
// name is the key's default value. A store file that does not parse is left
// untouched: every call then fails with ERROR_BADDB (one trace line says
// where the file is damaged).
#pragma once

#include "platform/wintypes/hresult.h"
#include "platform/wintypes/wintypes.h"

#include <string>

struct RegKeyHandle;
using HKEY = RegKeyHandle*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens the key below key (sub-key names joined by '\'), creating it and its
// missing parents. disposition (may be null) tells which happened. The class,
// options and security arguments are accepted and ignored. Fails with
// ERROR_INVALID_PARAMETER for a sub-key that begins with '\', has an empty
// name between two '\' or a control character.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* className, DWORD options,
                    REGSAM access, void* security, PHKEY result, DWORD* disposition);

// Opens an existing key; ERROR_FILE_NOT_FOUND when it does not exist. A null
// or empty sub-key opens key itself again.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);

// Reads a value: its type to *type and its bytes to data (a text with its
// terminating zero, a number as four little-endian bytes). With data null
// only *size is set to the length. When *size is too small, ERROR_MORE_DATA
// and *size the length needed; a missing value gives ERROR_FILE_NOT_FOUND.
LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD* reserved, DWORD* type, BYTE* data,
                     DWORD* size);

// Stores a value of type REG_SZ (the text up to its first zero byte or size
// bytes), REG_DWORD (size 4) or REG_BINARY (at most 1 MiB). Other types or
// sizes give ERROR_INVALID_PARAMETER.
LONG RegSetValueEx(HKEY key, const char* valueName, DWORD reserved, DWORD type, const BYTE* data,
                   DWORD size);

// Removes a value; ERROR_FILE_NOT_FOUND when there is none.
LONG RegDeleteValue(HKEY key, const char* valueName);

// Frees a handle; closing HKEY_CURRENT_USER does nothing. A handle that is
// not open gives ERROR_INVALID_HANDLE, as every call given one does.
LONG RegCloseKey(HKEY key);

namespace registry {

// Holds the store's lock for the calling thread until it is destroyed, so that
// a value read and the change that depends on it form one step no other
// thread or process comes between. The calls above made on this thread
// meanwhile run under it; locks nest. IsHeld() is false when the lock file
// could not be opened (the calls then fail as they would without it).
class CStoreLock {
public:
    CStoreLock();
    ~CStoreLock();
    CStoreLock(const CStoreLock&) = delete;
    CStoreLock& operator=(const CStoreLock&) = delete;
    bool IsHeld() const { return m_bHeld; }

private:
    bool m_bHeld = false;
};

// The store file's path (in the settings folder of the moment).
std::string GetStorePath();

}  // namespace registry
