// What the bitmap tests share: pictures of a known pattern, saving and
// loading through memory files, a picture's bytes for comparing, pixels seen
// from the top, the assertions and traces a call makes, and Debian's Pillow.
#pragma once

#include "wintools/DIB.h"

#include <functional>
#include <string>
#include <vector>

namespace dibtest {

// The pattern colour of pixel (x, y), rows from the top; the Pillow script
// paints the same.
COLORREF PatternColor(int x, int y);
// A palette entry of the pattern: (i, 255 - i, 7 i mod 256).
COLORREF PaletteColor(int index);
// The pattern palette index of pixel (x, y): (x + 3 y) mod entries.
int PatternIndex(int x, int y, int entries);

// A picture of the bit count: 24 and 32 bits hold PatternColor (32 bits
// with fourth byte 0x5A), up to 8 bits the pattern indices over a table of
// PaletteColor, 16 bits the pattern in 5-5-5.
CDIBitmap* MakePattern(CDIBitmap& bmp, int width, int height, int bitCount);

// The colour of (x, y) with rows counted from the top.
COLORREF TopPixel(const CDIBitmap& bmp, int x, int y);

// The info block and rows as bytes (empty for an empty bitmap).
std::string Snapshot(const CDIBitmap& bmp);

// Save into a memory file; its bytes.
std::string SaveBytes(CDIBitmap& bmp, bool fileHeader);
// Load from the bytes in a memory file.
bool LoadBytes(CDIBitmap& bmp, const std::string& bytes, bool fileHeader);

// A stream over a copy of the bytes.
IStream* StreamOf(const std::string& bytes);

// Records assertion expressions and trace lines while it lives.
class CLogRecorder {
public:
    CLogRecorder();
    ~CLogRecorder();
    std::vector<std::string> assertions;
    std::vector<std::string> traces;

private:
    struct Impl;
    Impl* m_pImpl;
};

// Runs Debian's python3 on the test data's pictures.py; its output.
std::string RunPictures(const std::vector<std::string>& args);

// Little-endian fields of file bytes.
unsigned Le32(const std::string& bytes, std::size_t at);
unsigned Le16(const std::string& bytes, std::size_t at);
std::string PutLe32(unsigned value);

}  // namespace dibtest
