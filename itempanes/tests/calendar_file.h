// For the calendar window's tests: a new data file in a folder of its own
// (the attachments' folder set, as the file asks) with calendars made in it.
#pragma once

#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/FakeOptions.h"

#include "tests/support/testfolders.h"

#include <memory>
#include <string>

namespace calendartest {

class CCalendarFile {
public:
    // The file at folder/name, made anew; false when it could not be made.
    bool Create(const char* folder, const char* name)
    {
        m_QBXOptions.SetText("SavingGroup", "SavingTempAttachmentsLocation", testsupport::MakeTempFolder("att"));
        m_pFile = std::make_unique<CDataFileDocument>(&m_QBXOptions, CDataFileDocument::Access::Edit,
                                                      CDataFileDocument::Reports::ToCaller);
        return m_pFile->Create(testsupport::MakeTempFolder(folder) + "/" + name) == S_OK;
    }
    // A calendar with the caption, the file item's last child.
    CCalendarNode* MakeCalendar(const char* caption)
    {
        auto* calendar = dynamic_cast<CCalendarNode*>(m_pFile->GetDocument().CreateNode(NT_CALENDAR, true));
        if (!calendar)
            return nullptr;
        calendar->SetCaption(caption);
        m_pFile->GetFileItem()->AddNode(calendar);
        return calendar;
    }
    CDataFileDocument& File() { return *m_pFile; }
    CQBX& Document() { return m_pFile->GetDocument(); }

private:
    testsupport::CFakeOptions m_QBXOptions;
    std::unique_ptr<CDataFileDocument> m_pFile;
};

}  // namespace calendartest
