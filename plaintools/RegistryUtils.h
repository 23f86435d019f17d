// Values under the current user's registry key: read, write, test and
// delete, and the program's own keys. No helper raises: reads give their
// default or false, writes false, deletion is silent. Each helper opens its
// key and closes it before it returns. Any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

// "Software\Brelmont\Quillbox 11", a new text each call.
std::string GetQBKey();
// "Software\Brelmont\Quillbox 10".
std::string GetPriorVersionQBKey();

// The text of a value read through a buffer of 200 bytes: default when the
// value is missing or longer than 199 bytes. The key is created when missing;
// the value's type is not checked. An empty value name is the default value.
std::string ReadFromRegistry(const std::string& subKey, const std::string& valueName,
                             const std::string& defaultValue);
// Stores a text value (REG_SZ); true when stored.
bool WriteToRegistry(const std::string& subKey, const std::string& valueName, const std::string& value);
// At most four bytes of the value laid over the default, little-endian; the
// default when the value is missing. The key is created when missing.
DWORD ReadDWFromRegistry(const std::string& subKey, const std::string& valueName, DWORD defaultValue);
bool WriteDWToRegistry(const std::string& subKey, const std::string& valueName, DWORD value);
// A REG_BINARY value into a buffer from malloc, which the caller frees with
// free; false (and *data null) when the key or value is missing or of
// another type. The key is not created.
bool ReadBinaryFromRegistry(const char* subKey, const char* valueName, BYTE** data, DWORD* size);
bool WriteBinaryToRegistry(const char* subKey, const char* valueName, const BYTE* data, DWORD size);
// Whether the value exists (its type to *type when type is not null). The key
// is not created.
bool IsInRegistry(const char* subKey, const char* valueName, DWORD* type);
// Removes the value; nothing is reported. The key is not created.
void DeleteFromRegistry(const char* subKey, const char* valueName);
