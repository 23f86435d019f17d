// Old diagrams: the list, its diagrams and their graphs are written at the
// byte counts the format gives, read back field for field, switches kept as
// their bit 0, and counts the data does not hold end the read.
#include "components/converter/LegacyImport.h"
#include "components/converter/elements/DiagramData.h"
#include "components/converter/tests/converter_support.h"
#include "platform/mfcfile/afxfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using old_qb::CDiagramData;
using old_qb::CDiagramList;

// The object written with its class tag.
std::string Written(const CObject& object)
{
    // The inner block ends the archive before the bytes are fetched: Close flushes what the
    // archive still buffers into the memory file, and BytesOf would otherwise see a short result.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(&object);
        ar.Close();
    }
    return convtest::BytesOf(file);
}

// Reads one object of class cls from the bytes and expects it to use them up, so a reader that
// takes less than the writer wrote fails here. The bytes come by value because the file needs a
// writable buffer that lives through the read. The result is null when the object is not a T, so
// callers assert on it first.
template <class T>
std::unique_ptr<T> ReadBack(std::string bytes, const CRuntimeClass* cls)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    std::unique_ptr<CObject> object = ar.ReadOwnedObject(cls);
    EXPECT_EQ(ar.GetRemaining(), 0u);
    return std::unique_ptr<T>(dynamic_cast<T*>(object.release()));
}

// A new class tag: 0xFFFF, schema, name length, name.
std::size_t TagLength(const char* name)
{
    // The fixed part is three 2-byte words, then the name without a terminator: "CDiagramList" has
    // 12 letters, so its tag takes 18 bytes.
    return 6 + std::strlen(name);
}

TEST(OldDiagrams, AnEmptyListIsThreeZeroWords)
{
    CLegacyImport converter;
    CDiagramList list;
    const std::string bytes = Written(list);
    // The estimate covers the object's own fields and leaves the class tag out, which is why the
    // tag length is added for the written bytes but not for GetSizeEstimate.
    ASSERT_EQ(bytes.size(), TagLength("CDiagramList") + 12);
    EXPECT_EQ(bytes.substr(TagLength("CDiagramList")), std::string(12, '\0'));
    EXPECT_EQ(list.GetSizeEstimate(), 12u);
}

TEST(OldDiagrams, ADiagramWithTwoGraphsTakesSixtyBytesAndReadsBack)
{
    CLegacyImport converter;
    CDiagramData diagram;
    diagram.m_bSwitch = true;
    diagram.m_rcFrame = RECT{-5, 10, 700, 20000};
    diagram.m_dwKind = 9;
    CDiagramData::CGraph first;
    first.m_dwValue1 = 1;
    first.m_dwValue2 = 0xFFFFFFFF;
    first.m_bSwitch = true;
    first.m_dwValue3 = 3;
    CDiagramData::CGraph second;
    second.m_dwValue3 = 44;
    diagram.m_Graphs = {first, second};
    const std::string bytes = Written(diagram);
    // Switch 4, frame 16, kind 4 and graph count 4 make 28 bytes; each graph adds four 4-byte
    // values, so 28 + 2 * 16 = 60.
    ASSERT_EQ(bytes.size(), TagLength("CDiagramData") + 60);
    EXPECT_EQ(diagram.GetSizeEstimate(), 60u);

    auto read = ReadBack<CDiagramData>(bytes, RUNTIME_CLASS(CDiagramData));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_bSwitch);
    EXPECT_EQ(read->m_rcFrame.left, -5);
    EXPECT_EQ(read->m_rcFrame.bottom, 20000);
    EXPECT_EQ(read->m_dwKind, 9u);
    ASSERT_EQ(read->m_Graphs.size(), 2u);
    EXPECT_EQ(read->m_Graphs[0].m_dwValue2, 0xFFFFFFFFu);
    EXPECT_TRUE(read->m_Graphs[0].m_bSwitch);
    EXPECT_FALSE(read->m_Graphs[1].m_bSwitch);
    EXPECT_EQ(read->m_Graphs[1].m_dwValue3, 44u);
    // Writing the read object again also covers the fields that are not compared one by one above.
    EXPECT_EQ(Written(*read), bytes);
}

TEST(OldDiagrams, ASwitchWithEveryBitSetReadsTrueAndIsWrittenAsOne)
{
    CLegacyImport converter;
    CDiagramData diagram;
    std::string bytes = Written(diagram);
    const std::size_t at = TagLength("CDiagramData");
    // The switch is the first field after the tag and takes 4 bytes. With all its bits set it
    // reads as true, and it goes out as 1, not as the value that came in.
    bytes.replace(at, 4, std::string(4, '\xff'));
    auto read = ReadBack<CDiagramData>(bytes, RUNTIME_CLASS(CDiagramData));
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->m_bSwitch);
    const std::string again = Written(*read);
    EXPECT_EQ(again.substr(at, 4), std::string("\x01\x00\x00\x00", 4));
    // A new diagram holds the defaults.
    EXPECT_EQ(diagram.m_rcFrame.left, 100);
    EXPECT_EQ(diagram.m_rcFrame.right, 400);
    EXPECT_EQ(diagram.m_dwKind, 3u);
}

TEST(OldDiagrams, AListOfTwoDiagramsReadsBackWithItsEstimate)
{
    CLegacyImport converter;
    CDiagramList list;
    list.m_Diagrams.push_back(std::make_unique<CDiagramData>());
    list.m_Diagrams.push_back(std::make_unique<CDiagramData>());
    list.m_Diagrams[1]->m_Graphs.resize(3);
    list.m_Diagrams[1]->m_dwKind = 5;
    const std::string bytes = Written(list);
    // The second diagram's tag refers to the class by its index (2 bytes).
    EXPECT_EQ(bytes.size(), TagLength("CDiagramList") + 12 + TagLength("CDiagramData") + 28 + 2 + 28 + 48);
    // The three graphs take 3 * 16 = 48 bytes, so the estimate is 116, while the written form has
    // 154 with its two full tags and the 2-byte reference.
    EXPECT_EQ(list.GetSizeEstimate(), 12u + 28 + 28 + 48);
    auto read = ReadBack<CDiagramList>(bytes, RUNTIME_CLASS(CDiagramList));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->m_Diagrams.size(), 2u);
    EXPECT_EQ(read->m_Diagrams[1]->m_Graphs.size(), 3u);
    EXPECT_EQ(read->m_Diagrams[1]->m_dwKind, 5u);
    EXPECT_EQ(Written(*read), bytes);
}

TEST(OldDiagrams, CountsTheDataDoesNotHoldEndTheRead)
{
    CLegacyImport converter;
    CDiagramData diagram;
    diagram.m_Graphs.resize(1);
    std::string bytes = Written(diagram);
    // The graph count (after switch, frame and kind) claims a million.
    const std::size_t at = TagLength("CDiagramData") + 24;
    // Little-endian 0x000F4240 is 1000000. The offset 24 is 4 + 16 + 4, and the data behind the
    // count still holds a single graph.
    bytes.replace(at, 4, std::string("\x40\x42\x0f\x00", 4));
    EXPECT_THROW(ReadBack<CDiagramData>(bytes, RUNTIME_CLASS(CDiagramData)), CArchiveException);

    CDiagramList list;
    std::string listBytes = Written(list);
    // The list's count is the second of its three words. Here it becomes 0x7FFFFFFF, the largest
    // positive 32-bit value, with no diagram following.
    listBytes.replace(TagLength("CDiagramList") + 4, 4, std::string("\xff\xff\xff\x7f", 4));
    EXPECT_THROW(ReadBack<CDiagramList>(listBytes, RUNTIME_CLASS(CDiagramList)), CArchiveException);
    // A graph cut short.
    std::string cut = Written(diagram);
    // The last word of the only graph keeps one of its four bytes, so the count is right but the
    // read still runs out of data.
    cut.resize(cut.size() - 3);
    EXPECT_THROW(ReadBack<CDiagramData>(cut, RUNTIME_CLASS(CDiagramData)), CArchiveException);
}

}  // namespace
