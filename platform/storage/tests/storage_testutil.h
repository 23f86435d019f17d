// Helpers shared by the storage tests: short calls for the common steps,
// states of whole files, and the outside tools run as child processes.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace storagetest {

using StoragePtr = CComPtr<IStorage>;
using StreamPtr = CComPtr<IStream>;
using LockBytesPtr = CComPtr<ILockBytes>;

inline std::u16string W(const std::string& text)
{
    return Utf8ToUtf16(text);
}

constexpr DWORD kRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr DWORD kCreate = STGM_CREATE | kRW;

// A file with 4096-byte sectors, as the data files are written.
HRESULT CreateFile4k(const std::string& path, DWORD mode, IStorage** root);
HRESULT CreateFileWithSectors(const std::string& path, DWORD mode, ULONG sectorSize, IStorage** root);
HRESULT OpenFile(const std::string& path, DWORD mode, IStorage** root);

// Creates (replacing) a stream and writes the bytes; fails the test otherwise.
void WriteStream(IStorage* storage, const std::string& name, const std::string& bytes);
// The whole stream; fails the test when it does not open.
std::string ReadStream(IStorage* storage, const std::string& name);
StoragePtr MakeStorage(IStorage* parent, const std::string& name);
StoragePtr OpenStorage(IStorage* parent, const std::string& name, DWORD mode = kRW);
// The element names of a storage, in enumeration order.
std::vector<std::string> Names(IStorage* storage);

// Every stream below a storage: path ("a/b/stream") -> bytes.
std::map<std::string, std::string> Contents(IStorage* storage);

using State = std::map<std::string, std::string>;
// Makes a root hold a state (in the form Contents gives), element by
// element; the first failure is returned.
HRESULT ApplyState(IStorage* root, const State& target);
// One of a series of states a data file goes through: streams come, go and
// change size from one to the next.
State GenerationState(int g);

// Bytes of a given length that differ with the seed.
std::string Pattern(std::size_t length, unsigned seed);
std::string Sha256(const std::string& bytes);

// Runs a program with arguments (no shell), gives its standard output and
// exit status.
int RunProgram(const std::vector<std::string>& argv, std::string* output);
// Debian's own interpreter, for Debian's python3-* packages.
constexpr const char* kPython = "/usr/bin/python3";
bool HaveProgram(const std::string& path);

}  // namespace storagetest
