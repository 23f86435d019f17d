/*
 * Shows a group delivery in a form and writes the edits back into its node. LoadForm fills the
 * controls from the node, and FillList makes the window's own copies of the members, with each
 * row's item data pointing at one of them. Changes of the name, notes and two switches call
 * SaveContent at once, while edits of the recipients change rows and copies and end in
 * ListChanged. SaveForm rebuilds the node's recipients from the rows only while that flag is set.
 * A copy must outlive the rows that point at it.
 */
#include "itempanes/GroupDeliveryWnd.h"

#include "itempanes/DialogTemplates.h"
#include "itempanes/ParsedEdit.h"
#include "itempanes/RecipientsQuery.h"

#include "corestore/document/QBX.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "selector/SelectorIconStrip.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/resources.h"
#include "platform/ui/tooltip.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;
constexpr UINT kNoId = 0xFFFF;
constexpr UINT kNotesCaption = 445;

// Positions are dialog units: the name (36 + 212), the buttons (198 + 50) and the notes (6 + 242)
// all end at 248, which leaves a margin of 6 in the width of 254. The order of the items is the
// tab order, and each label stands directly before its edit because a label's mnemonic moves the
// focus to the control after it.
DialogTemplate GroupTemplate()
{
    using W = CGroupDeliveryWnd;
    DialogTemplate d;
    d.style = WS_CHILD;
    d.cx = 254;
    d.cy = 196;
    d.fontFace = "MS Shell Dlg";
    d.items.emplace_back("Static", "&Name:", kNoId, kChild, 6, 8, 28, 8);
    d.items.emplace_back("Edit", "", W::ID_NAME, kChild | kTab | WS_BORDER | ES_AUTOHSCROLL, 36, 6, 212, 12);
    d.items.emplace_back("Button", "Include in Address &Book", W::ID_ADDRESS_BOOK, kChild | kTab | BS_AUTOCHECKBOX, 6,
                         24, 120, 10);
    d.items.emplace_back("Button", "&Send one message to all recipients", W::ID_SINGLE_MESSAGE,
                         kChild | kTab | BS_AUTOCHECKBOX, 6, 36, 160, 10);
    // LVS_SHOWSELALWAYS keeps the selected row marked while the focus is on a button that acts on
    // it.
    d.items.emplace_back("SysListView32", "", W::ID_LIST,
                         kChild | kTab | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 6, 50, 186, 84);
    d.items.emplace_back("Button", "&Add...", W::ID_ADD, kChild | kTab | WS_GROUP, 198, 50, 50, 14);
    d.items.emplace_back("Button", "Ne&w...", W::ID_NEW, kChild | kTab, 198, 68, 50, 14);
    d.items.emplace_back("Button", "&Remove", W::ID_REMOVE, kChild | kTab, 198, 86, 50, 14);
    d.items.emplace_back("Button", "&Properties...", W::ID_PROPERTIES, kChild | kTab, 198, 104, 50, 14);
    // This label has an id of its own, unlike the name's, because OnInitForm looks it up to give
    // it the bold font.
    d.items.emplace_back("Static", "N&otes", kNotesCaption, kChild, 6, 140, 60, 8);
    d.items.emplace_back("Edit", "", W::ID_NOTES, kChild | kTab | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN,
                         6, 150, 242, 40);
    return d;
}

}  // namespace

void CGroupDeliveryWnd::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, GroupTemplate);
}

CGroupDeliveryWnd::CGroupDeliveryWnd() : CFormWnd(kTemplateId)
{
    RegisterTemplate();
}

CGroupDeliveryWnd::~CGroupDeliveryWnd() = default;

// Null when there is no node or it is of another type, so callers test the result before they use
// it.
CGroupDeliveryNode* CGroupDeliveryWnd::GetGroup() const
{
    return dynamic_cast<CGroupDeliveryNode*>(GetNode());
}

CListCtrl* CGroupDeliveryWnd::GetList() const
{
    return dynamic_cast<CListCtrl*>(GetDlgItem(ID_LIST));
}

std::string CGroupDeliveryWnd::RowText(const CDeliveryItem& item)
{
    std::string text = item.GetName();
    // Only kind 0, a plain address, shows its e-mail: name N with e-mail E gives "N <E>". A
    // reference, or a plain address with an empty e-mail, shows the name alone.
    if (item.GetKind() == 0 && !item.GetEmail().empty())
        text += " <" + item.GetEmail() + ">";
    return text;
}

int CGroupDeliveryWnd::RowImage(const CDeliveryItem& item)
{
    if (item.GetKind() == NT_DELIVERY)
        return kDeliveryImage;
    if (item.GetKind() == NT_GROUP_DELIVERY)
        return kGroupImage;
    return 0;
}

// ---- Loading and storing ------------------------------------------------------------------------

bool CGroupDeliveryWnd::GetFindItems(CFindNextInfo& items)
{
    return AppendFindItems(items, {ID_NAME, ID_NOTES});
}

void CGroupDeliveryWnd::LoadForm()
{
    CGroupDeliveryNode* group = GetGroup();
    if (!group)
        return;
    SetDlgItemText(ID_NAME, group->GetName());
    if (auto* book = dynamic_cast<CButton*>(GetDlgItem(ID_ADDRESS_BOOK)))
        book->SetCheck(group->GetIncludeToAB() ? BST_CHECKED : BST_UNCHECKED);
    if (auto* single = dynamic_cast<CButton*>(GetDlgItem(ID_SINGLE_MESSAGE)))
        single->SetCheck(group->GetSingleMessageFlag() ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemText(ID_NOTES, group->GetNotes());
    FillList();
    // Filling the rows is no edit by the user. With the flag cleared last, a later save leaves the
    // recipients alone until ListChanged sets it again.
    m_bListChanged = false;
}

void CGroupDeliveryWnd::FillList()
{
    CGroupDeliveryNode* group = GetGroup();
    CQBX* doc = group ? group->GetQBX() : nullptr;
    CListCtrl* list = GetList();
    if (!group || !doc || !list)
        return;
    group->MakeSureLoaded();
    // The rows go before the copies they point at, so no row is left with a pointer to a freed
    // item.
    list->DeleteAllItems();
    m_Copies.clear();
    for (const auto& member : group->GetRecipients()) {
        // The change to kind 0 below is made on the copy; the group's own member keeps its kind
        // until a changed list is saved.
        auto copy = std::make_unique<CDeliveryItem>(*member);
        // A member whose item is gone is a plain address from now on.
        if (copy->GetKind() != 0 && (copy->GetItemID().IsNull() || !doc->GetNodeByID(copy->GetItemID(), true, true)))
            copy->SetKind(0);
        m_Copies.push_back(std::move(copy));
        AppendRow(*m_Copies.back());
    }
    UpdateProperties();
}

void CGroupDeliveryWnd::AppendRow(const CDeliveryItem& item)
{
    CListCtrl* list = GetList();
    if (!list)
        return;
    const int row = list->InsertItem(list->GetItemCount(), RowText(item).c_str(), RowImage(item));
    // The row keeps the bare address of the item, so the item must be one held in m_Copies. That
    // vector holds pointers, so the items stay where they are when it grows.
    list->SetItemData(row, reinterpret_cast<DWORD_PTR>(&item));
}

// Name, notes and switches are written on every call, the recipients only after a change of the
// list. Typing in the name therefore leaves the members untouched, unless an earlier Add or Remove
// is still waiting, which the same save then stores.
void CGroupDeliveryWnd::SaveForm()
{
    CGroupDeliveryNode* group = GetGroup();
    if (!group)
        return;
    group->SetName(GetDlgItemText(ID_NAME));
    group->SetNotes(GetDlgItemText(ID_NOTES));
    if (auto* book = dynamic_cast<CButton*>(GetDlgItem(ID_ADDRESS_BOOK)))
        group->SetIncludeToAB(book->GetCheck() == BST_CHECKED);
    if (auto* single = dynamic_cast<CButton*>(GetDlgItem(ID_SINGLE_MESSAGE)))
        group->SetSingleMessageFlag(single->GetCheck() == BST_CHECKED);
    CListCtrl* list = GetList();
    if (!m_bListChanged || !list)
        return;
    CDeliveryItemList members;
    // The group's new members follow the order of the rows. They are fresh copies, so the rows
    // keep pointing at the window's own items after the save.
    for (int i = 0; i < list->GetItemCount(); ++i)
        if (const auto* item = reinterpret_cast<const CDeliveryItem*>(list->GetItemData(i)))
            members.push_back(std::make_unique<CDeliveryItem>(*item));
    group->GetRecipients() = members;
    m_bListChanged = false;
}

// ---- The form's behaviour ---------------------------------------------------------------------

bool CGroupDeliveryWnd::OnInitForm()
{
    // The column first: loading fills the rows.
    if (CListCtrl* list = GetList()) {
        list->SetExtendedStyle(list->GetExtendedStyle() | LVS_EX_FULLROWSELECT);
        CRect client;
        list->GetClientRect(&client);
        list->InsertColumn(0, "Recipient", LVCFMT_LEFT, client.Width());
        // The strip must be registered before Create asks for it by its resource id. An image list
        // that exists already is used again.
        selectoricons::RegisterIconStrip();
        if (m_NodeImages.IsCreated() ||
            m_NodeImages.Create(selectoricons::kStripResource, selectoricons::kCellSize, 0, selectoricons::kTransparent))
            list->SetImageList(&m_NodeImages, LVSIL_SMALL);
    }
    CFormWnd::OnInitForm();
    if (CWnd* caption = GetDlgItem(kNotesCaption); caption && GetBoldFont())
        caption->SetFont(GetBoldFont());
    UpdateProperties();
    OnReadOnlyChanged();
    return true;
}

void CGroupDeliveryWnd::OnReadOnlyChanged()
{
    // Unlike the filter window's, the controls come back when the item is
    // writable again: a consistent behaviour of the form windows.
    const bool readOnly = IsFormReadOnly();
    // Properties is left out of this list because it also needs a selected row; UpdateProperties,
    // called below, decides about it.
    for (UINT id : {ID_NAME, ID_ADDRESS_BOOK, ID_SINGLE_MESSAGE, ID_LIST, ID_ADD, ID_NEW, ID_REMOVE, ID_NOTES})
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(readOnly ? FALSE : TRUE);
    UpdateProperties();
}

void CGroupDeliveryWnd::UpdateProperties()
{
    CListCtrl* list = GetList();
    if (CWnd* properties = GetDlgItem(ID_PROPERTIES))
        properties->EnableWindow(!IsFormReadOnly() && list && list->GetSelectedCount() > 0 ? TRUE : FALSE);
}

// Marks the recipients for the next SaveForm but does not save by itself, unlike the changes of
// the edits and switches in OnCommand.
void CGroupDeliveryWnd::ListChanged()
{
    SetDirty(true);
    m_bListChanged = true;
}

BOOL CGroupDeliveryWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    const UINT code = HIWORD(wParam);
    // A nonzero lParam means the message comes from a control; menu and accelerator commands carry
    // zero and go to the base class. For the controls handled here other notifications end here
    // too: a focus change of the name edit returns TRUE with nothing done.
    if (lParam != 0 && GetDlgItem(id)) {
        switch (id) {
        case ID_NAME:
        case ID_NOTES:
            if (code == EN_CHANGE) {
                SetDirty(true);
                SaveContent();
            }
            return TRUE;
        case ID_ADDRESS_BOOK:
        case ID_SINGLE_MESSAGE:
            if (code == BN_CLICKED) {
                SetDirty(true);
                SaveContent();
            }
            return TRUE;
        case ID_ADD: if (code == BN_CLICKED) OnAdd(); return TRUE;
        case ID_NEW: if (code == BN_CLICKED) OnNew(); return TRUE;
        case ID_REMOVE: if (code == BN_CLICKED) OnRemove(); return TRUE;
        case ID_PROPERTIES: if (code == BN_CLICKED) OnProperties(); return TRUE;
        default: break;
        }
    }
    return CFormWnd::OnCommand(wParam, lParam);
}

LRESULT CGroupDeliveryWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY && lParam) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // A click can select a row or clear the selection, so the state of Properties is worked
        // out anew after it.
        if (header->idFrom == ID_LIST && header->code == NM_CLICK) {
            UpdateProperties();
            return 0;
        }
        if (header->idFrom == ID_LIST && header->code == NM_DBLCLK) {
            OnProperties();
            return 0;
        }
    }
    return CFormWnd::WindowProc(message, wParam, lParam);
}

// ---- The list's buttons ---------------------------------------------------------------------------

void CGroupDeliveryWnd::OnAdd()
{
    CGroupDeliveryNode* group = GetGroup();
    CQBX* doc = group ? group->GetQBX() : nullptr;
    if (!doc)
        return;
    CQueryRecipientsDialog dialog(*doc, kQueryOption, AfxGetMainWnd());
    if (dialog.DoModal() != IDOK)
        return;
    for (const auto& chosen : dialog.GetToList()) {
        // A recipient with the same name and e-mail as an existing copy gets a row on that copy;
        // otherwise a new copy is made. Copies of removed rows still count here, since OnRemove
        // leaves them in m_Copies.
        const CDeliveryItem* row = nullptr;
        for (const auto& copy : m_Copies)
            if (copy->GetName() == chosen->GetName() && copy->GetEmail() == chosen->GetEmail())
                row = copy.get();
        if (!row) {
            m_Copies.push_back(std::make_unique<CDeliveryItem>(*chosen));
            row = m_Copies.back().get();
        }
        AppendRow(*row);
    }
    ListChanged();
}

void CGroupDeliveryWnd::OnNew()
{
    CRecipientPropertyDialog dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    std::string name, address;
    dialog.GetData(name, address);
    // A recipient entered without a name takes its address as the name, so that the row has a
    // text: address E alone shows as "E <E>".
    if (name.empty())
        name = address;
    const CDeliveryItem* row = nullptr;
    for (const auto& copy : m_Copies)
        if (copy->GetName() == name && copy->GetEmail() == address)
            row = copy.get();
    if (!row) {
        auto item = std::make_unique<CDeliveryItem>();
        item->SetName(name.c_str());
        item->SetEmail(address.c_str());
        m_Copies.push_back(std::move(item));
        row = m_Copies.back().get();
    }
    AppendRow(*row);
    ListChanged();
}

void CGroupDeliveryWnd::OnRemove()
{
    CListCtrl* list = GetList();
    if (!list || list->GetSelectedCount() == 0)
        return;
    std::vector<int> rows;
    for (int i = list->GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list->GetNextItem(i, LVNI_SELECTED))
        rows.push_back(i);
    // From the last row up, because deleting a row moves those below it: with rows 1 and 3,
    // removing 1 first would turn 3 into 2. The copies stay in m_Copies until the next FillList or
    // the end of the window.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        list->DeleteItem(*it);
    ListChanged();
    UpdateProperties();
}

void CGroupDeliveryWnd::OnProperties()
{
    CListCtrl* list = GetList();
    const int row = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
    if (row < 0)
        return;
    auto* item = reinterpret_cast<CDeliveryItem*>(list->GetItemData(row));
    if (!item)
        return;
    // A reference has nothing to edit here: the frame is asked to select its item, and the list
    // stays unchanged. The dialog below is for the other kinds.
    if (item->GetKind() == NT_DELIVERY || item->GetKind() == NT_GROUP_DELIVERY) {
        if (CQBXFrame* frame = GetQBXFrame())
            frame->SelectNode(item->GetItemID());
        return;
    }
    CRecipientPropertyDialog dialog(this);
    dialog.SetData(item->GetName(), item->GetEmail());
    if (dialog.DoModal() != IDOK)
        return;
    std::string name, address;
    dialog.GetData(name, address);
    if (name.empty())
        name = address;
    // The edit goes into the window's copy behind the row, and the row's text is then built again
    // from it. The group receives it with the next save of the list.
    item->SetName(name.c_str());
    item->SetEmail(address.c_str());
    list->SetItemText(row, 0, RowText(*item).c_str());
    ListChanged();
}
