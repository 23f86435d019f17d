// A bitmap's pixels set against what Pillow decoded, for the picture tests.
#pragma once

#include "wintools/DIB.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace qbxtest {

// The 24-bit bitmap's pixels as RGB, top row first.
inline std::vector<BYTE> TopDownRgb(const CDIBitmap& dib)
{
    std::vector<BYTE> out;
    const int w = dib.GetWidth();
    const int h = dib.GetHeight();
    const DWORD stride = dib.DWAlignedBytesPerLine();
    for (int y = 0; y < h; ++y) {
        const BYTE* row = dib.GetImageBitsPtr() + static_cast<std::size_t>(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x)
            out.insert(out.end(), {row[x * 3 + 2], row[x * 3 + 1], row[x * 3]});
    }
    return out;
}

// Pillow's RGBA composed on the background as the reader does it (alpha over
// the colour, gamma 1.0).
inline std::vector<BYTE> Composed(const std::string& rgba, COLORREF background)
{
    std::vector<BYTE> out;
    const int bg[3] = {GetRValue(background), GetGValue(background), GetBValue(background)};
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int a = static_cast<BYTE>(rgba[i + 3]);
        for (int c = 0; c < 3; ++c) {
            const int fg = static_cast<BYTE>(rgba[i + c]);
            out.push_back(static_cast<BYTE>((fg * a + bg[c] * (255 - a) + 127) / 255));
        }
    }
    return out;
}

struct Difference {
    int worst = 0;  // 256 when the sizes differ
    double mean = 0;
};

inline Difference Compare(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    Difference d;
    if (a.size() != b.size()) {
        d.worst = 256;
        return d;
    }
    double sum = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int diff = std::abs(int(a[i]) - int(b[i]));
        d.worst = std::max(d.worst, diff);
        sum += diff;
    }
    d.mean = a.empty() ? 0 : sum / static_cast<double>(a.size());
    return d;
}

}  // namespace qbxtest
