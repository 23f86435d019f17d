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

TEST(DataSource, AFormatNameHasOneNumberWhateverItsLetterCase)
{
    UINT a = RegisterClipboardFormatA("Rich Text Format");
    EXPECT_GE(a, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("rich text format"), a);
    EXPECT_NE(RegisterClipboardFormatA("FileContents"), a);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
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
