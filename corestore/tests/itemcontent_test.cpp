/*
 * Checks two kinds of item content on their own, the reference to an outside file and the list of
 * strings, without a document or a data file. Content is saved to and loaded from memory streams,
 * and the bytes are compared as hex or written by hand, which pins the stored format. An owner
 * that records notifications is attached where it matters who is told of a change and how often.
 * Damaged input has to be refused with an exception or a logged assertion, leaving the content
 * empty or unchanged.
 */
#include "corestore/texts/ExternalData.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/texts/StringListContent.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::BytesOf;
using testsupport::Hex;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

// Keeps the notifications in the order they arrive, so tests can compare both their number and
// their kind; the details in the second argument are dropped.
class CCountingOwner : public CContentOwner {
public:
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf*) override { m_Seen.push_back(notification); }
    std::vector<QBX_NOTIFICATION> m_Seen;
};

// --- External data ---------------------------------------------------------------

TEST(ExternalData, TheStoredWordAnswersItsFlags)
{
    // Four bytes of name length, 0 for no name, then the flag word with its lowest byte first:
    // 0x14 is 0x10 + 0x04, two bits for the two flags that answer true.
    std::vector<BYTE> bytes = {0, 0, 0, 0, 0x14, 0, 0, 0};
    CQBXStreamHelper sh(nullptr, MemoryStreamOf(bytes));
    CExternalData data;
    data.Load(sh);
    EXPECT_TRUE(data.IsExfLoaded());
    EXPECT_TRUE(data.IsExfExternal());
    EXPECT_FALSE(data.IsExfOpen());
    EXPECT_FALSE(data.IsExfModified());
    EXPECT_FALSE(data.IsExfLoadFail());
}

TEST(ExternalData, SavesTheNameAndTheWord)
{
    CExternalData data;
    data.SetExtFileName("a");
    data.SetExfOpen(true);
    data.SetExfExternal(true);
    CQBXStreamHelper sh(nullptr, NewMemoryStream());
    data.Save(sh);
    // The length 1, then "a" as a two-byte character with a two-byte terminator, then the flags
    // 0x11. That makes 12 bytes, while the estimate counts one byte per character and no
    // terminator: 4 + 1 + 4 = 9.
    EXPECT_EQ(Hex(BytesOf(sh.GetStream())), "01 00 00 00 61 00 00 00 11 00 00 00");
    EXPECT_EQ(data.GetDiskSizeEstimate(), 4u + 1 + 4);
    EXPECT_EQ(CExternalData().GetDiskSizeEstimate(), 8u);
}

TEST(ExternalData, AssignmentKeepsTheTargetsOwner)
{
    CCountingOwner first, second;
    CExternalData source, target;
    source.SetOwner(&first);
    target.SetOwner(&second);
    source.SetExtFileName("file.txt");
    source.SetExfModified(true);
    // Forgets what the setters above sent, so that anything seen later comes from the assignment
    // or from the change after it.
    first.m_Seen.clear();
    target = source;
    EXPECT_STREQ(target.GetExtFileName(), "file.txt");
    EXPECT_TRUE(target.IsExfModified());
    target.SetExfOpen(true);
    EXPECT_EQ(second.m_Seen.size(), 1u);
    EXPECT_TRUE(first.m_Seen.empty());
}

TEST(ExternalData, AFlagOfAnotherGroupIsRefused)
{
    testsupport::CLogCapture log;
    CExternalData data;
    // The lowest bit alone is a flag in use (see 0x11 above), so cutting off the high bits instead
    // of refusing the value would set a wrong flag.
    data.GetFlags().SetFlagOn(0x8000001);
    EXPECT_EQ(data.GetFlags().GetFlags(), 0u);
    EXPECT_TRUE(log.HasAssertion("!\"Invalid ExternalData flag\""));
}

// --- String lists ----------------------------------------------------------------

class StringList : public ::testing::Test {
protected:
    StringList() { m_List.SetOwner(&m_Owner); }
    // Declared before the list, so it is destroyed after it and the list never outlives its owner.
    CCountingOwner m_Owner;
    CStringListContent m_List;
};

TEST_F(StringList, OrderAndLetterCaseCount)
{
    CStringListContent a, b, c;
    a.AddTail("x");
    a.AddTail("y");
    b.AddTail("y");
    b.AddTail("x");
    c.AddTail("X");
    c.AddTail("y");
    EXPECT_TRUE(a != b);
    EXPECT_TRUE(a != c);
    b.Copy(a);
    EXPECT_TRUE(a == b);
}

TEST_F(StringList, CopyNotifiesOnce)
{
    CStringListContent other;
    for (int i = 0; i < 5; ++i)
        other.AddTail("s" + std::to_string(i));
    m_List.Copy(other);
    EXPECT_EQ(m_Owner.m_Seen, std::vector<QBX_NOTIFICATION> {QN_CHANGED});
    EXPECT_EQ(m_List.GetCount(), 5);
}

TEST_F(StringList, SingleTextsAtTheEndsAreSilent)
{
    m_List.AddTail("a");
    m_List.AddHead("b");
    m_List.RemoveHead();
    EXPECT_TRUE(m_Owner.m_Seen.empty());
    m_List.SetAt(m_List.GetHeadPosition(), "c");
    CStringList more = {"d", "e"};
    m_List.SetStrings(more);
    // One notification for SetAt and three for SetStrings with two texts, unlike Copy, which sends
    // a single one for any of its five.
    EXPECT_EQ(m_Owner.m_Seen.size(), 1u + 3u);
    EXPECT_EQ(m_List.GetStrings(), more);
}

TEST_F(StringList, AnEmptyListIsItsCountOnly)
{
    CQBXStreamHelper sh(nullptr, NewMemoryStream());
    m_List.Save(sh);
    EXPECT_EQ(Hex(BytesOf(sh.GetStream())), "00 00 00 00");
    EXPECT_EQ(m_List.GetDiskSizeEstimate(), 4u);
}

TEST_F(StringList, ReadsBackWhatItWrote)
{
    CStringListContent source;
    source.AddTail("one");
    source.AddTail("zwei");
    CQBXStreamHelper sh(nullptr, NewMemoryStream());
    source.Save(sh);
    // Loading has to replace this text, not add to it. AddTail is silent, so the one notification
    // counted below comes from Load.
    m_List.AddTail("old");
    CQBXStreamHelper in(nullptr, MemoryStreamOf(BytesOf(sh.GetStream())));
    m_List.Load(in);
    EXPECT_TRUE(m_List == source);
    EXPECT_EQ(m_Owner.m_Seen.size(), 1u) << "only the emptying notifies";
}

TEST_F(StringList, ACountLargerThanTheStreamIsRefusedBeforeReading)
{
    // The count is 0x7FFFFFFF, the largest positive signed value, with only four bytes behind it.
    // It must be checked against the rest of the stream before any memory is set aside for it.
    std::vector<BYTE> bytes = {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0};
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    EXPECT_THROW(m_List.Load(in), CQBXException);
    EXPECT_TRUE(m_List.IsEmpty());
}

}  // namespace
