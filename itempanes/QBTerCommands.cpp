// The formatting commands the note and e-mail windows share: letter case,
// the boxed toggle and track changes, on the pooled editor.
#include "itempanes/QBTer.h"

#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/prompt.h"

namespace {

// The editor's command of a track-changes command.
UINT TrackChangesCommand(UINT id)
{
    // The entries must stand in the order of the ID_TC_ ids, since the distance from ID_TC_ENABLE
    // is the index. Both callers test IsTrackChangesCommand first, because a foreign id would read
    // outside the seven entries.
    static constexpr UINT kCommands[] = {ID_TER_TRACK_CHANGES, ID_TER_NEXT_CHANGE, ID_TER_PREV_CHANGE,
                                         ID_TER_ACCEPT_CHANGE, ID_TER_ACCEPT_ALL,   ID_TER_REJECT_CHANGE,
                                         ID_TER_REJECT_ALL};
    return kCommands[id - CQBTer::ID_TC_ENABLE];
}

}  // namespace

bool CQBTer::RunCaseCommand(UINT id, CaseMode mode)
{
    HWND ter = GetTerWindow();
    if (!ter || !IsCaseCommand(id) || IsReadOnly())
        return false;
    // In this mode upper case switches the TS_CAPS style on and lower case switches it off. The
    // other case commands have no counterpart in the style and are refused.
    if (mode == CaseMode::kCapsStyle) {
        if (id != ID_UPPER_CASE && id != ID_LOWER_CASE)
            return false;
        return TerSetCharStyle(ter, ter::TS_CAPS, id == ID_UPPER_CASE ? TRUE : FALSE, TRUE) != FALSE;
    }
    switch (id) {
    case ID_UPPER_CASE: SetFontCase(kUpperCase); break;
    case ID_LOWER_CASE: SetFontCase(kLowerCase); break;
    case ID_CHANGE_CASE: SetFontCase(kInvertCase); break;
    case ID_FONT_CAPITALIZE: CapitalizeWords(); break;
    default: SentenceFontCase(); break;
    }
    return true;
}

bool CQBTer::RunTrackChangesCommand(UINT id)
{
    if (!GetTerWindow() || !IsTrackChangesCommand(id))
        return false;
    const UINT command = TrackChangesCommand(id);
    // A disabled command ends here without a message, so the messages below speak only of a search
    // that found nothing.
    if (!MenuEnable(command))
        return false;
    // TerMenu drops the editor's answer, which tells whether there was a
    // change to act on.
    if (::SendMessage(GetTerWindow(), WM_COMMAND, command, 0) != 0 || id == ID_TC_ENABLE)
        return true;
    // Only a zero answer gets this far. Switching the tracking itself looks for no change, so it
    // counts as done whatever the editor answered.
    if (id == ID_TC_FIND_NEXT || id == ID_TC_FIND_PREV)
        AfxMessageBox("There are no more tracked changes in this direction.", MB_OK | MB_ICONINFORMATION);
    else
        AfxMessageBox("There is no tracked change here or after the caret.", MB_OK | MB_ICONINFORMATION);
    return false;
}

void CQBTer::UpdateTrackChangesCommand(UINT id, CCmdUI* cmdUI) const
{
    if (!GetTerWindow() || !IsTrackChangesCommand(id))
        return;
    // The state is asked of the same editor command that RunTrackChangesCommand sends, so the menu
    // and the action agree.
    const UINT command = TrackChangesCommand(id);
    cmdUI->Enable(MenuEnable(command));
    cmdUI->SetCheck(MenuSelect(command) ? 1 : 0);
}

void CQBTer::ToggleCharBoxed()
{
    TerMenu(ID_TER_CHAR_BOXED);
}

void CQBTer::UpdateCharBoxed(CCmdUI* cmdUI) const
{
    cmdUI->Enable(MenuEnable(ID_TER_CHAR_BOXED));
    cmdUI->SetCheck(MenuSelect(ID_TER_CHAR_BOXED) ? 1 : 0);
}
