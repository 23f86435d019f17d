// CViewDataManager: the per-document manager of the view state that
// attachments, calendars, databases and images keep outside the item, by
// item identifier, stored per data file (save mode 0) in one stream
// "ViewData" per root item:
//
//   header        as every manager's (name, zero byte, saving version)
//   4 blocks      attachment, calendar, database, image; each an int32
//                 count (written also when 0, read as empty when 0 or
//                 less) and per record the item's identifier (16) and
//                 its view data: attachment 1 byte; calendar as
//                 CCalendarViewData writes it at the stream's version;
//                 database nothing; image one int32.
//
// The stream is read whole before anything is taken over: one that does
// not read (a count beyond its bytes, bytes left over) changes nothing and
// goes back to the file unchanged. A change of view data made through a
// sub-manager's Notify marks the item's data file dirty inside an event
// ET_VIEW_DATA_CHANGED. The thread that owns the model uses it.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/QBXID.h"
#include "corestore/managers/ElementPropertyManager.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

class CCalendarViewData;
class CImageViewData;
class CQBXStreamHelper;
class CViewDataManager;

// How an attachment window shows its file: as a picture (0x01), as a
// thumbnail of it (0x02); 0 shows its icon.
class CAttachmentViewData {
public:
    static constexpr unsigned char kViewAsImage = 0x01;
    static constexpr unsigned char kViewAsThumbnail = 0x02;
    bool IsDefault() const { return m_Flags == 0; }
    void Load(CQBXStreamHelper& sh, int nVersion);
    void Save(CQBXStreamHelper& sh, int nVersion) const;
    unsigned char m_Flags = 0;
};

// A database window keeps nothing yet: its records are identifiers only.
class CDBViewData {
public:
    bool IsDefault() const { return true; }
    void Load(CQBXStreamHelper&, int) {}
    void Save(CQBXStreamHelper&, int) const {}
};

// The view data of one kind by item identifier, ordered by identifier.
// Its owner is the CViewDataManager, told through Notify.
template <class T>
class CViewDataManagerTemplate : public CContent {
public:
    CViewDataManagerTemplate() = default;
    CViewDataManagerTemplate(const CViewDataManagerTemplate&) = delete;
    CViewDataManagerTemplate& operator=(const CViewDataManagerTemplate&) = delete;

    // The item's view data, made with default values when it has none; a
    // source is copied into it. Tells nobody: the caller calls Notify.
    T* CreateViewData(const CQBXID& id, const T* pSource = nullptr);
    T* GetViewData(const CQBXID& id) const;
    // Raises "View Data not present" when the item has none.
    void DeleteViewData(const CQBXID& id);
    void Clear() { m_Data.clear(); }
    bool Have(const CQBXID& id) const { return m_Data.count(id) != 0; }
    std::size_t GetCount() const { return m_Data.size(); }
    // The new item gets a copy of the old one's view data (and the owner
    // hears of it as a creation, so that the copy's data file stores it).
    void CreateDuplicates(const CQBXID& newID, const CQBXID& oldID);
    // Tells the owner: QN_VIEW_DATA_CREATED, QN_VIEW_DATA_DELETED or
    // QN_VIEW_DATA_CHANGED; nothing when the entry was made and dropped in
    // one step.
    void Notify(const CQBXID& id, bool bCreated, bool bDeleted = false);

    // One block of the stream. Read answers the records without taking
    // them over (raises for a count beyond the bytes, or short bytes);
    // Take adds them, identifiers already mapped.
    using Records = std::vector<std::pair<CQBXID, T>>;
    static Records Read(CQBXStreamHelper& sh, int nVersion);
    void Take(Records records);
    // The records that the manager lets into the stream of this root
    // item and data file, identifiers through the save-side remapping.
    void Save(CQBXStreamHelper& sh, int nVersion, const CViewDataManager& manager, const CNode* pRoot,
              const CFileNode* pFile, CSaveLoad& p) const;

protected:
    // Gets or makes the entry, lets change alter it, drops it when it
    // ends equal to the default, and notifies as the setters do.
    template <class F>
    void SetValue(const CQBXID& id, F change);

private:
    std::map<CQBXID, std::unique_ptr<T>> m_Data;
};

class CCalendarViewDataManager : public CViewDataManagerTemplate<CCalendarViewData> {};
class CDBViewDataManager : public CViewDataManagerTemplate<CDBViewData> {};

class CAttachmentViewDataManager : public CViewDataManagerTemplate<CAttachmentViewData> {
public:
    bool IsViewAsImage(const CQBXID& id) const { return Flags(id) & CAttachmentViewData::kViewAsImage; }
    bool IsViewAsThumbnail(const CQBXID& id) const { return Flags(id) & CAttachmentViewData::kViewAsThumbnail; }
    void SetViewAsImage(const CQBXID& id, bool on) { SetFlag(id, CAttachmentViewData::kViewAsImage, on); }
    void SetViewAsThumbnail(const CQBXID& id, bool on) { SetFlag(id, CAttachmentViewData::kViewAsThumbnail, on); }

private:
    unsigned char Flags(const CQBXID& id) const;
    void SetFlag(const CQBXID& id, unsigned char flag, bool on);
};

class CImageViewDataManager : public CViewDataManagerTemplate<CImageViewData> {
public:
    bool IsViewAsThumbnail(const CQBXID& id) const;
    short GetZoom(const CQBXID& id) const;
    void SetViewAsThumbnail(const CQBXID& id, bool on);
    void SetZoom(const CQBXID& id, short nZoom);
};

class CViewDataManager : public CContentOwner, public CElementPropertyManager {
public:
    CViewDataManager();
    ~CViewDataManager() override;
    CViewDataManager(const CViewDataManager&) = delete;
    CViewDataManager& operator=(const CViewDataManager&) = delete;

    // QN_VIEW_DATA_CREATED adds the property, QN_VIEW_DATA_DELETED removes
    // it, QN_VIEW_DATA_CHANGED marks the item's data file dirty; inside an
    // event ET_VIEW_DATA_CHANGED naming the item.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override;
    std::string GetStreamName() const override { return "ViewData"; }
    bool HaveProperty(const CQBXID& id) const override;
    bool HoldsNoProperty() const override;
    void CreateDuplicates(const CQBXID& newID, const CQBXID& oldID);
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    CCalendarViewDataManager& GetCalendarViewData() { return m_Calendar; }
    const CCalendarViewDataManager& GetCalendarViewData() const { return m_Calendar; }
    CDBViewDataManager& GetDBViewDataManager() { return m_DB; }
    CAttachmentViewDataManager& GetAttachmentViewDataManager() { return m_Attachments; }
    const CAttachmentViewDataManager& GetAttachmentViewDataManager() const { return m_Attachments; }
    CImageViewDataManager& GetImageViewDataManager() { return m_Images; }

private:
    void LoadRecords(CSaveLoad& p, CQBXStreamHelper& sh);

    CCalendarViewDataManager m_Calendar;
    CDBViewDataManager m_DB;
    CAttachmentViewDataManager m_Attachments;
    CImageViewDataManager m_Images;
};
