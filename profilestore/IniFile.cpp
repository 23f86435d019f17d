/*
 * Keeps settings in memory as sections of key and text pairs, and turns typed values into such
 * texts and back. Load parses a file into the sections; SetSection picks the one the Serialize
 * overloads work on, so it has to come before them. The same overload writes or reads according to
 * m_bStoring: most erase a key whose value equals its default when storing, and fall back to that
 * default when reading finds no key. The disk is not touched until Save, which copies the old file
 * aside and then replaces it with the text from Format.
 */
#include "profilestore/IniFile.h"

#include "plaintools/ProgramInfo.h"
#include "platform/com/com.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/codepage.h"
#include "servers/cipherhost/IDESCryptoProvider.h"
#include "plaintools/FileSystem.h"
#include "plaintools/IniEscape.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/RegistryUtils.h"
#include "plaintools/WholeFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// A settings file is a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxFileBytes = 16u << 20;

constexpr char kPasswordSubKey[] = "\\General";
constexpr char kPasswordValue[] = "SettingsPassword";
constexpr char kDefaultPassword[] = "9126350";

// 0.5 divided by the 86400 seconds of a day.
constexpr double kHalfSecondInDays = 5.787037037037037e-6;
// A span longer than this, in either direction, is read with the status invalid.
constexpr double kMaxSpanDays = 3615897.0;
// Put into dmSize whenever a DEVMODE is stored, whatever it held before; the size in the file is
// checked to be a number on reading but not taken over.
constexpr WORD kDevModeSize = 156;
// The length is not kept in the file, so reading sets it in the structure.
constexpr UINT kPlacementLength = 44;

// --- Numbers as the C library's scanf and printf read and write them ---------------

bool IsCSpace(char c)
{
    // Does not depend on the locale, and is defined for bytes above 0x7F too, which isspace would
    // need as unsigned char.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// As "%d" reads: white space, an optional sign, decimal digits; the value
// wraps to 32 bits. Advances p only on success.
bool ScanInt32(const char*& p, const char* end, std::uint32_t& bits)
{
    // q runs ahead and p follows only at the end, so after a failure the caller still stands where
    // the number was expected.
    const char* q = p;
    while (q < end && IsCSpace(*q))
        ++q;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-'))
        negative = *q++ == '-';
    const char* digits = q;
    // Unsigned arithmetic makes the wrap well defined: "4294967297" gives 1.
    std::uint32_t value = 0;
    while (q < end && *q >= '0' && *q <= '9')
        value = value * 10u + static_cast<std::uint32_t>(*q++ - '0');
    // An empty text or a sign alone is no number.
    if (q == digits)
        return false;
    // "-5" gives 0 - 5 = 4294967291, which has the same bits as the signed value -5; the caller
    // chooses how to look at them.
    bits = negative ? 0u - value : value;
    p = q;
    return true;
}

bool ScanInt32(const std::string& text, std::uint32_t& bits)
{
    // The text counts up to its first zero byte, and what follows the number is ignored: "12abc"
    // gives 12.
    const char* p = text.c_str();
    return ScanInt32(p, p + std::strlen(p), bits);
}

// As "%f" and "%lf" read: white space, an optional sign, then a decimal or
// "inf"/"nan" number.
template <typename T>
bool ScanFloat(const std::string& text, T& value)
{
    const char* p = text.c_str();
    const char* end = p + std::strlen(p);
    while (p < end && IsCSpace(*p))
        ++p;
    // from_chars takes a minus but no plus, so the plus is skipped here; the check inside keeps
    // "+-5" from being read as -5.
    if (p < end && *p == '+') {
        ++p;
        if (p < end && *p == '-')
            return false;
    }
    // from_chars uses a point for the decimals in any locale. A number out of the range of T is an
    // error, and value then stays as it was.
    T parsed{};
    auto result = std::from_chars(p, end, parsed, std::chars_format::general);
    if (result.ec != std::errc())
        return false;
    value = parsed;
    return true;
}

std::string FormatInt32(std::int32_t value)
{
    // The longest text, "-2147483648", has 11 characters, so the conversion cannot run out of
    // room.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatUInt32(std::uint32_t value)
{
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// "%f": six decimals.
std::string FormatFixed(double value)
{
    // The largest double has 309 digits before the point; with sign, point and six decimals that
    // makes 317 characters.
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// Reads "n,n,...": count numbers separated by single commas, from p on.
bool ScanList(const char*& p, const char* end, std::uint32_t* bits, int count)
{
    // The comma must follow its number directly, while white space may stand before a number: "1,
    // 2" is read and "1 ,2" is not. After a failure the first entries of bits may already be
    // filled.
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (p >= end || *p != ',')
                return false;
            ++p;
        }
        if (!ScanInt32(p, end, bits[i]))
            return false;
    }
    return true;
}

// The same at the start of a text; what follows the numbers does not count.
bool ScanNumbers(const std::string& text, std::uint32_t* bits, int count)
{
    const char* p = text.c_str();
    return ScanList(p, p + std::strlen(p), bits, count);
}

std::string JoinSigned(const std::int32_t* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        text += FormatInt32(values[i]);
    }
    return text;
}

// A name read from a file into a fixed field (at most 31 bytes and a
// zero): bytes of the earlier program's code page become UTF-8 first, then
// a name too long is cut before the character that would not fit.
void CopyName(std::string_view name, BYTE* field, std::size_t fieldSize)
{
    std::string text = StoredBytesToUtf8(name);
    std::size_t length = std::min(text.size(), fieldSize - 1);
    // text[length] is the first byte that would be dropped. If it is a UTF-8 continuation byte,
    // the cut would split a character: with 30 ASCII bytes and a two-byte letter in a field of 32,
    // length starts at 31 and goes back to 30.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
        --length;
    // Clearing the whole field also gives the terminating zero, since at most fieldSize - 1 bytes
    // are copied.
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), length);
}

std::string NameOf(const BYTE* field, std::size_t fieldSize)
{
    const char* text = reinterpret_cast<const char*>(field);
    // Reads no further than the field, even if the name fills it without a terminating zero.
    return std::string(text, strnlen(text, fieldSize));
}

bool IsSameOleValue(bool bothValid, bool invalid, bool statusesDiffer, double daysApart)
{
    // Not the same means the value gets written. An invalid value is therefore stored even over an
    // invalid default, while two equal statuses that are neither valid nor invalid count as the
    // same.
    if (statusesDiffer || invalid)
        return false;
    return !bothValid || std::fabs(daysApart) < kHalfSecondInDays;
}

// --- The enciphered values -----------------------------------------------------------

std::string GetSettingsPassword()
{
    // Looked up for each value, so a password changed in the registry applies at once; texts
    // enciphered under the former one then no longer give their old value.
    return ReadFromRegistry(GetQBKey() + kPasswordSubKey, kPasswordValue, kDefaultPassword);
}

// Runs the DES component's block operation over whole 8-byte blocks of
// data (padded with zero bytes); false when the component is not there or
// fails.
bool RunCipher(bool encrypt, std::string& data, std::size_t size)
{
    CLSID clsid;
    if (FAILED(CLSIDFromProgID(kDESCryptoProviderProgId, &clsid)))
        return false;
    CComPtr<IDESCryptoProvider> provider;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDESCryptoProvider,
                                reinterpret_cast<void**>(&provider))) ||
        !provider)
        return false;
    // Rounds up to whole blocks: 5 bytes become 8, 8 stay 8, 9 become 16. Both buffers get this
    // size, while the component is told the size before padding.
    data.resize((size + 7) / 8 * 8, '\0');
    std::string out(data.size(), '\0');
    BSTR password = SysAllocStringUtf8(GetSettingsPassword());
    auto* in = reinterpret_cast<const unsigned char*>(data.data());
    auto* result = reinterpret_cast<unsigned char*>(out.data());
    long n = static_cast<long>(size);
    HRESULT hr = encrypt ? provider->EncryptBlock(in, result, n, password)
                         : provider->DecryptBlock(in, result, n, password);
    // Freed before the result is looked at, so a failure does not leak it.
    SysFreeString(password);
    if (FAILED(hr))
        return false;
    // data takes the result only on success; after a failed call it holds the padded input.
    data = std::move(out);
    return true;
}

}  // namespace

// --- Construction, names, files -----------------------------------------------------

CIniFile::CIniFile(const std::string& path, bool storing)
    : m_bStoring(storing), m_strFullFileName(FileSystem::ExtractPath(path) + GetFileName())
{
}

std::string CIniFile::GetFileName()
{
    return GetIniFileName();
}

bool CIniFile::Load(const std::string& path)
{
    // The path is kept even if reading fails, so a later Save without a path writes to it.
    if (!path.empty())
        m_strFullFileName = path;
    if (m_strFullFileName.empty()) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return false;
    }
    std::string bytes;
    // A missing file only gives false, whereas one that is unreadable or too large also raises the
    // assertion, since there something is present that should have been readable.
    switch (ReadWholeFile(m_strFullFileName, bytes, kMaxFileBytes)) {
    case EReadWholeFile::Missing:
        return false;
    case EReadWholeFile::Unreadable:
    case EReadWholeFile::TooLarge:
        _brassert_("FALSE", __FILE__, __LINE__);
        return false;
    case EReadWholeFile::Read:
        break;
    }
    // Adds to the sections already present: a key in the file replaces its namesake and other keys
    // stay. Afterwards the last section of the file is the current one, so callers choose theirs
    // with SetSection.
    Parse(bytes);
    return true;
}

bool CIniFile::Save(const std::string& path) const
{
    // A path given here is used for this call only; unlike Load, Save does not remember it.
    const std::string& target = path.empty() ? m_strFullFileName : path;
    if (target.empty()) {
        _brassert_("FALSE", __FILE__, __LINE__);
        return false;
    }
    std::string old;
    // The old content goes to the copy before the target is touched, and a copy that fails ends
    // the save, so the old settings are still in place. Without an old file there is nothing to
    // copy.
    switch (ReadWholeFile(target, old, kMaxFileBytes)) {
    case EReadWholeFile::Missing:
        break;
    case EReadWholeFile::Read: {
        std::string bak = m_strFullFileName.empty() ? target + ".bak" : GetBakFileName();
        int error = 0;
        if (!ReplaceWholeFile(bak, old, &error)) {
            _brtrace_("The settings file %s was not saved: no copy %s (%s)\n", target.c_str(), bak.c_str(),
                      std::strerror(error));
            return false;
        }
        break;
    }
    case EReadWholeFile::Unreadable:
    case EReadWholeFile::TooLarge:
        // What cannot be copied aside is not written over.
        _brtrace_("The settings file %s was not saved: the old file cannot be copied\n", target.c_str());
        return false;
    }
    int error = 0;
    // The user is told only of a failure here; the earlier ones go to the trace alone.
    if (!ReplaceWholeFile(target, Format(), &error)) {
        _brtrace_("The settings file %s was not saved (%s)\n", target.c_str(), std::strerror(error));
        std::string message = "Can't save file:\n\n" + target;
        MessageBox(nullptr, message.c_str(), GetProgramCaption(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

void CIniFile::Parse(const std::string& bytes)
{
    enum class EMode { SectionName, Key, Value };
    // Reading begins as if inside a section name; the first '[' at a line start clears what was
    // gathered, and the first line end changes to keys.
    EMode mode = EMode::SectionName;
    std::string section;
    std::string key;
    std::string value;
    bool bLineStart = true;
    for (char c : bytes) {
        // Dropped before anything else, so files with either kind of line end read alike and a
        // '\r' never becomes part of a value.
        if (c == '\r')
            continue;
        if (c == '\n') {
            // The pair is stored when its line ends. Blank lines and lines with nothing before '='
            // have an empty key and are dropped; a line without '=' becomes a key with an empty
            // value.
            if (!key.empty() && m_pSection)
                (*m_pSection)[key] = value;
            key.clear();
            value.clear();
            mode = EMode::Key;
            bLineStart = true;
            continue;
        }
        bool bAtStart = bLineStart;
        bLineStart = false;
        // Only a '[' at the start of a line opens a section, so "title=a[1]" keeps its brackets in
        // the value.
        if (c == '[' && bAtStart) {
            section.clear();
            mode = EMode::SectionName;
            continue;
        }
        switch (mode) {
        case EMode::SectionName:
            if (c == ']') {
                SetSection(section);
                mode = EMode::Key;
            } else {
                section += c;
            }
            break;
        case EMode::Key:
            // Only the first '=' separates: in "cmd=a=b" the key is "cmd" and the value "a=b",
            // because the value state takes any character up to the line end.
            if (c == '=')
                mode = EMode::Value;
            else
                key += c;
            break;
        case EMode::Value:
            value += c;
            break;
        }
    }
}

std::string CIniFile::Format() const
{
    // Writes what Parse reads back: a section "View" with x set to 1 gives an empty line, "[View]"
    // and "x=1", each ended by "\r\n". Names and values go out as they are, so any escaping must
    // have been done when they were stored.
    std::string out;
    for (const auto& [name, keys] : m_sections) {
        out += "\r\n[";
        out += name;
        out += "]\r\n";
        for (const auto& [key, value] : keys) {
            out += key;
            out += '=';
            out += value;
            out += "\r\n";
        }
    }
    return out;
}

bool CIniFile::SetSection(const std::string& name)
{
    // Makes the section if it does not exist, even when only reading, and Format then writes its
    // header. The pointer is kept while other sections are added, so m_sections must be a
    // container whose elements do not move as it grows.
    m_pSection = &m_sections[name];
    return true;
}

bool CIniFile::IsKeyExists(const char* key) const
{
    return Find(key) != nullptr;
}

// --- Access to the current section -----------------------------------------------------

CIniFile::CKeys* CIniFile::GetTarget(const char* key)
{
    // The guard at the head of the typed forms: null means do nothing. A null key is let pass
    // silently, a missing section raises the assertion first. Store relies on this check, as it
    // uses m_pSection without one of its own.
    if (!key)
        return nullptr;
    if (!m_pSection)
        _brassert_("FALSE", __FILE__, __LINE__);
    return m_pSection;
}

const std::string* CIniFile::Find(const char* key) const
{
    // Raises no assertion, so IsKeyExists simply answers false when no section has been chosen.
    if (!key || !m_pSection)
        return nullptr;
    auto it = m_pSection->find(key);
    return it == m_pSection->end() ? nullptr : &it->second;
}

void CIniFile::Store(const char* key, bool write, const std::string& text)
{
    // A key not to be written is erased rather than skipped; otherwise a value set back to its
    // default would leave the old text in the file and return at the next load.
    if (write)
        (*m_pSection)[key] = text;
    else
        m_pSection->erase(key);
}

// For values kept in escaped form, read back by FindBracketed. The two belong together: a value
// stored here but read with a bare Find would keep its escapes. The text is taken by value because
// the formatting changes it in place.
void CIniFile::StoreBracketed(const char* key, bool write, std::string text)
{
    if (write)
        FormatStringForWriteToINI(text, false);
    Store(key, write, text);
}

bool CIniFile::FindBracketed(const char* key, std::string& text) const
{
    const std::string* stored = Find(key);
    if (!stored)
        return false;
    // Works on a copy, so the stored text stays escaped and can be read again or saved unchanged.
    text = *stored;
    FormatStringFromReadINI(text, false);
    return true;
}

// --- The typed forms -------------------------------------------------------------------

void CIniFile::Serialize(const char* key, bool& value, bool def)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        Store(key, value != def, value ? "1" : "0");
        return;
    }
    const std::string* stored = Find(key);
    // Only the first character counts: "1" and "10" are true, while "0", "true" and an empty value
    // are false. The default applies only if the key is missing.
    value = stored ? (!stored->empty() && (*stored)[0] == '1') : def;
}

// The common form of the integer types, stored without escaping. A missing key gives the default;
// a text that is no number leaves the value alone if keepUnreadable is set, and otherwise gives 0.
template <typename T>
void CIniFile::SerializeInt32(const char* key, T& value, T def, bool keepUnreadable)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        // Through 32 bits and out as signed, so an unsigned 4294967295 stands in the file as -1.
        // ScanInt32 brings back the same bits and the read yields 4294967295 again.
        auto bits = static_cast<std::uint32_t>(value);
        Store(key, value != def, FormatInt32(static_cast<std::int32_t>(bits)));
        return;
    }
    const std::string* stored = Find(key);
    // For a signed T the bits pass through int32_t first, so that "-1" stays -1 even where long
    // has 64 bits; a direct cast would give 4294967295 there.
    std::uint32_t bits = 0;
    if (!stored)
        value = def;
    else if (ScanInt32(*stored, bits))
        value = std::is_signed_v<T> ? static_cast<T>(static_cast<std::int32_t>(bits)) : static_cast<T>(bits);
    else if (!keepUnreadable)
        value = 0;
}

void CIniFile::Serialize(const char* key, int& value, int def)
{
    // The one integer type that keeps the caller's value when the stored text is not a number.
    SerializeInt32(key, value, def, true);
}

void CIniFile::Serialize(const char* key, unsigned int& value, unsigned int def)
{
    SerializeInt32(key, value, def, false);
}

void CIniFile::Serialize(const char* key, long& value, long def)
{
    SerializeInt32(key, value, def, false);
}

void CIniFile::Serialize(const char* key, unsigned long& value, unsigned long def)
{
    SerializeInt32(key, value, def, false);
}

void CIniFile::Serialize(const char* key, unsigned short& value, unsigned short def)
{
    SerializeInt32(key, value, def, false);
}

void CIniFile::Serialize(const char* key, char& value, char def)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        StoreBracketed(key, value != def, std::string(1, value));
        return;
    }
    // A key with an empty value leaves the caller's char as it is; the unsigned char form below
    // gives 0 instead.
    std::string text;
    if (!FindBracketed(key, text))
        value = def;
    else if (!text.empty())
        value = text[0];
}

void CIniFile::Serialize(const char* key, unsigned char& value, unsigned char def)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        StoreBracketed(key, value != def, std::string(1, static_cast<char>(value)));
        return;
    }
    std::string text;
    if (!FindBracketed(key, text))
        value = def;
    else
        value = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

template <typename T>
void CIniFile::SerializeFloat(const char* key, T& value, T def)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        StoreBracketed(key, value != def, FormatFixed(value));
        return;
    }
    std::string text;
    if (!FindBracketed(key, text) || !ScanFloat(text, value))
        value = def;
}

void CIniFile::Serialize(const char* key, float& value, float def)
{
    SerializeFloat(key, value, def);
}

void CIniFile::Serialize(const char* key, double& value, double def)
{
    SerializeFloat(key, value, def);
}

void CIniFile::Serialize(const char* key, std::string& value, const std::string& def)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        StoreBracketed(key, value != def, value);
        return;
    }
    std::string text;
    // The escapes are undone before the code page is converted, in the same order as for list
    // items.
    value = FindBracketed(key, text) ? StoredBytesToUtf8(text) : def;
}

void CIniFile::Serialize(const char* key, CDate& value, const CDate& def)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        // Compared and stored as the packed number. On reading, a text that is no number gives the
        // date of 0, not the default.
        StoreBracketed(key, value.AsDWORD() != def.AsDWORD(), FormatUInt32(value.AsDWORD()));
        return;
    }
    std::string text;
    std::uint32_t bits = 0;
    if (!FindBracketed(key, text))
        value = def;
    else
        value.FromDWORD(ScanInt32(text, bits) ? bits : 0u);
}

// Returns true only if a stored text was found, with the days in read. False means either that the
// value was just stored or that the key is missing; the caller tells these apart by m_bStoring.
bool CIniFile::SerializeDays(const char* key, bool differs, double days, double defDays, double& read)
{
    if (m_bStoring) {
        // Six decimals of a day round by at most 0.0000005 days, about 0.04 seconds, well inside
        // the half second within which two values count as the same.
        StoreBracketed(key, differs, FormatFixed(days));
        return false;
    }
    std::string text;
    if (!FindBracketed(key, text))
        return false;
    // ScanFloat accepts "inf" and "nan", which are no use as a number of days; they get the
    // default, as does a text that is no number.
    if (!ScanFloat(text, read) || !std::isfinite(read))
        read = defDays;
    return true;
}

void CIniFile::Serialize(const char* key, COleDateTime& value, const COleDateTime& def)
{
    if (!GetTarget(key))
        return;
    bool bothValid = value.GetStatus() == COleDateTime::valid && def.GetStatus() == COleDateTime::valid;
    // The difference is taken only between two valid times; otherwise 0.0 stands in, which
    // IsSameOleValue does not look at.
    bool same = IsSameOleValue(bothValid, value.GetStatus() == COleDateTime::invalid,
                               value.GetStatus() != def.GetStatus(), bothValid ? (value - def).GetTotalDays() : 0.0);
    double days = 0;
    if (SerializeDays(key, !same, value.m_dt, def.m_dt, days))
        value = COleDateTime(days);
    else if (!m_bStoring)
        value = def;
}

void CIniFile::Serialize(const char* key, COleDateTimeSpan& value, const COleDateTimeSpan& def)
{
    if (!GetTarget(key))
        return;
    bool bothValid = value.GetStatus() == COleDateTimeSpan::valid && def.GetStatus() == COleDateTimeSpan::valid;
    // A plain difference of two doubles, so it needs no check first; it counts only if both spans
    // are valid.
    bool same = IsSameOleValue(bothValid, value.GetStatus() == COleDateTimeSpan::invalid,
                               value.GetStatus() != def.GetStatus(), value.m_span - def.m_span);
    double days = 0;
    if (SerializeDays(key, !same, value.m_span, def.m_span, days)) {
        value = COleDateTimeSpan(days);
        if (std::fabs(days) > kMaxSpanDays)
            value.SetStatus(COleDateTimeSpan::invalid);
    } else if (!m_bStoring) {
        value = def;
    }
}

// The common form of CTime and CTimeSpan, whose getters have different names; the caller passes
// the right one as a member pointer.
template <typename T>
void CIniFile::SerializeSeconds(const char* key, T& value, const T& def, LONGLONG (T::*seconds)() const)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        LONGLONG count = (value.*seconds)();
        // The full counts are compared, and the low 32 bits are written unsigned. A count of
        // 3000000000, past the signed range, therefore comes back as 3000000000 and not as a
        // negative number.
        StoreBracketed(key, count != (def.*seconds)(), FormatUInt32(static_cast<std::uint32_t>(count & 0xFFFFFFFF)));
        return;
    }
    std::string text;
    std::uint32_t bits = 0;
    if (!FindBracketed(key, text))
        value = def;
    else
        value = T(static_cast<LONGLONG>(ScanInt32(text, bits) ? bits : 0u));
}

void CIniFile::Serialize(const char* key, CTime& value, const CTime& def)
{
    SerializeSeconds(key, value, def, &CTime::GetTime);
}

void CIniFile::Serialize(const char* key, CTimeSpan& value, const CTimeSpan& def)
{
    SerializeSeconds(key, value, def, &CTimeSpan::GetTimeSpan);
}

// The common form of CPoint and CSize, two numbers in the order of the member pointers. The caller
// names Field explicitly, so the members may come from a base class of T.
template <typename T, typename Field>
void CIniFile::SerializePair(const char* key, T& value, const T& def, Field T::*first, Field T::*second)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        std::int32_t parts[2] = {value.*first, value.*second};
        StoreBracketed(key, !(value == def), JoinSigned(parts, 2));
        return;
    }
    std::string text;
    std::uint32_t bits[2];
    // Both numbers are read before either member is set, so "12,x" gives the whole default and not
    // a mix. Text after the second number is ignored.
    if (FindBracketed(key, text) && ScanNumbers(text, bits, 2)) {
        value.*first = static_cast<std::int32_t>(bits[0]);
        value.*second = static_cast<std::int32_t>(bits[1]);
    } else {
        value = def;
    }
}

void CIniFile::Serialize(const char* key, CPoint& value, const CPoint& def)
{
    SerializePair<CPoint, LONG>(key, value, def, &CPoint::x, &CPoint::y);
}

void CIniFile::Serialize(const char* key, CSize& value, const CSize& def)
{
    SerializePair<CSize, LONG>(key, value, def, &CSize::cx, &CSize::cy);
}

void CIniFile::Serialize(const char* key, CRect& value, const CRect& def)
{
    if (!GetTarget(key))
        return;
    std::string text;
    if (m_bStoring) {
        // The text is made even if it is only going to be erased; whether to write is decided by
        // comparing the rectangles.
        RectConvertString(value, text, 1);
        StoreBracketed(key, !(value == def), text);
        return;
    }
    if (!FindBracketed(key, text) || !RectConvertString(value, text, 0))
        value = def;
}

void CIniFile::Serialize(const char* key, LOGFONT& value, const LOGFONT& def)
{
    if (!GetTarget(key))
        return;
    std::string text;
    if (m_bStoring) {
        LogFontConvertString(&value, &text, 1);
        // Stored even if it equals the default; def serves only for reading.
        StoreBracketed(key, true, text);
        return;
    }
    if (!FindBracketed(key, text) || !LogFontConvertString(&value, &text, 0))
        value = def;
}

// Returns 1 if the value was stored or has been set, from the file or from the default. 0 means
// that there was no usable text and no default, or no key or section; value is then unchanged.
int CIniFile::Serialize(const char* key, DEVMODE& value, const DEVMODE* def)
{
    if (!GetTarget(key))
        return 0;
    std::string text;
    if (m_bStoring) {
        DevModeConvertString(&value, &text, 1);
        StoreBracketed(key, true, text);
        return 1;
    }
    // Whole or not at all: a damaged value gives the default.
    DEVMODE read = value;
    if (FindBracketed(key, text) && DevModeConvertString(&read, &text, 0)) {
        value = read;
        return 1;
    }
    if (!def)
        return 0;
    value = *def;
    return 1;
}

int CIniFile::DevModeConvertString(DEVMODE* value, std::string* text, int write)
{
    if (!value || !text)
        return 0;
    // The order of these members is their order in the text, for writing and reading alike; moving
    // an entry would make files already written read wrongly.
    short* fields[12] = {&value->dmOrientation, &value->dmPaperSize,     &value->dmPaperLength,
                         &value->dmPaperWidth,  &value->dmScale,         &value->dmCopies,
                         &value->dmDefaultSource, &value->dmPrintQuality, &value->dmColor,
                         &value->dmDuplex,      &value->dmYResolution,   &value->dmTTOption};
    if (write) {
        // Changes the caller's structure too, not only the text.
        value->dmSize = kDevModeSize;
        std::uint32_t head[4] = {value->dmSpecVersion, value->dmDriverVersion, value->dmSize, value->dmDriverExtra};
        text->clear();
        for (std::uint32_t part : head)
            *text += FormatUInt32(part) + ",";
        *text += FormatInt32(static_cast<std::int32_t>(value->dmFields)) + ",";
        for (short* field : fields)
            *text += FormatInt32(*field) + ",";
        *text += NameOf(value->dmDeviceName, CCHDEVICENAME) + "-";
        return 1;
    }
    // Field by field: each number between its commas that reads whole is
    // taken, so a damaged or short text keeps what it does not hold.
    const char* p = text->c_str();
    const char* end = p + text->size();
    bool whole = true;
    // 17 numbers: 0 to 3 are the head, which is checked but not taken over, 4 is dmFields, and 5
    // to 16 go to fields[0] to fields[11].
    for (int i = 0; i < 17; ++i) {
        const char* comma = static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
        const char* stop = comma ? comma : end;
        std::uint32_t bits = 0;
        const char* q = p;
        // The number must fill the space up to the comma: "12x" or "12 " makes the text damaged,
        // but the loop goes on to take the good fields after it.
        const bool number = ScanInt32(q, stop, bits) && q == stop;
        if (!number)
            whole = false;
        else if (i == 4)
            value->dmFields = bits;
        else if (i > 4)
            *fields[i - 5] = static_cast<short>(bits);
        if (!comma) {
            whole = false;
            p = end;
            break;
        }
        // Only the first 17 commas separate, so a comma inside the device name stays part of it.
        p = comma + 1;
    }
    if (!whole)
        return 0;
    // The name runs to the "-" that ends the text, so that one inside it stays.
    std::string_view name(p, static_cast<std::size_t>(end - p));
    // "Desk-1" is stored as "Desk-1-"; only the last dash is taken off. A name without one is used
    // as it is.
    if (!name.empty() && name.back() == '-')
        name.remove_suffix(1);
    CopyName(name, value->dmDeviceName, CCHDEVICENAME);
    return 1;
}

void CIniFile::Serialize(const char* key, WINDOWPLACEMENT& value, const WINDOWPLACEMENT& def)
{
    if (!GetTarget(key))
        return;
    // One placement takes three keys: for "Main" they are "mmMain" for the minimized and maximized
    // positions, "npMain" for the normal rectangle and "scMain" for the show command.
    std::string mm = std::string("mm") + key;
    std::string np = std::string("np") + key;
    std::string sc = std::string("sc") + key;
    // The two points travel as one rectangle, minimized as left and top, maximized as right and
    // bottom. As RectConvertString writes left, right, top, bottom, the points (-1,-1) and (0,5)
    // give "-1,0,-1,5".
    RECT extremes{value.ptMinPosition.x, value.ptMinPosition.y, value.ptMaxPosition.x, value.ptMaxPosition.y};
    std::string text;
    if (m_bStoring) {
        RectConvertString(extremes, text, 1);
        StoreBracketed(mm.c_str(), true, text);
        RectConvertString(value.rcNormalPosition, text, 1);
        StoreBracketed(np.c_str(), true, text);
        StoreBracketed(sc.c_str(), true, FormatUInt32(value.showCmd));
        return;
    }
    value.length = kPlacementLength;
    value.flags = 0;
    // Each of the three keys falls back to its own part of the default, so one damaged text does
    // not cost the other two.
    if (FindBracketed(mm.c_str(), text) && RectConvertString(extremes, text, 0)) {
        value.ptMinPosition = POINT{extremes.left, extremes.top};
        value.ptMaxPosition = POINT{extremes.right, extremes.bottom};
    } else {
        value.ptMinPosition = def.ptMinPosition;
        value.ptMaxPosition = def.ptMaxPosition;
    }
    if (!FindBracketed(np.c_str(), text) || !RectConvertString(value.rcNormalPosition, text, 0))
        value.rcNormalPosition = def.rcNormalPosition;
    std::uint32_t show = 0;
    value.showCmd = FindBracketed(sc.c_str(), text) && ScanInt32(text, show) ? show : def.showCmd;
}

void CIniFile::Serialize(const char* key, std::vector<std::string>* list)
{
    if (!list || !GetTarget(key))
        return;
    if (m_bStoring) {
        std::string text;
        // A "~" after each item, not just between them, tells a list with one empty item ("~")
        // from an empty list, whose key is erased. An item must not hold a "~" itself, since
        // reading splits there.
        for (const std::string& item : *list)
            text += item + "~";
        StoreBracketed(key, !list->empty(), text);
        return;
    }
    std::string text;
    if (!FindBracketed(key, text))
        return;
    // Items are added to what the list already holds, so a caller who wants only the stored ones
    // passes it empty. Text after the last "~" is not taken, and a missing key leaves the list as
    // it is.
    std::size_t start = 0;
    for (std::size_t tilde; (tilde = text.find('~', start)) != std::string::npos; start = tilde + 1)
        list->push_back(StoredBytesToUtf8(std::string_view(text).substr(start, tilde - start)));
}

void CIniFile::SerializeEncrypted(const char* key, std::string& value)
{
    if (!GetTarget(key))
        return;
    if (m_bStoring) {
        // An empty value removes the key, since EncryptString returns an empty string for it,
        // which below stands for failure.
        if (value.c_str()[0] == '\0') {
            Store(key, false, std::string());
            return;
        }
        std::string text = EncryptString(value);
        // If enciphering fails, the text stored earlier stays in place; the trace names the key
        // and not the value.
        if (!text.empty())
            StoreBracketed(key, true, text);
        else
            _brtrace_("The settings value %s could not be enciphered and was not stored\n", key);
        return;
    }
    std::string text;
    value = FindBracketed(key, text) ? DecryptString(text) : std::string();
}

// --- Enciphering --------------------------------------------------------------------------

std::string CIniFile::EncryptString(const std::string& text)
{
    // Ends the text at its first zero byte, because DecryptString takes the first zero as the
    // start of the padding.
    std::string data(text.c_str());
    std::size_t size = data.size();
    if (size == 0 || !RunCipher(true, data, size))
        return std::string();
    std::string letters;
    letters.reserve(data.size() * 2);
    // Each byte becomes two letters from A to P, high half first: 0x4F gives "EP". A text of 5
    // bytes is padded to 8 and so takes 16 letters.
    for (unsigned char byte : data) {
        letters += static_cast<char>('A' + (byte >> 4));
        letters += static_cast<char>('A' + (byte & 0x0F));
    }
    return letters;
}

std::string CIniFile::DecryptString(const std::string& text)
{
    // Two letters to a byte; a single letter left over at the end is ignored.
    std::size_t size = text.size() / 2;
    if (size == 0)
        return std::string();
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // 65 is 'A': "EP" gives 4 and 15, and 4 * 16 + 15 = 79 = 0x4F.
        unsigned high = static_cast<unsigned char>(text[2 * i]) - 65u;
        unsigned low = static_cast<unsigned char>(text[2 * i + 1]) - 65u;
        data[i] = static_cast<char>((high * 16u + low) & 0xFF);
    }
    if (!RunCipher(false, data, size))
        return std::string();
    // Cuts off the zero bytes that filled the last block: "hello" comes back as 8 bytes and is cut
    // to 5. Without a zero the whole size stays.
    data.resize(strnlen(data.c_str(), size));
    return StoredBytesToUtf8(data);
}

// --- LOGFONT and rectangle texts -------------------------------------------------------

int CIniFile::LogFontConvertString(LOGFONT* font, std::string* text, int write)
{
    if (!font || !text)
        return 0;
    if (write) {
        // Five signed numbers, eight bytes, the face name and "@", for example
        // "-12,0,0,0,400,0,0,0,1,0,0,0,0,Arial@". Reading below relies on this order.
        std::int32_t longs[5] = {font->lfHeight, font->lfWidth, font->lfEscapement, font->lfOrientation,
                                 font->lfWeight};
        BYTE bytes[8] = {font->lfItalic,       font->lfUnderline,     font->lfStrikeOut, font->lfCharSet,
                         font->lfOutPrecision, font->lfClipPrecision, font->lfQuality,
                         font->lfPitchAndFamily};
        std::string out = JoinSigned(longs, 5);
        for (BYTE b : bytes)
            out += "," + FormatUInt32(b);
        out += ",";
        out += NameOf(reinterpret_cast<const BYTE*>(font->lfFaceName), LF_FACESIZE);
        out += "@";
        *text = std::move(out);
        return 1;
    }
    std::uint32_t numbers[13];
    const char* p = text->c_str();
    const char* end = p + std::strlen(p);
    // All 13 numbers and the comma after them must be there before the font is touched, so a
    // damaged text returns 0 and leaves it as it was.
    if (!ScanList(p, end, numbers, 13) || p >= end || *p != ',')
        return 0;
    ++p;
    // The face name runs to the "@" that ends the text, so that a "-" in it stays.
    std::string_view name(p, static_cast<std::size_t>(end - p));
    // The last "@" ends the name, so "A@B@" gives "A@B"; if there is none, the rest of the text is
    // the name.
    std::size_t at = name.rfind('@');
    if (at != std::string_view::npos)
        name = name.substr(0, at);
    font->lfHeight = static_cast<std::int32_t>(numbers[0]);
    font->lfWidth = static_cast<std::int32_t>(numbers[1]);
    font->lfEscapement = static_cast<std::int32_t>(numbers[2]);
    font->lfOrientation = static_cast<std::int32_t>(numbers[3]);
    font->lfWeight = static_cast<std::int32_t>(numbers[4]);
    BYTE* bytes[8] = {&font->lfItalic,       &font->lfUnderline,     &font->lfStrikeOut, &font->lfCharSet,
                      &font->lfOutPrecision, &font->lfClipPrecision, &font->lfQuality,
                      &font->lfPitchAndFamily};
    for (int i = 0; i < 8; ++i)
        *bytes[i] = static_cast<BYTE>(numbers[5 + i]);
    // The face name is converted and cut to the field like the device name of a DEVMODE.
    CopyName(name, reinterpret_cast<BYTE*>(font->lfFaceName), LF_FACESIZE);
    return 1;
}

int CIniFile::RectConvertString(RECT& rect, std::string& text, int write)
{
    if (write) {
        // The order is left, right, top, bottom and not that of RECT: left 10, top 20, right 110,
        // bottom 70 gives "10,110,20,70". Reading assigns in the same order.
        std::int32_t parts[4] = {rect.left, rect.right, rect.top, rect.bottom};
        text = JoinSigned(parts, 4);
        return 1;
    }
    std::uint32_t bits[4];
    // rect is changed only once all four numbers have been read; further text after them is
    // ignored.
    if (!ScanNumbers(text, bits, 4))
        return 0;
    rect.left = static_cast<std::int32_t>(bits[0]);
    rect.right = static_cast<std::int32_t>(bits[1]);
    rect.top = static_cast<std::int32_t>(bits[2]);
    rect.bottom = static_cast<std::int32_t>(bits[3]);
    return 1;
}
