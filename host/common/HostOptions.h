// What both faces of the host share: the document's options read from the
// settings file "Quillbox.ini", and the data file used when none is named.
#pragma once

#include "corestore/document/QBXOptions.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/FolderMgr.h"
#include "profilestore/IniFile.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <variant>

namespace qbxhost {

// The data file of the data folder that the faces use when none is given.
std::string GetDefaultDataFile();

// Writes one number into the settings file as it is now, the rest as it
// stands: what the program keeps for itself rather than the user's choice
// (the time of the last update check). False when the file cannot be
// written.
bool StoreSetting(const char* group, const char* key, long value);

// The document's options, read from the settings file; what is set is read
// back at once and goes into the file when Save is called.
class CHostOptions : public CQBXOptions {
public:
    // The calendar's default task font is sized for a screen of the given
    // resolution (logical pixels per inch); qbx, which has no screen, keeps
    // 96.
    explicit CHostOptions(int pixelsPerInch = 96);
    bool GetFlag(const char* group, const char* key) const override;
    long GetNumber(const char* group, const char* key) const override;
    bool GetText(const char* group, const char* key, std::string& out) const override;
    std::string GetCommandText(UINT) const override { return {}; }
    void GetDefaultNoteFont(LOGFONTA&) const override {}
    LOGFONTA GetTextFont() const override { return GetFontOption("NoteFont", 10); }
    LOGFONTA GetFormFont() const override { return GetFontOption("FormFont", 8); }
    // Only a font the settings name: the Selector's own default is the
    // desktop's font.
    bool GetSelectorFont(LOGFONTA& out) const override;
    // Group "Font" only; "SummaryFont0" defaults to Arial 12 points, the
    // others to Arial 10.
    bool GetFont(const char* group, const char* key, LOGFONTA& out) const override;
    bool GetDividerFont(LOGFONTA& out) const override
    {
        out = GetFontOption("DividerFont", 10);
        return true;
    }

    void SetBool(const char* group, const char* key, bool value) override;
    void SetInt(const char* group, const char* key, long value) override;
    void SetString(const char* group, const char* key, const std::string& value) override;
    void SetDouble(const char* group, const char* key, double value) override;
    void SetFont(const char* group, const char* key, const LOGFONTA& value) override;
    void SetColor(const char* group, const char* key, COLORREF value) override;
    // The section "Calendar" as the settings file held it at construction.
    const CCalendarOptions& GetCalendarOptions() const override { return m_Calendar; }
    // The same object for the calendar windows, which change it in place.
    CCalendarOptions& GetCalendarOptionsToChange() { return m_Calendar; }
    // Writes the calendar options into the section "Calendar" of the
    // settings file, its other sections kept; false when it cannot.
    bool SaveCalendarOptions();
    // The "Folders" sections as the settings file holds them now (another
    // document of this run may have written them since).
    void ReadFolders(CFolderMgr& folders) const override;
    // The folders' definitions go into the settings file at the next Save,
    // which must come while the manager lives.
    void WriteFolders(CFolderMgr& folders)
    {
        m_pFolders = &folders;
        m_bUnsaved = true;
    }
    // Writes what was set, and the folders given, into the settings file as
    // it is now: other writers' keys stay. False when it could not.
    bool Save();
    // Whether something was set or folders given since the last Save.
    bool HasUnsaved() const { return m_bUnsaved; }
    // Called after each change that Save would write.
    void SetChangedCallback(std::function<void()> changed) { m_Changed = std::move(changed); }

private:
    using Value = std::variant<bool, long, std::string, double, LOGFONTA, COLORREF>;
    LOGFONTA GetFontOption(const char* key, int points) const;
    void Set(const char* group, const char* key, Value value);
    // What was set for the key in this run, or null.
    const Value* FindSet(const char* group, const char* key) const;

    mutable CIniFile m_Ini;
    std::map<std::pair<std::string, std::string>, Value> m_Set;
    CFolderMgr* m_pFolders = nullptr;
    bool m_bUnsaved = false;
    std::function<void()> m_Changed;
    CCalendarOptions m_Calendar;
};

}  // namespace qbxhost
