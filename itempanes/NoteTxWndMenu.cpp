// The note window's context menu: the host's editor menu edited by what
// stands at the caret and by the note's state, with the editor's own
// commands in front; and the editor's notification that asks for it.
#include "itempanes/NoteTxWnd.h"
#include "itempanes/EditorFormatting.h"

#include "corestore/kinds/NoteNode.h"
#include "plaintools/EMailUtils.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"

#include <algorithm>

// wintools' helpers; their header's to-do level type clashes with the item
// model's.
BOOL DeleteSubmenu(CMenu* menu, UINT commandId);
void CreateTodoLevelSubMenu(CMenu* menu, UINT placeholderId, UINT firstId);

namespace {

constexpr UINT kTodoPlaceholder = 40411;
constexpr UINT kConvertToHyperlink = 40478;
// The submenu and the command that need pen extensions, which this system
// never has.
constexpr UINT kPenSubmenuCommand = 40484;
constexpr UINT kPenCommand = 40487;

// Every command of the menu and of its submenus, in order.
void CollectCommands(HMENU menu, std::vector<UINT>& commands)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i)) {
            CollectCommands(sub, commands);
            continue;
        }
        const UINT id = GetMenuItemID(menu, i);
        if (id != 0 && id != static_cast<UINT>(-1))
            commands.push_back(id);
    }
}

// Takes out every command of the menu that the list does not keep.
void KeepOnly(HMENU menu, const std::vector<UINT>& kept)
{
    std::vector<UINT> all;
    CollectCommands(menu, all);
    for (UINT id : all)
        if (std::find(kept.begin(), kept.end(), id) == kept.end())
            DeleteMenu(menu, id, MF_BYCOMMAND);
}

// Separators that stand first, last or beside another go, in submenus too;
// so do submenus left empty.
void Tidy(HMENU menu)
{
    for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
        HMENU sub = GetSubMenu(menu, i);
        if (sub)
            Tidy(sub);
        if (sub && GetMenuItemCount(sub) == 0)
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
    }
    bool lastWasSeparator = true;
    for (int i = 0; i < GetMenuItemCount(menu);) {
        const bool separator = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_SEPARATOR) != 0;
        if (separator && lastWasSeparator) {
            DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
            continue;
        }
        lastWasSeparator = separator;
        ++i;
    }
    const int count = GetMenuItemCount(menu);
    if (count > 0 && (GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
        DeleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
}

}  // namespace

HMENU CNoteTxWnd::GetDefaultContextMenu(UINT flags)
{
    CMenu loaded;
    if (!loaded.LoadMenu(IDR_EDITOR_MENU)) {
        QBX_ASSERT(!"pMenuPopup");
        return nullptr;
    }
    HMENU popup = loaded.GetSubMenu(0);
    if (!popup) {
        QBX_ASSERT(!"pMenuPopup");
        return nullptr;
    }
    ::RemoveMenu(loaded.m_hMenu, 0, MF_BYPOSITION);
    loaded.DestroyMenu();
    CMenu menu;
    menu.Attach(popup);
    DeleteSubmenu(&menu, kPenSubmenuCommand);
    menu.DeleteMenu(kPenCommand, MF_BYCOMMAND);
    std::vector<UINT> commands;
    CollectCommands(popup, commands);
    KeepOnly(popup, FilterMenuCommands(commands, flags, false, false, false));
    if (!(flags & MF_SELECTION_IN_LINE))
        menu.ModifyMenu(kConvertToHyperlink, MF_BYCOMMAND | MF_STRING, kConvertToHyperlink, "Insert hyperlink...");
    return menu.Detach();
}

CNoteTxWnd::CaretSituation CNoteTxWnd::GetCaretSituation()
{
    CaretSituation s;
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return s;
    long line = 0;
    int column = 0;
    const int object = CaretObject(line, column);
    if (object > 0) {
        s.object = true;
        s.objectHasFile = !m_pEditor->GetAttachmentFullFilename(object).empty();
        bool thumbnail = false;
        s.picture = m_pEditor->IsPicture(object, s.pictureIsIcon, thumbnail);
    }
    long line1 = 0, line2 = 0;
    int column1 = 0, column2 = 0;
    s.selection = m_pEditor->GetSelection(&line1, &column1, &line2, &column2) && (line1 != line2 || column1 != column2);
    s.selectionMultiLine = s.selection && line1 != line2;
    std::string address, text;
    s.hyperlink = m_pEditor->GetCurrentHyperlink(address, text);
    int length = 0;
    bool isMail = false;
    s.hyperlinkIsEmail = s.hyperlink && IsValidURL(address.c_str(), length, isMail) && isMail;
    return s;
}

BOOL CNoteTxWnd::CreatePopupMenu(CMenu& menu)
{
    const UINT flags = GetMenuFlags(GetCaretSituation());
    if (!GetQBXFrame()) {
        QBX_ASSERT(!"pFrame != NULL");
        return FALSE;
    }
    CElement* element = GetElement();
    if (!element) {
        QBX_ASSERT(!"pElem != NULL");
        return FALSE;
    }
    HMENU built = GetDefaultContextMenu(flags);
    if (!built) {
        QBX_ASSERT(!"hMenu != NULL");
        return FALSE;
    }
    menu.DestroyMenu();
    menu.Attach(built);
    const bool readOnly = element->IsReadOnly();
    const bool inRecycleBin = element->IsInRecycleBin();
    const bool insideFileManager = element->IsInsideFileManager();
    if (insideFileManager || readOnly || inRecycleBin) {
        DeleteSubmenu(&menu, kTodoPlaceholder);
        menu.DeleteMenu(kTodoPlaceholder, MF_BYCOMMAND);
    } else {
        CMenu todo;
        const int count = menu.GetMenuItemCount();
        for (int i = 0; i < count && !todo.m_hMenu; ++i) {
            HMENU sub = menu.GetSubMenu(i);
            if (sub && GetMenuState(sub, kTodoPlaceholder, MF_BYCOMMAND) != static_cast<UINT>(-1))
                todo.Attach(sub);
        }
        CreateTodoLevelSubMenu(todo.m_hMenu ? &todo : &menu, kTodoPlaceholder, ID_TODO_LEVEL_FIRST);
        todo.Detach();
        if (!element->CanBeHotSpot())
            menu.DeleteMenu(40212, MF_BYCOMMAND);
    }
    std::vector<UINT> commands;
    CollectCommands(menu.m_hMenu, commands);
    KeepOnly(menu.m_hMenu, FilterMenuCommands(commands, flags, readOnly, inRecycleBin, insideFileManager));
    Tidy(menu.m_hMenu);
    return TRUE;
}

int CNoteTxWnd::GetMenuRibbonFloatyCmds(std::vector<UINT>& commands)
{
    return m_pEditor ? m_pEditor->GetMenuRibbonFloatyCmds(commands) : 0;
}

bool CNoteTxWnd::BuildContextMenu(CMenu& menu, LPARAM point)
{
    HWND ter = m_pEditor ? m_pEditor->GetTerWindow() : nullptr;
    if (!ter)
        return false;
    editorformat::MoveCaretToPoint(*m_pEditor, point);
    if (!CreatePopupMenu(menu)) {
        menu.DestroyMenu();
        return false;
    }
    editorformat::PutEditorPopupFirst(menu, *m_pEditor, point);
    Tidy(menu.m_hMenu);
    return true;
}

LRESULT CNoteTxWnd::OnTerProcesses(WPARAM wParam, LPARAM lParam)
{
    const int code = static_cast<int>(wParam);
    {
        CLock lock(m_nUpdateLock);
        if (IsEditing() && code != CQBTer::kProcessGotFocus && code != CQBTer::kProcessLostFocus && code != 14)
            SetFileNotIdle();
        if (code == CQBTer::kProcessGotFocus)
            OnEditorGotFocus();
        else if (code == CQBTer::kProcessLostFocus)
            OnEditorLostFocus();
        else if (code == CQBTer::kProcessContextMenu)
            ShowContextMenu(lParam);
    }
    UpdatePageNumber();
    return 0;
}

void CNoteTxWnd::OnEditorGotFocus()
{
    if (!m_pEditor)
        return;
    // Read first: entering edit mode may move the focus again.
    const bool byClick = m_pEditor->IsActivateByMouse();
    if (!IsEditing())
        EnterEditMode(0);
    // Back to where the caret was when the note last lost the focus; after
    // a click the click places it.
    CNoteNode* note = GetNoteNode();
    HWND ter = m_pEditor->GetTerWindow();
    if (!note || !ter || !note->IsRetainEditState() || byClick)
        return;
    const long remembered = note->GetData().GetCaretPos();
    if (remembered < 0 || remembered == TerGetCaretPos(ter))
        return;
    TerSetCaretPos(ter, std::min(remembered, m_pEditor->GetTotalLength()));
}

void CNoteTxWnd::OnEditorLostFocus()
{
    CNoteNode* note = GetNoteNode();
    if (!m_pEditor || !note || !note->IsRetainEditState())
        return;
    if (HWND ter = m_pEditor->GetTerWindow())
        note->GetData().SetCaretPos(TerGetCaretPos(ter));
    note->SetDirty(true, false, false);
    SetTraceContentDirty(true);
    if (IsEditing())
        SaveContent();
}

void CNoteTxWnd::ShowContextMenu(LPARAM point)
{
    if (!GetQBXFrame()) {
        QBX_ASSERT(!"pFrame != NULL");
        return;
    }
    CMenu menu;
    if (!BuildContextMenu(menu, point))
        return;
    // The toolkit has no floating command bar beside a menu: the commands
    // are only collected.
    std::vector<UINT> floaty;
    GetMenuRibbonFloatyCmds(floaty);
    const POINT at = editorformat::EditorPointToScreen(*m_pEditor, point);
    OnShowPopupMenu(menu.m_hMenu);
    menu.TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, at.x, at.y, this);
    menu.DestroyMenu();
}

BOOL CNoteTxWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CElementWnd::OnCommand(wParam, lParam))
        return TRUE;
    // A command of the menu that neither the window nor its editor takes
    // (the item's check mark, to-do level, tickler...) goes the main
    // window's road, as the main menu's commands do.
    if (HIWORD(wParam) != 0 || lParam != 0)
        return FALSE;
    CWnd* main = AfxGetMainWnd();
    if (!main || main == this)
        return FALSE;
    main->SendMessage(WM_COMMAND, wParam, 0);
    return TRUE;
}
