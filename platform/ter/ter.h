// ter: the rich-text editor library. An editor is a window (a message
// target of the calling thread) that holds one text; every call takes that
// window first and must come from the thread that created it (other threads
// get the failure value). Positions are absolute character positions from 0
// or a line and a column from 0 (terdocument.h says what they count); in
// the calls that take both, a column of -1 makes the line value an absolute
// position. Texts are UTF-8 and wide texts UTF-16. Buffers handed out are
// global memory blocks the caller frees.
//
// The editor tells its parent window of a change with TER_MODIFIED (sent,
// wParam the editor window) and of some of its actions with TER_ACTION, and
// answers WM_COMMAND with the command ids
// below. It takes its keys itself: WM_KEYDOWN moves the caret, deletes and
// runs the keys' commands, WM_CHAR types (terkeys.h says which). The model, RTF and HTML, the editing engine and the layout behind
// it are terdocument.h, terrtf.h, terhtml.h, tereditor.h and terlayout.h.
#pragma once

#include "platform/storage/storage.h"
#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"

#include <cstddef>
#include <functional>
#include <string>

namespace ter {
class CEditor;
class CLayout;
class ITextMeasurer;
}

struct HDC__;
using HDC = HDC__*;
struct HMENU__;
using HMENU = HMENU__*;

// Notifications to the parent window.
constexpr UINT TER_MODIFIED = 0xAA5;
// A view's click on a hyperlink: wParam the editor window, lParam a record
// whose zero-terminated address text begins four bytes in.
constexpr UINT TER_HYPERLINK_CLICKED = 0xAA6;
// An action of the editor's own is done: wParam its code, lParam the
// editor window.
constexpr UINT TER_ACTION = 0xAAB;
// RTF from the clipboard came into the text: its objects name their files
// as the copy named them, which the owner may shorten again.
constexpr WPARAM TER_ACTION_RTF_PASTED = 5;

// Commands (WM_COMMAND, low word of wParam) the editor carries out.
constexpr UINT ID_TER_DELETE = 606;
constexpr UINT ID_TER_DELETE_LINE = 617;
constexpr UINT ID_TER_SELECT_ALL = 625;
constexpr UINT ID_TER_PAGE_BREAK = 670;    // a new page from the caret on
constexpr UINT ID_TER_PARA_CENTER = 657;   // the selection's paragraphs centred
constexpr UINT ID_TER_PARA_RIGHT = 658;
constexpr UINT ID_TER_PARA_LEFT = 772;
constexpr UINT ID_TER_CUT = 628;
constexpr UINT ID_TER_COPY = 629;
constexpr UINT ID_TER_PASTE = 630;
// The clipboard's text without its formatting (RTF read down to its text).
constexpr UINT ID_TER_PASTE_TEXT = 787;
constexpr UINT ID_TER_UNDO = 638;
constexpr UINT ID_TER_REDO = 747;
// Hidden text shown or not (checked while shown; shown at first).
constexpr UINT ID_TER_SHOW_HIDDEN = 686;
// Checked while the character at the caret (or the selection's first) is
// hidden; it has no work of its own.
constexpr UINT ID_TER_HIDDEN_AT_CARET = 687;
// The text fitted to the window or shown page by page: checked while it is
// fitted (page view off, as at first).
constexpr UINT ID_TER_FITTED_VIEW = 739;
// Lays the pages out again after the view changed; always enabled.
constexpr UINT ID_TER_REPAGINATE = 821;
// The ruler over the text shown or not (checked while shown; hidden at
// first). The editor keeps the state; a view draws the ruler.
constexpr UINT ID_TER_RULER = 680;
// The pages' header and footer shown in page view (checked while on), and
// typing into them (checked while it lasts; starting it shows them).
constexpr UINT ID_TER_HDR_FTR = 676;
constexpr UINT ID_TER_EDIT_HDR_FTR = 677;
// A border around the selected characters on or off (checked while the
// selection's first character has one); only over a selection.
constexpr UINT ID_TER_CHAR_BOXED = 725;
// Tracked changes (CEditor): tracking on or off (checked while on); the
// next or previous change selected; the change at the caret or the
// selection's changes accepted or rejected, or all of them. Each gives 0
// when there was no change to act on.
constexpr UINT ID_TER_TRACK_CHANGES = 796;
constexpr UINT ID_TER_NEXT_CHANGE = 804;
constexpr UINT ID_TER_PREV_CHANGE = 805;
constexpr UINT ID_TER_ACCEPT_CHANGE = 806;
constexpr UINT ID_TER_ACCEPT_ALL = 807;
constexpr UINT ID_TER_REJECT_CHANGE = 819;
constexpr UINT ID_TER_REJECT_ALL = 820;
// The border marks on or off: in page view a view marks the corners of each
// page's text area (checked while on; off at first).
constexpr UINT ID_TER_BORDER_MARGINS = 800;
// The editor's own context menu (TerCreatePopupMenu) takes its commands from
// 1500 to 1511: undo and redo; accept or reject the change at the caret or
// the selection's changes (as ID_TER_ACCEPT_CHANGE and ID_TER_REJECT_CHANGE,
// but only where the caret or the selection touches one); select the
// caret's paragraph; select the caret's table row. The ids after them are
// kept for the menu and do nothing yet.
constexpr UINT ID_TER_POPUP_FIRST = 1500;
constexpr UINT ID_TER_POPUP_UNDO = 1500;
constexpr UINT ID_TER_POPUP_REDO = 1501;
constexpr UINT ID_TER_POPUP_ACCEPT = 1502;
constexpr UINT ID_TER_POPUP_REJECT = 1503;
constexpr UINT ID_TER_POPUP_SELECT_PARAGRAPH = 1504;
constexpr UINT ID_TER_POPUP_SELECT_ROW = 1505;
constexpr UINT ID_TER_POPUP_LAST = 1511;

// A colour that follows the viewer's own (text, background).
constexpr COLORREF TER_COLOR_AUTO = 0xFFFFFFFF;

// Flags of the first flag word (TerSetFlags).
constexpr DWORD TFLAG_NO_OLE = 0x10000000;   // objects may not be put in
// Of the third flag word: a view marks the words the speller does not know.
constexpr DWORD TER_FLAG3_MARK_MISSPELLED = 0x100;

// Output formats of TerGetBuffer.
constexpr int TER_FORMAT_TEXT = 1;
constexpr int TER_FORMAT_RTF = 3;

// Picture formats as TerGetPictType gives them.
constexpr int TER_PICT_NONE = 0;
constexpr int TER_PICT_METAFILE = 1;
constexpr int TER_PICT_EMF = 2;
constexpr int TER_PICT_BMP = 4;
constexpr int TER_PICT_JPEG = 5;
constexpr int TER_PICT_GIF = 7;
constexpr int TER_PICT_PNG = 10;

// Codes of TerGetFontParam for an object's font id.
constexpr int TER_OBJ_WIDTH = 3;            // its own width, twips
constexpr int TER_OBJ_HEIGHT = 4;
constexpr int TER_OBJ_ATTACHMENT_ID = 6;
constexpr int TER_OBJ_IS_PICTURE = 11;      // non-zero for a picture or object
constexpr int TER_OBJ_IS_ICON = 12;         // non-zero when shown as a file's icon
constexpr int TER_OBJ_SHOWN_WIDTH = 25;     // shown width, twips
constexpr int TER_OBJ_SHOWN_HEIGHT = 26;

// Codes of TerGetInfo.
constexpr int TER_INFO_LINE_COUNT = 1;
constexpr int TER_INFO_CARET_LINE = 16;
constexpr int TER_INFO_CARET_COLUMN = 17;
// Code of TerGetLineInfo: 1 when the line ends a paragraph.
constexpr int TER_LINE_ENDS_PARAGRAPH = 12;

// ---- windows ----

// A new editor window owned by the calling thread, with an empty text; its
// parent receives the notifications (it may be null). The place, size, id
// and style are kept for a view. Null when it cannot be made.
HWND CreateTerWindow(int x, int y, int width, int height, int id, HWND parent, DWORD style);
// Ends the editor and its window; FALSE when it is not an editor.
BOOL CloseTer(HWND window, BOOL bSave);
// True for an editor window.
BOOL IsTerWindow(HWND window);
// The window that receives the editor's notifications (may be null).
HWND TerGetParentWindow(HWND window);
// Sets (bSet) or clears the mask's bits of a flag word (1 to 5) and gives
// the word as it is then.
DWORD TerSetFlags(HWND window, BOOL bSet, DWORD mask);
DWORD TerSetFlagWord(HWND window, int word, BOOL bSet, DWORD mask);
// Screen updates off and on; gives the previous state.
BOOL TerSetRepaint(HWND window, BOOL bRepaint);
BOOL TerIsReadOnly(HWND window);
BOOL TerSetReadOnly(HWND window, BOOL bReadOnly);
BOOL TerIsModified(HWND window);
BOOL TerSetModified(HWND window, BOOL bModified);
// The engine behind the window, for a view and for tests; null when the
// window is not an editor of the calling thread.
ter::CEditor* TerGetEditor(HWND window);

// ---- contents ----

// Replaces the text by the block's first size bytes: RTF, HTML (by its
// first tag) or plain text. Non-zero on success (a null block or a size
// above the block's fails and changes nothing).
BOOL TerSetBuffer(HWND window, HGLOBAL block, long size);
// The whole text in the output format (RTF unless set) in a new block with
// a zero byte after the size bytes; null on failure.
HGLOBAL TerGetBuffer(HWND window, long* size);
// Sets the output format; gives the old one.
int TerSetOutputFormat(HWND window, int format);
// The selected block as RTF, as TerGetBuffer.
HGLOBAL TerGetSelectionBuffer(HWND window, long* size);
// Puts RTF (or plain text) in: line -1 at the caret, -2 at the end of the
// text, else at the line and column. Non-zero on success.
BOOL TerInsertRtf(HWND window, const BYTE* bytes, long size, long line, long column, BOOL bRepaint);
// Empties the text (an undoable edit).
BOOL TerDeleteContents(HWND window);

// ---- character formats ----

// Sets or clears style bits of the selected characters; with no selection,
// of what is typed next at the caret.
BOOL TerSetCharStyle(HWND window, DWORD bits, BOOL bOn, BOOL bRepaint);
BOOL TerSetFontFace(HWND window, const char* face, BOOL bRepaint);
BOOL TerSetPointSize(HWND window, int points, BOOL bRepaint);
// The look of text that has no font of its own: face, points, style bits
// and colour.
BOOL TerSetDefaultFont(HWND window, const char* face, int points, UINT style, COLORREF color, BOOL bRepaint);
// The style bits of a font (weight 600 and more is bold).
DWORD LogFont2TerStyle(const LOGFONT* font);
// The font id of the character at a line and column (an object's font id is
// its object id); -1 for a bad window.
int TerGetFontId(HWND window, long line, long column);
// The font id new text at the caret takes.
int TerGetCaretFontId(HWND window);
// Face (into a buffer of bufferSize bytes, cut on a character), points and
// style bits of a font id; FALSE for an unknown id.
BOOL TerGetFontInfo(HWND window, int fontId, char* face, int bufferSize, int* points, UINT* style);
// The size of a font id in twips (half points kept); 0 for an unknown id.
int TerGetFontTwips(HWND window, int fontId);

// Text colour and text background of the selected characters (a colour
// or TER_COLOR_AUTO), one step; FALSE without a selection.
BOOL TerSetTextColor(HWND window, COLORREF color, BOOL bRepaint);
BOOL TerSetTextBkColor(HWND window, COLORREF color, BOOL bRepaint);
// The colour the text area and the window around it are painted in
// (TER_COLOR_AUTO: the viewer's); both automatic at first.
BOOL TerSetBackgroundColor(HWND window, COLORREF textArea, COLORREF around, BOOL bRepaint);
COLORREF TerGetBackgroundColor(HWND window, BOOL bAround);
// How text stays readable where its colour meets a background with too
// little contrast: the rule gives the colour to draw (text, background)
// with. An owner sets the program's rule; without one a view draws the
// colours as they are. TerGetReadableColor applies it.
BOOL TerSetReadableColorRule(HWND window, std::function<COLORREF(COLORREF text, COLORREF background)> rule);
COLORREF TerGetReadableColor(HWND window, COLORREF text, COLORREF background);
// Whether hidden text is shown now (ID_TER_SHOW_HIDDEN); whether the text is
// shown page by page (ID_TER_FITTED_VIEW unchecked).
BOOL TerIsHiddenTextShown(HWND window);
BOOL TerIsPageView(HWND window);

BOOL TerIsRulerShown(HWND window);
// The views' vertical scroll bar shown or not (shown at first; the editor
// keeps the state, a view follows it).
BOOL TerShowVerticalScrollBar(HWND window, BOOL bShow);
BOOL TerIsVerticalScrollBarShown(HWND window);
// The text's page margins in twips (left, right, top, bottom); setting them
// marks the text modified and is not a step of undo.
BOOL TerGetMargins(HWND window, int* left, int* right, int* top, int* bottom);
BOOL TerSetMargins(HWND window, int left, int right, int top, int bottom, BOOL bRepaint);
// Whether the border marks are on (ID_TER_BORDER_MARGINS).
BOOL TerIsBorderMarginsOn(HWND window);
// Whether the pages' header and footer are shown (ID_TER_HDR_FTR); which one
// the keys type into (ID_TER_EDIT_HDR_FTR): 0 none, 1 the header, 2 the
// footer, of the section given back. While it lasts a character goes to it,
// Backspace takes its last one, Enter starts a line, Tab goes over to the
// other and Escape ends it; other keys do nothing to the text.
BOOL TerIsHeaderFooterOn(HWND window);
int TerGetEditedHeaderFooter(HWND window, std::size_t* section);

// ---- pages ----

// Pages are cut by the sections' paper and margins (a page break, a new
// section or a line that no longer fits starts the next), the text laid out
// at the first section's text width with the widths of a measurer: a view's
// once it set one (it must take it back before it goes), else the paper
// painter's where one is installed (ter/terpaper.h), else fixed widths.
BOOL TerSetTextMeasurer(HWND window, ter::ITextMeasurer* measurer);

// ---- a view ----

// What a view lends the window's keys: the layout it shows the text in (Up,
// Down, Home, End and the page keys move by its lines; without one by the
// pages' layout), the lines a page of it holds, the road of the keys'
// commands (Ctrl+V: ID_TER_PASTE; without one WM_COMMAND to the window) and
// what it does after a key (show the caret). The view takes them back (an
// empty set) before it goes.
struct STerViewHooks {
    std::function<const ter::CLayout*()> layout;
    std::function<int()> pageLines;
    std::function<bool(UINT command)> runCommand;
    std::function<void()> afterKey;
    // The position of the character under a point of the view (pixels of
    // the editor's window); -1 where no text is shown.
    std::function<long(int x, int y)> positionAt;
    // The screen point of a point of the view.
    std::function<POINT(POINT client)> toScreen;
};
BOOL TerSetViewHooks(HWND window, STerViewHooks hooks);
// The position of the character under a point of the editor's window, as
// its view tells it; -1 without a view or where no text is.
long TerPosFromPoint(HWND window, int x, int y);
// A point of the editor's window on the screen, as its view tells it;
// FALSE (the point unchanged) without a view.
BOOL TerClientToScreen(HWND window, POINT* point);
// The number of pages (at least 1; 0 for a bad window).
int TerGetPageCount(HWND window);
// The page the caret is on, from 0; -1 for a bad window.
int TerGetCurPage(HWND window);
// The first position of a page (from 0); FALSE past the last page.
BOOL TerGetPageStart(HWND window, int page, long* pos);
// Moves the caret to the start of a page; FALSE past the last page.
BOOL TerGotoPage(HWND window, int page, BOOL bRepaint);
// The caret to the start of the next page (the end of the text on the last
// page); to the start of its page, or of the page before when it stands at
// one already. FALSE for a bad window.
BOOL TerPageDown(HWND window, BOOL bRepaint);
BOOL TerPageUp(HWND window, BOOL bRepaint);
// A section's paper size and margins (left, top, right, bottom), twips.
BOOL TerGetSectionPage(HWND window, int section, int* paperWidth, int* paperHeight, RECT* margins);

// ---- printing ----

// One page of a text printed into a rectangle of a DC: in, where the page
// goes and where in the text it starts; out, where the next page starts and
// the y below what was printed. The page is cut as TerGetPageCount cuts
// pages (a line that does not fit below those already on it, a page break
// or a new section starts the next), laid out at the rectangle's width with
// the widths the page count takes: so a text printed into its own paper's
// margins, page by page from its start, takes the pages TerGetPageCount
// counts.
struct STerPrintPage {
    // The DC that measures: its LOGPIXELSX and LOGPIXELSY are the
    // rectangle's units (a printer's, or a preview's printer).
    HDC hAttribDC = nullptr;
    // The DC drawn on: the same, or a preview's screen DC that maps the
    // printer's units onto itself.
    HDC hDC = nullptr;
    // Where the page's text goes, in the attribute DC's pixels.
    RECT rect{};
    // The first position to print; one inside a line prints from the line's
    // start (a position past the text prints nothing and ends it).
    long nStart = 0;
    // The rectangle starts a page: its first line is printed even where it
    // does not fit (cut at the bottom); otherwise a first line that does not
    // fit leaves the page empty, for the next to take it.
    bool bFreshPage = true;

    // Where the next page starts, above nStart unless nothing was printed.
    long nStop = 0;
    // The text ended on this page.
    bool bEnded = false;
    // The y below the printed lines (the rectangle's top when none were).
    int nNextY = 0;
};
// The printer the editor's text is meant for: device, driver and port
// names, none until set. TerGetPrinter is FALSE without one.
BOOL TerSetPrinter(HWND window, const char* device, const char* driver, const char* port);
BOOL TerGetPrinter(HWND window, std::string& device, std::string& driver, std::string& port);

// Prints the page; FALSE (and nothing drawn) for a bad window, a
// rectangle that is not one, or a process without a paper painter (the
// editor's Qt face installs it, ter/terpaper.h).
BOOL TerPrintPage(HWND window, STerPrintPage& page);

// ---- paragraph spacing ----

// The space before and after the paragraphs of the selection (or the
// caret's), twips, and their line spacing as a percentage added to a single
// line (0 single, 50 one and a half lines, 100 double); -1 keeps a value.
// One step; FALSE for a value out of range (0..31680 twips, 0..400 %).
BOOL TerSetParaSpacing(HWND window, int before, int after, int lineExtra, BOOL bRepaint);
// The spacing of the paragraph a line is in, in the same units; a line
// spacing of another kind (exact or at least) gives the percentage nearest
// to it.
BOOL TerGetParaSpacing(HWND window, long line, int* before, int* after, int* lineExtra);

// ---- text ----

// Text at the caret (replacing the selection); line ends make paragraphs.
BOOL TerInsertText(HWND window, const char* text, BOOL bRepaint);
// As TerInsertText; a font id of -1 keeps the caret's font, another id
// gives the text that font's look; the paragraph id is kept for callers.
BOOL TerInsertTextEx(HWND window, const char* text, int fontId, int paraId, BOOL bRepaint);
BOOL TerInsertWideText(HWND window, const char16_t* text, int fontId, int paraId, BOOL bRepaint);
// Deletes the selection; FALSE when there is none.
BOOL TerDeleteSelection(HWND window, BOOL bRepaint);
// Copies a line's text into a buffer of bufferSize bytes (cut on a
// character, zero-terminated) and gives the number of characters copied;
// -1 for a bad line.
int TerGetLineText(HWND window, long line, char* buffer, int bufferSize);
// The length of a line (the column after its last character); 9999 for a
// bad line or window.
int TerGetLineLength(HWND window, long line, int code);
long TerGetInfo(HWND window, int code);
long TerGetLineInfo(HWND window, long line, int code);

// ---- positions ----

// Selects from the first to the second place (the second excluded).
BOOL TerSelectBlock(HWND window, long line1, long column1, long line2, long column2, BOOL bRepaint);
// Moves the caret: line -1 is the end of the text.
BOOL TerSetCursorPos(HWND window, long line, long column, BOOL bRepaint);
// The caret's line and column; with *column -1 on entry, its absolute
// position comes back in *line.
BOOL TerGetCursorPos(HWND window, long* line, long* column);
long TerRowColToAbs(HWND window, long line, long column);
BOOL TerAbsToRowCol(HWND window, long pos, long* line, long* column);
// The caret as an absolute position (-1 for a bad window) and setting it.
long TerGetCaretPos(HWND window);
BOOL TerSetCaretPos(HWND window, long pos);
// The selection as lines and columns; TRUE when there is one.
BOOL TerGetSelection(HWND window, long* line1, long* column1, long* line2, long* column2);
BOOL TerDeselect(HWND window, BOOL bRepaint);
// From the line and column given, finds the next character whose font has
// a bit of the mask; on a hit, TRUE with its line and column (and its
// absolute position when pos is not null).
BOOL TerFindNextStyle(HWND window, DWORD mask, long* line, long* column, long* pos);
// Flags (tereditor.h SRCH_*): SRCH_SEARCH finds text that holds no line
// end from start (SRCH_UP backward), giving the hit's position or -1;
// SRCH_REPLACE replaces start..end (end included) by the replacement,
// giving start or -1.
long TerSearchReplace(HWND window, const char* find, const char* replacement, UINT flags, long start, long end);

// ---- links ----

// The hyperlink field at a position (or ending at it): its shown text and
// its address; FALSE when there is none.
BOOL TerGetHyperlink(HWND window, long pos, std::string& text, std::string& address);
// A web or mail address written in plain text that covers the line and
// column (a scheme such as "http://" or "mailto:", "www." or name@domain,
// up to a blank, quote or bracket, without the punctuation that ends it):
// TRUE with its first column and its length in positions.
BOOL TerLocateUrl(HWND window, long line, long column, long* firstColumn, long* length);
// Puts a hyperlink with the shown text (the address when it is empty) in
// place of the selection or at the caret; FALSE for an empty address or a
// read-only editor.
BOOL TerInsertHyperlink(HWND window, const char* label, const char* address, BOOL bRepaint);
// A HYPERLINK field as an RTF document of its own: the address quoted with
// its quotes and backslashes escaped as the field's argument reader
// expects, the shown text (the address when empty) as its result.
std::string TerHyperlinkRtf(const std::string& label, const std::string& address);
// Puts a check box form field (FORMCHECKBOX with its name) in place of the
// selection or at the caret, shown by a ballot box (U+2610, U+2612 when
// checked); FALSE in a read-only editor.
BOOL TerInsertCheckBox(HWND window, const char* name, BOOL bChecked, BOOL bRepaint);
// Replaces the hyperlink at the caret by one with the new shown text and
// address; FALSE when there is none at the caret.
BOOL TerSetHyperlink(HWND window, const char* label, const char* address, BOOL bRepaint);

// ---- tables ----

// A table of empty cells at the caret (see CEditor::InsertTable): rows of
// columns cells. FALSE in a table, in a read-only editor or for sizes
// outside 1..CEditor's limits.
BOOL TerInsertTable(HWND window, int rows, int columns, BOOL bRepaint);
// The cell of its row that the caret stands in, from 0; -1 outside a table
// (or on a row's end).
int TerGetTableCell(HWND window);
// Selects the table row the caret stands in, its end included; FALSE
// outside a table.
BOOL TerSelectTableRow(HWND window, BOOL bRepaint);

// ---- highlight blocks ----

BOOL TerAddHighlightBlock(HWND window, long line, long firstColumn, long endColumn);
BOOL TerRemoveHighlightBlocks(HWND window);
// How many highlight blocks there are.
int TerGetHighlightBlockCount(HWND window);
// A highlight block as absolute positions (to excluded); FALSE for a bad index.
BOOL TerGetHighlightBlock(HWND window, int index, long* from, long* to);

// ---- objects ----

// Puts a file in at the caret: a PNG, JPEG or BMP file not asked for as an
// icon becomes a picture of its bytes, anything else an embedded object
// that stands for the file, shown by the picture in the block (PNG, JPEG,
// BMP, WMF or EMF bytes) when one is given. The file path is kept as the
// object's name. The object id (above 0), or 0 when the file cannot be
// read or objects are not allowed.
int TerInsertObjectFile(HWND window, const char* path, int reserved, BOOL bAsIcon, int width, int height,
                        HGLOBAL picture);
// Sets an object's shown size in twips.
BOOL TerSetObjectSize(HWND window, int objectId, int width, int height);
// The line and column where an object stands.
BOOL TerGetObjectPosition(HWND window, int objectId, long* line, long* column);
// A property of a font id (TER_OBJ_*); 0 for text and unknown ids.
long TerGetFontParam(HWND window, int fontId, int code);
// The name (file path) of the object a font id shows into a buffer of
// bufferSize bytes; the number of bytes copied, 0 when it has none.
int TerGetObjectName(HWND window, int fontId, int kind, char* buffer, int bufferSize);
BOOL TerGetObjectFileName(HWND window, int objectId, std::u16string& name);
BOOL TerSetObjectFileName(HWND window, int objectId, const char16_t* name);
// An OLE object's class (\objclass, "" when the text names none) and data
// (\objdata, as bytes); FALSE for a picture or an object without data.
BOOL TerGetObjectData(HWND window, int objectId, std::string& className, std::string& data);
int TerGetPictType(HWND window, int objectId);

// ---- commands ----

// 0 when the command can run now; 1 when it cannot; -1 for one the editor
// does not know.
int TerCommandState(HWND window, UINT command);
// The editor's own context menu for the caret's place (ID_TER_POPUP_*):
// undo and redo (greyed when there is nothing to undo or redo), the change
// at the caret accepted or rejected while the caret or the selection
// touches one, the paragraph and, in a table, the row selected. A new menu
// the caller destroys; null for a bad window.
HMENU TerCreatePopupMenu(HWND window);
// 1 when a command shows checked now (the alignments: every paragraph of
// the selection so aligned), 0 when not, -1 for one without a checked state.
int TerCommandChecked(HWND window, UINT command);

// What the editor reads and writes for cut, copy and paste: the program's
// clipboard (RTF under "Rich Text Format", and the plain text) unless
// another is installed.
class ITerClipboard {
public:
    virtual ~ITerClipboard() = default;
    // RTF and its plain text; false when the clipboard could not take them.
    virtual bool SetData(const std::string& rtf, const std::string& text) = 0;
    // RTF when the clipboard has it, else plain text; false when it has
    // neither.
    virtual bool GetData(std::string& data, bool& bIsRtf) = 0;
};
// Installs a clipboard (which must outlive its use); null gives back the
// program's. Any thread.
void TerSetClipboard(ITerClipboard* clipboard);
// The clipboard installed (the program's unless another was).
ITerClipboard& TerGetClipboard();
