// An OLE object's compound file for tests: streams that Python writes,
// packed by libgsf's `gsf createole`. "\x01CompObj" (the header, the user
// type "Paint Picture", no clipboard format, the ProgID "Paint.Picture")
// and, by the kind, "\x02OlePres000":
// - "none": no presentation;
// - "dib": a 2 x 2 24-bit bitmap (bottom-up: blue, white; red, green on
//   top), 53 x 53 HIMETRIC;
// - "damaged": that bitmap with a size 1000 bytes beyond its bytes;
// - "metafile": that bitmap inside a metafile's StretchDIB record
//   (CF_METAFILEPICT).
// Writes folder/object.ole and the bitmap's packed bytes as folder/dib.bin;
// returns the compound file's bytes.
#pragma once

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>

namespace testsupport {

inline std::string GsfObject(const std::string& kind, const std::string& folder)
{
    const std::string script = R"PY(
import os, struct, sys
folder, kind = sys.argv[1], sys.argv[2]
def prefixed(text):
    return struct.pack('<I', len(text) + 1) + text + b'\0'
compobj = struct.pack('<II', 0xFFFE0001, 0xA03) + struct.pack('<I', 0xFFFFFFFF) + bytes(16)
compobj += prefixed(b'Paint Picture') + struct.pack('<I', 0) + prefixed(b'Paint.Picture')
names = [os.path.join(folder, '\x01CompObj')]
open(names[0], 'wb').write(compobj)
rows = bytes([255, 0, 0, 255, 255, 255, 0, 0]) + bytes([0, 0, 255, 0, 255, 0, 0, 0])
dib = struct.pack('<IiiHHIIiiII', 40, 2, 2, 1, 24, 0, len(rows), 2835, 2835, 0, 0) + rows
open(os.path.join(folder, 'dib.bin'), 'wb').write(dib)
if kind != 'none':
    fmt, data, size = 8, dib, len(dib) + (1000 if kind == 'damaged' else 0)
    if kind == 'metafile':
        params = struct.pack('<IH', 0x00CC0020, 0) + struct.pack('<8h', 2, 2, 0, 0, 2, 2, 0, 0)
        record = struct.pack('<IH', (6 + len(params) + len(dib)) // 2, 0x0F43) + params + dib
        end = struct.pack('<IH', 3, 0)
        words = (18 + len(record) + len(end)) // 2
        data = struct.pack('<HHHIHIH', 1, 9, 0x300, words, 0, len(record) // 2, 0) + record + end
        fmt, size = 3, len(data)
    pres = struct.pack('<III', 0xFFFFFFFF, fmt, 4) + struct.pack('<IiIIIII', 1, -1, 2, 0, 53, 53, size) + data
    names.append(os.path.join(folder, '\x02OlePres000'))
    open(names[1], 'wb').write(pres)
os.execvp('gsf', ['gsf', 'createole', os.path.join(folder, 'object.ole')] + names)
)PY";
    std::string output;
    EXPECT_EQ(RunProcess({"/usr/bin/python3", "-c", script, folder, kind}, &output), 0) << output;
    return ReadFile(folder + "/object.ole");
}

}  // namespace testsupport
