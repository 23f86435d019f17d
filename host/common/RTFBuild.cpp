/*
 * Builds one document by adding paragraphs at its end. The Append methods intern their formats in
 * that document, get a paragraph from StartParagraph and put runs into it; table rows place their
 * paragraphs themselves. They share m_bOpenEnd, which tells whether the last paragraph is an empty
 * one that the next piece must take over instead of adding its own. Whoever changes the end of the
 * text has to leave that flag right, or a stray empty paragraph appears or a filled one is
 * cleared.
 */
#include "host/common/RTFBuild.h"

#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"

#include <algorithm>
#include <cstdint>

namespace qbxhost {

namespace {

// Counts the bytes that are no UTF-8 continuation bytes (10xxxxxx): "é" is C3 A9 and counts once.
std::uint32_t CodePoints(const std::string& utf8)
{
    std::uint32_t n = 0;
    for (unsigned char c : utf8)
        n += (c & 0xC0) != 0x80 ? 1 : 0;
    return n;
}

// The lines of a text, its line ends (CR LF, CR or LF) taken out.
std::vector<std::string> Lines(const std::string& text)
{
    // Starts with one line, so an empty text gives one empty line and "a\r\n" gives "a" and an
    // empty one.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            lines.emplace_back();
            continue;
        }
        lines.back().push_back(c);
    }
    return lines;
}

ter::CRun TextRun(std::uint32_t nFormat, std::string text, int nField = -1)
{
    ter::CRun run;
    run.eKind = ter::ERunKind::Text;
    run.nFormat = nFormat;
    run.nField = nField;
    // Counted before the next line moves the text away.
    run.nChars = CodePoints(text);
    run.sText = std::move(text);
    return run;
}

}  // namespace

CRTFBuild::CRTFBuild() = default;

std::uint32_t CRTFBuild::IndentedFormat(int nLevel)
{
    ter::CParaFormat format;
    // A negative level counts as 0; callers pass -1 for no indent. Level 2 gives 1440.
    format.nLeft = std::max(nLevel, 0) * kLevelIndent;
    return m_Doc.InternParaFormat(format);
}

std::size_t CRTFBuild::StartParagraph(std::uint32_t nParaFormat)
{
    auto& paras = m_Doc.m_vParas;
    // The open paragraph is used up here: it gets the new format and no second paragraph is added.
    if (m_bOpenEnd) {
        m_bOpenEnd = false;
        ter::CParagraph& last = paras.back();
        last.vRuns.clear();
        last.nParaFormat = nParaFormat;
        m_Doc.Invalidate(paras.size() - 1, paras.size());
        return paras.size() - 1;
    }
    ter::CParagraph next;
    next.nParaFormat = nParaFormat;
    // Read from the old last paragraph, before push_back can move the vector's elements.
    next.nSection = paras.back().nSection;
    next.eEnd = ter::EParaEnd::None;
    paras.back().eEnd = ter::EParaEnd::Par;
    paras.push_back(std::move(next));
    // Starts one paragraph early, because the former last one has just got a new end mark.
    m_Doc.Invalidate(paras.size() - 2, paras.size());
    return paras.size() - 1;
}

void CRTFBuild::AddRun(std::size_t nPara, ter::CRun run)
{
    m_Doc.m_vParas[nPara].vRuns.push_back(std::move(run));
    m_Doc.Invalidate(nPara, nPara + 1);
}

void CRTFBuild::AppendText(const std::string& utf8, const ter::CCharFormat& look, int nLevel)
{
    const std::uint32_t nFormat = m_Doc.InternFormat(look);
    // The tabs carry the level here, so the paragraph itself has no indent.
    const std::uint32_t nPara = IndentedFormat(-1);
    const std::string tabs(static_cast<std::size_t>(std::max(nLevel, 0)), '\t');
    for (const std::string& line : Lines(utf8)) {
        const std::size_t p = StartParagraph(nPara);
        if (!line.empty() || !tabs.empty())
            AddRun(p, TextRun(nFormat, tabs + line));
    }
}

void CRTFBuild::AppendTableRow(const std::vector<std::string>& cells, const ter::CCharFormat& look, int nLevel)
{
    if (cells.empty())
        return;
    auto& paras = m_Doc.m_vParas;
    const std::uint32_t nFormat = m_Doc.InternFormat(look);
    ter::CParaFormat cellLook;
    cellLook.bInTable = true;
    const std::uint32_t nCellFormat = m_Doc.InternParaFormat(cellLook);

    // Cells of even widths across what the level leaves of the line.
    const ter::CDocFormat& page = m_Doc.m_format;
    const int left = std::max(nLevel, 0) * kLevelIndent;
    // At least 1440 wide, however deep the level or narrow the page.
    const long long width = std::max(page.nPaperW - page.nMargL - page.nMargR - left, 1440);
    ter::CRowDef def;
    def.sRaw = "\\trowd\\trgaph108\\trleft" + std::to_string(left);
    for (std::size_t c = 1; c <= cells.size(); ++c) {
        // Each edge is computed from the whole width, so rounding does not add up and the last
        // cell ends at left + width. With left 720, width 8640 and three cells the edges are 3600,
        // 6480 and 9360.
        const int right = left + static_cast<int>(width * static_cast<long long>(c) / static_cast<long long>(cells.size()));
        def.sRaw += "\\cellx" + std::to_string(right);
        def.vCellRight.push_back(right);
    }
    // The index the new definition is about to get; the row's end paragraph refers to it.
    const int nRowDef = static_cast<int>(m_Doc.m_vRowDefs.size());
    m_Doc.m_vRowDefs.push_back(std::move(def));

    // Where the row's first cell will stand: in place of the open paragraph, which is popped, or
    // behind the last one. Taken before the pop changes the size.
    const std::size_t first = m_bOpenEnd ? paras.size() - 1 : paras.size();
    if (m_bOpenEnd)
        paras.pop_back();
    else
        paras.back().eEnd = ter::EParaEnd::Par;
    // The row stays in the section of the paragraph before it, or in section 0 when it begins the
    // text.
    const int nSection = first > 0 ? paras[first - 1].nSection : 0;
    for (const std::string& text : cells) {
        ter::CParagraph cell;
        cell.nParaFormat = nCellFormat;
        cell.nSection = nSection;
        cell.eEnd = ter::EParaEnd::Cell;
        if (!text.empty())
            cell.vRuns.push_back(TextRun(nFormat, text));
        paras.push_back(std::move(cell));
    }
    ter::CParagraph rowEnd;
    rowEnd.nParaFormat = nCellFormat;
    rowEnd.nSection = nSection;
    rowEnd.eEnd = ter::EParaEnd::Row;
    rowEnd.nRowDef = nRowDef;
    paras.push_back(std::move(rowEnd));
    // The text goes on after the table in a paragraph of its own.
    ter::CParagraph after;
    after.nParaFormat = IndentedFormat(-1);
    after.nSection = nSection;
    after.eEnd = ter::EParaEnd::None;
    // Three cells have now added five paragraphs: the cells, the row end and this one, which
    // m_bOpenEnd offers to the next piece.
    paras.push_back(std::move(after));
    m_Doc.Invalidate(first, paras.size());
    m_bOpenEnd = true;
}

void CRTFBuild::AppendDocument(const ter::CDocument& piece, int nLevel)
{
    const std::size_t p = StartParagraph(IndentedFormat(-1));
    // The piece goes into a fresh last paragraph, so everything from p to the end is its own and
    // the loop below indents nothing older.
    m_Doc.InsertDocument(m_Doc.GetParaStart(p), piece);
    auto& paras = m_Doc.m_vParas;
    const int indent = std::max(nLevel, 0) * kLevelIndent;
    if (indent > 0) {
        for (std::size_t q = p; q < paras.size(); ++q) {
            ter::CParaFormat format = m_Doc.GetParaFormat(paras[q].nParaFormat);
            // Added to the paragraph's own indent, so the piece keeps its inner outline: 360 at
            // level 1 becomes 1080.
            format.nLeft += indent;
            paras[q].nParaFormat = m_Doc.InternParaFormat(format);
        }
    }
    // A text that ends with an empty paragraph leaves it for the next piece.
    m_bOpenEnd = paras.back().GetLength() == 0;
}

std::size_t CRTFBuild::AddObjectParagraph(ter::CEmbeddedObject object, int nLevel)
{
    const std::uint32_t id = m_Doc.AddObject(std::move(object), ter::CCharFormat {});
    const std::size_t p = StartParagraph(IndentedFormat(nLevel));
    ter::CRun run;
    run.eKind = ter::ERunKind::Object;
    // In an object run nFormat holds the object's id, not a character format.
    run.nFormat = id;
    run.nChars = 1;
    AddRun(p, std::move(run));
    return p;
}

bool CRTFBuild::AppendPicture(const std::string& fileBytes, int nLevel)
{
    ter::CEmbeddedObject object;
    // Tested before anything is added, so a refusal leaves the text as it was.
    if (!ter::MakePicture(fileBytes, object.pict))
        return false;
    object.bPicture = true;
    AddObjectParagraph(std::move(object), nLevel);
    return true;
}

void CRTFBuild::AppendFileObject(const std::string& path, const std::string& name, int nLevel)
{
    ter::CEmbeddedObject object;
    object.bPicture = false;
    object.bHasPicture = false;
    object.sClass = "Package";
    object.sFilePath = path;
    object.bAsIcon = true;
    object.nObjW = 1440;
    object.nObjH = 360;
    const std::size_t p = AddObjectParagraph(std::move(object), nLevel);
    // Goes into the object's own paragraph, right behind the icon.
    AddRun(p, TextRun(m_Doc.InternFormat(ter::CCharFormat {}), " " + name));
}

void CRTFBuild::AppendHyperlink(const std::string& text, const std::string& url, int nLevel)
{
    // The address as the field quotes it: no quote and no control character.
    std::string quoted;
    for (char c : url) {
        // Backslashes are dropped as well: a"b\c is quoted as abc.
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            quoted.push_back(c);
    }
    ter::CField field;
    field.sInstructionText = " HYPERLINK \"" + quoted + "\" ";
    m_Doc.m_vFields.push_back(std::move(field));
    // The text's run carries this index, which ties it to the field; the tabs before it stay
    // outside the link.
    const int nField = static_cast<int>(m_Doc.m_vFields.size() - 1);
    ter::CCharFormat look;
    look.nStyle |= ter::TS_ULINE;
    look.nUnderlineKind = 1;
    look.nColor = m_Doc.FindOrAddColor(0xFF0000);  // blue (COLORREF is 0x00BBGGRR)
    const std::uint32_t nFormat = m_Doc.InternFormat(look);
    std::string shown;
    // Line ends become spaces, so the link stays one run: "a\r\nb" is shown as "a b".
    for (const std::string& line : Lines(text))
        shown += (shown.empty() ? "" : " ") + line;
    const std::size_t p = StartParagraph(IndentedFormat(-1));
    const std::string tabs(static_cast<std::size_t>(std::max(nLevel, 0)), '\t');
    if (!tabs.empty())
        AddRun(p, TextRun(m_Doc.InternFormat(ter::CCharFormat {}), tabs));
    AddRun(p, TextRun(nFormat, shown.empty() ? quoted : shown, nField));
}

void CRTFBuild::Load(ter::CDocument doc)
{
    m_Doc = std::move(doc);
    // An empty text leaves its last paragraph to the next piece; after any other the next piece
    // starts a new one.
    m_bOpenEnd = m_Doc.GetLength() == 0;
}

}  // namespace qbxhost
