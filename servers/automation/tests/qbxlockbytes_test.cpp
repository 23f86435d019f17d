/*
 * Exercises a growable in-memory byte array that is reached through ILockBytes and through a
 * second interface giving its size, block pointer and reserve settings. Most tests build a
 * LockBytes fixture, write through ILockBytes and then read size and handle through the other
 * interface, or capacity from the object itself. Growth runs a table of writes against expected
 * capacities. The remaining tests cover failed growth and the state it must leave behind, COM
 * identity and aggregation, creation by ProgID, and a compound file built on the bytes and
 * reopened from a copy.
 */
#include "servers/automation/QBXLockBytes.h"

#include "servers/automation/Automation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

// Sets all 64 bits, which the test with an offset above the 32-bit range depends on.
ULARGE_INTEGER At(std::uint64_t v)
{
    ULARGE_INTEGER u;
    u.QuadPart = v;
    return u;
}

// The object through both of its interfaces, released at the end.
struct LockBytes {
    ILockBytes* bytes = nullptr;
    IQBXLockBytes* own = nullptr;
    CQBXLockBytes* object = nullptr;

    // Uses EXPECT because gtest's ASSERT macros return from the function and so cannot stand in a
    // constructor. Both interface pointers hold a reference, and the destructor gives each one
    // back.
    LockBytes()
    {
        EXPECT_EQ(CreateQBXLockBytes(nullptr, IID_ILockBytes, reinterpret_cast<void**>(&bytes)), S_OK);
        EXPECT_EQ(bytes->QueryInterface(IID_IQBXLockBytes, reinterpret_cast<void**>(&own)), S_OK);
        // A plain view of the same object for calling GetCapacity. It holds no reference of its
        // own, so it is valid as long as the two interface pointers are.
        object = static_cast<CQBXLockBytes*>(bytes);
    }
    ~LockBytes()
    {
        own->Release();
        bytes->Release();
    }
    ULONG Size() const
    {
        ULONG size = 0;
        EXPECT_EQ(own->get_Size(&size), S_OK);
        return size;
    }
    unsigned char* Handle() const
    {
        // Starts at a non-null value so that a null result proves get_Handle wrote to it.
        unsigned char* handle = reinterpret_cast<unsigned char*>(1);
        EXPECT_EQ(own->get_Handle(&handle), S_OK);
        return handle;
    }
    // Hands the HRESULT back instead of asserting on it, since some tests expect the write to
    // fail. The written count is compared after a success, where a short write would be an error.
    HRESULT Write(std::uint64_t offset, const std::string& data)
    {
        ULONG written = 0;
        HRESULT hr = bytes->WriteAt(At(offset), data.data(), static_cast<ULONG>(data.size()), &written);
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(written, data.size());
        }
        return hr;
    }
};

TEST(QBXLockBytes, AFreshObjectHoldsNothing)
{
    LockBytes lb;
    EXPECT_EQ(lb.Size(), 0u);
    EXPECT_EQ(lb.Handle(), nullptr);
    char buffer[4];
    // This and the STATSTG fields below start with junk, so the zeros expected afterwards must
    // come from the calls themselves. Reading an empty object is a success with a count of 0, not
    // an error.
    ULONG read = 99;
    EXPECT_EQ(lb.bytes->ReadAt(At(0), buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(read, 0u);
    STATSTG st;
    st.cbSize.QuadPart = 77;
    st.type = 9;
    st.pwcsName = reinterpret_cast<LPOLESTR>(&st);
    EXPECT_EQ(lb.bytes->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 0u);
    EXPECT_EQ(st.pwcsName, nullptr);
    EXPECT_EQ(st.type, 0u);
    EXPECT_EQ(lb.bytes->Flush(), S_OK);
    EXPECT_EQ(lb.bytes->LockRegion(At(0), At(10), LOCK_WRITE), S_OK);
    EXPECT_EQ(lb.bytes->UnlockRegion(At(0), At(10), LOCK_WRITE), S_OK);
}

struct GrowthCase {
    const char* name;
    ULONG reserve;       // 0 with increment 0: no Reserve call
    ULONG increment;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> writes;  // offset, length
    // Needs one entry for each entry in writes, because the test indexes both with the same
    // counter.
    std::vector<ULONG> capacities;                                 // after each write
};

class Growth : public ::testing::TestWithParam<GrowthCase> {};

// Capacity is checked after each write, so a case shows when the block grows as well as how far. A
// first write must set the size to exactly offset plus length, even for length 0: 30000 plus 0
// gives 30000.
TEST_P(Growth, FollowsTheReserveAndIncrement)
{
    const GrowthCase& c = GetParam();
    LockBytes lb;
    if (c.reserve || c.increment) {
        ASSERT_EQ(lb.own->Reserve(c.reserve, c.increment), S_OK);
    }
    EXPECT_EQ(lb.object->GetCapacity(), 0u);  // Reserve allocates nothing
    for (std::size_t i = 0; i < c.writes.size(); ++i) {
        auto [offset, length] = c.writes[i];
        ASSERT_EQ(lb.Write(offset, std::string(static_cast<std::size_t>(length), 'x')), S_OK);
        EXPECT_EQ(lb.object->GetCapacity(), c.capacities[i]) << "after write " << i;
        EXPECT_EQ(lb.Size(), std::max<std::uint64_t>(offset + length, i ? lb.Size() : 0));
    }
}

// Capacity grows from its current value, or from the reserve on first use, by whole increments
// until the end of the write fits. With the 10240 default, 50000 bytes take five steps, 51200. A
// reserve of 1000 with 5000 bytes gives 1000 + 10240 = 11240, so the result is not rounded to a
// multiple of the step. An end exactly at the capacity, as with 90000 + 10000 in a reserve of
// 100000, adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Automation, Growth,
    ::testing::Values(GrowthCase{"OneByteAllocatesOneStep", 0, 0, {{0, 1}}, {10240}},
                      GrowthCase{"EndingAtByte10241TakesTwoSteps", 0, 0, {{0, 1}, {10240, 1}}, {10240, 20480}},
                      GrowthCase{"FirstWriteOfManyStepsAtOnce", 0, 0, {{0, 50000}}, {51200}},
                      GrowthCase{"ReserveServesWritesWithinIt", 100000, 0, {{0, 10}, {90000, 10000}, {100000, 1}},
                                 {100000, 100000, 110240}},
                      GrowthCase{"ReserveTooSmallAddsSteps", 1000, 0, {{0, 5000}}, {11240}},
                      GrowthCase{"LargerIncrement", 0, 65536, {{0, 1}, {65536, 1}}, {65536, 131072}},
                      GrowthCase{"IncrementBelowTheDefaultIsTheDefault", 0, 4096, {{0, 1}}, {10240}},
                      GrowthCase{"ZeroBytesBeyondTheEndStillGrow", 0, 0, {{30000, 0}}, {30720}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QBXLockBytes, ReadsStopAtTheSizeAndBytesSurviveGrowth)
{
    LockBytes lb;
    ASSERT_EQ(lb.Write(0, "0123456789"), S_OK);
    unsigned char* before = lb.Handle();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(before), 10), "0123456789");
    char buffer[16] = {};
    ULONG read = 0;
    // Asks for 16 bytes at offset 6 of 10, so 4 come back, and the short read is still S_OK. A
    // read starting right at the size gives 0 bytes.
    ASSERT_EQ(lb.bytes->ReadAt(At(6), buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(std::string(buffer, read), "6789");
    ASSERT_EQ(lb.bytes->ReadAt(At(10), buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(read, 0u);
    // A growth may move the block: the bytes go with it.
    ASSERT_EQ(lb.Write(5 << 20, "end"), S_OK);
    // Fetched again because a pointer taken before a growth may no longer be valid.
    unsigned char* after = lb.Handle();
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after), 10), "0123456789");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(after) + (5 << 20), 3), "end");
    EXPECT_EQ(lb.Size(), (5u << 20) + 3);
    // Counts are optional.
    EXPECT_EQ(lb.bytes->WriteAt(At(0), "A", 1, nullptr), S_OK);
    EXPECT_EQ(lb.bytes->ReadAt(At(0), buffer, 1, nullptr), S_OK);
    EXPECT_EQ(buffer[0], 'A');
}

TEST(QBXLockBytes, SetSizeNeverShrinksTheBlock)
{
    LockBytes lb;
    ASSERT_EQ(lb.Write(0, std::string(30000, 'y')), S_OK);
    unsigned char* handle = lb.Handle();
    // Shrinking moves the size alone; block, capacity and handle stay as they were. The read at
    // offset 100 below must then give nothing, although the block still extends to 30720.
    ASSERT_EQ(lb.bytes->SetSize(At(100)), S_OK);
    EXPECT_EQ(lb.Size(), 100u);
    EXPECT_EQ(lb.object->GetCapacity(), 30720u);
    EXPECT_EQ(lb.Handle(), handle);
    char buffer[8];
    ULONG read = 1;
    ASSERT_EQ(lb.bytes->ReadAt(At(100), buffer, sizeof buffer, &read), S_OK);
    EXPECT_EQ(read, 0u);
    // Growing through SetSize follows the same steps as a write: 40000 is past 30720, and one more
    // 10240 gives 40960.
    ASSERT_EQ(lb.bytes->SetSize(At(40000)), S_OK);
    EXPECT_EQ(lb.Size(), 40000u);
    EXPECT_EQ(lb.object->GetCapacity(), 40960u);
    STATSTG st;
    ASSERT_EQ(lb.bytes->Stat(&st, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(st.cbSize.QuadPart, 40000u);
}

TEST(QBXLockBytes, OnlyTheLow32BitsOfAnOffsetCount)
{
    LockBytes lb;
    // The offset is 2^32 + 4. Its low half is 4, so one byte lands there and the size becomes 5.
    ASSERT_EQ(lb.Write((std::uint64_t{1} << 32) + 4, "x"), S_OK);
    EXPECT_EQ(lb.Size(), 5u);
}

TEST(QBXLockBytes, AGrowthPastFourGigabytesFailsCleanlyWithAnErrorObject)
{
    LockBytes lb;
    ASSERT_EQ(lb.Write(0, "keep"), S_OK);
    unsigned char* handle = lb.Handle();
    // 0xFFFFFFF0 + 32 lies past the 32-bit range the data must stay in.
    EXPECT_EQ(lb.Write(0xFFFFFFF0u, std::string(32, 'z')), DISP_E_EXCEPTION);
    IErrorInfo* info = nullptr;
    // GetErrorInfo takes the error object off the thread, so it is fetched right after the failing
    // call.
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    _com_error error(DISP_E_EXCEPTION, info);
    EXPECT_NE(error.Description().find("memory"), std::string::npos) << error.Description();
    EXPECT_EQ(error.Source(), "");
    // Nothing changed.
    EXPECT_EQ(lb.Size(), 4u);
    EXPECT_EQ(lb.object->GetCapacity(), 10240u);
    EXPECT_EQ(lb.Handle(), handle);
    // This size fits in 32 bits, but the capacity for it does not: in steps of 10240 the first
    // multiple that covers it is 4294973440, above 2^32 = 4294967296.
    EXPECT_EQ(lb.bytes->SetSize(At(0xFFFFFFFFu)), DISP_E_EXCEPTION);
    EXPECT_EQ(lb.Size(), 4u);
    // The object must stay usable after the failures: the new bytes follow directly on the old
    // ones.
    ASSERT_EQ(lb.Write(4, "more"), S_OK);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(lb.Handle()), 8), "keepmore");
}

// Runs in a child process with little address space, so that the system
// really refuses the memory.
void GrowBeyondTheAddressSpace()
{
    // Each step runs if the ones before it succeeded, and the outcome leaves the process as exit
    // code 0 or 1, which the parent test checks. The first write comes before the limit is set, so
    // there is an old block whose survival can be tested.
    LockBytes lb;
    bool ok = lb.Write(0, "data") == S_OK;
    struct rlimit limit {512u << 20, 512u << 20};
    ok = ok && ::setrlimit(RLIMIT_AS, &limit) == 0;
    // Offset 2^30 is inside the 32-bit range, so the range check cannot be what refuses it. The
    // block would need 1 GiB under a 512 MiB limit.
    ok = ok && lb.Write(1u << 30, "x") == DISP_E_EXCEPTION;
    IErrorInfo* info = nullptr;
    ok = ok && GetErrorInfo(0, &info) == S_OK && info;
    if (info)
        info->Release();
    ok = ok && lb.Size() == 4 && std::memcmp(lb.Handle(), "data", 4) == 0;
    std::exit(ok ? 0 : 1);
}

TEST(QBXLockBytesDeathTest, ABlockThatCannotBeHadGivesTheErrorAndKeepsTheOldOne)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers need more address space than the limit leaves";
#endif
    // The limit applies to the whole process, so the function runs in the child that EXPECT_EXIT
    // starts and the other tests keep their address space.
    EXPECT_EXIT(GrowBeyondTheAddressSpace(), ::testing::ExitedWithCode(0), "");
}

TEST(QBXLockBytes, AnswersItsInterfacesAndErrorInfoForItsOwn)
{
    LockBytes lb;
    ISupportErrorInfo* support = nullptr;
    ASSERT_EQ(lb.bytes->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IQBXLockBytes), S_OK);
    // Error objects are promised for the object's own interface alone; ILockBytes is answered with
    // S_FALSE.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ILockBytes), S_FALSE);
    support->Release();
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(lb.own->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(lb.bytes->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_EQ(a, b);  // one identity
    a->Release();
    b->Release();
    // Starts non-null to show that a refused query also clears the output pointer.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(lb.bytes->QueryInterface(IID_IStorage, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
}

// A controlling object that counts what reaches it.
struct Outer : IUnknown {
    IUnknown* inner = nullptr;
    int queries = 0;
    ULONG refs = 1;
    // Answers IUnknown with itself and passes other interfaces to the inner object, as COM
    // aggregation requires of a controlling object.
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        ++queries;
        if (riid == IID_IUnknown) {
            *object = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, object);
    }
    ULONG AddRef() override { return ++refs; }
    // Just counts and never deletes, since the test keeps this object on the stack.
    ULONG Release() override { return --refs; }
};

TEST(QBXLockBytes, CanBeAggregated)
{
    Outer outer;
    ILockBytes* refused = nullptr;
    // An aggregated object may be asked for nothing but IUnknown at creation, because the outer
    // object needs the inner one's own unknown to control it.
    EXPECT_EQ(CreateQBXLockBytes(&outer, IID_ILockBytes, reinterpret_cast<void**>(&refused)), CLASS_E_NOAGGREGATION);
    ASSERT_EQ(CreateQBXLockBytes(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    ILockBytes* bytes = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_ILockBytes, reinterpret_cast<void**>(&bytes)), S_OK);
    // The interface's own unknown calls go to the outer object.
    ULONG before = outer.refs;
    IUnknown* identity = nullptr;
    ASSERT_EQ(bytes->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    // One query was the test's request for ILockBytes; the second is the IUnknown request that the
    // inner interface forwarded here.
    EXPECT_EQ(outer.queries, 2);
    identity->Release();
    bytes->Release();
    // The count was taken while bytes was held. The reference for identity comes and goes, so
    // releasing bytes leaves one less.
    EXPECT_EQ(outer.refs, before - 1);
    // Released last, through the inner object's own unknown, which does not forward to the outer
    // object.
    outer.inner->Release();
}

// How the data model reaches it: by its ProgID, through the component table.
TEST(QBXLockBytes, IsCreatedByItsProgIdAndRuns)
{
    // Must run before the ProgID lookups, which depend on the registered classes.
    RegisterAutomationClasses();
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID("Automation.QBXLockBytes", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_QBXLockBytes);
    ASSERT_EQ(CLSIDFromProgID("Automation.QBXLockBytes.1", &clsid), S_OK);
    CComPtr<IQBXLockBytes> own;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IQBXLockBytes, reinterpret_cast<void**>(&own)),
              S_OK);
    EXPECT_EQ(OleRun(own.get()), S_OK);
    ASSERT_EQ(own->Reserve(4096, 0), S_OK);
    CComPtr<ILockBytes> bytes;
    ASSERT_EQ(own->QueryInterface(IID_ILockBytes, reinterpret_cast<void**>(&bytes)), S_OK);
    ASSERT_EQ(bytes->WriteAt(At(0), "abc", 3, nullptr), S_OK);
    ULONG size = 0;
    ASSERT_EQ(own->get_Size(&size), S_OK);
    EXPECT_EQ(size, 3u);
}

// What the data model does with it: a compound file in memory, taken from
// the block afterwards.
TEST(QBXLockBytes, CarriesACompoundFile)
{
    LockBytes lb;
    IStorage* root = nullptr;
    ASSERT_EQ(StgCreateDocfileOnILockBytes(lb.bytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &root),
              S_OK);
    IStream* stream = nullptr;
    ASSERT_EQ(root->CreateStream(u"MAIN", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &stream), S_OK);
    // At 20000 bytes the stream is larger than one 10240 step, so the block has to grow beyond its
    // first allocation to hold the file.
    std::string data(20000, 'q');
    ASSERT_EQ(stream->Write(data.data(), static_cast<ULONG>(data.size()), nullptr), S_OK);
    stream->Release();
    // The commit and the release of the root come before the block is examined, so that the
    // storage has finished writing to it.
    ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    root->Release();
    EXPECT_EQ(StgIsStorageILockBytes(lb.bytes), S_OK);
    // Copy the finished bytes out, as the clipboard does, and read them.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, lb.Size());
    // Copies by size, not capacity, so the unused tail of the block stays out of the copy.
    std::memcpy(GlobalLock(block), lb.Handle(), lb.Size());
    GlobalUnlock(block);
    ILockBytes* copy = nullptr;
    // TRUE gives the memory to the new object, which frees it on its last release; the test
    // therefore has no GlobalFree.
    ASSERT_EQ(CreateILockBytesOnHGlobal(block, TRUE, &copy), S_OK);
    ASSERT_EQ(StgOpenStorageOnILockBytes(copy, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, nullptr, 0, &root), S_OK);
    ASSERT_EQ(root->OpenStream(u"MAIN", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &stream), S_OK);
    std::string back(data.size(), '\0');
    ULONG read = 0;
    ASSERT_EQ(stream->Read(back.data(), static_cast<ULONG>(back.size()), &read), S_OK);
    EXPECT_EQ(back, data);
    stream->Release();
    root->Release();
    copy->Release();
}

}  // namespace
