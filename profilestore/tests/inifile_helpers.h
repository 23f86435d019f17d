// Settings objects for the tests: one made from the text of a section "S",
// one that stores into "S", the text a key holds, and one filled with many
// keys.
#pragma once

#include "profilestore/IniFile.h"
#include "profilestore/IniFile_p.h"

#include <memory>
#include <optional>
#include <string>

namespace inifiletest {

// A loading object whose current section "S" holds the lines of body.
inline std::unique_ptr<CIniFile> Reading(const std::string& body)
{
    auto ini = std::make_unique<CIniFile>("", false);
    CIniFileAccess::Parse(*ini, "[S]\r\n" + body);
    ini->SetSection("S");
    return ini;
}

// A loading object whose section "S" holds key=value.
inline std::unique_ptr<CIniFile> ReadingValue(const std::string& key, const std::string& value)
{
    return Reading(key + "=" + value + "\r\n");
}

// A storing object with the current section "S".
inline std::unique_ptr<CIniFile> Storing()
{
    auto ini = std::make_unique<CIniFile>("", true);
    ini->SetSection("S");
    return ini;
}

// The text of the key in section "S"; none when it is not there.
inline std::optional<std::string> StoredValue(const CIniFile& ini, const std::string& key)
{
    const auto& sections = CIniFileAccess::GetSections(ini);
    auto section = sections.find("S");
    if (section == sections.end())
        return std::nullopt;
    auto it = section->second.find(key);
    if (it == section->second.end())
        return std::nullopt;
    return it->second;
}

// Makes the section "Big" current and stores count keys of about 100
// bytes each, their values marked with the tag.
inline void Fill(CIniFile& ini, int count, const std::string& tag)
{
    ini.SetSection("Big");
    for (int i = 0; i < count; ++i) {
        std::string value = tag + std::string(90, 'v') + std::to_string(i);
        ini.Serialize(("key" + std::to_string(i)).c_str(), value, std::string());
    }
}

}  // namespace inifiletest
