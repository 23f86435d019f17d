/*
 * Reads and writes the view contexts of an old file and carries them into the contexts, filters
 * and Selector settings of the current document. Each Serialize works both ways, chosen by
 * IsStoring, so a change to one branch needs its mirror in the other. The definitions give a
 * context its name, paths and filter; the per-item records are made by the owning item and read
 * through virtual calls, each class adding its bytes after those of its base. Both conversions
 * reach the context's filter through GetOrCreateContextFilter. They look items up in the
 * converter's shared maps, which must be filled first.
 */
#include "components/converter/elements/ContextData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/ElementData.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/tree/Node.h"
#include "corestore/tree/NodePath.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/codepage.h"

namespace old_qb {

namespace {

// A list count: u16 from version 90, u32 below.
DWORD SerializeCount(CArchive& ar, int version, std::size_t count)
{
    // Storing writes the count it is given and returns it; loading ignores the argument and
    // returns the count read. From version 90 only the low 16 bits are written, so a list must
    // stay within 65535 entries to be read back whole.
    if (ar.IsStoring()) {
        if (version >= 90)
            ar << static_cast<WORD>(count);
        else
            ar << static_cast<DWORD>(count);
        return static_cast<DWORD>(count);
    }
    if (version >= 90) {
        WORD n = 0;
        ar >> n;
        return n;
    }
    DWORD n = 0;
    ar >> n;
    return n;
}

}  // namespace

// ---- Search keys and expressions --------------------------------------------------------

void CSearchKey::SerializeHeader(CArchive& ar, BYTE extraBits, BYTE& readFlags)
{
    // The flag byte tells which values follow, and values at their defaults (C 0, D empty, E
    // 0xFFFFFFFF) are left out. With option A on and C at 7, the flags are 0x05 and only C
    // follows. The caller's extra bits go into the same byte and must lie above bit 4.
    if (ar.IsStoring()) {
        BYTE f = extraBits;
        if (m_bOptionA)
            f |= 0x01;
        if (m_bOptionB)
            f |= 0x02;
        if (m_dwValueC != 0)
            f |= 0x04;
        if (!m_strTextD.empty())
            f |= 0x08;
        if (m_dwValueE != 0xFFFFFFFFu)
            f |= 0x10;
        ar << f;
        if (f & 0x04)
            ar << m_dwValueC;
        if (f & 0x08)
            ar << m_strTextD;
        if (f & 0x10)
            ar << m_dwValueE;
        // Handed back in both directions, so the expression can test its own bit 0x20 the same way
        // when writing and reading.
        readFlags = f;
        return;
    }
    BYTE f = 0;
    ar >> f;
    m_bOptionA = (f & 0x01) != 0;
    m_bOptionB = (f & 0x02) != 0;
    // A value whose bit is clear leaves the member as it was, which for a newly made key is the
    // default. The order C, D, E must match the writing above.
    if (f & 0x04)
        ar >> m_dwValueC;
    if (f & 0x08)
        ar >> m_strTextD;
    if (f & 0x10)
        ar >> m_dwValueE;
    readFlags = f;
}

void CSearchKey::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CSearchKey::Serialize");
    BYTE f = 0;
    SerializeHeader(ar, 0, f);
    if (ar.IsStoring()) {
        ar << m_strKey;
    } else {
        // Read into a local and passed through SetKey, so that the length and the wildcard index
        // agree with the text.
        CString key;
        ar >> key;
        SetKey(key);
    }
    QBX_CONVLOG("Finished CSearchKey::Serialize");
}

// Keeps the text, its length and its wildcard index in step. For a key of "ab", 0x1F, "cd" the
// length is 5 and the index 2; without a 0x1F the index is -1. The search runs on the cut text, so
// a 0x1F past the first 255 characters does not count.
void CSearchKey::SetKey(const CString& key)
{
    _brtrace_("CSearchKey::SetKey enter, KeyLength=%d\n", static_cast<int>(key.size()));
    m_strKey = key.substr(0, kMaxKeyLength);
    m_lenKey = static_cast<int>(m_strKey.size());
    const std::size_t at = m_strKey.rfind('\x1F');
    m_idxWildcard = at == CString::npos ? -1 : static_cast<int>(at);
    _brtrace_("CSearchKey::SetKey exit, m_lenKey=%d, m_idxWildcard=%d\n", m_lenKey, m_idxWildcard);
}

// Hides the base method, which is not virtual, so it has to be called on the command type itself
// to take in the two values after the key.
void CRegularExpression::CRegExpCmd::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CRegularExpression::CRegExpCmd::Serialize");
    CSearchKey::Serialize(ar);
    if (ar.IsStoring())
        ar << m_nValue1 << m_nValue2;
    else
        ar >> m_nValue1 >> m_nValue2;
    QBX_CONVLOG("Finished CRegularExpression::CRegExpCmd::Serialize");
}

void CRegularExpression::Reset()
{
    m_Commands.clear();
    m_bHasCommands = false;
    m_bSeveralCommands = false;
    m_strExpression.clear();
}

// Uses only the header part of the key: the expression's own text takes the place of the key text.
// Bit 0x20 announces the command list, and an expression without commands writes no count at all.
void CRegularExpression::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CRegularExpression::Serialize");
    if (ar.IsStoring()) {
        BYTE f = 0;
        SerializeHeader(ar, m_Commands.empty() ? 0 : 0x20, f);
        ar << m_strExpression;
        if (f & 0x20) {
            ar << static_cast<WORD>(m_Commands.size());
            for (CRegExpCmd& cmd : m_Commands)
                cmd.Serialize(ar);
        }
    } else {
        Reset();
        BYTE f = 0;
        SerializeHeader(ar, 0, f);
        ar >> m_strExpression;
        if (f & 0x20) {
            WORD n = 0;
            ar >> n;
            for (WORD i = 0; i < n; ++i) {
                CRegExpCmd cmd;
                cmd.Serialize(ar);
                m_Commands.push_back(std::move(cmd));
            }
            // One command sets only the first flag, two or more set both. When bit 0x20 is clear,
            // both stay false from the reset.
            m_bHasCommands = n >= 1;
            m_bSeveralCommands = n > 1;
        }
    }
    QBX_CONVLOG("Finished CRegularExpression::Serialize");
}

// ---- Paths and context definitions -----------------------------------------------------

void CCurrentPath::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCurrentPath::Serialize");
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(m_Guids.size());
        for (const GUID& guid : m_Guids)
            WriteGuid(ar, guid);
        ar << m_nTopIndex << m_nBottomIndex;
    } else {
        WORD n = 0;
        ar >> n;
        m_Guids.clear();
        for (WORD i = 0; i < n; ++i)
            m_Guids.push_back(ReadGuid(ar));
        ar >> m_nTopIndex >> m_nBottomIndex;
    }
    QBX_CONVLOG("Finished CCurrentPath::Serialize");
}

// Only the first GUID is looked up; the others and the two indexes play no part. A GUID missing
// from the identifier map is no error and leaves the path untouched, while a mapped identifier
// without a node in the document is a failure.
HRESULT CCurrentPath::ConvertOut(CQBX& doc, CNodePath& path) const
{
    QBX_CONVLOG("Starting CCurrentPath::ConvertOut");
    QBX_CONVLOG("Path size is" << m_Guids.size());
    if (!m_Guids.empty()) {
        const auto& map = GetConverterParameters().IdentifierMap;
        auto it = map.find(m_Guids.front());
        if (it != map.end()) {
            CNode* pNode = doc.GetNodeByID(it->second, true, false);
            if (!pNode) {
                QBX_ASSERT(pNode);
                QBX_CONVLOG("Failed CurrentPath::ConvertOut");
                return E_FAIL;
            }
            path.CreateNodePath(pNode);
        }
    }
    QBX_CONVLOG("Finished CCurrentPath::ConvertOut");
    return S_OK;
}

void CContextID::Serialize(CArchive& ar, int v)
{
    if (ar.IsStoring()) {
        // The low three bits come from the member, the others are worked out from the content. In
        // version 92, flags of 2 with only a current path filled give 0x12.
        BYTE f = static_cast<BYTE>(m_nFlags & 7);
        if (v >= 92) {
            if (!m_FilterPath.IsEmpty())
                f |= 0x08;
            if (!m_CurrentPath.IsEmpty())
                f |= 0x10;
        }
        // Bit 5 only reports that there are commands. From version 93 the expression follows
        // whether it is set or not, and carries its own command bit.
        if (v >= 93 && !m_Expression.m_Commands.empty())
            f |= 0x20;
        ar << m_strName;
        WriteGuid(ar, m_uuid);
        ar << f;
        SerializeParts(ar, v, f);
        return;
    }
    BYTE f = 0;
    ar >> m_strName;
    m_uuid = ReadGuid(ar);
    ar >> f;
    // The content bits are dropped here because storing works them out again from the paths and
    // the expression.
    m_nFlags = static_cast<BYTE>(f & 7);
    SerializeParts(ar, v, f);
}

// Shared by both directions, so the order of comment, filter path, current path and expression
// stays the same. It relies on the flag byte alone to know what is present; below version 92 the
// path bits are ignored.
void CContextID::SerializeParts(CArchive& ar, int v, BYTE f)
{
    if (f & 0x01)
        ArchiveExchange(ar, m_strComment);
    if (v >= 92) {
        if (f & 0x08)
            m_FilterPath.Serialize(ar);
        if (f & 0x10)
            m_CurrentPath.Serialize(ar);
    }
    if (v >= 93)
        m_Expression.Serialize(ar);
}

// The new filter's identifier goes into the context, so a later call for the same context finds
// that filter instead of making a second one.
CQBFilter* GetOrCreateContextFilter(CQBX& doc, CQBXContext& context)
{
    CFilterMgr& mgr = doc.GetFilterManager();
    if (context.GetFilterID().IsNull()) {
        CQBFilter* pNew = mgr.CreateFilter();
        if (!pNew) {
            QBX_ASSERT(pNew);
            return nullptr;
        }
        context.SetFilterID(pNew->GetID());
    }
    return mgr.GetFilter(context.GetFilterID());
}

// Fills the context step by step, so a failure part way leaves the earlier settings, such as the
// name, in place.
HRESULT CContextID::ConvertOut(CQBX& doc, CQBXContext& context) const
{
    QBX_CONVLOG("Starting CElementData::CContextID::ConvertOut");
    context.SetName(StoredBytesToUtf8(m_strName).c_str());
    CNodePath current;
    if (FAILED(m_CurrentPath.ConvertOut(doc, current))) {
        QBX_CONVLOG("Failed CElementData::CContextID::ConvertOut");
        return E_FAIL;
    }
    context.SetCurrentNodePath(current);
    context.SetFiltering((m_nFlags & kFiltering) != 0);
    context.SetManual((m_nFlags & kFiltering) != 0);
    context.SetFilesMode((m_nFlags & kFilesMode) ? 1 : 0);
    // An empty filter path makes no filter. A path whose item was not converted still succeeds, so
    // the filter is made and gets an empty node path.
    if (!m_FilterPath.IsEmpty()) {
        CNodePath filterPath;
        CQBFilter* pFilter = nullptr;
        if (SUCCEEDED(m_FilterPath.ConvertOut(doc, filterPath)))
            pFilter = GetOrCreateContextFilter(doc, context);
        // One check serves both failures: pFilter is still null when the path did not convert, and
        // null again when no filter could be had.
        if (!pFilter) {
            QBX_ASSERT(pFilter);
            QBX_CONVLOG("Failed CElementData::CContextID::ConvertOut");
            return E_FAIL;
        }
        pFilter->SetCurrentNodePath(filterPath);
    }
    QBX_CONVLOG("Finished CElementData::CContextID::ConvertOut");
    return S_OK;
}

void CContextIDs::Serialize(CArchive& ar, int version)
{
    QBX_CONVLOG("Starting CContextIDs::Serialize");
    if (ar.IsStoring()) {
        SerializeCount(ar, version, m_IDs.size());
        for (CContextID& id : m_IDs)
            id.Serialize(ar, version);
    } else {
        // Cleared before reading, so loading replaces the list rather than adding to it.
        m_IDs.clear();
        const DWORD n = SerializeCount(ar, version, 0);
        QBX_CONVLOG("IDs number is " << n);
        for (DWORD i = 0; i < n; ++i) {
            QBX_CONVLOG("Serializing ID # " << i);
            CContextID id;
            id.Serialize(ar, version);
            m_IDs.push_back(std::move(id));
            QBX_ASSERT(m_IDs.size() <= 32767);
        }
    }
    QBX_CONVLOG("Finished CContextIDs::Serialize");
}

// The pointer leads into the vector and holds only until the list is changed.
const CContextID* CContextIDs::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return &m_IDs[static_cast<std::size_t>(index)];
}

// ---- Context records -------------------------------------------------------------------

void CElementContext::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CElementData::CElementContext::Serialize ");
    // The compact routines work on POINT and RECT, so the 16-bit members are widened here and,
    // after reading, copied back.
    POINT pt{m_pt[0], m_pt[1]};
    RECT rc{m_rc[0], m_rc[1], m_rc[2], m_rc[3]};
    if (ar.IsStoring()) {
        BYTE b = 0;
        // Flags X and Y are bit pairs of which only the upper bit is tested. Reading sets or
        // clears both bits of a pair together. With X on and a point of (0, 5), b is 0x03.
        if (m_dwFlags & (1u << 17))
            b |= 0x01;
        if (m_pt[0] != 0 || m_pt[1] != 0)
            b |= 0x02;
        if (m_dwFlags & (1u << 19))
            b |= 0x04;
        ar << static_cast<WORD>(m_dwFlags & 0xFFFF) << b;
        if (b & 0x02)
            SerializeCompactPoint(ar, pt);
        SerializeCompactRect(ar, rc);
    } else {
        WORD low = 0;
        BYTE b = 0;
        ar >> low >> b;
        // The low half is replaced, the X and Y pairs are set from b, and bits 20 to 31 keep their
        // values.
        m_dwFlags = (m_dwFlags & 0xFFFF0000u) | low;
        m_dwFlags = (b & 0x01) ? (m_dwFlags | kFlagX) : (m_dwFlags & ~kFlagX);
        m_dwFlags = (b & 0x04) ? (m_dwFlags | kFlagY) : (m_dwFlags & ~kFlagY);
        // A point that is not in the data means (0, 0), not whatever the record held before.
        pt = POINT{0, 0};
        if (b & 0x02)
            SerializeCompactPoint(ar, pt);
        SerializeCompactRect(ar, rc);
        m_pt[0] = static_cast<SHORT>(pt.x);
        m_pt[1] = static_cast<SHORT>(pt.y);
        m_rc[0] = static_cast<SHORT>(rc.left);
        m_rc[1] = static_cast<SHORT>(rc.top);
        m_rc[2] = static_cast<SHORT>(rc.right);
        m_rc[3] = static_cast<SHORT>(rc.bottom);
    }
    QBX_CONVLOG("Finished CElementData::CElementContext::Serialize ");
}

// The two Selector bits come from the owning item, not from this record. Joining the filter needs
// the item's node identifier in ConvertMap, so the item's node must be known by then. A missing
// identifier, document or filter does not change the result, which is S_OK.
HRESULT CElementContext::ConvertOut(const CElementData& owner, CQBXContext& context, CSelectorContext& selector)
{
    QBX_CONVLOG("Starting CElementData::CElementContext::ConvertOut");
    selector.SetCaptionColorBit((owner.m_wFlagsA & CElementData::FA_CAPTION_COLOR_BIT) != 0);
    selector.SetPositioned((owner.m_wFlagsA & CElementData::FA_POSITIONED) != 0);
    if (m_dwFlags & kInFilter) {
        CQBXID id;
        if (!GetConverterParameters().ConvertMap.GetNodeID(&owner, id)) {
            QBX_ASSERT(false);
        } else if (CQBX* pQBX = context.GetQBX()) {
            CQBFilter* pFilter = GetOrCreateContextFilter(*pQBX, context);
            if (pFilter) {
                pFilter->AddNode(id, nullptr, false);
                CFilterData data;
                QBX_ASSERT(pFilter->GetFilterData(id, data));
            }
        } else {
            QBX_ASSERT(false);
        }
    }
    QBX_CONVLOG("Finished CElementData::CElementContext::ConvertOut");
    return S_OK;
}

void CCollectionContext::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CCollectionData::CCollectionContext::Serialize");
    CElementContext::Serialize(ar);
    // The view origin: two signed 12-bit values in bits 8-19 and 20-31.
    auto signed12 = [](DWORD bits) { return static_cast<LONG>((bits & 0x800) ? (bits | ~0xFFFu) : bits); };
    // A field of 0xFFE has bit 0x800 set and widens to -2, while 0x005 stays 5. The upper field
    // needs no mask, since shifting by 20 leaves just 12 bits.
    POINT origin{signed12((m_dwWord >> 8) & 0xFFF), signed12(m_dwWord >> 20)};
    if (ar.IsStoring()) {
        ar << static_cast<BYTE>(m_dwWord & 0xFF);
        SerializeCompactPoint(ar, origin);
    } else {
        BYTE low = 0;
        ar >> low;
        SerializeCompactPoint(ar, origin);
        // Masking turns -2 back into 0xFFE, so values from -2048 to 2047 survive the round trip.
        // Without the mask, the sign bits of x would run into the field of y.
        m_dwWord = low | ((static_cast<DWORD>(origin.x) & 0xFFF) << 8) | ((static_cast<DWORD>(origin.y) & 0xFFF) << 20);
    }
    QBX_CONVLOG("Finished CCollectionData::CCollectionContext::Serialize");
}

HRESULT CCollectionContext::ConvertOut(const CElementData& owner, CQBXContext& context, CSelectorContext& selector)
{
    QBX_CONVLOG("Starting CCollectionData::CCollectionContext::ConvertOut");
    // The base class goes first because it makes the filter and adds the item to it; the code
    // below only looks the filter up and sets the item's expanded state there.
    HRESULT hr = CElementContext::ConvertOut(owner, context, selector);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CCollectionData::CCollectionContext::ConvertOut");
        return hr;
    }
    selector.SetExpanded((m_dwWord & 1u) != 0);
    if (m_dwFlags & kInFilter) {
        CQBXID id;
        CQBX* pQBX = context.GetQBX();
        CQBFilter* pFilter = nullptr;
        // A missing identifier or document leaves pFilter null and ends in the assertion, but the
        // conversion still succeeds.
        if (GetConverterParameters().ConvertMap.GetNodeID(&owner, id) && pQBX)
            pFilter = pQBX->GetFilterManager().GetFilter(context.GetFilterID());
        if (pFilter)
            pFilter->SetExpandedInFilter(id, (m_dwWord & 2u) != 0);
        else
            QBX_ASSERT(pFilter);
    }
    QBX_CONVLOG("Finished CCollectionData::CCollectionContext::ConvertOut");
    return hr;
}

void CFileContext::Serialize(CArchive& ar)
{
    CCollectionContext::Serialize(ar);
    if (ar.IsStoring())
        ar << m_byFile;
    else
        ar >> m_byFile;
}

// The open state is set only after the collection part has succeeded; otherwise that failure is
// passed on.
HRESULT CFileContext::ConvertOut(const CElementData& owner, CQBXContext& context, CSelectorContext& selector)
{
    HRESULT hr = CCollectionContext::ConvertOut(owner, context, selector);
    if (SUCCEEDED(hr))
        selector.SetOpenInSelector((m_byFile & 1u) != 0);
    return hr;
}

void CContexts::Serialize(CArchive& ar, CElementData& owner, int version)
{
    QBX_CONVLOG("Starting CElementData::CContexts::Serialize ");
    if (ar.IsStoring()) {
        SerializeCount(ar, version, m_Records.size());
        for (auto& record : m_Records)
            record->Serialize(ar);
    } else {
        m_Records.clear();
        const DWORD n = SerializeCount(ar, version, 0);
        QBX_CONVLOG("Contexts number is " << n);
        for (DWORD i = 0; i < n; ++i) {
            QBX_CONVLOG("Serializing context " << i);
            // The data carries no type mark for a record. The owner therefore has to make the same
            // class that was written, or the reading position of all that follows would be off.
            std::unique_ptr<CElementContext> record = owner.NewContext();
            record->Serialize(ar);
            m_Records.push_back(std::move(record));
        }
    }
    QBX_CONVLOG("Finished CElementData::CContexts::Serialize ");
}

// Here the count is 16 bits in every version. The order of the list matters, as its last entry is
// the one without a parent.
void SerializeRecycleInfo(CArchive& ar, std::vector<CRecycleInfo>& list)
{
    if (ar.IsStoring()) {
        ar << static_cast<WORD>(list.size());
        for (CRecycleInfo& info : list) {
            QBX_CONVLOG("Starting CElementData::CRecycleInfo::Serialize ");
            ar << info.m_nIndex << info.m_dwParentNumber << info.m_strCaption;
            QBX_CONVLOG("Finished CElementData::CRecycleInfo::Serialize ");
        }
        return;
    }
    WORD n = 0;
    ar >> n;
    list.clear();
    for (WORD i = 0; i < n; ++i) {
        QBX_CONVLOG("Starting CElementData::CRecycleInfo::Serialize ");
        CRecycleInfo info;
        ar >> info.m_nIndex >> info.m_dwParentNumber >> info.m_strCaption;
        list.push_back(std::move(info));
        QBX_CONVLOG("Finished CElementData::CRecycleInfo::Serialize ");
    }
}

}  // namespace old_qb
