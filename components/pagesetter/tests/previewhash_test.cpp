// The preview page cache owns what it holds: a record put in for a page
// that has one replaces and frees the old one, a copy holds copies, and
// everything is freed once. Built with AddressSanitizer, whose allocator
// stops the run at a double free or a free of what was never allocated and
// reports what leaks.
#include "components/pagesetter/PreviewHash.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A record that counts the live ones.
class CCountedInfo : public CPreviewPageInfo {
public:
    explicit CCountedInfo(int value) : m_nValue(value) { ++s_nLive; }
    CCountedInfo(const CCountedInfo& other) : CPreviewPageInfo(other), m_nValue(other.m_nValue) { ++s_nLive; }
    ~CCountedInfo() override { --s_nLive; }
    std::unique_ptr<CPreviewPageInfo> Clone() const override { return std::make_unique<CCountedInfo>(*this); }
    int m_nValue;
    static int s_nLive;
};
int CCountedInfo::s_nLive = 0;

int ValueOf(const CPreviewPageInfo* info)
{
    auto* counted = dynamic_cast<const CCountedInfo*>(info);
    return counted ? counted->m_nValue : -1;
}

CQBXID Id(unsigned char n)
{
    GUID guid{};
    guid.Data1 = n;
    return CQBXID(guid);
}

class PreviewCache : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(CCountedInfo::s_nLive, 0) << "every record is freed"; }
};

TEST_F(PreviewCache, ASecondRecordForAPageReplacesAndFreesTheFirst)
{
    CPreviewPageInfoMap map;
    EXPECT_TRUE(map.Insert(3, std::make_unique<CCountedInfo>(1)));
    EXPECT_TRUE(map.Insert(3, std::make_unique<CCountedInfo>(2)));
    EXPECT_EQ(CCountedInfo::s_nLive, 1);
    EXPECT_EQ(ValueOf(map.GetPreviewPageInfo(3)), 2);
    EXPECT_EQ(map.size(), 1u);
    EXPECT_FALSE(map.Insert(4, nullptr));
    EXPECT_EQ(map.GetPreviewPageInfo(4), nullptr) << "a page not present";
    EXPECT_EQ(map.Find(4), map.end());
    map.Clear();
    EXPECT_EQ(CCountedInfo::s_nLive, 0);
}

TEST_F(PreviewCache, ACopyOfAMapHoldsCopiesOfItsRecords)
{
    auto original = std::make_unique<CPreviewPageInfoMap>();
    original->Insert(1, std::make_unique<CCountedInfo>(10));
    original->Insert(2, std::make_unique<CCountedInfo>(20));
    CPreviewPageInfoMap copy(*original);
    CPreviewPageInfoMap assigned;
    assigned.Insert(9, std::make_unique<CCountedInfo>(90));
    assigned = *original;
    EXPECT_EQ(CCountedInfo::s_nLive, 6);
    dynamic_cast<CCountedInfo*>(original->GetPreviewPageInfo(1))->m_nValue = 11;
    original.reset();
    EXPECT_EQ(ValueOf(copy.GetPreviewPageInfo(1)), 10);
    EXPECT_EQ(ValueOf(assigned.GetPreviewPageInfo(2)), 20);
    EXPECT_EQ(assigned.GetPreviewPageInfo(9), nullptr);
    assigned = assigned;
    EXPECT_EQ(ValueOf(assigned.GetPreviewPageInfo(1)), 10);
}

TEST_F(PreviewCache, TheItemsMapsAreFoundMadeOrKept)
{
    CNodePreviewPageInfoHash hash;
    EXPECT_EQ(hash.GetPreviewPageInfoMap(Id(1), false), nullptr);
    EXPECT_EQ(hash.size(), 0u) << "asking without create adds nothing";
    CPreviewPageInfoMap* made = hash.GetPreviewPageInfoMap(Id(1), true);
    ASSERT_NE(made, nullptr);
    made->Insert(1, std::make_unique<CCountedInfo>(5));
    EXPECT_EQ(hash.GetPreviewPageInfoMap(Id(1), true), made);
    // An item that has a map keeps it; the one offered is freed.
    auto offered = std::make_unique<CPreviewPageInfoMap>();
    offered->Insert(1, std::make_unique<CCountedInfo>(6));
    EXPECT_FALSE(hash.Insert(Id(1), std::move(offered)));
    EXPECT_EQ(CCountedInfo::s_nLive, 1);
    auto other = std::make_unique<CPreviewPageInfoMap>();
    other->Insert(2, std::make_unique<CCountedInfo>(7));
    EXPECT_TRUE(hash.Insert(Id(2), std::move(other)));
    EXPECT_FALSE(hash.Insert(Id(3), nullptr));
    CNodePreviewPageInfoHash copy = hash;
    hash.Clear();
    EXPECT_EQ(hash.size(), 0u);
    EXPECT_EQ(ValueOf(copy.GetPreviewPageInfoMap(Id(2), false)->GetPreviewPageInfo(2)), 7);
    EXPECT_EQ(CCountedInfo::s_nLive, 2);
}

}  // namespace
