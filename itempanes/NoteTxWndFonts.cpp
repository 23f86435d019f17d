// The note window's font, remove-formatting, stamp and symbol commands.
#include "itempanes/CharFormat.h"
#include "itempanes/EditorFormatting.h"
#include "itempanes/FormatDialogs.h"
#include "itempanes/NoteTxWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/search/SearchFind.h"
#include "corestore/texts/MsgData.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/prompt.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>
#include <map>
#include <set>

// Builds the note window's formatting menu by binding command ids to handlers and enable rules,
// then carries those commands out. The handlers are thin: they test for an editor, then pass the
// work to m_pEditor, to the editorformat helpers or straight to the Ter window. Stamp texts and
// rubber stamp notes come from the QBX instead, so those two paths also need GetQBX() to deliver.
// Handlers repeat checks such as the null editor test themselves, so they do not depend on an
// update handler having run first.
void CNoteTxWnd::MapFontCommands()
{
    // Evaluated at each update, not at mapping time, so the commands follow m_pEditor and the
    // read-only state as they change.
    auto edit = [this](CCmdUI* cmdUI) { cmdUI->Enable(m_pEditor && !IsReadOnly()); };
    MapCommand(ID_FONT_SIZE_UP, [this] { OnFontSize(1); });
    MapCommand(ID_FONT_SIZE_DOWN, [this] { OnFontSize(-1); });
    for (UINT id : {ID_FONT_SIZE_UP, ID_FONT_SIZE_DOWN, ID_FONT_NAME_BOX, ID_FONT_SIZE_BOX, ID_STAMP_SUM,
                    ID_STAMP_FIRST, ID_STAMP_FIRST + 1, ID_STAMP_FIRST + 2, ID_STAMP_FIRST + 3})
        MapUpdate(id, edit);
    MapCommand(ID_REMOVE_FORMAT, [this] { OnRemoveFormat(); });
    MapUpdate(ID_REMOVE_FORMAT, [this](CCmdUI* cmdUI) { OnUpdateRemoveFormat(cmdUI); });
    MapCommand(ID_FORMAT_PARAGRAPH, [this] {
        if (m_pEditor && !IsReadOnly())
            editorformat::RunParagraphDialog(*m_pEditor, this);
    });
    MapUpdate(ID_FORMAT_PARAGRAPH, edit);
    MapCommandRange(ID_STAMP_FIRST, ID_STAMP_FIRST + 3, [this](UINT id) { OnStamp(id); });
    MapCommand(ID_STAMP_SUM, [this] { OnStamp(ID_STAMP_SUM); });
    MapCommand(ID_INSERT_SYMBOL, [this] { OnInsertSymbol(); });
    MapCommandRange(ID_RUBBER_STAMP_FIRST, ID_RUBBER_STAMP_LAST, [this](UINT id) { OnInsertFromRubberStamp(id); });
    // These entries stay enabled even without an editor; OnInsertFromRubberStamp decides whether
    // there is anything to insert.
    for (UINT id = ID_RUBBER_STAMP_FIRST; id <= ID_RUBBER_STAMP_LAST; ++id)
        MapUpdate(id, [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
    MapCommand(ID_BULLET, [this] { OnBullet(); });
    MapCommand(ID_BULLET_MULTI, [this] { OnListPalette(); });
    MapCommand(ID_BULLET_PALETTE_MULTI, [this] { OnListPalette(); });
    MapCommand(ID_INDENT_LEFT, [this] { OnIndent(-1); });
    MapCommand(ID_INDENT_RIGHT, [this] { OnIndent(1); });
    for (UINT id : {ID_BULLET, ID_BULLET_MULTI, ID_INDENT_LEFT, ID_INDENT_RIGHT})
        MapUpdate(id, edit);
    // The id is captured by value because the handler runs long after this loop variable is gone.
    for (UINT id : {ID_UPPER_CASE, ID_LOWER_CASE, ID_CHANGE_CASE, ID_FONT_CAPITALIZE, ID_SENTENCE_CASE})
        MapCommand(id, [this, id] {
            if (m_pEditor)
                m_pEditor->RunCaseCommand(id, CQBTer::CaseMode::kLetters);
        });
    MapCommandRange(ID_TC_ENABLE, ID_TC_REJECT_ALL, [this](UINT id) { OnTrackChanges(id); });
    MapUpdateRange(ID_TC_ENABLE, ID_TC_REJECT_ALL, [this](CCmdUI* cmdUI) {
        if (m_pEditor)
            m_pEditor->UpdateTrackChangesCommand(cmdUI->m_nID, cmdUI);
    });
    MapCommand(ID_CHAR_BOXED, [this] { OnCharBoxed(); });
    MapUpdate(ID_CHAR_BOXED, [this](CCmdUI* cmdUI) { OnUpdateCharBoxed(cmdUI); });
}

void CNoteTxWnd::OnTrackChanges(UINT id)
{
    if (m_pEditor)
        m_pEditor->RunTrackChangesCommand(id);
}

void CNoteTxWnd::OnCharBoxed()
{
    if (IsFocused())
        m_pEditor->ToggleCharBoxed();
}

void CNoteTxWnd::OnUpdateCharBoxed(CCmdUI* cmdUI)
{
    if (!IsFocused()) {
        cmdUI->Enable(FALSE);
        return;
    }
    m_pEditor->UpdateCharBoxed(cmdUI);
}

void CNoteTxWnd::OnFontSize(int step)
{
    if (m_pEditor)
        m_pEditor->IncreaseFontSize(step);
}

// Without an editor, *result keeps the value the caller gave it, so callers should initialise it
// first.
void CNoteTxWnd::OnGetCharFormat(NMHDR* header, LRESULT* result)
{
    if (m_pEditor)
        m_pEditor->OnGetCharFormat(header, result);
}

void CNoteTxWnd::OnSetCharFormat(NMHDR* header, LRESULT* result)
{
    if (m_pEditor)
        m_pEditor->OnSetCharFormat(header, result);
}

// Lets a caller reach the two char format handlers without a notification message. The data must
// point to the NMHDR those handlers expect, since it is cast unchecked. True means the command was
// recognised, not that something changed: setting a format on a read-only note does nothing and
// still returns true.
bool CNoteTxWnd::DirectCommandRequest(ElementWndCommand command, void* data)
{
    if (!data || (command != ElementWndCommand::GetCharFormat && command != ElementWndCommand::SetCharFormat))
        return false;
    LRESULT result = 0;
    if (command == ElementWndCommand::GetCharFormat)
        OnGetCharFormat(static_cast<NMHDR*>(data), &result);
    else if (!IsReadOnly())
        OnSetCharFormat(static_cast<NMHDR*>(data), &result);
    return true;
}

void CNoteTxWnd::OnUpdateRemoveFormat(CCmdUI* cmdUI)
{
    const CElement* element = GetElement();
    // Both stay 0 when there is no editor, so the end > start test below also fails for an empty
    // selection.
    long start = 0, end = 0;
    if (m_pEditor)
        m_pEditor->GetSel(start, end);
    cmdUI->Enable(m_pEditor && !(element && element->GetReadOnly()) && end > start);
}

void CNoteTxWnd::OnRemoveFormat()
{
    if (!m_pEditor)
        return;
    // A missing QBX does not stop the command; the helper then receives null options.
    CQBX* qbx = GetQBX();
    editorformat::RemoveFormatting(*m_pEditor, qbx ? qbx->GetOptions() : nullptr, this);
}

// Gets the text first, either a computed sum or the command text stored in the options, and leaves
// the document untouched if that text is empty. Only a sum with a selection is inserted beside it;
// the other cases go through ReplaceSelectionWithText.
void CNoteTxWnd::OnStamp(UINT id)
{
    if (!m_pEditor)
        return;
    CQBX* qbx = GetQBX();
    if (!qbx)
        return;
    std::string text;
    if (id == ID_STAMP_SUM) {
        text = m_pEditor->CalculateStampSum();
    } else if (CQBXOptions* options = qbx->GetOptions()) {
        text = options->GetCommandText(id);
    } else {
        QBX_ASSERT(!"pOptions != NULL");
    }
    if (text.empty())
        return;
    HWND ter = m_pEditor->GetTerWindow();
    long line1 = 0, column1 = 0, line2 = 0, column2 = 0;
    // Equal start and end positions count as no selection, so a sum then takes the ordinary path
    // at the bottom.
    if (TerGetSelection(ter, &line1, &column1, &line2, &column2) && (line1 != line2 || column1 != column2)) {
        if (id == ID_STAMP_SUM) {
            // The numbers stay; the sum goes on a line of its own after them.
            TerDeselect(ter, FALSE);
            TerSetCursorPos(ter, line2, column2, FALSE);
            // The break goes on the side that keeps the sum alone on its line. With a sum of 12, a
            // selection ending at column 7 gets a break and then 12, while one ending at column 0
            // is already at a line start and gets 12 and then a break.
            text = column2 > 0 ? "\r\n" + text : text + "\r\n";
            TerInsertText(ter, text.c_str(), TRUE);
            return;
        }
    }
    m_pEditor->ReplaceSelectionWithText(text);
}

void CNoteTxWnd::OnInsertSymbol()
{
    if (!m_pEditor || IsReadOnly())
        return;
    CInsertSymbolDlg dialog(this);
    if (dialog.DoModal() != IDOK || dialog.GetSymbols().empty())
        return;
    TerInsertText(m_pEditor->GetTerWindow(), dialog.GetSymbols().c_str(), TRUE);
}

// Turns a command id into a zero-based slot, so ID_RUBBER_STAMP_FIRST + 2 looks up slot 2. An id
// out of range or a null QBX raises an error, whereas an unassigned slot quietly returns null. The
// range test must precede the subtraction, which would wrap for a smaller unsigned id.
CNoteNode* CNoteTxWnd::FindRubberStamp(CQBX* qbx, UINT id)
{
    if (id < ID_RUBBER_STAMP_FIRST || id > ID_RUBBER_STAMP_LAST) {
        QBX_ASSERT(!"nID >= ID_RUBBER_STAMP_FIRST && nID <= ID_RUBBER_STAMP_LAST");
        CQBXException::RaiseError("nID >= ID_RUBBER_STAMP_FIRST && nID <= ID_RUBBER_STAMP_LAST", "", __FILE__,
                                  __LINE__);
    }
    if (!qbx) {
        QBX_ASSERT(!"pQBX != NULL");
        CQBXException::RaiseError("pQBX != NULL", "", __FILE__, __LINE__);
    }
    const CQBXID stampId = qbx->GetRubberStamps().GetRubberStampID(id - ID_RUBBER_STAMP_FIRST);
    if (stampId.IsNull())
        return nullptr;
    // A stamp whose note is gone is traced, not asserted: the stamps list
    // may outlive its items.
    auto* stamp = dynamic_cast<CNoteNode*>(qbx->GetNodeByID(stampId, true, true));
    if (!stamp)
        _brtrace_("Rubber stamp %s not found\n", stampId.GetIDString().c_str());
    return stamp;
}

void CNoteTxWnd::OnInsertFromRubberStamp(UINT id)
{
    // The lookup comes before the editor test, so a bad id or missing QBX raises an error even
    // when no editor exists.
    CNoteNode* stamp = FindRubberStamp(GetQBX(), id);
    if (!stamp || !m_pEditor || !m_pEditor->GetTerWindow())
        return;
    CRowBytes text;
    stamp->GetData().GetBuffer(text);
    HWND ter = m_pEditor->GetTerWindow();
    // The stamp's data goes in as RTF at the caret, with its length passed explicitly.
    TerInsertRtf(ter, text.GetBuffer(), static_cast<long>(text.GetBufferSize()), TerGetCaretPos(ter), -1, TRUE);
}

bool CNoteTxWnd::Find(CSearchFind& request)
{
    if (!m_pEditor)
        return false;
    // The second argument is false only for replace all.
    return m_pEditor->Find(request, request.m_nMode != CSearchFind::ModeReplaceAll);
}

void CNoteTxWnd::OnBullet()
{
    if (m_pEditor)
        editorformat::ToggleBullet(*m_pEditor);
}

void CNoteTxWnd::OnListPalette()
{
    if (m_pEditor)
        editorformat::ApplyListPaletteItem(*m_pEditor, m_nListPaletteItem);
}

// A delta of -1 or 1 changes the list level inside a nested list, and the paragraph indent
// anywhere else. The list id is meaningful only once GetParagraphList succeeds, so that call must
// stay first in the condition.
void CNoteTxWnd::OnIndent(int delta)
{
    if (!m_pEditor)
        return;
    int listId = 0, level = 0;
    if (m_pEditor->GetParagraphList(listId, level) && m_pEditor->IsNestedList(listId)) {
        m_pEditor->ChangeListLevel(delta);   // nothing past level 0 or 8
        return;
    }
    editorformat::StepIndent(*m_pEditor, delta);
}
