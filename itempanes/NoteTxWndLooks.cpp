// The note window's spacing and colour commands, its background, and the
// hidden-text and page-view commands whose state the note keeps.
#include "itempanes/NoteTxWnd.h"
#include "itempanes/EditorFormatting.h"

#include "corestore/kinds/NoteNode.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/OurColor.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/frame.h"
#include "platform/ui/sound.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ColorMenuButton.h"
#include "wintools/ColorFunctions.h"

namespace {

// The line-spacing commands and the editor's value each sets.
struct SLineSpacing {
    UINT id;
    // The same number is sent to the editor by OnLineSpacing and compared with what the editor
    // reports in OnUpdateLineSpacing, so a changed value here alters both the command and its
    // check mark.
    int value;
};
constexpr SLineSpacing kLineSpacings[] = {{43091, 0}, {43092, 20}, {43093, 50}, {43094, 100}};
constexpr UINT ID_LINE_SPACING_BOX = 43090;   // the drop-down, which has no command of its own
constexpr int kParagraphSpace = 200;          // twips, 10 points

}  // namespace

// The handlers look at m_pEditor when they run, not when they are mapped, so mapping needs no
// editor to be present. They hold a bare pointer to the window and must not be called after it is
// gone.
void CNoteTxWnd::MapLookCommands()
{
    for (const SLineSpacing& spacing : kLineSpacings)
        MapCommand(spacing.id, [this, id = spacing.id] { OnLineSpacing(id); });
    // One handler answers for 43090 to 43094: the drop-down and the four values. The ids must stay
    // without gaps, and the end is taken from index 3, so a row added to the table needs this
    // index moved as well.
    MapUpdateRange(ID_LINE_SPACING_BOX, kLineSpacings[3].id, [this](CCmdUI* cmdUI) { OnUpdateLineSpacing(cmdUI); });
    MapCommand(ID_PARA_SPACING, [this] { OnParaSpacing(); });
    MapUpdate(ID_PARA_SPACING, [this](CCmdUI* cmdUI) {
        int after = 0;
        // The focus is asked first, and the spacing counts only when the call succeeds; otherwise
        // the item is disabled and unchecked.
        const bool target = IsFocused() && CaretSpacing(nullptr, &after);
        cmdUI->Enable(target ? TRUE : FALSE);
        cmdUI->SetCheck(target && after != 0 ? 1 : 0);
    });

    auto edit = [this](CCmdUI* cmdUI) { cmdUI->Enable(m_pEditor && IsEditingEnabled() ? TRUE : FALSE); };
    MapCommand(ID_TEXT_COLOR, [this] { OnTextColor(false, false); });
    MapCommand(ID_TEXT_COLOR_RIBBON, [this] { OnTextColor(false, true); });
    MapCommand(ID_TEXT_BK_COLOR, [this] { OnTextColor(true, false); });
    MapCommand(ID_TEXT_BK_COLOR_RIBBON, [this] { OnTextColor(true, true); });
    MapCommand(ID_BK_COLOR, [this] { OnBkColor(); });
    for (UINT id : {ID_TEXT_COLOR, ID_TEXT_COLOR_RIBBON, ID_TEXT_BK_COLOR, ID_TEXT_BK_COLOR_RIBBON, ID_BK_COLOR})
        MapUpdate(id, edit);

    MapCommand(ID_SHOW_HIDDEN_TEXT, [this] { OnShowHiddenText(); });
    MapUpdate(ID_SHOW_HIDDEN_TEXT, [this](CCmdUI* cmdUI) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(m_pEditor && m_pEditor->MenuSelect(ID_TER_SHOW_HIDDEN) ? 1 : 0);
    });
    MapCommand(ID_INSERT_HIDDEN_TEXT, [this] { OnInsertHiddenText(); });
    MapUpdate(ID_INSERT_HIDDEN_TEXT, [this](CCmdUI* cmdUI) {
        cmdUI->Enable(TRUE);
        cmdUI->SetCheck(m_pEditor && m_pEditor->MenuSelect(ID_TER_HIDDEN_AT_CARET) ? 1 : 0);
    });
    MapCommand(ID_PAGE_DOWN, [this] {
        if (m_pEditor)
            m_pEditor->PageDown();
        UpdatePageNumber();
    });
    MapCommand(ID_PAGE_UP, [this] {
        if (m_pEditor)
            m_pEditor->PageUp();
        UpdatePageNumber();
    });
    MapCommand(ID_SHOW_RULER, [this] { OnShowRuler(); });
    MapUpdate(ID_SHOW_RULER, [this](CCmdUI* cmdUI) {
        const CNoteNode* note = GetNoteNode();
        // The mark follows the note's stored state, which OnShowRuler writes, and not the editor.
        // An item that is not a note shows no mark.
        cmdUI->SetCheck(note && note->GetViewData().IsRulerVisible() ? 1 : 0);
    });
    for (const UINT id : {ID_HEADER_FOOTER, ID_EDIT_HEADER_FOOTER})
        MapCommand(id, [this, id] { OnHeaderCommand(id); });
    MapCommand(ID_PAGE_VIEW, [this] { OnPageView(); });
    MapUpdate(ID_PAGE_VIEW, [this](CCmdUI* cmdUI) {
        // With no editor there is nothing to ask, and the item is left as it stands.
        if (!m_pEditor)
            return;
        const UINT command = CQBTer::GetTerCommand(ID_PAGE_VIEW);
        cmdUI->Enable(m_pEditor->MenuEnable(command));
        // The editor's command shows checked while the text is fitted to
        // the window.
        cmdUI->SetCheck(m_pEditor->MenuSelect(command) ? 0 : 1);
    });
}

// The handlers here for page view and hidden text do more than run the editor's command: they also
// store the resulting state with the item. That step would be skipped if the editor took the id
// first.
bool CNoteTxWnd::HandlesBeforeEditor(UINT id)
{
    return id == ID_EDIT_PASTE || id == ID_EDIT_PASTE_PLAIN || id == ID_PAGE_VIEW || id == ID_SHOW_HIDDEN_TEXT ||
           id == ID_INSERT_CHECK_BOX;
}

// Either pointer may be null when the caller wants just the other value. The results count only
// when true comes back.
bool CNoteTxWnd::CaretSpacing(int* lineExtra, int* after) const
{
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return false;
    HWND ter = m_pEditor->GetTerWindow();
    // The editor's call takes the space after ahead of the line extra, the reverse of this
    // method's own order.
    return TerGetParaSpacing(ter, TerGetInfo(ter, TER_INFO_CARET_LINE), nullptr, after, lineExtra) != FALSE;
}

// The value goes in the third place of the spacing call, and -1 stands in the two places this
// command does not set. Id 43092, for example, sends 20.
void CNoteTxWnd::OnLineSpacing(UINT id)
{
    if (!IsFocused())
        return;
    for (const SLineSpacing& spacing : kLineSpacings) {
        if (spacing.id == id)
            TerSetParaSpacing(m_pEditor->GetTerWindow(), -1, -1, spacing.value, TRUE);
    }
}

void CNoteTxWnd::OnUpdateLineSpacing(CCmdUI* cmdUI)
{
    int value = 0;
    if (!IsFocused() || !CaretSpacing(&value, nullptr)) {
        cmdUI->Enable(FALSE);
        return;
    }
    cmdUI->Enable(TRUE);
    bool checked = false;
    // The drop-down's own id is in no row, so it is enabled but never checked. At a value of 50
    // just 43093 is checked; a value outside the table, such as 30, checks nothing.
    for (const SLineSpacing& spacing : kLineSpacings)
        checked = checked || (spacing.id == cmdUI->m_nID && spacing.value == value);
    cmdUI->SetCheck(checked ? 1 : 0);
}

// A toggle decided by the line at the caret: 0 becomes 200, and any other value becomes 0. A
// paragraph with 120 goes to 0, and the next use gives it 200, not 120 again.
void CNoteTxWnd::OnParaSpacing()
{
    int after = 0;
    if (!IsFocused() || !CaretSpacing(nullptr, &after))
        return;
    TerSetParaSpacing(m_pEditor->GetTerWindow(), -1, after == 0 ? kParagraphSpace : 0, -1, TRUE);
}

// Both ids of the text or background pair are passed on whichever was used; fromRibbon tells the
// two apart.
void CNoteTxWnd::OnTextColor(bool background, bool fromRibbon)
{
    if (!m_pEditor)
        return;
    editorformat::ApplyTextColor(*m_pEditor, GetQBXFrame(), background ? ID_TEXT_BK_COLOR : ID_TEXT_COLOR,
                                 background ? ID_TEXT_BK_COLOR_RIBBON : ID_TEXT_COLOR_RIBBON, background, fromRibbon,
                                 true);
}

void CNoteTxWnd::OnBkColor()
{
    CElement* element = GetElement();
    if (m_pEditor && element)
        editorformat::SetBackgroundFromMenu(*m_pEditor, *element, ID_BK_COLOR);
}

void CNoteTxWnd::ApplyBackground()
{
    const CElement* element = GetElement();
    if (m_pEditor && element)
        editorformat::ApplyBackground(*m_pEditor, *element);
}

// Brings the editor's display in line with the view data stored with the item. It changes the
// editor alone and writes nothing back.
void CNoteTxWnd::ApplyViewState()
{
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return;
    ApplyBackground();
    // A pooled editor comes with the display its last owner left.
    const CElement* element = GetElement();
    if (!element)
        return;
    const CGeneralViewData& view = element->GetViewData();
    HWND ter = m_pEditor->GetTerWindow();
    // The editor's command is a toggle, so it is sent only when the two states differ. Sent every
    // time, it would switch off a display that was already right.
    if ((TerIsHiddenTextShown(ter) != FALSE) != view.IsShowHiddenText())
        m_pEditor->TerMenu(ID_TER_SHOW_HIDDEN);
    // Fitted view is the opposite of page view, so toggling it once is enough to reach the stored
    // page mode.
    if ((TerIsPageView(ter) != FALSE) != view.IsPageMode())
        m_pEditor->TerMenu(ID_TER_FITTED_VIEW);
    // The ruler is set outright, so it needs no comparison first. An item that is not a note gets
    // no ruler.
    m_pEditor->ShowRuller(GetNoteNode() && view.IsRulerVisible());
}

void CNoteTxWnd::OnShowHiddenText()
{
    if (!m_pEditor)
        return;
    m_pEditor->OnTerCommand(ID_SHOW_HIDDEN_TEXT);
    m_pEditor->Invalidate(FALSE);
    CNoteNode* note = GetNoteNode();
    if (!note)
        return;
    // The state is read back after the toggle instead of being worked out beforehand, so the note
    // stores what the editor really shows. Reading it earlier would store the opposite.
    note->GetViewData().SetShowHiddenText(m_pEditor->MenuSelect(ID_TER_SHOW_HIDDEN) != FALSE);
    note->SetDirty(true, true, true);
}

void CNoteTxWnd::OnInsertHiddenText()
{
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return;
    HWND ter = m_pEditor->GetTerWindow();
    // With the caret in hidden text the command takes the style off again, and leaves the showing
    // of hidden text as it is.
    if (m_pEditor->MenuSelect(ID_TER_HIDDEN_AT_CARET)) {
        TerSetCharStyle(ter, ter::TS_HIDDEN, FALSE, TRUE);
        return;
    }
    // What is made hidden stays in sight while it is being written.
    if (!m_pEditor->MenuSelect(ID_TER_SHOW_HIDDEN))
        OnShowHiddenText();
    TerSetCharStyle(ter, ter::TS_HIDDEN, TRUE, TRUE);
}

void CNoteTxWnd::OnPageView()
{
    if (!m_pEditor)
        return;
    m_pEditor->OnTerCommand(ID_PAGE_VIEW);
    m_pEditor->TerMenu(ID_TER_REPAGINATE);
    m_pEditor->Invalidate(FALSE);
    // The editor's command is checked while the text is fitted to the window, so its state is
    // turned round: checked stores page mode off, unchecked stores it on. It has to be read after
    // the command has run.
    if (CElement* element = GetElement())
        element->GetViewData().SetPageMode(!m_pEditor->MenuSelect(CQBTer::GetTerCommand(ID_PAGE_VIEW)));
}

// Keeps the view in step with the header command. The view is switched when both commands are
// checked or both are unchecked, and left alone when they differ. The page mode stored with the
// item is not written here, as OnPageView does.
BOOL CNoteTxWnd::OnHeaderCommand(UINT id)
{
    if (!m_pEditor)
        return FALSE;
    const BOOL handled = m_pEditor->OnTerCommand(id);
    // Page view shows checked when the editor's command does not.
    if (handled && m_pEditor->IsCommandChecked(ID_PAGE_VIEW) == m_pEditor->IsCommandChecked(ID_HEADER_FOOTER)) {
        m_pEditor->OnTerCommand(ID_PAGE_VIEW);
        m_pEditor->TerMenu(ID_TER_REPAGINATE);
    }
    m_pEditor->Invalidate(FALSE);
    return handled;
}

void CNoteTxWnd::OnShowRuler()
{
    if (!m_pEditor)
        return;
    m_pEditor->TerMenu(ID_TER_RULER);
    m_pEditor->Invalidate(FALSE);
    CNoteNode* note = GetNoteNode();
    QBX_ASSERT(note);
    if (!note)
        return;
    // Read after the toggle, as with hidden text, so the stored flag matches the ruler now on
    // screen.
    note->GetViewData().SetRulerVisible(m_pEditor->IsRullerShown());
    note->SetDirty(true, true, true);
}

std::string CNoteTxWnd::GetPositionDescription() const
{
    return m_pEditor ? m_pEditor->GetPositionDescription() : std::string();
}

int CNoteTxWnd::GetPageCount() const
{
    return m_pEditor ? m_pEditor->GetPageCount() : 0;
}

void CNoteTxWnd::UpdatePageNumber()
{
    CQBXFrame* pFrame = GetQBXFrame();
    QBX_ASSERT(pFrame != NULL);
    if (pFrame)
        pFrame->UpdatePageNumber();
}

// The page in lParam counts from zero: with 5 pages, 0 to 4 are accepted, while 5 or -1 beeps and
// refreshes the frame's page number. The result is 0 in every case, so the sender can't tell a
// refusal from a jump.
LRESULT CNoteTxWnd::OnGotoPage(WPARAM, LPARAM lParam)
{
    if (!m_pEditor)
        return 0;
    // Compared at full width, so that a large value can't be cut down to an int that passes for a
    // real page. After the test it is below the page count and fits.
    const long long page = static_cast<long long>(lParam);
    if (page < 0 || page >= m_pEditor->GetPageCount()) {
        MessageBeep(0xFFFFFFFF);
        UpdatePageNumber();
        return 0;
    }
    m_pEditor->GotoPage(static_cast<int>(page));
    return 0;
}

// Stops at the first button that can't be made, and those made before it stay. ShowContextMenu
// ignores the result, so the menu opens either way.
BOOL CNoteTxWnd::OnShowPopupMenu(HMENU menu)
{
    for (UINT id : {ID_BK_COLOR, ID_TEXT_COLOR, ID_TEXT_BK_COLOR}) {
        if (!CreateColorMenuButton(menu, id))
            return FALSE;
    }
    return TRUE;
}
