/*
 * Ties each temporary file to a record and mirrors the records into a list file shared between
 * processes. Building a list takes over the lines of owners that no longer run; later additions
 * and removals rewrite the file, or only set m_bHeldBack while m_nSaveLockCount is above zero.
 * Destroying a record deletes its file and then unlinks the record, so emptying a list means
 * deleting its records. Loading and saving take the lock file first, then read, filter and replace
 * the list file under it.
 */
#include "wintools/TempList.h"

#include "plaintools/FileSystem.h"
#include "plaintools/NativePath.h"
#include "wintools/TempList_p.h"

#include "foundation/QBXException.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using templist::Entry;
using templist::Owner;

constexpr std::size_t kMaxListFileBytes = 16u << 20;

// lstat does not follow links, so a dangling symbolic link counts as existing here, while the stat
// calls in CTempFile report it as missing.
bool PathExists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// ------------------------------------------------------------------ owners

// The start time of a running process, field 22 of /proc/<pid>/stat;
// nothing for a process that is gone or a zombie.
std::optional<std::uint64_t> ReadStartTime(long pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[1024];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(n));
    // The command name in parentheses may itself hold blanks and ')'.
    std::size_t close = text.rfind(')');
    if (close == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(close + 1);
    std::vector<std::string_view> fields;
    while (fields.size() < 20) {
        std::size_t begin = text.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            break;
        text.remove_prefix(begin);
        // find gives npos, the largest value, when no blank follows; min turns that into the rest
        // of the text.
        std::size_t end = std::min(text.find(' '), text.size());
        fields.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    // fields[0] is field 3 (the state), fields[19] field 22 (the start time).
    if (fields.size() < 20 || fields[0] == "Z" || fields[0] == "X")
        return std::nullopt;
    std::string_view field = fields[19];
    std::uint64_t start = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), start);
    if (ec != std::errc() || ptr != field.data() + field.size())
        return std::nullopt;
    return start;
}

// This process; none when /proc cannot tell, and then no process can be
// told dead either.
std::optional<Owner> GetSelf()
{
    long pid = static_cast<long>(::getpid());
    std::optional<std::uint64_t> start = ReadStartTime(pid);
    if (!start)
        return std::nullopt;
    return Owner{pid, *start};
}

// The owner written on this process's lines.
Owner GetWriter()
{
    // Start time 0 stands in when /proc gives none, so saving still works. SaveTempFiles filters
    // with the same value that WriteListFile writes, so this process's lines are replaced and not
    // doubled.
    return GetSelf().value_or(Owner{static_cast<long>(::getpid()), 0});
}

// The start time guards against reused process ids: if a line says 4711 started at 900 and today's
// 4711 started at 1500, the owner is gone. An empty optional equals no value, so a vanished
// process also gives false.
bool IsRunning(const Owner& owner)
{
    return ReadStartTime(owner.pid) == owner.start;
}

// The lines of the list file; nothing for a missing, unreadable or
// oversized file.
std::vector<std::string> ReadLines(const std::string& listFile)
{
    std::string text;
    // Only the oversized case is traced; other errors, such as a list file that does not exist
    // yet, quietly give no lines.
    const int error = fsutil::ReadFile(listFile, &text, kMaxListFileBytes);
    if (error == EFBIG)
        _brtrace_("The list of temporary files %s cannot be read\n", listFile.c_str());
    if (error != 0)
        return {};
    return templist::SplitLines(text);
}

}  // namespace

// ------------------------------------------------------------------ CTempFile

CTempFile::CTempFile(const char* pPath, CTempList* pList)
{
    // The path must be set before Add, which may write it to the list file at once.
    SetPath(pPath);
    if (!pList) {
        _brassert_("pList != NULL", __FILE__, __LINE__);
        return;
    }
    pList->Add(this);
}

CTempFile::~CTempFile()
{
    // The file goes before the list entry, so a process that dies between the two steps still
    // leaves the path in the list file for a later start.
    Remove();
    if (m_pList)
        m_pList->Remove(this);
}

void CTempFile::SetPath(const char* pPath)
{
    // A null path leaves the old one in place; in a new record that is the empty path, which
    // Remove skips.
    if (!pPath) {
        _brassert_("NULL != pPath", __FILE__, __LINE__);
        return;
    }
    m_csPath = pPath;
    RecordTime();
}

void CTempFile::RecordTime()
{
    struct stat st {};
    // With 0 recorded, a file that appears later has a greater time, so WasModified gives 1 for
    // it.
    m_nTime = ::stat(m_csPath.c_str(), &st) == 0 ? static_cast<std::int64_t>(st.st_mtime) : 0;
}

void CTempFile::UpdateTemp()
{
    RecordTime();
}

int CTempFile::WasModified() const
{
    struct stat st {};
    if (::stat(m_csPath.c_str(), &st) != 0)
        return -1;
    // Whole seconds are compared, so a change within the recorded second, or a file replaced by an
    // older one, gives 0.
    return static_cast<std::int64_t>(st.st_mtime) > m_nTime ? 1 : 0;
}

bool CTempFile::FileExists() const
{
    struct stat st {};
    return ::stat(m_csPath.c_str(), &st) == 0;
}

void CTempFile::Remove()
{
    // Records hold full paths; anything else would be read against
    // whatever the current folder happens to be.
    if (m_csPath.empty() || m_csPath[0] != '/')
        return;
    std::string tempFolder;
    // The destructor calls Remove, and an exception leaving a destructor would end the program, so
    // it is traced here and the file stays.
    try {
        tempFolder = xdg::GetPrivateTempFolder();
    } catch (const std::exception& e) {
        _brtrace_("%s\n", e.what());
        return;
    }
    if (!fsutil::IsInsideFolder(m_csPath, tempFolder)) {
        // A list file names what it likes; the user's own files stay.
        if (PathExists(m_csPath))
            _brtrace_("Not deleted, outside the temporary folder: %s\n", m_csPath.c_str());
        return;
    }
    if (PathExists(m_csPath))
        FileSystem::RemoveFile(m_csPath.c_str());
    // A folder of its own below the temporary folder goes with the file.
    std::string folder = FileSystem::ExtractPath(m_csPath);
    // With temporary folder T, the file T/a/b.txt takes T/a with it; T/b.txt lies in T itself,
    // which has to stay for the other records.
    if (fsutil::IsInsideFolder(folder, tempFolder))
        FileSystem::RemoveFolder(folder.c_str());
}

// CTempList calls this when it links or unlinks a record. List and position change together,
// either both set or both empty, and CTempList::Remove relies on that.
void CTempFile::SetList(CTempList* pList, std::optional<TempListPosition> pos)
{
    m_pList = pList;
    m_pos = pos;
}

unsigned CTempFile::GetMemSizeEstimate(bool bIncludeSelf) const
{
    return static_cast<unsigned>(m_csPath.size()) + (bIncludeSelf ? 24u : 0u);
}

// ------------------------------------------------------------------ CTempList

CTempList::CTempList(const std::string& listFile) : m_csListFile(listFile)
{
    LoadTempFiles();
}

CTempList::~CTempList()
{
    RemoveAll();
}

void CTempList::Add(CTempFile* pTemp)
{
    if (!pTemp)
        return;
    // A position means the record is already linked; a second link would leave a dangling pointer
    // behind once the record is deleted.
    if (pTemp->GetPos()) {
        _brassert_("NULL == pTemp->GetPos()", __FILE__, __LINE__);
        return;
    }
    m_records.push_back(pTemp);
    // Iterators of a std::list stay valid while other elements come and go, so the stored position
    // can be used later to erase without a search.
    pTemp->SetList(this, std::prev(m_records.end()));
    if (m_nSaveLockCount <= 0)
        SaveTempFiles();
    else
        m_bHeldBack = true;
}

void CTempList::Remove(CTempFile* pTemp)
{
    if (!pTemp)
        return;
    // Erasing through another list's iterator is undefined, so membership is checked first.
    if (pTemp->GetList() != this || !pTemp->GetPos()) {
        _brassert_("this == pTemp->GetList()", __FILE__, __LINE__);
        return;
    }
    // Erase before SetList, which clears the position used here.
    m_records.erase(*pTemp->GetPos());
    pTemp->SetList(nullptr, std::nullopt);
    if (m_nSaveLockCount <= 0)
        SaveTempFiles();
    else
        m_bHeldBack = true;
}

void CTempList::RemoveAll()
{
    if (m_records.empty())
        return;
    // Each delete below runs the CTempFile destructor, which calls Remove and erases the front
    // entry; that is what advances the loop. The raised count turns those removals into one save
    // at the end. If a caller already holds the count at 1, it goes to 2 and back to 1, and the
    // save is left to that caller.
    ++m_nSaveLockCount;
    while (!m_records.empty())
        delete m_records.front();
    if (--m_nSaveLockCount <= 0)
        SaveTempFiles();
}

void CTempList::LoadTempFiles()
{
    // Held until the function returns, so two processes starting together cannot adopt the same
    // lines: the second reads the file after the first has rewritten it.
    fsutil::CFileLock lock(m_csListFile + ".lock");
    if (!lock.IsHeld()) {
        _brassert_("pFile", __FILE__, __LINE__);
        return;
    }
    std::optional<Owner> self = GetSelf();
    if (!self)
        return;   // whose files are whose cannot be told: adopt nothing
    std::vector<std::string> adopted;
    std::vector<std::string> others;
    for (const std::string& line : ReadLines(m_csListFile)) {
        Entry entry;
        if (!templist::ParseLine(line, entry))
            continue;
        if (entry.owner != *self && !IsRunning(entry.owner))
            adopted.push_back(entry.path);
        else
            others.push_back(line);
    }
    if (adopted.empty())
        return;
    // Each new record calls Add, which would otherwise enter SaveTempFiles and ask for the lock
    // already held here.
    ++m_nSaveLockCount;
    AppendTempFiles(adopted);
    --m_nSaveLockCount;
    // The adopted paths are now in m_records, so they are written back under this process's id.
    WriteListFile(others);
}

void CTempList::AppendTempFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths)
        new CTempFile(path.c_str(), this);   // the list owns it
}

void CTempList::SaveHeldBack()
{
    if (m_bHeldBack)
        SaveTempFiles();
}

void CTempList::SaveTempFiles()
{
    fsutil::CFileLock lock(m_csListFile + ".lock");
    if (!lock.IsHeld()) {
        _brassert_("pFile", __FILE__, __LINE__);
        return;
    }
    Owner self = GetWriter();
    std::vector<std::string> others;
    // The file is read again on each save because other processes may have changed it. This
    // process's old lines are dropped, since m_records replaces them, and so are lines that do not
    // parse.
    for (const std::string& line : ReadLines(m_csListFile)) {
        Entry entry;
        if (templist::ParseLine(line, entry) && entry.owner != self)
            others.push_back(line);
    }
    WriteListFile(others);
}

void CTempList::WriteListFile(const std::vector<std::string>& otherLines)
{
    std::string text;
    for (const std::string& line : otherLines)
        text += line + "\r\n";
    Owner self = GetWriter();
    for (const CTempFile* pTempFile : m_records) {
        if (!pTempFile) {
            _brassert_("pTempFile", __FILE__, __LINE__);
            continue;
        }
        text += templist::FormatLine(self, pTempFile->GetPath());
    }
    // Only a successful replacement clears the flag, so a held-back change stays pending after a
    // failure.
    if (fsutil::ReplaceFile(m_csListFile, text) != 0)
        _brassert_("pFile", __FILE__, __LINE__);
    else
        m_bHeldBack = false;
}

void CTempList::GetUniqueFileName(std::string& fileName)
{
    std::string folder;
    try {
        folder = xdg::GetPrivateTempFolder();
    } catch (const std::exception& e) {
        CQBXException::RaiseError(e, "The temporary folder cannot be used", __FILE__, __LINE__);
    }
    // Only the last part of the name is kept, so the caller's folder is replaced. The test below
    // also catches an empty name: "", "." and ".." become "file", while ".a" stays.
    std::string file = FileSystem::ExtractFile(fileName);
    // A name of dots alone would name the folder itself or its parent.
    if (file.find_first_not_of('.') == std::string::npos)
        file = "file";
    fileName = folder + "/" + file;
    if (PathExists(fileName))
        GenerateAlternateName(fileName);
    if (!fileName.empty() && PathExists(fileName))
        _brassert_("!FileSystem::FileExists (FileName)", __FILE__, __LINE__);
}
