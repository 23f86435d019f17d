// The stream layer of old data files: between an old file's header and its
// archive the bytes may be compressed with zlib, enciphered with triple DES
// under a password, or both. The layer is a CFile, so that the archive
// reads and writes it like a plain file, and it reads and writes the file
// beneath it. The old format's encryption is weak (a fixed known text
// checks the password, DES keys come straight from at most 21 characters,
// each block alone, no integrity check): it keeps files of the previous
// generation readable, it does not protect them. A layer object serves one
// read or one write on one thread.
//
// Z form (the writer's), from the layer's first byte:
//
// | offset | size | content                                               |
// |--------|------|-------------------------------------------------------|
// | 0      | 16   | "Z/Encrypted 7.00"                                    |
// | 16     | 4    | stored length: zlib's output, or the bytes written    |
// |        |      | (padding included) when not compressing               |
// | 20     | 4    | zlib's input, or the stored length                    |
// | 24     | 8    | zero                                                  |
// | 32     | 8    | password check block (encrypting only)                |
// | 32/40  | ...  | the data, in whole 8-byte blocks when encrypting      |
//
// Plain-encrypted form (read only): "Encrypted 1.0.00", the stored length
// as 16 decimal characters padded on the left with blanks, the check block,
// the data. The check block is kCheckText enciphered with the file's keys.
// Each 8-byte block is enciphered alone (ECB); the last is padded with zero
// bytes.
#pragma once

#include "platform/mfcfile/afxfile.h"
#include "platform/tripledes/tripledes.h"

#include <memory>
#include <string>
#include <vector>

struct z_stream_s;

namespace old_qb {

inline constexpr std::size_t Z_SIGNATURE_SIZE = 16;
inline constexpr char kZSignature[] = "Z/Encrypted 7.00";
inline constexpr char kPlainEncryptedSignature[] = "Encrypted 1.0.00";
// The known text of the password check block (8 characters, no zero).
inline constexpr char kCheckText[] = "Quillbox";
inline constexpr UINT kLayerBufferSize = 65536;
// Passwords of old files have 1 to this many characters.
inline constexpr std::size_t kMaxPasswordChars = 21;

// A password as the key bytes of the old format: the characters upper-cased
// and converted to the legacy code page (characters it lacks become '?').
std::string OldPasswordKeyBytes(const std::string& utf8Password);
// The number of characters of a UTF-8 text.
std::size_t CountCharacters(const std::string& utf8);

// The three keys from key bytes of 1 to 21 bytes (asserting the length).
void MakeDesKeysFromPassword(const std::string& keyBytes, DESKey& key1, DESKey& key2, DESKey& key3);
// Triple DES over ceil(size / 8) whole blocks of the buffers (which may be
// the same) under keys made from the key bytes; false (asserting) for empty
// key bytes. The decrypting form asserts that the size is a multiple of 8.
bool DesEncryptBuffer(const BYTE* in, BYTE* out, std::size_t size, const std::string& keyBytes);
bool DesDecryptBuffer(const BYTE* in, BYTE* out, std::size_t size, const std::string& keyBytes);

// The operations a layer does not offer (the length, the position, closing).
class CNotSupportedException {};

class CProcessorFile : public CFile {
public:
    enum Flags : WORD { Reading = 1, Compressing = 2, Encrypting = 4, PlainForm = 8 };

    // The file must outlive the layer, which neither closes nor deletes it.
    explicit CProcessorFile(CFile* file);
    ~CProcessorFile() override;

    virtual bool Begin() = 0;
    virtual bool End() = 0;
    virtual bool Valid() const = 0;

    BOOL Open(const char* fileName, UINT openFlags, CFileException* error = nullptr) override;
    // Does nothing: the archive's seek back over what it read ahead is
    // taken care of by End.
    ULONGLONG Seek(LONGLONG offset, UINT from) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG newLength) override;
    void Close() override;
    void Abort() override;
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;

    WORD GetFlags() const { return m_wFlags; }

protected:
    CFile* m_pFile;
    bool m_bStarted = false;
    bool m_bFinished = false;
    WORD m_wFlags = 0;
};

class CZFileBase : public CProcessorFile {
public:
    // keyBytes empty: no encryption.
    CZFileBase(CFile* file, bool compress, const std::string& keyBytes, bool plainForm, bool reading);
    ~CZFileBase() override;

    bool Valid() const override;
    // The underlying file's position of the first data byte.
    ULONGLONG GetDataStart() const { return m_nDataStart; }

protected:
    bool IsCompressing() const { return (m_wFlags & Compressing) != 0; }
    bool IsEncrypting() const { return (m_wFlags & Encrypting) != 0; }

    std::unique_ptr<z_stream_s> m_pZStream;
    bool m_bZStreamReady = false;
    std::unique_ptr<DES> m_pCipher;
    std::vector<BYTE> m_buffer;
    UINT m_nBufferSize = 0;
    ULONGLONG m_nDataStart = 0;
};

class CZFileDeflator : public CZFileBase {
public:
    CZFileDeflator(CFile* file, bool compress, const std::string& keyBytes, bool plainForm = false);
    ~CZFileDeflator() override;

    bool Begin() override;
    // Flushes everything and writes the lengths into the header; raises
    // CFileException when the header cannot be reached again.
    bool End() override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override;

private:
    UINT m_nFree = 0;
};

class CZFileInflator : public CZFileBase {
public:
    CZFileInflator(CFile* file, bool compress, const std::string& keyBytes, bool plainForm = false);
    ~CZFileInflator() override;

    // Reads and checks the header and the password; false (the file back
    // where it was) for a short or wrong header, a length of 0, a check
    // block that does not decrypt to the known text, or a zlib that cannot
    // start.
    bool Begin() override;
    // Leaves the file just after the layer's data.
    bool End() override;
    // Damaged or cut compressed data raises CFileException (generic).
    UINT Read(void* buffer, UINT count) override;
    void Flush() override;
    bool CheckPassword();

    ULONGLONG GetStoredLength() const { return m_nStoredLength; }
    // The bytes given out so far, and those plus as many as the rest of the
    // stored data can still give (for compressed data, zlib's largest
    // expansion): a reader's bound on counts, not an exact length.
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;

private:
    ULONGLONG m_nStoredLength = 0;
    ULONGLONG m_nDelivered = 0;
    UINT m_nAvailable = 0;
    UINT m_nBufferPos = 0;
    bool m_bStreamEnd = false;
};

// Reads 32 bytes: true when they begin with "Encrypted 1.0.00" and, when a
// length is asked for, bytes 16 to 31 give a positive number, stored there.
bool ReadEncryptedHeader(CFile* file, ULONGLONG* length);

}  // namespace old_qb
