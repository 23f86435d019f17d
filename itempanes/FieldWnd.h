// The field windows of forms and databases: one child window of the form
// window per field, showing the field's value in the form's current record
// in one control (dialog id 1) and the field's caption in a label (id 2)
// beside or above it. CDBFieldWnd owns the label, the font and the geometry
// that relates the stored control rectangle, the label and the window; each
// kind adds its control and how a value is shown and stored. The form
// window (FormBaseWnd.h) creates, places and loads them. User-interface
// thread only.
#pragma once

#include "itempanes/ElementWnd.h"

#include "corestore/kinds/DBField.h"
#include "platform/gdi/afxgdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "widgetkit/WndArranger.h"

#include <string>
#include <vector>

class CDBValue;
class CFormBase;
class CFormBaseWnd;
class CPrintEngine;

// A field window tells its form that its control got (WM_FIELD_ACTIVATED)
// or lost (WM_FIELD_DEACTIVATED) the focus; lParam is its dialog id.
constexpr UINT WM_FIELD_ACTIVATED = WM_USER + 4000;
constexpr UINT WM_FIELD_DEACTIVATED = WM_USER + 4001;
// A control's notification code for "I got the focus" (check box, date).
constexpr UINT FN_GOT_FOCUS = 6;
// The combo field's command that edits its list of values.
constexpr UINT ID_FIELD_EDIT_VALUES = 42804;
// The host's menu of a field window.
constexpr UINT IDR_FIELD_MENU = 42803;

// The geometry of a field window, for a label position (0 none, 1 above, 2
// left; any other is asserted), a label size and the width of the side
// caption strip. From a control rectangle in the form's coordinates it
// gives the window's rectangle in the form's coordinates and the control's
// and the label's in the window's client coordinates (an empty label when
// either of its sides is 0).
struct FieldRects {
    CRect window;
    CRect control;
    CRect label;
};
FieldRects FieldRectsFromControl(int labelPos, const CRect& control, SIZE label, int captionWidth);
// The inverse, from the window's size: the control and the label in client
// coordinates (window stays empty).
FieldRects FieldRectsFromWindow(int labelPos, SIZE window, SIZE label, int captionWidth);

class CDBFieldWnd : public CElementWnd, public IArrangedWindow {
public:
    // The stored rectangle is the control's grown by c_iDX - 1 and c_iDY - 1.
    static const int c_iDX;
    static const int c_iDY;

    CDBFieldWnd();
    ~CDBFieldWnd() override;

    CDBField* GetDBFieldNode() const { return dynamic_cast<CDBField*>(GetNode()); }
    // The field's value in the form's current record (a form: its one value).
    const CDBValue& GetValue() const;
    // Stores the value into the current record; a value equal to the
    // present one is ignored.
    void SetValue(const CDBValue& value, bool notify);
    FieldLabelPos GetLabelPos() const;
    void SetLabelPos(FieldLabelPos pos);
    CWnd* GetControl() const { return m_pControl; }
    CStatic& GetLabel() { return m_Label; }
    // The form window the field lies on, null when its parent is another.
    CFormBaseWnd* GetFormWnd() const;

    // --- What every kind answers ---------------------------------------------------
    virtual void UpdateValue() = 0;
    virtual void LoadFromValue() = 0;
    virtual void UpdateView() { UpdateValue(); }
    virtual void LoadView() { LoadFromValue(); }
    virtual bool LoadOnCreation() const { return true; }
    virtual void OnDeactivate() {}
    // Control rectangle (form coordinates in, client out) to label and window.
    virtual void ComputeRectsFromEditRect(CRect& edit, CRect& label, CRect& window) const;
    virtual void ComputeRectsFromWindowRect(const CRect& window, CRect& edit, CRect& label) const;
    virtual CSize ComputeLabelWindowSize(const std::string& text) const;
    virtual void RepositionControls();
    virtual void RepositionControlsByBasisControl();
    virtual bool NaturalColor(UINT /*controlId*/) const { return false; }

    // --- CElementWnd -------------------------------------------------------------------
    void SetActive(bool active) override;
    void GetCaptionRect(RECT* rect) const override;
    void GetMoveableRect(RECT* rect) const override;
    SIZE GetMinWindowSize() const override;
    void GetResizableRect(RECT& rect) const override;
    void GetWindowRectToStore(RECT& rect) override;
    void OnCaptionChanged() override;
    void OnCaptionPosChanged() override { RepositionControlsByBasisControl(); }
    BOOL CreatePopupMenu(CMenu& menu) override;

    // --- IArrangedWindow: the form arranges its fields ------------------------------------
    CRect GetTileRect() const override;
    void SetTileRect(const CRect& rect) override;
    const void* GetItemParent() const override;
    long GetItemIndex() const override;

    // The field's stored rectangle as the control's rectangle (shrunk by 2),
    // in the form's coordinates.
    CRect GetStoredControlRect();

    // Draws what the field shows in the form's current record into the
    // rectangle (device units) on the engine's printer, in the form field
    // font; a field whose text wraps moves the bottom down to where it
    // ended. 0 without a printer or document.
    virtual int Print(CPrintEngine& engine, CRect& rect);

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnRButtonDown(UINT flags, CPoint point) override;
    void OnMouseMove(UINT flags, CPoint point) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The label window with the caption, in place, with the field font.
    void CreateLabel(const CRect& rect);
    HFONT GetFieldFont() const { return static_cast<HFONT>(m_Font.GetSafeHandle()); }
    // What Print draws: the shown value as one line.
    virtual std::string GetPrintText() const { return {}; }
    // The first rectangles from the stored one: control (client), label, window.
    void ComputeCreationRects(CRect& control, CRect& label, CRect& window);
    // Stores the control's state and asks the form to build the window anew.
    void Recreate();
    // Tells the form that the control got or lost the focus.
    void NotifyForm(UINT message);
    // Esc in the control: the element windows' Esc command to the parent.
    bool ForwardEscape(const MSG* message);
    BOOL PreTranslateMessage(MSG* message) override;

    CWnd* m_pControl = nullptr;
    CStatic m_Label;
    CFont m_Font;
    // The control's own escape: check and combo fields.
    bool m_bEscapeToParent = false;

private:
    void NotifyPositionChanged();
};

// A control that tells its parent when it gets the focus (WM_COMMAND with
// its id and FN_GOT_FOCUS) and keeps the focus message to itself.
template <class Base>
class CFocusTellingCtrl : public Base {
protected:
    void OnSetFocus(CWnd*) override
    {
        if (CWnd* parent = this->GetParent())
            parent->SendMessage(WM_COMMAND, MAKEWPARAM(this->GetDlgCtrlID(), FN_GOT_FOCUS),
                                reinterpret_cast<LPARAM>(this->GetSafeHwnd()));
    }
};
using CButton2 = CFocusTellingCtrl<CButton>;
using CDateTimeCtrl2 = CFocusTellingCtrl<CDateTimeCtrl>;

// A combo box that tells its parent CBN_SETFOCUS and CBN_KILLFOCUS.
class CFieldComboBox : public CComboBox {
protected:
    void OnSetFocus(CWnd* oldFocus) override;
    void OnKillFocus(CWnd* newFocus) override;
};

class CDBCheckFieldWnd : public CDBFieldWnd {
public:
    CDBCheckFieldWnd();
    void UpdateValue() override;
    void LoadFromValue() override;
    CButton& GetCheckBox() { return m_Button; }

protected:
    // A ticked box or an empty one.
    std::string GetPrintText() const override;
    int OnCreate(LPCREATESTRUCT create) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CButton2 m_Button;
};

class CDBComboFieldWnd : public CDBFieldWnd {
public:
    CDBComboFieldWnd();
    void UpdateValue() override;
    void LoadFromValue() override;
    bool NaturalColor(UINT controlId) const override { return controlId == 1; }
    void RepositionControls() override;
    BOOL CreatePopupMenu(CMenu& menu) override;
    // The values editor over the combo box's list (command 42804): on OK the
    // list, the default and the caption the user gave are stored.
    void OnEditValues();
    CComboBox& GetComboBox() { return m_Combo; }

protected:
    std::string GetPrintText() const override;
    int OnCreate(LPCREATESTRUCT create) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CFieldComboBox m_Combo;
};

class CDBDateFieldWnd : public CDBFieldWnd {
public:
    CDBDateFieldWnd();
    void UpdateValue() override;
    void LoadFromValue() override;
    CDateTimeCtrl& GetDatePicker() { return m_Date; }

protected:
    // The date in the short layout; nothing without one.
    std::string GetPrintText() const override;
    int OnCreate(LPCREATESTRUCT create) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    CDateTimeCtrl2 m_Date;
};

// The image field shows its caption where the picture will be; its value
// is kept as stored, and printed as a picture.
class CDBImageFieldWnd : public CDBFieldWnd {
public:
    CDBImageFieldWnd();
    void UpdateValue() override {}
    void LoadFromValue() override;
    bool LoadOnCreation() const override { return false; }
    void LoadContent() override { LoadFromValue(); }
    // The record's picture scaled into the box, its proportions kept and
    // centred; none (or one that cannot be decoded) leaves the box empty.
    int Print(CPrintEngine& engine, CRect& rect) override;

protected:
    int OnCreate(LPCREATESTRUCT create) override;

private:
    CStatic m_View;
};
