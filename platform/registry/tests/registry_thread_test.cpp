/*
 * Checks that the store lock makes a read followed by a write of one registry value a single step
 * between threads. Several threads raise the same counter under the lock, and the final total
 * shows whether an update was lost.
 */
#include "platform/registry/registry.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

DWORD ReadCounter(HKEY key)
{
    // A query that finds no value leaves this at 0, so the first increment writes 1.
    DWORD value = 0;
    DWORD size = sizeof value;
    RegQueryValueEx(key, "N", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    return value;
}

// Threads of one process take the store's lock one after the other, as
// processes do, and a thread that holds it may call in again.
TEST(RegistryThreads, TheStoreLockSerialisesThreadsOfOneProcess)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\Test\\Threads", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              LONG(ERROR_SUCCESS));
    constexpr int kThreads = 4;
    constexpr int kCount = 15;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([key] {
            for (int i = 0; i < kCount; ++i) {
                registry::CStoreLock lock;
                ASSERT_TRUE(lock.IsHeld());
                // Taken while this thread still holds the first lock; one that could not be
                // re-entered would hang here.
                registry::CStoreLock nested;
                DWORD value = ReadCounter(key) + 1;
                ASSERT_EQ(RegSetValueEx(key, "N", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
                          LONG(ERROR_SUCCESS));
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // 4 threads of 15 rounds make 60.
    EXPECT_EQ(ReadCounter(key), DWORD(kThreads * kCount));
    RegCloseKey(key);
}

}  // namespace
