#include "host/common/HostOptions.h"

#include "corestore/document/QBX.h"
#include "plaintools/ProgramFolders.h"

#include <string_view>

namespace qbxhost {

std::string GetDefaultDataFile()
{
    return GetProgramSettingsDirectory() + "Quillbox.wd3";
}

CHostOptions::CHostOptions() : m_Ini(GetAssertFileDirectory() + GetIniFileName(), false)
{
    m_Ini.Load(GetAssertFileDirectory() + GetIniFileName());
}

bool CHostOptions::GetFlag(const char* group, const char* key) const
{
    bool value = false;
    m_Ini.SetSection(group);
    m_Ini.Serialize(key, value, false);
    return value;
}

long CHostOptions::GetNumber(const char* group, const char* key) const
{
    long value = 0;
    m_Ini.SetSection(group);
    m_Ini.Serialize(key, value, 0L);
    return value;
}

bool CHostOptions::GetText(const char* group, const char* key, std::string& out) const
{
    m_Ini.SetSection(group);
    if (m_Ini.IsKeyExists(key)) {
        m_Ini.Serialize(key, out, std::string());
        if (!out.empty())
            return true;
    }
    // The folder for the embedded files of open items must never be
    // empty: without a setting it is the program's own.
    if (std::string_view(group) == "SavingGroup" && std::string_view(key) == "SavingTempAttachmentsLocation") {
        out = CQBX::GetDefaultTempAttachmentsFolder();
        return true;
    }
    return false;
}

}  // namespace qbxhost
