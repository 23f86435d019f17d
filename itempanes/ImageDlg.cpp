/*
 * Lets the user change a picture in six modal dialogs while the image view shows the result. The
 * functions in imagedlg keep sizes, percents, borders and margins consistent; the dialogs pass
 * typed values through them and write the corrected numbers back. CImageDlg runs the common
 * course: a preview copies the untouched bitmap back and applies the derived dialog's operation to
 * it. PrepareInitialBitmap supplies that bitmap and the original size, so it has to run before the
 * dialog opens. OK restores the saved state and applies the operation once more as a new history
 * entry; Cancel just restores.
 */
#include "itempanes/ImageDlg.h"

#include "itempanes/DialogTemplates.h"
#include "itempanes/ImageView.h"
#include "corestore/kinds/CompressedImage.h"
#include "plaintools/HelpContext.h"
#include "plaintools/RegistryUtils.h"
#include "plaintools/ColorUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "widgetkit/OurColors.h"
#include "plaintools/NumberUtils.h"

#include <algorithm>
#include <cstdlib>

namespace imagedlg {

namespace {
// Takes a 64-bit value so that a product of two sizes is limited before it is narrowed to int.
int Clamp(long long v, int low, int high) { return static_cast<int>(std::clamp<long long>(v, low, high)); }
// A picture side in pixels: 0 or a negative number becomes 1, so no computed size is empty.
int Size(long long v) { return Clamp(v, 1, kMaxValidSize); }
}  // namespace

// Limits the four borders to what the picture can carry. The order matters: each side is brought
// into range, then opposite sides are fitted to the extent, and the symmetric step comes last.
Borders ApplyBorderRules(Borders b, int width, int height, int sizeMode, bool symmetric)
{
    for (int* side : {&b.top, &b.bottom, &b.left, &b.right})
        *side = Size(*side);
    // Modes 1 and 2 take the borders out of the picture itself, so opposite borders have to fit
    // inside it. Mode 0 adds them outside and needs no such limit.
    if (sizeMode == 1 || sizeMode == 2) {
        auto pair = [](int& first, int& second, int extent) {
            // Two borders that each cover half of the extent or more fall back to 10: with an
            // extent of 100, 60 and 70 become 10 and 10.
            if (first >= extent / 2 && second >= extent / 2)
                first = second = 10;
            // Otherwise the larger of the two gives way and the smaller is kept. With an extent of
            // 100, borders of 30 and 80 add up to 110, so the second becomes 100 - 30 - 1 = 69 and
            // one pixel of the picture remains.
            if (first + second >= extent) {
                if (first <= second)
                    second = std::max(extent - first - 1, 1);
                else
                    first = std::max(extent - second - 1, 1);
            }
        };
        pair(b.top, b.bottom, height);
        pair(b.left, b.right, width);
    }
    if (symmetric) {
        // Taking the least of the four can only lower a border, so the fit reached above still
        // holds.
        const int least = std::min({b.top, b.bottom, b.left, b.right});
        b.top = b.bottom = b.left = b.right = least;
    }
    return b;
}

// Works out the margins around a picture of the given size on a new canvas. On both axes first +
// size + second equals the new size afterwards; a negative margin means that the picture is cut on
// that side.
Margins MarginsFromSize(Margins m, int newWidth, int newHeight, int width, int height, bool centreH, bool centreV)
{
    auto axis = [](int& first, int& second, int newSize, int size, bool centre) {
        if (centre) {
            // Growing from 200 to 301 gives 50 and then 51, as the odd pixel goes to the second
            // margin. Shrinking from 200 to 150 gives -25 on both sides.
            first = (newSize - size) / 2;
        } else if (first > 0 && first + size > newSize) {
            // The picture would stick out past the far edge, so it is moved back: a margin of 80
            // with size 200 on a canvas of 250 becomes 50, and the second margin 0.
            first = std::max(newSize - size, 0);
        } else if (first < 0 && first + size < newSize) {
            // The picture is cut at the near edge while the far edge has room: -80 with size 200
            // on a canvas of 150 ends at 120, so the margin becomes -50 and the second one 0.
            first = std::min(newSize - size, 0);
        } else if (first >= newSize) {
            first = 0;
        }
        // The second margin is derived from the first, so a typed value for it does not survive a
        // change of the canvas size.
        second = newSize - size - first;
    };
    axis(m.left, m.right, newWidth, width, centreH);
    axis(m.top, m.bottom, newHeight, height, centreV);
    return m;
}

// Sides are numbered 0 top, 1 bottom, 2 left, 3 right, and callers have to use the same order. The
// typed side leads and its opposite takes up the rest, so the canvas size stays unchanged.
Margins MarginTyped(Margins m, int side, int value, int newWidth, int newHeight, int width, int height)
{
    value = Clamp(value, -32767, 32767);
    const bool vertical = side == 0 || side == 1;
    const int newSize = vertical ? newHeight : newWidth;
    const int size = vertical ? height : width;
    if (-value >= newSize)
        value = 1 - newSize;
    // Opposite sides differ in the lowest bit of their number, so side ^ 1 turns 0 into 1 and 3
    // into 2. On a new width of 300 with a picture of 200, typing 30 for the left gives 300 - 200
    // - 30 = 70 on the right.
    int* sides[4] = {&m.top, &m.bottom, &m.left, &m.right};
    *sides[side] = value;
    *sides[side ^ 1] = newSize - size - value;
    return m;
}

// Works from the original size W by H, which must not be 0, and not from the last typed size, so
// rounding does not build up while the user types. With 400 by 200 and proportion kept, typing 100
// gives 25 percent and a height of 50.
ResizeValues WidthTyped(ResizeValues v, int typed, int W, int H, bool keep)
{
    const int n = Size(typed);
    v.width = n;
    v.widthPercent = static_cast<int>(n * 100LL / W);
    if (keep) {
        // Multiplied before the division and in 64 bits, so the ratio is not lost to integer
        // rounding and the product does not overflow.
        v.height = Size(static_cast<long long>(H) * n / W);
        v.heightPercent = v.widthPercent;
    }
    return v;
}

// The same with the height leading: for 400 by 200, typing 50 gives 25 percent and, with
// proportion kept, a width of 100.
ResizeValues HeightTyped(ResizeValues v, int typed, int W, int H, bool keep)
{
    const int n = Size(typed);
    v.height = n;
    v.heightPercent = static_cast<int>(n * 100LL / H);
    if (keep) {
        v.width = Size(static_cast<long long>(W) * n / H);
        v.widthPercent = v.heightPercent;
    }
    return v;
}

namespace {
// A percent of the side, the pixels corrected into range and the percent
// with them.
void PercentOf(int& pixels, int& percent, int side)
{
    const long long n = static_cast<long long>(side) * percent / 100;
    // A result below one pixel is raised to 1 and the percent is recomputed to match: 1 percent of
    // a side of 50 is 0 pixels, so the percent becomes 100 / 50 = 2. Both parameters are
    // references, so the caller's percent changes too.
    if (n < 1) {
        pixels = 1;
        percent = 100 / side;
    } else if (n > kMaxValidSize) {
        pixels = kMaxValidSize;
        percent = static_cast<int>(3276700LL / side);
    } else {
        pixels = static_cast<int>(n);
    }
}
}  // namespace

// Unlike WidthTyped, the percent leads here and the pixels follow. PercentOf may correct both of
// them.
ResizeValues WidthPercentTyped(ResizeValues v, int percent, int W, int H, bool keep)
{
    v.widthPercent = percent;
    PercentOf(v.width, v.widthPercent, W);
    if (keep) {
        // Derived from the corrected width and not from the typed percent, so a limit that was
        // applied to the width carries over to the height.
        v.height = Size(static_cast<long long>(H) * v.width / W);
        v.heightPercent = v.widthPercent;
    }
    return v;
}

// The mirror of WidthPercentTyped: the height is corrected first and the width follows from it
// when the proportion is kept.
ResizeValues HeightPercentTyped(ResizeValues v, int percent, int W, int H, bool keep)
{
    v.heightPercent = percent;
    PercentOf(v.height, v.heightPercent, H);
    if (keep) {
        v.width = Size(static_cast<long long>(W) * v.height / H);
        v.widthPercent = v.heightPercent;
    }
    return v;
}

// Brings two different percents to their mean. For 400 by 200 with 50 and 100 percent the mean is
// 75, so the width becomes 300 and the height 200 * 300 / 400 = 150. Equal percents return at
// once, which leaves the typed pixel values untouched.
ResizeValues KeepProportionOn(ResizeValues v, int W, int H)
{
    if (v.widthPercent == v.heightPercent)
        return v;
    const int p = (v.widthPercent + v.heightPercent) / 2;
    v.widthPercent = v.heightPercent = p;
    const long long w = static_cast<long long>(W) * p / 100;
    v.width = Size(w);
    // Uses w before it is limited, so the height follows the true proportion and gets its own
    // limit.
    v.height = Size(static_cast<long long>(H) * w / W);
    return v;
}

}  // namespace imagedlg

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// The notification code of an edit box that loses the focus; EditMovesSlider and the quality
// dialog correct the shown number then.
constexpr UINT kEnKillFocus = 0x0200;
constexpr UINT kTbEndTrack = 8;

using itempanes::ModalTemplate;

void AddButtons(DialogTemplate& d, int x, int y)
{
    d.items.emplace_back("Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, x, y, 50, 14);
    d.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, x, y + 18, 50, 14);
    d.items.emplace_back("Button", "&Help", CImageDlg::kHelpId, kChild | WS_TABSTOP, x, y + 36, 50, 14);
}

void AddEdit(DialogTemplate& d, UINT id, int x, int y, int cx = 30)
{
    d.items.emplace_back("Edit", "", id, kChild | WS_TABSTOP | WS_BORDER, x, y, cx, 12);
}

void AddSlider(DialogTemplate& d, UINT id, int x, int y, int cx, int cy, bool vertical = false)
{
    d.items.emplace_back("msctls_trackbar32", "", id, kChild | WS_TABSTOP | (vertical ? TBS_VERT : 0), x, y, cx, cy);
}

// Labels share the id 0xFFFF, so none of them can be looked up by id. A text that changes while
// the dialog runs, such as the image size, needs an id of its own.
void AddLabel(DialogTemplate& d, const char* text, int x, int y, int cx = 60)
{
    d.items.emplace_back("Static", text, 0xFFFF, kChild, x, y, cx, 8);
}

// Puts the dialog layouts in place in code. The static initializer runs once, on the first dialog
// made, and later calls find it done.
void RegisterTemplates()
{
    static const bool registered = [] {
        {
            DialogTemplate d = ModalTemplate(230, 90, "Brightness/Contrast");
            AddLabel(d, "% Brightness (-255..255)", 6, 6, 120);
            AddSlider(d, CBrightnessContrastDlg::kBrightnessSlider, 6, 16, 130, 16);
            AddEdit(d, CBrightnessContrastDlg::kBrightnessEdit, 140, 18);
            AddLabel(d, "% Contrast (-100..100)", 6, 42, 120);
            AddSlider(d, CBrightnessContrastDlg::kContrastSlider, 6, 52, 130, 16);
            AddEdit(d, CBrightnessContrastDlg::kContrastEdit, 140, 54);
            AddButtons(d, 176, 6);
            itempanes::RegisterTemplate(CBrightnessContrastDlg::kTemplate, d);
        }
        {
            DialogTemplate d = ModalTemplate(200, 130, "Adjust Color Intensity");
            const UINT sliders[3] = {CAdjustRGBDlg::kRedSlider, CAdjustRGBDlg::kGreenSlider, CAdjustRGBDlg::kBlueSlider};
            const UINT edits[3] = {CAdjustRGBDlg::kRedEdit, CAdjustRGBDlg::kGreenEdit, CAdjustRGBDlg::kBlueEdit};
            const char* names[3] = {"Red", "Green", "Blue"};
            // Three columns, 44 units apart: the sliders stand at x = 10, 54 and 98, with the
            // label above and the edit box below.
            for (int i = 0; i < 3; ++i) {
                AddLabel(d, names[i], 6 + 44 * i, 6, 40);
                AddSlider(d, sliders[i], 10 + 44 * i, 16, 20, 80, true);
                AddEdit(d, edits[i], 6 + 44 * i, 100);
            }
            d.items.emplace_back("Button", "&Default", CAdjustRGBDlg::kDefault, kChild | WS_TABSTOP, 144, 100, 50, 14);
            AddButtons(d, 144, 6);
            itempanes::RegisterTemplate(CAdjustRGBDlg::kTemplate, d);
        }
        {
            DialogTemplate d = ModalTemplate(230, 90, "Adjust Image Quality");
            AddSlider(d, CImageQualityDlg::kSlider, 6, 6, 130, 16);
            AddEdit(d, CImageQualityDlg::kEdit, 140, 8, 24);
            AddLabel(d, "Image Size:", 6, 30, 50);
            d.items.emplace_back("Static", "", CImageQualityDlg::kSizeText, kChild, 60, 30, 80, 8);
            d.items.emplace_back("Static",
                                 "Note: To avoid significant size increase apply this command last - after cropping, "
                                 "adjusting, adding text, drawing, etc.",
                                 0xFFFF, kChild, 6, 44, 160, 32);
            AddButtons(d, 176, 6);
            itempanes::RegisterTemplate(CImageQualityDlg::kTemplate, d);
        }
        {
            DialogTemplate d = ModalTemplate(260, 110, "Resize");
            AddLabel(d, "Width:", 6, 6, 40);
            AddEdit(d, CResizeImageDlg::kCurrentWidth, 6, 16);
            AddEdit(d, CResizeImageDlg::kNewWidth, 40, 16);
            AddLabel(d, "pixels", 74, 18, 24);
            AddEdit(d, CResizeImageDlg::kWidthPercent, 100, 16);
            AddLabel(d, "%", 134, 18, 10);
            AddSlider(d, CResizeImageDlg::kWidthSlider, 144, 14, 60, 16);
            AddLabel(d, "Height:", 6, 36, 40);
            AddEdit(d, CResizeImageDlg::kCurrentHeight, 6, 46);
            AddEdit(d, CResizeImageDlg::kNewHeight, 40, 46);
            AddLabel(d, "pixels", 74, 48, 24);
            AddEdit(d, CResizeImageDlg::kHeightPercent, 100, 46);
            AddLabel(d, "%", 134, 48, 10);
            AddSlider(d, CResizeImageDlg::kHeightSlider, 144, 44, 60, 16);
            d.items.emplace_back("Button", "&Keep proportion", CResizeImageDlg::kKeepProportion,
                                 kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 70, 100, 10);
            AddButtons(d, 206, 6);
            itempanes::RegisterTemplate(CResizeImageDlg::kTemplate, d);
        }
        {
            DialogTemplate d = ModalTemplate(230, 110, "Add Borders");
            const char* labels[4] = {"&Top:", "&Left:", "&Right:", "&Bottom:"};
            const UINT ids[4] = {CAddBordersDlg::kTop, CAddBordersDlg::kLeft, CAddBordersDlg::kRight,
                                 CAddBordersDlg::kBottom};
            for (int i = 0; i < 4; ++i) {
                AddLabel(d, labels[i], 6, 8 + 16 * i, 30);
                AddEdit(d, ids[i], 40, 6 + 16 * i);
            }
            const char* modes[3] = {"&Grow in Size", "Re&duce in Size", "&Crop"};
            const UINT modeIds[3] = {CAddBordersDlg::kGrow, CAddBordersDlg::kReduce, CAddBordersDlg::kCrop};
            // Only the first radio button carries WS_GROUP and WS_TABSTOP: it opens the group, and
            // the other two belong to it.
            for (int i = 0; i < 3; ++i)
                d.items.emplace_back("Button", modes[i], modeIds[i],
                                     kChild | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 80,
                                     8 + 14 * i, 80, 10);
            d.items.emplace_back("Button", "&Symmetric", CAddBordersDlg::kSymmetric,
                                 kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 80, 56, 80, 10);
            d.items.emplace_back("Static", "", 274, kChild, 80, 70, 40, 12);
            AddButtons(d, 176, 6);
            itempanes::RegisterTemplate(CAddBordersDlg::kTemplate, d);
        }
        {
            DialogTemplate d = ModalTemplate(260, 130, "Change Canvas size");
            AddLabel(d, "New &Width:", 6, 8, 44);
            AddEdit(d, CCanvasSizeDlg::kNewWidth, 52, 6);
            AddLabel(d, "New &Height:", 6, 24, 44);
            AddEdit(d, CCanvasSizeDlg::kNewHeight, 52, 22);
            AddLabel(d, "Current Width:", 90, 8, 54);
            AddEdit(d, CCanvasSizeDlg::kCurrentWidth, 146, 6);
            AddLabel(d, "Current Height:", 90, 24, 54);
            AddEdit(d, CCanvasSizeDlg::kCurrentHeight, 146, 22);
            d.items.emplace_back("Button", "Center Image &Horizontally", CCanvasSizeDlg::kCentreH,
                                 kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 40, 120, 10);
            d.items.emplace_back("Button", "Center Image &Vertically", CCanvasSizeDlg::kCentreV,
                                 kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 52, 120, 10);
            d.items.emplace_back("Button", "Image placement", 0xFFFF, kChild | BS_GROUPBOX, 4, 66, 190, 56);
            const char* labels[4] = {"&Top:", "&Bottom:", "&Left:", "&Right:"};
            const UINT ids[4] = {CCanvasSizeDlg::kTop, CCanvasSizeDlg::kBottom, CCanvasSizeDlg::kLeft,
                                 CCanvasSizeDlg::kRight};
            // i / 2 picks the column and i % 2 the row: top and bottom stand in the first column,
            // left and right in the second.
            for (int i = 0; i < 4; ++i) {
                AddLabel(d, labels[i], 10 + 90 * (i / 2), 80 + 18 * (i % 2), 30);
                AddEdit(d, ids[i], 44 + 90 * (i / 2), 78 + 18 * (i % 2));
            }
            AddButtons(d, 206, 6);
            itempanes::RegisterTemplate(CCanvasSizeDlg::kTemplate, d);
        }
        return true;
    }();
    (void)registered;
}

// Tells the user's typing from text that the program sets, as both raise EN_CHANGE.
bool ControlHasFocus(const CWnd& dialog, UINT id)
{
    CWnd* control = dialog.GetDlgItem(id);
    return control && CWnd::GetFocus() == control;
}

}  // namespace

// ---- The common frame ----------------------------------------------------------------

CImageDlg::CImageDlg(UINT templateId, CImageView& view, int operation)
    : CFixPosDialog(templateId, &view), m_pInitialBitmap(std::make_unique<CDIBitmap>()), m_pImageWnd(&view),
      m_nOperation(operation)
{
    // Done here so that the layouts are registered before a derived dialog is shown; the base
    // class has received just the template's number so far.
    RegisterTemplates();
    // Saved before the merge below, so that restoring the state also brings back the picture as it
    // was before a pasted piece was merged into it. The destructor drops this saved state.
    view.GetProfInfo().SaveTemporaryState();
    view.MergePastedImage(view.GetSelection().TopLeft(), true);
    view.SetSelection(CRect());
}

CImageDlg::~CImageDlg()
{
    if (m_pImageWnd)
        m_pImageWnd->GetProfInfo().DropTemporaryState();
}

std::string CImageDlg::GetRegistryKey() { return GetQBKey() + "\\Image"; }

// Copies the picture after the constructor has merged a pasted piece. LoadSettings reads
// m_originalSize and the previews read the copy, so this comes before OnInitDialog. Without a main
// bitmap it answers E_UNEXPECTED and leaves the size unset.
HRESULT CImageDlg::PrepareInitialBitmap()
{
    QBX_ASSERT(m_pImageWnd);
    QBX_ASSERT(m_pInitialBitmap);
    const CDIBitmap* main = m_pImageWnd ? m_pImageWnd->GetProfInfo().GetMainDIB() : nullptr;
    if (!main)
        return E_UNEXPECTED;
    const HRESULT hr = m_pInitialBitmap->CopyFrom(*main);
    m_originalSize = CSize(main->GetWidth(), main->GetHeight());
    return hr;
}

BOOL CImageDlg::OnInitDialog()
{
    // The settings come first because InitControls shows the values they set.
    LoadSettings();
    CFixPosDialog::OnInitDialog();
    SetHelpContext((GetHelpSiteAddress() + "/software/Image-item/editing-images.html").c_str());
    InitControls();
    // ApplyChanges does nothing while the counter is above 0, so it is cleared before the first
    // preview and after the controls have been filled.
    m_nUpdateCounter = 0;
    Preview();
    return TRUE;
}

// Called after a change in the controls. A failure ends the dialog as cancelled, which puts the
// picture back; just the lack of memory is reported to the user first.
void CImageDlg::Preview()
{
    const HRESULT hr = ApplyChanges(false);
    if (FAILED(hr)) {
        if (hr == E_OUTOFMEMORY)
            ::MessageBox(GetSafeHwnd(), "Out of memory", "Error", MB_OK | MB_ICONSTOP);
        OnCancel();
    }
}

// Reads the controls once more before the dialog ends, since SaveSettings and the final
// ApplyChanges work from the fields.
void CImageDlg::OnOK()
{
    ReadControls();
    // Raised while the dialog closes and the settings are written, so that a late notification
    // starts no preview. It has to drop again before ApplyChanges(true), which would otherwise
    // return S_OK without doing anything.
    ++m_nUpdateCounter;
    EndDialog(IDOK);
    SaveSettings();
    --m_nUpdateCounter;
    const HRESULT hr = ApplyChanges(true);
    if (FAILED(hr)) {
        if (hr == E_OUTOFMEMORY)
            ::MessageBox(GetSafeHwnd(), "Out of memory", "Error", MB_OK | MB_ICONSTOP);
        // The final step may have got partway, so the saved state is brought back and the result
        // changes from IDOK to IDCANCEL.
        m_pImageWnd->GetProfInfo().RestoreTemporaryState();
        m_pImageWnd->UpdateImageSize();
        EndDialog(IDCANCEL);
    }
    // Stays raised from here on: the work is done, and a further change notification must not
    // touch the picture.
    ++m_nUpdateCounter;
}

void CImageDlg::OnCancel()
{
    m_pImageWnd->GetProfInfo().RestoreTemporaryState();
    // The quality preview replaces the compressed image as well, so its size is worked out again
    // for the restored one.
    m_pImageWnd->RecomputeCompressedSize();
    m_pImageWnd->UpdateImageSize();
    m_pImageWnd->ScrollTo(m_pImageWnd->GetOrigin().x, m_pImageWnd->GetOrigin().y);
    ++m_nUpdateCounter;
    EndDialog(IDCANCEL);
}

// Two ways of applying the same operation. A preview alters the main bitmap in place and leaves no
// history entry; the final call starts from the saved state and records one.
HRESULT CImageDlg::ApplyChanges(bool final)
{
    if (m_nUpdateCounter > 0)
        return S_OK;
    CImageView& view = *m_pImageWnd;
    CImageView::CICProfileInfo& history = view.GetProfInfo();
    if (!final) {
        // Several controls can report the same values; nothing is redrawn when they match the last
        // preview.
        if (SameAsApplied())
            return S_OK;
        RememberApplied();
        CDIBitmap* main = history.GetMainDIB();
        if (!main)
            return E_UNEXPECTED;
        // Starts from the untouched copy, so previews do not add up: brightness 20 followed by 30
        // shows 30, not 50.
        HRESULT hr = main->CopyFrom(*m_pInitialBitmap);
        if (FAILED(hr))
            return hr;
        hr = ApplyTo(*main, false);
        if (FAILED(hr))
            return hr;
        view.UpdateImageSize();
        view.Invalidate();
        view.UpdateWindow();
        return S_OK;
    }
    // Drops the effects of the previews before the history entry is made, so that the entry holds
    // the picture from before the dialog.
    history.RestoreTemporaryState();
    if (!history.PushState(m_nOperation))
        return E_FAIL;
    // The restored state dates from before the constructor's merge, so the merge is repeated
    // before the operation runs.
    view.MergePastedImage(view.GetSelection().TopLeft(), true);
    view.SetSelection(CRect());
    // Fetched after PushState and the merge, as the current state may hold another bitmap by then.
    CDIBitmap* main = history.GetMainDIB();
    if (!main)
        return E_UNEXPECTED;
    const HRESULT hr = ApplyTo(*main, true);
    if (FAILED(hr))
        return hr;
    view.OnImageChanged(ReencodesOnFinal());
    view.UpdateImageSize();
    return S_OK;
}

// An empty box or text without a leading number reads as 0, so callers limit the result where 0 is
// not allowed.
int CImageDlg::GetInt(UINT id) const { return std::atoi(GetDlgItemText(id).c_str()); }
void CImageDlg::SetInt(UINT id, int value) { SetDlgItemText(id, std::to_string(value)); }

// A missing control, or one that is not a button, counts as unchecked.
bool CImageDlg::GetCheck(UINT id) const
{
    auto* button = dynamic_cast<CButton*>(GetDlgItem(id));
    return button && button->GetCheck() == 1;
}

void CImageDlg::SetCheck(UINT id, bool on)
{
    if (auto* button = dynamic_cast<CButton*>(GetDlgItem(id)))
        button->SetCheck(on ? 1 : 0);
}

// Null when the control is missing or of another class, which is why callers test the result.
CSliderCtrl* CImageDlg::Slider(UINT id) const { return dynamic_cast<CSliderCtrl*>(GetDlgItem(id)); }

BOOL CImageDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == kHelpId && HIWORD(wParam) == BN_CLICKED) {
        ShowHelp((GetHelpSiteAddress() + "/software/Image-item/editing-images.html").c_str());
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}

namespace {

// The slider dialogs' pair of a trackbar and its edit box.
struct SliderPair {
    UINT slider;
    UINT edit;
    int sign;   // -1: the edit shows the negated position
};

// A typed number moves the slider (only while the edit has the focus).
bool EditMovesSlider(CImageDlg& dialog, const SliderPair& pair, WPARAM wParam, CSliderCtrl* slider)
{
    if (LOWORD(wParam) != pair.edit || !slider)
        return false;
    // Without the focus test, the number that a slider movement writes into the box would come
    // back as typing and move the slider again.
    if (HIWORD(wParam) == EN_CHANGE && ControlHasFocus(dialog, pair.edit)) {
        slider->SetPos(pair.sign * std::atoi(dialog.GetDlgItemText(pair.edit).c_str()));
        return true;
    }
    // On leaving the box the slider's own position is written back, so a number that it did not
    // accept is replaced by the one in force. The message still goes on to the base class.
    if (HIWORD(wParam) == kEnKillFocus)
        dialog.SetDlgItemText(pair.edit, std::to_string(pair.sign * slider->GetPos()));
    return false;
}

}  // namespace

// ---- Brightness and contrast ------------------------------------------------------------------

CBrightnessContrastDlg::CBrightnessContrastDlg(CImageView& view) : CImageDlg(kTemplate, view, CImageView::opAdjust) {}

void CBrightnessContrastDlg::SetValues(int brightness, int contrast)
{
    m_nBrightness = brightness;
    m_nContrast = contrast;
}

// A negative value is stored as a wrapped DWORD and the cast turns it back: -20 is kept as
// 4294967276 and read as -20. The limits guard against stored values outside the sliders' range.
void CBrightnessContrastDlg::LoadSettings()
{
    m_nBrightness = std::clamp(static_cast<int>(ReadDWFromRegistry(GetRegistryKey(), "Brightness", 0)), -255, 255);
    m_nContrast = std::clamp(static_cast<int>(ReadDWFromRegistry(GetRegistryKey(), "Contrast", 0)), -100, 100);
}

void CBrightnessContrastDlg::SaveSettings()
{
    WriteDWToRegistry(GetRegistryKey(), "Brightness", static_cast<DWORD>(m_nBrightness));
    WriteDWToRegistry(GetRegistryKey(), "Contrast", static_cast<DWORD>(m_nContrast));
}

void CBrightnessContrastDlg::InitControls()
{
    if (CSliderCtrl* s = Slider(kBrightnessSlider)) {
        s->SetRange(-255, 255);
        s->SetPos(m_nBrightness);
    }
    if (CSliderCtrl* s = Slider(kContrastSlider)) {
        s->SetRange(-100, 100);
        s->SetPos(m_nContrast);
    }
    SetInt(kBrightnessEdit, m_nBrightness);
    SetInt(kContrastEdit, m_nContrast);
}

// The sliders hold the values in force; a typed number gets here by way of the slider that it
// moves.
void CBrightnessContrastDlg::ReadControls()
{
    if (CSliderCtrl* s = Slider(kBrightnessSlider))
        m_nBrightness = s->GetPos();
    if (CSliderCtrl* s = Slider(kContrastSlider))
        m_nContrast = s->GetPos();
}

// Reads the sliders first, so that RememberApplied and ApplyTo, which follow in ApplyChanges, see
// the current values.
bool CBrightnessContrastDlg::SameAsApplied()
{
    ReadControls();
    return m_bApplied && m_nAppliedBrightness == m_nBrightness && m_nAppliedContrast == m_nContrast;
}

void CBrightnessContrastDlg::RememberApplied()
{
    m_bApplied = true;
    m_nAppliedBrightness = m_nBrightness;
    m_nAppliedContrast = m_nContrast;
}

HRESULT CBrightnessContrastDlg::ApplyTo(CDIBitmap& picture, bool)
{
    // Nothing to do for two zeros: the preview has already copied the untouched picture back.
    if (m_nContrast != 0 || m_nBrightness != 0)
        picture.AdjustContrastBrightness(m_nContrast, m_nBrightness);
    return S_OK;
}

LRESULT CBrightnessContrastDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && !IsUpdating()) {
        for (const SliderPair& pair : {SliderPair{kBrightnessSlider, kBrightnessEdit, 1},
                                       SliderPair{kContrastSlider, kContrastEdit, 1}}) {
            CSliderCtrl* s = Slider(pair.slider);
            // A trackbar sends its own handle in lParam, and that tells which of the two moved.
            // While the dialog is updating, the message goes to the base class.
            if (s && reinterpret_cast<HWND>(lParam) == s->GetSafeHwnd()) {
                SetInt(pair.edit, s->GetPos());
                Preview();
            }
        }
        return 0;
    }
    return CImageDlg::WindowProc(message, wParam, lParam);
}

BOOL CBrightnessContrastDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!IsUpdating())
        for (const SliderPair& pair : {SliderPair{kBrightnessSlider, kBrightnessEdit, 1},
                                       SliderPair{kContrastSlider, kContrastEdit, 1}})
            if (EditMovesSlider(*this, pair, wParam, Slider(pair.slider))) {
                Preview();
                return TRUE;
            }
    return CImageDlg::OnCommand(wParam, lParam);
}

// ---- Colour intensity ----------------------------------------------------------------------------

CAdjustRGBDlg::CAdjustRGBDlg(CImageView& view) : CImageDlg(kTemplate, view, CImageView::opAdjustColorIntensity) {}

void CAdjustRGBDlg::LoadSettings()
{
    auto read = [](const char* name) {
        return std::clamp(static_cast<int>(ReadDWFromRegistry(GetRegistryKey(), name, 0)), -255, 255);
    };
    m_nRed = read("Red");
    m_nGreen = read("Green");
    m_nBlue = read("Blue");
}

void CAdjustRGBDlg::SaveSettings()
{
    WriteDWToRegistry(GetRegistryKey(), "Red", static_cast<DWORD>(m_nRed));
    WriteDWToRegistry(GetRegistryKey(), "Green", static_cast<DWORD>(m_nGreen));
    WriteDWToRegistry(GetRegistryKey(), "Blue", static_cast<DWORD>(m_nBlue));
}

// A vertical trackbar has its lowest position at the top, so the edit boxes show the negated
// position: pushing a slider up to -255 reads as 255.
void CAdjustRGBDlg::InitControls()
{
    const std::pair<UINT, UINT> controls[3] = {{kRedSlider, kRedEdit}, {kGreenSlider, kGreenEdit}, {kBlueSlider, kBlueEdit}};
    const int values[3] = {m_nRed, m_nGreen, m_nBlue};
    for (int i = 0; i < 3; ++i) {
        if (CSliderCtrl* s = Slider(controls[i].first)) {
            s->SetRange(-255, 255);
            s->SetPos(values[i]);
        }
        SetInt(controls[i].second, -values[i]);
    }
}

void CAdjustRGBDlg::ReadControls()
{
    if (CSliderCtrl* s = Slider(kRedSlider))
        m_nRed = s->GetPos();
    if (CSliderCtrl* s = Slider(kGreenSlider))
        m_nGreen = s->GetPos();
    if (CSliderCtrl* s = Slider(kBlueSlider))
        m_nBlue = s->GetPos();
}

bool CAdjustRGBDlg::SameAsApplied()
{
    ReadControls();
    return m_bApplied && m_applied[0] == -m_nRed && m_applied[1] == -m_nGreen && m_applied[2] == -m_nBlue;
}

// Keeps the amounts as the user sees them, that is the negated positions, and SameAsApplied
// compares in the same way.
void CAdjustRGBDlg::RememberApplied()
{
    m_bApplied = true;
    m_applied[0] = -m_nRed;
    m_applied[1] = -m_nGreen;
    m_applied[2] = -m_nBlue;
}

HRESULT CAdjustRGBDlg::ApplyTo(CDIBitmap& picture, bool)
{
    // The fields hold slider positions. Typing 40 for red puts the slider at -40, and the negation
    // here hands 40 to the picture.
    picture.AdjustRGB(-m_nRed, -m_nGreen, -m_nBlue);
    return S_OK;
}

LRESULT CAdjustRGBDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && !IsUpdating()) {
        for (const SliderPair& pair :
             {SliderPair{kRedSlider, kRedEdit, -1}, SliderPair{kGreenSlider, kGreenEdit, -1},
              SliderPair{kBlueSlider, kBlueEdit, -1}}) {
            CSliderCtrl* s = Slider(pair.slider);
            if (s && reinterpret_cast<HWND>(lParam) == s->GetSafeHwnd()) {
                SetInt(pair.edit, -s->GetPos());
                Preview();
            }
        }
        return 0;
    }
    return CImageDlg::WindowProc(message, wParam, lParam);
}

BOOL CAdjustRGBDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (IsUpdating())
        return CImageDlg::OnCommand(wParam, lParam);
    // All boxes and sliders are set to 0 before the one preview, so no mixture of old and new
    // colours is shown.
    if (LOWORD(wParam) == kDefault && HIWORD(wParam) == BN_CLICKED) {
        for (UINT edit : {kRedEdit, kGreenEdit, kBlueEdit})
            SetDlgItemText(edit, "0");
        for (UINT slider : {kRedSlider, kGreenSlider, kBlueSlider})
            if (CSliderCtrl* s = Slider(slider))
                s->SetPos(0);
        if (CWnd* red = GetDlgItem(kRedSlider))
            red->SetFocus();
        Preview();
        return TRUE;
    }
    for (const SliderPair& pair : {SliderPair{kRedSlider, kRedEdit, -1}, SliderPair{kGreenSlider, kGreenEdit, -1},
                                   SliderPair{kBlueSlider, kBlueEdit, -1}})
        if (EditMovesSlider(*this, pair, wParam, Slider(pair.slider))) {
            Preview();
            return TRUE;
        }
    return CImageDlg::OnCommand(wParam, lParam);
}

// ---- Quality ----------------------------------------------------------------------------------------

CImageQualityDlg::CImageQualityDlg(CImageView& view) : CImageDlg(kTemplate, view, CImageView::opQuality) {}

void CImageQualityDlg::LoadSettings() { m_nQuality = static_cast<int>(ReadDWFromRegistry(GetRegistryKey(), "Quality", 100)); }
void CImageQualityDlg::SaveSettings() { WriteDWToRegistry(GetRegistryKey(), "Quality", static_cast<DWORD>(m_nQuality)); }

void CImageQualityDlg::InitControls()
{
    // The stored value is not limited when it is loaded; this brings it into the slider's range
    // before the first preview uses it.
    m_nQuality = std::clamp(m_nQuality, 10, 100);
    if (CSliderCtrl* s = Slider(kSlider)) {
        s->SetRange(10, 100);
        s->SetPos(m_nQuality);
    }
    SetInt(kEdit, m_nQuality);
    ShowSize();
}

// Reads the size from the view, so ApplyTo calls this after RecomputeCompressedSize.
void CImageQualityDlg::ShowSize()
{
    std::string text;
    GetSizeText(text, GetView().GetCompressedSize());
    SetDlgItemText(kSizeText, text);
}

void CImageQualityDlg::ReadControls()
{
    if (CSliderCtrl* s = Slider(kSlider))
        m_nQuality = s->GetPos();
}

// Does not read the slider: the scroll and edit handlers set m_nQuality themselves before they ask
// for a preview.
bool CImageQualityDlg::SameAsApplied() { return m_bApplied && m_nAppliedQuality == m_nQuality; }

void CImageQualityDlg::RememberApplied()
{
    m_bApplied = true;
    m_nAppliedQuality = m_nQuality;
}

// Encodes the untouched bitmap as JPEG and shows the decoded result, so the user sees the loss
// that the chosen quality brings. Starting from the first bitmap keeps one preview's loss out of
// the next.
HRESULT CImageQualityDlg::ApplyTo(CDIBitmap& picture, bool)
{
    QBX_ASSERT(m_pInitialBitmap);
    if (!m_pInitialBitmap || !m_pInitialBitmap->IsValid())
        return E_UNEXPECTED;
    auto image = std::make_unique<CCompressedImage>();
    if (!image->CreateFromDIB(*m_pInitialBitmap, CCompressedImage::JPEG_IMAGE, m_nQuality, false)) {
        QBX_ASSERT(!"pImage");
        return E_OUTOFMEMORY;
    }
    CDIBitmap decoded;
    if (!image->GetDIB(decoded))
        return E_OUTOFMEMORY;
    const HRESULT hr = picture.CopyFrom(decoded);
    if (FAILED(hr))
        return hr;
    // The encoded image is handed over last, once the picture has its pixels, so a failure above
    // leaves the state's compressed image as it was.
    GetView().GetProfInfo().Current().m_pImage = std::move(image);
    GetView().RecomputeCompressedSize();
    ShowSize();
    return S_OK;
}

LRESULT CImageQualityDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if ((message == WM_HSCROLL || message == WM_VSCROLL) && !IsUpdating()) {
        if (CSliderCtrl* s = Slider(kSlider)) {
            m_nQuality = s->GetPos();
            SetInt(kEdit, m_nQuality);
            Preview();
        }
        return 0;
    }
    return CImageDlg::WindowProc(message, wParam, lParam);
}

BOOL CImageQualityDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (!IsUpdating() && LOWORD(wParam) == kEdit) {
        CSliderCtrl* s = Slider(kSlider);
        if (HIWORD(wParam) == EN_CHANGE && ControlHasFocus(*this, kEdit) && s) {
            m_nQuality = GetInt(kEdit);
            s->SetPos(m_nQuality);
            Preview();
            return TRUE;
        }
        if (HIWORD(wParam) == kEnKillFocus && s)
            SetInt(kEdit, s->GetPos());
    }
    return CImageDlg::OnCommand(wParam, lParam);
}

// ---- Resize -------------------------------------------------------------------------------------------

CResizeImageDlg::CResizeImageDlg(CImageView& view) : CImageDlg(kTemplate, view, CImageView::opResize)
{
    // m_originalSize is filled later by PrepareInitialBitmap, so the size comes from the view's
    // bitmap here.
    if (const CDIBitmap* main = view.GetProfInfo().GetMainDIB()) {
        m_Values.width = main->GetWidth();
        m_Values.height = main->GetHeight();
    }
}

void CResizeImageDlg::LoadSettings()
{
    // At least 1, because the percent functions divide by these sides.
    const int W = std::max(1, m_originalSize.cx), H = std::max(1, m_originalSize.cy);
    auto percent = [](const char* name, int side) {
        int p = static_cast<int>(ReadDWFromRegistry(GetRegistryKey(), name, 100));
        const long long n = static_cast<long long>(side) * p / 100;
        // Percents were stored for another picture perhaps; one that gives this side no pixel or
        // too many falls back to 100. A stored 1 percent on a side of 50 gives 0 pixels and so
        // becomes 100.
        return n < 1 || n > imagedlg::kMaxValidSize ? 100 : p;
    };
    m_bKeepProportion = ReadDWFromRegistry(GetRegistryKey(), "KeepProportion", 1) != 0;
    int wp = percent("WidthInPercents", W);
    int hp = m_bKeepProportion ? wp : percent("HeightInPercents", H);
    // The proportion flag is passed as false because both percents are already settled; each call
    // just works out the pixels of its own side.
    m_Values = imagedlg::WidthPercentTyped(m_Values, wp, W, H, false);
    m_Values = imagedlg::HeightPercentTyped(m_Values, hp, W, H, false);
}

void CResizeImageDlg::SaveSettings()
{
    WriteDWToRegistry(GetRegistryKey(), "WidthInPercents", static_cast<DWORD>(m_Values.widthPercent));
    WriteDWToRegistry(GetRegistryKey(), "HeightInPercents", static_cast<DWORD>(m_Values.heightPercent));
    WriteDWToRegistry(GetRegistryKey(), "KeepProportion", m_bKeepProportion ? 1 : 0);
}

void CResizeImageDlg::ShowValues()
{
    // Writing the boxes raises change notifications; with the counter up, OnCommand does not take
    // them for typing.
    ++m_nUpdateCounter;
    SetInt(kNewWidth, m_Values.width);
    SetInt(kNewHeight, m_Values.height);
    SetInt(kWidthPercent, m_Values.widthPercent);
    SetInt(kHeightPercent, m_Values.heightPercent);
    // The sliders end at 100 while the percent may be larger: 250 shows in the box with the slider
    // at its end.
    if (CSliderCtrl* s = Slider(kWidthSlider))
        s->SetPos(std::min(m_Values.widthPercent, 100));
    if (CSliderCtrl* s = Slider(kHeightSlider))
        s->SetPos(std::min(m_Values.heightPercent, 100));
    --m_nUpdateCounter;
}

void CResizeImageDlg::InitControls()
{
    SetInt(kCurrentWidth, m_originalSize.cx);
    SetInt(kCurrentHeight, m_originalSize.cy);
    for (UINT id : {kWidthSlider, kHeightSlider})
        if (CSliderCtrl* s = Slider(id))
            s->SetRange(1, 100);
    SetCheck(kKeepProportion, m_bKeepProportion);
    ShowValues();
}

void CResizeImageDlg::ReadControls() { m_bKeepProportion = GetCheck(kKeepProportion); }

// Compares with the bitmap on display, so this dialog needs no record of the values last applied.
bool CResizeImageDlg::SameAsApplied()
{
    const CDIBitmap* main = GetView().GetProfInfo().GetMainDIB();
    return main && main->GetWidth() == m_Values.width && main->GetHeight() == m_Values.height;
}

HRESULT CResizeImageDlg::ApplyTo(CDIBitmap& picture, bool)
{
    if (picture.GetWidth() != m_Values.width || picture.GetHeight() != m_Values.height) {
        // The copy guards against a Resize that fails: the picture gets its old content back and
        // the method still answers S_OK, so the dialog stays open.
        CDIBitmap kept;
        const HRESULT hr = kept.CopyFrom(picture);
        if (FAILED(hr))
            return hr;
        if (!picture.Resize(CSize(m_Values.width, m_Values.height)))
            picture.CopyFrom(kept);
    }
    GetView().UpdateImageSize();
    GetView().ScrollTo(0, 0);
    return S_OK;
}

LRESULT CResizeImageDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL && !IsUpdating()) {
        const int W = m_originalSize.cx, H = m_originalSize.cy;
        const bool keep = GetCheck(kKeepProportion);
        CSliderCtrl* ws = Slider(kWidthSlider);
        CSliderCtrl* hs = Slider(kHeightSlider);
        if (ws && reinterpret_cast<HWND>(lParam) == ws->GetSafeHwnd())
            m_Values = imagedlg::WidthPercentTyped(m_Values, ws->GetPos(), W, H, keep);
        else if (hs && reinterpret_cast<HWND>(lParam) == hs->GetSafeHwnd())
            m_Values = imagedlg::HeightPercentTyped(m_Values, hs->GetPos(), W, H, keep);
        else
            return 0;
        ShowValues();
        (void)kTbEndTrack;
        Preview();
        return 0;
    }
    return CImageDlg::WindowProc(message, wParam, lParam);
}

BOOL CResizeImageDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (IsUpdating())
        return CImageDlg::OnCommand(wParam, lParam);
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const int W = m_originalSize.cx, H = m_originalSize.cy;
    const bool keep = GetCheck(kKeepProportion);
    if (id == kKeepProportion && code == BN_CLICKED) {
        m_bKeepProportion = keep;
        // Switching the option on may change both sides and needs a preview; switching it off
        // leaves the numbers as they are.
        if (keep) {
            m_Values = imagedlg::KeepProportionOn(m_Values, W, H);
            ShowValues();
            Preview();
        }
        return TRUE;
    }
    // The focus test limits this to the box in which the user types. The other three follow from
    // it.
    if (code == EN_CHANGE && ControlHasFocus(*this, id)) {
        const int typed = GetInt(id);
        switch (id) {
        case kNewWidth: m_Values = imagedlg::WidthTyped(m_Values, typed, W, H, keep); break;
        case kNewHeight: m_Values = imagedlg::HeightTyped(m_Values, typed, W, H, keep); break;
        case kWidthPercent: m_Values = imagedlg::WidthPercentTyped(m_Values, typed, W, H, keep); break;
        case kHeightPercent: m_Values = imagedlg::HeightPercentTyped(m_Values, typed, W, H, keep); break;
        default: return CImageDlg::OnCommand(wParam, lParam);
        }
        // The edit being typed in keeps what was typed unless it changed.
        ShowValues();
        Preview();
        return TRUE;
    }
    return CImageDlg::OnCommand(wParam, lParam);
}

// ---- Borders ---------------------------------------------------------------------------------------------

CAddBordersDlg::CAddBordersDlg(CImageView& view) : CImageDlg(kTemplate, view, CImageView::opAddBorders) {}

void CAddBordersDlg::LoadSettings()
{
    const std::string key = GetRegistryKey();
    m_bSymmetric = ReadDWFromRegistry(key, "SymmetricBorder", 1) != 0;
    m_Borders.top = static_cast<int>(ReadDWFromRegistry(key, "TopBorder", 10));
    m_Borders.bottom = static_cast<int>(ReadDWFromRegistry(key, "BottomBorder", 10));
    m_Borders.left = static_cast<int>(ReadDWFromRegistry(key, "LeftBorder", 10));
    m_Borders.right = static_cast<int>(ReadDWFromRegistry(key, "RightBorder", 10));
    const DWORD colour = ReadDWFromRegistry(key, "BorderColor", 15);
    // Compared as unsigned before the cast, so a huge stored number cannot turn into a negative
    // index.
    m_nColorIndex = colour >= 16 ? 15 : static_cast<int>(colour);
    m_nSizeMode = std::clamp(static_cast<int>(ReadDWFromRegistry(key, "BorderSizeMode", 0)), 0, 2);
    // Comes last, since the rules depend on the size mode and the symmetric flag read above.
    m_Borders = imagedlg::ApplyBorderRules(m_Borders, m_originalSize.cx, m_originalSize.cy, m_nSizeMode, m_bSymmetric);
}

void CAddBordersDlg::SaveSettings()
{
    const std::string key = GetRegistryKey();
    WriteDWToRegistry(key, "SymmetricBorder", m_bSymmetric ? 1 : 0);
    WriteDWToRegistry(key, "TopBorder", static_cast<DWORD>(m_Borders.top));
    WriteDWToRegistry(key, "BottomBorder", static_cast<DWORD>(m_Borders.bottom));
    WriteDWToRegistry(key, "LeftBorder", static_cast<DWORD>(m_Borders.left));
    WriteDWToRegistry(key, "RightBorder", static_cast<DWORD>(m_Borders.right));
    WriteDWToRegistry(key, "BorderColor", static_cast<DWORD>(m_nColorIndex));
    WriteDWToRegistry(key, "BorderSizeMode", static_cast<DWORD>(m_nSizeMode));
}

// The raised counter keeps the four boxes from reporting their new text as typing, which would run
// the border rules halfway through the update.
void CAddBordersDlg::WriteControls()
{
    ++m_nUpdateCounter;
    SetInt(kTop, m_Borders.top);
    SetInt(kBottom, m_Borders.bottom);
    SetInt(kLeft, m_Borders.left);
    SetInt(kRight, m_Borders.right);
    SetCheck(kSymmetric, m_bSymmetric);
    SetCheck(kGrow, m_nSizeMode == 0);
    SetCheck(kReduce, m_nSizeMode == 1);
    SetCheck(kCrop, m_nSizeMode == 2);
    --m_nUpdateCounter;
}

void CAddBordersDlg::InitControls() { WriteControls(); }

void CAddBordersDlg::ReadControls()
{
    m_Borders.top = GetInt(kTop);
    m_Borders.bottom = GetInt(kBottom);
    m_Borders.left = GetInt(kLeft);
    m_Borders.right = GetInt(kRight);
    m_bSymmetric = GetCheck(kSymmetric);
    // Mode 0 is also the answer when none of the three buttons is checked.
    m_nSizeMode = GetCheck(kReduce) ? 1 : GetCheck(kCrop) ? 2 : 0;
}

// The symmetric flag is left out, as it affects the picture solely through the four border values.
bool CAddBordersDlg::SameAsApplied()
{
    return m_Applied.top == m_Borders.top && m_Applied.bottom == m_Borders.bottom && m_Applied.left == m_Borders.left &&
           m_Applied.right == m_Borders.right && m_nAppliedColor == m_nColorIndex && m_nAppliedMode == m_nSizeMode;
}

void CAddBordersDlg::RememberApplied()
{
    m_Applied = m_Borders;
    m_nAppliedColor = m_nColorIndex;
    m_nAppliedMode = m_nSizeMode;
}

HRESULT CAddBordersDlg::ApplyTo(CDIBitmap& picture, bool)
{
    const imagedlg::Borders& b = m_Borders;
    const int W = picture.GetWidth(), H = picture.GetHeight();
    // Reducing makes room first, so the total size is kept: 400 by 300 with borders of 10 shrinks
    // to 380 by 280 and grows back to 400 by 300. Cropping cuts the same strips off instead, and
    // growing skips both steps and ends at 420 by 320.
    if (m_nSizeMode == 1 && !picture.Resize(CSize(W - b.left - b.right, H - b.top - b.bottom)))
        return E_OUTOFMEMORY;
    if (m_nSizeMode == 2)
        picture.Crop(CRect(b.left, b.top, W - b.right, H - b.bottom));
    COLORREF colour = 0;
    if (m_nColorIndex > 15)
        QBX_ASSERT(!"Invalid color");
    else
        colour = GetOurColor(m_nColorIndex);
    if (!picture.AddBorders(b.top, b.bottom, b.left, b.right, colour))
        return E_OUTOFMEMORY;
    GetView().UpdateImageSize();
    GetView().ScrollTo(0, 0);
    return S_OK;
}

BOOL CAddBordersDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (IsUpdating())
        return CImageDlg::OnCommand(wParam, lParam);
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const int W = m_originalSize.cx, H = m_originalSize.cy;
    if (code == EN_CHANGE && (id == kTop || id == kBottom || id == kLeft || id == kRight)) {
        ReadControls();
        // The box being typed in sets all four sides. The rules alone would take the least of the
        // four, so typing 25 beside three borders of 10 would fall straight back to 10.
        if (m_bSymmetric) {
            UINT from = kTop;
            for (UINT other : {kBottom, kLeft, kRight})
                if (ControlHasFocus(*this, other))
                    from = other;
            const int v = std::clamp(GetInt(from), 1, imagedlg::kMaxValidSize);
            m_Borders = imagedlg::Borders{v, v, v, v};
        }
        m_Borders = imagedlg::ApplyBorderRules(m_Borders, W, H, m_nSizeMode, m_bSymmetric);
        WriteControls();
        Preview();
        return TRUE;
    }
    if (code == BN_CLICKED && id == kSymmetric) {
        ReadControls();
        // Switching the option on lowers the sides to the smallest one; switching it off keeps the
        // present values.
        if (m_bSymmetric)
            m_Borders = imagedlg::ApplyBorderRules(m_Borders, W, H, m_nSizeMode, true);
        WriteControls();
        Preview();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kGrow || id == kReduce || id == kCrop)) {
        // Sets the three buttons by hand, so that ReadControls finds exactly the clicked one.
        SetCheck(kGrow, id == kGrow);
        SetCheck(kReduce, id == kReduce);
        SetCheck(kCrop, id == kCrop);
        ReadControls();
        m_Borders = imagedlg::ApplyBorderRules(m_Borders, W, H, m_nSizeMode, m_bSymmetric);
        WriteControls();
        // A border is at least 1 after the rules, so -1 matches nothing and the preview runs even
        // if the numbers are the same.
        m_Applied.top = -1;
        Preview();
        return TRUE;
    }
    return CImageDlg::OnCommand(wParam, lParam);
}

// ---- Canvas size -------------------------------------------------------------------------------------------

CCanvasSizeDlg::CCanvasSizeDlg(CImageView& view) : CImageDlg(kTemplate, view, CImageView::opCanvasSize)
{
    // Starts from the view's bitmap because m_originalSize is not known yet; LoadSettings replaces
    // the values.
    if (const CDIBitmap* main = view.GetProfInfo().GetMainDIB()) {
        m_nNewWidth = main->GetWidth();
        m_nNewHeight = main->GetHeight();
    }
}

void CCanvasSizeDlg::LoadSettings()
{
    const std::string key = GetRegistryKey();
    const int W = m_originalSize.cx, H = m_originalSize.cy;
    m_nNewWidth = std::clamp(static_cast<int>(ReadDWFromRegistry(key, "CanvasWidth", static_cast<DWORD>(W))), 1,
                             imagedlg::kMaxValidSize);
    m_nNewHeight = std::clamp(static_cast<int>(ReadDWFromRegistry(key, "CanvasHeight", static_cast<DWORD>(H))), 1,
                              imagedlg::kMaxValidSize);
    m_bCentreH = ReadDWFromRegistry(key, "CanvasCenterHorizontally", 1) != 0;
    m_bCentreV = ReadDWFromRegistry(key, "CanvasCenterVertically", 1) != 0;
    // The margins are not stored: they follow from the stored canvas size, this picture's size and
    // the two centring flags.
    m_Margins = imagedlg::MarginsFromSize(m_Margins, m_nNewWidth, m_nNewHeight, W, H, m_bCentreH, m_bCentreV);
}

void CCanvasSizeDlg::SaveSettings()
{
    const std::string key = GetRegistryKey();
    WriteDWToRegistry(key, "CanvasWidth", static_cast<DWORD>(m_nNewWidth));
    WriteDWToRegistry(key, "CanvasHeight", static_cast<DWORD>(m_nNewHeight));
    WriteDWToRegistry(key, "CanvasCenterHorizontally", m_bCentreH ? 1 : 0);
    WriteDWToRegistry(key, "CanvasCenterVertically", m_bCentreV ? 1 : 0);
}

void CCanvasSizeDlg::WriteControls()
{
    ++m_nUpdateCounter;
    SetInt(kNewWidth, m_nNewWidth);
    SetInt(kNewHeight, m_nNewHeight);
    SetCheck(kCentreH, m_bCentreH);
    SetCheck(kCentreV, m_bCentreV);
    SetInt(kTop, m_Margins.top);
    SetInt(kBottom, m_Margins.bottom);
    SetInt(kLeft, m_Margins.left);
    SetInt(kRight, m_Margins.right);
    --m_nUpdateCounter;
}

// On a centred axis the margins are computed, so their boxes are closed to typing.
void CCanvasSizeDlg::EnableMargins()
{
    for (UINT id : {kTop, kBottom})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(!m_bCentreV);
    for (UINT id : {kLeft, kRight})
        if (CWnd* c = GetDlgItem(id))
            c->EnableWindow(!m_bCentreH);
}

void CCanvasSizeDlg::InitControls()
{
    SetInt(kCurrentWidth, m_originalSize.cx);
    SetInt(kCurrentHeight, m_originalSize.cy);
    WriteControls();
    EnableMargins();
}

// The canvas size is limited here, but the margins are taken as typed, negative ones included;
// MarginTyped limits them.
void CCanvasSizeDlg::ReadControls()
{
    m_nNewWidth = std::clamp(GetInt(kNewWidth), 1, imagedlg::kMaxValidSize);
    m_nNewHeight = std::clamp(GetInt(kNewHeight), 1, imagedlg::kMaxValidSize);
    m_bCentreH = GetCheck(kCentreH);
    m_bCentreV = GetCheck(kCentreV);
    m_Margins.top = GetInt(kTop);
    m_Margins.bottom = GetInt(kBottom);
    m_Margins.left = GetInt(kLeft);
    m_Margins.right = GetInt(kRight);
}

bool CCanvasSizeDlg::SameAsApplied()
{
    return m_nAppliedWidth == m_nNewWidth && m_nAppliedHeight == m_nNewHeight && m_Applied.top == m_Margins.top &&
           m_Applied.bottom == m_Margins.bottom && m_Applied.left == m_Margins.left && m_Applied.right == m_Margins.right;
}

void CCanvasSizeDlg::RememberApplied()
{
    m_nAppliedWidth = m_nNewWidth;
    m_nAppliedHeight = m_nNewHeight;
    m_Applied = m_Margins;
}

HRESULT CCanvasSizeDlg::ApplyTo(CDIBitmap& picture, bool)
{
    const imagedlg::Margins& m = m_Margins;
    // The new size reaches the picture through the margins, which add up to the difference between
    // new and old size. A picture of 200 with margins of 50 and 50 becomes 300 wide. With four
    // zeros the size is unchanged and the call is skipped.
    if ((m.top || m.bottom || m.left || m.right) &&
        !picture.CanvasSize(m.top, m.bottom, m.left, m.right, GetView().GetBackgroundColor()))
        return E_OUTOFMEMORY;
    GetView().UpdateImageSize();
    GetView().ScrollTo(0, 0);
    return S_OK;
}

BOOL CCanvasSizeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (IsUpdating())
        return CImageDlg::OnCommand(wParam, lParam);
    const UINT id = LOWORD(wParam), code = HIWORD(wParam);
    const int W = m_originalSize.cx, H = m_originalSize.cy;
    // The size leads and the margins are fitted to it, so the picture keeps its place where that
    // is still possible.
    if (code == EN_CHANGE && (id == kNewWidth || id == kNewHeight)) {
        ReadControls();
        m_Margins = imagedlg::MarginsFromSize(m_Margins, m_nNewWidth, m_nNewHeight, W, H, m_bCentreH, m_bCentreV);
        WriteControls();
        Preview();
        return TRUE;
    }
    if (code == BN_CLICKED && (id == kCentreH || id == kCentreV)) {
        ReadControls();
        EnableMargins();
        // With both options off the present margins stand and simply become editable, so there is
        // nothing to compute or preview.
        if (!m_bCentreH && !m_bCentreV)
            return TRUE;
        m_Margins = imagedlg::MarginsFromSize(m_Margins, m_nNewWidth, m_nNewHeight, W, H, m_bCentreH, m_bCentreV);
        WriteControls();
        Preview();
        return TRUE;
    }
    if (code == EN_CHANGE && (id == kTop || id == kBottom || id == kLeft || id == kRight)) {
        ReadControls();
        // The numbers follow the order of the values array and of MarginTyped: top, bottom, left,
        // right.
        const int side = id == kTop ? 0 : id == kBottom ? 1 : id == kLeft ? 2 : 3;
        const int values[4] = {m_Margins.top, m_Margins.bottom, m_Margins.left, m_Margins.right};
        m_Margins = imagedlg::MarginTyped(m_Margins, side, values[side], m_nNewWidth, m_nNewHeight, W, H);
        // Shows the opposite margin, which MarginTyped has just adjusted, next to the typed one.
        WriteControls();
        Preview();
        return TRUE;
    }
    return CImageDlg::OnCommand(wParam, lParam);
}
