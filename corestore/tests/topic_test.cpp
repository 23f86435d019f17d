// Topics: the kinds they take, and sub-topics grown from text.
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"

#include "corestore/tests/support/ModelFixture.h"
#include "foundation/QBXException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::ModelTest;

class Topic : public ModelTest {
protected:
    Topic()
    {
        m_pFile = static_cast<CFileNode*>(Add(m_Doc.GetRootElement(), NT_FILE, "Data file"));
        m_pTopic = static_cast<CTopicNode*>(Add(m_pFile, NT_TOPIC, "Topic"));
    }
    // "caption(child,child...)" below the item; an empty caption is "-".
    static std::string Outline(const CNode* p)
    {
        std::string out;
        for (int i = 0; i < p->GetChildrenCount(0); ++i) {
            auto* pChild = dynamic_cast<const CElement*>(p->GetNode(i, 0));
            if (!out.empty())
                out += ",";
            out += pChild->GetCaption().empty() ? "-" : pChild->GetCaption();
            if (pChild->GetChildrenCount(0) > 0)
                out += "(" + Outline(pChild) + ")";
        }
        return out;
    }

    CFileNode* m_pFile = nullptr;
    CTopicNode* m_pTopic = nullptr;
};

TEST_F(Topic, HasNoContentToLoadOrSave)
{
    EXPECT_FALSE(m_pTopic->HasContent());
    m_pTopic->SetFullyLoaded(false);
    EXPECT_TRUE(m_pTopic->MakeSureLoaded());
    std::string text = "kept";
    EXPECT_TRUE(m_pTopic->GetTextContents(text));
    EXPECT_EQ(text, "kept");
}

struct KindCase {
    const char* name;
    NODETYPE type;
    bool bAndroid;
    bool bAccepted;
};

class TopicChildKind : public Topic, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TopicChildKind, IsAcceptedOrRefused)
{
    if (GetParam().bAndroid)
        const_cast<CFileNodeFlags&>(m_pFile->GetFileFlags()).SetFlagOn(CFileNode::FF_ANDROID_FILE);
    EXPECT_EQ(m_pTopic->IsChildCompatible(GetParam().type), GetParam().bAccepted);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TopicChildKind,
    ::testing::Values(KindCase {"Note", NT_NOTE, false, true}, KindCase {"DatabaseRecord", NODETYPE(25), false, true},
                      KindCase {"CalendarTask", NODETYPE(14), false, false},
                      KindCase {"DatabaseField", NODETYPE(15), false, false},
                      KindCase {"MainNode", NT_ROOT, false, false},
                      KindCase {"AndroidWebPage", NODETYPE(43), true, false},
                      KindCase {"AndroidNote", NT_NOTE, true, true}, KindCase {"AndroidTopic", NT_TOPIC, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Topic, AnUnknownKindIsRaised)
{
    EXPECT_THROW(m_pTopic->IsChildCompatible(NODETYPE(22)), CQBXException);
}

struct LinesCase {
    const char* name;
    const char* text;
    const char* outline;
};

class TopicLines : public Topic, public ::testing::WithParamInterface<LinesCase> {};

TEST_P(TopicLines, BecomeSubTopics)
{
    m_pTopic->AppendLinesAsTopics(GetParam().text);
    EXPECT_EQ(Outline(m_pTopic), GetParam().outline);
}

INSTANTIATE_TEST_SUITE_P(Texts, TopicLines,
                         ::testing::Values(LinesCase {"CrLfSeparated", "one\r\ntwo", "one,two"},
                                           LinesCase {"TrailingCrAddsNoEmptyTopic", "one\r", "one"},
                                           LinesCase {"TwoCrsAddAnEmptyTopic", "one\r\rtwo", "one,-,two"},
                                           LinesCase {"NonAscii", "Grüße\r日本", "Grüße,日本"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Topic, AnEmptyTextIsRaisedAndAddsNothing)
{
    EXPECT_THROW(m_pTopic->AppendLinesAsTopics(""), CQBXException);
    EXPECT_EQ(m_pTopic->GetChildrenCount(0), 0);
}

TEST_F(Topic, ALevelBelowAnEmptyTopicFillsTheMissingLevels)
{
    CTopicNode* pMade = m_pTopic->AppendTopicAtLevel("deep", 2);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(Outline(m_pTopic), "-(-(deep))");
    m_pTopic->AppendTopicAtLevel("next", 1);
    EXPECT_EQ(Outline(m_pTopic), "-(-(deep),next)");
}

TEST_F(Topic, ComparesWithItselfAndRaisesForNone)
{
    EXPECT_TRUE(m_pTopic->IsDataEqual(m_pTopic, true));
    EXPECT_TRUE(m_pTopic->IsSimilarTo(m_pTopic, true, true));
    EXPECT_THROW(m_pTopic->IsDataEqual(nullptr, true), CQBXException);
    EXPECT_THROW(m_pTopic->IsSimilarTo(nullptr, true, true), CQBXException);
}

}  // namespace
