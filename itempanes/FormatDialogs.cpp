/*
 * Builds the templates of two modal dialogs in memory and moves data between their controls and
 * plain members. Each constructor registers both templates, so that they exist before the dialog
 * is shown. The formatting dialog unpacks a bit mask into one number a check box, lets
 * DoDataExchange carry these to and from the boxes, and packs them again in OnOK. The symbol
 * dialog fills its list from a fixed table whose index is also the row number, and OnOK turns the
 * chosen rows into a UTF-8 string. The first chosen row is kept for the next symbol dialog.
 */
#include "itempanes/FormatDialogs.h"

#include "itempanes/DialogTemplates.h"

#include "plaintools/HelpContext.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLbsMultiple = 0x0800;     // extended multiple selection
constexpr DWORD kLbsTabStops = 0x0080;
constexpr DWORD kLbsBorderScroll = WS_BORDER | WS_VSCROLL;
const char kHelpTopic[] = "software/Editing/removing-formatting.html";

std::string HelpAddress()
{
    return GetHelpSiteAddress() + "/" + kHelpTopic;
}

using itempanes::ModalTemplate;

// The order is the bit order of the mask and must stay in step with kBoxIds: entry 2, Italics,
// goes with box 11006 and mask value 4.
const char* const kBoxLabels[CDefaultAttributesDlg::kAttributes] = {
    "&Bold", "&Underline", "&Italics", "&Strikeout", "Subsc&ript", "Sup&erscript",
    "Point Si&ze", "&Font Name", "C&olor", "Text Back&ground Color", "In&dentation"};

DialogTemplate RemoveFormattingTemplate()
{
    DialogTemplate dialog = ModalTemplate(220, 170, "Remove Formatting");
    dialog.items.emplace_back("Button", " Styles to clear ", 0xFFFF, kChild | BS_GROUPBOX, 6, 4, 150, 112);
    // Two boxes a line, filled from left to right. Box 10 lands at x = 12 + 72 * 0 = 12 and y = 16
    // + 14 * 5 = 86, so it ends at 96, just above the button at 98; two more attributes would run
    // into that button.
    for (int i = 0; i < CDefaultAttributesDlg::kAttributes; ++i)
        dialog.items.emplace_back("Button", kBoxLabels[i], CDefaultAttributesDlg::kBoxIds[i],
                                  kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 12 + 72 * (i % 2), 16 + 14 * (i / 2), 70, 10);
    dialog.items.emplace_back("Button", "Clear &All the Above", CDefaultAttributesDlg::kClearAllId,
                              kChild | WS_TABSTOP, 12, 98, 90, 14);
    dialog.items.emplace_back("Button", " Apply to ", 0xFFFF, kChild | BS_GROUPBOX, 6, 120, 150, 40);
    dialog.items.emplace_back("Button", "&Text", CDefaultAttributesDlg::kTextId, kChild | WS_TABSTOP | BS_AUTOCHECKBOX,
                              12, 134, 60, 10);
    dialog.items.emplace_back("Button", "Captio&n", CDefaultAttributesDlg::kCaptionId,
                              kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 84, 134, 60, 10);
    dialog.items.emplace_back("Button", "O&K", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 164, 6, 50, 14);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 164, 24, 50, 14);
    dialog.items.emplace_back("Button", "&Help", CDefaultAttributesDlg::kHelpId, kChild | WS_TABSTOP, 164, 42, 50, 14);
    return dialog;
}

DialogTemplate SymbolTemplate()
{
    DialogTemplate dialog = ModalTemplate(191, 104, "Symbol");
    // The list has no sorting style because its row numbers are used as indexes into kSymbols. The
    // tab stop style lines up the labels, which OnInitDialog puts behind a tab.
    dialog.items.emplace_back("ListBox", "", CInsertSymbolDlg::kListId,
                              kChild | WS_TABSTOP | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | kLbsMultiple | kLbsTabStops |
                                  kLbsBorderScroll,
                              7, 7, 130, 90);
    dialog.items.emplace_back("Button", "&Insert", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 144, 7, 40, 14);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 144, 24, 40, 14);
    dialog.items.emplace_back("Button", "&Help", CInsertSymbolDlg::kHelpId, kChild | WS_TABSTOP, 144, 41, 40, 14);
    return dialog;
}

// Shared by all symbol dialogs of the process. SetRememberedIndex stores any number, so the range
// is enforced where the row is selected, in OnInitDialog.
int g_nRememberedSymbol = 0;

}  // namespace

namespace formatdialogs {

void RegisterTemplates()
{
    // The initialiser of a local static runs once, so later calls from either constructor register
    // nothing again.
    static const bool registered = [] {
        itempanes::RegisterTemplate(CDefaultAttributesDlg::kTemplateId, RemoveFormattingTemplate());
        itempanes::RegisterTemplate(CInsertSymbolDlg::kTemplateId, SymbolTemplate());
        return true;
    }();
    (void)registered;
}

}  // namespace formatdialogs

// --- Remove Formatting ---------------------------------------------------------------------------

const UINT CDefaultAttributesDlg::kBoxIds[kAttributes] = {11005, 11008, 11006, 11007, 11010, 11009,
                                                          11000, 11004, 11001, 11002, 11012};

// Bit i of the mask becomes check i: a mask of 5 ticks Bold and Italics. GetMask returns the mask
// as given until OnOK replaces it.
CDefaultAttributesDlg::CDefaultAttributesDlg(UINT mask, CWnd* parent)
    : CFixPosDialog(kTemplateId, parent), m_nMask(mask)
{
    formatdialogs::RegisterTemplates();
    for (int i = 0; i < kAttributes; ++i)
        m_anChecks[i] = (mask >> i) & 1;
}

BOOL CDefaultAttributesDlg::OnInitDialog()
{
    SetHelpContext(HelpAddress().c_str());
    // The flags are copied before the base call because an MFC dialog loads its controls from the
    // members during the base OnInitDialog.
    m_nText = m_bApplyToText ? 1 : 0;
    m_nCaption = m_bApplyToCaption ? 1 : 0;
    BOOL result = CFixPosDialog::OnInitDialog();
    // With the starting values (text on, caption off) the text box stays visible, ticked and
    // greyed, and the caption box is hidden. The boxes keep their ticks while disabled, so OnOK
    // reads back the same two flags.
    if (!(m_bApplyToText && m_bApplyToCaption)) {
        if (CWnd* text = GetDlgItem(kTextId)) {
            text->EnableWindow(FALSE);
            if (!m_bApplyToText)
                text->ShowWindow(SW_HIDE);
        }
        if (CWnd* caption = GetDlgItem(kCaptionId)) {
            caption->EnableWindow(FALSE);
            if (!m_bApplyToCaption)
                caption->ShowWindow(SW_HIDE);
        }
    }
    return result;
}

void CDefaultAttributesDlg::DoDataExchange(CDataExchange* exchange)
{
    for (int i = 0; i < kAttributes; ++i)
        DDX_Check(exchange, kBoxIds[i], m_anChecks[i]);
    DDX_Check(exchange, kTextId, m_nText);
    DDX_Check(exchange, kCaptionId, m_nCaption);
}

void CDefaultAttributesDlg::OnClearAll()
{
    // The boxes are read first because the write below sets all of them, Text and Caption
    // included; without this a tick the user has just changed there would jump back.
    UpdateData(TRUE);
    std::fill(std::begin(m_anChecks), std::end(m_anChecks), 1);
    UpdateData(FALSE);
}

void CDefaultAttributesDlg::OnOK()
{
    // When the exchange fails the dialog stays open and the mask and flags keep their old values.
    if (!UpdateData(TRUE))
        return;
    // The mask is built anew from the eleven boxes, so higher bits of the mask passed in are
    // dropped. Bold and Indentation alone give 1 + 1024 = 1025.
    m_nMask = 0;
    for (int i = 0; i < kAttributes; ++i)
        if (m_anChecks[i])
            m_nMask |= 1u << i;
    m_bApplyToText = m_nText != 0;
    m_bApplyToCaption = m_nCaption != 0;
    EndDialog(IDOK);
}

BOOL CDefaultAttributesDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kClearAllId:
        OnClearAll();
        return TRUE;
    case kHelpId:
        ShowHelp(HelpAddress().c_str());
        return TRUE;
    default:
        return CFixPosDialog::OnCommand(wParam, lParam);
    }
}

// --- Symbol --------------------------------------------------------------------------------------

// The code page 1252 bytes of the list as their Unicode characters; the
// optional hyphen is the soft hyphen (U+00AD).
const CInsertSymbolDlg::Symbol CInsertSymbolDlg::kSymbols[kSymbolCount] = {
    {0x20AC, "Euros"},
    {0x00A2, "Cents"},
    {0x00A3, "Pounds"},
    {0x00A9, "Copyright"},
    {0x00AE, "Registered"},
    {0x2122, "Trademark"},
    {0x00A7, "Section"},
    {0x00B6, "Paragraph marker"},
    {0x00BD, "One half"},
    {0x00BC, "One fourth"},
    {0x00BE, "Three fourths"},
    {0x2022, "Bullet"},
    {0x00AB, "Left double angle bracket"},
    {0x00BB, "Right double angle bracket"},
    {0x00B0, "Degrees"},
    {0x00BA, "Degrees"},
    {0x00B1, "Plus or minus"},
    {0x2014, "Long dash"},
    {0x2013, "Short dash"},
    {0x002D, "Dash"},
    {0x00AD, "Optional hyphen"},
    {0x02DC, "Tilde"},
    {0x2026, "Dots"},
    {0x00B7, "Dot"},
    {0x2018, "Opening apostrophe"},
    {0x2019, "Closing apostrophe"},
    {0x201C, "Opening quotation-mark"},
    {0x201D, "Closing quotation-mark"},
    {0x00A1, "Inverted exclaim"},
    {0x00BF, "Inverted question"},
    {0x00A0, "Short space"},
};

CInsertSymbolDlg::CInsertSymbolDlg(CWnd* parent) : CFixPosDialog(kTemplateId, parent)
{
    formatdialogs::RegisterTemplates();
}

int CInsertSymbolDlg::GetRememberedIndex()
{
    return g_nRememberedSymbol;
}

void CInsertSymbolDlg::SetRememberedIndex(int index)
{
    g_nRememberedSymbol = index;
}

// Taking a row away also clears the list's current row when it is that one; otherwise
// IsRowSelected would go on reporting it. Indexes outside the table are ignored.
void CInsertSymbolDlg::SelectRow(int index, bool select)
{
    if (index < 0 || index >= kSymbolCount)
        return;
    if (select)
        m_extraRows.insert(index);
    else {
        m_extraRows.erase(index);
        if (m_List.GetCurSel() == index)
            m_List.SetCurSel(-1);
    }
}

bool CInsertSymbolDlg::IsRowSelected(int index) const
{
    // A list without a current row answers -1, so the test for index >= 0 keeps -1 from counting
    // as a selected row.
    return m_extraRows.count(index) > 0 || (index >= 0 && m_List.GetCurSel() == index);
}

void CInsertSymbolDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Control(exchange, kListId, m_List);
}

BOOL CInsertSymbolDlg::OnInitDialog()
{
    // The base call comes first: it runs the exchange that attaches m_List to its control, and the
    // list can't be filled before that.
    BOOL result = CFixPosDialog::OnInitDialog();
    m_List.ResetContent();
    for (const Symbol& symbol : kSymbols) {
        std::string row;
        AppendUtf8(row, symbol.character);
        row += '\t';
        row += symbol.label;
        m_List.AddString(row.c_str());
    }
    // Brings any stored number into 0 to 30: -1 becomes 0 and 99 becomes 30.
    g_nRememberedSymbol = std::clamp(g_nRememberedSymbol, 0, kSymbolCount - 1);
    m_List.SetCurSel(g_nRememberedSymbol);
    return result;
}

void CInsertSymbolDlg::OnOK()
{
    // With nothing selected the Insert button does nothing: the dialog stays open and the
    // remembered row is kept.
    bool any = false;
    for (int i = 0; i < kSymbolCount && !any; ++i)
        any = IsRowSelected(i);
    if (!any)
        return;
    m_sSymbols.clear();
    g_nRememberedSymbol = -1;
    for (int i = 0; i < kSymbolCount; ++i) {
        if (!IsRowSelected(i))
            continue;
        AppendUtf8(m_sSymbols, kSymbols[i].character);
        if (g_nRememberedSymbol < 0)
            g_nRememberedSymbol = i;
    }
    EndDialog(IDOK);
}
