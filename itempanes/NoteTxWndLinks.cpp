// The note window's link commands.
#include "itempanes/NoteTxWnd.h"

#include "itempanes/EditHyperlinkDlg.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ui/window.h"
#include "plaintools/EMailUtils.h"

#include <memory>

// Binds the link commands and runs them against the link or selection in the editor. Converting
// and editing go through a modal dialog and write the result to the Ter window, while opening and
// adding to the address book only read the current link. An address book entry leaves this window
// as a posted message to the main window.
void CNoteTxWnd::MapLinkCommands()
{
    MapCommand(ID_CONVERT_TO_HYPERLINK, [this] { OnConvertToHyperlink(); });
    MapCommand(ID_EDIT_LINK, [this] { OnEditLink(); });
    MapCommand(ID_OPEN_IN_NEW_WINDOW, [this] { OnOpenInNewWindow(); });
    MapCommand(ID_ADD_TO_ADDRESS_BOOK, [this] { OnAddToAddressBook(); });
}

void CNoteTxWnd::OnConvertToHyperlink()
{
    if (m_pEditor && !IsReadOnly())
        ConvertToHyperlink(*m_pEditor, this);
}

void CNoteTxWnd::OnEditLink()
{
    if (m_pEditor && !IsReadOnly())
        EditLink(*m_pEditor, this);
}

// Works on the editor it is given and does not test for read-only, so callers must do that first,
// as OnConvertToHyperlink does.
void CNoteTxWnd::ConvertToHyperlink(CQBTer& editor, CWnd* owner)
{
    if (!editor.GetTerWindow())
        return;
    const std::string selected = editor.GetSelectedText();
    const bool multiLine = selected.find_first_of("\r\n") != std::string::npos;
    CEditHyperlinkDlg dialog(owner);
    // A one-line selection seeds both fields: selecting "intranet" offers it as label and as
    // address.
    if (!selected.empty() && !multiLine)
        dialog.m_strLabel = dialog.m_strAddress = selected;
    if (dialog.DoModal() != IDOK || multiLine)
        return;
    BOOL ok = TerInsertHyperlink(editor.GetTerWindow(), dialog.m_strLabel.c_str(), dialog.m_strAddress.c_str(), TRUE);
    QBX_ASSERT(ok);
}

void CNoteTxWnd::EditLink(CQBTer& editor, CWnd* owner)
{
    if (!editor.GetTerWindow())
        return;
    std::string address, label;
    if (!editor.GetCurrentHyperlink(address, label))
        return;
    const bool multiLine = label.find_first_of("\r\n") != std::string::npos;
    CEditHyperlinkDlg dialog(owner);
    dialog.m_strAddress = address;
    if (!multiLine)
        dialog.m_strLabel = label;
    // A label spanning lines is left out of the dialog and locked, and the link then stays as it
    // is even on OK.
    dialog.m_bLabelLocked = multiLine;
    if (dialog.DoModal() != IDOK || multiLine)
        return;
    HWND ter = editor.GetTerWindow();
    if (TerSetHyperlink(ter, dialog.m_strLabel.c_str(), dialog.m_strAddress.c_str(), TRUE))
        return;
    // An address of plain text (selected by the search) becomes a field.
    BOOL ok = TerInsertHyperlink(ter, dialog.m_strLabel.c_str(), dialog.m_strAddress.c_str(), TRUE);
    QBX_ASSERT(ok);
}

void CNoteTxWnd::OnOpenInNewWindow()
{
    std::string address, label;
    if (m_pEditor && m_pEditor->GetCurrentHyperlink(address, label))
        CQBTer::LaunchBrowserEx(address, true);
}

void CNoteTxWnd::OnAddToAddressBook()
{
    std::string address, label;
    if (!m_pEditor || !m_pEditor->GetCurrentHyperlink(address, label) || address.empty())
        return;
    int length = 0;
    bool isMail = false;
    if (!IsValidURL(address.c_str(), length, isMail))
        return;
    // Accepts an address recognised as mail or one starting with lower-case "mailto:"; a web link
    // ends here.
    if (!isMail && address.compare(0, 7, "mailto:") != 0)
        return;
    PostAddressBookEntry(address);
}

// Posting returns before the message is handled, so the text travels as a heap copy rather than a
// pointer to the caller's string. After a successful post the receiver owns the copy and must
// delete it.
void CNoteTxWnd::PostAddressBookEntry(const std::string& entry)
{
    CWnd* main = AfxGetMainWnd();
    static const UINT message = RegisterWindowMessage("WM_QBX_ADD_TO_ADDRESS_BOOK");
    auto copy = std::make_unique<std::string>(entry);
    // Ownership is released only if the post succeeds; otherwise the unique_ptr frees the copy.
    if (main && main->GetSafeHwnd() &&
        ::PostMessage(main->GetSafeHwnd(), message, 0, reinterpret_cast<LPARAM>(copy.get())))
        copy.release();
}
