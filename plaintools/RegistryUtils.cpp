#include "plaintools/RegistryUtils.h"

#include "plaintools/RegistryUtils_p.h"

#include "platform/registry/registry.h"

#include <cstdlib>
#include <cstring>

namespace {

// An open key, closed when it goes.
class CKey {
public:
    CKey(const char* subKey, bool create)
    {
        LONG rc = create ? RegCreateKeyEx(HKEY_CURRENT_USER, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_ALL_ACCESS, nullptr, &m_hKey, nullptr)
                         : RegOpenKeyEx(HKEY_CURRENT_USER, subKey, 0, KEY_ALL_ACCESS, &m_hKey);
        if (rc != ERROR_SUCCESS)
            m_hKey = nullptr;
    }
    ~CKey()
    {
        if (m_hKey)
            RegCloseKey(m_hKey);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    HKEY Get() const { return m_hKey; }

private:
    HKEY m_hKey = nullptr;
};

bool SetValue(const char* subKey, const char* valueName, DWORD type, const BYTE* data, DWORD size)
{
    CKey key(subKey, true);
    return key.Get() && RegSetValueEx(key.Get(), valueName, 0, type, data, size) == ERROR_SUCCESS;
}

}  // namespace

std::string GetQBKey()
{
    return "Software\\Brelmont\\Quillbox 11";
}

std::string GetPriorVersionQBKey()
{
    return "Software\\Brelmont\\Quillbox 10";
}

std::string ReadFromRegistry(const std::string& subKey, const std::string& valueName, const std::string& defaultValue)
{
    CKey key(subKey.c_str(), true);
    if (!key.Get())
        return defaultValue;
    char buffer[200];
    DWORD size = sizeof buffer;
    if (RegQueryValueEx(key.Get(), valueName.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return defaultValue;
    return std::string(buffer, strnlen(buffer, size));
}

bool WriteToRegistry(const std::string& subKey, const std::string& valueName, const std::string& value)
{
    return SetValue(subKey.c_str(), valueName.c_str(), REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                    static_cast<DWORD>(value.size() + 1));
}

DWORD ReadDWFromRegistry(const std::string& subKey, const std::string& valueName, DWORD defaultValue)
{
    CKey key(subKey.c_str(), true);
    if (!key.Get())
        return defaultValue;
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(defaultValue >> (8 * i));
    DWORD size = sizeof bytes;
    if (RegQueryValueEx(key.Get(), valueName.c_str(), nullptr, nullptr, bytes, &size) != ERROR_SUCCESS)
        return defaultValue;
    return static_cast<DWORD>(bytes[0]) | (static_cast<DWORD>(bytes[1]) << 8) | (static_cast<DWORD>(bytes[2]) << 16) |
           (static_cast<DWORD>(bytes[3]) << 24);
}

bool WriteDWToRegistry(const std::string& subKey, const std::string& valueName, DWORD value)
{
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<BYTE>(value >> (8 * i));
    return SetValue(subKey.c_str(), valueName.c_str(), REG_DWORD, bytes, sizeof bytes);
}

bool ReadBinaryFromRegistry(const char* subKey, const char* valueName, BYTE** data, DWORD* size)
{
    if (!data || !size)
        return false;
    *data = nullptr;
    CKey key(subKey, false);
    if (!key.Get())
        return false;
    DWORD length = 0;
    if (RegQueryValueEx(key.Get(), valueName, nullptr, nullptr, nullptr, &length) != ERROR_SUCCESS)
        return false;
    auto* buffer = static_cast<BYTE*>(std::malloc(length ? length : 1));
    if (!buffer)
        return false;
    DWORD type = 0;
    if (RegQueryValueEx(key.Get(), valueName, nullptr, &type, buffer, &length) != ERROR_SUCCESS || type != REG_BINARY) {
        std::free(buffer);
        return false;
    }
    *data = buffer;
    *size = length;
    return true;
}

bool WriteBinaryToRegistry(const char* subKey, const char* valueName, const BYTE* data, DWORD size)
{
    return SetValue(subKey, valueName, REG_BINARY, data, size);
}

bool IsInRegistry(const char* subKey, const char* valueName, DWORD* type)
{
    CKey key(subKey, false);
    DWORD found = 0;
    if (!key.Get() || RegQueryValueEx(key.Get(), valueName, nullptr, &found, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    if (type)
        *type = found;
    return true;
}

void DeleteFromRegistry(const char* subKey, const char* valueName)
{
    CKey key(subKey, false);
    if (key.Get())
        RegDeleteValue(key.Get(), valueName);
}

bool ReadWholeTextFromRegistry(const std::string& subKey, const std::string& valueName, std::string& text)
{
    CKey key(subKey.c_str(), false);
    if (!key.Get())
        return false;
    // The value may grow between asking its length and reading it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        DWORD length = 0;
        if (RegQueryValueEx(key.Get(), valueName.c_str(), nullptr, nullptr, nullptr, &length) != ERROR_SUCCESS)
            return false;
        std::string buffer(length, '\0');
        LONG rc = RegQueryValueEx(key.Get(), valueName.c_str(), nullptr, nullptr,
                                  reinterpret_cast<BYTE*>(buffer.data()), &length);
        if (rc == ERROR_MORE_DATA)
            continue;
        if (rc != ERROR_SUCCESS)
            return false;
        buffer.resize(length);
        text.assign(buffer.c_str(), strnlen(buffer.c_str(), buffer.size()));
        return true;
    }
    return false;
}
