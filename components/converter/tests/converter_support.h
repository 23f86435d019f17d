// Helpers of the converter's tests: the fixture builder (fixtures/oldqb.py,
// run with Debian's python3), an options double that records every value
// set with its type, and an import of an old file into a new data file
// through the converter, with the resulting tree as text lines. Main thread.
#pragma once

#include "components/converter/LegacyImport.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBXOptions.h"
#include "platform/mfcfile/afxarchive.h"
#include "platform/mfcfile/afxfile.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace old_qb {
class CFileData;
}

namespace convtest {

// Runs the builder with the arguments; its standard output. A failed run
// fails the test.
std::string RunBuilder(const std::vector<std::string>& args);
// Writes a recipe (JSON) into a file of its own; the file's path.
std::string WriteRecipeFile(const std::string& recipeJson);
// Writes the recipe (JSON) to a file and builds the old file from it.
void BuildOldFile(const std::string& recipeJson, const std::string& path);
// The root of a recipe (JSON): nested topics and notes with captions beyond
// ASCII, or the root alone below 45, where no record holds children.
std::string NestedTreeJson(int version);
// A recipe (JSON) of an old file at the version whose root "R" holds the
// children (JSON, comma-separated).
std::string RootRecipe(int version, const std::string& children);
// Everything the memory file holds.
std::string BytesOf(CMemFile& file);
// The bytes the function writes into an archive at the version (the
// converter's parameters must be published).
std::string WriteRecord(const std::function<void(CArchive&)>& write, int version);
// The function reads the bytes from an archive of the version.
void ReadRecord(const std::function<void(CArchive&)>& read, std::string bytes, int version);
// The bytes as lower-case hex digits.
std::string Hex(const std::string& bytes);
// The builder's lines for the tree of an old file the program wrote.
std::string TreeOfOldFile(const std::string& path, const std::string& password = {});
// A recipe's tree in the same lines (the builder computes them).
std::string TreeOfRecipe(const std::string& recipeJson);
// "name|address" lines of Python's email.utils.getaddresses over the
// header text; a failed run fails the test.
std::string GetAddresses(const std::string& header);
// The text unrtf --text shows of the RTF (written into the folder), its
// lines joined by LF; a failed run fails the test.
std::string UnrtfText(const std::string& rtf, const std::string& folder);
// The three keys (hex, blank-separated) the builder makes from the bytes.
std::string BuilderKeys(const std::string& passwordBytes);

// Every value set, in order, as (group/key, type:value); getters answer the
// last value set of a key, or what the test put in.
class CRecordingOptions : public CQBXOptions {
public:
    struct Set {
        std::string key;     // "Group/Key"
        std::string type;    // bool, int, string, double, font, color
        std::string value;   // as text (a font: "face:height")
    };

    bool GetFlag(const char* group, const char* key) const override;
    long GetNumber(const char* group, const char* key) const override;
    bool GetText(const char* group, const char* key, std::string& out) const override;
    std::string GetCommandText(UINT) const override { return {}; }
    void GetDefaultNoteFont(LOGFONTA& out) const override { out = m_TextFont; }
    LOGFONTA GetTextFont() const override { return m_TextFont; }
    LOGFONTA GetFormFont() const override { return m_FormFont; }
    void SetBool(const char* group, const char* key, bool value) override;
    void SetInt(const char* group, const char* key, long value) override;
    void SetString(const char* group, const char* key, const std::string& value) override;
    void SetDouble(const char* group, const char* key, double value) override;
    void SetFont(const char* group, const char* key, const LOGFONTA& value) override;
    void SetColor(const char* group, const char* key, COLORREF value) override;

    void PutText(const char* group, const char* key, const std::string& value) { m_Texts[Key(group, key)] = value; }
    const std::vector<Set>& GetSets() const { return m_Sets; }
    // The last set of the key; null when none.
    const Set* Last(const std::string& key) const;
    // Every set of the key, in order.
    std::vector<Set> All(const std::string& key) const;

    LOGFONTA m_TextFont{};
    LOGFONTA m_FormFont{};

private:
    static std::string Key(const char* group, const char* key) { return std::string(group) + "/" + key; }
    void Record(const char* group, const char* key, const char* type, std::string value);

    std::vector<Set> m_Sets;
    std::map<std::string, std::string> m_Texts;
};

// A new data file at newPath (created), and the old file imported into it.
class CImport {
public:
    CImport();
    ~CImport();
    // Creates the new file, points its root at the old file and imports;
    // the result of Load. The new file is saved after a successful import.
    HRESULT Run(const std::string& oldPath, const std::string& newPath, const char* password = nullptr);
    // Builds folder/old.wd2 from the recipe (JSON) and runs the import into
    // folder/new.wd3.
    HRESULT RunRecipe(const std::string& recipeJson, const std::string& folder, const char* password = nullptr);
    // Writes the imported file back in the old format at the path.
    HRESULT WriteOld(const std::string& path);

    CDataFileDocument& File() { return *m_pFile; }
    CLegacyImport& Converter() { return *m_pConverter; }
    CRecordingOptions& Options() { return m_Options; }
    // The document's tree below the root, as the builder's lines.
    std::string Tree() const;
    std::string ErrorMessage() const;

private:
    CRecordingOptions m_Options;
    std::unique_ptr<CDataFileDocument> m_pFile;
    std::unique_ptr<CLegacyImport> m_pConverter;
};

// Reads the old file at path into root (made the conversion's old root) and
// closes the file; the result of LoadByKind.
LONG LoadOldFile(old_qb::CFileData& root, const std::string& path);

// The tree of a document's item as the builder's lines.
std::string TreeOfItem(const CElement& item, int depth = 0);
// The converter log's text written since the offset (the log flushed first).
std::string LogSince(std::uint64_t offset);
std::uint64_t LogSize();

}  // namespace convtest
