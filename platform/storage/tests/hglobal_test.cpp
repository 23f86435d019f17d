// Movable global memory, and lock bytes and streams over it: the path
// compound files in memory (clipboard copies) take.
#include "platform/storage/tests/storage_testutil.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace storagetest;

namespace {

// Tests of movable global memory blocks, first by direct calls and then through lock bytes and
// streams built over a block. The tests write through one of these layers and check the raw bytes
// through the block's handle, which stays the same while the block grows or shrinks. Ownership
// follows the flag given at creation: with FALSE the block outlives the object and its handle can
// be used further, with TRUE it goes with the object and the test must not free it. The compound
// file test uses both, FALSE while building and TRUE when opening again.
std::string BlockBytes(HGLOBAL block)
{
    std::string bytes(GlobalSize(block), '\0');
    void* data = GlobalLock(block);
    // An empty block locks to null, so the copy is skipped for it.
    if (!bytes.empty())
        std::memcpy(bytes.data(), data, bytes.size());
    GlobalUnlock(block);
    return bytes;
}

TEST(GlobalMemory, BlocksGrowMoveAndCountTheirLocks)
{
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* first = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(std::string(first, 16), std::string(16, '\0'));
    std::memcpy(first, "0123456789abcdef", 16);
    // A second lock on the same block: the count is now two, which the unlock results below depend
    // on.
    EXPECT_NE(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalUnlock(block), TRUE);   // one lock left
    // Growing works with one lock still held. The handle stays the same but the memory may move,
    // so the first address must not be used after this and the block is locked again.
    EXPECT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE | GMEM_ZEROINIT), block);
    auto* moved = static_cast<char*>(GlobalLock(block));
    EXPECT_EQ(std::string(moved, 16), "0123456789abcdef");
    // The last byte lies in the added part, which GMEM_ZEROINIT clears.
    EXPECT_EQ(moved[(1 << 20) - 1], 0);
    EXPECT_EQ(GlobalUnlock(block), TRUE);
    EXPECT_EQ(GlobalUnlock(block), FALSE);  // none left
    // Shrinking keeps the leading bytes, here four of the sixteen digits.
    EXPECT_EQ(GlobalReAlloc(block, 4, GMEM_MOVEABLE), block);
    EXPECT_EQ(BlockBytes(block), "0123");
    EXPECT_EQ(GlobalFree(block), nullptr);
    // A handle that is no block.
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    // GlobalFree returns null on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(block), block);
    EXPECT_EQ(GlobalReAlloc(block, 8, 0), nullptr);
}

TEST(GlobalMemory, EmptyBlocksHaveNoAddress)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    // Null here does not mean a bad handle: the block exists, has size 0 and still has to be
    // freed.
    EXPECT_EQ(GlobalLock(block), nullptr);
    GlobalFree(block);
}

TEST(HGlobalLockBytes, ReadWriteSizeAndTheBlockBehind)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 3);
    std::memcpy(GlobalLock(block), "abc", 3);
    GlobalUnlock(block);
    LockBytesPtr bytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(block, FALSE, &bytes), S_OK);
    STATSTG st;
    ASSERT_EQ(bytes->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.type, STGTY_LOCKBYTES);
    EXPECT_EQ(st.cbSize.QuadPart, 3u);
    ULARGE_INTEGER at;
    // Writing past the end grows the block: 3 bytes become 12, with the gap from 3 to 9 filled by
    // seven zeros.
    at.QuadPart = 10;
    ULONG count = 0;
    ASSERT_EQ(bytes->WriteAt(at, "XY", 2, &count), S_OK);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(BlockBytes(block), std::string("abc") + std::string(7, '\0') + "XY");
    char buffer[8];
    // Of the 8 bytes asked for, 12 - 9 = 3 are left; a short read at the end still succeeds and
    // reports its count.
    at.QuadPart = 9;
    ASSERT_EQ(bytes->ReadAt(at, buffer, sizeof buffer, &count), S_OK);
    EXPECT_EQ(count, 3u);
    at.QuadPart = 5;
    ASSERT_EQ(bytes->SetSize(at), S_OK);
    EXPECT_EQ(GlobalSize(block), 5u);
    EXPECT_EQ(bytes->LockRegion(at, at, LOCK_WRITE), STG_E_INVALIDFUNCTION);
    HGLOBAL behind = nullptr;
    ASSERT_EQ(GetHGlobalFromILockBytes(bytes.get(), &behind), S_OK);
    EXPECT_EQ(behind, block);
    // Released before the checks below, which show that FALSE left the block to the caller.
    bytes.Release();
    // Not freed with the lock bytes.
    EXPECT_EQ(GlobalSize(block), 5u);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(HGlobalLockBytes, OnlyItsOwnLockBytesHaveABlock)
{
    // A foreign implementation that refuses each interface asked of it. It lives on the stack, so
    // its reference counts are constants and Release deletes nothing.
    struct Other : ILockBytes {
        HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
        ULONG AddRef() override { return 1; }
        ULONG Release() override { return 1; }
        HRESULT ReadAt(ULARGE_INTEGER, void*, ULONG, ULONG*) override { return E_NOTIMPL; }
        HRESULT WriteAt(ULARGE_INTEGER, const void*, ULONG, ULONG*) override { return E_NOTIMPL; }
        HRESULT Flush() override { return S_OK; }
        HRESULT SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
        HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
        HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
        HRESULT Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    } other;
    // Starts non-null so that the check below proves the failing call clears it.
    HGLOBAL behind = reinterpret_cast<HGLOBAL>(1);
    EXPECT_EQ(GetHGlobalFromILockBytes(&other, &behind), E_INVALIDARG);
    EXPECT_EQ(behind, nullptr);
    int notABlock = 0;
    LockBytesPtr bytes;
    EXPECT_EQ(CreateILockBytesOnHGlobal(&notABlock, FALSE, &bytes), E_INVALIDARG);
}

// The clipboard's road: a compound file is built on self-freeing lock bytes,
// its block handed on, and opened again from the block alone.
TEST(HGlobalLockBytes, CarryACompoundFileThroughTheBlock)
{
    HGLOBAL block = nullptr;
    {
        LockBytesPtr bytes;
        // A null handle makes the call allocate a block of its own; FALSE keeps that block alive
        // when the scope ends and the lock bytes are released.
        ASSERT_EQ(CreateILockBytesOnHGlobal(nullptr, FALSE, &bytes), S_OK);
        // Lock bytes without content are no storage yet; the same question gives S_OK once the
        // root is committed.
        EXPECT_EQ(StgIsStorageILockBytes(bytes.get()), S_FALSE);
        StoragePtr root;
        ASSERT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &root), S_OK);
        WriteStream(root.get(), "MAIN", "main");
        StoragePtr sub = MakeStorage(root.get(), "Attachments");
        WriteStream(sub.get(), "picture.png", Pattern(4095, 1));
        sub.Release();
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        root.Release();
        EXPECT_EQ(StgIsStorageILockBytes(bytes.get()), S_OK);
        ASSERT_EQ(GetHGlobalFromILockBytes(bytes.get(), &block), S_OK);
    }
    // The platform writes lock bytes with 512-byte sectors (major version 3).
    std::string image = BlockBytes(block);
    ASSERT_GE(image.size(), 512u);
    // Byte 26 is the low byte of the header's little-endian major version.
    EXPECT_EQ(image[26], 3);
    EXPECT_EQ(image.size() % 512, 0u);
    LockBytesPtr again;
    // TRUE hands the block over, so there is no GlobalFree at the end. The root is declared later
    // and is therefore released before these lock bytes.
    ASSERT_EQ(CreateILockBytesOnHGlobal(block, TRUE, &again), S_OK);
    StoragePtr root;
    ASSERT_EQ(StgOpenStorageOnILockBytes(again.get(), nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                         &root),
              S_OK);
    EXPECT_EQ(Contents(root.get()), (State{{"Attachments/", ""},
                                           {"Attachments/picture.png", Pattern(4095, 1)},
                                           {"MAIN", "main"}}));
}

TEST(HGlobalLockBytes, CreatingOverBytesNeedsTheCreateFlag)
{
    // A hundred bytes that were never set: creating without the create flag refuses them because
    // they exist, and opening refuses them because they are no compound file.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 100);
    LockBytesPtr bytes;
    ASSERT_EQ(CreateILockBytesOnHGlobal(block, TRUE, &bytes), S_OK);
    StoragePtr root;
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kRW, 0, &root), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgOpenStorageOnILockBytes(bytes.get(), nullptr, kRW, nullptr, 0, &root), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(StgCreateDocfileOnILockBytes(bytes.get(), kCreate, 0, &root), S_OK);
}

TEST(HGlobalStream, ReadsWritesAndSharesItsBlockWithClones)
{
    StreamPtr stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    std::string data = Pattern(50000, 4);
    // Small writes make the block grow many times: 7142 writes of 7 bytes, then one of the 6 left
    // over.
    for (std::size_t at = 0; at < data.size(); at += 7)
        ASSERT_EQ(stream->Write(data.data() + at, static_cast<ULONG>(std::min<std::size_t>(7, data.size() - at)),
                                nullptr),
                  S_OK);
    STATSTG st;
    ASSERT_EQ(stream->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, data.size());
    HGLOBAL block = nullptr;
    ASSERT_EQ(GetHGlobalFromStream(stream.get(), &block), S_OK);
    // The block may be larger than the stream, so its size is no measure of the stream's length
    // and the comparison cuts it down.
    EXPECT_GE(GlobalSize(block), data.size());
    EXPECT_EQ(BlockBytes(block).substr(0, data.size()), data);
    StreamPtr clone;
    ASSERT_EQ(stream->Clone(&clone), S_OK);
    LARGE_INTEGER zero;
    zero.QuadPart = 0;
    // A clone starts at the position of its source, here the end, so it must go back before
    // reading.
    ASSERT_EQ(clone->Seek(zero, STREAM_SEEK_SET, nullptr), S_OK);
    std::string back(data.size(), '\0');
    ULONG got = 0;
    ASSERT_EQ(clone->Read(back.data(), static_cast<ULONG>(back.size()), &got), S_OK);
    EXPECT_EQ(got, data.size());
    EXPECT_EQ(back, data);
    ULARGE_INTEGER size;
    size.QuadPart = 10;
    // Shortening one stream shows in the other, as both share the size along with the block.
    ASSERT_EQ(stream->SetSize(size), S_OK);
    ASSERT_EQ(clone->Stat(&st, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 10u);
}

TEST(HGlobalStream, StartsWithTheBlocksBytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 5);
    std::memcpy(GlobalLock(block), "hello", 5);
    GlobalUnlock(block);
    StreamPtr stream;
    ASSERT_EQ(CreateStreamOnHGlobal(block, TRUE, &stream), S_OK);
    char text[8] = {};
    ULONG got = 0;
    ASSERT_EQ(stream->Read(text, sizeof text, &got), S_OK);
    EXPECT_EQ(std::string(text, got), "hello");
    // The read left the position at 5, so moving back by 10 would land before the start.
    LARGE_INTEGER back;
    back.QuadPart = -10;
    EXPECT_EQ(stream->Seek(back, STREAM_SEEK_CUR, nullptr), STG_E_INVALIDFUNCTION);
}

}  // namespace
