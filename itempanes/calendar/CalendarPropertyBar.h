// The calendar frame's docking bar "Properties": the program's calendar
// options (the object the host hands over) in a property list grouped by
// view. A change goes straight into that object, then the frame's document
// applies it to its views and the calendar bar to its month grid. Working
// hours that would cross are refused and the old time shows again.
// User-interface thread only.
#pragma once

#include "platform/ui/comboex.h"
#include "platform/ui/dockbars.h"
#include "platform/ui/proplist.h"

#include <array>
#include <string>
#include <vector>

class CCalendarOptions;

// A colour chosen from a fixed list; the value is the colour number, the
// first entry the marker of the planner's own background.
class CColorListProp : public CBCGPProp {
public:
    static constexpr int kColorCount = 13;
    static constexpr LONG kDefaultColor = static_cast<LONG>(0xFF000000);
    using ColorList = std::array<COLORREF, kColorCount>;

    CColorListProp(const std::string& name, LONG color, const char* description, DWORD_PTR data);
    ~CColorListProp() override;

    const ColorList& GetColors() const { return m_Colors; }
    LONG GetColor() const;

    void OnDrawValue(CDC* dc, CRect rect) override;
    // The in-place text read as a colour number: a new one, not 0, becomes
    // the value and is told to the list.
    BOOL OnUpdateValue() override;
    // Made and hidden at once: only the drop-down list shows.
    CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat) override;
    CComboBox* CreateCombo(CWnd* parent, CRect rect) override;

private:
    ColorList m_Colors;
};

// The drop-down list of a colour item: each entry a swatch, the first one
// "Default".
class CColorPropComboBox : public COwnerDrawnComboBox {
public:
    explicit CColorPropComboBox(const CColorListProp::ColorList& colors) : m_pColors(&colors) {}

    // Entry 0 "Default" on the window colour, the others their colour; an
    // entry beyond the list raises std::invalid_argument.
    void OnDrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void OnMeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

private:
    const CColorListProp::ColorList* m_pColors;
};

class CCalendarPropertyBar : public CBCGPDockingControlBar {
public:
    // The identifiers the properties carry as their data.
    enum EProperty {
        ePlannerType = 0,
        eBackColor = 1,
        eImages = 2,
        eClockIcons = 3,
        eShowToolTip = 4,
        eFirstDayOfWeek = 5,
        eTimeScale = 6,
        eWorkStart = 7,
        eWorkEnd = 8,
        eWeekTimeFinish = 9,
        eWeekTimeIcons = 10,
        eMonthTimeFinish = 11,
        eMonthTimeIcons = 12,
        eCompressWeekend = 13,
        eGradientFill = 14,
        eWeekNumbers = 15,
    };

    CCalendarPropertyBar();
    ~CCalendarPropertyBar() override;

    CBCGPPropList& GetPropList() { return m_wndPropList; }
    // The property that carries the identifier; null when none does.
    CBCGPProp* FindProperty(EProperty id) const;
    // The view type, colour, images, clock icons, tool tips, time scale and
    // the week and month switches as the options now are; the first day of
    // the week, the working hours and the calendar group stay.
    void UpdatePropertiesFromOptions();

    // The texts of the property bars of this process, rebuilt whenever one
    // is created: "System default" and the day names from Sunday, the 48
    // half hours of a day.
    static const std::vector<std::string>& DayNames();
    static const std::vector<std::string>& TimeTexts();
    // A working hour h.mm as its entry among the time texts (a part hour
    // counts as the half hour), and an entry as h.mm.
    static int TimeIndexOf(double hours);
    static double HoursOfTimeIndex(int index);

    // The change of a property into the options; -1 when it was refused
    // (the old value shows again), else 0.
    LRESULT OnPropertyChanged(CBCGPProp* prop);
    // The list at (1, 1) below the title band, the bar's size less 2
    // pixels: the frame calls it after placing the bar (a hidden face
    // reports no size).
    void PlaceList();

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnSize(UINT type, int cx, int cy) override;
    // The frame keeps the bar's state before it goes.
    void OnDestroy() override;
    void OnDrawClientArea(CDC& dc) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void AddProperties(const CCalendarOptions& options);

    CBCGPPropList m_wndPropList;
};
