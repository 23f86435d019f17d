// Topics: the kinds they take, and sub-topics grown from text.
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/TopicNode.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "foundation/QBXException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

// Gives each test a document of its own with one data file under the root and one empty topic in
// that file. The static_casts rely on Add making the kind it was asked for.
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
            // Only the first child finds the text empty, because an empty caption is written as
            // "-". So testing the text is enough to place the commas.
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
    // The loaded mark is taken away first, so the true answer below cannot come from an item that
    // was already loaded.
    m_pTopic->SetFullyLoaded(false);
    EXPECT_TRUE(m_pTopic->MakeSureLoaded());
    // The string starts with a text of its own, which tells a topic that leaves the argument alone
    // from one that clears it.
    std::string text = "kept";
    EXPECT_TRUE(m_pTopic->GetTextContents(text));
    EXPECT_EQ(text, "kept");
}

// How an item answers whether it takes a child of a kind.
enum class Answer { Accepted, Refused, Raised };

// One question put to one parent. The trace is null in the rows that are accepted or refused, so
// it may be read only after the test has passed the Raised branch.
struct KindCase {
    const char* name;
    NODETYPE parent;
    NODETYPE type;
    bool bAndroid;
    Answer answer;
    // The trace of a kind the parent does not know (Raised only).
    const char* trace;
};

void PrintTo(const KindCase& c, std::ostream* os)
{
    *os << c.name;
}

class TopicChildKind : public Topic, public ::testing::WithParamInterface<KindCase> {};

TEST_P(TopicChildKind, IsAcceptedRefusedOrRaised)
{
    const KindCase& c = GetParam();
    // The flag has to be on before the question is put. GetFileFlags hands out a const reference,
    // hence the cast. Both ways of choosing the parent below put it under this same file.
    if (c.bAndroid)
        const_cast<CFileNodeFlags&>(m_pFile->GetFileFlags()).SetFlagOn(CFileNode::FF_ANDROID_FILE);
    CElement* pParent = c.parent == NT_TOPIC ? m_pTopic : Add(m_pFile, c.parent, "parent");
    // The capture opens after the parent has been made, so it stands around the question alone.
    testsupport::CLogCapture log;
    // Accepted and Refused both come down to the returned bool: for a Refused row the right side
    // is false, so the call must return false without raising.
    if (c.answer != Answer::Raised) {
        EXPECT_EQ(pParent->IsChildCompatible(c.type), c.answer == Answer::Accepted);
        return;
    }
    try {
        pParent->IsChildCompatible(c.type);
        ADD_FAILURE() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_EQ(e.GetDescription(), "false");
    }
    // The wanted line may stand anywhere among the traces. The comparison is by content, since a
    // std::string is compared with the row's text, and the newline at the end counts too.
    std::vector<std::string> traces = log.Traces();
    EXPECT_NE(std::find(traces.begin(), traces.end(), c.trace), traces.end()) << c.trace;
}

constexpr const char* kTopicTrace22 = "CTopicNode::IsChildCompatible - Unknown Node Type 22\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, TopicChildKind,
    ::testing::Values(
        KindCase {"Note", NT_TOPIC, NT_NOTE, false, Answer::Accepted, nullptr},
        KindCase {"DatabaseRecord", NT_TOPIC, NT_DB_RECORD, false, Answer::Accepted, nullptr},
        KindCase {"CalendarTask", NT_TOPIC, NT_CALENDAR_TASK, false, Answer::Refused, nullptr},
        KindCase {"DatabaseField", NT_TOPIC, NT_DBFIELD_FIRST, false, Answer::Refused, nullptr},
        KindCase {"MainNode", NT_TOPIC, NT_ROOT, false, Answer::Refused, nullptr},
        KindCase {"AndroidWebPage", NT_TOPIC, NT_WEB_PAGE, true, Answer::Refused, nullptr},
        KindCase {"AndroidNote", NT_TOPIC, NT_NOTE, true, Answer::Accepted, nullptr},
        KindCase {"AndroidTopic", NT_TOPIC, NT_TOPIC, true, Answer::Accepted, nullptr},
        // Kind 22 is neither taken nor refused.
        KindCase {"UnknownKind22", NT_TOPIC, NODETYPE(22), false, Answer::Raised, kTopicTrace22},
        // The mail folders are topics and answer as one.
        KindCase {"InboxUnknownKind22", NT_INBOX, NODETYPE(22), false, Answer::Raised, kTopicTrace22},
        KindCase {"SentItemsUnknownKind22", NT_SENT_ITEMS, NODETYPE(22), false, Answer::Raised, kTopicTrace22},
        KindCase {"TransporterUnknownKind22", NT_TRANSPORTER, NODETYPE(22), false, Answer::Raised, kTopicTrace22},
        // The local-mail item has lists of its own and its own name.
        KindCase {"LocalMailRefusesADatabaseRecord", NT_LOCAL_MAIL, NT_DB_RECORD, false, Answer::Refused, nullptr},
        KindCase {"LocalMailUnknownKind22", NT_LOCAL_MAIL, NODETYPE(22), false, Answer::Raised,
                  "CLocalMailNode::IsChildCompatible - Unknown Node Type 22\n"}),
    [](const auto& info) { return std::string(info.param.name); });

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

// The names become part of the test names, so they hold letters and digits only. A CR ends a topic
// and an LF right behind it adds nothing: "one\r\ntwo" gives two topics, "one\r\rtwo" three.
INSTANTIATE_TEST_SUITE_P(Texts, TopicLines,
                         ::testing::Values(LinesCase {"CrLfSeparated", "one\r\ntwo", "one,two"},
                                           LinesCase {"TrailingCrAddsNoEmptyTopic", "one\r", "one"},
                                           LinesCase {"TwoCrsAddAnEmptyTopic", "one\r\rtwo", "one,-,two"},
                                           LinesCase {"NonAscii", "Grüße\r日本", "Grüße,日本"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Topic, AnEmptyTextIsRaisedAndAddsNothing)
{
    EXPECT_THROW(m_pTopic->AppendLinesAsTopics(""), CQBXException);
    // No child may be left behind, so the refusal has to come before the first topic is made.
    EXPECT_EQ(m_pTopic->GetChildrenCount(0), 0);
}

TEST_F(Topic, ALevelBelowAnEmptyTopicFillsTheMissingLevels)
{
    // Levels count from 0 for the topic's direct children. Level 2 in an empty topic therefore
    // needs two nameless topics, at levels 0 and 1, before "deep" can be placed.
    CTopicNode* pMade = m_pTopic->AppendTopicAtLevel("deep", 2);
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(Outline(m_pTopic), "-(-(deep))");
    // Level 1 hangs below the last topic of level 0, so "next" becomes a sibling of the nameless
    // topic that holds "deep" and no new level is filled in.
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
