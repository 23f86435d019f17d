// COldIniFile: the previous generation's settings file, a text of sections
// ("[" name "]" lines) and key "=" value lines ended by CR LF. Reading, the
// object parses the file at once and answers typed questions about the
// entries of the current section, each with a default; storing, it collects
// typed entries (those that differ from their defaults) and writes a new
// file when it is saved or destroyed. Names and keys compare with regard to
// case; a value is the raw text up to the line's end, at most 4096
// characters. Text before the first header is a section with an empty name;
// a file whose first character is "[" is old-style (values between "<" and
// ">" lose them). A missing section makes no section current, so that its
// entries give their defaults. One thread.
#pragma once

#include "platform/wintypes/date.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace old_qb {

class COldIniFile {
public:
    static constexpr std::size_t kMaxValue = 4096;
    // The largest settings file read.
    static constexpr std::uint64_t kMaxFileBytes = 16u << 20;

    // Reading parses the file at once (a missing or unreadable file gives an
    // empty object: IsRead false, every answer its default).
    COldIniFile(bool storing, const std::string& path);
    // Storing and not saved: saves, and tells the user when that fails.
    ~COldIniFile();
    COldIniFile(const COldIniFile&) = delete;
    COldIniFile& operator=(const COldIniFile&) = delete;

    // Reading: whether the file was read.
    bool IsRead() const { return !m_bStoring && m_bState; }
    bool IsOldStyle() const { return m_bOldStyle; }
    void GetVersion(int& high, int& low) const;

    // Makes the first section of that name current and returns its index.
    // Reading, none: -1 and no section is current. Storing, none: a new one
    // is appended and made current; -1.
    int SetSection(const std::string& name);
    // The section names, in the file's order.
    const std::vector<std::string>& GetSectionNames() const { return m_names; }

    void Serialize(const char* key, char& value, char def);
    void Serialize(const char* key, BYTE& value, BYTE def);
    void Serialize(const char* key, WORD& value, WORD def);
    void Serialize(const char* key, DWORD& value, DWORD def);
    void Serialize(const char* key, int& value, int def);
    // Stored ×10000.
    void Serialize(const char* key, float& value, float def);
    void Serialize(const char* key, double& value, double def);
    // Written only when not nil; absent or unreadable reads nil.
    void Serialize(const char* key, GUID& value);
    void Serialize(const char* key, LOGFONTA& value, const LOGFONTA& def);
    void Serialize(const char* key, std::string& value, const char* def);
    void Serialize(const char* key, CDate& value, const CDate& def);
    // The low 32 bits in unsigned decimal; reads with the high 32 bits 0.
    void Serialize(const char* key, std::int64_t& value, std::int64_t def);
    void Serialize(const char* key, bool& value, bool def);
    // count records of 12 bytes as hexadecimal text, always written.
    // Reading, absent: the default bytes and false.
    bool SerializeBars(const char* key, BYTE* bars, const BYTE* defaultBars, int count);

    // The font text: "%d,%d,%d,%d,%d,%u,...,%s@"; the face name ends at the
    // first "-" or "@" when read. False when it cannot be made or read.
    static bool FontToText(LOGFONTA& font, std::string& text, bool write);

    // Storing: writes the file beside the target and renames it over it.
    // True when written.
    bool Save();

private:
    // Reading: the value of the key in the current section, or null.
    const std::string* Find(const char* key);
    void Store(const char* key, const std::string& value);
    void Parse(const std::string& text);

    int m_nVersionHigh = 0;
    int m_nVersionLow = 0;
    std::string m_strPath;
    bool m_bState = false;
    bool m_bStoring;
    bool m_bOldStyle = false;
    int m_nSection = -1;
    std::vector<std::string> m_names;
    std::vector<std::string> m_texts;                  // reading
    std::vector<std::vector<std::string>> m_lines;     // storing
    std::size_t m_nCursor = std::string::npos;
    std::string m_strFound;
};

}  // namespace old_qb
