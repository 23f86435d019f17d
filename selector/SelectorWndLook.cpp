// The Selector's font, colours and row metrics, its icon strip and the
// off-screen row each row is painted into.
#include "selector/SelectorWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/FileNode.h"
#include "platform/gdi/desktopfont.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/ColorUtils.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorIconStrip.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorPaint_p.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

void FillSolid(HDC dc, const RECT& rc, COLORREF color)
{
    selectorpaint::Fill(dc, rc.left, rc.top, rc.right, rc.bottom, color);
}

// The desktop's font, which the menus and the other trees show.
LOGFONTA DefaultSelectorFont() { return gdi::DesktopFontRecord(); }

}  // namespace

// ---- fonts, colours and metrics ---------------------------------------------

void CSelectorWnd::ResetMetrics()
{
    // The measuring DC doubles as the mark that this work is done, so later calls cost nothing.
    if (m_hMeasureDC)
        return;
    m_hMeasureDC = CreateCompatibleDC(nullptr);
    if (!m_hFont) {
        // SetFont selects the new font into the DC itself, so the selection below is only for a
        // font that already exists.
        SetFont(DefaultSelectorFont(), false);
        return;
    }
    m_hMeasureOldFont = SelectObject(m_hMeasureDC, m_hFont);
}

// The first call creates the DC, and a default font if none is set. The DC stays owned by the
// window, so callers must not delete it.
HDC CSelectorWnd::GetMeasureDC()
{
    ResetMetrics();
    return m_hMeasureDC;
}

void CSelectorWnd::SetFont(const LOGFONTA& font, bool bRedraw)
{
    if (!m_hMeasureDC)
        m_hMeasureDC = CreateCompatibleDC(nullptr);
    // The attribute and editor fonts were made from the old font.
    if (m_hAttributeFont) {
        DeleteObject(m_hAttributeFont);
        m_hAttributeFont = nullptr;
    }
    m_nAttributeBits = 0;
    if (m_hEditFont) {
        DeleteObject(m_hEditFont);
        m_hEditFont = nullptr;
    }
    m_nEditFontBits = 0;
    m_logFont = font;
    // The character set is always overwritten. OnSetSelectorFont does the same to its record
    // before comparing it with this one.
    m_logFont.lfCharSet = DEFAULT_CHARSET;
    HFONT hNew = CreateFontIndirectA(&m_logFont);
    QBX_ASSERT(hNew != nullptr);
    HGDIOBJ old = SelectObject(m_hMeasureDC, hNew);
    // Only the first font taken out is the DC's own. Later ones are earlier m_hFont handles, which
    // are deleted just below.
    if (!m_hMeasureOldFont)
        m_hMeasureOldFont = old;
    // Deleted only now, when the new font has taken its place in the DC; a selected font must not
    // be deleted.
    if (m_hFont)
        DeleteObject(m_hFont);
    m_hFont = hNew;
    TEXTMETRICA tm{};
    GetTextMetricsA(m_hMeasureDC, &tm);
    m_nCharHeight = tm.tmHeight;
    m_nExternalLeading = tm.tmExternalLeading;
    // The dialog base unit is the system font's average width.
    const LOGFONTA system = gdi::GetSystemFontRecord();
    HFONT hSystem = CreateFontIndirectA(&system);
    SelectObject(m_hMeasureDC, hSystem);
    TEXTMETRICA stm{};
    GetTextMetricsA(m_hMeasureDC, &stm);
    // The row font goes back in before the system font is deleted, and later measuring depends on
    // it being there.
    SelectObject(m_hMeasureDC, m_hFont);
    DeleteObject(hSystem);
    // An average width of 8 gives an indent of 10, and 7 gives 8, as the division rounds down. The
    // minimum of 1 keeps levels apart.
    m_nIndent = std::max(1, static_cast<int>(stm.tmAveCharWidth) * 5 / 4);
    UpdateAll();
    // The view gets a height worked out from the new text metrics, so this must follow their
    // assignment.
    m_pView->OnFontChanged(GetItemHeight(), bRedraw);
    // The editor's font went with the old one.
    if (m_pEdit)
        m_pEdit->SetFont(GetEditFont(), TRUE);
}

// A font from the options wins and is set on every call; the desktop's font is set only when it
// differs from the one in use.
int CSelectorWnd::OnSetSelectorFont()
{
    if (!m_pQBX)
        return 1;
    const CQBXOptions* pOptions = m_pQBX->GetOptions();
    LOGFONTA font{};
    if (pOptions && pOptions->GetSelectorFont(font)) {
        SetFont(font, true);
        return 1;
    }
    // The desktop's font, followed as it changes.
    font = DefaultSelectorFont();
    // SetFont stores this character set, so without the line the comparison could differ every
    // time and rebuild the fonts for nothing.
    font.lfCharSet = DEFAULT_CHARSET;
    if (!m_hFont || std::memcmp(&font, &m_logFont, sizeof font) != 0)
        SetFont(font, true);
    return 1;
}

// The taller of text line and icon cell counts, plus the gap: text 13, leading 0, cell 16 and gap
// 2 give 18. LoadBitmaps sets the cell height from the strip, so the result can change once the
// strip is loaded.
int CSelectorWnd::GetItemHeight() const
{
    return m_nRowGap + std::max(m_nCharHeight + m_nExternalLeading, m_nCellHeight);
}

COLORREF CSelectorWnd::GetForegroundColor() const
{
    return selectorcolors::GetSchemeColor(selectorcolors::kText);
}

COLORREF CSelectorWnd::GetHighlightColor() const
{
    return selectorcolors::GetSchemeColor(selectorcolors::kHighlight);
}

COLORREF CSelectorWnd::GetHighlightTextColor() const
{
    return selectorcolors::GetSchemeColor(selectorcolors::kHighlightText);
}

COLORREF CSelectorWnd::GetBackgroundColor() const
{
    return GetSysColor(COLOR_WINDOW);
}

COLORREF CSelectorWnd::GetBorderColor() const
{
    return GetSysColor(COLOR_GRAYTEXT);
}

void CSelectorWnd::OnSize(int cx, int cy)
{
    m_nClientWidth = cx;
    m_nClientHeight = cy;
    m_pView->SetClientWidth(cx);
    if (GetCount() == 0)
        return;
    // With size bars shown the rows are updated from row 0 on; otherwise a new width concerns only
    // the dividers.
    if (GetBoolOption("SelectorGroup", "SelectorShowSizeBar")) {
        UpdateCollection(0, true);
        return;
    }
    for (int i = 0; i < GetCount(); ++i)
        if (GetItem(i)->GetNodeType() == NT_DIVIDER)
            UpdateItem(i, true);
}

// There is one slot for all rows, so the handle is good only until a call with other bits or a new
// font.
HFONT CSelectorWnd::GetAttributeFont(unsigned bits)
{
    QBX_ASSERT(bits != 0);
    return KeptAttributeFont(m_hAttributeFont, m_nAttributeBits, bits);
}

// Keeps one font per slot, with hKept and nKeptBits changing together. The slot owns the font, so
// callers must not delete it, and must have it out of their DC before asking for other bits. Bits
// 0 return the normal font and leave the slot alone.
HFONT CSelectorWnd::KeptAttributeFont(HFONT& hKept, unsigned& nKeptBits, unsigned bits)
{
    ResetMetrics();
    if (bits == 0)
        return m_hFont;
    if (hKept && bits == nKeptBits)
        return hKept;
    if (hKept)
        DeleteObject(hKept);
    LOGFONTA font = m_logFont;
    if (bits & 1)
        font.lfWeight = 600;
    if (bits & 2)
        font.lfItalic = 1;
    if (bits & 4)
        font.lfStrikeOut = 1;
    if (bits & 8)
        font.lfUnderline = 1;
    // If both symbol bits are set, 64 wins. The other attributes still apply to the symbol face.
    if (bits & 64) {
        std::strcpy(font.lfFaceName, "Symbol");
        font.lfCharSet = SYMBOL_CHARSET;
    } else if (bits & 128) {
        std::strcpy(font.lfFaceName, "WingDings");
        font.lfCharSet = SYMBOL_CHARSET;
    }
    hKept = CreateFontIndirectA(&font);
    nKeptBits = bits;
    // On failure the slot is left empty and the normal font stands in, so the next call tries
    // again.
    if (!hKept) {
        nKeptBits = 0;
        return m_hFont;
    }
    return hKept;
}

bool CSelectorWnd::GetBoolOption(const char* group, const char* key) const
{
    const CQBXOptions* pOptions = m_pQBX ? m_pQBX->GetOptions() : nullptr;
    return pOptions && pOptions->GetFlag(group, key);
}

bool CSelectorWnd::IsOpenInSelector(const CNode& fileItem) const
{
    // IsFile returns the file node itself or null, so a node that is no file counts as not open.
    const CFileNode* pFile = fileItem.IsFile();
    return pFile && pFile->IsOpen();
}

// ---- the icon strip ------------------------------------------------------------

bool CSelectorWnd::LoadBitmaps(UINT id)
{
    QBX_ASSERT(m_nIcons == 0);
    // A loaded strip stays until DeleteBitmaps; until then another id is ignored and still answers
    // true.
    if (m_nIcons != 0)
        return true;
    selectoricons::RegisterIconStrip();
    HBITMAP hStrip = LoadBitmapA(nullptr, MAKEINTRESOURCEA(id));
    if (!hStrip)
        return false;
    BITMAP info{};
    GetObjectA(hStrip, sizeof info, &info);
    QBX_ASSERT(info.bmWidth % m_nCellWidth == 0);
    // The strip must divide into whole cells: with cells 16 wide, 160 pixels make 10 icons and 165
    // are refused.
    if (info.bmWidth % m_nCellWidth != 0 || info.bmHeight < 1) {
        DeleteObject(hStrip);
        return false;
    }
    HDC hSource = CreateCompatibleDC(nullptr);
    HGDIOBJ hOld = SelectObject(hSource, hStrip);
    const int width = info.bmWidth, height = info.bmHeight;
    m_nCellHeight = height;
    m_hIconDC = CreateCompatibleDC(nullptr);
    m_hMaskDC = CreateCompatibleDC(nullptr);
    // The DCs' original bitmaps are kept so that DeleteBitmaps can put them back and get these out
    // for deletion.
    m_hIconOld = SelectObject(m_hIconDC, CreateCompatibleBitmap(m_hIconDC, width, height));
    m_hMaskOld = SelectObject(m_hMaskDC, CreateCompatibleBitmap(m_hMaskDC, width, height));
    // The top left pixel sets the transparent colour for the whole strip, so no icon can show that
    // colour.
    const COLORREF transparent = GetPixel(hSource, 0, 0);
    // Light icons on a dark background.
    m_bIconsInverted = LightnessFromHLS(GetBackgroundColor()) < 120;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(hSource, x, y);
            if (c == transparent) {
                SetPixelV(m_hIconDC, x, y, 0);
                SetPixelV(m_hMaskDC, x, y, RGB(255, 255, 255));
            } else {
                // The XOR flips each colour channel, black becoming white. It is fixed at loading,
                // so a changed background needs the strip deleted and loaded again.
                SetPixelV(m_hIconDC, x, y, m_bIconsInverted ? (c ^ 0xFFFFFF) : c);
                SetPixelV(m_hMaskDC, x, y, 0);
            }
        }
    }
    SelectObject(hSource, hOld);
    DeleteDC(hSource);
    DeleteObject(hStrip);
    m_nIcons = width / m_nCellWidth;
    // DrawIcon uses the scaled form only if this is set.
    m_bStripOwn = id == kIconStripResource;
    return true;
}

void CSelectorWnd::DrawIcon(HDC dc, int nCell, int x, int y) const
{
    const int w = m_nCellWidth, h = m_nCellHeight;
    // Only the program's own strip, of the cells it draws, has a scaled
    // form.
    const bool bScaled = m_dDevicePixelRatio > 1 && m_bStripOwn && w == selectoricons::kCellSize &&
                         h == selectoricons::kCellSize;
    // Cells of the scaled strip are squares as high as the strip: at 32 pixels, cell 3 starts at x
    // 96 and is fitted into the w by h area. If painting this way fails, the plain copy below is
    // used.
    if (bScaled && gdi::PaintOnDC(dc, [&](QPainter& painter) {
            const QImage& strip = selectoricons::ScaledIconStrip(m_dDevicePixelRatio, m_bIconsInverted);
            const int side = strip.height();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRectF(x, y, w, h), strip, QRectF(nCell * side, 0, side, side));
        }))
        return;
    // The mask must go first. Where it is white the background survives, and the black icon pixel
    // adds nothing; where it is black the background becomes 0, and the second copy puts in the
    // icon's colour.
    BitBlt(dc, x, y, w, h, m_hMaskDC, nCell * w, 0, SRCAND);
    BitBlt(dc, x, y, w, h, m_hIconDC, nCell * w, 0, SRCPAINT);
}

void CSelectorWnd::DeleteBitmaps()
{
    for (auto [dc, old] : {std::pair{&m_hIconDC, m_hIconOld}, std::pair{&m_hMaskDC, m_hMaskOld}}) {
        if (!*dc)
            continue;
        // Putting the old bitmap back returns the strip's own, the only way to reach it, as its
        // handle is not kept elsewhere.
        HGDIOBJ bitmap = SelectObject(*dc, old);
        DeleteObject(bitmap);
        DeleteDC(*dc);
        *dc = nullptr;
    }
    // A count of 0 makes the next DrawItem load the strip again.
    m_nIcons = 0;
}

// ---- the row buffer and painting -------------------------------------------------

CSelectorWnd::CRowPaintBuffer::~CRowPaintBuffer()
{
    if (m_hDC) {
        // The bitmap must be out of the DC before it can be deleted.
        SelectObject(m_hDC, m_hOld);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDC);
    }
}

bool CSelectorWnd::CRowPaintBuffer::Create(int width, int height)
{
    if (m_hDC)
        return true;
    m_hDC = CreateCompatibleDC(nullptr);
    m_hBitmap = CreateCompatibleBitmap(m_hDC, width, height);
    if (!m_hDC || !m_hBitmap)
        return false;
    m_hOld = SelectObject(m_hDC, m_hBitmap);
    m_nWidth = width;
    m_nHeight = height;
    return true;
}

// The buffer only grows, each side on its own: 800 by 200 asked for 900 by 20 becomes 900 by 200.
// If the larger bitmap cannot be made, the old one stays in use. Growing does not carry over the
// old contents.
void CSelectorWnd::CRowPaintBuffer::EnsureSize(int width, int height)
{
    if (!m_hDC) {
        Create(std::max(width, 40), std::max(height, 200));
        return;
    }
    if (width <= m_nWidth && height <= m_nHeight)
        return;
    const int w = std::max(width, m_nWidth), h = std::max(height, m_nHeight);
    HBITMAP hNew = CreateCompatibleBitmap(m_hDC, w, h);
    if (!hNew)
        return;
    SelectObject(m_hDC, hNew);
    DeleteObject(m_hBitmap);
    m_hBitmap = hNew;
    m_nWidth = w;
    m_nHeight = h;
}

void CSelectorWnd::CRowPaintBuffer::CopyTo(HDC dc, int x, int y, int width, int height, int xSrc) const
{
    // Limited to the buffer's size, so a request larger than the buffer copies only what is there.
    const int w = std::min(width, m_nWidth), h = std::min(height, m_nHeight);
    if (m_hDC && w > 0 && h > 0)
        BitBlt(dc, x, y, w, h, m_hDC, xSrc, 0, SRCCOPY);
}

void CSelectorWnd::UpdateRow(int nRow)
{
    CSelectorItem* pRow = GetItem(nRow);
    // Uses the measuring DC, so a row can be laid out outside of painting.
    if (pRow)
        pRow->Update(*this, GetMeasureDC());
}

// Returns the width the row reports as painted, or 0 when nothing was drawn. Above a pixel ratio
// of 1 the row is drawn straight onto dc with the origin moved; otherwise it goes through the
// buffer. Either way the row draws from 0, 0.
int CSelectorWnd::DrawItem(HDC dc, int nRow, const RECT& rcItem, bool bFocus)
{
    if (IsRedrawLocked())
        return 0;
    CSelectorItem* pRow = GetItem(nRow);
    QBX_ASSERT(pRow != nullptr);
    if (!pRow)
        return 0;
    ResetMetrics();
    // The strip is loaded at the first paint that needs it.
    if (m_nIcons == 0)
        LoadBitmaps(kIconStripResource);
    const int width = rcItem.right - rcItem.left, height = rcItem.bottom - rcItem.top;
    const bool bDirect = m_dDevicePixelRatio > 1;
    HDC buffer = dc;
    POINT origin{0, 0};
    if (bDirect) {
        // The row's own coordinates, as in the buffer, kept inside the row.
        GetViewportOrgEx(dc, &origin);
        SetViewportOrgEx(dc, origin.x + rcItem.left, origin.y + rcItem.top, nullptr);
        IntersectClipRect(dc, 0, 0, width, height);
    } else {
        // The extra 5000 leave room for a row drawn beyond the visible width; the copy later takes
        // the painted width, not just the row's.
        m_rowBuffer.EnsureSize(width + 5000, height);
        buffer = m_rowBuffer.GetDC();
    }
    if (!buffer)
        return 0;
    FillSolid(buffer, {0, 0, bDirect ? width : width + 5000, height}, GetBackgroundColor());
    HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ oldPen = SelectObject(buffer, pen);
    SetTextColor(buffer, GetForegroundColor());
    SetBkColor(buffer, GetBackgroundColor());
    SetBkMode(buffer, TRANSPARENT);
    const bool bSelected = IsSelected(nRow);
    RECT caption{};
    const int painted = pRow->Draw(*this, buffer, SIZE{width, height}, bSelected, caption);
    // The pen is taken out of the DC before it is deleted.
    SelectObject(buffer, oldPen);
    DeleteObject(pen);
    if (bDirect) {
        // The origin must be back before the focus frame, whose rectangle is in dc's own
        // coordinates.
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        SelectClipRgn(dc, nullptr);
    } else {
        m_rowBuffer.CopyTo(dc, rcItem.left, rcItem.top, painted, height, 0);
    }
    // The caption rectangle is relative to the row, so it is shifted: in a row at top 40, a
    // caption top of 1 becomes 41. An empty rectangle gets no frame.
    if (bFocus && caption.right > caption.left) {
        RECT rc = caption;
        rc.left += rcItem.left;
        rc.right += rcItem.left;
        rc.top += rcItem.top;
        rc.bottom += rcItem.top;
        DrawFocus(dc, rc, bSelected, true);
    }
    return painted;
}

void CSelectorWnd::DrawFocus(HDC dc, const RECT& rc, bool bSelected, bool bFocus) const
{
    if (IsRedrawLocked())
        return;
    // Only a selected row with focus gets a visible frame. The other two cases draw in the colour
    // of what lies beneath, which wipes out an earlier frame.
    const COLORREF color =
        !bSelected ? GetBackgroundColor() : (bFocus ? GetHighlightTextColor() : GetHighlightColor());
    selectorpaint::Frame(dc, rc.left, rc.top, rc.right, rc.bottom, color);
}

// Returns the node a size bar may stand for, or null for no bar. Only rows with the same parent as
// the current row qualify, so moving to another parent changes which rows have one.
const CNode* CSelectorWnd::CanHaveSizeBar(const CSelectorItem* pRow) const
{
    if (!pRow || !pRow->GetParent())
        return nullptr;
    const CSelectorItem* pCurrent = GetCurrentItem();
    if (!pCurrent || pCurrent->GetParent() != pRow->GetParent())
        return nullptr;
    const CNode* pNode = pRow->GetNode();
    if (!pNode || IsDBFieldType(pNode->GetNodeType()) || pRow->GetNodeType() == NT_DIVIDER)
        return nullptr;
    const NODETYPE parentType = pRow->GetParent()->GetNodeType();
    if (parentType == NT_FOLDER_LINK || parentType == NT_FILE_MANAGER)
        return nullptr;
    return pNode;
}
