// One manager's stream of a data file, seen and damaged through Debian's
// python3-olefile (so that nothing of ours reads or writes the bytes), and
// the two file families a manager's stream is checked in. Main thread of
// the test only.
#pragma once

#include "corestore/tests/support/PythonRun.h"
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace testsupport {

// The bytes of the first stream whose name starts with the prefix, in hex.
inline std::string OlefileStreamHex(const std::string& python, const std::string& path, const std::string& prefix)
{
    static const char kRaw[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
name = [e for e in ole.listdir() if e[-1].startswith(sys.argv[2])][0]
print(ole.openstream(name).read().hex())
)";
    return RunPythonProgram(python, kRaw, {path, prefix});
}

// Replaces the bytes at the offset (taken modulo the stream's size) of that
// stream; its size stays.
inline void OlefilePatchStream(const std::string& python, const std::string& path, const std::string& prefix,
                               std::size_t offset, const std::string& hex)
{
    static const char kPatch[] = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1], write_mode=True)
name = [e for e in ole.listdir() if e[-1].startswith(sys.argv[2])][0]
data = bytearray(ole.openstream(name).read())
off = int(sys.argv[3]) % len(data)
patch = bytes.fromhex(sys.argv[4])
data[off:off + len(patch)] = patch
ole.write_stream(name, bytes(data))
ole.close()
)";
    RunPythonProgram(python, kPatch, {path, prefix, std::to_string(offset), hex});
}

// Whether any stream of the compound file holds the text, as UTF-8 or as
// UTF-16, its item tree unzipped first.
inline bool OlefileHoldsText(const std::string& python, const std::string& path, const std::string& text)
{
    const std::u16string wide = Utf8ToUtf16(text);
    const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    std::string hex;
    for (const std::string* p : {&text, &utf16}) {
        for (unsigned char c : *p) {
            static const char digits[] = "0123456789abcdef";
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        hex += ' ';
    }
    static const char kFind[] = R"(
import olefile, sys, zlib
ole = olefile.OleFileIO(sys.argv[1])
wanted = [bytes.fromhex(h) for h in sys.argv[2].split()]
for entry in ole.listdir(streams=True, storages=False):
    data = ole.openstream(entry).read()
    if entry == ['TREE'] and data[4:8] == b'\x04\x03\x08\x00':
        data = zlib.decompress(data[8:])
    if any(w in data for w in wanted):
        print('found in', '/'.join(entry))
        sys.exit(0)
sys.exit(1)
)";
    std::string output;
    return RunProcess({python, "-c", kFind, path, hex}, &output) == 0;
}

// A data file's family by the version it is made at: the item tree (-1)
// or the older one of a stream per item.
struct FileVersion {
    const char* name;
    int version;
};

inline auto BothFileFamilies()
{
    return ::testing::Values(FileVersion {"ItemTree", -1}, FileVersion {"NodeStreams", 1102});
}

}  // namespace testsupport
