/*
 * Asks the user what to do with one misspelled word and hands the answer back through the dialog's
 * end code and its replacement text. The layout is built in code and registered before a dialog
 * can run. The constructor proposes the first suggestion, picking another one only rewrites the
 * edit box, and the member behind that box catches up when OK reads the controls back. Ignore and
 * Add end the dialog with codes of their own and leave the handling of the word to the caller.
 */
#include "widgetkit/SpellCorrectionDlg.h"

#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr UINT kLbnSelChange = 1;

DialogTemplate CorrectionTemplate()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 230;
    dialog.cy = 120;
    dialog.caption = "Spelling";
    dialog.fontFace = "MS Shell Dlg";
    dialog.items.emplace_back("Static", "Not in dictionary:", 0xFFFF, kChild, 6, 6, 70, 8);
    dialog.items.emplace_back("Static", "", CSpellCorrectionDlg::kWordId, kChild, 80, 6, 90, 8);
    dialog.items.emplace_back("Static", "C&hange to:", 0xFFFF, kChild, 6, 22, 70, 8);
    dialog.items.emplace_back("Edit", "", CSpellCorrectionDlg::kChangeToId,
                              kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 80, 20, 90, 12);
    dialog.items.emplace_back("Static", "&Suggestions:", 0xFFFF, kChild, 6, 38, 70, 8);
    dialog.items.emplace_back("ListBox", "", CSpellCorrectionDlg::kSuggestionsId,
                              kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 80, 36, 90, 78);
    dialog.items.emplace_back("Button", "&Change", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 176, 6, 50, 14);
    dialog.items.emplace_back("Button", "&Ignore", CSpellCorrectionDlg::kIgnoreId, kChild | WS_TABSTOP, 176, 24, 50,
                              14);
    dialog.items.emplace_back("Button", "&Add", CSpellCorrectionDlg::kAddId, kChild | WS_TABSTOP, 176, 42, 50, 14);
    dialog.items.emplace_back("Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 176, 60, 50, 14);
    return dialog;
}

void RegisterTemplate()
{
    // The initializer of a static local runs once, so later dialogs find the template in place and
    // do not register it again.
    static const bool registered = [] {
        HMODULE module = RegisterModule("widgetkit-spelling");
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CSpellCorrectionDlg::kTemplateId), CorrectionTemplate());
        return true;
    }();
    (void)registered;
}

}  // namespace

CSpellCorrectionDlg::CSpellCorrectionDlg(const std::string& word, std::vector<std::string> suggestions, CWnd* parent)
    : CDialog(kTemplateId, parent), m_sWord(word), m_vSuggestions(std::move(suggestions))
{
    RegisterTemplate();
    // With no suggestions the replacement starts empty, and OK is refused until the user types
    // something.
    if (!m_vSuggestions.empty())
        m_sReplacement = m_vSuggestions.front();
}

BOOL CSpellCorrectionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetDlgItemText(kWordId, m_sWord.c_str());
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kSuggestionsId))) {
        list->ResetContent();
        for (const std::string& suggestion : m_vSuggestions)
            list->AddString(suggestion.c_str());
        if (!m_vSuggestions.empty())
            list->SetCurSel(0);
    }
    return TRUE;
}

void CSpellCorrectionDlg::DoDataExchange(CDataExchange* exchange)
{
    CDialog::DoDataExchange(exchange);
    DDX_Text(exchange, kChangeToId, m_sReplacement);
}

void CSpellCorrectionDlg::OnOK()
{
    // Has to come first: the test below looks at the member, which holds the earlier text until
    // the edit box is read. Spaces and tabs around a word are kept as typed.
    UpdateData(TRUE);
    // Changing a word into nothing would lose it: an empty box keeps the
    // dialog open.
    if (m_sReplacement.find_first_not_of(" \t") == std::string::npos) {
        MessageBox(GetSafeHwnd(), "Type the word to change to, or choose Ignore.", "Spelling",
                   MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    EndDialog(IDOK);
}

BOOL CSpellCorrectionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == kIgnoreId || id == kAddId) {
        // Neither button reads the edit box, so an empty box does not stop the user from ignoring
        // or adding the word.
        EndDialog(id == kIgnoreId ? kIgnored : kAdded);
        return TRUE;
    }
    if (id == kSuggestionsId && HIWORD(wParam) == kLbnSelChange) {
        if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(kSuggestionsId))) {
            std::string text;
            // A negative result leaves the edit box as it was, so typed text is not lost.
            if (list->GetText(list->GetCurSel(), text) >= 0)
                SetDlgItemText(kChangeToId, text.c_str());
        }
        return TRUE;
    }
    return CDialog::OnCommand(wParam, lParam);
}
