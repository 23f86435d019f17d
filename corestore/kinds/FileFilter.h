// The kinds of files the program opens, imports, exports and saves
// (EFileType), each with the filter text of a file dialog; CFileFilter is one
// kind with its text, CaFileFilter the list of kinds one dialog offers, built
// for a purpose and an item kind, and ftFromExtension the kind of the file a
// path names. A filter text is pairs of a shown name and a pattern list, each
// part ended by "|". Any thread; a list is used by one thread at a time.
#pragma once

#include "corestore/tree/NodeType.h"

#include <string>
#include <vector>

enum EFileType : int {
    ftUnknown = -2,       // no known kind
    ftNone = -1,          // an unset CFileFilter
    ftText = 0,
    ftDataFile = 1,       // a data file of the current format
    ftDBF = 2,
    ftCSV = 3,
    ftNoteDelimited = 4,
    ftDataFileWD2 = 5,    // the previous format
    ftDataFileWD = 6,     // the format before that
    ftVandrel = 7,        // files of an older note program
    ftRTF = 8,
    ftHTML = 9,
    ftJPEG = 10,
    ftPNG = 11,
    ftTabDelimited = 12,
    ftDelimited = 13,
    ftImage = 14,
    ftWord = 15,          // no filter text
    ftExcel = 16,         // no filter text
    ftEML = 17,
    ftBackup = 18,
    ftAllFiles = 19,
};

class CFileFilter {
public:
    CFileFilter() = default;
    CFileFilter(EFileType type, std::string text) : m_eType(type), m_csFilter(std::move(text)) {}

    EFileType m_eType = ftNone;
    std::string m_csFilter;
};

class CaFileFilter : public std::vector<CFileFilter> {
public:
    virtual ~CaFileFilter() = default;

    // The kind's filter text; false (asserted "false", text untouched) for a
    // kind without one (Word, Excel and every value not listed).
    static bool GetFileFilter(std::string& text, EFileType type);
    static bool GetFileFilter(CFileFilter& filter, EFileType type);

    // Appends the kind with its text; false, nothing appended, when it has
    // no text.
    bool AddFilter(EFileType type);
    // The lists of the dialogs, each appending in its order; true.
    bool FillFileFilterForLoad();
    bool FillFileFilterForLocalMail();
    // For an item kind, NT_UNKNOWN (0) for all kinds.
    bool FillFileFilterForImport(NODETYPE type);
    bool FillFileFilterForSave(NODETYPE type);
    // The texts joined in list order.
    std::string GetAllFilter() const;
    // The kind at a 1-based filter index; ftUnknown outside the list.
    EFileType GetFileType(int nIndex) const;

private:
    // Text and RTF for notes, the table formats for databases.
    void AddNoteAndTableFilters(bool bAll, NODETYPE type);
};

// The kind of the file the path names: ".wd3.bak" gives ftBackup; the
// extension (from the last ".", lower-cased) decides the rest, ".wd3" and
// ".wd2" by the data file's generation (GetWDGeneration with bReadSignature).
// Asserts "pPath != NULL" and gives ftUnknown for a null path.
EFileType ftFromExtension(const char* pPath, bool bReadSignature);
