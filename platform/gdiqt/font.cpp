// Logical fonts as Qt fonts: the face through fontconfig, the size, weight
// and style from the LOGFONT, the codes of the symbol faces as Unicode
// marks, and the measurer that answers widths and metrics from them.
#include "platform/gdiqt/gdi_p.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/wintypes/unicode.h"

#include <QFont>
#include <QFontInfo>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QString>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <strings.h>
#include <string>
#include <unordered_map>

namespace {

constexpr int kDefaultCellHeight = 16;
constexpr int kMaxPixels = 4096;
constexpr std::size_t kMaxCachedFonts = 512;

constexpr BYTE kNonAntialiasedQuality = 3;
constexpr BYTE kAntialiasedQuality = 4;
constexpr BYTE kClearTypeQuality = 5;

// The codes 0x20 to 0xFF of the Symbol face (Adobe's symbol encoding with
// the euro at 0xA0); 0: no mark.
constexpr char16_t kSymbol[224] = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B, 0x002C,
    0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C,
    0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B,
    0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B, 0x2234,
    0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB,
    0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C,
    0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194, 0x2190,
    0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248, 0x2026,
    0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282,
    0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0,
    0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7,
    0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB,
    0x23AC, 0x23AD, 0,
};

// The marks of the Wingdings face that the program draws as bullets and
// check marks, and the shapes, digits and arrows beside them that have a
// common Unicode form; other codes keep the face's own code.
struct CMark {
    BYTE code;
    char32_t mark;
};
constexpr CMark kWingdings[] = {
    {0x20, 0x0020}, {0x22, 0x2702}, {0x23, 0x2701}, {0x29, 0x2706}, {0x36, 0x231B}, {0x3E, 0x2707},
    {0x3F, 0x270D}, {0x41, 0x270C}, {0x45, 0x261C}, {0x46, 0x261E}, {0x47, 0x261D}, {0x48, 0x261F},
    {0x4A, 0x263A}, {0x4C, 0x2639}, {0x4E, 0x2620}, {0x51, 0x2708}, {0x52, 0x263C}, {0x54, 0x2744},
    {0x56, 0x271E}, {0x58, 0x2720}, {0x59, 0x2721}, {0x5A, 0x262A}, {0x5B, 0x262F}, {0x5C, 0x0950},
    {0x5D, 0x2638}, {0x5E, 0x2648}, {0x5F, 0x2649}, {0x60, 0x264A}, {0x61, 0x264B}, {0x62, 0x264C},
    {0x63, 0x264D}, {0x64, 0x264E}, {0x65, 0x264F}, {0x66, 0x2650}, {0x67, 0x2651}, {0x68, 0x2652},
    {0x69, 0x2653}, {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751}, {0x72, 0x2752},
    {0x73, 0x2B27}, {0x74, 0x29EB}, {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0x78, 0x2327},
    {0x7A, 0x2318}, {0x80, 0x24EA}, {0x81, 0x2460}, {0x82, 0x2461}, {0x83, 0x2462}, {0x84, 0x2463},
    {0x85, 0x2464}, {0x86, 0x2465}, {0x87, 0x2466}, {0x88, 0x2467}, {0x89, 0x2468}, {0x8A, 0x2469},
    {0x8B, 0x24FF}, {0x8C, 0x2776}, {0x8D, 0x2777}, {0x8E, 0x2778}, {0x8F, 0x2779}, {0x90, 0x277A},
    {0x91, 0x277B}, {0x92, 0x277C}, {0x93, 0x277D}, {0x94, 0x277E}, {0x95, 0x277F}, {0x9E, 0x00B7},
    {0x9F, 0x2022}, {0xA0, 0x25AA}, {0xA1, 0x25CB}, {0xA4, 0x25C9}, {0xA5, 0x25CE}, {0xA7, 0x25AA},
    {0xA8, 0x25FB}, {0xAA, 0x2726}, {0xAB, 0x2605}, {0xAC, 0x2736}, {0xAD, 0x2734}, {0xAE, 0x2739},
    {0xAF, 0x2735}, {0xB1, 0x2316}, {0xB2, 0x27E1}, {0xB3, 0x2311}, {0xB5, 0x272A}, {0xB6, 0x2730},
    {0xD5, 0x232B}, {0xD6, 0x2326}, {0xD8, 0x27A2}, {0xEF, 0x21E6}, {0xF0, 0x21E8}, {0xF1, 0x21E7},
    {0xF2, 0x21E9}, {0xF3, 0x2B04}, {0xF4, 0x21F3}, {0xF5, 0x2B01}, {0xF6, 0x2B00}, {0xF7, 0x2B03},
    {0xF8, 0x2B02}, {0xF9, 0x25AD}, {0xFA, 0x25AB}, {0xFB, 0x2717}, {0xFC, 0x2714}, {0xFD, 0x2612},
    {0xFE, 0x2611},
};

enum class Face { Plain, Symbol, Wingdings, OtherSymbol };

bool SameAscii(const char* a, const char* b) { return strncasecmp(a, b, LF_FACESIZE) == 0; }

Face FaceOf(const LOGFONTA& font)
{
    if (SameAscii(font.lfFaceName, "Symbol"))
        return Face::Symbol;
    if (SameAscii(font.lfFaceName, "Wingdings"))
        return Face::Wingdings;
    return font.lfCharSet == SYMBOL_CHARSET ? Face::OtherSymbol : Face::Plain;
}

// The generic family that fontconfig falls back on for the pitch and
// family byte, or null.
const char* GenericFamily(BYTE pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case 0x10:
        return "serif";
    case 0x20:
        return "sans-serif";
    case 0x30:
        return "monospace";
    case 0x40:
        return "cursive";
    case 0x50:
        return "fantasy";
    default:
        return (pitchAndFamily & 0x03) == 1 ? "monospace" : nullptr;   // FIXED_PITCH
    }
}

// The family fontconfig gives for the face, as fc-match does.
QString MatchFamily(const std::string& face, BYTE pitchAndFamily)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return QString();
    if (!face.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.c_str()));
    if (const char* generic = GenericFamily(pitchAndFamily))
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    QString family;
    FcChar8* name = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch && name)
        family = QString::fromUtf8(reinterpret_cast<const char*>(name));
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return family;
}

int Clamp(long long value, int low, int high) { return static_cast<int>(std::clamp<long long>(value, low, high)); }

// The desktop's general font, which the dialog faces stand for: its family
// and its size in points.
struct CDesktopFont {
    QString family;
    double points = gdi::kDialogPoints;
};

// The faces that dialog templates and controls name for "the system's
// dialog font": drawn in the desktop's font, their size grown or shrunk as
// the desktop's size is to the dialog font's 8 points.
bool IsDialogFace(const std::string& face)
{
    for (const char* dialog : {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif"})
        if (SameAscii(face.c_str(), dialog))
            return true;
    return false;
}

LONG Scaled(LONG value, double factor)
{
    const double scaled = std::round(static_cast<double>(value) * factor);
    return static_cast<LONG>(std::clamp(scaled, -double(kMaxPixels), double(kMaxPixels)));
}

QFont BuildFont(const LOGFONTA& record, const CDesktopFont& desktop)
{
    LOGFONTA logfont = record;
    std::string face = GetLogFontFaceName(logfont);
    if (IsDialogFace(face) && !desktop.family.isEmpty()) {
        const double factor = desktop.points / gdi::kDialogPoints;
        logfont.lfHeight = Scaled(logfont.lfHeight == 0 ? kDefaultCellHeight : logfont.lfHeight, factor);
        if (logfont.lfHeight == 0)
            logfont.lfHeight = -1;
        logfont.lfWidth = Scaled(logfont.lfWidth, factor);
        face = desktop.family.toStdString();
    }
    QFont font;
    // The marks of Symbol and Wingdings are drawn in a text face that has
    // them (fontconfig's Symbol stand-in keeps its glyphs under the face's
    // own codes, where Qt finds no Unicode marks).
    const Face kind = FaceOf(logfont);
    const bool marks = kind == Face::Symbol || kind == Face::Wingdings;
    const QString family = marks ? MatchFamily(std::string(), 0x20) : MatchFamily(face, logfont.lfPitchAndFamily);
    if (!family.isEmpty())
        font.setFamilies({family});
    const long long weight = logfont.lfWeight > 0 ? logfont.lfWeight : FW_NORMAL;
    font.setWeight(static_cast<QFont::Weight>(Clamp(weight, 1, 1000)));
    font.setItalic(logfont.lfItalic != 0);
    font.setUnderline(logfont.lfUnderline != 0);
    font.setStrikeOut(logfont.lfStrikeOut != 0);
    font.setKerning(true);
    if (logfont.lfQuality == kNonAntialiasedQuality)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (logfont.lfQuality == kAntialiasedQuality || logfont.lfQuality == kClearTypeQuality)
        font.setStyleStrategy(QFont::PreferAntialias);
    // A negative height is the character height; a positive one the cell
    // (ascent and descent), which the character height is found for.
    const long long asked = logfont.lfHeight == 0 ? kDefaultCellHeight : logfont.lfHeight;
    if (asked < 0) {
        font.setPixelSize(Clamp(-asked, 1, kMaxPixels));
    } else {
        const int cell = Clamp(asked, 1, kMaxPixels);
        font.setPixelSize(cell);
        const int natural = gdi::CellOf(font).Height();
        int pixels = natural > 0 ? std::max(1, static_cast<int>(std::lround(double(cell) * cell / natural))) : cell;
        font.setPixelSize(pixels);
        while (pixels > 1 && gdi::CellOf(font).Height() > cell)
            font.setPixelSize(--pixels);
    }
    // An average width other than the face's own stretches it.
    if (logfont.lfWidth > 0) {
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0)
            font.setStretch(Clamp(std::lround(100.0 * std::min<LONG>(logfont.lfWidth, kMaxPixels) / average), 1,
                                  4000));
    }
    return font;
}

std::string KeyOf(const LOGFONTA& font)
{
    std::string key(reinterpret_cast<const char*>(&font), offsetof(LOGFONTA, lfFaceName));
    key += GetLogFontFaceName(font);
    return key;
}

std::mutex g_fontsMutex;
std::unordered_map<std::string, QFont>& Fonts()
{
    static auto* fonts = new std::unordered_map<std::string, QFont>;
    return *fonts;
}
// Read on the user-interface thread; the fonts of other threads take the
// copy under the mutex.
CDesktopFont g_desktop;

// The measurer installed unless another is: the fonts that drawing uses.
class CQtTextMeasurer final : public gdi::ITextMeasurer {
public:
    int CharWidth(const LOGFONTA& font, char32_t c) override
    {
        const char32_t mark = gdi::SymbolMark(font, c);
        return QFontMetrics(gdi::FontOf(font)).horizontalAdvance(QString::fromUcs4(&mark, 1));
    }
    int PairAdjustment(const LOGFONTA& font, char32_t first, char32_t second) override
    {
        const char32_t pair[2] = {gdi::SymbolMark(font, first), gdi::SymbolMark(font, second)};
        const QFontMetrics metrics(gdi::FontOf(font));
        return metrics.horizontalAdvance(QString::fromUcs4(pair, 2)) -
               metrics.horizontalAdvance(QString::fromUcs4(pair, 1)) -
               metrics.horizontalAdvance(QString::fromUcs4(pair + 1, 1));
    }
    int TextWidth(const LOGFONTA& font, std::string_view text) override
    {
        return QFontMetrics(gdi::FontOf(font)).horizontalAdvance(gdi::TextOf(font, text));
    }
    void GetMetrics(const LOGFONTA& logfont, TEXTMETRICA& metrics) override
    {
        const QFont font = gdi::FontOf(logfont);
        const QFontMetrics m(font);
        const gdi::CCell cell = gdi::CellOf(font);
        metrics = gdi::MetricsAsAsked(logfont);
        metrics.tmHeight = cell.Height();
        metrics.tmAscent = cell.ascent;
        metrics.tmDescent = cell.descent;
        metrics.tmInternalLeading = std::max(0, cell.Height() - font.pixelSize());
        metrics.tmExternalLeading = std::max(0, m.leading());
        metrics.tmAveCharWidth = m.averageCharWidth();
        metrics.tmMaxCharWidth = m.maxWidth();
        // The low bit set means a variable pitch; outlines are TrueType or
        // OpenType.
        const bool fixed = QFontInfo(font).fixedPitch();
        metrics.tmPitchAndFamily = static_cast<BYTE>((fixed ? 0 : 0x01) | 0x02 | 0x04 |
                                                     ((logfont.lfPitchAndFamily & 0xF0) ? logfont.lfPitchAndFamily & 0xF0
                                                                                        : (fixed ? 0x30 : 0)));
    }
};

}  // namespace

namespace gdi {

QFont FontOf(const LOGFONTA& font)
{
    EnsureGuiApplication();
    const std::string key = KeyOf(font);
    CDesktopFont desktop;
    {
        std::lock_guard<std::mutex> lock(g_fontsMutex);
        auto found = Fonts().find(key);
        if (found != Fonts().end())
            return found->second;
        desktop = g_desktop;
    }
    QFont built = BuildFont(font, desktop);
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    if (Fonts().size() >= kMaxCachedFonts)
        Fonts().clear();
    Fonts().emplace(key, built);
    return built;
}

void ReadDesktopFont()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    const QFont general = QGuiApplication::font();
    CDesktopFont desktop;
    desktop.family = MatchFamily(general.family().toStdString(), 0);
    desktop.points = general.pointSizeF();
    if (desktop.points <= 0 && general.pixelSize() > 0) {
        HDC screen = ::GetDC(nullptr);
        const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        ::ReleaseDC(nullptr, screen);
        desktop.points = general.pixelSize() * 72.0 / (dpi > 0 ? dpi : 96);
    }
    if (desktop.points <= 0)
        desktop.points = kDialogPoints;
    // Fonts made for the old desktop font are made again when next asked
    // (a font object keeps its record, not its Qt font).
    std::lock_guard<std::mutex> lock(g_fontsMutex);
    g_desktop = desktop;
    Fonts().clear();
}

LOGFONTA DesktopFont()
{
    EnsureGuiApplication();
    CDesktopFont desktop;
    {
        std::lock_guard<std::mutex> lock(g_fontsMutex);
        desktop = g_desktop;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    ::ReleaseDC(nullptr, screen);
    LOGFONTA font{};
    font.lfHeight = -std::max(1L, std::lround(desktop.points * (dpi > 0 ? dpi : 96) / 72.0));
    font.lfWeight = FW_NORMAL;
    font.lfCharSet = DEFAULT_CHARSET;
    SetLogFontFaceName(font, desktop.family.isEmpty() ? std::string("DejaVu Sans") : desktop.family.toStdString());
    return font;
}

bool IsSymbolFont(const LOGFONTA& font) { return FaceOf(font) != Face::Plain; }

CCell CellOf(const QFont& font)
{
    // Whole pixels that hold the face's ascender and descender, so that no
    // glyph's antialiased edge lies outside the cell.
    const QFontMetricsF metrics(font);
    constexpr double kSlack = 1.0 / 64;
    return CCell{std::max(0, static_cast<int>(std::ceil(metrics.ascent() - kSlack))),
                 std::max(0, static_cast<int>(std::ceil(metrics.descent() - kSlack)))};
}

char32_t SymbolMark(const LOGFONTA& font, char32_t code)
{
    const Face face = FaceOf(font);
    if (face == Face::Plain || code >= 0x100)
        return code;
    if (code < 0x20)
        return code;
    if (face == Face::Symbol && kSymbol[code - 0x20])
        return kSymbol[code - 0x20];
    if (face == Face::Wingdings)
        for (const CMark& mark : kWingdings)
            if (mark.code == code)
                return mark.mark;
    // A code without a common form: the private-use place where symbol
    // faces keep their glyphs, which an installed face of that name shows.
    return 0xF000 + code;
}

QString TextOf(const LOGFONTA& font, std::string_view text)
{
    if (!IsSymbolFont(font))
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    std::u32string marks = SymbolCodes(text);
    for (char32_t& c : marks)
        c = SymbolMark(font, c);
    return QString::fromUcs4(marks.data(), static_cast<qsizetype>(marks.size()));
}

std::u32string SymbolCodes(std::string_view text)
{
    // A character below U+0100 written as UTF-8 is the same code as its
    // byte alone; anything above stands for itself.
    std::u32string codes;
    codes.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t before = pos;
        char32_t c = DecodeUtf8(text, pos);
        if (c == 0xFFFD && pos - before == 1)
            c = static_cast<unsigned char>(text[before]);
        codes.push_back(c);
    }
    return codes;
}

ITextMeasurer& QtTextMeasurer()
{
    static auto* measurer = new CQtTextMeasurer;
    return *measurer;
}

}  // namespace gdi
