/*
 * Implements a list of texts that reports whole-list changes to its owner through Changed, and
 * saves and loads itself as a count followed by the texts. Changes are made first and reported
 * afterwards, so the owner sees the new state.
 */
#include "corestore/texts/StringListContent.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"

#include <algorithm>

void CStringListContent::RemoveAll()
{
    m_List.clear();
    Changed();
}

void CStringListContent::RemoveAt(POSITION pos)
{
    // pos must point at a text, not at End (). Positions of the other texts stay valid, as
    // std::list does not move them.
    m_List.erase(pos);
    Changed();
}

void CStringListContent::SetAt(POSITION pos, const std::string& text)
{
    *pos = text;
    Changed();
}

void CStringListContent::AddHead(const CStringList* pList)
{
    // The added texts keep their order: [a, b] put before [c] gives [a, b, c]. A null list adds
    // nothing but is still reported.
    if (pList)
        m_List.insert(m_List.begin(), pList->begin(), pList->end());
    Changed();
}

void CStringListContent::AddTail(const CStringList* pList)
{
    if (pList)
        m_List.insert(m_List.end(), pList->begin(), pList->end());
    Changed();
}

void CStringListContent::AddTail(const CStringSet& set)
{
    m_List.insert(m_List.end(), set.begin(), set.end());
    Changed();
}

void CStringListContent::SetStrings(const CStringList& list)
{
    // The list passed in must not be this object's own GetStrings (), which would be emptied here
    // before it is read.
    RemoveAll();
    m_List.insert(m_List.end(), list.begin(), list.end());
    Changed();
    Changed();
}

void CStringListContent::SetStrings(const CStringSet& set)
{
    RemoveAll();
    AddTail(set);
}

void CStringListContent::Copy(const CStringListContent& other)
{
    // Copying onto itself changes no text but still sends its one notification.
    if (&other == this) {
        Changed();
        return;
    }
    Hold();
    m_List = other.m_List;
    Release();
    Changed();
}

void CStringListContent::RemoveHead()
{
    if (!m_List.empty())
        m_List.pop_front();
}

void CStringListContent::RemoveTail()
{
    if (!m_List.empty())
        m_List.pop_back();
}

CStringListContent::POSITION CStringListContent::Find(const std::string& text)
{
    return std::find(m_List.begin(), m_List.end(), text);
}

CStringListContent::POSITION CStringListContent::FindIndex(int nIndex)
{
    // The range is checked first because stepping a list iterator past the end is undefined. The
    // step itself walks the list, so its cost grows with the index.
    if (nIndex < 0 || nIndex >= GetCount())
        return m_List.end();
    return std::next(m_List.begin(), nIndex);
}

unsigned CStringListContent::GetMemSizeEstimate(bool bIncludeItself) const
{
    unsigned n = bIncludeItself ? sizeof(*this) : 0;
    for (const std::string& text : m_List)
        n += static_cast<unsigned>(text.size());
    return n;
}

unsigned CStringListContent::GetDiskSizeEstimate() const
{
    // 4 bytes for the count, then 4 and the length for each text: "ab" and "cde" give 4 + 6 + 7 =
    // 17.
    unsigned n = 4;
    for (const std::string& text : m_List)
        n += static_cast<unsigned>(text.size()) + 4;
    return n;
}

void CStringListContent::Load(CQBXStreamHelper& sh)
{
    RemoveAll();
    std::int32_t nCount = 0;
    // The check that follows multiplies in 64 bits, as a large count times 4 would not fit in 32.
    // A count of 10 needs 40 bytes, so 39 remaining bytes raise.
    sh >> nCount;
    // Each text takes at least its 4-byte count.
    if (nCount > 0 && static_cast<std::uint64_t>(nCount) * 4 > sh.GetRemaining())
        CQBXException::RaiseError("nCount <= remaining", "String list count larger than its stream", "StringListContent",
                                  __LINE__);
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::string text;
        sh >> text;
        m_List.push_back(std::move(text));
    }
}

void CStringListContent::Save(CQBXStreamHelper& sh) const
{
    sh << static_cast<std::int32_t>(m_List.size());
    for (const std::string& text : m_List)
        sh << text;
}
