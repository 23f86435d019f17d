/*
 * Keeps the streams of a compound file encrypted under a password, by one of two schemes that a
 * marker stream in the file tells apart. The CQBXEncryptedStorageImpl context holds scheme,
 * password, key, salt and the table of stream lengths, which has a stream of its own.
 * CQBXEncryptedStorage tests passwords and converts whole files through a new copy. The wrappers
 * stand in for IStorage and IStream: an opened stream is held in clear in memory and enciphered
 * when flushed, and all wrappers below a root share its context. Scheme and password must be set
 * before the table or a content is read.
 */
#include "corestore/datafile/QBXEncryptedStorage.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SecBackupManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/StringUtils.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/codepage.h"
#include "platform/tripledes/tripledes.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"
#include "servers/cipherhost/IDESCryptoProvider.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>

namespace {

constexpr const char* kSource = "QBXEncryptedStorage";
// The text the marker enciphers: one constant for every file.
constexpr char kMarkerText[] = "QBXCRYPT";
// Eight letters and the closing zero. The marker uses the eight letters alone, which fill exactly
// one block of the legacy cipher and so need no padding.
static_assert(sizeof(kMarkerText) == 9);
constexpr ULONG kCopyChunk = 10240;

std::size_t Padded(std::size_t size)
{
    // Rounds up to whole 8-byte blocks: 13 gives 20 / 8 * 8 = 16, while 16 stays 16 and 0 stays 0.
    return (size + 7) / 8 * 8;
}

void Wipe(std::vector<unsigned char>& bytes)
{
    // Clearing a vector leaves its bytes in the buffer, so they are overwritten first, while the
    // size still says how many there are.
    if (!bytes.empty())
        ClearSecretBytes(bytes.data(), bytes.size());
    bytes.clear();
}

// A stream's whole content; false when it cannot be read whole.
bool ReadWhole(IStream* pStream, std::vector<unsigned char>& bytes)
{
    STATSTG stat;
    // Read takes a 32-bit count, so a larger stream is refused here and not cut short by the cast
    // further down.
    if (FAILED(pStream->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > std::numeric_limits<ULONG>::max())
        return false;
    bytes.resize(static_cast<std::size_t>(stat.cbSize.QuadPart));
    LARGE_INTEGER zero{};
    if (FAILED(pStream->Seek(zero, STREAM_SEEK_SET, nullptr)))
        return false;
    ULONG nRead = 0;
    // A read that succeeds with fewer bytes than Stat promised counts as a failure, since callers
    // decipher the buffer as one piece. An empty stream is read successfully as an empty vector.
    if (!bytes.empty() && (FAILED(pStream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &nRead)) ||
                           nRead != bytes.size()))
        return false;
    return true;
}

// Replaces a stream's content and commits it.
bool RewriteWhole(IStream* pStream, const std::vector<unsigned char>& bytes)
{
    LARGE_INTEGER zero{};
    ULARGE_INTEGER none{};
    // The stream is cut to nothing before writing, so that a shorter new content leaves no tail of
    // the old one. With an empty vector the stream ends up empty and committed.
    if (FAILED(pStream->Seek(zero, STREAM_SEEK_SET, nullptr)) || FAILED(pStream->SetSize(none)))
        return false;
    ULONG nWritten = 0;
    if (!bytes.empty() && (FAILED(pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &nWritten)) ||
                           nWritten != bytes.size()))
        return false;
    return SUCCEEDED(pStream->Commit(STGC_DEFAULT));
}

char16_t* AllocPassword(const std::string& password)
{
    return SysAllocStringUtf8(password);
}

void FreePassword(char16_t*& p)
{
    if (!p)
        return;
    // A BSTR carries its own length in bytes, and that can be asked for only while the string is
    // still allocated. Setting the pointer to null afterwards makes a second call harmless.
    ClearSecretBytes(p, SysStringByteLen(p));
    SysFreeString(p);
    p = nullptr;
}

// The names and kinds of a storage's elements, in their order.
bool ListElements(IStorage* pStorage, std::vector<std::pair<std::u16string, DWORD>>& elements)
{
    IEnumSTATSTG* pRawEnum = nullptr;
    if (FAILED(pStorage->EnumElements(0, nullptr, 0, &pRawEnum)))
        return false;
    CComPtr<IEnumSTATSTG> pEnum;
    pEnum.Attach(pRawEnum);
    STATSTG stat;
    ULONG nFetched = 0;
    // The enumerator allocates each name for the caller. It is copied into the list and freed
    // here, so the callers have nothing to release.
    while (pEnum->Next(1, &stat, &nFetched) == S_OK && nFetched == 1) {
        if (stat.pwcsName) {
            elements.emplace_back(stat.pwcsName, stat.type);
            CoTaskMemFree(stat.pwcsName);
        }
    }
    return true;
}

void PutU32(std::vector<unsigned char>& out, std::uint32_t n)
{
    // The lowest byte goes first whatever the machine: 258 is stored as 2, 1, 0, 0. GetU32 reads
    // the same order and moves the position on only when it succeeds.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(n >> (8 * i)));
}

bool GetU32(const std::vector<unsigned char>& in, std::size_t& pos, std::uint32_t& n)
{
    // With a position past the end the unsigned difference wraps round to a huge number and passes
    // the first comparison; the second one catches that case.
    if (in.size() - pos < 4 || pos > in.size())
        return false;
    n = 0;
    for (int i = 0; i < 4; ++i)
        n |= static_cast<std::uint32_t>(in[pos + i]) << (8 * i);
    pos += 4;
    return true;
}


// The sealed marker's header (the 28 bytes before its password test).
constexpr unsigned char kSealedMagic[4] = {'Q', 'B', 'X', 'S'};
constexpr std::uint16_t kSealedVersion = 2;
constexpr std::size_t kSealedHeaderSize = 28;
// The sealed marker protects an empty text, so behind its header stands nothing but what sealing
// itself adds.
constexpr std::size_t kSealedMarkerSize = kSealedHeaderSize + pwseal::kOverhead;

struct SealedHeader {
    std::array<unsigned char, pwseal::kSaltSize> salt {};
    pwseal::KdfCost cost;
    std::vector<unsigned char> bytes;   // the whole marker
};

bool SameCost(const pwseal::KdfCost& a, const pwseal::KdfCost& b)
{
    return a.nLogN == b.nLogN && a.nR == b.nR && a.nP == b.nP;
}

std::vector<unsigned char> SealedHeaderBytes(const std::array<unsigned char, pwseal::kSaltSize>& salt,
                                             const pwseal::KdfCost& cost)
{
    // The layout is 4 bytes of magic, 2 of version with the low byte first, cipher, key
    // derivation, 3 bytes of cost, a zero and the salt from offset 12, which makes 28.
    // ReadMarkerHeader picks the fields from the same offsets, so the two have to change together.
    std::vector<unsigned char> header(std::begin(kSealedMagic), std::end(kSealedMagic));
    header.push_back(static_cast<unsigned char>(kSealedVersion & 0xFF));
    header.push_back(static_cast<unsigned char>(kSealedVersion >> 8));
    header.push_back(1);   // AES-256-GCM
    header.push_back(1);   // scrypt
    header.push_back(cost.nLogN);
    header.push_back(cost.nR);
    header.push_back(cost.nP);
    header.push_back(0);
    header.insert(header.end(), salt.begin(), salt.end());
    return header;
}

// What the storage's marker is; a sealed one's header in `header`.
EMarker ReadMarkerHeader(IStorage* pStorage, SealedHeader& header)
{
    if (!pStorage)
        return EMarker::None;
    CComPtr<IStream> pMarker;
    if (pStorage->OpenStream(CQBXEncryptedStorage::kMarkerStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                             &pMarker) != S_OK)
        return EMarker::None;
    std::vector<unsigned char>& bytes = header.bytes;
    STATSTG stat;
    // The limit of 4096 is far above both known marker sizes. It leaves room for a longer marker
    // of a newer version while a stream of arbitrary size is not loaded.
    if (FAILED(pMarker->Stat(&stat, STATFLAG_NONAME)) || stat.cbSize.QuadPart > 4096 || !ReadWhole(pMarker, bytes))
        return EMarker::Damaged;
    // The size alone identifies the legacy marker, a single enciphered block without a header. A
    // sealed marker is longer than its 28-byte header, so the two cannot be confused.
    if (bytes.size() == 8)
        return EMarker::Legacy;
    if (bytes.size() < 6 || !std::equal(std::begin(kSealedMagic), std::end(kSealedMagic), bytes.begin()))
        return EMarker::Damaged;
    const std::uint16_t version = static_cast<std::uint16_t>(bytes[4] | (bytes[5] << 8));
    // The version is judged before the total size and the other fields, because a later layout may
    // differ in them. A marker of version 3 with an unfamiliar length is therefore Newer and not
    // Damaged.
    if (version > kSealedVersion)
        return EMarker::Newer;
    if (version != kSealedVersion || bytes.size() != kSealedMarkerSize || bytes[6] != 1 || bytes[7] != 1 ||
        bytes[11] != 0)
        return EMarker::Damaged;
    header.cost.nLogN = bytes[8];
    header.cost.nR = bytes[9];
    header.cost.nP = bytes[10];
    // The cost comes from the file and decides how much time and memory the key derivation takes,
    // so values outside the accepted range are treated as damage before a key is made with them.
    if (!header.cost.IsAcceptable())
        return EMarker::Damaged;
    std::copy(bytes.begin() + 12, bytes.begin() + 28, header.salt.begin());
    return EMarker::Sealed;
}

// Keys made lately, by salt, cost and password: a file that is opened,
// tested and saved makes its key once.
struct CachedKey {
    std::string id;
    pwseal::Key key;
    // The id contains the password as text, so it is wiped when the entry is dropped from the
    // cache.
    ~CachedKey() { ui::ClearSecret(id); }
};
struct KeyCache {
    std::mutex mutex;
    std::deque<CachedKey> keys;
};
KeyCache& Keys()
{
    // One cache serves the whole process, whichever context asks. Its entries may be touched only
    // with its mutex held.
    static KeyCache s_Cache;
    return s_Cache;
}

bool DeriveCachedKey(const std::string& password, const std::array<unsigned char, pwseal::kSaltSize>& salt,
                     const pwseal::KdfCost& cost, pwseal::Key& key)
{
    // Salt and cost have a fixed length and come before the password, so two different
    // combinations cannot run together into the same id.
    std::string id(reinterpret_cast<const char*>(salt.data()), salt.size());
    id += static_cast<char>(cost.nLogN);
    id += static_cast<char>(cost.nR);
    id += static_cast<char>(cost.nP);
    id += password;
    KeyCache& cache = Keys();
    // The lock is held through the derivation as well. A second thread that asks for the same key
    // waits and then finds it in the cache, at the price that requests for other keys wait too.
    std::lock_guard<std::mutex> lock(cache.mutex);
    for (const CachedKey& entry : cache.keys) {
        if (entry.id == id) {
            key = entry.key;
            ui::ClearSecret(id);
            return true;
        }
    }
    if (!pwseal::DeriveKey(password, salt.data(), salt.size(), cost, key)) {
        ui::ClearSecret(id);
        return false;
    }
    constexpr std::size_t kKept = 8;
    // The entry that was put in first goes when eight are kept. A hit does not move an entry back,
    // so a key in frequent use can be dropped and derived again.
    if (cache.keys.size() == kKept)
        cache.keys.pop_front();
    cache.keys.push_back({std::move(id), key});
    return true;
}
}  // namespace

// --- The cipher context -------------------------------------------------------------

CQBXEncryptedStorageImpl::CQBXEncryptedStorageImpl()
{
    CLSID clsid;
    // Without the provider the object still exists, but Encipher and Decipher answer false, so the
    // legacy scheme fails. The sealed scheme does not use the provider and works regardless.
    HRESULT hr = CLSIDFromProgID(kDESCryptoProviderProgId, &clsid);
    if (FAILED(hr)) {
        _brtrace_("CQBXEncryptedStorageImpl CLSIDFromProgID error: %x\n", static_cast<unsigned>(hr));
        corestore::Assert("bProviderCreated", kSource, __LINE__);
        return;
    }
    CoInitialize(nullptr);
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDESCryptoProvider,
                          reinterpret_cast<void**>(&m_pProvider));
    if (FAILED(hr) || !m_pProvider) {
        _brtrace_("CQBXEncryptedStorageImpl CoCreateInstance error: %x\n", static_cast<unsigned>(hr));
        corestore::Assert("bProviderCreated", kSource, __LINE__);
        m_pProvider = nullptr;
    }
}

CQBXEncryptedStorageImpl::~CQBXEncryptedStorageImpl()
{
    ui::ClearSecret(m_Password);
    FreePassword(m_pPasswordBstr);
    if (m_pProvider)
        m_pProvider->Release();
}

bool CQBXEncryptedStorageImpl::SetPassword(const std::string& password)
{
    ui::ClearSecret(m_Password);
    m_Password = password;
    FreePassword(m_pPasswordBstr);
    // The scheme has to be settled before this method is called. A legacy password is merely
    // stored for the provider and accepted as it is, while a sealed one is turned into a key from
    // the current salt and cost. The old key is given up first, so a failed derivation does not
    // leave it in use.
    m_bKey = false;
    if (m_eScheme == EEncryptionScheme::Legacy) {
        m_pPasswordBstr = AllocPassword(password);
        return true;
    }
    m_bKey = DeriveCachedKey(password, m_Salt, m_Cost, m_Key);
    return m_bKey;
}

bool CQBXEncryptedStorageImpl::UseMarkerOf(IStorage* pStorage)
{
    SealedHeader header;
    const EMarker eMarker = ReadMarkerHeader(pStorage, header);
    if (eMarker == EMarker::Legacy) {
        m_eScheme = EEncryptionScheme::Legacy;
        return true;
    }
    if (eMarker != EMarker::Sealed)
        return false;
    // A key belongs to one salt and one cost. If the marker brings others, the key is dropped here
    // and, when a password is already known, derived anew below. The answer true says that the
    // marker was understood; whether there is a key is told by m_bKey.
    if (m_eScheme != EEncryptionScheme::Sealed || m_Salt != header.salt || !SameCost(m_Cost, header.cost))
        m_bKey = false;
    m_eScheme = EEncryptionScheme::Sealed;
    m_Salt = header.salt;
    m_Cost = header.cost;
    if (!m_bKey && !m_Password.empty())
        m_bKey = DeriveCachedKey(m_Password, m_Salt, m_Cost, m_Key);
    return true;
}

bool CQBXEncryptedStorageImpl::StartNew(EEncryptionScheme eScheme)
{
    m_eScheme = eScheme;
    m_bKey = false;
    ForgetLengths();
    if (eScheme == EEncryptionScheme::Legacy)
        return true;
    // A sealed file gets a fresh random salt, so the same password yields a different key for
    // another file. The earlier key no longer fits, and SetPassword has to follow. The legacy
    // scheme has neither salt nor cost and leaves above.
    m_Cost = pwseal::KdfCost();
    return pwseal::RandomBytes(m_Salt.data(), m_Salt.size());
}

bool CQBXEncryptedStorageImpl::Encipher(const unsigned char* in, unsigned char* out, std::size_t size)
{
    // The provider works on whole 8-byte blocks and takes the size as a long, so other sizes are
    // refused before the call. The callers here pass the same buffer as input and output.
    if (!m_pProvider || size % 8 != 0 || size > static_cast<std::size_t>(std::numeric_limits<long>::max()))
        return false;
    return SUCCEEDED(m_pProvider->EncryptBlock(in, out, static_cast<long>(size), m_pPasswordBstr));
}

bool CQBXEncryptedStorageImpl::Decipher(const unsigned char* in, unsigned char* out, std::size_t size)
{
    if (!m_pProvider || size % 8 != 0 || size > static_cast<std::size_t>(std::numeric_limits<long>::max()))
        return false;
    return SUCCEEDED(m_pProvider->DecryptBlock(in, out, static_cast<long>(size), m_pPasswordBstr));
}

bool CQBXEncryptedStorageImpl::LegacyEncipher(std::vector<unsigned char>& bytes)
{
    // Zero bytes fill up the last block. The true length cannot be told from the result, which is
    // why EncodeContent records it in the table when it is not a multiple of 8.
    bytes.resize(Padded(bytes.size()), 0);
    return Encipher(bytes.data(), bytes.data(), bytes.size());
}

std::string CQBXEncryptedStorageImpl::Associated(const char* pWhat, const std::u16string& path) const
{
    // This text is authenticated together with the content. It contains the purpose, the salt of
    // the file and the path of the stream, so sealed bytes put under another path or into another
    // file do not open. Sealing and opening must build it alike.
    std::string associated = pWhat;
    associated.push_back('\0');
    associated.append(reinterpret_cast<const char*>(m_Salt.data()), m_Salt.size());
    for (char16_t c : path) {
        associated.push_back(static_cast<char>(c & 0xFF));
        associated.push_back(static_cast<char>(c >> 8));
    }
    return associated;
}

bool CQBXEncryptedStorageImpl::MakeSealedMarker(std::vector<unsigned char>& marker)
{
    if (m_eScheme != EEncryptionScheme::Sealed || !m_bKey)
        return false;
    marker = SealedHeaderBytes(m_Salt, m_Cost);
    std::vector<unsigned char> check;
    // Nothing is enciphered: the header goes in as associated data and the content is empty. The
    // result opens with the right key and an unchanged header, which is what IsPasswordValid
    // tests.
    if (!pwseal::Seal(m_Key, nullptr, 0, std::string_view(reinterpret_cast<const char*>(marker.data()), marker.size()),
                      check))
        return false;
    marker.insert(marker.end(), check.begin(), check.end());
    return true;
}

bool CQBXEncryptedStorageImpl::EncodeContent(const std::u16string& path, std::vector<unsigned char>& bytes)
{
    // Leaves room for what sealing adds, so that the stored size still fits into 32 bits.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max() - pwseal::kOverhead)
        return false;
    const auto nLength = static_cast<std::uint32_t>(bytes.size());
    if (m_eScheme == EEncryptionScheme::Legacy) {
        auto it = m_Lengths.find(path);
        // A length is recorded only where padding hides it. A content of 13 bytes is stored as 16
        // with a record of 13; one of 16 bytes needs no record, and an older record of that path
        // is removed so that it does not linger in the table.
        if (nLength % 8 != 0) {
            if (it == m_Lengths.end() || it->second.nLength != nLength) {
                m_Lengths[path].nLength = nLength;
                m_bLengthsChanged = true;
            }
        } else if (it != m_Lengths.end()) {
            m_Lengths.erase(it);
            m_bLengthsChanged = true;
        }
        return LegacyEncipher(bytes);
    }
    if (!m_bKey)
        return false;
    std::vector<unsigned char> sealed;
    if (!pwseal::Seal(m_Key, bytes.data(), bytes.size(), Associated("QBXS stream", path), sealed))
        return false;
    // The clear bytes are wiped before the sealed ones take their place, since the move would
    // merely free the old buffer.
    Wipe(bytes);
    bytes = std::move(sealed);
    CEncryptedStreamRecord& record = m_Lengths[path];
    record.nLength = nLength;
    // The authentication tag stands at the end of the sealed bytes. Copied into the table, it ties
    // the table to this very content: an older content of the same stream, sealed under the same
    // key and path, no longer matches.
    std::copy(bytes.end() - pwseal::kTagSize, bytes.end(), record.tag.begin());
    m_bLengthsChanged = true;
    return true;
}

bool CQBXEncryptedStorageImpl::DecodeContent(const std::u16string& path, std::vector<unsigned char>& bytes)
{
    auto it = m_Lengths.find(path);
    if (m_eScheme == EEncryptionScheme::Legacy) {
        if (bytes.empty())
            return true;
        if (bytes.size() % 8 != 0 || !Decipher(bytes.data(), bytes.data(), bytes.size()))
            return false;
        // The record is used only when it fits the stored size. With 16 bytes stored, a record of
        // 13 cuts the padding off; with 24 stored it is ignored, because 13 pads to 16, and the
        // content keeps its full length.
        if (it != m_Lengths.end() && it->second.nLength <= bytes.size() && Padded(it->second.nLength) == bytes.size())
            bytes.resize(it->second.nLength);
        return true;
    }
    // ProcessStream leaves empty streams empty and unlisted, whereas a flushed stream is sealed
    // and listed even when it holds no bytes. An empty stream that the table lists has therefore
    // lost its content.
    if (bytes.empty())
        return it == m_Lengths.end();
    // The tag is compared with the table before the content is opened. That refuses a stream the
    // table does not know, or one that was exchanged for a different version of itself.
    if (!m_bKey || it == m_Lengths.end() || bytes.size() < pwseal::kOverhead ||
        !std::equal(it->second.tag.begin(), it->second.tag.end(), bytes.end() - pwseal::kTagSize))
        return false;
    std::vector<unsigned char> plain;
    if (!pwseal::Open(m_Key, bytes.data(), bytes.size(), Associated("QBXS stream", path), plain) ||
        plain.size() != it->second.nLength)
        return false;
    bytes = std::move(plain);
    return true;
}

CQBXEncryptedStorageImpl::Table& CQBXEncryptedStorageImpl::GetLengths(IStorage* pRoot)
{
    if (m_bLengthsRead || !pRoot)
        return m_Lengths;
    // Set before the reading starts, so the table is read once even if that fails. Scheme and key
    // must therefore be in place at the first call; ForgetLengths is used where a different file
    // begins.
    m_bLengthsRead = true;
    CComPtr<IStream> pStream;
    // A file without the stream has an empty table. That is normal for a legacy file whose lengths
    // are all multiples of 8; in a sealed file the streams with content then fail in DecodeContent
    // because they are not listed.
    if (FAILED(pRoot->OpenStream(CQBXEncryptedStorage::kLengthsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0,
                                 &pStream)))
        return m_Lengths;
    std::vector<unsigned char> bytes;
    bool bRead = ReadWhole(pStream, bytes);
    if (m_eScheme == EEncryptionScheme::Legacy) {
        bRead = bRead && bytes.size() % 8 == 0 && Decipher(bytes.data(), bytes.data(), bytes.size());
    } else {
        std::vector<unsigned char> plain;
        bRead = bRead && m_bKey && pwseal::Open(m_Key, bytes.data(), bytes.size(), Associated("QBXS tree", {}), plain);
        bytes = std::move(plain);
        // Only the sealed scheme treats an unreadable table as damage. Legacy streams can still be
        // deciphered without it and merely keep their padding.
        m_bTableDamaged = !bRead;
    }
    if (!bRead) {
        _brtrace_("The table of stream lengths cannot be read\n");
        return m_Lengths;
    }
    const bool bSealed = m_eScheme == EEncryptionScheme::Sealed;
    std::size_t pos = 0;
    std::uint32_t n = 0;
    if (!GetU32(bytes, pos, n)) {
        m_bTableDamaged = bSealed;
        return m_Lengths;
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        std::uint32_t units = 0, length = 0;
        // The count of characters is checked against the bytes that are left before a string of
        // that size is allocated. Each character takes two bytes, so with 20 bytes left no more
        // than 10 are accepted.
        if (!GetU32(bytes, pos, units) || units > (bytes.size() - pos) / 2) {
            m_bTableDamaged = bSealed;
            break;
        }
        std::u16string path(units, u'\0');
        for (std::uint32_t u = 0; u < units; ++u)
            path[u] = static_cast<char16_t>(bytes[pos + 2 * u] | (bytes[pos + 2 * u + 1] << 8));
        pos += 2 * static_cast<std::size_t>(units);
        if (!GetU32(bytes, pos, length)) {
            m_bTableDamaged = bSealed;
            break;
        }
        CEncryptedStreamRecord& record = m_Lengths[path];
        record.nLength = length;
        if (bSealed) {
            if (bytes.size() - pos < record.tag.size()) {
                m_bTableDamaged = true;
                break;
            }
            std::copy(bytes.begin() + static_cast<std::ptrdiff_t>(pos),
                      bytes.begin() + static_cast<std::ptrdiff_t>(pos + record.tag.size()), record.tag.begin());
            pos += record.tag.size();
        }
    }
    // A sealed table comes back with its exact size, so leftover bytes mean it does not have the
    // form expected. A legacy table may end in up to 7 bytes of padding, and those are ignored.
    if (bSealed && pos != bytes.size())
        m_bTableDamaged = true;
    Wipe(bytes);
    return m_Lengths;
}

HRESULT CQBXEncryptedStorageImpl::WriteLengths(IStorage* pRoot)
{
    // Returns without touching the file when no entry changed, so a storage that was merely read
    // gets no new table on release.
    if (!m_bLengthsChanged)
        return S_OK;
    const bool bSealed = m_eScheme == EEncryptionScheme::Sealed;
    std::vector<unsigned char> bytes;
    // The table is a count, then for each stream the number of characters, the path in two bytes
    // each, the length and, when sealed, the tag. A legacy table with the one path "A" takes 4 + 4
    // + 2 + 4 = 14 bytes and is padded to 16. GetLengths reads the same order.
    PutU32(bytes, static_cast<std::uint32_t>(m_Lengths.size()));
    for (const auto& [path, record] : m_Lengths) {
        PutU32(bytes, static_cast<std::uint32_t>(path.size()));
        for (char16_t c : path) {
            bytes.push_back(static_cast<unsigned char>(c & 0xFF));
            bytes.push_back(static_cast<unsigned char>(c >> 8));
        }
        PutU32(bytes, record.nLength);
        if (bSealed)
            bytes.insert(bytes.end(), record.tag.begin(), record.tag.end());
    }
    if (bSealed) {
        std::vector<unsigned char> sealed;
        if (!m_bKey || !pwseal::Seal(m_Key, bytes.data(), bytes.size(), Associated("QBXS tree", {}), sealed))
            return E_FAIL;
        bytes = std::move(sealed);
    } else if (!LegacyEncipher(bytes)) {
        return E_FAIL;
    }
    CComPtr<IStream> pStream;
    HRESULT hr = pRoot->CreateStream(CQBXEncryptedStorage::kLengthsStream,
                                     STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &pStream);
    if (FAILED(hr))
        return hr;
    if (!RewriteWhole(pStream, bytes))
        return STG_E_WRITEFAULT;
    // Cleared only after the table was written whole, so a failed attempt is repeated at the next
    // commit or release.
    m_bLengthsChanged = false;
    return S_OK;
}

// --- Tests, the marker, whole files -------------------------------------------------

const char16_t* const CQBXEncryptedStorage::kMarkerStream = u"3899E6F2D6A74A10AD05A19DE6E9ED";
const char16_t* const CQBXEncryptedStorage::kLengthsStream = u"EncryptedStreamLengths";

CQBXEncryptedStorage::CQBXEncryptedStorage() : m_pData(std::make_unique<CQBXEncryptedStorageImpl>()) {}

CQBXEncryptedStorage::~CQBXEncryptedStorage() = default;

namespace {

HRESULT OpenFileStorage(const std::string& path, DWORD mode, CComPtr<IStorage>& pStorage)
{
    std::u16string wide = Utf8ToUtf16(path);
    IStorage* pRaw = nullptr;
    HRESULT hr = StgOpenStorage(wide.c_str(), nullptr, mode, nullptr, 0, &pRaw);
    // Attach takes over the reference that the open call returned; assigning the raw pointer would
    // add a second one and keep the file open. After a failure the pointer stays null.
    pStorage.Attach(pRaw);
    return hr;
}

}  // namespace

bool CQBXEncryptedStorage::IsFileEncrypted(const std::string& path)
{
    CComPtr<IStorage> pStorage;
    // A file that does not open as a compound file gets the same answer as one without a marker,
    // so false does not prove that the file is readable.
    if (FAILED(OpenFileStorage(path, STGM_READ | STGM_SHARE_DENY_NONE, pStorage)))
        return false;
    return IsStorageEncrypted(pStorage);
}

bool CQBXEncryptedStorage::IsStorageEncrypted(IStorage* pStorage)
{
    if (!pStorage)
        return false;
    // The marker is stored outside the content encryption. Asked through a wrapper it would be
    // deciphered like an ordinary stream, so the wrapped storage is used directly.
    pStorage = CQBXEncryptedStorageWrapper::Unwrap(pStorage);
    CComPtr<IStream> pMarker;
    return pStorage->OpenStream(kMarkerStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pMarker) == S_OK;
}

EMarker CQBXEncryptedStorage::ReadMarker(IStorage* pStorage)
{
    SealedHeader header;
    return ReadMarkerHeader(CQBXEncryptedStorageWrapper::Unwrap(pStorage), header);
}

void CQBXEncryptedStorage::ForgetKeys()
{
    KeyCache& cache = Keys();
    std::lock_guard<std::mutex> lock(cache.mutex);
    // Dropping the entries wipes the passwords in their ids. A context that already has its key
    // holds a copy and goes on working.
    cache.keys.clear();
}

EMarker CQBXEncryptedStorage::ReadMarker(const std::string& path)
{
    CComPtr<IStorage> pStorage;
    if (FAILED(OpenFileStorage(path, STGM_READ | STGM_SHARE_DENY_NONE, pStorage)))
        return EMarker::None;
    return ReadMarker(pStorage);
}

std::string CQBXEncryptedStorage::MarkerText(EMarker eMarker, const std::string& path)
{
    if (eMarker == EMarker::Newer)
        return NewerSchemeText(path);
    if (eMarker == EMarker::Damaged)
        return "The data file " + path + " is damaged: its encryption marker does not read";
    // The other kinds, including a file without a marker, are no obstacle to opening, and an empty
    // text says so.
    return {};
}

bool CQBXEncryptedStorage::CanBeLegacyPassword(const std::string& password)
{
    bool bLossy = false;
    // The conversion is made for its loss flag alone: a character the system code page lacks makes
    // the password unusable for the legacy scheme. The converted bytes are the password too and
    // are wiped.
    std::string bytes = Utf8ToCodePage(password, CP_ACP, &bLossy);
    ui::ClearSecret(bytes);
    return !bLossy;
}

std::string CQBXEncryptedStorage::NewerSchemeText(const std::string& path)
{
    return "The data file " + path + " is encrypted by a newer scheme than this version knows";
}

const char* const CQBXEncryptedStorage::kLegacyWarning =
    "The legacy scheme only hides what the streams hold: at most 21 bytes of the password count, it is used "
    "without salt or key derivation, and a changed or damaged byte is not noticed.";

bool CQBXEncryptedStorage::IsPasswordValid(IStorage* pStorage, const std::string& password, bool* pUpper)
{
    if (pUpper)
        *pUpper = false;
    if (!pStorage || password.empty())
        return false;
    pStorage = CQBXEncryptedStorageWrapper::Unwrap(pStorage);
    SealedHeader header;
    const EMarker eMarker = ReadMarkerHeader(pStorage, header);
    // The sealed test takes the password exactly as given, so pUpper stays false here. It works
    // with a key of its own and does not touch the context of this object, unlike the legacy test
    // below. The key goes through the cache, so the opening that follows need not derive it again.
    if (eMarker == EMarker::Sealed) {
        // The key opens the test sealed over the header: right password,
        // header as written.
        pwseal::Key key;
        std::vector<unsigned char> nothing;
        return DeriveCachedKey(password, header.salt, header.cost, key) &&
               pwseal::Open(key, header.bytes.data() + kSealedHeaderSize, header.bytes.size() - kSealedHeaderSize,
                            std::string_view(reinterpret_cast<const char*>(header.bytes.data()), kSealedHeaderSize),
                            nothing) &&
               nothing.empty();
    }
    if (eMarker != EMarker::Legacy)
        return false;
    CComPtr<IStream> pMarker;
    if (FAILED(pStorage->OpenStream(kMarkerStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pMarker)))
        return false;
    unsigned char enciphered[8];
    ULONG nRead = 0;
    if (FAILED(pMarker->Read(enciphered, 8, &nRead)) || nRead != 8)
        return false;
    unsigned char extra;
    if (SUCCEEDED(pMarker->Read(&extra, 1, &nRead)) && nRead != 0)
        return false;
    // Tries one candidate in the context of this object and then puts the earlier password back,
    // so a test leaves the object as it was. The deciphered block is compared with the marker text
    // without regard to letter case.
    auto matches = [&](const std::string& candidate) {
        CQBXEncryptedStorageImpl& data = *m_pData;
        const std::string keep = data.GetPassword();
        data.SetPassword(candidate);
        unsigned char plain[9] = {};
        bool bMatch = data.Decipher(enciphered, plain, 8) &&
                      EqualsNoCase(std::string_view(reinterpret_cast<char*>(plain), 8), kMarkerText);
        ClearSecretBytes(plain, sizeof plain);
        data.SetPassword(keep);
        return bMatch;
    };
    if (matches(password))
        return true;
    // The upper case form is tried only for a caller that can be told about it. Otherwise the
    // answer would be yes for a spelling that does not decipher the streams.
    if (!pUpper)
        return false;
    std::string upper = MakeUpperText(password);
    // If "secret" fails, "SECRET" is tried; a match sets the flag, and the caller must go on with
    // the upper case form, as ProcessFile does. A password that is in upper case already is not
    // tried twice.
    bool bUpper = upper != password && matches(upper);
    ui::ClearSecret(upper);
    if (bUpper)
        *pUpper = true;
    return bUpper;
}

bool CQBXEncryptedStorage::IsPasswordValid(const std::string& path, const std::string& password, bool* pUpper)
{
    if (pUpper)
        *pUpper = false;
    CComPtr<IStorage> pStorage;
    if (FAILED(OpenFileStorage(path, STGM_READ | STGM_SHARE_DENY_NONE, pStorage)) || !IsStorageEncrypted(pStorage))
        return false;
    return IsPasswordValid(pStorage, password, pUpper);
}

bool CQBXEncryptedStorage::CreateMarker(IStorage* pStorage, const std::string& password)
{
    pStorage = CQBXEncryptedStorageWrapper::Unwrap(pStorage);
    if (!CanBeLegacyPassword(password))
        return false;
    CComPtr<IStream> pMarker;
    if (!pStorage || FAILED(pStorage->CreateStream(kMarkerStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE,
                                                   0, 0, &pMarker)))
        return false;
    // A separate context enciphers the marker, so the password of the context in use stays what it
    // was.
    CQBXEncryptedStorageImpl marker;
    marker.SetPassword(password);
    std::vector<unsigned char> block(kMarkerText, kMarkerText + 8);
    if (!marker.Encipher(block.data(), block.data(), 8))
        return false;
    return RewriteWhole(pMarker, block);
}

bool CQBXEncryptedStorage::CopyMarker(IStorage* pFrom, IStorage* pTo, const std::string& password)
{
    pFrom = CQBXEncryptedStorageWrapper::Unwrap(pFrom);
    pTo = CQBXEncryptedStorageWrapper::Unwrap(pTo);
    SealedHeader header;
    const EMarker eMarker = ReadMarkerHeader(pFrom, header);
    if (eMarker == EMarker::Legacy)
        return CreateMarker(pTo, password);
    // A sealed marker is copied byte for byte and not made anew: contents sealed under its salt
    // would not open with another. The password is tested first, so a marker is not copied for
    // someone whose key does not fit it.
    if (eMarker != EMarker::Sealed || !pTo || !IsPasswordValid(pFrom, password, nullptr))
        return false;
    CComPtr<IStream> pMarker;
    return SUCCEEDED(pTo->CreateStream(kMarkerStream, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                       &pMarker)) &&
           RewriteWhole(pMarker, header.bytes);
}

bool CQBXEncryptedStorage::CreateBackup(const std::string& path, std::string& backup)
{
    fsutil::FileStatus status;
    if (path.empty() || fsutil::GetFileSystem().GetStatus(path, true, &status) != 0)
        return false;
    // Takes the first free number: with data.wd3.0.bak and data.wd3.1.bak present the copy is
    // called data.wd3.2.bak. When the numbers 0 to 1000 are all in use there is no backup and the
    // answer is false.
    for (int n = 0; n <= 1000; ++n) {
        std::string candidate = path + "." + std::to_string(n) + ".bak";
        if (fsutil::GetFileSystem().GetStatus(candidate, false, &status) == 0)
            continue;
        fsutil::SaveOptions options;
        options.bKeepExisting = true;
        options.bOwnName = true;
        if (fsutil::CopyFile(path, candidate, options) != 0)
            return false;
        backup = candidate;
        return true;
    }
    return false;
}

bool CQBXEncryptedStorage::ProcessFile(const std::string& path, const std::string& password, bool bEncrypt,
                                       bool bSilent, std::string* pWhy, EEncryptionScheme eScheme)
{
    _brtrace_(bEncrypt ? "Encrypt file\n" : "Decrypt file\n");
    auto fail = [&](const std::string& why) {
        if (!bSilent)
            ::MessageBox(nullptr, "File encryption failed!", nullptr, MB_OK | MB_ICONERROR);
        if (pWhy)
            *pWhy = why;
        return false;
    };
    if (password.empty())
        return fail("Password can not be empty.");
    CSaveLoad::FindLeftovers(path, true);
    // The file is held while its copy is processed: no other writer changes
    // it meanwhile.
    CComPtr<IStorage> pHeld;
    HRESULT hr = OpenFileStorage(path, STGM_READ | STGM_SHARE_DENY_WRITE, pHeld);
    if (FAILED(hr))
        return fail(CSaveLoad::DescribeOpenFailure(path, hr, true).second);
    const bool bEncrypted = IsStorageEncrypted(pHeld);
    // Refuses both useless directions in one test: encrypting a file that has a marker and
    // decrypting one that has none.
    if (bEncrypt == bEncrypted)
        return fail(bEncrypt ? "The data file " + path + " is encrypted already"
                             : "The data file " + path + " is not encrypted");
    std::string effective = password;
    if (!bEncrypt) {
        const EMarker eMarker = ReadMarker(pHeld);
        if (eMarker == EMarker::Newer)
            return fail(NewerSchemeText(path));
        bool bUpper = false;
        if (!IsPasswordValid(pHeld, password, &bUpper))
            return fail("Password is not valid.");
        // From here on the spelling that matched is used, since the streams were enciphered with
        // it and the password as typed would give other bytes.
        if (bUpper)
            effective = MakeUpperText(password);
        // Decrypting takes the scheme, salt and cost from the marker of the file; the eScheme
        // argument matters only when encrypting.
        if (!m_pData->UseMarkerOf(pHeld))
            return fail("The data file " + path + " is damaged: its encryption marker does not read");
    } else {
        if (eScheme == EEncryptionScheme::Legacy && !CanBeLegacyPassword(password))
            return fail("The password holds characters that the legacy scheme cannot keep");
        if (!m_pData->StartNew(eScheme))
            return fail("No random salt can be had for the file");
    }
    // The table of a file processed earlier must not mix with this one. The password comes after
    // UseMarkerOf or StartNew because a sealed key is made from the salt and cost they set.
    m_pData->ForgetLengths();
    const bool bKey = m_pData->SetPassword(effective);
    ui::ClearSecret(effective);
    if (!bKey)
        return fail("The key of the password cannot be made");

    // The result is written into a new file, stream by stream: no sector of
    // it ever held the other form of a content.
    fsutil::CSaveFile copy(path);
    if (!copy.Open())
        return fail("No copy of the data file can be written beside it");
    bool bDone = false;
    {
        // The inner block ends the life of the copy's storage before the copy takes the place of
        // the original; otherwise the new file would still be open at that moment.
        CComPtr<IStorage> pCopy;
        if (FAILED(CSaveLoad::CreateFileStorage(copy.GetNewPath(), pCopy)))
            return fail("The copy of the data file cannot be made");
        // ProcessStream reads the table of lengths through this pointer, so it is set for the time
        // of the walk and cleared before the held storage goes.
        m_pRoot = pHeld;
        if (!bEncrypt)
            m_pData->GetLengths(pHeld);
        bDone = ProcessStorage(pHeld, pCopy, bEncrypt, {});
        if (bDone && bEncrypt) {
            // Marks the table as changed even if no stream altered it, as when a legacy file has
            // lengths that are all multiples of 8. WriteLengths would skip it otherwise, and an
            // encrypted file would come out without a table.
            m_pData->LengthsChanged();
            std::vector<unsigned char> marker;
            bool bMarker = false;
            if (m_pData->GetScheme() == EEncryptionScheme::Legacy) {
                bMarker = CreateMarker(pCopy, m_pData->GetPassword());
            } else {
                CComPtr<IStream> pMarker;
                bMarker = m_pData->MakeSealedMarker(marker) &&
                          SUCCEEDED(pCopy->CreateStream(kMarkerStream,
                                                        STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                                        &pMarker)) &&
                          RewriteWhole(pMarker, marker);
            }
            bDone = bMarker && SUCCEEDED(m_pData->WriteLengths(pCopy));
        }
        _brtrace_("EncFilCom\n");
        // The root of the copy is committed last and only when streams, marker and table were all
        // written.
        bDone = bDone && SUCCEEDED(pCopy->Commit(STGC_DEFAULT));
        m_pRoot = nullptr;
        m_pData->ForgetLengths();
    }
    if (!bDone) {
        copy.Discard();
        return fail("The streams of the data file cannot be processed; the file was left unchanged");
    }
    // The hold on the original is given up as late as possible, right before the processed copy
    // replaces it.
    pHeld.Release();
    if (!copy.Commit())
        return fail("The processed copy cannot replace the data file " + path);
    return true;
}

CEncryptedCopies CQBXEncryptedStorage::ProtectCopies(const std::string& path, const std::string& password,
                                                     EEncryptionScheme eScheme, const CQBXOptions* pOptions)
{
    CEncryptedCopies result;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    auto exists = [&](const std::string& candidate) {
        fsutil::FileStatus status;
        return fs.GetStatus(candidate, false, &status) == 0 && status.type == fsutil::FileType::Regular;
    };
    std::vector<std::string> copies;
    if (const std::string backup = CSaveLoad::GetBackupPath(path); exists(backup))
        copies.push_back(backup);
    const std::string damaged = CSaveLoad::GetCorruptedPath(path);
    // The first damaged copy has no number and the next ones end in 1, 2 and so on. The search
    // stops at the first name that is missing.
    for (int n = 0; n < 1000 && exists(damaged + (n == 0 ? std::string() : std::to_string(n))); ++n)
        copies.push_back(damaged + (n == 0 ? std::string() : std::to_string(n)));
    for (int n = 0; n <= 1000 && exists(path + "." + std::to_string(n) + ".bak"); ++n)
        copies.push_back(path + "." + std::to_string(n) + ".bak");
    const CBackupSettings settings = CBackupSettings::Read(pOptions);
    if (!settings.m_Folder.empty()) {
        // Here a gap does not end the search: each place in the rotation is looked at, up to 1000,
        // because a member of the series may be missing while later ones exist.
        for (long k = 0; k < std::max<long>(settings.GetRotationCount(), 0) && k < 1000; ++k) {
            const std::string series = CSecBackupManager::GetBackupName(settings.m_Folder, path, int(k));
            if (exists(series))
                copies.push_back(series);
        }
    }
    for (const std::string& copy : copies) {
        // A copy that has a marker already is left alone and counted as encrypted, whatever
        // password it was given.
        if (IsFileEncrypted(copy)) {
            result.encrypted.push_back(copy);
            continue;
        }
        std::string why;
        // Each copy gets an object of its own and is processed silently. The reason for a failure
        // comes back in why and becomes part of the question to the user.
        if (CQBXEncryptedStorage().ProcessFile(copy, password, true, true, &why, eScheme)) {
            result.encrypted.push_back(copy);
            continue;
        }
        const std::string question = copy + " holds the data file in clear and cannot be encrypted (" + why +
                                     "). Remove it?";
        // The copy leaves the disk only after a yes. A no and a removal that fails both put it on
        // the list of what remains in clear, so the caller can report it.
        if (::MessageBox(nullptr, question.c_str(), nullptr, MB_YESNO | MB_ICONQUESTION) == IDYES &&
            fs.Remove(copy) == 0)
            result.removed.push_back(copy);
        else
            result.clear.push_back(copy);
    }
    std::string attachments;
    if (pOptions)
        pOptions->GetText("SavingGroup", "SavingTempAttachmentsLocation", attachments);
    if (attachments.empty())
        attachments = CQBX::GetDefaultTempAttachmentsFolder();
    fsutil::FileStatus status;
    // The folder is reported if it exists, whether or not something lies in it, and nothing in it
    // is changed.
    if (fs.GetStatus(attachments, true, &status) == 0 && status.type == fsutil::FileType::Folder)
        result.clear.push_back(attachments + " (attachments opened from data files are copied there in clear)");
    // Received mail is kept as it came, a file for each message in its
    // account's folder, whichever data file it went into.
    const std::string mail = GetMailBackupFolder(GetProgramSettingsDirectory());
    std::vector<std::string> accounts;
    bool bMail = false;
    if (!mail.empty() && fs.ListFolder(mail, &accounts) == 0) {
        for (size_t i = 0; i < accounts.size() && !bMail; ++i) {
            std::vector<std::string> messages;
            // One account folder with at least one entry is enough for the warning, so the loop
            // ends at the first.
            bMail = fs.ListFolder(mail + accounts[i], &messages) == 0 && !messages.empty();
        }
    }
    if (bMail)
        result.clear.push_back(mail + " (received mail is kept there in clear, a file for each message)");
    return result;
}

bool CQBXEncryptedStorage::ProcessStorage(IStorage* pFrom, IStorage* pTo, bool bEncrypt, const std::u16string& path)
{
    std::vector<std::pair<std::u16string, DWORD>> elements;
    if (!ListElements(pFrom, elements))
        return false;
    STATSTG self;
    // The class identifier belongs to the storage itself and not to one of its elements, so the
    // walk over the elements would lose it.
    if (SUCCEEDED(pFrom->Stat(&self, STATFLAG_NONAME)))
        pTo->SetClass(self.clsid);
    constexpr DWORD kCreate = STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    for (const auto& [name, type] : elements) {
        // The two service streams are left out only at the top level; a stream of the same name
        // deeper down is ordinary content. The marker and the table of the result are written by
        // ProcessFile after the walk.
        if (path.empty() && (name == kMarkerStream || name == kLengthsStream))
            continue;
        // Paths are joined with a slash and do not begin with one, for example "A/B/C".
        // ElementPath and VisitStreams build them the same way, and they must agree because the
        // path is the key into the table and part of what a sealed content is bound to.
        const std::u16string elementPath = path.empty() ? name : path + u"/" + name;
        if (type == STGTY_STORAGE) {
            IStorage* pRawSub = nullptr;
            if (FAILED(pFrom->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                          &pRawSub))) {
                corestore::Assert("FALSE", kSource, __LINE__);
                return false;
            }
            CComPtr<IStorage> pSub;
            pSub.Attach(pRawSub);
            IStorage* pRawNew = nullptr;
            if (FAILED(pTo->CreateStorage(name.c_str(), kCreate, 0, 0, &pRawNew)))
                return false;
            CComPtr<IStorage> pNew;
            pNew.Attach(pRawNew);
            // A new storage is committed before its parent, since what a parent commits includes
            // just what its children have handed up.
            if (!ProcessStorage(pSub, pNew, bEncrypt, elementPath) || FAILED(pNew->Commit(STGC_DEFAULT)))
                return false;
        } else if (type == STGTY_STREAM) {
            IStream* pRawStream = nullptr;
            if (FAILED(pFrom->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pRawStream)))
                return false;
            CComPtr<IStream> pStream;
            pStream.Attach(pRawStream);
            IStream* pRawNew = nullptr;
            if (FAILED(pTo->CreateStream(name.c_str(), kCreate, 0, 0, &pRawNew)))
                return false;
            CComPtr<IStream> pNew;
            pNew.Attach(pRawNew);
            if (!ProcessStream(pStream, pNew, bEncrypt, elementPath))
                return false;
        }
    }
    return true;
}

bool CQBXEncryptedStorage::ProcessStream(IStream* pFrom, IStream* pTo, bool bEncrypt, const std::u16string& path)
{
    std::vector<unsigned char> bytes;
    if (!ReadWhole(pFrom, bytes))
        return false;
    // The caller has created the new stream already, so an empty one stays empty and gets no entry
    // in the table.
    if (bytes.empty())
        return true;
    // The table has to be there before a content is decoded, because it holds the true length and
    // the tag. After the first call this returns at once.
    m_pData->GetLengths(m_pRoot);
    bool bOk = bEncrypt ? m_pData->EncodeContent(path, bytes) : m_pData->DecodeContent(path, bytes);
    if (!bOk)
        corestore::Assert("FALSE", kSource, __LINE__);
    bOk = bOk && RewriteWhole(pTo, bytes);
    Wipe(bytes);
    return bOk;
}

// --- The storage wrapper ------------------------------------------------------------

CQBXEncryptedStorageWrapper::CQBXEncryptedStorageWrapper(CQBXEncryptedStorageWrapper* pParent, IStorage* pStorage,
                                                         const std::u16string& name)
    : m_pStorage(pStorage), m_pParent(pParent), m_Name(name)
{
    corestore::RaiseUnless(pStorage != nullptr, "FALSE", kSource);
    // The wrapper holds a reference of its own to the wrapped storage, and a child holds one to
    // its parent. The root, which alone creates a context, therefore lives until the last wrapper
    // below it is released.
    m_pStorage->AddRef();
    if (m_pParent)
        m_pParent->AddRef();
    else
        m_pData = std::make_unique<CQBXEncryptedStorageImpl>();
}

CQBXEncryptedStorageWrapper::~CQBXEncryptedStorageWrapper()
{
    // Every stream and storage handed out holds this one: none is left.
    if (m_pStorage)
        m_pStorage->Release();
}

void CQBXEncryptedStorageWrapper::LastReleased()
{
    if (!m_pParent) {
        // A root that goes writes what changed in its table; the wrapped
        // storage's own release decides whether that stays (a transacted
        // one drops what was not committed).
        if (m_pData)
            m_pData->WriteLengths(m_pStorage);
        delete this;
        return;
    }
    // The parent is remembered in a local because the member is gone after the delete. The slot is
    // cleared first, so a later flush of the parent does not reach a dead child. The parent is
    // released last, as that may destroy it in turn.
    CQBXEncryptedStorageWrapper* pParent = m_pParent;
    pParent->RemoveStorage(this);
    delete this;
    pParent->Release();
}

CQBXEncryptedStorageImpl::Table& CQBXEncryptedStorageWrapper::Lengths()
{
    // There is one table for the whole file, stored at its top level, so it is read from the root
    // even when a nested storage asks.
    return GetData()->GetLengths(Root()->m_pStorage);
}

CQBXEncryptedStorageWrapper* CQBXEncryptedStorageWrapper::Root()
{
    CQBXEncryptedStorageWrapper* p = this;
    while (p->m_pParent)
        p = p->m_pParent;
    return p;
}

bool CQBXEncryptedStorageWrapper::SetPassword(const std::string& password)
{
    // The password belongs to the whole tree and lives in the context of the root, so a nested
    // storage refuses to change it.
    if (m_pParent) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return false;
    }
    // Without a marker yet (a file being made), the scheme stays the one
    // the context has.
    const EMarker eMarker = CQBXEncryptedStorage::ReadMarker(m_pStorage);
    if (eMarker == EMarker::Newer || eMarker == EMarker::Damaged)
        return false;
    // The salt and cost of the marker must be known before the key is made. Whether the password
    // is the right one is not tested here; IsPasswordValid does that.
    if (eMarker != EMarker::None && !m_pData->UseMarkerOf(m_pStorage))
        return false;
    return m_pData->SetPassword(password);
}

namespace {

// Every stream below the storage with its path: false when one cannot be
// opened or the visit says so.
bool VisitStreams(IStorage* pStorage, const std::u16string& path,
                  const std::function<bool(const std::u16string&, IStream*)>& visit)
{
    std::vector<std::pair<std::u16string, DWORD>> elements;
    if (!ListElements(pStorage, elements))
        return false;
    for (const auto& [name, type] : elements) {
        if (path.empty() &&
            (name == CQBXEncryptedStorage::kMarkerStream || name == CQBXEncryptedStorage::kLengthsStream))
            continue;
        const std::u16string elementPath = path.empty() ? name : path + u"/" + name;
        if (type == STGTY_STREAM) {
            IStream* pRawStream = nullptr;
            if (FAILED(pStorage->OpenStream(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &pRawStream)))
                return false;
            CComPtr<IStream> pStream;
            pStream.Attach(pRawStream);
            if (!visit(elementPath, pStream))
                return false;
        } else if (type == STGTY_STORAGE) {
            IStorage* pRawSub = nullptr;
            if (FAILED(pStorage->OpenStorage(name.c_str(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                             &pRawSub)))
                return false;
            CComPtr<IStorage> pSub;
            pSub.Attach(pRawSub);
            if (!VisitStreams(pSub, elementPath, visit))
                return false;
        }
    }
    return true;
}

}  // namespace

bool CQBXEncryptedStorageWrapper::CheckTree(std::vector<std::u16string>* pDamaged)
{
    CQBXEncryptedStorageImpl* pData = GetData();
    // Legacy contents have no tag to check against, so there is nothing to find out and the answer
    // is true.
    if (!pData || pData->GetScheme() != EEncryptionScheme::Sealed)
        return true;
    const CQBXEncryptedStorageImpl::Table& table = Lengths();
    if (pData->IsTableDamaged())
        return false;
    // Every content is opened once here: a damaged one is told now, not
    // taken later for a stream a reader may do without.
    std::size_t nListed = 0;
    bool bWhole = true;
    const bool bRead = VisitStreams(Root()->m_pStorage, {}, [&](const std::u16string& path, IStream* pStream) {
        std::vector<unsigned char> bytes;
        if (!ReadWhole(pStream, bytes))
            return false;
        // Counts the visited streams that the table lists. If a table of 5 entries meets only 4 of
        // its streams, one was removed and the totals differ at the end. A stream with content
        // that was added fails in DecodeContent instead, as it is not listed.
        nListed += table.count(path);
        const bool bOk = pData->DecodeContent(path, bytes);
        Wipe(bytes);
        if (!bOk) {
            bWhole = false;
            if (pDamaged && table.count(path))
                pDamaged->push_back(path);
        }
        // The others are looked at too when the caller asks which.
        return bOk || pDamaged;
    });
    // Streams added or dropped: no stream alone is to blame.
    if (pDamaged && (!bRead || nListed != table.size()))
        pDamaged->clear();
    return bRead && bWhole && nListed == table.size();
}

CQBXEncryptedStorageImpl* CQBXEncryptedStorageWrapper::GetData() const
{
    const CQBXEncryptedStorageWrapper* p = this;
    while (p->m_pParent)
        p = p->m_pParent;
    if (!p->m_pData)
        corestore::Assert("NULL != m_pData", kSource, __LINE__);
    return p->m_pData.get();
}

IStorage* CQBXEncryptedStorageWrapper::Unwrap(IStorage* pStorage)
{
    auto* pWrapper = dynamic_cast<CQBXEncryptedStorageWrapper*>(pStorage);
    // The pointer is handed out without a reference of its own, so it is valid only while the
    // wrapper lives. A storage that is not wrapped comes back as it is.
    return pWrapper ? pWrapper->m_pStorage : pStorage;
}

CQBXEncryptedStorageWrapper* CQBXEncryptedStorageWrapper::AsRoot(IStorage* pStorage)
{
    auto* pWrapper = dynamic_cast<CQBXEncryptedStorageWrapper*>(pStorage);
    return pWrapper && !pWrapper->m_pParent ? pWrapper : nullptr;
}

std::u16string CQBXEncryptedStorageWrapper::ElementPath(const char16_t* pName) const
{
    std::u16string path = pName ? pName : u"";
    // Walks up and puts the name of each storage in front, leaving out the root. For "C" in
    // storage "B" within "A" the result is "A/B/C".
    for (const CQBXEncryptedStorageWrapper* p = this; p->m_pParent; p = p->m_pParent)
        path = p->m_Name + u"/" + path;
    return path;
}

bool CQBXEncryptedStorageWrapper::FlushStreams()
{
    bool bOk = true;
    // A failure does not stop the loop, so the remaining streams are still written and the caller
    // learns at the end that something went wrong. Null slots belong to children that were
    // released.
    for (CQBXEncryptedStreamWrapper* pStream : m_aStreams)
        if (pStream && !pStream->FlushStream())
            bOk = false;
    for (CQBXEncryptedStorageWrapper* pStorage : m_aStorages)
        if (pStorage && !pStorage->FlushStreams())
            bOk = false;
    return bOk;
}

CQBXEncryptedStreamWrapper* CQBXEncryptedStorageWrapper::AddStream(IStream* pStream, const OLECHAR* pwcsName,
                                                                   bool bDecipher)
{
    auto* pWrapper = new CQBXEncryptedStreamWrapper(this, pStream, ElementPath(pwcsName));
    pStream->Release();   // the wrapper holds it
    // The wrapper is not in the list yet when it fails to open. Its release still asks the parent
    // to remove it, which RemoveStream quietly accepts for a stream it does not know.
    if (bDecipher && !pWrapper->OpenStream()) {
        pWrapper->Release();
        return nullptr;
    }
    // The list keeps plain pointers without references, and each wrapper clears its slot when it
    // goes. Reusing such slots keeps the list from growing with every opened stream.
    auto slot = std::find(m_aStreams.begin(), m_aStreams.end(), nullptr);
    if (slot != m_aStreams.end())
        *slot = pWrapper;
    else
        m_aStreams.push_back(pWrapper);
    return pWrapper;
}

void CQBXEncryptedStorageWrapper::AddStorage(IStorage* pRaw, const OLECHAR* pwcsName, IStorage** ppstg)
{
    auto* pChild = new CQBXEncryptedStorageWrapper(this, pRaw, pwcsName ? pwcsName : u"");
    pRaw->Release();   // the wrapper holds it
    auto slot = std::find(m_aStorages.begin(), m_aStorages.end(), nullptr);
    if (slot != m_aStorages.end())
        *slot = pChild;
    else
        m_aStorages.push_back(pChild);
    // Without an out pointer nobody could release the child, so it is released here. It must be in
    // the list by then, because RemoveStorage asserts on a child it does not find.
    if (ppstg)
        *ppstg = pChild;
    else
        pChild->Release();
}

void CQBXEncryptedStorageWrapper::ForgetLengthsOf(const std::u16string& path)
{
    CQBXEncryptedStorageImpl* pData = GetData();
    if (!pData)
        return;
    // Lengths() makes sure that the table was read before entries are taken out. Read afterwards,
    // it would bring the old entries back.
    auto& lengths = Lengths();
    lengths.erase(path);
    const std::u16string prefix = path + u"/";
    // The table is sorted, so what lies below the path follows in one run. The slash in the prefix
    // matters: forgetting "Mail" drops "Mail/Body" but leaves "Mailbox" alone.
    for (auto it = lengths.lower_bound(prefix); it != lengths.end() && it->first.starts_with(prefix);)
        it = lengths.erase(it);
    pData->LengthsChanged();
}

void CQBXEncryptedStorageWrapper::RemoveStream(CQBXEncryptedStreamWrapper* pStream)
{
    auto it = std::find(m_aStreams.begin(), m_aStreams.end(), pStream);
    if (it != m_aStreams.end())
        *it = nullptr;
}

void CQBXEncryptedStorageWrapper::RemoveStorage(CQBXEncryptedStorageWrapper* pStorage)
{
    auto it = std::find(m_aStorages.begin(), m_aStorages.end(), pStorage);
    if (it == m_aStorages.end()) {
        corestore::Assert("nIndex < m_aStorages.size()", kSource, __LINE__);
        return;
    }
    *it = nullptr;
}

HRESULT CQBXEncryptedStorageWrapper::QueryInterface(REFIID iid, void** object)
{
    return Answer(iid, object, {&IID_IStorage});
}

HRESULT CQBXEncryptedStorageWrapper::CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                                  DWORD reserved2, IStream** ppstm)
{
    if (!m_pStorage || !ppstm)
        return E_FAIL;
    *ppstm = nullptr;
    IStream* pRaw = nullptr;
    HRESULT hr = m_pStorage->CreateStream(pwcsName, grfMode, reserved1, reserved2, &pRaw);
    if (FAILED(hr))
        return hr;
    // A stream just created has no content to decipher, so false skips the reading that OpenStream
    // below asks for.
    CQBXEncryptedStreamWrapper* pWrapper = AddStream(pRaw, pwcsName, false);
    // A new stream is written even when nothing is written into it: an
    // emptied content leaves no old length behind.
    pWrapper->m_bDirty = true;
    *ppstm = pWrapper;
    return hr;
}

HRESULT CQBXEncryptedStorageWrapper::OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                                                DWORD reserved2, IStream** ppstm)
{
    if (!m_pStorage || !ppstm)
        return E_FAIL;
    *ppstm = nullptr;
    IStream* pRaw = nullptr;
    HRESULT hr = m_pStorage->OpenStream(pwcsName, reserved1, grfMode, reserved2, &pRaw);
    if (FAILED(hr))
        return hr;
    CQBXEncryptedStreamWrapper* pWrapper = AddStream(pRaw, pwcsName, true);
    // A content that cannot be decoded is reported as a read error, so the caller does not get a
    // stream that merely looks empty.
    if (!pWrapper)
        return STG_E_READFAULT;
    *ppstm = pWrapper;
    return hr;
}

HRESULT CQBXEncryptedStorageWrapper::CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                                   DWORD reserved2, IStorage** ppstg)
{
    if (!m_pStorage)
        return E_FAIL;
    if (ppstg)
        *ppstg = nullptr;
    IStorage* pRaw = nullptr;
    HRESULT hr = m_pStorage->CreateStorage(pwcsName, grfMode, reserved1, reserved2, &pRaw);
    if (FAILED(hr))
        return hr;
    // The storage is new: lengths kept for an old one of that name go.
    ForgetLengthsOf(ElementPath(pwcsName));
    AddStorage(pRaw, pwcsName, ppstg);
    return hr;
}

HRESULT CQBXEncryptedStorageWrapper::OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                                 SNB snbExclude, DWORD reserved, IStorage** ppstg)
{
    if (!m_pStorage)
        return E_FAIL;
    if (ppstg)
        *ppstg = nullptr;
    IStorage* pRaw = nullptr;
    HRESULT hr = m_pStorage->OpenStorage(pwcsName, Unwrap(pstgPriority), grfMode, snbExclude, reserved, &pRaw);
    if (FAILED(hr))
        return hr;
    AddStorage(pRaw, pwcsName, ppstg);
    return hr;
}

HRESULT CQBXEncryptedStorageWrapper::CopyTo(DWORD, const IID*, SNB, IStorage*)
{
    // Not passed on to the wrapped storage, which would carry over enciphered bytes without their
    // entries in the table.
    corestore::Assert("FALSE", kSource, __LINE__);
    return STG_E_UNIMPLEMENTEDFUNCTION;
}

HRESULT CQBXEncryptedStorageWrapper::MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD)
{
    corestore::Assert("FALSE", kSource, __LINE__);
    return STG_E_UNIMPLEMENTEDFUNCTION;
}

HRESULT CQBXEncryptedStorageWrapper::Commit(DWORD grfCommitFlags)
{
    _brtrace_("EncCom\n");
    // What the streams below hold goes into this commit, and for the root
    // the table of their lengths.
    if (!FlushStreams())
        return STG_E_WRITEFAULT;
    // The order counts: flushing a stream can change its length or tag, so the table is written
    // after the streams, and both before the wrapped storage commits. A nested storage leaves the
    // table to the root, whose commit is therefore needed to complete the file.
    if (!m_pParent && m_pData) {
        if (HRESULT hr = m_pData->WriteLengths(m_pStorage); FAILED(hr))
            return hr;
    }
    return m_pStorage->Commit(grfCommitFlags);
}

HRESULT CQBXEncryptedStorageWrapper::Revert()
{
    return m_pStorage->Revert();
}

HRESULT CQBXEncryptedStorageWrapper::EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                                  IEnumSTATSTG** ppenum)
{
    return m_pStorage->EnumElements(reserved1, reserved2, reserved3, ppenum);
}

HRESULT CQBXEncryptedStorageWrapper::DestroyElement(const OLECHAR* pwcsName)
{
    HRESULT hr = m_pStorage->DestroyElement(pwcsName);
    if (SUCCEEDED(hr)) {
        // Entries go only once the element is really gone. An entry without its stream would make
        // CheckTree report the file as damaged.
        ForgetLengthsOf(ElementPath(pwcsName));
    }
    return hr;
}

HRESULT CQBXEncryptedStorageWrapper::RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName)
{
    HRESULT hr = m_pStorage->RenameElement(pwcsOldName, pwcsNewName);
    if (SUCCEEDED(hr)) {
        if (CQBXEncryptedStorageImpl* pData = GetData()) {
            auto& lengths = Lengths();
            const std::u16string from = ElementPath(pwcsOldName);
            const std::u16string to = ElementPath(pwcsNewName);
            CQBXEncryptedStorageImpl::Table moved;
            for (auto it = lengths.begin(); it != lengths.end();) {
                if (it->first == from || it->first.starts_with(from + u"/")) {
                    moved[to + it->first.substr(from.size())] = it->second;
                    it = lengths.erase(it);
                } else {
                    ++it;
                }
            }
            lengths.merge(moved);
            pData->LengthsChanged();
        }
    }
    return hr;
}

HRESULT CQBXEncryptedStorageWrapper::SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                                     const FILETIME* patime, const FILETIME* pmtime)
{
    return m_pStorage->SetElementTimes(pwcsName, pctime, patime, pmtime);
}

HRESULT CQBXEncryptedStorageWrapper::SetClass(REFCLSID clsid)
{
    return m_pStorage->SetClass(clsid);
}

HRESULT CQBXEncryptedStorageWrapper::SetStateBits(DWORD grfStateBits, DWORD grfMask)
{
    return m_pStorage->SetStateBits(grfStateBits, grfMask);
}

HRESULT CQBXEncryptedStorageWrapper::Stat(STATSTG* pstatstg, DWORD grfStatFlag)
{
    return m_pStorage->Stat(pstatstg, grfStatFlag);
}

// --- The stream wrapper -------------------------------------------------------------

CQBXEncryptedStreamWrapper::CQBXEncryptedStreamWrapper(CQBXEncryptedStorageWrapper* pParent, IStream* pStream,
                                                       std::u16string path)
    : m_pStream(pStream), m_pParent(pParent), m_Path(std::move(path))
{
    corestore::RaiseUnless(pParent != nullptr, "NULL != pParent", kSource);
    m_pStream->AddRef();
    // The reference keeps the parent, and through it the root with the context, alive as long as
    // the stream may still have to encipher its content.
    m_pParent->AddRef();
}

CQBXEncryptedStreamWrapper::~CQBXEncryptedStreamWrapper()
{
    if (m_pStream)
        corestore::Assert("NULL == m_pStream", kSource, __LINE__);
    Wipe(m_Data);
}

void CQBXEncryptedStreamWrapper::LastReleased()
{
    CQBXEncryptedStorageWrapper* pParent = m_pParent;
    // Closing writes unsaved content and needs the context reached through the parent, so it comes
    // before the parent is released. The result of that last flush cannot be returned from here; a
    // caller that must know about a failed write commits first.
    CloseStream();
    pParent->RemoveStream(this);
    delete this;
    pParent->Release();
}

bool CQBXEncryptedStreamWrapper::OpenStream()
{
    CQBXEncryptedStorageImpl* pData = m_pParent->GetData();
    if (!m_pStream || !pData || !ReadWhole(m_pStream, m_Data))
        return false;
    m_nPosition = 0;
    // Called for its effect of reading the table, which DecodeContent consults but does not load.
    m_pParent->Lengths();
    if (pData->GetScheme() == EEncryptionScheme::Legacy && m_Data.size() % 8 != 0) {
        // Not a content this cipher wrote: nothing of it can be read.
        corestore::Assert("FALSE", kSource, __LINE__);
        Wipe(m_Data);
        return true;
    }
    if (!pData->DecodeContent(m_Path, m_Data)) {
        _brtrace_("The encrypted stream %s is damaged\n", Utf16ToUtf8(m_Path).c_str());
        Wipe(m_Data);
        return false;
    }
    return true;
}

bool CQBXEncryptedStreamWrapper::FlushStream()
{
    if (!m_bDirty || !m_pStream)
        return true;
    CQBXEncryptedStorageImpl* pData = m_pParent->GetData();
    bool bResult = pData != nullptr;
    if (bResult) {
        m_pParent->Lengths();
        // EncodeContent replaces the bytes it is given with enciphered ones. It works on a copy,
        // so that the stream stays readable in clear after the flush.
        std::vector<unsigned char> block(m_Data);
        bResult = pData->EncodeContent(m_Path, block) && RewriteWhole(m_pStream, block);
        Wipe(block);
    }
    if (!bResult) {
        corestore::Assert("bResult", kSource, __LINE__);
        return false;
    }
    // Reached only after a complete write. After a failure the stream stays marked, and the next
    // flush tries again.
    m_bDirty = false;
    return true;
}

void CQBXEncryptedStreamWrapper::CloseStream()
{
    FlushStream();
    if (m_pStream) {
        m_pStream->Release();
        m_pStream = nullptr;
    }
}

HRESULT CQBXEncryptedStreamWrapper::QueryInterface(REFIID iid, void** object)
{
    return Answer(iid, object, {&IID_IStream, &IID_ISequentialStream});
}

HRESULT CQBXEncryptedStreamWrapper::Read(void* pv, ULONG cb, ULONG* pcbRead)
{
    if (pcbRead)
        *pcbRead = 0;
    if (!pv)
        return E_FAIL;
    // A position beyond the end gives 0 available bytes and not a negative count. Reading there
    // succeeds with a count of 0, which is how the end shows.
    std::size_t available = m_nPosition < m_Data.size() ? m_Data.size() - m_nPosition : 0;
    ULONG n = static_cast<ULONG>(std::min<std::size_t>(cb, available));
    if (n)
        std::memcpy(pv, m_Data.data() + m_nPosition, n);
    m_nPosition += n;
    if (pcbRead)
        *pcbRead = n;
    return S_OK;
}

HRESULT CQBXEncryptedStreamWrapper::Write(const void* pv, ULONG cb, ULONG* pcbWritten)
{
    if (pcbWritten)
        *pcbWritten = 0;
    if (!pv || cb == 0)
        return S_OK;
    // The table stores lengths in 32 bits, so the content may not grow past that. The sum is
    // formed in 64 bits because it could overflow in 32.
    if (static_cast<std::uint64_t>(m_nPosition) + cb > std::numeric_limits<std::uint32_t>::max())
        return STG_E_MEDIUMFULL;
    // Writing 5 bytes at position 15 of a 10-byte stream makes it 20 bytes long, with zeros in
    // places 10 to 14.
    if (m_nPosition + cb > m_Data.size())
        m_Data.resize(m_nPosition + cb, 0);
    std::memcpy(m_Data.data() + m_nPosition, pv, cb);
    m_nPosition += cb;
    m_bDirty = true;
    if (pcbWritten)
        *pcbWritten = cb;
    return S_OK;
}

HRESULT CQBXEncryptedStreamWrapper::Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition)
{
    const std::int64_t size = static_cast<std::int64_t>(m_Data.size());
    std::int64_t position = m_nPosition;
    switch (dwOrigin) {
    case STREAM_SEEK_SET:
        // From the start, only the low 32 bits of the move are used and they are taken as
        // unsigned. The other two origins use the whole signed value.
        position = static_cast<std::int64_t>(static_cast<std::uint32_t>(dlibMove.LowPart));
        break;
    case STREAM_SEEK_CUR:
        position = m_nPosition + static_cast<std::int64_t>(dlibMove.QuadPart);
        break;
    case STREAM_SEEK_END:
        position = size + static_cast<std::int64_t>(dlibMove.QuadPart);
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    // A move before the start ends at 0 and succeeds: from the end of a 100-byte stream, -120
    // gives position 0. CFileStreamImpl refuses the same move.
    if (position < 0)
        position = 0;
    if (position > std::numeric_limits<std::uint32_t>::max())
        return STG_E_INVALIDFUNCTION;
    // Beyond the end is allowed, as in any stream: a write there fills the
    // gap with zero bytes.
    m_nPosition = static_cast<std::uint32_t>(position);
    if (plibNewPosition)
        plibNewPosition->QuadPart = m_nPosition;
    return S_OK;
}

HRESULT CQBXEncryptedStreamWrapper::SetSize(ULARGE_INTEGER libNewSize)
{
    if (libNewSize.QuadPart > std::numeric_limits<std::uint32_t>::max())
        return STG_E_MEDIUMFULL;
    // The position is left alone even if it now lies beyond the end. An unchanged size does not
    // mark the stream, so no needless rewriting follows.
    if (libNewSize.QuadPart != m_Data.size()) {
        m_Data.resize(static_cast<std::size_t>(libNewSize.QuadPart), 0);
        // The new size is what the file must hold.
        m_bDirty = true;
    }
    return S_OK;
}

HRESULT CQBXEncryptedStreamWrapper::CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                           ULARGE_INTEGER* pcbWritten)
{
    if (!pstm)
        return STG_E_INVALIDPOINTER;
    std::uint64_t nRead = 0, nWritten = 0;
    unsigned char chunk[kCopyChunk];
    // The count may exceed what is there: the loop ends when Read gives nothing more, so a very
    // large count copies everything from the current position on. Reading moves that position.
    while (nRead < cb.QuadPart) {
        ULONG want = static_cast<ULONG>(std::min<std::uint64_t>(kCopyChunk, cb.QuadPart - nRead));
        ULONG got = 0;
        Read(chunk, want, &got);
        if (got == 0)
            break;
        nRead += got;
        ULONG put = 0;
        HRESULT hr = pstm->Write(chunk, got, &put);
        nWritten += put;
        if (FAILED(hr) || put < got)
            break;
    }
    // The buffer held content in clear and would otherwise stay behind on the stack.
    ClearSecretBytes(chunk, sizeof chunk);
    if (pcbRead)
        pcbRead->QuadPart = nRead;
    if (pcbWritten)
        pcbWritten->QuadPart = nWritten;
    return S_OK;
}

HRESULT CQBXEncryptedStreamWrapper::Commit(DWORD)
{
    // This writes the enciphered content of the one stream. Its entry in the table remains in
    // memory until the root is committed or released.
    return FlushStream() ? S_OK : STG_E_WRITEFAULT;
}

HRESULT CQBXEncryptedStreamWrapper::Revert()
{
    corestore::Assert("!\"CQBXEncryptedStreamWrapper::Revert not implemented\"", kSource, __LINE__);
    return STG_E_UNIMPLEMENTEDFUNCTION;
}

HRESULT CQBXEncryptedStreamWrapper::LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    corestore::Assert("!\"CQBXEncryptedStreamWrapper::LockRegion not implemented\"", kSource, __LINE__);
    return STG_E_UNIMPLEMENTEDFUNCTION;
}

HRESULT CQBXEncryptedStreamWrapper::UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD)
{
    corestore::Assert("!\"CQBXEncryptedStreamWrapper::UnlockRegion not implemented\"", kSource, __LINE__);
    return STG_E_UNIMPLEMENTEDFUNCTION;
}

HRESULT CQBXEncryptedStreamWrapper::Stat(STATSTG* pstatstg, DWORD grfStatFlag)
{
    if (!m_pStream || !pstatstg)
        return S_OK;
    HRESULT hr = m_pStream->Stat(pstatstg, grfStatFlag);
    // The stored size includes padding or what sealing adds, so it is replaced by the size of the
    // clear content, unsaved changes included: a legacy stream of 13 bytes occupies 16 but reports
    // 13.
    if (SUCCEEDED(hr))
        pstatstg->cbSize.QuadPart = m_Data.size();
    return hr;
}

HRESULT CQBXEncryptedStreamWrapper::Clone(IStream**)
{
    corestore::Assert("!\"CQBXEncryptedStreamWrapper::Clone not implemented\"", kSource, __LINE__);
    return STG_E_UNIMPLEMENTEDFUNCTION;
}
