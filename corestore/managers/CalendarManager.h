// CCalendarManager: the per-document manager of calendars; it remembers the
// main calendar and stores it in the stream "CALENDAR_MANAGER" of the data
// file that holds it (save mode 0). The thread that owns the model uses it.
//
// Stream "CALENDAR_MANAGER%d" (little-endian):
//   header   from saving version 2: "CALENDAR_MANAGER", a zero byte, int32
//            version
//   int32    flags: bit 0 the main calendar's identifier follows (written 1)
//   16       the main calendar, through the data file's remap tables
// A file without a main calendar of its own has no such stream. A named
// calendar that is not in the file is dropped, and the stream is rewritten
// at the next save. A stream that does not read, or holds more than that,
// raises (the data file's
// loading reports it) and goes back to the file unchanged while the main
// calendar does not change.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"

#include <vector>

class CCalExec;
class CCalendarNode;

class CCalendarManager : public CElementPropertyManager {
public:
    CCalendarManager() : CElementPropertyManager(SP_PARENT_FILE) {}

    std::string GetStreamName() const override { return "CALENDAR_MANAGER"; }
    // Raise "NULL != p.GetNode()" and "NULL != pRootNode".
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

    // The remembered main calendar when it is a calendar of the document's
    // tree; else null.
    CCalendarNode* GetMainCalendar() const;
    // Remembers the calendar (null: none); the data files of the old and the
    // new one are to be saved.
    void SetMainCalendar(const CQBXID& id);
    // Fills the calendars (NT_CALENDAR) of the document's tree, in pre-order.
    void GetCalendarList(std::vector<CCalendarNode*>& out) const;
    // Starts a task's program (CCalExec::Start); false for a null record and
    // for one without application and command line.
    bool ExecTask(const CCalExec* pExec) const;

private:
    void LoadRecord(CSaveLoad& p, CQBXStreamHelper& sh);

    CQBXID m_MainCalendarID;
};
