// Implementation only: the registry store's contents in memory and its text
// form, shared by registry.cpp, its tests and its fuzz target.
//
// The file, UTF-8 text with LF line ends (a CR before the LF is tolerated):
//
//   Quillbox registry 1                 first line, always
//   [Software\Brelmont\Quillbox 11]      a key: its path from the root
//   "DataPath"=sz:"/home/a/Data"         a text value
//   @=dword:42                           the key's default value, a number
//   "Blob"=binary:00ff7f                 bytes in hex, two digits each
//
// Blank lines are skipped. Names and texts are quoted; inside, '\\', '"',
// "\n", "\r", "\t" and "\xHH" are escapes, and a control character must be
// escaped. A number is decimal, 0 to 4294967295. A key line holds no control
// character; a key's missing parents are added. Limits the reader enforces:
// the file at most kMaxStoreBytes, a value at most kMaxValueBytes; a zero
// byte inside a name or text is refused. An empty file is an empty store.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace registry {

constexpr std::size_t kMaxStoreBytes = 64u << 20;
constexpr std::size_t kMaxValueBytes = 1u << 20;

// Orders names by ASCII letters without case, as the registry compares them.
struct CNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct CValue {
    DWORD nType = 0;      // REG_SZ, REG_DWORD or REG_BINARY
    std::string data;     // the text without its zero, four bytes LE, or the bytes
};

using ValueMap = std::map<std::string, CValue, CNameLess>;
// Key path ("A\B\C", "" for the root) to its values.
using KeyMap = std::map<std::string, ValueMap, CNameLess>;

// Adds a key and every missing parent of it.
void AddKey(KeyMap& keys, const std::string& path);
// The full path of subKey (null or empty: parent itself) below parent; false
// for a name the registry refuses: a leading '\', an empty name between two
// '\', a control character.
bool JoinKeyPath(const std::string& parent, const char* subKey, std::string& out);

// Parses a store; false with error holding the line and the defect.
bool ParseStore(std::string_view text, KeyMap& keys, std::string& error);
std::string SerializeStore(const KeyMap& keys);

}  // namespace registry
