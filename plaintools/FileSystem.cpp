/*
 * Handles paths as text in both Windows and POSIX spelling, and works on the file system for those
 * that have a native form. The text functions build on Split, RootLength and Canonicalize and do
 * not need the file to exist. The functions that touch the disk first pass through
 * fsutil::ToNativePath, which turns backslashes into slashes and refuses drive letters and
 * backslash network paths, so such paths count as missing there. CFileItr walks a listing taken
 * once, and removal chooses between the trash and outright deletion by asking IsInsideFolder where
 * the item really lies.
 */
#include "plaintools/FileSystem.h"

#include "plaintools/FileSystem_p.h"

#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/filetree.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/folderquery.h"
#include "platform/wintypes/hresult.h"
#include "platform/xdg/xdgdirs.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Counted in characters, not bytes; see GetPath.
constexpr size_t kMaxCommandLinePath = 260;
constexpr char kEllipsis[] = "...";

bool IsSep(char c)
{
    return c == '\\' || c == '/';
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True for "C:file" as well, which has a drive but no root; callers that need the root check the
// third character themselves.
bool HasDrive(const std::string& path)
{
    return path.size() >= 2 && IsLetter(path[0]) && path[1] == ':';
}

// Either separator counts, so "//srv/share" is a network path too.
bool IsNetworkPath(const std::string& path)
{
    return path.size() >= 2 && IsSep(path[0]) && IsSep(path[1]);
}

// Changes ASCII letters and nothing else. The bytes of multi-byte characters pass unchanged, so
// "Ä" and "ä" stay different in comparisons built on this.
char Lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLower(std::string text)
{
    for (char& c : text)
        c = Lower(c);
    return text;
}

size_t LastSep(const std::string& path)
{
    return path.find_last_of("\\/");
}

// '/' for a POSIX path, '\' for a Windows one and when nothing tells.
char SeparatorOf(const std::string& path)
{
    // The test for a backslash comes first, so a path that mixes both separators is treated as a
    // Windows one.
    if (path.empty() || HasDrive(path) || path.find('\\') != std::string::npos)
        return '\\';
    return path.find('/') != std::string::npos ? '/' : '\\';
}

// A POSIX path: compared with regard to case, as the file system does.
bool IsPosixForm(const std::string& path)
{
    return !path.empty() && path[0] == '/' && path.find('\\') == std::string::npos;
}

// Joined in order, the three parts give the path back unchanged; ChangeFileName and
// GenerateAlternateName rely on that.
struct CSplit {
    std::string folder;   // drive and folder, with the trailing separator
    std::string name;     // without extension
    std::string ext;      // from the last "." of the file part
};

// The run-time library's splitting of a path into its parts.
CSplit Split(const std::string& path)
{
    CSplit parts;
    size_t sep = LastSep(path);
    // In "C:a.txt" there is no separator, so the file part starts at 2, behind the drive.
    size_t fileStart = sep != std::string::npos ? sep + 1 : (HasDrive(path) ? 2 : 0);
    parts.folder = path.substr(0, fileStart);
    std::string file = path.substr(fileStart);
    // The dot is looked for in the file part alone, so "/a.b/c" has no extension. ".profile" has
    // an empty name and the extension ".profile".
    size_t dot = file.rfind('.');
    if (dot == std::string::npos) {
        parts.name = file;
    } else {
        parts.name = file.substr(0, dot);
        parts.ext = file.substr(dot);
    }
    return parts;
}

// The length of the root that "." and ".." never climb above.
size_t RootLength(const std::string& path)
{
    // "C:\a" has a root of 3 characters, "C:a" one of 2.
    if (HasDrive(path))
        return path.size() > 2 && IsSep(path[2]) ? 3 : 2;
    if (IsNetworkPath(path)) {
        // In "\\srv\share\x" the separators are found at 5 and 11, so the root is the first 12
        // characters, "\\srv\share\". Without a share the whole path is root.
        size_t server = path.find_first_of("\\/", 2);
        if (server == std::string::npos)
            return path.size();
        size_t share = path.find_first_of("\\/", server + 1);
        return share == std::string::npos ? path.size() : share + 1;
    }
    return !path.empty() && IsSep(path[0]) ? 1 : 0;
}

// "." and ".." segments resolved as text; the separators become the path's own.
std::string Canonicalize(const std::string& path)
{
    char sep = SeparatorOf(path);
    size_t root = RootLength(path);
    std::vector<std::string> parts;
    size_t start = root;
    while (start <= path.size()) {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // "/a/../../b" becomes "/b", because a rooted path drops a ".." that has nothing left
            // to remove. "a/../../b" becomes "../b", because a relative path must keep it.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (root == 0)
                parts.push_back(part);
            continue;
        }
        parts.push_back(part);
    }
    std::string out = path.substr(0, root);
    for (char& c : out)
        if (IsSep(c))
            c = sep;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i > 0)
            out += sep;
        out += parts[i];
    }
    // A separator at the end survives, since ExtractPath and others read it as the mark of a
    // folder. When no segment is left, the root stands alone.
    if (!parts.empty() && IsSep(path.back()))
        out += sep;
    return out;
}

// In UTF-8 the bytes from 0x80 to 0xBF continue a character, so counting the other bytes counts
// characters: "ä" has two bytes and counts once.
size_t CountChars(const std::string& text)
{
    size_t count = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

// The first count characters, never cutting a character in two.
std::string FirstChars(const std::string& text, size_t count)
{
    size_t pos = 0;
    while (pos < text.size() && count > 0) {
        ++pos;
        while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80)
            ++pos;
        --count;
    }
    return text.substr(0, pos);
}

// Compares ignoring ASCII case. A "?" stands for one byte, so a two-byte character needs two of
// them, and a dot has no special meaning. "HTS*.tmp" fits "hts12.TMP".
bool MatchMask(const char* mask, const char* name)
{
    if (*mask == '\0')
        return *name == '\0';
    if (*mask == '*') {
        // Tries the "*" against a growing stretch of the name, beginning with nothing. The end is
        // tested after the match, so that the empty rest gets its try as well.
        for (const char* rest = name;; ++rest) {
            if (MatchMask(mask + 1, rest))
                return true;
            if (*rest == '\0')
                return false;
        }
    }
    if (*name == '\0')
        return false;
    if (*mask == '?' || Lower(*mask) == Lower(*name))
        return MatchMask(mask + 1, name + 1);
    return false;
}

bool Exists(const std::string& path)
{
    std::string native;
    // lstat does not follow a link, so a link with a missing target still counts as existing and
    // its name as taken.
    struct stat st {};
    return fsutil::ToNativePath(path, native) && ::lstat(native.c_str(), &st) == 0;
}

int MakeNativePath(const std::string& folder)
{
    for (;;) {
        if (fsutil::GetFileSystem().MakeFolder(folder, 0777) == 0)
            return 0;
        size_t slash = folder.rfind('/');
        if (slash == std::string::npos)
            return -1;
        if (MakeNativePath(folder.substr(0, slash)) != 0)
            return -1;
        // With a "/" at the end, as in "a/b/", the recursive call has already made "a/b", so
        // nothing is left to create.
        if (slash + 1 == folder.size())
            return 0;
    }
}

bool InTemporaryFolder(const std::string& native)
{
    if (fsutil::IsInsideFolder(native, fsutil::GetSystemTempFolder()))
        return true;
    // When the private folder cannot be had, the item counts as not temporary, and RemoveFolder
    // then uses the trash instead of deleting outright.
    try {
        return fsutil::IsInsideFolder(native, xdg::GetPrivateTempFolder());
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

namespace fsutil {

bool ToNativePath(const std::string& path, std::string& out)
{
    // Cleared before path is read, so out must not be the same string as path. On failure it stays
    // empty.
    out.clear();
    // "C:\x" and "\\srv\share" have no native form, but "//srv/share" passes, being an ordinary
    // POSIX path.
    if (path.empty() || HasDrive(path) || (IsNetworkPath(path) && (path[0] == '\\' || path[1] == '\\')))
        return false;
    out = path;
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return true;
}

// Expects a path from ToNativePath. The result is empty when the current folder cannot be read,
// which callers have to check.
std::string MakeAbsolute(const std::string& native)
{
    if (!native.empty() && native[0] == '/')
        return Canonicalize(native);
    std::string current = FileSystem::GetCurrentDirectoryA();
    if (current.empty())
        return std::string();
    // The current folder comes with its "/" at the end, so the two can simply be joined.
    return Canonicalize(current + native);
}

bool IsInsideFolder(const std::string& native, const std::string& folder)
{
    std::string item = MakeAbsolute(native);
    // Without this the last segment of "/a/b/" would be empty and the parent would come out as
    // "/a/b".
    while (item.size() > 1 && item.back() == '/')
        item.pop_back();
    size_t slash = item.rfind('/');
    if (item.size() <= 1 || slash == std::string::npos)
        return false;
    char parent[PATH_MAX];
    char root[PATH_MAX];
    // Links are resolved in the parent and in the folder, but not in the item's last segment: a
    // link is judged by where it lies, not by its target. When either path cannot be resolved, the
    // answer is no.
    if (!::realpath(slash == 0 ? "/" : item.substr(0, slash).c_str(), parent) || !::realpath(folder.c_str(), root))
        return false;
    std::string resolved = std::string(parent) + (std::strcmp(parent, "/") == 0 ? "" : "/") + item.substr(slash + 1);
    // The root folder becomes an empty base, so that the test for a "/" right behind the base
    // works for it too.
    std::string base = std::strcmp(root, "/") == 0 ? std::string() : std::string(root);
    // With the base "/tmp/qb", "/tmp/qb2/x" starts alike but has "2" at position 7, so it is not
    // inside. The folder itself does not count as inside either.
    return resolved.size() > base.size() + 1 && resolved.compare(0, base.size(), base) == 0 &&
           resolved[base.size()] == '/';
}

std::string GetSystemTempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // A relative TMPDIR is ignored, as it would change its meaning with the current folder.
    return tmp && tmp[0] == '/' ? std::string(tmp) : std::string("/tmp");
}

}  // namespace fsutil

// CFileItr

FileSystem::CFileItr::CFileItr(const char* folder, const char* mask)
    : m_csPattern(CreateFilePath(folder, mask)), m_csFolder(folder ? folder : ""), m_csMask(mask ? mask : "")
{
    // MatchMask would demand a dot for "*.*" and miss names without an extension. This has to
    // happen before First, which already applies the mask.
    if (m_csMask == "*.*")
        m_csMask = "*";
    First();
}

FileSystem::CFileItr::~CFileItr()
{
    Close();
}

FileSystem::CFileItr::CFileItr(CFileItr&& other) noexcept
    : m_Entries(std::move(other.m_Entries)),
      m_nNext(other.m_nNext),
      m_csPattern(std::move(other.m_csPattern)),
      m_csFolder(std::move(other.m_csFolder)),
      m_csMask(std::move(other.m_csMask)),
      m_csName(std::move(other.m_csName)),
      m_bValid(other.m_bValid)
{
    // Leaves the source without entries and at position 0, so its Next returns false instead of
    // reading on from a stale position.
    other.Close();
}

FileSystem::CFileItr& FileSystem::CFileItr::operator=(CFileItr&& other) noexcept
{
    // Without this test, moving an iterator onto itself would end in Close and lose its entries.
    if (this != &other) {
        m_Entries = std::move(other.m_Entries);
        m_nNext = other.m_nNext;
        m_csPattern = std::move(other.m_csPattern);
        m_csFolder = std::move(other.m_csFolder);
        m_csMask = std::move(other.m_csMask);
        m_csName = std::move(other.m_csName);
        m_bValid = other.m_bValid;
        other.Close();
    }
    return *this;
}

void FileSystem::CFileItr::Close()
{
    m_Entries.clear();
    m_nNext = 0;
    m_bValid = false;
}

bool FileSystem::CFileItr::First()
{
    // Each call lists the folder anew and starts over. Files that appear or vanish afterwards are
    // not noticed until the next First.
    Close();
    std::string native;
    // A failed listing could leave some entries behind, so they are dropped and the iterator ends
    // at once.
    if (fsutil::ToNativePath(m_csFolder, native) && fsutil::GetFileSystem().ListFolder(native, &m_Entries) != 0)
        m_Entries.clear();
    return Advance();
}

bool FileSystem::CFileItr::Next()
{
    return m_bValid && Advance();
}

// m_nNext stands one past the current entry. Once the entries run out, the name is empty and the
// iterator invalid, and Next then stays false.
bool FileSystem::CFileItr::Advance()
{
    m_bValid = false;
    m_csName.clear();
    while (m_nNext < m_Entries.size()) {
        const std::string& name = m_Entries[m_nNext++];
        if (!MatchMask(m_csMask.c_str(), name.c_str()))
            continue;
        m_csName = name;
        m_bValid = true;
        break;
    }
    return m_bValid;
}

// The pointer leads into m_csName and holds until the iterator moves; past the end it is null, so
// check IsValid first.
const char* FileSystem::CFileItr::Current() const
{
    return m_bValid ? m_csName.c_str() : nullptr;
}

std::string FileSystem::CFileItr::FullPath() const
{
    return CreateFilePath(m_csFolder.c_str(), m_csName.c_str());
}

bool FileSystem::CFileItr::IsDirectory() const
{
    std::string native;
    fsutil::FileStatus status;
    // An entry whose status cannot be read is reported as no folder.
    return m_bValid && fsutil::ToNativePath(FullPath(), native) &&
           fsutil::GetFileSystem().GetStatus(native, true, &status) == 0 && status.type == fsutil::FileType::Folder;
}

// Paths as text

std::string FileSystem::CreateFilePath(const char* folder, const char* name)
{
    std::string base = folder ? folder : "";
    // Has to be chosen before the separators are stripped: "/" would be empty afterwards and get a
    // backslash, whereas now "/" and "a" give "/a".
    char sep = SeparatorOf(base);
    while (!base.empty() && IsSep(base.back()))
        base.pop_back();
    return base + sep + (name ? name : "");
}

std::string& FileSystem::EnsureBackslash(std::string& path)
{
    if (path.empty()) {
        _brassert_("!path.IsEmpty()", __FILE__, __LINE__);
        return path;
    }
    // The separator follows the path's own form: "/tmp" becomes "/tmp/" and "C:" becomes "C:\",
    // but a bare "tmp" becomes "tmp\".
    if (!IsSep(path.back()))
        path += SeparatorOf(path);
    return path;
}

// The folder keeps its separator at the end, so it can be joined to a file name directly;
// "C:a.txt" gives "C:".
std::string FileSystem::ExtractPath(const std::string& path)
{
    size_t sep = LastSep(path);
    if (sep != std::string::npos)
        return path.substr(0, sep + 1);
    return HasDrive(path) ? path.substr(0, 2) : std::string();
}

std::string FileSystem::ExtractFile(const std::string& path)
{
    CSplit parts = Split(path);
    return parts.name + parts.ext;
}

std::string FileSystem::ExtractFileName(const std::string& path)
{
    return Split(path).name;
}

// Returned without its dot, unlike the ext of CSplit.
std::string FileSystem::ExtractExtension(const std::string& path)
{
    size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

std::string FileSystem::ExtractDrive(const std::string& path)
{
    // The assertion reports the short path, but the drive is still worked out below.
    if (path.size() <= 2)
        _brassert_("FileName.GetLength() > 2", __FILE__, __LINE__);
    std::string drive;
    if (HasDrive(path)) {
        drive = path.substr(0, 3);
        if (drive.size() < 3 || drive[2] != '\\')
            _brassert_("csDrive.Right(2) == \":\\\\\"", __FILE__, __LINE__);
        return drive;
    }
    // "\\srv\share\x" gives "\\srv\share\". When the path stops at the server or the share, the
    // missing separator is added in the style of its first character.
    if (IsNetworkPath(path)) {
        size_t server = path.find_first_of("\\/", 2);
        size_t share = server == std::string::npos ? server : path.find_first_of("\\/", server + 1);
        if (server == std::string::npos) {
            _brassert_("i < 2", __FILE__, __LINE__);
            drive = path;
        } else {
            drive = share == std::string::npos ? path : path.substr(0, share + 1);
        }
        if (!IsSep(drive.back()))
            drive += path[0];
        return drive;
    }
    if (!path.empty() && path[0] == '/')
        return "/";
    _brassert_("FileName.Left(2) == \"\\\\\\\\\"", __FILE__, __LINE__);
    return drive;
}

std::string FileSystem::ChangeExtension(const std::string& path, const std::string& ext)
{
    size_t dot = path.rfind('.');
    // Without a dot the position is npos, so the whole path is kept and "a" becomes "a.txt"; ext
    // comes without a dot.
    return path.substr(0, dot) + "." + ext;
}

std::string FileSystem::ChangeFileName(const std::string& path, const std::string& name)
{
    CSplit parts = Split(path);
    return parts.folder + name + parts.ext;
}

std::string FileSystem::ChangeDir(const std::string& path, const std::string& folder)
{
    std::string file = ExtractFile(path);
    // An empty folder means no folder at all: the bare file name comes back.
    if (folder.empty())
        return file;
    return Canonicalize(CreateFilePath(folder.c_str(), file.c_str()));
}

std::string& FileSystem::RemoveExtension(std::string& path)
{
    size_t dot = path.rfind('.');
    if (dot != std::string::npos)
        path.erase(dot);
    return path;
}

// A text that already begins with a quote is left alone. Quotes further inside are dropped, so a"b
// becomes "ab" and the outer pair stays the only one.
std::string& FileSystem::AddQuotes(std::string& path)
{
    if (path.empty() || path[0] == '"')
        return path;
    std::string quoted = "\"";
    for (char c : path)
        if (c != '"')
            quoted += c;
    quoted += '"';
    path = quoted;
    return path;
}

// Returns 1 as soon as an opening quote was taken off; a missing closing one is accepted.
int FileSystem::RemoveQuotes(std::string& path)
{
    if (path.empty() || path[0] != '"')
        return 0;
    path.erase(0, 1);
    if (!path.empty() && path.back() == '"')
        path.pop_back();
    return 1;
}

// Any separator is enough, so the relative "a/b" counts as full too; the contrast is with a bare
// file name.
bool FileSystem::IsFullPath(const std::string& path)
{
    return path.find_first_of("/\\") != std::string::npos || HasDrive(path);
}

// Compares text ignoring ASCII case, without looking at the disk or resolving "..", and a folder
// lies in itself. The folder "/" is stripped to nothing, and then any path beginning with a
// separator matches. For decisions about links, see fsutil::IsInsideFolder.
bool FileSystem::IsPathInFolder(const std::string& path, const std::string& folder)
{
    std::string p = ToLower(path);
    std::string f = ToLower(folder);
    while (!p.empty() && IsSep(p.back()))
        p.pop_back();
    while (!f.empty() && IsSep(f.back()))
        f.pop_back();
    // The folder's name must end where the path's does or at a separator:
    // "/data2/x" is not inside "/data".
    return p.compare(0, f.size(), f) == 0 && (p.size() == f.size() || IsSep(p[f.size()]));
}

std::string FileSystem::GetAbsolutePath(const std::string& relative, const std::string& base)
{
    if (relative.empty())
        return std::string();
    std::string longBase = base;
    MakeLong(longBase);
    // The base is taken as a file: with "/docs/a.qb", "b.txt" becomes "/docs/b.txt". A folder
    // given as base must end in a separator, or its last segment is cut off.
    std::string folder = ExtractPath(longBase);
    if (IsNetworkPath(relative) || relative[0] == '/')
        return relative;
    // A leading backslash means the root of the base's drive: "\x" with the base "C:\docs\a" gives
    // "C:\x".
    if (relative[0] == '\\')
        return HasDrive(folder) ? folder.substr(0, 2) + relative : relative;
    if (relative.size() > 1 && relative[1] == ':') {
        if (!HasDrive(relative) || relative.size() < 3 || relative[2] != '\\')
            _brassert_("csRelative.Mid(1, 2) == \":\\\\\"", __FILE__, __LINE__);
        return relative;
    }
    return folder + relative;
}

std::string FileSystem::GetRelativePath(const std::string& path, const std::string& base)
{
    std::string longPath = path;
    std::string longBase = base;
    MakeLong(longPath);
    MakeLong(longBase);
    if (longBase.empty())
        return std::string();
    std::string folder = ExtractPath(longPath);
    std::string name = ExtractFile(longPath);
    std::string baseFolder = ExtractPath(longBase);
    bool exactCase = IsPosixForm(folder) && IsPosixForm(baseFolder);
    // baseFolder ends in a separator or is empty, so equal heads mean whole folder names match.
    // For "/docs/img/a.png" and the base "/docs/b.qb" the head is "/docs/" and the result
    // "img/a.png".
    std::string head = folder.substr(0, baseFolder.size());
    if (head.size() == baseFolder.size() && (exactCase ? head == baseFolder : ToLower(head) == ToLower(baseFolder)))
        return folder.substr(baseFolder.size()) + name;
    // No ".." is ever built: a POSIX path outside the base folder comes back whole.
    if (exactCase)
        return folder + name;
    bool rooted = folder.size() >= 3 && HasDrive(folder) && folder[2] == '\\';
    bool baseRooted = baseFolder.size() >= 3 && HasDrive(baseFolder) && baseFolder[2] == '\\';
    // On the same drive just the drive is left out, as in "\x\a.txt", and GetAbsolutePath puts it
    // back from the base. Otherwise an empty result says that no relative form exists.
    if (rooted && baseRooted && folder[0] == baseFolder[0])
        return folder.substr(2) + name;
    return std::string();
}

std::string FileSystem::IncrementFileName(const std::string& path)
{
    std::string name = Split(path).name;
    size_t digits = name.size();
    while (digits > 0 && name[digits - 1] >= '0' && name[digits - 1] <= '9')
        --digits;
    if (digits == name.size())
        return ChangeFileName(path, name + "1");
    std::string number = name.substr(digits);
    // Leading zeros are not kept: "Doc007" becomes "Doc8". A number of nothing but zeros turns
    // empty here and then becomes "1".
    number.erase(0, number.find_first_not_of('0'));
    size_t pos = number.size();
    // Counts up on the digits themselves, so a number of any length works without overflow. "199"
    // turns into "100" with pos at 1, and raising the digit before it gives "200"; "99" runs out
    // of digits and gets a "1" in front.
    while (pos > 0 && number[pos - 1] == '9')
        number[--pos] = '0';
    if (pos == 0)
        number.insert(number.begin(), '1');
    else
        ++number[pos - 1];
    return ChangeFileName(path, name.substr(0, digits) + number);
}

int FileSystem::CompactPath(const std::string& src, std::string& dst, unsigned maxChars)
{
    if (CountChars(src) <= maxChars) {
        dst = src;
        return 1;
    }
    if (maxChars == 0) {
        _brassert_("bCompact", __FILE__, __LINE__);
        return 0;
    }
    // A shortened path gets one character less than maxChars.
    size_t room = maxChars - 1;
    size_t sep = LastSep(src);
    std::string tail = sep == std::string::npos ? src : src.substr(sep);
    size_t tailChars = CountChars(tail);
    if (tailChars + 3 <= room) {
        // "C:\Documents\a.txt" has 18 characters. With maxChars 15 there is room for 14, and the
        // tail "\a.txt" takes 6, so 14 - 3 - 6 = 5 are left for the start: "C:\Do...\a.txt".
        dst = FirstChars(src, room - 3 - tailChars) + kEllipsis + tail;
        return 1;
    }
    std::string name = sep == std::string::npos ? src : src.substr(sep + 1);
    // The file name alone is cut when its tail does not fit. With room for fewer than three
    // characters just that many dots remain, and none for maxChars 1.
    dst = room >= 3 ? FirstChars(name, room - 3) + kEllipsis : FirstChars(kEllipsis, room);
    return 1;
}

const char* FileSystem::GetPath(const char* text, std::string& out, int quoted)
{
    out.clear();
    if (!text)
        return text;
    const char* p = text;
    bool inQuotes = false;
    std::string path;
    for (; *p; ++p) {
        // Unsigned, because the bytes of multi-byte characters would otherwise be negative where
        // char is signed and end the path as control characters.
        auto c = static_cast<unsigned char>(*p);
        // The text "a b" c, with its quotes, gives the path a b and a pointer to the blank before
        // c. Leading blanks are not skipped: the caller has to step over them or gets an empty
        // path.
        if (c < 32 || (c == ' ' && !inQuotes))
            break;
        if (c == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        path += *p;
    }
    if (quoted && !path.empty())
        path = "\"" + path + "\"";
    // A path that is too long leaves out empty, yet the returned pointer has moved past it, so
    // reading can go on. Added quotes count towards the limit.
    if (CountChars(path) <= kMaxCommandLinePath)
        out = path;
    return p;
}

// Paths against the file system

bool FileSystem::FileExists(const char* path)
{
    return path && Exists(path);
}

const char* FileSystem::ExpandPathToFull(std::string& path)
{
    if (!MakeFull(path))
        return nullptr;
    size_t sep = LastSep(path);
    // The pointer leads into path's own buffer and becomes invalid once the caller changes that
    // string.
    return path.c_str() + (sep == std::string::npos ? 0 : sep + 1);
}

int FileSystem::MakeFull(std::string& path)
{
    std::string full;
    if (HasDrive(path) || IsNetworkPath(path)) {
        // "C:a" depends on a current folder of that drive, which does not exist here, so it is
        // refused.
        if (HasDrive(path) && (path.size() < 3 || !IsSep(path[2])))
            return 0;
        full = Canonicalize(path);
    } else {
        std::string native;
        if (!fsutil::ToNativePath(path, native))
            return 0;
        full = fsutil::MakeAbsolute(native);
    }
    // On failure the caller's path keeps its old text.
    if (full.empty() || full.size() >= PATH_MAX)
        return 0;
    path = full;
    return 1;
}

// The path is never rewritten; the result just tells whether it exists.
int FileSystem::MakeShort(std::string& path)
{
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        return 0;
    return Exists(path) ? 1 : 0;
}

// Like MakeShort a mere test for existence, so callers that ignore the result get their path back
// as it was.
int FileSystem::MakeLong(std::string& path)
{
    return Exists(path) ? 1 : 0;
}

// When the file does not exist the result is 0, but MakeFull has already replaced the path by the
// full one.
int FileSystem::MakeFullShort(std::string& path)
{
    return MakeFull(path) && MakeShort(path) ? 1 : 0;
}

// Returns 0 for success and -1 for failure, the reverse of its neighbours that return 1 for
// success.
int FileSystem::MakePath(const char* folder)
{
    std::string native;
    if (!folder || !fsutil::ToNativePath(folder, native))
        return -1;
    return MakeNativePath(native);
}

int FileSystem::RemoveFolder(const char* folder)
{
    if (!folder) {
        _brassert_("szPath", __FILE__, __LINE__);
        return 0;
    }
    size_t length = std::strlen(folder);
    if (length >= PATH_MAX) {
        _brassert_("MAX_PATH > nLen", __FILE__, __LINE__);
        return 0;
    }
    // Keeps roots such as "/" and "C:\" from being removed.
    if (length <= 3) {
        _brassert_("3 < nLen", __FILE__, __LINE__);
        return 0;
    }
    try {
        std::string path = folder;
        // With a separator at the end lstat would follow a link to its target; without it the link
        // itself is examined.
        if (IsSep(path.back()))
            path.pop_back();
        std::string native;
        struct stat st {};
        // A folder that is not there, or has no native form, counts as removed.
        if (!fsutil::ToNativePath(path, native) || ::lstat(native.c_str(), &st) != 0)
            return 1;
        // Outside the temporary folders the item goes to the trash, where the user can get it
        // back; inside them the tree is deleted outright.
        if (!InTemporaryFolder(native))
            return fsutil::MoveToTrash(native) ? 1 : 0;
        return fsutil::RemoveTree(native) == 0 ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

int FileSystem::RemoveCurrentFolder()
{
    std::string current = GetCurrentDirectoryA();
    // When the current folder cannot be read the text is empty, which RemoveFolder asserts and
    // answers with 0.
    return RemoveFolder(current.c_str());
}

// Deletes outright, in contrast to MoveToTrash.
int FileSystem::RemoveFile(const char* path)
{
    std::string native;
    return path && fsutil::ToNativePath(path, native) && fsutil::GetFileSystem().Remove(native) == 0 ? 1 : 0;
}

int FileSystem::MoveToTrash(const char* path)
{
    std::string native;
    struct stat st {};
    return path && fsutil::ToNativePath(path, native) && ::lstat(native.c_str(), &st) == 0 &&
                   fsutil::MoveToTrash(native)
               ? 1
               : 0;
}

std::string FileSystem::GetTempFileNameA()
{
    std::string folder;
    try {
        folder = xdg::GetPrivateTempFolder();
    } catch (const std::exception&) {
        return std::string();
    }
    std::string path;
    // An empty result means failure, whether the folder or the file could not be had.
    return fsutil::CreateUniqueFile(folder, "QB", ".tmp", &path) == 0 ? path : std::string();
}

bool FileSystem::MakeUniqueFileName(std::string& path)
{
    if (!Exists(path))
        return true;
    size_t sep = LastSep(path);
    std::string folder = sep == std::string::npos ? std::string() : path.substr(0, sep + 1);
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    // The first dot counts here, not the last as in Split, so "a.tar.gz" becomes "a 2.tar.gz".
    size_t dot = name.find('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot);
    name = name.substr(0, dot);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
        name.pop_back();
    size_t n = name.size();
    // A blank and a digit at the end are taken as an existing counter: "a 5" goes on with "a 6".
    // Otherwise " 1" is added, and as the loop raises it before testing, the first name tried is
    // "a 2".
    if (!(n >= 2 && name[n - 2] == ' ' && name[n - 1] >= '0' && name[n - 1] <= '9'))
        name += " 1";
    char& counter = name.back();
    for (;;) {
        // After "9" the counter goes on with "A" and runs through the characters up to "~". When
        // those are used up the result is false and path is unchanged.
        counter = counter == '9' ? 'A' : static_cast<char>(counter + 1);
        // A backslash would turn the name into a folder once it reaches the file system.
        if (counter == '\\')
            continue;
        if (counter > '~')
            return false;
        std::string candidate = folder + name + ext;
        if (!Exists(candidate)) {
            path = candidate;
            return true;
        }
    }
}

std::string FileSystem::SearchEnvironment(const char* fileName, const char* variable)
{
    if (!fileName) {
        _brassert_("pFileName != NULL", __FILE__, __LINE__);
        return std::string();
    }
    if (!variable) {
        _brassert_("pVar != NULL", __FILE__, __LINE__);
        return std::string();
    }
    const char* value = std::getenv(variable);
    std::string folders = value ? value : "";
    size_t start = 0;
    while (!folders.empty() && start <= folders.size()) {
        // The folders are separated by colons. Empty entries are skipped and do not stand for the
        // current folder, and the first folder holding the file wins.
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty())
            continue;
        std::string candidate = CreateFilePath(folder.c_str(), fileName);
        if (Exists(candidate) && MakeFull(candidate))
            return candidate;
    }
    return std::string();
}

std::string FileSystem::GetUniversalName(const std::string& path)
{
    return path;
}

bool FileSystem::ReconnectNetworkDrive(const char*, bool, unsigned long& error)
{
    // There are no drives to reconnect, so each call fails with the same code.
    error = ERROR_BAD_DEVICE;
    return false;
}

// Current folder and drives

std::string FileSystem::GetCurrentDirectoryA()
{
    char buffer[PATH_MAX];
    if (!::getcwd(buffer, sizeof buffer))
        return std::string();
    std::string folder = buffer;
    // MakeAbsolute relies on the separator at the end; the root already has it and must not get a
    // second one.
    if (folder.back() != '/')
        folder += '/';
    return folder;
}

int FileSystem::SetCurrentDirectoryA(const char* folder)
{
    if (!folder) {
        _brassert_("pDir != NULL", __FILE__, __LINE__);
        return 0;
    }
    std::string native;
    // Changes the folder for the whole process, and with it the meaning of relative paths in every
    // thread.
    return fsutil::ToNativePath(folder, native) && ::chdir(native.c_str()) == 0 ? 1 : 0;
}

int FileSystem::GetDrive()
{
    // The whole file system counts as drive 0, the one number GetDriveCurrent answers.
    return 0;
}

int FileSystem::SetDrive(int)
{
    return 0;
}

std::string FileSystem::GetDriveCurrent(int drive)
{
    return drive == 0 ? GetCurrentDirectoryA() : std::string();
}

int FileSystem::GetDriveStrings(char** out)
{
    if (!out)
        return 0;
    *out = static_cast<char*>(std::malloc(3));
    if (!*out)
        return 0;
    // The literal supplies "/" and two NULs: one ends the string, the other the list. The 2
    // returned leaves out the last NUL, and the caller must release the buffer with free.
    std::memcpy(*out, "/\0", 3);
    return 2;
}

// Free functions

bool FileExists(const char* path)
{
    if (!path) {
        _brassert_("NULL != lpszFileSpec", __FILE__, __LINE__);
        return false;
    }
    return Exists(path);
}

int GenerateAlternateName(std::string& path)
{
    CSplit parts = Split(path);
    // The given name itself is not tried, so even a free "a.txt" becomes "a0.txt". After 100000
    // taken names the path is cleared, unlike in MakeUniqueFileName, which keeps it.
    for (int i = 0; i <= 99999; ++i) {
        std::string candidate = parts.folder + parts.name + std::to_string(i) + parts.ext;
        if (!Exists(candidate)) {
            path = candidate;
            return 1;
        }
    }
    path.clear();
    return 0;
}

bool QueryDirectoryName(std::string& folder, const char* title, HWND owner)
{
    // The query works on a copy, so the caller's folder changes only when the result is true.
    std::string picked = folder;
    if (!ui::GetFolderQuery().QueryFolder(owner, title ? title : "", picked))
        return false;
    std::string native;
    struct stat st {};
    // stat follows links, so a link to a folder is accepted as a folder.
    if (!fsutil::ToNativePath(picked, native) || ::stat(native.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    folder = picked;
    return true;
}
