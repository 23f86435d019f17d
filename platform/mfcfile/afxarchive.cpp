#include "platform/mfcfile/afxarchive.h"

#include <cstring>
#include <type_traits>

namespace {
constexpr std::size_t kBufferBytes = 4096;
}

CArchive::CArchive(CFile* file, UINT mode) : m_pFile(file), m_nMode(mode) {}

CArchive::~CArchive()
{
    try {
        if (m_pFile && IsStoring())
            Flush();
    } catch (...) {
    }
}

void CArchive::Write(const void* buffer, UINT count)
{
    if (!IsStoring())
        throw CArchiveException(CArchiveException::readOnly);
    if (!m_pFile)
        throw CArchiveException(CArchiveException::genericException);
    const BYTE* bytes = static_cast<const BYTE*>(buffer);
    m_pending.insert(m_pending.end(), bytes, bytes + count);
    if (m_pending.size() >= kBufferBytes)
        Flush();
}

UINT CArchive::Read(void* buffer, UINT count)
{
    if (!IsLoading())
        throw CArchiveException(CArchiveException::writeOnly);
    if (!m_pFile)
        throw CArchiveException(CArchiveException::genericException);
    return m_pFile->Read(buffer, count);
}

void CArchive::ReadExactly(void* buffer, UINT count)
{
    if (Read(buffer, count) != count)
        throw CArchiveException(CArchiveException::endOfFile);
}

void CArchive::Flush()
{
    if (!IsStoring() || !m_pFile || m_pending.empty())
        return;
    std::vector<BYTE> bytes;
    bytes.swap(m_pending);
    m_pFile->Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

void CArchive::Close()
{
    Flush();
    m_pFile = nullptr;
}

namespace {
template <class T>
void PutLe(CArchive& ar, T value)
{
    BYTE bytes[sizeof(T)];
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<BYTE>(v >> (8 * i));
    ar.Write(bytes, sizeof(T));
}
template <class T>
T FromLe(const BYTE* bytes)
{
    std::make_unsigned_t<T> v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i)
        v = static_cast<std::make_unsigned_t<T>>(v | (static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i)));
    return static_cast<T>(v);
}
}  // namespace

CArchive& CArchive::operator<<(BYTE value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(WORD value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(SHORT value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(LONG value) { PutLe(*this, value); return *this; }
CArchive& CArchive::operator<<(DWORD value) { PutLe(*this, value); return *this; }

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
#undef QBX_ARCHIVE_READ
