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

class CViewDataManager : public CContentOwner, public CKeptStreamManager {
public:
    CViewDataManager() : CKeptStreamManager(SP_PARENT_FILE, "ViewData") {}
    void OnContentChanged(QBX_NOTIFICATION, QBXNtf*) override {}

    CCalendarViewDataManager& GetCalendarViewData() { return m_Calendar; }
    const CCalendarViewDataManager& GetCalendarViewData() const { return m_Calendar; }

private:
    CCalendarViewDataManager m_Calendar;
};
