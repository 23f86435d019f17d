// The e-mail window's find, the search keys' highlights in its body and
// the files it puts into its text as attachments.
#include "itempanes/EmailWnd.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/search/SearchFind.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "itempanes/NoteTxWnd.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ui/cmdtarget.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "postoffice/Encryptor.h"
#include "wintools/TextHelpers.h"

#include "corestore/managers/ClipboardManager.h"
#include "platform/fsutil/fsutil.h"
#include "platform/ui/datasource.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/shell.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

namespace {

// Takes the description first and the failed condition second. It does not return, so code after a
// failed check may use the checked pointer at once, as CreateAttachment does with its item.
// InsertChosenFiles, InsertDroppedFiles and InsertHTMLPicture catch the exception and show its
// description.
[[noreturn]] void Raise(const char* description, const char* condition)
{
    CQBXException::RaiseError(description, condition, "EmailWnd", -1);
}

}  // namespace

bool CEmailWnd::Find(CSearchFind& request)
{
    if (!GetNode())
        return false;
    // The browser gets only the key and its case flag; the request's mode plays no part here. A
    // hit in the browser does not enter edit mode by this road, and without a browser host the
    // answer is false.
    if (IsHTML()) {
        const CSearchSubKey& term = request.GetSearchSubKey();
        return m_pHTML && m_pHTML->Find(term.m_sKey, term.m_bCaseSensitive);
    }
    if (!m_pEditor)
        return false;
    const bool found = m_pEditor->Find(request, request.m_nMode != CSearchFind::ModeReplaceAll);
    if (found)
        EnterEditMode(0);
    return found;
}

void CEmailWnd::HighlightSearchKeys(bool scroll)
{
    // The host decides, not the item's kind: an HTML e-mail without the browser has no host, so it
    // goes on to the editor's road below.
    if (m_pHTML) {
        const CQBFilter* filter = GetFilter();
        // While the body is being edited, or without a filter, the browser is not called at all;
        // taking highlights away is the work of ClearHighlightBlocks.
        if (filter && !IsEditing())
            m_pHTML->ShowSearchKeys(filter->GetSearchTextKey(), scroll);
        return;
    }
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return;
    // The caret goes to the first hit of each key in turn; with scroll, to
    // the earliest of all.
    const CQBTer::SKeyHits hits = m_pEditor->HighlightFilterKeys(GetFilter(), IsEditing());
    // If the first key is first hit at 12 and the last key at 40, the caret goes to 12 with scroll
    // and to 40 without. A negative position means there is no hit to go to and leaves the caret
    // where it is.
    const long caret = scroll ? hits.earliest : hits.lastKeyFirst;
    if (caret >= 0)
        TerSetCaretPos(m_pEditor->GetTerWindow(), caret);
}

void CEmailWnd::ClearHighlightBlocks()
{
    // The browser body is cleared by showing it an empty set of keys, without scrolling; the
    // editor has a call of its own for this.
    if (m_pHTML)
        m_pHTML->ShowSearchKeys({}, false);
    else if (m_pEditor)
        m_pEditor->ClearFilterHighlights(true);
}

void CEmailWnd::OnSize(UINT type, int cx, int cy)
{
    CMessageWnd::OnSize(type, cx, cy);
    // The blocks stand on lines, which a new width wraps anew.
    if (m_pEditor && IsInFilter())
        HighlightSearchKeys(false);
}

// The checks and the copy come before the attachment object is made and added, so each failure
// raised here leaves the item's attachment list as it was. The list keeps the returned pointer:
// callers read its path and must not delete it.
CTXAttachment* CEmailWnd::CreateAttachment(const std::string& path, int type)
{
    CEmailNode* email = GetEmailNode();
    if (!email)
        Raise("No node associated with e-mail", "pNode!=NULL");
    if (!FileSystem::FileExists(path.c_str()))
        Raise("File does not exist", "FileSystem::FileExists(szPath)");
    std::string folder;
    if (!GetAttachmentFolder(folder) || folder.empty())
        Raise("Cannot copy file to the attachment folder", "CopyFile(szPath,szAttchPath,TRUE)!=FALSE");
    // The copy can bear another name than the source when that name is taken, so from here on only
    // target counts, and callers must ask the attachment for its path. An empty result means the
    // copy failed.
    const std::string target = CQBTer::CopyToFreeName(path, folder);
    if (target.empty())
        Raise("Cannot copy file to the attachment folder", "CopyFile(szPath,szAttchPath,TRUE)!=FALSE");
    // Every type other than ATT_PICTURE makes a file attachment.
    CTXAttachment* attachment = type == CTXAttachment::ATT_PICTURE
                                    ? static_cast<CTXAttachment*>(new CTXPictureAttachment(email, -1, target))
                                    : new CTXFileAttachment(email, -1, target);
    // The size is read from the copy, not from the source. When it cannot be read the attachment
    // is still added, with the size its constructor gave it.
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0)
        attachment->SetSizeOnDisk(static_cast<DWORD>(status.st_size));
    email->GetAttachments().Add(attachment);
    return attachment;
}

// Works in two stages: under both locks the file is copied, added to the item and put into the
// editor; after the locks are gone a plain-text message may be turned into RTF. An exception from
// CreateAttachment passes through to the caller, which tells the user.
void CEmailWnd::InsertAttachment(const std::string& path, int type)
{
    QBX_ASSERT(m_pEditor && "m_pEditor");
    if (!m_pEditor)
        return;
    // Carries the result out of the locked block; it stays false when nothing was inserted.
    bool picture = false;
    {
        // Both locks end with the inner block, on a return or an exception too. That block must
        // close before OnRTFMode, which changes the body's kind and should not run with updating
        // and saving still locked.
        CLock update(m_nUpdateLock);
        CLock save(m_nSaveLock);
        // Tested before CreateAttachment, so an HTML message gets neither a copied file nor an
        // attachment entry from here; its pictures go through InsertHTMLPicture.
        if (IsHTML())
            return;
        CTXAttachment* attachment = CreateAttachment(path, type);
        QBX_ASSERT(attachment && "pAtt");
        if (!attachment)
            return;
        CQBX* qbx = GetQBX();
        if (!qbx)
            Raise("pQBX!=NULL", "pQBX!=NULL");
        // The attachment is asked first, and the item's save/load object only when it says no.
        // Without such an object the answer stays no, and the editor is told that the file lies
        // outside the folder.
        bool inFolder = attachment->InAttachmentDir();
        if (!inFolder)
            if (std::shared_ptr<CSaveLoad> saveLoad = qbx->GetSaveLoadManager().GetSaveLoad(GetNode(), true))
                inFolder = saveLoad->IsInNodeAttachmentFolder(attachment->GetFilePath(), GetNode());
        m_pEditor->InsertAttachment(attachment->GetFilePath().c_str(), type, inFolder, nullptr);
        picture = type == CTXAttachment::ATT_PICTURE;
    }
    // The caret is read after the insertion: at 0 the message stays plain text, at 1 or more it
    // becomes RTF. A file attachment never causes the switch here.
    if (picture && IsPlainText() && m_pEditor && m_pEditor->GetCursorPos() > 0)
        OnRTFMode();
}

void CEmailWnd::InsertAttachment()
{
    if (!m_pEditor)
        return;
    // The focus must be set first: OnAttachment asks IsEditorFocused, and without the focus in the
    // body it would hand the command to the host instead of asking for files.
    m_pEditor->SetFocus();
    OnAttachment();
}

// Also reached through a command that InsertDroppedFiles posts. Editor, item or kind may have
// changed by the time it arrives, so all three are tested again.
void CEmailWnd::CheckImagesPositions()
{
    QBX_ASSERT(m_pEditor && "m_pEditor");
    if (m_pEditor && GetNode() && IsPlainText() && m_pEditor->HasNonZeroImagePositions())
        OnRTFMode();
}

// ---- content commands ----

void CEmailWnd::MapContentCommands()
{
    // The rule is worked out at each update, not when the commands are mapped, so one mapping
    // serves whatever item the window shows later.
    auto editRule = [this](CCmdUI* cmdUI) { cmdUI->Enable(GetNode() && !IsReadOnly() ? TRUE : FALSE); };
    MapCommand(ID_ATTACH_FILES, [this] { OnAttachment(); });
    MapUpdate(ID_ATTACH_FILES, editRule);
    MapCommand(ID_INSERT_PICTURE, [this] { OnInsertImageFromFile(); });
    // Stricter than the rule for attaching files: a plain-text e-mail is not offered a picture,
    // which would turn it into RTF anywhere but at the start.
    MapUpdate(ID_INSERT_PICTURE,
              [this](CCmdUI* cmdUI) { cmdUI->Enable(GetNode() && !IsPlainText() && !IsReadOnly() ? TRUE : FALSE); });
    MapCommand(ID_CHECK_IMAGE_POSITIONS, [this] { CheckImagesPositions(); });
    MapCommand(ID_DELETE_LINE, [this] {
        RequireNode();
        if (!IsHTML() && m_pEditor) {
            m_pEditor->DelLine();
            m_pEditor->Invalidate(FALSE);
        }
    });
    MapUpdate(ID_DELETE_LINE, [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
    // An HTML body's clipboard commands take the browser's state.
    auto browserState = [this](CCmdUI* cmdUI, UINT command) {
        // Until the document is loaded the status counts as 0, which leaves the command both
        // unchecked and disabled.
        const DWORD status = m_pHTML && m_pHTML->m_bLoaded ? m_pHTML->QueryStatus(command) : 0;
        cmdUI->SetCheck((status & browser::OLECMDF_LATCHED) ? 1 : 0);
        cmdUI->Enable((status & browser::OLECMDF_ENABLED) ? TRUE : FALSE);
    };
    // Each handler captures its own id and browser command by value, since the loop variables are
    // gone when the command arrives.
    for (UINT id : {ID_EDIT_COPY, ID_EDIT_CUT}) {
        const UINT command = id == ID_EDIT_COPY ? browser::IDM_COPY : browser::IDM_CUT;
        MapCommand(id, [this, id, command] {
            RequireNode();
            if (IsHTML()) {
                if (m_pHTML)
                    m_pHTML->ExecIfEnabled(command);
            } else if (m_pEditor) {
                if (id == ID_EDIT_COPY)
                    m_pEditor->CopySel(GetElement());
                else
                    m_pEditor->CutSel(GetElement());
            }
        });
        // The editor's own copy (629) and cut (628) decide.
        MapUpdate(id, [this, id, command, browserState](CCmdUI* cmdUI) {
            if (IsHTML())
                browserState(cmdUI, command);
            else
                cmdUI->Enable(m_pEditor && m_pEditor->MenuEnable(id == ID_EDIT_COPY ? 629 : 628) ? TRUE : FALSE);
        });
    }
    // The handlers cover ID_STAMP_FIRST + 1 to + 3, while the update range below starts at
    // ID_STAMP_FIRST itself, which thus follows the edit rule without getting a handler here.
    MapCommandRange(CNoteTxWnd::ID_STAMP_FIRST + 1, CNoteTxWnd::ID_STAMP_FIRST + 3, [this](UINT id) { OnStamp(id); });
    MapUpdateRange(CNoteTxWnd::ID_STAMP_FIRST, CNoteTxWnd::ID_STAMP_FIRST + 3, editRule);
    MapUpdate(40184, editRule);
    // 40189 and 40191 are this window's ID_FONT_SIZE_UP and ID_FONT_SIZE_DOWN; only their enabled
    // state is set here.
    MapUpdate(40189, editRule);
    MapUpdate(40191, editRule);
    MapCommandRange(CNoteTxWnd::ID_RUBBER_STAMP_FIRST, CNoteTxWnd::ID_RUBBER_STAMP_LAST,
                    [this](UINT id) { OnInsertFromRubberStamp(id); });
    MapUpdateRange(CNoteTxWnd::ID_RUBBER_STAMP_FIRST, CNoteTxWnd::ID_RUBBER_STAMP_LAST,
                   [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
    // Links: not in a plain-text e-mail, which keeps no link fields.
    auto linkRule = [this](CCmdUI* cmdUI) { cmdUI->Enable(GetNode() && !IsPlainText() ? TRUE : FALSE); };
    MapCommand(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK, [this] {
        RequireNode();
        if (!IsHTML() && m_pEditor)
            CNoteTxWnd::ConvertToHyperlink(*m_pEditor, this);
    });
    MapUpdate(CNoteTxWnd::ID_CONVERT_TO_HYPERLINK, linkRule);
    // An HTML body's link is edited in the browser body.
    MapCommand(ID_EDIT_LINK, [this] {
        RequireNode();
        if (IsHTML())
            EditHTMLHyperlink();
        else if (m_pEditor)
            CNoteTxWnd::EditLink(*m_pEditor, this);
    });
    // Three things rule the command out: no item, a plain-text e-mail, and an HTML body that is
    // read-only, because that link is changed in the browser's document.
    MapUpdate(ID_EDIT_LINK, [this](CCmdUI* cmdUI) {
        cmdUI->Enable(GetNode() && !IsPlainText() && !(IsHTML() && IsReadOnly()) ? TRUE : FALSE);
    });
    MapCommand(CNoteTxWnd::ID_OPEN_IN_NEW_WINDOW, [this] {
        std::string address, label;
        if (m_pEditor && !IsHTML() && m_pEditor->GetCurrentHyperlink(address, label))
            CQBTer::LaunchBrowserEx(address, true);
    });
    MapUpdate(CNoteTxWnd::ID_OPEN_IN_NEW_WINDOW, [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
    MapCommand(CNoteTxWnd::ID_ADD_TO_ADDRESS_BOOK, [this] { OnAddToAddressBook(); });
    // The id is passed on because OnEditPaste treats ID_PASTE_TEXT differently from the other two,
    // which behave alike.
    for (UINT id : {ID_EDIT_PASTE, ID_EDIT_PASTE_2, ID_PASTE_TEXT})
        MapCommand(id, [this, id] { OnEditPaste(id); });
    for (UINT id : {ID_EDIT_PASTE, ID_EDIT_PASTE_2})
        MapUpdate(id, [this, browserState](CCmdUI* cmdUI) {
            if (IsHTML())
                browserState(cmdUI, browser::IDM_PASTE);
            else
                cmdUI->Enable(m_pEditor && !IsReadOnly() ? TRUE : FALSE);
        });
    MapCommand(ID_COPY_HYPERLINK, [this] { OnCopyHyperlink(); });
    MapCommand(ID_OPEN_ATTACHMENT, [this] { OnOpenAttachment(); });
    MapCommand(ID_SAVE_ATTACHMENT_AS, [this] { OnSaveAttachmentAs(); });
    MapCommand(ID_PAGE_DOWN, [this] { RequireNode(); });
    MapCommand(ID_PAGE_UP, [] {});

    // The property commands, relayed as the note window relays them.
    for (UINT id = CNoteTxWnd::ID_TODO_LEVEL_FIRST; id <= CNoteTxWnd::ID_DECRYPT; ++id)
        if (CNoteTxWnd::GetPropertyHostCommand(id))
            MapCommand(id, [this, id] { OnProperty(id); });
    // The rules are functions, not values, because the item, its edit state and the document can
    // change after the commands were mapped.
    CNoteTxWnd::SPropertyRules rules;
    rules.element = [this] { return static_cast<const CElement*>(GetElement()); };
    rules.editable = [this] { return GetNode() && !IsReadOnly(); };
    rules.document = [this] { return static_cast<const CQBX*>(GetQBX()); };
    rules.ticklerAsksItemReadOnly = false;
    for (const CNoteTxWnd::SPropertyUpdate& update : CNoteTxWnd::PropertyUpdates(rules))
        MapUpdateRange(update.first, update.last, update.handler);
    MapUpdate(CNoteTxWnd::ID_ENCRYPT, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanCrypt(true) ? TRUE : FALSE); });
    MapUpdate(CNoteTxWnd::ID_DECRYPT, [this](CCmdUI* cmdUI) { cmdUI->Enable(CanCrypt(false) ? TRUE : FALSE); });
}

// Called by the command handlers before they touch the item. Past this call GetNode() is not null,
// which OnOpenAttachment relies on when it uses GetEmailNode() untested.
void CEmailWnd::RequireNode() const
{
    if (!GetNode()) {
        QBX_ASSERT(!"GetNode()!=NULL");
        Raise("GetNode()!=NULL", "GetNode()!=NULL");
    }
}

// The focus may also be in a child window of the editor. OnAttachment and OnInsertImageFromFile
// choose by this answer between inserting into the body and leaving the command to the host.
bool CEmailWnd::IsEditorFocused() const
{
    CWnd* focus = CWnd::GetFocus();
    return m_pEditor && focus && (focus == m_pEditor || m_pEditor->IsChild(focus));
}

// An HTML message goes to the host, and so does an editor body without the focus; only a focused
// editor takes the files itself.
void CEmailWnd::OnAttachment()
{
    RequireNode();
    CWnd* main = AfxGetMainWnd();
    if (IsHTML()) {
        // The host attaches; to a message being written after its text is kept.
        if (IsEditing())
            SaveContent();
        // A message being written sends 42809, one only being read sends 42918. The save above has
        // to come first, so that the host attaches to an item that already holds the typed text.
        if (main)
            main->SendMessage(WM_COMMAND, IsEditing() ? ID_HOST_ATTACH_TO_HTML : ID_HOST_ATTACH_FILES, 0);
        return;
    }
    if (!IsEditorFocused()) {
        if (main)
            main->SendMessage(WM_COMMAND, ID_HOST_ATTACH_FILES, 0);
        return;
    }
    // An empty choice ends in InsertChosenFiles, with nothing inserted and nothing saved.
    InsertChosenFiles(CNoteTxWnd::AskForFiles(false, this), CTXAttachment::ATT_FILE);
}

void CEmailWnd::OnInsertImageFromFile()
{
    RequireNode();
    if (IsHTML() && IsEditing()) {
        InsertHTMLPicture();
        return;
    }
    // An HTML body that reaches this test is only being read, since the one being written was
    // dealt with above.
    if (IsHTML() || !IsEditorFocused()) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_HOST_INSERT_PICTURE, 0);
        return;
    }
    std::vector<std::string> paths = CNoteTxWnd::AskForFiles(true, this);
    // One picture per command: of several chosen files only the first is kept.
    if (paths.size() > 1)
        paths.resize(1);
    // The insertion may have turned a plain-text message into RTF and made the body anew, so
    // m_pEditor is read again here instead of being kept from before.
    if (InsertChosenFiles(paths, CTXAttachment::ATT_PICTURE) && m_pEditor)
        m_pEditor->SetFocus();
}

void CEmailWnd::InsertHTMLPicture()
{
    std::vector<std::string> paths = CNoteTxWnd::AskForFiles(true, this);
    // The browser body is tested after the dialog has closed, because other messages are handled
    // while a modal dialog is open.
    if (paths.empty() || !m_pHTML)
        return;
    CQBXFrame* frame = GetQBXFrame();
    if (frame)
        frame->BeginWaitCursor();
    try {
        // The copy in the attachment folder is what the body shows and keeps.
        if (CTXAttachment* attachment = CreateAttachment(paths.front(), CTXAttachment::ATT_PICTURE)) {
            // The browser takes the picture as a URL of the copied file, not of the file the user
            // chose. OnSaveAttachmentAs later turns such a URL back into a path and accepts it
            // because the copy lies in the attachment folder.
            const HRESULT hRes = m_pHTML->ExecCommand(browser::IDM_IMAGE, Path2Url(attachment->GetFilePath()));
            QBX_ASSERT(SUCCEEDED(hRes) && "SUCCEEDED(hRes)");
        } else {
            QBX_ASSERT(!"FALSE");
        }
    } catch (const CQBXException& e) {
        MessageBox(GetSafeHwnd(), e.GetDescription().c_str(), "Quillbox", MB_OK | MB_ICONSTOP);
    }
    if (frame)
        frame->EndWaitCursor();
}

bool CEmailWnd::InsertChosenFiles(const std::vector<std::string>& paths, int type)
{
    if (paths.empty())
        return false;
    CQBXFrame* frame = GetQBXFrame();
    if (frame)
        frame->BeginWaitCursor();
    // The try stands around the whole loop: with three files of which the second is missing, the
    // first stays in the text, the message is shown and the third is not tried.
    // InsertDroppedFiles, in contrast, goes on with the next file.
    try {
        for (const std::string& path : paths)
            InsertAttachment(path, type);
    } catch (const CQBXException& e) {
        MessageBox(GetSafeHwnd(), e.GetDescription().c_str(), "Quillbox", MB_OK | MB_ICONSTOP);
    }
    if (frame)
        frame->EndWaitCursor();
    // The files stay with the body; a picture is saved with the next save.
    if (type == CTXAttachment::ATT_FILE) {
        // The body is marked as changed before the save, because the insertions ran under the save
        // lock and their text still has to be stored. This also happens after a failure, for the
        // files that did go in.
        if (m_pEditor)
            m_pEditor->SetModify(TRUE);
        SaveContent();
    }
    // True says that files were chosen, not that all of them went in.
    return true;
}

void CEmailWnd::OnStamp(UINT id)
{
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (!options)
        return;
    RequireNode();
    const std::string text = options->GetCommandText(id);
    if (IsHTML()) {
        if (m_pHTML && m_pHTML->GetSafeHwnd() && !m_pHTML->IsReadOnly())
            m_pHTML->InsertText(text);
        return;
    }
    // An empty stamp text stops here, so a selection in the editor is not replaced by nothing; the
    // HTML road above has no such test.
    if (!m_pEditor || text.empty())
        return;
    m_pEditor->ReplaceSelectionWithText(text);
}

void CEmailWnd::OnInsertFromRubberStamp(UINT id)
{
    CNoteNode* stamp = CNoteTxWnd::FindRubberStamp(GetQBX(), id);
    if (!stamp || !m_pEditor || !m_pEditor->GetTerWindow() || IsHTML())
        return;
    HWND ter = m_pEditor->GetTerWindow();
    // The message's kind decides, not the stamp's: the stamp's stored data goes in as RTF at the
    // caret, its plain text into a plain-text e-mail, so that no RTF codes end up in the text
    // there.
    if (IsRTF()) {
        CRowBytes bytes;
        stamp->GetData().GetBuffer(bytes);
        TerInsertRtf(ter, bytes.GetBuffer(), static_cast<long>(bytes.GetBufferSize()), TerGetCaretPos(ter), -1, TRUE);
    } else {
        TerInsertText(ter, stamp->GetPlainText().c_str(), TRUE);
    }
}

// The LPARAM is the address of the sender's std::string, which must stay alive during the call, so
// the message has to be sent, not posted. The string is cleared first; after a 0 it is therefore
// empty and holds no leftover text.
LRESULT CEmailWnd::OnGetStamp(WPARAM id, LPARAM text)
{
    auto* target = reinterpret_cast<std::string*>(text);
    if (!target)
        return 0;
    target->clear();
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (!options)
        return 0;
    *target = options->GetCommandText(static_cast<UINT>(id));
    return target->empty() ? 0 : 1;
}

bool CEmailWnd::CanCrypt(bool encrypt) const
{
    const CEmailNode* email = GetEmailNode();
    QBX_ASSERT(email && "pEmail");
    if (!email || email->GetReadOnly() || !m_pEditor || IsHTML())
        return false;
    // The editor's text is tested, not the stored one, so unsaved changes count. For one body at
    // most one of the two commands is offered: encrypted text allows only decrypting, other text
    // only encrypting.
    const bool encrypted = CEncryptor::IsTextEncrypted(m_pEditor->GetPlainText());
    return encrypt ? !encrypted : encrypted;
}

void CEmailWnd::OnProperty(UINT id)
{
    // A command of 0 means that the host has no counterpart for this id, and nothing is sent.
    const UINT command = CNoteTxWnd::GetPropertyHostCommand(id);
    CWnd* main = AfxGetMainWnd();
    if (!command || !main)
        return;
    main->SendMessage(WM_COMMAND, command, 0);
    // SendMessage returns only when the host is done, so the focus comes back after the properties
    // were handled. The editor and its window are tested at that point because the host's command
    // may have changed the body.
    if (id == CNoteTxWnd::ID_ITEM_PROPERTIES && m_pEditor && m_pEditor->GetSafeHwnd())
        m_pEditor->SetFocus();
}

// With X for the bare address: shown text Sales gives Sales followed by X in angle brackets, Sales
// Desk gives the same with the text in quotes, and shown text equal to X gives X alone.
std::string CEmailWnd::MakeAddressBookEntry(const std::string& address, const std::string& shown)
{
    // The sizes are compared first because std::equal with three iterators would read past a
    // shorter second string. The casts to unsigned char are needed since std::tolower is undefined
    // for negative values.
    const auto sameNoCase = [](const std::string& a, const std::string& b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    };
    int length = 0;
    bool isMail = false;
    if (address.empty() || !IsValidURL(address.c_str(), length, isMail))
        return {};
    std::string mail = address;
    // The prefix is recognised in upper or lower case. It is enough by itself when IsValidURL
    // accepts the address without reporting it as mail.
    const bool mailto = mail.size() >= 7 && sameNoCase(mail.substr(0, 7), "mailto:");
    if (!isMail && !mailto)
        return {};
    if (mailto)
        mail.erase(0, 7);
    // Compared after the prefix was removed, so a link that shows its bare address gets no text,
    // whatever the letter case.
    const std::string text = sameNoCase(shown, mail) ? std::string() : shown;
    if (text.empty())
        return mail;
    // find_first_of looks for either character, not for the pair: one comma or one blank is enough
    // for the quotes.
    if (text.find_first_of(", ") != std::string::npos)
        return "\"" + text + "\" <" + mail + ">";
    return text + " <" + mail + ">";
}

void CEmailWnd::OnAddToAddressBook()
{
    RequireNode();
    QBX_ASSERT(m_pEditor && "m_pEditor");
    std::string address, shown;
    if (!m_pEditor || IsHTML() || !m_pEditor->GetCurrentHyperlink(address, shown))
        return;
    const std::string entry = MakeAddressBookEntry(address, shown);
    if (!entry.empty())
        CNoteTxWnd::PostAddressBookEntry(entry);
}

// ---- paste, select all, links and objects ----

namespace {

// Pictures as other programs put them on the clipboard.
constexpr UINT kMetafilePicture = 3;
// 6 is CF_TIFF among the standard Windows clipboard formats, as 3 above is CF_METAFILEPICT.
constexpr UINT kTiff = 6;

// Asks only which formats are offered, so the clipboard need not be opened.
bool ClipboardHasPicture()
{
    return IsClipboardFormatAvailable(CF_BITMAP) || IsClipboardFormatAvailable(kMetafilePicture) ||
           IsClipboardFormatAvailable(kTiff) || IsClipboardFormatAvailable(CF_DIB);
}

}  // namespace

void CEmailWnd::OnEditPaste(UINT id)
{
    if (!GetEmailNode())
        Raise("pEmailNode != NULL", "pEmailNode != NULL");
    CQBX* qbx = GetQBX();
    // A read-only message takes nothing, whatever the clipboard holds.
    if (!IsReadOnly()) {
        if (IsHTML()) {
            // The document is fixed up only when the browser took the paste; a disabled paste
            // command leaves it alone.
            if (m_pHTML && m_pHTML->ExecIfEnabled(browser::IDM_PASTE))
                m_pHTML->FixUpDocument(false);
        } else if (m_pEditor && qbx) {
            CClipboardManager& clipboard = qbx->GetClipboardManager();
            const bool rich = IsClipboardFormatAvailable(CF_HDROP) ||
                              IsClipboardFormatAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_FILE_CONTENTS)) ||
                              IsClipboardFormatAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_RTF));
            // An RTF message takes the rich road for everything but ID_PASTE_TEXT. A plain-text
            // one takes it only for files or rich text: with nothing but a bitmap it goes to
            // DoPaste, with nothing but text to the text paste.
            if (id != ID_PASTE_TEXT && (rich || !IsPlainText())) {
                // Files found by the rich paste come back through the first callback, so they are
                // inserted, saved and checked just as dropped ones are; its result says whether
                // there were any.
                CNoteTxWnd::PasteRich({*m_pEditor, *this, GetNode(), m_nUpdateLock, m_nSaveLock,
                                       [this](const std::vector<std::string>& paths) {
                                           InsertDroppedFiles(paths);
                                           return !paths.empty();
                                       },
                                       [this] { SaveContent(); }});
            } else if (ClipboardHasPicture()) {
                CLock update(m_nUpdateLock);
                CLock save(m_nSaveLock);
                const HRESULT hr = m_pEditor->DoPaste();
                QBX_ASSERT(SUCCEEDED(hr));
            } else {
                m_pEditor->TerMenu(ID_TER_PASTE_TEXT);
            }
        }
    }
    // Done for a read-only message as well, as the tests above only skip the paste and do not
    // return.
    if (qbx)
        qbx->GetClipboardManager().ClearLastClipboard_File();
}

void CEmailWnd::InsertDroppedFiles(const std::vector<std::string>& paths)
{
    if (paths.empty() || !m_pEditor)
        return;
    // Each file has its own try: with three files of which the second fails, the first and third
    // still go in. ATT_FILE keeps InsertAttachment from switching to RTF, so the body is not
    // rebuilt between two files.
    for (const std::string& path : paths) {
        try {
            InsertAttachment(path, CTXAttachment::ATT_FILE);
        } catch (const CQBXException& e) {
            MessageBox(GetSafeHwnd(), e.GetDescription().c_str(), "Quillbox", MB_OK | MB_ICONSTOP);
        }
    }
    m_pEditor->SetModify(TRUE);
    SaveContent();
    // Posted instead of called, so that the check, which may replace the body on a switch to RTF,
    // runs only after the present drop or paste has been handled.
    PostMessage(WM_COMMAND, ID_CHECK_IMAGE_POSITIONS, 0);
}

LRESULT CEmailWnd::OnBeforeDrop(const char* list)
{
    if (IsReadOnly())
        return 1;
    std::vector<std::string> paths;
    // The list must not be null and ends with a zero character. Two paths with an empty line
    // between them give two entries: the empty line has length 0 and is skipped, and the last path
    // needs no line break.
    for (const char* line = list; *line;) {
        const char* end = std::strchr(line, '\n');
        const std::size_t length = end ? static_cast<std::size_t>(end - line) : std::strlen(line);
        if (length)
            paths.emplace_back(line, length);
        line += length + (end ? 1 : 0);
    }
    InsertDroppedFiles(paths);
    return 1;
}

void CEmailWnd::OnSelectAll()
{
    RequireNode();
    if (IsHTML()) {
        if (m_pHTML)
            m_pHTML->ExecIfEnabled(browser::IDM_SELECTALL);
    } else if (m_pEditor) {
        // 57642 is the number of this window's ID_SELECT_ALL, which the editor is given as its own
        // command.
        m_pEditor->OnTerCommand(57642);
    }
}

void CEmailWnd::OnCopyHyperlink()
{
    RequireNode();
    std::string address;
    if (IsHTML()) {
        browser::IBrowserDocument* document = m_pHTML ? m_pHTML->GetDHtmlDocument() : nullptr;
        browser::IBrowserDocument::SLink link;
        if (document && document->GetSelectionLink(link))
            address = link.href;
    } else if (m_pEditor) {
        std::string shown;
        // When the editor reports no link the address is emptied, so nothing it may have filled in
        // reaches the clipboard.
        if (!m_pEditor->GetCurrentHyperlink(address, shown))
            address.clear();
    }
    if (address.empty())
        return;
    auto source = std::make_unique<COleDataSource>();
    // CF_TEXT needs a closing zero, hence the extra byte: an address of 20 characters takes a
    // block of 21. Clipboard memory has to be movable, so it is locked for the copy and unlocked
    // before it is handed over.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, address.size() + 1);
    const bool bOk = block != nullptr;
    QBX_ASSERT(bOk && "bOk");
    if (!bOk)
        return;
    std::memcpy(GlobalLock(block), address.c_str(), address.size() + 1);
    GlobalUnlock(block);
    source->CacheGlobalData(CF_TEXT, block);
    source->SetClipboard();
}

void CEmailWnd::OnOpenAttachment()
{
    RequireNode();
    long line = 0;
    int column = 0;
    // Without an editor, or for an HTML message, the object is 0, so a value above 0 also proves
    // that m_pEditor may be used below.
    const int object = m_pEditor && !IsHTML() ? m_pEditor->GetCaretObject(line, column) : 0;
    if (object > 0)
        m_pEditor->OpenAttachment(object, GetNode(), &GetEmailNode()->GetAttachments());
}

void CEmailWnd::OnSaveAttachmentAs()
{
    RequireNode();
    std::string path;
    if (IsHTML()) {
        browser::IBrowserDocument* document = m_pHTML ? m_pHTML->GetDHtmlDocument() : nullptr;
        const std::string picture = document ? document->GetSelectedPicture() : std::string();
        if (picture.empty())
            return;
        // Only the message's own pictures are read: a file named by received
        // or pasted HTML, or a picture on the web, is not.
        path = Url2Path(picture);
        // A picture that has no file path and one outside the message's attachment folder are
        // refused with the same message, before any dialog opens.
        if (path.empty() || !FileSystem::IsPathInFolder(path, GetAttachmentFolderPath())) {
            MessageBox(GetSafeHwnd(), "Cannot download file!", "Quillbox", MB_OK | MB_ICONSTOP);
            return;
        }
    } else {
        long line = 0;
        int column = 0;
        const int object = m_pEditor ? m_pEditor->GetCaretObject(line, column) : 0;
        path = object > 0 ? m_pEditor->GetAttachmentFullFilename(object) : std::string();
    }
    // Reached for an editor body when no object stands at the caret or its file has no name; the
    // command then ends silently.
    if (path.empty())
        return;
    const std::string extension = FileSystem::ExtractExtension(path);
    const std::string name = FileSystem::ExtractFile(path);
    // FALSE makes this a save dialog, filled in with the attachment's own name; the extension is
    // added when the user types none, and the dialog itself asks before an existing file is
    // chosen.
    CFileDialog dialog(FALSE, extension.c_str(), name.c_str(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                       "All Files (*.*)|*.*||", nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    // A file already there is replaced only by the whole copy.
    if (fsutil::CopyFile(path, dialog.GetPathName()) != 0)
        MessageBox(GetSafeHwnd(), "Cannot copy file!", "Quillbox", MB_OK | MB_ICONSTOP);
}
