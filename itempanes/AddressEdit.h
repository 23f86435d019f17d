// CAddressEdit: the address line of a message header (From, Reply-To, To,
// Cc, Bcc). Every recipient stands in it as a link whose visible text is
// the display name and whose target is the address; its owner reads and
// writes it as an address list text ("Name" <address>, joined by ", ").
// CAddressEditRCM: the recipient menu of one opening, which offers the
// document's deliveries to tick on and off and lets the user edit the link
// at the selection. User-interface thread only.
#pragma once

#include "itempanes/RichEditWndEx.h"

#include <map>
#include <memory>
#include <string>

class CCmdUI;
class CMenu;
class CNode;
class CQBX;
class CQBXMenuOwner;

// Shows a menu at a screen point; its commands go to target.
class CPopupMenuPresenter {
public:
    virtual ~CPopupMenuPresenter() = default;
    virtual void ShowPopupMenu(HMENU menu, POINT screen, CQBXMenuOwner* owner, CWnd* target) = 0;
};

class CAddressEdit;

class CAddressEditRCM {
public:
    static constexpr UINT ID_FIRST = 40491;
    static constexpr UINT ID_LAST = 40540;

    // The line and the document must outlive the object.
    CAddressEditRCM(CAddressEdit& line, CQBX* document);

    // Reads the line and the document's deliveries (see Offered).
    void Collect();
    void FillMenu(CMenu& menu) const;
    void OnUpdateCommand(CCmdUI* cmdUI) const;
    void OnCommand(UINT id);

    bool IsEditOffered() const { return m_bEdit; }
    // The deliveries offered, each with the address of its entry in the
    // line, or null when its address is not in the line.
    using Offered = std::map<CNode*, const std::string*>;
    const Offered& GetOffered() const { return m_Offered; }

private:
    // The delivery of the k-th entry after "Edit recipient...", or null.
    Offered::const_iterator Entry(UINT id, bool& edit) const;

    CAddressEdit& m_Line;
    CQBX* m_pQBX;
    std::map<std::string, std::string> m_Addresses;
    Offered m_Offered;
    bool m_bEdit = false;
};

class CAddressEdit : public CRichEditWndEx {
public:
    // The document and the presenter must outlive the line; either may be
    // null (no menu then).
    CAddressEdit(CQBX* document, CPopupMenuPresenter* presenter);
    ~CAddressEdit() override;

    // The recipients as an address list text: for each link its name (the
    // plain text typed in front of it joined with its visible text) and its
    // address, then the plain text behind the last link.
    std::string GetAddressText() const;
    // Rewrites the line from an address list text, every address a link;
    // nothing happens when the line already reads as that text.
    void SetAddressText(const std::string& text);
    void GetText(std::string& text) const override { text = GetAddressText(); }
    void SetText(const std::string& text) override { SetAddressText(text); }

    void EnableMenu(bool on) { m_bMenu = on; }
    bool IsMenuEnabled() const { return m_bMenu; }
    // Fills the menu; false with the menu switch off.
    bool BuildContextMenu(CMenu& menu);
    // Shows the recipient menu at a screen point through the presenter.
    void ShowContextMenu(POINT screen);
    // The recipient menu of this opening, made and filled when there is none.
    CAddressEditRCM& GetRecipientMenu();
    CQBX* GetDocument() const { return m_pQBX; }

protected:
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;

private:
    CQBX* m_pQBX;
    CPopupMenuPresenter* m_pPresenter;
    bool m_bMenu = false;
    std::unique_ptr<CAddressEditRCM> m_pRCM;
};
