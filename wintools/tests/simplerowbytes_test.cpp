/*
 * Drives CSimpleRowBytes through short sequences of calls and compares what it then reports with
 * an expected byte string. Each table entry holds lambdas that bring a fresh buffer into one
 * state, and the shared test bodies read that state back through the accessors or the comparison
 * operators. An empty buffer has one form throughout: null pointer, size zero, not valid. Separate
 * tests cover what a table of contents can't show, namely whether a block stays in place, is
 * duplicated or changes hands.
 */
#include "wintools/SimpleRowBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Copies the bytes into a vector so that gtest can compare and print them. A null block gives an
// empty vector whatever the size says, so the callers' own size checks are still needed.
Bytes Contents(const CSimpleRowBytes& buffer)
{
    const BYTE* bytes = buffer.GetBuffer();
    return bytes ? Bytes(bytes, bytes + buffer.GetBufferSize()) : Bytes{};
}

void Fill(CSimpleRowBytes& buffer, const Bytes& bytes)
{
    BYTE* block = buffer.AllocBuffer(static_cast<DWORD>(bytes.size()));
    // With no bytes, AllocBuffer(0) gives null and data() may be null too; memcpy must not get
    // null pointers even for a length of zero.
    if (!bytes.empty())
        std::memcpy(block, bytes.data(), bytes.size());
}

// One way of reaching a buffer state, and the contents it must end with.
struct BufferCase {
    const char* name;
    // Where the last call returns nothing, as with FreeBuffer or Copy, the lambda returns
    // GetBuffer() instead.
    std::function<BYTE*(CSimpleRowBytes&)> steps;   // returns the last call's result
    Bytes expected;
    bool resultIsNull;
};

// gtest finds this by argument-dependent lookup; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const BufferCase& c, std::ostream* out)
{
    *out << c.name;
}

class BufferCases : public ::testing::TestWithParam<BufferCase> {};

TEST_P(BufferCases, EndInTheExpectedState)
{
    const BufferCase& c = GetParam();
    CSimpleRowBytes buffer;
    BYTE* result = c.steps(buffer);

    EXPECT_EQ(Contents(buffer), c.expected);
    EXPECT_EQ(buffer.GetBufferSize(), c.expected.size());
    EXPECT_EQ(buffer.IsValid(), !c.expected.empty());
    // Pointer, size and validity must agree: no case may end with a block of size zero or a size
    // without a block.
    EXPECT_EQ(buffer.GetBuffer() == nullptr, c.expected.empty());
    EXPECT_EQ(result == nullptr, c.resultIsNull);
    // A reallocation may move the block, so a returned pointer has to be the current one, not the
    // one from before the call.
    if (result) {
        EXPECT_EQ(result, buffer.GetBuffer());
    }
    // The estimates follow the current size: the eight pattern bytes give 12 on disk, 12 in memory
    // with true and 8 with false, and an empty buffer gives 4, 4 and 0.
    auto size = static_cast<unsigned>(c.expected.size());
    EXPECT_EQ(buffer.GetDiskSizeEstimate(), size + 4);
    EXPECT_EQ(buffer.GetMemSizeEstimate(true), size + 4);
    EXPECT_EQ(buffer.GetMemSizeEstimate(false), size);
}

// The bytes are distinct and none is zero, so leftovers, shifts and zero filling all show up in a
// comparison.
const Bytes kPattern = {1, 2, 3, 4, 5, 6, 7, 8};

INSTANTIATE_TEST_SUITE_P(
    HeapByteBuffer, BufferCases,
    ::testing::Values(
        BufferCase{"NewBufferIsEmpty", [](CSimpleRowBytes& b) { return b.GetBuffer(); }, {}, true},
        BufferCase{"AllocGivesZeroFilledBytes", [](CSimpleRowBytes& b) { return b.AllocBuffer(5); },
                   {0, 0, 0, 0, 0}, false},
        BufferCase{"AllocReplacesOldContents",
                   [](CSimpleRowBytes& b) {
                       // Filled first so that a block reused without clearing would show 1, 2, 3
                       // instead of zeros.
                       Fill(b, kPattern);
                       return b.AllocBuffer(3);
                   },
                   {0, 0, 0}, false},
        BufferCase{"AllocZeroFreesTheOldBlock",
                   [](CSimpleRowBytes& b) {
                       Fill(b, kPattern);
                       return b.AllocBuffer(0);
                   },
                   {}, true},
        BufferCase{"GrowOnlyWithSmallerSizeKeepsBlock",
                   [](CSimpleRowBytes& b) {
                       // Asking for 3 of 8 bytes with the grow-only flag changes nothing, so the
                       // reported size stays 8 as well.
                       Fill(b, kPattern);
                       return b.ReAllocBuffer(3, true);
                   },
                   kPattern, false},
        BufferCase{"GrowOnlyWithEqualSizeKeepsBlock",
                   [](CSimpleRowBytes& b) {
                       Fill(b, kPattern);
                       return b.ReAllocBuffer(8, true);
                   },
                   kPattern, false},
        BufferCase{"GrowOnlyWithLargerSizeKeepsFirstBytes",
                   [](CSimpleRowBytes& b) {
                       // Growing from 3 to 6 keeps the three old bytes and zeroes the three new
                       // ones.
                       Fill(b, {9, 8, 7});
                       return b.ReAllocBuffer(6, true);
                   },
                   {9, 8, 7, 0, 0, 0}, false},
        BufferCase{"ReAllocWithoutGrowOnlyShrinks",
                   [](CSimpleRowBytes& b) {
                       // The same sizes as in the grow-only case; the flag alone decides that the
                       // size drops to 3 here.
                       Fill(b, kPattern);
                       return b.ReAllocBuffer(3, false);
                   },
                   {1, 2, 3}, false},
        BufferCase{"ReAllocOfEmptyBufferAllocates",
                   [](CSimpleRowBytes& b) { return b.ReAllocBuffer(4, false); }, {0, 0, 0, 0}, false},
        BufferCase{"ReAllocToZeroEmpties",
                   [](CSimpleRowBytes& b) {
                       Fill(b, kPattern);
                       return b.ReAllocBuffer(0, false);
                   },
                   {}, true},
        BufferCase{"FreeBufferEmpties",
                   [](CSimpleRowBytes& b) {
                       Fill(b, kPattern);
                       b.FreeBuffer();
                       return b.GetBuffer();
                   },
                   {}, true},
        BufferCase{"CopyOfEmptyEmptiesTarget",
                   [](CSimpleRowBytes& b) {
                       Fill(b, kPattern);
                       b.Copy(CSimpleRowBytes());
                       return b.GetBuffer();
                   },
                   {}, true},
        BufferCase{"AssigningToItselfKeepsContents",
                   [](CSimpleRowBytes& b) {
                       Fill(b, kPattern);
                       // A second name for the same object: an assignment that freed the target
                       // before reading the source would lose the pattern.
                       CSimpleRowBytes& same = b;
                       b = same;
                       return b.GetBuffer();
                   },
                   kPattern, false}),
    [](const ::testing::TestParamInfo<BufferCase>& info) { return std::string(info.param.name); });

TEST(HeapByteBuffer, GrowOnlyReallocationReturnsTheSameBlock)
{
    CSimpleRowBytes buffer;
    // The table compares a result only with the pointer held after the call. Keeping the pointer
    // from before shows that going from 64 to 10 moves nothing.
    BYTE* block = buffer.AllocBuffer(64);
    EXPECT_EQ(buffer.ReAllocBuffer(10, true), block);
    EXPECT_EQ(buffer.GetBuffer(), block);
}

struct EqualityCase {
    const char* name;
    std::function<void(CSimpleRowBytes&)> makeLeft;
    std::function<void(CSimpleRowBytes&)> makeRight;
    bool equal;
};

void PrintTo(const EqualityCase& c, std::ostream* out)
{
    *out << c.name;
}

class BufferEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(BufferEquality, ComparesSizeAndEveryByte)
{
    const EqualityCase& c = GetParam();
    CSimpleRowBytes left;
    CSimpleRowBytes right;
    c.makeLeft(left);
    c.makeRight(right);
    // Both directions are compared because a loop over the left operand's length alone would call
    // {1, 2} equal to {1, 2, 3}, but not the reverse.
    EXPECT_EQ(left == right, c.equal);
    EXPECT_EQ(right == left, c.equal);
    EXPECT_EQ(left != right, !c.equal);
}

INSTANTIATE_TEST_SUITE_P(
    HeapByteBuffer, BufferEquality,
    ::testing::Values(
        EqualityCase{"TwoEmptyBuffers", [](CSimpleRowBytes&) {}, [](CSimpleRowBytes&) {}, true},
        EqualityCase{"EmptyAndEmptiedBuffer", [](CSimpleRowBytes&) {},
                     [](CSimpleRowBytes& b) {
                         // A buffer that once held data must compare like one that never did.
                         Fill(b, kPattern);
                         b.AllocBuffer(0);
                     },
                     true},
        EqualityCase{"SameBytes", [](CSimpleRowBytes& b) { Fill(b, kPattern); },
                     [](CSimpleRowBytes& b) { Fill(b, kPattern); }, true},
        EqualityCase{"EmptyAndZeroBytes", [](CSimpleRowBytes&) {}, [](CSimpleRowBytes& b) { b.AllocBuffer(1); },
                     false},
        EqualityCase{"LastByteDiffers", [](CSimpleRowBytes& b) { Fill(b, {1, 2, 3}); },
                     [](CSimpleRowBytes& b) { Fill(b, {1, 2, 4}); }, false},
        EqualityCase{"PrefixOfTheOther", [](CSimpleRowBytes& b) { Fill(b, {1, 2}); },
                     [](CSimpleRowBytes& b) { Fill(b, {1, 2, 3}); }, false}),
    [](const ::testing::TestParamInfo<EqualityCase>& info) { return std::string(info.param.name); });

TEST(HeapByteBuffer, CopyIsDeepAndEqual)
{
    CSimpleRowBytes original;
    Fill(original, kPattern);
    CSimpleRowBytes copy(original);
    CSimpleRowBytes assigned;
    // The target starts with one byte of its own, so the assignment has to replace a block of
    // another size.
    Fill(assigned, {42});
    assigned = original;

    EXPECT_TRUE(copy == original);
    EXPECT_TRUE(assigned == original);
    ASSERT_NE(copy.GetBuffer(), original.GetBuffer());
    // Each duplicate is changed at a different end; the original must still hold the whole
    // pattern, which rules out a block shared with either.
    copy.GetBuffer()[0] = 99;
    assigned.GetBuffer()[7] = 99;
    EXPECT_EQ(Contents(original), kPattern);
    EXPECT_FALSE(copy == original);
}

TEST(HeapByteBuffer, MoveLeavesTheSourceEmpty)
{
    CSimpleRowBytes source;
    Fill(source, kPattern);
    // Taken before the move, since the source gives up its pointer; finding it in the target
    // proves that the block was handed over, not copied.
    const BYTE* block = source.GetBuffer();
    CSimpleRowBytes moved(std::move(source));
    EXPECT_EQ(moved.GetBuffer(), block);
    EXPECT_EQ(Contents(moved), kPattern);
    EXPECT_FALSE(source.IsValid());   // NOLINT(bugprone-use-after-move): the moved-from state is the contract
    EXPECT_EQ(source.GetBufferSize(), 0u);
}

}  // namespace
