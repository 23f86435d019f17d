/*
 * Converts between HTML and the document model in both directions, and between picture file bytes
 * and the stored picture form. Writing is one pass over the paragraphs that tracks whether a table
 * and a cell are open. Reading lets libxml2 build a tree, then walks it with a formatting state
 * copied for each element, while text, pictures and breaks go to the document's last paragraph.
 * That paragraph stays open until a break, a cell or a row ends it, and only then is its format
 * stored, so the reader's order of breaks and format changes matters.
 */
#include "platform/ter/terhtml.h"

#include "platform/rtfshift/codepages.h"
#include "platform/rtfshift/rtfwriter.h"
#include "platform/ter/terutf8_p.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <mutex>

namespace ter {

namespace {

// Elements nested deeper than this are left out.
constexpr int kMaxHtmlDepth = 200;

// Each byte passes through unsigned char first, since a byte of 0x80 or more in a signed char
// would spread its sign over the higher bytes. The caller must make sure that four bytes exist
// from that position. The bytes 00 00 01 00 give 256.
std::uint32_t ReadBE32(std::string_view b, std::size_t at)
{
    return (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3]));
}

std::uint32_t ReadLE32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16) |
           (static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24);
}

// Shifting makes the low byte come first whatever the host's byte order is: 54 (0x36) is appended
// as 36 00 00 00.
void PutLE32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// bytes of UTF-8 text can be.
std::string Lower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string Trim(std::string_view s)
{
    std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos)
        return {};
    // A character that is not blank is known to exist here, so this search cannot fail; its result
    // is the last character kept, hence the + 1 below.
    std::size_t b = s.find_last_not_of(" \t\r\n");
    return std::string(s.substr(a, b - a + 1));
}

}  // namespace

// ---- pictures ----

EPictFormat DetectPictureFormat(std::string_view b)
{
    if (b.size() >= 8 && b.substr(0, 8) == std::string_view("\x89PNG\r\n\x1A\n", 8))
        return EPictFormat::Png;
    if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF")
        return EPictFormat::Jpeg;
    // A file header of 14 bytes and an info header of 40 make 54. MakePicture relies on this
    // minimum when it cuts off the file header, and GetPictureFile asks for the 40 bytes that are
    // then left.
    if (b.size() >= 54 && b.substr(0, 2) == "BM")
        return EPictFormat::Dib;
    if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a"))
        return EPictFormat::Gif;
    if (b.size() >= 44 && ReadLE32(b, 0) == 1 && b.substr(40, 4) == " EMF")
        return EPictFormat::Emf;
    // The two short literals hold a zero byte, so their length is given; converted from a plain C
    // string they would end at that zero.
    if (b.size() >= 18 && (b.substr(0, 4) == "\xD7\xCD\xC6\x9A" || (b.substr(0, 2) == std::string_view("\x01\x00", 2) &&
                                                                    b.substr(2, 2) == std::string_view("\x09\x00", 2))))
        return EPictFormat::Wmf;
    return EPictFormat::None;
}

// On false, width and height are left as the caller set them. Metafiles take the default branch,
// as their size is not read here.
bool GetPictureSize(EPictFormat format, std::string_view b, int& width, int& height)
{
    switch (format) {
    case EPictFormat::Png:
        if (b.size() < 24 || b.substr(12, 4) != "IHDR")
            return false;
        // The field is an unsigned 32-bit number; capping it at 2^30 keeps it from turning
        // negative in an int.
        width = static_cast<int>(std::min<std::uint32_t>(ReadBE32(b, 16), 1u << 30));
        height = static_cast<int>(std::min<std::uint32_t>(ReadBE32(b, 20), 1u << 30));
        return true;
    case EPictFormat::Jpeg: {
        // The first start-of-frame segment holds the size.
        std::size_t i = 2;
        // The bound covers the farthest read, b[i + 8], so a truncated file ends the loop and
        // gives false.
        while (i + 9 < b.size()) {
            if (static_cast<unsigned char>(b[i]) != 0xFF) {
                ++i;
                continue;
            }
            unsigned char marker = static_cast<unsigned char>(b[i + 1]);
            // These markers have no length field: the standalone ones are stepped over as two
            // bytes. A second 0xFF is only fill before the real marker, so just one byte is
            // skipped.
            if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0xFF) {
                i += marker == 0xFF ? 1 : 2;
                continue;
            }
            std::size_t length = (static_cast<unsigned char>(b[i + 2]) << 8) | static_cast<unsigned char>(b[i + 3]);
            // C4, C8 and CC lie inside the range of frame markers but do not start a frame. With
            // FF C0 00 11 08 01 E0 02 80 the height is 0x01E0 = 480 and the width 0x0280 = 640;
            // the height comes first.
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                height = (static_cast<unsigned char>(b[i + 5]) << 8) | static_cast<unsigned char>(b[i + 6]);
                width = (static_cast<unsigned char>(b[i + 7]) << 8) | static_cast<unsigned char>(b[i + 8]);
                return true;
            }
            if (length < 2)
                return false;
            // The length counts its own two bytes but not the marker's two, so this lands on the
            // next marker.
            i += 2 + length;
        }
        return false;
    }
    case EPictFormat::Dib: {
        // A bitmap info header, with or without the 14-byte file header.
        std::size_t at = b.substr(0, 2) == "BM" ? 14 : 0;
        if (b.size() < at + 12)
            return false;
        std::uint32_t headerSize = ReadLE32(b, at);
        // The old 12-byte header stores width and height as 16-bit numbers, the later ones as
        // signed 32-bit numbers.
        if (headerSize == 12) {
            width = static_cast<unsigned char>(b[at + 4]) | (static_cast<unsigned char>(b[at + 5]) << 8);
            height = static_cast<unsigned char>(b[at + 6]) | (static_cast<unsigned char>(b[at + 7]) << 8);
            return true;
        }
        // A bitmap stored from the top down has a negative height; only the extent is wanted.
        width = std::abs(static_cast<std::int32_t>(ReadLE32(b, at + 4)));
        height = std::abs(static_cast<std::int32_t>(ReadLE32(b, at + 8)));
        return true;
    }
    case EPictFormat::Gif:
        if (b.size() < 10)
            return false;
        width = static_cast<unsigned char>(b[6]) | (static_cast<unsigned char>(b[7]) << 8);
        height = static_cast<unsigned char>(b[8]) | (static_cast<unsigned char>(b[9]) << 8);
        return true;
    default: return false;
    }
}

// Turns the bytes of a picture file into the form a document stores. GIF is recognised but
// refused, as are unknown bytes, and both leave pict untouched; past that test pict is reset, so
// old sizes do not survive.
bool MakePicture(std::string_view fileBytes, CPicture& pict)
{
    EPictFormat format = DetectPictureFormat(fileBytes);
    if (format == EPictFormat::None || format == EPictFormat::Gif)
        return false;
    pict = CPicture();
    pict.eFormat = format;
    if (format == EPictFormat::Dib) {
        std::uint32_t offset = ReadLE32(fileBytes, 10);
        (void)offset;
        // The stored bitmap begins at its info header; GetPictureFile puts a file header back in
        // front when a file is needed.
        pict.sData = std::string(fileBytes.substr(14));
    } else if (format == EPictFormat::Wmf && fileBytes.substr(0, 4) == "\xD7\xCD\xC6\x9A") {
        // A placeable metafile's header of 22 bytes is not part of RTF's metafile.
        if (fileBytes.size() < 22)
            return false;
        int units = static_cast<unsigned char>(fileBytes[14]) | (static_cast<unsigned char>(fileBytes[15]) << 8);
        auto word = [&](std::size_t at) {
            return static_cast<std::int16_t>(static_cast<unsigned char>(fileBytes[at]) |
                                              (static_cast<unsigned char>(fileBytes[at + 1]) << 8));
        };
        // The bounding box holds left, top, right and bottom at offsets 6, 8, 10 and 12, in the
        // units per inch read above. The difference is taken as int, so it cannot overflow 16
        // bits. A width of 2880 at 1440 units per inch is two inches: 5080 hundredths of a
        // millimetre and 2880 twips.
        int w = std::abs(word(10) - word(6));
        int h = std::abs(word(12) - word(8));
        if (units > 0) {
            pict.nPicW = static_cast<int>(static_cast<long long>(w) * 2540 / units);
            pict.nPicH = static_cast<int>(static_cast<long long>(h) * 2540 / units);
            pict.nGoalW = static_cast<int>(static_cast<long long>(w) * 1440 / units);
            pict.nGoalH = static_cast<int>(static_cast<long long>(h) * 1440 / units);
        }
        pict.nFormatParam = 8;
        pict.sData = std::string(fileBytes.substr(22));
        return true;
    } else {
        pict.sData = std::string(fileBytes);
    }
    int width = 0, height = 0;
    // For metafiles that reach this point no size is found, and the sizes keep the values of a
    // fresh CPicture.
    if (GetPictureSize(format, fileBytes, width, height)) {
        // One pixel is 1440 / 96 = 15 twips, so 640 pixels give a goal of 9600. The product is
        // formed in 64 bits and capped, because a width may be as large as 2^30.
        pict.nPicW = width;
        pict.nPicH = height;
        // Pixels at 96 per inch.
        pict.nGoalW = static_cast<int>(std::min<long long>(static_cast<long long>(width) * 15, 0x7FFFFFFF));
        pict.nGoalH = static_cast<int>(std::min<long long>(static_cast<long long>(height) * 15, 0x7FFFFFFF));
    }
    if (format == EPictFormat::Wmf)
        pict.nFormatParam = 8;
    return true;
}

// Reverses MakePicture for saving a picture as a file. Only a bitmap needs work, as its file
// header was cut off; when false is returned, neither output has been changed.
bool GetPictureFile(const CPicture& pict, std::string& bytes, std::string& extension)
{
    switch (pict.eFormat) {
    case EPictFormat::Png: bytes = pict.sData; extension = ".png"; return true;
    case EPictFormat::Jpeg: bytes = pict.sData; extension = ".jpg"; return true;
    case EPictFormat::Emf: bytes = pict.sData; extension = ".emf"; return true;
    case EPictFormat::Wmf: bytes = pict.sData; extension = ".wmf"; return true;
    case EPictFormat::Dib: {
        // The file header: the bits follow the info header and the colour table.
        std::string_view d = pict.sData;
        if (d.size() < 40)
            return false;
        std::uint32_t headerSize = ReadLE32(d, 0);
        // The header's own size decides where the colour table starts, so a size beyond the data
        // would put that start outside the picture.
        if (headerSize < 12 || headerSize > d.size())
            return false;
        std::uint32_t colors = 0;
        std::uint32_t bits = 0;
        if (headerSize >= 40) {
            bits = static_cast<unsigned char>(d[14]) | (static_cast<unsigned char>(d[15]) << 8);
            colors = ReadLE32(d, 32);
            std::uint32_t compression = ReadLE32(d, 16);
            // Zero colours in a palette bitmap means a full table: 8 bits give 256 entries, so the
            // bits begin at 14 + 40 + 4 * 256 = 1078.
            if (colors == 0 && bits <= 8)
                colors = 1u << bits;
            // The masks take 4 bytes each like colour entries, so counting them as 3 colours gives
            // 14 + 40 + 12 = 66. Longer headers contain the masks themselves and need no extra
            // room.
            if (compression == 3 && headerSize == 40)
                colors = 3;   // the bit-field masks
        }
        // The sum is made in 64 bits because the colour count comes from the data and four times
        // its value could wrap in 32. If the result lies past the end, the table is taken as
        // absent.
        std::uint64_t offset = 14ull + headerSize + 4ull * colors;
        if (offset > 14ull + d.size())
            offset = 14ull + headerSize;
        bytes = "BM";
        PutLE32(bytes, static_cast<std::uint32_t>(14 + d.size()));
        PutLE32(bytes, 0);
        PutLE32(bytes, static_cast<std::uint32_t>(offset));
        bytes.append(d);
        extension = ".bmp";
        return true;
    }
    default: return false;
    }
}

// ---- writing ----

namespace {

// Serves both text and attribute values, which is why double quotes are escaped too. Vertical tab
// and form feed, both breaks inside a paragraph, become br elements, and other control characters
// are dropped. Bytes from 0x80 up pass through as UTF-8.
void AppendEscaped(std::string& out, std::string_view text)
{
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        case '\t': out += "&#9;"; break;
        case '\x0B': out += "<br>"; break;
        case '\x0C': out += "<br>"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20)
                break;
            out.push_back(c);
        }
    }
}

std::string ColorText(COLORREF rgb)
{
    // Eight characters hold the hash sign, six digits and the ending zero. RGB(255, 165, 0) gives
    // #ffa500.
    char buffer[8];
    std::snprintf(buffer, sizeof(buffer), "#%02x%02x%02x", GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
    return buffer;
}

// Builds the whole page in m_out. An object serves for one call of Write, which moves the text
// out, and it holds only references, so the document and the sink must outlive it.
class CHtmlWriter {
public:
    CHtmlWriter(const CDocument& doc, const HtmlPictureSink& sink) : m_doc(doc), m_sink(sink) {}

    std::string Write()
    {
        // The body keeps blanks and tabs, so nothing may stand between its
        // blocks, not even a line end.
        m_out += "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title></title></head>\n";
        m_out += "<body style=\"white-space:pre-wrap\">";
        // A cell can be open only while a table is open; the branches below set both flags so that
        // each opened tag is closed once, also when the paragraphs leave a table without a row
        // end.
        bool bInTable = false;
        bool bInCell = false;
        for (std::size_t p = 0; p < m_doc.m_vParas.size(); ++p) {
            const CParagraph& para = m_doc.m_vParas[p];
            const CParaFormat& format = m_doc.GetParaFormat(para.nParaFormat);
            bool bTable = format.bInTable;
            if (bTable && !bInTable) {
                m_out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\"><tr>";
                bInTable = true;
            }
            if (!bTable && bInTable) {
                if (bInCell)
                    m_out += "</td>";
                m_out += "</tr></table>";
                bInTable = bInCell = false;
            }
            // The paragraph that ends a row is a marker: it yields only closing tags, and its runs
            // are not written. Whether a new row is opened depends on the next paragraph, so that
            // a table does not finish with an empty row.
            if (bTable && para.eEnd == EParaEnd::Row) {
                if (bInCell)
                    m_out += "</td>";
                m_out += "</tr>";
                bInCell = false;
                // The next row, if the table goes on.
                if (p + 1 < m_doc.m_vParas.size() &&
                    m_doc.GetParaFormat(m_doc.m_vParas[p + 1].nParaFormat).bInTable)
                    m_out += "<tr>";
                else {
                    m_out += "</table>";
                    bInTable = false;
                }
                continue;
            }
            // The cell is opened by its first paragraph and stays open until one ends with Cell or
            // NestCell. Paragraphs ending Par, Cell, Cell, Row thus give a cell of two paragraphs,
            // a cell of one, and the end of the row.
            if (bTable && !bInCell) {
                m_out += "<td>";
                bInCell = true;
            }
            WriteParagraph(para, format);
            if (bTable && (para.eEnd == EParaEnd::Cell || para.eEnd == EParaEnd::NestCell)) {
                m_out += "</td>";
                bInCell = false;
            }
        }
        // A table that runs to the end of the document has no later paragraph to close it.
        if (bInTable)
            m_out += std::string(bInCell ? "</td>" : "") + "</tr></table>";
        m_out += "</body></html>\n";
        // A member is not moved on return by itself; without std::move the whole page would be
        // copied.
        return std::move(m_out);
    }

private:
    // Writes one paragraph as a p element. Its margin is set to 0 because browsers put space
    // around paragraphs by default.
    void WriteParagraph(const CParagraph& para, const CParaFormat& format)
    {
        m_out += "<p style=\"margin:0";
        switch (format.eAlign) {
        case EAlign::Center: m_out += ";text-align:center"; break;
        case EAlign::Right: m_out += ";text-align:right"; break;
        case EAlign::Justify:
        case EAlign::Distribute: m_out += ";text-align:justify"; break;
        default: break;
        }
        // Indents are kept in twips, 20 to a point, so 360 gives 18pt. Division drops fractions of
        // a point. A first-line indent may be negative, which makes a hanging indent, so it is
        // tested against 0 and not for being positive.
        if (format.nLeft > 0)
            m_out += ";margin-left:" + std::to_string(format.nLeft / 20) + "pt";
        if (format.nFirst != 0)
            m_out += ";text-indent:" + std::to_string(format.nFirst / 20) + "pt";
        m_out += "\">";
        AppendEscaped(m_out, para.sLabel);
        bool bAny = !para.sLabel.empty();
        int openField = -1;
        for (const CRun& run : para.vRuns) {
            // Fields can nest, so the search goes from the run's own field outward and stops at
            // the nearest hyperlink; -1 means that the run is in no link.
            int link = -1;
            for (int f = run.nField; f >= 0; f = m_doc.m_vFields[static_cast<std::size_t>(f)].nParent)
                if (m_doc.m_vFields[static_cast<std::size_t>(f)].IsHyperlink()) {
                    link = f;
                    break;
                }
            // The anchor changes only when the link does, so neighbouring runs of one link share
            // one anchor even if their formats differ. This comes before runs are skipped, so
            // openField stays right after raw or hidden ones.
            if (link != openField) {
                if (openField >= 0)
                    m_out += "</a>";
                if (link >= 0) {
                    m_out += "<a href=\"";
                    AppendEscaped(m_out, m_doc.m_vFields[static_cast<std::size_t>(link)].GetHyperlinkTarget());
                    m_out += "\">";
                }
                openField = link;
            }
            if (run.eKind == ERunKind::Raw)
                continue;
            const CCharFormat& f = m_doc.GetFormat(run.nFormat);
            if (run.eKind == ERunKind::Object) {
                WritePicture(run);
                bAny = true;
                continue;
            }
            if ((f.nStyle & TS_HIDDEN) || run.sText.empty())
                continue;
            WriteText(run.sText, f);
            bAny = true;
        }
        if (openField >= 0)
            m_out += "</a>";
        // A p element without content collapses to no height in a browser; the br keeps an empty
        // paragraph visible as a blank line.
        if (!bAny)
            m_out += "<br>";
        m_out += "</p>";
    }

    void WriteText(const std::string& text, const CCharFormat& f)
    {
        std::string style;
        // A negative font number stands for the document's default font. The name is escaped
        // because it ends up inside the double quotes of the style attribute.
        const CFontDef* font = m_doc.FindFont(f.nFont < 0 ? m_doc.m_nDefaultFont : f.nFont);
        if (font && !font->sName.empty()) {
            std::string name;
            AppendEscaped(name, font->sName);
            style += "font-family:'" + name + "';";
        }
        // Sizes are kept in half points: 24 gives 12pt and 23 gives 11.5pt.
        style += "font-size:" + std::to_string(f.nHalfPoints / 2) + (f.nHalfPoints % 2 ? ".5pt;" : "pt;");
        // Index 0 and entries marked automatic give no colour, so the reader's own default
        // applies; an index past the table is ignored as well.
        if (f.nColor > 0 && static_cast<std::size_t>(f.nColor) < m_doc.m_vColors.size() &&
            !m_doc.m_vColors[static_cast<std::size_t>(f.nColor)].bAuto)
            style += "color:" + ColorText(m_doc.m_vColors[static_cast<std::size_t>(f.nColor)].rgb) + ";";
        // A highlight wins over the background colour when a run has both.
        int back = f.nHighlight > 0 ? f.nHighlight : f.nBackColor;
        if (back > 0 && static_cast<std::size_t>(back) < m_doc.m_vColors.size() &&
            !m_doc.m_vColors[static_cast<std::size_t>(back)].bAuto)
            style += "background-color:" + ColorText(m_doc.m_vColors[static_cast<std::size_t>(back)].rgb) + ";";
        m_out += "<span style=\"" + style + "\">";
        std::string close;
        // Opening tags are written at once while the closing ones collect in front of each other,
        // so they come out in reverse: bold and italic give <b><i>text</i></b>.
        auto wrap = [&](bool on, const char* tag) {
            if (!on)
                return;
            m_out += std::string("<") + tag + ">";
            close = std::string("</") + tag + ">" + close;
        };
        wrap(f.nStyle & TS_BOLD, "b");
        wrap(f.nStyle & TS_ITALIC, "i");
        wrap(f.nStyle & (TS_ULINE | TS_ULINED | TS_ULOTHER), "u");
        wrap(f.nStyle & TS_STRIKE, "s");
        wrap(f.nStyle & TS_SUBSCR, "sub");
        wrap(f.nStyle & TS_SUPSCR, "sup");
        AppendEscaped(m_out, text);
        m_out += close + "</span>";
    }

    // The sink is handed the object and returns the address for the src attribute. Without a sink,
    // or when it returns an empty string, the picture is left out.
    void WritePicture(const CRun& run)
    {
        const CEmbeddedObject* object = m_doc.GetObjectById(run.nFormat);
        if (!object || !m_sink)
            return;
        std::string src = m_sink(*object);
        if (src.empty())
            return;
        m_out += "<img src=\"";
        AppendEscaped(m_out, src);
        m_out += "\"";
        // Shown sizes are twips, 15 to a pixel at 96 per inch. Unless both are at least one pixel,
        // neither is written and the browser uses the picture's own size.
        int w = object->GetShownWidth() / 15;
        int h = object->GetShownHeight() / 15;
        if (w > 0 && h > 0)
            m_out += " width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"";
        m_out += " alt=\"\">";
    }

    const CDocument& m_doc;
    const HtmlPictureSink& m_sink;
    std::string m_out;
};

}  // namespace

std::string WriteHtml(const CDocument& doc, const HtmlPictureSink& sink)
{
    return CHtmlWriter(doc, sink).Write();
}

// ---- reading ----

namespace {

// Takes the usual and the URL alphabet, skips blanks and stops at the first equals sign. Another
// character gives false, with the bytes decoded so far left in the output.
bool DecodeBase64(std::string_view in, std::string& out)
{
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+' || c == '-')
            return 62;
        if (c == '/' || c == '_')
            return 63;
        return -1;
    };
    out.reserve(in.size() * 3 / 4);
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=')
            break;
        int v = value(c);
        if (v < 0) {
            if (c == ' ' || c == '\r' || c == '\n' || c == '\t')
                continue;
            return false;
        }
        // Six bits come in and eight go out once there are enough. For "TW" the values 19 and 22
        // make 1238 with 12 bits; 1238 >> 4 is 77, the letter M, and 4 bits wait. Used bits stay
        // in acc but are masked off or shifted out, and fewer than 8 left at the end are dropped.
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return true;
}

// The bytes of a data: URL with base64 data.
bool DecodeDataUrl(std::string_view src, std::string& bytes)
{
    if (src.size() < 5 || !EqualsNoCase(src.substr(0, 5), "data:"))
        return false;
    std::size_t comma = src.find(',');
    if (comma == std::string_view::npos)
        return false;
    // Only the part before the comma is lowered: case carries meaning in the base64 data itself.
    std::string meta = Lower(src.substr(5, comma - 5));
    if (meta.find(";base64") == std::string::npos)
        return false;
    return DecodeBase64(src.substr(comma + 1), bytes);
}

// CSS declarations of a style attribute: name and value pairs.
std::vector<std::pair<std::string, std::string>> ParseStyle(std::string_view style)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t i = 0;
    // Declarations stay in order, so for a repeated name the later one wins when they are applied.
    // Those without a colon are skipped, and the count is limited to 64.
    while (i < style.size() && out.size() < 64) {
        std::size_t end = style.find(';', i);
        if (end == std::string_view::npos)
            end = style.size();
        std::string_view decl = style.substr(i, end - i);
        std::size_t colon = decl.find(':');
        // Names are lowered for comparing, while values keep their case because a font name may be
        // among them. "Color: Red" gives the pair color and Red.
        if (colon != std::string_view::npos)
            out.emplace_back(Lower(Trim(decl.substr(0, colon))), Trim(decl.substr(colon + 1)));
        i = end + 1;
    }
    return out;
}

// Understands a few names, #rgb, #rrggbb and rgb(r, g, b). When the text is none of these, false
// is returned and the colour is not changed, so callers keep the inherited one.
bool ParseColor(std::string_view text, COLORREF& rgb)
{
    std::string v = Lower(Trim(text));
    static const std::pair<const char*, COLORREF> kNamed[] = {
        {"black", RGB(0, 0, 0)},       {"white", RGB(255, 255, 255)}, {"red", RGB(255, 0, 0)},
        {"green", RGB(0, 128, 0)},     {"blue", RGB(0, 0, 255)},      {"yellow", RGB(255, 255, 0)},
        {"gray", RGB(128, 128, 128)},  {"grey", RGB(128, 128, 128)},  {"silver", RGB(192, 192, 192)},
        {"maroon", RGB(128, 0, 0)},    {"navy", RGB(0, 0, 128)},      {"purple", RGB(128, 0, 128)},
        {"teal", RGB(0, 128, 128)},    {"olive", RGB(128, 128, 0)},   {"lime", RGB(0, 255, 0)},
        {"aqua", RGB(0, 255, 255)},    {"fuchsia", RGB(255, 0, 255)}, {"orange", RGB(255, 165, 0)},
    };
    for (const auto& [name, value] : kNamed)
        if (v == name) {
            rgb = value;
            return true;
        }
    if (!v.empty() && v[0] == '#') {
        std::string hex = v.substr(1);
        // Each digit of the short form counts twice: #fa0 becomes ffaa00.
        if (hex.size() == 3)
            hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        if (hex.size() != 6)
            return false;
        unsigned value = 0;
        auto r = std::from_chars(hex.data(), hex.data() + 6, value, 16);
        // from_chars stops at the first character that is no hex digit, so the end must be checked
        // too, or "12x456" would pass as 12.
        if (r.ec != std::errc() || r.ptr != hex.data() + 6)
            return false;
        rgb = RGB(static_cast<BYTE>(value >> 16), static_cast<BYTE>(value >> 8), static_cast<BYTE>(value));
        return true;
    }
    if (v.rfind("rgb(", 0) == 0) {
        int c[3] = {0, 0, 0};
        std::size_t i = 4;
        for (int k = 0; k < 3; ++k) {
            // Commas and blanks both separate the numbers. Percentages are not taken: after the
            // first number the percent sign makes the next one fail. Numbers out of range are
            // limited below, so 300 counts as 255.
            while (i < v.size() && (v[i] == ' ' || v[i] == ','))
                ++i;
            auto r = std::from_chars(v.data() + i, v.data() + v.size(), c[k]);
            if (r.ec != std::errc())
                return false;
            i = static_cast<std::size_t>(r.ptr - v.data());
        }
        rgb = RGB(static_cast<BYTE>(std::clamp(c[0], 0, 255)), static_cast<BYTE>(std::clamp(c[1], 0, 255)),
                  static_cast<BYTE>(std::clamp(c[2], 0, 255)));
        return true;
    }
    return false;
}

// A CSS font size in half points (0 when not understood).
int ParseFontSize(std::string_view text)
{
    std::string v = Lower(Trim(text));
    double number = 0;
    auto r = std::from_chars(v.data(), v.data() + v.size(), number);
    if (r.ec != std::errc() || number <= 0)
        return 0;
    std::string unit(r.ptr, static_cast<std::size_t>(v.data() + v.size() - r.ptr));
    // "16px" is 16 * 0.75 = 12 points and gives 24 half points. The relative units count from a
    // fixed 12 points and not from the size around them, so 1.5em is 18 points. An unknown unit
    // gives 0 points, which ends as 0, the sign for not understood.
    double points = unit == "px" ? number * 0.75 : unit == "pt" ? number : unit == "em" || unit == "rem" ? number * 12
                    : unit == "%" ? number * 0.12 : 0;
    return static_cast<int>(std::clamp(points * 2 + 0.5, 0.0, 3276.0));
}

// Fills the document while walking the tree. There must be a last paragraph at all times: it is
// the open one, and runs go there. What an element changes for its content travels in SState; what
// belongs to the place reached in the output, such as the open paragraph's format or a pending
// blank, is kept in members.
class CHtmlReader {
public:
    CHtmlReader(CDocument& doc, const HtmlImageResolver& resolver) : m_doc(doc), m_resolver(resolver) {}

    void Read(xmlNode* root)
    {
        SState state;
        // The walk starts at the document node with default formatting. Finish must come after it,
        // as the last paragraph has no break to store its format.
        Walk(root, state, 0);
        Finish();
    }

private:
    // Visit copies this for each element, so bold, a font or a link holds for the element's
    // descendants and ends with it, without any undoing.
    struct SState {
        CCharFormat chr;
        CParaFormat para;
        int nField = -1;
        bool bPre = false;
        std::string sLabel;   // a list item's label, for its first paragraph
    };

    // The reference must not be used after a paragraph is added or removed; the methods fetch it
    // again instead.
    CParagraph& Current() { return m_doc.m_vParas.back(); }

    // Ends the current paragraph when it holds anything.
    void Break(const SState& state, bool bForce = false)
    {
        CParagraph& para = Current();
        // An empty paragraph stays open instead of being ended, so the nested ends of several
        // blocks give one break. Text in a p inside a div makes a single paragraph. Forced breaks
        // serve preformatted text, where each line end counts.
        if (!bForce && para.vRuns.empty() && para.sLabel.empty())
            return;
        para.eEnd = EParaEnd::Par;
        // The format is stored when a paragraph ends, from what was collected for it. Only
        // afterwards does m_paraFormat change to the format that follows.
        para.nParaFormat = m_doc.InternParaFormat(m_paraFormat);
        CParagraph next;
        next.eEnd = EParaEnd::None;
        m_doc.m_vParas.push_back(std::move(next));
        m_bSpace = true;
        m_paraFormat = state.para;
    }

    void AppendText(const std::string& text, const SState& state)
    {
        if (text.empty())
            return;
        std::uint32_t format = m_doc.InternFormat(state.chr);
        std::vector<CRun>& runs = Current().vRuns;
        // The first run decides the paragraph's format; later runs in another state do not alter
        // it.
        if (runs.empty())
            m_paraFormat = state.para;
        // Text of the same format and field extends the last run. nChars counts characters and not
        // bytes, and has to grow together with the text.
        if (!runs.empty() && runs.back().eKind == ERunKind::Text && runs.back().nFormat == format &&
            runs.back().nField == state.nField) {
            runs.back().sText += text;
            runs.back().nChars += static_cast<std::uint32_t>(detail::CountChars(text));
            return;
        }
        CRun run;
        run.nFormat = format;
        run.nField = state.nField;
        run.sText = text;
        run.nChars = static_cast<std::uint32_t>(detail::CountChars(text));
        runs.push_back(std::move(run));
    }

    void OnText(const char* content, const SState& state)
    {
        if (!content)
            return;
        // A page that names a character set the parser does not know leaves
        // its bytes as they were.
        std::string checked = StoredBytesToUtf8(content);
        std::string_view text(checked);
        std::string out;
        if (state.bPre) {
            for (char c : text) {
                // Carriage returns are dropped so that a CR LF pair makes one break. The text
                // before a line end has to be added before the forced break, or it would land in
                // the next paragraph.
                if (c == '\r')
                    continue;
                if (c == '\n') {
                    AppendText(out, state);
                    out.clear();
                    Break(state, true);
                    continue;
                }
                out.push_back(c);
            }
        } else {
            for (char c : text) {
                bool bBlank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
                if (bBlank) {
                    // A row of blanks becomes one space, also across elements, because m_bSpace
                    // outlives the call: "a " followed by " b" in a bold element gives "a b" with
                    // one space. A no-break space is not among these blanks and stays.
                    if (!m_bSpace)
                        out.push_back(' ');
                    m_bSpace = true;
                } else {
                    out.push_back(c);
                    m_bSpace = false;
                }
            }
        }
        // The list label is added when there is text to write, and only if the paragraph has
        // neither runs nor a label yet.
        if (!out.empty() && Current().vRuns.empty() && !state.sLabel.empty() && Current().sLabel.empty())
            SetLabel(state.sLabel);
        AppendText(out, state);
    }

    void SetLabel(const std::string& label)
    {
        CParagraph& para = Current();
        para.sLabel = label;
        rtf_shift::CRtfWriter w;
        w.Open();
        w.Word("listtext");
        w.Word("pard");
        w.Word("plain");
        std::string text = label;
        // The label "1." with its tab becomes the text "1." followed by the RTF tab word; the
        // character is removed so that the tab does not appear twice. sListText holds this RTF
        // group, sLabel the plain form.
        if (!text.empty() && text.back() == '\t')
            text.pop_back();
        w.Text(text, rtf_shift::kDefaultCodePage);
        w.Word("tab");
        w.Close();
        para.sListText = w.TakeText();
    }

    void OnImage(xmlNode* node, const SState& state)
    {
        std::string src = Attribute(node, "src");
        SHtmlImage image;
        bool bHave = DecodeDataUrl(src, image.sBytes);
        // Embedded data is already decoded, yet the resolver is still asked, so that it can supply
        // a file path; if it declines, only the path is dropped and the picture stays. For other
        // sources the resolver has to deliver the bytes.
        if (m_resolver) {
            if (bHave) {
                if (!m_resolver("data:", image))
                    image.sFilePath.clear();
            } else {
                bHave = m_resolver(src, image);
            }
        }
        CEmbeddedObject object;
        if (bHave && MakePicture(image.sBytes, object.pict)) {
            object.sFilePath = image.sFilePath;
            // The attributes are pixels. A missing or unreadable one leaves 0, and then no shown
            // size is set. The upper limit keeps the product with 15 well within an int.
            int w = 0, h = 0;
            std::string width = Attribute(node, "width"), height = Attribute(node, "height");
            std::from_chars(width.data(), width.data() + width.size(), w);
            std::from_chars(height.data(), height.data() + height.size(), h);
            if (w > 0 && h > 0 && w < 100000 && h < 100000)
                object.SetShownSize(w * 15, h * 15);
            if (Current().vRuns.empty())
                m_paraFormat = state.para;
            CCharFormat look = state.chr;
            CRun run;
            run.eKind = ERunKind::Object;
            run.nFormat = m_doc.AddObject(std::move(object), look);
            run.nField = state.nField;
            run.nChars = 1;
            Current().vRuns.push_back(std::move(run));
            // A picture counts as content, so a blank right after it is kept.
            m_bSpace = false;
            return;
        }
        // Reached when there are no bytes or MakePicture refuses them, as it does for GIF. The
        // alternative text then goes the way of ordinary text, with its blanks folded.
        std::string alt = Attribute(node, "alt");
        if (!alt.empty()) {
            OnText(alt.c_str(), state);
        }
    }

    static std::string Attribute(xmlNode* node, const char* name)
    {
        // xmlGetProp returns an allocated string that the caller frees with xmlFree, so it is
        // copied first. A missing attribute and an empty one both give an empty string.
        xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
        if (!value)
            return {};
        std::string out = StoredBytesToUtf8(reinterpret_cast<const char*>(value));
        xmlFree(value);
        return out;
    }

    // Applies the style attribute's declarations in order on top of what the element has already
    // set. The align attribute is handled last and therefore overrides text-align. Names not
    // listed are ignored.
    void ApplyStyle(xmlNode* node, SState& state)
    {
        std::string style = Attribute(node, "style");
        for (const auto& [name, value] : ParseStyle(style)) {
            std::string v = Lower(value);
            COLORREF rgb = 0;
            if (name == "font-weight") {
                // The weight stays 0 for a word, so the words are compared separately. Numbers
                // from 600 up are bold, lower ones switch an inherited bold off, and "lighter"
                // changes nothing.
                int weight = 0;
                std::from_chars(v.data(), v.data() + v.size(), weight);
                if (v == "bold" || v == "bolder" || weight >= 600)
                    state.chr.nStyle |= TS_BOLD;
                else if (v == "normal" || (weight > 0 && weight < 600))
                    state.chr.nStyle &= ~TS_BOLD;
            } else if (name == "font-style") {
                if (v == "italic" || v == "oblique")
                    state.chr.nStyle |= TS_ITALIC;
                else if (v == "normal")
                    state.chr.nStyle &= ~TS_ITALIC;
            } else if (name == "text-decoration" || name == "text-decoration-line") {
                if (v.find("underline") != std::string::npos) {
                    state.chr.nStyle |= TS_ULINE;
                    state.chr.nUnderlineKind = 1;
                }
                if (v.find("line-through") != std::string::npos)
                    state.chr.nStyle |= TS_STRIKE;
                if (v == "none") {
                    state.chr.nStyle &= ~(TS_ULINE | TS_STRIKE);
                    state.chr.nUnderlineKind = 0;
                }
            } else if (name == "color" && ParseColor(v, rgb)) {
                state.chr.nColor = m_doc.FindOrAddColor(rgb);
            } else if ((name == "background-color" || name == "background") && ParseColor(v, rgb)) {
                state.chr.nBackColor = m_doc.FindOrAddColor(rgb);
            } else if (name == "font-family") {
                // Only the first name of the list is used, without its quotes and in its original
                // case: 'Times New Roman', serif gives Times New Roman.
                std::string family = Trim(value.substr(0, value.find(',')));
                if (family.size() >= 2 && (family.front() == '\'' || family.front() == '"'))
                    family = family.substr(1, family.size() - 2);
                if (!family.empty() && family.size() < 64)
                    state.chr.nFont = m_doc.FindOrAddFont(family);
            } else if (name == "font-size") {
                // 0 means not understood, so a size such as "small" keeps the inherited one.
                if (int half = ParseFontSize(v))
                    state.chr.nHalfPoints = half;
            } else if (name == "vertical-align") {
                if (v == "super")
                    state.chr.nStyle = (state.chr.nStyle | TS_SUPSCR) & ~TS_SUBSCR;
                else if (v == "sub")
                    state.chr.nStyle = (state.chr.nStyle | TS_SUBSCR) & ~TS_SUPSCR;
            } else if (name == "text-align") {
                ApplyAlign(v, state);
            } else if (name == "white-space") {
                // Covers pre, pre-wrap and pre-line; another value switches back to folding
                // blanks. The body that CHtmlWriter writes asks for pre-wrap, so blanks in its
                // pages are kept when read here, and a line end between blocks would become a
                // paragraph.
                state.bPre = v.rfind("pre", 0) == 0 || v == "break-spaces";
            }
        }
        std::string align = Lower(Attribute(node, "align"));
        if (!align.empty())
            ApplyAlign(align, state);
    }

    static void ApplyAlign(const std::string& v, SState& state)
    {
        // Other values leave the inherited alignment alone.
        if (v == "center")
            state.para.eAlign = EAlign::Center;
        else if (v == "right")
            state.para.eAlign = EAlign::Right;
        else if (v == "justify")
            state.para.eAlign = EAlign::Justify;
        else if (v == "left")
            state.para.eAlign = EAlign::Left;
    }

    static bool IsBlock(const std::string& tag)
    {
        // Expects a lowered name. The list tags stand here too, but Visit deals with them before
        // it uses the result; tables have a path of their own.
        static const char* const kBlocks[] = {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "blockquote", "pre",
                                              "address", "center", "li", "dt", "dd", "ul", "ol", "dl", "hr",
                                              "form", "fieldset", "section", "article", "header", "footer",
                                              "nav", "aside", "main", "figure", "figcaption", "caption", "body"};
        for (const char* b : kBlocks)
            if (tag == b)
                return true;
        return false;
    }

    // Handles a node and its following siblings at the same depth; Visit goes down a level by
    // calling this for the children.
    void Walk(xmlNode* node, const SState& parent, int depth)
    {
        for (xmlNode* child = node; child; child = child->next)
            Visit(child, parent, depth);
    }

    void Visit(xmlNode* node, const SState& parent, int depth)
    {
        if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
            OnText(reinterpret_cast<const char*>(node->content), parent);
            return;
        }
        // Comments, processing instructions and the doctype end here; a document node only passes
        // its children on.
        if (node->type != XML_ELEMENT_NODE && node->type != XML_DOCUMENT_NODE && node->type != XML_HTML_DOCUMENT_NODE)
            return;
        if (node->type != XML_ELEMENT_NODE) {
            Walk(node->children, parent, depth + 1);
            return;
        }
        // Each level of nesting is a level of recursion, so the limit also bounds the use of the
        // stack.
        if (depth > kMaxHtmlDepth)
            return;
        std::string tag = Lower(reinterpret_cast<const char*>(node->name));
        // The content of these elements is not text of the document, so their whole subtree is
        // skipped.
        if (tag == "head" || tag == "script" || tag == "style" || tag == "title" || tag == "meta" ||
            tag == "link" || tag == "template" || tag == "object" || tag == "embed" || tag == "iframe" ||
            tag == "svg" || tag == "select" || tag == "button")
            return;
        SState state = parent;
        state.sLabel.clear();
        if (tag == "br") {
            OnLineBreak(parent);
            return;
        }
        if (tag == "img") {
            OnImage(node, parent);
            return;
        }
        if (tag == "table") {
            OnTable(node, parent, depth);
            return;
        }
        if (tag == "b" || tag == "strong" || tag == "th")
            state.chr.nStyle |= TS_BOLD;
        else if (tag == "i" || tag == "em" || tag == "cite" || tag == "var" || tag == "dfn")
            state.chr.nStyle |= TS_ITALIC;
        else if (tag == "u" || tag == "ins") {
            state.chr.nStyle |= TS_ULINE;
            state.chr.nUnderlineKind = 1;
        } else if (tag == "s" || tag == "strike" || tag == "del")
            state.chr.nStyle |= TS_STRIKE;
        else if (tag == "sub")
            state.chr.nStyle = (state.chr.nStyle | TS_SUBSCR) & ~TS_SUPSCR;
        else if (tag == "sup")
            state.chr.nStyle = (state.chr.nStyle | TS_SUPSCR) & ~TS_SUBSCR;
        else if (tag == "code" || tag == "tt" || tag == "kbd" || tag == "samp" || tag == "pre")
            state.chr.nFont = m_doc.FindOrAddFont("Courier New");
        else if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') {
            // Half points: h1 gets 48, which is 24 points, and h6 gets 16, which is 8.
            static const int kSizes[] = {48, 36, 28, 24, 20, 16};
            state.chr.nStyle |= TS_BOLD;
            state.chr.nHalfPoints = kSizes[tag[1] - '1'];
        } else if (tag == "font") {
            std::string face = Attribute(node, "face");
            face = Trim(face.substr(0, face.find(',')));
            if (!face.empty() && face.size() < 64)
                state.chr.nFont = m_doc.FindOrAddFont(face);
            COLORREF rgb = 0;
            if (ParseColor(Attribute(node, "color"), rgb))
                state.chr.nColor = m_doc.FindOrAddColor(rgb);
            std::string size = Attribute(node, "size");
            int n = 0;
            std::from_chars(size.data(), size.data() + size.size(), n);
            static const int kFontSizes[] = {16, 20, 24, 28, 36, 48, 72};
            // The old size numbers run from 1 to 7, and size 3 gives 24 half points, or 12 points.
            // A relative value such as +1 is not read as a number here and leaves n at 0, so the
            // size stays as inherited.
            if (n >= 1 && n <= 7)
                state.chr.nHalfPoints = kFontSizes[n - 1];
        }
        if (tag == "pre")
            state.bPre = true;
        // This follows the defaults of the tag so that the style can override them: a b element
        // with font-weight:normal is not bold.
        ApplyStyle(node, state);

        if (tag == "a") {
            std::string href = Attribute(node, "href");
            // A link inside a link does not start a second field; its content is read as part of
            // the outer one.
            if (!href.empty() && parent.nField < 0) {
                CField field;
                std::string quoted;
                // The target stands between quotes in the field instruction, so a quote inside it
                // would end it early. Control characters are left out as well.
                for (char c : href)
                    if (c != '"' && static_cast<unsigned char>(c) >= 0x20)
                        quoted.push_back(c);
                field.sInstructionText = " HYPERLINK \"" + quoted + "\" ";
                m_doc.m_vFields.push_back(std::move(field));
                state.nField = static_cast<int>(m_doc.m_vFields.size() - 1);
                // Being set after ApplyStyle, the underline stays even if the a element itself has
                // text-decoration:none.
                state.chr.nStyle |= TS_ULINE;
                state.chr.nUnderlineKind = 1;
                // The field's index is new, so its text cannot be merged into an earlier run and
                // must add one. Unchanged counts of runs and paragraphs therefore prove that the
                // link wrote nothing.
                std::size_t runsBefore = Current().vRuns.size();
                std::size_t parasBefore = m_doc.m_vParas.size();
                Walk(node->children, state, depth + 1);
                if (m_doc.m_vParas.size() == parasBefore && Current().vRuns.size() == runsBefore)
                    OnText(quoted.c_str(), state);   // a link without text shows its target
                return;
            }
        }

        bool bBlock = IsBlock(tag);
        if (tag == "ul" || tag == "ol") {
            Break(parent);
            // The entry numbers the items of this list only; a nested list adds its own on top and
            // removes it again, after which the outer numbering goes on.
            m_vLists.push_back(SList{tag == "ol", 0});
            state.para.nLeft += 360;
            Walk(node->children, state, depth + 1);
            m_vLists.pop_back();
            Break(parent);
            return;
        }
        if (tag == "li") {
            Break(parent);
            std::string label = "\xE2\x80\xA2\t";
            if (!m_vLists.empty()) {
                // The reference is used only before the walk below, since a nested list adds to
                // m_vLists and may move its entries. An item outside a list gets a bullet.
                SList& list = m_vLists.back();
                ++list.nCount;
                if (list.bNumbered)
                    label = std::to_string(list.nCount) + ".\t";
            }
            state.sLabel = label;
            // At the first level the list and the item add 360 each, so the text stands at 720
            // while the negative first line puts the label at 360.
            state.para.nLeft += 360;
            state.para.nFirst = -360;
            m_paraFormat = state.para;
            Walk(node->children, state, depth + 1);
            // With its label set, the paragraph no longer counts as empty for Break, so an item
            // without text keeps its bullet or number.
            if (Current().vRuns.empty() && Current().sLabel.empty())
                SetLabel(label);
            Break(parent);
            return;
        }
        if (tag == "blockquote")
            state.para.nLeft += 720;
        // Text before the block ends first, so that it keeps its own format. Only then is the
        // block's format set for the paragraph that follows.
        if (bBlock) {
            Break(parent);
            m_paraFormat = state.para;
            if (tag == "hr") {
                Break(parent);
                return;
            }
            Walk(node->children, state, depth + 1);
            Break(parent);
            return;
        }
        Walk(node->children, state, depth + 1);
    }

    void OnLineBreak(const SState& state)
    {
        // A line break stays inside the paragraph as a vertical tab, which AppendEscaped turns
        // back into a br. Blanks that follow it are dropped.
        AppendText("\x0B", state);
        m_bSpace = true;
    }

    // A table: each row's cells, then the row's end; tables inside cells
    // give paragraphs of the cell.
    void OnTable(xmlNode* table, const SState& parent, int depth)
    {
        // Inside a cell of an outer table no new rows are made: each nested cell's content becomes
        // ordinary paragraphs of the outer cell.
        if (m_bInTable) {
            SState state = parent;
            for (xmlNode* row : Rows(table))
                for (xmlNode* cell = row->children; cell; cell = cell->next)
                    if (cell->type == XML_ELEMENT_NODE) {
                        Walk(cell->children, state, depth + 2);
                        Break(state);
                    }
            return;
        }
        Break(parent);
        m_bInTable = true;
        SState state = parent;
        state.para.bInTable = true;
        for (xmlNode* row : Rows(table)) {
            std::size_t cells = 0;
            for (xmlNode* cell = row->children; cell; cell = cell->next) {
                if (cell->type != XML_ELEMENT_NODE)
                    continue;
                std::string tag = Lower(reinterpret_cast<const char*>(cell->name));
                if (tag != "td" && tag != "th")
                    continue;
                SState cellState = state;
                if (tag == "th")
                    cellState.chr.nStyle |= TS_BOLD;
                ApplyStyle(cell, cellState);
                // An empty cell adds no run that could set its format, so it is set here.
                m_paraFormat = cellState.para;
                std::size_t cellStart = m_doc.m_vParas.size() - 1;
                Walk(cell->children, cellState, depth + 2);
                // A block that ended inside the cell left an empty paragraph: the
                // cell ends with the block instead.
                if (m_doc.m_vParas.size() - 1 > cellStart && Current().vRuns.empty() && Current().sLabel.empty())
                    m_doc.m_vParas.pop_back();
                CParagraph& para = Current();
                // A cell is ended even when empty, unlike in Break, so that the number of Cell
                // ends matches the cells counted for the row definition. The new paragraph takes
                // the next cell or the row's end.
                para.eEnd = EParaEnd::Cell;
                para.nParaFormat = m_doc.InternParaFormat(m_paraFormat);
                CParagraph next;
                next.eEnd = EParaEnd::None;
                m_doc.m_vParas.push_back(std::move(next));
                m_bSpace = true;
                ++cells;
            }
            // A row without cells leaves neither a row definition nor a row end.
            if (cells == 0)
                continue;
            CRowDef def;
            rtf_shift::CRtfWriter w;
            w.Word("trowd");
            w.Word("trgaph", 108);
            for (std::size_t k = 1; k <= cells; ++k) {
                w.Word("clbrdrt");
                w.Word("brdrs");
                w.Word("clbrdrl");
                w.Word("brdrs");
                w.Word("clbrdrb");
                w.Word("brdrs");
                w.Word("clbrdrr");
                w.Word("brdrs");
                // The width of 9000 is shared evenly: three cells end at 3000, 6000 and 9000.
                // Multiplying before dividing makes the last edge exactly 9000. The same value
                // goes into the raw RTF and into vCellRight, which must agree.
                int right = static_cast<int>(9000 * k / cells);
                w.Word("cellx", right);
                def.vCellRight.push_back(right);
            }
            def.sRaw = w.TakeText();
            m_doc.m_vRowDefs.push_back(std::move(def));
            // The empty paragraph left open after the last cell becomes the row's end and points
            // to its definition by index. Another is then added for the next row or for what
            // follows the table.
            CParagraph& end = Current();
            end.eEnd = EParaEnd::Row;
            end.nRowDef = static_cast<int>(m_doc.m_vRowDefs.size() - 1);
            end.nParaFormat = m_doc.InternParaFormat(state.para);
            CParagraph next;
            next.eEnd = EParaEnd::None;
            m_doc.m_vParas.push_back(std::move(next));
        }
        m_bInTable = false;
        m_paraFormat = parent.para;
    }

    // Looks only at direct children and at those of thead, tbody and tfoot, so rows of a table
    // nested in a cell are not mixed in. They come in source order.
    static std::vector<xmlNode*> Rows(xmlNode* table)
    {
        std::vector<xmlNode*> rows;
        for (xmlNode* child = table->children; child && rows.size() < 100000; child = child->next) {
            if (child->type != XML_ELEMENT_NODE)
                continue;
            std::string tag = Lower(reinterpret_cast<const char*>(child->name));
            if (tag == "tr")
                rows.push_back(child);
            else if (tag == "thead" || tag == "tbody" || tag == "tfoot")
                for (xmlNode* row = child->children; row; row = row->next)
                    if (row->type == XML_ELEMENT_NODE && Lower(reinterpret_cast<const char*>(row->name)) == "tr")
                        rows.push_back(row);
        }
        return rows;
    }

    void Finish()
    {
        // No empty paragraph after the last one that holds something.
        while (m_doc.m_vParas.size() > 1 && Current().vRuns.empty() && Current().sLabel.empty() &&
               m_doc.m_vParas[m_doc.m_vParas.size() - 2].eEnd == EParaEnd::Par)
            m_doc.m_vParas.pop_back();
        // Empty paragraphs are removed only after one that ended with Par, so a document ending in
        // a table keeps an open paragraph behind its last row. The last paragraph has had no
        // Break, so its format is stored here.
        CParagraph& last = Current();
        last.eEnd = EParaEnd::None;
        if (!last.vRuns.empty())
            last.nParaFormat = m_doc.InternParaFormat(m_paraFormat);
        // Runs are merged once the paragraphs are final, and the document is told to discard what
        // it derived from them after that.
        for (std::size_t p = 0; p < m_doc.m_vParas.size(); ++p)
            m_doc.MergeRuns(p);
        m_doc.InvalidateAll();
    }

    struct SList {
        bool bNumbered;
        int nCount;
    };

    CDocument& m_doc;
    const HtmlImageResolver& m_resolver;
    // The format the open paragraph will get when it ends. It is set by the block, the first run
    // or the cell, and replaced after each break.
    CParaFormat m_paraFormat;
    // True when a blank would be superfluous: at the start of a paragraph, after a line break or
    // after a blank already written. It starts true, so leading blanks vanish.
    bool m_bSpace = true;
    bool m_bInTable = false;
    std::vector<SList> m_vLists;
};

bool HasCharsetDeclaration(std::string_view html)
{
    // Only the first 4096 bytes are searched, so a declaration must stand near the start; an XML
    // prolog counts as one.
    std::string head = Lower(html.substr(0, 4096));
    return head.find("charset=") != std::string::npos || head.find("<?xml") != std::string::npos;
}

}  // namespace

bool LooksLikeHtml(std::string_view bytes)
{
    std::size_t i = 0;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        i = 3;
    while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\r' || bytes[i] == '\n'))
        ++i;
    if (i >= bytes.size() || bytes[i] != '<')
        return false;
    // Sixteen characters are more than the longest start below. Starts are compared as prefixes,
    // so "<p" also accepts "<pre", while the blank in "<a " keeps out other names that begin with
    // a.
    std::string head = Lower(bytes.substr(i, 16));
    for (const char* start : {"<!doctype", "<html", "<head", "<body", "<p", "<div", "<span", "<b", "<i", "<table",
                              "<br", "<!--", "<meta", "<font", "<h1", "<h2", "<h3", "<ul", "<ol", "<a ", "<img"})
        if (head.rfind(start, 0) == 0)
            return true;
    return false;
}

void ReadHtml(std::string_view html, CDocument& doc, const HtmlImageResolver& resolver)
{
    static std::once_flag s_init;
    // xmlInitParser must not run in several threads at once; call_once lets the first caller
    // finish it before the others go on.
    std::call_once(s_init, [] { xmlInitParser(); });
    // Everything is read into a new document that replaces the caller's at the end. When parsing
    // gives no tree, the caller gets an empty document and not its old content.
    CDocument fresh;
    std::string input(html);
    const char* encoding = nullptr;
    std::string legacy = "CP" + std::to_string(GetLegacyCodePage());
    // A declared character set is left to the parser by passing null. Otherwise valid UTF-8 is
    // taken as such, and other bytes as the legacy code page, for example CP1252. The string
    // legacy must live until the parser returns, because encoding may point into it.
    if (!HasCharsetDeclaration(html))
        encoding = IsValidUtf8(html) ? "UTF-8" : legacy.c_str();
    // Implied html and body elements keep the tree regular (without them the
    // parser nests what follows a table or a meta inside it).
    const int options = HTML_PARSE_RECOVER | HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                        HTML_PARSE_COMPACT;
    // The parser takes the size as an int, so longer input is cut to what fits.
    if (input.size() > static_cast<std::size_t>(INT32_MAX))
        input.resize(static_cast<std::size_t>(INT32_MAX));
    htmlDocPtr parsed = htmlReadMemory(input.data(), static_cast<int>(input.size()), nullptr, encoding, options);
    if (parsed) {
        CHtmlReader reader(fresh, resolver);
        // A libxml2 document begins with the same fields as a node, so the cast lets Visit read
        // its type and children. The tree is freed only after the walk has copied what it needs.
        reader.Read(reinterpret_cast<xmlNode*>(parsed));
        xmlFreeDoc(parsed);
    }
    doc = std::move(fresh);
}

}  // namespace ter
