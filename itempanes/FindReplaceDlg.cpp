/*
 * Runs a find and replace dialog that stays open and works on whichever element window the target
 * provider returns. Find Next, Replace and Replace All meet in Press, which reads the controls,
 * prepares a search request, hands it to the target's Find and turns the result into the status
 * line. The request is kept between presses and replaced only when the term or a matching switch
 * changes. The target is asked for anew on each press and never stored.
 */
#include "itempanes/FindReplaceDlg.h"

#include "itempanes/DialogTemplates.h"
#include "itempanes/ElementWnd.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

DialogTemplate FindReplaceTemplate()
{
    DialogTemplate dialog = itempanes::ModalTemplate(260, 110, "Find and Replace");
    dialog.items.emplace_back("Static", "Fi&nd what:", 0xFFFF, kChild, 6, 9, 48, 8);
    dialog.items.emplace_back("Edit", "", CFindReplaceDlg::kFindWhatId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                              56, 7, 130, 12);
    dialog.items.emplace_back("Static", "Re&place with:", 0xFFFF, kChild, 6, 27, 48, 8);
    dialog.items.emplace_back("Edit", "", CFindReplaceDlg::kReplaceWithId,
                              kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 56, 25, 130, 12);
    dialog.items.emplace_back("Button", "Match &whole word only", CFindReplaceDlg::kWholeWordId,
                              kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 46, 100, 10);
    dialog.items.emplace_back("Button", "Match &case", CFindReplaceDlg::kMatchCaseId,
                              kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 6, 60, 100, 10);
    dialog.items.emplace_back("Button", "Direction", 0xFFFF, kChild | BS_GROUPBOX, 110, 42, 76, 30);
    // WS_GROUP makes Up the first button of the direction group, which DDX_Radio needs: it counts
    // from there.
    dialog.items.emplace_back("Button", "&Up", CFindReplaceDlg::kUpId,
                              kChild | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 116, 55, 30, 10);
    dialog.items.emplace_back("Button", "&Down", CFindReplaceDlg::kDownId, kChild | BS_AUTORADIOBUTTON, 150, 55, 34, 10);
    dialog.items.emplace_back("Static", "", CFindReplaceDlg::kStatusId, kChild, 6, 80, 180, 20);
    dialog.items.emplace_back("Button", "&Find Next", CFindReplaceDlg::kFindNextId,
                              kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 196, 6, 58, 14);
    dialog.items.emplace_back("Button", "&Replace", CFindReplaceDlg::kReplaceId, kChild | WS_TABSTOP, 196, 24, 58, 14);
    dialog.items.emplace_back("Button", "Replace &All", CFindReplaceDlg::kReplaceAllId, kChild | WS_TABSTOP, 196, 42,
                              58, 14);
    dialog.items.emplace_back("Button", "Close", IDCANCEL, kChild | WS_TABSTOP, 196, 60, 58, 14);
    return dialog;
}

void RegisterTemplate()
{
    // The static's initializer runs on the first call only, so opening further dialogs does not
    // register the template again.
    static const bool registered = [] {
        itempanes::RegisterTemplate(CFindReplaceDlg::kTemplateId, FindReplaceTemplate());
        return true;
    }();
    (void)registered;
}

}  // namespace

CFindReplaceDlg::CFindReplaceDlg(CTargetProvider target, CWnd* parent)
    : CDialog(kTemplateId, parent), m_Target(std::move(target))
{
    RegisterTemplate();
}

CFindReplaceDlg::~CFindReplaceDlg() = default;

BOOL CFindReplaceDlg::OnInitDialog()
{
    return CDialog::OnInitDialog();
}

void CFindReplaceDlg::DoDataExchange(CDataExchange* exchange)
{
    DDX_Text(exchange, kFindWhatId, m_sFindWhat);
    DDX_Text(exchange, kReplaceWithId, m_sReplaceWith);
    DDX_Check(exchange, kMatchCaseId, m_nMatchCase);
    DDX_Check(exchange, kWholeWordId, m_nWholeWord);
    // Gives the index within the group: 0 for Up, 1 for Down.
    DDX_Radio(exchange, kUpId, m_nDirection);
}

// Returns what the target's Find returned, or false when there is no text or no target. The
// controls are read first because the checks below use the members.
bool CFindReplaceDlg::Press(std::int32_t mode)
{
    UpdateData(TRUE);
    m_sStatus.clear();
    CElementWnd* target = m_Target ? m_Target() : nullptr;
    if (m_sFindWhat.empty() || !target) {
        m_sStatus = m_sFindWhat.empty() ? "Type the text to find." : "There is no text to search.";
        SetDlgItemText(kStatusId, m_sStatus.c_str());
        return false;
    }
    // A new term or new switches start a new request.
    const CSearchSubKey* last = m_pRequest ? &m_pRequest->GetSearchSubKey() : nullptr;
    // Direction, mode and replacement text are not compared, since they are set on the kept
    // request below; changing them does not start over. The pointer last refers into the old
    // request and must not be used once that is replaced.
    if (!last || last->m_sKey != m_sFindWhat || last->m_bCaseSensitive != (m_nMatchCase != 0) ||
        last->m_bWholeWordsOnly != (m_nWholeWord != 0)) {
        CSearchSubKey term;
        term.CreateTextSubKey(m_sFindWhat, m_nMatchCase != 0, m_nWholeWord != 0, true, false);
        m_pRequest = std::make_unique<CSearchFind>(term);
    }
    CSearchFind& request = *m_pRequest;
    request.m_nMode = mode;
    request.m_bBackward = m_nDirection == 0;
    request.m_sReplacement = m_sReplaceWith;
    // Cleared so that an outcome left from the previous press is not reported again.
    request.m_nResult = CSearchFind::ResultNone;
    // The count belongs to the request and can span several presses, so this press is the
    // difference: 3 before and 5 after reads "2 replacements made."
    const std::int32_t countBefore = request.m_nReplaceCount;
    bool found = target->Find(request);
    switch (request.m_nResult) {
    case CSearchFind::ResultNotFound:
        m_sStatus = "Cannot find \"" + m_sFindWhat + "\".";
        break;
    case CSearchFind::ResultReplaced: {
        const std::int32_t now = request.m_nReplaceCount - countBefore;
        m_sStatus = std::to_string(now) + (now == 1 ? " replacement made." : " replacements made.");
        break;
    }
    // A plain hit needs no message; the status was emptied at the start, so an earlier message
    // disappears.
    default:
        break;
    }
    SetDlgItemText(kStatusId, m_sStatus.c_str());
    return found;
}

bool CFindReplaceDlg::OnFindNext()
{
    return Press(CSearchFind::ModeFind);
}

bool CFindReplaceDlg::OnReplace()
{
    return Press(CSearchFind::ModeReplace);
}

bool CFindReplaceDlg::OnReplaceAll()
{
    return Press(CSearchFind::ModeReplaceAll);
}

// The base's OnOK is not called, as it would close the dialog.
void CFindReplaceDlg::OnOK()
{
    // The dialog stays open: Enter finds the next hit.
    OnFindNext();
}

// Only the two replace buttons are handled here; everything else, Close included, takes the base's
// way.
BOOL CFindReplaceDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    switch (LOWORD(wParam)) {
    case kReplaceId:
        OnReplace();
        return TRUE;
    case kReplaceAllId:
        OnReplaceAll();
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}
