/*
 * Compares and resets font records, asks fontconfig which outline formats a family comes in, and
 * derives the task bar's edge from the gap between the work area and the screen. The functions
 * keep no state here and need no order of calls.
 */
#include "plaintools/FontUtils.h"

#include "platform/ui/realiser.h"
#include "platform/wintypes/sysmetrics.h"

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>

bool operator==(const LOGFONTA& a, const LOGFONTA& b)
{
    // A name that fills all LF_FACESIZE bytes has no zero, so the length is bounded.
    std::size_t length = ::strnlen(a.lfFaceName, LF_FACESIZE);
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           length == ::strnlen(b.lfFaceName, LF_FACESIZE) && std::memcmp(a.lfFaceName, b.lfFaceName, length) == 0;
}

void SetPrecisionAndQualityInLOGFONT(LOGFONTA& font)
{
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 0;
}

int IsTrueType(std::string faceName)
{
    if (faceName.empty() || !FcInit())
        return 0;
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(), FcPatternDestroy);
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(FcObjectSetBuild(FC_FONTFORMAT, nullptr),
                                                                       FcObjectSetDestroy);
    if (!pattern || !objects ||
        !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(faceName.c_str())))
        return 0;
    // The object set asks for the format alone and FcFontList drops equal patterns, so many styles
    // in one format give one entry.
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(FcFontList(nullptr, pattern.get(), objects.get()),
                                                                 FcFontSetDestroy);
    if (!fonts)
        return 0;
    int result = 0;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcChar8* format = nullptr;
        // The string belongs to the pattern and is not freed here. One font without a format, or
        // with another one, settles the answer as 0.
        if (FcPatternGetString(fonts->fonts[i], FC_FONTFORMAT, 0, &format) != FcResultMatch)
            return 0;
        // OpenType fonts with PostScript outlines count as TrueType too.
        const char* name = reinterpret_cast<const char*>(format);
        if (std::strcmp(name, "TrueType") != 0 && std::strcmp(name, "CFF") != 0)
            return 0;
        result = 1;
    }
    return result;
}

eTaskBarPosition GetTaskBarPosition()
{
    // The first edge that falls short wins: on a screen 1080 high, an area ending at 1040 gives
    // tbpBottom even when area.left is 60.
    const RECT area = ui::GetWorkArea(nullptr);
    if (area.bottom < GetSystemMetrics(SM_CYSCREEN))
        return tbpBottom;
    if (area.top > 0)
        return tbpTop;
    if (area.left > 0)
        return tbpLeft;
    if (area.right < GetSystemMetrics(SM_CXSCREEN))
        return tbpRight;
    return tbpBottom;
}
