// Diary entries shown as tasks and taken back from them.
#include "corestore/kinds/CalDiary.h"

#include "foundation/QBXException.h"

#include <gtest/gtest.h>

TEST(CalDiary, AnEntryBecomesATaskOnItsDateAndComesBack)
{
    CCalDiary entry;
    entry.SetDate(CDate(2024, 6, 3));
    entry.SetText("Swim");
    CTask& task = entry.GetAsTask();
    // The note is the prefix "Diary:\r--\r" with the entry's text behind it; SetAsTask below gets
    // "Swim" back by taking that prefix off.
    EXPECT_EQ(task.GetNote(), "Diary:\r--\rSwim");
    EXPECT_EQ(CDate(task.GetBegin()), CDate(2024, 6, 3));
    EXPECT_EQ(task.GetBegin().GetHour(), 0);
    EXPECT_EQ(&entry.GetAsTask(), &task) << "one task, reused";

    CCalDiary other;
    ASSERT_TRUE(other.SetAsTask(task));
    EXPECT_EQ(*other.GetText(), "Swim");
    EXPECT_EQ(*other.GetDate(), CDate(2024, 6, 3));
    EXPECT_EQ(other.GetSizeInBytes(), 4 + 4 + 4);
}

TEST(CalDiary, OnlyTicklerTasksWithThePrefixAreTaken)
{
    CCalDiary entry;
    entry.SetText("kept");
    CTask plain;
    // This note has the right prefix, so the refusal can only come from the missing tickler flag.
    plain.SetNote("Diary:\r--\rplain");
    EXPECT_THROW(entry.SetAsTask(plain), CQBXException);
    CTask tickler;
    tickler.SetIsTickler(true);
    // Now the flag is set and the prefix is wrong; neither refusal may touch the text already
    // held.
    tickler.SetNote("Notes:\rplain");
    EXPECT_THROW(entry.SetAsTask(tickler), CQBXException);
    EXPECT_EQ(*entry.GetText(), "kept");
    // The prefix matches in capitals too, and the text behind it replaces the old one.
    tickler.SetNote("DIARY:\r--\rcase");
    EXPECT_TRUE(entry.SetAsTask(tickler));
    EXPECT_EQ(*entry.GetText(), "case");
}

TEST(CalDiary, ACopyHasATaskOfItsOwn)
{
    CCalDiary entry;
    entry.SetText("one");
    CTask& task = entry.GetAsTask();
    CCalDiary copy(entry);
    CTask& copied = copy.GetAsTask();
    EXPECT_NE(&copied, &task);
    // The change goes through the reference, so a task shared by both entries would show it.
    copied.SetNote("changed");
    EXPECT_EQ(task.GetNote(), "Diary:\r--\rone");
    CCalDiary empty;
    copy = empty;
    EXPECT_TRUE(copy.IsEmpty());
}
