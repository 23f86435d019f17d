/*
 * Turns the data file's MAIN header, edit and backup marks and node-stream headers into fixed
 * little records and back, through streams of one root storage. Reading goes front to back on one
 * stream: the version decides whether product fields follow, and only then does the position stand
 * at the root count. The small helpers at the top do the byte work and raise when a stream ends
 * early. Creating or destroying elements through the class goes through SetStorageDirty, which in
 * turn writes the two state streams. The last part, on the program's folder, shares process-wide
 * state instead of the object's.
 */
#include "corestore/datafile/SaveLoad.h"

#include "corestore/kinds/FileNode.h"
#include "corestore/tree/QBXID.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "platform/wintypes/codepage.h"

#include "widgetkit/dMessage.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <cstring>

namespace {

constexpr const char* kSource = "SaveLoad";
constexpr char16_t kMainStream[] = u"MAIN";
constexpr char16_t kStreamMap[] = u"StreamMap";
constexpr char16_t kEditState[] = u"EditState";
constexpr char16_t kNeedBackupState[] = u"NeedBackupState";
// Structured storage asks for exclusive sharing on streams opened from a storage, so both modes
// carry it.
constexpr DWORD kReadMode = STGM_READ | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kWriteMode = STGM_WRITE | STGM_SHARE_EXCLUSIVE;
// A product text longer than this is no product text.
constexpr std::int32_t kMaxProductText = 4096;

// Marked noreturn because callers go on without a return of their own; it relies on RaiseError
// throwing.
[[noreturn]] void RaiseHr(HRESULT hr, const char* pText)
{
    _brassert_("SUCCEEDED(_hr)", kSource, __LINE__);
    CQBXException::RaiseError(hr, pText, kSource, -1);
}

[[noreturn]] void RaiseShort(const char* pText, const char* pExpression, const std::string& details)
{
    _brassert_(pExpression, kSource, __LINE__);
    std::string text = std::string(pExpression) + ": " + details;
    CQBXException::RaiseError(pText, text.c_str(), kSource, -1);
}

// Reads exactly n bytes of a header stream or raises with the texts.
void ReadExactly(IStream* pStream, void* pBuffer, ULONG nSize, const char* pText, const char* pExpression,
                 const char* pStreamName)
{
    ULONG nRead = 0;
    HRESULT hr = pStream->Read(pBuffer, nSize, &nRead);
    if (FAILED(hr))
        RaiseHr(hr, pText);
    // A stream that ends early still reports success from Read, so only the byte count shows that
    // the buffer is not full.
    if (nRead != nSize)
        RaiseShort(pText, pExpression,
                   std::string("stream \"") + pStreamName + "\" ends after " + std::to_string(nRead) + " of " +
                       std::to_string(nSize) + " bytes");
}

// Puts the value together from bytes, low byte first, so the result does not depend on the
// machine's byte order: 50 04 00 00 (hex) gives 0x450, which is 1104.
std::int32_t ReadInt32(IStream* pStream, const char* pText, const char* pExpression)
{
    BYTE b[4];
    ReadExactly(pStream, b, 4, pText, pExpression, "MAIN");
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                     (static_cast<std::uint32_t>(b[2]) << 16) |
                                     (static_cast<std::uint32_t>(b[3]) << 24));
}

void WriteExactly(IStream* pStream, const void* pBuffer, ULONG nSize, const char* pText, const char* pExpression)
{
    ULONG nWritten = 0;
    HRESULT hr = pStream->Write(pBuffer, nSize, &nWritten);
    if (FAILED(hr))
        RaiseHr(hr, pText);
    if (nWritten != nSize)
        RaiseShort(pText, pExpression, "stream \"MAIN\" was written short");
}

void WriteInt32(IStream* pStream, std::int32_t value, const char* pText, const char* pExpression)
{
    BYTE b[4];
    // The shift works on the unsigned value, so negative numbers keep their bit pattern: -1
    // becomes four FF bytes, and ReadInt32 turns them back into -1.
    for (int i = 0; i < 4; ++i)
        b[i] = static_cast<BYTE>(static_cast<std::uint32_t>(value) >> (8 * i));
    WriteExactly(pStream, b, 4, pText, pExpression);
}

// Bytes between the current position and the end of the stream. Failure gives 0, so a caller
// comparing an announced size with it refuses the data instead of allocating for it.
std::uint64_t Remaining(IStream* pStream)
{
    STATSTG stat;
    ULARGE_INTEGER pos {};
    LARGE_INTEGER zero {};
    // STATFLAG_NONAME keeps Stat from allocating a name that would have to be freed. Seeking by
    // zero from the current position only reports where the stream stands.
    if (FAILED(pStream->Stat(&stat, STATFLAG_NONAME)) || FAILED(pStream->Seek(zero, STREAM_SEEK_CUR, &pos)))
        return 0;
    return stat.cbSize.QuadPart > pos.QuadPart ? stat.cbSize.QuadPart - pos.QuadPart : 0;
}

}  // namespace

const char* CSaveLoad::GetProductText()
{
    return "Quillbox 11 for Windows";
}

CSaveLoad::CSaveLoad(CNode* pFile, CQBX* pQBX, bool bBound, bool bTemporary)
    : m_pNode(pFile), m_bFile(bBound), m_bTemporary(bTemporary)
{
    SetQBX(pQBX);
    if (bBound) {
        auto* pFileNode = dynamic_cast<CFileNode*>(pFile);
        // A bound object needs an item that really is a CFileNode and is not open yet; a null item
        // or one of another kind fails the cast and raises here too.
        corestore::RaiseUnless(pFileNode && !pFileNode->IsOpen(), "pFile != NULL && !pFile->IsOpen()", kSource);
    }
    // The map keeps its way back to this object, which is one reason the object must stay at its
    // address; the class cannot be copied.
    m_StreamNames.SetSaveLoad(this);
}

CSaveLoad::~CSaveLoad()
{
    // What was written and not yet committed reaches the file.
    m_StreamNames.Clear();
    // Only the list is emptied: streams still waiting for deletion are not destroyed here.
    // CloseStorage comes last because the map is cleared while the storage is still there.
    m_DeletedStreams.clear();
    CloseStorage();
}

// --- Streams of the root storage ---------------------------------------------

bool CSaveLoad::OpenStream(const char16_t* pName, CQBXStreamHelper& sh)
{
    corestore::RaiseUnless(m_Storage.IsValid(), "GetStorage()!=NULL", "Storage Object is NULL!", kSource);
    CComPtr<IStream> pStream;
    // When the stream does not open, the helper is left as it was, so callers must look at the
    // result before reading through it.
    if (FAILED(m_Storage.Get()->OpenStream(pName, nullptr, kReadMode, 0, &pStream)))
        return false;
    sh.SetStream(pStream);
    sh.SetSaveLoad(this);
    return true;
}

bool CSaveLoad::CreateStream(const char16_t* pName, CQBXStreamHelper& sh)
{
    corestore::RaiseUnless(m_Storage.IsValid(), "pStorage!=NULL", "Storage Object is NULL!", kSource);
    CComPtr<IStream> pStream;
    HRESULT hRes = m_Storage.Get()->CreateStream(pName, STGM_CREATE | kWriteMode, 0, 0, &pStream);
    if (SUCCEEDED(hRes)) {
        sh.SetStream(pStream);
        sh.SetSaveLoad(this);
    } else {
        _brassert_("SUCCEEDED(hRes)", kSource, __LINE__);
    }
    // On the first change this also creates NeedBackupState and EditState in the same storage, so
    // an error raised while writing those can leave this method even though the wanted stream was
    // made.
    SetStorageDirty(true);
    return SUCCEEDED(hRes);
}

HRESULT CSaveLoad::DestroyElement(const char16_t* pName)
{
    corestore::RaiseUnless(m_Storage.IsValid(), "GetStorage()!=NULL", "Storage Object is NULL!", kSource);
    HRESULT hr = m_Storage.Get()->DestroyElement(pName);
    SetStorageDirty(true);
    return hr;
}

// --- "MAIN" -------------------------------------------------------------------

int CSaveLoad::ReadVersion(IStream* pStream, int& nMajor, int& nMinor, std::string& product)
{
    constexpr const char* kText = "Cannot read version";
    int nVersion = ReadInt32(pStream, kText, "nRead == sizeof(nVersion)");
    nMajor = 0;
    nMinor = 0;
    product.clear();
    if (nVersion < SV_1018)
        return nVersion;
    nMajor = ReadInt32(pStream, kText, "nRead == sizeof(nQBVersionMajor)");
    nMinor = ReadInt32(pStream, kText, "nRead == sizeof(nQBVersionMinor)");
    std::int32_t nLength = ReadInt32(pStream, kText, "nRead == sizeof(nLength)");
    // The length comes from the file, so it is checked before any memory is taken for it. The sum
    // is made in 64 bits, and the extra byte is the closing NUL, which is stored but not counted
    // in the length. A length of 0 is valid and reads just the NUL.
    if (nLength < 0 || nLength > kMaxProductText || static_cast<std::uint64_t>(nLength) + 1 > Remaining(pStream))
        RaiseShort(kText, "nRead == (nLength + 1)",
                   "stream \"MAIN\" announces a product text of " + std::to_string(nLength) + " bytes");
    std::string bytes(static_cast<std::size_t>(nLength) + 1, '\0');
    ReadExactly(pStream, bytes.data(), static_cast<ULONG>(bytes.size()), kText, "nRead == (nLength + 1)", "MAIN");
    // Cuts the text at its first NUL, normally the stored one. The string adds a terminator of its
    // own, so the scan ends even when the file's bytes hold none.
    bytes.resize(std::strlen(bytes.c_str()));
    product = StoredBytesToUtf8(bytes);
    return nVersion;
}

int CSaveLoad::ReadVersion(IStorage* pStorage, int& nMajor, int& nMinor, std::string& product)
{
    CComPtr<IStream> pStream;
    // A null storage becomes E_POINTER and so takes the same raising path as a stream that does
    // not open.
    HRESULT hr = pStorage ? pStorage->OpenStream(kMainStream, nullptr, kReadMode, 0, &pStream) : E_POINTER;
    if (FAILED(hr))
        RaiseHr(hr, "Cannot open main stream");
    return ReadVersion(pStream, nMajor, nMinor, product);
}

int CSaveLoad::ReadVersionField(IStorage* pStorage)
{
    CComPtr<IStream> pStream;
    HRESULT hr = pStorage ? pStorage->OpenStream(kMainStream, nullptr, kReadMode, 0, &pStream) : E_POINTER;
    if (FAILED(hr))
        RaiseHr(hr, "Cannot open main stream");
    return ReadInt32(pStream, "Cannot read version", "nRead == sizeof(nVersion)");
}

std::string CSaveLoad::FormatVersion(int nVersion)
{
    // The range check also keeps the text short: 9999 gives "99.99", which fits the buffer. The
    // two-digit minor part keeps its leading zero, so 1004 reads "10.04" and not "10.4".
    if (nVersion < SV_First || nVersion > SV_Last)
        return "unknown";
    char text[16];
    std::snprintf(text, sizeof text, "%i.%02i", nVersion / 100, nVersion % 100);
    return text;
}

// Must be called on the stream ReadVersion has just read, as it starts at the current position. A
// negative count is taken as no roots. If a read raises midway, roots holds the identifiers read
// so far.
int CSaveLoad::ReadMainGuids(IStream* pStream, std::vector<CQBXID>& roots, int nMax)
{
    roots.clear();
    std::int32_t nCount = ReadInt32(pStream, "Cannot read node count", "nRead == sizeof(nCount)");
    std::int64_t nWanted = nCount < 0 ? 0 : nCount;
    if (nMax >= 0 && nWanted > nMax)
        nWanted = nMax;
    // Checks what will be read, not what is announced: with a count of 5 and nMax 1, 16 remaining
    // bytes are enough. Doing it before the reserve keeps a damaged count from asking for a huge
    // block, and 64-bit arithmetic keeps the product from overflowing.
    if (static_cast<std::uint64_t>(nWanted) * 16 > Remaining(pStream))
        RaiseShort("Cannot read root element guids", "nRead == nSize",
                   "stream \"MAIN\" announces " + std::to_string(nCount) + " roots; it holds " +
                       std::to_string(Remaining(pStream) / 16));
    roots.reserve(static_cast<std::size_t>(nWanted));
    for (std::int64_t i = 0; i < nWanted; ++i) {
        BYTE b[16];
        ReadExactly(pStream, b, 16, "Cannot read root element guids", "nRead == nSize", "MAIN");
        roots.emplace_back(GUID::FromBytes(b));
    }
    return static_cast<int>(roots.size());
}

int CSaveLoad::ReadStorageHeader(IStorage* pStorage, std::vector<CQBXID>& roots, int nMax, VersionInfo* pInfo)
{
    CComPtr<IStream> pStream;
    HRESULT hr = pStorage ? pStorage->OpenStream(kMainStream, nullptr, kReadMode, 0, &pStream) : E_POINTER;
    if (FAILED(hr))
        RaiseHr(hr, "Cannot open main stream");
    VersionInfo info;
    info.m_nStreamVersion = ReadVersion(pStream, info.m_nMajor, info.m_nMinor, info.m_csProduct);
    // Handed over before the roots are read, so a caller still learns the version and product when
    // the root list then raises.
    if (pInfo)
        *pInfo = info;
    return ReadMainGuids(pStream, roots, nMax);
}

// Field order and the 1018 limit must mirror ReadVersion. WriteMainGuids has to follow on the same
// stream, since nothing else marks where the header ends.
void CSaveLoad::WriteMainStreamHeader(IStream* pStream)
{
    constexpr const char* kText = "Cannot write version";
    WriteInt32(pStream, m_nSavingVersion, kText, "nWritten == sizeof(m_nSavingVersion)");
    if (m_nSavingVersion < SV_1018)
        return;
    WriteInt32(pStream, kProductMajor, kText, "nWritten == sizeof(nQBVersionMajor)");
    WriteInt32(pStream, kProductMinor, kText, "nWritten == sizeof(nQBVersionMinor)");
    const char* pProduct = GetProductText();
    auto nLength = static_cast<std::int32_t>(std::strlen(pProduct));
    WriteInt32(pStream, nLength, kText, "nWritten == sizeof(nLength)");
    // One byte more than the length field says, to store the NUL that ReadVersion counts on. A
    // product text longer than kMaxProductText would be refused on reading.
    WriteExactly(pStream, pProduct, static_cast<ULONG>(nLength + 1), kText, "nWritten == (nLength + 1)");
}

void CSaveLoad::WriteMainGuids(IStream* pStream, const std::vector<CQBXID>& roots)
{
    WriteInt32(pStream, static_cast<std::int32_t>(roots.size()), "Cannot write nodes count",
               "nWritten == sizeof(nNodes)");
    for (const CQBXID& id : roots) {
        BYTE b[16];
        id.GetGuid().ToBytes(b);
        WriteExactly(pStream, b, 16, "Cannot write root element guid", "nWritten==sizeof(GUID)");
    }
}

CComPtr<IStream> CSaveLoad::OpenMainStream()
{
    // Goes past CSaveLoad::CreateStream, so making MAIN anew does not by itself mark the file
    // changed.
    return CreateStateStream(kMainStream, "Cannot create main stream");
}

bool CSaveLoad::KeyStreamsExists()
{
    if (!m_Storage.IsValid())
        return false;
    CComPtr<IStream> pStream;
    HRESULT hr = m_Storage.Get()->OpenStream(kMainStream, nullptr, kReadMode, 0, &pStream);
    if (FAILED(hr)) {
        _brtrace_("Check MAIN failed, hr=%x\n", static_cast<unsigned>(hr));
        return false;
    }
    // Lets go of MAIN before the pointer is filled again; otherwise the first reference would be
    // overwritten and the stream would stay open.
    pStream.Release();
    hr = m_Storage.Get()->OpenStream(kStreamMap, nullptr, kReadMode, 0, &pStream);
    if (FAILED(hr)) {
        _brtrace_("Check StreamMap failed, hr=%x\n", static_cast<unsigned>(hr));
        return false;
    }
    return true;
}

// --- State streams -------------------------------------------------------------

CComPtr<IStream> CSaveLoad::CreateStateStream(const char16_t* pName, const char* pFailText)
{
    corestore::RaiseUnless(m_Storage.IsValid(), "GetStorage()!=NULL", "Storage Object is NULL!", kSource);
    IStorage* pStorage = m_Storage.Get();
    CComPtr<IStream> pStream;
    // Without STGM_CREATE an existing stream is reported instead of replaced, and is then
    // destroyed and created again. A failed destroy is only traced, as the second create decides
    // the outcome.
    HRESULT hr = pStorage->CreateStream(pName, kWriteMode, 0, 0, &pStream);
    if (hr == STG_E_FILEALREADYEXISTS) {
        HRESULT hr1 = pStorage->DestroyElement(pName);
        if (FAILED(hr1)) {
            _brassert_("SUCCEEDED(hr)", kSource, __LINE__);
            _brtrace_("1hr=%i\n", static_cast<int>(hr1));
        }
        hr = pStorage->CreateStream(pName, kWriteMode, 0, 0, &pStream);
        if (FAILED(hr))
            _brtrace_("2hr=%i\n", static_cast<int>(hr));
    }
    if (FAILED(hr) || !pStream)
        RaiseHr(FAILED(hr) ? hr : E_POINTER, pFailText);
    return pStream;
}

bool CSaveLoad::GetEditState(bool& bEdited, COleDateTime& date)
{
    // Set before anything can fail, so a caller that ignores a false result sees the file as
    // edited, the cautious answer.
    bEdited = true;
    date = COleDateTime();
    date.SetStatus(COleDateTime::null);
    if (!m_Storage.IsValid())
        return false;
    CComPtr<IStream> pStream;
    if (FAILED(m_Storage.Get()->OpenStream(kEditState, nullptr, kReadMode, 0, &pStream))) {
        bEdited = false;
        return true;
    }
    // Four bytes of version, one edited byte and eight of time stamp make 13, which puts the flag
    // at index 4. The stream must hold all 13 to count, though only the flag is used.
    BYTE b[13];
    ULONG nRead = 0;
    if (FAILED(pStream->Read(b, sizeof(b), &nRead)) || nRead != sizeof(b))
        return false;
    bEdited = b[4] != 0;
    return true;
}

bool CSaveLoad::SetEditState(bool bEdited)
{
    if (!m_Storage.IsValid())
        return false;
    CComPtr<IStream> pStream = CreateStateStream(kEditState, "Cannot create EditState stream");
    CQBXStreamHelper sh(this, pStream);
    // Each value is written in a try of its own so that the error names the part that failed. The
    // order must stay version, flag, time, because GetEditState finds the flag by its position.
    try {
        sh << static_cast<std::int32_t>(m_nSavingVersion);
    } catch (const CQBXException& e) {
        CQBXException::RaiseError(e, "Cannot write version in EditState stream", kSource, -1);
    }
    try {
        sh << bEdited;
    } catch (const CQBXException& e) {
        CQBXException::RaiseError(e, "Cannot write EditState", kSource, -1);
    }
    try {
        sh << static_cast<double>(COleDateTime::GetCurrentTime().m_dt);
    } catch (const CQBXException& e) {
        CQBXException::RaiseError(e, "Cannot write EditState TimeStamp", kSource, -1);
    }
    return true;
}

bool CSaveLoad::GetNeedBackup(bool& bNeedBackup)
{
    // Due is the answer for a missing stream and also what remains after a failed read, where the
    // result is false.
    bNeedBackup = true;
    if (!m_Storage.IsValid())
        return false;
    CComPtr<IStream> pStream;
    if (FAILED(m_Storage.Get()->OpenStream(kNeedBackupState, nullptr, kReadMode, 0, &pStream)))
        return true;
    BYTE b = 0;
    ULONG nRead = 0;
    if (FAILED(pStream->Read(&b, 1, &nRead)) || nRead != 1)
        return false;
    bNeedBackup = b != 0;
    return true;
}

bool CSaveLoad::SetNeedBackup(bool bNeedBackup)
{
    if (!m_Storage.IsValid())
        return false;
    // SetStorageDirty comes here on every change, so this comparison keeps the stream from being
    // rewritten each time. It stands after the storage check, so without a storage the result is
    // false even for an unchanged flag.
    if (bNeedBackup == m_bNeedBackup)
        return true;
    CComPtr<IStream> pStream = CreateStateStream(kNeedBackupState, "Cannot create NeedBackupState stream");
    CQBXStreamHelper sh(this, pStream);
    sh << bNeedBackup;
    // Taken over only after the write went through: if it raises, the old value stays and the next
    // call tries again.
    m_bNeedBackup = bNeedBackup;
    return true;
}

// Marking changed writes the state streams, but clearing only resets the flag in memory; what
// EditState and NeedBackupState hold is left to SetEditState and SetNeedBackup.
void CSaveLoad::SetStorageDirty(bool bDirty)
{
    if (bDirty)
        SetNeedBackup(true);
    if (bDirty != m_bStorageDirty) {
        // Set before EditState is written, so if that write raises, the object already counts as
        // changed and a further call with true does not write EditState again.
        m_bStorageDirty = bDirty;
        if (bDirty)
            SetEditState(true);
    }
}

// --- Node streams ---------------------------------------------------------------

void CSaveLoad::NodeStreamHeader::Write(CQBXStreamHelper& sh) const
{
    // Four int32 put the kind at offset 8 and the version at 12. ReadNodeStreamVersion seeks
    // straight to 12, so the order cannot change without it.
    sh << m_nChildrenOffset << m_nContentOffset << static_cast<std::int32_t>(m_nType) << m_nVersion;
}

void CSaveLoad::NodeStreamHeader::Read(CQBXStreamHelper& sh)
{
    // Read through a plain int32 so that the stored width stays four bytes whatever type lies
    // under the enumeration.
    std::int32_t nType = 0;
    sh >> m_nChildrenOffset >> m_nContentOffset >> nType >> m_nVersion;
    m_nType = static_cast<NODETYPE>(nType);
}

int CSaveLoad::ReadNodeStreamVersion(CQBXStreamHelper& sh)
{
    sh.Seek(12);
    std::int32_t nVersion = 0;
    sh >> nVersion;
    // Back to the start, so that a following NodeStreamHeader::Read sees the whole header.
    sh.Seek(0);
    return nVersion;
}

namespace {

std::mutex s_ProgramsFolderMutex;
std::string s_ProgramsFolder;
bool s_bProgramsFolderSet = false;
// Atomic because CheckFileLocation reads and sets it without holding the mutex that guards the two
// values above.
std::atomic<bool> s_bLocationWarned{false};

}  // namespace

std::string CSaveLoad::GetProgramsFolder()
{
    std::lock_guard<std::mutex> lock(s_ProgramsFolderMutex);
    if (s_bProgramsFolderSet)
        return s_ProgramsFolder;
    std::error_code error;
    // The link names the running program, so /opt/qb/bin/app gives /opt/qb/bin, and the step below
    // takes off "bin" to leave /opt/qb. With the error argument a failed read does not throw; the
    // empty result then makes CheckFileLocation pass over its test.
    std::filesystem::path folder = std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
    if (error)
        return {};
    if (folder.filename() == "bin")
        folder = folder.parent_path();
    return folder.string();
}

// Give the folder without a closing slash, as CheckFileLocation looks for the separator right
// behind the last character.
void CSaveLoad::SetProgramsFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(s_ProgramsFolderMutex);
    s_ProgramsFolder = folder;
    s_bProgramsFolderSet = !folder.empty();
    s_bLocationWarned = false;
}

void CSaveLoad::CheckFileLocation(const char* pPath) const
{
    if (!m_bFile || s_bLocationWarned)
        return;
    const std::string path = pPath && *pPath ? std::string(pPath) : GetFilePath();
    // Compares text only, so links and ".." in the path are not resolved. The character behind the
    // prefix must be a slash: with /opt/qb, the path /opt/qb/a.dat matches, while
    // /opt/qbdata/a.dat has a "d" there and does not.
    const std::string programs = GetProgramsFolder();
    if (programs.empty() || programs == "/" || path.size() <= programs.size() ||
        path.compare(0, programs.size(), programs) != 0 || path[programs.size()] != '/')
        return;
    // Set before the message is shown, so a check that comes while it is still open does not show
    // it a second time.
    s_bLocationWarned = true;
    MessageInfo(path + "\n\nIt is NOT recommended to keep data files in Program Files or Windows folders.\n"
                       "Please apply Home | Save | Save As to save it in another folder.");
}

