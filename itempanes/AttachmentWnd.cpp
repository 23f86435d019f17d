/*
 * Shows an attachment as an icon with its name or as the picture in its file, and on a double
 * click asks the host to open the file. Each paint reads the view data to choose between the two.
 * Both ways work out a rectangle in device units, centre it with CentreIn and leave the background
 * to FillAround, since erasing is switched off. The icon and the decoded picture are fetched when
 * first needed and kept for later paints. The icon and the DrawDib handle are released in
 * OnDestroy or, failing that, in the destructor.
 */
#include "itempanes/AttachmentWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/managers/ViewDataManager.h"
#include "itempanes/PaneDrawing.h"
#include "plaintools/FileSystem.h"
#include "platform/com/com.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/frame.h"
#include "platform/ui/shell.h"
#include "platform/ui/window.h"
#include "platform/ui/shellinfo.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr int kGap = 4;              // between icon and name, and around the name
// A name wider than this many icon widths is wrapped: with an icon 32 wide the limit is 128.
constexpr int kNameWidthInIcons = 4;
constexpr double kThumbnailInches = 2.0;

struct ScreenDpi {
    int x = 96;
    int y = 96;
};

// Both values are used as divisors when sizes are scaled to a device, so they are kept at 1 or
// more. The defaults of 96 stand when there is no screen DC.
ScreenDpi GetScreenDpi()
{
    ScreenDpi dpi;
    HDC screen = ::GetDC(nullptr);
    if (screen) {
        dpi.x = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
        dpi.y = std::max(1, GetDeviceCaps(screen, LOGPIXELSY));
        ::ReleaseDC(nullptr, screen);
    }
    return dpi;
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The rectangle of that size centred in the client on each axis where it
// is smaller than the client, else at the client's edge.
RECT CentreIn(const RECT& client, SIZE size)
{
    RECT r;
    // In a client 100 wide, a block of 40 starts 30 from the left. A block wider than the client
    // starts at the edge, so its beginning stays in view and the excess runs off the far side.
    r.left = client.left + (size.cx < Width(client) ? (Width(client) - size.cx) / 2 : 0);
    r.top = client.top + (size.cy < Height(client) ? (Height(client) - size.cy) / 2 : 0);
    r.right = r.left + size.cx;
    r.bottom = r.top + size.cy;
    return r;
}

// A copy of the icon at another size, nearest pixel; the icon itself when
// the size is its own. Null when the copy cannot be made.
HICON ScaledIcon(HICON icon, int width, int height)
{
    if (!icon || icon->width < 1 || icon->height < 1 || width < 1 || height < 1)
        return nullptr;
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * height);
    // An icon without a mask gives a copy without one, and the loop then skips the mask.
    std::vector<COLORREF> mask(icon->mask.empty() ? 0 : pixels.size());
    for (int y = 0; y < height; ++y) {
        // The integer division picks the source row. From 32 rows to 64, target rows 10 and 11
        // both read row 5, and the last one, 63, reads row 31, so the index stays inside the
        // source. Columns work the same way.
        const int sy = y * icon->height / height;
        for (int x = 0; x < width; ++x) {
            const int sx = x * icon->width / width;
            const std::size_t from = static_cast<std::size_t>(sy) * icon->width + sx;
            const std::size_t to = static_cast<std::size_t>(y) * width + x;
            pixels[to] = from < icon->pixels.size() ? icon->pixels[from] : 0;
            if (!mask.empty())
                mask[to] = from < icon->mask.size() ? icon->mask[from] : 0;
        }
    }
    // The copy belongs to the caller, who has to destroy it.
    HICON scaled = CreateIconFromPixels(width, height, pixels.data());
    if (scaled)
        scaled->mask = std::move(mask);
    return scaled;
}

// A stream over a copy of the bytes.
CComPtr<IStream> MemoryStream(const std::vector<BYTE>& bytes)
{
    CComPtr<IStream> stream;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return stream;
    if (!bytes.empty()) {
        std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
        GlobalUnlock(block);
    }
    // TRUE hands the block over to the stream, which frees it on its last release. When the
    // creation fails, the block still belongs to this function and has to be freed here.
    if (FAILED(CreateStreamOnHGlobal(block, TRUE, &stream))) {
        GlobalFree(block);
        return CComPtr<IStream>();
    }
    // The allocation may be rounded up, and the stream takes its length from the block. Setting
    // the size keeps a reader from seeing trailing bytes that are not the file's.
    ULARGE_INTEGER size{};
    size.QuadPart = bytes.size();
    stream->SetSize(size);
    return stream;
}

}  // namespace

// Releases what OnDestroy did not get to. That method nulls the handles it frees, so nothing is
// released twice.
CAttachmentWnd::~CAttachmentWnd()
{
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    if (m_hDrawDib)
        DrawDibClose(m_hDrawDib);
}

void CAttachmentWnd::OnDestroy()
{
    if (m_hIcon) {
        DestroyIcon(m_hIcon);
        m_hIcon = nullptr;
    }
    if (m_hDrawDib) {
        DrawDibClose(m_hDrawDib);
        m_hDrawDib = nullptr;
    }
    CElementWnd::OnDestroy();
}

// Null without a node or with a node of another kind, so callers have to check the result.
CAttachmentNode* CAttachmentWnd::GetAttachment() const
{
    return dynamic_cast<CAttachmentNode*>(GetNode());
}

bool CAttachmentWnd::IsViewAsImage() const
{
    CQBX* qbx = GetQBX();
    return qbx && GetNode() &&
           qbx->GetViewDataManager().GetAttachmentViewDataManager().IsViewAsImage(GetNode()->GetID());
}

// Matters only once IsViewAsImage is true: it chooses the size of the picture, not whether the
// picture is shown.
bool CAttachmentWnd::IsViewAsThumbnail() const
{
    CQBX* qbx = GetQBX();
    return qbx && GetNode() &&
           qbx->GetViewDataManager().GetAttachmentViewDataManager().IsViewAsThumbnail(GetNode()->GetID());
}

void CAttachmentWnd::OnEventEnd(const CQBEvent* event)
{
    CElementWnd::OnEventEnd(event);
    // Changes to other items are told apart by the node's ID and ignored. The handle is checked
    // last, so that a repaint is asked for only when there is a window.
    if (event && event->GetType() == CQBEvent::ET_VIEW_DATA_CHANGED && GetNode() &&
        event->ExtractEventNodeID() == GetNode()->GetID() && GetSafeHwnd())
        Invalidate();
}

LRESULT CAttachmentWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Painting covers every pixel.
    if (message == WM_ERASEBKGND)
        return TRUE;
    return CElementWnd::WindowProc(message, wParam, lParam);
}

// Selects the note font and colour from the options, paints one of the two views and puts the DC
// back as it was. LayoutIcon measures with the font selected here. Without options the DC's own
// font and colour are used.
void CAttachmentWnd::PaintClient(CDC* pDC)
{
    CAttachmentNode* attachment = GetAttachment();
    if (!pDC || !pDC->GetSafeHdc() || !attachment)
        return;
    HDC dc = pDC->GetSafeHdc();
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    // CLR_INVALID stands for a colour that was not changed, and the end of the method then leaves
    // the DC's colour alone.
    COLORREF oldColor = CLR_INVALID;
    if (const CQBXOptions* options = GetQBX() ? GetQBX()->GetOptions() : nullptr) {
        const LOGFONTA record = options->GetTextFont();
        font = CreateFontIndirectA(&record);
        if (font)
            oldFont = SelectObject(dc, font);
        oldColor = SetTextColor(dc, static_cast<COLORREF>(options->GetNumber("Font", "NoteTextColor")));
    }
    RECT client;
    GetClientRect(&client);
    if (IsViewAsImage())
        PaintPicture(dc, client);
    else
        PaintIconAndName(dc, client, *attachment);
    if (oldColor != CLR_INVALID)
        SetTextColor(dc, oldColor);
    if (font) {
        // GDI does not delete a font while it is selected, so the old one goes back first.
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
}

// Fills strips above and below over the full width, then left and right between them, limited to
// the rows that both rectangles share. Callers that want the whole client filled pass an empty
// rectangle at its top left corner: the strip below it is then the entire client.
void CAttachmentWnd::FillAround(HDC dc, const RECT& client, const RECT& inner) const
{
    if (inner.left <= client.left && inner.top <= client.top && inner.right >= client.right &&
        inner.bottom >= client.bottom)
        return;
    const CElement* element = GetElement();
    const COLORREF colour = element ? element->GetBackgroundColor() : GetSysColor(COLOR_WINDOW);
    const LONG top = std::max(client.top, inner.top), bottom = std::min(client.bottom, inner.bottom);
    itempanes::FillSolid(dc, client.left, client.top, client.right, inner.top, colour);
    itempanes::FillSolid(dc, client.left, inner.bottom, client.right, client.bottom, colour);
    itempanes::FillSolid(dc, client.left, top, inner.left, bottom, colour);
    itempanes::FillSolid(dc, inner.right, top, client.right, bottom, colour);
}

// --- The icon and the name ------------------------------------------------------------

CAttachmentWnd::IconLayout CAttachmentWnd::LayoutIcon(HDC dc, const RECT& client, const std::string& name) const
{
    const ScreenDpi screen = GetScreenDpi();
    // The system's icon size is in screen pixels. Scaled by the two resolutions, 32 pixels on a
    // screen of 96 dots per inch become 200 on a printer of 600.
    const int iconW = MulDiv(GetSystemMetrics(SM_CXICON), GetDeviceCaps(dc, LOGPIXELSX), screen.x);
    const int iconH = MulDiv(GetSystemMetrics(SM_CYICON), GetDeviceCaps(dc, LOGPIXELSY), screen.y);
    IconLayout layout;
    SIZE block{iconW, iconH};
    SIZE text{};
    int wrapWidth = 0;
    if (!name.empty()) {
        RECT measure{0, 0, 0, 0};
        // The name is measured on one line first, and only one that is too wide is measured again
        // with word breaks in the narrower width. The font must already be selected in the DC.
        DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        wrapWidth = Width(measure);
        if (Width(measure) > kNameWidthInIcons * iconW) {
            layout.wrapped = true;
            wrapWidth = kNameWidthInIcons * iconW;
            measure = RECT{0, 0, wrapWidth, 0};
            DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &measure,
                      DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
        }
        text = SIZE{Width(measure), Height(measure)};
        // An icon of 32 by 32 over a text of 100 by 16 gives a block of 104 by 52: the gap counts
        // once in the width and once in the height.
        block.cx = std::max<LONG>(iconW, text.cx + kGap);
        block.cy = iconH + kGap + text.cy;
    }
    layout.block = CentreIn(client, block);
    // The icon is centred in the block, not in the client, so it stays over the name even when the
    // block is wider than the client.
    layout.icon.left = layout.block.left + (block.cx - iconW) / 2;
    layout.icon.top = layout.block.top;
    layout.icon.right = layout.icon.left + iconW;
    layout.icon.bottom = layout.icon.top + iconH;
    if (!name.empty()) {
        // The name is drawn in the width it was measured in, so that it
        // breaks where it was measured.
        layout.text.left = layout.block.left + (block.cx - wrapWidth) / 2;
        layout.text.right = layout.text.left + wrapWidth;
        layout.text.top = layout.icon.bottom + kGap;
        layout.text.bottom = layout.text.top + text.cy;
    }
    return layout;
}

void CAttachmentWnd::PaintIconAndName(HDC dc, const RECT& client, CAttachmentNode& attachment)
{
    const std::string name = attachment.GetDisplayName();
    const IconLayout layout = LayoutIcon(dc, client, name);
    m_Painted = layout;
    // Under the icon and the name too: nothing erases the window, and a
    // shorter name must not leave the old one's pixels.
    FillAround(dc, client, RECT{client.left, client.top, client.left, client.top});
    if (!m_bIconFetched) {
        // Set before the lookup, so that the shell is asked once and not on every paint.
        m_bIconFetched = true;
        // The shell's icon of the file's type, else the program's own.
        SHFILEINFOA info;
        SHGetFileInfoA(attachment.GetFileName().c_str(), FILE_ATTRIBUTE_NORMAL, &info, sizeof info,
                       SHGFI_ICON | SHGFI_USEFILEATTRIBUTES);
        m_hIcon = info.hIcon ? info.hIcon : FindImageResourceIcon(MAKEINTRESOURCEA(IDI_ATTACHMENT_FALLBACK));
    }
    if (m_hIcon) {
        const int w = Width(layout.icon);
        const int h = Height(layout.icon);
        // A different size is drawn from a temporary copy, and m_hIcon keeps its own size. Each
        // paint therefore scales from the same source, whether for the screen or a printer.
        if (m_hIcon->width == w && m_hIcon->height == h) {
            DrawIcon(dc, layout.icon.left, layout.icon.top, m_hIcon);
        } else if (HICON scaled = ScaledIcon(m_hIcon, w, h)) {
            DrawIcon(dc, layout.icon.left, layout.icon.top, scaled);
            DestroyIcon(scaled);
        }
    }
    if (name.empty())
        return;
    // DrawText expects left and top alignment in the DC, or the text would not fall into its
    // rectangle. The transparent mode keeps the background just filled.
    const int oldMode = SetBkMode(dc, TRANSPARENT);
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    RECT text = layout.text;
    DrawTextA(dc, name.c_str(), static_cast<int>(name.size()), &text, DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    SetTextAlign(dc, oldAlign);
    SetBkMode(dc, oldMode);
}

// --- The picture -------------------------------------------------------------------------

bool CAttachmentWnd::LoadPicture()
{
    // There is one attempt, whatever comes of it: after a failure, later paints do not load and
    // decode the file again.
    if (m_bPictureTried)
        return m_Picture.IsValid();
    m_bPictureTried = true;
    CAttachmentNode* attachment = GetAttachment();
    if (!attachment || !attachment->MakeSureLoaded())
        return false;
    CComPtr<IStream> stream = MemoryStream(attachment->GetBytes());
    if (!stream)
        return false;
    std::string ext = FileSystem::ExtractExtension(attachment->GetFileName());
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    bool read = false;
    // The extension in lower case decides alone how the bytes are read, so a PNG named .jpg is
    // handed over as a JPEG.
    if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "jpe") {
        CCompressedImage image;
        const auto type = ext == "png" ? CCompressedImage::PNG_IMAGE : CCompressedImage::JPEG_IMAGE;
        read = image.CreateFromStream(stream, type) && image.GetDIB(m_Picture);
    } else if (ext == "bmp") {
        read = m_Picture.CreateFromBMPFile(stream) != 0;
    } else {
        read = m_Picture.CreateFromAnyFile(stream) != 0;
    }
    if (!read || !m_Picture.IsValid()) {
        // A bitmap left behind by a failed read has to go, because HasPicture and later calls
        // judge by IsValid alone.
        if (m_Picture.IsValid())
            m_Picture.Destroy();
        return false;
    }
    m_hDrawDib = DrawDibOpen();
    return true;
}

// Reckons the size in screen pixels first and converts it to the device at the end. A picture of
// 400 by 200 as a thumbnail at 96 dots per inch is 192 by 96, and 1200 by 600 on a printer of 600.
// A small picture is enlarged to the thumbnail size as well.
SIZE CAttachmentWnd::GetPictureSize(HDC dc, bool thumbnail)
{
    if (!LoadPicture())
        return SIZE{0, 0};
    const double w = m_Picture.GetWidth();
    const double h = m_Picture.GetHeight();
    const ScreenDpi screen = GetScreenDpi();
    SIZE size{static_cast<LONG>(w), static_cast<LONG>(h)};
    if (thumbnail && w > 0 && h > 0) {
        if (w >= h) {
            size.cx = static_cast<LONG>(screen.x * kThumbnailInches);
            size.cy = static_cast<LONG>(screen.y * kThumbnailInches / (w / h));
        } else {
            size.cy = static_cast<LONG>(screen.y * kThumbnailInches);
            size.cx = static_cast<LONG>(screen.x * kThumbnailInches * (w / h));
        }
    }
    // From the screen to the device: a printer of more dots per inch
    // enlarges, one of fewer shrinks.
    size.cx = MulDiv(size.cx, std::max(1, GetDeviceCaps(dc, LOGPIXELSX)), screen.x);
    size.cy = MulDiv(size.cy, std::max(1, GetDeviceCaps(dc, LOGPIXELSY)), screen.y);
    return size;
}

void CAttachmentWnd::PaintPicture(HDC dc, const RECT& client)
{
    // This comes before any drawing because it also loads the picture and opens the DrawDib handle
    // used below.
    const SIZE size = GetPictureSize(dc, IsViewAsThumbnail());
    if (size.cx <= 0 || size.cy <= 0) {
        // A picture that cannot be read leaves the window blank.
        FillAround(dc, client, RECT{client.left, client.top, client.left, client.top});
        return;
    }
    const RECT target = CentreIn(client, size);
    FillAround(dc, client, target);
    m_Picture.Draw(m_hDrawDib, dc, CRect(target), CRect(0, 0, m_Picture.GetWidth(), m_Picture.GetHeight()));
}

// --- Opening -----------------------------------------------------------------------------------

void CAttachmentWnd::OnLButtonDblClk(UINT flags, CPoint point)
{
    CElementWnd::OnLButtonDblClk(flags, point);
    CAttachmentNode* attachment = GetAttachment();
    // The item has to be current before the command goes out, since the command opens whichever
    // item is current. If the selection fails, nothing is opened.
    CQBXFrame* frame = GetQBXFrame();
    if (!attachment || !frame || !frame->SelectNode(attachment->GetID()))
        return;
    // Posted rather than sent, so the host acts on it after this handler has returned.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_OPEN_CURRENT_FILE);
}
