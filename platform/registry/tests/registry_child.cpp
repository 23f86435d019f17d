// A second process of the program for the store's tests: it runs one
// command against the registry of the environment it was started in.
//   set KEY NAME TEXT          store a text
//   get KEY NAME               print the text, or "<missing>"
//   write-many KEY PREFIX N    store PREFIX0 .. PREFIXN-1, each with its number
//   increment KEY NAME N       add 1 to a number N times, each under the lock
//   loop KEY NAME PAD          store "one" and "two" in turn for ever (prints
//                              "ready" after the first), padding the store
#include "platform/registry/registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

HKEY Create(const char* path)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot create %s\n", path);
        std::exit(3);
    }
    return key;
}

void SetText(HKEY key, const std::string& name, const std::string& text)
{
    if (RegSetValueEx(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>(text.size() + 1)) != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot set %s\n", name.c_str());
        std::exit(4);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4)
        return 2;
    std::string command = argv[1];
    HKEY key = Create(argv[2]);
    if (command == "set" && argc == 5) {
        SetText(key, argv[3], argv[4]);
    } else if (command == "get") {
        char buffer[4096];
        DWORD size = sizeof buffer;
        DWORD type = 0;
        if (RegQueryValueEx(key, argv[3], nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS)
            std::printf("%s", buffer);
        else
            std::printf("<missing>");
    } else if (command == "write-many" && argc == 5) {
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            SetText(key, std::string(argv[3]) + std::to_string(i), std::to_string(i));
    } else if (command == "increment" && argc == 5) {
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i) {
            registry::CStoreLock lock;
            DWORD value = 0;
            DWORD size = sizeof value;
            RegQueryValueEx(key, argv[3], nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            ++value;
            if (RegSetValueEx(key, argv[3], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4) != ERROR_SUCCESS)
                return 5;
        }
    } else if (command == "loop" && argc == 5) {
        SetText(key, "Pad", std::string(static_cast<size_t>(std::atoi(argv[4])), 'p'));
        for (unsigned long i = 0;; ++i) {
            SetText(key, argv[3], i % 2 ? "two" : "one");
            if (i == 0) {
                std::printf("ready\n");
                std::fflush(stdout);
            }
        }
    } else {
        return 2;
    }
    RegCloseKey(key);
    return 0;
}
