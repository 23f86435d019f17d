/*
 * Wraps the text editor control for the program's item windows. Program commands are translated
 * through one shared map into editor commands and run with TerMenu, while selection, caret and
 * margin calls go straight to the editor window, which exists only after Create; most methods
 * therefore test GetTerWindow first. WindowProc answers the editor's notices, passes drops and
 * editor actions to the parent, and clears the filter highlights once the user edits or clicks.
 */
#include "itempanes/QBTer.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/managers/FilterMgr.h"
#include "plaintools/ColorUtils.h"
#include "plaintools/FileSystem.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/cmdtarget.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/unicode.h"
#include "wintools/ColorFunctions.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Program command -> editor command, in the order the map is built.
constexpr std::pair<UINT, UINT> kCommandPairs[] = {
    {57643, 638}, {57644, 747}, {41759, 644}, {42955, 676}, {41760, 756}, {41761, 755}, {41762, 757},
    {41763, 677}, {41764, 677}, {41765, 721}, {41766, 722}, {41767, 777}, {41768, 778}, {41770, 718},
    {57642, 625}, {57634, 629}, {57635, 628}, {57637, 630}, {40282, 606}, {41747, 704}, {41746, 695},
    {41749, 696}, {41750, 698}, {41748, 697}, {41751, 699}, {42812, 751}, {42813, 762}, {42814, 765},
    {42956, 739}, {42988, 670}, {42990, 686}, {43089, 693}, {43087, 768}, {43088, 753},
};

// A static inside the function is built at the first call, so the map is ready however early an
// editor is constructed.
std::map<UINT, UINT>& CommandMap()
{
    static std::map<UINT, UINT> map;
    return map;
}
bool g_bCommandMapBuilt = false;

}  // namespace

CQBTer::CQBTer()
{
    CreateCommandMap();
    // The ids of the editor's own popup menu need no translation: they are enabled unconditionally
    // and go to TerMenu unchanged.
    MapCommandRange(ID_TER_POPUP_FIRST, ID_TER_POPUP_LAST, [this](UINT id) { OnTerPopupCommand(id); });
    MapUpdateRange(ID_TER_POPUP_FIRST, ID_TER_POPUP_LAST, [](CCmdUI* cmdUI) { cmdUI->Enable(TRUE); });
}

BOOL CQBTer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    BOOL bRet = CTer::Create(style, rect, parent, id);
    QBX_ASSERT(bRet);
    if (bRet) {
        QBX_ASSERT(nullptr != GetSafeHwnd());
        // Adding no flags (FALSE, 0) changes nothing and just returns the current ones, which is
        // how the flag is read here.
        QBX_ASSERT((TerSetFlags(GetTerWindow(), FALSE, 0) & TFLAG_NO_OLE) == 0);
        // Text whose colour would vanish on the page (dark text of an old
        // note on a dark desktop, the desktop's light text on a note's own
        // pale colour) is drawn in the colour helpers' contrast colour.
        TerSetReadableColorRule(GetTerWindow(), [](COLORREF text, COLORREF background) {
            return ColorContrastIsOK(text, background) ? text : GetContrastTextColor(background);
        });
    }
    return bRet;
}

void CQBTer::Initialize()
{
    m_eInputFormat = FreeText;
    m_nSnippetsStart = -1;
    // For the saved caret position, -1 means that there is none; WM_SETFOCUS tests for it before
    // moving the caret.
    m_nSavedCaretPos = -1;
    m_pQBX = nullptr;
    m_bWarnMisspelled = false;
    m_userObjects.clear();
    ReleaseSnippets();
}

bool CQBTer::CreateCommandMap()
{
    if (g_bCommandMapBuilt)
        return true;
    // Several program commands may share one editor command, as 41763 and 41764 both give 677, so
    // the map cannot be read backwards.
    for (const auto& [program, editor] : kCommandPairs)
        CommandMap()[program] = editor;
    g_bCommandMapBuilt = true;
    return true;
}

const std::map<UINT, UINT>& CQBTer::GetCommandMap()
{
    CreateCommandMap();
    return CommandMap();
}

// Zero means that there is no editor command, which works because no pair maps to 0: 57634 gives
// 629, an id outside the table gives 0. The callers below test for it, so a new pair must not use
// 0 as its editor command.
UINT CQBTer::GetTerCommand(UINT id)
{
    const auto& map = GetCommandMap();
    auto it = map.find(id);
    return it == map.end() ? 0 : it->second;
}

BOOL CQBTer::OnTerCommand(UINT id)
{
    UINT command = GetTerCommand(id);
    if (command == 0)
        return FALSE;
    TerMenu(command);
    return TRUE;
}

void CQBTer::OnUpdateTerCommand(CCmdUI* cmdUI)
{
    QBX_ASSERT(cmdUI != nullptr);
    if (!cmdUI)
        return;
    UINT command = GetTerCommand(cmdUI->m_nID);
    // An id without an editor command is left as it came, neither checked nor disabled, so its
    // state stays with whoever else handles it.
    if (command == 0)
        return;
    cmdUI->SetCheck(MenuSelect(command) ? 1 : 0);
    cmdUI->Enable(MenuEnable(command));
}

bool CQBTer::IsCommandChecked(UINT id) const
{
    UINT command = GetTerCommand(id);
    return command != 0 && MenuSelect(command);
}

HMENU CQBTer::GetPopupMenu(long) const
{
    return GetTerWindow() ? TerCreatePopupMenu(GetTerWindow()) : nullptr;
}

void CQBTer::RequestContextMenu(POINT client)
{
    // The coordinates are packed as signed 16-bit values, so the parent must unpack them with
    // their sign: an x of -5 travels as 0xFFFB.
    if (CWnd* owner = GetParent())
        owner->SendMessage(WM_TER_PROCESS, kProcessContextMenu,
                           MAKELPARAM(static_cast<WORD>(static_cast<short>(client.x)),
                                      static_cast<WORD>(static_cast<short>(client.y))));
}

BOOL CQBTer::OnTerPopupCommand(UINT id)
{
    TerMenu(id);
    return TRUE;
}

int CQBTer::GetMenuRibbonFloatyCmds(std::vector<UINT>& commands) const
{
    static constexpr UINT kFloaty[] = {40187, 40188, 40189, 40191, 40183, 40190, 40196,
                                       57634, 57637, 57643, 57644, 40344, 40345, 40346};
    // Appends to what the caller already has; the result counts the 14 ids added here, not the
    // size of the vector.
    commands.insert(commands.end(), std::begin(kFloaty), std::end(kFloaty));
    return static_cast<int>(std::size(kFloaty));
}

void CQBTer::SetQBX(CQBX* qbx)
{
    m_pQBX = qbx;
    // The option is read once, at this call. A null document, or one without options, leaves the
    // flag as it was.
    if (qbx && qbx->GetOptions())
        m_bWarnMisspelled = qbx->GetOptions()->GetFlag("Spelling", "WarnMisspelled");
}

// Gives absolute character positions, while the overload below gives lines and columns. Either
// pointer may be null, and when the result is 0 neither target has been written.
int CQBTer::GetSelection(long* start, long* end) const
{
    long l1, c1, l2, c2;
    HWND ter = GetTerWindow();
    if (!ter || !TerGetSelection(ter, &l1, &c1, &l2, &c2))
        return 0;
    if (start)
        *start = TerRowColToAbs(ter, l1, c1);
    if (end)
        *end = TerRowColToAbs(ter, l2, c2);
    return 1;
}

int CQBTer::GetSelection(long* line1, int* column1, long* line2, int* column2) const
{
    long l1, c1, l2, c2;
    HWND ter = GetTerWindow();
    if (!ter || !TerGetSelection(ter, &l1, &c1, &l2, &c2))
        return 0;
    if (line1)
        *line1 = l1;
    if (column1)
        *column1 = static_cast<int>(c1);
    if (line2)
        *line2 = l2;
    if (column2)
        *column2 = static_cast<int>(c2);
    return 1;
}

std::string CQBTer::GetSelectedText() const
{
    HWND ter = GetTerWindow();
    if (!ter)
        return {};
    ter::CEditor* editor = TerGetEditor(ter);
    if (!editor || !editor->HasSelection())
        return {};
    std::size_t from, to;
    editor->GetSelection(from, to);
    return editor->GetDocument().GetPlainText(from, to);
}

// Reads one character by selecting it for a moment and then putting the user's selection or caret
// back. The position must lie in 0 to length - 1; outside it the text is empty.
std::string CQBTer::GetTextInPosition(long pos)
{
    HWND ter = GetTerWindow();
    if (!ter || pos < 0 || pos >= GetTotalLength())
        return {};
    long start = 0, end = 0;
    bool bHadSelection = GetSelection(&start, &end) != 0;
    long caret = TerGetCaretPos(ter);
    // A column of -1 marks the number before it as an absolute position rather than a line.
    // Nothing is repainted for this passing selection.
    TerSelectBlock(ter, pos, -1, pos + 1, -1, FALSE);
    std::string text = GetSelectedText();
    // The caret's end goes last, so the selection keeps its direction: with 5 to 9 selected and
    // the caret at 5, the block is set again from 9 to 5.
    if (bHadSelection)
        TerSelectBlock(ter, caret == start ? end : start, -1, caret, -1, TRUE);
    else {
        TerDeselect(ter, TRUE);
        TerSetCaretPos(ter, caret);
    }
    return text;
}

long CQBTer::GetTotalLength() const
{
    long line = 0;
    int column = 0;
    GetLastPosition(line, column);
    // The length is the absolute position of the end of the last line. With no lines
    // GetLastPosition gives line -1, and the length is 0.
    return line < 0 ? 0 : TerRowColToAbs(GetTerWindow(), line, column);
}

void CQBTer::GetLastPosition(long& line, int& column) const
{
    line = GetLineCount() - 1;
    column = line < 0 ? 0 : TerGetLineLength(GetTerWindow(), line, 0);
}

int CQBTer::GetLine(int line, std::string& text) const
{
    text = GetLineText(line);
    HWND ter = GetTerWindow();
    // 9999 stands for having no length and comes back as 0; the text has been filled in by then
    // either way.
    int length = ter ? TerGetLineLength(ter, line, 0) : 9999;
    return length == 9999 ? 0 : length;
}

int CQBTer::SelectText(long start, long end, int repaint)
{
    HWND ter = GetTerWindow();
    return ter ? TerSelectBlock(ter, start, -1, end, -1, repaint) : 0;
}

void CQBTer::SelectAll()
{
    long line = 0;
    int column = 0;
    GetLastPosition(line, column);
    if (HWND ter = GetTerWindow())
        TerSelectBlock(ter, 0, 0, line, column, FALSE);
}

// Gives the line the caret is on, not a character position, and -1 without an editor window.
long CQBTer::GetCursorPos() const
{
    return GetTerWindow() ? TerGetInfo(GetTerWindow(), TER_INFO_CARET_LINE) : -1;
}

void CQBTer::DeleteLine(int line)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    // The delete command works on the line of the cursor, so the cursor has to move there first.
    TerSetCursorPos(ter, line, 0, FALSE);
    TerMenu(ID_TER_DELETE_LINE);
}

void CQBTer::ExitEditMode()
{
    // The casts pick the overload, since a bare nullptr would fit both. With null targets the call
    // only tells whether there is a selection.
    if (GetSelection(static_cast<long*>(nullptr), static_cast<long*>(nullptr)))
        TerDeselect(GetTerWindow(), TRUE);
}

void CQBTer::ClearFilterHighlights(bool repaint)
{
    if (HWND ter = GetTerWindow()) {
        TerRemoveHighlightBlocks(ter);
        if (repaint)
            Invalidate();
    }
}

void CQBTer::ReplaceSelectionWithText(const std::string& text)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    long line1 = 0, column1 = 0, line2 = 0, column2 = 0;
    // Equal ends mean that nothing is selected; the delete command is then skipped and the text
    // goes in at the caret.
    if (TerGetSelection(ter, &line1, &column1, &line2, &column2) && (line1 != line2 || column1 != column2))
        TerMenu(ID_TER_DELETE);
    TerInsertText(ter, text.c_str(), TRUE);
}

// Marks every hit of each search key and reports where hits lie. Old marks go first, so a call
// with no filter, or while editing, just clears them and returns the default hits.
CQBTer::SKeyHits CQBTer::HighlightFilterKeys(const CQBFilter* filter, bool editing)
{
    SKeyHits hits;
    HWND ter = GetTerWindow();
    if (!ter)
        return hits;
    TerRemoveHighlightBlocks(ter);
    for (const std::string& key : filter && !editing ? filter->GetSearchTextKey() : std::vector<std::string>()) {
        if (key.empty())
            continue;
        long length = 0;
        // Counts characters, not bytes: UTF-8 continuation bytes have 10 as their top bits and are
        // passed over. A key of the three bytes 6E C3 A9 has length 2, which matches the editor's
        // columns.
        for (unsigned char c : key)
            length += (c & 0xC0) != 0x80 ? 1 : 0;
        bool first = true;
        for (long from = 0;;) {
            const long hit = TerSearchReplace(ter, key.c_str(), nullptr, ter::SRCH_SEARCH, from, -1);
            if (hit < 0)
                break;
            long line = 0, column = 0;
            if (!TerAbsToRowCol(ter, hit, &line, &column))
                break;
            TerAddHighlightBlock(ter, line, column, column + length);
            // Each later key that has a hit overwrites this, so in the end it holds the first hit
            // of the last key found, while earliest holds the lowest position over all keys.
            if (first)
                hits.lastKeyFirst = hit;
            first = false;
            if (hits.earliest < 0 || hit < hits.earliest)
                hits.earliest = hit;
            // Stops when the search would not move forward, which would otherwise repeat for ever.
            // Normally a hit at 10 with length 3 continues at 13, so hits of one key do not
            // overlap.
            if (hit + length <= from)
                break;
            from = hit + length;
        }
    }
    Invalidate(FALSE);
    return hits;
}

std::string CQBTer::GetAttachmentFullFilename(int fontId) const
{
    HWND ter = GetTerWindow();
    std::u16string wide;
    if (!ter || !TerGetObjectFileName(ter, fontId, wide) || wide.empty())
        return {};
    std::string path = Utf16ToUtf8(wide);
    if (FileSystem::IsFullPath(path))
        return path;
    IAttachmentContainer* container = m_pAttachmentContainer;
    QBX_ASSERT(container != nullptr);
    if (!container)
        return path;
    // A stored path that is not full counts by its file name alone: its folders are dropped and
    // the name is joined to the container's attachment folder.
    return FileSystem::CreateFilePath(container->GetAttachmentFolderPath().c_str(),
                                      FileSystem::ExtractFile(path).c_str());
}

LRESULT CQBTer::OnEditorModified(WPARAM wParam, LPARAM)
{
    QBX_ASSERT(GetTerWindow() == reinterpret_cast<HWND>(wParam));
    ClearFilterHighlights(true);
    return 0;
}

// Answers the editor with a global memory block holding the path in UTF-16, or 0 when there is no
// existing file with a full path. Once returned, the block is no longer freed here; it belongs to
// the sender of the message.
LRESULT CQBTer::OnGetAttachmentFullFilename(WPARAM id, LPARAM)
{
    int nFontId = static_cast<int>(id);
    QBX_ASSERT(0 < nFontId);
    if (nFontId <= 0)
        return 0;
    std::string path = GetAttachmentFullFilename(nFontId);
    if (path.empty() || !FileSystem::IsFullPath(path) || !FileSystem::FileExists(path.c_str()))
        return 0;
    std::u16string wide = Utf8ToUtf16(path);
    // Room for the terminator as well, at two bytes a unit: a path of 20 units takes 42 bytes.
    std::size_t bytes = 2 * (wide.size() + 1);
    HGLOBAL block = GlobalAlloc(GHND, bytes);
    void* data = block ? GlobalLock(block) : nullptr;
    QBX_ASSERT(data != nullptr);
    if (!data) {
        if (block)
            GlobalFree(block);
        return 0;
    }
    std::memcpy(data, wide.c_str(), bytes);
    GlobalUnlock(block);
    return reinterpret_cast<LRESULT>(block);
}

BOOL CQBTer::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    if (id == ID_QBX_JOIN_PARAGRAPHS) {
        // A read-only text is left alone, but the command still counts as handled and does not
        // reach the base class.
        if (!IsReadOnly())
            JoinParagraphs();
        return TRUE;
    }
    if (id == ID_QBX_DELETE_WORD) {
        OnDelWord();
        return TRUE;
    }
    return CTer::OnCommand(wParam, lParam);
}

LRESULT CQBTer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TER_MODIFIED: return OnEditorModified(wParam, lParam);
    case TER_GET_ATTACHMENT_FILENAME: return OnGetAttachmentFullFilename(wParam, lParam);
    case TER_HYPERLINK_CLICKED: return OnHyperlinkClick(wParam, lParam);
    case kBeforeDrop:
    case kAfterDrop:
    case TER_ACTION:
        // The window the text belongs to decides what a drop becomes, and
        // what follows the editor's actions.
        return GetParent() ? GetParent()->SendMessage(message, wParam, lParam) : 0;
    case WM_SETFOCUS:
        // The saved position is used once and then cleared, so a later focus change leaves the
        // caret where the user put it. The base class still handles the focus afterwards.
        if (m_nSavedCaretPos != -1 && GetTerWindow()) {
            TerSetCaretPos(GetTerWindow(), m_nSavedCaretPos);
            m_nSavedCaretPos = -1;
        }
        break;
    case WM_LBUTTONUP: {
        // The editor finishes the click first, as it still needs the message; the highlights go
        // afterwards and its result is returned.
        LRESULT result = CTer::WindowProc(message, wParam, lParam);
        ClearFilterHighlights(true);
        return result;
    }
    case WM_CONTEXTMENU: {
        // From the keyboard: under the caret.
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        int lineHeight = 0;
        // The keyboard sends -1, -1 instead of a mouse position. GetCaretPoint's point is used as
        // it is, moved down by the line height, whereas mouse coordinates arrive relative to the
        // screen and must be converted.
        if (at.x == -1 && at.y == -1) {
            if (!GetCaretPoint(at, lineHeight))
                at = POINT{0, 0};
            at.y += lineHeight;
        } else {
            ScreenToClient(&at);
        }
        RequestContextMenu(at);
        return 0;
    }
    default: break;
    }
    return CTer::WindowProc(message, wParam, lParam);
}

int CQBTer::GetPageCount() const
{
    const int count = GetTerWindow() ? TerGetPageCount(GetTerWindow()) : 0;
    const bool bOk = count > 0;
    QBX_ASSERT(bOk);
    return bOk ? count : 0;
}

int CQBTer::GetActivePage() const
{
    const int page = GetTerWindow() ? TerGetCurPage(GetTerWindow()) : -1;
    return page < 0 ? 1 : page;
}

std::string CQBTer::GetPositionDescription() const
{
    long line = 0, column = 0;
    if (!GetTerWindow() || !TerGetCursorPos(GetTerWindow(), &line, &column))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "R:%ld C:%ld P:%d", line + 1, column, GetActivePage() + 1);
    return text;
}

bool CQBTer::GotoPage(int page)
{
    return GetTerWindow() && TerGotoPage(GetTerWindow(), page, TRUE);
}

void CQBTer::ShowRuller(bool show)
{
    // The command toggles the ruler, so it is sent only when the present state differs from the
    // wanted one; sent blindly it would hide a ruler that should stay.
    if (IsRullerShown() != show)
        TerMenu(ID_TER_RULER);
}

bool CQBTer::ShowVScroll(bool show)
{
    HWND ter = GetTerWindow();
    return ter && TerShowVerticalScrollBar(ter, show ? TRUE : FALSE) != FALSE;
}

void CQBTer::SetMarginsInInches(float left, float right, float top, float bottom)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    // A twip is 1/1440 inch and fractions are cut off: 0.75 inch gives 1080. The comparison below
    // uses the same conversion, so margins set here before compare equal.
    auto twips = [](float inches) { return static_cast<int>(inches * 1440); };
    int now[4] = {};
    BOOL bRead = TerGetMargins(ter, &now[0], &now[1], &now[2], &now[3]);
    QBX_ASSERT(bRead);
    // Unchanged margins end here, so the text is not marked as modified for nothing.
    if (bRead && now[0] == twips(left) && now[1] == twips(right) && now[2] == twips(top) && now[3] == twips(bottom))
        return;
    BOOL bOk = TerSetMargins(ter, twips(left), twips(right), twips(top), twips(bottom), FALSE);
    QBX_ASSERT(bOk);
    SetModify(TRUE);
}

// Draws outlines that shrink towards the caret and then removes them, to show where it is. Drawing
// inverts the pixels, so a second pass over the same rectangle restores them, provided nothing has
// repainted there in between.
void CQBTer::DrawSquaresAroundCaret(const POINT& point, const SIZE& size)
{
    HWND window = GetSafeHwnd();
    if (!window)
        return;
    HDC dc = ::GetDC(window);
    if (!dc)
        return;
    auto outline = [dc](const RECT& r) {
        PatBlt(dc, r.left, r.top, 2, r.bottom - r.top, PATINVERT);
        PatBlt(dc, r.right - 2, r.top, 2, r.bottom - r.top, PATINVERT);
        // The horizontal bars leave out the two pixels at each end that the vertical bars cover;
        // inverted twice, the corners would vanish.
        PatBlt(dc, r.left + 2, r.top, r.right - r.left - 4, 2, PATINVERT);
        PatBlt(dc, r.left + 2, r.bottom - 2, r.right - r.left - 4, 2, PATINVERT);
    };
    // Starts 25 pixels outside the caret and loses 4 in width and height a step. A caret 2 wide
    // and 16 high starts at 52 by 66 and gives 13 outlines before the width reaches 0.
    RECT r{point.x - 25, point.y - 25, point.x + size.cx + 25, point.y + size.cy + 25};
    std::vector<RECT> drawn;
    while (r.right > r.left && r.bottom > r.top) {
        MSG waiting{};
        // A waiting key press ends the drawing early but stays in the queue for the editor. The
        // outlines drawn so far are listed in drawn and are still removed below.
        if (::PeekMessage(&waiting, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE))
            break;
        outline(r);
        drawn.push_back(r);
        wintypes::GetClock().Wait(8);
        r = RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    }
    // Inverting again takes each outline away, the outermost first.
    for (const RECT& each : drawn) {
        outline(each);
        wintypes::GetClock().Wait(1);
    }
    ::ReleaseDC(window, dc);
}

bool CQBTer::IsBorderMarginsOn() const
{
    return GetTerWindow() && TerIsBorderMarginsOn(GetTerWindow());
}

void CQBTer::SetBorderMargins(bool on)
{
    // This command is a toggle too, hence the comparison with the present state.
    if (IsBorderMarginsOn() != on)
        TerMenu(ID_TER_BORDER_MARGINS);
}

bool CQBTer::IsRullerShown() const
{
    return GetTerWindow() && TerIsRulerShown(GetTerWindow());
}

