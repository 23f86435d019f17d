// The view data of calendars, attachments, databases and images through
// their stream in a data file, checked with python3-olefile and struct,
// and the sub-managers' setters and notifications.
#include "corestore/managers/ViewDataManager.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/kinds/ImageData.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/OlefileStreams.h"
#include "corestore/tests/support/PythonRun.h"
#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// Binds the interpreter the build names, so the tests pass only the program and its arguments. The
// result is what the program printed.
std::string RunPython(const std::string& program, const std::vector<std::string>& args)
{
    return testsupport::RunPythonProgram(QBX_PYTHON3, program, args);
}

// The "ViewData" stream of the file's first root, block by block:
// "version V" (1 without header), then one line per record.
const char kDecode[] = R"(
import sys, struct, uuid, olefile
ole = olefile.OleFileIO(sys.argv[1])
name = [e for e in ole.listdir() if e[-1].startswith('ViewData')]
if not name:
    print('none'); sys.exit(0)
data = ole.openstream(name[0]).read()
g = lambda b: '{' + str(uuid.UUID(bytes_le=b)).upper() + '}'
pos, version = 0, 1
if data[:9] == b'ViewData\x00':
    version, = struct.unpack_from('<i', data, 9); pos = 13
print('version', version)
def block(kind, read):
    global pos
    count, = struct.unpack_from('<i', data, pos); pos += 4
    for i in range(count):
        item = g(data[pos:pos + 16]); pos += 16
        print(kind, item, *read())
def attachment():
    global pos
    pos += 1; return [data[pos - 1]]
def calendar():
    global pos
    switches = None
    if version >= 1006:
        switches, = struct.unpack_from('<h', data, pos); pos += 2
    date, begin, bs, end, es = struct.unpack_from('<ididi', data, pos)
    pos += 28
    task = g(data[pos:pos + 16]); pos += 16
    return [switches, date, '%.4f' % begin, bs, '%.4f' % end, es, task]
def image():
    global pos
    word, = struct.unpack_from('<I', data, pos); pos += 4
    return ['%x' % word]
block('attachment', attachment)
block('calendar', calendar)
block('database', lambda: [])
block('image', image)
assert pos == len(data), (pos, len(data))
)";

using testsupport::FileVersion;

// Runs each test once per file family. Write() makes the file and fills in the IDs, a test then
// opens it in a new document, and Expected() gives the text kDecode should print for it. The IDs
// and the stream version are members because they must outlast the document that made them.
class ViewDataFile : public ::testing::TestWithParam<FileVersion> {
protected:
    ViewDataFile() : m_Path(testsupport::MakeTempFolder("viewdata") + "/v.wd3") {}

    // A calendar shown on 4 March 2026 with a task current, an attachment
    // shown as a thumbnail of its picture, a database window and an image
    // zoomed to 150 % as a thumbnail; a note without view data.
    void Write()
    {
        // Local to Write(), so the document is gone before a test opens the file again and nothing
        // can be answered from memory.
        CDataFileDocument doc;
        CQBX& qbx = doc.GetDocument();
        // Makes an item, hangs it under the file item so that it belongs to the file, and keeps
        // only its ID.
        auto add = [&](NODETYPE type) {
            CNode* pNode = qbx.CreateNode(type, true);
            doc.GetFileItem()->AddNode(pNode);
            return pNode->GetID();
        };
        m_Calendar = add(NT_CALENDAR);
        // The managers are addressed by ID, so plain notes can carry attachment, database and
        // image data here.
        m_Attachment = add(NT_NOTE);
        m_Database = add(NT_NOTE);
        m_Image = add(NT_NOTE);
        m_Plain = add(NT_NOTE);
        CViewDataManager& views = qbx.GetViewDataManager();
        // Two separate switches of one entry; together they are the byte 3 in Expected().
        views.GetAttachmentViewDataManager().SetViewAsImage(m_Attachment, true);
        views.GetAttachmentViewDataManager().SetViewAsThumbnail(m_Attachment, true);
        CCalendarViewData* pCalendar = views.GetCalendarViewData().CreateViewData(m_Calendar);
        // Writing the fields through the pointer tells nobody, so Notify() has to follow once they
        // are filled in.
        pCalendar->m_CurrentDate = CDate(2026, 3, 4);
        pCalendar->m_odtRangeBegin = COleDateTime(2026, 3, 2, 0, 0, 0);
        pCalendar->m_odtRangeEnd = COleDateTime(2026, 3, 8, 12, 0, 0);
        pCalendar->m_CurrentTask = m_Plain;
        // Switches 1 and 3 are left as they were made, true and false. With 0 off and 2 on the
        // stored word is 2 + 4 = 6.
        pCalendar->m_abSwitches[0] = false;
        pCalendar->m_abSwitches[2] = true;
        views.GetCalendarViewData().Notify(m_Calendar, true);
        views.GetDBViewDataManager().CreateViewData(m_Database);
        views.GetDBViewDataManager().Notify(m_Database, true);
        views.GetImageViewDataManager().SetZoom(m_Image, 150);
        views.GetImageViewDataManager().SetViewAsThumbnail(m_Image, true);
        // A fatal check only leaves Write(), not the test that called it, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        ASSERT_EQ(doc.Create(m_Path, GetParam().version), S_OK);
        // Taken after Create(), since the version of the stream goes with the family of the file
        // just written. Expected() and BlocksStart() depend on it.
        m_nVersion = views.GetStreamVersion();
    }

    // Must follow the print format and the block order of kDecode exactly. Without bImage the
    // image block is expected to be empty, which prints no line.
    std::string Expected(bool bImage = true) const
    {
        std::string lines = "version " + std::to_string(m_nVersion) + "\n";
        lines += "attachment " + m_Attachment.GetIDString() + " 3\n";
        char calendar[200];
        // The fields are switches, date, begin and its status, end and its status, task. The times
        // are rounded to four decimals on both sides, so the two languages cannot differ in the
        // last digits; noon on 8 March ends in .5000.
        std::snprintf(calendar, sizeof calendar, "calendar %s 6 %u %.4f 0 %.4f 0 %s\n",
                      m_Calendar.GetIDString().c_str(), static_cast<unsigned>(CDate(2026, 3, 4).AsDWORD()),
                      COleDateTime(2026, 3, 2, 0, 0, 0).m_dt, COleDateTime(2026, 3, 8, 12, 0, 0).m_dt,
                      m_Plain.GetIDString().c_str());
        lines += calendar;
        lines += "database " + m_Database.GetIDString() + "\n";
        // The word is printed in hex: 0x96 is the zoom of 150 and 0x10000 the thumbnail bit,
        // together 10096.
        if (bImage)
            lines += "image " + m_Image.GetIDString() + " 10096\n";
        return lines;
    }

    // The offset of the first block's count in the stream.
    std::size_t BlocksStart() const { return m_nVersion > 1 ? 13 : 0; }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Path;
    CQBXID m_Calendar, m_Attachment, m_Database, m_Image, m_Plain;
    int m_nVersion = 0;
};

TEST_P(ViewDataFile, OlefileDecodesTheFourBlocksAndTheyComeBack)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    // Expected() always names the switches as 6, but a stream from before SV_SWITCHES holds none
    // and the decoder would print None.
    ASSERT_GE(m_nVersion, CCalendarViewData::SV_SWITCHES);
    // The stream is read by a decoder that shares no code with the writer, so an error made alike
    // in saving and loading still shows.
    EXPECT_EQ(RunPython(kDecode, {m_Path}), Expected());

    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    CViewDataManager& views = doc.GetDocument().GetViewDataManager();
    // Loading view data is not a change, so a file just opened must not ask to be saved for it.
    EXPECT_FALSE(views.IsFileDirty(doc.GetFileItem()->GetID()));
    EXPECT_TRUE(views.GetAttachmentViewDataManager().IsViewAsImage(m_Attachment));
    EXPECT_TRUE(views.GetAttachmentViewDataManager().IsViewAsThumbnail(m_Attachment));
    const CCalendarViewData* pCalendar = views.GetCalendarViewData().GetViewData(m_Calendar);
    ASSERT_NE(pCalendar, nullptr);
    EXPECT_EQ(pCalendar->m_CurrentDate, CDate(2026, 3, 4));
    EXPECT_DOUBLE_EQ(pCalendar->m_odtRangeEnd.m_dt, COleDateTime(2026, 3, 8, 12, 0, 0).m_dt);
    EXPECT_EQ(pCalendar->m_CurrentTask, m_Plain);
    EXPECT_FALSE(pCalendar->m_abSwitches[0]);
    // Switches 1 and 3 were not set by Write(), so this also checks that their starting values
    // were stored.
    EXPECT_TRUE(pCalendar->m_abSwitches[1]);
    EXPECT_TRUE(pCalendar->m_abSwitches[2]);
    EXPECT_FALSE(pCalendar->m_abSwitches[3]);
    // A database record is its ID and nothing else, so being there is all that can come back.
    EXPECT_TRUE(views.HaveProperty(m_Database));
    EXPECT_EQ(views.GetImageViewDataManager().GetZoom(m_Image), 150);
    EXPECT_TRUE(views.GetImageViewDataManager().IsViewAsThumbnail(m_Image));
    // The note is named as the calendar's current task, which must not give it an entry of its
    // own.
    EXPECT_FALSE(views.HaveProperty(m_Plain));
}

TEST_P(ViewDataFile, AnImageBackAtItsDefaultsLeavesTheStream)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    {
        // The block closes the document before the decoder opens the file.
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        CViewDataManager& views = doc.GetDocument().GetViewDataManager();
        // The entry holds both the thumbnail bit and the zoom and goes only when both are at their
        // defaults. With the thumbnail off, the zoom of 150 still keeps it.
        views.GetImageViewDataManager().SetViewAsThumbnail(m_Image, false);
        EXPECT_TRUE(views.HaveProperty(m_Image)) << "the zoom is not the default yet";
        // -1 stands for the default zoom, so this takes away the last reason for the entry.
        views.GetImageViewDataManager().SetZoom(m_Image, -1);
        EXPECT_FALSE(views.HaveProperty(m_Image));
        // Dropping an entry has to count as a change, or the old record would stay in the file.
        EXPECT_TRUE(views.IsFileDirty(doc.GetFileItem()->GetID()));
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
        // A file of an older family is saved at today's version.
        m_nVersion = views.GetStreamVersion();
    }
    // The image line is gone and the other three blocks are as before, under the version noted
    // after the save.
    EXPECT_EQ(RunPython(kDecode, {m_Path}), Expected(false));
}

TEST_P(ViewDataFile, TheCalendarShownForAnAlarmIsStoredWithItsDate)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    CQBXID task;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        CQBX& qbx = doc.GetDocument();
        auto* pCalendar = dynamic_cast<CCalendarNode*>(qbx.CreateNode(NT_CALENDAR, true));
        doc.GetFileItem()->AddNode(pCalendar);
        CTask made(COleDateTime(2026, 7, 1, 9, 0, 0), COleDateTime(2026, 7, 1, 9, 30, 0), "Standup",
                   BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
        // Only the ID is kept, as the task is looked for again in a document opened later.
        task = pCalendar->InsertTask(made)->GetID();
        // Saved before the calendar is shown, so that the flag checked below comes from showing it
        // and not from adding it.
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
        // From here the member means the new calendar with the task, no longer the one Write()
        // made.
        m_Calendar = pCalendar->GetID();
        // The calendar is not named: it has to be found from the task. Its current date comes from
        // the day of the time passed, 1 July for 9:00 that morning.
        qbx.GetCalendarManager().ShowCalendarAndSelectTask(task, COleDateTime(2026, 7, 1, 9, 0, 0));
        EXPECT_TRUE(qbx.GetViewDataManager().IsFileDirty(doc.GetFileItem()->GetID()));
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    const CCalendarViewData* pView = doc.GetDocument().GetViewDataManager().GetCalendarViewData().GetViewData(m_Calendar);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_CurrentDate, CDate(2026, 7, 1));
    EXPECT_EQ(pView->m_CurrentTask, task);
}

TEST_P(ViewDataFile, ACopyOfACalendarTakesItsViewDataIntoTheFile)
{
    ASSERT_NO_FATAL_FAILURE(Write());
    CQBXID copy;
    {
        CDataFileDocument doc;
        ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
        CQBX& qbx = doc.GetDocument();
        // The duplicate is made without a place in the tree; adding it to the file item below puts
        // it, and with it its view data, into this file.
        CNode* pCopy = qbx.CreateDuplicate(qbx.GetNodeByID(m_Calendar), nullptr);
        ASSERT_NE(pCopy, nullptr);
        doc.GetFileItem()->AddNode(pCopy);
        // The copy has an ID of its own, and its view data must be found under that one.
        copy = pCopy->GetID();
        ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
    }
    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    const CCalendarViewData* pView = doc.GetDocument().GetViewDataManager().GetCalendarViewData().GetViewData(copy);
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->m_CurrentDate, CDate(2026, 3, 4));
    // The copied entry still names the same task as the original. The note lies outside the
    // calendar and was not duplicated with it.
    EXPECT_EQ(pView->m_CurrentTask, m_Plain);
}

// One overwrite in a stream that was written whole. With their IDs the records take 17 bytes for
// an attachment, 62 for a calendar and 16 for a database, each block after a count of 4. The image
// count is therefore at 4 + 17 + 4 + 62 + 4 + 16 = 107. The 62 includes the switches, which the
// stream has from version 1006 on.
struct Damage {
    const char* name;
    // Offset from the start of the blocks and the bytes put there.
    std::size_t offset;
    // Counts are little-endian: ffffff7f claims 2147483647 attachments and 02000000 a second
    // calendar where one is stored. 00000000 over the image count leaves that image's 20 bytes
    // unread at the end.
    const char* hex;
};

// The damage rows run on the current file family.
const Damage kDamages[] = {
    {"AnAttachmentCountBeyondTheStream", 0, "ffffff7f"},
    {"ACalendarCountTooLarge", 4 + 17, "02000000"},
    {"BytesLeftOver", 4 + 17 + 4 + 62 + 4 + 16, "00000000"},
};

TEST_P(ViewDataFile, ADamagedStreamChangesNothingIsNamedAndGoesBackUnchanged)
{
    const std::string folder = testsupport::MakeTempFolder("viewdata-damage");
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        // Each row gets a file of its own, and Write() saves to m_Path, so the path must be set
        // first.
        m_Path = folder + "/" + damage.name + ".wd3";
        ASSERT_NO_FATAL_FAILURE(Write());
        // Only after Write(), because BlocksStart() needs the version it noted: 13 bytes of
        // header, the name with its zero and a 4-byte version, or none at version 1.
        testsupport::OlefilePatchStream(QBX_PYTHON3, m_Path, "ViewData", BlocksStart() + damage.offset, damage.hex);
        // The bytes as damaged, not as written, are what the saved file is compared with at the
        // end.
        const std::string damaged = testsupport::OlefileStreamHex(QBX_PYTHON3, m_Path, "ViewData");
        {
            testsupport::CLogCapture log;
            CDataFileDocument doc;
            // One unreadable stream does not keep the file from opening; it is listed among the
            // unread ones instead.
            ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
            const auto& unread = doc.GetSaveLoad().GetUnreadStreams();
            // rfind from position 0 tests for a prefix, so a name that continues after "ViewData"
            // is found too.
            EXPECT_TRUE(std::any_of(unread.begin(), unread.end(),
                                    [](const auto& stream) { return stream.m_Name.rfind("ViewData", 0) == 0; }));
            CViewDataManager& views = doc.GetDocument().GetViewDataManager();
            // All or nothing: in the row with bytes left over the attachment and the calendar were
            // read correctly before the error showed, and still neither may be kept.
            EXPECT_FALSE(views.HaveProperty(m_Attachment)) << "nothing is taken from a stream that did not read";
            EXPECT_FALSE(views.HaveProperty(m_Calendar));
            EXPECT_FALSE(views.HaveProperty(m_Image));
            // Another change, so that the file is written again.
            CNode* pNote = doc.GetDocument().CreateNode(NT_NOTE, true);
            doc.GetFileItem()->AddNode(pNote);
            ASSERT_EQ(doc.Save(CDataFileDocument::Saving::Complete), S_OK);
        }
        // The stream must come through the save byte by byte, although the document held none of
        // its entries.
        EXPECT_EQ(testsupport::OlefileStreamHex(QBX_PYTHON3, m_Path, "ViewData"), damaged) << "what did not read is not lost";
    }
}

INSTANTIATE_TEST_SUITE_P(Versions, ViewDataFile, testsupport::BothFileFamilies(), RowName<FileVersion>);

// --- Without a file ---------------------------------------------------------------------------

// Keeps the notifications its sub-manager sends.
class CRecordingOwner : public CContentOwner {
public:
    // Stands in for the manager that owns the sub-managers. A notification without data is kept as
    // an empty ID, so both lists stay equally long and the comparison with the real ID fails.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) override
    {
        m_Codes.push_back(notification);
        m_IDs.push_back(pNtf ? pNtf->m_ID : CQBXID());
    }
    // Kept as int so that the list compares directly with SetterCase::codes.
    std::vector<int> m_Codes;
    std::vector<CQBXID> m_IDs;
};

// One setter call and what it should tell. The steps get both managers, so a single table serves
// images and attachments.
struct SetterCase {
    const char* name;
    // May be null for an item that has no entry yet; the test checks for that before calling.
    std::function<void(CImageViewDataManager&, CAttachmentViewDataManager&, const CQBXID&)> before;
    std::function<void(CImageViewDataManager&, CAttachmentViewDataManager&, const CQBXID&)> action;
    // The exact notifications in their order; an empty list means that none may be sent.
    std::vector<int> codes;
    bool bHave;
};

class ViewDataSetters : public ::testing::TestWithParam<SetterCase> {};

TEST_P(ViewDataSetters, NotifyAsTheEntryIsMadeChangedOrDropped)
{
    // The managers work without a document here: an owner to tell and an ID are enough, and no
    // item stands behind the ID.
    CImageViewDataManager images;
    CAttachmentViewDataManager attachments;
    CRecordingOwner owner;
    images.SetOwner(&owner);
    attachments.SetOwner(&owner);
    CQBXID id;
    id.Create();
    if (GetParam().before)
        GetParam().before(images, attachments, id);
    // Forgets what the preparation sent, so that only the action is measured.
    owner.m_Codes.clear();
    owner.m_IDs.clear();
    GetParam().action(images, attachments, id);
    EXPECT_EQ(owner.m_Codes, GetParam().codes);
    for (const CQBXID& told : owner.m_IDs)
        EXPECT_EQ(told, id);
    // A case touches one of the two managers, so an entry in either one counts.
    EXPECT_EQ(images.Have(id) || attachments.Have(id), GetParam().bHave);
}

using Images = CImageViewDataManager;
using Attachments = CAttachmentViewDataManager;

INSTANTIATE_TEST_SUITE_P(
    Cases, ViewDataSetters,
    ::testing::Values(
        SetterCase {"ANewZoomCreates", nullptr, [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, 150); },
                    {QN_VIEW_DATA_CREATED}, true},
        SetterCase {"TheZoomBackToItsDefaultDeletes", [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, 150); },
                    [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, -1); }, {QN_VIEW_DATA_DELETED}, false},
        SetterCase {"TheDefaultOnAnItemWithoutTellsNothing", nullptr,
                    [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, -1); }, {}, false},
        SetterCase {"TheSameValueAgainIsAChange", [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, 150); },
                    [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, 150); }, {QN_VIEW_DATA_CHANGED}, true},
        SetterCase {"ThumbnailKeepsTheZoom", [](Images& i, Attachments&, const CQBXID& id) { i.SetZoom(id, 80); },
                    [](Images& i, Attachments&, const CQBXID& id) {
                        // The entry exists from the preparation, so each of the two setters sends
                        // a change. The second puts the zoom back to its default, but the
                        // thumbnail bit keeps the entry, so it is not a deletion.
                        i.SetViewAsThumbnail(id, true);
                        EXPECT_EQ(i.GetZoom(id), 80);
                        i.SetZoom(id, -1);
                        EXPECT_TRUE(i.IsViewAsThumbnail(id)) << "a zoom leaves the thumbnail bit";
                    },
                    {QN_VIEW_DATA_CHANGED, QN_VIEW_DATA_CHANGED}, true},
        SetterCase {"AnAttachmentShownAsIconAgainDeletes",
                    [](Images&, Attachments& a, const CQBXID& id) { a.SetViewAsImage(id, true); },
                    [](Images&, Attachments& a, const CQBXID& id) { a.SetViewAsImage(id, false); },
                    {QN_VIEW_DATA_DELETED}, false}),
    RowName<SetterCase>);

TEST(CalendarViewData, AnOldRecordHasNoSwitchesAndSetsAllFour)
{
    CCalendarViewData written;
    written.m_CurrentDate = CDate(2025, 12, 31);
    // Version 1 has no room for the switches, so this value must be lost and must not come back as
    // false.
    written.m_abSwitches[0] = false;
    CQBXStreamHelper out(nullptr, testsupport::NewMemoryStream());
    out << std::int32_t {1};
    CQBXID id;
    id.Create();
    // Save() writes the record without its ID, so the count and the ID are put in front by hand,
    // as Read() expects them.
    out << id;
    written.Save(out, 1);
    std::vector<BYTE> bytes = testsupport::BytesOf(out.GetStream());
    // The count takes 4 bytes, the ID 16 and the record 44: date 4, two times of 8 + 4 each, task
    // 16.
    ASSERT_EQ(bytes.size(), 4u + 16 + 44);

    CQBXStreamHelper in(nullptr, testsupport::MemoryStreamOf(bytes));
    auto records = CCalendarViewDataManager::Read(in, 1);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].first, id);
    EXPECT_EQ(records[0].second.m_CurrentDate, CDate(2025, 12, 31));
    for (bool bSwitch : records[0].second.m_abSwitches)
        EXPECT_TRUE(bSwitch);
    // Read at the version with switches the same bytes run short.
    CQBXStreamHelper again(nullptr, testsupport::MemoryStreamOf(bytes));
    // With switches the record is 46 bytes and only 44 are left after the ID, so reading must
    // raise instead of returning half a record.
    EXPECT_THROW(CCalendarViewDataManager::Read(again, CCalendarViewData::SV_SWITCHES), CQBXException);
}

TEST(CalendarViewData, DeletingWhatIsNotThereRaises)
{
    CCalendarViewDataManager views;
    CQBXID id;
    id.Create();
    // Caught by hand because the text is checked as well as the type.
    try {
        views.DeleteViewData(id);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_NE(std::string(e.GetErrorMessage()).find("View Data not present"), std::string::npos) << e.GetErrorMessage();
    }
}

}  // namespace
