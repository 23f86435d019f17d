/*
 * Runs two modal dialogs over a private copy of a PARAFORMAT2 record. The constructors take the
 * copy and register the templates, OnInitDialog turns twips into text, DoDataExchange moves text
 * between members and controls, and OnOK checks it, converts it back and rebuilds dwMask to name
 * just what is to be applied. The caller reads the result through GetFormat after IDOK. In
 * CTabsDlg the rows of the position list and the entries of m_tabs run in parallel, the same index
 * meaning the same stop, so the handlers change both together.
 */
#include "itempanes/ParagraphDlg.h"

#include "itempanes/DialogTemplates.h"
#include "plaintools/NumberUtils.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"
#include "platform/ui/sound.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr double kMaxIndent = 9.99;
// The smallest position two decimals can show; it still gives 14 twips, so a stop set here never
// lands on 0.
constexpr double kMinTab = 0.01;
constexpr double kMaxTab = 9.99;
constexpr UINT kHelpId = 57670;

using itempanes::ModalTemplate;

void AddButtons(DialogTemplate& dialog, int x, int y)
{
    dialog.items.emplace_back("Button", "O&K", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, x, y, 50, 14);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, x, y + 18, 50, 14);
    dialog.items.emplace_back("Button", "&Help", kHelpId, kChild | WS_TABSTOP, x, y + 36, 50, 14);
}

DialogTemplate ParagraphTemplate()
{
    DialogTemplate dialog = ModalTemplate(190, 100, "Paragraph");
    dialog.items.emplace_back("Button", "Indent", 0xFFFF, kChild | BS_GROUPBOX, 4, 4, 74, 64);
    const char* labels[] = {"Lef&t:", "R&ight:", "&First Line:"};
    for (int i = 0; i < 3; ++i) {
        // Each label comes directly before its edit field, because a label's mnemonic moves the
        // focus to the control that follows it. The order must also match the consecutive ids from
        // kLeftId on: left, right, first line.
        dialog.items.emplace_back("Static", labels[i], 0xFFFF, kChild, 10, 18 + 16 * i, 36, 8);
        dialog.items.emplace_back("Edit", "", CParagraphDlg::kLeftId + static_cast<UINT>(i),
                                  kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 46, 16 + 16 * i, 28, 12);
    }
    dialog.items.emplace_back("Button", "Alignment", 0xFFFF, kChild | BS_GROUPBOX, 82, 4, 48, 64);
    const char* alignments[] = {"&Left", "C&enter", "&Right"};
    // Only the first radio button opens a group. DDX_Radio exchanges the index within that group,
    // and OnInitDialog and OnOK map 0, 1 and 2 to left, centre and right, so reordering the
    // buttons means changing both.
    for (int i = 0; i < 3; ++i)
        dialog.items.emplace_back("Button", alignments[i], CParagraphDlg::kAlignLeftId + static_cast<UINT>(i),
                                  kChild | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0), 88, 18 + 14 * i,
                                  40, 10);
    AddButtons(dialog, 136, 6);
    return dialog;
}

DialogTemplate TabsTemplate()
{
    DialogTemplate dialog = ModalTemplate(190, 140, "Tabulation");
    dialog.items.emplace_back("Static", "&Tab positions:", 0xFFFF, kChild, 6, 6, 60, 8);
    dialog.items.emplace_back("Static", "(inches)", 5143, kChild, 6, 16, 60, 8);
    dialog.items.emplace_back("ComboBox", "", CTabsDlg::kPositionsId, kChild | WS_TABSTOP | WS_VSCROLL | 0x1, 6, 26,
                              60, 80);
    dialog.items.emplace_back("Static", "&Fill with:", 0xFFFF, kChild, 72, 6, 40, 8);
    dialog.items.emplace_back("Edit", "", CTabsDlg::kFillId, kChild | WS_TABSTOP | WS_BORDER, 72, 16, 20, 12);
    dialog.items.emplace_back("Static", "&Default tab width:", 0xFFFF, kChild, 72, 34, 60, 8);
    dialog.items.emplace_back("Edit", "", CTabsDlg::kDefaultWidthId, kChild | WS_TABSTOP | WS_BORDER, 72, 44, 30, 12);
    dialog.items.emplace_back("Button", "&Set", CTabsDlg::kSetId, kChild | WS_TABSTOP, 6, 112, 40, 14);
    dialog.items.emplace_back("Button", "&Clear", CTabsDlg::kClearId, kChild | WS_TABSTOP, 50, 112, 40, 14);
    dialog.items.emplace_back("Button", "Clear &All", CTabsDlg::kClearAllId, kChild | WS_TABSTOP, 94, 112, 40, 14);
    AddButtons(dialog, 136, 6);
    return dialog;
}

char FillOfLeader(LONG tab)
{
    // The top four bits of a tab entry hold the leader and the low 24 the position: 0x100002D0 is
    // leader 1, a dot, at 720 twips. The cast to DWORD keeps the shift free of sign extension.
    switch ((static_cast<DWORD>(tab) >> 28) & 0xF) {
    case 1: return '.';
    case 2: return '-';
    case 3: return '_';
    default: return ' ';
    }
}

// The inverse of FillOfLeader for the three leaders it knows; any other character becomes 0, which
// reads back as a blank.
DWORD LeaderOfFill(char fill)
{
    switch (fill) {
    case '.': return 1;
    case '-': return 2;
    case '_': return 3;
    default: return 0;
    }
}

std::string Trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    // Covers empty and all-blank text; past this point a last non-blank character is certain to
    // exist.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

void Warn(CWnd& dialog, const std::string& text, UINT icon)
{
    // The icon flag also picks the sound; 0 gives a silent box without an icon.
    if (icon)
        MessageBeep(icon);
    MessageBox(dialog.GetSafeHwnd(), text.c_str(), dialog.GetWindowText().c_str(), MB_OK | icon);
}

}  // namespace

namespace paragraphs {

std::string FormatInches(double inches)
{
    char buffer[32];
    // Rounds to hundredths, so a record's value comes back on that grid: 725 twips show as 0.50
    // and are stored as 720.
    std::snprintf(buffer, sizeof buffer, "%01.2f", inches);
    return buffer;
}

double ParseInches(const std::string& text)
{
    const char* begin = text.c_str();
    while (*begin == ' ' || *begin == '\t')
        ++begin;
    // std::from_chars accepts a leading minus but neither blanks nor a plus, so these are skipped
    // by hand.
    if (*begin == '+')
        ++begin;
    // The fields take the locale's separator as a decimal point, and the
    // numbers they show are written with the C library's.
    std::string number(begin);
    const char separator = GetDecimalSeparator();
    const char* written = std::localeconv()->decimal_point;
    // std::from_chars ignores the locale and knows only the point: with a comma as separator,
    // "1,25" becomes "1.25".
    for (char& c : number)
        if (c == separator || (written && written[0] == c && written[1] == '\0'))
            c = '.';
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // Text after the number is ignored. Text without a number counts as 0, which the range checks
    // for tab positions and the default width then refuse.
    return result.ec == std::errc() ? value : 0;
}

LONG InchesToTwips(double inches)
{
    // Truncation goes towards zero for both signs: 0.57 inches are 820.8 twips and give 820, and
    // -0.57 gives -820. Shown again, 820 twips round back to 0.57.
    return static_cast<LONG>(std::trunc(inches * 1440));
}

std::string RangeMessage(double low, double high)
{
    return "Please enter a number between " + FormatInches(low) + " and " + FormatInches(high);
}

void RegisterTemplates()
{
    // The static runs its initialiser once, however many dialogs are constructed, so both
    // constructors can call this.
    static const bool registered = [] {
        itempanes::RegisterTemplate(CParagraphDlg::kTemplateId, ParagraphTemplate());
        itempanes::RegisterTemplate(CTabsDlg::kTemplateId, TabsTemplate());
        return true;
    }();
    (void)registered;
}

}  // namespace paragraphs

// --- Paragraph --------------------------------------------------------------------------------

CParagraphDlg::CParagraphDlg(DWORD mask, const PARAFORMAT2& format, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Format(format), m_dwMask(mask)
{
    paragraphs::RegisterTemplates();
}

BOOL CParagraphDlg::OnInitDialog()
{
    using paragraphs::FormatInches;
    // The mask tells which values of the record count. One whose bit is missing leaves its field
    // empty, or no alignment chosen, and OnOK does not demand an entry for it.
    if (m_dwMask & PFM_ALIGNMENT) {
        switch (m_Format.wAlignment) {
        case PFA_LEFT: m_nAlignment = 0; break;
        case PFA_CENTER: m_nAlignment = 1; break;
        case PFA_RIGHT: m_nAlignment = 2; break;
        // Any other alignment, such as justified, leaves -1: no button is checked, and OnOK
        // insists on a choice.
        default: break;
        }
    }
    // dxStartIndent is where the first line starts and dxOffset how far the other lines lie from
    // it, so the left indent shown needs both: 1080 + 360 twips show as 1.00.
    if ((m_dwMask & PFM_STARTINDENT) && (m_dwMask & PFM_OFFSET))
        m_sLeft = FormatInches((m_Format.dxStartIndent + m_Format.dxOffset) / 1440.0);
    if (m_dwMask & PFM_OFFSET)
        m_sFirstLine = FormatInches(-m_Format.dxOffset / 1440.0);
    if (m_dwMask & PFM_RIGHTINDENT)
        m_sRight = FormatInches(m_Format.dxRightIndent / 1440.0);
    constexpr WORD kIndent = CParsedEdit::PES_NUMBERS | CParsedEdit::PES_FLOATINGPOINT;
    m_LeftEdit.AttachToDlgItem(kLeftId, this, kIndent);
    m_RightEdit.AttachToDlgItem(kRightId, this, kIndent);
    m_FirstLineEdit.AttachToDlgItem(kFirstLineId, this, kIndent | CParsedEdit::PES_SIGNS);
    // The base call comes last because its data exchange puts the strings and the alignment set
    // above into the controls.
    return CDialog::OnInitDialog();
}

void CParagraphDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Text(exchange, kLeftId, m_sLeft);
    DDX_Text(exchange, kRightId, m_sRight);
    DDX_Text(exchange, kFirstLineId, m_sFirstLine);
    DDX_Radio(exchange, kAlignLeftId, m_nAlignment);
}

bool CParagraphDlg::Refuse(const std::string& text, UINT control)
{
    Warn(*this, text, MB_ICONEXCLAMATION);
    if (CWnd* wnd = GetDlgItem(control))
        GotoDlgCtrl(wnd);
    return false;
}

void CParagraphDlg::OnOK()
{
    using paragraphs::InchesToTwips;
    using paragraphs::ParseInches;
    using paragraphs::RangeMessage;
    if (!UpdateData(TRUE))
        return;
    // Only a record with an empty mask may be confirmed without an alignment; m_nAlignment then
    // stays -1 and PFM_ALIGNMENT stays off.
    if (m_dwMask != 0 && m_nAlignment < 0) {
        Refuse("Please, set left or centered alignment", kAlignLeftId);
        return;
    }
    // A value that was known at the start may be changed but not blanked. A field that began empty
    // may stay empty, and its bit is then left out of the result.
    if ((m_dwMask & PFM_STARTINDENT) && (m_dwMask & PFM_OFFSET) && m_sLeft.empty()) {
        Refuse("Please, specify the Left Margin value", kLeftId);
        return;
    }
    if ((m_dwMask & PFM_RIGHTINDENT) && m_sRight.empty()) {
        Refuse("Please, specify the Right Margin value", kRightId);
        return;
    }
    if ((m_dwMask & PFM_OFFSET) && m_sFirstLine.empty()) {
        Refuse("Please, specify the First Line Indent value", kFirstLineId);
        return;
    }
    // From here on m_Format is changed field by field, and a later refusal leaves it half updated
    // with the dialog open. The next OK starts again from this reset, so the record is complete
    // only after IDOK.
    m_Format.dwMask = 0;
    if (!m_sLeft.empty()) {
        const double value = ParseInches(m_sLeft);
        if (value < 0 || value > kMaxIndent) {
            Refuse(RangeMessage(0, kMaxIndent), kLeftId);
            return;
        }
        m_Format.dwMask |= PFM_STARTINDENT;
        m_Format.dxStartIndent = InchesToTwips(value);
    }
    if (!m_sRight.empty()) {
        const double value = ParseInches(m_sRight);
        if (value < 0 || value > kMaxIndent) {
            Refuse(RangeMessage(0, kMaxIndent), kRightId);
            return;
        }
        m_Format.dwMask |= PFM_RIGHTINDENT;
        m_Format.dxRightIndent = InchesToTwips(value);
    }
    if (!m_sFirstLine.empty()) {
        const double value = ParseInches(m_sFirstLine);
        if (value < -kMaxIndent || value > kMaxIndent) {
            Refuse(RangeMessage(-kMaxIndent, kMaxIndent), kFirstLineId);
            return;
        }
        m_Format.dwMask |= PFM_OFFSET;
        // The opposite sign of the field, undoing the negation in OnInitDialog.
        m_Format.dxOffset = InchesToTwips(value * -1);
        // Must follow the left indent, which at this point is still stored as the start. Left 1.00
        // and first line -0.25 give an offset of 360 and a start of 1440 - 360 = 1080, which
        // OnInitDialog shows as the same two numbers. The lower bound keeps the first line from
        // starting left of 0: left 0.25 with first line -0.50 would otherwise give -360.
        m_Format.dxStartIndent = std::max<LONG>(0, m_Format.dxStartIndent - m_Format.dxOffset);
    }
    if (m_nAlignment >= 0 && m_nAlignment <= 2) {
        static constexpr WORD kAlignments[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT};
        m_Format.dwMask |= PFM_ALIGNMENT;
        m_Format.wAlignment = kAlignments[m_nAlignment];
    }
    EndDialog(IDOK);
}

// --- Tab stops -----------------------------------------------------------------------------------

CTabsDlg::CTabsDlg(DWORD mask, const PARAFORMAT2& format, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Format(format), m_dwMask(mask)
{
    paragraphs::RegisterTemplates();
}

BOOL CTabsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_dwMask & PFM_TABSTOPS) {
        auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kPositionsId));
        // The count comes from the caller's record; clamping keeps the loop inside rgxTabs for a
        // negative or oversized one.
        const int count = std::clamp<int>(m_Format.cTabCount, 0, PARAFORMAT2::kMaxTabStops);
        for (int i = 0; i < count; ++i) {
            const LONG tab = m_Format.rgxTabs[i];
            // Masking off the top byte leaves the position alone, and FillOfLeader reads the
            // leader from the same entry.
            m_tabs.push_back(TabDescription{(tab & 0xFFFFFF) / 1440.0, FillOfLeader(tab)});
            if (combo)
                combo->AddString(paragraphs::FormatInches(m_tabs.back().position).c_str());
        }
    }
    // With nothing selected yet this empties both fields and sets the initial state of the
    // buttons.
    OnSelectionChanged();
    return TRUE;
}

void CTabsDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Text(exchange, kPositionsId, m_sPosition);
    DDX_Text(exchange, kFillId, m_sFill);
    // The width passes through text in both directions: towards the controls width is only shown,
    // and from them it returns with what was typed. Parsing it afterwards therefore serves both,
    // and holds the member to two decimals.
    std::string width = paragraphs::FormatInches(m_dDefaultWidth);
    DDX_Text(exchange, kDefaultWidthId, width);
    m_dDefaultWidth = paragraphs::ParseInches(width);
}

void CTabsDlg::OnSelectionChanged()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kPositionsId));
    const int selected = combo ? combo->GetCurSel() : -1;
    // Without a usable selection both fields are emptied. The test against m_tabs guards the index
    // used below.
    if (selected >= 0 && selected < static_cast<int>(m_tabs.size())) {
        combo->GetLBText(selected, m_sPosition);
        const char fill = m_tabs[static_cast<std::size_t>(selected)].fill;
        // A blank fill is shown as an empty field; OnSet turns an empty field back into a blank.
        m_sFill = fill == ' ' ? std::string() : std::string(1, fill);
    } else {
        m_sPosition.clear();
        m_sFill.clear();
    }
    UpdateData(FALSE);
    UpdateButtons();
}

// Works from m_sPosition and the list as they stand, so the handlers call it after they have
// changed either.
void CTabsDlg::UpdateButtons()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kPositionsId));
    const bool selected = combo && combo->GetCurSel() >= 0;
    if (CWnd* set = GetDlgItem(kSetId))
        set->EnableWindow(!m_sPosition.empty());
    if (CWnd* clear = GetDlgItem(kClearId))
        clear->EnableWindow(selected);
    if (CWnd* clearAll = GetDlgItem(kClearAllId))
        clearAll->EnableWindow(combo && combo->GetCount() > 0);
    if (CWnd* fill = GetDlgItem(kFillId))
        fill->EnableWindow(selected || !m_sPosition.empty());
}

void CTabsDlg::OnSet()
{
    if (!UpdateData(TRUE) || m_sPosition.empty())
        return;
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kPositionsId));
    // The range holds for what was typed; the stop keeps two decimals.
    const double typed = paragraphs::ParseInches(m_sPosition);
    // The field shows the rounded number, 0.333 becoming 0.33, even when the range check below
    // refuses it.
    m_sPosition = paragraphs::FormatInches(typed);
    const double position = paragraphs::ParseInches(m_sPosition);
    UpdateData(FALSE);
    if (typed < kMinTab || typed > kMaxTab) {
        MessageBox(GetSafeHwnd(), paragraphs::RangeMessage(kMinTab, kMaxTab).c_str(), GetWindowText().c_str(), MB_OK);
        if (combo)
            GotoDlgCtrl(combo);
        return;
    }
    std::string fillText = Trimmed(m_sFill);
    // Only the first non-blank character counts: " -x" gives '-'.
    char fill = fillText.empty() ? ' ' : fillText[0];
    m_sFill = fill == ' ' ? std::string() : std::string(1, fill);
    // The search finds the first stop at or beyond the new one and so relies on ascending
    // positions. With stops at 0.50 and 1.50, setting 1.00 finds index 1 and goes between them.
    auto at = std::find_if(m_tabs.begin(), m_tabs.end(), [&](const TabDescription& t) { return t.position >= position; });
    // Taken before the insertion, which invalidates the iterator; the list and m_tabs are both
    // addressed by it afterwards.
    const auto index = static_cast<std::size_t>(at - m_tabs.begin());
    if (at == m_tabs.end() || at->position != position) {
        // The record holds 32 stops: a 33rd could not be written back.
        if (m_tabs.size() >= static_cast<std::size_t>(PARAFORMAT2::kMaxTabStops)) {
            Warn(*this, "A paragraph holds at most 32 tab stops. Clear one before you set another.",
                 MB_ICONEXCLAMATION);
            if (combo)
                GotoDlgCtrl(combo);
            return;
        }
        m_tabs.insert(at, TabDescription{position, fill});
        if (combo)
            combo->InsertString(static_cast<int>(index), m_sPosition.c_str());
    }
    // Does its work when the stop was already there: it gets the new fill and no second row.
    m_tabs[index].fill = fill;
    if (combo)
        combo->SetCurSel(static_cast<int>(index));
    // Selecting a row from code sends no CBN_SELCHANGE, so OnSelectionChanged does not run and the
    // fields are refreshed here.
    UpdateData(FALSE);
    UpdateButtons();
    if (combo)
        GotoDlgCtrl(combo);
}

void CTabsDlg::OnClear()
{
    auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kPositionsId));
    const int selected = combo ? combo->GetCurSel() : -1;
    if (selected >= 0 && selected < static_cast<int>(m_tabs.size())) {
        combo->DeleteString(selected);
        m_tabs.erase(m_tabs.begin() + selected);
        // With the last stop gone there is nothing left to show, so the position and fill fields
        // are emptied too.
        if (combo->GetCount() == 0)
            OnSelectionChanged();
    }
    UpdateButtons();
}

void CTabsDlg::OnClearAll()
{
    if (auto* combo = dynamic_cast<CComboBox*>(GetDlgItem(kPositionsId)))
        combo->ResetContent();
    // An empty m_tabs makes OnOK write a count of 0 with PFM_TABSTOPS still set, which asks for no
    // stops instead of leaving them as they were.
    m_tabs.clear();
    UpdateButtons();
}

void CTabsDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    // The default width is not part of the record; the caller fetches it with GetDefaultTabWidth.
    // Refusing it here leaves m_Format untouched.
    if (m_dDefaultWidth < 0.1 || m_dDefaultWidth > 10.0) {
        Warn(*this, paragraphs::RangeMessage(0.1, 10.0), MB_ICONEXCLAMATION);
        return;
    }
    m_Format.dwMask = PFM_TABSTOPS;
    m_Format.cTabCount = static_cast<short>(m_tabs.size());
    // OnInitDialog and OnSet hold m_tabs to kMaxTabStops entries, so the index stays inside
    // rgxTabs. A stop at 0.50 filled with dots is 720 twips with leader 1, stored as 0x100002D0.
    for (std::size_t i = 0; i < m_tabs.size(); ++i)
        m_Format.rgxTabs[i] = static_cast<LONG>((LeaderOfFill(m_tabs[i].fill) << 28) |
                                                (static_cast<DWORD>(paragraphs::InchesToTwips(m_tabs[i].position)) &
                                                 0xFFFFFF));
    EndDialog(IDOK);
}

BOOL CTabsDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kSetId: OnSet(); return TRUE;
    case kClearId: OnClear(); return TRUE;
    case kClearAllId: OnClearAll(); return TRUE;
    case kPositionsId:
        // Other notifications from the list go on to the base class, as do OK and Cancel.
        if (HIWORD(wParam) == CBN_SELCHANGE) {
            OnSelectionChanged();
            return TRUE;
        }
        break;
    default: break;
    }
    return CDialog::OnCommand(wParam, lParam);
}
