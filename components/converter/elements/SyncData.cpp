/*
 * Keeps the old synchronisation records in step with the archive and converts the remote file
 * description in both directions. Most fields go through ArchiveExchange, one statement for
 * reading and writing, so the order of the statements is the layout of the record. The workgroup
 * base hands its times, collisions and location to their own Serialize methods. Counts read from
 * the archive are checked against the bytes that remain before room is made for the entries.
 */
#include "components/converter/elements/SyncData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CRemoteFile, CObject, 0)
QBX_IMPLEMENT_SERIAL(CWorkgroupSyncBase, CCollectionData, 0)

namespace {

// Refuses a count the archive cannot hold, before anything is allocated.
void CheckAvailable(const CArchive& ar, std::uint64_t count, std::uint64_t size)
{
    // Dividing avoids a product of count and size that could overflow. With 100 bytes left and
    // entries of 8, 100 / 8 = 12, so 12 pass and 13 raise the exception. The size must not be 0.
    if (ar.IsLoading() && count > ar.GetRemaining() / size)
        throw CArchiveException(CArchiveException::endOfFile);
}

}  // namespace

// ---- Synchronisation records ------------------------------------------------------------

void COldSyncHistory::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting COldSyncHistory::Serialize");
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_Entries.size()));
        for (const Entry& entry : m_Entries)
            ar.Write(entry.data(), static_cast<UINT>(entry.size()));
    } else {
        const DWORD count = ar.ReadCount();
        CheckAvailable(ar, count, sizeof(Entry));
        // Replaces whatever entries were there, so a second read does not add to the first.
        m_Entries.assign(count, Entry{});
        for (Entry& entry : m_Entries) {
            if (ar.Read(entry.data(), static_cast<UINT>(entry.size())) != entry.size())
                throw CArchiveException(CArchiveException::endOfFile);
        }
    }
    QBX_CONVLOG("Finished COldSyncHistory::Serialize");
}

COldSyncItem::COldSyncItem(CElementData* pElement) : m_pElement(pElement)
{
    // The exception ends the construction, so a finished record has an item to return from
    // GetElement.
    if (!pElement) {
        QBX_ASSERT(pElement != nullptr);
        CQBXException::RaiseError("NULL != elem", nullptr, "COldSyncItem", __LINE__);
    }
}

void COldSyncItem::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting COldSyncItem::Serialize");
    // The words must be exchanged before HasHistory is asked, because the answer is bit 13 of the
    // second one, 0x2000.
    for (DWORD& word : m_dwWords)
        ArchiveExchange(ar, word);
    // The bit alone decides. A history held while the bit is clear is not written; when the bit is
    // set and no history exists, an empty one is written so that the record agrees with its bit.
    if (HasHistory()) {
        if (ar.IsLoading() && !m_pHistory)
            m_pHistory = std::make_unique<COldSyncHistory>();
        QBX_ASSERT(m_pHistory != nullptr);
        if (!m_pHistory)
            m_pHistory = std::make_unique<COldSyncHistory>();
        m_pHistory->Serialize(ar);
    }
    QBX_CONVLOG("Finished COldSyncItem::Serialize");
}

void COldDateTime::Serialize(CArchive& ar)
{
    ArchiveExchange(ar, m_nStatus);
    ArchiveExchange(ar, m_dDate);
}

// ---- Remote file ------------------------------------------------------------------------

CRemoteFile::CRemoteFile() : m_tTime(CTime(1970, 1, 2, 0, 0, 0).GetTime())
{
}

HRESULT CRemoteFile::ConvertOut(::CRemoteFile& target) const
{
    QBX_CONVLOG("Starting CRemoteFile::ConvertOut for \"" << m_strUrl << "\"");
    // Built in a CPublicRemoteFile, which offers the setters for size, time and port, and then
    // copied to the target in one step.
    CPublicRemoteFile file;
    file.SetUrl(m_strUrl);
    file.SetFlag(::CRemoteFile::kAnonymous, m_bAnonymous != 0);
    // Any non-zero value means anonymous, but only exactly 1 means that the password is saved: a
    // stored 2 leaves that flag off.
    file.SetFlag(::CRemoteFile::kSavePassword, m_bSavePassword == 1);
    file.SetPassword(m_strPassword);
    file.SetUserID(m_strUser);
    file.SetSize(m_dwSize);
    COleDateTime time;
    struct tm parts{};
    // tm_year counts from 1900 and tm_mon from 0: 2 January 1970 arrives as 70, 0, 2 and is set as
    // 1970, 1, 2. A time that cannot be split into parts is marked invalid.
    if (CTime(m_tTime).GetLocalTm(&parts))
        time.SetDateTime(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min,
                         parts.tm_sec);
    else
        time.SetStatus(COleDateTime::invalid);
    file.SetStoredTime(time);
    file.SetStoredPort(m_wPort);
    file.SetFlag(::CRemoteFile::kPassiveMode, m_bPassive != 0);
    target.Copy(&file);
    QBX_CONVLOG("Finished CRemoteFile::ConvertOut for \"" << m_strUrl << "\"");
    return S_OK;
}

HRESULT CRemoteFile::ConvertIn(const ::CRemoteFile& source)
{
    QBX_CONVLOG("CRemoteFile::ConvertIn");
    m_strUrl = source.GetUrl();
    m_bAnonymous = source.IsFlag(::CRemoteFile::kAnonymous) ? 1 : 0;
    m_bSavePassword = source.IsFlag(::CRemoteFile::kSavePassword) ? 1 : 0;
    m_strPassword = source.GetPassword();
    m_strUser = source.GetUserID();
    m_dwSize = static_cast<DWORD>(source.GetSize());
    m_tTime = 0;
    const COleDateTime time = source.GetTime();
    if (time.GetStatus() == COleDateTime::valid && time.GetYear() >= 1900) {
        // CTime takes the parts as local time, matching GetLocalTm in ConvertOut, so both
        // directions use the same clock.
        try {
            m_tTime = CTime(time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(),
                            time.GetSecond())
                          .GetTime();
        } catch (...) {
            // Outside what the old time holds: no time.
            m_tTime = 0;
        }
    }
    m_wPort = source.GetPort();
    m_bPassive = source.IsFlag(::CRemoteFile::kPassiveMode) ? 1 : 0;
    QBX_CONVLOG("CRemoteFile::ConvertIn End");
    return S_OK;
}

void CRemoteFile::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CRemoteFile::Serialize");
    // Writing picks the schema from the archive's version; reading replaces it with the record's
    // own. The tests below add up: schema 2 holds size, time and port and ends there, 4 also holds
    // the reserved number and the passive byte. Fields beyond the schema read keep their values,
    // such as port 21 in a new object.
    if (ar.IsStoring())
        m_dwSchema = CElementData::GetVersion(ar) < 89 ? 2 : 4;
    ArchiveExchange(ar, m_dwSchema);
    ArchiveExchange(ar, m_strUrl);
    ArchiveExchange(ar, m_bAnonymous);
    ArchiveExchange(ar, m_bSavePassword);
    ArchiveExchange(ar, m_strPassword);
    ArchiveExchange(ar, m_strUser);
    if (m_dwSchema >= 1) {
        ArchiveExchange(ar, m_dwSize);
        ArchiveExchange(ar, m_tTime);
    }
    if (m_dwSchema >= 2)
        ArchiveExchange(ar, m_wPort);
    if (m_dwSchema >= 3)
        ArchiveExchange(ar, m_dwReserved);
    if (m_dwSchema >= 4)
        ArchiveExchange(ar, m_bPassive);
    QBX_CONVLOG("Finished CRemoteFile::Serialize");
}

// ---- Workgroup synchronisation base -------------------------------------------------------

void CNetCollisionInfo::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting CNetCollisionInfo::Serialize");
    ArchiveExchange(ar, m_strComputer);
    m_odtTime.Serialize(ar);
    // Kept as it is, invalid or not.
    QBX_ASSERT(m_odtTime.m_nStatus == 0);
    QBX_CONVLOG("Finished CNetCollisionInfo::Serialize");
}

void CWorkgroupSyncBase::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    // A cancelled run leaves the base's own fields as they are, neither read nor written.
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CWorkgroupSyncBase::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CWorkgroupSyncBase::Serialize");
    const int v = GetVersion(ar);
    ArchiveExchange(ar, m_strText);
    // Both flags share one byte: A false and B true give 2. When storing, the unpacking below just
    // yields the same two values, so these lines serve both directions.
    BYTE flags = static_cast<BYTE>((m_bFlagA ? 1 : 0) | (m_bFlagB ? 2 : 0));
    ArchiveExchange(ar, flags);
    m_bFlagA = (flags & 1) != 0;
    m_bFlagB = (flags & 2) != 0;
    m_TimeA.Serialize(ar);
    m_TimeB.Serialize(ar);
    ArchiveExchange(ar, m_dwValueA);
    ArchiveExchange(ar, m_dwValueB);
    if (ar.IsStoring()) {
        ar << static_cast<LONG>(m_Collisions.size());
        for (const auto& collision : m_Collisions)
            collision->Serialize(ar);
        ar << static_cast<DWORD>(m_pLocation ? 1 : 0);
        if (m_pLocation)
            m_pLocation->Serialize(ar);
    } else {
        // The count is signed: a negative one is checked as 0 and the loop does not run, which
        // leaves the list empty. With 130 bytes left, 130 / 13 = 10 collisions pass and 11 raise
        // the end of file.
        LONG count = 0;
        ar >> count;
        m_Collisions.clear();
        // A collision takes at least a name's length byte and 12 bytes.
        CheckAvailable(ar, count < 0 ? 0 : static_cast<std::uint64_t>(count), 13);
        for (LONG i = 0; i < count; ++i) {
            // Held by a unique_ptr while it is read, so an exception from the archive frees it.
            auto collision = std::make_unique<CNetCollisionInfo>();
            collision->Serialize(ar);
            m_Collisions.push_back(std::move(collision));
        }
        // Dropped before the version test, so a record below 74 ends up without a location and not
        // with an earlier one. From 74 on any non-zero number means that a location follows.
        m_pLocation.reset();
        if (v >= 74) {
            DWORD present = 0;
            ar >> present;
            if (present) {
                m_pLocation = std::make_unique<CRemoteFile>();
                m_pLocation->Serialize(ar);
            }
        }
    }
    QBX_CONVLOG("Finished CWorkgroupSyncBase::Serialize");
}

HRESULT CWorkgroupSyncBase::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_TOPIC, pNode);
}

}  // namespace old_qb
