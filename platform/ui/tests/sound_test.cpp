#include "platform/ui/sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::string TempSoundFile()
{
    const char* pFolder = std::getenv("TMPDIR");
    std::string path = std::string(pFolder && *pFolder ? pFolder : "/tmp") + "/qbx-sound-test.wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fputs("RIFF", f);
    std::fclose(f);
    return path;
}

TEST(SoundSeam, HeadlessPlayerRecordsTheCallAndAnswersWhetherTheFileIsThere)
{
    ui::CScopedHeadlessSoundPlayer player;
    const std::string path = TempSoundFile();
    EXPECT_TRUE(PlaySoundA(path.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT));
    EXPECT_FALSE(PlaySoundA((path + ".missing").c_str(), nullptr, SND_FILENAME | SND_ASYNC));
    auto records = player.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].path, path);
    EXPECT_EQ(records[0].flags, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    EXPECT_EQ(records[0].threadId, GetCurrentThreadId());
    EXPECT_TRUE(records[0].answer);
    EXPECT_FALSE(records[1].answer);
    std::remove(path.c_str());
}

TEST(SoundSeam, ScriptedAnswersComeFirstAndOtherThreadsAreRecordedAsThemselves)
{
    ui::CScopedHeadlessSoundPlayer player;
    player.QueueAnswer(false);
    const std::string path = TempSoundFile();
    EXPECT_FALSE(PlaySoundA(path.c_str(), nullptr, SND_FILENAME));
    DWORD other = 0;
    std::thread([&] {
        other = GetCurrentThreadId();
        PlaySoundA(path.c_str(), nullptr, SND_FILENAME);
    }).join();
    auto records = player.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_FALSE(records[0].answer);
    EXPECT_TRUE(records[1].answer);
    EXPECT_EQ(records[1].threadId, other);
    EXPECT_NE(records[1].threadId, records[0].threadId);
    std::remove(path.c_str());
}

TEST(SoundSeam, OnlySoundFilesArePlayed)
{
    ui::CScopedHeadlessSoundPlayer player;
    EXPECT_TRUE(PlaySoundA(nullptr, nullptr, 0));
    EXPECT_FALSE(PlaySoundA("SystemAsterisk", nullptr, SND_ASYNC));
    EXPECT_TRUE(player.GetRecords().empty());
}

}  // namespace
