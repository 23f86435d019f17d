// The data files that mail carries: free temporary names for them, the
// previous generation's ".wd2" files converted to the current format and
// written back, an empty file made in the format its path asks for, and an
// e-mail item's child items written into a data file for sending. A path
// counts as a previous-generation file when its extension is "wd2" (any
// letter case). User-interface thread (the functions make and delete items
// of a document). Temporary names lie in the private temporary folder, so
// that no other user can take or foresee them.
#pragma once

#include <string>

class CEmailNode;
class CNode;
class CFileNode;
class CQBX;

// "QbData" + a counter in upper-case hexadecimal (from 0, counted up while
// such a file exists) + ".wd3", or the template's extension when it has
// one ("QbData.wd2" gives ".wd2"), in the private temporary folder. The file
// is not made.
std::string GetTempQbDataFileName(const char* templateName = nullptr);

// A previous-generation file at the path is converted into a temporary
// current-format file and the path set to it (the old file deleted with
// bDeleteOld); the password of the converted file goes to pPasswordOut (the
// given one when there is nothing to convert). True when there was nothing
// to convert or the conversion succeeded; the path stays on failure.
bool ConvertFileToMostRecentVersion(std::string& path, CQBX* pDocument, bool bDeleteOld, const char* password,
                                    std::string* pPasswordOut);

// Saves the data-file item at the path: the previous generation's format for
// a ".wd2" path (the item's file is closed afterwards), else the current one.
bool SaveFileAsCompatible(CFileNode* pFile, const std::string& path);

// An empty data file (shared or not) at the path, in the format it asks for.
bool CreateEmptyFileCompatible(CQBX* pDocument, const std::string& path, bool bShared);

// Writes copies of the e-mail item's children, but its "To" list and its
// attachment items, into a temporary data file (last child first) and sets
// resultPath to it. The format follows "SendInVersion" of the group "Email"
// (9 the previous generation's, with the password when one is given; 10 the
// current format's first version; else the current one); mail to the
// support address is always current. True without a file when the item has
// no children; false when nothing was left to write or the save failed.
// The copies hold no delivery's password or pass phrases (WithholdSecrets).
bool CreateItemsDataFile(CQBX* pDocument, CEmailNode* pEmail, std::string& resultPath, const char* password);

// Clears the passwords and pass phrases of every delivery in the subtree, the
// root too: for copies that leave this program.
void WithholdSecrets(CNode& subtree);
