// The search thread over 20,000 notes while this thread, as the user's,
// edits, deletes and adds notes under the model lock; a restart of a running
// search; Quit while the thread waits and while it runs. Run under
// ThreadSanitizer by scripts/test.
#include "corestore/kinds/NoteNode.h"
#include "corestore/search/Search.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

class SearchThread : public testsupport::ModelTest {
protected:
    SearchThread() : m_pRoot(m_Doc.GetRootElement())
    {
        m_pTop = Add(m_pRoot, NT_TOPIC, "Base");
        for (int i = 0; i < kNotes; ++i)
            Note(i % 3 == 0 ? "rose " + std::to_string(i) : "tulip " + std::to_string(i));
    }
    CNoteNode* Note(const std::string& text)
    {
        auto* note = dynamic_cast<CNoteNode*>(Add(m_pTop, NT_NOTE, "n"));
        note->SetText(text);
        return note;
    }
    static CSearchOptions Phrase(const std::string& key)
    {
        CSearchOptions options;
        options.m_sKey = key;
        options.m_bCaption = false;
        return options;
    }
    // The notes below the base whose text holds the word, in tree order.
    std::vector<CQBXID> Expected(const std::string& word) const
    {
        std::vector<CQBXID> ids;
        for (int i = 0; i < m_pTop->GetChildrenCount(0); ++i) {
            auto* note = dynamic_cast<CNoteNode*>(m_pTop->GetNode(i, 0));
            if (note && note->GetPlainText().find(word) != std::string::npos)
                ids.push_back(note->GetID());
        }
        return ids;
    }

    static constexpr int kNotes = 20000;
    CElement* m_pRoot;
    CElement* m_pTop;
};

void CountEvaluation(void* context, int, bool, bool)
{
    static_cast<std::atomic<int>*>(context)->fetch_add(1, std::memory_order_relaxed);
}

TEST_F(SearchThread, TheUserEditsWhileTheThreadSearches)
{
    CSearchThread thread;
    CSearch& search = thread.GetSearch();
    std::atomic<int> evaluated{0};
    search.SetCallBack(CountEvaluation, &evaluated);
    ASSERT_TRUE(search.StartSearch(m_pTop, Phrase("rose"), true));
    search.EnableSearch();
    // Change the tree while the thread runs, a step at a time under the lock.
    for (int step = 0; step < 300; ++step) {
        std::lock_guard lock(search.GetModelLock());
        int count = m_pTop->GetChildrenCount(0);
        auto* note = dynamic_cast<CNoteNode*>(m_pTop->GetNode((step * 7919) % count, 0));
        switch (step % 3) {
        case 0: note->SetText("rose edited " + std::to_string(step)); break;
        case 1: m_Doc.DeleteNode(note->GetID(), false, true, static_cast<Undo::UndoAction>(0)); break;
        case 2: Note("rose added " + std::to_string(step)); break;
        }
    }
    search.WaitForFinishSearch();
    EXPECT_GT(evaluated.load(), 0);
    // Once the tree stands still a search finds what the tree holds.
    ASSERT_TRUE(search.StartSearch(m_pTop, Phrase("rose"), true));
    search.EnableSearch();
    search.WaitForFinishSearch();
    std::vector<CQBXID> found;
    search.GetSearchResult(found);
    EXPECT_EQ(found, Expected("rose"));
}

TEST_F(SearchThread, ARestartStopsTheRunningSearchFirst)
{
    CSearchThread thread;
    CSearch& search = thread.GetSearch();
    ASSERT_TRUE(search.StartSearch(m_pTop, Phrase("rose"), true));
    search.EnableSearch();
    ASSERT_TRUE(search.StartSearch(m_pTop, Phrase("tulip"), true));
    search.EnableSearch();
    search.WaitForFinishSearch();
    std::vector<CQBXID> found;
    search.GetSearchResult(found);
    EXPECT_EQ(found, Expected("tulip"));
}

TEST_F(SearchThread, QuitWhileTheThreadWaits)
{
    CSearchThread thread;
    thread.Quit();
    thread.WaitForEnd();
    EXPECT_FALSE(thread.GetSearch().IsSearchInProgress());
}

TEST_F(SearchThread, QuitWhileTheThreadRuns)
{
    CSearchThread thread;
    CSearch& search = thread.GetSearch();
    ASSERT_TRUE(search.StartSearch(m_pTop, Phrase("rose"), true));
    search.EnableSearch();
    thread.Quit();
    thread.WaitForEnd();
    EXPECT_FALSE(search.IsSearchInProgress());
    EXPECT_LE(search.GetProcessedCount(), kNotes + 1);
}

}  // namespace
