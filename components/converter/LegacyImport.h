// CLegacyImport: the one class through which the rest of the system reaches
// the converter of the previous generation's data: it imports an old data
// file ("wd2", or a note file "wd" of the generation before) into a
// document, exports a data-file item into an old data file, writes one old
// item into an old file, migrates the old settings file, and afterwards
// tells what the last conversion left behind (the items that failed, the
// error text, the nested data files). A converter owns one set of
// conversion parameters and publishes them for the calling thread while it
// lives (converters nest like a stack on one thread); every operation
// publishes them again, so a converter made on one thread may be used on
// another, by one thread at a time. CQBXException of the model passes
// through Load and SaveFile to the caller.
#pragma once

#include "components/converter/ConvertMgr.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/logfont.h"

#include <map>
#include <memory>
#include <string>

class CDC;
class CFileNode;
class CQBX;

namespace old_qb {
class CConverterParameters;
class CElementData;
class CFileData;
}  // namespace old_qb

class CLegacyImport {
public:
    CLegacyImport();
    virtual ~CLegacyImport();
    CLegacyImport(const CLegacyImport&) = delete;
    CLegacyImport& operator=(const CLegacyImport&) = delete;

    // Imports the old file named by the document's root item (its
    // older-format path, else its path) into the document; the password may
    // be null or empty (asked when needed, through the prompt seam). The
    // root's data file is saved once before its items are converted. S_OK,
    // E_FAIL when the old file cannot be read (GetErrorMessage tells why),
    // or the failure of the save or of a conversion phase. The root keeps
    // its path.
    HRESULT Load(CQBX& doc, const char* password);
    // Writes the data-file item and its subtree into a new old file at the
    // path (encrypted when the item has a password). Nested data files
    // become old files named in GetEnclosedFilesMap when the flag is set.
    // S_OK or a failure; the target stays as it was on failure.
    HRESULT SaveFile(const CFileNode& node, const std::string& path, bool exportNestedFiles);
    // Writes a copy of one old item (or of the form-like item that holds it)
    // into a new old file at the path. S_OK or E_FAIL; the item is left as
    // it was.
    HRESULT SaveElement(const old_qb::CElementData* pElement, const std::string& path);
    // Migrates the old settings file into the document's options. S_OK;
    // E_FAIL (nothing set) when the file cannot be read or the document has
    // no options.
    HRESULT LoadINI(CQBX& doc, const std::string& path);

    void GetFaults(old_qb::CItemFaultInfoList& out) const;
    void GetErrorMessage(std::string& out) const;
    int GetEnclosedFilesMap(std::map<std::string, std::string>& out) const;
    static std::string GetLogFileFullName();
    // The caller's progress box (borrowed; null removes it).
    void SetProgressInterface(Brelmont::IProgress* pProgress);

    // The width and height of a character cell of the font: the average
    // width and half the line height rounded up, each at least 1.
    static void InitCharSize(CDC* pDC, LOGFONTA& font, int& width, int& height);

protected:
    bool Init(const CQBX& doc);
    void InitCharSizes(const CQBX& doc);
    HRESULT LoadFile(const std::string& path);
    old_qb::CConverterParameters& GetParameters();
    const old_qb::CConverterParameters& GetParameters() const;

private:
    void Publish() const;

    std::unique_ptr<old_qb::CFileData> m_pFileData;
    std::unique_ptr<old_qb::CConverterParameters> m_pConverterParameters;
    old_qb::CConverterParameters* m_pPrevConverterParameters = nullptr;
};
