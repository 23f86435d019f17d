#include "corestore/kinds/DataBaseText.h"

#include "corestore/Raise_p.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/ExportDBF.h"

#include <cstdio>

namespace {

constexpr const char* kSource = "DataBaseNode";

std::string Quoted(const std::string& text, char cSeparator)
{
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
    const std::vector<CDBField*> fields = GetFields(dataBase);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            text.push_back(cSeparator);
        text += Quoted(fields[i]->GetCaption(), cSeparator);
    }
    const int nRecords = GetRecordCount(dataBase);
    for (int row = 0; row < nRecords; ++row) {
        text += "\r\n";
        for (std::size_t i = 0; i < fields.size(); ++i) {
            if (i > 0)
                text.push_back(cSeparator);
            std::string value;
            fields[i]->GetDBValue(row).GetValue(value);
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
    std::FILE* pFile = std::fopen(path.c_str(), "wb");
    corestore::RaiseUnless(pFile != nullptr, "bOpened", ("Cannot create " + path).c_str(), kSource);
    const bool bWritten = std::fwrite(text.data(), 1, text.size(), pFile) == text.size();
    const bool bClosed = std::fclose(pFile) == 0;
    corestore::RaiseUnless(bWritten && bClosed, "bWritten", ("Cannot write " + path).c_str(), kSource);
    return true;
}

}  // namespace forms
