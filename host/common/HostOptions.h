// What both faces of the host share: the document's options read from the
// settings file "Quillbox.ini", and the data file used when none is named.
#pragma once

#include "corestore/document/QBXOptions.h"
#include "profilestore/IniFile.h"

#include <string>

namespace qbxhost {

// The data file of the data folder that the faces use when none is given.
std::string GetDefaultDataFile();

// The document's options, read from the settings file.
class CHostOptions : public CQBXOptions {
public:
    CHostOptions();
    bool GetFlag(const char* group, const char* key) const override;
    long GetNumber(const char* group, const char* key) const override;
    bool GetText(const char* group, const char* key, std::string& out) const override;
    std::string GetCommandText(UINT) const override { return {}; }
    void GetDefaultNoteFont(LOGFONTA&) const override {}

private:
    mutable CIniFile m_Ini;
};

}  // namespace qbxhost
