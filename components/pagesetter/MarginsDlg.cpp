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

namespace {

constexpr float kInchPerCm = 0.3937f;
// How far a label grid may run past the usable page, in the dialog's unit.
constexpr float kTolerance = 0.7f;

constexpr const char* kInvalidPicture =
    "The values specified are incorrect!\rThis may result in incorrect printing of the document.\rPlease change the "
    "values, or page size and orientation.";

float Hundredths(float value) { return std::round(value * 100.0f) / 100.0f; }

// Whether the user's locale measures in metric units; the C locale, which
// says metric for every program, keeps inches.
bool LocaleIsMetric()
{
    const char* name = nullptr;
    for (const char* variable : {"LC_ALL", "LC_MEASUREMENT", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            name = value;
            break;
        }
    }
    if (!name || !std::strcmp(name, "C") || !std::strcmp(name, "POSIX") || !std::strncmp(name, "C.", 2))
        return false;
    locale_t locale = ::newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (!locale)
        return false;
    // glibc: 1 metric, 2 US.
    const bool metric = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, locale)[0] == 1;
    ::freelocale(locale);
    return metric;
}

std::string FloatText(float value)
{
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 6);
    return std::string(digits, result.ptr);
}

// A number with either decimal sign; false for anything else.
bool ParseFloat(std::string text, float& value)
{
    std::replace(text.begin(), text.end(), ',', '.');
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end && *p == ' ')
        ++p;
    while (end > p && end[-1] == ' ')
        --end;
    if (p < end && *p == '+')
        ++p;
    float parsed = 0;
    auto result = std::from_chars(p, end, parsed, std::chars_format::general);
    if (p == end || result.ec != std::errc() || result.ptr != end || !std::isfinite(parsed))
        return false;
    value = parsed;
    return true;
}

void ExchangeFloat(CDataExchange* exchange, UINT id, float& value, bool zeroWhenUnread)
{
    std::string text = FloatText(value);
    DDX_Text(exchange, id, text);
    if (exchange->m_bSaveAndValidate && !ParseFloat(text, value) && zeroWhenUnread)
        value = 0;
}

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
    m_fExpand = env.m_fMinItemHeight;
    m_fSpacing = env.m_fItemSpacing;
    m_bColorsAsBlack = env.m_bColorsAsBlack;
    m_bWhiteBackground = env.m_bWhiteFormBackground;
    m_bTextBackground = env.m_bPrintTextBackground;
    m_Name = env.GetEnvironmentName();
    m_bMetric = LocaleIsMetric();
    if (m_bMetric) {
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
    CBCGPDialog::OnInitDialog();
    if (m_nLayoutType < 0 || m_nLayoutType > 2)
        _brassert_("FALSE", __FILE__, __LINE__);
    if (CWnd* parent = GetParent())
        uCenterWindowInWindow(this, parent);
    m_StockList.ResetContent();
    std::size_t count = 0;
    const CLabelStock* stock = LabelStockTable(count);
    for (std::size_t i = 0; i < count; ++i)
        m_StockList.AddString(stock[i].name);
    Show(kStockId, false);
    Show(338, false);
    if (m_pi && m_pi->GetTerPrint()) {
        Enable(kLabelsId, false);
        Enable(kColumnsId, false);
        Enable(kNameId, false);
        Enable(kAllowMultipleId, false);
        Show(kColorsAsBlackId, false);
        Show(kWhiteBackgroundId, false);
        Show(kTextBackgroundId, false);
    }
    m_StockList.SetCurSel(-1);
    OnMultipleItems();
    OnLayoutType();
    return TRUE;
}

void CMarginsDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Control(exchange, kStockId, m_StockList);
    // The margins read as strtod reads them: what is no number is 0.
    ExchangeFloat(exchange, kBottomId, m_fBottom, true);
    ExchangeFloat(exchange, kLeftId, m_fLeft, true);
    ExchangeFloat(exchange, kRightId, m_fRight, true);
    ExchangeFloat(exchange, kTopId, m_fTop, true);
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
    DDX_Radio(exchange, kNormalId, m_nLayoutType);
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
    case kStockId:
        if (code == CBN_SELCHANGE)
            OnSelectStock();
        return TRUE;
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
    for (UINT id : {310u, 311u, 316u, 317u, 320u, 321u, 325u, 326u, 327u, 328u, 329u, 337u, 338u})
        Show(id, labels);
    for (UINT id : {322u, 323u, 324u})
        Show(id, labels || columns);
    Show(339, columns);
    Show(kGutterId, columns);
    for (UINT id = 330; id <= 336; ++id)
        Show(id, m_nLayoutType == 0);
    Show(kPictureId, true);
    CheckAndDraw();
}

void CMarginsDlg::OnSelectStock()
{
    UpdateData(TRUE);
    std::size_t count = 0;
    const CLabelStock* stock = LabelStockTable(count);
    const int selection = m_StockList.GetCurSel();
    if (selection < 0 || static_cast<std::size_t>(selection) >= count)
        return;
    const CLabelStock& row = stock[selection];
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
    if (!CheckAndDraw()) {
        MessageStop("Selected Avery Standard will be incorrectly displayed on this page. Please, select other page "
                    "size or orientation.");
        m_StockList.SetFocus();
    }
}

void CMarginsDlg::OnEditChange(UINT id)
{
    const bool wasValid = m_bValuesValid;
    if (!CheckAndDraw() && wasValid) {
        MessageStop("The value entered may result in incorrect printing of the document. Please change it.");
        if (CWnd* edit = GetDlgItem(id))
            edit->SetFocus();
    }
}

bool CMarginsDlg::CheckAndDraw()
{
    if (GetSafeHwnd())
        UpdateData(TRUE);
    const float unit = m_bMetric ? kInchPerCm : 1.0f;
    const float left = m_fLeft * unit, right = m_fRight * unit, top = m_fTop * unit, bottom = m_fBottom * unit;
    const float gutter = m_fGutter * unit, vPitch = m_fVPitch * unit, hPitch = m_fHPitch * unit;
    const float height = m_fHeight * unit, width = m_fWidth * unit;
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
    if (!invalid && columns)
        invalid = usableWidth <= gutter ||
                  (usableWidth - static_cast<float>(m_nAcross - 1) * gutter) / static_cast<float>(m_nAcross) <= 0;
    if (!invalid && labels)
        invalid = hPitch < width || vPitch < height ||
                  static_cast<float>(m_nAcross) * hPitch - (hPitch - width) > usableWidth + tolerance ||
                  static_cast<float>(m_nDown) * vPitch - (vPitch - height) > usableHeight + tolerance;
    m_bValuesValid = !invalid;
    ShowPictureText(invalid ? kInvalidPicture : "");
    return m_bValuesValid;
}

void CMarginsDlg::ShowPictureText(const std::string& text)
{
    m_PictureText = text;
    if (GetSafeHwnd()) {
        std::string shown = text;
        std::replace(shown.begin(), shown.end(), '\r', '\n');
        SetDlgItemText(kPictureId, shown);
    }
}

void CMarginsDlg::OnOK()
{
    CBCGPDialog::OnOK();
    if (!m_pi)
        return;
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
