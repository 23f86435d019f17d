#include "corestore/managers/ViewDataManager.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageData.h"
#include "corestore/Raise_p.h"

namespace {
constexpr char kSource[] = "ViewDataManager";

// The bytes of one record's view data at a stream version.
template <class T>
std::uint64_t DataBytes(int nVersion);
template <>
std::uint64_t DataBytes<CAttachmentViewData>(int)
{
    return 1;
}
template <>
std::uint64_t DataBytes<CCalendarViewData>(int nVersion)
{
    return (nVersion >= CCalendarViewData::SV_SWITCHES ? 2 : 0) + 4 + 12 + 12 + 16;
}
template <>
std::uint64_t DataBytes<CDBViewData>(int)
{
    return 0;
}
template <>
std::uint64_t DataBytes<CImageViewData>(int)
{
    return 4;
}

}  // namespace

void CAttachmentViewData::Load(CQBXStreamHelper& sh, int)
{
    sh >> m_Flags;
}

void CAttachmentViewData::Save(CQBXStreamHelper& sh, int) const
{
    sh << m_Flags;
}

// --- CViewDataManagerTemplate --------------------------------------------------------------

template <class T>
T* CViewDataManagerTemplate<T>::CreateViewData(const CQBXID& id, const T* pSource)
{
    std::unique_ptr<T>& entry = m_Data[id];
    if (!entry)
        entry = std::make_unique<T>();
    if (pSource)
        *entry = *pSource;
    return entry.get();
}

template <class T>
T* CViewDataManagerTemplate<T>::GetViewData(const CQBXID& id) const
{
    auto found = m_Data.find(id);
    return found == m_Data.end() ? nullptr : found->second.get();
}

template <class T>
void CViewDataManagerTemplate<T>::DeleteViewData(const CQBXID& id)
{
    corestore::RaiseUnless(m_Data.erase(id) != 0, "bHave", "View Data not present", kSource);
}

template <class T>
void CViewDataManagerTemplate<T>::CreateDuplicates(const CQBXID& newID, const CQBXID& oldID)
{
    const T* pOld = GetViewData(oldID);
    if (!pOld || newID == oldID)
        return;
    const bool bCreated = !Have(newID);
    const T copy = *pOld;
    CreateViewData(newID, &copy);
    Notify(newID, bCreated);
}

template <class T>
void CViewDataManagerTemplate<T>::Notify(const CQBXID& id, bool bCreated, bool bDeleted)
{
    if (bCreated && bDeleted)
        return;
    QBXNtf ntf;
    ntf.m_ID = id;
    NotifyOwner(bCreated ? QN_VIEW_DATA_CREATED : bDeleted ? QN_VIEW_DATA_DELETED : QN_VIEW_DATA_CHANGED, &ntf);
}

template <class T>
template <class F>
void CViewDataManagerTemplate<T>::SetValue(const CQBXID& id, F change)
{
    const bool bCreated = !Have(id);
    T* pData = CreateViewData(id);
    change(*pData);
    const bool bDeleted = pData->IsDefault();
    if (bDeleted)
        DeleteViewData(id);
    Notify(id, bCreated, bDeleted);
}

template <class T>
typename CViewDataManagerTemplate<T>::Records CViewDataManagerTemplate<T>::Read(CQBXStreamHelper& sh, int nVersion)
{
    std::int32_t count = 0;
    sh >> count;
    Records records;
    if (count <= 0)
        return records;
    corestore::RaiseUnless(static_cast<std::uint64_t>(count) * (16 + DataBytes<T>(nVersion)) <= sh.GetRemaining(),
                           "nCount <= nRemaining", "A view data count does not match its stream", kSource);
    records.reserve(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        CQBXID id;
        sh >> id;
        T data;
        data.Load(sh, nVersion);
        records.emplace_back(id, data);
    }
    return records;
}

template <class T>
void CViewDataManagerTemplate<T>::Take(Records records)
{
    for (const auto& [id, data] : records)
        CreateViewData(id, &data);
}

template <class T>
void CViewDataManagerTemplate<T>::Save(CQBXStreamHelper& sh, int nVersion, const CViewDataManager& manager,
                                       const CNode* pRoot, const CFileNode* pFile, CSaveLoad& p) const
{
    std::vector<std::pair<CQBXID, const T*>> saved;
    for (const auto& [id, pData] : m_Data) {
        if (manager.CanSaveProperty(id, pRoot, pFile, &p))
            saved.emplace_back(id, pData.get());
    }
    sh << static_cast<std::int32_t>(saved.size());
    for (const auto& [id, pData] : saved) {
        sh << CElementPropertyManager::Remapped(id, &p, true);
        pData->Save(sh, nVersion);
    }
}

template class CViewDataManagerTemplate<CAttachmentViewData>;
template class CViewDataManagerTemplate<CCalendarViewData>;
template class CViewDataManagerTemplate<CDBViewData>;
template class CViewDataManagerTemplate<CImageViewData>;

// --- The sub-managers' values ---------------------------------------------------------------

unsigned char CAttachmentViewDataManager::Flags(const CQBXID& id) const
{
    const CAttachmentViewData* pData = GetViewData(id);
    return pData ? pData->m_Flags : 0;
}

void CAttachmentViewDataManager::SetFlag(const CQBXID& id, unsigned char flag, bool on)
{
    SetValue(id, [&](CAttachmentViewData& data) {
        data.m_Flags = static_cast<unsigned char>(on ? (data.m_Flags | flag) : (data.m_Flags & ~flag));
    });
}

bool CImageViewDataManager::IsViewAsThumbnail(const CQBXID& id) const
{
    const CImageViewData* pData = GetViewData(id);
    return pData ? pData->IsViewAsThumbnail() : CImageViewData().IsViewAsThumbnail();
}

short CImageViewDataManager::GetZoom(const CQBXID& id) const
{
    const CImageViewData* pData = GetViewData(id);
    return pData ? pData->GetZoom() : CImageViewData().GetZoom();
}

void CImageViewDataManager::SetViewAsThumbnail(const CQBXID& id, bool on)
{
    SetValue(id, [&](CImageViewData& data) { data.SetViewAsThumbnail(on); });
}

void CImageViewDataManager::SetZoom(const CQBXID& id, short nZoom)
{
    SetValue(id, [&](CImageViewData& data) { data.SetZoom(nZoom); });
}

// --- CViewDataManager -----------------------------------------------------------------------

CViewDataManager::CViewDataManager() : CElementPropertyManager(SP_PARENT_FILE)
{
    m_Calendar.SetOwner(this);
    m_DB.SetOwner(this);
    m_Attachments.SetOwner(this);
    m_Images.SetOwner(this);
}

CViewDataManager::~CViewDataManager() = default;

void CViewDataManager::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    if (!pNtf)
        return;
    const CQBXID id = pNtf->m_ID;
    CQBEvent event(m_pQBX, CQBEvent::ET_VIEW_DATA_CHANGED, std::make_unique<CQBEvID>(id), false, true);
    switch (notification) {
    case QN_VIEW_DATA_CREATED:
        AddProperty(id);
        break;
    case QN_VIEW_DATA_DELETED:
        RemoveProperty(id);
        break;
    case QN_VIEW_DATA_CHANGED:
        SetDirtyClosestFile(id);
        break;
    default:
        break;
    }
}

bool CViewDataManager::HaveProperty(const CQBXID& id) const
{
    return m_Attachments.Have(id) || m_Calendar.Have(id) || m_DB.Have(id) || m_Images.Have(id);
}

bool CViewDataManager::HoldsNoProperty() const
{
    return m_Attachments.GetCount() == 0 && m_Calendar.GetCount() == 0 && m_DB.GetCount() == 0 &&
           m_Images.GetCount() == 0;
}

void CViewDataManager::CreateDuplicates(const CQBXID& newID, const CQBXID& oldID)
{
    m_Attachments.CreateDuplicates(newID, oldID);
    m_Calendar.CreateDuplicates(newID, oldID);
    m_DB.CreateDuplicates(newID, oldID);
    m_Images.CreateDuplicates(newID, oldID);
}

void CViewDataManager::Load(CSaveLoad& p, unsigned n)
{
    LoadKeepingDamaged(p, n, [&](CQBXStreamHelper& sh) { LoadRecords(p, sh); });
}

void CViewDataManager::LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh)
{
    const int version = LoadStreamVersion(sh, p.GetStreamVersion() < 1 ? 1 : p.GetStreamVersion());
    auto attachments = CAttachmentViewDataManager::Read(sh, version);
    auto calendars = CCalendarViewDataManager::Read(sh, version);
    auto databases = CDBViewDataManager::Read(sh, version);
    auto images = CImageViewDataManager::Read(sh, version);
    corestore::RaiseUnless(sh.GetRemaining() == 0, "nRead == nSize", "The view data do not fill their stream",
                           kSource);
    // Nothing is taken over before the whole stream has read.
    auto remap = [&](auto& records) {
        for (auto& record : records)
            record.first = Remapped(record.first, &p, false);
        return std::move(records);
    };
    m_Attachments.Take(remap(attachments));
    m_Calendar.Take(remap(calendars));
    m_DB.Take(remap(databases));
    m_Images.Take(remap(images));
    if (p.IsFile())
        SetFileDirty(p.GetNode()->GetID(), false);
}

bool CViewDataManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    if (bool bWritten = false; SaveEndsEarly(p, n, bForce, bWritten))
        return bWritten;
    CNode* pRoot = p.GetNode();
    const CFileNode* pFile = pRoot->GetClosestFile(true);
    // Written also when it holds no record.
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        return false;
    SavingVersion(p, sh);
    const int version = p.GetSavingVersion() < 1 ? 1 : p.GetSavingVersion();
    SetStreamVersion(version);
    m_Attachments.Save(sh, version, *this, pRoot, pFile, p);
    m_Calendar.Save(sh, version, *this, pRoot, pFile, p);
    m_DB.Save(sh, version, *this, pRoot, pFile, p);
    m_Images.Save(sh, version, *this, pRoot, pFile, p);
    if (p.IsFile())
        SetFileDirty(pRoot->GetID(), false);
    return true;
}
