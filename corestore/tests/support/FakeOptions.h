// An options interface for model tests: answers what the test put in it by
// group and key, and nothing (false, 0, no text) for anything else. The host
// implements the real one over its settings file. Main thread of the test.
#pragma once

#include "corestore/document/QBXOptions.h"

#include <cstring>
#include <map>
#include <string>
#include <utility>

namespace testsupport {

// Each kind of value has a map of its own, so a number stored under a group and key is not found
// by GetFlag or GetText. Storing again under the same pair replaces the value. Group and key must
// not be null, since std::string keys are built from them.
class CFakeOptions : public CQBXOptions {
public:
    void SetFlag(const char* group, const char* key, bool value) { m_Flags[{group, key}] = value; }
    void SetNumber(const char* group, const char* key, long value) { m_Numbers[{group, key}] = value; }
    void SetText(const char* group, const char* key, const std::string& value) { m_Texts[{group, key}] = value; }
    void SetCommandText(UINT command, const std::string& text) { m_Commands[command] = text; }
    void SetNoteFont(const LOGFONTA& font) { m_Font = font; }

    bool GetFlag(const char* group, const char* key) const override
    {
        auto it = m_Flags.find({group, key});
        return it != m_Flags.end() && it->second;
    }
    long GetNumber(const char* group, const char* key) const override
    {
        auto it = m_Numbers.find({group, key});
        return it == m_Numbers.end() ? 0 : it->second;
    }
    // A stored empty text gives true; an absent one gives false and leaves out as it was, so a
    // caller can tell the two apart.
    bool GetText(const char* group, const char* key, std::string& out) const override
    {
        auto it = m_Texts.find({group, key});
        if (it == m_Texts.end())
            return false;
        out = it->second;
        return true;
    }
    // Unlike with GetText, an absent entry and a stored empty text look alike here.
    std::string GetCommandText(UINT command) const override
    {
        auto it = m_Commands.find(command);
        return it == m_Commands.end() ? std::string() : it->second;
    }
    void GetDefaultNoteFont(LOGFONTA& out) const override { out = m_Font; }
    LOGFONTA GetTextFont() const override { return m_Font; }
    LOGFONTA GetFormFont() const override { return m_Font; }
    // Looks only in m_Fonts, which SetFont fills; the font given to SetNoteFont is no fallback
    // here.
    bool GetFont(const char* group, const char* key, LOGFONTA& out) const override
    {
        auto it = m_Fonts.find({group, key});
        if (it == m_Fonts.end())
            return false;
        out = it->second;
        return true;
    }
    // The note font stands in for the divider's.
    bool GetDividerFont(LOGFONTA& out) const override
    {
        out = m_Font;
        return true;
    }
    // Forwards to the test's own setter, so a flag written by the code under test lands in the map
    // that GetFlag reads. SetInt and SetString do the same for numbers and texts.
    void SetBool(const char* group, const char* key, bool value) override { SetFlag(group, key, value); }
    void SetInt(const char* group, const char* key, long value) override { SetNumber(group, key, value); }
    void SetString(const char* group, const char* key, const std::string& value) override
    {
        SetText(group, key, value);
    }
    void SetDouble(const char* group, const char* key, double value) override { m_Doubles[{group, key}] = value; }
    void SetFont(const char* group, const char* key, const LOGFONTA& value) override { m_Fonts[{group, key}] = value; }
    void SetColor(const char* group, const char* key, COLORREF value) override { m_Colors[{group, key}] = value; }

private:
    using Key = std::pair<std::string, std::string>;
    // The keys own their text and compare by content, so the caller's buffers need not live on
    // after a call.
    std::map<Key, bool> m_Flags;
    std::map<Key, long> m_Numbers;
    std::map<Key, std::string> m_Texts;
    std::map<UINT, std::string> m_Commands;
    std::map<Key, double> m_Doubles;
    std::map<Key, LOGFONTA> m_Fonts;
    std::map<Key, COLORREF> m_Colors;
    // Zeroed from the start, so the note, text, form and divider fonts are defined before
    // SetNoteFont is called.
    LOGFONTA m_Font {};
};

}  // namespace testsupport
