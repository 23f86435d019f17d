/*
 * Builds the filter texts of file dialogs and maps a chosen entry or a path back to a file type.
 * The Fill methods append entries to the list, GetAllFilter joins them in that order, and
 * GetFileType counts in the same order, so the list must stay unchanged between the two calls.
 * ftFromExtension works without the list.
 */
#include "corestore/kinds/FileFilter.h"

#include "corestore/datafile/ConvertWD.h"
#include "corestore/Raise_p.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

constexpr char kSource[] = "FileFilter";

std::string Lower(std::string text)
{
    // Changes ASCII letters only, whatever the locale; other bytes pass through.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// Each text is a label, a bar, the patterns and a closing bar, so texts can be joined without a
// separator. Types without a text, such as ftWord, give null.
const char* FilterText(EFileType type)
{
    switch (type) {
    case ftText: return "General Text (*.txt)|*.txt|";
    case ftDataFile: return "Quillbox Data Files (*.wd3)|*.wd3|";
    case ftDBF: return "Database (*.dbf)|*.dbf|";
    case ftCSV: return "Comma Delimited (*.txt;*.csv)|*.txt;*.csv|";
    case ftNoteDelimited: return "Note Delimited Text (*.txt)|*.txt|";
    case ftDataFileWD2: return "Quillbox (*.wd2)|*.wd2|";
    case ftDataFileWD: return "Quillbox (*.wd)|*.wd|";
    case ftVandrel: return "Vandrel Files (*.vrl)|*.vrl|";
    case ftRTF: return "Rich Text Format (*.rtf)|*.rtf|";
    case ftHTML: return "HTML Documents (*.htm;*.html)|*.htm;*.html|";
    case ftJPEG: return "Image (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|";
    case ftPNG: return "Image (*.png)|*.png|";
    case ftTabDelimited: return "Tabulation Delimited (*.txt)|*.txt|";
    case ftDelimited: return "Delimited (*.txt;*.csv)|*.txt;*.csv|";
    case ftImage:
        return "Image (*.jpg;*.jpeg;*.jpe;*.png;*.bmp;*.gif;*.wmf)|*.jpg;*.jpeg;*.jpe;*.png;*.bmp;*.gif;*.wmf|";
    case ftEML: return "Email (*.eml)|*.eml|";
    case ftBackup: return "Backup (*.wd3.bak)|*.wd3.bak|";
    case ftAllFiles: return "All files|*.*|";
    default: return nullptr;
    }
}

}  // namespace

bool CaFileFilter::GetFileFilter(std::string& text, EFileType type)
{
    const char* p = FilterText(type);
    if (!p) {
        // The caller's text is left untouched on this path, and AddFilter then appends nothing.
        corestore::Assert("false", kSource, __LINE__);
        return false;
    }
    text = p;
    return true;
}

bool CaFileFilter::GetFileFilter(CFileFilter& filter, EFileType type)
{
    std::string text;
    if (!GetFileFilter(text, type))
        return false;
    filter = CFileFilter(type, text);
    return true;
}

bool CaFileFilter::AddFilter(EFileType type)
{
    CFileFilter filter;
    if (!GetFileFilter(filter, type))
        return false;
    push_back(filter);
    return true;
}

bool CaFileFilter::FillFileFilterForLoad()
{
    for (EFileType type : {ftDataFile, ftDataFileWD2, ftDataFileWD, ftVandrel, ftAllFiles})
        AddFilter(type);
    return true;
}

bool CaFileFilter::FillFileFilterForLocalMail()
{
    AddFilter(ftDataFile);
    return true;
}

void CaFileFilter::AddNoteAndTableFilters(bool bAll, NODETYPE type)
{
    // Shared by import and save, so a format added here appears in both.
    if (bAll || type == NT_NOTE) {
        AddFilter(ftText);
        AddFilter(ftRTF);
    }
    if (bAll || type == NT_DATABASE) {
        for (EFileType t : {ftDBF, ftCSV, ftTabDelimited, ftDelimited})
            AddFilter(t);
    }
}

bool CaFileFilter::FillFileFilterForImport(NODETYPE type)
{
    // NT_UNKNOWN asks for the filters of several kinds at once. The list then has 12 entries, from
    // ftText to ftAllFiles, and GetFileType(7) gives ftImage.
    const bool bAll = type == NT_UNKNOWN;
    AddNoteAndTableFilters(bAll, type);
    if (bAll || type == NT_IMAGE)
        AddFilter(ftImage);
    if (bAll || type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11)
        AddFilter(ftEML);
    if (bAll) {
        for (EFileType t : {ftNoteDelimited, ftDataFileWD2, ftBackup, ftAllFiles})
            AddFilter(t);
    }
    if (type == NT_FILE) {
        AddFilter(ftDataFileWD2);
        AddFilter(ftDataFileWD);
    }
    return true;
}

bool CaFileFilter::FillFileFilterForSave(NODETYPE type)
{
    const bool bAll = type == NT_UNKNOWN;
    if (bAll || type == NT_FILE)
        AddFilter(ftDataFile);
    AddNoteAndTableFilters(bAll, type);
    // JPEG and PNG are separate entries, unlike the single ftImage of the import, so the chosen
    // entry names one format to write.
    if (bAll || type == NT_IMAGE) {
        AddFilter(ftJPEG);
        AddFilter(ftPNG);
    }
    return true;
}

std::string CaFileFilter::GetAllFilter() const
{
    std::string all;
    for (const CFileFilter& filter : *this)
        all += filter.m_csFilter;
    return all;
}

EFileType CaFileFilter::GetFileType(int nIndex) const
{
    // The index starts at 1. After FillFileFilterForLoad on an empty list, 1 gives ftDataFile, 5
    // ftAllFiles, and 0 or 6 ftUnknown. The sign is tested before the cast, which would make a
    // negative index huge.
    if (nIndex < 1 || static_cast<std::size_t>(nIndex) > size())
        return ftUnknown;
    return (*this)[static_cast<std::size_t>(nIndex - 1)].m_eType;
}

EFileType ftFromExtension(const char* pPath, bool bReadSignature)
{
    if (!pPath) {
        corestore::Assert("pPath != NULL", kSource, __LINE__);
        return ftUnknown;
    }
    const std::string path = pPath;
    const std::string lower = Lower(path);
    constexpr char kBackup[] = ".wd3.bak";
    // Comes before the search for the last dot, which would see only ".bak" and find no type. The
    // size test keeps the subtraction from wrapping on paths shorter than 8 characters.
    if (lower.size() >= sizeof(kBackup) - 1 && lower.compare(lower.size() - (sizeof(kBackup) - 1), std::string::npos,
                                                              kBackup) == 0)
        return ftBackup;
    // The whole path is searched: "a.b/c" gives ".b/c", which matches nothing and ends as
    // ftUnknown.
    std::size_t dot = lower.rfind('.');
    if (dot == std::string::npos)
        return ftUnknown;
    const std::string ext = lower.substr(dot);
    // For these two the generation decides, not the extension, so a ".wd2" path can come out as
    // ftDataFile. The path goes in with its own capitals, since file names may be case-sensitive.
    if (ext == ".wd3" || ext == ".wd2") {
        switch (GetWDGeneration(path, bReadSignature)) {
        case WD_GENERATION_CURRENT: return ftDataFile;
        case WD_GENERATION_PREVIOUS: return ftDataFileWD2;
        default: return ftUnknown;
        }
    }
    struct Entry {
        const char* ext;
        EFileType type;
    };
    static constexpr Entry kTable[] = {
        {".wd", ftDataFileWD}, {".vrl", ftVandrel}, {".rtf", ftRTF},    {".dbf", ftDBF},    {".csv", ftCSV},
        {".jpg", ftJPEG},      {".jpeg", ftJPEG},   {".jpe", ftJPEG},   {".png", ftPNG},    {".bmp", ftImage},
        {".gif", ftImage},     {".wmf", ftImage},   {".txt", ftText},   {".doc", ftWord},   {".xls", ftExcel},
        {".html", ftHTML},     {".htm", ftHTML},    {".eml", ftEML},
    };
    // The whole extension must match. ".txt" gives ftText, although the filters for comma, tab and
    // note delimited text use that extension too.
    for (const Entry& entry : kTable) {
        if (ext == entry.ext)
            return entry.type;
    }
    return ftUnknown;
}
