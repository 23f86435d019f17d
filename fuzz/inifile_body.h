// The body of the settings file's fuzz target, shared with the ordinary test
// that replays the corpus: the bytes are parsed as a loaded settings file,
// every key is read through every typed form, the values read are stored
// again, and the file image is parsed back. Returns false when an
// invariant breaks: a fixed name field without its zero, a text that is not
// UTF-8, a list longer than its value, a file image that does not read
// back as the same entries, or an enciphered text that does not decipher
// to itself. The cipher component must be registered.
#pragma once

#include "profilestore/IniFile.h"
#include "profilestore/IniFile_p.h"

#include "platform/wintypes/unicode.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace inifilefuzz {

// Enough keys to reach every form, few enough to stay fast.
constexpr std::size_t kMaxKeys = 64;

inline bool HasZero(const void* field, std::size_t size)
{
    return std::memchr(field, 0, size) != nullptr;
}

// Reads the key of the current section through every form and stores what
// was read into store under the same key; false when an invariant breaks.
inline bool ReadEveryForm(CIniFile& ini, CIniFile& store, const char* key, std::size_t valueSize)
{
    bool b = false;
    int i = 0;
    unsigned int u = 0;
    long l = 0;
    unsigned long ul = 0;
    unsigned short us = 0;
    char c = 0;
    unsigned char uc = 0;
    float f = 0;
    double d = 0;
    std::string s;
    CDate date;
    COleDateTime when;
    COleDateTimeSpan span;
    CTime time;
    CTimeSpan timeSpan;
    CPoint point;
    CSize size;
    CRect rect;
    LOGFONT font{};
    DEVMODE mode{};
    DEVMODE modeDefault{};
    WINDOWPLACEMENT place{};
    std::vector<std::string> list;
    std::string secret;

    ini.IsKeyExists(key);
    ini.Serialize(key, b, true);
    ini.Serialize(key, i, 1);
    ini.Serialize(key, u, 1u);
    ini.Serialize(key, l, 1L);
    ini.Serialize(key, ul, 1UL);
    ini.Serialize(key, us, static_cast<unsigned short>(1));
    ini.Serialize(key, c, 'c');
    ini.Serialize(key, uc, static_cast<unsigned char>('c'));
    ini.Serialize(key, f, 1.0f);
    ini.Serialize(key, d, 1.0);
    ini.Serialize(key, s, std::string("default"));
    ini.Serialize(key, date, CDate());
    ini.Serialize(key, when, COleDateTime());
    ini.Serialize(key, span, COleDateTimeSpan());
    ini.Serialize(key, time, CTime());
    ini.Serialize(key, timeSpan, CTimeSpan());
    ini.Serialize(key, point, CPoint());
    ini.Serialize(key, size, CSize());
    ini.Serialize(key, rect, CRect());
    ini.Serialize(key, font, LOGFONT{});
    ini.Serialize(key, mode, nullptr);
    ini.Serialize(key, mode, &modeDefault);
    ini.Serialize(key, place, WINDOWPLACEMENT{});
    ini.Serialize(key, &list);
    ini.SerializeEncrypted(key, secret);

    bool ok = IsValidUtf8(s) && IsValidUtf8(secret);
    ok = ok && HasZero(font.lfFaceName, LF_FACESIZE) && HasZero(mode.dmDeviceName, CCHDEVICENAME);
    ok = ok && list.size() <= valueSize;
    for (const std::string& item : list)
        ok = ok && IsValidUtf8(item);

    // Everything read goes back through the storing side of each form.
    store.Serialize(key, b, !b);
    store.Serialize(key, i, i + 1);
    store.Serialize(key, f, 0.0f);
    store.Serialize(key, s, std::string());
    store.Serialize(key, when, COleDateTime());
    store.Serialize(key, timeSpan, CTimeSpan());
    store.Serialize(key, rect, CRect());
    store.Serialize(key, font, font);
    store.Serialize(key, mode, &mode);
    store.Serialize(key, place, place);
    store.Serialize(key, &list);
    if (!secret.empty()) {
        std::string letters = CIniFile::EncryptString(secret);
        ok = ok && CIniFile::DecryptString(letters) == secret;
    }
    return ok;
}

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CIniFile ini("", false);
    CIniFileAccess::Parse(ini, bytes);
    CIniFile store("", true);
    CIniFileAccess::Parse(store, bytes);

    // A key that begins with "[" reads as a header when written back, so
    // only files without one must read back as the same entries.
    bool bracketKey = false;
    std::vector<std::pair<std::string, std::pair<std::string, std::size_t>>> keys;
    for (const auto& [section, entries] : CIniFileAccess::GetSections(ini)) {
        for (const auto& [key, value] : entries) {
            bracketKey = bracketKey || key[0] == '[';
            // The forms take the key up to a zero byte: such a key names another.
            if (keys.size() < kMaxKeys && key.find('\0') == std::string::npos)
                keys.push_back({section, {key, value.size()}});
        }
    }
    if (!bracketKey) {
        CIniFile again("", false);
        CIniFileAccess::Parse(again, CIniFileAccess::Format(ini));
        if (CIniFileAccess::GetSections(again) != CIniFileAccess::GetSections(ini))
            return false;
    }

    bool ok = true;
    for (const auto& [section, entry] : keys) {
        ini.SetSection(section);
        store.SetSection(section);
        ok = ReadEveryForm(ini, store, entry.first.c_str(), entry.second) && ok;
    }
    CIniFile image("", false);
    CIniFileAccess::Parse(image, CIniFileAccess::Format(store));
    return ok;
}

}  // namespace inifilefuzz
