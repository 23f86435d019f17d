/*
 * Puts a list through its paces whose links sit inside the members, so the list allocates and
 * frees nothing for them. Values walks from GetFirst through GetNext and reads each owner's value,
 * which turns the real chain order into a vector to compare. The tests destroy members before the
 * list, push one twice, and end a list before its members.
 */
#include "wintools/IntrusiveList.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Member {
    explicit Member(int v) : value(v) {}
    int value;
    CIntrusiveLink<Member> link{this};
};

std::vector<int> Values(const CIntrusiveList<Member>& list)
{
    std::vector<int> values;
    for (CIntrusiveLink<Member>* link = list.GetFirst(); link; link = list.GetNext(*link))
        values.push_back(link->GetOwner()->value);
    return values;
}

TEST(IntrusiveList, KeepsOrderAndMembersLeaveWhenDestroyed)
{
    CIntrusiveList<Member> list;
    auto a = std::make_unique<Member>(1);
    auto b = std::make_unique<Member>(2);
    auto c = std::make_unique<Member>(3);
    list.PushBack(a->link);
    list.PushBack(b->link);
    list.PushBack(c->link);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3}));

    // Destroying the middle member must join 1 to 3 without a call on the list.
    b.reset();
    EXPECT_EQ(Values(list), (std::vector<int>{1, 3}));
    EXPECT_FALSE(list.Contains(nullptr));
    EXPECT_TRUE(list.Contains(c.get()));
    c.reset();
    a.reset();
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.GetFirst(), nullptr);
}

TEST(IntrusiveList, PushingALinkedMemberMovesItToTheTail)
{
    CIntrusiveList<Member> list;
    Member a(1), b(2);
    list.PushBack(a.link);
    list.PushBack(b.link);
    // Already linked at the front, a moves: 1, 2 becomes 2, 1 and the count stays 2.
    list.PushBack(a.link);
    EXPECT_EQ(Values(list), (std::vector<int>{2, 1}));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST(IntrusiveList, AListThatGoesUnlinksItsMembersWithoutFreeing)
{
    Member a(1), b(2);
    {
        CIntrusiveList<Member> list;
        list.PushBack(a.link);
        list.PushBack(b.link);
    }
    // The list is gone; the members live on, unlinked, and can join another.
    EXPECT_FALSE(a.link.IsLinked());
    EXPECT_FALSE(b.link.IsLinked());
    CIntrusiveList<Member> other;
    other.PushBack(b.link);
    EXPECT_EQ(Values(other), (std::vector<int>{2}));
}

}  // namespace
