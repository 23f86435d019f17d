/*
 * Shows a note's text in an editor borrowed from the frame's pool and carries the text between
 * that editor and the note's data. OnCreate borrows the editor, ties it to this window and loads
 * the text; OnDestroy unties it and gives it back, so m_pEditor is null outside that span.
 * LoadContent and SaveContent respect two counters, which inserting and pasting raise while they
 * change the text. Commands come in through OnCmdMsg, which offers them to the editor and to the
 * handlers mapped in the constructor. Attachments and pasted files are first put into the note's
 * folder, then inserted, then saved once.
 */
#include "itempanes/NoteTxWnd.h"

#include "itempanes/LineSort.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "foundation/QBXException.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/shell.h"
#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/cmdtarget.h"
#include "wintools/DrawHelpers.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace {

constexpr UINT ID_JOIN_PARAGRAPHS = 40286;

// A character style: the editor's style bit, the item's property and its
// caption's style.
struct CharStyle {
    UINT id;
    DWORD terStyle;
    ELEM_PROPERTY property;
    bool (CCaptionInfo::*isOn)() const;
    bool (CCaptionInfo::*set)(bool);
};
// Ties each command to its two targets: the style bit for focused text, the property and accessors
// for the caption. A new style must also join the id list in the constructor, or its command stays
// unmapped.
const CharStyle kCharStyles[] = {
    {CNoteTxWnd::ID_CHAR_BOLD, ter::TS_BOLD, EP_CAPTION_BOLD, &CCaptionInfo::IsBold,
     &CCaptionInfo::SetBold},
    {CNoteTxWnd::ID_CHAR_ITALIC, ter::TS_ITALIC, EP_CAPTION_ITALIC, &CCaptionInfo::IsItalic,
     &CCaptionInfo::SetItalic},
    {CNoteTxWnd::ID_CHAR_UNDERLINE, ter::TS_ULINE, EP_CAPTION_UNDERLINE, &CCaptionInfo::IsUnderline,
     &CCaptionInfo::SetUnderline},
    {CNoteTxWnd::ID_CHAR_STRIKEOUT, ter::TS_STRIKE, EP_CAPTION_STRIKEOUT, &CCaptionInfo::IsStrikeout,
     &CCaptionInfo::SetStrikeout},
};

const CharStyle* FindCharStyle(UINT id)
{
    for (const CharStyle& style : kCharStyles)
        if (style.id == id)
            return &style;
    return nullptr;
}

// The commands a read-only note's menu loses: cut, paste, links and
// formatting.
constexpr UINT kEditingCommands[] = {40478, 40479, 40463, 40464, 57635, 57637, 40097, 40009,
                                     42779, 42780, 40594, 40103, 40115, 40137, 40084};
// The to-do submenu and the commands of an item that cannot take a to-do.
constexpr UINT kTodoCommands[] = {40411, 40054, 40002, 40212};

}  // namespace

// Turns the caret's situation into menu bits. A link wins over a selection: a mail link gives
// 0x602, which is MF_HYPERLINK 0x2, MF_OPEN_LINK 0x200 and MF_EMAIL_LINK 0x400, and a web link
// gives 0x202. A picture with a file, shown as an image, adds 0x1, 0x10 and 0x800, so without link
// or selection the result is 0x811.
UINT CNoteTxWnd::GetMenuFlags(const CaretSituation& s)
{
    UINT flags = 0;
    if (s.hyperlink)
        flags = s.hyperlinkIsEmail ? 0x602 : 0x202;
    else if (s.selection && !s.selectionMultiLine)
        flags = MF_SELECTION_IN_LINE;
    if (s.object && s.picture) {
        if (s.objectHasFile)
            flags |= MF_ATTACHMENT_FILE | MF_PICTURE;
        if (!s.pictureIsIcon)
            flags |= MF_PICTURE_NOT_ICON;
    }
    return flags;
}

std::vector<UINT> CNoteTxWnd::FilterMenuCommands(const std::vector<UINT>& commands, UINT flags, bool readOnly,
                                                 bool inRecycleBin, bool insideFileManager)
{
    // This starting set is dropped whatever the flags and state are; the steps below only add to
    // it.
    std::set<UINT> removed{40013, 40484, 40487, 40463, 40464, 40356, 40462, 57860, 57888};
    auto removeWhenClear = [&](UINT flag, UINT command) {
        if (!(flags & flag))
            removed.insert(command);
    };
    removeWhenClear(MF_ATTACHMENT_FILE, 40481);
    // Saving the object to a file needs just one of the two bits, so it goes only when both are
    // clear.
    if (!(flags & (MF_ATTACHMENT_FILE | MF_PICTURE)))
        removed.insert(40482);
    removeWhenClear(MF_PICTURE, 40460);
    removeWhenClear(MF_PICTURE_NOT_ICON, 40461);
    removeWhenClear(MF_HYPERLINK, 40479);
    removeWhenClear(MF_OPEN_LINK, 40489);
    removeWhenClear(MF_EMAIL_LINK, 40488);
    if (insideFileManager || readOnly || inRecycleBin)
        removed.insert(std::begin(kTodoCommands), std::end(kTodoCommands));
    if (inRecycleBin)
        removed.insert(42960);
    if (readOnly)
        removed.insert(std::begin(kEditingCommands), std::end(kEditingCommands));
    // Built by walking the given commands, not the set, so the menu keeps its order.
    std::vector<UINT> kept;
    for (UINT command : commands)
        if (!removed.count(command))
            kept.push_back(command);
    return kept;
}

CNoteTxWnd::CNoteTxWnd()
{
    MapCommand(ID_SORT_LINES, [this] { OnSort(); });
    // The handlers run long after the loop has ended, so each captures its own id by value.
    for (UINT id : {ID_CHAR_BOLD, ID_CHAR_ITALIC, ID_CHAR_UNDERLINE, ID_CHAR_STRIKEOUT}) {
        MapCommand(id, [this, id] { OnCharStyle(id); });
        MapUpdate(id, [this, id](CCmdUI* cmdUI) { OnUpdateCharStyle(id, cmdUI); });
    }
    for (UINT id : {ID_EDIT_PASTE, ID_EDIT_PASTE_PLAIN}) {
        MapCommand(id, [this] { Paste(); });
        // Paste stays enabled for a read-only note too; Paste itself turns that case down.
        MapUpdate(id, [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
    }
    // Copy and cut carry the note's embedded files by their full paths.
    MapCommand(ID_EDIT_COPY, [this] {
        if (m_pEditor)
            m_pEditor->CopySel(GetElement());
    });
    MapUpdate(ID_EDIT_COPY, [this](CCmdUI* cmdUI) { cmdUI->Enable(m_pEditor && m_pEditor->MenuEnable(ID_TER_COPY)); });
    MapCommand(ID_EDIT_CUT, [this] {
        if (m_pEditor)
            m_pEditor->CutSel(GetElement());
    });
    MapUpdate(ID_EDIT_CUT, [this](CCmdUI* cmdUI) { cmdUI->Enable(m_pEditor && m_pEditor->MenuEnable(ID_TER_CUT)); });
    MapFontCommands();
    MapLinkCommands();
    MapPropertyCommands();
    MapTableCommands();
    MapLookCommands();
    MapPictureCommands();
}

CNoteTxWnd::~CNoteTxWnd()
{
    // The window must go while this class's part still exists. From a base destructor the virtual
    // OnDestroy below would no longer be reached, and the editor would not return to the pool.
    if (GetSafeHwnd())
        DestroyWindow();
}

CNoteNode* CNoteTxWnd::GetNoteNode() const
{
    // Null for an item of another kind as well as for none, so callers test the result.
    return dynamic_cast<CNoteNode*>(GetNode());
}

bool CNoteTxWnd::IsReadOnly() const
{
    // Answers from the editor's present state, not from the rules in ShouldBeReadOnly; the two
    // agree once LoadContent or OnReadOnlyChanged has run.
    QBX_ASSERT(m_pEditor);
    return m_pEditor && m_pEditor->IsReadOnly();
}

bool CNoteTxWnd::IsFocused() const
{
    if (!m_pEditor)
        return false;
    const CWnd* focus = GetFocus();
    if (focus && (focus == m_pEditor || m_pEditor->IsChild(focus)))
        return true;
    // In pin-up mode a window being edited counts as focused even while the keyboard focus is
    // elsewhere.
    return GetElement() && const_cast<CNoteTxWnd*>(this)->IsPinupMode() && IsEditing();
}

int CNoteTxWnd::OnCreate(LPCREATESTRUCT create)
{
    _brtrace_("\tCreate Note Window: ");
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    CQBXFrame* frame = GetQBXFrame();
    QBX_ASSERT(GetQBX() && frame);
    CTextEditorWindowsManager* pool = frame ? frame->GetEditorWindowsManager() : nullptr;
    m_pEditor = pool ? pool->AssignEditorWindow(*this) : nullptr;
    QBX_ASSERT(m_pEditor);
    // Returning -1 makes Windows give up creating the window. Past this point frame is not null,
    // since without a frame there is no pool and so no editor.
    if (!m_pEditor)
        return -1;
    // The document, attachment container and callbacks are set before LoadContent runs, so the
    // editor has them while it reads the text.
    m_pEditor->SetQBX(GetQBX());
    m_pEditor->SetAttachmentContainer(this);
    m_Callbacks.m_pQBX = GetQBX();
    m_pEditor->SetCallbacks(&m_Callbacks);
    m_pEditor->SetDlgCtrlID(1);
    m_pEditor->SetParent(this);
    m_pEditor->ShowWindow(SW_SHOW);
    _brtrace_("Options, ");
    SetOptionsFontAsDefault(false);
    m_pEditor->ShowVScroll(true);
    m_pEditor->SetBorderMargins(true);
    RecalcLayout();
    // Any failure to load is turned into a failed creation, so no exception leaves through the
    // window procedure.
    try {
        if (CNode* node = GetNode())
            frame->SetLoadingItemText(node->GetID().GetIDString().c_str());
        LoadContent();
    } catch (...) {
        frame->SetLoadingItemText(nullptr);
        return -1;
    }
    // The text's default font follows the options' one: text still in the
    // note's old default font takes the new.
    if (const LOGFONTA* font = OptionsFont()) {
        m_pEditor->UpdateDefaultFont(*font);
        SetOptionsFontAsDefault(true);
    }
    if (IsInFilter())
        HighlightSearchKeys(false);
    _brtrace_("Done!\n");
    return 0;
}

const LOGFONTA* CNoteTxWnd::OptionsFont()
{
    CQBX* qbx = GetQBX();
    CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (!options)
        return nullptr;
    // The returned pointer leads into this member, so the next call overwrites what an earlier
    // caller still holds.
    m_OptionsFont = options->GetTextFont();
    // A host that names no face gives no font to follow.
    return GetLogFontFaceName(m_OptionsFont).empty() ? nullptr : &m_OptionsFont;
}

void CNoteTxWnd::SetOptionsFontAsDefault(bool repaint)
{
    const LOGFONTA* font = OptionsFont();
    if (!font || !m_pEditor)
        return;
    // OptionsFont gave a font, which proves that the document and its options exist; they need no
    // further test here.
    const COLORREF color = static_cast<COLORREF>(GetQBX()->GetOptions()->GetNumber("EditorGroup", "DefaultTextColor"));
    const std::string face = GetLogFontFaceName(*font);
    const int points = PixY2Pts(font->lfHeight);
    const BOOL ok = TerSetDefaultFont(m_pEditor->GetTerWindow(), face.c_str(), points, LogFont2TerStyle(font), color,
                                      repaint ? TRUE : FALSE);
    QBX_ASSERT(ok && "bRes");
    if (!ok)
        _brtrace_("CNoteTxWnd::OnCreate font error: %s, %d\n", face.c_str(), points);
}

void CNoteTxWnd::OnDestroy()
{
    if (m_pEditor) {
        CQBXFrame* frame = GetQBXFrame();
        QBX_ASSERT(frame);
        CTextEditorWindowsManager* pool = frame ? frame->GetEditorWindowsManager() : nullptr;
        // Both pointers lead into this window. They are cleared before the editor goes back to the
        // pool, where it could otherwise call into a window that is gone.
        m_pEditor->SetAttachmentContainer(nullptr);
        m_pEditor->SetCallbacks(nullptr);
        if (pool)
            pool->FreeEditorWindow(*this);
        m_pEditor = nullptr;
    }
    CElementWnd::OnDestroy();
}

// The first rule that applies decides: the document's mode, then the item's own setting, then the
// option that locks encrypted text. Without a document or options an encrypted note stays editable
// unless its own setting forbids it.
bool CNoteTxWnd::ShouldBeReadOnly() const
{
    const CQBX* qbx = GetQBX();
    const CElement* element = GetElement();
    if (qbx && qbx->IsReadOnlyMode())
        return true;
    if (element && element->GetReadOnly())
        return true;
    if (element && element->IsEncrypted() && qbx && qbx->GetOptions() &&
        qbx->GetOptions()->GetFlag("EditorGroup", "LockEncryptedText"))
        return true;
    return false;
}

void CNoteTxWnd::LoadContent()
{
    // A reload asked for while a command works on the text leaves that text as it stands and only
    // clears the modified mark.
    if (IsUpdateLocked()) {
        if (m_pEditor)
            m_pEditor->SetModify(FALSE);
        return;
    }
    {
        // Keeps a reload triggered by the loading itself from starting a second one inside it. The
        // lock ends with this block.
        CLock lock(m_nUpdateLock);
        CNoteNode* note = GetNoteNode();
        QBX_ASSERT(note);
        if (note && m_pEditor) {
            CMsgData& data = note->GetData();
            // HTML data is made RTF before the editor reads it, so a later SaveContent finds RTF
            // and skips its conversion.
            if (data.GetType() == CMsgData::MDT_HTML) {
                _brtrace_("Load HTML in NoteTxWnd\n");
                data.SetType(CMsgData::MDT_RTF, true);
                QBX_ASSERT(CMsgData::MDT_RTF == data.GetType());
            }
            // The editor reports a first load through this value. Only then do the default margins
            // apply; a note loaded before keeps its own.
            int firstLoad = 0;
            m_pEditor->LoadContent(data, note, &note->GetAttachments(), 1, &firstLoad);
            if (firstLoad)
                OnFirstLoad();
            ApplyViewState();
        }
        if (m_pEditor)
            m_pEditor->SetReadOnly(ShouldBeReadOnly() ? TRUE : FALSE);
    }
    // Comes last because loading, margins and view state may mark the editor modified, and
    // SaveContent would then store a text the user never changed.
    if (m_pEditor)
        m_pEditor->SetModify(FALSE);
}

void CNoteTxWnd::SaveContent()
{
    // An unmodified text is not stored, so repeated calls cost nothing and do not make the note
    // dirty.
    if (IsSaveLocked() || !m_pEditor || !m_pEditor->GetModify())
        return;
    // Marking the note dirty may bring a reload request; with this lock up it cannot replace the
    // text being stored.
    CLock lock(m_nUpdateLock);
    CNoteNode* note = GetNoteNode();
    if (!note)
        return;
    CMsgData& data = note->GetData();
    if (data.GetType() != CMsgData::MDT_RTF) {
        // An encrypted plain text keeps its kind; any other becomes RTF.
        const bool keep = data.GetType() == CMsgData::MDT_TEXT && note->IsEncrypted();
        if (!keep) {
            const bool converted = data.Convert(CMsgData::MDT_RTF);
            QBX_ASSERT(converted);
        }
    }
    m_pEditor->SaveContent(&data, note, &note->GetAttachments(), note->IsEncrypted() ? 0 : 1);
    note->SetDirty(true, true, true);
    // Counted after the editor has stored its content, since that call is given the attachment
    // list and may change it.
    note->SetHasAttachments(note->GetAttachments().Count() > 0);
    m_pEditor->SetModify(FALSE);
    SetTraceContentDirty(true);
}

const CNoteTxWnd::CMargins CNoteTxWnd::s_DefaultEditorMargins = {0.5f, 0.5f, 0.6f, 0.7f};

void CNoteTxWnd::OnFirstLoad()
{
    if (m_pEditor)
        m_pEditor->SetMarginsInInches(s_DefaultEditorMargins.left, s_DefaultEditorMargins.right,
                                      s_DefaultEditorMargins.top, s_DefaultEditorMargins.bottom);
}

void CNoteTxWnd::HighlightSearchKeys(bool scroll)
{
    if (!m_pEditor || !m_pEditor->GetTerWindow())
        return;
    // A negative position means there was no hit, and the caret then stays where it is.
    const long earliest = m_pEditor->HighlightFilterKeys(GetFilter(), IsEditing()).earliest;
    if (scroll && earliest >= 0)
        TerSetCaretPos(m_pEditor->GetTerWindow(), earliest);
}

bool CNoteTxWnd::EnterEditMode(DWORD flags)
{
    QBX_ASSERT(m_pEditor);
    if (!m_pEditor)
        return false;
    CQBXOptions* options = m_pEditor->GetQBX() ? m_pEditor->GetQBX()->GetOptions() : nullptr;
    m_pEditor->ShowMisspelledMarks(options && options->GetFlag("Spelling", "HighlightMisspelledWords"));
    // Bit 1 of the flags asks for the search highlights to go before editing starts. Without it
    // they stay.
    if (flags & 1)
        m_pEditor->ClearFilterHighlights(false);
    m_pEditor->Invalidate(FALSE);
    return CElementWnd::EnterEditMode(flags);
}

bool CNoteTxWnd::ExitEditMode()
{
    QBX_ASSERT(m_pEditor);
    if (m_pEditor) {
        const CElement* element = GetElement();
        // Trimming changes the text, so it is done only when the text or the item has changed
        // already. Opening and leaving a note does not alter it.
        if (m_pEditor->GetModify() || (element && element->IsDirty()))
            m_pEditor->RemoveTrailingWhiteSpace();
        m_pEditor->ShowMisspelledMarks(false);
        m_pEditor->SetSel(-1, 0);
        m_pEditor->Invalidate(FALSE);
    }
    // The base must leave edit mode before the hits are drawn, because HighlightSearchKeys passes
    // IsEditing on to the editor.
    const bool bExited = CElementWnd::ExitEditMode();
    // Out of edit mode the search's hits show again.
    if (IsInFilter())
        HighlightSearchKeys(false);
    return bExited;
}

bool CNoteTxWnd::SafeSetFocus()
{
    if (m_pEditor)
        m_pEditor->SetFocus();
    return true;
}

bool CNoteTxWnd::CanExitEditMode() const
{
    // A window that is not editing has nothing to leave and may always go on. One that is editing
    // must exist and be focused by the rule of IsFocused.
    if (!IsEditing())
        return true;
    return GetSafeHwnd() && IsFocused();
}

void CNoteTxWnd::OnSetFocus(CWnd* oldFocus)
{
    CElementWnd::OnSetFocus(oldFocus);
    if (m_pEditor)
        m_pEditor->SetFocus();
}

void CNoteTxWnd::RecalcLayout()
{
    if (!m_pEditor || !m_pEditor->GetSafeHwnd())
        return;
    RECT area;
    GetWorkArea(&area);
    // The editor never gets narrower than 50 pixels: an area from 10 to 30 is widened to 10 to 60
    // and runs past the window's edge.
    if (area.right - area.left < 50)
        area.right = area.left + 50;
    m_pEditor->MoveWindow(area, TRUE);
}

std::string CNoteTxWnd::GetSelectedText() const
{
    return m_pEditor ? m_pEditor->GetSelectedText() : std::string();
}

void CNoteTxWnd::OnReadOnlyChanged()
{
    if (!m_pEditor)
        return;
    m_pEditor->SetReadOnly(ShouldBeReadOnly() ? TRUE : FALSE);
}

int CNoteTxWnd::GetSelection(long* start, long* end) const
{
    QBX_ASSERT(m_pEditor);
    return m_pEditor ? m_pEditor->GetSelection(start, end) : 0;
}

int CNoteTxWnd::GetSelection(long* line1, int* column1, long* line2, int* column2) const
{
    QBX_ASSERT(m_pEditor);
    return m_pEditor ? m_pEditor->GetSelection(line1, column1, line2, column2) : 0;
}

std::string CNoteTxWnd::GetAttachmentFolderPath()
{
    std::string folder;
    if (!GetAttachmentFolder(folder))
        QBX_ASSERT(!"the note has an attachment folder");
    return folder;
}

void CNoteTxWnd::InsertAttachment(const std::string& path, int kind)
{
    // Both locks stay up until the object is in the text, so the note is neither reloaded nor
    // stored halfway. Saving is left to the caller, as InsertFiles does it after its loop.
    CLock update(m_nUpdateLock);
    CLock save(m_nSaveLock);
    if (!GetNoteNode())
        CQBXException::RaiseError("No node associated with note", "", __FILE__, __LINE__);
    std::error_code error;
    // The error code form does not throw, so a missing file, a folder or an unreadable path all
    // end in the CQBXException that InsertFiles catches.
    if (!std::filesystem::is_regular_file(path, error))
        CQBXException::RaiseError("File does not exist", path.c_str(), __FILE__, __LINE__);
    std::string folder;
    const bool pathOk = GetAttachmentFolder(folder);
    QBX_ASSERT(pathOk);
    if (!pathOk || !m_pEditor)
        return;
    // The copy comes first, so the text gets an object only for a file that is already in the
    // folder. An empty name means the copy failed.
    const std::string target = CQBTer::CopyToFreeName(path, folder);
    if (target.empty())
        CQBXException::RaiseError("Cannot copy file to the attachment folder", path.c_str(), __FILE__, __LINE__);
    m_pEditor->InsertAttachment(target.c_str(), kind, true, nullptr);
}

int CNoteTxWnd::InsertFiles(const std::vector<std::string>& paths, int kind)
{
    if (!m_pEditor || IsReadOnly())
        return 0;
    int inserted = 0;
    // A file that fails is reported and the rest go on. Of three paths with the second missing,
    // the user sees one message, two files go in, and the note is saved once.
    for (const std::string& path : paths) {
        try {
            InsertAttachment(path, kind);
            ++inserted;
        } catch (const CQBXException& e) {
            MessageBox(GetSafeHwnd(), e.GetDescription().c_str(), "Quillbox", MB_OK | MB_ICONSTOP);
        }
    }
    if (inserted)
        SaveContentAndNode(false);
    return inserted;
}

void CNoteTxWnd::OnDropFiles(HANDLE drop)
{
    const std::vector<std::string> paths = DragQueryFileNames(drop);
    // The names have been copied into strings, so the drop handle can be released before the
    // slower inserting.
    DragFinish(drop);
    InsertFiles(paths);
}

bool CNoteTxWnd::Paste()
{
    CQBX* qbx = GetQBX();
    if (!m_pEditor || !qbx) {
        QBX_ASSERT(m_pEditor == nullptr || qbx != nullptr);
        return false;
    }
    CClipboardManager& clipboard = qbx->GetClipboardManager();
    bool pasted = false;
    if (!IsReadOnly())
        pasted = PasteRich({*m_pEditor, *this, GetNoteNode(), m_nUpdateLock, m_nSaveLock,
                            [this](const std::vector<std::string>& paths) { return InsertFiles(paths) > 0; },
                            [this] { SaveContentAndNode(false); }});
    // Runs for a read-only note as well; only a window without editor or document has returned
    // before.
    clipboard.ClearLastClipboard_File();
    return pasted;
}

bool CNoteTxWnd::PasteRich(const SRichPaste& paste)
{
    CQBX* qbx = paste.window.GetQBX();
    if (!qbx)
        return false;
    CClipboardManager& clipboard = qbx->GetClipboardManager();
    // A failed item paste falls through to the formats below, while a file list or file contents
    // end the paste there, whether or not anything went in.
    if (paste.node && IsClipboardFormatAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_ELEMENT)) &&
        paste.editor.PasteNode(*qbx, paste.node))
        return true;
    if (IsClipboardFormatAvailable(CF_HDROP)) {
        std::vector<std::string> paths;
        COleDataObject data;
        if (data.AttachClipboard()) {
            // A copy of the list, read as a drop (narrow or wide names).
            if (HGLOBAL drop = data.GetGlobalData(CF_HDROP)) {
                paths = DragQueryFileNames(drop);
                DragFinish(drop);
            }
        }
        // The clipboard's data object is let go before the files are inserted, which can take long
        // and show messages. A list that could not be read leaves paths empty.
        data.Release();
        return paste.insertFiles(paths);
    }
    if (IsClipboardFormatAvailable(clipboard.GetFormat(CClipboardManager::CF_QBX_FILE_CONTENTS))) {
        std::string folder;
        const bool bPathOk = paste.window.GetAttachmentFolder(folder);
        QBX_ASSERT(bPathOk);
        if (!bPathOk)
            return false;
        int inserted = 0;
        {
            // These locks must end with the inner block. If they were still up when saved() runs,
            // SaveContent would return at once and the new objects would not be stored.
            CLock update(paste.updateLock);
            CLock save(paste.saveLock);
            inserted = paste.editor.PasteFileContents(folder.c_str());
        }
        if (inserted)
            paste.saved();
        return inserted > 0;
    }
    CLock update(paste.updateLock);
    CLock save(paste.saveLock);
    const HRESULT hr = paste.editor.DoPaste();
    QBX_ASSERT(SUCCEEDED(hr));
    // A success code other than S_OK, such as S_FALSE, passes the assertion but counts as nothing
    // pasted.
    return hr == S_OK;
}

BOOL CNoteTxWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Outside edit mode the command is refused before the editor can see it; FALSE lets the
    // routing look for another handler.
    if (id == ID_JOIN_PARAGRAPHS && !IsEditing())
        return FALSE;
    // The window's paste looks at the clipboard's files and items before
    // the editor's text paste; page view and hidden text keep their state
    // in the note.
    if (HandlesBeforeEditor(id) && CElementWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (m_pEditor && m_pEditor->GetSafeHwnd() && m_pEditor->OnCmdMsg(id, code, extra, info))
        return TRUE;
    if (CElementWnd::OnCmdMsg(id, code, extra, info))
        return TRUE;
    // Reached only when neither the editor nor the mapped handlers took the command.
    return OnTerCommand(id, code, extra, info);
}

BOOL CNoteTxWnd::OnTerCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The editor's commands this window passes on by the wrapper's table
    // (the check box, 43087, is the window's own); of the header commands
    // only their state, they run through OnHeaderCommand.
    static const std::pair<UINT, UINT> kRouted[] = {
        {42812, 42812}, {41746, 41751}, {41759, 41762}, {41765, 41768}, {41770, 41770},
        {43088, 43089}, {40282, 40282}, {57642, 57644}, {ID_HEADER_FOOTER, ID_HEADER_FOOTER},
        {ID_EDIT_HEADER_FOOTER, ID_EDIT_HEADER_FOOTER},
    };
    // Both ends of a range count: 41746 to 41751 takes six ids, while 41763 is reached through its
    // own entry and not through 41759 to 41762.
    const bool bRouted = std::any_of(std::begin(kRouted), std::end(kRouted),
                                     [id](const std::pair<UINT, UINT>& range) { return id >= range.first && id <= range.second; });
    if (!bRouted || !m_pEditor || !m_pEditor->GetSafeHwnd() || CQBTer::GetTerCommand(id) == 0)
        return FALSE;
    if (code == CN_UPDATE_COMMAND_UI && extra) {
        m_pEditor->OnUpdateTerCommand(static_cast<CCmdUI*>(extra));
        return TRUE;
    }
    if (code != CN_COMMAND || id == ID_HEADER_FOOTER || id == ID_EDIT_HEADER_FOOTER)
        return FALSE;
    // With info set, the framework only asks whether a handler exists, so the answer is TRUE and
    // nothing runs.
    return info ? TRUE : m_pEditor->OnTerCommand(id);
}

void CNoteTxWnd::OnSort()
{
    if (!m_pEditor || IsReadOnly())
        return;
    // Keeps the lines as they were, so that after sorting only those that differ are written back.
    std::vector<std::string> before;
    const long count = m_pEditor->GetLineCount();
    for (long line = 0; line < count; ++line)
        before.push_back(m_pEditor->GetLineText(line));
    CLines lines(before);
    const CLines::Plan plan = lines.MakePlan();
    if (!plan.bSort || AfxMessageBox(CLines::Question(plan).c_str(), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    lines.Sort(plan);
    // Texts change places but the number of lines does not, so the line numbers stay valid
    // throughout. If three lines c, b, a become a, b, c, the middle one is not touched.
    for (long line = plan.nFirst; line <= plan.nLast; ++line)
        if (lines.Text(line) != before[static_cast<std::size_t>(line)])
            ReplaceLine(line, lines.Text(line));
    m_pEditor->Invalidate(FALSE);
}

void CNoteTxWnd::ReplaceLine(long line, const std::string& text)
{
    HWND ter = m_pEditor->GetTerWindow();
    const int length = m_pEditor->LineLength(line);
    // The selected line is replaced by the text inserted over it. An empty line has nothing to
    // select, so the caret is set at its start instead.
    BOOL ok = length > 0 ? TerSelectBlock(ter, line, 0, line, length, FALSE) : TerSetCursorPos(ter, line, 0, FALSE);
    // An empty new text is a deletion of the selection. The line itself stays, so the lines below
    // keep their numbers.
    if (ok)
        ok = text.empty() ? TerDeleteSelection(ter, FALSE) : TerInsertText(ter, text.c_str(), FALSE);
    QBX_ASSERT(ok);
}

void CNoteTxWnd::OnCharStyle(UINT id)
{
    const CharStyle* style = FindCharStyle(id);
    if (!style)
        return;
    // The focus picks the target. A focused read-only note ends here and does not fall back to its
    // caption. IsFocused is false without an editor, so m_pEditor can be used inside.
    if (IsFocused()) {
        if (IsReadOnly())
            return;
        ToggleSelectionCharStyle(m_pEditor->GetTerWindow(), style->terStyle);
        return;
    }
    CElement* element = GetElement();
    if (!element || !element->CanChangeProperty(style->property))
        return;
    // The style is flipped in a local copy and handed back through the notifying setter, so the
    // change is announced.
    CCaptionInfo info = element->GetCaptionInfo();
    (info.*style->set)(!(info.*style->isOn)());
    element->SetCaptionInfoWithNotify(info);
}

void CNoteTxWnd::OnUpdateCharStyle(UINT id, CCmdUI* cmdUI)
{
    const CharStyle* style = FindCharStyle(id);
    if (!style || !cmdUI)
        return;
    // Follows the same choice of target as OnCharStyle, so the button shows the state that a click
    // would change.
    if (IsFocused()) {
        cmdUI->Enable(!IsReadOnly());
        cmdUI->SetCheck((GetSelectionCharStyle(m_pEditor->GetTerWindow()) & style->terStyle) ? 1 : 0);
        return;
    }
    const CElement* element = GetElement();
    cmdUI->Enable(element && element->CanChangeProperty(style->property));
    cmdUI->SetCheck(element && (element->GetCaptionInfo().*style->isOn)() ? 1 : 0);
}
