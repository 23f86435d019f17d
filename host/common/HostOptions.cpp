#include "host/common/HostOptions.h"

#include "corestore/document/QBX.h"
#include "plaintools/ProgramFolders.h"
#include "platform/xdg/xdgdirs.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace qbxhost {

std::string GetDefaultDataFile()
{
    return GetProgramSettingsDirectory() + "Quillbox.wd3";
}

CHostOptions::CHostOptions(int pixelsPerInch)
    : m_Ini(GetAssertFileDirectory() + GetIniFileName(), false), m_Store(GetAssertFileDirectory() + GetIniFileName(), true)
{
    m_Ini.Load(GetAssertFileDirectory() + GetIniFileName());
    m_Store.Load(GetAssertFileDirectory() + GetIniFileName());
    m_Calendar.SetDefaults(pixelsPerInch);
    m_Calendar.Serialize(m_Ini);
}

bool SaveFoldersToSettings(CFolderMgr& folders)
{
    const std::string path = GetAssertFileDirectory() + GetIniFileName();
    CIniFile ini(path, true);
    ini.Load(path);
    folders.ReadWriteINI(ini);
    // A first run has no settings folder yet.
    return xdg::MakeFolders(xdg::GetSettingsFolder()) && ini.Save();
}

bool CHostOptions::SaveCalendarOptions()
{
    // The file as it is now: other parts of the program write it too.
    const std::string path = GetAssertFileDirectory() + GetIniFileName();
    CIniFile ini(path, true);
    ini.Load(path);
    m_Calendar.Serialize(ini);
    return xdg::MakeFolders(xdg::GetSettingsFolder()) && ini.Save();
}

void CHostOptions::ReadFolders(CFolderMgr& folders) const
{
    folders.ReadWriteINI(m_Ini);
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

// A value differing from the default is what the settings file keeps: each
// is stored against a default it cannot equal.
void CHostOptions::SetBool(const char* group, const char* key, bool value)
{
    Store(group).Serialize(key, value, !value);
}

void CHostOptions::SetInt(const char* group, const char* key, long value)
{
    Store(group).Serialize(key, value, value == 0 ? 1L : 0L);
}

void CHostOptions::SetString(const char* group, const char* key, const std::string& value)
{
    std::string stored = value;
    Store(group).Serialize(key, stored, value + "\x01");
}

void CHostOptions::SetDouble(const char* group, const char* key, double value)
{
    Store(group).Serialize(key, value, value == 0 ? 1.0 : 0.0);
}

void CHostOptions::SetFont(const char* group, const char* key, const LOGFONTA& value)
{
    LOGFONTA stored = value;
    Store(group).Serialize(key, stored, value);
}

void CHostOptions::SetColor(const char* group, const char* key, COLORREF value)
{
    unsigned long stored = value;
    Store(group).Serialize(key, stored, value == 0 ? 1UL : 0UL);
}

bool CHostOptions::GetFont(const char* group, const char* key, LOGFONTA& out) const
{
    if (!group || !key || std::strcmp(group, "Font") != 0)
        return false;
    out = GetFontOption(key, std::strcmp(key, "SummaryFont0") == 0 ? 12 : 10);
    return true;
}

LOGFONTA CHostOptions::GetFontOption(const char* key, int points) const
{
    LOGFONTA def{};
    def.lfHeight = -(points * 96 + 36) / 72;
    def.lfWeight = 400;
    std::snprintf(def.lfFaceName, sizeof def.lfFaceName, "%s", "Arial");
    LOGFONTA font = def;
    m_Ini.SetSection("Font");
    m_Ini.Serialize(key, font, def);
    return font;
}

}  // namespace qbxhost
