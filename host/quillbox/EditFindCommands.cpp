#include "host/quillbox/EditFindCommands.h"

#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "itempanes/FindReplaceDlg.h"
#include "itempanes/NoteTxWnd.h"
#include "itempanes/QBTer.h"
#include "platform/ui/cmdtarget.h"

namespace quillbox {
namespace {

CElementWnd* ActiveWindow(CMainFrame& frame)
{
    CItemPane* pane = frame.GetItemPane();
    return pane ? pane->GetFrame().GetActiveChildWnd() : nullptr;
}

// The active note with its editor, in edit mode where it can be (a replace
// made on a note that is only shown would be refused as read-only, and its
// change must be saved when edit mode ends); null for anything else.
CNoteTxWnd* ActiveNote(CMainFrame& frame)
{
    auto* note = dynamic_cast<CNoteTxWnd*>(ActiveWindow(frame));
    if (!note || !note->GetEditorWnd())
        return nullptr;
    if (note->IsEditable() && !note->IsEditing())
        note->EnterEditMode(0);
    return note;
}

}  // namespace

std::vector<MenuTemplate> FindMenuRows()
{
    return {{"&Find and Replace...\tCtrl+H", ID_EDIT_FIND_REPLACE}, {"&Spelling...\tF7", ID_EDIT_SPELLING}};
}

std::vector<ACCEL> WithFindAccelerators(std::vector<ACCEL> keys)
{
    keys.push_back({FVIRTKEY | FCONTROL, 'H', static_cast<WORD>(ID_EDIT_FIND_REPLACE)});
    keys.push_back({FVIRTKEY, VK_F7, static_cast<WORD>(ID_EDIT_SPELLING)});
    return keys;
}

std::vector<SFrameCommand> FindCommands(CMainFrame& frame)
{
    CMainFrame* owner = &frame;
    auto whenNote = [owner](CCmdUI* ui) {
        auto* note = dynamic_cast<CNoteTxWnd*>(ActiveWindow(*owner));
        ui->Enable(note && note->GetEditorWnd());
    };
    return {
        {ID_EDIT_FIND_REPLACE,
         [owner] {
             // The note is looked up at each press, so one that went away
             // meanwhile is never searched.
             CFindReplaceDlg dialog([owner]() -> CElementWnd* { return ActiveNote(*owner); }, owner);
             dialog.DoModal();
         },
         whenNote},
        {ID_EDIT_SPELLING,
         [owner] {
             if (CNoteTxWnd* note = ActiveNote(*owner); note && note->IsEditing())
                 note->GetEditorWnd()->SpellCheck();
         },
         whenNote},
    };
}

}  // namespace quillbox
