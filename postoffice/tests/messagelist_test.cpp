// The review of the messages waiting on the servers, without a window: the
// cells, marking, the counters and sorting by a column.
#include "platform/ui/prompt.h"
#include "postoffice/MessageListDialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives the message list dialog as a plain object, with calls in place of clicks and cell texts
// in place of a window. The rows are a sorted view of a vector that the caller owns. Sorting
// changes just the view, while marking translates row numbers into records and writes the action
// into the caller's vector, which the counters then reflect.
struct SizeRow {
    const char* name;
    long size;
    const char* shown;
};

class MessageListSize : public ::testing::TestWithParam<SizeRow> {};

TEST_P(MessageListSize, IsShownInBytesUpTo1024AndInKAbove)
{
    EXPECT_EQ(CEMailMessagesDialog::FormatSize(GetParam().size), GetParam().shown);
}

// Above 1024 the size is divided by 1024 and the rest dropped: 2047 gives 1 K, 2048 gives 2 K.
INSTANTIATE_TEST_SUITE_P(Rows, MessageListSize,
                         ::testing::Values(SizeRow {"Zero", 0, "0 b"}, SizeRow {"Exactly1024", 1024, "1024 b"},
                                           SizeRow {"Just1025", 1025, "1 K"}, SizeRow {"Upto2047", 2047, "1 K"},
                                           SizeRow {"Exactly2048", 2048, "2 K"}),
                         [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

CServerMessageInfo Record(const std::string& from, const std::string& account, long size, std::int64_t date,
                          const std::string& subject, int accountId = 1)
{
    CServerMessageInfo info;
    info.from = from;
    info.accountName = account;
    info.size = size;
    info.date = date;
    info.subject = subject;
    info.accountId = accountId;
    info.uid = subject;
    return info;
}

class MessageList : public ::testing::Test {
protected:
    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> cells;
        for (int row = 0; row < m_Dialog.GetRowCount(); ++row)
            cells.push_back(m_Dialog.GetCellText(row, column));
        return cells;
    }

    // Declared before the dialog, which takes its address. The mixed letter case and the two equal
    // sizes are there for the sorting tests.
    std::vector<CServerMessageInfo> m_List{Record("carol@example.org", "Work", 5000, 300, "c"),
                                           Record("Alice@example.org", "home", 200, 100, "a"),
                                           Record("bob@example.org", "Home", 5000, 200, "B"),
                                           Record("dave@example.org", "work", 1024, 400, "d", 2)};
    CEMailMessagesDialog m_Dialog{&m_List};
};

TEST_F(MessageList, SortsByAColumnAndReversesOnTheSecondClick)
{
    m_Dialog.SortBy(CEMailMessagesDialog::kSubject);
    // Letter case is ignored; by bytes, B would come before a.
    EXPECT_EQ(Column(CEMailMessagesDialog::kSubject), (std::vector<std::string>{"a", "B", "c", "d"}));
    EXPECT_TRUE(m_Dialog.IsSortAscending());
    m_Dialog.SortBy(CEMailMessagesDialog::kSubject);
    EXPECT_EQ(Column(CEMailMessagesDialog::kSubject), (std::vector<std::string>{"d", "c", "B", "a"}));
    EXPECT_FALSE(m_Dialog.IsSortAscending());
    // Another column starts ascending again; sizes by their numbers.
    m_Dialog.SortBy(CEMailMessagesDialog::kSize);
    EXPECT_TRUE(m_Dialog.IsSortAscending());
    // Sorted as text, "1024 b" would come before "200 b". Both records of 5000 bytes show as 4 K.
    EXPECT_EQ(Column(CEMailMessagesDialog::kSize), (std::vector<std::string>{"200 b", "1024 b", "4 K", "4 K"}));
    m_Dialog.SortBy(CEMailMessagesDialog::kSent);
    // The dates 100, 200, 300 and 400 belong to a, B, c and d.
    EXPECT_EQ(Column(CEMailMessagesDialog::kSubject), (std::vector<std::string>{"a", "B", "c", "d"}));
    // Equal account names (letter case aside) go by sender.
    m_Dialog.SortBy(CEMailMessagesDialog::kAccount);
    // Both spellings of home come first, with Alice before bob, then both of work, with carol
    // before dave.
    EXPECT_EQ(Column(CEMailMessagesDialog::kSender),
              (std::vector<std::string>{"Alice@example.org", "bob@example.org", "carol@example.org",
                                        "dave@example.org"}));
    // The records keep their order; only the rows move.
    EXPECT_EQ(m_List[0].subject, "c");
}

TEST_F(MessageList, MarksTheSelectedRowsAndCountsTheActions)
{
    // The counters stand for Download, Skip and Remove in that order, and a new record starts as
    // Download.
    EXPECT_EQ(m_Dialog.GetCounts(), (std::array<long, 3>{4, 0, 0}));
    m_Dialog.SortBy(CEMailMessagesDialog::kSubject);
    // These are row numbers after sorting: rows 0 and 2 show a and c, which are records 1 and 0.
    ASSERT_TRUE(m_Dialog.Mark({0, 2}, CServerMessageInfo::Skip));
    ASSERT_TRUE(m_Dialog.Mark({3}, CServerMessageInfo::Remove));
    EXPECT_EQ(Column(CEMailMessagesDialog::kAction), (std::vector<std::string>{"Skip", "Download", "Skip", "Remove"}));
    EXPECT_EQ(m_List[0].action, CServerMessageInfo::Skip);     // "c"
    EXPECT_EQ(m_List[1].action, CServerMessageInfo::Skip);     // "a"
    EXPECT_EQ(m_List[3].action, CServerMessageInfo::Remove);   // "d"
    // Only B is still to be downloaded.
    EXPECT_EQ(m_Dialog.GetCounts(), (std::array<long, 3>{1, 2, 1}));
}

TEST_F(MessageList, MarkingWithoutASelectionTellsTheUserAndChangesNothing)
{
    // Must exist before the call, so that the message is recorded here.
    ui::CScopedHeadlessPrompt prompt;
    EXPECT_FALSE(m_Dialog.Mark({}, CServerMessageInfo::Remove));
    ASSERT_EQ(prompt.GetRecords().size(), 1u);
    EXPECT_EQ(prompt.GetRecords()[0].text, CEMailMessagesDialog::kNoSelectionText);
    // Remove was asked for, yet all four records still count as Download.
    EXPECT_EQ(m_Dialog.GetCounts(), (std::array<long, 3>{4, 0, 0}));
}

}  // namespace
