// The desktop program's commands on the current item: its to-do level,
// check mark, hot spot, read-only flag and pin-up (the item windows hand
// their property commands on as these), and attaching files or a picture
// to it through the file query when its window is not being typed in (a
// note takes them at its caret, another item as attachment or picture
// items below it), and encrypting or decrypting the body of the current
// note or e-mail item (the encryptor asks for method and password), and
// setting, changing or taking away its reminder, showing an attachment as
// its picture (whole or as a thumbnail) or its icon, and showing its
// information, and its properties dialog. The Edit menu shows them with the
// note window's own commands. User-interface thread only.
#pragma once

#include "platform/ui/cmdtarget.h"
#include "platform/ui/resources.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class CElement;
class CNode;

namespace quillbox {

class CItemPane;
struct SItemProperties;

// The host commands.
constexpr UINT ID_ITEM_TODO_LEVEL_FIRST = 40405;   // levels 0 to 3: 40405 to 40408
// The levels' names in the Edit menu and, as string resources, wherever
// the libraries name a level (the Selector's right-click menu).
constexpr const char* kTodoLevelNames[] = {"&None", "&1", "&2", "&3"};
constexpr UINT ID_ITEM_CHECK_MARK = 40054;
constexpr UINT ID_ITEM_HOT_SPOT = 40212;
constexpr UINT ID_ITEM_READ_ONLY = 42960;
constexpr UINT ID_ITEM_ATTACH_FILES = 42918;
constexpr UINT ID_ITEM_INSERT_PICTURE = 42919;
constexpr UINT ID_ITEM_ENCRYPT = 40137;
constexpr UINT ID_ITEM_DECRYPT = 40084;
constexpr UINT ID_ITEM_REMINDER = 40002;
// The Selector's caption editor on the current item (its commands take it).
constexpr UINT ID_ITEM_RENAME = 40097;
constexpr UINT ID_ITEM_INFORMATION = 40450;
constexpr UINT ID_ITEM_PROPERTIES = 40360;
// An attachment item shown as its picture or its icon, and the picture
// whole or as a thumbnail (the attachment's view data; its window follows).
constexpr UINT ID_ITEM_VIEW_AS_IMAGE = 40460;
constexpr UINT ID_ITEM_VIEW_AS_THUMBNAIL = 40461;
// A mail container's messages as a grid in the Selector or not: its grid
// header item added or removed (the windows of deliveries and filters send
// it from their grid check).
constexpr UINT ID_ITEM_TOGGLE_GRID_HEADER = 42802;
// The standard edit commands: the focused text control's own undo, else the
// data file's; select all of the focused control or the Selector.
constexpr UINT ID_EDIT_UNDO = 57643;
constexpr UINT ID_EDIT_REDO = 57644;
constexpr UINT ID_EDIT_SELECT_ALL = 57642;

class CItemCommands : public CCmdTarget {
public:
    // current: the Selector's current item, or null.
    CItemCommands(std::function<CNode*()> current, std::function<CItemPane*()> pane);

    // Files attached to the item that is not a note: an attachment item (a
    // picture item for pictures) below it for each, in order; the number made.
    static int AttachBelow(CNode& item, const std::vector<std::string>& paths, bool pictures);
    // Adds the item's grid header item (the default e-mail columns when the
    // item has none yet) or removes it; false for no item, a read-only one,
    // or one that takes no header.
    static bool ToggleGridHeader(CNode* item);
    // What differs from the item's properties, each where the item allows
    // it to change (a hot spot only under another item).
    static void ApplyProperties(CElement& item, const SItemProperties& props);
    // The item's properties dialog (a field's has its label and values);
    // what OK takes goes into the item.
    static void ShowProperties(CElement& item);

private:
    void ChangeProperties(const std::function<void(SItemProperties&)>& change);
    void OnProperties();
    void OnAttach(bool pictures);
    void OnCrypt(bool encrypt);
    void OnReminder();

    std::function<CNode*()> m_current;
    std::function<CItemPane*()> m_pane;
    QObject m_guard;   // what the loop runs later goes with the commands
};

// The Edit menu: Undo and Redo, the note window's commands and the current
// item's.
MenuTemplate GetEditMenu();

}  // namespace quillbox
