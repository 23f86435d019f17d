/*
 * Turns numbers, strings and object graphs into little-endian bytes and back, through one buffer
 * in front of a CFile. The operators and the tag code end in Write or Read, which go to the file
 * as the buffer fills or runs dry. Storing an object runs through WriteObject, WriteClass and the
 * object's own Serialize, which may write further objects; loading mirrors this with ReadClass and
 * ReadObjectEntry. Both directions number classes and objects as they are first met, so m_storeMap
 * and m_loadArray must grow in the same order. Classes are looked up by name in a process-wide
 * registry, which has to hold a class before its objects are stored or loaded.
 */
#include "platform/mfcfile/afxarchive.h"

#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <map>
#include <mutex>
#include <type_traits>

namespace {

// What a string or object is read in at most at once, so that a length
// the data does not hold costs no more than this.
constexpr std::uint64_t kReadStep = 1 << 16;
// Class names are at most this long (MFC's buffer of 64 with its zero).
constexpr WORD kMaxClassName = 63;
// Classes and objects of one archive, at most.
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;

struct ClassRegistry {
    std::mutex mutex;
    std::map<std::string, const CRuntimeClass*> classes;
};

ClassRegistry& Registry()
{
    // Built on the first call, so static initialisers in other source files can register classes
    // whatever order they run in.
    static ClassRegistry registry;
    return registry;
}

// Shifts rather than copies memory, so the result does not depend on the machine's byte order: the
// WORD 0x1234 goes out as 34 12.
template <class T>
void PutLe(CArchive& ar, T value)
{
    using U = std::make_unsigned_t<T>;
    BYTE bytes[sizeof(T)];
    auto v = static_cast<U>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<BYTE>(v >> (8 * i));
    ar.Write(bytes, sizeof(T));
}

template <class T>
T FromLe(const BYTE* bytes)
{
    using U = std::make_unsigned_t<T>;
    // Assembled in the unsigned type and converted at the end, so a negative number gets its sign
    // from its top bit: FF FF read as a SHORT gives -1.
    U v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<U>(v | (static_cast<U>(bytes[i]) << (8 * i)));
    return static_cast<T>(v);
}

}  // namespace

bool AfxRegisterClass(const CRuntimeClass* cls)
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // emplace keeps an existing entry, so the first class registered under a name stays and the
    // later one gets false.
    return registry.classes.emplace(cls->m_lpszClassName, cls).second;
}

const CRuntimeClass* AfxFindClass(const std::string& name)
{
    ClassRegistry& registry = Registry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.classes.find(name);
    return it == registry.classes.end() ? nullptr : it->second;
}

// A caller's buffer below 128 bytes is ignored: with bufferSize 64 the archive allocates 128 bytes
// of its own and m_nBufferSize says 128, so that size matches the buffer really in use.
CArchive::CArchive(CFile* file, UINT mode, int bufferSize, void* buffer)
    : m_pFile(file), m_nMode(mode), m_nBufferSize(static_cast<UINT>(std::max(bufferSize, 128)))
{
    if (buffer && bufferSize >= 128) {
        m_pBuffer = static_cast<BYTE*>(buffer);
    } else {
        m_ownBuffer.resize(m_nBufferSize);
        m_pBuffer = m_ownBuffer.data();
    }
    // The null entry at index 0 makes the first class or object read get index 1, the value
    // m_nMapCount starts from when storing.
    m_loadArray.emplace_back();
}

CArchive::~CArchive()
{
    // An exception leaving a destructor would end the program, so a caller who must know of a
    // failed write calls Close first. A loading archive destroyed without Close leaves the file
    // after the bytes read ahead.
    try {
        if (m_pFile && IsStoring() && !(m_nMode & bNoFlushOnDelete))
            Flush();
    } catch (...) {
    }
    // Objects a failed read left in the load array were deleted by it; the
    // others belong to whoever received them.
}

void CArchive::Raise(int cause) const
{
    throw CArchiveException(cause, m_pFile ? m_pFile->GetFilePath() : std::string());
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (!IsStoring())
        Raise(CArchiveException::readOnly);
    if (!m_pFile)
        Raise(CArchiveException::genericException);
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    // A full buffer is flushed only when more bytes arrive. With 4000 of 4096 bytes held, writing
    // 200 copies 96, flushes, then copies the other 104.
    while (count > 0) {
        if (m_nCurrent == m_nBufferSize)
            Flush();
        UINT n = std::min(count, m_nBufferSize - m_nCurrent);
        std::memcpy(m_pBuffer + m_nCurrent, bytes, n);
        m_nCurrent += n;
        bytes += n;
        count -= n;
    }
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!IsLoading())
        Raise(CArchiveException::writeOnly);
    if (!m_pFile)
        Raise(CArchiveException::genericException);
    BYTE* out = static_cast<BYTE*>(buffer);
    UINT done = 0;
    while (done < count) {
        if (m_nCurrent == m_nEnd) {
            // A large read goes past the buffer; a small one fills it.
            if (count - done >= m_nBufferSize) {
                // The buffer is empty here, so reading straight into the caller's memory keeps the
                // order of the bytes. One call is made, and a short result is returned as it is.
                UINT n = m_pFile->Read(out + done, count - done);
                done += n;
                break;
            }
            m_nCurrent = 0;
            m_nEnd = m_pFile->Read(m_pBuffer, m_nBufferSize);
            if (m_nEnd == 0)
                break;
        }
        UINT n = std::min(count - done, m_nEnd - m_nCurrent);
        std::memcpy(out + done, m_pBuffer + m_nCurrent, n);
        m_nCurrent += n;
        done += n;
    }
    return done;
}

// Turns a short read into endOfFile; the bytes that were there have been consumed by then.
void CArchive::ReadExactly(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        Raise(CArchiveException::endOfFile);
}

void CArchive::Flush()
{
    if (!IsStoring() || !m_pFile || m_nCurrent == 0)
        return;
    UINT n = m_nCurrent;
    // Reset before the write, so that if the file raises, the same bytes are not written a second
    // time by a later Flush or by the destructor.
    m_nCurrent = 0;
    m_pFile->Write(m_pBuffer, n);
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    if (IsStoring()) {
        Flush();
    } else if (m_nEnd > m_nCurrent) {
        // The count is made signed before it is negated, since negating a UINT would wrap to a
        // large positive offset. With 4096 bytes read ahead and 100 handed out, the file moves
        // back 3996.
        m_pFile->Seek(-static_cast<LONGLONG>(m_nEnd - m_nCurrent), CFile::current);
        m_nCurrent = m_nEnd = 0;
    }
    // From here a second Close does nothing, and Read and Write raise genericException.
    m_pFile = nullptr;
}

void CArchive::Abort()
{
    // Without a file the destructor has nothing to flush, so bytes still buffered are dropped.
    m_pFile = nullptr;
    m_nCurrent = m_nEnd = 0;
}

ULONGLONG CArchive::GetRemaining() const
{
    if (!m_pFile || !IsLoading())
        return 0;
    const ULONGLONG length = m_pFile->GetLength();
    const ULONGLONG position = m_pFile->GetPosition();
    // A position past the end counts as nothing left in the file. For a file of 10000 bytes, with
    // 4096 read ahead and 100 handed out, this gives 3996 + 5904 = 9900.
    return (m_nEnd - m_nCurrent) + (position < length ? length - position : 0);
}

// ---- Numbers ------------------------------------------------------------------

CArchive& CArchive::operator<<(BYTE value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(char value) { PutLe(*this, static_cast<BYTE>(value)); return *this; }
// make_unsigned_t does not accept bool, so it travels as a BYTE of 0 or 1.
CArchive& CArchive::operator<<(bool value) { PutLe(*this, static_cast<BYTE>(value ? 1 : 0)); return *this; }
CArchive& CArchive::operator<<(WORD value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(SHORT value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(LONG value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(DWORD value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(LONGLONG value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(ULONGLONG value) { PutLe(*this, value); return *this; }
// Floating-point values go out as the integer with the same bits, so no rounding takes place and
// the byte order is that of the integers.
CArchive& CArchive::operator<<(float value) { PutLe(*this, std::bit_cast<std::uint32_t>(value)); return *this; }
CArchive& CArchive::operator<<(double value) { PutLe(*this, std::bit_cast<std::uint64_t>(value)); return *this; }

// The target is assigned after all its bytes have arrived, so a read that fails leaves it as it
// was.
#define QBX_ARCHIVE_READ(T)                        \
    CArchive& CArchive::operator>>(T& value)       \
    {                                              \
        BYTE bytes[sizeof(T)];                     \
        ReadExactly(bytes, sizeof(T));             \
        value = FromLe<T>(bytes);                  \
        return *this;                              \
    }
QBX_ARCHIVE_READ(BYTE)
QBX_ARCHIVE_READ(WORD)
QBX_ARCHIVE_READ(SHORT)
QBX_ARCHIVE_READ(LONG)
QBX_ARCHIVE_READ(DWORD)
QBX_ARCHIVE_READ(LONGLONG)
QBX_ARCHIVE_READ(ULONGLONG)
#undef QBX_ARCHIVE_READ

CArchive& CArchive::operator>>(char& value)
{
    BYTE b = 0;
    *this >> b;
    value = static_cast<char>(b);
    return *this;
}

CArchive& CArchive::operator>>(bool& value)
{
    BYTE b = 0;
    *this >> b;
    value = b != 0;
    return *this;
}

CArchive& CArchive::operator>>(float& value)
{
    DWORD bits = 0;
    *this >> bits;
    value = std::bit_cast<float>(bits);
    return *this;
}

CArchive& CArchive::operator>>(double& value)
{
    ULONGLONG bits = 0;
    *this >> bits;
    value = std::bit_cast<double>(bits);
    return *this;
}

// ---- Strings and counts -----------------------------------------------------------

void CArchive::WriteStringLength(std::uint64_t length)
{
    // The u16 form stops at 65533 because 0xFFFE in that place announces 16-bit characters and
    // 0xFFFF the u32 form. A length of 300 becomes FF 2C 01.
    if (length < 255) {
        *this << static_cast<BYTE>(length);
    } else if (length < 0xFFFE) {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(length);
    } else {
        *this << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << static_cast<DWORD>(length);
    }
}

CArchive& CArchive::operator<<(const std::string& value)
{
    // 0xFFFFFFFF is refused because the reader takes that u32 as the sign of a 64-bit length; the
    // limit also keeps the size within the UINT that Write takes.
    if (value.size() >= 0xFFFFFFFFu)
        Raise(CArchiveException::genericException);
    WriteStringLength(value.size());
    Write(value.data(), static_cast<UINT>(value.size()));
    return *this;
}

CArchive& CArchive::operator>>(std::string& value)
{
    // The length, and whether 16-bit characters are announced.
    bool wide = false;
    // After the marker, 0xFFFE is an ordinary length of 65534, so a second marker cannot be
    // announced and two calls are enough.
    auto readLength = [this](bool afterMarker, bool* marker) -> std::uint64_t {
        BYTE b = 0;
        *this >> b;
        if (b < 0xFF)
            return b;
        WORD w = 0;
        *this >> w;
        if (w == 0xFFFE && !afterMarker) {
            *marker = true;
            return 0;
        }
        if (w < 0xFFFF)
            return w;
        DWORD d = 0;
        *this >> d;
        // MFC writes a 64-bit length after 0xFFFFFFFF; no string of an old
        // file is that long.
        if (d == 0xFFFFFFFFu)
            Raise(CArchiveException::genericException);
        return d;
    };
    std::uint64_t length = readLength(false, &wide);
    if (wide)
        length = readLength(true, &wide);
    // Needs 64 bits: a u32 count of characters can double past 32 bits.
    const std::uint64_t bytes = wide ? length * 2 : length;
    std::string raw;
    // Memory grows by one step at a time, and the next step is taken only once the last has been
    // filled from the data. 150000 bytes come as 65536, 65536 and 18928.
    for (std::uint64_t done = 0; done < bytes;) {
        std::uint64_t step = std::min(bytes - done, kReadStep);
        raw.resize(static_cast<std::size_t>(done + step));
        ReadExactly(raw.data() + done, static_cast<UINT>(step));
        done += step;
    }
    if (!wide) {
        value = std::move(raw);
        return *this;
    }
    std::u16string units(static_cast<std::size_t>(length), u'\0');
    // The bytes pass through BYTE first, since a signed char of 0x80 or more would spread its sign
    // over the other half of the unit.
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<BYTE>(raw[2 * i]) | (static_cast<BYTE>(raw[2 * i + 1]) << 8));
    value = Utf16ToUtf8(units);
    return *this;
}

void CArchive::WriteCount(DWORD count)
{
    // 0xFFFF is the sign of the long form, so a count of exactly 65535 needs that form too. 70000
    // becomes FF FF 70 11 01 00.
    if (count < 0xFFFF) {
        *this << static_cast<WORD>(count);
    } else {
        *this << static_cast<WORD>(0xFFFF) << count;
    }
}

DWORD CArchive::ReadCount()
{
    WORD w = 0;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d = 0;
    *this >> d;
    // Returned as read, without comparing it with the data left, so a caller that reserves memory
    // by it has to set its own limit.
    return d;
}

// ---- Objects ------------------------------------------------------------------------

CArchive::CDepthGuard::CDepthGuard(CArchive& archive) : m_archive(archive)
{
    // Checked before counting: when a constructor throws, its destructor does not run, so a
    // refused guard must leave m_nDepth unchanged.
    if (m_archive.m_nDepth >= kMaxDepth)
        m_archive.Raise(CArchiveException::genericException);
    ++m_archive.m_nDepth;
}

void CArchive::OnNewObject(const CRuntimeClass*, UINT, DWORD) {}

void CArchive::OnObjectFailed(CObject*) {}

UINT CArchive::GetObjectSchema()
{
    UINT schema = m_nObjectSchema;
    m_nObjectSchema = static_cast<UINT>(-1);
    return schema;
}

void CArchive::CheckCount() const
{
    // Storing advances m_nMapCount and loading m_loadArray, so one test serves both. The limit
    // keeps an index clear of bit 31, which marks a class in the u32 tag.
    if (m_nMapCount >= kMaxMapCount || m_loadArray.size() >= kMaxMapCount)
        Raise(CArchiveException::badIndex);
}

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    auto it = m_storeMap.find(cls);
    if (it != m_storeMap.end()) {
        // The short form ends at index 0x7FFE, written as 0xFFFE. Index 0x7FFF would give 0xFFFF,
        // the tag of a new class.
        if (it->second < wBigObjectTag) {
            *this << static_cast<WORD>(wClassTag | it->second);
        } else {
            *this << wBigObjectTag << static_cast<DWORD>(dwBigClassTag | it->second);
        }
        return;
    }
    const std::string name = cls->m_lpszClassName;
    if (name.size() > kMaxClassName)
        Raise(CArchiveException::badClass);
    *this << wNewClassTag << static_cast<WORD>(cls->m_wSchema & ~VERSIONABLE_SCHEMA)
          << static_cast<WORD>(name.size());
    Write(name.data(), static_cast<UINT>(name.size()));
    CheckCount();
    // The class takes its index before its object does, as in ReadClass. The first object stored
    // gives class 1 and object 2; a second of that class is written with tag 0x8001 and becomes 3.
    m_storeMap.emplace(cls, m_nMapCount++);
}

void CArchive::WriteObject(const CObject* object)
{
    if (!IsStoring())
        Raise(CArchiveException::readOnly);
    if (!object) {
        *this << wNullTag;
        return;
    }
    // Objects are known by address, so one already written must stay alive while the archive is
    // storing; another object placed at its address would be written as a reference to it.
    auto it = m_storeMap.find(object);
    if (it != m_storeMap.end()) {
        if (it->second < wBigObjectTag) {
            *this << static_cast<WORD>(it->second);
        } else {
            *this << wBigObjectTag << it->second;
        }
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    // The registry must return this very class for its name, otherwise a reader would create an
    // object of another class or none.
    if (!cls || cls == &CObject::classCObject || AfxFindClass(cls->m_lpszClassName) != cls)
        Raise(CArchiveException::badClass);
    WriteClass(cls);
    CheckCount();
    // Entered before Serialize, so an object reached again from inside its own record is written
    // as an index instead of recursing without end. ReadObjectEntry refuses such a reference, as
    // that object is not finished.
    m_storeMap.emplace(object, m_nMapCount++);
    CDepthGuard depth(*this);
    // Serialize works in both directions and so is not const.
    const_cast<CObject*>(object)->Serialize(*this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag,
                                         DWORD* tagOut)
{
    if (!IsLoading())
        Raise(CArchiveException::writeOnly);
    WORD shortTag = 0;
    *this >> shortTag;
    DWORD tag = 0;
    if (shortTag == wBigObjectTag) {
        *this >> tag;
    } else {
        // Moves bit 15 to bit 31, so short and long tags share the tests below: 0x8003 becomes
        // 0x80000003, and 0x0003 stays 3.
        tag = (static_cast<DWORD>(shortTag & wClassTag) << 16) | (shortTag & ~wClassTag);
    }
    if (tagOut)
        *tagOut = tag;
    // An object reference leaves here before the requested class is looked at and with its index
    // unchecked; ReadObjectEntry does both checks.
    if (!(tag & dwBigClassTag)) {
        if (!objectTag)
            Raise(CArchiveException::badIndex);
        *objectTag = tag;
        return nullptr;
    }
    const CRuntimeClass* cls = nullptr;
    UINT readSchema = 0;
    // The short tag decides, because 0xFFFF widens to 0x80007FFF, which in the long form is a
    // reference to the class of index 0x7FFF.
    if (shortTag == wNewClassTag) {
        WORD storedSchema = 0, nameLength = 0;
        *this >> storedSchema >> nameLength;
        if (nameLength > kMaxClassName)
            Raise(CArchiveException::badClass);
        std::string name(nameLength, '\0');
        // Read is used rather than ReadExactly, so a name cut off by the end of the file is
        // reported as badClass.
        if (Read(name.data(), nameLength) != nameLength)
            Raise(CArchiveException::badClass);
        cls = AfxFindClass(name);
        if (!cls)
            Raise(CArchiveException::badClass);
        readSchema = storedSchema;
        if ((cls->m_wSchema & ~VERSIONABLE_SCHEMA) != readSchema) {
            if (!(cls->m_wSchema & VERSIONABLE_SCHEMA))
                Raise(CArchiveException::badSchema);
            // A schema is kept only where it differs from the class's own, because later
            // references to the class carry none. If the file says 2 and the class 3, the
            // reference branch below finds 2 here.
            m_schemaMap[cls] = readSchema;
        }
        CheckCount();
        m_loadArray.push_back(LoadEntry{cls, nullptr});
    } else {
        DWORD index = tag & ~dwBigClassTag;
        // Index 0 is the null entry, and an entry without pClass belongs to an object.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].pClass)
            Raise(CArchiveException::badIndex);
        cls = m_loadArray[index].pClass;
        auto it = m_schemaMap.find(cls);
        readSchema = it != m_schemaMap.end() ? it->second : (cls->m_wSchema & ~VERSIONABLE_SCHEMA);
    }
    if (requested && !cls->IsDerivedFrom(requested))
        Raise(CArchiveException::badClass);
    if (schema)
        *schema = readSchema;
    return cls;
}

CObject* CArchive::ReadObjectEntry(const CRuntimeClass* requested, bool bOwned, bool* bNew)
{
    *bNew = false;
    UINT schema = 0;
    DWORD objectTag = 0, tag = 0;
    const CRuntimeClass* cls = ReadClass(requested, &schema, &objectTag, &tag);
    if (!cls) {
        if (objectTag >= m_loadArray.size() || m_loadArray[objectTag].pClass)
            Raise(CArchiveException::badIndex);
        CObject* object = m_loadArray[objectTag].pObject;
        // A null tag gives null; a reference to an object that did not
        // finish reading is refused, as is one for an owner.
        if (objectTag != 0 && (!object || bOwned))
            Raise(CArchiveException::badIndex);
        if (object && requested && !object->IsKindOf(requested))
            Raise(CArchiveException::badClass);
        return object;
    }
    // Called before the object is created, so an override also hears of a class whose creation
    // then fails.
    OnNewObject(cls, schema, tag);
    // A class that only stands as a base (an abstract one) names no object
    // a writer could have stored: the data is damaged.
    std::unique_ptr<CObject> object(cls->CreateObject());
    if (!object)
        Raise(CArchiveException::badClass);
    CheckCount();
    // The slot is taken before Serialize, so objects nested in the record get later indexes, as
    // they did in WriteObject. It is kept as an index because those objects may make the vector
    // move its entries.
    const std::size_t index = m_loadArray.size();
    m_loadArray.push_back(LoadEntry{nullptr, nullptr});
    {
        // Stands outside the try: nesting too deep raises without a call to OnObjectFailed, and
        // the unique_ptr still deletes the object.
        CDepthGuard depth(*this);
        // Nested objects set and consume the same field, so the outer value is put back
        // afterwards, on failure too. An outer Serialize can then still ask for its schema after
        // reading a child.
        UINT previous = m_nObjectSchema;
        m_nObjectSchema = schema;
        try {
            object->Serialize(*this);
        } catch (...) {
            m_nObjectSchema = previous;
            OnObjectFailed(object.get());
            throw;
        }
        m_nObjectSchema = previous;
    }
    // Filled in after the record succeeded; until then a reference to this index finds null and is
    // refused. The archive keeps the plain pointer, so the receiver must not delete the object
    // while later back-references may still return it.
    m_loadArray[index].pObject = object.get();
    *bNew = true;
    return object.release();
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    if (!IsLoading())
        Raise(CArchiveException::writeOnly);
    bool bNew = false;
    return ReadObjectEntry(requested, false, &bNew);
}

std::unique_ptr<CObject> CArchive::ReadOwnedObject(const CRuntimeClass* requested)
{
    if (!IsLoading())
        Raise(CArchiveException::writeOnly);
    bool bNew = false;
    // A null tag gives an empty pointer. Once object 2 has been read, a tag of 2 raises badIndex
    // here, where ReadObject would return the same object again.
    return std::unique_ptr<CObject>(ReadObjectEntry(requested, true, &bNew));
}
