/*
 * Carries out the commands on the current item: its properties, pinning, reminder, encryption,
 * attachments, grid header and picture views. The constructor maps the command ids to handlers
 * that ask m_current anew whenever they run, so no item is held between commands. The flag
 * commands and the properties dialogs meet in ApplyProperties, which writes the changed values the
 * item allows. Most handlers repeat the test that enables their menu entry, because a command can
 * arrive without the menu having been updated. GetEditMenu builds the Edit menu that offers many
 * of these commands.
 */
#include "host/quillbox/ItemCommands.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GridHeader.h"
#include "foundation/QBXException.h"
#include "host/quillbox/ChangeKindDlg.h"
#include "host/quillbox/EditFindCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/ItemPropertiesDlg.h"
#include "host/quillbox/PinnedItems.h"
#include "host/quillbox/ReminderDlg.h"
#include "itempanes/EmailWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "selector/SelectorWnd.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/menu.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "postoffice/Encryptor.h"
#include "plaintools/FileSystem.h"
#include "widgetkit/dMessage.h"

#include <QTimer>

#include <optional>

namespace quillbox {
namespace {

// Null gives null, so handlers can pass the current item straight in and test the result once.
CElement* ElementOf(CNode* node)
{
    return dynamic_cast<CElement*>(node);
}

// Whether the item's body holds an armour (own or PGP); nullopt for an item
// that has no body to encrypt.
std::optional<bool> BodyEncrypted(CNode* node)
{
    // The empty result is not the same as false: false means a body that could be encrypted, while
    // nullopt disables both encrypting and decrypting.
    if (auto* email = dynamic_cast<CEmailNode*>(node))
        return CEncryptor::IsMessageEncrypted(email);
    if (auto* note = dynamic_cast<CNoteNode*>(node))
        return CEncryptor::IsTextEncrypted(&note->GetData());
    return std::nullopt;
}

// The attachment whose file can be shown as a picture; null for any other item.
CAttachmentNode* PictureAttachmentOf(CNode* node)
{
    auto* attachment = dynamic_cast<CAttachmentNode*>(node);
    // An attachment without a document is refused here, because the view commands use GetQBX() on
    // the result without another test.
    return attachment && attachment->GetQBX() && attachment->CanViewAsImage() ? attachment : nullptr;
}

}  // namespace

// Removes the item's grid header if it has one, otherwise creates one as its child. False means
// the item was left without the change: no document, a read-only state, or a refusal by the item.
bool CItemCommands::ToggleGridHeader(CNode* item)
{
    CElement* element = ElementOf(item);
    CQBX* doc = element ? element->GetQBX() : nullptr;
    if (!doc || doc->IsReadOnlyMode() || element->GetReadOnly())
        return false;
    // The header is first taken from its parent and then given to the document to discard. If the
    // removal is refused the header stays in place and must not be discarded.
    if (CGridHeaderNode* header = element->GetGridHeaderNode()) {
        if (!element->RemoveChild(header))
            return false;
        doc->DiscardNewNode(header);
        return true;
    }
    // Asked before a node is created, so a refusal here leaves nothing to discard.
    if (!element->IsChildCompatible(NT_GRID_HEADER))
        return false;
    CNode* header = doc->CreateNode(NT_GRID_HEADER, true);
    if (!header)
        return false;
    // The default columns are for an item whose header has no total size yet; a layout with any
    // width is kept.
    if (element->GetGridHeader().GetTotalSize() == 0)
        element->GetGridHeader().CreateDefaultEMailGridHeader();
    // A node that could not be placed has no parent, so it goes back to the document.
    if (!element->InsertNode(0, header, 0)) {
        doc->DiscardNewNode(header);
        return false;
    }
    return true;
}

CItemCommands::CItemCommands(std::function<CNode*()> current, std::function<CItemPane*()> pane)
    : m_current(std::move(current)), m_pane(std::move(pane))
{
    MapCommand(ID_ITEM_TOGGLE_GRID_HEADER, [this] { ToggleGridHeader(m_current()); });
    // The four commands follow one another from ID_ITEM_TODO_LEVEL_FIRST, and the offset is the
    // level itself: the third entry sets level 2. The rows in GetEditMenu rely on the same order.
    // The level is captured by value because the handlers outlive the loop.
    for (int level = 0; level < 4; ++level) {
        const UINT id = ID_ITEM_TODO_LEVEL_FIRST + static_cast<UINT>(level);
        MapCommand(id, [this, level] { ChangeProperties([level](SItemProperties& p) { p.todoLevel = level; }); });
        MapUpdate(id, [this, level](CCmdUI* ui) {
            CElement* element = ElementOf(m_current());
            ui->Enable(element && element->CanChangeProperty(EP_TODO_LEVEL) ? TRUE : FALSE);
            // The check goes to the entry equal to the item's level, so the four entries behave
            // like a group of radio buttons.
            ui->SetCheck(element && static_cast<int>(element->GetTodoLevel()) == level ? 1 : 0);
        });
    }
    MapCommand(ID_ITEM_CHECK_MARK,
               [this] { ChangeProperties([](SItemProperties& p) { p.checkMark = !p.checkMark; }); });
    MapUpdate(ID_ITEM_CHECK_MARK, [this](CCmdUI* ui) {
        CElement* element = ElementOf(m_current());
        ui->Enable(element && element->CanChangeProperty(EP_CHECK_MARK) ? TRUE : FALSE);
        ui->SetCheck(element && element->IsCheckMark() ? 1 : 0);
    });
    MapCommand(ID_ITEM_HOT_SPOT, [this] { ChangeProperties([](SItemProperties& p) { p.hotSpot = !p.hotSpot; }); });
    MapUpdate(ID_ITEM_HOT_SPOT, [this](CCmdUI* ui) {
        CElement* element = ElementOf(m_current());
        // A hot spot needs a parent that is an element itself; an item directly under something
        // else gets the entry disabled. ApplyProperties makes the same test.
        const bool under = element && dynamic_cast<CElement*>(element->GetParent());
        ui->Enable(under && element->CanChangeProperty(EP_HOT_SPOT) ? TRUE : FALSE);
        ui->SetCheck(element && element->IsHotSpot() ? 1 : 0);
    });
    // Only the item's own flag: an item read-only by its parent stays so.
    MapCommand(ID_ITEM_READ_ONLY, [this] { ChangeProperties([](SItemProperties& p) { p.readOnly = !p.readOnly; }); });
    MapUpdate(ID_ITEM_READ_ONLY, [this](CCmdUI* ui) {
        CElement* element = ElementOf(m_current());
        ui->Enable(element && element->CanChangeProperty(EP_READ_ONLY) ? TRUE : FALSE);
        // GetReadOnly gives the element that makes this one read-only, not a plain flag. Under a
        // read-only parent it can be that parent, and the entry then stays unchecked although the
        // item cannot be changed.
        ui->SetCheck(element && element->GetReadOnly() == element ? 1 : 0);
    });
    MapCommand(ID_PIN_CURRENT_ITEM, [this] {
        // The item's window may be the sender, still on the stack: its move
        // waits for the loop, and then only for the item still current.
        CNode* node = m_current();
        if (!node)
            return;
        // The id is captured instead of the node, which could be gone when the timer fires. With
        // m_guard as the context, the call is dropped once that object has been destroyed. If
        // another item has become current meanwhile, nothing is pinned.
        QTimer::singleShot(0, &m_guard, [this, id = node->GetID()] {
            CNode* current = m_current();
            if (CItemPane* pane = m_pane(); pane && current && current->GetID() == id)
                TogglePin(*pane, current);
        });
    });
    MapUpdate(ID_PIN_CURRENT_ITEM, [this](CCmdUI* ui) {
        CElement* element = ElementOf(m_current());
        ui->Enable(CanPin(element) && m_pane() ? TRUE : FALSE);
        ui->SetCheck(element && element->IsPinupMode() ? 1 : 0);
    });
    // The Edit menu's entries too, when no note window took them first.
    auto whenItem = [this](CCmdUI* ui) {
        CElement* element = ElementOf(m_current());
        ui->Enable(element && !element->GetReadOnly() ? TRUE : FALSE);
    };
    // 42809: an HTML e-mail being written hands its attaching to the host.
    for (UINT id : {ID_ITEM_ATTACH_FILES, CNoteTxWnd::ID_ATTACH_FILES, CEmailWnd::ID_HOST_ATTACH_TO_HTML}) {
        MapCommand(id, [this] { OnAttach(false); });
        MapUpdate(id, whenItem);
    }
    for (UINT id : {ID_ITEM_INSERT_PICTURE, CNoteTxWnd::ID_INSERT_PICTURE}) {
        MapCommand(id, [this] { OnAttach(true); });
        MapUpdate(id, whenItem);
    }
    // The note window being typed in takes its own entries first (it saves
    // what was typed, then hands the host command on).
    for (const UINT id : {ID_ITEM_ENCRYPT, ID_ITEM_DECRYPT, CNoteTxWnd::ID_ENCRYPT, CNoteTxWnd::ID_DECRYPT}) {
        // Four ids come down to two actions, and the direction is worked out once for both the
        // command and its update handler.
        const bool encrypt = id == ID_ITEM_ENCRYPT || id == CNoteTxWnd::ID_ENCRYPT;
        MapCommand(id, [this, encrypt] { OnCrypt(encrypt); });
        MapUpdate(id, [this, encrypt](CCmdUI* ui) {
            CNode* node = m_current();
            CElement* element = ElementOf(node);
            const std::optional<bool> encrypted = BodyEncrypted(node);
            // The entry is enabled when the body is not yet in the state it leads to. For a plain
            // body, encrypted is false: Encrypt (true) differs and is enabled, Decrypt (false)
            // does not and is disabled. The optional is tested before it is read.
            ui->Enable(element && !element->GetReadOnly() && encrypted && *encrypted != encrypt ? TRUE : FALSE);
        });
    }
    MapCommand(ID_ITEM_REMINDER, [this] { OnReminder(); });
    MapUpdate(ID_ITEM_REMINDER, [this](CCmdUI* ui) {
        CElement* element = ElementOf(m_current());
        // Reminders are kept by the document's tickler manager, so an element outside a document
        // cannot have one.
        ui->Enable(element && element->GetQBX() ? TRUE : FALSE);
    });
    MapCommand(ID_ITEM_INFORMATION, [this] {
        if (CElement* element = ElementOf(m_current()))
            AfxMessageBox(element->GetItemInfo().c_str(), MB_OK | MB_ICONINFORMATION);
    });
    MapUpdate(ID_ITEM_INFORMATION, [this](CCmdUI* ui) { ui->Enable(ElementOf(m_current()) ? TRUE : FALSE); });
    MapCommand(ID_ITEM_PROPERTIES, [this] { OnProperties(); });
    MapUpdate(ID_ITEM_PROPERTIES, [this](CCmdUI* ui) { ui->Enable(ElementOf(m_current()) ? TRUE : FALSE); });
    // A view of the item, not its content: a read-only item takes them too.
    MapCommand(ID_ITEM_VIEW_AS_IMAGE, [this] {
        if (CAttachmentNode* attachment = PictureAttachmentOf(m_current())) {
            auto& views = attachment->GetQBX()->GetViewDataManager().GetAttachmentViewDataManager();
            // The setting is stored in the document's view data under the attachment's id, and the
            // attachment node itself is not written to.
            views.SetViewAsImage(attachment->GetID(), !views.IsViewAsImage(attachment->GetID()));
        }
    });
    MapUpdate(ID_ITEM_VIEW_AS_IMAGE, [this](CCmdUI* ui) {
        CAttachmentNode* attachment = PictureAttachmentOf(m_current());
        ui->Enable(attachment ? TRUE : FALSE);
        ui->SetCheck(attachment && attachment->GetQBX()->GetViewDataManager().GetAttachmentViewDataManager().IsViewAsImage(
                                       attachment->GetID())
                         ? 1
                         : 0);
    });
    MapCommand(ID_ITEM_VIEW_AS_THUMBNAIL, [this] {
        if (CAttachmentNode* attachment = PictureAttachmentOf(m_current())) {
            auto& views = attachment->GetQBX()->GetViewDataManager().GetAttachmentViewDataManager();
            // A thumbnail is a way of showing the picture, so the setting changes just while the
            // attachment is viewed as an image. The update handler below enables the entry on the
            // same condition.
            if (views.IsViewAsImage(attachment->GetID()))
                views.SetViewAsThumbnail(attachment->GetID(), !views.IsViewAsThumbnail(attachment->GetID()));
        }
    });
    MapUpdate(ID_ITEM_VIEW_AS_THUMBNAIL, [this](CCmdUI* ui) {
        CAttachmentNode* attachment = PictureAttachmentOf(m_current());
        // The pointer is null when the item is no picture attachment, which lets the two lines
        // below test the item and its views together.
        const auto* views =
            attachment ? &attachment->GetQBX()->GetViewDataManager().GetAttachmentViewDataManager() : nullptr;
        ui->Enable(views && views->IsViewAsImage(attachment->GetID()) ? TRUE : FALSE);
        ui->SetCheck(views && views->IsViewAsThumbnail(attachment->GetID()) ? 1 : 0);
    });
}

// Writes the differences between props and the item's present state. Each value is set on its own
// when it differs and the item permits it, so a refused one is passed over silently and the rest
// still apply.
void CItemCommands::ApplyProperties(CElement& item, const SItemProperties& props)
{
    // Taken before anything is written, so later comparisons are with the state the item had on
    // entry and not with one changed halfway.
    const SItemProperties now = SItemProperties::Of(item);
    auto setOwnReadOnly = [&item, &now](bool on) {
        if (on != now.readOnly && item.CanChangeProperty(EP_READ_ONLY))
            item.SetReadOnly(on);
    };
    // A flag taken off first, one put on last: the others change in between.
    if (!props.readOnly)
        setOwnReadOnly(false);
    if (props.caption != now.caption && SItemProperties::CanChangeCaption(item))
        item.SetCaption(props.caption);
    if (props.todoLevel != now.todoLevel && item.CanChangeProperty(EP_TODO_LEVEL))
        item.SetTodoLevel(static_cast<TodoLevel>(props.todoLevel));
    if (props.checkMark != now.checkMark && item.CanChangeProperty(EP_CHECK_MARK))
        item.SetCheckMark(props.checkMark);
    // The parent is tested besides the permission, as in the update handler of the hot spot entry.
    if (props.hotSpot != now.hotSpot && dynamic_cast<CElement*>(item.GetParent()) &&
        item.CanChangeProperty(EP_HOT_SPOT))
        item.SetHotSpot(props.hotSpot);
    if (props.lockedForDelete != now.lockedForDelete && item.CanChangeProperty(EP_LOCKED_FOR_DELETE))
        item.SetLockedForDelete(props.lockedForDelete);
    if (props.readOnly)
        setOwnReadOnly(true);
}

// Reads the present properties, lets the caller alter the copy and applies it. A toggle thus flips
// the value the item has now, not the one last shown in a menu. Without a current element nothing
// happens.
void CItemCommands::ChangeProperties(const std::function<void(SItemProperties&)>& change)
{
    if (CElement* element = ElementOf(m_current())) {
        SItemProperties props = SItemProperties::Of(*element);
        change(props);
        ApplyProperties(*element, props);
    }
}

void CItemCommands::OnProperties()
{
    if (CElement* element = ElementOf(m_current()))
        ShowProperties(*element);
}

// A field is an element too, so it has to be recognised first to get the dialog with its
// additional properties. Leaving either dialog by anything but OK changes nothing.
void CItemCommands::ShowProperties(CElement& item)
{
    if (auto* field = dynamic_cast<CDBField*>(&item)) {
        CFieldPropertiesDlg dialog(*field);
        if (dialog.DoModal() != IDOK)
            return;
        // The field's own first: a read-only flag put on last stops nothing.
        SFieldProperties::Apply(*field, dialog.GetFieldProperties());
        ApplyProperties(item, dialog.GetProperties());
        return;
    }
    CItemPropertiesDlg dialog(item);
    if (dialog.DoModal() == IDOK)
        ApplyProperties(item, dialog.GetProperties());
}

// Shows the item's reminder, if any, and stores the answer. The state of the time carries the
// meaning: invalid tells the dialog that no reminder exists, null asks the manager to remove one,
// and a valid time sets it.
void CItemCommands::OnReminder()
{
    CElement* element = ElementOf(m_current());
    CQBX* qbx = element ? element->GetQBX() : nullptr;
    if (!qbx)
        return;
    CTicklerManager& ticklers = qbx->GetTicklerManager();
    // The id is copied before the dialog runs, and the code after the dialog works with the id and
    // the manager, not with the element.
    const CQBXID id = element->GetID();
    COleDateTime due;
    due.SetStatus(COleDateTime::invalid);
    if (const CTicklerData* tickler = ticklers.GetTickler(id))
        due = tickler->GetDueTime();
    CReminderDlg dialog(element->GetTextForDisplayCaption(true), due);
    const INT_PTR answer = dialog.DoModal();
    // The dialog has two accepting answers, OK and Remove. Anything else counts as cancelling and
    // leaves the reminder as it was.
    if (answer != IDOK && answer != CReminderDlg::kRemoveId)
        return;
    if (answer == CReminderDlg::kRemoveId)
        due.SetStatus(COleDateTime::null);
    else
        due = dialog.GetDueTime();
    // Setting and removing both go through this call, so a failure of either is shown here and
    // does not escape into the command route.
    try {
        ticklers.SetTicklerTime(id, due);
    } catch (const CQBXException& e) {
        MessageStop("The reminder is not set: " + e.GetDescription());
    }
}

// Encrypts or decrypts the body of the current mail or note. A body already in the wanted state is
// left alone, so a second Encrypt does not wrap an armour in another.
void CItemCommands::OnCrypt(bool encrypt)
{
    CNode* node = m_current();
    CElement* element = ElementOf(node);
    const std::optional<bool> encrypted = BodyEncrypted(node);
    if (!element || element->GetReadOnly() || !encrypted || *encrypted == encrypt)
        return;
    // The encryptor asks for the method and password (the options dialog).
    CEncryptor encryptor;
    // The document is set before either operation starts, so the encryptor has it at hand from the
    // beginning.
    encryptor.SetQBX(node->GetQBX());
    // The cast to CMessage picks the overload for messages; notes go to the one taking a note.
    // These are the two kinds for which BodyEncrypted gives a value, so one of the branches
    // applies.
    if (auto* email = dynamic_cast<CEmailNode*>(node))
        encrypt ? encryptor.Encrypt(static_cast<CMessage*>(email)) : encryptor.Decrypt(static_cast<CMessage*>(email));
    else if (auto* note = dynamic_cast<CNoteNode*>(node))
        encrypt ? encryptor.Encrypt(note) : encryptor.Decrypt(note);
}

// Asks for files and puts them either into the open note's text or below the item as children of
// their own.
void CItemCommands::OnAttach(bool pictures)
{
    CNode* node = m_current();
    CElement* element = ElementOf(node);
    if (!element || element->GetReadOnly())
        return;
    CItemPane* pane = m_pane();
    // The view is null when there is no pane, when the item has no view there, or when its window
    // is no note window. The file dialog is then asked without a note window.
    auto* note = pane ? dynamic_cast<CNoteTxWnd*>(pane->GetFrame().GetView(node)) : nullptr;
    const std::vector<std::string> paths = CNoteTxWnd::AskForFiles(pictures, note);
    if (paths.empty())
        return;
    // A note shown takes them at its caret, as typing in it would.
    if (note && note->GetEditorWnd()) {
        note->InsertFiles(paths, pictures ? CTXAttachment::ATT_PICTURE : CTXAttachment::ATT_FILE);
        return;
    }
    AttachBelow(*node, paths, pictures);
}

// Returns how many files were placed. Files are taken one by one: with three paths of which one
// cannot be read, the user sees one message and the result is 2.
int CItemCommands::AttachBelow(CNode& item, const std::vector<std::string>& paths, bool pictures)
{
    CQBX* qbx = item.GetQBX();
    const NODETYPE type = pictures ? NT_IMAGE : NT_ATTACHMENT;
    if (!qbx)
        return 0;
    // CanAccept gives the reason for a refusal, or null when the kind is welcome. It depends on
    // the kind and not on the file, so it is asked once, before any node exists.
    if (const char* refused = item.CanAccept(type)) {
        MessageStop(std::string("The item takes no ") + (pictures ? "picture" : "attachment") + ": " + refused);
        return 0;
    }
    int made = 0;
    for (const std::string& path : paths) {
        // The document keeps what it made; one never placed goes with it.
        CNode* node = qbx->CreateNode(type, true);
        auto* element = dynamic_cast<CElement*>(node);
        auto* attachment = dynamic_cast<CAttachmentNode*>(node);
        auto* image = dynamic_cast<CImageNode*>(node);
        // The created node is an attachment or an image according to type, so one of the two casts
        // is null and the other one loads the file.
        const bool taken = (attachment && attachment->Create(path)) || (image && image->CreateFromFile(path.c_str()));
        if (!element || !taken) {
            MessageStop("Cannot take " + path + (pictures ? ": it is no picture this program reads" : ""));
            continue;
        }
        // The caption is the file name without its folders, and it is set before the node joins
        // the item, which then receives it already named.
        element->SetCaption(FileSystem::ExtractFile(path));
        item.AddNode(node);
        ++made;
    }
    return made;
}

// Builds the whole Edit menu as one popup template. Where the note window has its own id for
// attaching, inserting a picture, encrypting or decrypting, that id is used, so that a focused
// note can take the command first. The constructor maps the same ids for the case that none does.
MenuTemplate GetEditMenu()
{
    // The level rows add 0 to 3 to ID_ITEM_TODO_LEVEL_FIRST, and their texts come from
    // kTodoLevelNames at the same index. Text and command must keep that pairing.
    std::vector<MenuTemplate> items = {
        {"&Undo", ID_EDIT_UNDO},
        {"&Redo", ID_EDIT_REDO},
        {"", 0, MF_SEPARATOR},
        {"Cu&t\tCtrl+X", ID_EDIT_CUT},
        {"&Copy\tCtrl+C", ID_EDIT_COPY},
        {"&Paste\tCtrl+V", ID_EDIT_PASTE},
        {"Paste &Special...", CSelectorWnd::kCmdPasteSpecial},
        {"Select A&ll\tCtrl+A", ID_EDIT_SELECT_ALL},
        {"", 0, MF_SEPARATOR},
        {"&Attach Files...", CNoteTxWnd::ID_ATTACH_FILES},
        {"Insert &Picture...", CNoteTxWnd::ID_INSERT_PICTURE},
        {"", 0, MF_SEPARATOR},
        {"&Bold", CNoteTxWnd::ID_CHAR_BOLD},
        {"&Italic", CNoteTxWnd::ID_CHAR_ITALIC},
        {"&Underline", CNoteTxWnd::ID_CHAR_UNDERLINE},
        {"S&trikeout", CNoteTxWnd::ID_CHAR_STRIKEOUT},
        {"&Remove Formatting...", CNoteTxWnd::ID_REMOVE_FORMAT},
        {"Bullet &List", CNoteTxWnd::ID_BULLET},
        {"Decrease Indent", CNoteTxWnd::ID_INDENT_LEFT},
        {"Increase Indent", CNoteTxWnd::ID_INDENT_RIGHT},
        {"Para&graph...", CNoteTxWnd::ID_FORMAT_PARAGRAPH},
        {"Insert S&ymbol...", CNoteTxWnd::ID_INSERT_SYMBOL},
        {"Make a &Hyperlink...", CNoteTxWnd::ID_CONVERT_TO_HYPERLINK},
        {"S&ort Lines", CNoteTxWnd::ID_SORT_LINES},
        {"", 0, MF_SEPARATOR},
        {"To-Do &Level",
         0,
         MF_POPUP,
         {{kTodoLevelNames[0], ID_ITEM_TODO_LEVEL_FIRST},
          {kTodoLevelNames[1], ID_ITEM_TODO_LEVEL_FIRST + 1},
          {kTodoLevelNames[2], ID_ITEM_TODO_LEVEL_FIRST + 2},
          {kTodoLevelNames[3], ID_ITEM_TODO_LEVEL_FIRST + 3}}},
        {"Check &Mark", ID_ITEM_CHECK_MARK},
        {"Hot &Spot", ID_ITEM_HOT_SPOT},
        {"Rea&d-Only", ID_ITEM_READ_ONLY},
        {"Pi&n Up", ID_PIN_CURRENT_ITEM},
        {"Re&minder...", ID_ITEM_REMINDER},
        {"Ren&ame", ID_ITEM_RENAME},
        {"In&formation", ID_ITEM_INFORMATION},
        {"Pr&operties...", ID_ITEM_PROPERTIES},
        {"Change &Kind...", ID_ITEM_CHANGE_KIND},
        {"", 0, MF_SEPARATOR},
        {"&Encrypt...", CNoteTxWnd::ID_ENCRYPT},
        {"De&crypt...", CNoteTxWnd::ID_DECRYPT},
    };
    // Further entries of other desktop files, one line each.
    for (MenuTemplate& row : FindMenuRows())
        items.push_back(std::move(row));
    // The rows are moved into the template, so the local list must not be used after this.
    return MenuTemplate("&Edit", 0, MF_POPUP, std::move(items));
}

}  // namespace quillbox
