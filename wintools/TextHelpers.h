// Texts over device contexts and files: fitting text into a width and
// wrapping it, paths to and from "file:" addresses, whole files as text,
// small text and list operations, the e-mail list columns' names, the
// image-file test, unique temporary names and the copying of a folder's
// files. Texts are UTF-8: measuring goes by whole characters, and counts of
// text are bytes. User-interface thread (the column names are kept without
// a lock).
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/mfcfile/afxcoll.h"
#include "platform/mfcfile/afxfile.h"

#include <string>
#include <vector>

// ---- Fitting and wrapping ----------------------------------------------------------

enum TSpacesConsideration {
    // Breaks at any character.
    AnyCharacter = 0,
    // Prefers a break after a word.
    BetterOnSpaces = 1,
    // Breaks only after a word.
    OnlyOnSpaces = 2,
};

// The length in bytes of the longest leading run of whole characters whose
// tabbed extent on the DC's attribute DC is at most width, under the
// spaces mode; widthOut receives its extent. length -1: up to the zero.
// aveCharWidth below 1: the font's.
int MapWidthToCharPos(CDC* dc, int width, const char* text, int length, const std::vector<int>* tabStops,
                      int* widthOut, TSpacesConsideration spaces, int aveCharWidth);
// Wraps the text in place into lines (ended by carriage returns) that fit
// the width; the number of lines.
int WordWrapString(std::string& text, int width, CDC* dc, const std::vector<int>* tabStops);

// ---- Paths and web addresses ----------------------------------------------------------

std::string Path2Url(const std::string& path);
std::string Url2Path(const std::string& url);
std::string UrlDecode(const std::string& text);
std::string UlrCanonize(const std::string& url);

// ---- Whole files ------------------------------------------------------------------------

// The file's bytes (with decodeUnicode, a UTF-16 file with its byte-order
// mark as UTF-8 text); the file's length, 0 when it cannot be read.
DWORD LoadFileToString(std::string& text, const char* path, bool decodeUnicode);
void WriteStringToAnsiFile(CFile& file, const std::string& text);

// ---- Text and lists -----------------------------------------------------------------------

void AddTabsAtTheBeginningOfLines(std::string& text, int count);
std::string ReplaceTabsWithSpaces(const std::string& text);
// Keeps the first of strings equal ignoring case.
void RemoveDuplicateStrings(CStringList& list);
// Byte order, case-sensitive.
void BubbleSort(CStringList& list, bool ascending);
int GetStringDiskSizeEstimate(const std::string& text);

// The columns of e-mail lists.
enum EMailFieldNameType {
    EMF_Last = 10,
};
// The string resources of the ten column names, by field.
constexpr unsigned kEMailFieldNameIds[EMF_Last] = {614, 611, 616, 608, 607, 612, 615, 613, 684, 685};

std::string GetEMailFieldName(int field);
bool IsEMailFieldNameVisibleByDefault(int field);

bool IsImageFile(const std::string& path);

// ---- Files and folders -----------------------------------------------------------------------

// The name's file part in the temporary folder, changed until no file has
// it. Nothing is created.
void GetUniqueTempFileName(std::string& name);

class MFCFileSystem {
public:
    // The files (not the folders) at the top of the source folder copied
    // into the target folder, which is made when missing; false at the first
    // file that cannot be copied.
    static bool CopyDirectory(const std::string& sourceFolder, const std::string& targetFolder);
};
