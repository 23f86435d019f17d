/*
 * Builds the recipients dialog in code and keeps its state in vectors, with the list boxes as mere
 * views of them. Address list text comes in through SetLine, is split by Parse, and leaves through
 * GetLine as text again. A row's index in a list box is also its index in the matching vector.
 * AddChosen and OnRemove depend on this, so a change to a line has to be followed by FillLine.
 * OnCommand turns control ids back into line numbers and passes the work to the methods that the
 * buttons stand for.
 */
#include "itempanes/SelectRecipientsDlg.h"

#include "itempanes/DialogTemplates.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "plaintools/EMailUtils.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;
// LBS_NOTIFY is needed for the selection and double click notices that OnCommand handles. LBS_SORT
// must stay out: the rows have to keep the order of the vectors behind them.
constexpr DWORD kList = kChild | kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY;
// The order is that of the Line enumeration, since the template takes the caption by line number.
constexpr const char* kLineNames[] = {"&To ->", "&Cc ->", "&Bcc ->"};

DialogTemplate SelectTemplate()
{
    DialogTemplate d = itempanes::ModalTemplate(360, 200, "Select Recipients");
    d.items.emplace_back("Static", "Address boo&k:", 0xFFFF, kChild, 6, 6, 140, 8);
    d.items.emplace_back("ListBox", "", CSelectRecipientsDlg::ID_BOOK, kList, 6, 16, 150, 140);
    for (int line = 0; line < CSelectRecipientsDlg::kLines; ++line) {
        const short top = static_cast<short>(16 + line * 48);
        d.items.emplace_back("Button", kLineNames[line], CSelectRecipientsDlg::ID_ADD_FIRST + line, kChild | kTab,
                             162, static_cast<short>(top + 14), 40, 14);
        d.items.emplace_back("ListBox", "", CSelectRecipientsDlg::ID_LIST_FIRST + line, kList, 208, top, 146, 42);
    }
    d.items.emplace_back("Button", "&Remove", CSelectRecipientsDlg::ID_REMOVE, kChild | kTab, 304, 160, 50, 14);
    d.items.emplace_back("Static", "&Address:", 0xFFFF, kChild, 6, 163, 34, 8);
    d.items.emplace_back("Edit", "", CSelectRecipientsDlg::ID_ADDRESS, kChild | kTab | WS_BORDER | ES_AUTOHSCROLL, 42,
                         161, 160, 12);
    d.items.emplace_back("Button", "OK", IDOK, kChild | kTab | BS_DEFPUSHBUTTON, 248, 180, 50, 14);
    d.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | kTab, 304, 180, 50, 14);
    return d;
}

std::string Lower(std::string text)
{
    // The character goes through unsigned char because tolower is undefined for negative values,
    // which bytes above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<CSelectRecipientsDlg::Recipient> Parse(const std::string& list)
{
    std::vector<CSelectRecipientsDlg::Recipient> out;
    const char* at = list.c_str();
    while (at && *at) {
        // Both variables are new in each round: a name cannot carry over to the next address, and
        // a next that stays null ends the loop.
        std::string name;
        const char* next = nullptr;
        std::string address = GetAddress(at, name, &next, true);
        if (!address.empty())
            out.push_back({name, address});
        at = next;
    }
    return out;
}

std::string RowOf(const CSelectRecipientsDlg::Recipient& r)
{
    return r.name.empty() || r.name == r.address ? r.address : r.name + " <" + r.address + ">";
}

// Adds unless the line holds the address already (letter case aside);
// whether it was added.
bool AddTo(std::vector<CSelectRecipientsDlg::Recipient>& line, const CSelectRecipientsDlg::Recipient& r)
{
    // Only the address decides, so the same address under another name is a duplicate and the name
    // held first stays.
    const std::string key = Lower(r.address);
    for (const auto& held : line)
        if (Lower(held.address) == key)
            return false;
    line.push_back(r);
    return true;
}

}  // namespace

void CSelectRecipientsDlg::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, SelectTemplate);
}

CSelectRecipientsDlg::CSelectRecipientsDlg(CQBX& doc, CWnd* parent) : CDialog(kTemplateId, parent), m_Doc(doc)
{
    RegisterTemplate();
}

void CSelectRecipientsDlg::SetLine(Line line, const std::string& addressList, bool shown)
{
    m_Shown[line] = shown;
    // A line that is not shown is emptied even when the text has addresses, so GetLine returns an
    // empty text for it.
    m_Lines[line] = shown ? Parse(addressList) : std::vector<Recipient>{};
}

std::string CSelectRecipientsDlg::GetLine(Line line) const
{
    std::string out;
    for (const Recipient& r : m_Lines[line]) {
        std::string reference;
        if (!CreateEMailReference(r.address.c_str(), r.name.c_str(), reference))
            continue;
        // The separator depends on what has been written, not on the index, so a recipient skipped
        // at the start leaves no leading comma.
        if (!out.empty())
            out += ", ";
        out += reference;
    }
    return out;
}

BOOL CSelectRecipientsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // Cleared first, so that opening the dialog again does not double the entries.
    m_Book.clear();
    for (CNode* node : m_Doc.GetDeliveries()) {
        const auto* delivery = dynamic_cast<const CDeliveryNode*>(node);
        // Left out are nodes that are no deliveries, those not marked for the address book, and
        // those in the recycle bin or below it.
        if (!delivery || !delivery->GetIncludeToAB() || delivery->IsSelfOrDescendantOfRecycleBin())
            continue;
        const std::string* address = delivery->GetDefaultAddress();
        if (address && address->find('@') != std::string::npos)
            m_Book.push_back({delivery->GetName(), *address});
    }
    // Sorted by the text the rows show, ignoring case. Entries with equal text keep the order of
    // the data file. This must be done before the list box is filled, as AddChosen uses the row
    // number as an index into m_Book.
    std::stable_sort(m_Book.begin(), m_Book.end(),
                     [](const Recipient& a, const Recipient& b) { return Lower(RowOf(a)) < Lower(RowOf(b)); });
    if (auto* book = dynamic_cast<CListBox*>(GetDlgItem(ID_BOOK)))
        for (const Recipient& r : m_Book)
            book->AddString(RowOf(r).c_str());
    for (int line = 0; line < kLines; ++line) {
        for (UINT id : {ID_LIST_FIRST + line, ID_ADD_FIRST + line})
            if (CWnd* wnd = GetDlgItem(id))
                wnd->EnableWindow(m_Shown[line] ? TRUE : FALSE);
        FillLine(static_cast<Line>(line));
    }
    return TRUE;
}

void CSelectRecipientsDlg::FillLine(Line line)
{
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(ID_LIST_FIRST + line));
    if (!list)
        return;
    // Refilling drops the list's choice; a caller that wants one sets it again afterwards, as
    // OnRemove does.
    list->ResetContent();
    for (const Recipient& r : m_Lines[line])
        list->AddString(RowOf(r).c_str());
}

void CSelectRecipientsDlg::OnAdd(Line line)
{
    if (!m_Shown[line])
        return;
    const std::string typed = GetDlgItemText(ID_ADDRESS);
    // Typed text goes before the address book's choice. Blanks alone count as nothing typed.
    if (typed.find_first_not_of(" \t\r\n") != std::string::npos) {
        const std::vector<Recipient> entries = Parse(typed);
        // All entries are checked before the first is added, so a bad third address does not leave
        // the first two in the line.
        for (const Recipient& r : entries) {
            if (!IsLooksLikeEmailAddress(r.address.c_str())) {
                // Nothing of the typed text goes in; the user mends it.
                AfxMessageBox(("\"" + r.address + "\" is not an e-mail address.").c_str(), MB_OK | MB_ICONWARNING);
                return;
            }
        }
        for (const Recipient& r : entries)
            AddTo(m_Lines[line], r);
        // With the field empty again, the next press of an arrow button takes the address book's
        // choice.
        SetDlgItemText(ID_ADDRESS, "");
        FillLine(line);
        return;
    }
    AddChosen(line);
}

void CSelectRecipientsDlg::AddChosen(Line line)
{
    if (!m_Shown[line])
        return;
    auto* book = dynamic_cast<CListBox*>(GetDlgItem(ID_BOOK));
    const int at = book ? book->GetCurSel() : -1;
    // GetCurSel gives -1 when no row is chosen.
    if (at < 0 || at >= static_cast<int>(m_Book.size()))
        return;
    if (AddTo(m_Lines[line], m_Book[static_cast<std::size_t>(at)]))
        FillLine(line);
}

void CSelectRecipientsDlg::OnLineChosen(Line line)
{
    for (int other = 0; other < kLines; ++other)
        if (other != line)
            if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(ID_LIST_FIRST + other)))
                list->SetCurSel(-1);
}

void CSelectRecipientsDlg::OnRemove()
{
    // The first line with a valid choice is the one that loses a recipient. OnLineChosen sees to
    // it that there is at most one such line after a click.
    for (int line = 0; line < kLines; ++line) {
        auto* list = dynamic_cast<CListBox*>(GetDlgItem(ID_LIST_FIRST + line));
        const int at = list ? list->GetCurSel() : -1;
        auto& recipients = m_Lines[static_cast<std::size_t>(line)];
        if (at < 0 || at >= static_cast<int>(recipients.size()))
            continue;
        recipients.erase(recipients.begin() + at);
        FillLine(static_cast<Line>(line));
        // The next one stays chosen, so that Remove can be pressed again.
        if (!recipients.empty())
            list->SetCurSel(std::min(at, static_cast<int>(recipients.size()) - 1));
        return;
    }
}

BOOL CSelectRecipientsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // The ids of the three buttons follow one another, 5247 to 5249, so the difference to the
    // first one is the line.
    if (code == BN_CLICKED && id >= ID_ADD_FIRST && id < ID_ADD_FIRST + kLines) {
        OnAdd(static_cast<Line>(id - ID_ADD_FIRST));
        return TRUE;
    }
    if (code == BN_CLICKED && id == ID_REMOVE) {
        OnRemove();
        return TRUE;
    }
    if (code == LBN_DBLCLK && id == ID_BOOK) {
        // AddChosen rather than OnAdd, so that a double click takes the entry under it even while
        // text is typed in the address field.
        AddChosen(kTo);
        return TRUE;
    }
    if (code == LBN_SELCHANGE && id >= ID_LIST_FIRST && id < ID_LIST_FIRST + kLines) {
        OnLineChosen(static_cast<Line>(id - ID_LIST_FIRST));
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
