// Keyboard moves of the Selector, headless: which commands are enabled,
// where the items go, what becomes current, the questions, and that each
// move is one undo step.
#include "selector/tests/SelectorFixture.h"

#include "corestore/managers/UndoManager.h"
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

#include <functional>

namespace selectortest {
namespace {

using Move = CSelectorWnd::MoveCommand;

// One move. The name becomes part of the test's name, so it has to be unique and made of letters,
// digits or underscores. expected holds the rows shown after the move, two blanks per level, and
// current the caption then current.
struct MoveCase {
    const char* name;
    std::vector<std::string> selected;  // the first is made current
    Move command;
    const char* question;               // asked first (answered Yes), or null
    RowList expected;
    const char* current;
};

class SelectorMoveTest : public SelectorTest {
protected:
    // The list must hold at least one caption, since the first is read straight away. The loop
    // starts at 1, because MakeCurrent has already taken that one.
    void SelectCaptions(const std::vector<std::string>& captions)
    {
        ASSERT_GE(m_wnd.MakeCurrent(Row(ByCaption(captions.front()))), 0);
        for (std::size_t k = 1; k < captions.size(); ++k)
            ASSERT_TRUE(m_wnd.MultiSelect(Row(ByCaption(captions[k])), false));
    }
    // The whole item tree, shown or not, indented by level.
    RowList Tree() const
    {
        RowList out;
        // std::function lets the lambda call itself. The walk reads the model, so North appears
        // even while Beds is closed, and Spade at level 3 gets six blanks. A node that is no
        // element shows as a question mark.
        std::function<void(const CNode&, int)> walk = [&](const CNode& node, int nLevel) {
            const auto* pElement = dynamic_cast<const CElement*>(&node);
            out.push_back(std::string(static_cast<std::size_t>(2 * nLevel), ' ') + (pElement ? pElement->GetCaption() : "?"));
            for (int i = 0; i < node.GetChildrenCount(0); ++i)
                walk(*node.GetNode(i, 0), nLevel + 1);
        };
        walk(*m_pRoot, 0);
        return out;
    }
    ui::CScopedHeadlessPrompt m_prompt;
};

class SelectorMoves : public SelectorMoveTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(SelectorMoves, PutTheSelectionAtTheTargetInOneUndoStep)
{
    const MoveCase& c = GetParam();
    const RowList treeBefore = Tree();
    SelectCaptions(c.selected);
    ASSERT_TRUE(m_wnd.CanMove(c.command));
    // The answer has to wait in the queue, because the question is asked inside OnMove.
    if (c.question)
        m_prompt.QueuePress(IDYES);
    const std::size_t nBatches = m_Doc.GetUndoManager().GetUndoList().size();
    m_wnd.OnMove(c.command);
    const auto records = m_prompt.GetRecords();
    if (c.question) {
        // ASSERT, since the next line reads records[0].
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, c.question);
    } else {
        EXPECT_TRUE(records.empty());
    }
    EXPECT_EQ(Rows(), c.expected);
    EXPECT_EQ(Current(), c.current);
    ExpectCountsAgree();
    // The count was taken after the selection was made, so one more means the move alone, however
    // many items it took: Roses and Beds together are still one batch, and a single Undo has to
    // restore both.
    ASSERT_EQ(m_Doc.GetUndoManager().GetUndoList().size(), nBatches + 1);
    ASSERT_TRUE(m_Doc.GetUndoManager().Undo(true));
    // The items come back where they were (rows opened by the move stay open).
    EXPECT_EQ(Tree(), treeBefore);
}

// Up and Down keep the moved item current. Bottom, Top, Left and the two Into moves pass it to a
// row left behind, such as Beds when Roses goes to the bottom; the exceptions are the rows whose
// children are promoted or aligned, Garden and Tools, which stay current. Moved into closed Beds,
// Tools and Spade vanish from the rows. The Right case instead shows Beds opened, with North,
// Tools and Spade on one level below it.
INSTANTIATE_TEST_SUITE_P(
    Moves, SelectorMoves,
    ::testing::Values(
        MoveCase {"UpOnAFirstChildTakesItOutBeforeItsParent", {"Roses"}, Move::Up, nullptr,
                  {"root", "  Roses", "  Garden", "    Beds", "    Tools", "      Spade", "  Kitchen", "    Bread"},
                  "Roses"},
        MoveCase {"UpUnderAnOpenRowBecomesItsFirstChild", {"Beds"}, Move::Up, nullptr,
                  {"root", "  Garden", "    Beds", "    Roses", "    Tools", "      Spade", "  Kitchen", "    Bread"},
                  "Beds"},
        MoveCase {"DownPastAClosedSibling", {"Roses"}, Move::Down, nullptr,
                  {"root", "  Garden", "    Beds", "    Roses", "    Tools", "      Spade", "  Kitchen", "    Bread"},
                  "Roses"},
        MoveCase {"DownIntoAnOpenSiblingAsItsFirstChild", {"Beds"}, Move::Down, nullptr,
                  {"root", "  Garden", "    Roses", "    Tools", "      Beds", "      Spade", "  Kitchen", "    Bread"},
                  "Beds"},
        MoveCase {"DownOutOfItsParentIntoTheNextOpenRow", {"Spade"}, Move::Down, nullptr,
                  {"root", "  Garden", "    Roses", "    Beds", "    Tools", "  Kitchen", "    Spade", "    Bread"},
                  "Spade"},
        MoveCase {"AnOpenRowMovesWithItsChildRows", {"Tools"}, Move::Down, nullptr,
                  {"root", "  Garden", "    Roses", "    Beds", "  Kitchen", "    Tools", "      Spade", "    Bread"},
                  "Tools"},
        MoveCase {"AGroupMovesDownTogether", {"Roses", "Beds"}, Move::Down, nullptr,
                  {"root", "  Garden", "    Tools", "      Roses", "      Beds", "      Spade", "  Kitchen", "    Bread"},
                  "Roses"},
        MoveCase {"BottomOfTheParentAndTheFirstChildCurrent", {"Roses"}, Move::Bottom, nullptr,
                  {"root", "  Garden", "    Beds", "    Tools", "      Spade", "    Roses", "  Kitchen", "    Bread"},
                  "Beds"},
        MoveCase {"TopOfTheParentAndTheNextSiblingCurrent", {"Beds"}, Move::Top, nullptr,
                  {"root", "  Garden", "    Beds", "    Roses", "    Tools", "      Spade", "  Kitchen", "    Bread"},
                  "Tools"},
        MoveCase {"LeftAfterTheParent", {"Roses"}, Move::Left, nullptr,
                  {"root", "  Garden", "    Beds", "    Tools", "      Spade", "  Roses", "  Kitchen", "    Bread"},
                  "Beds"},
        MoveCase {"LeftOfTheLastChildMakesTheParentCurrent", {"Spade"}, Move::Left, nullptr,
                  {"root", "  Garden", "    Roses", "    Beds", "    Tools", "    Spade", "  Kitchen", "    Bread"},
                  "Tools"},
        MoveCase {"LeftOnAnOpenRowPromotesItsChildren", {"Garden"}, Move::Left,
                  "Promote 3 children of this Topic?\r\n",
                  {"root", "  Garden", "  Roses", "  Beds", "  Tools", "    Spade", "  Kitchen", "    Bread"}, "Garden"},
        MoveCase {"RightOnAnOpenRowAlignsItsChildren", {"Tools"}, Move::Right,
                  "Demote current Topic and align 1 of its child with it?\r\n",
                  {"root", "  Garden", "    Roses", "    Beds", "      North", "      Tools", "      Spade", "  Kitchen",
                   "    Bread"},
                  "Tools"},
        MoveCase {"IntoThePreviousSiblingAtItsEnd", {"Tools"}, Move::IntoPrevious, nullptr,
                  {"root", "  Garden", "    Roses", "    Beds", "  Kitchen", "    Bread"}, "Beds"},
        MoveCase {"IntoTheNextSiblingAtItsStart", {"Beds"}, Move::IntoNext, nullptr,
                  {"root", "  Garden", "    Roses", "    Tools", "      Beds", "      Spade", "  Kitchen", "    Bread"},
                  "Roses"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DisabledCase {
    const char* name;
    std::vector<std::string> selected;
    Move command;
};

class SelectorMovesDisabled : public SelectorMoveTest, public ::testing::WithParamInterface<DisabledCase> {};

TEST_P(SelectorMovesDisabled, FindNoTargetAndChangeNothing)
{
    const DisabledCase& c = GetParam();
    SelectCaptions(c.selected);
    const RowList before = Rows();
    EXPECT_FALSE(m_wnd.CanMove(c.command));
    // Called although CanMove said no, to show that OnMove does nothing by itself in that case and
    // does not rely on its caller having asked.
    m_wnd.OnMove(c.command);
    EXPECT_EQ(Rows(), before);
}

// The reasons differ: Bread is the last row, Roses and Tools have Beds between them and form no
// block, and Garden and Kitchen would have to become siblings of the root. Roses has no sibling
// before it and Bread none after it.
INSTANTIATE_TEST_SUITE_P(
    Moves, SelectorMovesDisabled,
    ::testing::Values(DisabledCase {"UpOnTheFirstTwoRows", {"Garden"}, Move::Up},
                      DisabledCase {"UpOnTheRoot", {"root"}, Move::Up},
                      DisabledCase {"DownAtTheEnd", {"Bread"}, Move::Down},
                      DisabledCase {"DownOnAScatteredSelection", {"Roses", "Tools"}, Move::Down},
                      DisabledCase {"LeftOfTheRootsChildren", {"Garden", "Kitchen"}, Move::Left},
                      DisabledCase {"IntoThePreviousWithoutOne", {"Roses"}, Move::IntoPrevious},
                      DisabledCase {"IntoTheNextWithoutOne", {"Bread"}, Move::IntoNext}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectorTest, MovesAreDisabledWhileTheDocumentIsReadOnlyOrAParentIsReadOnly)
{
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pBeds)), 0);
    // Shows that the move is possible at first, so the refusals below come from the read-only
    // states.
    EXPECT_TRUE(m_wnd.CanMove(CSelectorWnd::MoveCommand::Down));
    m_Doc.GetState().SetWord(m_Doc.GetState().GetWord() | CQBX::State::kReadOnly);
    EXPECT_FALSE(m_wnd.CanMove(CSelectorWnd::MoveCommand::Down));
    // One bit is set and cleared while the rest of the word stays. It must be clear before Garden
    // is made read-only, or the last two checks would pass because of the document.
    m_Doc.GetState().SetWord(m_Doc.GetState().GetWord() & ~CQBX::State::kReadOnly);
    // Both moves take Beds out of Garden: Down puts it into the open Tools, Left puts it behind
    // Garden.
    m_pGarden->SetReadOnly(true);
    EXPECT_FALSE(m_wnd.CanMove(CSelectorWnd::MoveCommand::Down));
    EXPECT_FALSE(m_wnd.CanMove(CSelectorWnd::MoveCommand::Left));
}

TEST_F(SelectorTest, ANoAnswerToTheQuestionMovesNothing)
{
    ui::CScopedHeadlessPrompt prompt;
    const RowList before = Rows();
    ASSERT_GE(m_wnd.MakeCurrent(Row(m_pGarden)), 0);
    // Garden has three children shown, so Left asks before promoting them; the escape has to be
    // queued before the move.
    prompt.QueueEscape();
    m_wnd.OnMove(CSelectorWnd::MoveCommand::Left);
    EXPECT_EQ(Rows(), before);
    // Unchanged rows alone could also mean that the move was disabled; the one record proves that
    // the question came up.
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
}

}  // namespace
}  // namespace selectortest
