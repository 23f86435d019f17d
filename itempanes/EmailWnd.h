// CEmailWnd: the window in which an e-mail item is read and written. The
// header fields above (sender, recipients, subject, date) follow the
// message's state and the header format of the settings; the body below is
// an editor borrowed from the pool, plain text for a plain-text e-mail and
// rich text for an RTF one, and a browser control host (CIECtrlEx) for an
// HTML one; where the browser component cannot be loaded, an HTML e-mail
// shows its plain-text rendering read-only under a line saying why. A
// received e-mail shown for a second counts as read; Ctrl+Enter saves and
// asks the host to send.
// User-interface thread only.
#pragma once

#include "itempanes/MessageWnd.h"
#include "corestore/tree/NodeType.h"
#include "itempanes/CountLock.h"
#include "itempanes/IECtrlEx.h"
#include "itempanes/OptionsFontCallbacks.h"
#include "itempanes/QBTer.h"
#include "itempanes/TextEditorWindowsManager.h"

#include <memory>
#include <string>
#include <vector>

class CComboBox;
class CEMailFormat;
class CEmailNode;
class CQBXException;
class CSearchFind;
class CTXAttachment;

class CEmailWnd : public CMessageWnd,
                  public CTextEditorWindowOwner,
                  public IAttachmentContainer,
                  public IControlSiteOwner,
                  public IECallback {
public:
    static constexpr UINT ID_BCC = 248;
    static constexpr UINT ID_CC = 262;
    static constexpr UINT ID_FROM = 319;
    static constexpr UINT ID_SUBJECT = 422;
    static constexpr UINT ID_DATE = 437;
    static constexpr UINT ID_TO = 446;
    static constexpr UINT ID_REPLY_TO = 5179;
    static constexpr UINT ID_BODY = 1;
    static constexpr UINT_PTR kReadTimer = 1;
    static constexpr UINT kReadDelayMs = 1000;
    // The line above the plain-text rendering of an HTML e-mail.
    static constexpr const char* kHtmlNotice = "This HTML message is shown as plain text and cannot be changed here.";

    CEmailWnd();
    ~CEmailWnd() override;

    // The node as an e-mail item; raises "(NULL == pNode) == (NULL ==
    // pResult)" for a node of another kind.
    CEmailNode* GetEmailNode() const;
    // Raise "GetNode()!=NULL" without a node.
    bool IsHTML() const;
    bool IsPlainText() const;
    bool IsRTF() const;
    bool IsReadOnly() const;
    bool IsEditingEnabled() const { return !IsReadOnly(); }
    bool IsSaveLocked() const { return m_nSaveLock > 0; }
    bool IsUpdateLocked() const { return m_nUpdateLock > 0; }
    CQBTer* GetEditorWnd() const { return m_pEditor; }
    // The HTML body's host, null for other kinds and without the browser.
    CIECtrlEx* GetHTMLCtrl() const { return m_pHTML.get(); }
    // Why an HTML body is shown as text, empty while the browser shows it.
    const std::string& GetHTMLFallbackReason() const { return m_csHtmlFallback; }
    bool IsReadTimerRunning() const { return m_nReadTimer != 0; }
    // The header format of the message's state ("ET_New_Email",
    // "ET_Received_Email", "ET_Sent_Email" in group "Email").
    CEMailFormat GetEmaiFormat() const;

    void LoadFields();
    void SaveFields();
    // The editing rule: the document's read-only mode, a read-only source
    // and a crashed view keep everything read-only; an encrypted body stays
    // read-only while "LockEncryptedText" is on; an HTML body always.
    void EnableEditing();
    void EnableEditing(bool body, bool fields);

    // CElementWnd
    bool IsEditable() const override { return true; }
    bool EnterEditMode(DWORD flags) override;
    bool ExitEditMode() override;
    bool SafeSetFocus() override;
    std::string GetEditModeDesc() const override { return "Editing"; }
    std::string GetPositionDescription() const override;
    int GetActivePage() const override;
    // Stores header and body into the item; nothing before a body was
    // loaded, and nothing after a load that failed. A failed store is told
    // to the user.
    void SaveContent() override;
    void LoadContent() override;
    std::string GetSelectedText() const override;
    void OnReadOnlyChanged() override;
    void RecalcLayout() override { RepositionControls(); }
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    BOOL PreTranslateMessage(MSG* message) override;

    // CMessageWnd
    CWnd* GetWorkWindow() override;
    void RepositionControls() override;
    void UpdateFieldList() override;
    UINT GetLabelID(UINT field) override;
    UINT GetLabelCtrlID(UINT field) override;
    void InitSpaces() override;
    CWnd* CreateField(UINT field, DWORD style, DWORD eventMask, HFONT font) override;
    void InitField(UINT) override {}
    void DestroyField(UINT field) override;

    // CTextEditorWindowOwner
    int GetSelection(long* start, long* end) const override;
    int GetSelection(long* line1, int* column1, long* line2, int* column2) const override;
    // IAttachmentContainer
    std::string GetAttachmentFolderPath() override;
    // IControlSiteOwner: the HTML body's host steers the browser's user
    // interface.
    BOOL CreateControlSite(std::unique_ptr<CQBXControlSite>* ppSite) override;
    // IECallback: dropped files are not taken in.
    void OnFilesDropped(const std::vector<std::string>&) override {}

    // ---- body modes ----
    static constexpr UINT ID_TEXT_MODE = 40404;
    static constexpr UINT ID_TEXT_MODE_2 = 40122;
    static constexpr UINT ID_HTML_MODE = 40214;
    static constexpr UINT ID_HTML_MODE_2 = 40121;
    static constexpr UINT ID_RTF_MODE = 42782;
    // Sent to the main window after a switch: the host's command states.
    static constexpr UINT ID_REFRESH_COMMANDS = 42929;
    static constexpr UINT ID_CHAR_BOLD = 40183;
    static constexpr UINT ID_CHAR_ITALIC = 40190;
    static constexpr UINT ID_CHAR_STRIKEOUT = 40192;
    static constexpr UINT ID_CHAR_UNDERLINE = 40196;
    static constexpr UINT ID_SUBSCRIPT = 40193;
    static constexpr UINT ID_SUPERSCRIPT = 40194;
    // ---- formatting of a plain-text or RTF body (the note window's ids) ----
    static constexpr UINT ID_PARA_LEFT = 40345;
    static constexpr UINT ID_PARA_CENTER = 40344;
    static constexpr UINT ID_PARA_RIGHT = 40346;
    static constexpr UINT ID_INDENT_LEFT = 40245;
    static constexpr UINT ID_INDENT_RIGHT = 40246;
    static constexpr UINT ID_FONT_NAME_BOX = 40187;
    static constexpr UINT ID_FONT_SIZE_BOX = 40188;
    static constexpr UINT ID_FONT_SIZE_UP = 40189;
    static constexpr UINT ID_FONT_SIZE_DOWN = 40191;
    static constexpr UINT ID_TEXT_COLOR = 42779;
    static constexpr UINT ID_TEXT_COLOR_RIBBON = 40490;
    static constexpr UINT ID_TEXT_BK_COLOR = 42780;
    static constexpr UINT ID_TEXT_BK_COLOR_RIBBON = 40403;
    static constexpr UINT ID_BK_COLOR = 40009;
    static constexpr UINT ID_BULLET = 40270;
    static constexpr UINT ID_BULLET_PALETTE = 41613;
    static constexpr UINT ID_BULLET_PALETTE_MULTI = 42781;
    static constexpr UINT ID_BULLET_MULTI = 40249;
    static constexpr UINT ID_REMOVE_FORMAT = 40115;
    static constexpr UINT ID_FORMAT_PARAGRAPH = 40103;
    static constexpr UINT ID_SELECT_ALL = 57642;
    static constexpr UINT ID_UNDO = 57643;
    static constexpr UINT ID_REDO = 57644;
    static constexpr UINT ID_DELETE = 40282;
    // The list palette's last choice (0: no list), set by the host's palette.
    void SetListPaletteChoice(int item) { m_nListPaletteItem = item; }
    // The font boxes' notifications: a header field's own, else the body's.
    bool DirectCommandRequest(ElementWndCommand command, void* data) override;
    static constexpr const char* kAskRtf =
        "Formatting is not allowed for plain text e-mail.\nDo you want to convert the message to RTF mode?";
    // The body becomes plain text (the editor's text as plain text).
    void OnTextMode();
    // The body becomes HTML, converted by the model.
    void OnHtmlMode();
    // The body becomes RTF: a plain-text body keeps the editor's text as it
    // stands, an HTML body is converted by the model.
    void OnRTFMode();
    // Asks whether a plain-text e-mail may become RTF; true when it did.
    bool SwitchToRtf();
    // Changes the item's kind as one undo step, the window not reloaded by
    // the change's events.
    void SetNodeType(NODETYPE kind);

    // A received message shows no web pictures unless its item or the
    // option "ShowExternalImages" of group "Email" allows them.
    bool IsBlockingExternalImages() const;
    // "Show external images" (43206, answered by the host): the item allows
    // its web pictures from now on and the body is shown again with them.
    static constexpr UINT ID_SHOW_EXTERNAL_IMAGES = 43206;
    bool CanShowExternalImages() const;
    void ShowExternalImages();
    // Prepares the HTML for the body (attachment names in quotes pointed at
    // their files) and hands it to the host to be loaded.
    void SetHTMLData(std::string html);
    // Makes the HTML declare the message's charset, then SetHTMLData.
    void UpdateCharset();
    // The compose settings' text: "b,i,u,size,text colour,background,face",
    // a colour "r.g.b" or empty for kNoColor.
    static constexpr COLORREF kNoColor = 0xFF000000;
    static std::string FormatComposeSettings(bool bold, bool italic, bool underline, int size, COLORREF text,
                                             COLORREF background, const std::string& face);

    // The "Encoding" menu of an HTML e-mail: a line per row of the encoding
    // table (command kEncodingFirst + row), a separator for a row without a
    // code page. The caller owns the menu.
    static constexpr UINT kEncodingFirst = 42991;
    static constexpr UINT kEncodingLast = 43050;
    static HMENU CreateEncodingMenu();
    // An HTML e-mail is shown again in the row's charset, which becomes the
    // message's current one; what the user changed is kept first. The
    // stored text is read again from the bytes it had in the charset it
    // was read in; where that would lose anything the user is told and
    // nothing changes.
    void OnChangeEncoding(UINT id);
    // Checks the line whose code page is that of the charset the document
    // reports; nothing for other kinds.
    void OnUpdateChangeEncoding(UINT id, CCmdUI* cmdUI);

    // The link that holds the HTML body's selection: its address and its
    // text (empty when the link holds a picture or other elements); false
    // for other kinds and outside links.
    static constexpr UINT ID_EDIT_LINK = 40479;
    bool GetHTMLHyperlink(std::string& address, std::string& text) const;
    // That link's address and text as the user edits them in the hyperlink
    // dialog; true when changed.
    bool EditHTMLHyperlink();
    // ---- find, search highlights and attachments (EmailWndContent.cpp) ----
    // The next hit in the body; a hit starts edit mode. An HTML body finds
    // in the browser, and before its document is loaded, once it is.
    bool Find(CSearchFind& request) override;
    // Outside edit mode, every hit of each of the active filter's keys is
    // highlighted in the shown text (never stored); with scroll the caret
    // goes to the earliest hit.
    void HighlightSearchKeys(bool scroll);
    void ClearHighlightBlocks();
    // Copies the file into the item's attachment folder (under the next
    // free name when its own is taken) and adds it to the item's
    // attachments as a picture (ATT_PICTURE) or a file. Raises
    // CQBXException without an item, for a missing file and a failed copy.
    CTXAttachment* CreateAttachment(const std::string& path, int type);
    // The attachment put into the text at the caret; a picture below the
    // first line of a plain-text e-mail makes it RTF.
    void InsertAttachment(const std::string& path, int type);
    // The attach command with the focus in the body (the header fields'
    // insert-a-file command comes here).
    void InsertAttachment();
    // A plain-text e-mail whose text holds a picture anywhere but at its
    // very start becomes RTF.
    static constexpr UINT ID_CHECK_IMAGE_POSITIONS = 42961;
    void CheckImagesPositions();

    // ---- content commands (EmailWndContent.cpp) ----
    // Attach files: without the focus in the body the host attaches
    // (42918); else the chosen files go in as attachments in their order
    // (the first failure ends it, told to the user) and the body is saved.
    static constexpr UINT ID_ATTACH_FILES = 40247;
    static constexpr UINT ID_INSERT_PICTURE = 40468;
    static constexpr UINT ID_HOST_ATTACH_FILES = 42918;
    static constexpr UINT ID_HOST_INSERT_PICTURE = 42919;
    // The host attaches to an HTML message being written.
    static constexpr UINT ID_HOST_ATTACH_TO_HTML = 42809;
    static constexpr UINT ID_DELETE_LINE = 42936;
    static constexpr UINT ID_EDIT_COPY = 57634;
    static constexpr UINT ID_EDIT_CUT = 57635;
    static constexpr UINT ID_PAGE_DOWN = 42946;
    static constexpr UINT ID_PAGE_UP = 42947;
    void OnAttachment();
    // Insert a picture: without the focus in the body the host inserts
    // (42919); else the chosen picture goes in and the body keeps the focus.
    // An HTML body being written shows the picture's copy in the message's
    // attachment folder at its selection; one only read asks the host.
    void OnInsertImageFromFile();
    // A text stamp (40112 to 40114) from the options in place of the
    // selection (in an HTML body also an empty one).
    void OnStamp(UINT id);
    // A rubber stamp's note at the caret: its RTF in an RTF e-mail, its
    // plain text in a plain-text one.
    void OnInsertFromRubberStamp(UINT id);
    // WM_QBX_GET_STAMP from a header field: the stamp text of the command
    // id into *text; 1 when there was one.
    LRESULT OnGetStamp(WPARAM id, LPARAM text);
    // Encrypt (or decrypt) is offered when the item is not read-only, the
    // body is in the editor and its text is not (or is) encrypted; an empty
    // body may be encrypted.
    bool CanCrypt(bool encrypt) const;
    // The property commands go to the host as its own.
    void OnProperty(UINT id);
    // The address-book entry of a mail link: the address without "mailto:",
    // behind its shown text when that differs (in quotes when it holds a
    // comma or a blank); empty for an address that is no mail address.
    static std::string MakeAddressBookEntry(const std::string& address, const std::string& shown);
    // Posts the entry of the link at the caret to the main window.
    void OnAddToAddressBook();
    // Whether the keyboard focus is in the body's editor.
    bool IsEditorFocused() const;
    // The host's "Select recipients..." (40004) for this message: whether
    // one of To, Cc and Bcc is shown and takes typing; the dialog edits the
    // lines as they stand on screen, OK puts them back there (the next save
    // stores them).
    bool CanSelectRecipients();
    void SelectRecipients();

    // Paste by the body's kind. 40104, and a plain-text body whose
    // clipboard holds no files and no rich text, paste the text alone (a
    // picture as a picture); else an item, listed files or file contents
    // become the message's attachments, anything else the editor's paste.
    // An HTML body pastes in the browser. A read-only message takes
    // nothing.
    static constexpr UINT ID_EDIT_PASTE = 57637;
    static constexpr UINT ID_EDIT_PASTE_2 = 42958;
    static constexpr UINT ID_PASTE_TEXT = 40104;
    void OnEditPaste(UINT id);
    // Selects the whole body.
    void OnSelectAll();
    // Files dropped on the body's editor (sent before the editor takes
    // them: one path a line) become the message's file attachments at the
    // drop's place; the body is saved and its pictures' places checked. A
    // read-only message takes none. Always taken (1).
    LRESULT OnBeforeDrop(const char* list);
    // The address of the link at the caret (the link holding an HTML
    // body's selection) onto the clipboard as text; a web address written
    // in the text is selected and copied.
    static constexpr UINT ID_COPY_HYPERLINK = 43083;
    void OnCopyHyperlink();
    // The file of the object at the caret opened through the desktop's
    // opener (never a program); the message stays unchanged.
    static constexpr UINT ID_OPEN_ATTACHMENT = 40481;
    void OnOpenAttachment();
    // The file of the object at the caret (the picture an HTML body's
    // selection is, when it is one of the message's own) copied where the
    // user chooses.
    static constexpr UINT ID_SAVE_ATTACHMENT_AS = 40482;
    void OnSaveAttachmentAs();

    // ---- context menu (EmailWndMenu.cpp) ----
    // The host's editor menu, whose first submenu the body's menu starts
    // from.
    static constexpr UINT IDR_EDITOR_MENU = 636;
    static constexpr UINT ID_RFC_HEADERS = 41731;
    static constexpr UINT ID_SHOW_EML_FILE = 43207;
    // The host's mail commands: Send goes its sending road with this
    // message (as Ctrl+Enter does), the others the main window's road.
    static constexpr UINT ID_SEND = 40132, ID_SEND_AND_STAY = 40133;
    static constexpr UINT ID_REPLY = 40128, ID_REPLY_ALL = 40129, ID_FORWARD = 40123;
    // Stores what was typed and asks the host to send the message; stay:
    // the sent message stays where it is (not sorted into sent items).
    void RequestSend(bool stay = false);
    // What the menu depends on: the body's kind, what stands at the caret
    // and the item's state.
    struct SMenuState {
        bool html = false, plain = false, rtf = false;
        bool picture = false, pictureIsIcon = false, embeddedFile = false;
        bool hasSelection = false, onLink = false, isEmailLink = false;
        bool readOnly = false, inRecycleBin = false, protectedItem = false, canBeHotSpot = true;
        bool emlFile = false;
    };
    // Takes out of the menu what does not apply and appends the e-mail
    // commands, the mode switches, the headers and .eml commands and, for
    // HTML, external images and the Encoding submenu.
    static void FillPopupMenu(CMenu& menu, const SMenuState& state);
    // The menu for the body as it stands; FALSE without frame or item.
    BOOL CreatePopupMenu(CMenu& menu) override;

    // The date as the header shows it: the user's locale's date and time
    // (strftime "%x %X" under LC_TIME of the environment); empty for no time.
    static std::string FormatMessageTime(std::int64_t unixTime);

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnContextMenu(CWnd* window, CPoint screenPoint) override;
    // The HTML body's keys (kKeyNotification from the body): Tab moves the
    // focus as in the fields, and is then taken. WM_QBX_GET_STAMP from a
    // header field.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The editor's process notification (WM_TER_PROCESS): its context-menu
    // request shows this window's menu at the point.
    LRESULT OnTerProcesses(WPARAM code, LPARAM point);
    // The editor got the focus: edit mode, and the caret where it stood
    // last for a message that keeps its edit state.
    void OnEditorGotFocus();
    // The editor lost it: the search keys shown again, and such a message
    // remembers its caret.
    void OnEditorLostFocus();

private:
    using CLock = CCountLock;
    using CCallbacks = COptionsFontCallbacks;
    bool CreateRTFEmailWnd();
    // The browser body; false, with the reason kept, when the browser
    // component cannot be made.
    bool CreateHTMLEmailWnd();
    // The body window for the item's kind.
    void CreateBodyWnd();
    void DestroyBodyWnd();
    // Selects the sender in the From box of a message being written.
    static void SelectSender(CComboBox& box, const std::string& from);
    CWnd* GetActiveWnd() const;
    // The focus, when it is in this window, as the child that takes the
    // commands first (none while the body's editor has it).
    void RememberFocusChild();
    void ReportSaveFailure(const CQBXException& error) const;
    // Saves, changes the kind (the model converts the body) and shows the
    // body again; the host hears of the switch.
    void SwitchBody(NODETYPE kind);
    void SwitchFromPlainTextToRtfMode();
    void SwitchFromHTMLToRtfMode();
    // The body window made again for the item's kind, loaded.
    void RebuildBody();
    void TellModeSwitched() const;
    void OnCharStyle(UINT id);
    void OnUpdateCharStyle(UINT id, CCmdUI* cmdUI);
    void MapContentCommands();
    void MapFormatCommands();
    // A formatting command of this window that an HTML body's browser runs.
    static bool IsBrowserFormatCommand(UINT id);
    // Enabled for a plain-text or RTF body with an editor that takes
    // typing; an HTML body answers for itself.
    bool CanFormat() const;
    // The command may act: an editor, typing taken, and a plain-text body
    // made RTF first when the user agrees.
    bool GuardFormat();
    void OnTextColor(bool background, bool fromRibbon);
    void OnBkColor();
    void OnRemoveFormat();
    void OnCase(UINT id);
    void ApplyBackground();
    // Inserts the files in their order under the wait cursor (the first
    // failure ends it, told to the user); files are saved at once. False
    // for none.
    bool InsertChosenFiles(const std::vector<std::string>& paths, int type);
    // Listed files as file attachments, each failure told and the next
    // file taken; the body is saved and its pictures' places checked.
    void InsertDroppedFiles(const std::vector<std::string>& paths);
    // The chosen picture copied into the attachment folder and put into
    // the HTML body at the selection.
    void InsertHTMLPicture();
    // Raises "GetNode()!=NULL" without an item.
    void RequireNode() const;

    UINT_PTR m_nReadTimer = 0;
    CWnd* m_pFocusChild = nullptr;
    CQBTer* m_pEditor = nullptr;
    std::unique_ptr<CIECtrlEx> m_pHTML;
    std::string m_csHtmlFallback;
    int m_nUpdateLock = 0;
    int m_nSaveLock = 0;
    // A body was put into the editor by the last load, which did not fail.
    bool m_bBodyLoaded = false;
    int m_nListPaletteItem = -1;
    CCallbacks m_Callbacks;
};
