// Item categories: which items a chosen set matches, and the filter of a
// subtree they give, through a search folder's item-type condition too.
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/ViewByType.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/search/Folder.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ViewByType : public testsupport::ModelTest {
protected:
    ViewByType() : m_pRoot(m_Doc.GetRootElement()) {}

    static CViewByType Of(std::initializer_list<unsigned> bits)
    {
        // The set starts empty, so only the listed bits are on, and an empty list gives a set that
        // selects nothing.
        CViewByType view;
        for (unsigned bit : bits)
            view.Set(bit, true);
        return view;
    }
    // Sets both flags on the new mail, so no expectation rests on what a mail starts with.
    CEmailNode* Mail(CNode* pParent, bool bIncoming, bool bRead)
    {
        auto* pMail = dynamic_cast<CEmailNode*>(Add(pParent, NT_EMAIL, "mail"));
        pMail->SetIncoming(bIncoming);
        pMail->SetWasRead(bRead);
        return pMail;
    }
    std::uint32_t Word(const CQBFilter& filter, const CElement* pNode)
    {
        CFilterData data;
        // This check is not fatal: an item outside the filter is reported by its caption, and the
        // word is returned all the same for the caller's comparison.
        EXPECT_TRUE(filter.GetFilterData(pNode->GetID(), data)) << pNode->GetCaption();
        return data.GetWord();
    }

    CElement* m_pRoot;
};

TEST_F(ViewByType, EachCategoryMatchesItsItems)
{
    CElement* pImage = Add(m_pRoot, NT_IMAGE, "picture");
    CElement* pForm = Add(m_pRoot, NT_FORM, "form");
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "topic");
    CEmailNode* pUnread = Mail(m_pRoot, true, false);
    CEmailNode* pRead = Mail(m_pRoot, false, true);
    CElement* pLocalMail = Add(m_pRoot, NT_LOCAL_MAIL, "local mail");
    auto* pPlainFile = dynamic_cast<CFileNode*>(Add(m_pRoot, NT_FILE, "data file"));
    auto* pStackFile = dynamic_cast<CFileNode*>(Add(m_pRoot, NT_FILE, "stack file"));
    // Fatal, because the next line uses the result of the cast.
    ASSERT_TRUE(pPlainFile && pStackFile);
    pStackFile->SetLocalMail(true);
    EXPECT_TRUE(pStackFile->IsLocalMail());
    EXPECT_FALSE(pPlainFile->IsLocalMail());
    // One call of IsNodeViewByType: the bits and the item go in, matches is the expected return
    // value and whole the expected out flag.
    struct Row {
        std::initializer_list<unsigned> bits;
        const CElement* pNode;
        bool matches;
        bool whole;
    };
    const Row rows[] = {
        {{}, pImage, false, false},
        {{1}, pImage, true, false},
        {{1}, pTopic, false, false},
        {{12}, pForm, true, true},       // a form shows its whole subtree
        {{25}, pRead, true, false},      // any e-mail
        {{30}, pUnread, true, false},    // unread
        {{30}, pRead, false, false},
        {{26}, pUnread, true, false},    // incoming
        {{28}, pRead, true, false},      // neither incoming nor sent
        {{28}, pUnread, false, false},
        {{11}, pLocalMail, true, false},   // local mail: the item
        {{11}, pStackFile, true, false},   // and a data file marked as one
        {{11}, pPlainFile, false, false},
        {{7}, pStackFile, true, false},
        {{3, 4, 22, 23, 24, 42}, pImage, false, false},  // bits that select nothing
    };
    for (const Row& row : rows) {
        // The flag is passed by reference and starts as the opposite of what the row expects, so
        // the call has to write it even when nothing matches. For the empty set it starts as true
        // and must come back false.
        bool whole = !row.whole;
        EXPECT_EQ(Of(row.bits).IsNodeViewByType(row.pNode, whole), row.matches) << row.pNode->GetCaption();
        EXPECT_EQ(whole, row.whole) << row.pNode->GetCaption();
    }
    // Bit 34 goes by a state of the item: the topic matches with its check mark set, while bit 1
    // did not take it in the table.
    pTopic->SetCheckMark(true);
    bool whole = false;
    EXPECT_TRUE(Of({34}).IsNodeViewByType(pTopic, whole));
    EXPECT_FALSE(Of({1}).IsNodeViewByType(nullptr, whole));
    // Bit 44 is refused for writing and for reading, with an exception instead of a silent false.
    // Of() goes through Set() too, so such a number in a row would not pass unnoticed.
    EXPECT_THROW(Of({}).Set(44, true), std::out_of_range);
    EXPECT_THROW((void)Of({}).Test(44), std::out_of_range);
}

TEST_F(ViewByType, TheFilterHoldsMatchesWithTheirAncestorsButNothingInABinOrBehindABarrier)
{
    // The mail sits two levels down, root > top > middle > mail, so the filter has to bring in
    // more than the direct parent.
    CElement* pTop = Add(m_pRoot, NT_TOPIC, "top");
    CElement* pMiddle = Add(pTop, NT_TOPIC, "middle");
    CEmailNode* pDeep = Mail(pMiddle, true, false);
    CElement* pBarrier = Add(m_pRoot, NT_TOPIC, "barrier");
    // A barrier shuts out the item itself and what lies under it, here an unread mail that would
    // match anywhere else.
    pBarrier->SetSearchBarrier(true);
    CEmailNode* pHidden = Mail(pBarrier, true, false);
    CElement* pBin = Add(m_pRoot, NT_RECYCLE, "bin");
    CEmailNode* pBinned = Mail(pBin, true, false);

    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    // The mail fits both categories, unread (30) and any e-mail (25), and the result tells that
    // something matched.
    EXPECT_TRUE(Of({30, 25}).GetFilter(pFilter, m_pRoot));
    // The whole word is compared, so the mail is matched and nothing more, and its ancestors are
    // expanded without being matched themselves.
    EXPECT_EQ(Word(*pFilter, pDeep), CFilterData::kMatched);
    EXPECT_EQ(Word(*pFilter, pMiddle), CFilterData::kExpanded);
    EXPECT_EQ(Word(*pFilter, pTop), CFilterData::kExpanded);
    EXPECT_FALSE(pFilter->IsInFilter(pHidden->GetID()));
    EXPECT_FALSE(pFilter->IsInFilter(pBarrier->GetID()));
    EXPECT_FALSE(pFilter->IsInFilter(pBinned->GetID()));
    EXPECT_FALSE(pFilter->IsInFilter(pBin->GetID()));

    CQBFilter* pEmpty = m_Doc.GetFilterManager().CreateFilter();
    // Without a match the result is false and not even the root of the subtree enters the filter.
    EXPECT_FALSE(Of({}).GetFilter(pEmpty, m_pRoot));
    EXPECT_FALSE(pEmpty->IsInFilter(m_pRoot->GetID()));
}

TEST_F(ViewByType, AFolderOfAnItemTypeConditionShowsThoseItems)
{
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "topic");
    CElement* pImage = Add(pTopic, NT_IMAGE, "picture");
    CElement* pNote = Add(pTopic, NT_NOTE, "note");
    CFolder folder;
    auto* pCondition = new CFolderCondition(CFolderCondition::CT_ByType);
    // Bit 1 is the image category of the table above, set here on the condition's own set instead
    // of through CViewByType::Set().
    pCondition->GetVBT()->set(1);
    folder.AddCondition(pCondition);
    CQBFilter* pFilter = m_Doc.GetFilterManager().CreateFilter();
    folder.GetFilter(m_Doc, *pFilter, nullptr);
    EXPECT_TRUE(pFilter->IsInFilter(pImage->GetID()));
    // The topic does not match; it is there as the parent of the picture. The note beside the
    // picture stays out.
    EXPECT_TRUE(pFilter->IsInFilter(pTopic->GetID()));
    EXPECT_FALSE(pFilter->IsInFilter(pNote->GetID()));
}

}  // namespace
