/*
 * Fills the numbered fields of a destination editor from records held in a second editor. Prepare
 * creates that editor and loads the source into it; each merge then looks for the next record,
 * cuts it into nine values and hands them to MergeFields. The protected MergeOneDocument passes
 * the object's position and have-more flag to the static one, which does the work and moves both
 * on. Before Prepare there is no source editor, and a merge returns false.
 */
#include "itempanes/DocumentMergeContext.h"

#include "corestore/texts/MsgData.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <string>
#include <vector>

// A null marker becomes the empty string, which makes the whole source one record. The source is
// held by reference and read when Prepare loads the editor, so it must still exist then.
CDocumentMergeContext::CDocumentMergeContext(CWnd& parent, const char* dataMarker, const CMsgData& source)
    : CMergeContext(parent), m_strDataMarker(dataMarker ? dataMarker : ""), m_Source(source)
{
}

CDocumentMergeContext::~CDocumentMergeContext()
{
    DestroySourceEditor();
}

void CDocumentMergeContext::Prepare()
{
    CMergeContext::Prepare();
    CreateSourceEditor();
}

void CDocumentMergeContext::CreateSourceEditor()
{
    _brtrace_("CDocumentMergeContext::CreateSourceEditor\n");
    if (m_pSource)
        return;
    m_pSource = CreateEditor(GetParentWindow(), static_cast<int>(kSourceId));
    QBX_ASSERT(m_pSource);
    if (m_pSource)
        m_pSource->LoadContent(m_Source, nullptr, nullptr, 0, nullptr);
}

void CDocumentMergeContext::DestroySourceEditor()
{
    if (!m_pSource)
        return;
    if (m_pSource->GetSafeHwnd())
        m_pSource->DestroyWindow();
    m_pSource.reset();
}

CQBTer& CDocumentMergeContext::Source()
{
    QBX_ASSERT(m_pSource);
    return *m_pSource;
}

bool CDocumentMergeContext::MergeOneDocument(bool keepPosition)
{
    if (!m_pSource)
        return false;
    const long position = m_nLastPosition;
    const bool haveMore = m_bHaveMoreDocs;
    const bool merged =
        MergeOneDocument(*m_pSource, Destination(), m_strDataMarker.c_str(), m_nLastPosition, m_bHaveMoreDocs);
    if (keepPosition) {
        m_nLastPosition = position;
        m_bHaveMoreDocs = haveMore;
    }
    return merged;
}

bool CDocumentMergeContext::MergeOneDocument(CQBTer& source, CQBTer& destination, const char* marker,
                                             long& lastPosition, bool& haveMore)
{
    HWND ter = source.GetTerWindow();
    const long count = source.GetLineCount();
    if (!ter || lastPosition >= count || lastPosition < 0)
        return false;
    const std::string mark = marker ? marker : "";
    long recordStart = 0;
    long recordEnd = count - 1;
    if (mark.empty()) {
        QBX_ASSERT(0 == lastPosition);
        if (lastPosition != 0)
            return false;
        lastPosition = count - 1;
        haveMore = false;
    } else {
        const long from = source.LineIndex(lastPosition);
        const long found = TerSearchReplace(ter, mark.c_str(), nullptr, ter::SRCH_SEARCH, from, -1);
        if (found < 0) {
            haveMore = false;
            return false;
        }
        recordStart = source.LineFromChar(found) + 1;
        // A marker on the last line: no record follows it, and none will.
        if (recordStart >= count) {
            haveMore = false;
            return false;
        }
        const long next =
            TerSearchReplace(ter, mark.c_str(), nullptr, ter::SRCH_SEARCH, source.LineIndex(recordStart), -1);
        haveMore = next >= 0;
        if (haveMore) {
            const long row = source.LineFromChar(next);
            QBX_ASSERT(recordStart < row);
            if (recordStart >= row) {
                haveMore = false;
                return false;
            }
            lastPosition = row;
            recordEnd = row - 1;
        } else {
            lastPosition = count - 1;
        }
    }
    std::vector<std::string> values;
    for (int field = 1; field <= kFieldCount; ++field) {
        const long line = recordStart + field - 1;
        std::string value;
        // A field past the record's end still gets an empty value, so that its "@n" is taken out
        // of the destination instead of staying visible.
        if (line <= recordEnd) {
            source.GetLine(static_cast<int>(line), value);
            while (!value.empty() && (value.back() == '\x15' || value.back() == '\r' || value.back() == '\n'))
                value.pop_back();
        }
        values.push_back(value);
    }
    MergeFields(destination, values);
    return true;
}

void CDocumentMergeContext::MergeFields(CQBTer& destination, const std::vector<std::string>& values)
{
    HWND ter = destination.GetTerWindow();
    if (!ter)
        return;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < values.size(); ++i)
        names.push_back("@" + std::to_string(i + 1));
    // One walk over the text for all fields: the search goes on behind each
    // value, so a line that holds "@2" is never merged again.
    for (long at = 0;;) {
        long hit = -1;
        std::size_t which = 0;
        // The earliest field in the text wins, not the lowest number. In "Hi @2, @1" with "Bob" as
        // second value, "@2" at 3 is replaced first, the range being 3 to 4; the walk goes on at 6
        // and finds "@1" at 8.
        for (std::size_t i = 0; i < names.size(); ++i) {
            const long found = TerSearchReplace(ter, names[i].c_str(), nullptr, ter::SRCH_SEARCH, at, -1);
            if (found >= 0 && (hit < 0 || found < hit)) {
                hit = found;
                which = i;
            }
        }
        if (hit < 0)
            return;
        const long end = hit + static_cast<long>(names[which].size()) - 1;
        if (TerSearchReplace(ter, names[which].c_str(), values[which].c_str(), ter::SRCH_REPLACE, hit, end) < 0) {
            QBX_ASSERT(!"the field was replaced");
            return;
        }
        long length = 0;
        // Editor positions count characters while the value is UTF-8, so continuation bytes are
        // left out: a two-byte accented letter moves the position by one. Counting bytes would
        // jump over fields close behind the value.
        for (unsigned char c : values[which])
            length += (c & 0xC0) != 0x80;
        at = hit + length;
    }
}
