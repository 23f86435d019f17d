/*
 * Keeps a list of files to delete at the next start in the registry store, clears attachment
 * folders, moves a converter's leftovers out of the current folder and reports failed file
 * operations. DeleteFileOnNextStartIfExists just appends a path; whether the file exists and where
 * it lies is checked when DeleteFilesOnStart reads the list back. Both hold the store's lock while
 * they work on the list. Paths may come in Windows or POSIX spelling and are turned into native
 * ones before fsutil gets them.
 */
#include "plaintools/FileHelpers.h"

#include "plaintools/FileSystem.h"
#include "plaintools/FileSystem_p.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/RegistryUtils.h"
#include "plaintools/RegistryUtils_p.h"
#include "plaintools/StringUtils.h"

#include "plaintools/ProgramInfo.h"
#include "platform/fsutil/filetree.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/registry/registry.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/comerror.h"
#include "platform/xdg/xdgdirs.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr char kFilesToDelete[] = "FilesToDeleteOnStart";
// "%1" takes the file name here, while the sentences written out in FileError use "%s"; each form
// has its own replacement there.
constexpr char kBadPathText[] = "%1\nThe path of this file is not valid.";
constexpr char kDiskFullText[] = "%1\nThe disk is full.";

// The getter of the private temporary folder can throw; the other three folders still count then.
std::vector<std::string> ProgramFolders()
{
    std::vector<std::string> folders = {xdg::GetSettingsFolder(), xdg::GetDataFolder(), GetProgramSettingsDirectory()};
    try {
        folders.push_back(xdg::GetPrivateTempFolder());
    } catch (const std::exception&) {
    }
    return folders;
}

// A path that someone else's edit of the store put there must not make the
// program delete a user's file.
bool IsInProgramFolders(const std::string& native)
{
    for (const std::string& folder : ProgramFolders())
        if (fsutil::IsInsideFolder(native, folder))
            return true;
    return false;
}

// When the copy succeeds but the original cannot be removed, the result is false and both files
// exist.
bool MoveFile(const std::string& from, const std::string& to)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    const int error = fs.Rename(from, to);
    if (error != EXDEV)
        return error == 0;
    // Onto another disk: a copy, whole or none, then the original goes.
    return fsutil::CopyToNewFile(from, to) == 0 && fs.Remove(from) == 0;
}

}  // namespace

void DeleteFileOnNextStartIfExists(const std::string& path)
{
    std::string key = GetQBKey();
    // Held from the read to the write, so that a path added by another process in between is not
    // overwritten.
    registry::CStoreLock lock;
    std::string list;
    if (IsInRegistry(key.c_str(), kFilesToDelete, nullptr))
        ReadWholeTextFromRegistry(key, kFilesToDelete, list);
    // "A" followed by "B" is stored as "A\rB"; a list that already ends in CR gets no second one.
    if (!list.empty() && list.back() != '\r')
        list += '\r';
    list += path;
    bool bWriteOk = WriteToRegistry(key, kFilesToDelete, list);
    QBX_ASSERT(bWriteOk);
}

void DeleteFilesOnStart()
{
    std::string key = GetQBKey();
    if (!IsInRegistry(key.c_str(), kFilesToDelete, nullptr))
        return;
    registry::CStoreLock lock;
    std::string list;
    if (!ReadWholeTextFromRegistry(key, kFilesToDelete, list) || list.empty())
        return;
    size_t start = 0;
    // For "A\rB" the pieces run from 0 to 1 and from 2 to 3; start then becomes 4, past the size
    // of 3, which ends the loop.
    while (start <= list.size()) {
        size_t end = list.find('\r', start);
        if (end == std::string::npos)
            end = list.size();
        std::string path = list.substr(start, end - start);
        start = end + 1;
        if (path.empty() || !FileSystem::FileExists(path.c_str()))
            continue;
        std::string native;
        if (!fsutil::ToNativePath(path, native) || !IsInProgramFolders(native)) {
            _brtrace_("Not deleted at start, it lies outside the program's folders: %s\n", path.c_str());
            continue;
        }
        FileSystem::RemoveFile(path.c_str());
    }
    // The lock is still held, so no path can be appended between reading the list and removing it.
    DeleteFromRegistry(key.c_str(), kFilesToDelete);
}

// A path that has no native form, such as one with a drive letter, is passed over silently, and a
// failed removal is not reported either.
void DeleteAttachmentFiles(const std::string& folder)
{
    if (folder.empty()) {
        _brassert_("!csTargetPath.IsEmpty()", __FILE__, __LINE__);
        return;
    }
    std::string native;
    if (!fsutil::ToNativePath(folder, native))
        return;
    fsutil::RemoveTree(native);
}

void DeleteHTSTempFiles(const std::string& targetFolder)
{
    if (targetFolder.empty()) {
        _brassert_("!csTargetPath.IsEmpty()", __FILE__, __LINE__);
        return;
    }
    std::string target = targetFolder;
    if (!FileSystem::FileExists(target.c_str())) {
        bool bTargetPathRes = FileSystem::MakePath(target.c_str()) == 0;
        if (!bTargetPathRes) {
            _brassert_("bTargetPathRes", __FILE__, __LINE__);
            return;
        }
    }
    // The file names are appended straight to the target, so it has to end in a separator.
    FileSystem::EnsureBackslash(target);
    std::string current = FileSystem::GetCurrentDirectoryA();
    if (current.empty()) {
        _brassert_("!csPath.IsEmpty()", __FILE__, __LINE__);
        return;
    }
    bool moved = true;
    for (const char* mask : {"HTS*.tmp", "HTS_tmp*.*"}) {
        // The iterator lists the folder once, when it is built, so moving files away does not
        // disturb the loop. "HTS_tmp1.tmp" fits both masks, but once the first pass has moved it
        // the second listing no longer holds it.
        for (FileSystem::CFileItr it(current.c_str(), mask); it.IsValid(); it.Next()) {
            if (it.IsDirectory())
                continue;
            std::string from = it.FullPath();
            std::string to = target + it.Current();
            std::string fromNative, toNative;
            // MakeUniqueFileName can change the name, so it has to run before the conversion;
            // otherwise the move would aim at the name already taken.
            if (!FileSystem::MakeUniqueFileName(to) || !fsutil::ToNativePath(from, fromNative) ||
                !fsutil::ToNativePath(to, toNative) || !MoveFile(fromNative, toNative))
                moved = false;
        }
    }
    if (!moved)
        _brassert_("(0 == nResult) || (2 == nResult) || (nResult == DE_INVALIDFILES)", __FILE__, __LINE__);
}

void FileError(const char* prefix, const char* fileName, HRESULT code)
{
    if (!fileName) {
        _brassert_("pFileName != NULL", __FILE__, __LINE__);
        return;
    }
    if (code >= 0)
        return;
    std::string message = prefix ? prefix : "";
    const char* resource = nullptr;
    // The code 0x80070070 has the low bits 0x70, which is 112, and so picks the disk-full text.
    switch (HRESULT_CODE(code)) {
    case 2:
    case 3: resource = kBadPathText; break;
    case 4: message += "%s\nToo many files are open.\nClose other files to use this file."; break;
    case 5:
    case 32: message += "%s\nUnable to access file. It may be read-only or opened by someone else."; break;
    case 8: message += "%s\nThere is insufficient memory available.\nClose other files to use this file."; break;
    case 112: resource = kDiskFullText; break;
    default: message += "%s\nFailed to read or write the file."; break;
    }
    message = SubStringReplace(message, "%s", fileName);
    if (resource) {
        message = resource;
        message = SubStringReplace(message, "%1", fileName);
    }
    // "0x", eight digits and the NUL need 11 of these 16 bytes.
    char codeText[16];
    std::snprintf(codeText, sizeof codeText, "%#x", static_cast<unsigned>(code));
    std::string shown = message + "\n";
    IErrorInfo* info = nullptr;
    if (::GetErrorInfo(0, &info) == S_OK) {
        const std::string description = _com_error(code, info).Description();
        if (!description.empty())
            shown += description + "\n";
    }
    shown += std::string("Error code: ") + codeText;
    ui::GetPrompt().MessageBox(nullptr, shown, GetProgramCaption(), MB_OK);
}
