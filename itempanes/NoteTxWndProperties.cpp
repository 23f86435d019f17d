// The note window's attach and insert-picture commands and the item
// property commands it hands to the host.
#include "itempanes/NoteTxWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/Element.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "postoffice/Encryptor.h"
#include "corestore/remote/RemoteFile.h"
#include "widgetkit/FileQuery.h"

#include <algorithm>
#include <iterator>

namespace {

// The property commands and the host command each becomes.
struct SPropertyRelay {
    UINT id;
    UINT hostCommand;
};
// A row is enough to get a command mapped and relayed; whether it is enabled or checked is decided
// elsewhere. The four level ids must follow one another, because the update handler finds the
// current one by adding the level to the first id.
constexpr SPropertyRelay kPropertyRelays[] = {
    {CNoteTxWnd::ID_TODO_LEVEL_FIRST, 40405},
    {CNoteTxWnd::ID_TODO_LEVEL_FIRST + 1, 40406},
    {CNoteTxWnd::ID_TODO_LEVEL_FIRST + 2, 40407},
    {CNoteTxWnd::ID_TODO_LEVEL_FIRST + 3, 40408},
    {CNoteTxWnd::ID_SET_CHECK_MARK, 40054},
    {CNoteTxWnd::ID_SET_HOT_SPOT, 40212},
    {CNoteTxWnd::ID_SET_PIN_UP, 42959},
    {42790, 40097},
    {CNoteTxWnd::ID_ITEM_PROPERTIES, 40450},
    {CNoteTxWnd::ID_SET_READ_ONLY, 42960},
    {CNoteTxWnd::ID_SET_TICKLER, 40002},
    {42795, 40360},
    {CNoteTxWnd::ID_ENCRYPT, 40137},
    {CNoteTxWnd::ID_DECRYPT, 40084},
};

void Enable(CCmdUI* cmdUI, bool enabled, bool checked)
{
    cmdUI->Enable(enabled ? TRUE : FALSE);
    cmdUI->SetCheck(checked ? 1 : 0);
}

}  // namespace

// Zero means that the id has no row, and OnProperty then does nothing.
UINT CNoteTxWnd::GetPropertyHostCommand(UINT id)
{
    for (const SPropertyRelay& relay : kPropertyRelays) {
        if (relay.id == id)
            return relay.hostCommand;
    }
    return 0;
}

// Builds the update handlers from the functions in the rules and not from a window. Each handler
// keeps its own copies of the functions it needs, so it outlives the rules and asks for the item
// afresh at each update. With no item, a handler disables and unchecks its command.
std::vector<CNoteTxWnd::SPropertyUpdate> CNoteTxWnd::PropertyUpdates(SPropertyRules rules)
{
    auto element = rules.element;
    auto editable = rules.editable;
    auto document = rules.document;
    const bool askItem = rules.ticklerAsksItemReadOnly;
    return {
        {ID_TODO_LEVEL_FIRST, ID_TODO_LEVEL_FIRST + 3,
         [element](CCmdUI* cmdUI) {
             const CElement* e = element();
             // At level 2, for example, only the command with id ID_TODO_LEVEL_FIRST + 2 is
             // checked.
             Enable(cmdUI, e && e->CanChangeProperty(EP_TODO_LEVEL),
                    e && cmdUI->m_nID == ID_TODO_LEVEL_FIRST + static_cast<UINT>(e->GetTodoLevel()));
         }},
        {ID_SET_CHECK_MARK, ID_SET_CHECK_MARK,
         [element](CCmdUI* cmdUI) {
             const CElement* e = element();
             Enable(cmdUI, e && e->CanChangeProperty(EP_CHECK_MARK), e && e->IsCheckMark());
         }},
        {ID_SET_HOT_SPOT, ID_SET_HOT_SPOT,
         [element](CCmdUI* cmdUI) {
             const CElement* e = element();
             // The cast gives null when the parent is missing or is not an element, so an item at
             // the top can't be switched. It may still show its mark.
             const bool underElement = e && dynamic_cast<const CElement*>(e->GetParent());
             Enable(cmdUI, underElement && e->CanChangeProperty(EP_HOT_SPOT), e && e->IsHotSpot());
         }},
        {ID_SET_PIN_UP, ID_SET_PIN_UP,
         [element, editable](CCmdUI* cmdUI) {
             const CElement* e = element();
             Enable(cmdUI, e && editable() && e->CanBePinUp(), e && e->GetViewData().IsPinupMode());
         }},
        {ID_SET_READ_ONLY, ID_SET_READ_ONLY,
         [element](CCmdUI* cmdUI) {
             const CElement* e = element();
             // GetReadOnly gives the element that the read-only state comes from. The mark is set
             // only when that is this item itself; an item made read-only by another element stays
             // unchecked.
             Enable(cmdUI, e && e->CanChangeProperty(EP_READ_ONLY), e && e->GetReadOnly() == e);
         }},
        {ID_SET_TICKLER, ID_SET_TICKLER,
         [element, editable, document, askItem](CCmdUI* cmdUI) {
             const CElement* e = element();
             const CQBX* qbx = document();
             // Without a document the tickler can't be looked up, and the item counts as having
             // none.
             const bool ticked = e && qbx && qbx->GetTicklerManager().GetTickler(e->GetID()) != nullptr;
             // A read-only item blocks the command only where the rules ask for that. A divider is
             // refused in any case.
             Enable(cmdUI, e && editable() && !(askItem && e->GetReadOnly()) && e->GetNodeType() != NT_DIVIDER,
                    ticked);
         }},
        {42790, 42790, [editable](CCmdUI* cmdUI) { cmdUI->Enable(editable() ? TRUE : FALSE); }},
    };
}

void CNoteTxWnd::MapPropertyCommands()
{
    MapCommand(ID_ATTACH_FILES, [this] { OnAttachment(); });
    MapCommand(ID_INSERT_PICTURE, [this] { OnInsertImageFromFile(); });
    auto edit = [this](CCmdUI* cmdUI) { cmdUI->Enable(m_pEditor && IsEditingEnabled() ? TRUE : FALSE); };
    MapUpdate(ID_ATTACH_FILES, edit);
    MapUpdate(ID_INSERT_PICTURE, edit);
    for (const SPropertyRelay& relay : kPropertyRelays)
        MapCommand(relay.id, [this, id = relay.id] { OnProperty(id); });

    // The three functions reach the window through this, so the handlers always see its current
    // item and editor, even if these change after mapping.
    SPropertyRules rules;
    rules.element = [this] { return static_cast<const CElement*>(GetElement()); };
    rules.editable = [this] { return m_pEditor && IsEditingEnabled(); };
    rules.document = [this] { return static_cast<const CQBX*>(GetQBX()); };
    for (const SPropertyUpdate& update : PropertyUpdates(rules))
        MapUpdateRange(update.first, update.last, update.handler);
    MapUpdate(ID_ENCRYPT, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanCrypt(true) ? TRUE : FALSE); });
    MapUpdate(ID_DECRYPT, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanCrypt(false) ? TRUE : FALSE); });
}

// Judges the text now in the editor, which may not be saved yet. Unencrypted text such as "abc"
// can be encrypted but not decrypted, and encrypted text the other way round. Empty text is never
// offered for encryption, and a read-only item allows neither.
bool CNoteTxWnd::CanCrypt(bool encrypt) const
{
    const CElement* element = GetElement();
    if (!GetNoteNode() || !m_pEditor || !element || element->GetReadOnly())
        return false;
    const std::string text = m_pEditor->GetPlainText();
    const bool encrypted = CEncryptor::IsTextEncrypted(text);
    return encrypt ? !text.empty() && !encrypted : encrypted;
}

void CNoteTxWnd::OnProperty(UINT id)
{
    const UINT command = GetPropertyHostCommand(id);
    CWnd* main = AfxGetMainWnd();
    if (!command || !main)
        return;
    // What the user typed is what gets encrypted or decrypted.
    if (id == ID_ENCRYPT || id == ID_DECRYPT)
        SaveContent();
    // SendMessage returns only when the host has finished, so the content must be saved before it.
    // The editor is tested afresh afterwards, since the command may have changed the window.
    main->SendMessage(WM_COMMAND, command, 0);
    if (id == ID_ITEM_PROPERTIES && m_pEditor && m_pEditor->GetSafeHwnd())
        m_pEditor->SetFocus();
}

// An empty list means that there is nothing to insert, whether the user cancelled or a remote file
// could not be fetched.
std::vector<std::string> CNoteTxWnd::AskForFiles(bool pictures, CWnd* owner)
{
    std::vector<std::string> paths;
    // Choosing several files at once is asked for only with attachments; pictures pass no flags.
    const unsigned long flags =
        pictures ? 0 : OFN_HIDEREADONLY | OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    // "Remote site..." picks a file on a remote site instead.
    CRemoteFile remote;
    CFileQuery query(pictures ? "Insert Picture" : "Attach Files", 0, flags, FILEQUERYTYPE::Default, &remote, owner);
    if (!pictures)
        query.SetFilter("All Files(*.*)|*.*|Quillbox data files (*.wd3)|*.wd3|");
    if (query.Run() == 0)
        return paths;
    // A modified remote object is the sign that a remote file was picked; the local choices are
    // then not read.
    if (remote.IsModified()) {
        // Fetched into a new private file, then taken as a local one is; a
        // failed or cut transfer leaves no file and nothing to insert.
        std::string local;
        if (!remote.Download(local, false, false, true)) {
            ::AfxMessageBox("The file could not be fetched from the remote site.", MB_OK | MB_ICONERROR);
            return paths;
        }
        paths.push_back(local);
        return paths;
    }
    // Next hands them out last first.
    for (std::string path; query.Next(path);)
        paths.push_back(path);
    // Files handed out as c, b, a go back to a, b, c, so they are inserted in the order of the
    // choice.
    std::reverse(paths.begin(), paths.end());
    return paths;
}

// The focus is tested before the dialog opens, because the dialog itself takes it away. Tested
// afterwards, the files would go by the wrong road.
void CNoteTxWnd::InsertChosenFiles(bool pictures)
{
    if (!IsFocused()) {
        // Not typing in this note: the host attaches to the current item.
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, pictures ? ID_HOST_INSERT_PICTURE : ID_HOST_ATTACH_FILES, 0);
        return;
    }
    const std::vector<std::string> paths = AskForFiles(pictures, this);
    if (paths.empty())
        return;
    CQBXFrame* frame = GetQBXFrame();
    // The frame is fetched once and kept, so that the wait cursor is ended on the same frame that
    // began it. Without a frame the files are still inserted.
    if (frame)
        frame->BeginWaitCursor();
    InsertFiles(paths, pictures ? CTXAttachment::ATT_PICTURE : CTXAttachment::ATT_FILE);
    if (frame)
        frame->EndWaitCursor();
    // Puts the focus the dialog took back in the editor, so typing can go on. The editor is tested
    // again because inserting comes in between.
    if (m_pEditor && m_pEditor->GetSafeHwnd())
        m_pEditor->SetFocus();
}
