/*
 * Fills a modal dialog with two lists and lets the user move delivery entries from the left one to
 * the right one. Rows and data are tied by index alone: a row on the left is the same index in
 * m_Sources, and a row on the right is the same index in m_ToList. The button handlers therefore
 * change m_ToList first and then have FillChosen rebuild the right list from it. OnCommand runs
 * the handlers, ends the dialog with special results for two of the buttons, and leaves the rest,
 * OK and Cancel among them, to CDialog.
 */
#include "itempanes/RecipientsQuery.h"

#include "itempanes/DialogTemplates.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/window.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;

DialogTemplate QueryTemplate()
{
    DialogTemplate d = itempanes::ModalTemplate(320, 200, "Recipients");
    // Labels stand directly before their controls, because a dialog passes a label's mnemonic on
    // to the next control in the order.
    d.items.emplace_back("Static", "&Address book:", 0xFFFF, kChild, 6, 6, 120, 8);
    // Neither list box has the LBS_SORT style. Sorted rows would no longer match the indexes the
    // handlers use.
    d.items.emplace_back("ListBox", "", CQueryRecipientsDialog::ID_SOURCE, kChild | kTab | WS_BORDER | WS_VSCROLL, 6,
                         16, 130, 124);
    d.items.emplace_back("Button", "&Add ->", CQueryRecipientsDialog::ID_ADD, kChild | kTab, 142, 40, 36, 14);
    d.items.emplace_back("Button", "<- &Remove", CQueryRecipientsDialog::ID_REMOVE, kChild | kTab, 142, 60, 36, 14);
    d.items.emplace_back("Static", "Re&cipients:", 0xFFFF, kChild, 184, 6, 120, 8);
    d.items.emplace_back("ListBox", "", CQueryRecipientsDialog::ID_CHOSEN, kChild | kTab | WS_BORDER | WS_VSCROLL, 184,
                         16, 130, 124);
    d.items.emplace_back("Static", "A&ddress:", 0xFFFF, kChild, 6, 148, 34, 8);
    d.items.emplace_back("Edit", "", CQueryRecipientsDialog::ID_ADDRESS, kChild | kTab | WS_BORDER | ES_AUTOHSCROLL,
                         42, 146, 200, 12);
    d.items.emplace_back("Button", "Add a&ddress", CQueryRecipientsDialog::ID_ADD_ADDRESS, kChild | kTab, 248, 145, 66,
                         14);
    d.items.emplace_back("Button", "&New Delivery...", CQueryRecipientsDialog::ID_NEW, kChild | kTab, 6, 180, 70, 14);
    d.items.emplace_back("Button", "&Show", CQueryRecipientsDialog::ID_SHOW, kChild | kTab, 80, 180, 50, 14);
    d.items.emplace_back("Button", "OK", IDOK, kChild | kTab | BS_DEFPUSHBUTTON, 208, 180, 50, 14);
    d.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | kTab, 264, 180, 50, 14);
    return d;
}

std::string Trimmed(const std::string& text)
{
    // Without this test a text of blanks alone would pass npos to substr, which throws. Otherwise
    // the count is last minus first plus one: text in columns 2 to 4 gives 3 characters.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The entry the item stands for.
std::unique_ptr<CDeliveryItem> EntryOf(const CNode& node)
{
    // Builds a new entry from the node on each call. Nodes of other kinds give null, and both
    // callers pass over them.
    if (const auto* delivery = dynamic_cast<const CDeliveryNode*>(&node))
        return std::make_unique<CDeliveryItem>(*delivery);
    if (const auto* group = dynamic_cast<const CGroupDeliveryNode*>(&node))
        return std::make_unique<CDeliveryItem>(*group);
    return nullptr;
}

std::string RowOf(const CDeliveryItem& item)
{
    if (item.GetEmail().empty())
        return item.GetName();
    // A typed address has the same name and e-mail, so it is shown once and not repeated in angle
    // brackets.
    if (item.GetName().empty() || item.GetName() == item.GetEmail())
        return item.GetEmail();
    return item.GetName() + " <" + item.GetEmail() + ">";
}

}  // namespace

void CQueryRecipientsDialog::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, QueryTemplate);
}

CQueryRecipientsDialog::CQueryRecipientsDialog(CQBX& doc, int option, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Doc(doc), m_nOption(option)
{
    // The base class has received only the template's id so far; the template itself is registered
    // before a caller can open the dialog.
    RegisterTemplate();
}

BOOL CQueryRecipientsDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    // A second run of the same dialog object starts from an empty list, or the old nodes would
    // shift the indexes.
    m_Sources.clear();
    auto* source = dynamic_cast<CListBox*>(GetDlgItem(ID_SOURCE));
    for (CNode* node : m_Doc.GetDeliveries()) {
        const auto* element = dynamic_cast<const CElement*>(node);
        if (!element || element->IsSelfOrDescendantOfRecycleBin())
            continue;
        if (m_nOption == kDeliveriesOnly && node->GetNodeType() != NT_DELIVERY)
            continue;
        std::unique_ptr<CDeliveryItem> entry = EntryOf(*node);
        if (!entry)
            continue;
        // The node and its row are added together, after the filters, so that a skipped node
        // leaves no gap in either.
        m_Sources.push_back(node);
        if (source)
            source->AddString(RowOf(*entry).c_str());
    }
    FillChosen();
    return TRUE;
}

void CQueryRecipientsDialog::FillChosen()
{
    auto* chosen = dynamic_cast<CListBox*>(GetDlgItem(ID_CHOSEN));
    if (!chosen)
        return;
    chosen->ResetContent();
    for (const auto& item : m_ToList)
        chosen->AddString(RowOf(*item).c_str());
}

void CQueryRecipientsDialog::OnAdd()
{
    auto* source = dynamic_cast<CListBox*>(GetDlgItem(ID_SOURCE));
    // GetCurSel gives -1 when no row is selected, and the range check below turns that into doing
    // nothing.
    const int at = source ? source->GetCurSel() : -1;
    if (at < 0 || at >= static_cast<int>(m_Sources.size()))
        return;
    std::unique_ptr<CDeliveryItem> entry = EntryOf(*m_Sources[static_cast<std::size_t>(at)]);
    if (!entry)
        return;
    // One entry per recipient.
    for (const auto& item : m_ToList)
        if (*item == *entry)
            return;
    m_ToList.push_back(std::move(entry));
    FillChosen();
}

void CQueryRecipientsDialog::OnRemove()
{
    auto* chosen = dynamic_cast<CListBox*>(GetDlgItem(ID_CHOSEN));
    const int at = chosen ? chosen->GetCurSel() : -1;
    if (at < 0 || at >= static_cast<int>(m_ToList.size()))
        return;
    // Copies the entries except the chosen one: with three entries and at = 1, those at 0 and 2
    // are kept, in their order.
    CDeliveryItemList kept;
    int i = 0;
    for (const auto& item : m_ToList)
        if (i++ != at)
            kept.push_back(std::make_unique<CDeliveryItem>(*item));
    m_ToList = kept;
    FillChosen();
}

void CQueryRecipientsDialog::OnAddAddress()
{
    const std::string address = Trimmed(GetDlgItemText(ID_ADDRESS));
    if (address.empty())
        return;
    auto entry = std::make_unique<CDeliveryItem>();
    // The typed text serves as both name and e-mail, which RowOf then shows as a plain address.
    entry->SetName(address.c_str());
    entry->SetEmail(address.c_str());
    m_ToList.push_back(std::move(entry));
    SetDlgItemText(ID_ADDRESS, "");
    FillChosen();
}

BOOL CQueryRecipientsDialog::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case ID_ADD: OnAdd(); return TRUE;
        case ID_REMOVE: OnRemove(); return TRUE;
        case ID_ADD_ADDRESS: OnAddAddress(); return TRUE;
        case ID_NEW: EndDialog(static_cast<int>(kNewItem)); return TRUE;
        case ID_SHOW: {
            auto* source = dynamic_cast<CListBox*>(GetDlgItem(ID_SOURCE));
            const int at = source ? source->GetCurSel() : -1;
            if (at < 0 || at >= static_cast<int>(m_Sources.size()))
                return TRUE;
            // The id is stored before the dialog ends, so the caller can read it through
            // GetShownItem once it gets kShowItem. With no row selected the dialog stays open.
            m_ShownItem = m_Sources[static_cast<std::size_t>(at)]->GetID();
            EndDialog(static_cast<int>(kShowItem));
            return TRUE;
        }
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}
