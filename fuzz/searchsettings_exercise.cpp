/*
 * Reads the bytes as settings, writes them out, reads that image and writes it again; the two
 * images must be equal. The input itself is not compared, since reading may drop or correct parts
 * of it. Both rounds use the same two files in a private folder, so each image is held in memory
 * before the next round overwrites them.
 */
#include "fuzz/searchsettings_exercise.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/FolderMgr.h"
#include "corestore/search/Folder.h"
#include "corestore/search/Search.h"
#include "profilestore/IniFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

namespace {

// The settings files go through a folder of this process's own, removed at
// exit (kept in storage that outlives the exit handlers).
const std::string& Folder()
{
    static const std::string* folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "qbx-searchsettings-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern then holds the real path.
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* made = new std::string(pattern);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        });
        return made;
    }();
    return *folder;
}

// A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A settings file loaded from the bytes.
void LoadFrom(CIniFile& ini, const std::string& bytes)
{
    const std::string path = Folder() + "/in.ini";
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before Load opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ini.Load(path);
}

// The file image of the options and folders.
std::string Written(CSearchOptions& options, CFolderMgr& folders)
{
    const std::string path = Folder() + "/out.ini";
    // The file of the round before must not add anything to this image.
    std::filesystem::remove(path);
    CIniFile out(path, true);
    options.ReadWriteINI(out, "Search");
    folders.ReadWriteINI(out);
    // Aborts instead of going on, as two failed saves would give two empty images that compare
    // equal.
    if (!out.Save(path))
        std::abort();
    return ReadBytes(path);
}

// Insertion into the set fails for a name already there, which is how a duplicate is found.
bool FoldersHold(const CFolderMgr& folders)
{
    std::set<std::string> names;
    for (int i = 0; i < folders.GetVisibleFolderCount(); ++i) {
        const CFolder* pFolder = folders.GetFolder(folders.GetVisibleFolderID(i));
        if (!pFolder || !names.insert(pFolder->GetName()).second)
            return false;
    }
    return true;
}

}  // namespace

bool ExerciseSearchSettings(const std::uint8_t* data, std::size_t size)
{
    CIniFile in(Folder() + "/in.ini", false);
    LoadFrom(in, std::string(reinterpret_cast<const char*>(data), size));
    CSearchOptions options;
    options.ReadWriteINI(in, "Search");
    CQBX doc;
    doc.GetFolderMgr().ReadWriteINI(in);
    if (!FoldersHold(doc.GetFolderMgr()))
        return false;
    const std::string image = Written(options, doc.GetFolderMgr());

    CIniFile back(Folder() + "/in.ini", false);
    LoadFrom(back, image);
    CSearchOptions optionsBack;
    optionsBack.ReadWriteINI(back, "Search");
    CQBX docBack;
    docBack.GetFolderMgr().ReadWriteINI(back);
    // The folders are checked first; only then is the second image written over the first one's
    // file, whose contents are already in the string.
    return FoldersHold(docBack.GetFolderMgr()) && Written(optionsBack, docBack.GetFolderMgr()) == image;
}
