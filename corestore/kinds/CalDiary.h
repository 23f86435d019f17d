// CCalDiary: a diary entry, a text kept for one date, which can be shown as
// a task on that date (a tickler task whose note is the prefix and the
// text). Exported for the host; nothing in the model makes one. A value; the
// thread that owns the model uses it.
#pragma once

#include "corestore/kinds/CalendarTask.h"
#include "platform/wintypes/date.h"
#include "platform/wintypes/cobject.h"

#include <memory>
#include <string>

class CCalDiary : public CObject {
public:
    // Put in front of the text when the entry is shown as a task.
    static const std::string s_sPalmDiaryPrefix;

    // The null date, an empty text, no task.
    CCalDiary() = default;
    // Date, text and a copy of the task of its own.
    CCalDiary(const CCalDiary& other);
    CCalDiary& operator=(const CCalDiary& other);
    ~CCalDiary() override = default;

    bool IsEmpty() const { return m_Text.empty(); }
    // The bytes the entry takes when stored: the text's estimate and 4.
    int GetSizeInBytes() const;
    const CDate* GetDate() const { return &m_Date; }
    void SetDate(const CDate& date) { m_Date = date; }
    const std::string* GetText() const { return &m_Text; }
    void SetText(const std::string& text) { m_Text = text; }

    // The entry as a task (made once, then reused): begin and end at
    // midnight of the date, the tickler mark, the prefix and the text as
    // its note. The task lives as long as the entry.
    CTask& GetAsTask();
    // Takes a tickler task whose note begins with the prefix (without
    // regard to case): a copy is kept, the date becomes the begin's, the
    // text the rest of the note. Raises "AsTask.GetIsTickler ()" and
    // "bCompare" for other tasks, leaving the entry as it was.
    bool SetAsTask(const CTask& task);

    // A diary entry reads and writes nothing through an archive.
    void Serialize(CArchive&) {}

private:
    CDate m_Date;
    std::string m_Text;
    std::unique_ptr<CTask> m_pTask;
};
