// The desktop program's data-file upkeep on the manual clock: the minute
// timer closes a nested file after exactly its idle minutes, lets the main
// file's storage go after fifteen unused minutes, makes a waiting commit, and
// does nothing without a document or once it is gone.
#include "host/quillbox/DataFileTimers.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/tests/support/DataFileItems.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

namespace {

using quillbox::CDataFileTimers;
using testsupport::AddTopic;
using testsupport::Outline;

// Fixture whose files, clock and document are shared by the tests. The constructor writes a main
// file that refers to a nested one, and each test then opens what it needs and drives the timer
// through Minute(). Members are built in declaration order, so the headless prompt and manual
// clock exist before the document and outlive it, and m_Root is ready when the two paths are built
// from it.
class DataFileTimers : public ::testing::Test {
protected:
    DataFileTimers()
        : m_Root(testsupport::MakeTempFolder("timers")), m_Main(m_Root + "/main.wd3"), m_Nested(m_Root + "/nested.wd3")
    {
        EXPECT_TRUE(testsupport::WriteWithNested(m_Main, m_Nested));
    }

    CFileNode* OpenWithNested() { return testsupport::OpenWithNested(m_Doc, m_Main, m_Nested); }

    CSaveLoadManager& Manager() { return m_Doc.GetDocument().GetSaveLoadManager(); }

    // Lets the clock run a minute and the thread handle what fell due.
    void Minute()
    {
        // Both steps are needed: advancing only makes the timer due, and its work runs when the
        // messages are pumped.
        m_Clock.Advance(CDataFileTimers::kPeriodMs);
        wintypes::PumpMessages();
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    wintypes::CScopedManualClock m_Clock;
    std::string m_Root, m_Main, m_Nested;
    CDataFileDocument m_Doc;
};

TEST_F(DataFileTimers, CloseANestedFileAfterExactlyItsIdleMinutes)
{
    CFileNode* pNested = OpenWithNested();
    ASSERT_NE(pNested, nullptr);
    pNested->SetReleaseIdleMethod(1);
    pNested->SetReleaseIdleMinutes(10);
    // Starts the idle count at the moment the timer is made, so that minutes and ticks line up.
    pNested->SetLastAccess(CTime::GetCurrentTime());
    CDataFileTimers timers([this] { return &Manager(); });
    // Nine ticks must leave the file open; the tenth, after the loop, must close it.
    for (int minute = 1; minute < 10; ++minute) {
        Minute();
        ASSERT_TRUE(pNested->IsOpen()) << "closed after " << minute << " minutes";
    }
    Minute();
    EXPECT_FALSE(pNested->IsOpen());
    EXPECT_TRUE(m_Doc.GetFileItem()->IsOpen());
}

TEST_F(DataFileTimers, LetTheStorageOfAnUnusedFileGoAndItIsSavedStill)
{
    ASSERT_TRUE(m_Doc.Open(m_Main));
    // Without storage held open at the start, the release checked below would prove nothing.
    ASSERT_NE(m_Doc.GetSaveLoad().ReopenedStorage(), nullptr);
    m_Doc.GetFileItem()->SetLastAccess(CTime::GetCurrentTime());
    CDataFileTimers timers([this] { return &Manager(); });
    for (int minute = 1; minute < CSaveLoadManager::kReleaseStorageMinutes; ++minute) {
        Minute();
        ASSERT_TRUE(m_Doc.GetSaveLoad().IsStorageOpen()) << "released after " << minute << " minutes";
    }
    Minute();
    EXPECT_FALSE(m_Doc.GetSaveLoad().IsStorageOpen());
    // Changing and saving after the release shows that the document doesn't depend on the storage
    // it let go.
    AddTopic(m_Doc, nullptr, "Later");
    ASSERT_EQ(m_Doc.Save(), S_OK);
    CDataFileDocument again(nullptr, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(again.Open(m_Main));
    EXPECT_EQ(Outline(again), "Outside,nested,Later");
}

TEST_F(DataFileTimers, MakeACommitLeftWaiting)
{
    ASSERT_TRUE(m_Doc.Open(m_Main));
    m_Doc.GetSaveLoad().SetCommitPending(true);
    CDataFileTimers timers([this] { return &Manager(); });
    // One millisecond short of the period nothing may happen. Minute() then takes the clock to two
    // periods less one millisecond, so exactly one tick falls due.
    m_Clock.Advance(CDataFileTimers::kPeriodMs - 1);
    wintypes::PumpMessages();
    EXPECT_TRUE(m_Doc.GetSaveLoad().IsCommitPending());
    Minute();
    EXPECT_FALSE(m_Doc.GetSaveLoad().IsCommitPending());
}

TEST_F(DataFileTimers, AskForTheDocumentEachMinuteAndStopWhenGone)
{
    // Declared outside the block because it is read after the timers are destroyed.
    int asked = 0;
    {
        CDataFileTimers timers([&asked]() -> CSaveLoadManager* {
            ++asked;
            return nullptr;
        });
        Minute();
        Minute();
        EXPECT_EQ(asked, 2);
    }
    // The timers ended with the block, so a further minute must not call the lambda again.
    Minute();
    EXPECT_EQ(asked, 2);
}

}  // namespace
