/*
 * Answers the registry calls from one text file in the settings folder. Nothing is cached: each
 * query or change parses the whole file into a KeyMap, and an open handle holds just a path and
 * its access rights. Queries load the store without the lock, while changes go through Mutate,
 * which holds the store lock from loading to saving. The set of open handles is shared by all
 * threads under its own mutex, and the lock depth is kept per thread.
 */
#include "platform/registry/registry.h"

#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/registry/store_p.h"
#include "platform/xdg/xdgdirs.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

// Holds the key's path, not its values, so a key that has gone from the store since it was opened
// is noticed at the next call.
struct RegKeyHandle {
    std::string path;
    REGSAM access = 0;
};

namespace registry {
namespace {

std::mutex g_handleMutex;
std::set<HKEY> g_handles;   // guarded by g_handleMutex

// Lets a thread that holds the store lock take it again without locking the file a second time.
thread_local int t_lockDepth = 0;
thread_local std::optional<fsutil::CFileLock> t_lock;   // held while t_lockDepth > 0

std::mutex g_reportMutex;
std::string g_lastReport;   // guarded by g_reportMutex

// A damaged store is reported once, not at every call.
void ReportDamage(const std::string& text)
{
    std::lock_guard<std::mutex> lock(g_reportMutex);
    // Compared with the latest report only, so a different kind of damage is logged again.
    if (text == g_lastReport)
        return;
    g_lastReport = text;
    _brtrace_("The registry store %s is damaged (%s); its values are not used.\n", GetStorePath().c_str(),
              text.c_str());
}

// A file of its own, so that replacing the store does not touch the file the lock is on.
std::string LockPath()
{
    return xdg::GetSettingsFolder() + "/registry.lock";
}

LONG Load(KeyMap& keys)
{
    keys.clear();
    std::string text;
    switch (fsutil::ReadFile(GetStorePath(), &text, kMaxStoreBytes)) {
    case 0: break;
    // No file yet means an empty store, not a failure.
    case ENOENT: return ERROR_SUCCESS;
    case EFBIG: ReportDamage("the file is larger than the limit"); return ERROR_BADDB;
    default: return ERROR_CANTOPEN;
    }
    std::string error;
    // The error also stops Mutate before it saves, so a damaged file is not overwritten by a
    // change.
    if (!ParseStore(text, keys, error)) {
        ReportDamage(error);
        return ERROR_BADDB;
    }
    return ERROR_SUCCESS;
}

// Replaced whole, so that the store on disk is always one whole version.
LONG Save(const KeyMap& keys)
{
    std::string bytes = SerializeStore(keys);
    // Checked before writing, because Load reads no store above this limit.
    if (bytes.size() > kMaxStoreBytes)
        return ERROR_CANTWRITE;
    return fsutil::ReplaceFile(GetStorePath(), bytes) == 0 ? static_cast<LONG>(ERROR_SUCCESS)
                                                           : static_cast<LONG>(ERROR_CANTWRITE);
}

bool GetHandle(HKEY key, std::string& path, REGSAM& access)
{
    // The root is a constant, not an allocated handle: its path is empty and it grants full
    // access.
    if (key == HKEY_CURRENT_USER) {
        path.clear();
        access = KEY_ALL_ACCESS;
        return true;
    }
    std::lock_guard<std::mutex> lock(g_handleMutex);
    // The pointer is looked up by value before it is followed, so a closed handle is refused
    // without being read. The path is copied under the mutex because RegCloseKey may delete the
    // handle right after.
    if (!key || g_handles.count(key) == 0)
        return false;
    path = key->path;
    access = key->access;
    return true;
}

HKEY NewHandle(const std::string& path, REGSAM access)
{
    auto* handle = new RegKeyHandle{path, access};
    std::lock_guard<std::mutex> lock(g_handleMutex);
    g_handles.insert(handle);
    return handle;
}

// A null name means the value with the empty name; building a string from null would be undefined.
std::string ValueName(const char* name)
{
    return name ? std::string(name) : std::string();
}

// Runs change on a freshly loaded store and saves only if it succeeds and sets changed. Loading
// under the lock keeps a change that another writer saved in the meantime from being lost.
template <typename Change>
LONG Mutate(Change&& change)
{
    CStoreLock lock;
    if (!lock.IsHeld())
        return ERROR_CANTWRITE;
    KeyMap keys;
    LONG rc = Load(keys);
    if (rc != ERROR_SUCCESS)
        return rc;
    bool changed = false;
    rc = change(keys, changed);
    if (rc == ERROR_SUCCESS && changed)
        rc = Save(keys);
    return rc;
}

}  // namespace

// May fail, so callers must ask IsHeld. On failure the depth stays 0 and the destructor does
// nothing.
CStoreLock::CStoreLock()
{
    if (t_lockDepth > 0) {
        ++t_lockDepth;
        m_bHeld = true;
        return;
    }
    if (!xdg::MakeFolders(xdg::GetSettingsFolder(), 0700))
        return;
    t_lock.emplace(LockPath());
    if (!t_lock->IsHeld()) {
        t_lock.reset();
        return;
    }
    t_lockDepth = 1;
    m_bHeld = true;
}

// Must run on the thread that made the object, as depth and lock are thread-local. The outermost
// object releases the file lock.
CStoreLock::~CStoreLock()
{
    if (!m_bHeld)
        return;
    if (--t_lockDepth == 0)
        t_lock.reset();
}

std::string GetStorePath()
{
    return xdg::GetSettingsFolder() + "/registry.txt";
}

}  // namespace registry

using registry::KeyMap;

namespace registry {
namespace {

// The path of an open key that grants the access needed.
LONG CheckHandle(HKEY key, REGSAM needed, std::string& path)
{
    REGSAM access = 0;
    if (!GetHandle(key, path, access))
        return ERROR_INVALID_HANDLE;
    // Every needed bit must be granted; a handle opened for KEY_QUERY_VALUE alone cannot set a
    // value.
    return (access & needed) == needed ? static_cast<LONG>(ERROR_SUCCESS) : static_cast<LONG>(ERROR_ACCESS_DENIED);
}

// The path a key call names and the store as it is; also clears *result.
LONG ResolveKey(HKEY key, const char* subKey, PHKEY result, std::string& path, KeyMap& keys)
{
    // The result is cleared before the other checks, so a later failure leaves the caller with a
    // null handle.
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    std::string parent;
    REGSAM parentAccess = 0;
    if (!GetHandle(key, parent, parentAccess))
        return ERROR_INVALID_HANDLE;
    if (!JoinKeyPath(parent, subKey, path))
        return ERROR_INVALID_PARAMETER;
    return Load(keys);
}

}  // namespace
}  // namespace registry

LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD, char*, DWORD, REGSAM access, void*, PHKEY result,
                    DWORD* disposition)
{
    std::string path;
    KeyMap keys;
    LONG rc = registry::ResolveKey(key, subKey, result, path, keys);
    if (rc != ERROR_SUCCESS)
        return rc;
    bool created = false;
    // A first look without the lock spares existing keys the locking. The root never needs
    // creating.
    if (!path.empty() && keys.count(path) == 0) {
        rc = registry::Mutate([&](KeyMap& current, bool& changed) {
            // Looked up again under the lock: if someone else made the key since the first look,
            // it counts as opened, not created.
            if (current.count(path) == 0) {
                registry::AddKey(current, path);
                changed = created = true;
            }
            return static_cast<LONG>(ERROR_SUCCESS);
        });
        if (rc != ERROR_SUCCESS)
            return rc;
    }
    if (disposition)
        *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    *result = registry::NewHandle(path, access);
    return ERROR_SUCCESS;
}

LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD, REGSAM access, PHKEY result)
{
    std::string path;
    KeyMap keys;
    LONG rc = registry::ResolveKey(key, subKey, result, path, keys);
    if (rc != ERROR_SUCCESS)
        return rc;
    // The root opens even when the store is empty.
    if (!path.empty() && keys.count(path) == 0)
        return ERROR_FILE_NOT_FOUND;
    *result = registry::NewHandle(path, access);
    return ERROR_SUCCESS;
}

LONG RegQueryValueEx(HKEY key, const char* valueName, DWORD*, DWORD* type, BYTE* data, DWORD* size)
{
    std::string path;
    if (LONG rc = registry::CheckHandle(key, KEY_QUERY_VALUE, path); rc != ERROR_SUCCESS)
        return rc;
    if (data && !size)
        return ERROR_INVALID_PARAMETER;
    KeyMap keys;
    LONG rc = registry::Load(keys);
    if (rc != ERROR_SUCCESS)
        return rc;
    auto found = keys.find(path);
    // A missing root is merely an empty store, so just the value is not found; another missing
    // path was there when its handle was made.
    if (found == keys.end())
        return path.empty() ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : static_cast<LONG>(ERROR_KEY_DELETED);
    auto value = found->second.find(registry::ValueName(valueName));
    if (value == found->second.end())
        return ERROR_FILE_NOT_FOUND;
    std::string bytes = value->second.data;
    // Strings are stored without their terminator, so "abc" is returned as 4 bytes.
    if (value->second.nType == REG_SZ)
        bytes += '\0';
    if (type)
        *type = value->second.nType;
    if (!size)
        return ERROR_SUCCESS;
    // The caller's room is read before the needed size overwrites it. With "abc" and room for 2,
    // the size becomes 4, ERROR_MORE_DATA is returned and the buffer stays untouched; a null
    // buffer just asks for the size.
    DWORD room = *size;
    *size = static_cast<DWORD>(bytes.size());
    if (!data)
        return ERROR_SUCCESS;
    if (room < bytes.size())
        return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

LONG RegSetValueEx(HKEY key, const char* valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    std::string path;
    if (LONG rc = registry::CheckHandle(key, KEY_SET_VALUE, path); rc != ERROR_SUCCESS)
        return rc;
    if (!data && size != 0)
        return ERROR_INVALID_PARAMETER;
    registry::CValue value;
    value.nType = type;
    const char* bytes = reinterpret_cast<const char*>(data);
    switch (type) {
    case REG_SZ:
        // Cut at the first NUL or at size, whichever comes first, so a string may come with or
        // without its terminator.
        value.data.assign(bytes ? bytes : "", bytes ? strnlen(bytes, size) : 0);
        break;
    case REG_DWORD:
        // This also rules out null data, which was accepted above only with size 0.
        if (size != 4)
            return ERROR_INVALID_PARAMETER;
        value.data.assign(bytes, 4);
        break;
    case REG_BINARY:
        if (size > registry::kMaxValueBytes)
            return ERROR_INVALID_PARAMETER;
        value.data.assign(bytes ? bytes : "", size);
        break;
    default:
        return ERROR_INVALID_PARAMETER;
    }
    if (value.data.size() > registry::kMaxValueBytes)
        return ERROR_INVALID_PARAMETER;
    std::string name = registry::ValueName(valueName);
    return registry::Mutate([&](KeyMap& keys, bool& changed) {
        auto found = keys.find(path);
        if (found == keys.end()) {
            // The root is added on its first write; any other missing key stays deleted and is not
            // brought back through an old handle.
            if (!path.empty())
                return static_cast<LONG>(ERROR_KEY_DELETED);
            found = keys.try_emplace(path).first;
        }
        registry::CValue& slot = found->second[name];
        // Setting the same type and bytes again does not rewrite the file.
        if (slot.nType != value.nType || slot.data != value.data) {
            slot = value;
            changed = true;
        }
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG RegDeleteValue(HKEY key, const char* valueName)
{
    std::string path;
    if (LONG rc = registry::CheckHandle(key, KEY_SET_VALUE, path); rc != ERROR_SUCCESS)
        return rc;
    std::string name = registry::ValueName(valueName);
    return registry::Mutate([&](KeyMap& keys, bool& changed) {
        auto found = keys.find(path);
        if (found == keys.end())
            return path.empty() ? static_cast<LONG>(ERROR_FILE_NOT_FOUND) : static_cast<LONG>(ERROR_KEY_DELETED);
        // The error leaves the store file as it was.
        if (found->second.erase(name) == 0)
            return static_cast<LONG>(ERROR_FILE_NOT_FOUND);
        changed = true;
        return static_cast<LONG>(ERROR_SUCCESS);
    });
}

LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CURRENT_USER)
        return ERROR_SUCCESS;
    {
        std::lock_guard<std::mutex> lock(registry::g_handleMutex);
        // Of two threads closing the same handle only one erases it and goes on to the delete.
        // Once it is out of the set no lookup can reach it, so deleting needs no mutex.
        if (!key || registry::g_handles.erase(key) == 0)
            return ERROR_INVALID_HANDLE;
    }
    delete key;
    return ERROR_SUCCESS;
}
