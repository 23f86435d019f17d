// Paths, folders, drives and files. The text operations keep the Windows
// forms that stored files hold (drive letters, "\\server\share", '\' as well
// as '/' between names) and the POSIX forms alike; where they add a
// separator it is '/' for a POSIX path and '\' otherwise. The operations on
// the file system turn '\' into '/' and report a drive-letter or network path
// as missing. Failure is a result (0, false, -1, an empty text); nothing
// raises. Texts are UTF-8; limits in characters count code points. Any
// thread, except QueryDirectoryName (the user-interface thread).
#pragma once

#include "platform/wintypes/messages.h"

#include <cstddef>
#include <string>
#include <vector>

class FileSystem {
public:
    // Walks the entries of one folder that match a mask ('*' and '?', letters
    // without regard to case; "*.*" matches every name), as the folder held
    // them at First. "." and ".." are never given. Movable, not copyable.
    class CFileItr {
    public:
        CFileItr(const char* folder, const char* mask);
        ~CFileItr();
        CFileItr(CFileItr&& other) noexcept;
        CFileItr& operator=(CFileItr&& other) noexcept;
        CFileItr(const CFileItr&) = delete;
        CFileItr& operator=(const CFileItr&) = delete;

        // Starts the walk again; true when it stands on an entry.
        bool First();
        // Moves to the next entry; false at the end (and when on none).
        bool Next();
        bool IsValid() const { return m_bValid; }
        // The current entry's name, or null when it stands on none; valid
        // until the iterator moves.
        const char* Current() const;
        const char* operator*() const { return Current(); }
        // CreateFilePath (folder, current name).
        std::string FullPath() const;
        // Whether the current entry is a folder (a link to one counts).
        bool IsDirectory() const;

    private:
        void Close();
        bool Advance();

        std::vector<std::string> m_Entries;   // the folder's names at First
        std::size_t m_nNext = 0;              // the next of them to look at
        std::string m_csPattern;      // CreateFilePath (folder, mask)
        std::string m_csFolder;
        std::string m_csMask;
        std::string m_csName;         // the current entry
        bool m_bValid = false;
    };

    // Paths as text.

    // The folder without its trailing separators, one separator, the name.
    static std::string CreateFilePath(const char* folder, const char* name);
    // Appends a separator unless the path ends in one; an empty path is
    // asserted ("!path.IsEmpty()") and stays empty.
    static std::string& EnsureBackslash(std::string& path);
    // Up to and including the last separator; else up to the drive's ":"; else empty.
    static std::string ExtractPath(const std::string& path);
    // The name and extension.
    static std::string ExtractFile(const std::string& path);
    // ExtractFile cut before its last ".".
    static std::string ExtractFileName(const std::string& path);
    // The text after the last "." of the whole path.
    static std::string ExtractExtension(const std::string& path);
    // "C:\" for a drive path, "\\server\share\" for a network path, "/" for
    // an absolute POSIX path; assertions as the class's callers expect them.
    static std::string ExtractDrive(const std::string& path);
    // The path cut before its last "." (if any), then "." and ext.
    static std::string ChangeExtension(const std::string& path, const std::string& ext);
    // The path with its name (without extension) replaced.
    static std::string ChangeFileName(const std::string& path, const std::string& name);
    // The path's name and extension in the folder, "." and ".." resolved.
    static std::string ChangeDir(const std::string& path, const std::string& folder);
    static std::string& RemoveExtension(std::string& path);
    // Puts a path between double quotes (removing the ones inside) unless it
    // is empty or begins with one.
    static std::string& AddQuotes(std::string& path);
    // Removes a leading double quote and a trailing one; 1 when there was a
    // leading one, else 0 and no change.
    static int RemoveQuotes(std::string& path);
    // Whether the path holds a "/" or "\", or starts with a drive ("C:"). A
    // colon elsewhere is a character of a name here ("Meeting 10:30.txt").
    static bool IsFullPath(const std::string& path);
    // Whether the path is the folder or lies below it: lower case, without
    // trailing separators, the folder's name ending at a separator of the path.
    static bool IsPathInFolder(const std::string& path, const std::string& folder);
    // The relative path made absolute against the folder of base.
    static std::string GetAbsolutePath(const std::string& relative, const std::string& base);
    // The path relative to the folder of base, from the root of the same
    // drive, or empty. POSIX paths compare with regard to case.
    static std::string GetRelativePath(const std::string& path, const std::string& base);
    // The number at the end of the name raised by one ("file9" gives
    // "file10"), or "1" appended.
    static std::string IncrementFileName(const std::string& path);
    // dst = src when it has at most maxChars characters; otherwise middle
    // folders become "..." so that dst has fewer than maxChars. 0 (asserting
    // "bCompact") when maxChars is 0.
    static int CompactPath(const std::string& src, std::string& dst, unsigned maxChars);
    // Reads the path at the start of a command line (to a control character
    // or a blank outside double quotes; the quotes dropped), between double
    // quotes when quoted is non-zero; a path of more than 260 characters,
    // quotes included, gives an empty result. Returns where reading stopped.
    static const char* GetPath(const char* text, std::string& out, int quoted);

    // Paths against the file system.

    static bool FileExists(const char* path);
    // The full form of the path ("." and ".." resolved, a relative path
    // against the current folder); returns a pointer into path at its name,
    // or null (path unchanged) when it cannot be made.
    static const char* ExpandPathToFull(std::string& path);
    static int MakeFull(std::string& path);
    // There are no short names here: 1 and no change for a path that exists
    // (0 for a network path), else 0.
    static int MakeShort(std::string& path);
    static int MakeLong(std::string& path);
    static int MakeFullShort(std::string& path);
    // Creates the folder and its missing parents: 0 when it created it, -1
    // otherwise (also when it existed).
    static int MakePath(const char* folder);
    // Removes a folder with its contents: a folder inside the temporary
    // folders outright, any other into the desktop's trash. 1 on success and
    // when there is no such folder; 0 (asserting) for a null path, a path of
    // 3 characters or fewer or one too long for the system.
    static int RemoveFolder(const char* folder);
    static int RemoveCurrentFolder();
    // Deletes a file (not a folder); non-zero on success.
    static int RemoveFile(const char* path);
    // Moves a file or folder into the desktop's trash (links are moved, not
    // followed); non-zero on success.
    static int MoveToTrash(const char* path);
    // Creates a new empty file "QB….tmp" in the private temporary folder and
    // returns its path; empty when it cannot.
    static std::string GetTempFileNameA();
    // When a file or folder of the path exists, changes its name: "Report.doc"
    // becomes "Report 2.doc", "Report 9.doc" "Report A.doc"…; true when the
    // path names nothing that exists (false: no free name up to "~").
    static bool MakeUniqueFileName(std::string& path);
    // The first file of that name in the folders that the variable lists
    // (separated by ':'); empty when none.
    static std::string SearchEnvironment(const char* fileName, const char* variable);
    // There are no network drives here: the path itself.
    static std::string GetUniversalName(const std::string& path);
    // There are no drive letters here: false, error ERROR_BAD_DEVICE.
    static bool ReconnectNetworkDrive(const char* drive, bool interactive, unsigned long& error);

    // Current folder and drives.

    // The current folder with a trailing '/'; empty when it cannot be read.
    static std::string GetCurrentDirectoryA();
    static int SetCurrentDirectoryA(const char* folder);
    // There are no drive letters here: 0, and SetDrive fails.
    static int GetDrive();
    static int SetDrive(int drive);
    // For drive 0 (the current one) the current folder, else empty.
    static std::string GetDriveCurrent(int drive);
    // One root, "/": a buffer from malloc holding "/", a zero and a second
    // zero; returns 2. The caller frees it with free.
    static int GetDriveStrings(char** out);
};

// Whether the path names a file or folder; asserts "NULL != lpszFileSpec"
// for a null path.
bool FileExists(const char* path);

// Tries the name followed by 0, 1, … 99999 ("x.txt" gives "x0.txt"); 1 and
// path changed at the first that does not exist, else 0 and path emptied.
int GenerateAlternateName(std::string& path);

// Asks the user for a folder (the folder query seam), starting at folder;
// true and folder changed when the pick is a folder that exists.
bool QueryDirectoryName(std::string& folder, const char* title, HWND owner);
