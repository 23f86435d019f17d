// The note window's table and alignment commands.
#include "itempanes/NoteTxWnd.h"

#include "corestore/events/QBXMessages.h"
#include "platform/ter/ter.h"
#include "platform/ui/cmdtarget.h"

void CNoteTxWnd::MapTableCommands()
{
    // Insertion has its own method because it repeats the table test of the update handlers before
    // it acts.
    MapCommand(ID_INSERT_TABLE, [this] { OnInsertTable(); });
    // TerGetTableCell is read as negative outside a table, so the size command is greyed while the
    // caret is in a cell: an answer of 0 or more disables it.
    MapUpdate(ID_INSERT_TABLE_SIZE, [this](CCmdUI* cmdUI) {
        if (m_pEditor && m_pEditor->GetTerWindow())
            cmdUI->Enable(TerGetTableCell(m_pEditor->GetTerWindow()) < 0);
    });
    MapCommand(ID_TABLE_SELECT_ROW, [this] {
        if (m_pEditor && m_pEditor->GetTerWindow())
            TerSelectTableRow(m_pEditor->GetTerWindow(), TRUE);
    });
    MapUpdate(ID_TABLE_SELECT_ROW, [this](CCmdUI* cmdUI) {
        if (m_pEditor && m_pEditor->GetTerWindow())
            cmdUI->Enable(TerGetTableCell(m_pEditor->GetTerWindow()) >= 0);
    });
    struct SAlignment {
        UINT id, editorCommand;
    };
    // Each pair ties a window command to the editor's own. The lambdas capture the pair by value,
    // since the list is gone by the time a command runs.
    for (const SAlignment& a : {SAlignment{ID_PARA_LEFT, ID_TER_PARA_LEFT}, SAlignment{ID_PARA_CENTER, ID_TER_PARA_CENTER},
                                SAlignment{ID_PARA_RIGHT, ID_TER_PARA_RIGHT}}) {
        MapCommand(a.id, [this, a] {
            if (m_pEditor)
                m_pEditor->TerMenu(a.editorCommand);
        });
        MapUpdate(a.id, [this, a](CCmdUI* cmdUI) {
            cmdUI->Enable(m_pEditor && m_pEditor->MenuEnable(a.editorCommand));
            // The check mark mirrors the editor's state; without an editor the command is disabled
            // and unchecked.
            cmdUI->SetCheck(m_pEditor && m_pEditor->MenuSelect(a.editorCommand) ? 1 : 0);
        });
    }
}

void CNoteTxWnd::OnInsertTable()
{
    if (!m_pEditor || !m_pEditor->GetTerWindow() || TerGetTableCell(m_pEditor->GetTerWindow()) >= 0)
        return;
    TerInsertTable(m_pEditor->GetTerWindow(), 3, 3, TRUE);
}

// The two table counts come packed in lParam: 0x00040002 passes 2 from the low word, then 4 from
// the high word.
LRESULT CNoteTxWnd::OnInsertTableSize(WPARAM, LPARAM lParam)
{
    if (m_pEditor && m_pEditor->GetTerWindow())
        TerInsertTable(m_pEditor->GetTerWindow(), LOWORD(static_cast<std::uintptr_t>(lParam)),
                       HIWORD(static_cast<std::uintptr_t>(lParam)), TRUE);
    return 0;
}

LRESULT CNoteTxWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The test against 0 keeps WM_NULL, whose value is 0, from matching an id that holds 0.
    if (message != 0 && message == WM_QBX_INSERT_TABLE)
        return OnInsertTableSize(wParam, lParam);
    if (message != 0 && message == WM_QBX_GOTO_PAGE)
        return OnGotoPage(wParam, lParam);
    if (message == CQBTer::WM_TER_PROCESS)
        return OnTerProcesses(wParam, lParam);
    // Editor actions end here with 0 and do not reach the base class.
    if (message == TER_ACTION)
        return OnEditorAction(wParam);
    return CElementWnd::WindowProc(message, wParam, lParam);
}

LRESULT CNoteTxWnd::OnEditorAction(WPARAM code)
{
    // Pasted objects of this note's own folder are named by their bare
    // names again, as the note keeps them.
    if (code == TER_ACTION_RTF_PASTED && m_pEditor)
        m_pEditor->ResetRTFAttachmentPathes(GetElement(), true);
    return 0;
}
