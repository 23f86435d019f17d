/*
 * Lets the user choose, order and reset a grid's columns in a checked tree, and set the longest
 * column width. OnInitDialog copies the header into the controls; from then on the tree itself
 * holds the edited order and checks, and the buttons only rearrange its items. SaveCurrentParams
 * reads the tree back, compares it with the header and replaces the header's columns if they
 * differ. Cancel therefore has nothing to undo. The Up and Down buttons depend on the selection,
 * so each path that changes it ends in UpdateUpDownButtons.
 */
#include "itempanes/EMailGridDlg.h"

#include "itempanes/DialogTemplates.h"

#include "corestore/tree/GridHeader.h"
#include "plaintools/HelpContext.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"

#include <charconv>
#include <vector>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = WS_TABSTOP;

std::string HelpAddress()
{
    return GetHelpSiteAddress() + "/software/Selector/selector-grid.html";
}

DialogTemplate GridTemplate()
{
    using D = CEMailGridDlg;
    DialogTemplate d = itempanes::ModalTemplate(226, 196, "E-mail Selector Grid");
    d.items.emplace_back("Button", "Show in E-mail selector grid format", D::ID_SHOW_GRID,
                         kChild | kTab | BS_AUTOCHECKBOX, 7, 7, 200, 10);
    d.items.emplace_back("Static",
                         "Choose e-mail fields to be visible in Selector. Use Up and Down buttons to change field order.",
                         0xFFFF, kChild, 7, 21, 212, 18);
    d.items.emplace_back("SysTreeView32", "", D::ID_FIELDS, kChild | kTab | WS_BORDER | TVS_SHOWSELALWAYS, 7, 42,
                         150, 118);
    d.items.emplace_back("Button", "Up", D::ID_UP, kChild | kTab, 164, 42, 55, 14);
    d.items.emplace_back("Button", "Down", D::ID_DOWN, kChild | kTab, 164, 60, 55, 14);
    d.items.emplace_back("Button", "Default", D::ID_DEFAULT, kChild | kTab, 164, 84, 55, 14);
    d.items.emplace_back("Static", "Max length of column", 0xFFFF, kChild, 7, 168, 80, 8);
    d.items.emplace_back("Edit", "", D::ID_MAX_LENGTH, kChild | kTab | WS_BORDER | ES_AUTOHSCROLL, 90, 166, 40, 12);
    d.items.emplace_back("Button", "OK", IDOK, kChild | kTab | BS_DEFPUSHBUTTON, 52, 178, 50, 14);
    d.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | kTab, 108, 178, 50, 14);
    d.items.emplace_back("Button", "Help", D::ID_HELP, kChild | kTab, 164, 178, 55, 14);
    return d;
}

// The whole text as a number of the C locale, blanks around it allowed.
bool ReadWholeNumber(const std::string& text, int& value)
{
    // " 42 " gives 42. "12a" fails because reading stops before the end, "+5" because from_chars
    // takes no plus sign, and a number too large for int by its error code. The value is written
    // only on success, so after a failure the caller keeps the old one.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    const size_t last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    int read = 0;
    const auto [at, error] = std::from_chars(begin, end, read);
    if (error != std::errc() || at != end)
        return false;
    value = read;
    return true;
}

}  // namespace

void CEMailGridDlg::RegisterTemplate()
{
    itempanes::RegisterTemplateOnce(kTemplateId, GridTemplate);
}

CEMailGridDlg::CEMailGridDlg(CWnd* parent, CGridHeader& header)
    : CDialog(kTemplateId, parent), m_Header(header), m_pDefaultHeader(std::make_unique<CGridHeader>())
{
    // The template must be registered before the dialog is run, since the base class gets nothing
    // but its id.
    RegisterTemplate();
    m_pDefaultHeader->CreateDefaultEMailGridHeader(false);
}

CEMailGridDlg::~CEMailGridDlg() = default;

CTreeCtrl* CEMailGridDlg::GetFieldList() const
{
    return dynamic_cast<CTreeCtrl*>(GetDlgItem(ID_FIELDS));
}

void CEMailGridDlg::Enable(UINT id, bool on)
{
    if (CWnd* control = GetDlgItem(id))
        control->EnableWindow(on ? TRUE : FALSE);
}

void CEMailGridDlg::FillList(const CGridHeader& header)
{
    CTreeCtrl* tree = GetFieldList();
    if (!tree)
        return;
    // Emptied first, because the list is also refilled while the dialog is open, by the Default
    // button.
    tree->DeleteAllItems();
    for (const CGridColumn& column : header.GetColumns()) {
        HTREEITEM item = tree->InsertItem(column.GetName().c_str(), TVI_ROOT, TVI_LAST);
        tree->SetCheck(item, column.IsVisible() ? TRUE : FALSE);
    }
}

void CEMailGridDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Check(exchange, ID_SHOW_GRID, m_nShowGrid);
    CWnd* length = GetDlgItem(ID_MAX_LENGTH);
    if (!length)
        return;
    if (!exchange->m_bSaveAndValidate) {
        length->SetWindowText(std::to_string(m_nMaxLength));
        return;
    }
    // A bad number is only noted here; SaveCurrentParams reads the flag right after UpdateData and
    // shows the message. m_nMaxLength keeps its last good value meanwhile.
    m_bLengthValid = ReadWholeNumber(length->GetWindowText(), m_nMaxLength);
}

BOOL CEMailGridDlg::OnInitDialog()
{
    // Read from the header before UpdateData(FALSE) puts the member into the edit box.
    m_nMaxLength = m_Header.GetColumnMaxWidth();
    CDialog::OnInitDialog();
    SetHelpContext(HelpAddress().c_str());
    // The tree control wants its check box style set after it is created and before it gets items;
    // checks set on items added earlier could be lost. So this stays ahead of FillList.
    if (CTreeCtrl* tree = GetFieldList())
        tree->ModifyStyle(0, TVS_CHECKBOXES);
    Enable(ID_UP, false);
    Enable(ID_DOWN, false);
    FillList(m_Header);
    // Must come before OnShowGrid, which takes the check box's state back into m_nShowGrid: a
    // value set by SetShowGrid would otherwise be overwritten by the still unset box.
    UpdateData(FALSE);
    OnShowGrid();
    if (CWnd* option = GetDlgItem(ID_SHOW_GRID))
        option->ShowWindow(m_bHideOption ? SW_HIDE : SW_SHOW);
    return TRUE;
}

void CEMailGridDlg::OnShowGrid()
{
    // The member serves as the state when the check box cannot be found.
    int show = m_nShowGrid;
    if (auto* check = dynamic_cast<CButton*>(GetDlgItem(ID_SHOW_GRID)))
        show = check->GetCheck();
    m_nShowGrid = show;
    if (!show) {
        for (UINT id : {ID_FIELDS, ID_MAX_LENGTH, ID_UP, ID_DOWN})
            Enable(id, false);
        return;
    }
    Enable(ID_FIELDS, true);
    Enable(ID_MAX_LENGTH, true);
    // Up and Down are not simply switched on again: whether they can work depends on the selected
    // item's neighbours.
    UpdateUpDownButtons();
}

void CEMailGridDlg::UpdateUpDownButtons()
{
    CTreeCtrl* tree = GetFieldList();
    HTREEITEM selected = tree ? tree->GetSelectedItem() : nullptr;
    // With the first of three items selected, Up is off and Down is on; with nothing selected both
    // are off.
    Enable(ID_UP, selected && tree->GetPrevSiblingItem(selected));
    Enable(ID_DOWN, selected && tree->GetNextSiblingItem(selected));
}

void CEMailGridDlg::MoveSelected(HTREEITEM after)
{
    CTreeCtrl* tree = GetFieldList();
    HTREEITEM selected = tree ? tree->GetSelectedItem() : nullptr;
    if (!selected)
        return;
    // An item is moved by deleting it and inserting it anew, so its text and check are saved first
    // and its old handle is dead afterwards. For that reason `after` must never be the selected
    // item itself.
    const std::string text = tree->GetItemText(selected);
    const BOOL check = tree->GetCheck(selected);
    tree->DeleteItem(selected);
    HTREEITEM moved = tree->InsertItem(text.c_str(), TVI_ROOT, after);
    tree->SelectItem(moved);
    tree->SetCheck(moved, check);
    UpdateUpDownButtons();
}

void CEMailGridDlg::OnUp()
{
    CTreeCtrl* tree = GetFieldList();
    HTREEITEM selected = tree ? tree->GetSelectedItem() : nullptr;
    HTREEITEM previous = selected ? tree->GetPrevSiblingItem(selected) : nullptr;
    if (!previous)
        return;
    // Going up one place means standing behind the item two places above. In A, B, C with C
    // selected, C goes after A and gives A, C, B; with B selected nothing stands before A, so B
    // goes to the top.
    HTREEITEM beforePrevious = tree->GetPrevSiblingItem(previous);
    MoveSelected(beforePrevious ? beforePrevious : TVI_FIRST);
}

void CEMailGridDlg::OnDown()
{
    CTreeCtrl* tree = GetFieldList();
    HTREEITEM selected = tree ? tree->GetSelectedItem() : nullptr;
    HTREEITEM next = selected ? tree->GetNextSiblingItem(selected) : nullptr;
    if (!next)
        return;
    MoveSelected(next);
}

void CEMailGridDlg::OnDefault()
{
    // Only the tree is reset. The header changes on OK, and the length in the edit box stays as
    // typed.
    FillList(*m_pDefaultHeader);
    UpdateUpDownButtons();
}

bool CEMailGridDlg::SaveCurrentParams()
{
    UpdateData(TRUE);
    if (!m_bLengthValid) {
        MessageBox(GetSafeHwnd(), "Please enter an integer.", GetWindowText().c_str(), MB_OK | MB_ICONEXCLAMATION);
        if (CWnd* length = GetDlgItem(ID_MAX_LENGTH))
            length->SetFocus();
        return false;
    }
    m_Header.SetColumnMaxWidth(m_nMaxLength);
    CTreeCtrl* tree = GetFieldList();
    if (!tree)
        return true;
    struct Field {
        std::string name;
        bool visible;
    };
    std::vector<Field> fields;
    for (HTREEITEM item = tree->GetRootItem(); item; item = tree->GetNextSiblingItem(item))
        fields.push_back({tree->GetItemText(item), tree->GetCheck(item) != FALSE});
    // The sizes are compared first, which keeps fields[i] within range in the loop below. The
    // comparison goes place by place, so two columns that changed places count as a change even
    // with the same checks.
    bool same = fields.size() == m_Header.GetColumns().size();
    size_t i = 0;
    for (auto column = m_Header.GetColumns().begin(); same && column != m_Header.GetColumns().end(); ++column, ++i)
        same = column->GetName() == fields[i].name && column->IsVisible() == fields[i].visible;
    if (same)
        return true;
    // One change of the header for the whole rebuild.
    CGridHeader rebuilt;
    // The new header starts without the dialog's length, so it is given the one just stored before
    // it is copied over m_Header.
    rebuilt.SetColumnMaxWidth(m_Header.GetColumnMaxWidth());
    for (const Field& field : fields)
        rebuilt.AddColumn(field.name, field.visible);
    m_Header.Copy(rebuilt);
    return true;
}

void CEMailGridDlg::OnOK()
{
    // A refused length keeps the dialog open, with the focus in the edit box.
    if (!SaveCurrentParams())
        return;
    EndDialog(IDOK);
}

BOOL CEMailGridDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case ID_UP: OnUp(); return TRUE;
        case ID_DOWN: OnDown(); return TRUE;
        case ID_DEFAULT: OnDefault(); return TRUE;
        case ID_SHOW_GRID: OnShowGrid(); return TRUE;
        case ID_HELP: ShowHelp(HelpAddress().c_str()); return TRUE;
        default: break;
        }
    }
    return CDialog::OnCommand(wParam, lParam);
}

LRESULT CEMailGridDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        // Selecting with the mouse or the keyboard reaches the dialog only through this
        // notification; without it Up and Down would keep the state of the former selection.
        if (header && header->idFrom == ID_FIELDS && header->code == TVN_SELCHANGED) {
            UpdateUpDownButtons();
            return 0;
        }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
