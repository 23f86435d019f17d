// The item tree of a data file, unzipped and decoded by Debian's protoc
// (through python3-olefile), for the tests that check what it holds. The
// test binary defines QBX_PYTHON3, QBX_PROTOC and QBX_ELEMENT_PROTO_DIR.
#pragma once

#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline std::string DecodedTree(const std::string& path)
{
    std::string output;
    int rc = RunProcess(
        {QBX_PYTHON3, "-c",
         "import olefile, struct, subprocess, sys, zlib\n"
         "data = olefile.OleFileIO(sys.argv[1]).openstream('TREE').read()\n"
         "(n,) = struct.unpack('<i', data[:4])\n"
         "tree = data[4:4 + n]\n"
         "if tree[:4] == b'\\x04\\x03\\x08\\x00':\n"
         "    tree = zlib.decompress(tree[4:])\n"
         "r = subprocess.run([sys.argv[2], '--decode=PBElements', '--proto_path=' + sys.argv[3], 'element.proto'],"
         " input=tree, stdout=subprocess.PIPE)\n"
         "sys.stdout.write(r.stdout.decode('utf-8', 'replace'))\n"
         "sys.exit(r.returncode)\n",
         path, QBX_PROTOC, QBX_ELEMENT_PROTO_DIR},
        &output);
    EXPECT_EQ(rc, 0) << output;
    return output;
}

}  // namespace testsupport
