// CNoteTxWnd: the window in which a note (and a calendar topic's text) is
// read and edited. It borrows an editor from the host's pool, loads the
// note's text into it, switches between viewing and editing, and stores the
// edited text back into the note when asked to save; the base window then
// has the host write the item. Two lock counts keep the text from being
// reloaded (update lock) or stored (save lock) while a command works on it.
// User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/CountLock.h"
#include "itempanes/OptionsFontCallbacks.h"
#include "itempanes/QBTer.h"
#include "itempanes/TextEditorWindowsManager.h"

#include <functional>
#include <string>
#include <vector>

class CClipboardManager;
class CNoteNode;
class CQBFilter;

class CNoteTxWnd : public CElementWnd, public CTextEditorWindowOwner, public IAttachmentContainer {
public:
    // The note window's context-menu flags.
    enum MenuFlags : UINT {
        MF_ATTACHMENT_FILE = 0x1,
        MF_HYPERLINK = 0x2,
        MF_SELECTION_IN_LINE = 0x4,
        MF_PICTURE = 0x10,
        MF_OPEN_LINK = 0x200,
        MF_EMAIL_LINK = 0x400,
        MF_PICTURE_NOT_ICON = 0x800,
    };
    // What stands at the caret when the context menu is asked for.
    struct CaretSituation {
        bool object = false;
        bool objectHasFile = false;
        bool picture = false;
        bool pictureIsIcon = false;
        bool selection = false;
        bool selectionMultiLine = false;
        bool hyperlink = false;
        bool hyperlinkIsEmail = false;
    };
    static UINT GetMenuFlags(const CaretSituation& situation);
    // What stands at the caret now (a hyperlink written as plain text is
    // selected by the asking).
    CaretSituation GetCaretSituation();
    // The host's editor menu (its first submenu), edited by the flags: a new
    // menu the caller destroys; null when the host has none.
    static constexpr UINT IDR_EDITOR_MENU = 636;
    static HMENU GetDefaultContextMenu(UINT flags);
    // The note's context menu: the editor menu by the caret's situation and
    // the note's state (read-only, in the recycle bin, in a file manager),
    // the to-do levels filled in. FALSE without a frame, a note or the
    // host's menu.
    BOOL CreatePopupMenu(CMenu& menu) override;
    int GetMenuRibbonFloatyCmds(std::vector<UINT>& commands) override;
    // The menu a request at a point of the editor window (lParam of the
    // editor's request) shows: the caret moved to the character there
    // (unless it stands in the selection), the editor's own commands, a
    // separator, the note's menu. False when there is none.
    bool BuildContextMenu(CMenu& menu, LPARAM point);
    // The editor's process notification (WM_TER_PROCESS): the context menu
    // shown for code 8; the page display follows for every code.
    LRESULT OnTerProcesses(WPARAM code, LPARAM lParam);
    // The editor's action notification (TER_ACTION).
    LRESULT OnEditorAction(WPARAM code);
    // The commands that stay in the note's context menu out of the given
    // ones, by the flags and the note's state.
    static std::vector<UINT> FilterMenuCommands(const std::vector<UINT>& commands, UINT flags, bool readOnly,
                                                bool inRecycleBin, bool insideFileManager);

    // The sort command.
    static constexpr UINT ID_SORT_LINES = 40107;
    // Tables: a table of 3 by 3 at the caret; the host's size picker (whose
    // choice comes as WM_QBX_INSERT_TABLE); the row at the caret selected.
    static constexpr UINT ID_INSERT_TABLE = 41744;
    static constexpr UINT ID_INSERT_TABLE_SIZE = 41745;
    static constexpr UINT ID_TABLE_SELECT_ROW = 42811;
    static constexpr UINT ID_PARA_LEFT = 40345;
    static constexpr UINT ID_PARA_CENTER = 40344;
    static constexpr UINT ID_PARA_RIGHT = 40346;
    // The character styles: of the selected text while the editor has the
    // focus, else of the note's caption.
    static constexpr UINT ID_CHAR_BOLD = 40183;
    static constexpr UINT ID_CHAR_ITALIC = 40190;
    static constexpr UINT ID_CHAR_UNDERLINE = 40196;
    static constexpr UINT ID_CHAR_STRIKEOUT = 40192;

    // The margins a new note's text takes (inches: left, right, top,
    // bottom).
    struct CMargins {
        float left, right, top, bottom;
    };
    static const CMargins s_DefaultEditorMargins;
    static const CMargins& GetDefaultMargins() { return s_DefaultEditorMargins; }
    // The editor's margins set to the default ones (on a note's first load).
    void OnFirstLoad();
    void SetDefaultMargins() { OnFirstLoad(); }

    CNoteTxWnd();
    ~CNoteTxWnd() override;

    CNoteNode* GetNoteNode() const;
    CQBTer* GetEditorWnd() const { return m_pEditor; }
    bool IsReadOnly() const;
    bool IsEditingEnabled() const { return !IsReadOnly(); }
    bool IsFocused() const;
    // Outside edit mode, every hit of each of the filter's search keys is
    // highlighted (in the view only, never in the text); with scroll the
    // caret goes to the earliest hit.
    void HighlightSearchKeys(bool scroll);
    bool IsUpdateLocked() const { return m_nUpdateLock > 0; }
    bool IsSaveLocked() const { return m_nSaveLock > 0; }

    // CElementWnd
    bool IsEditable() const override { return true; }
    bool EnterEditMode(DWORD flags) override;
    bool ExitEditMode() override;
    bool SafeSetFocus() override;
    bool CanExitEditMode() const override;
    void SaveContent() override;
    void LoadContent() override;
    void RecalcLayout() override;
    std::string GetSelectedText() const override;
    int GetActivePage() const override { return m_pEditor ? m_pEditor->GetActivePage() : 1; }
    std::string GetPositionDescription() const override;
    int GetPageCount() const;
    // The host frame's page display follows the caret's page.
    void UpdatePageNumber();
    // WM_QBX_GOTO_PAGE: the page (from 0) in lParam; past the last page a
    // beep and the page display only. Returns 0.
    LRESULT OnGotoPage(WPARAM wParam, LPARAM lParam);
    void OnReadOnlyChanged() override;

    // CTextEditorWindowOwner
    int GetSelection(long* start, long* end) const override;
    int GetSelection(long* line1, int* column1, long* line2, int* column2) const override;
    // IAttachmentContainer
    std::string GetAttachmentFolderPath() override;

    // Copies the file into the note's folder (under the next free name when
    // its own is taken) and puts it in at the caret; raises CQBXException
    // when the window shows no note, the file does not exist or cannot be
    // copied.
    void InsertAttachment(const std::string& path, int kind);
    // Puts the files in in their order and saves the note once; a read-only
    // note takes none. The number put in.
    int InsertFiles(const std::vector<std::string>& paths, int kind = 1);
    // The files of a drop; a read-only note takes none.
    void OnDropFiles(HANDLE drop) override;
    // Paste (both ids): an item of the program goes in by the editor's
    // item paste, a file list and the files of "FileContents" become file
    // objects of the note (saved once), anything else is the editor's text
    // paste. A read-only note pastes nothing; the last clipboard file is
    // cleared in every case. True when something went in.
    static constexpr UINT ID_EDIT_COPY = 57634;
    static constexpr UINT ID_EDIT_CUT = 57635;
    static constexpr UINT ID_EDIT_PASTE = 57637;
    static constexpr UINT ID_EDIT_PASTE_PLAIN = 42958;
    bool Paste();
    // The paste by the clipboard's formats that the note and e-mail windows
    // share: an item of the program goes into the node's text by the
    // editor's item paste, listed files to insertFiles, the files of
    // "FileContents" into the window's attachment folder as file objects
    // (both lock counts raised, saved() after any went in), anything else
    // is the editor's paste. True when something went in.
    struct SRichPaste {
        CQBTer& editor;
        CElementWnd& window;
        CNode* node;
        int& updateLock;
        int& saveLock;
        std::function<bool(const std::vector<std::string>&)> insertFiles;
        std::function<void()> saved;
    };
    static bool PasteRich(const SRichPaste& paste);
    // Toggles a character style (ID_CHAR_*) and gives its state.
    void OnCharStyle(UINT id);
    void OnUpdateCharStyle(UINT id, CCmdUI* cmdUI);
    // Sorts the note's data lines by the column its header marks, once the
    // user agreed; every line is read whole and goes back to its own line.
    void OnSort();
    // Not in a table: a table of the two sizes (rows, then cells) at the
    // caret.
    void OnInsertTable();
    LRESULT OnInsertTableSize(WPARAM wParam, LPARAM lParam);

    // --- Fonts, remove formatting, stamps and symbols (NoteTxWndFonts.cpp) ---------
    static constexpr UINT ID_FONT_NAME_BOX = 40187;
    static constexpr UINT ID_FONT_SIZE_BOX = 40188;
    static constexpr UINT ID_FONT_SIZE_UP = 40189;
    static constexpr UINT ID_FONT_SIZE_DOWN = 40191;
    static constexpr UINT ID_REMOVE_FORMAT = 40115;
    static constexpr UINT ID_FORMAT_PARAGRAPH = 40103;
    // The host's text stamps 40111 to 40114 and the sum stamp.
    static constexpr UINT ID_STAMP_FIRST = 40111;
    static constexpr UINT ID_STAMP_SUM = 42920;
    static constexpr UINT ID_INSERT_SYMBOL = 40274;
    // The letter-case, boxed and track-changes commands are the editor
    // wrapper's, shared with the e-mail window.
    static constexpr UINT ID_UPPER_CASE = CQBTer::ID_UPPER_CASE;
    static constexpr UINT ID_LOWER_CASE = CQBTer::ID_LOWER_CASE;
    static constexpr UINT ID_CHANGE_CASE = CQBTer::ID_CHANGE_CASE;
    static constexpr UINT ID_FONT_CAPITALIZE = CQBTer::ID_FONT_CAPITALIZE;
    static constexpr UINT ID_SENTENCE_CASE = CQBTer::ID_SENTENCE_CASE;
    // The boxed toggle works while the text has the focus (IsFocused) and
    // is disabled otherwise.
    static constexpr UINT ID_CHAR_BOXED = CQBTer::ID_CHAR_BOXED;
    static constexpr UINT ID_TC_ENABLE = CQBTer::ID_TC_ENABLE;
    static constexpr UINT ID_TC_FIND_NEXT = CQBTer::ID_TC_FIND_NEXT;
    static constexpr UINT ID_TC_FIND_PREV = CQBTer::ID_TC_FIND_PREV;
    static constexpr UINT ID_TC_ACCEPT = CQBTer::ID_TC_ACCEPT;
    static constexpr UINT ID_TC_ACCEPT_ALL = CQBTer::ID_TC_ACCEPT_ALL;
    static constexpr UINT ID_TC_REJECT = CQBTer::ID_TC_REJECT;
    static constexpr UINT ID_TC_REJECT_ALL = CQBTer::ID_TC_REJECT_ALL;
    void OnTrackChanges(UINT id);
    void OnFontSize(int step);
    void OnCharBoxed();
    void OnUpdateCharBoxed(CCmdUI* cmdUI);
    // The font boxes' notifications, handed to the editor.
    void OnGetCharFormat(NMHDR* header, LRESULT* result);
    void OnSetCharFormat(NMHDR* header, LRESULT* result);
    // The host's font boxes ask and set through the same two; a read-only
    // note keeps its fonts.
    bool DirectCommandRequest(ElementWndCommand command, void* data) override;
    // The Remove Formatting dialog on the selection, its choice kept in the
    // options.
    void OnRemoveFormat();
    void OnUpdateRemoveFormat(CCmdUI* cmdUI);
    // The stamp's text at the caret: the host's for 40111 to 40114, the sum
    // (on a line of its own after a selection) for the sum stamp.
    void OnStamp(UINT id);
    // The Symbol dialog's characters in place of the selection.
    void OnInsertSymbol();
    // The document's rubber stamps by index (id - ID_RUBBER_STAMP_FIRST):
    // the stamp note's text at the caret. An id outside the range and a
    // window without a document raise CQBXException; a stamp the document
    // cannot find, or that is no note, puts nothing in (traced).
    static constexpr UINT ID_RUBBER_STAMP_FIRST = 43104;
    static constexpr UINT ID_RUBBER_STAMP_LAST = 43204;
    void OnInsertFromRubberStamp(UINT id);
    // The stamp note of a rubber-stamp command, with the checks above;
    // null when there is none.
    static CNoteNode* FindRubberStamp(CQBX* qbx, UINT id);
    // Lists: bullets on or off, the multi-level palette's choice (item 0 or
    // none: off; 1 to 3 the outline, legal and bullet styles; a selection's
    // paragraphs take levels by the rank of their left indents), and
    // indenting, which moves a paragraph of a nested list between levels.
    static constexpr UINT ID_BULLET = 40270;
    static constexpr UINT ID_BULLET_MULTI = 40249;
    static constexpr UINT ID_BULLET_PALETTE_MULTI = 42781;
    static constexpr UINT ID_INDENT_LEFT = 40245;
    static constexpr UINT ID_INDENT_RIGHT = 40246;
    void OnBullet();
    void SetListPaletteChoice(int item) { m_nListPaletteItem = item; }
    void OnListPalette();
    void OnIndent(int delta);
    // Find and replace in the note's text: replace all from the start (or
    // the end, backward), the other modes from the caret or selection.
    bool Find(CSearchFind& request) override;

    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;
    // The editor's commands passed on by the wrapper's table (select all,
    // undo, redo, delete, the list and paragraph commands): run, or their
    // states set, by CQBTer; FALSE for another id.
    BOOL OnTerCommand(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info);

    // --- Attaching and the item's properties (NoteTxWndProperties.cpp) -------------
    static constexpr UINT ID_ATTACH_FILES = 40247;
    static constexpr UINT ID_INSERT_PICTURE = 40468;
    // What the host does when the note is not being typed in: it attaches
    // to the current item itself.
    static constexpr UINT ID_HOST_ATTACH_FILES = 42918;
    static constexpr UINT ID_HOST_INSERT_PICTURE = 42919;
    // The property commands, each handed to the host as its own command.
    static constexpr UINT ID_TODO_LEVEL_FIRST = 42783;
    static constexpr UINT ID_SET_CHECK_MARK = 42787;
    static constexpr UINT ID_SET_HOT_SPOT = 42788;
    static constexpr UINT ID_SET_PIN_UP = 42789;
    static constexpr UINT ID_ITEM_PROPERTIES = 42791;
    static constexpr UINT ID_SET_READ_ONLY = 42793;
    static constexpr UINT ID_SET_TICKLER = 42794;
    static constexpr UINT ID_ENCRYPT = 42953;
    static constexpr UINT ID_DECRYPT = 42954;
    // The host command a property command becomes; 0 for another id.
    static UINT GetPropertyHostCommand(UINT id);
    // The states of the property commands (to-do levels, check mark, hot
    // spot, pin-up, read-only, tickler, 42790) for a window whose item and
    // edit rule the rules give; the tickler may skip the item's own
    // read-only source.
    struct SPropertyRules {
        std::function<const CElement*()> element;
        std::function<bool()> editable;
        std::function<const CQBX*()> document;
        bool ticklerAsksItemReadOnly = true;
    };
    struct SPropertyUpdate {
        UINT first, last;
        std::function<void(CCmdUI*)> handler;
    };
    static std::vector<SPropertyUpdate> PropertyUpdates(SPropertyRules rules);
    // Attach files / insert a picture: the chosen files in their order at the
    // caret, one save; the host's command when the note is not focused.
    void OnAttachment() { InsertChosenFiles(false); }
    void OnInsertImageFromFile() { InsertChosenFiles(true); }
    // Sends the property's host command to the main window.
    void OnProperty(UINT id);
    // The files the user picks through the file query, in the order picked:
    // one picture, or several files of any kind; none when cancelled.
    static std::vector<std::string> AskForFiles(bool pictures, CWnd* owner);

    // --- Spacing, colours, hidden text and page view (NoteTxWndLooks.cpp) -----------
    // Line spacing single, 1.2, 1.5 and double (43091 to 43094) and the
    // paragraph space after (on or off) act on the text only while the
    // window is focused (IsFocused), and are disabled otherwise.
    static constexpr UINT ID_PARA_SPACING = 43099;
    // The text colour and text background from the menu's colour buttons or
    // from the ribbon's (through the frame), each keeping the other in step;
    // the note's background from its menu button, stored as the nearest of
    // the 16 standard colours (automatic: index 16, painted white).
    static constexpr UINT ID_TEXT_COLOR = 42779;
    static constexpr UINT ID_TEXT_COLOR_RIBBON = 40490;
    static constexpr UINT ID_TEXT_BK_COLOR = 42780;
    static constexpr UINT ID_TEXT_BK_COLOR_RIBBON = 40403;
    static constexpr UINT ID_BK_COLOR = 40009;
    // The menu about to show: its background, text and text background
    // colour commands become pickers, in that order; true only when all
    // three did (it stops at the first that does not).
    BOOL OnShowPopupMenu(HMENU menu) override;
    // Page view and showing hidden text, kept in the note's view data; the
    // hidden style at the caret on or off (first showing hidden text).
    static constexpr UINT ID_PAGE_VIEW = 42956;
    static constexpr UINT ID_INSERT_HIDDEN_TEXT = 42989;
    static constexpr UINT ID_SHOW_HIDDEN_TEXT = 42990;
    void OnLineSpacing(UINT id);
    void OnUpdateLineSpacing(CCmdUI* cmdUI);
    void OnParaSpacing();
    void OnTextColor(bool background, bool fromRibbon);
    void OnBkColor();
    void OnShowHiddenText();
    void OnInsertHiddenText();
    void OnPageView();
    // The pages' header and footer on or off, and typing into them; page
    // view comes on with them and goes with them. Their update state is the
    // editor's (OnTerCommand).
    static constexpr UINT ID_HEADER_FOOTER = 42955;
    static constexpr UINT ID_EDIT_HEADER_FOOTER = 41763;
    BOOL OnHeaderCommand(UINT id);
    // The ruler over the text on or off, kept in the note's view data.
    static constexpr UINT ID_SHOW_RULER = 40592;
    // The caret a page on or back, then the page display.
    static constexpr UINT ID_PAGE_DOWN = 42946;
    static constexpr UINT ID_PAGE_UP = 42947;
    void OnShowRuler();

    // --- Pictures and the check box (NoteTxWndPictures.cpp) ---------------------------
    // The picture at the caret as image or as its file's icon; at the
    // thumbnail size or its own.
    static constexpr UINT ID_VIEW_AS_IMAGE = 40460;
    static constexpr UINT ID_VIEW_AS_THUMBNAIL = 40461;
    static constexpr UINT ID_INSERT_CHECK_BOX = 43087;
    void OnViewAsImage();
    void OnUpdateViewAsImage(CCmdUI* cmdUI);
    void OnViewAsThumbnail();
    void OnUpdateViewAsThumbnail(CCmdUI* cmdUI);
    // A check box form field in place of the selection or at the caret.
    void InsertCheckBox();
    // The object at the caret opened by the desktop (the note is then
    // dirty), or its file copied where the user says (replacing a file
    // there; the user is told when the copy fails).
    static constexpr UINT ID_OPEN_ATTACHMENT = 40481;
    static constexpr UINT ID_SAVE_ATTACHMENT_AS = 40482;
    void OnOpenAttachment();
    void OnSaveAttachmentAs();

    // --- Links (NoteTxWndLinks.cpp) -------------------------------------------------
    static constexpr UINT ID_CONVERT_TO_HYPERLINK = 40478;
    static constexpr UINT ID_EDIT_LINK = 40479;
    static constexpr UINT ID_ADD_TO_ADDRESS_BOOK = 40488;
    static constexpr UINT ID_OPEN_IN_NEW_WINDOW = 40489;
    // The selection becomes a link typed in the edit-hyperlink dialog (a
    // selection over lines opens it empty and puts nothing in).
    void OnConvertToHyperlink();
    // Edits the link at the caret in the dialog: a field in place, an address
    // of plain text becomes a field.
    void OnEditLink();
    // Opens the link at the caret in a new browser window (web and mail
    // addresses only).
    void OnOpenInNewWindow();
    // Posts WM_QBX_ADD_TO_ADDRESS_BOOK to the main window with a new
    // std::string of the mail address at the caret as lParam, which the
    // receiver deletes; nothing for a web address.
    void OnAddToAddressBook();
    // The link dialogs of the two commands above on an editor.
    static void ConvertToHyperlink(CQBTer& editor, CWnd* owner);
    static void EditLink(CQBTer& editor, CWnd* owner);
    // Posts the entry as WM_QBX_ADD_TO_ADDRESS_BOOK (a new std::string the
    // receiver deletes).
    static void PostAddressBookEntry(const std::string& entry);

protected:
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSetFocus(CWnd* oldFocus) override;
    void OnContextMenu(CWnd*, CPoint) override {}
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // Raises a count for its lifetime, also when what it guards fails.
    using CLock = CCountLock;
    using CCallbacks = COptionsFontCallbacks;
    void MapFontCommands();
    void MapLinkCommands();
    void MapPropertyCommands();
    void MapTableCommands();
    void MapLookCommands();
    void MapPictureCommands();
    // The picture or object at the caret (font id) and where it stands; 0
    // when there is none.
    int CaretObject(long& line, int& column) const;
    // Commands the window runs itself although its editor knows their ids.
    static bool HandlesBeforeEditor(UINT id);
    // The line spacing and space after of the caret's paragraph.
    bool CaretSpacing(int* lineExtra, int* after) const;
    // The item's background, hidden-text display and page view on the editor.
    void ApplyBackground();
    void ApplyViewState();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void InsertChosenFiles(bool pictures);
    void ShowContextMenu(LPARAM point);
    // Whether the note's text may be encrypted (or decrypted) now.
    bool CanCrypt(bool encrypt) const;
    // The rules by which the note opens read-only.
    bool ShouldBeReadOnly() const;
    // The editor's focus notifications: edit mode and, for a note that
    // keeps its edit state, the remembered caret; leaving stores the caret
    // and saves.
    void OnEditorGotFocus();
    void OnEditorLostFocus();
    // The options' text font; null without options or when they name no
    // face.
    const LOGFONTA* OptionsFont();
    // The options' text font and colour as the editor's default font.
    void SetOptionsFontAsDefault(bool repaint);
    void ReplaceLine(long line, const std::string& text);

    CQBTer* m_pEditor = nullptr;
    int m_nUpdateLock = 0;
    int m_nSaveLock = 0;
    CCallbacks m_Callbacks;
    LOGFONTA m_OptionsFont{};
    int m_nListPaletteItem = -1;
};
