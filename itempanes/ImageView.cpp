/*
 * Shows a picture in a scrolling, zooming window and lets the user edit it, with undo and redo.
 * The history is a list of full copies: a changing command first calls PushState, which copies the
 * current state, and then works on that copy, so the former one stays untouched for Undo. A state
 * holds the main bitmap, its compressed form, a floating pasted piece, the selection, the zoom and
 * the scroll origin. A pasted or dragged piece floats over the main bitmap until a later step
 * merges it through MergePastedImage. The selection is kept in image pixels and is converted to
 * client pixels for drawing and mouse work. After a change OnImageChanged re-encodes the picture
 * and tells the parent window, and UpdateImageSize and ScrollTo then bring the layout into line.
 */
#include "itempanes/ImageView.h"

#include "itempanes/ImageDlg.h"
#include "itempanes/ItemPrintViews.h"

#include "platform/gdi/afxgdi.h"
#include "platform/gdi/imagecodec.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/prompt.h"
#include "plaintools/ColorUtils.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/dMessage.h"
#include "wintools/WaitCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// The position of a string is the operation code it belongs to, so a new entry or a changed order
// must go together with the op constants. Code 0 has an empty label, which GetUndoText and
// GetRedoText take as a sign to leave out the brackets.
constexpr const char* kLabels[] = {"",
                                   "Zoom",
                                   "Cut",
                                   "Paste",
                                   "Delete",
                                   "Selection",
                                   "Crop",
                                   "Rotate",
                                   "Mirror",
                                   "Resize",
                                   "Canvas Size",
                                   "Add Borders",
                                   "Adjust",
                                   "Black and White",
                                   "Quality",
                                   "Merge",
                                   "Drag",
                                   "Drawing",
                                   "Painting",
                                   "Insert Text",
                                   "Insert Image From File",
                                   "Background Color",
                                   "Image Format",
                                   "Adjust Color Intensity"};

// The stored zoom is used as a divisor when client points are turned into image points, so the
// lower limit has to stay above zero.
int ClampZoom(int zoom) { return std::clamp(zoom, CImageView::kMinZoom, CImageView::kMaxZoom); }

int ScreenDpiX()
{
    HDC screen = ::GetDC(nullptr);
    int dpi = 96;
    if (screen) {
        // The value ends up in a zoom calculation, so a driver answer of 0 is raised to 1; without
        // a screen DC the usual 96 is kept.
        dpi = std::max(1, GetDeviceCaps(screen, LOGPIXELSX));
        ::ReleaseDC(nullptr, screen);
    }
    return dpi;
}

void OutOfMemory()
{
    ::MessageBox(nullptr, "Out of memory", "Error", MB_OK | MB_ICONSTOP);
}

// Divides rounding up when there is a remainder (non-negative values).
int DivUp(long long value, int divisor)
{
    // With value 250 and divisor 100 the quotient is 2 and the remainder 50, so the result is 3;
    // 200 gives exactly 2.
    return static_cast<int>(value / divisor + (value % divisor ? 1 : 0));
}

// Rectangles that don't overlap would give a left beyond the right or a top beyond the bottom;
// they come back as the plain empty rectangle, so callers need one IsRectEmpty test and can store
// the result.
CRect Intersect(const CRect& a, const CRect& b)
{
    CRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
    return r.IsRectEmpty() ? CRect() : r;
}

}  // namespace

const char* CImageView::GetOperationLabel(int code)
{
    // A code outside the table gives an empty label instead of reading past its end.
    if (code < 0 || code >= static_cast<int>(std::size(kLabels)))
        return "";
    return kLabels[code];
}

// ---- History ------------------------------------------------------------------

CImageView::CICProfileInfo::CProfileItem::CProfileItem() { Reset(); }

// The values of a state without a picture: no bitmaps, zoom 100 and no selection.
// GetBackgroundColor interprets the colour index, and operation 0 has no label.
void CImageView::CICProfileInfo::CProfileItem::Reset()
{
    m_pMainDIB.reset();
    m_pPastedDIB.reset();
    m_pImage.reset();
    m_Origin = CPoint(0, 0);
    m_nZoom = 100;
    m_Tracker.m_rect = CRect();
    m_Tracker.m_nStyle = CRectTracker::dottedLine;
    m_Tracker.m_sizeMin = CSize(4, 4);
    m_Tracker.m_nHandleSize = 0;
    m_nColorIndex = 16;
    m_nOperation = 0;
}

// Makes a deep copy, so that changing one state can't reach another. On failure this state may
// already have lost its old bitmaps or hold the new ones beside old settings, so a caller that
// gets an error should discard it, as PushState does.
HRESULT CImageView::CICProfileInfo::CProfileItem::CopyFrom(const CProfileItem& other)
{
    auto copyDIB = [](const std::unique_ptr<CDIBitmap>& from, std::unique_ptr<CDIBitmap>& to) -> HRESULT {
        to.reset();
        // A missing bitmap stays missing in the copy, because other methods read a null pasted
        // bitmap as "nothing is floating".
        if (!from)
            return S_OK;
        auto copy = std::make_unique<CDIBitmap>();
        // An existing but invalid bitmap is copied as an empty object, without calling CopyFrom on
        // it.
        if (from->IsValid()) {
            const HRESULT hr = copy->CopyFrom(*from);
            if (FAILED(hr))
                return hr;
        }
        to = std::move(copy);
        return S_OK;
    };
    HRESULT hr = copyDIB(other.m_pMainDIB, m_pMainDIB);
    if (SUCCEEDED(hr))
        hr = copyDIB(other.m_pPastedDIB, m_pPastedDIB);
    if (FAILED(hr))
        return hr;
    m_pImage.reset();
    if (other.m_pImage) {
        // A failed allocation becomes an HRESULT here, so that it is reported in the same way as a
        // failed bitmap copy.
        try {
            m_pImage = std::make_unique<CCompressedImage>(*other.m_pImage);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
    }
    m_Tracker.m_rect = other.m_Tracker.m_rect;
    m_Tracker.m_nStyle = other.m_Tracker.m_nStyle;
    m_Tracker.m_sizeMin = other.m_Tracker.m_sizeMin;
    m_Tracker.m_nHandleSize = other.m_Tracker.m_nHandleSize;
    m_Origin = other.m_Origin;
    m_nZoom = other.m_nZoom;
    m_nColorIndex = other.m_nColorIndex;
    m_nOperation = other.m_nOperation;
    return S_OK;
}

// Counts pixels and headers of both bitmaps plus the compressed image; KeepWithinBudget adds these
// figures up over the history.
std::size_t CImageView::CICProfileInfo::CProfileItem::GetMemSize() const
{
    std::size_t size = 0;
    for (const CDIBitmap* dib : {m_pMainDIB.get(), m_pPastedDIB.get()})
        if (dib && dib->IsValid())
            size += dib->GetBitsSize() + dib->GetInfoLength();
    if (m_pImage)
        size += m_pImage->GetAllocatedMemSize();
    return size;
}

CImageView::CICProfileInfo::CICProfileInfo() { ResetToOne(); }

const CImageView::CICProfileInfo::CProfileItem& CImageView::CICProfileInfo::At(int index) const
{
    // The clamp keeps the access inside the list even if the assertion lets a bad index through.
    // It relies on the list holding at least one state, which ResetToOne sets up and the trimming
    // code preserves.
    QBX_ASSERT(index >= 0 && index < GetCount());
    return *m_PDArray[static_cast<std::size_t>(std::clamp(index, 0, GetCount() - 1))];
}

// Leaves one blank state instead of an empty list, since Current() and At() need something to
// return. Undo, redo and the temporary state are gone afterwards.
void CImageView::CICProfileInfo::ResetToOne()
{
    m_PDArray.clear();
    m_PDArray.push_back(std::make_unique<CProfileItem>());
    m_nCurrentPDIndex = 0;
    m_pTemporary.reset();
}

// Call this before changing the picture: it copies the current state, makes the copy current and
// leaves the former one for Undo. A reference taken from Current() before the call still means the
// former state, or one that has been trimmed away, so fetch it again afterwards. When it returns
// false the user has been told and the caller must not go on with its change.
bool CImageView::CICProfileInfo::PushState(int operation)
{
    // Drops the states that Redo could have reached. With 5 states and index 2, 3 remain, and the
    // push below makes them 4 with index 3.
    m_PDArray.resize(static_cast<std::size_t>(m_nCurrentPDIndex) + 1);
    auto state = std::make_unique<CProfileItem>();
    HRESULT hr = E_OUTOFMEMORY;
    try {
        hr = state->CopyFrom(Current());
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    }
    if (FAILED(hr)) {
        OutOfMemory();
        return false;
    }
    // The code is stored with the state that the operation produces, so the undo label is read
    // from the current state and the redo label from the one after it.
    state->m_nOperation = operation;
    m_PDArray.push_back(std::move(state));
    ++m_nCurrentPDIndex;
    // Limits the list to kMaxStates by dropping the oldest state. The index goes down together
    // with the erase, so it still points at the state just added.
    if (m_nCurrentPDIndex >= kMaxStates) {
        m_PDArray.erase(m_PDArray.begin());
        --m_nCurrentPDIndex;
    }
    KeepWithinBudget();
    return true;
}

// Drops states from the old end until the memory total fits. Two large states may remain over the
// budget, because the loop stops at index 1.
void CImageView::CICProfileInfo::KeepWithinBudget()
{
    // Summed afresh for each test of the loop, since an erase changes the total.
    auto total = [this] {
        std::size_t size = 0;
        for (const auto& state : m_PDArray)
            size += state->GetMemSize();
        return size;
    };
    // The current state and the one before it (the undo of what is about
    // to change) always stay.
    while (m_nCurrentPDIndex > 1 && total() > m_nBudget) {
        m_PDArray.erase(m_PDArray.begin());
        --m_nCurrentPDIndex;
    }
}

// Keeps a copy of the current state outside the history. If the copy fails, an older temporary
// state is dropped too, so that a later restore can't bring back an outdated picture.
void CImageView::CICProfileInfo::SaveTemporaryState()
{
    auto copy = std::make_unique<CProfileItem>();
    if (SUCCEEDED(copy->CopyFrom(Current())))
        m_pTemporary = std::move(copy);
    else
        m_pTemporary.reset();
}

// Copies the temporary state back instead of moving it, so it can be restored repeatedly. The
// history list and index stay as they are, and without a temporary state nothing happens.
void CImageView::CICProfileInfo::RestoreTemporaryState()
{
    if (m_pTemporary)
        Current().CopyFrom(*m_pTemporary);
}

// ---- The view --------------------------------------------------------------------

CImageView::CImageView() = default;

CImageView::~CImageView()
{
    // Covers a view that was not closed through OnDestroy, which sets the handle to null after
    // closing it.
    if (m_hDD)
        DrawDibClose(m_hDD);
}

BOOL CImageView::Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(exStyle, style, "", rect, parent, id);
}

int CImageView::OnCreate(LPCREATESTRUCT create)
{
    if (CWnd::OnCreate(create) == -1)
        return -1;
    m_hDD = DrawDibOpen();
    QBX_ASSERT(m_hDD);
    // The image may have been set before the window existed, when SetZoom could only work out
    // sizes. Forcing it runs the full layout even if the zoom number stays the same. A zoom mode
    // of -1 stands for fitting the picture into the window.
    SetZoom(m_nZoomMode == -1 ? GetFitZoom() : m_nZoomMode, true);
    return 0;
}

void CImageView::OnDestroy()
{
    m_ProfInfo.ResetToOne();
    if (m_hDD) {
        DrawDibClose(m_hDD);
        // Cleared so that the destructor doesn't close the same handle a second time.
        m_hDD = nullptr;
    }
    CWnd::OnDestroy();
}

// Returns whether the view is in edit mode afterwards: true as well when it already was, false
// when the view may not be edited.
bool CImageView::EnterEditMode(DWORD)
{
    if (!IsEditable())
        return false;
    if (m_bEditMode)
        return true;
    m_bEditMode = true;
    if (GetSafeHwnd())
        SetFocus();
    Invalidate();
    return true;
}

// Returns false when the view was not being edited. A floating piece is merged as an undo step of
// its own, and the tool goes back to the pointer.
bool CImageView::ExitEditMode()
{
    if (!m_bEditMode)
        return false;
    m_bEditMode = false;
    m_nTool = toolPointer;
    // The push comes first because the merge changes the current state. The position is the
    // selection's corner, so the selection must not be cleared until the merge is done.
    if (m_ProfInfo.GetPastedDIB() && m_ProfInfo.PushState(opMerge))
        MergePastedImage(GetSelection().TopLeft(), true);
    SetSelection(CRect());
    Invalidate();
    return true;
}

// Starts a new history with this picture, so earlier steps can't be undone afterwards. With
// deferLayout the zoom and the zoomed size are not brought up to date here, and a later SetZoom or
// UpdateImageSize has to do it.
void CImageView::SetImage(const CCompressedImage* pImageFromData, int zoomMode, int colorIndex,
                          COLORREF defaultBackground, bool deferLayout)
{
    QBX_ASSERT(pImageFromData != nullptr);
    m_nZoomMode = zoomMode;
    m_DefaultBackground = defaultBackground;
    auto dib = std::make_unique<CDIBitmap>();
    // A null, undecodable or empty image is replaced by a bitmap of one pixel, so the rest of the
    // view has a main bitmap to work on.
    if (!pImageFromData || !pImageFromData->GetDIB(*dib) || !dib->IsValid()) {
        dib = std::make_unique<CDIBitmap>();
        dib->Create(1, 1, 24);
    }
    m_ProfInfo.ResetToOne();
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    state.m_pMainDIB = std::move(dib);
    state.m_pImage = std::make_unique<CCompressedImage>();
    if (pImageFromData)
        *state.m_pImage = *pImageFromData;
    state.m_nColorIndex = colorIndex;
    RecomputeCompressedSize();
    if (!deferLayout)
        SetZoom(m_nZoomMode == -1 ? GetFitZoom() : m_nZoomMode, true);
}

COLORREF CImageView::GetBackgroundColor() const
{
    // An index below kStandardColorCount picks a fixed colour; one at or above it means the
    // default background passed to SetImage. A negative index is a programming error and gives
    // colour 0.
    const int index = m_ProfInfo.Current().m_nColorIndex;
    if (index < 0) {
        QBX_ASSERT(!"Invalid color");
        return 0;
    }
    if (index < kStandardColorCount)
        return GetOurColor(index);
    return m_DefaultBackground;
}

void CImageView::RecomputeCompressedSize()
{
    const CCompressedImage* image = m_ProfInfo.Current().m_pImage.get();
    m_nCompressedSize = image ? image->GetAllocatedMemSize() : 0;
}

// ---- Zoom, size, scrolling -------------------------------------------------------

CSize CImageView::ClientSize() const
{
    // Takes off the room of the scroll bars whose style bits are set, and limits the result to
    // zero for a window smaller than its bars.
    RECT client{};
    GetClientRect(&client);
    int cx = client.right - client.left, cy = client.bottom - client.top;
    if (GetStyle() & WS_VSCROLL)
        cx -= ScrollBarWidth();
    if (GetStyle() & WS_HSCROLL)
        cy -= ScrollBarHeight();
    return CSize(std::max(0, cx), std::max(0, cy));
}

int CImageView::ScrollBarWidth() const { return GetSystemMetrics(SM_CXVSCROLL); }
int CImageView::ScrollBarHeight() const { return GetSystemMetrics(SM_CXVSCROLL); }

// The zoom at which the picture has its physical size on the screen. At 2835 pixels per metre the
// picture has about 72 dpi, so a 96 dpi screen gives 9600 / 72.009, cut to 133. A bitmap without a
// resolution gives 100.
int CImageView::GetActualZoom() const
{
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    if (!dib || !dib->IsValid())
        return 100;
    LONG x = 0, y = 0;
    dib->GetPelsPerMeter(x, y);
    if (x <= 0 || y <= 0)
        return 100;
    const double pictureDpi = x * 2.54 / 100.0;
    return static_cast<int>(ScreenDpiX() * 100.0 / pictureDpi);
}

// The largest zoom that shows the whole picture, but not above its actual size, so a small picture
// isn't blown up. For 2000 x 1000 pixels, an actual zoom of 100 and a room of 800 x 600, the width
// gives 40 and the height 60, and 40 wins.
int CImageView::GetFitZoom() const
{
    const int z = GetActualZoom();
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    if (!GetSafeHwnd() || !dib || !dib->IsValid())
        return z;
    // Adds the bars back, so that the answer is the same whether or not scroll bars are showing at
    // the moment.
    const CSize full(ClientSize().cx + ((GetStyle() & WS_VSCROLL) ? ScrollBarWidth() : 0),
                     ClientSize().cy + ((GetStyle() & WS_HSCROLL) ? ScrollBarHeight() : 0));
    int zW = z, zH = z;
    const long long w = dib->GetWidth(), h = dib->GetHeight();
    if (w * z / 100 > full.cx)
        zW = static_cast<int>(full.cx * 100LL / w);
    if (h * z / 100 > full.cy)
        zH = static_cast<int>(full.cy * 100LL / h);
    return ClampZoom(std::min(zW, zH));
}

// Returns the former zoom. The picture point in the middle of the window stays there as far as the
// scroll limits allow. Without force an unchanged zoom skips the layout.
int CImageView::SetZoom(int zoom, bool force)
{
    zoom = ClampZoom(zoom);
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    const int old = state.m_nZoom;
    if (zoom == old && !force)
        return old;
    if (GetSafeHwnd()) {
        const CSize client = ClientSize();
        const CPoint c(client.cx / 2, client.cy / 2);
        const CPoint offset(c.x - state.m_Origin.x, c.y - state.m_Origin.y);
        // The distance from the picture's origin to the window's middle grows with the zoom. With
        // the middle at 400 and the origin at -100 the distance is 500; going from 100 to 200
        // percent makes it 1000, so the new origin is 400 - 1000 = -600.
        const CPoint scaled(static_cast<int>(offset.x * static_cast<double>(zoom) / old),
                            static_cast<int>(offset.y * static_cast<double>(zoom) / old));
        // The order matters: UpdateImageSize reads the new zoom and decides on the scroll bars,
        // and ScrollTo limits the origin by that size and those bars.
        state.m_nZoom = zoom;
        UpdateImageSize();
        ScrollTo(c.x - scaled.x, c.y - scaled.y);
        Invalidate();
        UpdateWindow();
    } else {
        // Without a window there is nothing to scroll or paint, so just the zoom and the zoomed
        // size are recorded; OnCreate does the rest.
        state.m_nZoom = zoom;
        const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
        m_ZoomedSize = dib ? CSize(static_cast<int>(dib->GetWidth() * static_cast<long long>(zoom) / 100),
                                   static_cast<int>(dib->GetHeight() * static_cast<long long>(zoom) / 100))
                           : CSize(0, 0);
    }
    return old;
}

// The first message parameter tells the parent what is reported: 1 is the zoom mode, while 2, sent
// elsewhere, is a changed picture.
void CImageView::ReportZoomMode()
{
    if (GetParent())
        GetParent()->SendMessage(WM_IMAGE_SAVE_TO_DATA, 1, static_cast<LPARAM>(m_nZoomMode));
}

// Moves to the next round zoom, stopping at the fit zoom when it lies in between. Returns false
// when the limits leave the zoom unchanged.
bool CImageView::StepZoom(ZoomDirection direction)
{
    const int z = GetZoom();
    const int f = GetFitZoom();
    int zoom = z;
    if (direction == zoomLess) {
        // Steps are 10 up to 50 percent and 50 above. Subtracting 1 first makes a round value move
        // on: 100 gives 99 / 50 = 1, so 50, and 120 gives 100. With a fit zoom of 73, going down
        // from 100 stops at 73 instead of 50.
        const int s = z <= 50 ? 10 : 50;
        zoom = ((z - 1) / s) * s;
        if (zoom < f && f < z)
            zoom = f;
    } else {
        // At exactly 50 the large step applies here, so 50 goes to 100, while 45 goes to 50. With
        // a fit zoom of 73, 50 stops at 73, and the next step from there is 123 / 50 = 2, so 100.
        const int s = z < 50 ? 10 : 50;
        zoom = ((z + s) / s) * s;
        if (z < f && f < zoom)
            zoom = f;
    }
    zoom = ClampZoom(zoom);
    // The mode is set to a fixed value before SetZoom runs, because an OnSize arriving meanwhile
    // would refit a picture whose mode is -1.
    m_nZoomMode = zoom;
    ReportZoomMode();
    SetZoom(zoom, false);
    // Landing on the fit zoom turns the mode back to fitting, so the picture follows the window's
    // size again. A fit of exactly 100 stays a fixed 100.
    m_nZoomMode = (zoom == f && zoom != 100) ? -1 : zoom;
    ReportZoomMode();
    return zoom != z;
}

// Any fixed zoom goes to fitting, not just 100; fitting goes to 100.
void CImageView::ToggleZoom()
{
    if (m_nZoomMode == -1) {
        m_nZoomMode = 100;
        SetZoom(100, false);
    } else {
        m_nZoomMode = -1;
        SetZoom(GetFitZoom(), false);
    }
    ReportZoomMode();
}

// Needed after a change of the zoom or of the bitmap's dimensions. The origin is not moved here;
// ScrollTo brings it within the new limits.
void CImageView::UpdateImageSize()
{
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    const long long zoom = GetZoom();
    m_ZoomedSize = dib ? CSize(static_cast<int>(dib->GetWidth() * zoom / 100), static_cast<int>(dib->GetHeight() * zoom / 100))
                       : CSize(0, 0);
    UpdateScrollBars();
    Invalidate();
}

void CImageView::UpdateScrollBars()
{
    // Changing the style can size the window and lead back here through OnSize; the flag ends such
    // a nested call.
    if (m_bInScrollBars || !GetSafeHwnd())
        return;
    m_bInScrollBars = true;
    // The decision starts from the room without bars, so the bars that happen to be showing don't
    // influence it.
    const CSize full(ClientSize().cx + ((GetStyle() & WS_VSCROLL) ? ScrollBarWidth() : 0),
                     ClientSize().cy + ((GetStyle() & WS_HSCROLL) ? ScrollBarHeight() : 0));
    const int bw = ScrollBarWidth(), bh = ScrollBarHeight();
    bool h = m_ZoomedSize.cx > full.cx;
    bool v = m_ZoomedSize.cy > full.cy;
    // One bar takes room from the other direction and can make the second necessary. With a room
    // of 800 x 600 and bars of 17, a 790 x 700 picture needs the vertical bar; that leaves 783
    // columns, so the horizontal one is needed too.
    if (!h && v && m_ZoomedSize.cx > full.cx - bw)
        h = true;
    if (!v && h && m_ZoomedSize.cy > full.cy - bh)
        v = true;
    m_bHScrollNeeded = h;
    m_bVScrollNeeded = v;
    // The first argument holds the styles to remove and the second those to add.
    ModifyStyle((h ? 0 : WS_HSCROLL) | (v ? 0 : WS_VSCROLL), (h ? WS_HSCROLL : 0) | (v ? WS_VSCROLL : 0));
    const CPoint origin = GetOrigin();
    auto range = [this](int bar, int size, int page, int position) {
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        // The range starts at -32768 so that the signed 16 bits of a thumb message cover up to
        // 65536 positions. An origin of -100 becomes position -32768 + 100 = -32668, and OnScroll
        // turns it back.
        info.nMin = -32768;
        info.nMax = size - 32768;
        info.nPage = static_cast<UINT>(std::max(0, page));
        info.nPos = position;
        SetScrollInfo(bar, &info, TRUE);
    };
    if (h)
        range(SB_HORZ, m_ZoomedSize.cx, full.cx - (v ? bw : 0), -32768 - origin.x);
    if (v)
        range(SB_VERT, m_ZoomedSize.cy, full.cy - (h ? bh : 0), -32768 - origin.y);
    m_bInScrollBars = false;
}

// Places the picture's top left corner at this client point, within limits. On an axis without a
// scroll bar the requested value is ignored and the picture is centred, so callers may pass any
// value there.
void CImageView::ScrollTo(int x, int y)
{
    const CSize client = ClientSize();
    // With a client width of 600 and a picture width of 1000, x stays between -400 and 0, so no
    // gap opens at either side. The inner min keeps the lower limit from exceeding 0, which clamp
    // requires.
    if (m_bHScrollNeeded)
        x = std::clamp(x, std::min(0, client.cx - m_ZoomedSize.cx), 0);
    else
        x = (client.cx - m_ZoomedSize.cx) / 2;
    if (m_bVScrollNeeded)
        y = std::clamp(y, std::min(0, client.cy - m_ZoomedSize.cy), 0);
    else
        y = (client.cy - m_ZoomedSize.cy) / 2;
    CPoint& origin = m_ProfInfo.Current().m_Origin;
    // The scroll bars and the window are touched just when the origin has really moved.
    if (origin.x != x || origin.y != y) {
        origin = CPoint(x, y);
        if (GetSafeHwnd()) {
            auto position = [this](int bar, int pos) {
                SCROLLINFO info;
                info.fMask = SIF_POS;
                info.nPos = pos;
                SetScrollInfo(bar, &info, TRUE);
            };
            if (m_bHScrollNeeded)
                position(SB_HORZ, -32768 - x);
            if (m_bVScrollNeeded)
                position(SB_VERT, -32768 - y);
            // No erasing is needed, since Draw paints the surroundings of the picture itself; this
            // avoids flicker.
            Invalidate(FALSE);
        }
    }
}

// The origin is the negative of the scroll distance, so scrolling up or left adds to it. ScrollTo
// limits the result.
void CImageView::OnScroll(int bar, UINT code, UINT position)
{
    const CSize client = ClientSize();
    CPoint origin = GetOrigin();
    int& coordinate = bar == SB_HORZ ? origin.x : origin.y;
    const int page = bar == SB_HORZ ? client.cx : client.cy;
    switch (code) {
    // The horizontal codes for left and right have the same values as these vertical ones, so one
    // switch serves both bars.
    case SB_LINEUP: coordinate += 10; break;
    case SB_LINEDOWN: coordinate -= 10; break;
    case SB_PAGEUP: coordinate += page; break;
    case SB_PAGEDOWN: coordinate -= page; break;
    case SB_THUMBPOSITION:
    // Inverts the position set in UpdateScrollBars. The cast to short restores the sign lost in
    // the 16-bit message value: 32868 becomes -32668, and -32768 + 32668 gives the origin -100.
    case SB_THUMBTRACK: coordinate = -32768 - static_cast<int>(static_cast<short>(position)); break;
    default: return;
    }
    ScrollTo(origin.x, origin.y);
}

void CImageView::OnHScroll(UINT code, UINT position, CWnd*) { OnScroll(SB_HORZ, code, position); }
void CImageView::OnVScroll(UINT code, UINT position, CWnd*) { OnScroll(SB_VERT, code, position); }

void CImageView::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    // The zoom and scroll bar changes below can size the window again; the flag stops that from
    // recursing.
    if (m_bInSize)
        return;
    m_bInSize = true;
    // While editing, the zoom stays as it is even in fit mode, so the picture doesn't change scale
    // under the user's work.
    if (!m_bEditMode && m_nZoomMode == -1)
        SetZoom(GetFitZoom(), false);
    UpdateScrollBars();
    // Passing the current origin looks idle, but ScrollTo limits or centres it for the new window
    // size.
    ScrollTo(GetOrigin().x, GetOrigin().y);
    m_bInSize = false;
}

// ---- Coordinates -------------------------------------------------------------------

void CImageView::ImageToClient(CPoint& point) const
{
    // At zoom 150 and an origin of 20, image column 10 gives 15 + 20 = 35. The product is taken in
    // 64 bits so that large pictures don't overflow.
    const long long zoom = GetZoom();
    point.x = static_cast<int>(point.x * zoom / 100) + GetOrigin().x;
    point.y = static_cast<int>(point.y * zoom / 100) + GetOrigin().y;
}

void CImageView::ImageToClient(CRect& rect) const
{
    CPoint tl = rect.TopLeft(), br = rect.BottomRight();
    ImageToClient(tl);
    ImageToClient(br);
    rect = CRect(tl.x, tl.y, br.x, br.y);
}

// Limited at the far side to the width and height, which is one past the last pixel. There is no
// lower limit: a point left of or above the picture may give a negative value, and callers that
// can't use one have to raise it to 0.
void CImageView::ClientToImage(CPoint& point) const
{
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    const int zoom = GetZoom();
    const long long x = point.x - GetOrigin().x, y = point.y - GetOrigin().y;
    const int w = dib ? dib->GetWidth() : 0, h = dib ? dib->GetHeight() : 0;
    point.x = static_cast<int>(std::min<long long>(w, x * 100 / zoom));
    point.y = static_cast<int>(std::min<long long>(h, y * 100 / zoom));
}

// Rounds outwards inside the picture, so a pixel that is partly covered counts as covered. At zoom
// 300 the client columns 4 to 8 give 400 / 300 = 1 and 800 / 300 rounded up = 3.
void CImageView::ClientToImage(CRect& rect) const
{
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    const int zoom = GetZoom();
    const int w = dib ? dib->GetWidth() : 0, h = dib ? dib->GetHeight() : 0;
    const CPoint o = GetOrigin();
    auto down = [zoom](long long v) { return static_cast<int>(v * 100 / zoom); };
    // DivUp works for non-negative values; for negative ones plain division cuts towards zero,
    // which already is upwards.
    auto up = [zoom](long long v) { return v >= 0 ? DivUp(v * 100, zoom) : static_cast<int>(v * 100 / zoom); };
    rect = CRect(std::min(w, down(rect.left - o.x)), std::min(h, down(rect.top - o.y)),
                 std::min(w, up(rect.right - o.x)), std::min(h, up(rect.bottom - o.y)));
}

// The far edges count as inside, so a stroke can run right up to the picture's border.
bool CImageView::IsInsideImage(CPoint clientPoint) const
{
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    if (!dib)
        return false;
    const long long x = clientPoint.x - GetOrigin().x, y = clientPoint.y - GetOrigin().y;
    const long long zoom = GetZoom();
    return x >= 0 && y >= 0 && x * 100 / zoom <= dib->GetWidth() && y * 100 / zoom <= dib->GetHeight();
}

// ---- Drawing -------------------------------------------------------------------------

void CImageView::OnPaint()
{
    CPaintDC dc(this);
    Draw(&dc, CRect(dc.m_ps.rcPaint));
}

void CImageView::Draw(CDC* dc, const CRect& updateIn)
{
    // Nothing is painted during a stroke, because AddStrokePoint draws it straight onto the window
    // and a repaint would wipe it out. EndStroke clears the flag and then asks for a full repaint.
    if (!dc || m_bDrawing)
        return;
    HDC hdc = dc->GetSafeHdc();
    const CDIBitmap* dib = m_ProfInfo.GetMainDIB();
    const CSize client = ClientSize();
    const CPoint o = GetOrigin();
    const CRect picture(o.x, o.y, o.x + m_ZoomedSize.cx, o.y + m_ZoomedSize.cy);
    const COLORREF fill = GetBackgroundColor();
    // An empty update rectangle is taken as the whole client area.
    CRect update = updateIn;
    if (update.IsRectEmpty())
        update = CRect(0, 0, client.cx, client.cy);
    // The background around the picture.
    if (!(m_bHScrollNeeded && m_bVScrollNeeded)) {
        const CRect all(0, 0, client.cx, client.cy);
        // The top and bottom bands take the full width, the side bands just the picture's height,
        // so they don't overlap. Where the picture reaches beyond the window, max and min make the
        // band empty. In an 800 x 600 window with a picture from (100, 50) to (700, 550) the left
        // band is (0, 50) to (100, 550).
        const CRect bands[4] = {CRect(all.left, all.top, all.right, std::max(all.top, picture.top)),
                                CRect(all.left, std::min(all.bottom, picture.bottom), all.right, all.bottom),
                                CRect(all.left, picture.top, std::max(all.left, picture.left), picture.bottom),
                                CRect(std::min(all.right, picture.right), picture.top, all.right, picture.bottom)};
        for (const CRect& band : bands)
            if (!band.IsRectEmpty())
                dc->FillSolidRect(band, fill);
    }
    if (dib && dib->IsValid()) {
        CRect part = Intersect(update, picture);
        if (!part.IsRectEmpty()) {
            // The part to paint is widened to whole image pixels and then turned back into client
            // pixels. Source and target thus cover the same pixels, and a partial repaint lines up
            // with what is already on the screen.
            ClientToImage(part);
            CRect source = part;
            if (!source.IsRectEmpty()) {
                ImageToClient(part);
                const_cast<CDIBitmap*>(dib)->Draw(m_hDD, hdc, part, source);
            }
        }
    }
    if (m_bEditMode) {
        // The edit frame lies one pixel outside the picture. It is left out when it is larger than
        // the window in both directions.
        CRect frame = picture;
        frame.InflateRect(1, 1);
        if (!(frame.Width() > client.cx && frame.Height() > client.cy)) {
            // Chooses white or black by the green part of the background, so the frame stands out:
            // below 192 it is white, otherwise black.
            const COLORREF colour = GetGValue(fill) < 192 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            auto edge = [&](const CRect& r) {
                if (r.right > 0 && r.bottom > 0 && r.left < client.cx && r.top < client.cy)
                    dc->FillSolidRect(r, colour);
            };
            edge(CRect(frame.left, frame.top, frame.right, frame.top + 1));
            edge(CRect(frame.left, frame.bottom - 1, frame.right, frame.bottom));
            edge(CRect(frame.left, frame.top, frame.left + 1, frame.bottom));
            edge(CRect(frame.right - 1, frame.top, frame.right, frame.bottom));
        }
    }
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    if (!state.m_Tracker.m_rect.IsRectEmpty()) {
        const CRect kept = state.m_Tracker.m_rect;
        CRect onScreen = kept;
        ImageToClient(onScreen);
        CDIBitmap* pasted = state.m_pPastedDIB.get();
        if (pasted && pasted->IsValid()) {
            const CRect shown = Intersect(onScreen, update);
            if (!shown.IsRectEmpty() && onScreen.Width() > 0 && onScreen.Height() > 0) {
                const long long pw = pasted->GetWidth(), ph = pasted->GetHeight();
                // Maps the visible part of the floating piece to its own pixels, with the near
                // edges rounded down and the far edges up. For a piece 100 wide shown 200 wide,
                // the screen offsets 50 to 101 give the source columns 25 to 51.
                CRect source(static_cast<int>((shown.left - onScreen.left) * pw / onScreen.Width()),
                             static_cast<int>((shown.top - onScreen.top) * ph / onScreen.Height()),
                             DivUp((shown.right - onScreen.left) * pw, onScreen.Width()),
                             DivUp((shown.bottom - onScreen.top) * ph, onScreen.Height()));
                source = Intersect(source, CRect(0, 0, static_cast<int>(pw), static_cast<int>(ph)));
                if (!source.IsRectEmpty())
                    pasted->Draw(m_hDD, hdc, shown, source);
            }
        }
        // The tracker draws in client pixels while the state keeps image pixels, so the rectangle
        // is swapped for the call. It must be put back, or the selection would shift with the next
        // repaint.
        state.m_Tracker.m_rect = onScreen;
        state.m_Tracker.Draw(dc);
        state.m_Tracker.m_rect = kept;
    }
}

// ---- Changes ---------------------------------------------------------------------------

void CImageView::ApplyCurrentState()
{
    // Runs after the history index has moved; the parent is told that the picture is now another
    // one.
    if (GetParent())
        GetParent()->SendMessage(WM_IMAGE_SAVE_TO_DATA, 2, 0);
    RecomputeCompressedSize();
    // The state that became current can have another size, zoom and origin, so the layout is
    // worked out again and the origin limited to it.
    UpdateImageSize();
    ScrollTo(GetOrigin().x, GetOrigin().y);
}

// With reencode the compressed image is made anew from the main bitmap, in its present type. This
// happens before the parent is told, so the message finds bitmap and compressed image in step.
void CImageView::OnImageChanged(bool reencode)
{
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    if (reencode && state.m_pMainDIB && state.m_pMainDIB->IsValid()) {
        const CCompressedImage::ImageType type =
            state.m_pImage ? state.m_pImage->GetType() : CCompressedImage::UNKNOWN_IMAGE;
        auto image = std::make_unique<CCompressedImage>();
        // The new image replaces the old one after a successful encoding; on failure the former
        // compressed image stays in place.
        if (image->CreateFromDIB(*state.m_pMainDIB, type, 100, false))
            state.m_pImage = std::move(image);
    }
    if (GetParent())
        GetParent()->SendMessage(WM_IMAGE_SAVE_TO_DATA, 2, 0);
    RecomputeCompressedSize();
}

// Draws the floating piece into the main bitmap with its corner at this image point, in its own
// size. It pushes no state, so the caller does that first. Without a floating piece it does
// nothing, which lets callers use it unconditionally.
void CImageView::MergePastedImage(CPoint at, bool reencode)
{
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    // Taken out of the state before the checks, so the piece no longer floats afterwards, even
    // when it lies wholly outside the picture and nothing is drawn.
    std::unique_ptr<CDIBitmap> pasted = std::move(state.m_pPastedDIB);
    if (!pasted || !pasted->IsValid() || !state.m_pMainDIB)
        return;
    const CRect target(at.x, at.y, at.x + pasted->GetWidth(), at.y + pasted->GetHeight());
    const CRect whole(0, 0, state.m_pMainDIB->GetWidth(), state.m_pMainDIB->GetHeight());
    const CRect inside = Intersect(target, whole);
    if (inside.IsRectEmpty())
        return;
    if (inside == target) {
        state.m_pMainDIB->Paste(*pasted, at);
    } else {
        // Cuts the piece to the part over the picture. A 50 x 40 piece at (-10, 5) on a 200 x 100
        // picture covers (0, 5) to (40, 45), so its own (10, 0) to (50, 40) is kept and drawn at
        // (0, 5).
        pasted->Crop(CRect(inside.left - at.x, inside.top - at.y, inside.right - at.x, inside.bottom - at.y));
        state.m_pMainDIB->Paste(*pasted, inside.TopLeft());
    }
    if (reencode)
        OnImageChanged(true);
}

bool CImageView::Undo()
{
    const int index = m_ProfInfo.GetCurrentIndex();
    // The text is built before stepping back, because the label belongs to the state that is being
    // left.
    const std::string text = std::string(GetOperationLabel(index > 0 ? m_ProfInfo.Current().m_nOperation : 0)) + " undone";
    if (!m_ProfInfo.CanUndo())
        return false;
    m_ProfInfo.StepBack();
    ApplyCurrentState();
    ShowStatus(text);
    return true;
}

bool CImageView::Redo()
{
    const int index = m_ProfInfo.GetCurrentIndex();
    const bool can = m_ProfInfo.CanRedo();
    // The operation to redo is recorded in the following state, so it is read before stepping
    // forward.
    const std::string text = std::string(GetOperationLabel(can ? m_ProfInfo.At(index + 1).m_nOperation : 0)) + " redone";
    if (!can)
        return false;
    m_ProfInfo.StepForward();
    ApplyCurrentState();
    ShowStatus(text);
    return true;
}

std::string CImageView::GetUndoText() const
{
    // Gives for example "&Undo Image (Crop)"; without a label the brackets are left out, and with
    // nothing to undo just "&Undo" remains.
    std::string text = "&Undo";
    if (m_ProfInfo.CanUndo()) {
        text += " Image";
        const std::string label = GetOperationLabel(m_ProfInfo.Current().m_nOperation);
        if (!label.empty())
            text += " (" + label + ")";
    }
    return text;
}

std::string CImageView::GetRedoText() const
{
    std::string text = "&Redo";
    if (m_ProfInfo.CanRedo()) {
        text += " Image";
        // Reads the label from the state after the current one, which exists because CanRedo was
        // checked.
        const std::string label = GetOperationLabel(m_ProfInfo.At(m_ProfInfo.GetCurrentIndex() + 1).m_nOperation);
        if (!label.empty())
            text += " (" + label + ")";
    }
    return text;
}

void CImageView::ShowStatus(const std::string& text)
{
    if (m_pOwner)
        m_pOwner->SetStatusText(text, 0);
}

// Asks the parent to switch this view to editing; an answer of 0 is a refusal. The result comes
// from m_bEditMode, so it is true just when the switch has really taken place.
bool CImageView::RequestEditMode()
{
    if (!GetParent())
        return m_bEditMode;
    if (GetParent()->SendMessage(WM_IMAGE_REQUEST_EDITING, 1, 0) == 0)
        return false;
    return m_bEditMode;
}

// The selection belongs to the history state, so undo and redo restore it as well. It is given in
// image pixels, and the caller asks for the repaint.
void CImageView::SetSelection(const CRect& rect)
{
    m_ProfInfo.Current().m_Tracker.m_rect = rect;
}

void CImageView::SetTool(int tool)
{
    if (tool == m_nTool)
        return;
    // Tools other than the pointer need edit mode. When the parent refuses it, the present tool
    // stays, so callers that depend on the change should look at m_nTool afterwards.
    if (tool != toolPointer && !m_bEditMode && !RequestEditMode())
        return;
    m_nTool = tool;
    // Painting starts at 100 percent. The zoom mode is left alone, so it still names the user's
    // own choice.
    if (tool == toolPainting && GetZoom() != 100)
        SetZoom(100, false);
}

// ---- Commands ------------------------------------------------------------------------------

bool CImageView::NeedsEditing(UINT id) const
{
    // These commands are refused outside edit mode, whereas those in AsksForEditing try to switch
    // it on first.
    switch (id) {
    case ID_IMAGE_PASTE_INTO:
    case ID_EDIT_CLEAR:
    case ID_EDIT_COPY:
    case ID_EDIT_CUT:
    case ID_EDIT_PASTE:
    case ID_IMAGE_PASTE:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_UNDO:
    case ID_EDIT_REDO: return true;
    default: return false;
    }
}

bool CImageView::AsksForEditing(UINT id) const
{
    switch (id) {
    case ID_IMAGE_ADD_BORDERS:
    case ID_IMAGE_BRIGHTNESS_CONTRAST:
    case ID_IMAGE_BLACK_WHITE:
    case ID_IMAGE_CANVAS_SIZE:
    case ID_IMAGE_CROP:
    case ID_IMAGE_MIRROR:
    case ID_IMAGE_PAINT:
    case ID_IMAGE_QUALITY:
    case ID_IMAGE_RESIZE:
    case ID_IMAGE_ADJUST_RGB:
    case ID_IMAGE_ROTATE:
    case ID_IMAGE_SELECTION:
    case ID_IMAGE_PAINT_COLOR: return true;
    // Depends on the pen width commands having consecutive numbers.
    default: return id >= ID_IMAGE_PEN_WIDTH_1 && id <= ID_IMAGE_PEN_WIDTH_6;
    }
}

// Routes a command to this view or on to the base class. Which commands belong here is the union
// of the two lists above and the ones named below, so a new command has to be added to one of them
// besides RunCommand.
BOOL CImageView::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    const bool ours = NeedsEditing(id) || AsksForEditing(id) || id == ID_IMAGE_STORE_JPEG || id == ID_IMAGE_STORE_PNG ||
                      id == ID_IMAGE_POINTER || id == ID_IMAGE_ZOOM_IN || id == ID_IMAGE_ZOOM_OUT ||
                      id == ID_IMAGE_ZOOM_TOGGLE || id == ID_IMAGE_INSERT_FILES || id == ID_IMAGE_TEXT_COLOR;
    if (!ours)
        return CWnd::OnCmdMsg(id, code, extra, info);
    // FALSE means not handled, so outside edit mode Copy, Paste, Undo and the like can go on to
    // another target.
    if (NeedsEditing(id) && !m_bEditMode)
        return FALSE;
    if (code == CN_UPDATE_COMMAND_UI) {
        UpdateCommand(static_cast<CCmdUI*>(extra));
        return TRUE;
    }
    if (code != CN_COMMAND)
        return CWnd::OnCmdMsg(id, code, extra, info);
    // With an info structure the framework just asks whether there is a handler; the command must
    // not run then.
    if (info) {
        info->pTarget = this;
        return TRUE;
    }
    return RunCommand(id);
}

// Sets the enabled and checked state of a menu or toolbar item. Format commands need a known image
// type, Copy and Cut a selection, and Paste a usable picture on the clipboard.
void CImageView::UpdateCommand(CCmdUI* cmdUI)
{
    if (!cmdUI)
        return;
    const UINT id = cmdUI->m_nID;
    const CCompressedImage* image = m_ProfInfo.Current().m_pImage.get();
    const CCompressedImage::ImageType type = image ? image->GetType() : CCompressedImage::UNKNOWN_IMAGE;
    const bool selection = !GetSelection().IsRectEmpty();
    switch (id) {
    case ID_IMAGE_STORE_JPEG:
        cmdUI->Enable(type != CCompressedImage::UNKNOWN_IMAGE);
        cmdUI->SetCheck(type == CCompressedImage::JPEG_IMAGE);
        return;
    case ID_IMAGE_STORE_PNG:
        cmdUI->Enable(type != CCompressedImage::UNKNOWN_IMAGE);
        cmdUI->SetCheck(type == CCompressedImage::PNG_IMAGE);
        return;
    case ID_IMAGE_PAINT: cmdUI->Enable(); cmdUI->SetCheck(m_nTool == toolPainting); return;
    case ID_IMAGE_POINTER: cmdUI->Enable(); cmdUI->SetCheck(m_nTool == toolPointer); return;
    case ID_IMAGE_SELECTION: cmdUI->Enable(); cmdUI->SetCheck(m_nTool == toolSelection); return;
    case ID_IMAGE_ZOOM_IN:
    case ID_IMAGE_ZOOM_OUT: cmdUI->Enable(m_nTool != toolPainting); return;
    case ID_IMAGE_ZOOM_TOGGLE:
        cmdUI->Enable(m_nTool != toolPainting);
        // The text names what the toggle offers, judged by the present zoom and not by the zoom
        // mode.
        cmdUI->SetText(GetZoom() == GetFitZoom() ? "Zoom to Actual" : "Zoom to Workspace");
        return;
    case ID_EDIT_CLEAR:
    case ID_EDIT_SELECT_ALL: cmdUI->Enable(); return;
    case ID_EDIT_COPY:
    case ID_EDIT_CUT: cmdUI->Enable(selection); return;
    case ID_EDIT_PASTE:
    case ID_IMAGE_PASTE: cmdUI->Enable(CDIBitmap::IsGetFromClipboardAvailable()); return;
    case ID_IMAGE_PASTE_INTO: cmdUI->Enable(selection && CDIBitmap::IsGetFromClipboardAvailable()); return;
    case ID_EDIT_UNDO: cmdUI->Enable(m_ProfInfo.CanUndo()); cmdUI->SetText(GetUndoText().c_str()); return;
    case ID_EDIT_REDO: cmdUI->Enable(m_ProfInfo.CanRedo()); cmdUI->SetText(GetRedoText().c_str()); return;
    default:
        if (id >= ID_IMAGE_PEN_WIDTH_1 && id <= ID_IMAGE_PEN_WIDTH_6) {
            cmdUI->Enable();
            // The first pen command stands for width 1, the sixth for 6; RunCommand uses the same
            // sum.
            cmdUI->SetCheck(m_nPenWidth == static_cast<int>(id - ID_IMAGE_PEN_WIDTH_1) + 1);
            return;
        }
        cmdUI->Enable();
    }
}

// Returns TRUE when the command has been dealt with, even if its action then did nothing.
BOOL CImageView::RunCommand(UINT id)
{
    if (NeedsEditing(id) && !m_bEditMode)
        return FALSE;
    const bool wasEditing = m_bEditMode;
    // A refused request for editing still uses up the command, so no other target receives it.
    if (AsksForEditing(id) && !m_bEditMode && !RequestEditMode())
        return TRUE;
    // Remembers the mode from before the request above. RunDialog needs it to leave edit mode
    // again when a dialog is cancelled that was the reason for entering it.
    m_bEditingBeforeCommand = wasEditing;
    switch (id) {
    case ID_IMAGE_BLACK_WHITE: DoBlackAndWhite(); break;
    case ID_IMAGE_CROP: DoCrop(); break;
    case ID_IMAGE_MIRROR: DoMirror(); break;
    case ID_IMAGE_ROTATE: DoRotate(); break;
    case ID_IMAGE_STORE_JPEG: DoChangeFormat(CCompressedImage::JPEG_IMAGE); break;
    case ID_IMAGE_STORE_PNG: DoChangeFormat(CCompressedImage::PNG_IMAGE); break;
    case ID_IMAGE_ZOOM_IN:
    case ID_IMAGE_ZOOM_OUT:
    case ID_IMAGE_ZOOM_TOGGLE: DoZoomCommand(id); break;
    case ID_IMAGE_PAINT:
    case ID_IMAGE_POINTER:
    case ID_IMAGE_SELECTION: DoChooseTool(id); break;
    case ID_IMAGE_PAINT_COLOR: {
        // The tool is chosen first, since that can fail; the colour is then taken over only if
        // painting is really active. A colour of -1 leaves the pen as it is.
        DoChooseTool(ID_IMAGE_PAINT);
        COLORREF colour = 0;
        if (m_pOwner && m_pOwner->GetColorButtonColor(ID_IMAGE_PAINT_COLOR, colour) && colour != static_cast<COLORREF>(-1) &&
            m_nTool == toolPainting)
            m_PenColor = colour;
        break;
    }
    case ID_IMAGE_TEXT_COLOR: {
        COLORREF colour = 0;
        if (!m_pOwner || !m_pOwner->GetColorButtonColor(ID_IMAGE_TEXT_COLOR, colour))
            break;
        // Here -1 is replaced by the system's text colour before it goes to the button and, while
        // painting, to the pen.
        if (colour == static_cast<COLORREF>(-1))
            colour = GetSysColor(COLOR_WINDOWTEXT);
        m_pOwner->SetColorButtonColor(ID_IMAGE_COLOR_BUTTON, colour);
        if (m_nTool == toolPainting)
            m_PenColor = colour;
        break;
    }
    case ID_IMAGE_ADD_BORDERS:
    case ID_IMAGE_BRIGHTNESS_CONTRAST:
    case ID_IMAGE_CANVAS_SIZE:
    case ID_IMAGE_QUALITY:
    case ID_IMAGE_RESIZE:
    case ID_IMAGE_ADJUST_RGB: RunDialog(id); break;
    case ID_EDIT_CLEAR: DoDelete(); break;
    case ID_EDIT_COPY: DoCopy(); break;
    case ID_EDIT_CUT: DoCut(); break;
    case ID_EDIT_PASTE:
    case ID_IMAGE_PASTE: DoPaste(false); break;
    case ID_IMAGE_PASTE_INTO: DoPaste(true); break;
    case ID_EDIT_SELECT_ALL: DoSelectAll(); break;
    case ID_EDIT_UNDO: Undo(); break;
    case ID_EDIT_REDO: Redo(); break;
    default:
        if (id >= ID_IMAGE_PEN_WIDTH_1 && id <= ID_IMAGE_PEN_WIDTH_6) {
            m_nPenWidth = static_cast<int>(id - ID_IMAGE_PEN_WIDTH_1) + 1;
            DoChooseTool(ID_IMAGE_PAINT);
            // SetTool returns at once when painting is already the tool, so the return to 100
            // percent is repeated here.
            if (m_nTool == toolPainting && GetZoom() != 100)
                SetZoom(100, false);
            break;
        }
        return FALSE;
    }
    return TRUE;
}

// The common start of a picture command: records the undo state and ends any floating piece, so
// the command works on one bitmap. On false the caller must leave the picture unchanged.
bool CImageView::BeginOperation(int operation)
{
    if (!m_ProfInfo.PushState(operation))
        return false;
    MergePastedImage(CPoint(0, 0), true);
    return true;
}

// The common end of a picture command. The selection is dropped because its coordinates belong to
// the picture before the change, and the size is worked out anew because the change may have
// altered it.
void CImageView::EndOperation()
{
    OnImageChanged(true);
    SetSelection(CRect());
    UpdateImageSize();
    Invalidate();
}

void CImageView::DoBlackAndWhite()
{
    CQBWaitCursor wait(m_pOwner, "Converting to Black and White...");
    if (!BeginOperation(opBlackAndWhite))
        return;
    m_ProfInfo.GetMainDIB()->BlackAndWhite();
    EndOperation();
}

void CImageView::DoCrop()
{
    // Without a selection there is nothing to crop to, and no history state is recorded.
    const CRect selection = GetSelection();
    if (selection.IsRectEmpty())
        return;
    CQBWaitCursor wait(m_pOwner, "Cropping...");
    if (!BeginOperation(opCrop))
        return;
    m_ProfInfo.GetMainDIB()->Crop(selection);
    // A fixed zoom below 100 was chosen for the larger picture; the cropped one goes back to
    // fitting the window. Fixed zooms of 100 and above stay.
    if (m_nZoomMode != -1 && m_nZoomMode < 100) {
        m_nZoomMode = -1;
        ReportZoomMode();
    }
    EndOperation();
    if (m_nZoomMode == -1 || m_nZoomMode < 100)
        SetZoom(GetFitZoom(), false);
    UpdateImageSize();
    const CSize client = ClientSize();
    // Shows the middle of the result. ScrollTo centres an axis without a scroll bar by itself, so
    // the values matter for the scrolling ones.
    ScrollTo((client.cx - m_ZoomedSize.cx) / 2, (client.cy - m_ZoomedSize.cy) / 2);
}

void CImageView::DoMirror()
{
    CQBWaitCursor wait(m_pOwner, "Mirroring...");
    const CSize client = ClientSize();
    // The point of the zoomed picture in the middle of the window, taken before the change so that
    // it can be found again afterwards.
    const CPoint centre(client.cx / 2 - GetOrigin().x, client.cy / 2 - GetOrigin().y);
    if (!BeginOperation(opMirror))
        return;
    m_ProfInfo.GetMainDIB()->Mirror();
    EndOperation();
    const CSize z = m_ZoomedSize;
    // On each axis the offset c becomes size - 1 - c; with a zoomed size of 1000 and an offset of
    // 300 that is 699. The picture is then scrolled to bring this place to the middle.
    ScrollTo(client.cx / 2 - (z.cx - 1 - centre.x), client.cy / 2 - (z.cy - 1 - centre.y));
}

void CImageView::DoRotate()
{
    CQBWaitCursor wait(m_pOwner, "Rotating...");
    const CSize client = ClientSize();
    const CPoint centre(client.cx / 2 - GetOrigin().x, client.cy / 2 - GetOrigin().y);
    // The old zoomed width is saved, since EndOperation replaces m_ZoomedSize with the turned
    // size.
    const int w = m_ZoomedSize.cx;
    if (!BeginOperation(opRotate))
        return;
    m_ProfInfo.GetMainDIB()->Rotate(CDIBitmap::eRotate270);
    EndOperation();
    // A quarter turn takes the point (x, y) to (y, w - x). With w = 1000 the middle point (300,
    // 200) moves to (200, 700), and the view is scrolled there.
    ScrollTo(client.cx / 2 - centre.y, client.cy / 2 - (w - centre.x));
}

// Does nothing without a compressed image, for an unknown type, or when the picture has the wanted
// type already, so no empty step enters the history.
void CImageView::DoChangeFormat(CCompressedImage::ImageType type)
{
    CICProfileInfo::CProfileItem& current = m_ProfInfo.Current();
    if (!current.m_pImage || current.m_pImage->GetType() == CCompressedImage::UNKNOWN_IMAGE ||
        current.m_pImage->GetType() == type)
        return;
    CQBWaitCursor wait(m_pOwner, "Changing Image format...");
    const CRect selection = GetSelection();
    if (!BeginOperation(opImageFormat))
        return;
    // Fetched again after the push, because the reference taken at the top still means the former
    // state.
    CCompressedImage& image = *m_ProfInfo.Current().m_pImage;
    const bool changed = type == CCompressedImage::JPEG_IMAGE ? image.ChangeIntoJpeg() : image.ChangeIntoPng();
    // OnImageChanged takes the type from the converted image, so it encodes the main bitmap in the
    // new format.
    if (changed)
        OnImageChanged(true);
    SetSelection(selection);
    Invalidate();
}

void CImageView::DoZoomCommand(UINT id)
{
    // The zoom is part of a state, so while editing a zoom command can be undone. Outside edit
    // mode it leaves the history alone.
    if (m_bEditMode && !m_ProfInfo.PushState(opZoom))
        return;
    if (id == ID_IMAGE_ZOOM_TOGGLE)
        ToggleZoom();
    else
        StepZoom(id == ID_IMAGE_ZOOM_IN ? zoomMore : zoomLess);
    // Away from 100 percent the painting tool is given up, and outside edit mode any tool gives
    // way to the pointer, which can pan.
    if (GetZoom() != 100 && (!m_bEditMode || m_nTool == toolPainting))
        m_nTool = toolPointer;
}

void CImageView::DoChooseTool(UINT id)
{
    const int tool = id == ID_IMAGE_PAINT ? toolPainting : id == ID_IMAGE_POINTER ? toolPointer : toolSelection;
    SetTool(tool);
}

void CImageView::DoCopy()
{
    const CRect selection = GetSelection();
    if (selection.IsRectEmpty())
        return;
    CQBWaitCursor wait(m_pOwner, "Copying...");
    // A floating piece is copied whole, since the pixels under the selection are not yet its own;
    // otherwise the selected part of the main bitmap is copied.
    CDIBitmap* pasted = m_ProfInfo.GetPastedDIB();
    if (pasted && pasted->IsValid())
        pasted->SetToClipboard(GetSafeHwnd());
    else if (CDIBitmap* main = m_ProfInfo.GetMainDIB())
        main->SetToClipboard(selection, GetSafeHwnd());
}

void CImageView::DoCut()
{
    const CRect selection = GetSelection();
    if (selection.IsRectEmpty())
        return;
    CQBWaitCursor wait(m_pOwner, "Cutting...");
    if (!m_ProfInfo.PushState(opCut))
        return;
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    // Cutting a floating piece just removes it. The main bitmap doesn't change, so no new encoding
    // is needed.
    if (state.m_pPastedDIB && state.m_pPastedDIB->IsValid()) {
        state.m_pPastedDIB->SetToClipboard(GetSafeHwnd());
        state.m_pPastedDIB.reset();
    } else {
        // The copy has to come before the fill, which paints over the same pixels with the
        // background colour.
        state.m_pMainDIB->SetToClipboard(selection, GetSafeHwnd());
        state.m_pMainDIB->Fill(selection, GetBackgroundColor());
        OnImageChanged(true);
    }
    SetSelection(CRect());
    Invalidate(TRUE);
}

// Without a selection the whole picture is selected first, so Delete then clears all of it.
void CImageView::DoDelete()
{
    if (GetSelection().IsRectEmpty())
        DoSelectAll();
    // Read again, because DoSelectAll may just have set it.
    const CRect selection = GetSelection();
    if (selection.IsRectEmpty())
        return;
    CQBWaitCursor wait(m_pOwner, "Deleting...");
    if (!m_ProfInfo.PushState(opDelete))
        return;
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    // A floating piece is thrown away and the main bitmap stays; otherwise the selected pixels are
    // filled with the background.
    if (state.m_pPastedDIB) {
        state.m_pPastedDIB.reset();
    } else {
        state.m_pMainDIB->Fill(selection, GetBackgroundColor());
        OnImageChanged(true);
    }
    SetSelection(CRect());
    Invalidate(TRUE);
}

void CImageView::DoSelectAll()
{
    // A selection may carry a floating piece, so it is merged as a step of its own before the
    // selection grows. With no selection, no state is recorded.
    if (!GetSelection().IsRectEmpty()) {
        if (!m_ProfInfo.PushState(opSelection))
            return;
        MergePastedImage(GetSelection().TopLeft(), true);
    }
    SetTool(toolSelection);
    const CDIBitmap* main = m_ProfInfo.GetMainDIB();
    if (main)
        SetSelection(CRect(0, 0, main->GetWidth(), main->GetHeight()));
    Invalidate();
}

// Either fits the clipboard's picture into the selection or places it in its own size, and leaves
// it floating in both cases. Refusing the first question leaves picture and history unchanged.
void CImageView::DoPaste(bool intoSelection)
{
    if (intoSelection && GetSelection().IsRectEmpty())
        return;
    auto clip = std::make_unique<CDIBitmap>();
    const bool read = clip->GetFromClipboard(GetSafeHwnd());
    // The clipboard's memory stays the clipboard's: keep an owned copy.
    auto picture = std::make_unique<CDIBitmap>();
    const bool owned = read && clip->IsValid() && SUCCEEDED(picture->CopyFrom(*clip));
    // Letting go of the clipboard's memory keeps the destructor of clip from freeing what it
    // doesn't own.
    if (clip->IsAttached())
        clip->Detach();
    const CDIBitmap* main = m_ProfInfo.GetMainDIB();
    // The area is worked out in 64 bits: 50000 x 50000 is 2,500,000,000, which is too large for an
    // int.
    const bool fits = owned && main && main->IsFitForPaste(*picture) &&
                      static_cast<long long>(picture->GetWidth()) * picture->GetHeight() <= gdi::kMaxCodecPixels;
    if (!fits) {
        if (!intoSelection)
            MessageStop("Incompatible image format.");
        return;
    }
    if (::MessageBox(GetSafeHwnd(), "Are you sure you want to paste the Image?", "Quillbox", MB_OKCANCEL) != IDOK)
        return;
    CQBWaitCursor wait(m_pOwner, "Pasting...");
    if (!m_ProfInfo.PushState(opPaste))
        return;
    if (intoSelection) {
        const CRect selection = GetSelection();
        // The piece is scaled to the selection's image size, because Draw and the merge expect
        // both to match.
        if (!picture->Resize(CSize(selection.Width(), selection.Height())))
            return;
        m_ProfInfo.Current().m_pPastedDIB = std::move(picture);
        Invalidate();
        return;
    }
    // Cancel here doesn't stop the paste; it just keeps the canvas as it is.
    const bool canvas = ::MessageBox(GetSafeHwnd(), "Do you want to change canvas size?", "Quillbox", MB_OKCANCEL) == IDOK;
    PlacePastedImage(std::move(picture), canvas);
}

// Puts the picture over the visible top left corner as a floating piece. The caller must have
// pushed a state already, since the main bitmap may be resized and an earlier piece merged.
void CImageView::PlacePastedImage(std::unique_ptr<CDIBitmap> picture, bool changeCanvas)
{
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    if (!picture || !picture->IsValid() || !state.m_pMainDIB)
        return;
    if (changeCanvas) {
        // The canvas takes on the size of the new picture. A main bitmap of 300 x 200 and a
        // picture of 400 x 150 give dw = 100 and dh = -50, so it can shrink as well as grow.
        const int dw = picture->GetWidth() - state.m_pMainDIB->GetWidth();
        const int dh = picture->GetHeight() - state.m_pMainDIB->GetHeight();
        if (dw != 0 || dh != 0)
            state.m_pMainDIB->CanvasSize(0, dh, 0, dw, GetBackgroundColor());
        // Must precede the search for the corner below, which depends on the new scroll flags and
        // origin.
        UpdateImageSize();
        ScrollTo(0, 0);
    }
    // An earlier piece is merged at its own selection before both are replaced; otherwise it would
    // be lost.
    MergePastedImage(GetSelection().TopLeft(), true);
    CICProfileInfo::CProfileItem& now = m_ProfInfo.Current();
    now.m_Tracker.m_nStyle = CRectTracker::dottedLine;
    // On a scrolling axis the first visible client position is 0; on a centred axis it is where
    // the picture begins.
    CPoint corner(m_bHScrollNeeded ? 0 : GetOrigin().x, m_bVScrollNeeded ? 0 : GetOrigin().y);
    ClientToImage(corner);
    // ClientToImage sets no lower limit, so a corner outside the picture is moved to its edge.
    corner.x = std::max(0, corner.x);
    corner.y = std::max(0, corner.y);
    const int w = now.m_pMainDIB->GetWidth(), h = now.m_pMainDIB->GetHeight();
    SetSelection(Intersect(CRect(corner.x, corner.y, corner.x + picture->GetWidth(), corner.y + picture->GetHeight()),
                           CRect(0, 0, w, h)));
    now.m_pPastedDIB = std::move(picture);
    // Just the canvas change has touched the main bitmap here; the merge above encodes by itself.
    if (changeCanvas)
        OnImageChanged(true);
    Invalidate();
}

// Inserts the files one after another, with one history state for each. A file that can't be read
// or is too large is skipped, while a failed push ends the whole run. Placing the next picture
// merges the one before, so the last stays floating.
void CImageView::InsertImageFiles(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        CCompressedImage image;
        if (!image.CreateFromFile(path.c_str()))
            continue;
        auto picture = std::make_unique<CDIBitmap>();
        if (!image.GetDIB(*picture) || !picture->IsValid() ||
            static_cast<long long>(picture->GetWidth()) * picture->GetHeight() > gdi::kMaxCodecPixels)
            continue;
        if (!m_ProfInfo.PushState(opInsertImageFromFile))
            return;
        PlacePastedImage(std::move(picture), true);
    }
}

// ---- Mouse and keys ---------------------------------------------------------------------------

void CImageView::OnSetFocus(CWnd* oldFocus)
{
    CWnd::OnSetFocus(oldFocus);
    // Tells the parent about the focus in the way a standard control does: control number and
    // notification code in the first parameter, window handle in the second.
    if (GetParent())
        GetParent()->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), kBnSetFocus),
                                 reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CImageView::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (key != VK_ESCAPE) {
        CWnd::OnKeyDown(key, repeat, flags);
        return;
    }
    // Escape works in two stages: with a selection it merges a floating piece and drops the
    // selection, and without one it asks the parent to end editing.
    if (GetSelection().IsRectEmpty()) {
        if (GetParent())
            GetParent()->SendMessage(WM_IMAGE_REQUEST_EDITING, 0, 0);
        return;
    }
    if (!m_ProfInfo.PushState(opSelection))
        return;
    MergePastedImage(GetSelection().TopLeft(), true);
    SetSelection(CRect());
    Invalidate();
}

// Depending on mode, tool and place, a press starts editing, a stroke, a drag of the selection,
// panning or a new selection.
void CImageView::OnLButtonDown(UINT flags, CPoint point)
{
    if (!m_bEditMode) {
        if (GetParent())
            GetParent()->SendMessage(WM_IMAGE_REQUEST_EDITING, 1, 0);
        // If the parent grants editing, the same click goes on below as an edit. If not, it can
        // still start panning with the pointer tool.
        if (!m_bEditMode) {
            if (m_nTool == toolPointer)
                m_PanAnchor = point;
            return;
        }
    }
    if (m_nTool == toolPainting) {
        if (m_bDrawing)
            return;
        // The capture keeps mouse moves and the release coming even when the pointer leaves the
        // window.
        SetCapture();
        m_bDrawing = true;
        // The keys are read when the stroke begins, and RenderStroke uses them at its end, so
        // pressing or releasing them in between has no effect.
        m_bStrokeShift = (flags & MK_SHIFT) != 0;
        m_bStrokeCtrl = (flags & MK_CONTROL) != 0;
        m_StrokePoints.clear();
        // A press outside the picture records no point; the stroke then begins when OnMouseMove
        // first finds the pointer inside.
        if (IsInsideImage(point))
            AddStrokePoint(point);
        return;
    }
    CICProfileInfo::CProfileItem& state = m_ProfInfo.Current();
    if (!state.m_Tracker.m_rect.IsRectEmpty()) {
        // A copy of the tracker is moved to client pixels for the hit test and the tracking, so
        // the state's own rectangle stays in image pixels.
        CRectTracker tracker = state.m_Tracker;
        CRect onScreen = tracker.m_rect;
        ImageToClient(onScreen);
        tracker.m_rect = onScreen;
        if (tracker.HitTest(point) == CRectTracker::hitMiddle) {
            const CRect former = state.m_Tracker.m_rect;
            // Lifting and dropping form one step, so a single Undo puts the pixels back.
            if (!m_ProfInfo.PushState(opDrag))
                return;
            CICProfileInfo::CProfileItem& dragged = m_ProfInfo.Current();
            // The first drag lifts the pixels off the main bitmap and leaves background behind. A
            // piece that already floats is just moved. The copy has to precede the fill, which
            // overwrites the same area.
            if (!dragged.m_pPastedDIB) {
                auto lifted = std::make_unique<CDIBitmap>();
                lifted->Copy(*dragged.m_pMainDIB, former);
                if (lifted->IsValid()) {
                    dragged.m_pPastedDIB = std::move(lifted);
                    dragged.m_pMainDIB->Fill(former, GetBackgroundColor());
                    dragged.m_Tracker.m_nStyle = CRectTracker::dottedLine;
                    OnImageChanged(true);
                }
            }
            // When tracking ends without a result, the piece stays at its former place.
            if (!tracker.Track(this, point, FALSE, nullptr)) {
                dragged.m_Tracker.m_rect = former;
                Invalidate();
                return;
            }
            CPoint corner = tracker.m_rect.TopLeft();
            const long long zoom = GetZoom();
            const CPoint o = GetOrigin();
            // The corner may lie left of or above the picture: no limit here.
            corner = CPoint(static_cast<int>((corner.x - o.x) * 100 / zoom), static_cast<int>((corner.y - o.y) * 100 / zoom));
            // Width and height come from the former selection, so converting from the screen can't
            // change the piece's size.
            const CRect moved(corner.x, corner.y, corner.x + former.Width(), corner.y + former.Height());
            const CRect whole(0, 0, dragged.m_pMainDIB->GetWidth(), dragged.m_pMainDIB->GetHeight());
            // A piece dropped wholly outside the picture is discarded together with the selection.
            if (Intersect(moved, whole).IsRectEmpty()) {
                dragged.m_pPastedDIB.reset();
                dragged.m_Tracker.m_rect = CRect();
            } else {
                dragged.m_Tracker.m_rect = moved;
            }
            Invalidate();
            return;
        }
    }
    if (m_nTool == toolPointer) {
        m_PanAnchor = point;
        return;
    }
    // Starting a new selection first merges a floating piece, and the pushed state lets Undo bring
    // the old selection back.
    if (!m_ProfInfo.PushState(opSelection))
        return;
    MergePastedImage(GetSelection().TopLeft(), true);
    CRectTracker band = m_ProfInfo.Current().m_Tracker;
    CRect chosen;
    // The rubber band may be drawn in any direction, so the edges are put in order before the
    // conversion.
    if (band.TrackRubberBand(this, point, TRUE)) {
        CRect r = band.m_rect;
        if (r.left > r.right)
            std::swap(r.left, r.right);
        if (r.top > r.bottom)
            std::swap(r.top, r.bottom);
        if (!r.IsRectEmpty()) {
            ClientToImage(r);
            r.left = std::max(0, r.left);
            r.top = std::max(0, r.top);
            chosen = r.IsRectEmpty() ? CRect() : r;
        }
    }
    // A click without dragging leaves the chosen rectangle empty and thereby clears the selection.
    SetSelection(chosen);
    Invalidate();
}

void CImageView::OnMouseMove(UINT flags, CPoint point)
{
    if (m_nTool == toolPointer) {
        if ((flags & MK_LBUTTON) && (m_bHScrollNeeded || m_bVScrollNeeded)) {
            // Moves the picture by the distance since the last event. The anchor follows the
            // pointer, so the next event adds just its own distance.
            ScrollTo(GetOrigin().x + point.x - m_PanAnchor.x, GetOrigin().y + point.y - m_PanAnchor.y);
            m_PanAnchor = point;
        }
        return;
    }
    if (m_nTool == toolPainting && m_bDrawing && CWnd::GetCapture() == this && IsInsideImage(point))
        AddStrokePoint(point);
}

void CImageView::OnLButtonUp(UINT, CPoint point)
{
    if (!m_bDrawing || CWnd::GetCapture() != this)
        return;
    // A release outside the picture adds no point, but the stroke still ends with the points it
    // has.
    if (IsInsideImage(point))
        AddStrokePoint(point);
    EndStroke();
    ReleaseCapture();
}

BOOL CImageView::OnSetCursor(CWnd* window, UINT hitTest, UINT message)
{
    // Over a floating piece the tracker decides on the cursor first, working on a copy in client
    // pixels.
    if (m_ProfInfo.GetPastedDIB() && !GetSelection().IsRectEmpty()) {
        CRectTracker tracker = m_ProfInfo.Current().m_Tracker;
        CRect onScreen = tracker.m_rect;
        ImageToClient(onScreen);
        tracker.m_rect = onScreen;
        if (tracker.SetCursor(this, hitTest))
            return TRUE;
    }
    // The move cursor appears for the pointer when there is something to scroll, the cross for
    // painting.
    if (hitTest == HTCLIENT && ((m_nTool == toolPointer && (m_bHScrollNeeded || m_bVScrollNeeded)) ||
                                m_nTool == toolPainting)) {
        ::SetCursor(LoadStandardCursor(m_nTool == toolPainting ? IDC_CROSS : IDC_SIZEALL));
        return TRUE;
    }
    return CWnd::OnSetCursor(window, hitTest, message);
}

// ---- Painting strokes -------------------------------------------------------------------------------

void CImageView::AddStrokePoint(CPoint point)
{
    if (m_StrokePoints.empty()) {
        // The undo state is recorded with the first point, so a press that never reaches the
        // picture leaves no trace in the history. If it fails, the stroke is given up.
        if (!m_ProfInfo.PushState(opPainting)) {
            m_bDrawing = false;
            ReleaseCapture();
            return;
        }
        MergePastedImage(CPoint(0, 0), true);
        // The first line thus starts and ends at the same point, where the round ends of the pen
        // give a dot.
        m_LastPoint = point;
    }
    // Stored relative to the picture's corner in zoomed pixels, which are the coordinates of the
    // bitmap in RenderStroke.
    m_StrokePoints.push_back(CPoint(point.x - GetOrigin().x, point.y - GetOrigin().y));
    // Draws the new piece of line straight onto the window as feedback. It shows the free path
    // even when Shift or Ctrl will make the final line straight; the repaint in EndStroke replaces
    // it.
    if (GetSafeHwnd()) {
        HDC dc = GetDC();
        if (dc) {
            LOGBRUSH brush;
            brush.lbColor = m_PenColor;
            // The width follows the zoom but is at least 1: width 3 at 50 percent gives 150 / 100
            // = 1.
            HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                                    static_cast<DWORD>(std::max(1, m_nPenWidth * GetZoom() / 100)), &brush, 0, nullptr);
            HGDIOBJ old = SelectObject(dc, pen);
            MoveToEx(dc, m_LastPoint.x, m_LastPoint.y, nullptr);
            LineTo(dc, point.x, point.y);
            SelectObject(dc, old);
            DeleteObject(pen);
            ReleaseDC(dc);
        }
    }
    m_LastPoint = point;
}

void CImageView::EndStroke()
{
    const bool any = !m_StrokePoints.empty();
    // Cleared before Invalidate, because Draw paints nothing while a stroke is running.
    m_bDrawing = false;
    if (any) {
        RenderStroke();
        Invalidate();
        OnImageChanged(true);
    }
    m_StrokePoints.clear();
}

// Transfers the stroke into the main bitmap. It is drawn in black on a white bitmap of the zoomed
// size, scaled to the picture's size if needed, and used as a mask: where the mask isn't white,
// the picture gets the pen colour.
void CImageView::RenderStroke()
{
    CDIBitmap* main = m_ProfInfo.GetMainDIB();
    if (!main || !main->IsValid() || m_StrokePoints.empty() || m_ZoomedSize.cx < 1 || m_ZoomedSize.cy < 1)
        return;
    // A bitmap of another depth is converted to 24 bits first, so that the pen colour can be
    // stored exactly; if that fails, the stroke is dropped.
    if (main->GetBitCount() != 24 && FAILED(main->Ensure_24Bits()))
        return;
    HDC screen = ::GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, m_ZoomedSize.cx, m_ZoomedSize.cy);
    // Either object may be missing here, so just those that were created are freed.
    if (!memory || !bitmap) {
        ::ReleaseDC(nullptr, screen);
        if (memory)
            DeleteDC(memory);
        if (bitmap)
            DeleteObject(bitmap);
        return;
    }
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    const RECT all{0, 0, m_ZoomedSize.cx, m_ZoomedSize.cy};
    FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGBRUSH brush;
    brush.lbColor = RGB(0, 0, 0);
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND,
                            static_cast<DWORD>(std::max(1, m_nPenWidth * GetZoom() / 100)), &brush, 0, nullptr);
    HGDIOBJ oldPen = SelectObject(memory, pen);
    const CPoint first = m_StrokePoints.front(), last = m_StrokePoints.back();
    MoveToEx(memory, first.x, first.y, nullptr);
    // Shift gives a vertical line from the first point to the last row, Ctrl a horizontal one to
    // the last column, and both a straight line between first and last point. Without them the
    // whole path is drawn, and a single point becomes a dot.
    if (m_bStrokeShift && !m_bStrokeCtrl)
        LineTo(memory, first.x, last.y);
    else if (m_bStrokeCtrl && !m_bStrokeShift)
        LineTo(memory, last.x, first.y);
    else if (m_bStrokeShift && m_bStrokeCtrl)
        LineTo(memory, last.x, last.y);
    else if (m_StrokePoints.size() == 1)
        LineTo(memory, first.x, first.y);
    else
        for (std::size_t i = 1; i < m_StrokePoints.size(); ++i)
            LineTo(memory, m_StrokePoints[i].x, m_StrokePoints[i].y);
    SelectObject(memory, oldPen);
    DeleteObject(pen);
    // The stroke's picture as 24-bit rows, bottom-up.
    auto readRows = [](HDC dc, HBITMAP bmp, int w, int h, std::vector<BYTE>& rows) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        // Rows of a DIB are padded to a multiple of four bytes: 5 pixels take 15 bytes and occupy
        // 16.
        rows.assign(static_cast<std::size_t>(CDIBitmap::AlignWidth(static_cast<DWORD>(w) * 24)) * h, 0);
        // GetDIBits returns the number of rows copied, so anything other than the full height
        // counts as a failure.
        return GetDIBits(dc, bmp, 0, static_cast<UINT>(h), rows.data(), &info, DIB_RGB_COLORS) == h;
    };
    const int w = main->GetWidth(), h = main->GetHeight();
    std::vector<BYTE> rows;
    bool read = false;
    // A bitmap is read back only once no DC holds it.
    SelectObject(memory, oldBitmap);
    DeleteDC(memory);
    // At 100 percent the mask already has the picture's size and needs no scaling.
    if (m_ZoomedSize.cx == w && m_ZoomedSize.cy == h) {
        read = readRows(screen, bitmap, w, h, rows);
    } else {
        std::vector<BYTE> zoomed;
        if (readRows(screen, bitmap, m_ZoomedSize.cx, m_ZoomedSize.cy, zoomed)) {
            HDC target = CreateCompatibleDC(screen);
            HBITMAP sized = CreateCompatibleBitmap(screen, w, h);
            if (target && sized) {
                HGDIOBJ oldSized = SelectObject(target, sized);
                const RECT whole{0, 0, w, h};
                FillRect(target, &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
                BITMAPINFO info{};
                info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
                info.bmiHeader.biWidth = m_ZoomedSize.cx;
                info.bmiHeader.biHeight = m_ZoomedSize.cy;
                info.bmiHeader.biPlanes = 1;
                info.bmiHeader.biBitCount = 24;
                info.bmiHeader.biCompression = BI_RGB;
                // This mode drops or repeats pixels without blending them, so scaling adds no new
                // shades to the black and white mask.
                SetStretchBltMode(target, COLORONCOLOR);
                StretchDIBits(target, 0, 0, w, h, 0, 0, m_ZoomedSize.cx, m_ZoomedSize.cy, zoomed.data(), &info,
                              DIB_RGB_COLORS, SRCCOPY);
                // Taken out of its DC before it is read, for the same reason as the first bitmap.
                SelectObject(target, oldSized);
                read = readRows(screen, sized, w, h, rows);
            }
            if (sized)
                DeleteObject(sized);
            if (target)
                DeleteDC(target);
        }
    }
    DeleteObject(bitmap);
    ::ReleaseDC(nullptr, screen);
    if (!read)
        return;
    // Must be the same row length that readRows used to fill the buffer.
    const std::size_t stride = CDIBitmap::AlignWidth(static_cast<DWORD>(w) * 24);
    for (int row = 0; row < h; ++row) {
        const BYTE* line = rows.data() + stride * static_cast<std::size_t>(row);
        for (int x = 0; x < w; ++x) {
            const BYTE* p = line + 3 * x;
            // Any channel below 255 marks a pixel of the stroke; pure white is untouched ground.
            if (p[0] < 255 || p[1] < 255 || p[2] < 255)
                main->SetPixelColor(m_PenColor, CPoint(x, row));
        }
    }
}

// Runs one adjustment dialog on this view and returns whether it ended with OK.
bool CImageView::RunDialog(UINT id)
{
    std::unique_ptr<CImageDlg> dialog;
    switch (id) {
    case ID_IMAGE_ADD_BORDERS: dialog = std::make_unique<CAddBordersDlg>(*this); break;
    case ID_IMAGE_BRIGHTNESS_CONTRAST: dialog = std::make_unique<CBrightnessContrastDlg>(*this); break;
    case ID_IMAGE_CANVAS_SIZE: dialog = std::make_unique<CCanvasSizeDlg>(*this); break;
    case ID_IMAGE_QUALITY: dialog = std::make_unique<CImageQualityDlg>(*this); break;
    case ID_IMAGE_RESIZE: dialog = std::make_unique<CResizeImageDlg>(*this); break;
    case ID_IMAGE_ADJUST_RGB: dialog = std::make_unique<CAdjustRGBDlg>(*this); break;
    default: return false;
    }
    // The dialogs work on this view while they are open, so the size is kept to be put back after
    // a cancel.
    const unsigned sizeBefore = m_nCompressedSize;
    bool done = false;
    const HRESULT hr = dialog->PrepareInitialBitmap();
    if (FAILED(hr)) {
        // Just the lack of memory is reported to the user; any other failure ends the command
        // quietly, as if cancelled.
        if (hr == E_OUTOFMEMORY)
            OutOfMemory();
    } else {
        done = dialog->DoModal() == IDOK;
    }
    dialog.reset();
    // A new picture size changes the fit zoom, so in fit mode the zoom has to follow.
    if (done && id == ID_IMAGE_RESIZE && m_nZoomMode == -1)
        SetZoom(GetFitZoom(), false);
    if (!done) {
        // If the command itself had switched editing on, a cancelled dialog switches it off again;
        // otherwise the user goes on editing.
        if (!m_bEditingBeforeCommand)
            ExitEditMode();
        else
            m_nCompressedSize = sizeBefore;
    }
    Invalidate();
    return done;
}

// Prints the main bitmap as it is now; a piece that still floats is not part of it. Returns false
// when there is no valid picture.
bool CImageView::PrintImage(CPrintEngine& engine, const CRect* target)
{
    CDIBitmap* picture = m_ProfInfo.GetCount() > 0 ? m_ProfInfo.GetMainDIB() : nullptr;
    if (!picture || !picture->IsValid()) {
        _brassert_("pImage", "ImageView", __LINE__);
        return false;
    }
    return PrintPicture(engine, *picture, target);
}
