// MFC's archive: a buffered reader or writer of binary values on a CFile,
// in one direction chosen at construction, in MFC's persistent object
// format: little-endian numbers, strings and counts in MFC's length forms,
// and objects written by pointer with class and object tags (below). The
// archive's buffer reaches the file on Flush and Close (and on destruction,
// which raises nothing, unless bNoFlushOnDelete). Reading from a storing
// archive, or writing to a loading one, raises CArchiveException (writeOnly
// or readOnly); reading past the end raises endOfFile. The file's own
// CFileException passes through. One thread at a time.
//
// Strings (a CString's form, single-byte characters):
//
// | length          | bytes                                           |
// |-----------------|-------------------------------------------------|
// | below 255       | u8 length, the bytes                            |
// | 255 to 65533    | 0xFF, u16 length, the bytes                     |
// | 65534 and above | 0xFF, 0xFFFF, u32 length, the bytes             |
//
// On reading, 0xFF 0xFFFE announces 16-bit characters: the length follows
// again in the same forms, counting characters, and the text is turned into
// UTF-8. No terminating zero. Counts: below 0xFFFF a u16, else 0xFFFF and a
// u32.
//
// Objects by pointer (WriteObject, ReadObject), a u16 tag first:
//
// | tag            | meaning                                                    |
// |----------------|------------------------------------------------------------|
// | 0              | a null pointer                                             |
// | 1 to 0x7FFE    | the object of that index, read earlier in the archive      |
// | 0x7FFF         | a u32 follows: top bit set, a class reference (low 31 bits |
// |                | the index), else an object reference                       |
// | 0x8000 + index | a new object of the class of that index; its record follows|
// | 0xFFFF         | a new class: u16 schema, u16 name length (below 64), the   |
// |                | name; then the new object's record                         |
//
// Indexes count classes and objects in one sequence as they are first met,
// from 1. A class is known by the name it was registered under
// (QBX_IMPLEMENT_SERIAL); a schema number other than the class's own is
// refused (badSchema) unless the class is versionable (VERSIONABLE_SCHEMA),
// whose reader then learns it from GetObjectSchema. Unlike MFC, a class
// reference that names an object, and an object reference that names a
// class, are refused (badIndex), and objects nest at most kMaxDepth deep.
#pragma once

#include "platform/mfcfile/afxfile.h"
#include "platform/wintypes/cobject.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CArchiveException {
public:
    enum {
        none = 0,
        genericException = 1,
        readOnly = 2,
        endOfFile = 3,
        writeOnly = 4,
        badIndex = 5,
        badClass = 6,
        badSchema = 7,
    };
    explicit CArchiveException(int cause = none, std::string fileName = {})
        : m_cause(cause), m_strFileName(std::move(fileName))
    {
    }
    int m_cause;
    std::string m_strFileName;
};

// Registers a class for reading by name; the class must live as long as the
// process (a static). A second class of the same name is refused (false).
bool AfxRegisterClass(const CRuntimeClass* cls);
// The class registered under the name, or null.
const CRuntimeClass* AfxFindClass(const std::string& name);

class CArchive {
public:
    enum Mode : UINT { store = 0, load = 1, bNoFlushOnDelete = 2 };
    // Tags of the object format.
    static constexpr WORD wNullTag = 0;
    static constexpr WORD wNewClassTag = 0xFFFF;
    static constexpr WORD wClassTag = 0x8000;
    static constexpr WORD wBigObjectTag = 0x7FFF;
    static constexpr DWORD dwBigClassTag = 0x80000000u;
    // Objects inside objects, at most.
    static constexpr int kMaxDepth = 200;

    // The file must outlive the archive. The buffer, when given, is the
    // caller's and holds bufferSize bytes; else the archive has its own.
    CArchive(CFile* file, UINT mode, int bufferSize = 4096, void* buffer = nullptr);
    // Storing without bNoFlushOnDelete: flushes, swallowing any failure.
    virtual ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    bool IsStoring() const { return (m_nMode & load) == 0; }
    bool IsLoading() const { return (m_nMode & load) != 0; }
    CFile* GetFile() const { return m_pFile; }

    void Write(const void* buffer, UINT count);
    // Reads up to count bytes; fewer at the end of the file.
    UINT Read(void* buffer, UINT count);
    // Storing: the buffered bytes go to the file.
    void Flush();
    // Storing: flushes. Loading: moves the file back over the bytes read
    // ahead into the buffer, so that it stands just after the last byte the
    // archive handed out. Then the archive lets go of the file.
    void Close();
    // Lets go of the file without flushing or moving it; raises nothing.
    void Abort();
    // Loading: the bytes not yet handed out, those read ahead into the
    // buffer and those still in the file. Storing: 0.
    ULONGLONG GetRemaining() const;

    CArchive& operator<<(BYTE value);
    CArchive& operator<<(char value);
    CArchive& operator<<(bool value);
    CArchive& operator<<(WORD value);
    CArchive& operator<<(SHORT value);
    CArchive& operator<<(LONG value);
    CArchive& operator<<(DWORD value);
    CArchive& operator<<(LONGLONG value);
    CArchive& operator<<(ULONGLONG value);
    CArchive& operator<<(float value);
    CArchive& operator<<(double value);
    // A string in the single-byte form (its bytes as they stand).
    CArchive& operator<<(const std::string& value);
    CArchive& operator>>(BYTE& value);
    CArchive& operator>>(char& value);
    // Any non-zero byte is true.
    CArchive& operator>>(bool& value);
    CArchive& operator>>(WORD& value);
    CArchive& operator>>(SHORT& value);
    CArchive& operator>>(LONG& value);
    CArchive& operator>>(DWORD& value);
    CArchive& operator>>(LONGLONG& value);
    CArchive& operator>>(ULONGLONG& value);
    CArchive& operator>>(float& value);
    CArchive& operator>>(double& value);
    // A string in any form; read in steps, so that a length the data does
    // not hold ends in endOfFile, not in a large allocation.
    CArchive& operator>>(std::string& value);

    void WriteCount(DWORD count);
    DWORD ReadCount();

    // Writes the object (null allowed) by its tags: a back-reference when it
    // was written before, else its class (new or by reference) and its
    // record. Its class must be registered.
    void WriteObject(const CObject* object);
    // Reads an object by its tags: null for a null tag, the object read
    // earlier for a back-reference (still its first receiver's), else a new
    // object, the caller's. With a requested class an object of another
    // class (new or referred to) is refused (badClass). A new object whose
    // record fails is deleted before the exception goes on.
    CObject* ReadObject(const CRuntimeClass* requested);
    // ReadObject for an owner: a back-reference to an object is refused
    // (badIndex), so that no object gets two owners.
    std::unique_ptr<CObject> ReadOwnedObject(const CRuntimeClass* requested);
    // Reads a class or object tag. A class (new or referred to) is returned
    // with its schema in *schema; an object reference gives null and its
    // index in *objectTag (without objectTag: badIndex). The raw tag, a
    // 16-bit one widened (bit 15 to bit 31), goes to *tag when given.
    const CRuntimeClass* ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag,
                                   DWORD* tag = nullptr);
    // The schema of the object being read, (UINT)-1 afterwards and outside
    // a record (MFC's behaviour: a second call gives -1).
    UINT GetObjectSchema();

    // Counts nesting: at most kMaxDepth guards at once, else
    // CArchiveException (genericException). For readers that recurse on
    // their own (children by type code).
    class CDepthGuard {
    public:
        explicit CDepthGuard(CArchive& archive);
        ~CDepthGuard() { --m_archive.m_nDepth; }
        CDepthGuard(const CDepthGuard&) = delete;
        CDepthGuard& operator=(const CDepthGuard&) = delete;

    private:
        CArchive& m_archive;
    };

protected:
    // A new object is about to read its record: its class, the schema read
    // and its tag (16-bit tags widened). Nothing by default.
    virtual void OnNewObject(const CRuntimeClass* cls, UINT schema, DWORD tag);
    // A new object's record failed; the object is deleted after this (and
    // the exception goes on). Nothing by default.
    virtual void OnObjectFailed(CObject* object);

private:
    struct LoadEntry {
        const CRuntimeClass* pClass = nullptr;   // a class entry
        CObject* pObject = nullptr;              // an object entry
    };

    void ReadExactly(void* buffer, UINT count);
    void WriteStringLength(std::uint64_t length);
    void WriteClass(const CRuntimeClass* cls);
    CObject* ReadObjectEntry(const CRuntimeClass* requested, bool bOwned, bool* bNew);
    void CheckCount() const;
    [[noreturn]] void Raise(int cause) const;

    CFile* m_pFile;
    UINT m_nMode;
    std::vector<BYTE> m_ownBuffer;
    BYTE* m_pBuffer;
    UINT m_nBufferSize;
    UINT m_nCurrent = 0;   // loading: next byte of the buffer; storing: bytes held
    UINT m_nEnd = 0;       // loading: end of the bytes read ahead
    UINT m_nObjectSchema = static_cast<UINT>(-1);
    int m_nDepth = 0;
    // Loading: index 0 is the null entry.
    std::vector<LoadEntry> m_loadArray;
    std::unordered_map<const CRuntimeClass*, UINT> m_schemaMap;
    // Storing: classes and objects written, by index.
    std::unordered_map<const void*, DWORD> m_storeMap;
    DWORD m_nMapCount = 1;
};

// Declares a class whose objects an archive writes and reads by pointer;
// QBX_IMPLEMENT_SERIAL (in the class's source) gives it its run-time class
// and registers it under the class's name.
#define QBX_DECLARE_SERIAL(cls)                                                          \
public:                                                                                  \
    static const CRuntimeClass class##cls;                                               \
    const CRuntimeClass* GetRuntimeClass() const override { return &class##cls; }        \
    static CObject* CreateObject();

#define QBX_IMPLEMENT_SERIAL(cls, base, schema)                                          \
    CObject* cls::CreateObject() { return new cls; }                                     \
    const CRuntimeClass cls::class##cls{#cls, schema, &cls::CreateObject, RUNTIME_CLASS(base)}; \
    [[maybe_unused]] static const bool s_bRegistered##cls = AfxRegisterClass(&cls::class##cls);

// A class known to archives by name whose objects cannot be made from one.
#define QBX_IMPLEMENT_SERIAL_NOCREATE(cls, base, schema)                                 \
    CObject* cls::CreateObject() { return nullptr; }                                     \
    const CRuntimeClass cls::class##cls{#cls, schema, nullptr, RUNTIME_CLASS(base)};     \
    [[maybe_unused]] static const bool s_bRegistered##cls = AfxRegisterClass(&cls::class##cls);
