// CQBTer: the program's editor wrapper, a CTer that knows the document and
// the item whose text it shows, its owner's callbacks and container of
// embedded files, and the map from the program's commands to the editor's.
// The item windows borrow one from the pool (TextEditorWindowsManager.h);
// between two loans the pool calls Initialize. User-interface thread only.
#pragma once

#include "itempanes/Ter.h"
#include "platform/wintypes/logfont.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CQBX;
class CCmdUI;
class CPrintEngine;
class CPreviewPageInfoMap;
class CPrinterEnvironment;
class CMsgData;
class CNode;
class CElement;
class CTXAttachments;
class CQBFilter;
class CQBXFrame;
class CImageData;
class CRowBytes;
class CSearchFind;
struct NMHDR;
class CSnipperMgr;
class CSpeller;

// What the owner window does for its editor.
class CQBTerCallbacks {
public:
    virtual ~CQBTerCallbacks() = default;
    // The font pasted text takes when the caret's cannot be read.
    virtual bool GetDefaultTextFont(LOGFONT* font) = 0;
};

// The owner's container of embedded files.
class IAttachmentContainer {
public:
    virtual ~IAttachmentContainer() = default;
    // The full path of the folder that holds the item's embedded files.
    virtual std::string GetAttachmentFolderPath() = 0;
};

class CQBTer : public CTer {
public:
    enum InputFormat : int { FreeText = 0, NumberField = 1, CurrencyField = 2 };
    // The editor tells its parent of its focus and of a request for a
    // context menu with this message, the code in wParam; for the menu the
    // point in the editor window's pixels in lParam (x in the low, y in the
    // high word, signed).
    static constexpr UINT WM_TER_PROCESS = 0xAAC;
    enum ProcessCode : int { kProcessContextMenu = 8, kProcessGotFocus = 12, kProcessLostFocus = 13 };

    // The view's drop notifications (wParam the editor window, lParam the
    // dropped paths, one a line), passed on to the owner window: a non-zero
    // answer before the drop means the owner took the files.
    static constexpr UINT kBeforeDrop = 0xAB3;
    static constexpr UINT kAfterDrop = 0xAB1;

    CQBTer();
    ~CQBTer() override;

    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) override;
    // Readies a pooled wrapper for its next owner: the per-owner state goes;
    // the callbacks, container and default font stay until the owner sets
    // its own.
    void Initialize();

    // The program command -> editor command map, built once for the process.
    static bool CreateCommandMap();
    static const std::map<UINT, UINT>& GetCommandMap();
    // The editor command of a program command; 0 when the map has none.
    static UINT GetTerCommand(UINT id);
    // Runs the mapped editor command; FALSE when the map lacks the command.
    BOOL OnTerCommand(UINT id);
    // Check mark and enabled state of a mapped command; others untouched.
    void OnUpdateTerCommand(CCmdUI* cmdUI);
    bool IsCommandChecked(UINT id) const;
    // The editor's own context menu for the caret's place (its commands
    // 1500 to 1511, ter.h's ID_TER_POPUP_*); a new menu the caller destroys,
    // null without an editor. The point is the request's; the caller puts
    // the caret there first.
    HMENU GetPopupMenu(long point) const;
    // Asks the owner for the context menu at a point of this window
    // (pixels): WM_TER_PROCESS with kProcessContextMenu. WM_CONTEXTMENU comes
    // here too, its screen point taken through the window layer.
    void RequestContextMenu(POINT client);
    // Runs one of those commands as it stands; always TRUE.
    BOOL OnTerPopupCommand(UINT id);
    // The commands the menu, the ribbon and the floating bar offer for the
    // text (font boxes and sizes, bold, italic, underline, copy, paste, undo,
    // redo, the alignments; not cut); their number.
    int GetMenuRibbonFloatyCmds(std::vector<UINT>& commands) const;

    // Pages (as the editor cuts them by the sections' margins) and the ruler.
    // The number of pages; 0 when the editor gives none.
    int GetPageCount() const;
    // The page of the caret's line, from 0; 1 when the caret cannot be read.
    int GetActivePage() const;
    // "R:%d C:%d P:%d": the caret's line from 1, its column from 0 and its
    // page from 1; empty when the caret cannot be read.
    std::string GetPositionDescription() const;
    // The caret to the start of a page (from 0); false past the last.
    bool GotoPage(int page);
    // Deletes the text before the start and from the end on (absolute
    // character positions), leaving what lies between; false for a bad
    // window or an end before the start.
    bool LeaveSelectionOnly(long start, long end);
    // Runs the editor's ruler command when its state differs from the wish.
    // Sets the page margins (inches, left, right, top, bottom) unless they
    // are the text's already; the editor is then modified.
    void SetMarginsInInches(float left, float right, float top, float bottom);
    // An attention animation around a place of the editor window: outlines
    // two pixels thick, from 25 pixels around the rectangle inward by 2 a
    // step every 8 ms, then erased outward by 1 ms steps. A key that waits
    // in the queue (not taken) ends the drawing at once. The clock's Wait
    // paces it, so a test's manual clock runs it without waiting.
    void DrawSquaresAroundCaret(const POINT& point, const SIZE& size);
    void DrawSquaresAroundCaret() {}
    void ShowRuller(bool show);
    // The vertical scroll bar of the editor's views shown or not; false
    // without an editor window.
    bool ShowVScroll(bool show);
    bool IsRullerShown() const;
    // The border marks of the page view: runs the editor's toggle when its
    // state differs from the wish.
    bool IsBorderMarginsOn() const;
    void SetBorderMargins(bool on);

    // --- Printing (QBTerPrint.cpp) ----------------------------------------------
    // Prints the whole text from the engine's current position into its
    // print area, page by page, starting new pages through the engine; in a
    // preview it draws only the page shown when pages holds the item's
    // earlier pages (CTerPreviewPageInfo records, which it fills), and stops
    // with the engine's more-pages flag set at the page after the one
    // shown. FALSE when the engine has no DC, the editor cannot print or a
    // new page fails.
    BOOL Print(CPrintEngine& engine, CPreviewPageInfoMap* pages);
    // The editor's printer and the margins of its first section (inches)
    // into the environment.
    void GetPrinterEnvironmentData(CPrinterEnvironment& environment) const;

    void SetCallbacks(CQBTerCallbacks* callbacks) { m_pCallbacks = callbacks; }
    CQBTerCallbacks* GetCallbacks() { return m_pCallbacks; }
    const CQBTerCallbacks* GetCallbacks() const { return m_pCallbacks; }
    InputFormat GetInputFormat() const { return m_eInputFormat; }
    void SetInputFormat(InputFormat format) { m_eInputFormat = format; }
    long GetSnippetsStart() const { return m_nSnippetsStart; }
    void SetSnippetsStart(long start) { m_nSnippetsStart = start; }
    long GetSavedCaretPos() const { return m_nSavedCaretPos; }
    void SetSavedCaretPos(long pos) { m_nSavedCaretPos = pos; }
    bool IsActivateByMouse() const { return m_bActivateByMouse; }
    // A click is giving the editor the focus (the view tells, before the
    // focus arrives); the flag lasts until the owner was told of the focus.
    void SetActivateByMouse() { m_bActivateByMouse = true; }
    // The document; reads its spelling warning option.
    void SetQBX(CQBX* qbx);
    CQBX* GetQBX() const { return m_pQBX; }
    bool WarnMisspelledWords() const { return m_bWarnMisspelled; }
    // The frame that shows the progress of a long load (the pool sets it).
    void SetFrame(CQBXFrame* frame) { m_pFrame = frame; }
    CQBXFrame* GetFrame() const { return m_pFrame; }
    IAttachmentContainer* GetAttachmentContainer() const { return m_pAttachmentContainer; }
    void SetAttachmentContainer(IAttachmentContainer* container) { m_pAttachmentContainer = container; }
    bool GetHaveDefaultFont() const { return m_bHaveDefaultFont; }
    const LOGFONT& GetDefaultFont() const { return m_DefaultFont; }
    // Makes a font the text's default: the text in the old default font
    // (same face in any letter case, height and style) takes the new one,
    // which is kept and stored with the text. Nothing changes when both are
    // the same. The editor is modified only when some text changed.
    void UpdateDefaultFont(const LOGFONT& font);

    // The selection as absolute positions (either pointer may be null) or
    // as lines and columns; 0 without one.
    int GetSelection(long* start, long* end) const;
    int GetSelection(long* line1, int* column1, long* line2, int* column2) const;
    std::string GetSelectedText() const;
    // The character at a position; empty at or after the end, and the
    // selection stays as it was.
    std::string GetTextInPosition(long pos);
    // The number of positions of the text (the end of the last paragraph is
    // none): every position below it holds a character.
    long GetTotalLength() const;
    void GetLastPosition(long& line, int& column) const;
    // A line's text, whatever its length; the editor's length of the line.
    int GetLine(int line, std::string& text) const;
    int SelectText(long start, long end, int repaint);
    void SelectAll();
    long GetCursorPos() const;
    void DeleteLine(int line);
    void ExitEditMode();
    void EnsureEmpty() { DeleteContents(); }
    void ClearFilterHighlights(bool repaint);
    // The text in place of the selection (at the caret without one), as
    // one undoable insertion, repainted.
    void ReplaceSelectionWithText(const std::string& text);
    // Replaces the highlights by one at every hit of each non-empty key of
    // the filter (in the view only, never in the text), and repaints; none
    // without a filter or while editing. The earliest hit over all keys and
    // the first hit of the last key that has one; -1 for none.
    struct SKeyHits {
        long earliest = -1;
        long lastKeyFirst = -1;
    };
    SKeyHits HighlightFilterKeys(const CQBFilter* filter, bool editing);
    // The full path of an embedded object's file; empty when it has no name.
    std::string GetAttachmentFullFilename(int fontId) const;

    // --- Item text in and out ---------------------------------------------------
    // Puts the item's text into the editor; with a node, its list and
    // reattach, the list's files that the text lacks are put in at their
    // places (for more than 10 files the frame shows the progress). loadedEmpty (may be null) gets 1 when the body had no bytes.
    // Pictures without a file name stay; they are named at the next save.
    void LoadContent(const CMsgData& data, const CNode* node, CTXAttachments* attachments, int reattach,
                     int* loadedEmpty);
    // Stores the editor's text into data (may be null) and, with a list,
    // moves the embedded files into the item's folder first and (reconcile)
    // brings the list in line with the objects of the text.
    void SaveContent(CMsgData* data, CNode* node, CTXAttachments* attachments, int reconcile);
    // Gives every object a file in the item's attachment folder: files the
    // user put in are copied there under a free name (never over another
    // file); a path that came with the text is never read.
    void UpdateAttachmentPathes(CElement* element, CTXAttachments* attachments);
    // The text as the item keeps it: paragraphs end with a carriage return,
    // objects are blanks, the last paragraph end is dropped.
    std::string GetPlainText() const;
    // Puts a file in at the caret as its icon (ATT_FILE) or as a picture;
    // the object carries the bare name when inAttachmentFolder. The user's
    // own insertion: its file may be copied at the next save.
    bool InsertAttachment(const char* path, int type, bool inAttachmentFolder, const SIZE* size);
    // Copies a file into the folder (made when missing) under its own name,
    // or the next numbered one while that is taken; never over a file. The
    // copy's path, empty when the copy failed.
    static std::string CopyToFreeName(const std::string& path, const std::string& folder);
    // Whether the object of a font id (the caret's for -1) is a picture,
    // whether it shows as an icon, and whether it is shown at another size
    // than its own with its longer side within a tenth of the thumbnail
    // size.
    bool IsPicture(int fontId, bool& isIcon, bool& isThumbnail) const;
    // Opens an object's file through the desktop's opener: a bare name is
    // looked for in the item's attachment folder, then the list's record of
    // the object. A program, script or desktop entry is never opened (the
    // user is told). False when the object has no file name.
    bool OpenAttachment(int fontId, CNode* node, CTXAttachments* attachments);
    // The picture or object at the caret (font id) and where it stands; 0
    // when there is none.
    int GetCaretObject(long& line, int& column) const;
    int GetAttachmentsCount() const;
    bool HasAttachments() const { return GetAttachmentsCount() > 0; }
    // The file extension of a picture's kind (".bmp", ".jpeg", ".gif",
    // ".png") and its format number; false for kinds that are not written.
    static bool GetTerPictureFormat(HWND ter, int fontId, int& type, std::string& extension);
    // Writes a picture to a file (replaced whole) in its own kind; false for
    // other kinds or when the file cannot be written.
    static bool ExportTerPicture(HWND ter, int fontId, const std::string& path);
    // The first picture of the text shown as an image (not an icon) that
    // can be written: "<font id><extension>" and its bytes in a new memory
    // stream (the caller releases it). False without one.
    bool GetFirstImageAttachment(std::string& name, IStream** stream);
    // Whether a picture shown as an image whose file is an image file
    // stands anywhere but at the text's very start.
    bool HasNonZeroImagePositions() const;
    // The attachment ids (above 0) of the text's objects.
    void CollectAttachmentIDs(std::set<int>& ids) const;
    // The picture at (line, column) shown as its file's icon (icon) or as the
    // image, put in again from its file (folder: where a bare name lies).
    // A picture whose file cannot be found stays as it is; the user is told.
    void ShowPictureAsImage(long line, int column, bool icon, const std::string& folder);
    // The picture at (line, column), not shown as an icon, at the thumbnail
    // size of the options ("TumbnailSize" of "Image", inches; 2.0 without a
    // document) or at its own size.
    void ShowPictureAsThumbnail(long line, int column, bool thumbnail);
    // The thumbnail size in twips.
    int GetThumbnailTwips() const;
    // A picture object's file name and, when stream is not null, its bytes
    // in a new memory stream (the caller releases it): the named file, or
    // a picture without a file exported as "<font id>.<extension>". Without
    // a stream: whether the name is a full path.
    bool GetAttachment(int fontId, std::string& name, IStream** stream);
    // Objects' names between bare names (toShort: full paths inside the
    // element's attachment folder become bare) and full paths (bare names
    // of files that exist there become full). Errors are reported per
    // object and the walk goes on.
    void ResetRTFAttachmentPathes(const CElement* element, bool toShort);
    // Copy and cut with the objects' full paths on the clipboard, their
    // names bare again in the text afterwards. Copying leaves the text
    // unmodified.
    bool CopySel(const CElement* element);
    bool CutSel(const CElement* element);

    // --- Paste ---------------------------------------------------------------------
    // Pastes the clipboard at the caret: its HTML before its RTF; with the
    // option "PastingIncludeFont" in the caret's font (or the owner's default
    // font when the caret stands on a picture). Anything else goes to the
    // editor's own paste. A read-only editor pastes nothing (S_FALSE).
    HRESULT DoPaste();
    // The HTML of a clipboard "HTML Format" block, optionally in one font.
    HRESULT PasteHTML(const std::string& clipboardBytes, const LOGFONT* font);
    // RTF in one font, in place of the selection; rtf receives what went in.
    HRESULT PasteModifiedRTF(std::string& rtf, const LOGFONT& font);
    // An item from the clipboard ("Quillbox Element") into the text of
    // target: an image item's JPEG goes in as a picture file of target's
    // attachment folder, another picture through the editor's paste. The
    // item read from the clipboard is deleted again. FALSE when nothing was
    // pasted.
    BOOL PasteNode(CQBX& document, CNode* target);
    // A JPEG image as a new file of target's attachment folder (its own bare
    // name or "picture.jpg", never over another file), put in as a picture.
    void PasteImage(const CImageData& image, CNode& target);
    // The files of the clipboard's "FileContents" (named by its
    // "FileGroupDescriptor") written into the folder, each under a name not
    // taken there, and put in at the caret as file objects in their order:
    // the number put in. A read-only editor takes none.
    int PasteFileContents(const char* folder);
    // Puts all of the RTF into the font; false for RTF without text.
    static bool ApplyFontToRtf(std::string& rtf, const LOGFONT& font);

    // --- Word commands -------------------------------------------------------------
    // Punctuation, controls and blanks end words; letters of any script do
    // not.
    static bool IsPunct(char32_t c);
    // Deletes the selection, or from the caret the rest of its word: at a
    // word's start the word and the blanks after it, inside one its rest
    // leaving one blank, on a punctuation mark that mark.
    void OnDelWord();
    bool SelectCurrentWord();
    // The word's characters before the caret (empty at a word's edge).
    std::string GetCurrentWordStart() const;
    // Nothing but blanks since the text's start or the last '.', '!', '?'.
    bool IsSentenceStart(long pos) const;
    // Upper-cases the first letter of the selection's words, or of the
    // caret's word.
    bool CapitalizeWords();
    // The same for the words that start sentences.
    bool SentenceFontCase();
    // The letters of the selection, or of the caret's word (the caret
    // stays, with no selection), to lower or upper case, or each inverted.
    // Always false.
    enum FontCase : int { kLowerCase = 0, kUpperCase = 1, kInvertCase = 4 };
    bool SetFontCase(int command);
    // The last character of a line that is no blank (a picture counts as
    // one); -1 when all are.
    int GetLastNonWhiteSpaceCharIdx(int line) const;
    // Blank lines at the end go, and the blanks that end the last line.
    void RemoveTrailingWhiteSpace();

    // --- Formatting commands the note and e-mail windows share (QBTerCommands.cpp) --
    // Letter case of the selection or the caret's word: upper, lower, each
    // letter inverted, words' first letters, sentences' first letters.
    static constexpr UINT ID_UPPER_CASE = 42796;
    static constexpr UINT ID_LOWER_CASE = 42797;
    static constexpr UINT ID_SENTENCE_CASE = 42930;
    static constexpr UINT ID_FONT_CAPITALIZE = 42931;
    static constexpr UINT ID_CHANGE_CASE = 42932;
    // A border around the selected characters.
    static constexpr UINT ID_CHAR_BOXED = 43086;
    // Track changes: on or off (kept in the text), the next and previous
    // change, accept and reject the change at the caret (or the
    // selection's) and all of them.
    static constexpr UINT ID_TC_ENABLE = 41752;
    static constexpr UINT ID_TC_FIND_NEXT = 41753;
    static constexpr UINT ID_TC_FIND_PREV = 41754;
    static constexpr UINT ID_TC_ACCEPT = 41755;
    static constexpr UINT ID_TC_ACCEPT_ALL = 41756;
    static constexpr UINT ID_TC_REJECT = 41757;
    static constexpr UINT ID_TC_REJECT_ALL = 41758;
    static bool IsCaseCommand(UINT id)
    {
        return id == ID_UPPER_CASE || id == ID_LOWER_CASE || (id >= ID_SENTENCE_CASE && id <= ID_CHANGE_CASE);
    }
    static bool IsTrackChangesCommand(UINT id) { return id >= ID_TC_ENABLE && id <= ID_TC_REJECT_ALL; }
    // How a window's letter-case commands act: on the letters themselves
    // (all five), or, for upper and lower case only, by switching the
    // all-capitals character style on and off, the letters staying as typed.
    enum class CaseMode { kLetters, kCapsStyle };
    // Runs a letter-case command; false for another id, or when the mode
    // gives the command nothing to do, or the text is read-only.
    bool RunCaseCommand(UINT id, CaseMode mode);
    // Runs a track-changes command when the editor offers it. When there
    // was no change to go to or act on, the user is told so and nothing
    // changes. False when nothing was done.
    bool RunTrackChangesCommand(UINT id);
    // Enabled and checked from the editor; untouched without its window.
    void UpdateTrackChangesCommand(UINT id, CCmdUI* cmdUI) const;
    // The boxed toggle on the selection and its state, from the editor; the
    // window applies its own focus rule first.
    void ToggleCharBoxed();
    void UpdateCharBoxed(CCmdUI* cmdUI) const;

    // --- Fonts, sums and find (QBTerFonts.cpp) -------------------------------------
    // Changes the selection's point size by points (negative shrinks) from
    // the size of the caret's font; a font of unknown size is left alone.
    void IncreaseFontSize(int points);
    // The font boxes' notifications (an NMCHARFORMAT, CharFormat.h): the
    // caret's face and size into the record; the record's face and size
    // (by its mask) onto the selection. The result is 1.
    void OnGetCharFormat(NMHDR* header, LRESULT* result);
    void OnSetCharFormat(NMHDR* header, LRESULT* result);
    // The selection in the font: face, size, the old style bits off and the
    // font's own on. The block form selects the block first.
    void SetFont(const LOGFONT& font, UINT oldStyle);
    void SetFont(long line1, int column1, long line2, int column2, const LOGFONT& font, UINT oldStyle);
    // Every character in oldFont (face without regard to case, size and
    // style bits; pictures and objects never) takes newFont; the caret and
    // the absence of a selection stay.
    void ChangeFont(const LOGFONT& oldFont, const LOGFONT& newFont);
    // The whole RTF in the font, through this thread's off-screen editor;
    // E_FAIL (the buffer unchanged) without one, for RTF that does not load
    // or holds no text.
    static HRESULT ApplyFontToRTF(CRowBytes& rtf, const LOGFONT& font);
    // The total of the selection's numbers, or of the column of numbers above
    // the caret, once the user agreed: the total and a space; empty when the
    // user declined.
    std::string CalculateStampSum();
    // The number written around (line, column): digits and "$-+." on both
    // sides; false when there is none.
    bool GetDoubleAtPos(const long& line, const int& column, double& value);
    // Finds the request's term from the caret, the selection or an end of the
    // text, and selects, replaces or replaces all by the request's mode;
    // the outcome goes into the request. A paragraph end counts as one CR.
    bool Find(CSearchFind& request, bool fromCaret);
    // The list override a paragraph names for list style i (0 outline,
    // 1 legal, 2 bullets); the three lists go into the text's list table at
    // the first call (a saved text's lists of their names are redefined);
    // -1 for another index.
    int GetNumberedListId(int i);
    // Whether the list an override names has more than one level.
    bool IsNestedList(int listId) const;
    // The list and level of the caret's paragraph; false outside lists.
    bool GetParagraphList(int& listId, int& level) const;
    // The selection's paragraphs (or the caret's) into a list at level 0, or
    // out of lists with 0; one step of undo.
    bool ApplyList(int listId);
    // The caret's paragraph one or more levels down (or up) its list, within
    // levels 0 to 8.
    bool ChangeListLevel(int delta);

    // --- Quick text, keys, spelling and links (QBTerSpell.cpp) -----------------------
    // The quick-text manager, made on first use; null (after telling the user)
    // when it cannot be made.
    CSnipperMgr* GetSnippetsMgrPtr();
    // Whether the manager's pop-up is shown.
    bool SnippetsDlgActive();
    // Closes the pop-up with its selected phrase (Closed brings it).
    void ApplySnippets();
    // The manager's Closed event: inserts the phrase's rest.
    BOOL SNDialogClosed(const char* phrase);
    // Inserts what follows the typed prefix of the phrase at the prefix's end.
    void FinishSnippets(const char* phrase);
    // Completes the typed prefix: one phrase goes in at once, several open the
    // pop-up under the caret.
    void FinishSnippets();
    // Opens the pop-up for a typed character; narrows an open one to the text
    // typed since the prefix's start.
    void ShowSnippets(const std::string& typed);
    void UpdateSnippets();
    // The keyboard paths: TRUE when the message was consumed.
    BOOL PreTranslateMessage(MSG* message) override;
    void OnChar(UINT character, UINT repeat, UINT flags) override;
    void OnKillFocus(CWnd* newFocus) override;
    void OnSetFocus(CWnd* oldFocus) override;
    // The view's marks under the words the speller does not know.
    void ShowMisspelledMarks(bool show);
    bool AreMisspelledMarksShown() const;
    // The selection's text, else the word's characters before the caret.
    std::string GetCurrentTextStart() const;
    // The caret's place in the editor window (pixels) and its line's height;
    // the view tells them, else a layout of the window's width does.
    bool GetCaretPoint(POINT& point, int& lineHeight) const;
    void SetCaretLocator(std::function<bool(long, POINT&, int&)> locator) { m_caretLocator = std::move(locator); }
    // The speller of auto-correction and of the spell check: the frame's.
    CSpeller* GetSpeller() const;
    // The interactive check of the whole text from its start: each word the
    // speller does not know is selected and offered in the speller's
    // correction dialog; a cancel stops. The number of words changed; the
    // user is told when the check is done.
    int SpellCheck();
    int OnSpellcheck() { return SpellCheck(); }
    // The link at the caret: a hyperlink field's address and shown text, or
    // an address in plain text (selected then) as both.
    bool GetCurrentHyperlink(std::string& address, std::string& text);
    // The editor's link click: lParam points to a record whose address text
    // begins four bytes in. Returns 0.
    LRESULT OnHyperlinkClick(WPARAM wParam, LPARAM lParam);
    // Opens a link through QBUtils::LaunchBrowserEx when it is a web or mail
    // address (http, https, mailto, or one without a scheme that reads as a
    // web or mail address); false (nothing opened) for anything else.
    static bool LaunchBrowserEx(const std::string& address, bool newWindow);

protected:
    // Checks the word before the caret and offers its correction.
    void AutoCorrectMisspelled();

private:
    class CSnippetsSink;
    void ReleaseSnippets();
    // Inserts text at the caret in the caret's font.
    bool InsertAtCaret(const std::string& text);

    // Deletes where the types are complete (QBTerSpell.cpp).
    struct CSnippetsDeleter {
        void operator()(CSnipperMgr* manager) const;
        void operator()(CSnippetsSink* sink) const;
    };
    std::unique_ptr<CSnipperMgr, CSnippetsDeleter> m_pSnippets;
    std::unique_ptr<CSnippetsSink, CSnippetsDeleter> m_pSnippetsSink;
    DWORD m_dwSnippetsCookie = 0;
    std::function<bool(long, POINT&, int&)> m_caretLocator;
    bool m_bSnippetsFailed = false;   // the user was told; not tried again until Initialize

public:
    // Editor notifications.
    LRESULT OnEditorModified(WPARAM wParam, LPARAM lParam);
    // Through the container: a new block with the object's full file name
    // as UTF-16 text, or 0 when the object has no file that exists.
    LRESULT OnGetAttachmentFullFilename(WPARAM id, LPARAM lParam);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    // The character at a position (an object is 0x18; 0 past the end).
    char32_t CharAt(long pos) const;
    long NextWordStart(long pos) const;
    long WordStartAt(long pos) const;
    bool UpperCaseWordStarts(bool onlySentenceStarts);
    bool InsertPastedRtf(const std::string& rtf);
    void CreateNumberedLists();
    // The labels of the paragraphs in the three lists, as the view shows them.
    void UpdateListLabels();
    // The font pasted text takes; false when there is none to take.
    bool GetPasteFont(LOGFONT& font);

    CQBTerCallbacks* m_pCallbacks = nullptr;
    InputFormat m_eInputFormat = FreeText;
    long m_nSnippetsStart = -1;
    long m_nSavedCaretPos = -1;
    bool m_bActivateByMouse = false;
    CQBX* m_pQBX = nullptr;
    bool m_bWarnMisspelled = false;
    IAttachmentContainer* m_pAttachmentContainer = nullptr;
    CQBXFrame* m_pFrame = nullptr;
    LOGFONT m_DefaultFont{};
    bool m_bHaveDefaultFont = false;
    // The objects the user put in (their file paths may be read).
    std::set<int> m_userObjects;
    // The override numbers of the three list styles, once made.
    std::vector<std::int32_t> m_vNumberedListIds;
};

// Editor notification: the full file name of an embedded object.
constexpr UINT TER_GET_ATTACHMENT_FILENAME = 0xABB;
// The program's commands the wrapper handles itself.
constexpr UINT ID_QBX_JOIN_PARAGRAPHS = 40286;
constexpr UINT ID_QBX_DELETE_WORD = 42957;

// The style bits (ter::TS_*) of the first selected character of an editor
// window; 0 without a selection.
UINT GetSelectionCharStyle(HWND ter);
// Sets the style over the selection when its first character lacks it,
// else takes it off.
void ToggleSelectionCharStyle(HWND ter, UINT style);
