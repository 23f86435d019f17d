#include "platform/ui/datasource.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

TEST(DataSource, KeepsOneBlockPerFormatInTheOrderPut)
{
    COleDataSource source;
    source.CacheGlobalData(1, Block("text"));
    source.CacheGlobalData(0xC001, Block("rtf"));
    source.CacheGlobalData(1, Block("other text"));
    EXPECT_EQ(source.GetFormats(), (std::vector<CLIPFORMAT> {1, 0xC001}));
    EXPECT_EQ(source.GetBytes(1), "other text");
    EXPECT_EQ(source.GetBytes(0xC001), "rtf");
    EXPECT_EQ(source.GetGlobalData(2), nullptr);
    EXPECT_EQ(source.GetBytes(2), "");
    source.Empty();
    EXPECT_TRUE(source.GetFormats().empty());
}

}  // namespace
