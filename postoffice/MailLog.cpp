/*
 * Holds the entries in a map and turns them into lines of text and back. Save writes the whole
 * map, while Append adds one line to the file and leaves the map alone, so a caller who wants both
 * must also call Add. Load goes through ReadBytes, where a repeated UID takes the time of its last
 * line.
 */
#include "postoffice/MailLog.h"

#include "platform/fsutil/fsutil.h"
#include "platform/wintypes/clock.h"

#include <cerrno>
#include <charconv>
#include <memory>

namespace {

// A log is a few hundred bytes per message; anything near this is no log.
constexpr std::uint64_t kMaxLogBytes = 256ull << 20;
// 100-nanosecond ticks from 1601 to 1970.
constexpr std::uint64_t kTicksTo1970 = 116444736000000000ull;

}  // namespace

std::int64_t CMailLog::Now()
{
    const std::uint64_t ticks = wintypes::GetClock().NowUtcTicks();
    // Ten million ticks make a second: 25000000 ticks past the start of 1970 give 2.
    return (static_cast<std::int64_t>(ticks) - static_cast<std::int64_t>(kTicksTo1970)) / 10000000;
}

void CMailLog::Add(const std::string& uid)
{
    m_entries[uid] = Now();
}

std::int64_t CMailLog::GetTime(const std::string& uid) const
{
    const auto it = m_entries.find(uid);
    // An entry can itself hold the time 0; Contains tells it from an absent one.
    return it == m_entries.end() ? 0 : it->second;
}

void CMailLog::Synchronize(const CMailLog& other)
{
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = other.Contains(it->first) ? std::next(it) : m_entries.erase(it);
}

bool CMailLog::Load(const std::string& name)
{
    m_entries.clear();
    std::string bytes;
    const int error = fsutil::ReadFile(GetPath(name), &bytes, kMaxLogBytes);
    if (error == ENOENT)
        return true;
    if (error != 0)
        return false;
    ReadBytes(bytes);
    return true;
}

void CMailLog::ReadBytes(const std::string& bytes)
{
    m_entries.clear();
    size_t pos = 0;
    while (pos < bytes.size()) {
        // The blank must lie in this line: a line without one ends the log.
        const size_t blank = bytes.find(' ', pos);
        // A last line without a line feed passes, since npos is greater than any blank's position.
        if (blank == std::string::npos || bytes.find('\n', pos) < blank)
            break;
        std::string uid = bytes.substr(pos, blank - pos);
        // As "%ld" reads: blanks first, then an optional sign and digits.
        size_t number = blank + 1;
        while (number < bytes.size() && (bytes[number] == ' ' || bytes[number] == '\t'))
            ++number;
        // from_chars accepts a minus but no plus, so the plus is stepped over here.
        if (number < bytes.size() && bytes[number] == '+')
            ++number;
        std::int64_t time = 0;
        const auto [end, ec] = std::from_chars(bytes.data() + number, bytes.data() + bytes.size(), time);
        // Also ends the log at a number too large for 64 bits.
        if (ec != std::errc())
            break;
        m_entries[std::move(uid)] = time;
        // Whatever follows the digits in the line is ignored.
        const size_t lineEnd = bytes.find('\n', blank + 1);
        if (lineEnd == std::string::npos)
            break;
        pos = lineEnd + 1;
        (void)end;
    }
}

bool CMailLog::Append(const std::string& name, const std::string& uid, std::int64_t time, bool bSync) const
{
    fsutil::IFileSystem& files = fsutil::GetFileSystem();
    const std::string path = GetPath(name);
    std::unique_ptr<fsutil::IFile> pFile;
    bool bNew = true;
    // Creating first shows whether the file is new, which decides about the folder's flush at the
    // end.
    int error = files.Create(path, 0600, &pFile);
    if (error == EEXIST) {
        bNew = false;
        error = files.Open(path, fsutil::OpenMode::ReadWrite, &pFile);
    }
    if (error != 0)
        return false;
    std::uint64_t size = 0;
    if (pFile->GetSize(&size) != 0 || size > kMaxLogBytes)
        return false;
    // The preset line feed lets an empty file pass as properly ended.
    char last = '\n';
    std::size_t read = 0;
    if (size > 0 && (pFile->ReadAt(size - 1, &last, 1, &read) != 0 || read != 1))
        return false;
    if (last != '\n') {
        std::string bytes(size, '\0');
        if (pFile->ReadAt(0, bytes.data(), bytes.size(), &read) != 0 || read != size)
            return false;
        // For "a 1\nb 2" the last feed is at 3, so the file is cut to 4 bytes and the new line
        // goes there. Without any feed nothing is kept.
        const std::size_t lineEnd = bytes.rfind('\n');
        size = lineEnd == std::string::npos ? 0 : lineEnd + 1;
        if (pFile->SetSize(size) != 0)
            return false;
    }
    const std::string line = uid + ' ' + std::to_string(time) + '\n';
    if (pFile->WriteAt(size, line.data(), line.size()) != 0 || (bSync && pFile->Sync() != 0))
        return false;
    // A new file's name is durable only once its folder is flushed too.
    return !bSync || !bNew || files.SyncFolder(fsutil::FolderOf(path)) == 0;
}

std::string CMailLog::GetBytes() const
{
    std::string bytes;
    for (const auto& [uid, time] : m_entries) {
        bytes += uid;
        bytes += ' ';
        bytes += std::to_string(time);
        bytes += '\n';
    }
    return bytes;
}

bool CMailLog::Save(const std::string& name) const
{
    return fsutil::ReplaceFile(GetPath(name), GetBytes()) == 0;
}
