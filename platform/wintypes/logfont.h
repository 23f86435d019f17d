// The logical font record of the Windows drawing interface, as settings,
// stored items and font choices keep it: 28 bytes of numeric fields, then a
// face name of at most 31 bytes and a zero. A plain value; any thread.
#pragma once

#include "platform/wintypes/wintypes.h"

constexpr int LF_FACESIZE = 32;

struct LOGFONTA {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LOGFONTA;

#include <cstring>
#include <string>

constexpr LONG FW_DONTCARE = 0;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_SEMIBOLD = 600;
constexpr LONG FW_BOLD = 700;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SYMBOL_CHARSET = 2;

// A headless program has no screen device context: font heights in pixels
// are taken at 96 pixels per inch, as a Windows screen at 100% is.
constexpr int kScreenPixelsPerInch = 96;

// The face name as a string (up to its terminator or the 32 bytes).
inline std::string GetLogFontFaceName(const LOGFONT& font)
{
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, LF_FACESIZE));
}

// Sets the face name, cut to 31 bytes on a character boundary.
inline void SetLogFontFaceName(LOGFONT& font, const std::string& face)
{
    std::size_t n = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
    while (n > 0 && n < face.size() && (static_cast<unsigned char>(face[n]) & 0xC0) == 0x80)
        --n;
    std::memset(font.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(font.lfFaceName, face.data(), n);
}

// Point size of a LOGFONT height on that screen, rounded (a cell height is
// taken as the character height: the font's leading is not known here).
inline int LogFontHeightToPoints(LONG height)
{
    long long pixels = height < 0 ? -static_cast<long long>(height) : height;
    return static_cast<int>((pixels * 72 + kScreenPixelsPerInch / 2) / kScreenPixelsPerInch);
}
