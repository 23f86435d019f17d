// The note window's highlights of the search's keys: every hit of each key
// while the default context filters, gone in edit mode, back after it, and
// never part of the stored text.
#include "itempanes/tests/note_fixture.h"

#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/QBXContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

class NoteSearchKeys : public NoteFixture {
protected:
    void Filter(const std::vector<std::string>& keys, bool filtering = true)
    {
        CQBFilter* filter = Doc().GetFilterManager().CreateFilter();
        filter->SetSearchTextKey(keys);
        CQBXContext* context = Doc().GetContextManager().GetDefaultContext();
        context->SetFilterID(filter->GetID());
        context->SetFiltering(filtering);
    }
    // The highlight blocks as "from-to" positions.
    std::string Blocks()
    {
        std::string out;
        for (int i = 0; i < TerGetHighlightBlockCount(m_hTer); ++i) {
            long from = 0, to = 0;
            TerGetHighlightBlock(m_hTer, i, &from, &to);
            out += std::to_string(from) + "-" + std::to_string(to) + " ";
        }
        return out;
    }
};

TEST_F(NoteSearchKeys, EveryHitOfEachKeyIsHighlightedOutsideEditModeOnly)
{
    Filter({"alpha", "", "gr\xC3\xBC\xC3\x9F"});
    Open("alpha beta ALPHA\ngr\xC3\xBC\xC3\x9F" "e alphalpha");
    EXPECT_EQ(Blocks(), "0-5 11-16 23-28 17-21 ");

    ASSERT_TRUE(m_Wnd.EnterEditMode(1));
    EXPECT_EQ(Blocks(), "") << "edit mode with flag 1 takes them away";
    TerGetEditor(m_hTer)->TypeText("x");
    ASSERT_TRUE(m_Wnd.ExitEditMode());
    EXPECT_EQ(Blocks(), "1-6 12-17 24-29 18-22 ") << "back, on the text as it is now";
    EXPECT_EQ(StoredText(m_pFirst).find("highlight"), std::string::npos) << StoredText(m_pFirst);

    m_Wnd.HighlightSearchKeys(true);
    EXPECT_EQ(TerGetCaretPos(m_hTer), 1) << "the caret on the earliest hit";
}

TEST_F(NoteSearchKeys, NothingIsHighlightedWhileTheContextDoesNotFilter)
{
    Filter({"alpha"}, false);
    Open("alpha");
    EXPECT_FALSE(m_Wnd.IsInFilter());
    EXPECT_EQ(Blocks(), "");
}

}  // namespace
