/*
 * Loads and saves one data file of the previous generation and carries its root item to and from
 * the current document. A load goes from LoadByKind through OpenManager to
 * SaveLoadManageSerialization, which takes signature, version, flags, encryption and archive in
 * that order, since the parts lie one behind the other in m_pFile. A save runs the same steps into
 * a second file, which ExtensionManagerSave then renames over the target. m_pLayer, when there is
 * one, stands between the archive and m_pFile and decrypts or inflates on the way. The archive
 * versions in force are shared state in the converter parameters, so code that changes them for a
 * while has to put them back.
 */
#include "components/converter/elements/FileData.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/QuillboxArchive.h"
#include "components/converter/elements/EncrFileSearch.h"
#include "components/converter/elements/ZFile.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/kinds/FileNode.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "plaintools/FileSystem.h"
#include "widgetkit/dMessage.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <utility>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CFileData, CCollectionData, 0)

namespace {

using filecode::Code;

constexpr UINT kModeReadOnly = CFile::modeRead | CFile::shareDenyNone;                             // 0x40
// Saving needs read access as well, because DataReadsAsPlainEncrypted reads back what was just
// written. modeCreate without modeNoTruncate empties a file already standing under that name.
constexpr UINT kModeSave = CFile::modeCreate | CFile::modeReadWrite | CFile::shareDenyWrite;       // 0x1022
// Loading asks for write access first; OpenFile goes down to kModeReadOnly when that is refused
// and the hint lets it.
constexpr UINT kModeLoad = CFile::modeReadWrite | CFile::shareDenyWrite;                           // 0x22
constexpr int kArchiveBuffer = 4096;
constexpr std::size_t kPromptPathChars = 50;
constexpr char kPasswordRequired[] = "A password (up to twenty one characters) is required to open this file.";
constexpr char kCannotDecompress[] = "Could not decompress the file. File is corrupted.";
constexpr char kCannotDecrypt[] =
    "Could not decrypt the file. Password is wrong or file is corrupted.\nDo You want to type password again?";
constexpr char kAskPassword[] = "\nThis file is encrypted. Please enter its password:";

std::int64_t Now()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

bool Bit(std::uint32_t word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

void AssignBit(DWORD& word, int bit, bool on)
{
    word = on ? (word | (1u << bit)) : (word & ~(1u << bit));
}

// The backslash is part of the test: "C:\a" passes, while "C:a", which depends on the drive's
// current folder, does not.
bool IsDrivePath(const std::string& p)
{
    return p.size() >= 3 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':' && p[2] == '\\';
}

// The first 10 bytes are the old signature.
bool HasOldSignature(const std::string& path)
{
    // A file that cannot be opened or is shorter than the signature counts as one without it; no
    // error is reported from here.
    std::unique_ptr<fsutil::IFile> file;
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0)
        return false;
    char bytes[kWD2SignatureSize];
    std::size_t read = 0;
    return file->ReadAt(0, bytes, sizeof bytes, &read) == 0 && read == sizeof bytes &&
           std::memcmp(bytes, kWD2Signature, kWD2SignatureSize) == 0;
}

}  // namespace

CFileData::CFileData() : m_tTouch(Now()), m_tAccess(Now())
{
    // Bits 0 to 5 are the ones Serialize fills from the record. Older records leave some of them
    // unset (bit 1 below version 64, bit 5 below 78), and these then stay at the zero given here.
    // Bits 6 to 8 belong to SerializeData.
    m_dwFileFlags &= ~0x3Fu;
}

CFileData::~CFileData()
{
    ForgetPassword();
    // The layer was built on the bare pointer of m_pFile, so it goes before the file does. Abort
    // closes without throwing, which a destructor needs; Close could throw.
    m_pLayer.reset();
    m_pFile->Abort();
}

// Overwrites the characters before the memory is given back. m_bEncrypted stays as it is, so a
// file can be known as encrypted while no password is held.
void CFileData::ForgetPassword()
{
    if (m_pPassword) {
        ClearSecretBytes(m_pPassword->data(), m_pPassword->size());
        m_pPassword.reset();
    }
}

// Keeps a copy of its own and derives m_bEncrypted from it: an empty password makes the file an
// unencrypted one for the next save. The argument must not refer to the stored string, because
// that is wiped before the copy is made.
void CFileData::SetPassword(const CString& password)
{
    ForgetPassword();
    m_pPassword = std::make_unique<std::string>(password);
    m_bEncrypted = !password.empty();
}

// True when the file was closed cleanly or none was open. A failing Close, for example when the
// last bytes cannot be written, is followed by Abort, so the file is closed after either answer.
bool CFileData::CloseFile()
{
    if (!IsFileOpen())
        return true;
    try {
        m_pFile->Close();
    } catch (const CFileException&) {
        m_pFile->Abort();
        return false;
    }
    return true;
}

// Does the cleaning up that belongs to a code and hands the same code back, so a caller can return
// the result directly. A wrong format also sets the version in force to -1, as the number read
// from such a file means nothing to later steps.
LONG CFileData::HandleError(LONG code, const char*)
{
    if (code < 0)
        _brtrace_("HandleError: %lx\n", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
    // A cancel closes the file too: nothing is left open behind a stopped load.
    if (filecode::IsCancel(code)) {
        CloseFile();
        return code;
    }
    if (code < 0 && filecode::BaseOf(code) == filecode::WrongFormat)
        GetConverterParameters().CurrentArchiveVersion = -1;
    if (code < 0 && (static_cast<std::uint32_t>(code) & filecode::kLoading))
        CloseFile();
    return code;
}

// Full paths (POSIX, drive or UNC) come back unchanged; others are completed from the base folder.
// The parts are joined without adding a separator, so BaseFolder has to end with one: "/data/" and
// "sub\a.wd3" give "/data/sub/a.wd3". An empty path asserts and gives an empty string.
CString CFileData::MakeFullPath() const
{
    const std::string& path = m_strPath;
    if (path.empty()) {
        QBX_ASSERT(false);
        return {};
    }
    if (path[0] == '/' || IsDrivePath(path) || path.rfind("\\\\", 0) == 0)
        return path;
    const std::string& base = GetConverterParameters().BaseFolder;
    // A path from the root of a drive: with the base "C:\docs\" the stored "\old\a.wd3" becomes
    // "C:\old\a.wd3".
    if (path[0] == '\\') {
        // The drive of the base folder; a POSIX base has none to lend.
        if (IsDrivePath(base))
            return base.substr(0, 2) + path;
        return path;
    }
    // A drive letter without a backslash, as in "C:a.wd3", cannot be completed from the base
    // folder and is returned as it stands.
    if (path.size() > 1 && path[1] == ':') {
        QBX_ASSERT(false);
        return path;
    }
    std::string relative = path;
    std::replace(relative.begin(), relative.end(), '\\', '/');
    return base + relative;
}

// Goes by the extension without regard to case, and for wd2 and wd3 by the signature as well.
// Those two are opened, so the path has to be one the file system can find, not the stored
// relative one.
int CFileData::GetFileKind(const CString& path)
{
    QBX_ASSERT(!path.empty());
    auto dot = path.rfind('.');
    // The length counts the dot, so extensions of more than three letters are unknown: ".jpg" has
    // 4 and passes, ".jpeg" has 5 and does not.
    if (dot == CString::npos || path.size() - dot > 4)
        return FK_UNKNOWN;
    std::string ext = path.substr(dot);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == ".wd3" || ext == ".wd2")
        return HasOldSignature(path) ? FK_WD2 : FK_UNKNOWN;
    if (ext == ".wd")
        return FK_WD;
    if (ext == ".tn")
        return FK_TN;
    if (ext == ".rtf")
        return FK_RTF;
    if (ext == ".dbf")
        return FK_DBF;
    if (ext == ".csv")
        return FK_CSV;
    if (ext == ".jpg" || ext == ".jpe")
        return FK_JPG;
    if (ext == ".png")
        return FK_PNG;
    if (ext == ".bmp" || ext == ".gif" || ext == ".wmf")
        return FK_PICTURE;
    if (ext == ".txt")
        return FK_TXT;
    return FK_UNKNOWN;
}

// Translates a file exception into a code of this stage. The cause none gives 0, which reads as
// success, so a caller that knows something failed has to check for it as SerializeArchive does.
// Here a missing file gives PathNotFound, while OpenFile gives NoFile for it.
LONG CFileData::FileExceptionToCode(const CFileException& e, std::uint32_t stage)
{
    switch (e.m_cause) {
    case CFileException::none:
        return 0;
    case CFileException::genericException:
    case CFileException::hardIO:
        return Code(stage == filecode::kSaving ? filecode::WriteFailed : filecode::ReadFailed, stage);
    case CFileException::fileNotFound:
    case CFileException::badPath:
        return Code(filecode::PathNotFound, stage);
    case CFileException::tooManyOpenFiles:
        return Code(filecode::TooManyFiles, stage);
    case CFileException::accessDenied:
    case CFileException::sharingViolation:
    case CFileException::lockViolation:
        return Code(filecode::AccessDenied, stage);
    case CFileException::directoryFull:
    case CFileException::diskFull:
        return Code(filecode::DiskFull, stage);
    default:
        return Code(filecode::Generic, stage);
    }
}

// Makes the name of the temporary file that lies beside the target. The result differs from the
// name passed in, which ExtensionManagerSave relies on to leave the target alone while it writes:
// "a.wd3" gives "a.plf", "a" and "a." give "a.plf", and "a.data" gives "a.data.plf".
void CFileData::MakePLFName(CString& path)
{
    QBX_ASSERT(!path.empty());
    auto dot = path.rfind('.');
    auto slash = path.find_last_of("/\\");
    // A dot in front of the last separator belongs to a folder: "/b.c/file" has no extension and
    // becomes "/b.c/file.plf".
    if (dot == CString::npos || (slash != CString::npos && slash > dot)) {
        path += ".plf";
        return;
    }
    const std::size_t part = path.size() - dot;
    if (part > 4) {
        path += ".plf";
    } else if (part == 1) {
        path += "plf";
    } else if (part == 4 && std::tolower(static_cast<unsigned char>(path[dot + 2])) == 'l' &&
               std::tolower(static_cast<unsigned char>(path[dot + 3])) == 'f') {
        // The name already ends in "plf" or another extension with "lf" behind its first letter.
        // Moving that letter on by one keeps the two names apart: "a.plf" gives "a.qlf".
        path[dot + 1] = static_cast<char>(path[dot + 1] + 1);
    } else {
        path.replace(dot + 1, CString::npos, "plf");
    }
}

void CFileData::Log(const char* text) const
{
    QBX_CONVLOG(m_strPath << text);
}

void CFileData::LogAborted(const char* step, LONG code) const
{
    QBX_CONVLOG(m_strPath << step << " aborted");
    QBX_CONVLOG(" Error = " << code);
}

// ---- Loading and saving --------------------------------------------------------------

LONG CFileData::LoadByKind(int)
{
    // The kinds wd and tn share LoadWD. Kinds that GetFileKind recognises but that are no data
    // files, such as text and pictures, end as a wrong format just like unknown ones.
    switch (GetFileKind(m_strPath.empty() ? m_strPath : MakeFullPath())) {
    case FK_WD2:
        return LoadWD2(kHintAllowReadOnly);
    case FK_WD:
        return LoadWD(FK_WD);
    case FK_TN:
        return LoadWD(FK_TN);
    default:
        return Code(filecode::WrongFormat, filecode::kLoading);
    }
}

// Closes a file still open from before, then opens the item's own. Whether OpenFile had to fall
// back to read-only stays in the local variable; the item's FB_READ_ONLY flag does not change.
LONG CFileData::OpenManager(bool saving, int hint)
{
    if (!CloseFile())
        return Code(filecode::Generic);
    bool readOnly = (m_dwFlagsB & FB_READ_ONLY) != 0;
    return OpenFile(MakeFullPath(), readOnly, saving, hint);
}

// Opens path in the mode that suits the direction. readOnly goes both ways: it asks for read-only
// access and, after a load, tells whether the file was opened that way.
LONG CFileData::OpenFile(const CString& path, bool& readOnly, bool saving, int hint)
{
    const std::uint32_t stage = saving ? filecode::kSaving : filecode::kLoading;
    if (saving) {
        QBX_ASSERT(!path.empty());
        QBX_ASSERT(!readOnly);
    }
    // Runs twice at most. A load refused with mode 0x22 sets readOnly and tries again with 0x40;
    // if that is refused too, the readOnly test below ends it with AccessDenied.
    for (;;) {
        UINT mode = readOnly ? kModeReadOnly : (saving ? kModeSave : kModeLoad);
        CFileException error;
        if (m_pFile->Open(path.c_str(), mode, &error))
            return 0;
        bool retry = false;
        switch (error.m_cause) {
        case CFileException::fileNotFound:
            return Code(filecode::NoFile, stage);
        case CFileException::badPath:
            return Code(filecode::PathNotFound, stage);
        case CFileException::tooManyOpenFiles:
            return Code(filecode::TooManyFiles, stage);
        case CFileException::directoryFull:
        case CFileException::diskFull:
            return Code(filecode::DiskFull, stage);
        case CFileException::sharingViolation:
            if (saving)
                return Code(filecode::AccessDenied, stage);
            retry = true;
            break;
        case CFileException::accessDenied:
            retry = true;
            break;
        default:
            return Code(filecode::Generic, stage);
        }
        if (retry) {
            // A refusal for a file that does not exist is reported as NoFile, so that the caller
            // hears of the missing file and not of missing rights.
            if (!FileExists(path.c_str()))
                return Code(filecode::NoFile, stage);
            // A save is not retried, since read-only access would be of no use to it. A load is
            // retried when the hint has at least one of the bits in 6.
            if (saving || readOnly || !(hint & 6))
                return Code(filecode::AccessDenied, stage);
            readOnly = true;
        }
    }
}

// Opens the file, reads it and leaves it open on success. On a negative code the file is closed
// before the code is returned; closing does nothing when a failed step has already aborted it.
LONG CFileData::LoadWD2(int hint)
{
    LONG code = OpenManager(false, hint);
    if (code != 0)
        return code;
    QBX_CONVLOG("OpenManager OK");
    fsutil::FileStatus status;
    // Nanoseconds to whole seconds: 1700000000500000000 becomes 1700000000. When the status cannot
    // be had, the earlier time stays and the load goes on.
    if (fsutil::GetFileSystem().GetStatus(MakeFullPath(), true, &status) == 0)
        m_tModification = status.modified / 1000000000;
    code = SaveLoadManageSerialization(false);
    if (code < 0) {
        QBX_CONVLOG(MakeFullPath() << ": Loading aborted");
        QBX_CONVLOG(" Error = " << code);
        _brtrace_("%s: Loading aborted\n  Error = %lx\n", MakeFullPath().c_str(),
                  static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
        CloseFile();
        return code;
    }
    QBX_CONVLOG("SaveLoadManageSerialization OK");
    m_tTouch = m_tAccess = Now();
    return code;
}

// Takes an open file through all its parts in one direction. At archive version 93 the header is
// 10 bytes of signature, 4 of version, 1 of flags and 4 of save counter, so the data begins at
// byte 19. A step that fails ends the run with its code.
LONG CFileData::SaveLoadManageSerialization(bool storing)
{
    QBX_ASSERT(IsFileOpen());
    CConverterParameters& params = GetConverterParameters();
    // The caller's version, which loading this file replaces while its records are read.
    const int remembered = params.CurrentArchiveVersion;
    LONG code = SaveLoadFileSignature(storing);
    if (code != 0) {
        if (storing)
            code = static_cast<LONG>(static_cast<std::uint32_t>(code) | filecode::kSaving);
        LogAborted(": SaveLoadFileSignature", code);
        return code;
    }
    code = SaveLoadArchiveVersion(storing);
    if (code != 0) {
        LogAborted(": SaveLoadArchiveVersion", code);
        // After a version that was read but refused, the flags are read all the same, so the item
        // still learns whether the file is shared or encrypted. Their result is ignored and the
        // version's code stands. When the version itself could not be read, nothing usable
        // follows.
        if (!storing && code != Code(filecode::ReadFailed, filecode::kLoading))
            SaveLoadFlags(false);
        return code;
    }
    code = SaveLoadFlags(storing);
    if (code != 0) {
        LogAborted(": SaveLoadFlags", code);
        return code;
    }
    // Kept for the check after a save: the data proper starts here, behind the header.
    const ULONGLONG dataStart = m_pFile->GetPosition();
    code = SaveLoadCheckEncryption(storing);
    if (code != 0) {
        LogAborted(": SaveLoadCheckEncryption", code);
        return code;
    }
    code = SerializeArchive(storing);
    if (code == 0 && storing && !m_bEncrypted && !m_bCompressed && DataReadsAsPlainEncrypted(dataStart)) {
        // A reader would take such data for the plain-encrypted form and ask
        // for a password the file never had; the compressed form is unambiguous.
        params.CurrentArchiveVersion = remembered;
        // The second pass cannot come back here, because the condition above asks for a file that
        // is not compressed. SaveLoadFlags counts the save again, so the counter is first taken
        // back by one: 7 became 8, goes back to 7 and is written as 8. The file is emptied, as the
        // second form may be shorter than the first.
        m_bCompressed = true;
        --m_dwSaveCounter;
        m_pFile->SetLength(0);
        return SaveLoadManageSerialization(storing);
    }
    // The caller's version comes back into force: one working at 93 that loads a file of version
    // 88 has 93 again afterwards. The range test leaves alone a value that marks a refused
    // version.
    if (!filecode::IsCancel(code) || code == 0) {
        if (params.CurrentArchiveVersion >= kMinArchiveVersion && params.CurrentArchiveVersion <= kMaxArchiveVersion)
            params.CurrentArchiveVersion = remembered;
    }
    return code;
}

// Puts the same question to the written data that SaveLoadCheckEncryption puts when loading, so
// both judge alike. The file is moved back to its end afterwards. A file error counts as no.
bool CFileData::DataReadsAsPlainEncrypted(ULONGLONG dataStart)
{
    try {
        m_pFile->Seek(static_cast<LONGLONG>(dataStart), CFile::begin);
        const bool plainForm = ReadEncryptedHeader(m_pFile.get(), nullptr);
        m_pFile->SeekToEnd();
        return plainForm;
    } catch (const CFileException&) {
        return false;
    }
}

// Writing starts by going to the beginning, which the second pass of a save needs as well. Reading
// takes the bytes at the current position and so expects a file just opened. A file shorter than
// the signature is a wrong format, not a failed read.
LONG CFileData::SaveLoadFileSignature(bool storing)
{
    const std::uint32_t stage = storing ? filecode::kSaving : filecode::kLoading;
    try {
        if (storing) {
            m_pFile->SeekToBegin();
            m_pFile->Write(kWD2Signature, kWD2SignatureSize);
            return 0;
        }
        char bytes[kWD2SignatureSize];
        if (m_pFile->Read(bytes, kWD2SignatureSize) != kWD2SignatureSize ||
            std::memcmp(bytes, kWD2Signature, kWD2SignatureSize) != 0)
            return Code(filecode::WrongFormat, stage);
        return 0;
    } catch (const CFileException& e) {
        _brtrace_(storing ? "Could not write wd2 header: %d\n" : "Could not read wd2 header: %d\n", e.m_cause);
        m_pFile->Abort();
        return FileExceptionToCode(e, stage);
    }
}

// The version is four bytes, lowest first: 93 is stored as 5D 00 00 00. Writing takes
// WriteArchiveVersion, reading sets CurrentArchiveVersion.
LONG CFileData::SaveLoadArchiveVersion(bool storing)
{
    CConverterParameters& params = GetConverterParameters();
    try {
        BYTE bytes[4];
        if (storing) {
            PutLe32(bytes, static_cast<std::uint32_t>(params.WriteArchiveVersion));
            m_pFile->Write(bytes, 4);
            return 0;
        }
        // A header cut short is damage, not an old file of some version.
        if (m_pFile->Read(bytes, 4) != 4)
            return Code(filecode::ReadFailed, filecode::kLoading);
        // The number goes into force before its range is checked. SaveLoadFlags goes by it even
        // after a refusal, to tell whether a flag byte follows.
        params.CurrentArchiveVersion = static_cast<int>(GetLe32(bytes));
        QBX_CONVLOG("Loaded version: " << params.CurrentArchiveVersion);
        _brtrace_("Loaded ver: %d\n", params.CurrentArchiveVersion);
        if (params.CurrentArchiveVersion > kMaxArchiveVersion || params.CurrentArchiveVersion < kMinArchiveVersion)
            return Code(filecode::WrongFormat, filecode::kLoading);
        return 0;
    } catch (const CFileException& e) {
        QBX_ASSERT(false);
        return storing ? FileExceptionToCode(e, filecode::kSaving) : Code(filecode::WrongFormat, filecode::kLoading);
    }
}

// One byte of flags, followed by the save counter when bit 6 is set. Bit 0 means shared, bit 4
// compressed and bit 5 encrypted.
LONG CFileData::SaveLoadFlags(bool storing)
{
    CConverterParameters& params = GetConverterParameters();
    try {
        if (storing) {
            // A shared file that is neither compressed nor encrypted gets 0x01 + 0x04 + 0x40 =
            // 0x45 at version 93.
            BYTE flags = static_cast<BYTE>((m_bShared ? 0x01 : 0) | (2 << 1) | (m_bCompressed ? 0x10 : 0) |
                                           (m_bEncrypted ? 0x20 : 0) | (params.WriteArchiveVersion >= 82 ? 0x40 : 0));
            m_pFile->Write(&flags, 1);
            if (flags & 0x40) {
                // Counted up before it is written, so the file holds the number of the save that
                // made it.
                ++m_dwSaveCounter;
                BYTE bytes[4];
                PutLe32(bytes, m_dwSaveCounter);
                m_pFile->Write(bytes, 4);
            }
            return 0;
        }
        // Files below 66 have no flag byte. Reading one here would take the first byte of the
        // data.
        if (params.CurrentArchiveVersion < 66) {
            m_bShared = false;
            return 0;
        }
        BYTE flags = 0;
        if (m_pFile->Read(&flags, 1) != 1)
            return Code(filecode::ReadFailed, filecode::kLoading);
        m_bShared = Bit(flags, 0);
        m_bCompressed = Bit(flags, 4);
        // Between 66 and 72 bit 5 is not taken, and m_bEncrypted keeps its earlier value.
        // SaveLoadCheckEncryption finds the encryption of such files from the data itself.
        if (params.CurrentArchiveVersion >= 73)
            m_bEncrypted = Bit(flags, 5);
        // The bit decides, not the version, so a file without the counter is read correctly
        // whatever its version.
        if (Bit(flags, 6)) {
            BYTE bytes[4];
            if (m_pFile->Read(bytes, 4) != 4)
                return Code(filecode::ReadFailed, filecode::kLoading);
            m_dwSaveCounter = GetLe32(bytes);
        }
        return 0;
    } catch (const CFileException& e) {
        QBX_ASSERT(false);
        return storing ? FileExceptionToCode(e, filecode::kSaving) : Code(filecode::ReadFailed, filecode::kLoading);
    }
}

// Sets up m_pLayer for the data that follows, or leaves it null when the data is neither encrypted
// nor compressed. Loading may ask the user for the password. A refused question, an unusable
// password or data that cannot be inflated ends as Cancelled; file errors end as a failed read or
// write.
LONG CFileData::SaveLoadCheckEncryption(bool storing)
{
    CConverterParameters& params = GetConverterParameters();
    m_pLayer.reset();
    // SerializeArchive stores by this number, while the header before it was written by the value
    // then in force. Both have to agree, which is why SaveWD2 sets the same number before it
    // starts.
    params.WriteArchiveVersion = CConverterParameters::kWriteArchiveVersion;
    try {
        if (storing) {
            if (m_bEncrypted) {
                // The key bytes are wiped as soon as the layer has been built from them; they are
                // needed here no longer than that.
                std::string key = OldPasswordKeyBytes(GetPassword());
                m_pLayer = std::make_unique<CZFileDeflator>(m_pFile.get(), m_bCompressed, key, false);
                ClearSecretBytes(key.data(), key.size());
            } else if (m_bCompressed) {
                m_pLayer = std::make_unique<CZFileDeflator>(m_pFile.get(), true, std::string(), false);
            }
            if (m_pLayer) {
                m_pLayer->Begin();
                QBX_ASSERT(m_pLayer->Valid());
            }
            return 0;
        }
        // Looking for the encrypted header moves the file position. It is put back, so that the
        // layer or the archive starts at the first byte of the data.
        const ULONGLONG position = m_pFile->GetPosition();
        const bool plainForm = ReadEncryptedHeader(m_pFile.get(), nullptr);
        m_pFile->Seek(static_cast<LONGLONG>(position), CFile::begin);
        // Either sign is enough to treat the file as encrypted: the flag in the header or the form
        // of the data. Only when both are missing is no password needed.
        if (!m_bEncrypted && !plainForm) {
            if (m_bCompressed) {
                auto layer = std::make_unique<CZFileInflator>(m_pFile.get(), true, std::string(), false);
                if (!layer->Begin()) {
                    MessageStop(kCannotDecompress);
                    QBX_ASSERT(false);
                    return Code(filecode::Cancelled);
                }
                m_pLayer = std::move(layer);
            }
            return 0;
        }
        m_bEncrypted = true;
        std::string shown = MakeFullPath();
        // Long paths are shortened to fit the question, counted in characters and not in bytes.
        // When shortening fails, the full path is shown.
        if (CountCharacters(shown) > kPromptPathChars) {
            std::string compact;
            if (FileSystem::CompactPath(shown, compact, kPromptPathChars))
                shown = compact;
            else
                QBX_ASSERT(false);
        }
        // A password already held is tried first without a question. If it does not open the data
        // it is forgotten, so the next turn finds none and asks. The loop ends with a layer that
        // has begun, or as Cancelled.
        for (;;) {
            std::string password = GetPassword();
            if (password.empty()) {
                CdEncrFileSearch dialog(shown + kAskPassword, std::string(), nullptr, 1, nullptr, 0);
                if (dialog.DoModal() != IDOK) {
                    QBX_ASSERT(false);
                    return Code(filecode::Cancelled);
                }
                password = dialog.GetString();
                dialog.ClearString();
            }
            const std::size_t chars = CountCharacters(password);
            // An empty or overlong password is not asked for again; it ends the load after the
            // message.
            if (chars == 0 || chars > kMaxPasswordChars) {
                ClearSecretBytes(password.data(), password.size());
                MessageStop(kPasswordRequired);
                QBX_ASSERT(false);
                return Code(filecode::Cancelled);
            }
            std::string key = OldPasswordKeyBytes(password);
            auto layer = std::make_unique<CZFileInflator>(m_pFile.get(), m_bCompressed, key, plainForm);
            ClearSecretBytes(key.data(), key.size());
            if (!layer->Begin()) {
                // Without this the next turn would try the same password again instead of asking.
                ForgetPassword();
                m_bEncrypted = true;
                ClearSecretBytes(password.data(), password.size());
                if (AfxMessageBox(kCannotDecrypt, MB_YESNO | MB_ICONQUESTION) != IDYES) {
                    QBX_ASSERT(false);
                    return Code(filecode::Cancelled);
                }
                continue;
            }
            QBX_ASSERT(layer->Valid());
            m_pLayer = std::move(layer);
            // Stored only now, after the layer has accepted it, so a later save encrypts with the
            // password that opened the file.
            SetPassword(password);
            ClearSecretBytes(password.data(), password.size());
            return 0;
        }
    } catch (const CFileException&) {
        // A layer that cannot be set up leaves nothing to read.
        m_pLayer.reset();
        return Code(storing ? filecode::WriteFailed : filecode::ReadFailed, storing ? filecode::kSaving : filecode::kLoading);
    } catch (const CNotSupportedException&) {
        m_pLayer.reset();
        return Code(storing ? filecode::WriteFailed : filecode::ReadFailed, storing ? filecode::kSaving : filecode::kLoading);
    }
}

// Reads or writes the root, its data and its children through one archive. The root's record lands
// in this very item, so what the item looked like before a load is set aside first and put back
// over the record afterwards.
LONG CFileData::SerializeArchive(bool storing)
{
    CConverterParameters& params = GetConverterParameters();
    const int v = storing ? params.WriteArchiveVersion : params.CurrentArchiveVersion;
    const std::uint32_t stage = storing ? filecode::kSaving : filecode::kLoading;
    std::vector<BYTE> buffer(kArchiveBuffer);
    // The archive does not know whether a layer is there; it works on whichever file stands on
    // top.
    CFile* target = m_pLayer ? static_cast<CFile*>(m_pLayer.get()) : m_pFile.get();

    // The root keeps the view state it had before the file was read.
    const CString keptPath = m_strPath;
    const bool keptReadOnly = (m_dwFlagsB & FB_READ_ONLY) != 0;
    m_dwFlagsB &= ~FB_READ_ONLY;
    const bool keptViewE = m_bViewFlagE, keptViewF = m_bViewFlagF, keptState = GetStateBit();
    const CString keptCaption = GetCaption();
    const DWORD keptB = m_dwFlagsB & (0x1Fu | FB_BOOKMARKED | FB_HOT_SPOT | FB_SEARCH_BARRIER | FB_TODO);
    const WORD keptA = m_wFlagsA & FA_MAXIMIZED;
    const RECT keptWindow = m_rcWindow;
    const bool keptLocked = m_nLockIndex > 0;
    // Cleared through SetCountedFlag, because changing the bit alone would leave the lock counts
    // of the ancestors out of step with it.
    if (m_dwFlagsB & FB_LOCKED)
        SetCountedFlag(false);

    LONG code = 0;
    bool cancelled = false;
    try {
        // With bNoFlushOnDelete an archive destroyed by an exception writes nothing more. The last
        // buffer is therefore written by the Close below and must not be left to the destructor.
        CQuillboxArchive ar(target, (storing ? CArchive::store : CArchive::load) | CArchive::bNoFlushOnDelete,
                            kArchiveBuffer, buffer.data());
        Log(": Serialize root...");
        // The call names the base class on purpose: the path and settings that
        // CFileData::Serialize adds belong to a file item inside another file's archive, and the
        // root of its own file does not carry them.
        CCollectionData::Serialize(ar);
        // Files below 87 have no such part; their children follow the root record directly.
        if (v >= 87) {
            Log(": Serialize root data...");
            SerializeData(ar);
        }
        Log(": Serialize root children...");
        const auto started = std::chrono::steady_clock::now();
        CCollectionData::SerializeChildren(ar, v);
        // Noted here but acted on further down, after the archive and the layer have been closed
        // in order.
        cancelled = params.ConvertMgr.IsCancelled();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        _brtrace_(storing ? "Saving %d %s\n" : "Loading %d %s\n", static_cast<int>(ms.count()), "");
        if (keptLocked && !(m_dwFlagsB & FB_LOCKED))
            SetCountedFlag(true);
        // The order matters: Close pushes the archive's last buffer into the layer, and only then
        // can End finish the layer's stream in m_pFile.
        ar.Close();
        if (m_pLayer) {
            m_pLayer->End();
            m_pLayer.reset();
        }
    } catch (const CFileException& e) {
        m_pLayer.reset();
        m_pFile->Abort();
        code = FileExceptionToCode(e, stage);
        // A file exception without a cause translates to 0, which would pass for success, so it is
        // turned into a failed read or write.
        if (code == 0)
            code = Code(storing ? filecode::WriteFailed : filecode::ReadFailed, stage);
        QBX_CONVLOG(m_strPath << ": CFileException " << code << ' ' << e.m_strFileName);
    } catch (const CArchiveException& e) {
        m_pLayer.reset();
        m_pFile->Abort();
        code = Code(storing ? filecode::WriteFailed : filecode::ReadFailed, stage);
        QBX_CONVLOG(m_strPath << ": Some exception " << code << " archive cause " << e.m_cause);
    } catch (const CNotSupportedException&) {
        m_pLayer.reset();
        m_pFile->Abort();
        code = Code(storing ? filecode::WriteFailed : filecode::ReadFailed, stage);
        QBX_CONVLOG(m_strPath << ": Some exception " << code << " not supported");
    } catch (const std::exception& e) {
        m_pLayer.reset();
        m_pFile->Abort();
        code = Code(storing ? filecode::WriteFailed : filecode::ReadFailed, stage);
        QBX_CONVLOG(m_strPath << ": Some exception " << code << ' ' << e.what());
    }
    // Put back before the code is looked at, so the item still names its own file after a failed
    // load.
    m_strPath = keptPath;
    if (code != 0) {
        if (keptReadOnly)
            m_dwFlagsB |= FB_READ_ONLY;
        return code;
    }
    if (cancelled)
        return Code(filecode::Cancelled);
    if (!storing) {
        // The content comes from the file, the appearance from before: maximized state,
        // background, bookmark, window and the other view flags set aside above win over those in
        // the record.
        m_wFlagsA = static_cast<WORD>((m_wFlagsA & ~FA_MAXIMIZED) | keptA);
        m_bViewFlagE = keptViewE;
        m_bViewFlagF = keptViewF;
        m_dwFlagsB = (m_dwFlagsB & ~(0x1Fu | FB_BOOKMARKED | FB_HOT_SPOT | FB_SEARCH_BARRIER | FB_TODO | FB_READ_ONLY)) |
                     keptB | (keptReadOnly ? FB_READ_ONLY : 0);
        m_rcWindow = keptWindow;
        SetStateBit(keptState);
        // A caption given before the load wins over the file's, unless it was empty or the item is
        // read-only.
        if (!GetReadOnlyElement() && !keptCaption.empty() && keptCaption != GetCaption())
            SetCaption(keptCaption);
        return LoadExtra();
    }
    if (keptReadOnly)
        m_dwFlagsB |= FB_READ_ONLY;
    try {
        // Cuts off whatever lies behind the last byte written. The flush comes before
        // ExtensionManagerSave puts this file in the target's place.
        m_pFile->SetLength(m_pFile->GetPosition());
        m_pFile->Flush();
    } catch (const CFileException& e) {
        m_pFile->Abort();
        return FileExceptionToCode(e, filecode::kSaving);
    }
    return 0;
}

// Reads the items appended behind the main archive until the end of the file and adds them as last
// children. Each has an archive of its own that opens with a mark, so a damaged one is logged and
// passed over without failing the load.
LONG CFileData::LoadExtra()
{
    QBX_ASSERT(IsFileOpen());
    CConverterParameters& params = GetConverterParameters();
    const int remembered = params.CurrentArchiveVersion;
    std::vector<BYTE> buffer(kArchiveBuffer);
    LONG result = 0;
    try {
        // The loop goes by the position of m_pFile and not of the archive, so an archive has to be
        // closed before the next turn tests it.
        while (m_pFile->GetPosition() < m_pFile->GetLength()) {
            CQuillboxArchive ar(m_pFile.get(), CArchive::load | CArchive::bNoFlushOnDelete, kArchiveBuffer, buffer.data());
            try {
                WORD mark = 0;
                ar >> mark;
                int version = remembered;
                // This mark is followed by a version for the one item; the other mark means the
                // version of the file. In a file of 80 an item marked with 93 is read at 93, and
                // 80 is in force again for the next.
                if (mark == kExtraVersionMark) {
                    DWORD v = 0;
                    ar >> v;
                    version = static_cast<int>(v);
                    params.CurrentArchiveVersion = version;
                } else if (mark != kExtraMark) {
                    QBX_ASSERT(false);
                    ar.Abort();
                    break;
                }
                if (version > kMaxArchiveVersion || version < kMinArchiveVersion) {
                    QBX_ASSERT(false);
                    ar.Close();
                    result = Code(filecode::WrongFormat, filecode::kLoading);
                    return result;
                }
                QBX_CONVLOG("reading child Extra ");
                std::unique_ptr<CElementData> element(ReadElement(ar, version, this, params));
                QBX_CONVLOG("reading OK");
                // Thrown into the handler below, so an item that could not be made is treated like
                // a damaged one.
                if (!element)
                    throw CFileException(CFileException::genericException, -1);
                // The collection takes the item over, hence the release.
                InsertChild(element.release(), GetChildCount());
                ar.Close();
            } catch (const CArchiveException&) {
                _brtrace_("extra archive corrupted\n");
                ar.Close();
            } catch (const CFileException&) {
                _brtrace_("extra archive corrupted\n");
                ar.Close();
            }
            params.CurrentArchiveVersion = remembered;
        }
    } catch (const CFileException& e) {
        result = FileExceptionToCode(e, filecode::kLoading);
    }
    params.CurrentArchiveVersion = remembered;
    return result;
}

// Puts the writing version in force for the whole save, because the header is written before
// SaveLoadCheckEncryption sets it, and gives the caller its own back afterwards whether or not the
// save succeeded.
LONG CFileData::SaveWD2()
{
    CConverterParameters& params = GetConverterParameters();
    const int previous = params.WriteArchiveVersion;
    params.WriteArchiveVersion = CConverterParameters::kWriteArchiveVersion;
    LONG code = ExtensionManagerSave();
    params.WriteArchiveVersion = previous;
    return code;
}

// Writes the whole file under the temporary name first and replaces the target only when that has
// succeeded. Until the rename the target holds its old content, and errors from this first half
// carry kTemporary.
LONG CFileData::ExtensionManagerSave()
{
    const bool shared = m_bShared;
    const CString target = MakeFullPath();
    CString plf = target;
    MakePLFName(plf);
    // The item's open file is set aside and a fresh one takes its place, because the steps of
    // saving work on m_pFile. Failures before the new file is complete bring the old one back
    // through restore, still open if it was open.
    std::unique_ptr<CFile> own = std::move(m_pFile);
    m_pFile = std::make_unique<CFile>();
    QBX_CONVLOG("CFileData::ExtensionManagerSave1");
    bool readOnly = false;
    LONG code = OpenFile(plf, readOnly, true, kHintExclusive);
    QBX_CONVLOG("CFileData::ExtensionManagerSave2");
    auto restore = [&] {
        m_pFile->Abort();
        m_pFile = std::move(own);
    };
    if (code != 0) {
        QBX_CONVLOG("CFileData::ExtensionManagerSave3");
        _brtrace_("fe=%lx opening plf\n", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
        restore();
        return static_cast<LONG>(static_cast<std::uint32_t>(code) | filecode::kSaving | filecode::kTemporary);
    }
    code = SaveLoadManageSerialization(true);
    QBX_CONVLOG("CFileData::ExtensionManagerSave4");
    if (code < 0) {
        QBX_CONVLOG("CFileData::ExtensionManagerSave5");
        _brtrace_("Error fe=%lx saving PLF\n", static_cast<unsigned long>(static_cast<std::uint32_t>(code)));
        // Goes first, since it closes the temporary file that is removed next.
        restore();
        // What was written is no good copy of anything.
        fsutil::GetFileSystem().Remove(plf);
        return static_cast<LONG>(static_cast<std::uint32_t>(code) | filecode::kSaving | filecode::kTemporary);
    }
    QBX_ASSERT(IsFileOpen());
    m_pFile->Close();
    QBX_CONVLOG("CFileData::ExtensionManagerSave6");
    m_pFile = std::move(own);
    QBX_CONVLOG("CFileData::ExtensionManagerSave8");
    // The item's own hold on the target ends before the rename, so that an open file does not
    // stand in its way.
    CloseFile();
    QBX_CONVLOG("CFileData::ExtensionManagerSave9");
    QBX_CONVLOG("CFileData::ExtensionManagerSave10");
    // The flushed file takes the target's place in one step; the target is
    // never deleted first.
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    int error = fs.Rename(plf, target);
    if (error != 0) {
        QBX_CONVLOG("CFileData::ExtensionManagerSave11");
        _brtrace_("failed renaming PLF to WD2: %#x\n", static_cast<unsigned>(error));
        // Something else may hold the target for a moment, so the rename gets a second try after a
        // wait. If that fails too, the target is unchanged and the new content remains under the
        // temporary name.
        wintypes::GetClock().Wait(1000);
        error = fs.Rename(plf, target);
        if (error != 0) {
            _brtrace_("failed renaming2 PLF to WD2: %#x\n", static_cast<unsigned>(error));
            return Code(filecode::NotReplaced, filecode::kSaving);
        }
    }
    // A rename is a change to the folder, so the folder is synced as well. When this fails the
    // target already has the new content, but the save is still reported as failed.
    if (fs.SyncFolder(fsutil::FolderOf(target)) != 0)
        return Code(filecode::WriteFailed, filecode::kSaving);
    // A shared file stays open while it is used.
    if (shared) {
        // Opened again in the mode for loading. The save counts as done whatever comes of this; a
        // file that is not shared stays closed.
        QBX_CONVLOG("CFileData::ExtensionManagerSave7");
        bool ro = false;
        OpenFile(target, ro, false, kHintExclusive);
    }
    return 0;
}

// ---- Records --------------------------------------------------------------------------

void CFileData::ResetOldDefaults()
{
    if (m_bEncrypted) {
        m_nReleaseIdleMethod = 1;
        m_nReleaseIdleMinutes = 5;
    } else if (!m_bShared) {
        m_nReleaseIdleMethod = 0;
        m_nReleaseIdleMinutes = 3;
    } else {
        m_nReleaseIdleMethod = 2;
        m_nReleaseIdleMinutes = 3;
    }
}

// The record of a file item inside the archive of the file that holds it: path, flag word, idle
// minutes and, when present, the remote part. The bits of the flag word are placed differently
// from those of m_dwFileFlags, so both directions translate them one by one.
void CFileData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    QBX_CONVLOG("Starting CFileData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        QBX_ASSERT(!GetPath().empty());
        ar << m_strPath;
        // A shared file with idle method 2 and nothing else set gets 0x0010 + 0x0200 + 0x0800 +
        // 0x4000 = 0x4A10.
        WORD w = 0;
        if (Bit(m_dwFileFlags, 0))
            w |= 1u << 1;
        if (v >= 78 && Bit(m_dwFileFlags, 5))
            w |= 1u << 2;
        w |= 1u << 4;
        if (m_bEncrypted)
            w |= 1u << 5;
        if (Bit(m_dwFileFlags, 2))
            w |= 1u << 7;
        w |= static_cast<WORD>((m_nReleaseIdleMethod & 7) << 8);
        if (m_bShared)
            w |= 1u << 11;
        if (Bit(m_dwFileFlags, 3))
            w |= 1u << 12;
        // Tells the reader that bit 15 carries a value of its own; without this bit the reader
        // copies flag 3 in its place.
        w |= 1u << 14;
        if (Bit(m_dwFileFlags, 4))
            w |= 1u << 15;
        if (m_pRemote)
            w |= 1u << 13;
        ar << w << m_nReleaseIdleMinutes;
        if (m_pRemote)
            m_pRemote->Serialize(ar);
    } else {
        ar >> m_strPath;
        // Records up to 66 have one byte of flags, so the word is read in halves. The low byte
        // comes first in the archive: 0x4A10 is read as 0x10 and then 0x4A, and the method is 0x4A
        // & 7 = 2.
        BYTE b = 0;
        ar >> b;
        WORD w = b;
        AssignBit(m_dwFileFlags, 2, Bit(b, 7));
        m_bEncrypted = Bit(b, 5);
        if (v < 61) {
            ResetOldDefaults();
        } else if (v <= 66) {
            // In these records method and minutes are numbers of their own; from 67 on the method
            // sits in bits 8 to 10 of the flag word.
            ar >> m_nReleaseIdleMethod >> m_nReleaseIdleMinutes;
        } else {
            BYTE high = 0;
            ar >> high;
            w = static_cast<WORD>(w | (high << 8));
            m_nReleaseIdleMethod = static_cast<BYTE>((w >> 8) & 7);
            m_bShared = Bit(w, 11);
            AssignBit(m_dwFileFlags, 3, Bit(w, 12));
            AssignBit(m_dwFileFlags, 4, Bit(w, 14) ? Bit(w, 15) : Bit(m_dwFileFlags, 3));
            ar >> m_nReleaseIdleMinutes;
            m_pRemote.reset();
            if (v >= 68 && Bit(w, 13)) {
                m_pRemote = std::make_unique<CRemoteFile>();
                m_pRemote->Serialize(ar);
            }
        }
        if (v >= 78)
            AssignBit(m_dwFileFlags, 5, Bit(w, 2));
        // Version 88 alone has the kept word and the context definitions in this record. They have
        // to be read even if not wanted, or the following item would start at the wrong byte.
        if (v == 88) {
            DWORD kept = 0;
            ar >> kept;
            m_wKept = static_cast<WORD>(kept & 0xFFFF);
            m_ContextIDs.Serialize(ar, v);
        }
        if (v >= 64)
            AssignBit(m_dwFileFlags, 1, Bit(w, 4));
        AssignBit(m_dwFileFlags, 0, Bit(w, 1));
        m_tTouch = m_tAccess = Now();
        QBX_ASSERT(!m_strPath.empty());
    }
    QBX_CONVLOG("Finished CFileData::Serialize");
}

// The archiving settings and context definitions of a file, which SerializeArchive takes in from
// version 87 on. The reader follows the changes of layout by version, and fields an older file
// lacks keep their values, except the context definitions, which are emptied.
void CFileData::SerializeData(CArchive& ar)
{
    QBX_CONVLOG("Starting CFileData::SerializeData");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        ar << m_dwLastArchiveTime;
        ar << static_cast<BYTE>((m_dwFileFlags >> 6) & 7);
        ar << m_nAutoArchiveSize << m_nAutoArchiveDeadline << m_nAutoArchivePeriod;
        ar << m_strArchiveLocation;
        ar << m_wKept;
        m_ContextIDs.Serialize(ar, v);
    } else {
        ar >> m_dwLastArchiveTime;
        if (v >= 91) {
            BYTE bits = 0;
            ar >> bits;
            // One byte from 91 on holds flags 6 to 8 in its low three bits: a 5 sets flags 6 and 8
            // and clears 7. Before that flag 6 is a double word, and flags 7 and 8 follow as bytes
            // in 89 and 90 alone.
            m_dwFileFlags = (m_dwFileFlags & ~(7u << 6)) | (static_cast<DWORD>(bits & 7) << 6);
        } else {
            DWORD bit6 = 0;
            ar >> bit6;
            AssignBit(m_dwFileFlags, 6, Bit(bit6, 0));
        }
        ar >> m_nAutoArchiveSize >> m_nAutoArchiveDeadline >> m_nAutoArchivePeriod;
        if (v == 89 || v == 90) {
            BYTE b7 = 0, b8 = 0;
            ar >> b7 >> b8;
            AssignBit(m_dwFileFlags, 7, Bit(b7, 0));
            AssignBit(m_dwFileFlags, 8, Bit(b8, 0));
        }
        if (v >= 89)
            ar >> m_strArchiveLocation;
        // The kept value is a word from 91 on and a double word in 88 to 90, of which the low half
        // is used.
        if (v >= 91) {
            ar >> m_wKept;
        } else if (v >= 88) {
            DWORD kept = 0;
            ar >> kept;
            m_wKept = static_cast<WORD>(kept & 0xFFFF);
        }
        // Emptied before the version is asked, so that a file below 88 does not end up with
        // definitions from an earlier load.
        m_ContextIDs.m_IDs.clear();
        if (v >= 88)
            m_ContextIDs.Serialize(ar, v);
    }
    QBX_CONVLOG("Finished CFileData::SerializeData");
}

// ---- Conversion ------------------------------------------------------------------------

HRESULT CFileData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    pNode = dynamic_cast<CFileNode*>(doc.CreateNode(NT_FILE, false));
    if (!pNode) {
        QBX_ASSERT(pNode);
        return E_FAIL;
    }
    return S_OK;
}

// Converts the content through the collection, then sets what belongs to a file node: paths,
// encryption, sharing and local mail. The node has to be a CFileNode, otherwise nothing is
// converted.
HRESULT CFileData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pFile = dynamic_cast<CFileNode*>(pNode);
    if (!pFile) {
        QBX_CONVLOG("dynamic_cast failed in CFileData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CFileData::ConvertOutFileData");
    // The counts of commits are this file's own; the enclosing file's go on
    // after it.
    CConverterParameters& params = GetConverterParameters();
    const int nOuterSaved = std::exchange(params.NodesSavedSinceCommit, 0);
    const int nOuterCommitted = std::exchange(params.NodesCommitted, 0);
    HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    // Put back before the result is looked at, so the enclosing file counts on correctly after a
    // failure too.
    params.NodesSavedSinceCommit = nOuterSaved;
    params.NodesCommitted = nOuterCommitted;
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CFileData::ConvertOutFileData");
        return hr;
    }
    // What the children saved of this file is committed.
    doc.GetSaveLoadManager().CommitSavedNodes(pNode);
    // The root's own path is the document's; the import run puts it back.
    if (this != GetConverterParameters().OldRoot)
        pFile->SetFilePath(std::string());
    pFile->SetFilePathWD2(MakeFullPath());
    pFile->SetEncrypted(m_bEncrypted);
    // Flag 4 marks local mail, and such a file counts as shared even when its own shared flag is
    // off.
    pFile->SetShared(m_bShared || Bit(m_dwFileFlags, 4));
    if (Bit(m_dwFileFlags, 4))
        pFile->SetLocalMail(true);
    // The field has room for 0 to 7, but 0 to 2 are the methods known here. A higher one is logged
    // and does not stop the conversion.
    if (m_nReleaseIdleMethod > 2) {
        QBX_CONVLOG("Unknown ReleaseIdleMethod");
        QBX_ASSERT(false);
    }
    QBX_CONVLOG("Finished CFileData::ConvertOutFileData");
    return S_OK;
}

// The definitions come first: the records of the items refer to contexts that must already exist
// in the document.
HRESULT CFileData::ConvertOutContexts(CQBX& doc)
{
    HRESULT hr = ConvertOutContextsIDs(doc);
    if (FAILED(hr))
        return hr;
    return CCollectionData::ConvertOutContexts(doc);
}

// Makes one context of the document for each definition not met before and notes its new id under
// the old GUID. Without any definitions the result is S_OK.
HRESULT CFileData::ConvertOutContextsIDs(CQBX& doc)
{
    CConverterParameters& params = GetConverterParameters();
    const int count = m_ContextIDs.GetCount();
    QBX_CONVLOG("Context IDs number is" << count);
    HRESULT hr = S_OK;
    for (int i = 0; i < count; ++i) {
        QBX_CONVLOG("Converting context ID #" << i);
        const CContextID* pContextID = GetContextAt(i);
        if (!pContextID) {
            QBX_ASSERT(pContextID);
            QBX_CONVLOG("Can't get ContextID");
            return E_FAIL;
        }
        QBX_ASSERT(!pContextID->m_uuid.IsNull());
        // The map belongs to the whole conversion, so a definition that occurs in several files
        // gives one context and not one per file.
        if (params.QBXContextConvertMap.count(pContextID->m_uuid))
            continue;
        CQBXContext* pQBXContext = doc.GetContextManager().CreateContext(-1);
        if (!pQBXContext) {
            QBX_ASSERT(pQBXContext);
            QBX_CONVLOG("Can't get pQBXContext");
            QBX_CONVLOG("Failed CFileData::ConvertOutContextsIDs");
            return E_FAIL;
        }
        hr = pContextID->ConvertOut(doc, *pQBXContext);
        if (FAILED(hr)) {
            QBX_ASSERT(SUCCEEDED(hr));
            QBX_CONVLOG("Unable to import ContextID");
            return hr;
        }
        // Entered only after the definition was converted, so the map never leads to a context
        // whose conversion failed.
        params.QBXContextConvertMap.emplace(pContextID->m_uuid, pQBXContext->GetID());
    }
    QBX_CONVLOG("Finished CFileData::ConvertOutContextsIDs");
    return hr;
}

std::unique_ptr<CElementContext> CFileData::NewContext() const
{
    return std::make_unique<CFileContext>();
}

// Fills the item for a file enclosed in the one being exported. It takes just the target path and
// the caption, without the base's part, and registers source and target with the conversion
// manager. Local mail is refused.
HRESULT CFileData::ConvertIn(CQBX&, CNode* pNode)
{
    auto* pFile = dynamic_cast<CFileNode*>(pNode);
    if (!pFile || pNode->GetNodeType() == NT_LOCAL_MAIL)
        return E_FAIL;
    QBX_CONVLOG("CFileData::ConvertInFileData");
    CConvertMgr& mgr = GetConverterParameters().ConvertMgr;
    const std::string source = pFile->GetFilePath();
    const std::string target = mgr.GetEnclosedTargetPath(source);
    // Tested before the item is touched: without a target path the item keeps its path and
    // caption, and no enclosed file is registered.
    if (target.empty())
        return E_FAIL;
    m_strPath = target;
    m_strCaption = pFile->GetCaption();
    mgr.AddEnclosedFile(source, target);
    QBX_CONVLOG("CFileData::ConvertInFileData Ok");
    return S_OK;
}

// The root of an export goes through the collection's conversion, unlike the enclosed files above,
// and its path is not set here.
HRESULT CFileData::ConvertInRoot(CQBX& doc, CNode* pNode)
{
    HRESULT hr = CCollectionData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_ASSERT(SUCCEEDED(hr));
        return hr;
    }
    return S_OK;
}

}  // namespace old_qb
