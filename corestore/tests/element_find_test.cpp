// Find and Replace through the tree: the order of the walk, its wrap back to
// the item it started at, Escape, replacing in captions, and the maintenance
// filters. A message window stands for the main window that shows the hits.
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/search/SearchFind.h"
#include "corestore/search/SearchKey.h"
#include "platform/wintypes/messages.h"

#include "corestore/document/DataFileDocument.h"

#include "corestore/tests/support/DataFileItems.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/RawStreams.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Message number of a key press; the Escape test posts it to its own thread's queue, with the key
// code in wParam.
constexpr UINT kKeyDown = 0x0100;

// Matching ignores case and accepts parts of words unless the caller asks otherwise, so Term("a")
// hits both letters of "Aa". The last two flags are passed as true for every term.
CSearchSubKey Term(const std::string& text, bool bCase = false, bool bWhole = false)
{
    CSearchSubKey term;
    term.CreateTextSubKey(text, bCase, bWhole, true, true);
    return term;
}

// The main window: records each hit as "caption:C" or "body:C" and answers
// as a window that shows it would (found, and the part marked done so the
// next step goes on past it), or as the test tells it.
class FindHost : public testsupport::ModelTest {
protected:
    // The window is created while m_Hits and m_Answer are not yet constructed, because they are
    // declared after m_hMain. A message that arrives during creation must therefore leave through
    // the first return, which touches no member.
    FindHost()
        : m_hMain(CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
              if (message != WM_QBX_FIND_IN_ELEMENT_CAPTION && message != WM_QBX_FIND_IN_ELEMENT_VIEW)
                  return 0;
              // Both parameters carry raw pointers, and the answer travels back through the
              // CSearchFind itself: the window procedure returns 0 whether or not it accepts the
              // hit.
              auto* pItem = reinterpret_cast<CElement*>(wParam);
              auto* pFind = reinterpret_cast<CSearchFind*>(lParam);
              const bool bCaption = message == WM_QBX_FIND_IN_ELEMENT_CAPTION;
              m_Hits.push_back((bCaption ? "caption:" : "body:") + pItem->GetCaption());
              // The hit is recorded before this point, so m_Hits is complete in both cases. A test
              // that sets m_Answer takes over the whole answer: neither m_bFound nor a state is
              // set for it.
              if (m_Answer) {
                  m_Answer(*pFind, bCaption);
                  return 0;
              }
              // Only the part that was hit is marked. For "A2 x" the caption hit leaves the body
              // open, so the next step from the same item reports "body:A2 x" before the walk
              // moves on.
              pFind->m_bFound = true;
              (bCaption ? pFind->m_nCaptionState : pFind->m_nBodyState) = CSearchFind::kNotSearched;
              return 0;
          }))
    {
        SetMainWindow(m_hMain);
    }
    ~FindHost() override
    {
        // The handle is withdrawn before the window is destroyed, so nothing can be sent to a dead
        // window. Both happen in the destructor body, while the members used by the window's
        // lambda still exist.
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    // With no text given, SetPlainText is not called at all; the filter test relies on this for
    // its empty note. The result is null if the added node is not a CNoteNode.
    CElement* Note(CNode* pParent, const std::string& caption, const std::string& text = {})
    {
        auto* pNote = dynamic_cast<CNoteNode*>(Add(pParent, NT_NOTE, caption));
        if (pNote && !text.empty())
            pNote->SetPlainText(text);
        return pNote;
    }

    // Steps as the Find dialog does: each next step from the item of the
    // last hit, until the walk answers false or a hit is at pStop.
    void Continue(CElement* pAt, CElement* pFrom, CSearchFind& find, const CNode* pStop = nullptr)
    {
        // The guard ends the test after 50 steps if a walk keeps reporting hits, for example when
        // a part is not marked done, instead of letting it hang.
        for (int guard = 0; guard < 50 && pAt->Find(pFrom, find); ++guard) {
            pAt = static_cast<CElement*>(find.m_pNode);
            pFrom = pAt;
            // The check comes after the step, so the hit at pStop is already in m_Hits when the
            // loop ends.
            if (pAt == pStop)
                return;
        }
    }
    void RunFrom(CElement* pStart, CElement* pFrom, CSearchFind& find)
    {
        // The start item is set here and not in Continue, so a search that wraps can call Continue
        // again and still remember where it began.
        find.m_pStartNode = pStart;
        Continue(pStart, pFrom, find);
    }

    HWND m_hMain;
    std::vector<std::string> m_Hits;
    std::function<void(CSearchFind&, bool)> m_Answer;
};

// root: A (topic) { A1, A2 "... x" }, B { B1 }, C; every caption holds "x".
class FindWalk : public FindHost {
protected:
    // The order of the Add calls is the order the forward walk is expected to follow. Only A2 has
    // a body, so it is the only item that can give a body hit.
    FindWalk()
    {
        CElement* pRoot = m_Doc.GetRootElement();
        m_pA = Add(pRoot, NT_TOPIC, "A x");
        Note(m_pA, "A1 x");
        Note(m_pA, "A2 x", "body x here");
        m_pB = Add(pRoot, NT_TOPIC, "B x");
        Note(m_pB, "B1 x");
        Note(pRoot, "C x");
    }
    CElement* m_pA = nullptr;
    CElement* m_pB = nullptr;
};

TEST_F(FindWalk, FromTheItemGoesThroughItsSubtreeThenOnUpwards)
{
    CSearchFind find(Term("x"));
    RunFrom(m_pA, m_pA, find);
    EXPECT_EQ(m_Hits, (std::vector<std::string> {"caption:A x", "caption:A1 x", "caption:A2 x", "body:A2 x",
                                                 "caption:B x", "caption:B1 x", "caption:C x"}));
}

// The second argument decides the reach: null confines the walk to the subtree, while the item
// itself lets it go on to later siblings. The second search uses a fresh CSearchFind, so no state
// from the failed one is carried over.
TEST_F(FindWalk, FromNothingStaysInsideTheSubtree)
{
    CSearchFind find(Term("C"));
    find.m_pStartNode = m_pB;
    EXPECT_FALSE(m_pB->Find(nullptr, find)) << "C follows B: outside B's subtree";
    EXPECT_TRUE(m_Hits.empty());
    CSearchFind onwards(Term("C"));
    onwards.m_pStartNode = m_pB;
    EXPECT_TRUE(m_pB->Find(m_pB, onwards));
    EXPECT_EQ(m_Hits, (std::vector<std::string> {"caption:C x"}));
}

TEST_F(FindWalk, BackwardsFromAnItemGoesToTheEarlierSiblings)
{
    CSearchFind find(Term("x"));
    find.m_bBackward = true;
    // With bodies switched off, A2 gives one hit instead of two, and the list shows the order of
    // the items alone.
    find.m_bSearchBodies = false;
    RunFrom(m_pB, m_pB, find);
    // B itself, its child, then A (its caption before its children) and
    // A's children from the last.
    EXPECT_EQ(m_Hits, (std::vector<std::string> {"caption:B x", "caption:B1 x", "caption:A x", "caption:A2 x",
                                                 "caption:A1 x"}));
}

TEST_F(FindWalk, AfterTheWrapTheStartItemsCaptionIsNotSearchedAgainButItsBodyIs)
{
    // Index 1 is the second child of A, so the search starts in the middle of the tree with items
    // both before and after it.
    CElement* pA2 = static_cast<CElement*>(m_pA->GetChildren(0).GetNode(1));
    CSearchFind find(Term("x"));
    RunFrom(pA2, pA2, find);
    ASSERT_EQ(m_Hits.front(), "caption:A2 x");
    // The walk came to the end of the tree: the dialog goes on from the top.
    m_Hits.clear();
    // m_pStartNode is still A2 from RunFrom. This flag makes the walk pass over that item's
    // caption, which otherwise would be reported a second time and end the loop before the body is
    // reached.
    find.m_bStartCaptionDone = true;
    Continue(m_Doc.GetRootElement(), nullptr, find, pA2);
    EXPECT_EQ(m_Hits, (std::vector<std::string> {"caption:A x", "caption:A1 x", "body:A2 x"}));
}

TEST_F(FindWalk, EscapeStopsTheWalkAtTheNextItem)
{
    CSearchFind find(Term("nowhere"));
    // Posted before the walk begins, so the key is already waiting in this thread's queue when
    // Find looks for it. 27 is the code of the Escape key.
    PostThreadMessage(GetCurrentThreadId(), kKeyDown, 27, 0);
    EXPECT_FALSE(m_pA->Find(m_pA, find));
    EXPECT_TRUE(find.m_bStopped);
    EXPECT_EQ(find.m_pNode, m_pA) << "the walk went no further than the item it stood at";
    // The flag is cleared by hand to reuse the search. That the second walk then ends unstopped
    // shows that the first one took the key out of the queue.
    find.m_bStopped = false;
    EXPECT_FALSE(m_Doc.GetRootElement()->Find(nullptr, find)) << "no hit anywhere";
    EXPECT_FALSE(find.m_bStopped);
    EXPECT_TRUE(m_Hits.empty());
}

TEST_F(FindWalk, OnlyThisItemAnswersItsStoredAnswer)
{
    // The term occurs in no item, so a true result can only come from the stored answer.
    CSearchFind find(Term("nowhere"));
    find.m_bOnlyThisItem = true;
    find.m_bOnlyThisItemAnswer = true;
    EXPECT_TRUE(m_pA->Find(m_pA, find));
    EXPECT_EQ(find.m_pNode, m_pA);
}

TEST_F(FindWalk, WithoutAMainWindowNoHitIsShownInACaption)
{
    SetMainWindow(nullptr);
    CSearchFind find(Term("x"));
    // Without a window nobody answers, and a leftover true must not be taken for an answer;
    // otherwise the first matching caption would count as shown.
    find.m_bFound = true;   // left from a window's earlier answer
    find.m_bSearchBodies = false;
    EXPECT_FALSE(m_Doc.GetRootElement()->Find(nullptr, find));
    EXPECT_TRUE(m_Hits.empty());
}

// The rows below fill the fields by position, so their order matters. The name becomes part of the
// test's name, which googletest requires to be unique and made of letters and digits.
struct ReplaceRow {
    const char* name;
    const char* caption;
    const char* term;
    bool bCase;
    bool bWhole;
    const char* replacement;
    const char* expected;
    int count;
};

class ReplaceRows : public FindHost, public ::testing::WithParamInterface<ReplaceRow> {};

TEST_P(ReplaceRows, EveryOccurrenceInTheCaption)
{
    const ReplaceRow& row = GetParam();
    CElement* pNote = Note(m_Doc.GetRootElement(), row.caption);
    CSearchFind find(Term(row.term, row.bCase, row.bWhole));
    find.m_sReplacement = row.replacement;
    // A replace that asks nobody finishes the caption in one call and returns false, since there
    // is no hit to stop at. The caption state changes only if something was replaced.
    EXPECT_FALSE(pNote->ReplaceInCaption(find));
    EXPECT_EQ(pNote->GetCaption(), row.expected);
    EXPECT_EQ(find.m_nReplaceCount, row.count);
    EXPECT_EQ(find.m_nCaptionState, row.count ? CSearchFind::kNotSearched : CSearchFind::kNotStarted);
    EXPECT_TRUE(m_Hits.empty()) << "no window is asked without an asking mode";
}

// Replacing has to continue behind the inserted text. In LongerText the hits in "a-a" are at 0 and
// 2, but after the first replacement the text is "bb-a" and the second hit is at 3. In
// TermInReplacement, searching the inserted "catcat" again would never end, so the count must be
// 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReplaceRows,
    ::testing::Values(ReplaceRow {"LongerText", "a-a", "a", false, false, "bb", "bb-bb", 2},
                      ReplaceRow {"ShorterText", "abcabc", "bc", false, false, "", "aa", 2},
                      ReplaceRow {"AnyCase", "Aa", "a", false, false, "x", "xx", 2},
                      ReplaceRow {"ExactCase", "Aa", "a", true, false, "x", "Ax", 1},
                      ReplaceRow {"WholeWords", "a ab a", "a", false, true, "zz", "zz ab zz", 2},
                      ReplaceRow {"TermInReplacement", "cat", "cat", false, false, "catcat", "catcat", 1},
                      ReplaceRow {"NoOccurrence", "dog", "cat", false, false, "x", "dog", 0}),
    [](const ::testing::TestParamInfo<ReplaceRow>& info) { return std::string(info.param.name); });

TEST_F(FindHost, AnAskingReplaceLeavesTheCaptionToTheWindowUnlessItSaysEverywhere)
{
    CElement* pNote = Note(m_Doc.GetRootElement(), "a-a");
    CSearchFind find(Term("a"));
    find.m_sReplacement = "b";
    find.m_nReplaceMode = 1;
    // The window accepts the hit but leaves the replace status alone, so the call returns true
    // with the caption unchanged and the status still asking.
    m_Answer = [](CSearchFind& f, bool) { f.m_bFound = true; };
    EXPECT_TRUE(pNote->ReplaceInCaption(find));
    EXPECT_EQ(pNote->GetCaption(), "a-a");
    EXPECT_EQ(find.m_nReplaceStatus, CSearchFind::kReplaceAsking);

    // The same search is used again. One answer of "everywhere" covers both occurrences: the call
    // replaces them itself and sends a single message. That message is recorded before the change,
    // so both entries in m_Hits show the old caption.
    m_Answer = [](CSearchFind& f, bool) { f.m_nReplaceStatus = CSearchFind::kReplaceEverywhere; };
    EXPECT_FALSE(pNote->ReplaceInCaption(find));
    EXPECT_EQ(pNote->GetCaption(), "b-b");
    EXPECT_EQ(find.m_nReplaceCount, 2);
    EXPECT_EQ(m_Hits, (std::vector<std::string> {"caption:a-a", "caption:a-a"}));
}

TEST_F(FindHost, AnAskingReplaceDeclinedInTheCaptionGoesOnToTheBody)
{
    CElement* pNote = Note(m_Doc.GetRootElement(), "a title", "a body");
    CSearchFind find(Term("a"));
    find.m_nReplaceMode = 3;
    // Declines the caption and accepts the body. One call to ReplaceInCaption produces both
    // messages, and its true result comes from the body hit.
    m_Answer = [](CSearchFind& f, bool bCaption) { f.m_bFound = !bCaption; };
    EXPECT_TRUE(pNote->ReplaceInCaption(find));
    EXPECT_EQ(find.m_nCaptionState, CSearchFind::kNotSearched);
    EXPECT_EQ(m_Hits, (std::vector<std::string> {"caption:a title", "body:a title"}));
    EXPECT_EQ(pNote->GetCaption(), "a title");
}

TEST_F(FindHost, MaintenanceFiltersCountTheKindAndReportTheEmptyAndTheSimilar)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pTopic = Add(pRoot, NT_TOPIC, "t");
    CElement* pFull = Note(pTopic, "same", "words");
    CElement* pEmpty = Note(pTopic, "empty");
    CElement* pTwin = Note(pRoot, "same", "words");
    Note(pRoot, "other", "words");

    CQBFilter empty;
    int count = 0;
    int found = 0;
    // count covers each note below the root, at either depth: same, empty, same, other. The topic
    // is not of the requested kind and is left out.
    pRoot->FilterEmptyItems(NT_NOTE, &empty, count, found);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(empty.IsInFilter(pEmpty->GetID()));
    EXPECT_EQ(empty.GetSize(), 1u);

    CQBFilter pairs;
    // With no model item the notes are compared with one another. "other" has the same text as the
    // pair but a different caption, and that is enough to keep it out.
    pRoot->SearchDulpicates(&pairs, nullptr, true, false, false);
    EXPECT_EQ(pairs.GetSize(), 2u) << "both members of the pair, nothing else";
    CFilterData data;
    ASSERT_TRUE(pairs.GetFilterData(pFull->GetID(), data));
    EXPECT_EQ(data.GetWord(), 3u);
    EXPECT_TRUE(pairs.IsInFilter(pTwin->GetID()));

    CQBFilter shallow;
    // Only the first flag differs from the call above. Without it the search stays with the root's
    // direct children, where "same" occurs once and so has no partner.
    pRoot->SearchDulpicates(&shallow, nullptr, false, false, false);
    EXPECT_EQ(shallow.GetSize(), 0u) << "the twin below the topic is not collected";
    CQBFilter like;
    // With a model item, what resembles that item is collected, here including the note one level
    // further down.
    pRoot->SearchDulpicates(&like, pTwin, true, false, false);
    EXPECT_EQ(like.GetSize(), 2u);
    EXPECT_TRUE(like.IsInFilter(pFull->GetID()));
}

TEST_F(FindHost, ToDoLevelsAndNewMailAreFoundDepthFirst)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pTopic = Add(pRoot, NT_TOPIC, "t");
    CElement* pDeep = Note(pTopic, "deep");
    CElement* pLater = Note(pRoot, "later");
    ASSERT_TRUE(pDeep->SetTodoLevel(2));
    ASSERT_TRUE(pLater->SetTodoLevel(1));
    // A level must match exactly: the walk meets the deep note with level 2 first and passes over
    // it.
    EXPECT_EQ(pRoot->FindTodoLevel(1, false), pLater);
    EXPECT_EQ(pRoot->FindTodoLevel(0, false), pDeep) << "0 finds any level";
    EXPECT_EQ(pRoot->FindTodoLevel(3, false), nullptr);
    EXPECT_EQ(pDeep->FindTodoLevel(2, false), nullptr) << "not itself without bSelf";
    // Called on the root, this clears the levels of the whole subtree, including the note two
    // levels down.
    pRoot->RemoveTodoLevel();
    EXPECT_EQ(pRoot->FindTodoLevel(0, true), nullptr);
    EXPECT_EQ(pDeep->GetTodoLevel(), 0);

    EXPECT_EQ(pRoot->FindNewMail(true), nullptr);
    pLater->SetNewMail(true);
    EXPECT_EQ(pRoot->FindNewMail(false), pLater);
    EXPECT_EQ(pLater->FindNewMail(false), nullptr);
}

// A damaged item is one whose stream its open data file no longer names:
// only such an item, not yet read, is reported; one read already is whole.
TEST(CorruptedItems, AnItemWhoseStreamTheFileNoLongerNamesIsReported)
{
    const std::string path = testsupport::MakeTempFolder("corrupted") + "/main.wd3";
    // Declared outside the block because it must outlive the first document, which is destroyed
    // before the file's raw stream is read and rewritten.
    CQBXID lost;
    {
        CDataFileDocument doc;
        CTopicNode* pTopic = testsupport::AddTopic(doc, nullptr, "t");
        for (const char* caption : {"lost", "kept", "read"}) {
            auto* pNote = dynamic_cast<CNoteNode*>(doc.GetDocument().CreateNode(NT_NOTE, true));
            pNote->SetCaption(caption);
            pNote->SetPlainText(std::string("text of ") + caption);
            pTopic->AddNode(pNote);
            if (std::string(caption) == "lost")
                lost = pNote->GetID();
        }
        ASSERT_EQ(doc.Create(path), S_OK);
    }
    // The stream map: a count, then an identifier and a number per item.
    const std::string map = testsupport::ReadRawStream(path, "StreamMap");
    ASSERT_GE(map.size(), 4u);
    const std::int32_t nCount = testsupport::Int32At(map, 0);
    // Each entry takes 20 bytes, a 16-byte identifier and a 4-byte number, after the 4-byte count.
    // Three entries would make 64 bytes. The slicing below depends on this layout.
    ASSERT_EQ(map.size(), 4u + 20u * static_cast<std::size_t>(nCount));
    // The new count is written before any entry is dropped, so it is right only if exactly one
    // entry is left out. The size check after the loop confirms that.
    std::string kept = testsupport::PutInt32(std::string(4, '\0'), 0, nCount - 1);
    for (std::int32_t i = 0; i < nCount; ++i) {
        const std::string entry = map.substr(4 + 20 * static_cast<std::size_t>(i), 20);
        GUID guid;
        // Copied byte by byte because the string's data need not be aligned for a GUID.
        std::memcpy(&guid, entry.data(), sizeof guid);
        if (CQBXID(guid) != lost)
            kept += entry;
    }
    ASSERT_EQ(kept.size(), map.size() - 20) << "the lost note's entry is in the map";
    testsupport::WriteRawStream(path, "StreamMap", kept);

    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(path, CDataFileDocument::Questions::DontAsk)) << doc.GetFailureText();
    auto* pTopic = dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(0));
    ASSERT_NE(pTopic, nullptr);
    ASSERT_EQ(pTopic->GetChildrenCount(0), 3);
    // The third child is the note "read". Loading it alone gives the filter one note that has been
    // read, beside the kept and the lost one that this test leaves unread.
    auto* pRead = dynamic_cast<CElement*>(pTopic->GetNode(2));
    ASSERT_TRUE(pRead->MakeSureLoaded());
    CQBFilter filter;
    int count = 0;
    int found = 0;
    doc.GetFileItem()->FilterCorruptedItems(NT_NOTE, &filter, count, found);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(filter.IsInFilter(lost));
    EXPECT_EQ(filter.GetSize(), 1u);
    // Zeroed so that the numbers of the second call stand alone. That call also passes no filter,
    // which asks for the counts only.
    count = found = 0;
    doc.GetFileItem()->FilterCorruptedItems(NT_TOPIC, nullptr, count, found);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(found, 0) << "a topic has no content of its own to lose";
}

}  // namespace
