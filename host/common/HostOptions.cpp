/*
 * Answers the document's options from two layers: the values set in this run, held in m_Set, and
 * the settings file as m_Ini read it at construction. The getters ask m_Set first and turn to
 * m_Ini, with a default, only when it holds no value of the type they want. Setting a value
 * touches memory alone. Writing goes through UpdateSettings, which loads the file afresh, lets a
 * callback change it and saves it, so m_Ini does not see what a Save wrote. That is why m_Set
 * keeps its values afterwards: later reads depend on them.
 */
#include "host/common/HostOptions.h"

#include "corestore/document/QBX.h"
#include "plaintools/ProgramFolders.h"
#include "platform/xdg/xdgdirs.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

namespace qbxhost {

std::string GetDefaultDataFile()
{
    return GetProgramSettingsDirectory() + "Quillbox.wd3";
}

namespace {

std::string SettingsPath()
{
    return GetAssertFileDirectory() + GetIniFileName();
}

// The settings file as it is now: other parts of the program, and other
// runs, write it too.
bool UpdateSettings(const std::function<void(CIniFile&)>& write)
{
    const std::string path = SettingsPath();
    // True makes this object the writer: the same Serialize and ReadWriteINI calls that read
    // through a CIniFile made with false store through this one. Loading comes before the
    // callback, so that keys it does not touch are saved again as they were.
    CIniFile ini(path, true);
    ini.Load(path);
    write(ini);
    // A first run has no settings folder yet.
    return xdg::MakeFolders(xdg::GetSettingsFolder()) && ini.Save();
}

}  // namespace

bool StoreSetting(const char* group, const char* key, long value)
{
    return UpdateSettings([&](CIniFile& ini) {
        ini.SetSection(group);
        // The last argument is the default, chosen to differ from the value so that the key is
        // really written: 0 goes against 1, 7 against 0.
        ini.Serialize(key, value, value == 0 ? 1L : 0L);
    });
}

CHostOptions::CHostOptions(int pixelsPerInch) : m_Ini(SettingsPath(), false)
{
    m_Ini.Load(SettingsPath());
    // Defaults come first, so that the settings read next are laid over a complete set of options.
    m_Calendar.SetDefaults(pixelsPerInch);
    m_Calendar.Serialize(m_Ini);
}

bool CHostOptions::Save()
{
    CFolderMgr* folders = std::exchange(m_pFolders, nullptr);
    const bool saved = UpdateSettings([this, folders](CIniFile& ini) {
        // A value differing from the default is what the settings file
        // keeps: each is stored against a default it cannot equal.
        for (const auto& [name, value] : m_Set) {
            // The key of m_Set is the pair of group and key, so the section is chosen anew for
            // each value.
            ini.SetSection(name.first);
            const char* key = name.second.c_str();
            std::visit(
                [&ini, key](auto stored) {
                    using T = decltype(stored);
                    // The type held in the variant picks the branch at compile time. A bool false
                    // is stored against true, a long 0 against 1 and a long 5 against 0.
                    if constexpr (std::is_same_v<T, bool>)
                        ini.Serialize(key, stored, !stored);
                    else if constexpr (std::is_same_v<T, std::string>)
                        ini.Serialize(key, stored, stored + "\x01");
                    else if constexpr (std::is_same_v<T, LOGFONTA>)
                        ini.Serialize(key, stored, stored);
                    else if constexpr (std::is_same_v<T, COLORREF>) {
                        // Widened to unsigned long for Serialize; black, which is 0, is stored
                        // against 1.
                        unsigned long color = stored;
                        ini.Serialize(key, color, color == 0 ? 1UL : 0UL);
                    } else
                        ini.Serialize(key, stored, stored == 0 ? T(1) : T(0));
                },
                value);
        }
        if (folders)
            folders->ReadWriteINI(ini);
    });
    if (saved)
        m_bUnsaved = false;
    return saved;
}

void CHostOptions::Set(const char* group, const char* key, Value value)
{
    if (!group || !key)
        return;
    // A later value for the same key replaces the earlier one, whatever its type was.
    m_Set[{group, key}] = std::move(value);
    m_bUnsaved = true;
    // Called last, when the value and the flag are both in place, so the callback may read the
    // option back or call Save at once.
    if (m_Changed)
        m_Changed();
}

const CHostOptions::Value* CHostOptions::FindSet(const char* group, const char* key) const
{
    if (!group || !key)
        return nullptr;
    // The pointer leads into the map: a later Set of the same key changes what it points to.
    const auto found = m_Set.find({group, key});
    return found == m_Set.end() ? nullptr : &found->second;
}

bool CHostOptions::SaveCalendarOptions()
{
    return UpdateSettings([this](CIniFile& ini) { m_Calendar.Serialize(ini); });
}

void CHostOptions::ReadFolders(CFolderMgr& folders) const
{
    // A fresh object rather than m_Ini, which still holds the file as it was at construction.
    CIniFile ini(SettingsPath(), false);
    ini.Load(SettingsPath());
    folders.ReadWriteINI(ini);
}

namespace {

// Flags that are on until the settings say otherwise. A note without a
// caption is shown by its first words: without them the Selector would show
// an empty row for every pasted or new note.
bool DefaultFlag(std::string_view group, std::string_view key)
{
    static constexpr std::pair<std::string_view, std::string_view> kOn[] = {
        {"SelectorGroup", "SelectorLiteralCaptions"},
        {"SelectorGroup", "SelectorSkipNonAlpha"},
    };
    // The comparison is by content, since string_view is used, and exact in case.
    for (const auto& [onGroup, onKey] : kOn)
        if (group == onGroup && key == onKey)
            return true;
    return false;
}

}  // namespace

bool CHostOptions::GetFlag(const char* group, const char* key) const
{
    // A value set under this key with another type, such as a number from SetInt, is passed over
    // and the file is asked instead.
    if (const Value* set = FindSet(group, key); set && std::holds_alternative<bool>(*set))
        return std::get<bool>(*set);
    const bool fallback = group && key && DefaultFlag(group, key);
    bool value = fallback;
    m_Ini.SetSection(group);
    m_Ini.Serialize(key, value, fallback);
    return value;
}

long CHostOptions::GetNumber(const char* group, const char* key) const
{
    if (const Value* set = FindSet(group, key)) {
        if (std::holds_alternative<long>(*set))
            return std::get<long>(*set);
        // Colours share this getter with plain numbers, so one given to SetColor can be read back
        // here before any Save.
        if (std::holds_alternative<COLORREF>(*set))
            return static_cast<long>(std::get<COLORREF>(*set));
    }
    long value = 0;
    m_Ini.SetSection(group);
    m_Ini.Serialize(key, value, 0L);
    return value;
}

bool CHostOptions::GetText(const char* group, const char* key, std::string& out) const
{
    const Value* set = FindSet(group, key);
    if (set && std::holds_alternative<std::string>(*set)) {
        // An empty text set in this run still hides the one in the file: out becomes empty, and
        // the answer is false unless the key is the attachments folder handled below.
        out = std::get<std::string>(*set);
        if (!out.empty())
            return true;
    } else if (m_Ini.SetSection(group); m_Ini.IsKeyExists(key)) {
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

// Each setter fixes the type the variant holds, and the getters look for that same type, so a key
// should be set and read as one kind of value.
void CHostOptions::SetBool(const char* group, const char* key, bool value) { Set(group, key, value); }
void CHostOptions::SetInt(const char* group, const char* key, long value) { Set(group, key, value); }
void CHostOptions::SetString(const char* group, const char* key, const std::string& value) { Set(group, key, value); }
void CHostOptions::SetDouble(const char* group, const char* key, double value) { Set(group, key, value); }
void CHostOptions::SetFont(const char* group, const char* key, const LOGFONTA& value) { Set(group, key, value); }
void CHostOptions::SetColor(const char* group, const char* key, COLORREF value) { Set(group, key, value); }

bool CHostOptions::GetFont(const char* group, const char* key, LOGFONTA& out) const
{
    if (!group || !key || std::strcmp(group, "Font") != 0)
        return false;
    out = GetFontOption(key, std::strcmp(key, "SummaryFont0") == 0 ? 12 : 10);
    return true;
}

bool CHostOptions::GetSelectorFont(LOGFONTA& out) const
{
    // Presence is tested first because GetFontOption answers with a default when nothing is
    // stored, which would hide that the settings name no font.
    if (!FindSet("Font", "SelectorFont")) {
        m_Ini.SetSection("Font");
        if (!m_Ini.IsKeyExists("SelectorFont"))
            return false;
    }
    out = GetFontOption("SelectorFont", 9);
    return true;
}

LOGFONTA CHostOptions::GetFontOption(const char* key, int points) const
{
    LOGFONTA def{};
    // Points become pixels at 96 per inch, with 36 added to round to the nearest before dividing
    // by 72: 10 points give 996 / 72, cut to 13, and so -13. A negative lfHeight means the
    // character height rather than the cell height.
    def.lfHeight = -(points * 96 + 36) / 72;
    def.lfWeight = 400;
    std::snprintf(def.lfFaceName, sizeof def.lfFaceName, "%s", "Arial");
    if (const Value* set = FindSet("Font", key); set && std::holds_alternative<LOGFONTA>(*set))
        return std::get<LOGFONTA>(*set);
    LOGFONTA font = def;
    m_Ini.SetSection("Font");
    m_Ini.Serialize(key, font, def);
    return font;
}

}  // namespace qbxhost
