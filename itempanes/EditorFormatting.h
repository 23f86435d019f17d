// Steps that the note and e-mail windows take alike on their pooled
// editor, so both give the same text and menus for the same command.
#pragma once

#include "platform/wintypes/wintypes.h"

class CElement;
class CMenu;
class CQBTer;
class CQBXFrame;
class CQBXOptions;
class CWnd;

namespace editorformat {

// The selection's paragraphs half an inch further in or out, never below 0.
void StepIndent(CQBTer& editor, int delta);
// The caret's paragraph out of its list, or into the bullet list.
void ToggleBullet(CQBTer& editor);
// The list palette's item (0 or below: no list) on the selection; levels
// follow the paragraphs' indents.
void ApplyListPaletteItem(CQBTer& editor, int item);
// The paragraph dialog on the caret's paragraph (indents and alignment);
// OK gives its indents to the selection's paragraphs and runs the chosen
// alignment. False when cancelled.
bool RunParagraphDialog(CQBTer& editor, CWnd* parent);
// The Remove Formatting dialog and then its choice on the selection; the
// choice is kept in the options for the next time. False when cancelled.
bool RemoveFormatting(CQBTer& editor, CQBXOptions* options, CWnd* parent);
// The selection's text or text background colour, from the menu's colour
// button or the ribbon's. The ribbon's colour is always copied to the menu
// button; the menu's to the ribbon only when menuToRibbon is set.
// The colour those buttons give (automatic: kAutomatic, or the window
// text colour from the ribbon's text button), the buttons kept alike as
// above; false when the frame does not answer for the ribbon.
constexpr COLORREF kAutomatic = static_cast<COLORREF>(-1);
bool ChosenTextColor(CQBXFrame* frame, UINT menuId, UINT ribbonId, bool background, bool fromRibbon,
                     bool menuToRibbon, COLORREF& color);
void ApplyTextColor(CQBTer& editor, CQBXFrame* frame, UINT menuId, UINT ribbonId, bool background,
                    bool fromRibbon, bool menuToRibbon);
// The background chosen on the menu's colour button stored on the item
// (the nearest standard colour, automatic for none) and painted.
void SetBackgroundFromMenu(CQBTer& editor, CElement& element, UINT menuId);
// The item's background index painted behind the editor's text.
void ApplyBackground(CQBTer& editor, const CElement& element);

// The caret to the character under the point (the editor's client
// coordinates, as its context-menu request gives them), unless that
// stands in the selection, which the menu's commands then act on.
void MoveCaretToPoint(CQBTer& editor, LPARAM point);
// The editor's own context-menu items (undo, redo, changes...) put in
// front of the menu, with a separator after them.
void PutEditorPopupFirst(CMenu& menu, CQBTer& editor, LPARAM point);
// The editor's client point on the screen, where its menu opens.
POINT EditorPointToScreen(CQBTer& editor, LPARAM point);

}  // namespace editorformat
