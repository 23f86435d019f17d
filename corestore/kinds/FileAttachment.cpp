/*
 * Keeps an attachment's bytes in memory and fills them from a given file, a node stream, an edited
 * temporary copy or, at the first GetBytes, the attachment folder. That late read runs only while
 * m_bLoaded and m_bLost are both false and a disk file name is set. Opening hands out a temporary
 * copy, and its recorded modification time lets a later Save notice edits and take them in. The
 * names must be set before Load, because the disk file name decides whether a byte count follows
 * the content ID.
 */
#include "corestore/kinds/FileAttachment.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/Element.h"
#include "plaintools/FileSystem.h"
#include "plaintools/NativePath.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "platform/xdg/xdgdirs.h"
#include "wintools/TextHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

constexpr char kSource[] = "FileAttachment";

// Stands for the file's bytes in a node stream written in confidential mode.
constexpr char kConfidentialMarker[] = "ConfidentialMode:Non Confidential CFileAttachment";
// The size counts the terminating zero: 49 characters and one zero byte go into the stream. A text
// of another length stops the build.
static_assert(sizeof(kConfidentialMarker) == 50);

// The name shown for a file name written in capitals only: a capital first,
// small letters after (ASCII letters; others are kept).
std::string ShownName(const std::string& name)
{
    bool bSmall = false;
    // One small ASCII letter anywhere keeps the whole name as it is: "Report.DOC" stays, while "MY
    // FILE.TXT" becomes "My file.txt".
    for (unsigned char c : name)
        bSmall = bSmall || (c >= 'a' && c <= 'z');
    if (bSmall || name.empty())
        return name;
    std::string shown = name;
    for (std::size_t i = 1; i < shown.size(); ++i) {
        if (shown[i] >= 'A' && shown[i] <= 'Z')
            shown[i] = static_cast<char>(shown[i] - 'A' + 'a');
    }
    return shown;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter b. The casts are needed as tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Gives -1 when the status cannot be had; MakeTempFile then makes a new copy and UpdateTemp leaves
// the bytes in memory alone.
std::int64_t ModifiedTime(const std::string& path)
{
    fsutil::FileStatus status;
    return fsutil::GetFileSystem().GetStatus(path, false, &status) == 0 ? status.modified : -1;
}

}  // namespace

CFileAttachment::~CFileAttachment()
{
    // A temporary copy another program may still have open is left to the
    // private temporary folder's clearing.
}

void CFileAttachment::NotifyOwner()
{
    if (m_pOwner)
        m_pOwner->SetDirty(true, true, true);
}

bool CFileAttachment::Create(const std::string& path)
{
    std::string bytes;
    if (fsutil::ReadFile(path, &bytes, kMaxFileSize) != 0)
        return false;
    m_Bytes.assign(bytes.begin(), bytes.end());
    m_bLoaded = true;
    m_bLost = false;
    // From here on the bytes live in memory. With a disk file name left in place, Save would stop
    // after the content ID and the new bytes would not reach the stream. SetFileName comes last,
    // so the owner is notified once the state is complete.
    m_csDiskFileName.clear();
    SetFileName(path);
    return true;
}

void CFileAttachment::Create(const std::string& name, std::vector<BYTE> bytes)
{
    m_Bytes = std::move(bytes);
    m_bLoaded = true;
    m_bLost = false;
    m_csDiskFileName.clear();
    SetFileName(name);
}

void CFileAttachment::Create(const CFileAttachment& other)
{
    m_csContentID = other.m_csContentID;
    m_csFileName = other.m_csFileName;
    m_csDisplayName = other.m_csDisplayName;
    // Going through GetBytes makes a source that keeps its bytes on disk read them first; its
    // m_Bytes alone could still be empty.
    m_Bytes = other.GetBytes();
    m_bLoaded = true;
    m_bLost = false;
    m_csDiskFileName.clear();
}

void CFileAttachment::SetFileName(const std::string& path)
{
    m_csFileName = FileSystem::ExtractFile(path);
    m_csDisplayName = ShownName(m_csFileName);
    // The copy was made under the former name, and MakeTempFile would hand it out again as long as
    // it exists.
    DropTempFile();
    NotifyOwner();
}

void CFileAttachment::SetDisplayName(const std::string& name)
{
    if (name == m_csDisplayName)
        return;
    m_csDisplayName = name;
    NotifyOwner();
}

void CFileAttachment::SetDiskFileName(const std::string& path)
{
    m_csDiskFileName = path;
    // Lets GetBytes try the new path after an earlier failure. Bytes already loaded stay in use,
    // since the disk is read only when nothing is loaded.
    m_bLost = false;
    NotifyOwner();
}

void CFileAttachment::SetContentID(const std::string& id)
{
    m_csContentID = id;
    NotifyOwner();
}

void CFileAttachment::SetStoredNames(const std::string& displayName, const std::string& diskName,
                                     const std::string& fileName)
{
    m_csDisplayName = displayName;
    m_csDiskFileName = diskName;
    m_csFileName = fileName;
    m_bLost = false;
}

void CFileAttachment::SetLoadedNames(const std::string& path, const std::string& diskName)
{
    // An older record holds the file's path; ours hold the shown name, which
    // may start like a drive ("C:x" is a file name here): only a path is cut,
    // so that the name reads back as it was written.
    m_csFileName = path.find_first_of("\\/") != std::string::npos ? FileSystem::ExtractFile(path) : path;
    m_csDisplayName = ShownName(m_csFileName);
    m_csDiskFileName = diskName;
    m_bLost = false;
    DropTempFile();
}

std::string CFileAttachment::GetAttachmentDirectory() const
{
    // Without an owner or its document there is no folder; ResolveDiskFile then finds no path and
    // the read counts as lost.
    if (!m_pOwner || !m_pOwner->GetQBX())
        return {};
    std::shared_ptr<CSaveLoad> pSaveLoad = m_pOwner->GetQBX()->GetSaveLoadManager().GetSaveLoad(m_pOwner, true);
    return pSaveLoad ? pSaveLoad->GetAttachmentFolder() : std::string();
}

bool CFileAttachment::IsFileInsideFolder(const std::string& path, const std::string& folder)
{
    std::string resolvedFolder, resolvedFile;
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    if (fs.ResolvePath(folder, &resolvedFolder) != 0 || fs.ResolvePath(path, &resolvedFile) != 0)
        return false;
    // The closing slash keeps a sibling out: "/d/att" is a prefix of "/d/attic/x", but "/d/att/"
    // is not. The size test also excludes the folder itself.
    if (!resolvedFolder.empty() && resolvedFolder.back() != '/')
        resolvedFolder += '/';
    return resolvedFile.size() > resolvedFolder.size() &&
           resolvedFile.compare(0, resolvedFolder.size(), resolvedFolder) == 0;
}

std::string CFileAttachment::ResolveDiskFile() const
{
    const std::string folder = GetAttachmentDirectory();
    std::string native;
    if (folder.empty() || !fsutil::ToNativePath(m_csDiskFileName, native))
        return {};
    if (IsFileInsideFolder(native, folder))
        return native;
    // A stored path may name a place outside the folder. With the folder "/d/att", "/old/x.png" is
    // looked up as "/d/att/x.png". The names "." and ".." are refused because they mean the folder
    // itself or its parent.
    const std::string name = FileSystem::ExtractFile(native);
    if (name.empty() || name == "." || name == "..")
        return {};
    const std::string inFolder = FileSystem::CreateFilePath(folder.c_str(), name.c_str());
    // Checked again because the file of that name may be a link leading out of the folder, or may
    // not exist.
    return IsFileInsideFolder(inFolder, folder) ? inFolder : std::string();
}

bool CFileAttachment::LoadFromDisk() const
{
    m_Bytes.clear();
    const std::string path = ResolveDiskFile();
    std::string bytes;
    // EACCES stands for a name that resolved to nothing, so that a refused path and a failed read
    // share one branch.
    const int nError = path.empty() ? EACCES : fsutil::ReadFile(path, &bytes, kMaxFileSize);
    if (nError != 0) {
        _brtrace_("err opening attach %s: %d\n", m_csDiskFileName.c_str(), nError);
        // Stops GetBytes from trying the disk again at each call, until Free, Load or a new name
        // clears the flag.
        m_bLost = true;
        return false;
    }
    m_Bytes.assign(bytes.begin(), bytes.end());
    m_bLoaded = true;
    m_bLost = false;
    return true;
}

const std::vector<BYTE>& CFileAttachment::GetBytes() const
{
    if (!m_bLoaded && !m_csDiskFileName.empty() && !m_bLost)
        LoadFromDisk();
    return m_Bytes;
}

bool CFileAttachment::IsDiskFileLost() const
{
    // Called for its effect: m_bLost is known only after a read was tried.
    GetBytes();
    return m_bLost;
}

void CFileAttachment::Free()
{
    m_csContentID.clear();
    m_Bytes.clear();
    m_Bytes.shrink_to_fit();
    // With a disk file name still set, the next GetBytes reads the file again; without one the
    // attachment is now empty.
    m_bLoaded = false;
    m_bLost = false;
}

bool CFileAttachment::CanViewAsImage() const
{
    return IsImageFile(m_csFileName);
}

bool CFileAttachment::IsDataEqual(const CFileAttachment& other) const
{
    if (!EqualNoCase(m_csDisplayName, other.m_csDisplayName) || !EqualNoCase(m_csFileName, other.m_csFileName))
        return false;
    // The test depends on which side is asked: without a disk file name here, the other's is
    // ignored.
    return m_csDiskFileName.empty() || EqualNoCase(m_csDiskFileName, other.m_csDiskFileName);
}

unsigned CFileAttachment::GetMemSizeEstimate(bool bIncludeObject) const
{
    return static_cast<unsigned>(m_csDisplayName.size() + m_csFileName.size() + m_csDiskFileName.size() +
                                 m_csContentID.size() + m_Bytes.size() + m_csTempFile.size()) +
           (bIncludeObject ? sizeof(CFileAttachment) : 0u);
}

unsigned CFileAttachment::GetDiskSizeEstimate() const
{
    unsigned n = static_cast<unsigned>(m_csContentID.size()) + 4;
    // Counts the bytes only where Save writes them. A content ID of 5 characters and 100 loaded
    // bytes give 5 + 4 + 100 + 4 = 113.
    if (m_csDiskFileName.empty() && m_bLoaded)
        n += static_cast<unsigned>(m_Bytes.size()) + 4;
    return n;
}

void CFileAttachment::Save(CQBXStreamHelper& sh)
{
    sh << m_csContentID;
    // The stream ends here for a file kept on disk. Load makes the same test, so both must see the
    // same disk file name or the reading position shifts.
    if (!m_csDiskFileName.empty())
        return;
    // Must come before GetBytes, so that edits made in the temporary copy are part of what is
    // written.
    UpdateTemp();
    if (sh.GetConfidentialMode()) {
        // The marker has the same form as a file, a count and that many bytes, so Load reads it
        // back as a file of 50 bytes.
        sh << static_cast<std::int32_t>(sizeof(kConfidentialMarker));
        sh.Write(kConfidentialMarker, sizeof(kConfidentialMarker));
        return;
    }
    const std::vector<BYTE>& bytes = GetBytes();
    // Tested before the cast below, which could turn a larger size into a negative count.
    corestore::RaiseUnless(bytes.size() <= kMaxFileSize, "st.cbSize.LowPart == cbWritten.LowPart",
                           "The file is too large for the data file", kSource);
    sh << static_cast<std::int32_t>(bytes.size());
    if (!bytes.empty())
        sh.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

void CFileAttachment::Load(CQBXStreamHelper& sh)
{
    sh >> m_csContentID;
    m_Bytes.clear();
    m_bLoaded = false;
    m_bLost = false;
    if (!m_csDiskFileName.empty())
        return;
    std::int32_t nCount = 0;
    sh >> nCount;
    // A negative count would become a huge unsigned size in the cast below: -1 would ask for 2^64
    // - 1 bytes.
    corestore::RaiseUnless(nCount >= 0, "cb.LowPart == cbWritten.LowPart", "Negative file size", kSource);
    // A count of 0 leaves m_bLoaded false, so an empty file reads back as IsEmpty.
    if (nCount > 0) {
        m_Bytes = sh.ReadBlock(static_cast<std::uint64_t>(nCount), "cb.LowPart == cbWritten.LowPart");
        m_bLoaded = true;
    }
}

int CFileAttachment::SaveAs(const std::string& path) const
{
    const std::vector<BYTE>& bytes = GetBytes();
    // Valid only after GetBytes, which sets the flag.
    if (m_bLost)
        return ENOENT;
    fsutil::SaveOptions options;
    return fsutil::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               options);
}

std::string CFileAttachment::GetValidFileName(const std::string& name)
{
    return ui::SafeFileName(name);
}

bool CFileAttachment::IsRunnable(const std::string& name, const std::vector<BYTE>& bytes)
{
    return ui::IsRunnableFile(name, bytes);
}

void CFileAttachment::DropTempFile()
{
    if (m_csTempFile.empty())
        return;
    fsutil::GetFileSystem().Remove(m_csTempFile);
    m_csTempFile.clear();
    m_nTempModified = 0;
}

bool CFileAttachment::MakeTempFile()
{
    // An existing copy is used again, with whatever another program wrote into it; one that has
    // been deleted is made anew.
    if (!m_csTempFile.empty() && ModifiedTime(m_csTempFile) >= 0)
        return true;
    m_csTempFile.clear();
    const std::vector<BYTE>& bytes = GetBytes();
    if (m_bLost)
        return false;
    m_csTempFile = ui::WritePrivateCopy(GetValidFileName(m_csFileName), bytes);
    if (m_csTempFile.empty())
        return false;
    // The mark UpdateTemp compares with: an unchanged time means there is nothing to take in.
    m_nTempModified = ModifiedTime(m_csTempFile);
    return true;
}

void CFileAttachment::UpdateTemp()
{
    if (m_csTempFile.empty())
        return;
    const std::int64_t modified = ModifiedTime(m_csTempFile);
    // Any other time counts as an edit, an earlier one too.
    if (modified < 0 || modified == m_nTempModified)
        return;
    std::string bytes;
    // A failed read leaves the recorded time alone, so the next call tries again.
    if (fsutil::ReadFile(m_csTempFile, &bytes, kMaxFileSize) != 0)
        return;
    m_Bytes.assign(bytes.begin(), bytes.end());
    m_bLoaded = true;
    // This time was taken before the read, so a write that lands during or after it can still show
    // as a change next time.
    m_nTempModified = modified;
    if (m_pOwner)
        m_pOwner->SetDirty(true, true, true);
}

std::string CFileAttachment::GetFileNameOnDisk()
{
    return MakeTempFile() ? m_csTempFile : std::string();
}

bool CFileAttachment::ExecuteShellOpen()
{
    const std::vector<BYTE>& bytes = GetBytes();
    if (m_bLost)
        return false;
    if (IsRunnable(m_csFileName, bytes)) {
        const std::string text = "\"" + m_csDisplayName +
                                 "\" is a program or a script: opening it runs it.\nOpen it all the same?";
        // The second button, No, is the default, and any answer but Yes ends here, before a
        // temporary copy is made.
        if (::MessageBox(nullptr, text.c_str(), "Open Attachment", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
            IDYES)
            return false;
    }
    if (!MakeTempFile())
        return false;
    if (!ui::GetOpener().Open(m_csTempFile))
        return false;
    // What the other program writes into the copy comes in at the next save.
    if (m_csDiskFileName.empty() && m_pOwner)
        m_pOwner->SetDirty(true, true, true);
    return true;
}
