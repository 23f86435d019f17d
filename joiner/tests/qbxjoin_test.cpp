// Joining items: which kinds join, what the new item holds, and the one
// undo step that takes the join back.
#include "joiner/QBXJoin.h"

#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/UndoManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

namespace {

// The order of the list matters: the first item gives the new one its place and, for notes, its
// caption.
CNodeVector Nodes(std::initializer_list<CNode*> list)
{
    CNodeVector nodes;
    for (CNode* pNode : list)
        nodes.push_back(pNode);
    return nodes;
}

// Gives the document options with a known delimiter, which the join of notes reads through the
// document, so the expected texts can be spelled out.
class JoinTest : public testsupport::ModelTest {
protected:
    JoinTest()
    {
        m_options.SetText("EditorGroup", "NoteDelimiter", "--- ");
        m_Doc.SetOptions(&m_options);
        m_pRoot = m_Doc.GetRootElement();
    }
    // m_options is destroyed before the base class and its document, so the document has to let go
    // of the pointer first.
    ~JoinTest() override { m_Doc.SetOptions(nullptr); }
    CNoteNode* Note(const char* caption, const char* text)
    {
        auto* pNote = dynamic_cast<CNoteNode*>(Add(m_pRoot, NT_NOTE, caption));
        pNote->GetData().SetTextData(text, true, true);
        return pNote;
    }
    // Lists the direct children in their order. The cast is dereferenced unchecked, so each child
    // must be a CElement.
    std::vector<std::string> Captions(const CNode& parent) const
    {
        std::vector<std::string> out;
        for (int i = 0; i < parent.GetChildrenCount(0); ++i)
            out.push_back(dynamic_cast<const CElement*>(parent.GetNode(i, 0))->GetCaption());
        return out;
    }
    testsupport::CFakeOptions m_options;
    CElement* m_pRoot = nullptr;
};

// expected is an int because CanJoin answers 1 or 0.
struct KindCase {
    const char* name;
    NODETYPE a, b;
    int expected;
};

class JoinKinds : public JoinTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(JoinKinds, CanJoinByTheirKinds)
{
    const KindCase& c = GetParam();
    CNodeVector nodes;
    nodes.push_back(Add(m_pRoot, c.a, "a"));
    nodes.push_back(Add(m_pRoot, c.b, "b"));
    EXPECT_EQ(CQBXJoin(&m_Doc).CanJoin(nodes), c.expected);
}

// A form and a database count as one family, hence 1. A note and a topic differ, hence 0. Two
// folder links are equal but not among the kinds that GetOutputNodeType lets through, hence 0 as
// well.
INSTANTIATE_TEST_SUITE_P(Kinds, JoinKinds,
                         ::testing::Values(KindCase {"TwoTopics", NT_TOPIC, NT_TOPIC, 1},
                                           KindCase {"TwoNotes", NT_NOTE, NT_NOTE, 1},
                                           KindCase {"ANoteAndATopic", NT_NOTE, NT_TOPIC, 0},
                                           KindCase {"TwoForms", NT_FORM, NT_FORM, 1},
                                           KindCase {"ADatabaseAndAForm", NT_DATABASE, NT_FORM, 1},
                                           KindCase {"TwoFolders", NT_FOLDER_LINK, NT_FOLDER_LINK, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(JoinTest, AReadOnlyItemCannotBeJoined)
{
    CNodeVector nodes;
    nodes.push_back(Add(m_pRoot, NT_TOPIC, "a"));
    CElement* pB = Add(m_pRoot, NT_TOPIC, "b");
    // Two topics would give 1 by their kinds, so the 0 comes from this flag alone, although it is
    // set only on the second item.
    pB->SetReadOnly(true);
    nodes.push_back(pB);
    EXPECT_EQ(CQBXJoin(&m_Doc).CanJoin(nodes), 0);
}

TEST_F(JoinTest, ThreeTopicsGiveOneWithAllCaptionsAndCopiesOfAllChildrenInOneUndoStep)
{
    // With a note in front, A stands at index 1, so the test can tell the first item's place from
    // the start of the list.
    Add(m_pRoot, NT_NOTE, "before");
    CElement* pA = Add(m_pRoot, NT_TOPIC, "A");
    CElement* pB = Add(m_pRoot, NT_TOPIC, "B");
    CElement* pC = Add(m_pRoot, NT_TOPIC, "C");
    Add(pA, NT_NOTE, "a1");
    Add(pB, NT_NOTE, "b1");
    Add(pC, NT_NOTE, "c1");
    Add(pC, NT_NOTE, "c2");
    CNodeVector nodes = Nodes({pA, pB, pC});
    // Counted after the items are added, so the difference below is the join's own step.
    const std::size_t nSteps = m_Doc.GetUndoManager().GetUndoList().size();
    CNode* pNew = CQBXJoin(&m_Doc).Join(nodes, true);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(Captions(*m_pRoot), (std::vector<std::string> {"before", "ABC"}));
    EXPECT_EQ(Captions(*pNew), (std::vector<std::string> {"a1", "b1", "c1", "c2"}));
    ASSERT_EQ(m_Doc.GetUndoManager().GetUndoList().size(), nSteps + 1);
    EXPECT_STREQ(m_Doc.GetUndoManager().GetUndoDescription(), "Join");
    // One Undo has to take back the insertion and all three removals.
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    EXPECT_EQ(Captions(*m_pRoot), (std::vector<std::string> {"before", "A", "B", "C"}));
    // C is read through the pointer from before the join, so undoing has to bring back the same
    // object with its children.
    EXPECT_EQ(Captions(*pC), (std::vector<std::string> {"c1", "c2"}));
}

TEST_F(JoinTest, TwoNotesGiveTheFirstCaptionAndBothTextsWithTheDelimiterNamingTheSecond)
{
    CNoteNode* pFirst = Note("First", "one");
    CNoteNode* pSecond = Note("Second", "two");
    CNodeVector nodes = Nodes({pFirst, pSecond});
    auto* pNew = dynamic_cast<CNoteNode*>(CQBXJoin(&m_Doc).Join(nodes, true));
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetCaption(), "First");
    // The result is "one", the delimiter "--- ", the caption "Second", a line break and "two". The
    // delimiter follows the first text directly, without a break before it.
    EXPECT_EQ(pNew->GetData().GetPlainText(), "one--- Second\r\ntwo");
    EXPECT_EQ(Captions(*m_pRoot), (std::vector<std::string> {"First"}));
    EXPECT_NE(pNew, pFirst);
}

TEST_F(JoinTest, RichTextsThatNoEditorCanJoinLeaveBothNotesAsTheyWere)
{
    CNoteNode* pFirst = Note("First", "one");
    CNoteNode* pSecond = Note("Second", "two");
    // Both plain texts are replaced by rich ones. The first is still copied into the new note;
    // joining the second leaves the stored size unchanged, so DoJoin gives 0 and Join discards the
    // new note before it touches the tree.
    for (CNoteNode* pNote : {pFirst, pSecond}) {
        const std::string rtf = "{\\rtf1\\ansi " + pNote->GetCaption() + "}";
        pNote->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                    std::string(), true, true);
    }
    CNodeVector nodes = Nodes({pFirst, pSecond});
    EXPECT_EQ(CQBXJoin(&m_Doc).Join(nodes, true), nullptr);
    EXPECT_EQ(Captions(*m_pRoot), (std::vector<std::string> {"First", "Second"}));
}

TEST_F(JoinTest, WithoutInsertionNothingInTheTreeChanges)
{
    CNodeVector nodes = Nodes({Note("First", "one"), Note("Second", "two")});
    CNode* pNew = CQBXJoin(&m_Doc).Join(nodes, false);
    ASSERT_NE(pNew, nullptr);
    EXPECT_EQ(pNew->GetParent(), nullptr);
    EXPECT_EQ(Captions(*m_pRoot), (std::vector<std::string> {"First", "Second"}));
    // The new item never entered the tree, so the test itself has to discard it.
    m_Doc.DiscardNewNode(pNew);
}

TEST_F(JoinTest, AKindWhoseJoinIsNotBuiltGivesNullAndMakesNothing)
{
    // Two deliveries pass the check of kinds, so the refusal comes later, from DoJoin on the first
    // item, and the new item made by then must leave no trace in the tree.
    CNodeVector nodes = Nodes({Add(m_pRoot, NT_DELIVERY, "a"), Add(m_pRoot, NT_DELIVERY, "b")});
    EXPECT_EQ(CQBXJoin(&m_Doc).Join(nodes, true), nullptr);
    EXPECT_EQ(Captions(*m_pRoot), (std::vector<std::string> {"a", "b"}));
}

TEST_F(JoinTest, TheQuestionNamesTheKinds)
{
    ui::CScopedHeadlessPrompt prompt;
    // Each question uses up one queued answer, so one is queued before each call that is expected
    // to ask.
    prompt.QueueAnswer(IDOK);
    EXPECT_TRUE(CQBXJoin::ConfirmJoin(Note("a", "x"), Note("b", "y")));
    prompt.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(CQBXJoin::ConfirmJoin(Note("c", "x"), Add(m_pRoot, NT_TOPIC, "t")));
    const auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Join two Notes?");
    EXPECT_EQ(records[1].text, "Join Note and Topic?");
    // The file's own item has no element parent: no question.
    EXPECT_FALSE(CQBXJoin::ConfirmJoin(m_pRoot, Note("d", "x")));
    // Still two records: the refusal came without a question, and no answer was queued for it.
    EXPECT_EQ(prompt.GetRecords().size(), 2u);
}

}  // namespace
