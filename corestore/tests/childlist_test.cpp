// The child list against a plain vector doing the same edits: the same
// pointers at every position, found at the same places, through the change
// from one array to runs and through the runs' splits and removals.
#include "corestore/tree/ChildList.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Distinct pointers that are never followed.
struct alignas(16) Cell {
    // The array makes a cell sixteen bytes at sixteen-byte alignment, so neighbouring cells have
    // addresses 16 apart with their low four bits zero.
    char unused[16];
};

// Makes each edit twice, on the list under test and on a plain vector, so that Check can hold one
// against the other.
class Edits {
public:
    // The cells are allocated once and the vector never grows, so the pointers from Next stay
    // distinct and valid. The number given is also the limit on calls of Next.
    explicit Edits(std::size_t nCells) : m_Cells(nCells) {}

    // Cells are never handed out twice, not even after an erase; the searches in Check need that,
    // since a pointer may stand at one position only. Past the last cell at() throws.
    CNode* Next() { return reinterpret_cast<CNode*>(&m_Cells.at(m_nUsed++)); }
    // The position may equal Size(), which appends; a larger one would be outside the vector too.
    void Insert(std::size_t position, CNode* pNode)
    {
        m_List.Insert(position, pNode);
        m_Model.insert(m_Model.begin() + static_cast<std::ptrdiff_t>(position), pNode);
    }
    // The position must be below Size(), so callers test for an empty list first.
    void Erase(std::size_t position)
    {
        m_List.Erase(position);
        m_Model.erase(m_Model.begin() + static_cast<std::ptrdiff_t>(position));
    }
    void Set(std::size_t position, CNode* pNode)
    {
        m_List.Set(position, pNode);
        m_Model[position] = pNode;
    }
    // Taken from the vector, so the positions an edit case chooses do not depend on the list's own
    // count.
    std::size_t Size() const { return m_Model.size(); }

    // Every position forwards and backwards, the walk, and searches for
    // items over the whole range and over ranges without them.
    void Check(std::mt19937& random) const
    {
        // A difference in size ends the check here, because the loops below index both by the
        // vector's size.
        ASSERT_EQ(m_List.size(), m_Model.size());
        EXPECT_GE(m_List.Capacity(), m_Model.size());
        for (std::size_t i = 0; i < m_Model.size(); ++i)
            ASSERT_EQ(m_List[i], m_Model[i]) << "at " << i << " of " << m_Model.size();
        // The unsigned index is tested before it is lowered: with three items it visits 2, 1 and 0
        // and then stops.
        for (std::size_t i = m_Model.size(); i-- > 0;)
            ASSERT_EQ(m_List[i], m_Model[i]) << "backwards at " << i;
        std::vector<CNode*> walked;
        m_List.ForEach([&](CNode* pNode) { walked.push_back(pNode); });
        ASSERT_EQ(walked, m_Model);
        // With no items the remainders below would divide by zero.
        if (m_Model.empty())
            return;
        for (int k = 0; k < 50; ++k) {
            const std::size_t at = random() % m_Model.size();
            const std::size_t from = random() % (at + 1);
            // The range is half open and contains the position: with 10 items and at 4, from lies
            // in 0 to 4 and to in 5 to 10.
            const std::size_t to = at + 1 + random() % (m_Model.size() - at);
            EXPECT_EQ(m_List.FindForward(m_Model[at], from, to), at);
            EXPECT_EQ(m_List.FindBackward(m_Model[at], from, to), at);
            // The two ranges that leave the item out may be empty, when it stands last or first;
            // the search must still answer kNone.
            EXPECT_EQ(m_List.FindForward(m_Model[at], at + 1, m_Model.size()), CChildList::kNone);
            EXPECT_EQ(m_List.FindBackward(m_Model[at], 0, at), CChildList::kNone);
        }
    }

private:
    std::vector<Cell> m_Cells;
    std::size_t m_nUsed = 0;
    CChildList m_List;
    std::vector<CNode*> m_Model;
};

struct EditCase {
    const char* name;
    std::function<void(Edits&, std::mt19937&)> edit;
};

constexpr std::size_t kMany = 6 * CChildList::kRun;

const EditCase kEditCases[] = {
    {"appendedThenTheMiddleRemoved", [](Edits& e, std::mt19937&) {
         for (std::size_t i = 0; i < kMany; ++i)
             e.Insert(e.Size(), e.Next());
         while (e.Size() > 10)
             e.Erase(e.Size() / 2);
     }},
    {"insertedAtTheFrontThroughSplits", [](Edits& e, std::mt19937&) {
         for (std::size_t i = 0; i < kMany; ++i)
             e.Insert(0, e.Next());
     }},
    {"insertedInTheMiddleThroughSplits", [](Edits& e, std::mt19937&) {
         for (std::size_t i = 0; i < kMany; ++i)
             e.Insert(e.Size() / 2, e.Next());
     }},
    {"emptiedFromTheFrontAndFilledAgain", [](Edits& e, std::mt19937&) {
         for (std::size_t i = 0; i < kMany; ++i)
             e.Insert(e.Size(), e.Next());
         while (e.Size() > 0)
             e.Erase(0);
         for (std::size_t i = 0; i < 3 * CChildList::kRun; ++i)
             e.Insert(e.Size(), e.Next());
     }},
    {"randomEditsAcrossTheChangeToRuns", [](Edits& e, std::mt19937& random) {
         for (std::size_t i = 0; i < CChildList::kRun; ++i)
             e.Insert(e.Size(), e.Next());
         for (int step = 0; step < 30000; ++step) {
             const unsigned what = random() % 10;
             // About six steps in ten insert, three erase and one sets, so the list grows by some
             // 9000 items over the 30000 steps. An empty list is always inserted into, which keeps
             // the remainders below from dividing by zero.
             if (what < 6 || e.Size() == 0)
                 e.Insert(random() % (e.Size() + 1), e.Next());
             else if (what < 9)
                 e.Erase(random() % e.Size());
             else
                 e.Set(random() % e.Size(), e.Next());
         }
     }},
};

class ChildListEdits : public ::testing::TestWithParam<EditCase> {};

TEST_P(ChildListEdits, HoldWhatAVectorHolds)
{
    // A fixed seed makes each run repeat the same edits.
    std::mt19937 random(5);
    Edits edits(60000);
    GetParam().edit(edits, random);
    edits.Check(random);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChildListEdits, ::testing::ValuesIn(kEditCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChildList, StaysRightAfterEveryEditNearTheRunsEdges)
{
    // Each edit at a run's first or last position, checked at once.
    std::mt19937 random(11);
    Edits edits(20000);
    for (std::size_t i = 0; i < 4 * CChildList::kRun; ++i)
        edits.Insert(edits.Size(), edits.Next());
    const std::size_t positions[] = {0, CChildList::kRun - 1, CChildList::kRun, 2 * CChildList::kRun,
                                     3 * CChildList::kRun - 1};
    // Even rounds insert five items and odd rounds erase five, so the size swings between four
    // runs' worth and five more, and the positions stay in range.
    for (int round = 0; round < 40; ++round) {
        for (std::size_t at : positions) {
            if (round % 2 == 0)
                edits.Insert(std::min(at, edits.Size()), edits.Next());
            else
                edits.Erase(std::min(at, edits.Size() - 1));
        }
        edits.Check(random);
        // A failed ASSERT inside Check returns from Check alone, so the test has to ask before
        // going on to the next round.
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

}  // namespace
