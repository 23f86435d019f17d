// What both faces of the host share: the document's options read from the
// settings file "Quillbox.ini", and the data file used when none is named.
#pragma once

#include "corestore/document/QBXOptions.h"
#include "corestore/managers/CalendarOptions.h"
#include "corestore/managers/FolderMgr.h"
#include "profilestore/IniFile.h"

#include <string>

namespace qbxhost {

// The data file of the data folder that the faces use when none is given.
std::string GetDefaultDataFile();

// Writes the folders' definitions into the settings file as it is now, its
// other sections kept; false when it cannot be written.
bool SaveFoldersToSettings(CFolderMgr& folders);

// The document's options, read from the settings file; what is set goes
// into the file when Save is called.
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
    bool GetSelectorFont(LOGFONTA& out) const override
    {
        out = GetFontOption("SelectorFont", 9);
        return true;
    }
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
    // The "Folders" sections as the settings file held them at construction.
    void ReadFolders(CFolderMgr& folders) const override;
    // The folders' definitions go into the settings file at the next Save.
    void WriteFolders(CFolderMgr& folders) { folders.ReadWriteINI(m_Store); }
    // Writes what was set into the settings file; false when it could not.
    bool Save() { return m_Store.Save(); }

private:
    LOGFONTA GetFontOption(const char* key, int points) const;
    CIniFile& Store(const char* group)
    {
        m_Store.SetSection(group);
        return m_Store;
    }

    mutable CIniFile m_Ini;
    CIniFile m_Store;
    CCalendarOptions m_Calendar;
};

}  // namespace qbxhost
