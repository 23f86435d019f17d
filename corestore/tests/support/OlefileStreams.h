// One manager's stream of a data file, seen and damaged through Debian's
// python3-olefile (so that nothing of ours reads or writes the bytes), and
// the two file families a manager's stream is checked in. Main thread of
// the test only.
#pragma once

#include "corestore/tests/support/PythonRun.h"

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
