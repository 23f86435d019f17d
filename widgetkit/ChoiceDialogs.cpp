/*
 * Builds its dialogs from templates made in memory, fills and adjusts their controls when they
 * open, and turns the controls' state into an answer on OK. RegisterChoiceDialogTemplates files
 * each template under the id that the matching constructor hands to CFixPosDialog, so it has to
 * run before one of the dialogs opens. The separator dialog keeps a vector of text forms parallel
 * to its combo box and parses the current one on OK; the other two let data exchange carry the
 * answer in a public member. Each answers its Help button itself and leaves commands it does not
 * know to the base class.
 */
#include "widgetkit/ChoiceDialogs.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/resources.h"
#include "plaintools/HelpContext.h"
#include "widgetkit/WidgetKitModule.h"
#include "widgetkit/dMessage.h"

#include <cstdio>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const char* const kDelimiterHelp = "software/Im-Exporting/importing-transferring-data-from-a-file.html";
const char* const kGridHelp = "software/Forms-DB-and-Grids/selector-grids.html";
const char* const kNumberingHelp = "software/Outlining/bullets-and-numbering-in-the-selector.html";

std::string HelpPage(const char* page)
{
    return GetHelpSiteAddress() + "/" + page;
}

DialogTemplate DelimiterTemplate()
{
    DialogTemplate dialog = widgetkit::ModalTemplate(152, 41, "Choose Separation Symbol", "MS Shell Dlg");
    // Without CBS_SORT the combo box keeps the order of the AddString calls, so a selection index
    // is also an index into m_asDelimiter. Sorting the box would pair names with the wrong
    // separators. The height of 80 includes the dropped-down list.
    dialog.items.emplace_back("ComboBox", "", CChooseDelimiterDlg::kListId,
                              kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 4, 4, 77, 80);
    dialog.items.emplace_back("Static", "User symbol:", 0xFFFF, kChild, 83, 6, 45, 8);
    dialog.items.emplace_back("Edit", "", CChooseDelimiterDlg::kUserSymbolId, kChild | WS_TABSTOP | WS_BORDER, 130, 4,
                              15, 14);
    widgetkit::AddOkCancelHelp(dialog, "&OK", 4, 24, 45, 14, 4);
    return dialog;
}

DialogTemplate ColumnModeTemplate()
{
    DialogTemplate dialog = widgetkit::ModalTemplate(121, 80, "Choose data to delete", "MS Shell Dlg");
    dialog.items.emplace_back("Button", " Delete ", CColumnModeDlg::kGroupId, kChild | BS_GROUPBOX, 4, 4, 113, 54);
    // WS_GROUP starts the radio group here, and DDX_Radio numbers its buttons from this one in
    // creation order: Item 0, Whole Column 1, Cell 2, Link only 3. These numbers are the values of
    // CColumnModeDlg::Mode, so the order of the four buttons and the enum must change together.
    dialog.items.emplace_back("Button", "&Item", CColumnModeDlg::kItemId,
                              kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 11, 18, 100, 10);
    dialog.items.emplace_back("Button", "&Whole Column", CColumnModeDlg::kColumnId, kChild | BS_AUTORADIOBUTTON, 11, 28,
                              100, 10);
    dialog.items.emplace_back("Button", "C&ell", CColumnModeDlg::kCellId, kChild | BS_AUTORADIOBUTTON, 11, 38, 100, 10);
    dialog.items.emplace_back("Button", "&Link only", CColumnModeDlg::kLinkId, kChild | BS_AUTORADIOBUTTON, 21, 47, 90,
                              10);
    widgetkit::AddOkCancelHelp(dialog, "O&K", 4, 62, 35, 14, 4);
    return dialog;
}

DialogTemplate NumberingTemplate()
{
    DialogTemplate dialog = widgetkit::ModalTemplate(200, 51, "Bullet / Numbering", "MS Shell Dlg");
    dialog.items.emplace_back("Static", "Please set multi-level numbering if desired", 0xFFFF, kChild, 7, 7, 186, 8);
    dialog.items.emplace_back("Button", "Include number of parent Topic (multi-level numbering)",
                              CSelectorNumberingDlg::kIncludeParentId, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 7, 17,
                              186, 10);
    widgetkit::AddOkCancelHelp(dialog, "O&K", 37, 30, 50, 14, 4);
    return dialog;
}

// The format must hold exactly one %d. Results beyond 63 characters would be cut; the texts used
// here stay well below that, even for the longest int.
std::string Format(const char* format, int count)
{
    char text[64];
    std::snprintf(text, sizeof text, format, count);
    return text;
}

}  // namespace

// ---- The separator ----------------------------------------------------------------------

const char* const CChooseDelimiterDlg::kDefaultList =
    ",Comma (,)|\tTabulation (\\t)| Space ( )|.Point (.)|:Colon (:)|;Semicolon (;)| User symbol|";

CChooseDelimiterDlg::CChooseDelimiterDlg(CWnd* parent)
    : CFixPosDialog(kTemplateId, parent), m_strDelimiterList(kDefaultList)
{
}

// Tab and line breaks would not be readable in the edit box, so they get a two-character form that
// SeparatorOf turns back.
std::string CChooseDelimiterDlg::TextOf(char separator)
{
    switch (separator) {
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return std::string(1, separator);
    }
}

// One character stands for itself, so a lone backslash is accepted too. Two characters count when
// they are a backslash with t, n or r. Empty text, "ab" or a backslash with another letter give
// false and leave separator untouched.
bool CChooseDelimiterDlg::SeparatorOf(const std::string& text, char& separator)
{
    if (text.size() == 1) {
        separator = text[0];
        return true;
    }
    if (text.size() == 2 && text[0] == '\\') {
        switch (text[1]) {
        case 't': separator = '\t'; return true;
        case 'n': separator = '\n'; return true;
        case 'r': separator = '\r'; return true;
        default: break;
        }
    }
    return false;
}

void CChooseDelimiterDlg::DoDataExchange(CDataExchange* exchange)
{
    CFixPosDialog::DoDataExchange(exchange);
    DDX_Control(exchange, kUserSymbolId, m_editUserSymbol);
    DDX_Control(exchange, kListId, m_comboDelimiter);
}

BOOL CChooseDelimiterDlg::OnInitDialog()
{
    CFixPosDialog::OnInitDialog();
    SetHelpContext(HelpPage(kDelimiterHelp).c_str());
    // A dialog object can be opened more than once, so the list and its counters start afresh.
    m_comboDelimiter.ResetContent();
    m_asDelimiter.clear();
    m_nDelimiter = 0;
    m_iCurrentDelimiter = -1;
    std::string entry;
    // Each '|' closes an entry: ",Comma (,)|" stores "," in m_asDelimiter and shows "Comma (,)" in
    // the box. Text after the last '|' is dropped, and '|' itself cannot be a listed separator. In
    // the default list the last entry, " User symbol", begins with a space, so the user's symbol
    // starts out as a space.
    for (char c : m_strDelimiterList) {
        if (c != '|') {
            entry += c;
            continue;
        }
        QBX_ASSERT(entry.size() > 1);
        // An empty entry, as from "||", is skipped after the assertion, because it has no first
        // character to use as separator.
        if (!entry.empty()) {
            m_asDelimiter.push_back(TextOf(entry[0]));
            m_comboDelimiter.AddString(entry.substr(1).c_str());
            ++m_nDelimiter;
        }
        entry.clear();
    }
    QBX_ASSERT(m_nDelimiter > 0);
    QBX_ASSERT(static_cast<int>(m_asDelimiter.size()) == m_nDelimiter && m_comboDelimiter.GetCount() == m_nDelimiter);
    m_comboDelimiter.SetCurSel(0);
    // Two characters leave room for the backslash forms that SeparatorOf reads.
    m_editUserSymbol.SetLimitText(2);
    m_bInitialised = true;
    // SetCurSel sends no CBN_SELCHANGE, so the edit box is filled by a direct call.
    // m_iCurrentDelimiter is still -1 here, which keeps that call from storing the edit's text as
    // the user's symbol.
    OnSelChange_comboDelimiter();
    return TRUE;
}

void CChooseDelimiterDlg::OnSelChange_comboDelimiter()
{
    if (!m_bInitialised || m_nDelimiter == 0)
        return;
    // With seven entries last is 6. Going from entry 6 to entry 0 first stores the typed text in
    // m_asDelimiter[6], then shows "," read-only. The store has to come before SetWindowText,
    // which overwrites the typed text.
    const int last = m_nDelimiter - 1;
    // The user's own symbol survives switching away and back.
    if (m_iCurrentDelimiter == last)
        m_asDelimiter[static_cast<size_t>(last)] = m_editUserSymbol.GetWindowText();
    int current = m_comboDelimiter.GetCurSel();
    QBX_ASSERT(current != LB_ERR);
    // No selection (-1) or an index past the end falls back to the first entry, so the vector
    // access below stays in range.
    m_iCurrentDelimiter = current < 0 || current > last ? 0 : current;
    m_editUserSymbol.SetWindowText(m_asDelimiter[static_cast<size_t>(m_iCurrentDelimiter)]);
    m_editUserSymbol.SetReadOnly(m_iCurrentDelimiter != last);
}

// For the last entry the edit box is read directly, because typed text reaches m_asDelimiter only
// when the selection changes.
bool CChooseDelimiterDlg::GetDelimiter(char& separator)
{
    if (m_iCurrentDelimiter < 0 || m_iCurrentDelimiter >= m_nDelimiter)
        return false;
    const std::string text = m_iCurrentDelimiter == m_nDelimiter - 1
                                 ? m_editUserSymbol.GetWindowText()
                                 : m_asDelimiter[static_cast<size_t>(m_iCurrentDelimiter)];
    return SeparatorOf(text, separator);
}

void CChooseDelimiterDlg::OnOK()
{
    char separator = 0;
    // Text that is no separator keeps the dialog open.
    if (!GetDelimiter(separator))
        return;
    // Nothing else writes m_cDelimiter, so after Cancel the public GetDelimiter still returns the
    // earlier value, which is 0 on a first run.
    m_cDelimiter = separator;
    EndDialog(IDOK);
}

void CChooseDelimiterDlg::OnHelp()
{
    ShowHelp(HelpPage(kDelimiterHelp).c_str());
}

BOOL CChooseDelimiterDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kListId && HIWORD(wParam) == CBN_SELCHANGE) {
        OnSelChange_comboDelimiter();
        return TRUE;
    }
    if (id == ID_HELP && HIWORD(wParam) == BN_CLICKED) {
        OnHelp();
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}

// ---- What to copy, cut or delete --------------------------------------------------------

CColumnModeDlg::CColumnModeDlg(const std::string& caption, const std::string& groupText,
                               const std::string& itemText, int selectedCount, int noCell, int linkCount,
                               CWnd* parent)
    : CFixPosDialog(kTemplateId, parent), m_strCaption(caption), m_strGroupText(groupText), m_strItemText(itemText),
      m_nSelected(selectedCount), m_nNoCell(noCell), m_nLinks(linkCount)
{
}

// Cell can still be the value here although its button is hidden, for instance when m_nMode was
// set before the dialog opened. Item and Whole Column pass through unchanged.
int CColumnModeDlg::GetMode() const
{
    if (m_nNoCell && (m_nMode == Cell || m_nMode == LinkOnly))
        return LinkOnly;
    return m_nMode;
}

void CColumnModeDlg::DoDataExchange(CDataExchange* exchange)
{
    CFixPosDialog::DoDataExchange(exchange);
    DDX_Radio(exchange, kItemId, m_nMode);
}

// GetWindowRect gives screen coordinates, but MoveWindow on a child expects the parent's client
// coordinates. A control that does not exist yields an empty rectangle at 0, 0.
CRect CColumnModeDlg::PlaceOf(UINT id) const
{
    CRect place(0, 0, 0, 0);
    if (CWnd* control = GetDlgItem(id)) {
        control->GetWindowRect(&place);
        ScreenToClient(&place);
    }
    return place;
}

void CColumnModeDlg::MoveUp(UINT id, int by)
{
    if (CWnd* control = GetDlgItem(id)) {
        CRect place = PlaceOf(id);
        control->MoveWindow(place.left, place.top - by, place.Width(), place.Height());
    }
}

BOOL CColumnModeDlg::OnInitDialog()
{
    // Existing links preselect Link only, whatever m_nMode held before. This must precede the base
    // call, where data exchange sets the radio buttons from m_nMode.
    if (m_nLinks > 0)
        m_nMode = LinkOnly;
    CFixPosDialog::OnInitDialog();
    SetHelpContext(HelpPage(kGridHelp).c_str());
    if (!m_strCaption.empty())
        SetWindowText(m_strCaption);
    if (!m_strGroupText.empty())
        SetDlgItemText(kGroupId, m_strGroupText);

    CWnd* cell = GetDlgItem(kCellId);
    CWnd* link = GetDlgItem(kLinkId);
    // The height in pixels that hidden buttons leave empty; the group box, the buttons below it
    // and the dialog all shrink or move by this one amount.
    int freed = 0;
    // Without cells the link button moves into the cell button's place and keeps its own size.
    // Both places are read before the move, since the freed height is the distance between them:
    // 47 - 38 = 9 in template units.
    if (m_nNoCell && cell && link) {
        const CRect cellPlace = PlaceOf(kCellId);
        const CRect linkPlace = PlaceOf(kLinkId);
        cell->EnableWindow(FALSE);
        cell->ShowWindow(SW_HIDE);
        link->MoveWindow(cellPlace.left, cellPlace.top, linkPlace.Width(), linkPlace.Height());
        freed = linkPlace.top - cellPlace.top;
    }
    if (m_nLinks == 0 && link) {
        link->EnableWindow(FALSE);
        link->ShowWindow(SW_HIDE);
        // This replaces the amount from the step above and does not add to it, because the link
        // button may already have moved up. With cells and links both absent its top is at 38 and
        // the group ends at 58, so 20 template units are freed in all.
        freed = PlaceOf(kGroupId).bottom - PlaceOf(kLinkId).top;
    } else if (m_nLinks > 1 && link) {
        link->SetWindowText(Format("%d links", m_nLinks));
    }
    if (freed > 0) {
        if (CWnd* group = GetDlgItem(kGroupId)) {
            CRect place = PlaceOf(kGroupId);
            group->MoveWindow(place.left, place.top, place.Width(), place.Height() - freed);
        }
        for (UINT button : {static_cast<UINT>(IDOK), static_cast<UINT>(IDCANCEL), ID_HELP})
            MoveUp(button, freed);
        CRect frame;
        GetWindowRect(&frame);
        // The size from GetWindowRect includes caption and borders, as SetWindowPos expects.
        // SWP_NOMOVE makes it ignore the two zeros, so the dialog stays where it is.
        SetWindowPos(nullptr, 0, 0, frame.Width(), frame.Height() - freed, SWP_NOMOVE | SWP_NOZORDER);
    }
    // Three selected give "3 selected &items" and "3 selected C&ells". For one or none, the item
    // button takes m_strItemText as it is, even when empty, and the cell button keeps the
    // template's text.
    if (m_nSelected > 1) {
        SetDlgItemText(kItemId, Format("%d selected ", m_nSelected) + "&items");
        SetDlgItemText(kCellId, Format("%d selected ", m_nSelected) + "C&ells");
    } else {
        SetDlgItemText(kItemId, m_strItemText);
    }
    return TRUE;
}

BOOL CColumnModeDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_HELP && HIWORD(wParam) == BN_CLICKED) {
        ShowHelp(HelpPage(kGridHelp).c_str());
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}

// ---- Numbering --------------------------------------------------------------------------

CSelectorNumberingDlg::CSelectorNumberingDlg(CWnd* parent) : CFixPosDialog(kTemplateId, parent) {}

void CSelectorNumberingDlg::DoDataExchange(CDataExchange* exchange)
{
    CFixPosDialog::DoDataExchange(exchange);
    // The exchange runs both ways: a value put in m_nIncludeParent before the dialog opens sets
    // the check box, and OK reads the box back.
    DDX_Check(exchange, kIncludeParentId, m_nIncludeParent);
}

BOOL CSelectorNumberingDlg::OnInitDialog()
{
    SetHelpContext(HelpPage(kNumberingHelp).c_str());
    return CFixPosDialog::OnInitDialog();
}

BOOL CSelectorNumberingDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (LOWORD(wParam) == ID_HELP && HIWORD(wParam) == BN_CLICKED) {
        ShowHelp(HelpPage(kNumberingHelp).c_str());
        return TRUE;
    }
    return CFixPosDialog::OnCommand(wParam, lParam);
}

namespace widgetkit {

// Each id must equal the kTemplateId its constructor uses, as that number is the sole link between
// a dialog class and its template.
void RegisterChoiceDialogTemplates(HMODULE module)
{
    RegisterDialogTemplate(module, MAKEINTRESOURCE(CChooseDelimiterDlg::kTemplateId), DelimiterTemplate());
    RegisterDialogTemplate(module, MAKEINTRESOURCE(CColumnModeDlg::kTemplateId), ColumnModeTemplate());
    RegisterDialogTemplate(module, MAKEINTRESOURCE(CSelectorNumberingDlg::kTemplateId), NumberingTemplate());
}

}  // namespace widgetkit
