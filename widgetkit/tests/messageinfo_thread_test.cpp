/*
 * Checks how text gets from worker threads to the main window: each call posts its own copy under
 * a shared mutex, and nothing is posted when there is no main window. The workers are joined
 * before the final PumpMessages, so their posts are queued by then and the receiver's lists are
 * filled on the test's own thread without a lock. The last test covers a question asked off the
 * application thread, which asserts but is still put.
 */
#include "widgetkit/dMessage.h"

#include "foundation/ApplicationThread.h"
#include "platform/logbook/logbook.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <thread>

namespace {

// The main window of the user-interface thread, keeping every text that
// reaches it.
class CReceiver {
public:
    CReceiver()
    {
        // The callback captures this, so the receiver must stay where it was built while the
        // window exists.
        m_hWnd = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == GetMessageInfoMessage()) {
                // Takes ownership of the posted copy, which is freed at the end of this block.
                std::unique_ptr<std::string> text = TakeMessageInfoText(wParam);
                m_texts.push_back(*text);
                m_numbers.push_back(lParam);
            }
            return 0;
        });
        SetMainWindow(m_hWnd);
    }
    ~CReceiver()
    {
        // Cleared before the window is destroyed, so the main window never names a dead handle.
        SetMainWindow(nullptr);
        DestroyWindow(m_hWnd);
    }

    HWND m_hWnd = nullptr;
    std::vector<std::string> m_texts;
    std::vector<LPARAM> m_numbers;
};

TEST(MessageInfoThreadSafe, WorkerPostsOneCopyThatOutlivesItsString)
{
    CReceiver receiver;
    std::thread worker([] {
        std::string text = "Sending failed: ";
        text += "the server closed the connection.";
        MessageInfoThreadSafe(text, 0);
        text.assign(text.size(), 'x');   // the caller's string changes and goes
    });
    worker.join();
    wintypes::PumpMessages();
    EXPECT_EQ(receiver.m_texts, std::vector<std::string>{"Sending failed: the server closed the connection."});
    EXPECT_EQ(receiver.m_numbers, std::vector<LPARAM>{0});
}

TEST(MessageInfoThreadSafe, ManyWorkersEachPostOnce)
{
    CReceiver receiver;
    constexpr int kWorkers = 8;
    constexpr int kEach = 25;
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([w] {
            for (int i = 0; i < kEach; ++i)
                MessageInfoThreadSafe("w" + std::to_string(w) + "-" + std::to_string(i), w);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    wintypes::PumpMessages();
    ASSERT_EQ(receiver.m_texts.size(), static_cast<size_t>(kWorkers * kEach));
    // The order among workers is not fixed. Sorting brings equal texts together, so adjacent_find
    // would meet any text posted twice; with the count of 8 x 25 = 200, each arrived once.
    std::sort(receiver.m_texts.begin(), receiver.m_texts.end());
    EXPECT_EQ(std::adjacent_find(receiver.m_texts.begin(), receiver.m_texts.end()), receiver.m_texts.end());
}

TEST(MessageInfoThreadSafe, WithoutMainWindowNothingIsPosted)
{
    SetMainWindow(nullptr);
    std::thread worker([] { MessageInfoThreadSafe("lost", 0); });
    worker.join();
    EXPECT_EQ(wintypes::PumpMessages(), 0);
}

TEST(MessageInfoThreadSafe, MutexIsHeldWhilePosting)
{
    CReceiver receiver;
    CMutex& mutex = GetMessageInfoCriticalMutex();
    ASSERT_TRUE(mutex.Lock());
    std::thread worker([] { MessageInfoThreadSafe("waits", 0); });
    // The worker cannot post while the mutex is held here.
    wintypes::PumpMessages();
    EXPECT_TRUE(receiver.m_texts.empty());
    // Must come before the join: the worker waits for this mutex, and joining first would block
    // both threads for good.
    mutex.Unlock();
    worker.join();
    wintypes::PumpMessages();
    EXPECT_EQ(receiver.m_texts, std::vector<std::string>{"waits"});
}

TEST(YesNoEscMessageBox, OffTheApplicationThreadAssertsAndAsks)
{
    std::vector<std::string> assertions;
    std::mutex assertionMutex;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion) {
            // The sink may be called on the worker's thread, so the list is locked here and again
            // when it is read.
            std::lock_guard<std::mutex> lock(assertionMutex);
            assertions.push_back(line.expression);
        }
    });
    ui::CScopedHeadlessPrompt prompt;
    // Differs from the expected 1, so a result that was never assigned would show.
    int result = -1;
    std::thread worker([&] { result = YesNoEscMessageBox("Go on?", IDI_QUESTION); });
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
    std::lock_guard<std::mutex> lock(assertionMutex);
    EXPECT_EQ(assertions, std::vector<std::string>{"IsApplicationThread()"});
}

}  // namespace
