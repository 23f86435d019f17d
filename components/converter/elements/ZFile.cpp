/*
 * Puts a layer over an open CFile that writes or reads old-format data, compressed with zlib,
 * enciphered with triple DES, or both, and turns passwords into its keys. On writing, bytes pass
 * through deflate or a plain copy into the layer's buffer, which Flush enciphers and writes out;
 * on reading, Flush loads and deciphers a buffer from which Read inflates or copies. Begin must
 * succeed before data moves, and End must follow: the writer's End goes back to fill in the
 * lengths Begin left open, the reader's puts the file just after the data.
 */
#include "components/converter/elements/ZFile.h"

#include "components/converter/ConverterHelpers.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace old_qb {
namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kCheckSize = 8;

ULONGLONG RoundUp8(ULONGLONG n)
{
    // Adding 7 and clearing the low three bits rounds up: 13 becomes 20, then 16, while 16 becomes
    // 23, then 16 again. Zero stays zero.
    return (n + 7) & ~static_cast<ULONGLONG>(7);
}

// CharUpper of the legacy code page: Windows-1252's letters, else ASCII.
void UpperLegacyBytes(std::string& bytes)
{
    const bool cp1252 = GetLegacyCodePage() == 1252;
    for (char& ch : bytes) {
        // Plain char may be signed, and then 0xE0 would compare as a negative number and miss the
        // ranges below.
        auto c = static_cast<unsigned char>(ch);
        // On code page 1252, 0xE9 becomes 0xC9. The division sign 0xF7 sits among the small
        // letters without being one, and the letters at 0x9A, 0x9C, 0x9E and 0xFF have their
        // capitals at other distances, hence the separate cases.
        if (c >= 'a' && c <= 'z')
            c = static_cast<unsigned char>(c - 0x20);
        else if (cp1252 && c >= 0xE0 && c <= 0xFE && c != 0xF7)
            c = static_cast<unsigned char>(c - 0x20);
        else if (cp1252 && (c == 0x9A || c == 0x9C || c == 0x9E))
            c = static_cast<unsigned char>(c - 0x10);
        else if (cp1252 && c == 0xFF)
            c = 0x9F;
        ch = static_cast<char>(c);
    }
}

// Bytes past the 21st are dropped, so a key of 25 bytes gives the same DES keys as its first 21.
// The buffer functions and the layers both get their keys here, which keeps them compatible.
DESPasswordKeys KeysOf(const std::string& keyBytes)
{
    return DeriveDESKeys(keyBytes.substr(0, std::min(keyBytes.size(), kMaxPasswordChars)));
}

// Direction is 1 to encipher and 0 to decipher. The loop steps by whole blocks: a size of 10
// handles the blocks at 0 and 8, so both buffers must then have room for 16 bytes.
bool RunDes(const BYTE* in, BYTE* out, std::size_t size, const std::string& keyBytes, int direction)
{
    if (keyBytes.empty()) {
        QBX_ASSERT(false);
        return false;
    }
    DESPasswordKeys keys = KeysOf(keyBytes);
    DES cipher(keys.k1, keys.k2, keys.k3, direction);
    // The cipher has taken the keys by now, so this copy need not stay in memory while the blocks
    // run.
    keys.Clear();
    for (std::size_t at = 0; at < size; at += 8)
        cipher.ProcessBlock(in + at, out + at);
    return true;
}

}  // namespace

std::size_t CountCharacters(const std::string& utf8)
{
    std::size_t n = 0;
    // DecodeUtf8 moves pos past one character; the loop ends because each call advances it.
    for (std::size_t pos = 0; pos < utf8.size();) {
        DecodeUtf8(utf8, pos);
        ++n;
    }
    return n;
}

std::string OldPasswordKeyBytes(const std::string& utf8Password)
{
    // The conversion has to come first, since the upper-casing looks at single bytes of the legacy
    // code page and would not recognise letters spread over several UTF-8 bytes.
    std::string bytes = Utf8ToCodePage(utf8Password, CP_ACP);
    UpperLegacyBytes(bytes);
    return bytes;
}

void MakeDesKeysFromPassword(const std::string& keyBytes, DESKey& key1, DESKey& key2, DESKey& key3)
{
    QBX_ASSERT(!keyBytes.empty() && keyBytes.size() <= kMaxPasswordChars);
    DESPasswordKeys keys = KeysOf(keyBytes);
    key1 = keys.k1;
    key2 = keys.k2;
    key3 = keys.k3;
    // Wipes the local copy; the three keys handed out remain the caller's to clear.
    keys.Clear();
}

bool DesEncryptBuffer(const BYTE* in, BYTE* out, std::size_t size, const std::string& keyBytes)
{
    return RunDes(in, out, size, keyBytes, 1);
}

bool DesDecryptBuffer(const BYTE* in, BYTE* out, std::size_t size, const std::string& keyBytes)
{
    QBX_ASSERT(size % 8 == 0);
    return RunDes(in, out, size, keyBytes, 0);
}

// ---- CProcessorFile -----------------------------------------------------------------

CProcessorFile::CProcessorFile(CFile* file) : m_pFile(file)
{
    QBX_ASSERT(m_pFile != nullptr);
    // The layer has no system handle of its own. Its address merely fills the field and must not
    // reach a system call; the destructor resets it before CFile's own destructor runs.
    m_hFile = reinterpret_cast<HANDLE>(this);
}

CProcessorFile::~CProcessorFile()
{
    m_hFile = nullptr;
}

BOOL CProcessorFile::Open(const char* fileName, UINT, CFileException* error)
{
    // Failure is reported by the return value and the exception object, not thrown as in the other
    // unsupported operations.
    QBX_ASSERT(false);
    if (error)
        *error = CFileException(CFileException::genericException, 0, fileName ? fileName : "");
    return FALSE;
}

ULONGLONG CProcessorFile::Seek(LONGLONG, UINT)
{
    return 0;
}

ULONGLONG CProcessorFile::GetPosition() const
{
    QBX_ASSERT(false);
    throw CNotSupportedException();
}

ULONGLONG CProcessorFile::GetLength() const
{
    // The reading layer overrides this and GetPosition; on a writing layer both still throw.
    QBX_ASSERT(false);
    throw CNotSupportedException();
}

void CProcessorFile::SetLength(ULONGLONG)
{
    QBX_ASSERT(false);
    throw CNotSupportedException();
}

void CProcessorFile::Close()
{
    QBX_ASSERT(false);
    throw CNotSupportedException();
}

void CProcessorFile::Abort()
{
    // Neither throws nor touches the file beneath.
    QBX_ASSERT(Valid());
}

UINT CProcessorFile::Read(void*, UINT)
{
    QBX_ASSERT(false);
    throw CNotSupportedException();
}

void CProcessorFile::Write(const void*, UINT)
{
    QBX_ASSERT(false);
    throw CNotSupportedException();
}

// ---- CZFileBase ---------------------------------------------------------------------

CZFileBase::CZFileBase(CFile* file, bool compress, const std::string& keyBytes, bool plainForm, bool reading)
    : CProcessorFile(file)
{
    // This flag later decides whether the destructor releases the stream with inflateEnd or
    // deflateEnd, so it must match the direction of the derived class.
    if (reading)
        m_wFlags |= Reading;
    if (compress) {
        m_wFlags |= Compressing;
        m_pZStream = std::make_unique<z_stream_s>();
        // Null allocator fields make zlib use its default ones, and a null next_out tells the
        // writer that the buffer is not attached yet.
        std::memset(m_pZStream.get(), 0, sizeof(z_stream_s));
    }
    if (plainForm)
        m_wFlags |= PlainForm;
    // With an empty key there is no cipher and the Encrypting flag stays off, so the check block
    // and the padding are left out as well.
    if (!keyBytes.empty()) {
        DESPasswordKeys keys = KeysOf(keyBytes);
        if (reading)
            m_pCipher = std::make_unique<DESDecryption>(keys.k1, keys.k2, keys.k3);
        else
            m_pCipher = std::make_unique<DESEncryption>(keys.k1, keys.k2, keys.k3);
        keys.Clear();
        m_wFlags |= Encrypting;
    }
}

CZFileBase::~CZFileBase()
{
    // Catches a layer dropped before End, for instance by an exception. End clears the flag, so
    // the stream is not released twice.
    if (m_bZStreamReady && m_pZStream) {
        if (m_wFlags & Reading)
            inflateEnd(m_pZStream.get());
        else
            deflateEnd(m_pZStream.get());
    }
    // The buffer may still hold deciphered or not yet enciphered data.
    ClearSecretBytes(m_buffer.data(), m_buffer.size());
}

bool CZFileBase::Valid() const
{
    // A layer is valid between a successful Begin and End. A failed Begin also sets m_bStarted,
    // but leaves the buffer empty, which the last test catches.
    if (!m_bStarted || m_bFinished || !m_pFile)
        return false;
    // A layer that would neither compress nor encipher counts as invalid, and so does a compressed
    // one in the plain form.
    if (!IsCompressing() && !IsEncrypting())
        return false;
    if (IsCompressing() && ((m_wFlags & PlainForm) || !m_pZStream || !m_bZStreamReady))
        return false;
    if (IsEncrypting() && !m_pCipher)
        return false;
    return !m_buffer.empty() && m_nBufferSize != 0;
}

// ---- CZFileDeflator ---------------------------------------------------------------------

CZFileDeflator::CZFileDeflator(CFile* file, bool compress, const std::string& keyBytes, bool plainForm)
    : CZFileBase(file, compress, keyBytes, plainForm, false)
{
}

CZFileDeflator::~CZFileDeflator() = default;

bool CZFileDeflator::Begin()
{
    m_bStarted = true;
    QBX_ASSERT(m_pFile);
    if (IsCompressing()) {
        if (deflateInit(m_pZStream.get(), Z_DEFAULT_COMPRESSION) != Z_OK) {
            QBX_ASSERT(false);
            return false;
        }
        m_bZStreamReady = true;
    }
    m_nBufferSize = kLayerBufferSize;
    m_buffer.assign(m_nBufferSize, 0);
    // The lengths are not known yet, so the header goes out with blanks or zeros in their place
    // and End overwrites them. The file beneath must therefore be seekable.
    BYTE header[Z_SIGNATURE_SIZE + kHeaderSize];
    if (m_wFlags & PlainForm) {
        std::memcpy(header, kPlainEncryptedSignature, Z_SIGNATURE_SIZE);
        std::memset(header + Z_SIGNATURE_SIZE, ' ', kHeaderSize);
    } else {
        std::memcpy(header, kZSignature, Z_SIGNATURE_SIZE);
        std::memset(header + Z_SIGNATURE_SIZE, 0, kHeaderSize);
    }
    m_pFile->Write(header, sizeof header);
    if (IsEncrypting()) {
        BYTE check[kCheckSize];
        // Copies exactly the eight characters, one DES block, without the terminating zero.
        std::memcpy(check, kCheckText, kCheckSize);
        m_pCipher->ProcessBlock(check);
        m_pFile->Write(check, kCheckSize);
    }
    // Taken after the check block: for a layer starting at offset 0 this is 40 with encryption and
    // 32 without. End works back from it to the header.
    m_nDataStart = m_pFile->GetPosition();
    m_nFree = m_nBufferSize;
    QBX_ASSERT(Valid());
    return true;
}

void CZFileDeflator::Write(const void* buffer, UINT count)
{
    if (!Valid() || !buffer) {
        QBX_ASSERT(Valid());
        throw CFileException(CFileException::genericException, 0, m_pFile ? m_pFile->GetFilePath() : "");
    }
    const auto* in = static_cast<const BYTE*>(buffer);
    if (IsCompressing()) {
        z_stream_s& zs = *m_pZStream;
        // First call: attach the buffer. Later calls go on where deflate stopped.
        if (zs.next_out == nullptr) {
            zs.next_out = m_buffer.data();
            zs.avail_out = m_nBufferSize;
        }
        // zlib declares the input pointer without const, but deflate does not modify the input.
        zs.next_in = const_cast<BYTE*>(in);
        zs.avail_in = count;
        // Room is made before the input is tested, so deflate runs with both input and output
        // space. A count of 0 leaves without calling it, as a call that can make no progress gives
        // Z_BUF_ERROR. Compressed bytes may stay inside zlib until End.
        for (;;) {
            if (zs.avail_out == 0)
                Flush();
            if (zs.avail_in == 0)
                break;
            int err = deflate(&zs, Z_NO_FLUSH);
            QBX_ASSERT(err == Z_OK);
            if (err != Z_OK)
                throw CFileException(CFileException::genericException, 0, m_pFile->GetFilePath());
        }
        return;
    }
    // With 6 bytes free, a write of 10 copies 6, flushes the full buffer and copies the other 4 to
    // its start. A buffer that has just become full waits for the next write or End.
    while (count > 0) {
        if (m_nFree == 0)
            Flush();
        UINT n = std::min(count, m_nFree);
        std::memcpy(m_buffer.data() + (m_nBufferSize - m_nFree), in, n);
        m_nFree -= n;
        in += n;
        count -= n;
    }
}

void CZFileDeflator::Flush()
{
    // Before the first Write next_out is null and avail_out is 0, which without this test would
    // count the whole buffer as filled.
    UINT count = IsCompressing() ? (m_pZStream->next_out ? m_nBufferSize - m_pZStream->avail_out : 0)
                                 : m_nBufferSize - m_nFree;
    if (IsEncrypting()) {
        // With 13 bytes pending, bytes 13 to 15 become zero and 16 are written. The buffer size is
        // a multiple of 8, so rounding stays inside it, and the flushes of a full buffer add no
        // padding; padding in mid-stream would become part of the data.
        UINT rounded = static_cast<UINT>(RoundUp8(count));
        std::fill(m_buffer.begin() + count, m_buffer.begin() + rounded, BYTE{0});
        count = rounded;
        for (UINT at = 0; at < count; at += 8)
            m_pCipher->ProcessBlock(m_buffer.data() + at);
    }
    if (count)
        m_pFile->Write(m_buffer.data(), count);
    if (IsCompressing()) {
        m_pZStream->next_out = m_buffer.data();
        m_pZStream->avail_out = m_nBufferSize;
    } else {
        m_nFree = m_nBufferSize;
    }
}

bool CZFileDeflator::End()
{
    QBX_ASSERT(Valid());
    if (IsCompressing()) {
        z_stream_s& zs = *m_pZStream;
        if (zs.next_out == nullptr) {
            zs.next_out = m_buffer.data();
            zs.avail_out = m_nBufferSize;
        }
        zs.next_in = nullptr;
        zs.avail_in = 0;
        // One Z_FINISH call may fill the buffer before zlib has given out everything, so it is
        // flushed and the call repeated until Z_STREAM_END.
        for (;;) {
            if (zs.avail_out == 0)
                Flush();
            int err = deflate(&zs, Z_FINISH);
            if (err == Z_STREAM_END)
                break;
            QBX_ASSERT(err == Z_OK);
            if (err != Z_OK && err != Z_BUF_ERROR)
                throw CFileException(CFileException::genericException, 0, m_pFile->GetFilePath());
        }
    }
    // Writes the last, partly filled buffer, with padding when encrypting; the position taken next
    // therefore includes that padding.
    Flush();
    ULONGLONG position = m_pFile->GetPosition();
    // Cuts off whatever an earlier, longer content left behind the data.
    m_pFile->SetLength(position);
    ULONGLONG length = position - m_nDataStart;
    // Steps back over the check block and the length field: a data start of 40 gives 16, just
    // after the signature.
    ULONGLONG headerAt = m_nDataStart - kHeaderSize - (IsEncrypting() ? kCheckSize : 0);
    if (m_pFile->Seek(static_cast<LONGLONG>(headerAt), CFile::begin) != headerAt) {
        QBX_ASSERT(false);
        throw CFileException(CFileException::genericException, 0, m_pFile->GetFilePath());
    }
    BYTE header[kHeaderSize] = {};
    if (m_wFlags & PlainForm) {
        // The extra character holds snprintf's terminator, which is not copied. A length of 1234
        // becomes twelve blanks and "1234".
        char text[kHeaderSize + 1];
        std::snprintf(text, sizeof text, "%*llu", static_cast<int>(kHeaderSize), static_cast<unsigned long long>(length));
        std::memcpy(header, text, kHeaderSize);
    } else {
        // zlib's count leaves out the padding, so 13 compressed bytes are stored as 13 though 16
        // lie in the file. Uncompressed, 13 enciphered bytes are stored as 16, and a reader gets
        // the three zeros too.
        std::uint32_t stored = IsCompressing() ? static_cast<std::uint32_t>(m_pZStream->total_out)
                                               : static_cast<std::uint32_t>(length);
        std::uint32_t uncompressed = IsCompressing() ? static_cast<std::uint32_t>(m_pZStream->total_in)
                                                     : static_cast<std::uint32_t>(length);
        PutLe32(header, stored);
        PutLe32(header + 4, uncompressed);
    }
    m_pFile->Write(header, kHeaderSize);
    // Leaves the file after the data, so that further writes do not overwrite it.
    m_pFile->SeekToEnd();
    if (IsCompressing() && m_bZStreamReady) {
        deflateEnd(m_pZStream.get());
        m_bZStreamReady = false;
    }
    m_bFinished = true;
    return true;
}

// ---- CZFileInflator ---------------------------------------------------------------------

CZFileInflator::CZFileInflator(CFile* file, bool compress, const std::string& keyBytes, bool plainForm)
    : CZFileBase(file, compress, keyBytes, plainForm, true)
{
}

CZFileInflator::~CZFileInflator() = default;

bool ReadEncryptedHeader(CFile* file, ULONGLONG* length)
{
    // The file is left after the bytes read, even on failure; going back is up to the caller, as
    // Begin does.
    char header[Z_SIGNATURE_SIZE + kHeaderSize];
    if (file->Read(header, sizeof header) != sizeof header)
        return false;
    if (std::memcmp(header, kPlainEncryptedSignature, Z_SIGNATURE_SIZE) != 0)
        return false;
    if (!length)
        return true;
    // The copy supplies the terminating zero that strtoll needs, and strtoll skips the leading
    // blanks. Text without digits gives 0 and is refused like a length of 0.
    std::string digits(header + Z_SIGNATURE_SIZE, kHeaderSize);
    char* end = nullptr;
    long long value = std::strtoll(digits.c_str(), &end, 10);
    if (value <= 0 || value > 0xFFFFFFFFll)
        return false;
    *length = static_cast<ULONGLONG>(value);
    return true;
}

// Expects the file just after the length field and consumes the check block, so a second call
// would test data bytes instead.
bool CZFileInflator::CheckPassword()
{
    BYTE check[kCheckSize];
    if (m_pFile->Read(check, kCheckSize) != kCheckSize) {
        QBX_ASSERT(false);
        return false;
    }
    m_pCipher->ProcessBlock(check);
    bool ok = std::memcmp(check, kCheckText, kCheckSize) == 0;
    ClearSecretBytes(check, sizeof check);
    return ok;
}

bool CZFileInflator::Begin()
{
    const ULONGLONG start = m_pFile->GetPosition();
    m_bStarted = true;
    QBX_ASSERT(m_pFile);
    // Every refusal goes through here, putting the file back where the layer began.
    auto fail = [&] {
        m_pFile->Seek(static_cast<LONGLONG>(start), CFile::begin);
        return false;
    };
    if (m_wFlags & PlainForm) {
        if (!ReadEncryptedHeader(m_pFile, &m_nStoredLength))
            return fail();
    } else {
        BYTE signature[Z_SIGNATURE_SIZE];
        if (m_pFile->Read(signature, Z_SIGNATURE_SIZE) != Z_SIGNATURE_SIZE) {
            QBX_ASSERT(false);
            return fail();
        }
        if (std::memcmp(signature, kZSignature, Z_SIGNATURE_SIZE) != 0)
            return fail();
        BYTE header[kHeaderSize];
        if (m_pFile->Read(header, kHeaderSize) != kHeaderSize) {
            QBX_ASSERT(false);
            return fail();
        }
        // The first four bytes alone are used; the uncompressed length after them is not compared
        // with anything.
        m_nStoredLength = GetLe32(header);
    }
    if (m_nStoredLength == 0)
        return fail();
    if (IsEncrypting() && !CheckPassword())
        return fail();
    if (IsCompressing()) {
        if (inflateInit(m_pZStream.get()) != Z_OK) {
            QBX_ASSERT(false);
            return fail();
        }
        m_bZStreamReady = true;
    }
    m_nBufferSize = kLayerBufferSize;
    m_buffer.assign(m_nBufferSize, 0);
    // Must follow CheckPassword, which moves the file past the check block; Flush, GetLength and
    // End all measure from here.
    m_nDataStart = m_pFile->GetPosition();
    return true;
}

// Loads the next piece and drops anything unread in the buffer, so Read calls it once the buffer
// is used up. At the end of the data m_nAvailable stays 0, which tells the plain path to stop.
void CZFileInflator::Flush()
{
    const ULONGLONG end = m_nDataStart + m_nStoredLength;
    const ULONGLONG position = m_pFile->GetPosition();
    m_nAvailable = 0;
    m_nBufferPos = 0;
    if (position >= end)
        return;
    // With 13 enciphered bytes left, 16 are read and deciphered but 13 made available. Full loads
    // are a multiple of 8, so padding arises in the last load alone.
    UINT count = static_cast<UINT>(std::min<ULONGLONG>(end - position, m_nBufferSize));
    UINT padding = 0;
    if (IsEncrypting()) {
        UINT rounded = static_cast<UINT>(RoundUp8(count));
        padding = rounded - count;
        count = rounded;
    }
    UINT read = m_pFile->Read(m_buffer.data(), count);
    if (IsEncrypting()) {
        for (UINT at = 0; at + 8 <= read; at += 8)
            m_pCipher->ProcessBlock(m_buffer.data() + at);
    }
    m_nAvailable = read == count ? count - padding : read;
    if (IsCompressing()) {
        m_pZStream->next_in = m_buffer.data();
        m_pZStream->avail_in = m_nAvailable;
    }
}

UINT CZFileInflator::Read(void* buffer, UINT count)
{
    if (!Valid() || !buffer) {
        QBX_ASSERT(Valid());
        throw CFileException(CFileException::genericException, 0, m_pFile ? m_pFile->GetFilePath() : "");
    }
    auto* out = static_cast<BYTE*>(buffer);
    if (IsCompressing()) {
        // zlib must not be called again after the end of its stream, so later reads give 0 bytes.
        if (m_bStreamEnd)
            return 0;
        z_stream_s& zs = *m_pZStream;
        zs.next_out = out;
        zs.avail_out = count;
        while (zs.avail_out > 0) {
            // Flush leaves avail_in at 0 when nothing is left to load, hence the second test.
            if (zs.avail_in == 0) {
                Flush();
                if (zs.avail_in == 0) {
                    // The stored data ended before the compressed stream.
                    throw CFileException(CFileException::genericException, 0, m_pFile->GetFilePath());
                }
            }
            int err = inflate(&zs, Z_NO_FLUSH);
            if (err == Z_STREAM_END) {
                m_bStreamEnd = true;
                break;
            }
            if (err != Z_OK)
                throw CFileException(CFileException::genericException, 0, m_pFile->GetFilePath());
        }
        m_nDelivered += count - zs.avail_out;
        return count - zs.avail_out;
    }
    UINT done = 0;
    while (done < count) {
        // Here the end of the data gives a short count, where the compressed path throws if its
        // stream is incomplete.
        if (m_nBufferPos == m_nAvailable) {
            Flush();
            if (m_nAvailable == 0)
                break;
        }
        UINT n = std::min(count - done, m_nAvailable - m_nBufferPos);
        std::memcpy(out + done, m_buffer.data() + m_nBufferPos, n);
        m_nBufferPos += n;
        done += n;
    }
    m_nDelivered += done;
    return done;
}

ULONGLONG CZFileInflator::GetPosition() const
{
    return m_nDelivered;
}

ULONGLONG CZFileInflator::GetLength() const
{
    if (!Valid() || (IsCompressing() && m_bStreamEnd))
        return m_nDelivered;
    const ULONGLONG end = m_nDataStart + m_nStoredLength;
    const ULONGLONG position = m_pFile->GetPosition();
    // The last enciphered load can carry the file past the unpadded end, and an unsigned
    // subtraction would then wrap round.
    ULONGLONG stored = position < end ? end - position : 0;
    // With 100000 bytes stored, 65536 loaded and 1000 given out, this is 1000 + 34464 + 64536 =
    // 100000.
    if (!IsCompressing())
        return m_nDelivered + stored + (m_nAvailable - m_nBufferPos);
    // Deflate gives at most 1032 bytes for one; what zlib holds back
    // is within its window.
    constexpr ULONGLONG kMostPerByte = 1032, kWindow = 1u << 15;
    // Bytes loaded but not yet inflated count too. Ten stored bytes with nothing given out yet
    // allow 10 * 1032 + 32768 = 43088.
    stored += m_pZStream->avail_in;
    return m_nDelivered + stored * kMostPerByte + kWindow;
}

bool CZFileInflator::End()
{
    QBX_ASSERT(Valid());
    // Found from the header, not from how far reading got, so unread data is skipped. A data start
    // of 40 with 13 enciphered bytes gives 56, past the padding.
    ULONGLONG after = m_nDataStart + (IsEncrypting() ? RoundUp8(m_nStoredLength) : m_nStoredLength);
    m_pFile->Seek(static_cast<LONGLONG>(after), CFile::begin);
    if (IsCompressing() && m_bZStreamReady) {
        inflateEnd(m_pZStream.get());
        m_bZStreamReady = false;
    }
    m_bFinished = true;
    return true;
}

}  // namespace old_qb
