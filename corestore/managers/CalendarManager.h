// CCalendarManager: the per-document manager of calendars, stream
// "CALENDAR_MANAGER" (save mode 0); it remembers the main calendar. Its
// records are not read yet: it keeps the bytes of its stream per data file
// and writes them back unchanged. The thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

#include <vector>

class CCalExec;
class CCalendarNode;

class CCalendarManager : public CKeptStreamManager {
public:
    CCalendarManager() : CKeptStreamManager(SP_PARENT_FILE, "CALENDAR_MANAGER") {}

    // The remembered main calendar when it is a calendar of the document's
    // tree; else null.
    CCalendarNode* GetMainCalendar() const;
    // Remembers the calendar (null: none).
    void SetMainCalendar(const CQBXID& id) { m_MainCalendarID = id; }
    // Fills the calendars (NT_CALENDAR) of the document's tree, in pre-order.
    void GetCalendarList(std::vector<CCalendarNode*>& out) const;
    // Starts a task's program (CCalExec::Start); false for a null record and
    // for one without application and command line.
    bool ExecTask(const CCalExec* pExec) const;

private:
    CQBXID m_MainCalendarID;
};
