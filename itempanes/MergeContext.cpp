/*
 * Swaps field markers in rich text for values, as plain or as formatted text. CreateOneDocument
 * gets the destination editor through Prepare, loads a document, hands over to the derived
 * MergeOneDocument and saves the result. The merge functions find a marker, replace it and resume
 * at a computed position, so their length arithmetic must agree with the editor's own positions.
 * The editor is kept between documents until DestroyDestinationEditor or the destructor frees it.
 */
#include "itempanes/MergeContext.h"

#include "corestore/texts/MsgData.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/window.h"
#include "platform/wintypes/unicode.h"

#include <cstring>
#include <string>

namespace {

constexpr UINT kFieldCommand = 619;

// A marker that opens a field: "{" and a name, without the closing brace.
bool IsOpenMarker(const std::string& marker)
{
    return marker.size() > 1 && marker.front() == '{' && marker.back() != '}';
}

long Find(HWND ter, const char* text, long from)
{
    return TerSearchReplace(ter, text, nullptr, ter::SRCH_SEARCH, from, -1);
}

// The text is taken as UTF-8 while the editor's positions count characters, so bytes of the form
// 10xxxxxx, which continue a character, are left out. The bytes C3 A9, one accented letter, count
// as 1; counted as 2, the next search would start too far on.
long CharacterCount(const std::string& text)
{
    long n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

CMergeContext::CMergeContext(CWnd& parent) : m_parent(parent) {}

CMergeContext::~CMergeContext()
{
    DestroyDestinationEditor();
}

void CMergeContext::CreateDestinationEditor()
{
    if (!m_pDestination)
        m_pDestination = CreateEditor(m_parent, static_cast<int>(kDestinationId));
    QBX_ASSERT(m_pDestination);
}

void CMergeContext::DestroyDestinationEditor()
{
    if (!m_pDestination)
        return;
    if (m_pDestination->GetSafeHwnd())
        m_pDestination->DestroyWindow();
    m_pDestination.reset();
}

CQBTer& CMergeContext::Destination()
{
    QBX_ASSERT(m_pDestination);
    return *m_pDestination;
}

void CMergeContext::Prepare()
{
    CreateDestinationEditor();
}

std::unique_ptr<CQBTer> CMergeContext::CreateEditor(CWnd& parent, int id)
{
    auto editor = std::make_unique<CQBTer>();
    // Hidden: the child style without WS_VISIBLE.
    if (!editor->Create(WS_CHILD | 0x1000 | 0x1, RECT{0, 0, 500, 500}, AfxGetMainWnd(), static_cast<UINT>(id))) {
        QBX_ASSERT(!"the merge editor was created");
        return nullptr;
    }
    editor->SetDlgCtrlID(static_cast<UINT>(id));
    // Created under the main window and then moved under the parent, so that the editor's window
    // goes when the parent's window is destroyed.
    editor->SetParent(&parent);
    editor->ShowWindow(SW_HIDE);
    if (HWND ter = editor->GetTerWindow()) {
        TerSetFlags(ter, TRUE, 0x400);
        TerSetFlags(ter, FALSE, 0x8000);
        TerSetFlagWord(ter, 3, FALSE, 0x110);
        TerSetFlagWord(ter, 4, TRUE, 0x800000);
    }
    QBX_ASSERT(editor->GetTotalLength() < 1);
    return editor;
}

bool CMergeContext::CreateOneDocument(std::vector<CMsgData>& documents)
{
    // Three documents get true, true, false for moreParts; an empty list gives true. Documents
    // stored before a failing one keep their merged content.
    for (std::size_t i = 0; i < documents.size(); ++i)
        if (!CreateOneDocument(documents[i], i + 1 < documents.size()))
            return false;
    return true;
}

bool CMergeContext::CreateOneDocument(CMsgData& document, bool moreParts)
{
    Prepare();
    if (!m_pDestination)
        return false;
    m_pDestination->LoadContent(document, nullptr, nullptr, 0, nullptr);
    if (!MergeOneDocument(moreParts))
        return false;
    m_pDestination->SaveContent(&document, nullptr, nullptr, 0);
    return true;
}

void CMergeContext::MergeFieldIntoDoc(CQBTer& editor, const char* marker, const char* value)
{
    QBX_ASSERT(marker && value && *marker);
    if (!marker || !value || !*marker)
        return;
    HWND ter = editor.GetTerWindow();
    const std::string mark = marker;
    const long markLength = CharacterCount(mark);
    for (long at = Find(ter, marker, 0); at >= 0;) {
        long end = at + markLength - 1;
        std::string text = value;
        if (IsOpenMarker(mark)) {
            const long brace = Find(ter, "}", at + markLength);
            if (brace < 0) {
                QBX_ASSERT(!"an open field has its closing brace");
                return;
            }
            // The marker "{Name" at 10 is 5 long, so a brace at 20 leaves 20 - 15 = 5 characters,
            // and the value "Bob" gets two spaces. A longer value goes in uncut. The brace lies at
            // end and is replaced too.
            const long width = brace - (at + markLength);
            const long have = CharacterCount(text);
            if (have < width)
                text.append(static_cast<std::size_t>(width - have), ' ');
            end = brace;
        }
        if (TerSearchReplace(ter, marker, text.c_str(), ter::SRCH_REPLACE, at, end) < 0) {
            QBX_ASSERT(!"the field was replaced");
            return;
        }
        // On behind the value: what went in is never searched again.
        at = Find(ter, marker, at + CharacterCount(text));
    }
}

void CMergeContext::MergeFieldIntoDoc(CQBTer& editor, const char* marker, const CMsgData& value)
{
    QBX_ASSERT(marker && *marker);
    if (!marker || !*marker)
        return;
    HWND ter = editor.GetTerWindow();
    const std::string mark = marker;
    const long markLength = CharacterCount(mark);
    CRowBytes rtf;
    value.GetBuffer(rtf);
    for (long at = Find(ter, marker, 0); at >= 0;) {
        long end = at + markLength - 1;
        if (IsOpenMarker(mark)) {
            const long brace = Find(ter, "}", at + markLength);
            if (brace < 0) {
                QBX_ASSERT(!"an open field has its closing brace");
                // The search steps one character on, as from the same position it would find this
                // marker again without end.
                at = Find(ter, marker, at + 1);
                continue;
            }
            end = brace;
        }
        const long before = editor.GetTotalLength();
        if (!editor.SelectText(at, end + 1, FALSE) || !TerDeleteSelection(ter, FALSE)) {
            QBX_ASSERT(!"the field was taken out");
            return;
        }
        long line = 0, column = 0;
        // Row and column are asked for after the deletion, since taking text out can shift the
        // line breaks.
        TerAbsToRowCol(ter, at, &line, &column);
        const long lines = editor.GetLineCount();
        if (rtf.GetBufferSize() > 0)
            TerInsertRtf(ter, rtf.GetBuffer(), static_cast<long>(rtf.GetBufferSize()), line, column, FALSE);
        const long added = editor.GetLineCount() - lines;
        if (added > 0) {
            TerSetCursorPos(ter, line + added - 1, 0, FALSE);
            editor.TerMenu(kFieldCommand);
        }
        // With 100 characters before and a field from 10 to 20, which is 11 long, 89 remain; a
        // total of 120 now means 31 went in, and the search resumes at 41. Measured this late, the
        // length includes any change the field command made.
        const long inserted = editor.GetTotalLength() - (before - (end - at + 1));
        at = Find(ter, marker, at + std::max(inserted, 0L));
    }
}
