// CMessageWnd: the base of the message item windows. Its upper part is a
// column of header fields, each with a label to its left; its lower part,
// the work area, holds the body window of the derived window. The base
// keeps the ordered field list and the actions of the labels, makes the
// labels, lays fields and labels out from six spaces, moves the focus
// between fields and body with Tab, keeps Enter out of the fields and lets
// a field grow with its text up to three lines. The derived window says
// which fields exist and makes their windows. User-interface thread only.
#pragma once

#include "corestore/tree/QBXID.h"
#include "itempanes/ElementWnd.h"
#include "platform/gdi/afxgdi.h"
#include "platform/richedit/richedit.h"
#include "platform/ui/controls.h"

#include <list>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CAddressEdit;
class CQBX;

// What a clickable label stands for.
class CQBAction {
public:
    virtual ~CQBAction() = default;
    virtual void Run() = 0;
    // A copy the caller owns.
    virtual std::unique_ptr<CQBAction> Duplicate() const = 0;
};

// The label of a recipient field of a new message: the host's "Select
// recipients..." command (40004) for the message.
class CChangeRecipientsAction : public CQBAction {
public:
    static constexpr UINT ID_CHANGE_RECIPIENTS = 40004;
    CChangeRecipientsAction(CQBX* document, const CQBXID& id, UINT field)
        : m_pQBX(document), m_ID(id), m_nField(field)
    {
    }
    void Run() override;
    std::unique_ptr<CQBAction> Duplicate() const override;
    UINT GetField() const { return m_nField; }
    const CQBXID& GetItemID() const { return m_ID; }

private:
    CQBX* m_pQBX;
    CQBXID m_ID;
    UINT m_nField;
};

// A label that looks like a link and runs its action when clicked.
class CMessageLabelButton : public CButton {
public:
    static constexpr UINT kHandCursor = 350;
    explicit CMessageLabelButton(std::unique_ptr<CQBAction> action) : m_pAction(std::move(action)) {}
    CQBAction* GetAction() const { return m_pAction.get(); }
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    // The text's place at the last drawing (client coordinates).
    const RECT& GetTextRect() const { return m_TextRect; }

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    virtual void OnClicked();

private:
    std::unique_ptr<CQBAction> m_pAction;
    HCURSOR m_hCursor = nullptr;
    CFont m_UnderlinedFont;
    RECT m_TextRect{};
};

// The label of an address line: a right click opens the line's recipient
// menu.
class CAddressLabelButton : public CMessageLabelButton {
public:
    CAddressLabelButton(std::unique_ptr<CQBAction> action, CAddressEdit& line)
        : CMessageLabelButton(std::move(action)), m_Line(line)
    {
    }

protected:
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;

private:
    CAddressEdit& m_Line;
};

class CMessageWnd : public CElementWnd {
public:
    // What CreateFieldWindows gives each field.
    static constexpr DWORD kFieldStyle = 0x508181C0;
    static constexpr DWORD kFieldEventMask = 0x00090001;
    static constexpr DWORD kLabelButtonStyle = 0x5000020B;
    static constexpr DWORD kLabelStaticStyle = 0x50000202;
    // The most lines a field grows to; more scroll.
    static constexpr int kMaxGrowLines = 3;

    CMessageWnd();
    ~CMessageWnd() override;

    // The field list, in display order.
    const std::list<UINT>& GetFieldList() const { return m_FieldList; }
    // The action of a field's label, or null.
    CQBAction* GetFieldAction(UINT field) const;

    // The work area below the header (client coordinates).
    void GetWorkArea(RECT* rect) override;
    // Where the fields start: the layout's label column, or more when a
    // label's text needs it.
    int GetLabelColumnWidth();
    // The height a field takes in the header: its window's, but a drop-down
    // combo box's closed one.
    int LaidOutHeight(CWnd& field) const;
    BOOL PreTranslateMessage(MSG* message) override;
    // Tab from the window that has the focus: between the fields, from the
    // last field to the body and back; from the body Ctrl+Tab goes to the
    // first field, Shift+Tab to the last. False when the focus stays.
    bool MoveFocusByTab(CWnd* focus, bool shift, bool control);

    // ---- what the derived window gives ----
    virtual CWnd* GetWorkWindow() = 0;
    virtual void RepositionControls();
    virtual void UpdateFieldList() = 0;
    virtual UINT GetLabelID(UINT field) = 0;
    virtual UINT GetLabelCtrlID(UINT field) = 0;
    virtual void InitSpaces() = 0;
    virtual CWnd* CreateField(UINT field, DWORD style, DWORD eventMask, HFONT font) = 0;
    virtual void InitField(UINT field) = 0;
    virtual void DestroyField(UINT field) = 0;
    virtual void CreateLabelButton(UINT field, CWnd* fieldWnd, HFONT font);

    // EN_MSGFILTER of a field: 1 keeps Enter from it.
    LRESULT OnFieldMsgFilter(const MSGFILTER& filter);
    // EN_REQUESTRESIZE of a field: grows it up to three lines, shrinks it to
    // no less than the label height.
    LRESULT OnFieldRequestResize(const REQRESIZE& request);

    struct Spaces {
        int nLabelHeight = 0;
        int nVerticalGap = 0;
        int nLabelWidth = 0;
        int nRightMargin = 0;
        int nTopMargin = 0;
        int nLabelGap = 0;
    };
    const Spaces& GetSpaces() const { return m_Spaces; }

protected:
    void SetSpaces(const Spaces& spaces) { m_Spaces = spaces; }
    std::list<UINT>& FieldList() { return m_FieldList; }
    // The field's EN_MSGFILTER and EN_REQUESTRESIZE go to the handlers above.
    void BindFieldNotifications(UINT field);
    // Windows the message window owns (labels, and fields their maker hands
    // over): kept until DestroyChild or the window's destruction.
    CWnd* AdoptChild(std::unique_ptr<CWnd> child);
    // Destroys the child with the id and frees it when it is owned here.
    void DestroyChild(UINT id);

    // Raises "NULL != pAction" for a null action and "ret.second" for a
    // field that has one already.
    void AddFieldAction(UINT field, std::unique_ptr<CQBAction> action);
    void ClearFieldActions();
    void RemoveFieldFromList(UINT field);
    // Makes the windows of the listed fields that have none, with their
    // labels, then asks for a layout.
    bool CreateFieldWindows();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    Spaces m_Spaces;
    std::list<UINT> m_FieldList;
    std::map<UINT, std::unique_ptr<CQBAction>> m_Actions;
    std::set<UINT> m_BoundFields;
    std::vector<std::unique_ptr<CWnd>> m_OwnedChildren;
    RECT m_WorkArea{};
};
