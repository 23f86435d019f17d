// CViewDataManager: the per-document manager of the view state that
// attachments, calendars, databases and images keep outside the item,
// stream "ViewData" (save mode 0). Its records are not read yet: it keeps
// the bytes of its stream per data file and writes them back unchanged.
// The calendars' view data lives in memory beside it (what a calendar's
// window is to show when an alarm brings it up) and is not stored yet.
// The thread that owns the model uses it.
#pragma once

#include "corestore/kinds/CalendarViewData.h"
#include "corestore/tree/Content.h"
#include "corestore/tree/QBXID.h"
#include "corestore/managers/ElementPropertyManager.h"

#include <map>
#include <memory>

// The view data of one kind by item identifier.
template <class T>
class CViewDataManagerTemplate {
public:
    // The item's view data, made with default values when it has none; a
    // source is copied into it.
    T* CreateViewData(const CQBXID& id, const T* pSource = nullptr)
    {
        std::unique_ptr<T>& entry = m_data[id];
        if (!entry)
            entry = std::make_unique<T>();
        if (pSource)
            *entry = *pSource;
        return entry.get();
    }
    T* GetViewData(const CQBXID& id) const
    {
        auto found = m_data.find(id);
        return found == m_data.end() ? nullptr : found->second.get();
    }

private:
    std::map<CQBXID, std::unique_ptr<T>> m_data;
};

using CCalendarViewDataManager = CViewDataManagerTemplate<CCalendarViewData>;


// How attachment windows show their files: as a picture (0x01), as a
// thumbnail of it (0x02); an item without a record shows its icon. Kept
// while the document is open (the stream's records are not read into it).
class CAttachmentViewDataManager {
public:
    static constexpr unsigned char kViewAsImage = 0x01;
    static constexpr unsigned char kViewAsThumbnail = 0x02;

    bool IsViewAsImage(const CQBXID& id) const { return (Flags(id) & kViewAsImage) != 0; }
    bool IsViewAsThumbnail(const CQBXID& id) const { return (Flags(id) & kViewAsThumbnail) != 0; }
    void SetViewAsImage(const CQBXID& id, bool on) { Set(id, kViewAsImage, on); }
    void SetViewAsThumbnail(const CQBXID& id, bool on) { Set(id, kViewAsThumbnail, on); }

private:
    unsigned char Flags(const CQBXID& id) const
    {
        auto found = m_Data.find(id);
        return found == m_Data.end() ? 0 : found->second;
    }
    // A record equal to the default goes.
    void Set(const CQBXID& id, unsigned char flag, bool on)
    {
        const unsigned char flags = on ? (Flags(id) | flag) : (Flags(id) & ~flag);
        if (flags == 0)
            m_Data.erase(id);
        else
            m_Data[id] = flags;
    }
    std::map<CQBXID, unsigned char> m_Data;
};

class CViewDataManager : public CContentOwner, public CKeptStreamManager {
public:
    CViewDataManager() : CKeptStreamManager(SP_PARENT_FILE, "ViewData") {}
    void OnContentChanged(QBX_NOTIFICATION, QBXNtf*) override {}

    CCalendarViewDataManager& GetCalendarViewData() { return m_Calendar; }
    const CCalendarViewDataManager& GetCalendarViewData() const { return m_Calendar; }
    CAttachmentViewDataManager& GetAttachmentViewDataManager() { return m_Attachments; }

private:
    CCalendarViewDataManager m_Calendar;
    CAttachmentViewDataManager m_Attachments;
};
