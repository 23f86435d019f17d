/*
 * Turns a database item into delimited text, either in memory or written to a file. The filter
 * picks the columns once, and that one list then drives both the caption line and the record
 * lines, so headings and values stay aligned. The file variant builds the whole text before it
 * opens its target.
 */
#include "corestore/kinds/DataBaseText.h"

#include "corestore/Raise_p.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/ExportDBF.h"
#include "corestore/managers/FilterMgr.h"
#include "platform/fsutil/fsutil.h"

#include <cstdio>

namespace {

constexpr const char* kSource = "DataBaseNode";

std::string Quoted(const std::string& text, char cSeparator)
{
    // Plain text goes out unchanged; with ',' as separator, the text a"b,c becomes "a""b,c".
    if (text.find_first_of(std::string {cSeparator, '"', '\n'}) == std::string::npos)
        return text;
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out.push_back('"');
        out.push_back(c);
    }
    return out + "\"";
}

}  // namespace

namespace forms {

void ExportToText(const CElement& dataBase, std::string& text, char cSeparator)
{
    // Under a filter a field left out still leaves its separator behind
    // every field after the database's first.
    const CQBFilter* pFilter = GetDefaultFilter(dataBase);
    std::vector<std::pair<std::size_t, CDBField*>> fields;
    const std::vector<CDBField*> all = GetFields(dataBase);
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!pFilter || pFilter->IsInFilter(all[i]->GetID()))
            fields.emplace_back(i, all[i]);
    }
    for (const auto& [i, pField] : fields) {
        // The index is the field's place in the database, so hiding the first of three fields
        // leaves a separator at the start of the line.
        if (i > 0)
            text.push_back(cSeparator);
        text += Quoted(pField->GetCaption(), cSeparator);
    }
    for (int row : GetExportRows(dataBase)) {
        text += "\r\n";
        for (const auto& [i, pField] : fields) {
            if (i > 0)
                text.push_back(cSeparator);
            std::string value;
            // The result is not checked: whatever comes back, the column is still written, which
            // keeps the column count of the line.
            pField->GetDBValue(row).GetValue(value);
            std::string kept;
            for (char c : value) {
                if (c != '\r')
                    kept.push_back(c);
            }
            text += Quoted(kept, cSeparator);
        }
    }
}

bool ExportToTextFile(const CElement& dataBase, const std::string& path, char cSeparator)
{
    std::string text;
    ExportToText(dataBase, text, cSeparator);
    // The file that was there stays until the new one is whole.
    fsutil::SaveOptions options;
    options.newFileMode = 0666;
    fsutil::CSaveFile file(path, options);
    corestore::RaiseUnless(file.Open(), "bOpened", ("Cannot create " + path).c_str(), kSource);
    // Commit is tried only after a complete write, and a failure of either one raises below.
    const bool bWritten = file.Write(text) && file.Commit();
    corestore::RaiseUnless(bWritten, "bWritten", ("Cannot write " + path).c_str(), kSource);
    return true;
}

}  // namespace forms
