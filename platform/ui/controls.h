// The standard controls beside the list and combo boxes of window.h, as
// MFC wraps them: buttons (push, check, radio), edit fields, progress bars,
// sliders and scroll bars. Each keeps its state here; a realised one shows
// it through its peer, and what the user does comes back as the control's
// state and as notifications to its parent (WM_COMMAND with BN_CLICKED or
// EN_CHANGE, WM_HSCROLL and WM_VSCROLL). Controls of dialog templates are
// made by class name (MakeControl), which other libraries may extend.
// User-interface thread only.
#pragma once

#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/timetypes.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A button's check set (wParam BST_...); answers 0.
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr DWORD BS_OWNERDRAW = 0x0000000B;

constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_ENDSCROLL = 8;

constexpr DWORD TBS_VERT = 0x0002;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD PBS_VERTICAL = 0x0004;

// An owner-drawn control's paint (WM_DRAWITEM): what to draw, the
// control's state and the DC of the paint.
constexpr UINT WM_DRAWITEM = 0x002B;
constexpr UINT ODT_BUTTON = 4;
constexpr UINT ODA_DRAWENTIRE = 0x0001;
constexpr UINT ODA_SELECT = 0x0002;
constexpr UINT ODA_FOCUS = 0x0004;
constexpr UINT ODS_SELECTED = 0x0001;
constexpr UINT ODS_DISABLED = 0x0004;
constexpr UINT ODS_FOCUS = 0x0010;
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem{};
    UINT_PTR itemData = 0;
};
using LPDRAWITEMSTRUCT = DRAWITEMSTRUCT*;

// A button; one of BS_OWNERDRAW is drawn by DrawItem (a window of its own
// drawing on screen): its paint asks DrawItem for the whole button, pushed
// while the left button is held on it, and a release over it tells the
// parent BN_CLICKED.
class CButton : public CWnd {
public:
    const char* GetWindowClassName() const override { return "Button"; }
    // An owner-drawn button's paint; nothing here.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem) { (void)drawItem; }
    // BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
    int GetCheck() const { return m_nCheck; }
    void SetCheck(int check);
    // The kind of button its style makes (BS_PUSHBUTTON, BS_AUTOCHECKBOX...).
    DWORD GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }

protected:
    void OnPaint() override;
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;

private:
    bool IsOwnerDrawn() const { return GetButtonStyle() == BS_OWNERDRAW; }

    int m_nCheck = BST_UNCHECKED;
    bool m_bPushed = false;
};

// An edit field. Beside its calls it answers the platform's messages for
// the clipboard (WM_COPY, WM_CUT, WM_PASTE: never out of a password field,
// nothing into a read-only one, one line into a single-line one, within
// the limit), the selection (EM_SETSEL, EM_SCROLLCARET, EM_REPLACESEL) and
// one step of undo (EM_UNDO, EM_CANUNDO): the last cut, paste or undoable
// replacement, offered only while the text is still what that change left.
// A change by message tells the parent EN_UPDATE and EN_CHANGE.
class CEdit : public CWnd {
public:
    const char* GetWindowClassName() const override { return "Edit"; }
    // The selection in characters (code points); end -1 selects to the end.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Replaces the selection with the text and puts the caret behind it;
    // with canUndo, EM_UNDO takes it back.
    void ReplaceSel(const char* text, BOOL canUndo = FALSE);
    BOOL CanUndo() const;
    // Swaps the text with the one before the last undoable change (so a
    // second undo redoes it); FALSE when there is nothing to undo.
    BOOL Undo();
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    // The longest text the user may type, in characters; 0 for no limit.
    void SetLimitText(UINT limit);
    UINT GetLimitText() const { return m_nLimit; }
    // Whether the face offers the user's keys to the window (WM_KEYDOWN)
    // before its own editing; a key the window's handlers do not pass on to
    // the edit's own handling is then not typed.
    virtual bool WantsKeysFirst() const { return false; }
    // The same for the characters typed (WM_CHAR): a character the window's
    // handlers do not pass on to the edit's own handling is not typed.
    virtual bool WantsCharsFirst() const { return false; }
    // Keys passed on to the edit's own handling since the last call.
    int TakePassedKeys() { return std::exchange(m_nPassedKeys, 0); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Tells the parent, as the platform's edit does (EN_KILLFOCUS).
    void OnKillFocus(CWnd* newFocus) override;
    // A press the program sends puts the caret at the nearest character
    // boundary (the face takes the user's own presses itself).
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override
    {
        (void)key;
        (void)repeat;
        (void)flags;
        ++m_nPassedKeys;
    }
    void OnChar(UINT ch, UINT repeat, UINT flags) override
    {
        (void)ch;
        (void)repeat;
        (void)flags;
        ++m_nPassedKeys;
    }

private:
    // The selection's text on the clipboard as CF_TEXT; FALSE when nothing
    // was put there.
    BOOL CopySelection() const;
    // The clipboard's text cut to what the field takes in place of the
    // selection, as an undoable change.
    void PasteText();
    void NotifyParent(UINT code) const;
    // Where each character boundary of the text stands from the client
    // area's left, in the window's font, for a window without a face.
    std::vector<int> MeasureBoundaries() const;

    int m_nPassedKeys = 0;
    int m_nSelStart = 0;
    int m_nSelEnd = 0;
    UINT m_nLimit = 0;
    bool m_bCanUndo = false;
    // The text before and after the last undoable change.
    std::string m_strUndoText;
    std::string m_strUndoneText;
};

class CProgressCtrl : public CWnd {
public:
    const char* GetWindowClassName() const override { return "msctls_progress32"; }
    void SetRange32(int lower, int upper);
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    void GetRange(int& lower, int& upper) const;
    // The previous position; the position stays within the range.
    int SetPos(int position);
    int GetPos() const { return m_nPos; }
    int SetStep(int step);
    // Moves by the step, wrapping to the lower bound past the upper one.
    int StepIt();

private:
    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 10;
};

class CSliderCtrl : public CWnd {
public:
    const char* GetWindowClassName() const override { return "msctls_trackbar32"; }
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const { return m_nMin; }
    int GetRangeMax() const { return m_nMax; }
    void SetPos(int position);
    int GetPos() const { return m_nPos; }

private:
    int m_nMin = 0;
    int m_nMax = 100;
    int m_nPos = 0;
};

// An up-down control ("msctls_updown32"): a position in a range, stepped
// by its two arrows (UDS_ARROWKEYS is kept, not acted on). With
// UDS_SETBUDDYINT its buddy (an edit) shows the position whenever the
// position is set, and each step starts from the number the buddy holds,
// so what the user typed is stepped on. A step asks the parent first
// (WM_NOTIFY, UDN_DELTAPOS; non-zero refuses it), then tells it as
// WM_VSCROLL (WM_HSCROLL with UDS_HORZ), SB_THUMBPOSITION with the
// position. UDS_AUTOBUDDY in a template takes the control made just
// before it as the buddy.
constexpr DWORD UDS_WRAP = 0x0001;
constexpr DWORD UDS_SETBUDDYINT = 0x0002;
constexpr DWORD UDS_ALIGNRIGHT = 0x0004;
constexpr DWORD UDS_ALIGNLEFT = 0x0008;
constexpr DWORD UDS_AUTOBUDDY = 0x0010;
constexpr DWORD UDS_ARROWKEYS = 0x0020;
constexpr DWORD UDS_HORZ = 0x0040;
constexpr DWORD UDS_NOTHOUSANDS = 0x0080;
constexpr UINT UDN_DELTAPOS = static_cast<UINT>(-722);
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;
    int iDelta = 0;
};
using LPNMUPDOWN = NMUPDOWN*;
class CSpinButtonCtrl : public CWnd {
public:
    const char* GetWindowClassName() const override { return "msctls_updown32"; }
    // A range may run downwards (lower above upper): the up arrow then
    // lowers the position, as Windows does.
    void SetRange32(int lower, int upper);
    void GetRange32(int& lower, int& upper) const;
    void SetRange(short lower, short upper) { SetRange32(lower, upper); }
    // The previous position; the position stays within the range.
    int SetPos32(int position);
    int GetPos32() const { return m_nPos; }
    int SetPos(int position) { return SetPos32(position); }
    int GetPos() const { return m_nPos; }
    // The previous buddy; with UDS_SETBUDDYINT the buddy shows the position.
    CWnd* SetBuddy(CWnd* buddy);
    CWnd* GetBuddy() const;
    // 10 or 16; any other base is refused (0, the base unchanged).
    int SetBase(int base);
    int GetBase() const { return m_nBase; }
    // What one click of an arrow does: +1 for up (right), -1 for down.
    void Step(int delta);

private:
    void ShowInBuddy();

    int m_nLower = 100;  // Windows' default range runs downwards
    int m_nUpper = 0;
    int m_nPos = 0;
    int m_nBase = 10;
    HWND m_hBuddy = nullptr;
};

// A scroll bar control: its information is the window's SB_CTL bar.
class CScrollBar : public CWnd {
public:
    const char* GetWindowClassName() const override { return "ScrollBar"; }
    int SetScrollPos(int position, BOOL redraw = TRUE);
    int GetScrollPos() const;
    void SetScrollRange(int minimum, int maximum, BOOL redraw = TRUE);
};

// A date picker (Windows' "SysDateTimePick32"): a date, or none when the
// control holds no valid date. The user's pick comes back as the state.
constexpr DWORD GDT_ERROR = static_cast<DWORD>(-1);
constexpr DWORD GDT_VALID = 0;
constexpr DWORD GDT_NONE = 1;
class CDateTimeCtrl : public CWnd {
public:
    const char* GetWindowClassName() const override { return "SysDateTimePick32"; }
    // GDT_VALID with the date, or GDT_NONE (time untouched).
    DWORD GetTime(SYSTEMTIME& time) const;
    // Null clears the date; FALSE for a date that is no calendar day.
    BOOL SetTime(const SYSTEMTIME* time);
    // The font of the drop-down calendar (the caller keeps it).
    void SetMonthCalFont(HFONT font) { m_hCalendarFont = font; }
    HFONT GetMonthCalFont() const { return m_hCalendarFont; }

private:
    SYSTEMTIME m_time{};
    bool m_bValid = false;
    HFONT m_hCalendarFont = nullptr;
};

// The toolkit's date-time control: one moment shown as its date, its time
// of day (hours and minutes) or both, as its state says; with the spin
// and drop-down calendar parts when asked. The user's edit comes back as
// the value (the time part kept when only the date is shown, and the
// reverse). A control that holds no valid moment shows none.
class CBCGPDateTimeCtrl : public CWnd {
public:
    static constexpr UINT DTM_SPIN = 0x01;
    static constexpr UINT DTM_DROPCALENDAR = 0x02;
    static constexpr UINT DTM_DATE = 0x04;
    static constexpr UINT DTM_TIME = 0x08;
    static constexpr UINT DTM_CHECKBOX = 0x10;
    static constexpr UINT DTM_CHECKED = 0x40;

    const char* GetWindowClassName() const override { return "BCGPDateTimeCtrl"; }
    // The state's bits of the mask become those of flags.
    void SetState(UINT flags, UINT mask);
    UINT GetState() const { return m_nState; }
    void SetDate(const COleDateTime& date);
    const COleDateTime& GetDate() const { return m_Date; }
    // The first day of the drop-down calendar's weeks, 0 Sunday to 6.
    void SetFirstDayOfWeek(int day) { m_nFirstDayOfWeek = day; }
    int GetFirstDayOfWeek() const { return m_nFirstDayOfWeek; }
    // The window as wide as its parts need (the face measures).
    void SizeToContent();

private:
    UINT m_nState = DTM_DATE | DTM_TIME | DTM_SPIN | DTM_DROPCALENDAR;
    COleDateTime m_Date;
    int m_nFirstDayOfWeek = 1;
};

// A control of a class that no factory knows: it keeps the class name and
// shows as a window of its own drawing.
class CGenericControl : public CWnd {
public:
    explicit CGenericControl(std::string className) : m_strClassName(std::move(className)) {}
    const char* GetWindowClassName() const override { return m_strClassName.c_str(); }

private:
    std::string m_strClassName;
};

namespace ui {

using ControlFactory = std::function<std::unique_ptr<CWnd>()>;
// A new, not yet created control object for the class name (Windows' names,
// ASCII case ignored): CButton for "Button", CEdit for "Edit", CStatic for
// "Static", CListBox, CComboBox, CProgressCtrl, CSliderCtrl, CScrollBar,
// CListCtrl (listctrl.h), a registered class's own, else a CGenericControl.
std::unique_ptr<CWnd> MakeControl(const std::string& className);
// Dialog units (of a font's base units) to pixels, rounded as MulDiv.
void MapDialogUnits(RECT* rect, SIZE units);
// The template's controls as children of the parent, placed by the units;
// the ones made, in the template's order.
std::vector<std::unique_ptr<CWnd>> CreateTemplateControls(CWnd& parent, const DialogTemplate& dialog, SIZE units);
// What a click on an automatic radio button does: it is checked and every
// other radio button of its group cleared, the group being its parent's
// children from the last one at or before it that starts a group
// (WS_GROUP) up to the next one that does, as the dialog manager groups
// them.
void CheckRadioOfGroup(CButton& button);
// Lets a library make the controls of its own class in templates.
void RegisterControlClass(const std::string& className, ControlFactory factory);

}  // namespace ui
