// Items for the toolkit's property list (platform/ui/proplist.h), exported
// for the host: a check box that can drive its sub-items, a combo box with
// images and indents, a time span edited with the duration control, a
// choice among icons with optional names, a masked password, a slider, an
// item that draws its own description, one with two small buttons and one
// whose button opens a dialog. Each is made by the caller with new and
// handed to a list (or a group item), which owns it from then on.
// User-interface thread only.
#pragma once

#include "platform/ui/bcgpdraw.h"
#include "platform/ui/comboex.h"
#include "platform/ui/controls.h"
#include "platform/ui/durationctrl.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/proplist.h"

#include <string>
#include <vector>

class CCheckBoxProp : public CBCGPProp {
public:
    // Where a change of the check comes from.
    enum EUpdateFrom { eUpdateFromUser = 0, eUpdateFromSubItem = 1, eUpdateFromParent = 2 };
    // Where a cascade the user started stands.
    enum EUpdateState { eUpdateNone = 0, eUpdateBegin = 1, eUpdateEnd = 2 };

    // A simple item: its value is the check (VT_BOOL).
    CCheckBoxProp(const std::string& name, int check, const char* description = nullptr, DWORD data = 0);
    // A group item: the check is kept beside the sub-items.
    CCheckBoxProp(const std::string& groupName, bool check, DWORD data = 0);

    BOOL GetCheck() const;
    void SetCheck(bool check);
    // The change with its consequences for the parent and the sub-items,
    // told to the list's owner.
    void SetCheckV(bool check, EUpdateFrom from);
    void EnableSubItems();
    void UpdateSubItemState();

    bool GetExpandOnCheck() const { return m_bExpandOnCheck; }
    void SetExpandOnCheck(bool set) { m_bExpandOnCheck = set; }
    bool GetCheckSubItemOnCheck() const { return m_bCheckSubItemOnCheck; }
    void SetCheckSubItemOnCheck(bool set) { m_bCheckSubItemOnCheck = set; }
    bool GetEnableSubItemOnCheck() const { return m_bEnableSubItemOnCheck; }
    void SetEnableSubItemOnCheck(bool set) { m_bEnableSubItemOnCheck = set; }
    bool GetExcludeFromCheckSubItemOnCheck() const { return m_bExcludeFromCheckSubItemOnCheck; }
    void SetExcludeFromCheckSubItemOnCheck(bool set) { m_bExcludeFromCheckSubItemOnCheck = set; }
    // For the list's owner while it handles a change notification.
    EUpdateState GetUpdateState() const { return m_eUpdateState; }
    CRect GetCheckRect() const { return m_rectCheck; }

    void OnDrawName(CDC* dc, CRect rect) override;
    void OnDrawValue(CDC* dc, CRect rect) override;
    void OnDrawButton(CDC* dc, CRect rectButton) override;
    BOOL OnEdit(LPPOINT clickPoint) override;
    BOOL OnDblClick(CPoint point) override;
    BOOL PushChar(UINT character) override;
    void OnClickName(CPoint point) override;
    BOOL HasButton() const override;
    virtual void OnDrawCheckBox(CDC* dc, CRect rect, bool checked);

protected:
    CRect m_rectCheck;
    bool m_bCheck = false;
    bool m_bExpandOnCheck = false;
    bool m_bCheckSubItemOnCheck = false;
    bool m_bEnableSubItemOnCheck = false;
    bool m_bExcludeFromCheckSubItemOnCheck = false;
    EUpdateState m_eUpdateState = eUpdateNone;

private:
    // Invalidates the check box in the list window (erasing).
    void InvalidateCheck();
};

class CComboBoxExProp : public CBCGPProp {
public:
    // The image list is the caller's (may be null).
    CComboBoxExProp(const std::string& name, const std::string& value, const char* description = nullptr,
                    DWORD data = 0, CImageList* images = nullptr);

    // 1 when added, 0 when the option is there already (nothing changes).
    BOOL AddOption(const char* option, int image = -1, int indent = 0);

    BOOL OnEdit(LPPOINT clickPoint) override;
    CComboBox* CreateCombo(CWnd* parent, CRect rect) override;

protected:
    CImageList* m_pImages = nullptr;
    std::vector<int> m_lstIcons;
    std::vector<int> m_lstIndents;
};

class CDurationProp : public CBCGPProp {
public:
    CDurationProp(const std::string& name, const COleDateTimeSpan& span, const char* description = nullptr,
                  DWORD data = 0);
    ~CDurationProp() override;

    // Valid within -3,615,897 to 3,615,897 days.
    COleDateTimeSpan GetDuration() const;
    void SetDuration(const COleDateTimeSpan& span);

    void OnDrawValue(CDC* dc, CRect rect) override;
    BOOL OnUpdateValue() override;
    CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat) override;
    BOOL PushChar(UINT character) override;
    void OnPosSizeChanged(CRect rectOld) override;
    void OnSetSelection(CBCGPProp* oldSelection) override;
    void OnKillSelection(CBCGPProp* newSelection) override;
    void AdjustInPlaceEditRect(CRect& rectEdit, CRect& rectSpin) override;

protected:
    // Draws the value only; a hidden child of the list.
    CBCGPDurationCtrl m_wndDuration;
};

class CIconListProp : public CBCGPProp {
public:
    // The names (may be null) are copied; there must be one per icon.
    CIconListProp(const std::string& name, const CImageList& icons, int selected,
                  const std::vector<std::string>* names = nullptr, const char* description = nullptr, DWORD data = 0);

    const CBCGPToolBarImages& GetIcons() const { return m_imageListIcons; }
    const std::vector<std::string>& GetIconNames() const { return m_lstIconNames; }

    void OnDrawValue(CDC* dc, CRect rect) override;
    CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat) override;
    CComboBox* CreateCombo(CWnd* parent, CRect rect) override;

protected:
    CBCGPToolBarImages m_imageListIcons;
    std::vector<std::string> m_lstIconNames;
};

// The drop-down list of an icon item: its entries draw the icons and names.
class CIconCombo : public COwnerDrawnComboBox {
public:
    CIconCombo(const CBCGPToolBarImages& icons, const std::vector<std::string>& names);

    void OnDrawItem(LPDRAWITEMSTRUCT drawItem) override;
    void OnMeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

protected:
    const CBCGPToolBarImages& m_imageListIcons;
    const std::vector<std::string>& m_lstIconNames;
};

class CPasswordProp : public CBCGPProp {
public:
    CPasswordProp(const std::string& name, const std::string& password, const char* description = nullptr,
                  DWORD data = 0);

    // A star for every character of the password.
    std::string FormatProperty() override;
    CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat) override;
};

class CSliderProp;

// The slider of a slider item, in the list's background colour.
class CPropSliderCtrl : public CSliderCtrl {
public:
    CPropSliderCtrl(CSliderProp* prop, COLORREF background);

    // The reflected colour message: the DC's background and the brush.
    HBRUSH CtlColor(CDC* dc, UINT type);
    // The reflected WM_HSCROLL: the item takes the position and redraws.
    void HScroll(UINT code, UINT position);
    COLORREF GetBackgroundColor() const { return m_clrBack; }

protected:
    // The position asked and set (TBM_GETPOS, TBM_SETPOS).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    CBrush m_brBackground;
    COLORREF m_clrBack;
    CSliderProp* m_pProp;
};

class CSliderProp : public CBCGPProp {
public:
    CSliderProp(const std::string& name, long value, const char* description = nullptr, DWORD data = 0);

    BOOL OnUpdateValue() override;
    CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat) override;
    BOOL OnSetCursor() const override;
};

class COwnerDrawDescrProp : public CBCGPProp {
public:
    COwnerDrawDescrProp(const std::string& name, const _variant_t& value);

    void OnDrawDescription(CDC* dc, CRect rect) override;
};

class CTwoButtonsProp : public CBCGPProp {
public:
    CTwoButtonsProp(const std::string& name, const _variant_t& value);

    void OnDrawButton(CDC* dc, CRect rectButton) override;
    void OnClickButton(CPoint point) override;
    void AdjustButtonRect() override;
    BOOL HasButton() const override;

protected:
    CImageList m_images;
};

class CCustomDlgProp : public CBCGPProp {
public:
    CCustomDlgProp(const std::string& name, const _variant_t& value);

    void OnClickButton(CPoint point) override;
    BOOL HasButton() const override;
};
