// The independent reference of the DES tests: the provider's key rule
// written again in Python (des_reference.py) with the cipher of the openssl
// command line. Tests define DES_REFERENCE_SCRIPT as the script's path.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace desreference {

inline std::string Hex(const std::vector<unsigned char>& bytes)
{
    std::string text;
    char buffer[3];
    for (unsigned char b : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02x", b);
        text += buffer;
    }
    return text;
}

inline std::string HexOf(const std::string& bytes)
{
    return Hex(std::vector<unsigned char>(bytes.begin(), bytes.end()));
}

// The reference's result in lower-case hexadecimal: mode "encrypt" or
// "decrypt", the password as key bytes, data of whole 8-byte blocks.
inline std::string Reference(const char* mode, const std::string& passwordBytes, const std::vector<unsigned char>& data)
{
    std::string command = std::string("/usr/bin/python3 ") + DES_REFERENCE_SCRIPT + " " + mode + " '" +
                          HexOf(passwordBytes) + "' " + Hex(data);
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        return "popen failed";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    return out;
}

}  // namespace desreference
