#include "itempanes/calendar/CalendarPropertyBar.h"

#include "itempanes/calendar/BCGCalendarDoc.h"
#include "itempanes/calendar/CalendarFrame.h"
#include "itempanes/calendar/CalendarWnd.h"
#include "corestore/managers/CalendarOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/plannerui/plannerctrl.h"
#include "platform/ui/bcgpdraw.h"
#include "platform/ui/comboex.h"
#include "platform/wintypes/sysmetrics.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace {

constexpr UINT kListId = 1;

constexpr CColorListProp::ColorList kColors = {
    0xFF000000, 0x00D5FFFF, 0x00FFFFFF, 0x00BCECD5, 0x00E6D8CF, 0x00D6CBE3, 0x00D1D6C1,
    0x00AED0FA, 0x00C9C8EF, 0x00CBD8D0, 0x00ECECA8, 0x00ECD5DD, 0x00E6E6E6,
};

const char* const kViewNames[] = {"Day", "Work Week", "Week", "Month"};
const char* const kTimeScales[] = {"60", "30", "20", "15", "10", "6", "5"};
const char* const kImageChoices[] = {"Default", "Custom"};
const char* const kToolTipChoices[] = {"No", "Default", "Custom"};

std::vector<std::string>& DayNameTable()
{
    static std::vector<std::string> table;
    return table;
}

std::vector<std::string>& TimeTable()
{
    static std::vector<std::string> table;
    return table;
}

void BuildTables()
{
    std::vector<std::string>& days = DayNameTable();
    days.assign(1, "System default");
    // 1 January 2023 was a Sunday.
    for (int day = 0; day < 7; ++day)
        days.push_back(FormatPlannerDate(COleDateTime(2023, 1, 1 + day, 0, 0, 0), "dddd"));
    std::vector<std::string>& times = TimeTable();
    times.clear();
    const COleDateTime now = COleDateTime::GetCurrentTime();
    for (int i = 0; i < 48; ++i)
        times.push_back(GetFormattedTimeString(
            COleDateTime(now.GetYear(), now.GetMonth(), now.GetDay(), i / 2, i % 2 ? 30 : 0, 0), true));
}

// The position of the text among the choices, -1 when it is none of them.
template <typename Texts>
int IndexOf(const Texts& texts, const std::string& text)
{
    int index = 0;
    for (const auto& entry : texts) {
        if (text == entry)
            return index;
        ++index;
    }
    return -1;
}

std::string TextOf(const _variant_t& value)
{
    try {
        return static_cast<std::string>(value);
    } catch (const _com_error&) {
        return std::string();
    }
}

bool BoolOf(const _variant_t& value)
{
    return value.vt == VT_BOOL ? value.boolVal != 0 : false;
}

std::string DayNameOf(int firstDay)
{
    const std::vector<std::string>& days = CCalendarPropertyBar::DayNames();
    const int index = firstDay + 1;
    return index >= 0 && index < static_cast<int>(days.size()) ? days[static_cast<std::size_t>(index)] : days[0];
}

std::string TimeTextOf(double hours)
{
    return CCalendarPropertyBar::TimeTexts()[static_cast<std::size_t>(CCalendarPropertyBar::TimeIndexOf(hours))];
}

// The item takes only the texts given.
template <typename Texts>
CBCGPProp* WithChoices(CBCGPProp* prop, const Texts& options)
{
    for (const auto& option : options)
        prop->AddOption(std::string(option).c_str());
    prop->AllowEdit(FALSE);
    return prop;
}

template <typename Texts>
CBCGPProp* Choice(const char* name, const std::string& value, const Texts& options, const char* description,
                  CCalendarPropertyBar::EProperty id)
{
    return WithChoices(new CBCGPProp(name, _variant_t(value), description, id), options);
}

// A working hour: choosing an entry counts even when its text is the one
// shown, so a part hour (8.15 shown as 8:30) can be set to the half hour.
class CWorkHourProp : public CBCGPProp {
public:
    using CBCGPProp::CBCGPProp;
    void OnSelectCombo() override
    {
        std::string chosen;
        if (m_pWndCombo && m_pWndList && m_pWndCombo->GetLBText(m_pWndCombo->GetCurSel(), chosen) != CB_ERR &&
            chosen == FormatProperty()) {
            m_pWndList->OnPropertyChanged(this);
            return;
        }
        CBCGPProp::OnSelectCombo();
    }
};

CBCGPProp* WorkHour(const char* name, double hours, const char* description, CCalendarPropertyBar::EProperty id)
{
    return WithChoices(new CWorkHourProp(name, _variant_t(TimeTextOf(hours)), description, id),
                       CCalendarPropertyBar::TimeTexts());
}

CBCGPProp* Switch(const char* name, int value, const char* description, CCalendarPropertyBar::EProperty id)
{
    auto* prop = new CBCGPProp(name, _variant_t(value != 0), description, id);
    prop->AllowEdit(FALSE);
    return prop;
}

std::string ToolTipText(int value) { return kToolTipChoices[value == 0 ? 0 : value == 1 ? 1 : 2]; }

// Draws the text in the regular font, 5 pixels in from each side,
// vertically centred on one line.
void DrawDefaultText(CDC& dc, CRect rect)
{
    HGDIOBJ old = dc.SelectObject(globalData.fontRegular());
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    rect.DeflateRect(5, 0);
    dc.DrawText("Default", 7, &rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SetBkMode(oldMode);
    dc.SelectObject(old);
}

}  // namespace

// ---- The colour item --------------------------------------------------------------------------

CColorListProp::CColorListProp(const std::string& name, LONG color, const char* description, DWORD_PTR data)
    : CBCGPProp(name, _variant_t(static_cast<long>(color)), description, data), m_Colors(kColors)
{
    for (const COLORREF entry : m_Colors) {
        char number[24];
        std::snprintf(number, sizeof number, "%ld", static_cast<long>(static_cast<LONG>(entry)));
        AddOption(number);
    }
    AllowEdit(FALSE);
}

CColorListProp::~CColorListProp() = default;

LONG CColorListProp::GetColor() const
{
    try {
        return static_cast<LONG>(static_cast<long>(m_varValue));
    } catch (const _com_error&) {
        return 0;
    }
}

void CColorListProp::OnDrawValue(CDC* dc, CRect rect)
{
    const LONG color = GetColor();
    if (color == kDefaultColor) {
        const COLORREF oldText = dc->SetTextColor(GetItemTextColor());
        DrawDefaultText(*dc, rect);
        dc->SetTextColor(oldText);
    } else {
        if (HasButton() && !m_rectButton.IsRectEmpty())
            rect.right = std::min(rect.right, static_cast<LONG>(m_rectButton.left));
        rect.DeflateRect(2, 2);
        dc->FillSolidRect(rect, static_cast<COLORREF>(color));
        ::Draw3dRect(dc->GetSafeHdc(), rect, globalData.clrBtnShadow(), globalData.clrBtnShadow());
    }
    m_bValueIsTrancated = FALSE;
}

BOOL CColorListProp::OnUpdateValue()
{
    if (!m_pWndInPlace)
        return FALSE;
    QBX_ASSERT(::IsWindow(m_pWndInPlace->GetSafeHwnd()) && "::IsWindow (m_pWndInPlace->GetSafeHwnd ())");
    const std::string text = m_pWndInPlace->GetWindowText();
    long number = 0;
    if (std::sscanf(text.c_str(), "%ld", &number) != 1)
        number = 0;
    const LONG color = static_cast<LONG>(number);
    if (color != GetColor() && color != 0) {
        m_varValue = _variant_t(static_cast<long>(color));
        if (m_pWndList)
            m_pWndList->OnPropertyChanged(this);
        Redraw();
    }
    return TRUE;
}

CWnd* CColorListProp::CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat)
{
    return CreateHiddenInPlaceEdit(rectEdit, defaultFormat);
}

CComboBox* CColorListProp::CreateCombo(CWnd* parent, CRect rect)
{
    return CreateOwnerDrawnCombo(new CColorPropComboBox(m_Colors), parent, rect, CBS_NOINTEGRALHEIGHT);
}

// ---- Its drop-down list -----------------------------------------------------------------------

void CColorPropComboBox::OnDrawItem(LPDRAWITEMSTRUCT drawItem)
{
    if (!drawItem || !drawItem->hDC)
        return;
    const int index = static_cast<int>(drawItem->itemID);
    if (index >= static_cast<int>(m_pColors->size()))
        throw std::invalid_argument("colour entry beyond the list");
    CDC dc;
    dc.Attach(drawItem->hDC);
    const CRect rect = drawItem->rcItem;
    dc.FillSolidRect(rect, index <= 0 ? globalData.clrWindow() : (*m_pColors)[static_cast<std::size_t>(index)]);
    if (index >= 0) {
        if (index == 0) {
            const COLORREF oldText = dc.SetTextColor(globalData.clrWindowText());
            DrawDefaultText(dc, rect);
            dc.SetTextColor(oldText);
        }
        if (drawItem->itemState & ODS_FOCUS)
            ::DrawFocusRect(dc.GetSafeHdc(), &drawItem->rcItem);
    }
    dc.Detach();
}

void CColorPropComboBox::OnMeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    if (!measureItem)
        return;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = dc.SelectObject(globalData.fontRegular());
    const CSize text = dc.GetTextExtent("Default");
    dc.SelectObject(old);
    measureItem->itemWidth = static_cast<UINT>(text.cx + 10);
    measureItem->itemHeight = static_cast<UINT>(text.cy + 4);
}

// ---- The bar ----------------------------------------------------------------------------------

CCalendarPropertyBar::CCalendarPropertyBar() = default;

CCalendarPropertyBar::~CCalendarPropertyBar() = default;

const std::vector<std::string>& CCalendarPropertyBar::DayNames()
{
    if (DayNameTable().empty())
        BuildTables();
    return DayNameTable();
}

const std::vector<std::string>& CCalendarPropertyBar::TimeTexts()
{
    if (TimeTable().empty())
        BuildTables();
    return TimeTable();
}

int CCalendarPropertyBar::TimeIndexOf(double hours)
{
    const int whole = static_cast<int>(hours);
    const int minutes = static_cast<int>((hours - whole) * 100);
    return std::clamp(whole * 2 + (minutes > 0 ? 1 : 0), 0, 47);
}

double CCalendarPropertyBar::HoursOfTimeIndex(int index) { return index / 2 + (index % 2 ? 0.3 : 0.0); }

CBCGPProp* CCalendarPropertyBar::FindProperty(EProperty id) const
{
    return m_wndPropList.FindItemByData(static_cast<DWORD_PTR>(id));
}

int CCalendarPropertyBar::OnCreate(LPCREATESTRUCT create)
{
    if (CBCGPDockingControlBar::OnCreate(create) == -1)
        return -1;
    if (!m_wndPropList.Create(WS_VISIBLE | WS_CHILD, CRect(0, 0, 0, 0), this, kListId))
        return -1;
    m_wndPropList.EnableHeaderCtrl(FALSE, "Property", "Value");
    m_wndPropList.EnableDescriptionArea();
    m_wndPropList.SetVSDotNetLook();
    BuildTables();
    CCalendarOptions defaults;
    defaults.SetDefaults();
    const CCalendarOptions* pOptions = GetCalendarOptions();
    AddProperties(pOptions ? *pOptions : defaults);
    return 0;
}

void CCalendarPropertyBar::AddProperties(const CCalendarOptions& options)
{
    m_wndPropList.AddProperty(Choice("View", kViewNames[std::clamp(options.GetPlannerType(), 0, 3)], kViewNames,
                                     "Modify type", ePlannerType));
    m_wndPropList.AddProperty(new CColorListProp("Background color", static_cast<LONG>(options.GetBackColor()),
                                                 "Modify background color", eBackColor));
    m_wndPropList.AddProperty(Choice("Images", options.GetDefaultImages() ? "Default" : "Custom", kImageChoices,
                                     "Modify images", eImages));
    m_wndPropList.AddProperty(Choice("Clock icons", options.GetDefaultClockIcons() ? "Default" : "Custom",
                                     kImageChoices, "Modify clock icons", eClockIcons));
    m_wndPropList.AddProperty(Choice("Show ToolTips", ToolTipText(options.GetShowToolTip()), kToolTipChoices,
                                     "Enable or disable ToolTips", eShowToolTip));

    auto* workWeek = new CBCGPProp("Work week");
    workWeek->AddSubItem(Choice("First day of week", DayNameOf(options.GetFirstDayOfWeek()), DayNames(),
                                "Modify first day of week", eFirstDayOfWeek));
    auto* interval = new CBCGPProp("Working interval");
    interval->AddSubItem(WorkHour("Start time", options.GetWorkHourFirst(), "Start hour", eWorkStart));
    interval->AddSubItem(WorkHour("End time", options.GetWorkHourLast(), "End time", eWorkEnd));
    workWeek->AddSubItem(interval);
    m_wndPropList.AddProperty(workWeek);

    auto* dayView = new CBCGPProp("Day view");
    dayView->AddSubItem(Choice("Time scale", kTimeScales[std::clamp(options.GetDayTimeDelta(), 0, 6)], kTimeScales,
                               "Modify time scale", eTimeScale));
    m_wndPropList.AddProperty(dayView);

    auto* weekView = new CBCGPProp("Week view");
    weekView->AddSubItem(Switch("End time", options.GetWeekDrawTimeFinish(), "Show end time", eWeekTimeFinish));
    weekView->AddSubItem(
        Switch("Time as clocks", options.GetWeekDrawTimeIcons(), "Show time as clocks", eWeekTimeIcons));
    m_wndPropList.AddProperty(weekView);

    auto* monthView = new CBCGPProp("Month view");
    monthView->AddSubItem(Switch("End time", options.GetMonthDrawTimeFinish(), "Show end time", eMonthTimeFinish));
    monthView->AddSubItem(
        Switch("Time as clocks", options.GetMonthDrawTimeIcons(), "Show time as clocks", eMonthTimeIcons));
    monthView->AddSubItem(
        Switch("Compress weekend", options.GetCompressWeekend(), "Compress weekend days", eCompressWeekend));
    m_wndPropList.AddProperty(monthView);

    auto* calendar = new CBCGPProp("Calendar");
    calendar->AddSubItem(Switch("Week numbers", options.GetWeekNumbers(), "Show week numbers", eWeekNumbers));
    calendar->AddSubItem(Switch("Gradient fill", options.GetGradientFill(), "Enable gradient fill", eGradientFill));
    m_wndPropList.AddProperty(calendar);
}

void CCalendarPropertyBar::UpdatePropertiesFromOptions()
{
    const CCalendarOptions* pOptions = GetCalendarOptions();
    if (!pOptions || !m_wndPropList.GetSafeHwnd())
        return;
    const auto set = [this](EProperty id, const _variant_t& value) {
        if (CBCGPProp* prop = FindProperty(id))
            prop->SetValue(value);
    };
    set(ePlannerType, _variant_t(std::string(kViewNames[std::clamp(pOptions->GetPlannerType(), 0, 3)])));
    set(eBackColor, _variant_t(static_cast<long>(static_cast<LONG>(pOptions->GetBackColor()))));
    set(eImages, _variant_t(std::string(pOptions->GetDefaultImages() ? "Default" : "Custom")));
    set(eClockIcons, _variant_t(std::string(pOptions->GetDefaultClockIcons() ? "Default" : "Custom")));
    set(eShowToolTip, _variant_t(ToolTipText(pOptions->GetShowToolTip())));
    set(eTimeScale, _variant_t(std::string(kTimeScales[std::clamp(pOptions->GetDayTimeDelta(), 0, 6)])));
    set(eWeekTimeFinish, _variant_t(pOptions->GetWeekDrawTimeFinish() != 0));
    set(eWeekTimeIcons, _variant_t(pOptions->GetWeekDrawTimeIcons() != 0));
    set(eMonthTimeFinish, _variant_t(pOptions->GetMonthDrawTimeFinish() != 0));
    set(eMonthTimeIcons, _variant_t(pOptions->GetMonthDrawTimeIcons() != 0));
    set(eCompressWeekend, _variant_t(pOptions->GetCompressWeekend() != 0));
}

LRESULT CCalendarPropertyBar::OnPropertyChanged(CBCGPProp* prop)
{
    CCalendarOptions* pOptions = GetCalendarOptions();
    if (!prop || !pOptions)
        return 0;
    const std::string text = TextOf(prop->GetValue());
    switch (static_cast<int>(prop->GetData())) {
    case ePlannerType:
        if (const int index = IndexOf(kViewNames, text); index >= 0)
            pOptions->SetPlannerType(index);
        break;
    case eBackColor:
        if (auto* color = dynamic_cast<CColorListProp*>(prop))
            pOptions->SetBackColor(static_cast<unsigned>(color->GetColor()));
        break;
    case eImages:
        if (const bool chosen = text == "Default"; chosen != (pOptions->GetDefaultImages() != 0)) {
            pOptions->SetDefaultImages(chosen);
            pOptions->SetCustomImages(1);
        }
        break;
    case eClockIcons:
        if (const bool chosen = text == "Default"; chosen != (pOptions->GetDefaultClockIcons() != 0)) {
            pOptions->SetDefaultClockIcons(chosen);
            pOptions->SetCustomClockIcons(1);
        }
        break;
    case eShowToolTip:
        pOptions->SetShowToolTip(text == "No" ? 0 : text == "Default" ? 1 : 2);
        break;
    case eFirstDayOfWeek:
        if (const int index = IndexOf(DayNames(), text); index >= 0) {
            pOptions->SetFirstDayOfWeek(index - 1);
            if (index == 1)
                pOptions->SetCompressWeekend(0);
        }
        break;
    case eTimeScale:
        if (const int index = IndexOf(kTimeScales, text); index >= 0)
            pOptions->SetDayTimeDelta(index);
        break;
    case eWorkStart:
    case eWorkEnd: {
        const double chosen = HoursOfTimeIndex(std::max(0, IndexOf(TimeTexts(), text)));
        const double first = pOptions->GetWorkHourFirst();
        const double last = pOptions->GetWorkHourLast();
        const bool start = prop->GetData() == eWorkStart;
        if (start ? !(last > chosen) : !(chosen > first)) {
            prop->SetValue(_variant_t(TimeTextOf(start ? first : last)));
            return -1;
        }
        // The last hour is kept as a span after the first: set both.
        pOptions->SetWorkHourFirst(start ? chosen : first);
        pOptions->SetWorkHourLast(start ? last : chosen);
        break;
    }
    case eWeekTimeFinish: pOptions->SetWeekDrawTimeFinish(BoolOf(prop->GetValue())); break;
    case eWeekTimeIcons: pOptions->SetWeekDrawTimeIcons(BoolOf(prop->GetValue())); break;
    case eMonthTimeFinish: pOptions->SetMonthDrawTimeFinish(BoolOf(prop->GetValue())); break;
    case eMonthTimeIcons: pOptions->SetMonthDrawTimeIcons(BoolOf(prop->GetValue())); break;
    case eCompressWeekend: pOptions->SetCompressWeekend(BoolOf(prop->GetValue())); break;
    case eGradientFill: pOptions->SetGradientFill(BoolOf(prop->GetValue())); break;
    case eWeekNumbers: pOptions->SetWeekNumbers(BoolOf(prop->GetValue())); break;
    default: break;
    }
    if (auto* pFrame = dynamic_cast<CCalendarFrame*>(GetDockSite())) {
        CView* pView = pFrame->GetActiveView();
        if (auto* pDoc = pView ? dynamic_cast<CBCGCalendarDoc*>(pView->GetDocument()) : nullptr)
            pDoc->ApplyOptions(*pOptions);
        pFrame->GetCalendarBar().ApplyCalendarOptions(*pOptions);
    }
    return 0;
}

void CCalendarPropertyBar::OnSize(UINT type, int cx, int cy)
{
    CBCGPDockingControlBar::OnSize(type, cx, cy);
    PlaceList();
}

void CCalendarPropertyBar::PlaceList()
{
    if (!GetSafeHwnd() || !m_wndPropList.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Below the bar's title band, which our docking bars draw inside.
    const int top = CBCGPTabWnd::kTabHeight + 1;
    const int cx = std::max(0, client.Width() - 2);
    const int cy = std::max(0, client.Height() - top - 1);
    CRect before;
    m_wndPropList.GetClientRect(&before);
    m_wndPropList.SetWindowPos(nullptr, 1, top, cx, cy, SWP_NOACTIVATE | SWP_NOZORDER);
    if (before.Width() != cx || before.Height() != cy)
        m_wndPropList.SendMessage(WM_SIZE, 0, MAKELPARAM(cx, cy));
}

void CCalendarPropertyBar::OnDestroy()
{
    if (auto* pFrame = dynamic_cast<CCalendarFrame*>(GetDockSite()))
        pFrame->StoreBarSwitches();
    CBCGPDockingControlBar::OnDestroy();
}

void CCalendarPropertyBar::OnDrawClientArea(CDC& dc)
{
    if (!m_wndPropList.GetSafeHwnd())
        return;
    CRect list;
    m_wndPropList.GetWindowRect(&list);
    ScreenToClient(&list);
    list.InflateRect(1, 1);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    ::Draw3dRect(dc.GetSafeHdc(), list, shadow, shadow);
}

LRESULT CCalendarPropertyBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == BCGM_PROPERTY_CHANGED)
        return OnPropertyChanged(reinterpret_cast<CBCGPProp*>(lParam));
    return CBCGPDockingControlBar::WindowProc(message, wParam, lParam);
}
