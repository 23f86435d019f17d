// The e-mail window's context menu: the host's editor menu without what
// makes no sense for a message, its selection and its item's state, and
// the e-mail commands after it.
#include "itempanes/EmailWnd.h"
#include "itempanes/EditorFormatting.h"

#include "corestore/mail/EMailNode.h"
#include "corestore/tree/Element.h"
#include "plaintools/EMailUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

// wintools' helper; its header's to-do level type clashes with the item model's.
BOOL DeleteSubmenu(CMenu* menu, UINT commandId);

namespace {

// Never offered in an e-mail: taken out with their submenus kept...
constexpr UINT kRemovedAlways[] = {40356, 40463, 40464, 40594, 40013, 40103, 40115, 40296};
// ...and taken out with their submenus destroyed.
constexpr UINT kDeletedAlways[] = {40411, 42787, 42788, 42794, 42793, 42789, 42790, 40462, 57860, 57888, 40487, 40592};
// What a read-only message offers no more.
constexpr UINT kRemovedReadOnly[] = {40478, 40479, 57635, 57637, 40097, 40009, 40490,
                                     40403, 40594, 40013, 40103, 40115, 40137, 40084};
constexpr UINT kDeletedReadOnly[] = {42779, 42780};
// Links: edit, open, copy; make one of the selection; add to the address book.
constexpr UINT kLinkCommands[] = {40479, 40489, 43083};
constexpr UINT kMakeLink = 40478;
constexpr UINT kAddToAddressBook = 40488;

void Remove(CMenu& menu, UINT id)
{
    ::RemoveMenu(menu.m_hMenu, id, MF_BYCOMMAND);
}

void Delete(CMenu& menu, UINT id)
{
    menu.DeleteMenu(id, MF_BYCOMMAND);
}

}  // namespace

void CEmailWnd::FillPopupMenu(CMenu& menu, const SMenuState& s)
{
    for (UINT id : kRemovedAlways)
        Remove(menu, id);
    for (UINT id : kDeletedAlways)
        Delete(menu, id);
    DeleteSubmenu(&menu, 40484);
    DeleteSubmenu(&menu, 40411);

    if (!s.onLink && s.hasSelection) {
        for (UINT id : kLinkCommands)
            Remove(menu, id);
    } else {
        Remove(menu, kMakeLink);
        if (!s.onLink)
            for (UINT id : kLinkCommands)
                Remove(menu, id);
    }
    if (!s.isEmailLink)
        Remove(menu, kAddToAddressBook);

    if (!s.picture) {
        if (!s.embeddedFile)
            Delete(menu, 40482);
        Delete(menu, 40460);
        Delete(menu, 40461);
    } else if (s.pictureIsIcon) {
        Delete(menu, 40461);
    }
    if (!s.embeddedFile)
        Delete(menu, 40481);

    if (s.protectedItem) {
        for (UINT id : {40054u, 40002u, 40212u})
            Remove(menu, id);
    } else if (!s.canBeHotSpot) {
        Remove(menu, 40212);
    }
    if (s.inRecycleBin)
        Remove(menu, 42960);
    if (s.readOnly) {
        for (UINT id : kRemovedReadOnly)
            Remove(menu, id);
        for (UINT id : kDeletedReadOnly)
            Delete(menu, id);
    }

    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, 40004, "Select recipients...");
    menu.AppendMenu(MF_STRING, ID_REPLY, "Reply");
    menu.AppendMenu(MF_STRING, ID_REPLY_ALL, "Reply All");
    menu.AppendMenu(MF_STRING, ID_FORWARD, "Forward");
    menu.AppendMenu(MF_STRING, ID_SEND, "Send");
    menu.AppendMenu(MF_STRING, ID_SEND_AND_STAY, "Send and Stay");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    if (!s.plain)
        menu.AppendMenu(MF_STRING, ID_TEXT_MODE, "Switch to Plain Text");
    if (!s.html)
        menu.AppendMenu(MF_STRING, ID_HTML_MODE, "Switch to HTML");
    if (!s.rtf)
        menu.AppendMenu(MF_STRING, ID_RTF_MODE, "Switch to RTF");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, ID_RFC_HEADERS, "RFC Headers");
    if (s.emlFile)
        menu.AppendMenu(MF_STRING, ID_SHOW_EML_FILE, "Show .eml file");
    if (!s.html)
        return;
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_STRING, ID_SHOW_EXTERNAL_IMAGES, "Show external images");
    menu.AppendMenu(MF_SEPARATOR, 0, nullptr);
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(CreateEncodingMenu()), "Encoding");
}

BOOL CEmailWnd::CreatePopupMenu(CMenu& menu)
{
    if (!GetQBXFrame()) {
        QBX_ASSERT(!"pFrame != NULL");
        return FALSE;
    }
    CEmailNode* email = dynamic_cast<CEmailNode*>(GetNode());
    if (!email) {
        QBX_ASSERT(!"pElem != NULL");
        return FALSE;
    }
    if (!menu.m_hMenu)
        menu.CreatePopupMenu();
    SMenuState s;
    s.html = IsHTML();
    s.plain = IsPlainText();
    s.rtf = IsRTF();
    if (s.html) {
        // The host's menu for HTML bodies, the state from the page.
        HMENU html = CIECtrlEx::LoadContextMenu();
        if (!html) {
            QBX_ASSERT(!"hMenu != NULL");
            return FALSE;
        }
        menu.DestroyMenu();
        menu.Attach(html);
        const browser::IBrowserDocument* document = m_pHTML ? m_pHTML->GetDHtmlDocument() : nullptr;
        s.picture = document && !document->GetSelectedPicture().empty();
        s.hasSelection = document && !document->GetSelectionText().empty();
        std::string address, text;
        s.onLink = GetHTMLHyperlink(address, text);
        int length = 0;
        bool isMail = false;
        s.isEmailLink = s.onLink && IsValidURL(address.c_str(), length, isMail) && isMail;
    } else if (m_pEditor && m_pEditor->GetTerWindow()) {
        long line = 0;
        int column = 0;
        if (const int font = m_pEditor->GetCaretObject(line, column); font > 0) {
            s.embeddedFile = !m_pEditor->GetAttachmentFullFilename(font).empty();
            bool thumbnail = false;
            s.picture = m_pEditor->IsPicture(font, s.pictureIsIcon, thumbnail);
        }
        // The host's editor menu: its first submenu, whole.
        CMenu loaded;
        if (loaded.LoadMenu(IDR_EDITOR_MENU)) {
            HMENU first = loaded.GetSubMenu(0);
            if (first) {
                ::RemoveMenu(loaded.m_hMenu, 0, MF_BYPOSITION);
                menu.DestroyMenu();
                menu.Attach(first);
            }
        }
        long line1 = 0, line2 = 0;
        int column1 = 0, column2 = 0;
        s.hasSelection = m_pEditor->GetSelection(&line1, &column1, &line2, &column2) &&
                         (line1 != line2 || column1 != column2);
        std::string address, text;
        s.onLink = m_pEditor->GetCurrentHyperlink(address, text);
        int length = 0;
        bool isMail = false;
        s.isEmailLink = s.onLink && IsValidURL(address.c_str(), length, isMail) && isMail;
    }
    const CElement* element = email;
    s.readOnly = element->IsReadOnly();
    s.inRecycleBin = element->IsInRecycleBin();
    s.protectedItem = element->IsInsideFileManager() || s.readOnly || s.inRecycleBin;
    s.canBeHotSpot = element->CanBeHotSpot();
    s.emlFile = email->IsIncoming() && !email->GetEMLFilePath().empty();
    FillPopupMenu(menu, s);
    return TRUE;
}

void CEmailWnd::OnContextMenu(CWnd*, CPoint screenPoint)
{
    if (!GetQBXFrame()) {
        QBX_ASSERT(!"pFrame != NULL");
        return;
    }
    CMenu menu;
    if (!CreatePopupMenu(menu)) {
        menu.DestroyMenu();
        return;
    }
    OnShowPopupMenu(menu.m_hMenu);
    TrackAndRunPopupMenu(menu, screenPoint, TPM_LEFTALIGN);
    menu.DestroyMenu();
}

LRESULT CEmailWnd::OnTerProcesses(WPARAM code, LPARAM point)
{
    CLock lock(m_nUpdateLock);
    if (static_cast<int>(code) == CQBTer::kProcessGotFocus) {
        OnEditorGotFocus();
        return 0;
    }
    if (static_cast<int>(code) == CQBTer::kProcessLostFocus) {
        OnEditorLostFocus();
        return 0;
    }
    if (static_cast<int>(code) != CQBTer::kProcessContextMenu)
        return 0;
    if (!GetQBXFrame()) {
        QBX_ASSERT(!"pFrame");
        return 0;
    }
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return 0;
    m_pEditor->SetFocus();
    editorformat::MoveCaretToPoint(*m_pEditor, point);
    CMenu menu;
    if (!CreatePopupMenu(menu)) {
        menu.DestroyMenu();
        return 0;
    }
    editorformat::PutEditorPopupFirst(menu, *m_pEditor, point);
    const POINT at = editorformat::EditorPointToScreen(*m_pEditor, point);
    OnShowPopupMenu(menu.m_hMenu);
    TrackAndRunPopupMenu(menu, at, TPM_LEFTALIGN | TPM_RIGHTBUTTON);
    menu.DestroyMenu();
    return 0;
}

void CEmailWnd::OnEditorGotFocus()
{
    // The body is where the keys go now, not the field that had them.
    m_pFocusChild = nullptr;
    if (!IsEditing())
        EnterEditMode(0);
    CEmailNode* email = GetEmailNode();
    QBX_ASSERT(email && "pNode!=NULL");
    HWND ter = m_pEditor ? m_pEditor->GetTerWindow() : nullptr;
    if (!email || !ter || !email->IsRetainEditState())
        return;
    // Back where the caret stood when the message last lost the focus.
    const long remembered = email->GetData().GetCaretPos();
    if (remembered >= 0 && remembered != TerGetCaretPos(ter))
        TerSetCaretPos(ter, std::min(remembered, m_pEditor->GetTotalLength()));
}

void CEmailWnd::OnEditorLostFocus()
{
    if (IsInFilter())
        HighlightSearchKeys(false);
    CEmailNode* email = GetEmailNode();
    HWND ter = m_pEditor ? m_pEditor->GetTerWindow() : nullptr;
    if (!email || !ter || !email->IsRetainEditState())
        return;
    // Kept for the next time; the content itself is saved later.
    email->GetData().SetCaretPos(TerGetCaretPos(ter));
    email->SetDirty(true, false, false);
    SetTraceContentDirty(true);
}
