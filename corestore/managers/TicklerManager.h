// CTicklerManager: the per-document manager of reminders on items, stream
// "TICKLER" (save mode 0). Its records are not read yet: it keeps the bytes
// of its stream per data file, writes them back unchanged and holds no
// reminder, so every item answers "no reminder". The thread that owns the
// model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "plaintools/TimeTypes.h"

// One item's reminder.
class CTicklerData {
public:
    const COleDateTime& GetDueTime() const { return m_DueTime; }
    const COleDateTime& GetLastDoneTime() const { return m_LastDoneTime; }

private:
    COleDateTime m_DueTime;
    COleDateTime m_LastDoneTime;
};

class CTicklerManager : public CKeptStreamManager {
public:
    CTicklerManager() : CKeptStreamManager(SP_PARENT_FILE, "TICKLER") {}

    // The item's reminder, or null.
    CTicklerData* GetTickler(const CQBXID&) const { return nullptr; }
    bool HaveTickler(const CQBXID& id) const { return GetTickler(id) != nullptr; }
};
