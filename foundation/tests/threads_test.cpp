/*
 * Puts the foundation's exceptions, UI threads and HTML conversion under load from several threads
 * at once. Workers write to their own slot of a preset vector or to data under a mutex, and the
 * test thread joins them before it checks totals. Each unit of work has a text or number of its
 * own, so a lost, doubled or mixed result shows up as a wrong count. The UI thread tests also
 * cover both forms of ownership: an object held by the test and one that deletes itself.
 */
#include "foundation/HTML2Text.h"
#include "foundation/QBUIThread.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace {

// Eight threads raising and tracing at once: no trace line is lost and none
// is mixed with another.
TEST(FoundationThreads, ConcurrentRaisesLoseNoTraceLine)
{
    constexpr int kThreads = 8;
    constexpr int kRaises = 300;
    std::mutex mutex;
    // Counts by the full text of the line. A mixed line would appear as a key of its own, and a
    // lost one would leave its key missing.
    std::map<std::string, int> throwLines;
    int stackTraces = 0;
    // The sink may be entered from several raising threads, so both counters are changed under the
    // mutex.
    logbook::CSinkToken token([&](const logbook::Line& line) {
        std::lock_guard<std::mutex> lock(mutex);
        if (line.kind == logbook::LineKind::StackTrace)
            ++stackTraces;
        else
            ++throwLines[line.text];
    });
    std::vector<std::thread> threads;
    // Each thread touches only its own element, and the vector never grows, so no lock is needed.
    std::vector<int> caught(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &caught] {
            for (int i = 0; i < kRaises; ++i) {
                std::string details = "thread " + std::to_string(t) + " raise " + std::to_string(i);
                try {
                    CQBXException::RaiseError("concurrent", details.c_str(), "threads.cpp", t);
                } catch (const CQBXException& e) {
                    // Compares with the text this thread has just built, so an exception carrying
                    // another thread's details is not counted.
                    if (e.m_csDetails == details)
                        ++caught[t];
                }
                _brtrace_("trace %d %d\n", t, i);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    std::lock_guard<std::mutex> lock(mutex);
    // One stack trace for each raise: 8 * 300 = 2400. The plain trace calls add none.
    EXPECT_EQ(stackTraces, kThreads * kRaises);
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(caught[t], kRaises);
        for (int i = 0; i < kRaises; ++i) {
            std::string line = "Throw exception: concurrent, thread " + std::to_string(t) + " raise " +
                               std::to_string(i) + ", threads.cpp, " + std::to_string(t) + "\n";
            // Looking up a missing key creates it with 0, so a lost line fails here and is
            // printed.
            EXPECT_EQ(throwLines[line], 1) << line;
            EXPECT_EQ(throwLines["trace " + std::to_string(t) + " " + std::to_string(i) + "\n"], 1);
        }
    }
    // Each round gives one throw line and one plain trace line, 2 * 8 * 300 = 4800 different
    // texts. A larger number means that some line arrived garbled.
    EXPECT_EQ(throwLines.size(), static_cast<size_t>(2 * kThreads * kRaises));
}

// A UI thread that ends its own message loop when it receives WM_USER and remembers having seen
// it.
class CountedWindowThread : public CQBUIThread {
public:
    using CQBUIThread::CQBUIThread;
    // Written on the UI thread and read by the test thread, hence atomic.
    std::atomic<bool> sawMessage{false};
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_USER) {
            sawMessage = true;
            // Posts to the queue of the calling thread, so it has to be called here, on the UI
            // thread itself.
            PostQuitMessage(0);
            return TRUE;
        }
        return FALSE;
    }
};

TEST(FoundationThreads, UiThreadsAreCountedWhileTheyLive)
{
    CQBThreadManager manager;
    std::vector<std::thread> makers;
    // All eight slots exist before the makers start, so each one fills its own slot without moving
    // the others.
    std::vector<std::unique_ptr<CountedWindowThread>> threads(8);
    for (int i = 0; i < 8; ++i) {
        makers.emplace_back([&, i] {
            threads[i] = std::make_unique<CountedWindowThread>(manager);
            // The unique_ptr owns the object, so it must not delete itself as well. This has to be
            // set before the thread starts.
            threads[i]->m_bAutoDelete = FALSE;
            threads[i]->CreateThread();
        });
    }
    for (auto& maker : makers)
        maker.join();
    EXPECT_EQ(manager.GetThreadsCount(), 8);
    for (auto& thread : threads)
        thread->PostThreadMessage(WM_USER, 0, 0);
    for (auto& thread : threads) {
        // The exit is awaited before sawMessage is read and before the object is destroyed below.
        ASSERT_TRUE(thread->WaitForExit(10000));
        EXPECT_TRUE(thread->sawMessage.load());
    }
    std::vector<std::thread> destroyers;
    // Destroying from eight threads at once checks that the count goes down as reliably as it went
    // up.
    for (int i = 0; i < 8; ++i)
        destroyers.emplace_back([&, i] { threads[i].reset(); });
    for (auto& destroyer : destroyers)
        destroyer.join();
    EXPECT_EQ(manager.GetThreadsCount(), 0);
}

TEST(FoundationThreads, AutoDeletingThreadUncountsWhenItEnds)
{
    CQBThreadManager manager;
    // A plain pointer, because the object deletes itself when its thread ends. It must not be
    // touched once the message has been posted.
    auto* thread = new CountedWindowThread(manager);
    ASSERT_TRUE(thread->CreateThread());
    EXPECT_EQ(manager.GetThreadsCount(), 1);
    thread->PostThreadMessage(WM_USER, 0, 0);   // it quits and deletes itself
    // The manager is polled because the thread object may already be gone. The loop gives up after
    // 10000 sleeps of a millisecond, at least ten seconds.
    for (int i = 0; i < 10000 && manager.GetThreadsCount() != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(manager.GetThreadsCount(), 0);
}

// The first calls of all come at once, from several threads: the parser is
// set up once and every thread gets its own whole text.
TEST(FoundationThreads, HTMLToTextFromSeveralThreadsAtOnce)
{
    constexpr int kThreads = 6;
    constexpr int kPages = 40;
    std::vector<std::thread> threads;
    std::vector<int> right(kThreads, 0);
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPages; ++i) {
                // Gives each page a number of its own: thread 2, page 5 has 2 * 40 + 5 = 85. Text
                // from another thread can therefore not pass as the right one.
                const std::string n = std::to_string(t * kPages + i);
                std::string text;
                // The expected text has a blank after the paragraph and after the cell, as in
                // "page 85 cell ".
                if (HTML2Text("<html><body><p>page " + n + "</p><td>cell</td></body></html>", text) &&
                    text == "page " + n + " cell ")
                    ++right[t];
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(right[t], kPages) << "thread " << t;
}

}  // namespace
