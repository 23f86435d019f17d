/*
 * Keeps an old settings file as parallel lists of section names and contents and moves typed
 * values between it and the caller's variables. A reading object loads and splits the file in its
 * constructor; a storing one gathers key=value lines that Save, or else the destructor, writes
 * out. The same Serialize call works in both directions, after SetSection has chosen the section.
 * Lookups share a cursor, which makes keys asked for in file order quick to find. m_bState means
 * "loaded" when reading and "nothing left to save" when storing.
 */
#include "components/converter/elements/OldIniFile.h"

#include "components/converter/ConverterHelpers.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "plaintools/IniEscape.h"
#include "plaintools/NumberUtils.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace old_qb {
namespace {

constexpr char kCRLF[] = "\r\n";

// Numbers are read in the C locale, whatever the process has set.
double ReadDouble(const std::string& text)
{
    // Under a locale with a decimal comma, "1.5" would be read as 1. Plain strtod is only the
    // fallback when no locale object can be made.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", nullptr);
    double value = c ? strtod_l(text.c_str(), nullptr, c) : std::strtod(text.c_str(), nullptr);
    if (c)
        freelocale(c);
    return value;
}

// Gives the 36-character form without braces that ParseGuid expects.
std::string GuidText(const GUID& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

bool ParseGuid(const std::string& text, GUID& g)
{
    unsigned d1 = 0, d2 = 0, d3 = 0, b[8] = {};
    int used = 0;
    // %n is not counted in the result, so 11 means that all groups were read, and the 36 rejects
    // groups that are too short. Text behind the 36th character is not looked at. On failure g is
    // left as it was.
    if (std::sscanf(text.c_str(), "%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x%n", &d1, &d2, &d3, &b[0], &b[1], &b[2], &b[3],
                    &b[4], &b[5], &b[6], &b[7], &used) != 11 ||
        used != 36)
        return false;
    g.Data1 = d1;
    g.Data2 = static_cast<WORD>(d2);
    g.Data3 = static_cast<WORD>(d3);
    for (int i = 0; i < 8; ++i)
        g.Data4[i] = static_cast<BYTE>(b[i]);
    return true;
}

}  // namespace

COldIniFile::COldIniFile(bool storing, const std::string& path) : m_strPath(path), m_bStoring(storing)
{
    if (storing)
        return;
    std::string bytes;
    // A missing file is no error: nothing is loaded, and lookups then give their defaults. Other
    // failures are reported to the user.
    int error = fsutil::ReadFile(path, &bytes, kMaxFileBytes);
    if (error == 0) {
        Parse(bytes);
        m_bState = true;
    } else if (error != ENOENT) {
        CFileException e(CFileException::genericException, error, path);
        ReportFileError("An error has occured while reading the INI file ", path.c_str(), &e);
    }
    // Find works only once m_bState is set, so this has to follow the parsing. A file without a
    // "Version" section counts as 3.0, while a section that lacks "High" counts as 4.
    if (m_bState) {
        if (SetSection("Version") >= 0) {
            Serialize("High", m_nVersionHigh, 4);
            Serialize("Low", m_nVersionLow, 0);
        } else {
            m_nVersionHigh = 3;
            m_nVersionLow = 0;
        }
    }
    // Parsing and the version lookup moved the selection; the caller has to start with SetSection.
    m_nSection = -1;
    m_nCursor = std::string::npos;
}

COldIniFile::~COldIniFile()
{
    // Last chance for lines not yet saved. A destructor can't return the failure, so the user is
    // told; after a successful Save nothing happens here.
    if (m_bStoring && !m_bState && !Save()) {
        std::string text = "Can't save current settings.\nFile: " + m_strPath +
                           " is read-only or shared by another application.";
        AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION);
    }
}

void COldIniFile::Parse(const std::string& text)
{
    std::size_t pos = 0;
    std::string name;
    // Save puts a line break before each header, so its own files don't begin with '['. One that
    // does is taken as old style, which makes Find strip angle brackets from values.
    if (!text.empty() && text[0] == '[') {
        m_bOldStyle = true;
    } else {
        // Text before the first header is a section with an empty name.
        std::size_t next = text.find("\r\n[");
        std::string body = text.substr(0, next == std::string::npos ? text.size() : next);
        if (!body.empty()) {
            m_names.push_back(std::string());
            m_texts.push_back(body);
        }
        if (next == std::string::npos)
            return;
        // Skips the line break, so that pos stands on the '[' the loop tests for.
        pos = next + 2;
    }
    while (pos < text.size() && text[pos] == '[') {
        // Looking for the bracket with its line end first keeps a ']' inside a name: "[a]b]" gives
        // "a]b". The bare bracket serves a header at the very end of the text.
        std::size_t close = text.find("]\r\n", pos);
        if (close == std::string::npos)
            close = text.find(']', pos);
        if (close == std::string::npos)
            break;
        name = text.substr(pos + 1, close - pos - 1);
        // The body keeps the line break after the header, so its first key passes the line-start
        // test in Find.
        std::size_t bodyStart = close + 1;
        std::size_t next = text.find("\r\n[", bodyStart);
        std::string body = text.substr(bodyStart, (next == std::string::npos ? text.size() : next) - bodyStart);
        // Callers need to know only the one name. The flag covers the whole file, sections parsed
        // earlier included, because Find tests it at lookup.
        if (name == "Printing Environments") {
            name = "Printer Environments";
            m_bOldStyle = true;
        }
        // A header followed at once by the next header, or by the end of the text, leaves no
        // section, and SetSection later reports it as absent.
        if (!body.empty()) {
            m_names.push_back(name);
            m_texts.push_back(body);
            m_nSection = static_cast<int>(m_names.size()) - 1;
        }
        if (next == std::string::npos)
            break;
        pos = next + 2;
    }
}

void COldIniFile::GetVersion(int& high, int& low) const
{
    // The version is taken from the file only by a reading object.
    QBX_ASSERT(!m_bStoring);
    high = m_nVersionHigh;
    low = m_nVersionLow;
}

int COldIniFile::SetSection(const std::string& name)
{
    // The cursor is an offset into the previous section's text and means nothing in another.
    m_nCursor = std::string::npos;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            m_nSection = static_cast<int>(i);
            return m_nSection;
        }
    }
    // When storing, -1 means that the section is new, not that the call failed: it is added and
    // selected. Names and line lists grow together, so one index serves both.
    if (m_bStoring) {
        m_names.push_back(name);
        m_lines.emplace_back();
        m_nSection = static_cast<int>(m_names.size()) - 1;
        return -1;
    }
    m_nSection = -1;
    return -1;
}

// Returns the value's text, or null when the key is absent. The pointer leads to m_strFound, which
// the next successful lookup overwrites, so callers must use or copy it first.
const std::string* COldIniFile::Find(const char* key)
{
    QBX_ASSERT(key != nullptr);
    if (!key || !m_bState || m_bStoring || m_nSection < 0 || m_nSection >= static_cast<int>(m_texts.size()))
        return nullptr;
    const std::string& text = m_texts[static_cast<std::size_t>(m_nSection)];
    const std::size_t keyLength = std::strlen(key);
    if (keyLength == 0)
        return nullptr;
    auto matchFrom = [&](std::size_t from, std::size_t limit) -> std::size_t {
        for (std::size_t at = text.find(key, from); at != std::string::npos && at < limit;
             at = text.find(key, at + 1)) {
            // The key must begin a line and be followed directly by '=', so "Color" matches
            // neither "BkColor=" nor "Color2=".
            const bool lineStart = at < 2 || (text[at - 2] == '\r' && text[at - 1] == '\n');
            if (lineStart && at + keyLength < text.size() && text[at + keyLength] == '=')
                return at;
        }
        return std::string::npos;
    };
    // Searches from the last hit to the end, then wraps round to the part before it. With the
    // cursor at 40, a key at 10 is found in the second pass. If a key occurs twice, the cursor's
    // place decides which one is found.
    std::size_t start = m_nCursor == std::string::npos ? 0 : m_nCursor;
    std::size_t at = matchFrom(start, text.size());
    if (at == std::string::npos && start > 0)
        at = matchFrom(0, start);
    if (at == std::string::npos)
        return nullptr;
    m_nCursor = at;
    std::size_t valueStart = at + keyLength + 1;
    std::size_t end = text.find('\r', valueStart);
    if (end == std::string::npos)
        end = text.size();
    m_strFound = text.substr(valueStart, std::min(end - valueStart, kMaxValue));
    // Old-style values stand in angle brackets, and one is taken from each end: "<abc>" gives
    // "abc". Either may be missing.
    if (m_bOldStyle && !m_strFound.empty() && m_strFound.front() == '<')
        m_strFound.erase(0, 1);
    if (m_bOldStyle && !m_strFound.empty() && m_strFound.back() == '>')
        m_strFound.pop_back();
    return &m_strFound;
}

void COldIniFile::Store(const char* key, const std::string& value)
{
    QBX_ASSERT(m_nSection >= 0 && m_nSection < static_cast<int>(m_lines.size()));
    if (m_nSection < 0 || m_nSection >= static_cast<int>(m_lines.size()))
        return;
    // The limit here covers key, '=' and value together. Lines are appended without a look for the
    // same key, so storing a key twice writes two lines.
    std::string line = std::string(key) + "=" + value;
    if (line.size() > kMaxValue)
        line.resize(kMaxValue);
    m_lines[static_cast<std::size_t>(m_nSection)].push_back(std::move(line));
    // Marks the object as unsaved, also after an earlier Save.
    m_bState = false;
}

// The overloads with a scalar default share a rule: a value equal to def is not written, and an
// absent key reads as def. Both directions must therefore pass the same def; 4 stored with default
// 4 would come back as 3 under default 3.
void COldIniFile::Serialize(const char* key, char& value, char def)
{
    if (m_bStoring) {
        if (value != def)
            Store(key, std::string(1, value));
        return;
    }
    const std::string* text = Find(key);
    value = text && !text->empty() ? (*text)[0] : def;
}

// The default stands in only for an absent key; text without digits reads as 0. The cast keeps the
// low bits, so "300" read into a BYTE gives 44.
#define QBX_OLDINI_UNSIGNED(T)                                                        \
    void COldIniFile::Serialize(const char* key, T& value, T def)                     \
    {                                                                                 \
        if (m_bStoring) {                                                             \
            if (value != def)                                                         \
                Store(key, std::to_string(static_cast<unsigned long>(value)));        \
            return;                                                                   \
        }                                                                             \
        const std::string* text = Find(key);                                          \
        value = text ? static_cast<T>(std::strtoul(text->c_str(), nullptr, 10)) : def; \
    }
QBX_OLDINI_UNSIGNED(BYTE)
QBX_OLDINI_UNSIGNED(WORD)
QBX_OLDINI_UNSIGNED(DWORD)
#undef QBX_OLDINI_UNSIGNED

void COldIniFile::Serialize(const char* key, int& value, int def)
{
    if (m_bStoring) {
        if (value != def)
            Store(key, std::to_string(value));
        return;
    }
    const std::string* text = Find(key);
    value = text ? static_cast<int>(std::atol(text->c_str())) : def;
}

void COldIniFile::Serialize(const char* key, float& value, float def)
{
    if (m_bStoring) {
        if (value != def) {
            std::string text;
            // Floats are stored times 10000, so 1.5 is written as 15000 and divided again on
            // reading. The double overload doesn't scale, so a key must be read with the type that
            // wrote it.
            Store(key, fltstr(static_cast<double>(value) * 10000.0, 19, text));
        }
        return;
    }
    const std::string* text = Find(key);
    value = text ? static_cast<float>(ReadDouble(*text) / 10000.0) : def;
}

void COldIniFile::Serialize(const char* key, double& value, double def)
{
    if (m_bStoring) {
        if (value != def) {
            std::string text;
            Store(key, fltstr(value, 19, text));
        }
        return;
    }
    const std::string* text = Find(key);
    value = text ? ReadDouble(*text) : def;
}

void COldIniFile::Serialize(const char* key, GUID& value)
{
    if (m_bStoring) {
        if (!value.IsNull())
            Store(key, GuidText(value));
        return;
    }
    const std::string* text = Find(key);
    GUID read{};
    // Null doubles as "absent": it is not written, and a missing or malformed text gives it back.
    // CFolderData::Read relies on this to end its path.
    if (!text || !ParseGuid(*text, read))
        read = GUID{};
    value = read;
}

void COldIniFile::Serialize(const char* key, LOGFONTA& value, const LOGFONTA& def)
{
    if (m_bStoring) {
        std::string text;
        // Written even when equal to def; only a font whose text doesn't fit the buffer is left
        // out.
        if (FontToText(value, text, true))
            Store(key, text);
        return;
    }
    const std::string* text = Find(key);
    // FontToText takes its text by non-const reference for both directions, hence the copy. A
    // missing or malformed text yields def.
    std::string copy = text ? *text : std::string();
    if (!text || !FontToText(value, copy, false))
        value = def;
}

void COldIniFile::Serialize(const char* key, std::string& value, const char* def)
{
    QBX_ASSERT(key != nullptr && def != nullptr);
    if (m_bStoring) {
        if (value != (def ? def : "")) {
            // Escaping changes its argument, so it works on a copy and the caller's value stays
            // intact.
            std::string text = value;
            FormatStringForWriteToINI(text, false);
            Store(key, text);
        }
        return;
    }
    const std::string* text = Find(key);
    // The default is used as given, without unescaping. A key present with an empty value reads as
    // empty, not as def.
    if (!text) {
        value = def ? def : "";
        return;
    }
    value = *text;
    FormatStringFromReadINI(value, false);
}

void COldIniFile::Serialize(const char* key, CDate& value, const CDate& def)
{
    if (m_bStoring) {
        // Dates are compared and stored in their packed 32-bit form, written as a decimal number.
        if (value.AsDWORD() != def.AsDWORD())
            Store(key, std::to_string(value.AsDWORD()));
        return;
    }
    const std::string* text = Find(key);
    if (text)
        value.FromDWORD(static_cast<DWORD>(std::strtoul(text->c_str(), nullptr, 10)));
    else
        value = def;
}

void COldIniFile::Serialize(const char* key, std::int64_t& value, std::int64_t def)
{
    if (m_bStoring) {
        if (value != def)
            Store(key, std::to_string(static_cast<std::uint32_t>(value)));
        return;
    }
    const std::string* text = Find(key);
    value = text ? static_cast<std::int64_t>(static_cast<std::uint32_t>(std::strtoul(text->c_str(), nullptr, 10)))
                 : def;
}

void COldIniFile::Serialize(const char* key, bool& value, bool def)
{
    if (m_bStoring) {
        if (value != def)
            Store(key, value ? "1" : "0");
        return;
    }
    const std::string* text = Find(key);
    // Only a leading '1' is true; other text, or none after the '=', is false, whatever def says.
    value = text ? (!text->empty() && (*text)[0] == '1') : def;
}

// Each bar takes 12 bytes, 24 hex digits in the file, and both arrays must hold count of them.
// Bars are stored without comparing them to the defaults; false tells a reader that the defaults
// were used.
bool COldIniFile::SerializeBars(const char* key, BYTE* bars, const BYTE* defaultBars, int count)
{
    const std::size_t bytes = static_cast<std::size_t>(count) * 12;
    if (m_bStoring) {
        Store(key, BytesToHex(bars, bytes));
        return true;
    }
    const std::string* text = Find(key);
    if (!text) {
        std::memcpy(bars, defaultBars, bytes);
        return false;
    }
    // Cleared first because the text may be short: with two bars, 30 digits fill 15 bytes and the
    // other 9 stay zero. The minimum below also stops a long text at the end of the array.
    std::memset(bars, 0, bytes);
    HexToBytes(*text, bars, std::min(bytes, text->size() / 2));
    return true;
}

bool COldIniFile::FontToText(LOGFONTA& font, std::string& text, bool write)
{
    if (write) {
        char buffer[260];
        int n = std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,%u,%s@", font.lfHeight,
                              font.lfWidth, font.lfEscapement, font.lfOrientation, font.lfWeight, font.lfItalic,
                              font.lfUnderline, font.lfStrikeOut, font.lfCharSet, font.lfOutPrecision,
                              font.lfClipPrecision, font.lfQuality, font.lfPitchAndFamily, font.lfFaceName);
        text = buffer;
        // A length at or above the buffer size means the text was cut, and the caller then stores
        // nothing.
        return n >= 0 && n < static_cast<int>(sizeof buffer);
    }
    int values[5] = {};
    unsigned bytes[8] = {};
    char face[LF_FACESIZE] = {};
    // The face is limited to 31 characters, which leaves room for the terminator, and ends at '-'
    // or '@'.
    int fields = std::sscanf(text.c_str(), "%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u,%u,%31[^-@]", &values[0], &values[1],
                             &values[2], &values[3], &values[4], &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                             &bytes[5], &bytes[6], &bytes[7], face);
    // Thirteen numbers are enough: with an empty face name the last conversion fails, and the font
    // is accepted with no name.
    if (fields < 13)
        return false;
    LOGFONTA read;
    read.lfHeight = values[0];
    read.lfWidth = values[1];
    read.lfEscapement = values[2];
    read.lfOrientation = values[3];
    read.lfWeight = values[4];
    read.lfItalic = static_cast<BYTE>(bytes[0]);
    read.lfUnderline = static_cast<BYTE>(bytes[1]);
    read.lfStrikeOut = static_cast<BYTE>(bytes[2]);
    read.lfCharSet = static_cast<BYTE>(bytes[3]);
    read.lfOutPrecision = static_cast<BYTE>(bytes[4]);
    read.lfClipPrecision = static_cast<BYTE>(bytes[5]);
    read.lfQuality = static_cast<BYTE>(bytes[6]);
    read.lfPitchAndFamily = static_cast<BYTE>(bytes[7]);
    std::snprintf(read.lfFaceName, sizeof read.lfFaceName, "%s", face);
    // Assigned only after a complete parse, so a failure leaves the caller's font unchanged.
    font = read;
    return true;
}

bool COldIniFile::Save()
{
    QBX_ASSERT(m_bStoring);
    if (m_bState)
        return true;
    std::string text;
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        // Sections that were selected but got no lines are not written.
        if (m_lines[i].empty())
            continue;
        text += kCRLF;
        text += "[" + m_names[i] + "]" + kCRLF;
        for (const std::string& line : m_lines[i])
            text += line + kCRLF;
    }
    // The whole text is written each time, and the lines are kept for a later Save. After a
    // failure m_bState stays false, so the destructor tries once more.
    if (fsutil::ReplaceFile(m_strPath, text) != 0)
        return false;
    m_bState = true;
    return true;
}

}  // namespace old_qb
