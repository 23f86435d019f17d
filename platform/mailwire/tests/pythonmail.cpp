/*
 * Runs a Python script over a message file and turns its output, one field per line as key, tab
 * and hex value, into a list of pairs that the getters search. OfBytes first writes its bytes to a
 * file and then goes through OfFile. Both draw on one counter for their temporary file names.
 */
#include "platform/mailwire/tests/pythonmail.h"

#include "platform/mailwire/tests/servers.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace mailtest {

namespace {

// Two digits make one byte, so "4869" gives "Hi". An odd last digit is dropped, and an empty
// string gives an empty value.
std::string FromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

int g_reading = 0;

}  // namespace

std::string GetDataFolder()
{
    return MAILTEST_SCRIPT_DIR "/data";
}

CPythonReading CPythonReading::OfFile(const std::string& path)
{
    std::string output = path + ".python-" + std::to_string(++g_reading);
    int code = RunProgram({"/usr/bin/python3", GetDataFolder() + "/read_message.py", path}, output);
    std::ifstream in(output);
    std::ostringstream text;
    text << in.rdbuf();
    std::remove(output.c_str());
    if (code != 0)
        throw std::runtime_error("read_message.py failed on " + path + ": " + text.str());
    CPythonReading reading;
    std::istringstream lines(text.str());
    for (std::string line; std::getline(lines, line);) {
        // Hex values hold no tab or newline, so a value cannot break the line format. Lines
        // without a tab are skipped.
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            reading.m_fields.emplace_back(line.substr(0, tab), FromHex(line.substr(tab + 1)));
    }
    return reading;
}

CPythonReading CPythonReading::OfBytes(const std::string& bytes, const std::string& folder)
{
    std::string path = folder + "/python-input-" + std::to_string(++g_reading) + ".eml";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    CPythonReading reading = OfFile(path);
    std::remove(path.c_str());
    return reading;
}

// The first match wins when a key repeats. Has tells an empty value from a missing field.
std::string CPythonReading::Get(const std::string& key) const
{
    for (const auto& [k, v] : m_fields) {
        if (k == key)
            return v;
    }
    return {};
}

bool CPythonReading::Has(const std::string& key) const
{
    for (const auto& [k, v] : m_fields) {
        if (k == key)
            return true;
    }
    return false;
}

std::vector<std::string> CPythonReading::GetAll(const std::string& key) const
{
    std::vector<std::string> values;
    for (const auto& [k, v] : m_fields) {
        if (k == key)
            values.push_back(v);
    }
    return values;
}

int CPythonReading::GetAttachmentCount() const
{
    return std::stoi(Get("attachments").empty() ? "0" : Get("attachments"));
}

}  // namespace mailtest
