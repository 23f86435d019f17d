// CQBXOptions: the options interface the host hands to the document. The
// host implements it over its settings file; the model reads a flag, a
// whole number and a text by group and key, the text the host makes for a
// command number, and the fonts of note text and of forms; the migration of
// older settings sets values by group and key. What it answers for a key it
// does not know is its own. The document does not own it; the thread that
// owns the model calls it.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"

#include <string>

class CCalendarOptions;
class CFolderMgr;

class CQBXOptions {
public:
    virtual ~CQBXOptions() = default;

    virtual bool GetFlag(const char* group, const char* key) const = 0;
    virtual long GetNumber(const char* group, const char* key) const = 0;
    // Fills the text; false when the host has none.
    virtual bool GetText(const char* group, const char* key, std::string& out) const = 0;
    // The text the host produces for a command number (empty when none).
    virtual std::string GetCommandText(UINT command) const = 0;
    // The font of text appended to notes.
    virtual void GetDefaultNoteFont(LOGFONTA& out) const = 0;
    // The fonts of note text and of forms.
    virtual LOGFONTA GetTextFont() const = 0;
    virtual LOGFONTA GetFormFont() const = 0;
    // The Selector's font; false when the host keeps none.
    virtual bool GetSelectorFont(LOGFONTA&) const { return false; }
    // A font by group and key (the printed captions' "SummaryFont0" of
    // "Font"); false when the host does not know it.
    virtual bool GetFont(const char*, const char*, LOGFONTA&) const { return false; }
    // The font of dividers' captions; false when the host keeps none.
    virtual bool GetDividerFont(LOGFONTA&) const { return false; }

    // Setting a key replaces its value, whatever its type was: one key may
    // be set as a flag and then as a number.
    virtual void SetBool(const char* group, const char* key, bool value) = 0;
    virtual void SetInt(const char* group, const char* key, long value) = 0;
    virtual void SetString(const char* group, const char* key, const std::string& value) = 0;
    virtual void SetDouble(const char* group, const char* key, double value) = 0;
    virtual void SetFont(const char* group, const char* key, const LOGFONTA& value) = 0;
    virtual void SetColor(const char* group, const char* key, COLORREF value) = 0;

    // The calendar's alarm settings, answered from GetCalendarOptions.
    virtual bool GetAlarmTaskBarBlink() const;
    virtual bool GetExecTask() const;
    virtual bool GetEMailTask() const;
    virtual bool GetShowCalendarOnAlarm() const;
    virtual bool GetRepeatAlarm() const;
    // The alarm sound: a whole number of beeps or a sound file name.
    virtual void GetAlarmBeeps(std::string& out) const;
    // The calendar settings the host keeps; a host that keeps none answers
    // the defaults.
    virtual const CCalendarOptions& GetCalendarOptions() const;
    // The search folders the settings define, read into a document's
    // folder manager before its data file opens, so that the file's static
    // items find their folders; a host that keeps none leaves it empty.
    virtual void ReadFolders(CFolderMgr&) const {}
};
