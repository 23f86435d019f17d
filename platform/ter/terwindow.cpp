/*
 * Keeps a rich-text editor behind a window handle and offers it to callers as plain functions. A
 * window made here only receives messages: its state, with the CEditor that holds the text, lives
 * in a map keyed by handle, and Find hands it out on the thread that created the window. Commands
 * and keys come in through WindowProc and go to RunCommand or TakeKey; changes to the text go back
 * to the parent as messages sent by Notify. A view, if there is one, plugs in by a measurer and a
 * set of hooks. Pages and the print layout are built when first asked for and kept until what they
 * were built from changes.
 */
#include "platform/ter/ter.h"

#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/menu.h"
#include "platform/wintypes/codepage.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terheaderfooter.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/terkeys.h"
#include "platform/ter/terlayout.h"
#include "platform/ter/terpaper.h"
#include "platform/ter/terrtf.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

using ter::CEditor;

namespace ter::detail {
// The starting value of g_pClipboard, and what TerSetClipboard goes back to when it is given null.
ITerClipboard& SystemClipboard();
}

namespace {

// Picture files larger than this are not put into a text.
constexpr std::size_t kMaxPictureFile = 256u << 20;

// One highlighted stretch of a line, kept as the line and columns given. It is turned into text
// positions only when asked for, so it does not move along with edits made in between.
struct SHighlight {
    long nLine, nFirst, nEnd;
};

// All state of one window. g_windows owns it through a unique_ptr and the editor's change handler
// holds its plain address, so it has to stay at one place on the heap for as long as the window
// lives.
struct CTerWindow {
    HWND hWnd = nullptr;
    HWND hParent = nullptr;
    // The thread that created the window. Find refuses the window to any other, which is why the
    // fields here need no lock.
    DWORD nThread = 0;
    CEditor editor;
    // Callers number the words 1 to 5; word n is kept at index n - 1.
    std::array<DWORD, 5> aFlags{};
    // While false, Notify sends nothing, and what was held back is not sent later.
    bool bRepaint = true;
    int nOutputFormat = TER_FORMAT_RTF;
    bool bHaveDefault = false;
    ter::CCharFormat defaultFormat;
    // The face and colour are kept outside defaultFormat because a format holds indexes into the
    // font and colour tables of one document. ApplyDefaultFormat looks them up anew for each
    // document it is applied to.
    std::string sDefaultFace;
    COLORREF nDefaultColor = 0;   // 0: automatic
    std::vector<SHighlight> vHighlights;
    RECT rect;
    int nId = 0;
    DWORD nStyle = 0;
    bool bShowHidden = true;
    bool bPageView = false;
    bool bRuler = false;
    bool bVScroll = true;
    bool bBorderMargins = false;
    bool bHeaderFooter = false;
    int nEditHdrFtr = 0;           // 0 none, 1 the header, 2 the footer
    // Counts only while nEditHdrFtr is not 0; it keeps its last value afterwards.
    std::size_t nEditSection = 0;
    COLORREF nBackground = TER_COLOR_AUTO;
    COLORREF nAround = TER_COLOR_AUTO;
    // Pages, laid out at the first section's text width when asked for and
    // kept until the text, the measurer or the hidden text's state changes.
    ter::ITextMeasurer* pMeasurer = nullptr;   // a view's; null: fixed widths
    // The lines that vPages points into by index. The two are rebuilt together in PagesOf, so a
    // page must not be read against another layout.
    std::unique_ptr<ter::CLayout> pPageLayout;
    // This and the next two fields record what vPages was made from; PagesOf compares them with
    // the present state.
    ter::ITextMeasurer* pPagedWith = nullptr;
    std::uint64_t nPagedRevision = 0;
    bool bPagedHidden = true;
    // Set to false to force a new pagination when something other than the text changed, such as
    // the margins.
    bool bPagesValid = false;
    std::vector<ter::SPage> vPages;
    // Callbacks of the view showing this window. Each one may be empty and is tested before it is
    // called.
    STerViewHooks hooks;
    // What HandleKeyDown remembers from one key to the next, so it has to outlive a single key
    // message.
    ter::SKeyMemory keys;
    std::function<COLORREF(COLORREF, COLORREF)> readable;
    // The layout printing cuts its pages from, kept while the text, the
    // measurer and the width stay.
    std::unique_ptr<ter::CLayout> pPrintLayout;
    // This and the next two fields say what pPrintLayout was made from; TerPrintPage lays out
    // again when one of them differs.
    ter::ITextMeasurer* pPrintedWith = nullptr;
    std::uint64_t nPrintRevision = 0;
    int nPrintWidth = 0;
    // The printer the text is meant for; empty device: none.
    std::string sPrinterDevice, sPrinterDriver, sPrinterPort;
};

// Line spacing as a percentage added to a single line of 240 twips, kept
// as a multiple of the line (\slmult1).
constexpr int kSingleLine = 240;
constexpr int kMaxSpace = 31680;   // 22 inches
// As a percentage: 400 more than a single line is a line of 240 * 500 / 100 = 1200 twips.
constexpr int kMaxLineExtra = 400;

// The way back from the twips TerSetParaSpacing stores to its percentage. Adding half a line
// before dividing makes up for the twips cut off there: 1 percent is stored as 242, and (24200 +
// 120) / 240 - 100 gives 1 again, where 24200 / 240 - 100 would give 0. Lines lower than a single
// one give 0, not a negative number.
int LineExtraOf(const ter::CParaFormat& f)
{
    // 0 means no line height was set, which counts as a single line.
    if (f.nLine == 0)
        return 0;
    // A negative height is taken by its size alone.
    const int line = f.nLine < 0 ? -f.nLine : f.nLine;
    return std::max(0, (line * 100 + kSingleLine / 2) / kSingleLine - 100);
}

// Whether the character at the caret, or the selection's first, is hidden.
bool HiddenAtCaret(const CTerWindow& w)
{
    const ter::CDocument& doc = w.editor.GetDocument();
    std::size_t from, to;
    w.editor.GetSelection(from, to);
    // With no selection the character before the caret gives the look new
    // text takes.
    std::size_t pos = from == to && from > 0 ? from - 1 : from;
    // An empty text has no character to look at, and length - 1 below would wrap around.
    if (doc.GetLength() == 0)
        return false;
    pos = std::min(pos, doc.GetLength() - 1);
    const ter::SLocation at = doc.Locate(pos);
    const ter::CParagraph& para = doc.m_vParas[at.nPara];
    std::size_t offset = 0;
    for (const ter::CRun& run : para.vRuns) {
        // The run holding the offset is the first whose end lies beyond it. With runs of 3 and 4
        // characters, offset 3 fails 0 + 3 > 3 and is found in the second run.
        if (offset + run.nChars > at.nOffset)
            return (doc.GetFormat(run.nFormat).nStyle & ter::TS_HIDDEN) != 0;
        offset += run.nChars;
    }
    // No run holds the position when it is the end of a paragraph, for example with the caret at
    // the start of the paragraph after it; that counts as not hidden.
    return false;
}

// Shared by the windows that have neither a view's measurer nor a paper painter to ask.
ter::CFixedWidthMeasurer g_fixedMeasurer;
// Null until SetPaperPainter is called. The painter is not owned here.
ter::IPaperPainter* g_pPaperPainter = nullptr;

// A view's widths, else those of paper, else fixed ones.
ter::ITextMeasurer* MeasurerOf(const CTerWindow& w)
{
    // The address returned also serves as a cache key: PagesOf and TerPrintPage compare it with
    // the one they last used, so a change of measurer is noticed without being announced.
    if (w.pMeasurer)
        return w.pMeasurer;
    if (g_pPaperPainter)
        return &g_pPaperPainter->GetPaperMeasurer(w.bShowHidden);
    return &g_fixedMeasurer;
}

// Gives the pages of the text and brings pPageLayout up to date with them. Callers that need the
// layout call this first. The reference shows the new pages after the next rebuild, so it should
// not be held across a change of the text.
const std::vector<ter::SPage>& PagesOf(CTerWindow& w)
{
    ter::ITextMeasurer* measurer = MeasurerOf(w);
    // The kept pages serve only if the measurer, the text's revision and the hidden text's state
    // are all as they were. Showing or hiding text leaves the revision alone, so it needs its own
    // check.
    if (w.bPagesValid && w.pPagedWith == measurer && w.nPagedRevision == w.editor.GetRevision() &&
        w.bPagedHidden == w.bShowHidden)
        return w.vPages;
    const ter::CDocument& doc = w.editor.GetDocument();
    // A layout is tied to the measurer it was made with; with the same measurer the object is kept
    // and only laid out again.
    if (!w.pPageLayout || w.pPagedWith != measurer)
        w.pPageLayout = std::make_unique<ter::CLayout>(*measurer);
    w.pPageLayout->Layout(doc, ter::GetSectionGeometry(doc, 0).TextWidth());
    w.vPages = ter::Paginate(doc, *w.pPageLayout);
    // Noted after the layout is done, together with the flag, so the record describes the pages
    // now in vPages.
    w.pPagedWith = measurer;
    w.nPagedRevision = w.editor.GetRevision();
    w.bPagedHidden = w.bShowHidden;
    w.bPagesValid = true;
    return w.vPages;
}

// The layout line that shows a position (the end of a wrapped line is the
// start of the next one).
std::size_t LineOfPosition(const ter::CDocument& doc, const ter::CLayout& layout, std::size_t pos)
{
    const ter::SLocation at = doc.Locate(pos);
    // A position outside the paragraphs, or a layout with no lines, counts as the first line.
    if (at.nPara >= doc.m_vParas.size() || layout.GetLines().empty())
        return 0;
    std::size_t line = layout.GetFirstLine(at.nPara);
    const std::size_t end = line + layout.GetLineCount(at.nPara);
    // Moves on while the next line of the same paragraph starts at or before the offset. With
    // lines starting at 0, 40 and 80, offset 39 stays on the first line and offset 40 is on the
    // second.
    while (line + 1 < end && at.nOffset >= layout.GetLines()[line + 1].nStart)
        ++line;
    return line;
}

// The page (from 0) that shows a position.
int PageOfPosition(CTerWindow& w, std::size_t pos)
{
    // Has to come first: it makes or refreshes the pPageLayout that is used below.
    const std::vector<ter::SPage>& pages = PagesOf(w);
    const ter::CDocument& doc = w.editor.GetDocument();
    const ter::SLocation at = doc.Locate(pos);
    if (at.nPara >= doc.m_vParas.size() || w.pPageLayout->GetLines().empty())
        return 0;
    return static_cast<int>(ter::PageOfLine(pages, LineOfPosition(doc, *w.pPageLayout, pos)));
}

// Guards the map only. What a window holds is kept to its own thread instead.
std::mutex g_mutex;
std::unordered_map<HWND, std::unique_ptr<CTerWindow>> g_windows;
// Holds no null, since TerSetClipboard puts the system's clipboard in place of one; users of it
// can follow the pointer straight away.
std::atomic<ITerClipboard*> g_pClipboard{&ter::detail::SystemClipboard()};

// The editor of a window, for its own thread only.
CTerWindow* Find(HWND window)
{
    // Held for the lookup only. The pointer stays good after that because the window is used and
    // closed on this same thread.
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_windows.find(window);
    if (it == g_windows.end())
        return nullptr;
    // To the caller a window of another thread looks like one that does not exist: the functions
    // below then return their failure value.
    if (it->second->nThread != GetCurrentThreadId()) {
        _brassert_("editor called from a thread that does not own it", __FILE__, __LINE__);
        return nullptr;
    }
    return it->second.get();
}

// Brings a position into 0 to the text's length. The length itself is allowed, being the place
// after the last character. The wide parameter lets a caller add 1 to a long first.
std::size_t Clamp(long long pos, const ter::CDocument& doc)
{
    if (pos < 0)
        return 0;
    return std::min(static_cast<std::size_t>(pos), doc.GetLength());
}

// An absolute position of a line and column (a column of -1: the line is
// the position); lines past the last give the end of the text.
std::size_t ToAbs(const ter::CDocument& doc, long line, long column)
{
    // Any negative column means the line is already a position: (57, -1) is position 57, cut to
    // the text's length.
    if (column < 0)
        return Clamp(line, doc);
    if (line < 0)
        return 0;
    if (static_cast<std::size_t>(line) >= doc.GetLineCount())
        return doc.GetLength();
    // A column past the line's end gives the end of the line. For a line that starts at 20 and is
    // 5 long, column 9 gives 25.
    std::size_t length = doc.GetLineLength(static_cast<std::size_t>(line));
    return doc.GetLineStart(static_cast<std::size_t>(line)) + std::min<std::size_t>(static_cast<std::size_t>(column), length);
}

// Either pointer may be null when that half is not wanted.
void ToLineColumn(const ter::CDocument& doc, std::size_t pos, long* line, long* column)
{
    std::size_t l = 0, c = 0;
    doc.GetLineColumn(pos, l, c);
    if (line)
        *line = static_cast<long>(l);
    if (column)
        *column = static_cast<long>(c);
}

// Copies bytes into a new global memory block that the caller has to free. When no memory is to be
// had the result is null and the size is left as it was.
HGLOBAL ToBlock(const std::string& bytes, long* size)
{
    // GHND fills the block with zeros, so the one byte extra ends the text with a NUL. The size
    // reported does not count it.
    HGLOBAL block = GlobalAlloc(GHND, bytes.size() + 1);
    if (!block)
        return nullptr;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    if (size)
        *size = static_cast<long>(bytes.size());
    return block;
}

// On the parent's own thread the message is handled before this returns, so the parent may call
// back into this window from its handler. State has to be in order before this is called.
void TellParent(CTerWindow& w, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The parent may have been closed before the editor, or there may have been none.
    if (!w.hParent || !IsWindow(w.hParent))
        return;
    // A parent of another thread is told without waiting for it.
    if (GetWindowThreadProcessId(w.hParent, nullptr) == GetCurrentThreadId())
        SendMessage(w.hParent, message, wParam, lParam);
    else
        PostMessage(w.hParent, message, wParam, lParam);
}

// Runs as the editor's change handler, and is also called by hand where the document is changed
// directly instead of through an editor step.
void Notify(CTerWindow& w)
{
    if (w.bRepaint)
        TellParent(w, TER_MODIFIED, reinterpret_cast<WPARAM>(w.hWnd), 0);
}

// Changes the text of the header or footer being typed into, in the RTF
// group of its section so that saving keeps it; not a step of undo.
bool ChangeHeaderFooter(CTerWindow& w, const std::function<void(std::string&)>& change)
{
    ter::CEditor& e = w.editor;
    // The state may have changed since typing into the header began: the text may be read-only
    // now, or the section gone. Typing into it then ends here and the key is not taken.
    if (w.nEditHdrFtr == 0 || e.IsReadOnly() || w.nEditSection >= e.GetDocument().m_vSections.size()) {
        w.nEditHdrFtr = 0;
        return false;
    }
    const bool bFooter = w.nEditHdrFtr == 2;
    // A section without this header or footer starts from an empty text, so the first change
    // creates it.
    std::string text = ter::GetHeaderFooterText(e.GetDocument(), w.nEditSection, bFooter).value_or(std::string());
    change(text);
    // The whole group is written anew from the changed text and put back into the section's raw
    // RTF.
    std::string& raw = e.GetDocumentForUpdate().m_vSections[w.nEditSection].sRaw;
    raw = ter::WithHeaderFooterText(raw, bFooter, text);
    // The change goes past the editor's own steps, so the modified mark and the message to the
    // parent are given by hand.
    e.SetModified(true);
    Notify(w);
    return true;
}

// A key while the header or footer is typed into; false: not taken.
bool TakeHeaderFooterKey(CTerWindow& w, UINT message, WPARAM key, bool bCtrl)
{
    // Of the keys going down only Escape has a meaning here: it ends typing into the header. The
    // text itself comes as WM_CHAR.
    if (message == WM_KEYDOWN) {
        if (key != VK_ESCAPE)
            return false;
        w.nEditHdrFtr = 0;
        return true;
    }
    // With Ctrl held only character 8 goes on; other control combinations are not text.
    if (bCtrl && key != 8)
        return false;
    // Tab goes from the header to the footer or back. The number is switched before the empty
    // change below, so that it writes the one gone over to.
    if (key == 9) {
        // The other one is made when it is gone over to.
        w.nEditHdrFtr = w.nEditHdrFtr == 1 ? 2 : 1;
        return ChangeHeaderFooter(w, [](std::string&) {});
    }
    if (key == 8)
        return ChangeHeaderFooter(w, [](std::string& text) {
            // Backspace removes a whole UTF-8 character: first the bytes of the form 10xxxxxx,
            // then the one that leads them. For C3 A9 the loop takes A9 and the line after it
            // takes C3. An empty text stays empty.
            while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80)
                text.pop_back();
            if (!text.empty())
                text.pop_back();
        });
    // Enter is kept as a line feed in the text and left to WithHeaderFooterText to write as RTF.
    if (key == 13)
        return ChangeHeaderFooter(w, [](std::string& text) { text += '\n'; });
    // The control characters not dealt with above, and 127, would be put into the text as bytes,
    // so they are turned away.
    if (key < 32 || key == 127)
        return false;
    return ChangeHeaderFooter(w, [key](std::string& text) { AppendUtf8(text, static_cast<char32_t>(key)); });
}

// Anything but the centre and right commands gives left, so callers pass only the three alignment
// commands.
ter::EAlign AlignOf(UINT command)
{
    return command == ID_TER_PARA_CENTER ? ter::EAlign::Center
           : command == ID_TER_PARA_RIGHT ? ter::EAlign::Right
                                          : ter::EAlign::Left;
}

// The selected part is cut out as a document and written like a whole one. Copying and
// TerGetSelectionBuffer share it.
std::string SelectionRtf(CTerWindow& w)
{
    std::size_t from, to;
    w.editor.GetSelection(from, to);
    return ter::WriteRtf(w.editor.GetDocument().Slice(from, to));
}

// Whether a tracked change holds the caret, or touches the selection.
bool TouchesRevision(const CEditor& e)
{
    // A change covers nFrom up to but not including nTo. For a change of 5 to 8 a caret at 5 or 7
    // is inside and one at 8 is not; a selection of 3 to 5 or 8 to 10 only borders on it, while 3
    // to 6 touches it.
    std::size_t from, to;
    e.GetSelection(from, to);
    for (const ter::SRevision& revision : e.GetDocument().GetRevisions())
        if (from == to ? revision.nFrom <= from && from < revision.nTo : revision.nFrom < to && from < revision.nTo)
            return true;
    return false;
}

// Carries out a command and returns nonzero when something was done. Menus and WM_COMMAND arrive
// here alike, and TerCommandState decides beforehand whether the command may run.
LRESULT RunCommand(CTerWindow& w, UINT command)
{
    // A greyed or unknown command ends here. The cases below build on that: they do not ask again
    // whether there is a selection for copying or whether the text can be written to.
    if (TerCommandState(w.hWnd, command) != 0)
        return 0;
    CEditor& e = w.editor;
    const ter::CDocument& doc = e.GetDocument();
    switch (command) {
    case ID_TER_DELETE: return e.DeleteSelection();
    case ID_TER_DELETE_LINE: {
        std::size_t line = 0, column = 0;
        doc.GetLineColumn(e.GetCaret(), line, column);
        std::size_t start = doc.GetLineStart(line);
        // The 1 takes the break after the line along, so no empty line stays behind. A line
        // starting at 10 with 4 characters is deleted as 10 to 15; the last line has no break
        // after it, which the minimum takes care of.
        std::size_t end = start + doc.GetLineLength(line) + 1;
        return e.DeleteRange(start, std::min(end, doc.GetLength()));
    }
    case ID_TER_SELECT_ALL: e.Select(0, doc.GetLength()); return 1;
    case ID_TER_PARA_LEFT:
    case ID_TER_PARA_RIGHT:
    case ID_TER_PARA_CENTER: {
        const ter::EAlign align = AlignOf(command);
        std::size_t from, to;
        e.GetSelection(from, to);
        return e.ChangeParagraphs(from, to, [align](ter::CParaFormat& f) { f.eAlign = align; });
    }
    case ID_TER_PAGE_BREAK:
        // The selected text is kept; the break goes in at the caret instead of replacing it.
        if (e.HasSelection())
            e.ClearSelection();
        return e.InsertPageBreak(e.GetCaret());
    case ID_TER_COPY:
    case ID_TER_CUT: {
        std::size_t from, to;
        e.GetSelection(from, to);
        ITerClipboard* clipboard = g_pClipboard.load();
        // The clipboard has to take the text before a cut deletes it. If it refuses, the document
        // stays as it is.
        if (!clipboard->SetData(SelectionRtf(w), doc.GetPlainText(from, to)))
            return 0;
        return command == ID_TER_CUT ? e.DeleteSelection() : 1;
    }
    case ID_TER_PASTE:
    case ID_TER_PASTE_TEXT: {
        std::string data;
        bool bRtf = false;
        // Read before the selection is touched, so a failed paste deletes nothing.
        if (!g_pClipboard.load()->GetData(data, bRtf))
            return 0;
        // Pasting as plain text while the clipboard gives RTF: it is read into a document of its
        // own and only the characters are taken from it.
        if (bRtf && command == ID_TER_PASTE_TEXT) {
            ter::CDocument text;
            if (!ter::ReadRtf(data, text))
                return 0;
            data = text.GetPlainText();
            bRtf = false;
        }
        if (e.HasSelection())
            e.DeleteSelection();
        if (!bRtf)
            return e.TypeText(data);
        // RTF brings its own formats, while plain text goes in as if typed.
        const LRESULT pasted = e.InsertRtf(e.GetCaret(), data);
        // Only RTF that really went in is reported to the parent; pasted plain text causes no such
        // message.
        if (pasted)
            TellParent(w, TER_ACTION, TER_ACTION_RTF_PASTED, reinterpret_cast<LPARAM>(w.hWnd));
        return pasted;
    }
    case ID_TER_UNDO:
    case ID_TER_POPUP_UNDO: return e.Undo();
    case ID_TER_REDO:
    case ID_TER_POPUP_REDO: return e.Redo();
    case ID_TER_POPUP_SELECT_PARAGRAPH: {
        const std::size_t para = doc.Locate(e.GetCaret()).nPara;
        const std::size_t start = doc.GetParaStart(para);
        // Leaves out the paragraph's end, so deleting the selection empties the paragraph and does
        // not join it to the next.
        e.Select(start, start + doc.m_vParas[para].GetLength());
        return 1;
    }
    case ID_TER_POPUP_SELECT_ROW: return TerSelectTableRow(w.hWnd, TRUE);
    case ID_TER_SHOW_HIDDEN: w.bShowHidden = !w.bShowHidden; return 1;
    case ID_TER_FITTED_VIEW: w.bPageView = !w.bPageView; return 1;
    // Lays out nothing yet; the next call that needs the pages does.
    case ID_TER_REPAGINATE: w.bPagesValid = false; return 1;
    case ID_TER_RULER: w.bRuler = !w.bRuler; return 1;
    case ID_TER_BORDER_MARGINS: w.bBorderMargins = !w.bBorderMargins; return 1;
    case ID_TER_HDR_FTR:
        w.bHeaderFooter = !w.bHeaderFooter;
        // Typing must not go on into a header that is no longer shown.
        if (!w.bHeaderFooter)
            w.nEditHdrFtr = 0;
        return 1;
    case ID_TER_EDIT_HDR_FTR: {
        // The same command also ends typing into the header or footer.
        if (w.nEditHdrFtr != 0) {
            w.nEditHdrFtr = 0;
            return 1;
        }
        if (e.IsReadOnly())
            return 0;
        // What is typed into is shown; a header not there yet is made empty.
        w.bHeaderFooter = true;
        const int section = doc.m_vParas[doc.Locate(e.GetCaret()).nPara].nSection;
        // A paragraph without a section of its own counts as one of the first section.
        w.nEditSection = section > 0 ? static_cast<std::size_t>(section) : 0;
        w.nEditHdrFtr = 1;
        // Writing the text back unchanged is enough to create the group. When that is refused,
        // ChangeHeaderFooter has already left the header again.
        if (!ter::GetHeaderFooterText(doc, w.nEditSection, false))
            return ChangeHeaderFooter(w, [](std::string&) {}) ? 1 : 0;
        return 1;
    }
    case ID_TER_TRACK_CHANGES: e.SetTrackChanges(!e.IsTrackingChanges()); return 1;
    case ID_TER_NEXT_CHANGE:
    case ID_TER_PREV_CHANGE: return e.SelectNextRevision(command == ID_TER_NEXT_CHANGE);
    case ID_TER_ACCEPT_CHANGE:
    case ID_TER_REJECT_CHANGE:
    case ID_TER_ACCEPT_ALL:
    case ID_TER_REJECT_ALL:
    case ID_TER_POPUP_ACCEPT:
    case ID_TER_POPUP_REJECT: {
        // The six commands differ only in two answers: accept or reject, and the selection or the
        // whole text. The popup's pair works like the commands for one change.
        std::size_t from, to;
        e.GetSelection(from, to);
        return e.ResolveRevisions(from, to,
                                  command == ID_TER_ACCEPT_CHANGE || command == ID_TER_ACCEPT_ALL ||
                                      command == ID_TER_POPUP_ACCEPT,
                                  command == ID_TER_ACCEPT_ALL || command == ID_TER_REJECT_ALL);
    }
    case ID_TER_CHAR_BOXED: {
        std::size_t from, to;
        e.GetSelection(from, to);
        // The first selected character decides for all of them: if it is boxed the whole selection
        // loses its box, otherwise all of it gets one. A mixed selection thus becomes uniform.
        const bool on = !ter::HasCharBorder(doc.GetFormat(doc.GetFormatAt(from)));
        return e.ChangeCharacters(from, to, [on](ter::CCharFormat& f) { ter::SetCharBorder(f, on); });
    }
    default: return 0;
    }
}

// A key going down or a character typed, as the keys of terkeys.h take them.
LRESULT TakeKey(CTerWindow& w, UINT message, WPARAM wParam)
{
    // Gathers what the key handlers need into a context and passes the key on. Returns 1 when the
    // key was taken and 0 otherwise.
    ter::SKeyContext context;
    context.bShift = GetKeyState(VK_SHIFT) < 0;
    context.bCtrl = GetKeyState(VK_CONTROL) < 0;
    // Asked for only by keys that move over lines. The layout a view shows comes first, since its
    // line ends are what the user sees; without one the page layout is used.
    context.layout = [&w]() -> const ter::CLayout* {
        if (w.hooks.layout)
            if (const ter::CLayout* shown = w.hooks.layout())
                return shown;
        // Called for its effect: afterwards pPageLayout exists and fits the text.
        PagesOf(w);
        return w.pPageLayout.get();
    };
    // Without a view a page is taken to be one line high.
    context.nPageLines = w.hooks.pageLines ? w.hooks.pageLines() : 1;
    const HWND window = w.hWnd;
    // Commands go to the view's hook if there is one, else through this window's own WM_COMMAND
    // and so to RunCommand with its check of the command's state.
    context.runCommand = [window, &w](unsigned command) {
        if (w.hooks.runCommand)
            return w.hooks.runCommand(command);
        return SendMessage(window, WM_COMMAND, command, 0) != 0;
    };
    // A command may close the window: what is needed after it is taken first.
    const std::function<void()> after = w.hooks.afterKey;
    // While a header or footer is typed into, a key it does not take is dropped and not passed on
    // to the body, so no text lands in the wrong place.
    if (w.nEditHdrFtr != 0) {
        const bool bTaken = TakeHeaderFooterKey(w, message, wParam, context.bCtrl);
        if (bTaken && after && IsTerWindow(window))
            after();
        return bTaken ? 1 : 0;
    }
    const bool bDone = message == WM_CHAR ? ter::HandleChar(w.editor, context, static_cast<char32_t>(wParam))
                                          : ter::HandleKeyDown(w.editor, context, w.keys, static_cast<unsigned>(wParam));
    // The window is looked up again because the key may have closed it. From here on only the
    // copied handle and hook are used, not w.
    if (bDone && after && IsTerWindow(window))
        after();
    return bDone ? 1 : 0;
}

// Messages not named here, and messages for a handle no longer in the map, are answered with 0.
LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND) {
        CTerWindow* w = Find(window);
        // The command is in the low word of wParam; the high word is left out.
        return w ? RunCommand(*w, LOWORD(wParam)) : 0;
    }
    if (message == WM_KEYDOWN || message == WM_CHAR) {
        CTerWindow* w = Find(window);
        return w ? TakeKey(*w, message, wParam) : 0;
    }
    if (message == WM_DESTROY) {
        // Declared before the lock so that it is destroyed after it. The window's state, with its
        // hooks and editor, is then taken down with the mutex free; code run by that could
        // otherwise call Find and wait on a mutex this thread already holds.
        std::unique_ptr<CTerWindow> gone;
        std::lock_guard<std::mutex> lock(g_mutex);
        auto it = g_windows.find(window);
        if (it != g_windows.end()) {
            gone = std::move(it->second);
            g_windows.erase(it);
        }
    }
    return 0;
}

void ApplyDefaultFormat(CTerWindow& w)
{
    if (!w.bHaveDefault)
        return;
    // The names are looked up in, or added to, the tables of the document now loaded, so this has
    // to run again after the document is replaced.
    ter::CDocument& doc = w.editor.GetDocumentForUpdate();
    ter::CCharFormat look = w.defaultFormat;
    // -1 stands for no font of its own; TerGetFontInfo then shows the document's default font.
    look.nFont = w.sDefaultFace.empty() ? -1 : doc.FindOrAddFont(w.sDefaultFace);
    look.nColor = w.nDefaultColor ? doc.FindOrAddColor(w.nDefaultColor) : 0;
    doc.SetDefaultFormat(look);
}

// Whether the file can be opened to read.
bool CanRead(const std::string& path)
{
    // The file is only opened; it is closed again when the pointer goes out of scope.
    std::unique_ptr<fsutil::IFile> file;
    return fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) == 0;
}

std::string ToUtf8(const char16_t* text)
{
    // A null text counts as empty. Otherwise the text has to end in a zero, which is how its
    // length is found.
    if (!text)
        return {};
    std::u16string_view view(text);
    return Utf16ToUtf8(view);
}

// Copies UTF-8 text into a caller's buffer, cut on a character.
int CopyOut(const std::string& text, char* buffer, int bufferSize)
{
    // Returns the number of bytes copied, without the NUL that ends them. With no buffer, or no
    // room even for the NUL, nothing is written.
    if (!buffer || bufferSize <= 0)
        return 0;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
    // Steps back while the first byte left out is inside a character. For 61 C3 A9 and a buffer of
    // 3, n starts at 2, finds A9 there, and ends at 1, so only the 61 is copied and no half
    // character is left.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

}  // namespace

// Makes the state first, then the message window, and enters both into the map last. The calling
// thread becomes the owner and is the only one that can use the window afterwards. Returns null
// when the window cannot be made.
HWND CreateTerWindow(int x, int y, int width, int height, int id, HWND parent, DWORD style)
{
    auto w = std::make_unique<CTerWindow>();
    w->hParent = parent;
    w->nThread = GetCurrentThreadId();
    w->rect = RECT{x, y, x + width, y + height};
    w->nId = id;
    w->nStyle = style;
    // Messages sent while the window is being made find nothing in the map yet and are answered
    // with 0.
    HWND window = CreateMessageWindow(WindowProc);
    if (!window)
        return nullptr;
    w->hWnd = window;
    CTerWindow* raw = w.get();
    // The plain pointer stays good when w is moved into the map, since only the ownership moves.
    // The handler belongs to the editor inside the same object and goes away with it.
    w->editor.SetChangeHandler([raw] { Notify(*raw); });
    std::lock_guard<std::mutex> lock(g_mutex);
    g_windows[window] = std::move(w);
    return window;
}

BOOL CloseTer(HWND window, BOOL)
{
    // Keeps other windows, and windows of other threads, from being destroyed here. The state
    // itself is removed by WM_DESTROY in WindowProc.
    if (!Find(window))
        return FALSE;
    return DestroyWindow(window);
}

// Also false for an editor that belongs to another thread.
BOOL IsTerWindow(HWND window)
{
    return Find(window) != nullptr;
}

HWND TerGetParentWindow(HWND window)
{
    CTerWindow* w = Find(window);
    return w ? w->hParent : nullptr;
}

// The editor stays the window's own: the pointer is good only until the window is closed.
ter::CEditor* TerGetEditor(HWND window)
{
    CTerWindow* w = Find(window);
    return w ? &w->editor : nullptr;
}

// Sets or clears the bits of mask and returns the whole word as it is afterwards: clearing 1 in a
// word of 3 returns 2. The 0 for a bad window or word number looks the same as a word with no bits
// set.
DWORD TerSetFlagWord(HWND window, int word, BOOL bSet, DWORD mask)
{
    CTerWindow* w = Find(window);
    if (!w || word < 1 || word > 5)
        return 0;
    DWORD& flags = w->aFlags[static_cast<std::size_t>(word - 1)];
    flags = bSet ? (flags | mask) : (flags & ~mask);
    return flags;
}

DWORD TerSetFlags(HWND window, BOOL bSet, DWORD mask)
{
    // Word 1 is also where TerInsertObjectFile looks for TFLAG_NO_OLE.
    return TerSetFlagWord(window, 1, bSet, mask);
}

// Returns the former setting so that a caller can put it back. Turning it on again does not report
// the changes made meanwhile.
BOOL TerSetRepaint(HWND window, BOOL bRepaint)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    BOOL old = w->bRepaint;
    w->bRepaint = bRepaint != FALSE;
    return old;
}

BOOL TerIsReadOnly(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->editor.IsReadOnly();
}

BOOL TerSetReadOnly(HWND window, BOOL bReadOnly)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->editor.SetReadOnly(bReadOnly != FALSE);
    return TRUE;
}

BOOL TerIsModified(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->editor.IsModified();
}

BOOL TerSetModified(HWND window, BOOL bModified)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->editor.SetModified(bModified != FALSE);
    return TRUE;
}

// Replaces the whole text with the contents of a block, whose kind is found out from the bytes.
// The block is only read and stays the caller's to free.
BOOL TerSetBuffer(HWND window, HGLOBAL block, long size)
{
    CTerWindow* w = Find(window);
    // The size may be smaller than the block but not larger, or the read would run past its end.
    if (!w || !block || size < 0 || static_cast<std::size_t>(size) > GlobalSize(block))
        return FALSE;
    const char* bytes = static_cast<const char*>(GlobalLock(block));
    // A block that cannot be locked is read as an empty text.
    std::string_view input(bytes ? bytes : "", bytes ? static_cast<std::size_t>(size) : 0);
    ter::CDocument doc;
    bool bPlain = false;
    // RTF is tested first, then HTML; whatever is neither counts as plain text.
    if (ter::LooksLikeRtf(input)) {
        ter::ReadRtf(input, doc);
    } else if (ter::LooksLikeHtml(input)) {
        ter::ReadHtml(input, doc);
    } else {
        // Plain text: UTF-8 when it is, else the legacy code page.
        ter::ReadPlainText(StoredBytesToUtf8(input), doc);
        bPlain = true;
    }
    // Only now, because input looks straight into the block and the readers above needed it
    // locked.
    GlobalUnlock(block);
    w->editor.SetDocument(std::move(doc));
    // Keys go to the new text, not to the header the last one was typed into.
    w->nEditHdrFtr = 0;
    // Only plain text takes the default look, since RTF and HTML bring formats of their own.
    if (bPlain)
        ApplyDefaultFormat(*w);
    Notify(*w);
    return TRUE;
}

// Gives the text in the format set by TerSetOutputFormat, whatever it was loaded from: text read
// from HTML comes out as RTF unless plain text is asked for. The caller frees the block.
HGLOBAL TerGetBuffer(HWND window, long* size)
{
    CTerWindow* w = Find(window);
    if (!w)
        return nullptr;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (w->nOutputFormat == TER_FORMAT_TEXT)
        return ToBlock(doc.GetPlainText(), size);
    return ToBlock(ter::WriteRtf(doc), size);
}

// Returns the former format. An unknown format changes nothing and gives 0.
int TerSetOutputFormat(HWND window, int format)
{
    CTerWindow* w = Find(window);
    if (!w || (format != TER_FORMAT_TEXT && format != TER_FORMAT_RTF))
        return 0;
    int old = w->nOutputFormat;
    w->nOutputFormat = format;
    return old;
}

HGLOBAL TerGetSelectionBuffer(HWND window, long* size)
{
    CTerWindow* w = Find(window);
    if (!w)
        return nullptr;
    return ToBlock(SelectionRtf(*w), size);
}

// Line -1 stands for the caret and -2 for the end of the text. Both are tested before ToAbs, which
// would take a negative line for the start.
BOOL TerInsertRtf(HWND window, const BYTE* bytes, long size, long line, long column, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || !bytes || size <= 0)
        return FALSE;
    CEditor& e = w->editor;
    std::size_t pos = line == -1 ? e.GetCaret()
                      : line == -2 ? e.GetDocument().GetLength()
                                   : ToAbs(e.GetDocument(), line, column);
    return e.InsertRtf(pos, std::string_view(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size)));
}

BOOL TerDeleteContents(HWND window)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    CEditor& e = w->editor;
    std::size_t length = e.GetDocument().GetLength();
    // An empty text has nothing to delete, which still counts as success.
    if (length == 0)
        return TRUE;
    return e.DeleteRange(0, length);
}

namespace {

// The paragraphs of the table row that holds a paragraph: first..last, the
// row's end last; false outside a table.
bool RowAround(const ter::CDocument& doc, std::size_t para, std::size_t& first, std::size_t& last)
{
    // Used to find the caret's cell and to select its row. The paragraphs of a row follow one
    // another, and the last one ends with EParaEnd::Row.
    const auto& paras = doc.m_vParas;
    if (!doc.GetParaFormat(paras[para].nParaFormat).bInTable)
        return false;
    first = para;
    // Goes back until the paragraph before is outside the table or ends the row above. For ends of
    // Cell, Cell, Row, Cell, Row the paragraph at index 3 stays at 3, while index 2 goes back to
    // 0.
    while (first > 0 && doc.GetParaFormat(paras[first - 1].nParaFormat).bInTable &&
           paras[first - 1].eEnd != ter::EParaEnd::Row)
        --first;
    last = para;
    while (last + 1 < paras.size() && paras[last].eEnd != ter::EParaEnd::Row)
        ++last;
    // False as well if the text stops before the row's end has come.
    return paras[last].eEnd == ter::EParaEnd::Row;
}

}  // namespace

BOOL TerInsertTable(HWND window, int rows, int columns, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    CEditor& e = w->editor;
    // The selected text is kept; the table goes in at the caret.
    if (e.HasSelection())
        e.ClearSelection();
    return e.InsertTable(e.GetCaret(), rows, columns);
}

// The caret's cell in its row, counted from 0; -1 outside a table and on the row's end, which
// belongs to no cell.
int TerGetTableCell(HWND window)
{
    CTerWindow* w = Find(window);
    if (!w)
        return -1;
    const ter::CDocument& doc = w->editor.GetDocument();
    const std::size_t para = doc.Locate(w->editor.GetCaret()).nPara;
    std::size_t first = 0, last = 0;
    if (!RowAround(doc, para, first, last) || para == last)
        return -1;
    int cell = 0;
    // Counts the cells closed before the caret's paragraph. A cell can hold several paragraphs and
    // only the last closes it, so with two paragraphs in the first cell, a caret in the third
    // paragraph is in cell 1.
    for (std::size_t p = first; p < para; ++p)
        cell += doc.m_vParas[p].eEnd == ter::EParaEnd::Cell;
    return cell;
}

BOOL TerSelectTableRow(HWND window, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    std::size_t first = 0, last = 0;
    if (!RowAround(doc, doc.Locate(w->editor.GetCaret()).nPara, first, last))
        return FALSE;
    // The 1 takes in the end of the row itself, so the selection is the whole row. The minimum
    // below covers a row at the very end of the text.
    const std::size_t end = doc.GetParaStart(last) + doc.m_vParas[last].GetLength() + 1;
    w->editor.Select(doc.GetParaStart(first), std::min(end, doc.GetLength()));
    return TRUE;
}

BOOL TerSetCharStyle(HWND window, DWORD bits, BOOL bOn, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || w->editor.IsReadOnly())
        return FALSE;
    // With nothing selected the style is set for what is typed next, and no existing text changes.
    if (!w->editor.HasSelection()) {
        w->editor.SetTypingStyle(bits, bOn != FALSE);
        return TRUE;
    }
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    return w->editor.SetStyle(from, to, bits, bOn != FALSE);
}

// Needs a selection: unlike TerSetCharStyle, it does not set a look for text still to be typed.
BOOL TerSetFontFace(HWND window, const char* face, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || !face || !w->editor.HasSelection())
        return FALSE;
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    return w->editor.SetFontFace(from, to, face);
}

BOOL TerSetPointSize(HWND window, int points, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || !w->editor.HasSelection())
        return FALSE;
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    return w->editor.SetPointSize(from, to, points);
}

namespace {

// The text colour or the text background of the selected characters.
BOOL SetSelectionColor(HWND window, COLORREF color, bool bBack)
{
    CTerWindow* w = Find(window);
    if (!w || !w->editor.HasSelection())
        return FALSE;
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    // TER_COLOR_AUTO is not a colour to be looked up; it takes the branch below, which sets the
    // index 0 that stands for automatic.
    if (color != TER_COLOR_AUTO)
        return bBack ? w->editor.SetBackColor(from, to, color) : w->editor.SetColor(from, to, color);
    return w->editor.ChangeCharacters(from, to, [bBack](ter::CCharFormat& f) {
        if (!bBack) {
            f.nColor = 0;
            return;
        }
        // Both fields can give the characters a background, so both are cleared or one would still
        // show.
        f.nBackColor = 0;
        f.nHighlight = 0;
    });
}

}  // namespace

BOOL TerSetTextColor(HWND window, COLORREF color, BOOL)
{
    return SetSelectionColor(window, color, false);
}

BOOL TerSetTextBkColor(HWND window, COLORREF color, BOOL)
{
    return SetSelectionColor(window, color, true);
}

// Only keeps the two colours for whoever draws the window; the document does not change and the
// parent is not told.
BOOL TerSetBackgroundColor(HWND window, COLORREF textArea, COLORREF around, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->nBackground = textArea;
    w->nAround = around;
    return TRUE;
}

COLORREF TerGetBackgroundColor(HWND window, BOOL bAround)
{
    CTerWindow* w = Find(window);
    if (!w)
        return TER_COLOR_AUTO;
    return bAround ? w->nAround : w->nBackground;
}

// An empty function takes the rule away again; TerGetReadableColor then returns the text's colour
// as it is.
BOOL TerSetReadableColorRule(HWND window, std::function<COLORREF(COLORREF text, COLORREF background)> rule)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->readable = std::move(rule);
    return TRUE;
}

COLORREF TerGetReadableColor(HWND window, COLORREF text, COLORREF background)
{
    CTerWindow* w = Find(window);
    return w && w->readable ? w->readable(text, background) : text;
}

BOOL TerIsHiddenTextShown(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->bShowHidden ? TRUE : FALSE;
}

BOOL TerIsPageView(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->bPageView ? TRUE : FALSE;
}

BOOL TerIsRulerShown(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->bRuler ? TRUE : FALSE;
}

BOOL TerShowVerticalScrollBar(HWND window, BOOL bShow)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->bVScroll = bShow != FALSE;
    return TRUE;
}

BOOL TerIsVerticalScrollBarShown(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->bVScroll ? TRUE : FALSE;
}

// These are the margins of the document as a whole; TerGetSectionPage gives those of one section.
// Any of the pointers may be null.
BOOL TerGetMargins(HWND window, int* left, int* right, int* top, int* bottom)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const ter::CDocFormat& f = w->editor.GetDocument().m_format;
    if (left)
        *left = f.nMargL;
    if (right)
        *right = f.nMargR;
    if (top)
        *top = f.nMargT;
    if (bottom)
        *bottom = f.nMargB;
    return TRUE;
}

BOOL TerSetMargins(HWND window, int left, int right, int top, int bottom, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || w->editor.IsReadOnly() || left < 0 || right < 0 || top < 0 || bottom < 0)
        return FALSE;
    // The paragraphs stay as they are, so the steps of undo stay good.
    ter::CDocFormat& f = w->editor.GetDocumentForUpdate().m_format;
    f.nMargL = left;
    f.nMargR = right;
    f.nMargT = top;
    f.nMargB = bottom;
    // Margins change the text's width and so the page breaks, and they are not among the things
    // PagesOf compares, so the kept pages are dropped by hand.
    w->bPagesValid = false;
    w->editor.SetModified(true);
    Notify(*w);
    return TRUE;
}

BOOL TerIsBorderMarginsOn(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->bBorderMargins ? TRUE : FALSE;
}

BOOL TerIsHeaderFooterOn(HWND window)
{
    CTerWindow* w = Find(window);
    return w && w->bHeaderFooter ? TRUE : FALSE;
}

// Returns 0 for none, 1 for the header and 2 for the footer. The section is filled in even for 0,
// but then it is only the one last typed into.
int TerGetEditedHeaderFooter(HWND window, std::size_t* section)
{
    CTerWindow* w = Find(window);
    if (!w)
        return 0;
    if (section)
        *section = w->nEditSection;
    return w->nEditHdrFtr;
}

// The measurer is not owned and has to live until it is replaced or the window is closed. Null
// goes back to the paper's widths or the fixed ones.
BOOL TerSetTextMeasurer(HWND window, ter::ITextMeasurer* measurer)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    // Setting the same measurer again keeps the pages.
    if (w->pMeasurer != measurer) {
        w->pMeasurer = measurer;
        w->bPagesValid = false;
        // The layout refers to the measurer it was made with.
        w->pPageLayout.reset();
    }
    return TRUE;
}

// The hooks are replaced as a set; a set of empty ones takes the view away.
BOOL TerSetViewHooks(HWND window, STerViewHooks hooks)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->hooks = std::move(hooks);
    return TRUE;
}

// May lay out the whole text if it changed since the pages were last asked for.
int TerGetPageCount(HWND window)
{
    CTerWindow* w = Find(window);
    return w ? static_cast<int>(PagesOf(*w).size()) : 0;
}

// Pages are counted from 0, and -1 means there is no such window.
int TerGetCurPage(HWND window)
{
    CTerWindow* w = Find(window);
    return w ? PageOfPosition(*w, w->editor.GetCaret()) : -1;
}

// Gives the text position of the first character on a page counted from 0. A page that is not
// there gives FALSE and leaves pos alone.
BOOL TerGetPageStart(HWND window, int page, long* pos)
{
    CTerWindow* w = Find(window);
    if (!w || page < 0)
        return FALSE;
    const std::vector<ter::SPage>& pages = PagesOf(*w);
    if (static_cast<std::size_t>(page) >= pages.size())
        return FALSE;
    const ter::SPage& p = pages[static_cast<std::size_t>(page)];
    std::size_t start = 0;
    // With no such line in the layout, the page starts at position 0.
    if (p.nFirstLine < w->pPageLayout->GetLines().size()) {
        const ter::SLayoutLine& line = w->pPageLayout->GetLines()[p.nFirstLine];
        start = w->editor.GetDocument().GetParaStart(line.nPara) + line.nStart;
    }
    if (pos)
        *pos = static_cast<long>(start);
    return TRUE;
}

namespace {

std::size_t LineStart(const ter::CDocument& doc, const ter::SLayoutLine& line)
{
    return doc.GetParaStart(line.nPara) + line.nStart;
}

}  // namespace

// Prints one page, or as much as fits in the rectangle, starting at page.nStart. It reports where
// it stopped in nStop, how far down it got in nNextY and whether the text is finished in bEnded. A
// caller goes on by passing nStop as the next nStart. TRUE with nStop equal to nStart and bEnded
// false means a fresh page is needed.
BOOL TerPrintPage(HWND window, STerPrintPage& page)
{
    CTerWindow* w = Find(window);
    ter::IPaperPainter* painter = g_pPaperPainter;
    // The resolution comes from the attribute context, while the drawing goes to hDC.
    const int dpiX = GetDeviceCaps(page.hAttribDC, LOGPIXELSX), dpiY = GetDeviceCaps(page.hAttribDC, LOGPIXELSY);
    const long long widthPx = static_cast<long long>(page.rect.right) - page.rect.left;
    const long long heightPx = static_cast<long long>(page.rect.bottom) - page.rect.top;
    if (!w || !painter || !page.hDC || dpiX < 1 || dpiY < 1 || widthPx < 1 || heightPx < 1)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    // Twips of the rectangle, from the printer's pixels.
    const int width = static_cast<int>(std::min<long long>(widthPx * 1440 / dpiX, 1LL << 30));
    // A rectangle 6600 pixels high at 600 dpi is 6600 * 1440 / 600 = 15840 twips, or 11 inches.
    // The product is formed in 64 bits and capped so that it fits an int.
    const int height = static_cast<int>(std::min<long long>(heightPx * 1440 / dpiY, 1LL << 30));
    ter::ITextMeasurer* measurer = MeasurerOf(*w);
    // Printing asks page after page, so the layout is kept between the calls; as long as its
    // inputs are the same, each page starts on the line break where the one before stopped.
    if (!w->pPrintLayout || w->pPrintedWith != measurer || w->nPrintRevision != w->editor.GetRevision() ||
        w->nPrintWidth != width) {
        w->pPrintLayout = std::make_unique<ter::CLayout>(*measurer);
        w->pPrintLayout->Layout(doc, std::max(width, 1));
        w->pPrintedWith = measurer;
        w->nPrintRevision = w->editor.GetRevision();
        w->nPrintWidth = width;
    }
    const ter::CLayout& layout = *w->pPrintLayout;
    const std::vector<ter::SLayoutLine>& lines = layout.GetLines();
    const std::size_t length = doc.GetLength();
    // Set to nothing printed before any of the returns below, so a caller that gets FALSE from the
    // painter also sees nStop still at nStart.
    page.nNextY = page.rect.top;
    page.bEnded = false;
    page.nStop = page.nStart;
    if (page.nStart < 0 || static_cast<std::size_t>(page.nStart) >= length || lines.empty()) {
        // Nothing is left to print: past the end, or an empty text whose
        // one empty line takes no ink.
        page.nStart = std::max(page.nStart, 0L);
        page.nStop = static_cast<long>(std::min<std::size_t>(static_cast<std::size_t>(page.nStart), length));
        page.bEnded = true;
        return TRUE;
    }
    // A start inside a line goes back to the beginning of that line, since only whole lines are
    // printed.
    const std::size_t first = LineOfPosition(doc, layout, static_cast<std::size_t>(page.nStart));
    ter::SPage cut = ter::CutPage(doc, layout, first, height);
    // A first line higher than the space left is put off to a fresh page. On a fresh page it is
    // printed all the same, because putting it off again would never end.
    if (!page.bFreshPage && lines[first].nHeight > height)
        return TRUE;   // the next page takes it
    ter::SPaperPlace place;
    place.hDC = page.hDC;
    place.nLeft = page.rect.left;
    place.nTopY = page.rect.top;
    // nTop is where the cut begins in the layout, in twips; the painter is to bring that height to
    // nTopY in pixels.
    place.nTop = cut.nTop;
    // Pixels for each twip: at 600 dpi 600 / 1440, about 0.417.
    place.dScaleX = dpiX / 1440.0;
    place.dScaleY = dpiY / 1440.0;
    if (!painter->PaintLines(doc, layout, cut.nFirstLine, cut.nEndLine, place, w->bShowHidden))
        return FALSE;
    const ter::SLayoutLine& last = lines[cut.nEndLine - 1];
    // The twips from the top of the cut to the bottom of its last line.
    const long long below = static_cast<long long>(last.nTop) + last.nHeight - cut.nTop;
    // Rounded up so that what follows does not touch the last line: 100 twips at 600 dpi are 41.7
    // pixels, and (60000 + 1439) / 1440 gives 42. It never goes below the bottom of the rectangle.
    page.nNextY = static_cast<int>(
        std::min<long long>(page.rect.top + (below * dpiY + 1439) / 1440, page.rect.top + heightPx));
    if (cut.nEndLine >= lines.size()) {
        page.nStop = static_cast<long>(length);
        page.bEnded = true;
    } else {
        // The first line not printed is where the next call has to start.
        page.nStop = static_cast<long>(LineStart(doc, lines[cut.nEndLine]));
    }
    return TRUE;
}

// The names are only remembered here. Null counts as empty, and an empty device means that no
// printer is set.
BOOL TerSetPrinter(HWND window, const char* device, const char* driver, const char* port)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->sPrinterDevice = device ? device : "";
    w->sPrinterDriver = driver ? driver : "";
    w->sPrinterPort = port ? port : "";
    return TRUE;
}

BOOL TerGetPrinter(HWND window, std::string& device, std::string& driver, std::string& port)
{
    CTerWindow* w = Find(window);
    // Without a device the three strings are left as they were.
    if (!w || w->sPrinterDevice.empty())
        return FALSE;
    device = w->sPrinterDevice;
    driver = w->sPrinterDriver;
    port = w->sPrinterPort;
    return TRUE;
}

ter::IPaperPainter* ter::GetPaperPainter() { return g_pPaperPainter; }

// The painter has to stay alive while it is set; null takes it away. Windows without a view's
// measurer notice the change by the measurer's address and paginate again when next asked.
void ter::SetPaperPainter(IPaperPainter* painter) { g_pPaperPainter = painter; }

BOOL TerGotoPage(HWND window, int page, BOOL)
{
    long pos = 0;
    // Also fails for an unknown window, so the lookup below finds one.
    if (!TerGetPageStart(window, page, &pos))
        return FALSE;
    CTerWindow* w = Find(window);
    w->editor.SetCaret(static_cast<std::size_t>(pos));
    return TRUE;
}

// Goes to the start of the next page, or to the end of the text when the caret is already on the
// last page.
BOOL TerPageDown(HWND window, BOOL bRepaint)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const int next = PageOfPosition(*w, w->editor.GetCaret()) + 1;
    if (next < static_cast<int>(PagesOf(*w).size()))
        return TerGotoPage(window, next, bRepaint);
    w->editor.SetCaret(w->editor.GetDocument().GetLength());
    return TRUE;
}

BOOL TerPageUp(HWND window, BOOL bRepaint)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const std::size_t caret = w->editor.GetCaret();
    const int page = PageOfPosition(*w, caret);
    long start = 0;
    TerGetPageStart(window, page, &start);
    // Goes to the start of the caret's page first and to the page before only when the caret is
    // already there. With pages starting at 0, 500 and 1000, a caret at 700 goes to 500 and then
    // to 0. The first page has none before it.
    if (static_cast<std::size_t>(start) < caret || page == 0)
        return TerGotoPage(window, page, bRepaint);
    return TerGotoPage(window, page - 1, bRepaint);
}

BOOL TerGetSectionPage(HWND window, int section, int* paperWidth, int* paperHeight, RECT* margins)
{
    CTerWindow* w = Find(window);
    if (!w || section < 0 || static_cast<std::size_t>(section) >= w->editor.GetDocument().m_vSections.size())
        return FALSE;
    const ter::SPageGeometry g = ter::GetSectionGeometry(w->editor.GetDocument(), static_cast<std::size_t>(section));
    if (paperWidth)
        *paperWidth = g.nPaperW;
    if (paperHeight)
        *paperHeight = g.nPaperH;
    // The RECT carries four margin widths, not the corners of a rectangle.
    if (margins)
        *margins = RECT{g.nMargL, g.nMargT, g.nMargR, g.nMargB};
    return TRUE;
}

BOOL TerSetParaSpacing(HWND window, int before, int after, int lineExtra, BOOL)
{
    CTerWindow* w = Find(window);
    // -1 means leave as it is, so it is allowed beside the real values. One bad value refuses the
    // whole call before anything is changed.
    auto valid = [](int value, int most) { return value >= -1 && value <= most; };
    if (!w || !valid(before, kMaxSpace) || !valid(after, kMaxSpace) || !valid(lineExtra, kMaxLineExtra))
        return FALSE;
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    // Works on every paragraph the selection touches, or on the caret's when nothing is selected.
    return w->editor.ChangeParagraphs(from, to, [&](ter::CParaFormat& f) {
        if (before >= 0)
            f.nBefore = before;
        if (after >= 0)
            f.nAfter = after;
        // 0 goes back to no line height at all, not to a fixed 240 twips.
        if (lineExtra == 0) {
            f.nLine = 0;
            f.bLineMult = false;
        } else if (lineExtra > 0) {
            // 50 percent more gives 240 * 150 / 100 = 360 twips. bLineMult marks it as a multiple
            // of the single line, so it is not an absolute height.
            f.nLine = kSingleLine * (100 + lineExtra) / 100;
            f.bLineMult = true;
        }
    });
}

BOOL TerGetParaSpacing(HWND window, long line, int* before, int* after, int* lineExtra)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (line < 0 || static_cast<std::size_t>(line) >= doc.GetLineCount())
        return FALSE;
    const std::size_t pos = doc.GetLineStart(static_cast<std::size_t>(line));
    // The spacing belongs to the paragraph, so the lines of one paragraph all give the same
    // answer.
    const ter::CParaFormat& f = doc.GetParaFormat(doc.m_vParas[doc.Locate(pos).nPara].nParaFormat);
    if (before)
        *before = f.nBefore;
    if (after)
        *after = f.nAfter;
    if (lineExtra)
        *lineExtra = LineExtraOf(f);
    return TRUE;
}

// Sets the look for plain text. It applies to the document now loaded at once, and to later ones
// when TerSetBuffer loads plain text.
BOOL TerSetDefaultFont(HWND window, const char* face, int points, UINT style, COLORREF color, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->bHaveDefault = true;
    w->sDefaultFace = face ? face : "";
    w->defaultFormat = ter::CCharFormat();
    // A size outside 1 to 1638 points is passed over and the format keeps its own. Sizes are
    // stored in half points.
    if (points > 0 && points <= 1638)
        w->defaultFormat.nHalfPoints = points * 2;
    w->defaultFormat.nStyle = style & ~ter::TS_PICT;
    // The style bit alone does not say which underline it is, so the kind is set along with it.
    if (style & ter::TS_ULINE)
        w->defaultFormat.nUnderlineKind = 1;
    w->nDefaultColor = color;
    ApplyDefaultFormat(*w);
    return TRUE;
}

DWORD LogFont2TerStyle(const LOGFONT* font)
{
    if (!font)
        return 0;
    DWORD style = 0;
    // FW_SEMIBOLD is 600, so a weight of 500 stays normal while 600 and 700 become bold.
    if (font->lfWeight >= FW_SEMIBOLD)
        style |= ter::TS_BOLD;
    if (font->lfItalic)
        style |= ter::TS_ITALIC;
    if (font->lfUnderline)
        style |= ter::TS_ULINE;
    if (font->lfStrikeOut)
        style |= ter::TS_STRIKE;
    return style;
}

// The number is an index into the present document's character formats, to be passed to
// TerGetFontInfo or TerGetFontTwips. It means nothing for another document.
int TerGetFontId(HWND window, long line, long column)
{
    CTerWindow* w = Find(window);
    if (!w)
        return -1;
    const ter::CDocument& doc = w->editor.GetDocument();
    return static_cast<int>(doc.GetFormatAt(ToAbs(doc, line, column)));
}

// The format that text typed at the caret would take, which can differ from that of the character
// there.
int TerGetCaretFontId(HWND window)
{
    CTerWindow* w = Find(window);
    if (!w)
        return -1;
    return static_cast<int>(w->editor.GetTypingFormat());
}

BOOL TerGetFontInfo(HWND window, int fontId, char* face, int bufferSize, int* points, UINT* style)
{
    CTerWindow* w = Find(window);
    if (!w || fontId < 0)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (static_cast<std::size_t>(fontId) >= doc.GetFormatCount())
        return FALSE;
    const ter::CCharFormat& format = doc.GetFormat(static_cast<std::uint32_t>(fontId));
    // A negative font index means the document's default font. If that is not in the table either,
    // the face comes back empty.
    const ter::CFontDef* font = doc.FindFont(format.nFont < 0 ? doc.m_nDefaultFont : format.nFont);
    CopyOut(font ? font->sName : std::string(), face, bufferSize);
    // Whole points only: 21 half points give 10. TerGetFontTwips keeps the half.
    if (points)
        *points = format.nHalfPoints / 2;
    if (style)
        *style = format.nStyle;
    return TRUE;
}

int TerGetFontTwips(HWND window, int fontId)
{
    CTerWindow* w = Find(window);
    if (!w || fontId < 0)
        return 0;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (static_cast<std::size_t>(fontId) >= doc.GetFormatCount())
        return 0;
    // A half point is 10 twips, so 10.5 points are 21 * 10 = 210.
    return doc.GetFormat(static_cast<std::uint32_t>(fontId)).nHalfPoints * 10;
}

BOOL TerInsertText(HWND window, const char* text, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || !text)
        return FALSE;
    return w->editor.TypeText(text);
}

BOOL TerInsertTextEx(HWND window, const char* text, int fontId, int, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w || !text)
        return FALSE;
    CEditor& e = w->editor;
    // A negative format means to type with the caret's look; otherwise the text goes in with
    // exactly the format given, after the selection is deleted here.
    if (fontId < 0)
        return e.TypeText(text);
    if (e.HasSelection())
        e.DeleteSelection();
    return e.InsertText(e.GetCaret(), text, fontId);
}

// Turns the text into UTF-8, which the editor works with, and goes on as TerInsertTextEx.
BOOL TerInsertWideText(HWND window, const char16_t* text, int fontId, int paraId, BOOL bRepaint)
{
    if (!text)
        return FALSE;
    std::string utf8 = ToUtf8(text);
    return TerInsertTextEx(window, utf8.c_str(), fontId, paraId, bRepaint);
}

BOOL TerDeleteSelection(HWND window, BOOL)
{
    CTerWindow* w = Find(window);
    return w && w->editor.DeleteSelection();
}

// Copies one line without its break and returns the number of characters, not bytes; -1 means
// there is no such line. A line too long for the buffer is cut, and only what was copied is
// counted.
int TerGetLineText(HWND window, long line, char* buffer, int bufferSize)
{
    CTerWindow* w = Find(window);
    if (!w || line < 0)
        return -1;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (static_cast<std::size_t>(line) >= doc.GetLineCount())
        return -1;
    std::size_t start = doc.GetLineStart(static_cast<std::size_t>(line));
    std::string text = doc.GetPlainText(start, start + doc.GetLineLength(static_cast<std::size_t>(line)));
    int copied = CopyOut(text, buffer, bufferSize);
    std::size_t chars = 0;
    // Counts each byte that begins a UTF-8 character: the 3 bytes 61 C3 A9 count as 2.
    for (int i = 0; i < copied; ++i)
        chars += (static_cast<unsigned char>(buffer[i]) & 0xC0) != 0x80;
    return static_cast<int>(chars);
}

int TerGetLineLength(HWND window, long line, int)
{
    CTerWindow* w = Find(window);
    // An unknown window or line gives 9999 here, not the -1 of TerGetLineText, so callers have to
    // check the line themselves.
    if (!w || line < 0)
        return 9999;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (static_cast<std::size_t>(line) >= doc.GetLineCount())
        return 9999;
    return static_cast<int>(doc.GetLineLength(static_cast<std::size_t>(line)));
}

long TerGetInfo(HWND window, int code)
{
    CTerWindow* w = Find(window);
    if (!w)
        return 0;
    const ter::CDocument& doc = w->editor.GetDocument();
    long line = 0, column = 0;
    ToLineColumn(doc, w->editor.GetCaret(), &line, &column);
    switch (code) {
    case TER_INFO_LINE_COUNT: return static_cast<long>(doc.GetLineCount());
    case TER_INFO_CARET_LINE: return line;
    case TER_INFO_CARET_COLUMN: return column;
    default: return 0;
    }
}

long TerGetLineInfo(HWND window, long line, int code)
{
    CTerWindow* w = Find(window);
    if (!w || line < 0 || code != TER_LINE_ENDS_PARAGRAPH)
        return 0;
    const ter::CDocument& doc = w->editor.GetDocument();
    if (static_cast<std::size_t>(line) >= doc.GetLineCount())
        return 0;
    // A line ends its paragraph unless a line break follows it.
    if (static_cast<std::size_t>(line) + 1 == doc.GetLineCount())
        return 1;
    // The position just after the line's last character. If that is the paragraph's end, its
    // offset equals the paragraph's length; at a line break inside the paragraph the offset is
    // smaller.
    std::size_t end = doc.GetLineStart(static_cast<std::size_t>(line)) + doc.GetLineLength(static_cast<std::size_t>(line));
    ter::SLocation where = doc.Locate(end);
    return where.nOffset == doc.m_vParas[where.nPara].GetLength() ? 1 : 0;
}

BOOL TerSelectBlock(HWND window, long line1, long column1, long line2, long column2, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    // Each end may also be given as a position, with a column of -1.
    w->editor.Select(ToAbs(doc, line1, column1), ToAbs(doc, line2, column2));
    return TRUE;
}

BOOL TerSetCursorPos(HWND window, long line, long column, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    // Line -1 means the end of the text and is tested first, because ToAbs would make it the
    // start.
    w->editor.SetCaret(line == -1 ? doc.GetLength() : ToAbs(doc, line, column));
    return TRUE;
}

BOOL TerGetCursorPos(HWND window, long* line, long* column)
{
    CTerWindow* w = Find(window);
    if (!w || !line || !column)
        return FALSE;
    // The column is read as well as written: a caller that sets it to -1 gets the caret's position
    // in line, so it must hold a value before the call.
    if (*column == -1) {
        *line = static_cast<long>(w->editor.GetCaret());
        return TRUE;
    }
    ToLineColumn(w->editor.GetDocument(), w->editor.GetCaret(), line, column);
    return TRUE;
}

long TerRowColToAbs(HWND window, long line, long column)
{
    CTerWindow* w = Find(window);
    if (!w)
        return -1;
    return static_cast<long>(ToAbs(w->editor.GetDocument(), line, column));
}

BOOL TerAbsToRowCol(HWND window, long pos, long* line, long* column)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    // A position outside the text gives the line and column of the nearest end.
    ToLineColumn(doc, Clamp(pos, doc), line, column);
    return TRUE;
}

long TerGetCaretPos(HWND window)
{
    CTerWindow* w = Find(window);
    return w ? static_cast<long>(w->editor.GetCaret()) : -1;
}

BOOL TerSetCaretPos(HWND window, long pos)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->editor.SetCaret(Clamp(pos, w->editor.GetDocument()));
    return TRUE;
}

BOOL TerGetSelection(HWND window, long* line1, long* column1, long* line2, long* column2)
{
    CTerWindow* w = Find(window);
    // Without a selection the four values are left untouched; a caret alone does not count as one.
    if (!w || !w->editor.HasSelection())
        return FALSE;
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    ToLineColumn(w->editor.GetDocument(), from, line1, column1);
    ToLineColumn(w->editor.GetDocument(), to, line2, column2);
    return TRUE;
}

BOOL TerDeselect(HWND window, BOOL)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->editor.ClearSelection();
    return TRUE;
}

// Looks forward from the line and column given, that place included, for text with any of the
// mask's bits, and writes the find back into them. To find the next stretch the caller has to move
// past this one first. Nothing is written when there is no match.
BOOL TerFindNextStyle(HWND window, DWORD mask, long* line, long* column, long* pos)
{
    CTerWindow* w = Find(window);
    if (!w || !line || !column)
        return FALSE;
    const ter::CDocument& doc = w->editor.GetDocument();
    std::size_t start = ToAbs(doc, *line, *column);
    ter::SLocation where = doc.Locate(start);
    for (std::size_t p = where.nPara; p < doc.m_vParas.size(); ++p) {
        std::size_t offset = 0;
        for (const ter::CRun& run : doc.m_vParas[p].vRuns) {
            std::size_t end = offset + run.nChars;
            // In the first paragraph, runs that end at or before the starting place are passed
            // over; in later ones each run counts. Raw runs and runs without characters are no
            // match.
            if (run.eKind != ter::ERunKind::Raw && run.nChars > 0 && end > (p == where.nPara ? where.nOffset : 0) &&
                (doc.GetFormat(run.nFormat).nStyle & mask)) {
                // A match that began before the starting place is reported from that place: for a
                // run of 10 to 15 and a start of 12 the result is 12.
                std::size_t hit = doc.GetParaStart(p) + std::max(offset, p == where.nPara ? where.nOffset : 0);
                ToLineColumn(doc, hit, line, column);
                if (pos)
                    *pos = static_cast<long>(hit);
                return TRUE;
            }
            offset = end;
        }
    }
    return FALSE;
}

long TerSearchReplace(HWND window, const char* find, const char* replacement, UINT flags, long start, long end)
{
    CTerWindow* w = Find(window);
    if (!w)
        return -1;
    CEditor& e = w->editor;
    if (flags & ter::SRCH_REPLACE) {
        // The end is the last character replaced, not the one after it: 5 and 7 replace three
        // characters. An end one below the start is an empty range, so the text is only inserted.
        if (start < 0 || end < start - 1)
            return -1;
        std::size_t from = Clamp(start, e.GetDocument());
        // Widened before adding 1, so the largest long does not overflow.
        std::size_t to = Clamp(static_cast<long long>(end) + 1, e.GetDocument());
        return e.Replace(from, to, replacement ? replacement : "") ? start : -1;
    }
    if (!find || !*find)
        return -1;
    // A negative start means the end of the text.
    std::size_t from = start < 0 ? e.GetDocument().GetLength() : Clamp(start, e.GetDocument());
    return static_cast<long>(e.Find(find, from, flags));
}

BOOL TerAddHighlightBlock(HWND window, long line, long firstColumn, long endColumn)
{
    CTerWindow* w = Find(window);
    if (!w || line < 0 || firstColumn < 0 || endColumn < firstColumn)
        return FALSE;
    // The line is not checked against the text here; TerGetHighlightBlock fits it to the text
    // there is when it is asked.
    w->vHighlights.push_back(SHighlight{line, firstColumn, endColumn});
    return TRUE;
}

BOOL TerRemoveHighlightBlocks(HWND window)
{
    CTerWindow* w = Find(window);
    if (!w)
        return FALSE;
    w->vHighlights.clear();
    return TRUE;
}

int TerGetHighlightBlockCount(HWND window)
{
    CTerWindow* w = Find(window);
    return w ? static_cast<int>(w->vHighlights.size()) : 0;
}

BOOL TerGetHighlightBlock(HWND window, int index, long* from, long* to)
{
    CTerWindow* w = Find(window);
    if (!w || index < 0 || static_cast<std::size_t>(index) >= w->vHighlights.size())
        return FALSE;
    const SHighlight& block = w->vHighlights[static_cast<std::size_t>(index)];
    const ter::CDocument& doc = w->editor.GetDocument();
    // Worked out against the present text, so a block beyond a line or text that has become
    // shorter is cut to its end.
    const std::size_t a = ToAbs(doc, block.nLine, block.nFirst);
    const std::size_t b = ToAbs(doc, block.nLine, block.nEnd);
    if (from)
        *from = static_cast<long>(a);
    if (to)
        *to = static_cast<long>(b);
    return TRUE;
}

// Puts a file into the text at the caret, in place of the selection, and returns the new object's
// id or 0. A file that can be read as a picture becomes one, unless an icon is asked for; any
// other file becomes an object that carries its path.
int TerInsertObjectFile(HWND window, const char* path, int, BOOL bAsIcon, int width, int height, HGLOBAL picture)
{
    CTerWindow* w = Find(window);
    if (!w || !path || (w->aFlags[0] & TFLAG_NO_OLE))
        return 0;
    std::string bytes;
    ter::CEmbeddedObject object;
    object.sFilePath = path;
    object.bAsIcon = bAsIcon != FALSE;
    bool bPicture = false;
    if (!bAsIcon) {
        // Reading may fail although the file is there, for one if it is larger than the limit. As
        // long as it can be opened it still goes in, as an object instead of a picture.
        if (fsutil::ReadFile(path, &bytes, kMaxPictureFile) != 0) {
            if (!CanRead(path))
                return 0;
        } else {
            bPicture = ter::MakePicture(bytes, object.pict);
        }
    } else if (!CanRead(path)) {
        return 0;
    }
    if (bPicture) {
        object.bPicture = true;
    } else {
        // The object stands for the file; the text keeps its path, not its bytes.
        object.bPicture = false;
        object.sClass = "Package";
        object.bHasPicture = false;
        // The caller's picture, if one is given, is what the object looks like in the text. Its
        // block is only locked and read, not freed.
        if (picture && GlobalSize(picture) > 0) {
            const char* shown = static_cast<const char*>(GlobalLock(picture));
            object.bHasPicture = ter::MakePicture(std::string_view(shown, GlobalSize(picture)), object.pict);
            GlobalUnlock(picture);
        }
        // Without a picture the object takes a space of 1440 by 360 twips, an inch by a quarter of
        // an inch.
        object.nObjW = object.bHasPicture ? object.GetShownWidth() : 1440;
        object.nObjH = object.bHasPicture ? object.GetShownHeight() : 360;
    }
    // A size given by the caller wins over the picture's own, but only if both sides are above 0.
    if (width > 0 && height > 0)
        object.SetShownSize(width, height);
    CEditor& e = w->editor;
    // Done after the file was checked, so a file that cannot be read costs no text.
    if (e.HasSelection())
        e.DeleteSelection();
    return static_cast<int>(e.InsertObject(e.GetCaret(), std::move(object)));
}

BOOL TerSetObjectSize(HWND window, int objectId, int width, int height)
{
    CTerWindow* w = Find(window);
    // Ids begin at 1, so 0, which TerInsertObjectFile returns on failure, can be passed on and is
    // refused here.
    if (!w || objectId <= 0 || width <= 0 || height <= 0)
        return FALSE;
    return w->editor.ChangeObject(static_cast<std::uint32_t>(objectId),
                                  [&](ter::CEmbeddedObject& object) { object.SetShownSize(width, height); });
}

BOOL TerGetObjectPosition(HWND window, int objectId, long* line, long* column)
{
    CTerWindow* w = Find(window);
    if (!w || objectId <= 0)
        return FALSE;
    std::size_t pos = 0;
    if (!w->editor.FindObject(static_cast<std::uint32_t>(objectId), pos))
        return FALSE;
    ToLineColumn(w->editor.GetDocument(), pos, line, column);
    return TRUE;
}

long TerGetFontParam(HWND window, int fontId, int code)
{
    CTerWindow* w = Find(window);
    if (!w || fontId <= 0)
        return 0;
    const ter::CEmbeddedObject* object = w->editor.GetDocument().GetObjectById(static_cast<std::uint32_t>(fontId));
    if (!object)
        return 0;
    const ter::CPicture& pict = object->pict;
    // Metafiles give their size in hundredths of a millimetre, 2540 to the inch; other pictures
    // give it in pixels.
    bool bMetafile = pict.eFormat == ter::EPictFormat::Wmf || pict.eFormat == ter::EPictFormat::Emf;
    switch (code) {
    // Any object found answers yes here, even one that only stands for a file.
    case TER_OBJ_IS_PICTURE: return 1;
    case TER_OBJ_IS_ICON: return object->bAsIcon ? 1 : 0;
    case TER_OBJ_WIDTH:
        // Both ways lead to twips: 2540 hundredths of a millimetre and 96 pixels at 15 twips each
        // are both 1440. An object without a picture gives the size stored with it.
        return object->bHasPicture ? (bMetafile ? pict.nPicW * 1440L / 2540 : pict.nPicW * 15L) : object->nObjW;
    case TER_OBJ_HEIGHT:
        return object->bHasPicture ? (bMetafile ? pict.nPicH * 1440L / 2540 : pict.nPicH * 15L) : object->nObjH;
    case TER_OBJ_SHOWN_WIDTH: return object->GetShownWidth();
    case TER_OBJ_SHOWN_HEIGHT: return object->GetShownHeight();
    case TER_OBJ_ATTACHMENT_ID: return object->nAttachmentId;
    default: return 0;
    }
}

int TerGetObjectName(HWND window, int fontId, int, char* buffer, int bufferSize)
{
    CTerWindow* w = Find(window);
    if (!w || fontId <= 0)
        return 0;
    const ter::CEmbeddedObject* object = w->editor.GetDocument().GetObjectById(static_cast<std::uint32_t>(fontId));
    if (!object)
        return 0;
    // What is copied is the whole path, cut to the buffer if need be; the return value is its
    // length in bytes.
    return CopyOut(object->sFilePath, buffer, bufferSize);
}

BOOL TerGetObjectFileName(HWND window, int objectId, std::u16string& name)
{
    CTerWindow* w = Find(window);
    if (!w || objectId <= 0)
        return FALSE;
    const ter::CEmbeddedObject* object = w->editor.GetDocument().GetObjectById(static_cast<std::uint32_t>(objectId));
    if (!object || object->sFilePath.empty())
        return FALSE;
    name = Utf8ToUtf16(object->sFilePath);
    return TRUE;
}

BOOL TerSetObjectFileName(HWND window, int objectId, const char16_t* name)
{
    CTerWindow* w = Find(window);
    if (!w || objectId <= 0 || !name)
        return FALSE;
    std::string path = ToUtf8(name);
    return w->editor.ChangeObject(static_cast<std::uint32_t>(objectId),
                                  [&](ter::CEmbeddedObject& object) { object.sFilePath = path; });
}

BOOL TerGetObjectData(HWND window, int objectId, std::string& className, std::string& data)
{
    CTerWindow* w = Find(window);
    if (!w || objectId <= 0)
        return FALSE;
    const ter::CEmbeddedObject* object = w->editor.GetDocument().GetObjectById(static_cast<std::uint32_t>(objectId));
    // Pictures, and objects that carry no data, give FALSE and leave both strings alone.
    if (!object || object->bPicture || object->sObjData.empty())
        return FALSE;
    className = object->sClass;
    data = object->sObjData;
    return TRUE;
}

int TerGetPictType(HWND window, int objectId)
{
    CTerWindow* w = Find(window);
    if (!w || objectId <= 0)
        return TER_PICT_NONE;
    const ter::CEmbeddedObject* object = w->editor.GetDocument().GetObjectById(static_cast<std::uint32_t>(objectId));
    if (!object || !object->bHasPicture)
        return TER_PICT_NONE;
    switch (object->pict.eFormat) {
    case ter::EPictFormat::Png: return TER_PICT_PNG;
    case ter::EPictFormat::Jpeg: return TER_PICT_JPEG;
    // Both kinds of bitmap are reported to callers as one type.
    case ter::EPictFormat::Dib:
    case ter::EPictFormat::Bitmap: return TER_PICT_BMP;
    case ter::EPictFormat::Gif: return TER_PICT_GIF;
    case ter::EPictFormat::Wmf: return TER_PICT_METAFILE;
    case ter::EPictFormat::Emf: return TER_PICT_EMF;
    default: return TER_PICT_NONE;
    }
}

// Returns 0 when the command can run now, 1 when it is known but greyed, and -1 when it is
// unknown. Menus grey their entries by it and RunCommand refuses whatever is not 0, so a new
// command has to be entered here as well as there.
int TerCommandState(HWND window, UINT command)
{
    CTerWindow* w = Find(window);
    if (!w)
        return -1;
    const CEditor& e = w->editor;
    bool bWritable = !e.IsReadOnly();
    switch (command) {
    case ID_TER_DELETE: return e.HasSelection() && bWritable ? 0 : 1;
    case ID_TER_DELETE_LINE: return bWritable ? 0 : 1;
    case ID_TER_SELECT_ALL: return 0;
    case ID_TER_PAGE_BREAK:
    case ID_TER_PARA_LEFT:
    case ID_TER_PARA_RIGHT:
    case ID_TER_PARA_CENTER: return bWritable ? 0 : 1;
    case ID_TER_COPY: return e.HasSelection() && g_pClipboard.load() ? 0 : 1;
    case ID_TER_CUT: return e.HasSelection() && bWritable && g_pClipboard.load() ? 0 : 1;
    case ID_TER_PASTE:
    case ID_TER_PASTE_TEXT: return bWritable && g_pClipboard.load() ? 0 : 1;
    case ID_TER_UNDO:
    case ID_TER_POPUP_UNDO: return e.CanUndo() && bWritable ? 0 : 1;
    case ID_TER_REDO:
    case ID_TER_POPUP_REDO: return e.CanRedo() && bWritable ? 0 : 1;
    case ID_TER_POPUP_ACCEPT:
    // The popup's commands are about the change under the caret, so they need one there. The
    // others below only need some change in the text.
    case ID_TER_POPUP_REJECT: return bWritable && TouchesRevision(e) ? 0 : 1;
    case ID_TER_POPUP_SELECT_PARAGRAPH: return 0;
    case ID_TER_POPUP_SELECT_ROW: return TerGetTableCell(window) >= 0 ? 0 : 1;
    // Possible in a read-only text too while a header is being typed into, so that the user can
    // get out of it.
    case ID_TER_EDIT_HDR_FTR: return bWritable || w->nEditHdrFtr != 0 ? 0 : 1;
    case ID_TER_HDR_FTR:
    case ID_TER_SHOW_HIDDEN:
    case ID_TER_BORDER_MARGINS:
    case ID_TER_RULER:
    case ID_TER_FITTED_VIEW:
    case ID_TER_REPAGINATE: return 0;
    // This one only reports a state through TerCommandChecked and cannot be run.
    case ID_TER_HIDDEN_AT_CARET: return 1;
    case ID_TER_CHAR_BOXED: return e.HasSelection() && bWritable ? 0 : 1;
    case ID_TER_TRACK_CHANGES: return bWritable ? 0 : 1;
    case ID_TER_NEXT_CHANGE:
    case ID_TER_PREV_CHANGE: return e.GetDocument().GetRevisions().empty() ? 1 : 0;
    case ID_TER_ACCEPT_CHANGE:
    case ID_TER_REJECT_CHANGE:
    case ID_TER_ACCEPT_ALL:
    case ID_TER_REJECT_ALL: return bWritable && !e.GetDocument().GetRevisions().empty() ? 0 : 1;
    // Ids set aside for the popup but not dealt with above count as greyed; all others are
    // unknown.
    default: return command >= ID_TER_POPUP_FIRST && command <= ID_TER_POPUP_LAST ? 1 : -1;
    }
}

// Builds a new menu from the state at this moment, so it is made each time it is shown. The caller
// has to destroy it.
HMENU TerCreatePopupMenu(HWND window)
{
    CTerWindow* w = Find(window);
    if (!w)
        return nullptr;
    HMENU menu = CreatePopupMenu();
    auto add = [window, menu](UINT command, const char* text) {
        AppendMenuA(menu, MF_STRING | (TerCommandState(window, command) == 0 ? MF_ENABLED : MF_GRAYED), command, text);
    };
    add(ID_TER_POPUP_UNDO, "&Undo");
    add(ID_TER_POPUP_REDO, "&Redo");
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    // Left out altogether when no change is at the caret, not shown greyed. Both commands have the
    // same condition, so asking for one is enough.
    if (TerCommandState(window, ID_TER_POPUP_ACCEPT) == 0) {
        add(ID_TER_POPUP_ACCEPT, "&Accept Change");
        add(ID_TER_POPUP_REJECT, "Re&ject Change");
    }
    add(ID_TER_POPUP_SELECT_PARAGRAPH, "Select Para&graph");
    if (TerCommandState(window, ID_TER_POPUP_SELECT_ROW) == 0)
        add(ID_TER_POPUP_SELECT_ROW, "Select Table Ro&w");
    return menu;
}

BOOL TerClientToScreen(HWND window, POINT* point)
{
    CTerWindow* w = Find(window);
    // Only a view knows where the text is on the screen; without its hook the point stays as it
    // was.
    if (!w || !point || !w->hooks.toScreen)
        return FALSE;
    *point = w->hooks.toScreen(*point);
    return TRUE;
}

long TerPosFromPoint(HWND window, int x, int y)
{
    CTerWindow* w = Find(window);
    if (!w || !w->hooks.positionAt)
        return -1;
    const long pos = w->hooks.positionAt(x, y);
    // The view's answer is checked against the text, because its picture of it may be older. The
    // length itself is allowed, being the place after the last character.
    return pos >= 0 && static_cast<std::size_t>(pos) <= w->editor.GetDocument().GetLength() ? pos : -1;
}

// Returns 1 for checked, 0 for not checked and -1 for a command that has no such state.
int TerCommandChecked(HWND window, UINT command)
{
    CTerWindow* w = Find(window);
    if (w && command == ID_TER_SHOW_HIDDEN)
        return w->bShowHidden ? 1 : 0;
    // Turned round on purpose: the entry is checked while the page view is off.
    if (w && command == ID_TER_FITTED_VIEW)
        return w->bPageView ? 0 : 1;
    if (w && command == ID_TER_RULER)
        return w->bRuler ? 1 : 0;
    if (w && command == ID_TER_HIDDEN_AT_CARET)
        return HiddenAtCaret(*w) ? 1 : 0;
    if (w && command == ID_TER_BORDER_MARGINS)
        return w->bBorderMargins ? 1 : 0;
    if (w && command == ID_TER_HDR_FTR)
        return w->bHeaderFooter ? 1 : 0;
    if (w && command == ID_TER_EDIT_HDR_FTR)
        return w->nEditHdrFtr != 0 ? 1 : 0;
    if (w && command == ID_TER_TRACK_CHANGES)
        return w->editor.IsTrackingChanges() ? 1 : 0;
    if (w && command == ID_TER_CHAR_BOXED) {
        std::size_t from, to;
        w->editor.GetSelection(from, to);
        const ter::CDocument& doc = w->editor.GetDocument();
        // Looks at the first selected character only, the same one RunCommand goes by when it
        // switches the box.
        return w->editor.HasSelection() && ter::HasCharBorder(doc.GetFormat(doc.GetFormatAt(from))) ? 1 : 0;
    }
    if (!w || (command != ID_TER_PARA_LEFT && command != ID_TER_PARA_RIGHT && command != ID_TER_PARA_CENTER))
        return -1;
    const ter::CDocument& doc = w->editor.GetDocument();
    std::size_t from, to;
    w->editor.GetSelection(from, to);
    const std::size_t last = doc.Locate(to).nPara;
    // An alignment is checked only if every paragraph from the first to the last has it, so with a
    // mixed selection none of the three is.
    for (std::size_t p = doc.Locate(from).nPara; p <= last; ++p) {
        const ter::EAlign align = doc.GetParaFormat(doc.m_vParas[p].nParaFormat).eAlign;
        if (align != AlignOf(command))
            return 0;
    }
    return 1;
}

void TerSetClipboard(ITerClipboard* clipboard)
{
    // The clipboard is shared by all windows and not owned here, so it has to live until another
    // one is set.
    g_pClipboard.store(clipboard ? clipboard : &ter::detail::SystemClipboard());
}

ITerClipboard& TerGetClipboard()
{
    return *g_pClipboard.load();
}
