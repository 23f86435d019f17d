/*
 * Runs the page layout dialog: it takes a printer environment's margins, columns or label grid,
 * lets the user edit them and draws a small preview of the sheet. The constructor copies the
 * environment into members, in centimetres where the locale is metric, and OnOK converts them back
 * to inches and stores them, so until then the environment is unchanged. Edits, layout switches
 * and label choices all end in CheckAndDraw, which reads the controls, judges the values and sets
 * the preview's text. An empty text lets CLayoutPicture paint the layout from the dialog's
 * members; any other text is painted instead.
 */
#include "components/pagesetter/MarginsDlg.h"

#include "components/pagesetter/LabelStock.h"
#include "components/pagesetter/PagesetterModule.h"
#include "components/pagesetter/PrntEnv.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "plaintools/HelpContext.h"
#include "widgetkit/dMessage.h"
#include "wintools/MfcHelpers.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Dialog values are multiplied by this to get inches and divided by it to be shown: 2.54 cm is 1
// inch.
constexpr float kInchPerCm = 0.3937f;
// How far a label grid may run past the usable page, in the dialog's unit.
constexpr float kTolerance = 0.7f;

// Each carriage return starts a new line in the preview; the single blanks at both ends give an
// empty line above and below.
constexpr const char* kTooSmallPicture = " \rThe sub-images are too small for displaying!\r ";
constexpr COLORREF kGrey = 0x808080;
constexpr COLORREF kLightGrey = 0xBFBFBF;
constexpr COLORREF kWhite = 0xFFFFFF;
// Where the bitmaps of the page's text would stand.
constexpr COLORREF kCell = 0xE0E0E0;

constexpr const char* kInvalidPicture =
    "The values specified are incorrect!\rThis may result in incorrect printing of the document.\rPlease change the "
    "values, or page size and orientation.";

// Brings converted lengths back to two decimals: 1 / 0.3937 is 2.540005 and becomes 2.54.
float Hundredths(float value) { return std::round(value * 100.0f) / 100.0f; }

// Whether the user's locale measures in metric units; the C locale, which
// says metric for every program, keeps inches.
bool LocaleIsMetric()
{
    // Follows the C library's order of precedence. A variable set to nothing counts as unset, so
    // the search goes on to the next.
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    // The last test catches forms such as "C.UTF-8".
    if (!name || !std::strcmp(name, "C") || !std::strcmp(name, "POSIX") || !std::strncmp(name, "C.", 2))
        return false;
    // A separate locale object leaves the program's own locale as it is. Creation fails when the
    // named locale is not installed, and the dialog then uses inches. The measurement byte belongs
    // to this object, so it is read before the object is freed.
    locale_t locale = ::newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return false;
    // glibc: 1 metric, 2 US.
    const bool metric = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale)[0] == 1;
    ::freelocale(locale);
    return metric;
}

// Six significant digits hide float noise, so 2.54f is shown as "2.54" and 1.0f as "1". The
// decimal sign is a point in every locale. to_chars writes no terminator, hence the length from
// result.ptr.
std::string FloatText(float value)
{
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    return std::string(digits, result.ptr);
}

// A number with either decimal sign; false for anything else.
bool ParseFloat(std::string text, float& value)
{
    // from_chars knows only the point. A number with both signs, such as "1.234,5", ends up with
    // two points and is refused, because parsing stops at the second.
    std::replace(text.begin(), text.end(), ',', '.');
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    // from_chars takes a minus sign but no plus.
    if (p < end && *p == '+')
        ++p;
    float parsed = 0;
    auto result = std::from_chars(p, end, parsed, std::chars_format::general);
    // Refuses an empty field, trailing characters ("2x"), numbers out of range, and the words for
    // infinity and NaN that from_chars accepts. The caller's value is left alone on failure, which
    // ExchangeFloat relies on.
    if (p == end || result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

// On loading, the value is written to the field; on saving, the field's text is parsed. If "abc"
// is typed, the value becomes 0 with zeroWhenUnread and otherwise keeps what it had. The field
// itself is not rewritten.
void ExchangeFloat(CDataExchange* exchange, UINT id, float& value, bool zeroWhenUnread)
{
    std::string text = FloatText(value);
    DDX_Text(exchange, id, text);
    if (exchange->m_bSaveAndValidate && !ParseFloat(text, value) && zeroWhenUnread)
        value = 0;
}

// Stricter than the float version: no blanks, no plus sign. An emptied, malformed or overflowing
// field keeps the last number, so clearing it to type a new one does no harm.
void ExchangeInt(CDataExchange* exchange, UINT id, int& value)
{
    std::string text = std::to_string(value);
    DDX_Text(exchange, id, text);
    if (exchange->m_bSaveAndValidate) {
        int parsed = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), parsed);
        if (result.ec == std::errc() && result.ptr == text.data() + text.size())
            value = parsed;
    }
}

}  // namespace

CMarginsDlg::CMarginsDlg(CPrinterEnvironment* environment, CWnd* parent)
    : CBCGPDialog(kTemplateId, parent), m_pi(environment)
{
    pagesetter::RegisterResources();
    QBX_ASSERT(m_pi);
    // Stands in when no environment is given: the dialog then shows default values and OnOK stores
    // nothing.
    CPrinterEnvironment defaults;
    const CPrinterEnvironment& env = m_pi ? *m_pi : defaults;
    m_fBottom = env.m_fBottomMargin;
    m_fLeft = env.m_fLeftMargin;
    m_fRight = env.m_fRightMargin;
    m_fTop = env.m_fTopMargin;
    m_fGutter = env.m_fGutter;
    m_fVPitch = env.m_fVPitch;
    m_fHPitch = env.m_fHPitch;
    m_fHeight = env.m_fLabelHeight;
    m_fWidth = env.m_fLabelWidth;
    m_nAcross = env.m_nNumberAcross;
    m_nDown = env.m_nNumberDown;
    m_nLayoutType = env.m_nLayoutType;
    m_bAllowMultiple = env.m_bAllowMultiple;
    m_bResistSplitting = env.m_bResistSplitting;
    // This pair is named differently on the two sides: m_fExpand holds the minimum item height,
    // here and in OnOK.
    m_fExpand = env.m_fMinItemHeight;
    m_fSpacing = env.m_fItemSpacing;
    m_bColorsAsBlack = env.m_bColorsAsBlack;
    m_bWhiteBackground = env.m_bWhiteFormBackground;
    m_bTextBackground = env.m_bPrintTextBackground;
    m_Name = env.GetEnvironmentName();
    m_bMetric = LocaleIsMetric();
    if (m_bMetric) {
        // Every length the dialog shows has to be in this list and also go through the inches
        // conversion in OnOK; missing one of them would scale it by 2.54 or its inverse. The page
        // size is not converted and stays in inches.
        for (float* length : {&m_fBottom, &m_fLeft, &m_fRight, &m_fTop, &m_fVPitch, &m_fHPitch, &m_fHeight,
                              &m_fWidth, &m_fGutter, &m_fExpand, &m_fSpacing})
            *length = Hundredths(*length / kInchPerCm);
    }
}

void CMarginsDlg::Show(UINT id, bool show) { pagesetter::ShowControl(*this, id, show); }

void CMarginsDlg::Enable(UINT id, bool enable) { pagesetter::EnableControl(*this, id, enable); }

BOOL CMarginsDlg::OnInitDialog()
{
    SetHelpContext(pagesetter::PrintingTipsHelpAddress().c_str());
    // The base class runs the first data exchange, which binds the list and spin members to their
    // controls and fills the fields. The calls on them below depend on that.
    CBCGPDialog::OnInitDialog();
    if (m_nLayoutType < 0 || m_nLayoutType > 2)
        _brassert_("FALSE", __FILE__, __LINE__);
    if (CWnd* parent = GetParent())
        uCenterWindowInWindow(this, parent);
    // Set before the picture is subclassed, because its OnPaint paints only a grey area while this
    // pointer is null.
    m_Picture.m_pDialog = this;
    SubclassDlgItem(kPictureId, &m_Picture);
    m_AcrossSpin.SetBuddy(GetDlgItem(kAcrossId));
    m_DownSpin.SetBuddy(GetDlgItem(kDownId));
    // The range limits the arrows only. A typed number may exceed 100, since CheckAndDraw tests
    // just the lower limit and whether the grid fits.
    m_AcrossSpin.SetRange32(1, 100);
    m_DownSpin.SetRange32(1, 100);
    m_AcrossSpin.SetPos32(m_nAcross);
    m_DownSpin.SetPos32(m_nDown);
    m_StockList.ResetContent();
    std::size_t count = 0;
    const CLabelStock* stock = LabelStockTable(count);
    // The rows must stay in table order, because OnSelectStock uses the position in the list as
    // the index into the table.
    for (std::size_t i = 0; i < count; ++i)
        m_StockList.AddString(stock[i].name);
    Show(kStockId, false);
    Show(338, false);
    // In this mode the label and column layouts, the name and multiple items cannot be chosen, and
    // the three colour options are hidden.
    if (m_pi && m_pi->GetTerPrint()) {
        Enable(kLabelsId, false);
        Enable(kColumnsId, false);
        Enable(kNameId, false);
        Enable(kAllowMultipleId, false);
        Show(kColorsAsBlackId, false);
        Show(kWhiteBackgroundId, false);
        Show(kTextBackgroundId, false);
    }
    // No sheet is preselected, as the loaded values need not belong to one.
    m_StockList.SetCurSel(-1);
    // Both handlers are run by hand so that enabled and visible controls match the loaded values.
    // They read the controls back first, so this has to follow the filling above.
    OnMultipleItems();
    OnLayoutType();
    return TRUE;
}

void CMarginsDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Control(exchange, kStockId, m_StockList);
    DDX_Control(exchange, kAcrossSpinId, m_AcrossSpin);
    DDX_Control(exchange, kDownSpinId, m_DownSpin);
    // The margins read as strtod reads them: what is no number is 0.
    ExchangeFloat(exchange, kBottomId, m_fBottom, true);
    ExchangeFloat(exchange, kLeftId, m_fLeft, true);
    ExchangeFloat(exchange, kRightId, m_fRight, true);
    ExchangeFloat(exchange, kTopId, m_fTop, true);
    // From here on an unreadable length keeps its previous value instead of becoming 0.
    ExchangeFloat(exchange, kGutterId, m_fGutter, false);
    ExchangeFloat(exchange, kVPitchId, m_fVPitch, false);
    ExchangeFloat(exchange, kHPitchId, m_fHPitch, false);
    ExchangeFloat(exchange, kHeightId, m_fHeight, false);
    ExchangeFloat(exchange, kWidthId, m_fWidth, false);
    ExchangeFloat(exchange, kExpandId, m_fExpand, false);
    ExchangeFloat(exchange, kSpacingId, m_fSpacing, false);
    ExchangeInt(exchange, kAcrossId, m_nAcross);
    ExchangeInt(exchange, kDownId, m_nDown);
    DDX_Check(exchange, kAllowMultipleId, m_bAllowMultiple);
    DDX_Check(exchange, kResistSplittingId, m_bResistSplitting);
    DDX_Check(exchange, kColorsAsBlackId, m_bColorsAsBlack);
    DDX_Check(exchange, kWhiteBackgroundId, m_bWhiteBackground);
    DDX_Check(exchange, kTextBackgroundId, m_bTextBackground);
    DDX_Text(exchange, kNameId, m_Name);
    // The value is the index of the chosen button in its group: 0 normal, 1 labels, 2 columns. The
    // buttons have to keep that order.
    DDX_Radio(exchange, kNormalId, m_nLayoutType);
    // CheckAndDraw and OnPaint divide by this count, so it is raised to 1 at once, and the field
    // is changed with it so that the next read agrees. The count down is never a divisor;
    // CheckAndDraw reports it when it is below 1.
    if (exchange->m_bSaveAndValidate && m_nAcross < 1) {
        m_nAcross = 1;
        SetDlgItemText(kAcrossId, "1");
    }
}

BOOL CMarginsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    switch (id) {
    case kAllowMultipleId: OnMultipleItems(); return TRUE;
    case kNormalId:
    case kLabelsId:
    case kColumnsId: OnLayoutType(); return TRUE;
    // Other notifications from the list, such as opening it, are consumed without effect.
    case kStockId:
        if (code == CBN_SELCHANGE)
            OnSelectStock();
        return TRUE;
    // These are the fields CheckAndDraw judges. The item height and spacing fields are not among
    // them and go to the base class with everything else.
    case kBottomId:
    case kLeftId:
    case kRightId:
    case kTopId:
    case kGutterId:
    case kVPitchId:
    case kHPitchId:
    case kHeightId:
    case kWidthId:
    case kAcrossId:
    case kDownId:
        if (code == EN_CHANGE)
            OnEditChange(id);
        return TRUE;
    case kHelpId: ShowHelp(pagesetter::PrintingTipsHelpAddress().c_str()); return TRUE;
    default: return CBCGPDialog::OnCommand(wParam, lParam);
    }
}

void CMarginsDlg::OnMultipleItems()
{
    // Reads the new state of the check box before it is used.
    UpdateData(TRUE);
    for (UINT id = 333; id <= 336; ++id)
        Enable(id, m_bAllowMultiple != 0);
    Enable(kResistSplittingId, m_bAllowMultiple != 0);
    CheckAndDraw();
}

void CMarginsDlg::OnLayoutType()
{
    UpdateData(TRUE);
    const bool labels = m_nLayoutType == 1, columns = m_nLayoutType == 2;
    // Three groups of controls take turns here: those for labels alone, those labels and columns
    // share, and further down those for columns alone and for the normal page.
    for (UINT id : {310u, 311u, 316u, 317u, 320u, 321u, 325u, 326u, 327u, 328u, 329u, 337u, 338u})
        Show(id, labels);
    for (UINT id : {322u, 323u, 324u})
        Show(id, labels || columns);
    Show(339, columns);
    Show(kGutterId, columns);
    for (UINT id = 330; id <= 336; ++id)
        Show(id, m_nLayoutType == 0);
    Show(kPictureId, true);
    // Each layout has its own rules, so the same numbers can turn valid or invalid with the
    // switch.
    CheckAndDraw();
}

void CMarginsDlg::OnSelectStock()
{
    // Reads all fields first, so that a name or gutter just typed is not overwritten with an old
    // value by the UpdateData(FALSE) below.
    UpdateData(TRUE);
    std::size_t count = 0;
    const CLabelStock* stock = LabelStockTable(count);
    const int selection = m_StockList.GetCurSel();
    // Without a selection the index is negative.
    if (selection < 0 || static_cast<std::size_t>(selection) >= count)
        return;
    const CLabelStock& row = stock[selection];
    // The table is in inches and the members in the dialog's unit, so 0.5 is stored as 1.27 when
    // metric.
    auto shown = [this](float inches) { return m_bMetric ? Hundredths(inches / kInchPerCm) : inches; };
    m_fTop = m_fBottom = shown(row.topBottom);
    m_fLeft = m_fRight = shown(row.leftRight);
    m_fVPitch = shown(row.vPitch);
    m_fHPitch = shown(row.hPitch);
    m_fHeight = shown(row.height);
    m_fWidth = shown(row.width);
    m_nAcross = row.across;
    m_nDown = row.down;
    UpdateData(FALSE);
    m_StockList.SetCurSel(selection);
    // Unlike OnEditChange, this warns on each unsuitable choice, even if the values were already
    // invalid. The sheet's values stay in the fields.
    if (!CheckAndDraw()) {
        MessageStop("Selected Avery Standard will be incorrectly displayed on this page. Please, select other page "
                    "size or orientation.");
        m_StockList.SetFocus();
    }
}

void CMarginsDlg::OnEditChange(UINT id)
{
    // Remembered first because CheckAndDraw overwrites it. The message appears only when valid
    // values turn invalid, so further typing in a bad field does not bring it up again.
    const bool wasValid = m_bValuesValid;
    if (!CheckAndDraw() && wasValid) {
        MessageStop("The value entered may result in incorrect printing of the document. Please change it.");
        if (CWnd* edit = GetDlgItem(id))
            edit->SetFocus();
    }
}

bool CMarginsDlg::CheckAndDraw()
{
    // Without a window there are no controls to read, and the members are judged as they stand.
    if (GetSafeHwnd())
        UpdateData(TRUE);
    // From here all lengths are in inches, like the page size.
    const float unit = m_bMetric ? kInchPerCm : 1.0f;
    const float left = m_fLeft * unit, right = m_fRight * unit, top = m_fTop * unit, bottom = m_fBottom * unit;
    const float gutter = m_fGutter * unit, vPitch = m_fVPitch * unit, hPitch = m_fHPitch * unit;
    const float height = m_fHeight * unit, width = m_fWidth * unit;
    // 0.7 is meant in the unit shown, so a metric dialog allows only about 0.28 inches.
    const float tolerance = kTolerance * unit;
    const bool labels = m_nLayoutType == 1, columns = m_nLayoutType == 2;
    const float usableWidth = m_fPageWidth - left - right, usableHeight = m_fPageHeight - top - bottom;
    bool invalid = left < 0 || right < 0 || top < 0 || bottom < 0;
    if (labels)
        invalid = invalid || vPitch < 0 || hPitch < 0 || height < 0 || width < 0 || m_nDown < 1;
    if (columns)
        invalid = invalid || gutter < 0;
    if (labels || columns)
        invalid = invalid || m_nAcross < 1;
    invalid = invalid || usableWidth < 0 || usableHeight < 0;
    // Columns share what the gutters leave: 7.5 inches with three columns and gutters of 0.25 give
    // (7.5 - 0.5) / 3 = 2.33 each. The count is known to be at least 1 here, as a lower one has
    // already set invalid.
    if (!invalid && columns)
        invalid = usableWidth <= gutter ||
                  (usableWidth - static_cast<float>(m_nAcross - 1) * gutter) / static_cast<float>(m_nAcross) <= 0;
    // Labels must not overlap, and the grid has to fit within the tolerance. The gap after the
    // last label is not counted: three at a pitch of 2.75 and a width of 2.625 need 8.25 - 0.125 =
    // 8.125 inches.
    if (!invalid && labels)
        invalid = hPitch < width || vPitch < height ||
                  static_cast<float>(m_nAcross) * hPitch - (hPitch - width) > usableWidth + tolerance ||
                  static_cast<float>(m_nDown) * vPitch - (vPitch - height) > usableHeight + tolerance;
    m_bValuesValid = !invalid;
    std::string text = invalid ? kInvalidPicture : "";
    if (!invalid && GetSafeHwnd()) {
        // Cells too small to be told apart are said instead of drawn.
        RECT client{0, 0, 0, 0};
        if (m_Picture.GetSafeHwnd())
            m_Picture.GetClientRect(&client);
        // Ten pixels stay free on each side. The smaller ratio fits the whole page: 220 by 320
        // pixels and a page of 8.5 by 11 give min(23.5, 27.3) = 23.5 pixels an inch, and a label
        // 0.2 inches high, at 4.7 pixels, is too small.
        const float scale = std::min((client.right - 20) / m_fPageWidth, (client.bottom - 20) / m_fPageHeight);
        const bool tooSmall =
            (labels && std::min({width, height, hPitch, vPitch}) * scale < 5) ||
            (columns &&
             (usableWidth - static_cast<float>(m_nAcross - 1) * gutter) / static_cast<float>(m_nAcross) * scale < 4);
        // Only the picture is replaced; the values stay valid. An empty client area, as when the
        // picture has no window yet, is not reported as too small.
        if (client.right > 0 && tooSmall)
            text = kTooSmallPicture;
    }
    ShowPictureText(text);
    return m_bValuesValid;
}

void CMarginsDlg::ShowPictureText(const std::string& text)
{
    // Kept even without a window, so the first painting finds it.
    m_PictureText = text;
    if (m_Picture.GetSafeHwnd()) {
        m_Picture.Invalidate(TRUE);
        // Paints at once, so the preview is already up to date when a caller opens its message
        // box.
        m_Picture.UpdateWindow();
    }
}

void CLayoutPicture::OnPaint()
{
    // Constructed before any early return, since it also marks the area as painted; otherwise
    // paint messages would keep coming.
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, kGrey);
    if (!m_pDialog)
        return;
    const CMarginsDlg& d = *m_pDialog;
    if (!d.m_PictureText.empty()) {
        // One line a carriage return, the block centred both ways.
        std::vector<std::string> lines;
        // Each return ends a line and the rest is the last one, so kTooSmallPicture gives three
        // lines.
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = d.m_PictureText.find('\r', start);
            lines.push_back(d.m_PictureText.substr(start, end == std::string::npos ? end : end - start));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        dc.SetTextColor(kWhite);
        dc.SetBkColor(kGrey);
        RECT measure{0, 0, client.right, 0};
        // Only measures: the two letters reach above and below the line and give its full height.
        dc.DrawText("Xg", -1, &measure, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        const int lineHeight = std::max<int>(1, measure.bottom - measure.top);
        // Three lines of 16 pixels in a height of 200 start at (200 - 48) / 2 = 76.
        const int top = (client.bottom - static_cast<int>(lines.size()) * lineHeight) / 2;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            RECT line{0, top + static_cast<int>(i) * lineHeight, client.right,
                      top + static_cast<int>(i + 1) * lineHeight};
            dc.DrawText(lines[i].c_str(), -1, &line, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
        return;
    }
    const float unit = d.m_bMetric ? kInchPerCm : 1.0f;
    const float scale = std::min((client.right - 20) / d.m_fPageWidth, (client.bottom - 20) / d.m_fPageHeight);
    // Stops when the picture is 20 pixels or less in either direction; written this way it also
    // stops on NaN.
    if (!(scale > 0))
        return;
    auto px = [scale](float inches) { return static_cast<int>(inches * scale); };
    const int sheetWidth = px(d.m_fPageWidth), sheetHeight = px(d.m_fPageHeight);
    const RECT sheet{(client.right - sheetWidth) / 2, (client.bottom - sheetHeight) / 2,
                     (client.right + sheetWidth) / 2, (client.bottom + sheetHeight) / 2};
    dc.FillSolidRect(sheet, kLightGrey);
    // Draws the border as four strips one pixel wide inside the rectangle, so a framed cell is no
    // larger than its fill.
    auto frame = [&dc](const RECT& r, COLORREF color) {
        dc.FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, color);
        dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
        dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, color);
        dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, color);
    };
    frame(sheet, kGrey);
    const int left = sheet.left + px(d.m_fLeft * unit), top = sheet.top + px(d.m_fTop * unit);
    const RECT area{left, top, sheet.right - px(d.m_fRight * unit), sheet.bottom - px(d.m_fBottom * unit)};
    if (d.m_nLayoutType == 0) {
        dc.FillSolidRect(area, kCell);
        frame(area, kWhite);
        return;
    }
    if (d.m_nLayoutType == 1) {
        for (int row = 0; row < d.m_nDown; ++row) {
            for (int column = 0; column < d.m_nAcross; ++column) {
                // Each position is computed from the index rather than by adding whole pixels, so
                // cut-off fractions do not add up: at 29.375 pixels a pitch, column 8 starts at
                // 235, not 8 * 29 = 232.
                const int x = left + px(static_cast<float>(column) * d.m_fHPitch * unit);
                const int y = top + px(static_cast<float>(row) * d.m_fVPitch * unit);
                const RECT cell{x, y, x + px(d.m_fWidth * unit), y + px(d.m_fHeight * unit)};
                dc.FillSolidRect(cell, kCell);
                frame(cell, kWhite);
            }
        }
        return;
    }
    const float gutter = d.m_fGutter * unit;
    // Turns the area's pixels back into inches and then divides as CheckAndDraw does.
    const float width =
        (static_cast<float>(area.right - area.left) / scale - static_cast<float>(d.m_nAcross - 1) * gutter) /
        static_cast<float>(d.m_nAcross);
    for (int column = 0; column < d.m_nAcross; ++column) {
        const int x = left + px(static_cast<float>(column) * (width + gutter));
        const RECT cell{x, area.top, x + px(width), area.bottom};
        dc.FillSolidRect(cell, kCell);
        frame(cell, kWhite);
    }
}

void CMarginsDlg::OnOK()
{
    // The base class reads the controls into the members a last time, so the copying below has to
    // come after it. m_bValuesValid is not consulted: the messages only warn, and the values are
    // stored as entered.
    CBCGPDialog::OnOK();
    if (!m_pi)
        return;
    // Undoes the conversion made in the constructor: 1.27 cm gives 0.499999 and is stored as 0.5.
    // Negative lengths are stored as 0.
    auto inches = [this](float shown) {
        const float value = m_bMetric ? Hundredths(shown * kInchPerCm) : shown;
        return value < 0 ? 0.0f : value;
    };
    CPrinterEnvironment& env = *m_pi;
    env.m_fBottomMargin = inches(m_fBottom);
    env.m_fLeftMargin = inches(m_fLeft);
    env.m_fRightMargin = inches(m_fRight);
    env.m_fTopMargin = inches(m_fTop);
    env.m_fGutter = inches(m_fGutter);
    env.m_fVPitch = inches(m_fVPitch);
    env.m_fHPitch = inches(m_fHPitch);
    env.m_fLabelHeight = inches(m_fHeight);
    env.m_fLabelWidth = inches(m_fWidth);
    env.m_nNumberAcross = m_nAcross;
    env.m_nNumberDown = m_nDown;
    // Clamped before the cast, because -1, the value for no chosen button, would become 65535 as
    // an unsigned short.
    env.m_nLayoutType = static_cast<unsigned short>(std::clamp(m_nLayoutType, 0, 2));
    env.m_bAllowMultiple = m_bAllowMultiple;
    env.m_bResistSplitting = m_bResistSplitting;
    env.m_fMinItemHeight = inches(m_fExpand);
    env.m_fItemSpacing = inches(m_fSpacing);
    env.SetEnvironmentName(m_Name.c_str());
    env.m_bColorsAsBlack = m_bColorsAsBlack;
    env.m_bWhiteFormBackground = m_bWhiteBackground;
    env.m_bPrintTextBackground = m_bTextBackground;
}
