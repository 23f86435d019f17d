/*
 * Registers a small counted object as a COM class, then finds it by ProgID, creates it and lets it
 * go; the GUID texts and the task allocator are checked by themselves. The object's constructor
 * raises g_live and its destructor lowers it, so a zero after a test shows that no reference was
 * left over. The ComTable fixture registers the class before each of its tests and removes it
 * afterwards, while the ComGuid and ComMalloc tests use no registration.
 */
#include "platform/com/com.h"
#include "platform/wintypes/refcounted.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>

namespace {

const IID IID_ITestThing = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};
const CLSID CLSID_TestThing = {0xAAAAAAAA, 0xBBBB, 0xCCCC, {0xDD, 0xDD, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}};

std::atomic<int> g_live{0};

struct ITestThing : IUnknown {
    virtual int Value() = 0;
};

class CTestThing final : public CRefCounted<ITestThing> {
public:
    CTestThing() { ++g_live; }
    HRESULT QueryInterface(REFIID iid, void** object) override { return Answer(iid, object, {&IID_ITestThing}); }
    int Value() override { return 42; }

private:
    // Private, so outside code can neither delete the object directly nor put it on the stack; its
    // life ends through Release.
    ~CTestThing() override { --g_live; }
};

class ComTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterComClass({CLSID_TestThing, "Test.Thing.1", "Test.Thing", [](IUnknown*, REFIID iid, void** object) {
                              auto* thing = new CTestThing;
                              HRESULT hr = thing->QueryInterface(iid, object);
                              // The factory drops its own reference whether or not QueryInterface
                              // succeeded. On success the caller's reference keeps the object
                              // alive; on E_NOINTERFACE this was the last one and the object goes
                              // here, which the g_live check after the IID_IMalloc request relies
                              // on.
                              thing->Release();
                              return hr;
                          }});
    }
    void TearDown() override { UnregisterComClass(CLSID_TestThing); }
};

TEST_F(ComTable, CreatesByProgIdAndCountsReferences)
{
    CLSID clsid;
    ASSERT_EQ(CLSIDFromProgID("Test.Thing", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestThing);
    // The versioned name, in wide text and another letter case, must lead to the same class.
    ASSERT_EQ(CLSIDFromProgID(u"test.thing.1", &clsid), S_OK);
    {
        // The inner scope ends both pointers before g_live is read again below.
        CComPtr<ITestThing> thing;
        ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_ITestThing, reinterpret_cast<void**>(&thing)),
                  S_OK);
        EXPECT_EQ(thing->Value(), 42);
        EXPECT_EQ(OleRun(thing), S_OK);
        // Copying the pointer adds a reference, not an object, so g_live stays at 1.
        CComPtr<ITestThing> copy = thing;
        EXPECT_EQ(g_live.load(), 1);
    }
    EXPECT_EQ(g_live.load(), 0);
}

TEST_F(ComTable, UnknownClassesFailWithTheirCodes)
{
    // Starts as a valid identifier, so that GUID_NULL afterwards proves the failed lookup
    // overwrote it; object below starts non-null for the same reason.
    CLSID clsid = CLSID_TestThing;
    EXPECT_EQ(CLSIDFromProgID("No.Such.Class", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(GUID{1, 2, 3, {4}}, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IMalloc, &object), E_NOINTERFACE);
    EXPECT_EQ(g_live.load(), 0);
}

TEST(ComGuid, TextRoundTripsAndRefusesMalformedTexts)
{
    GUID guid{0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}};
    EXPECT_EQ(GuidToString(guid), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
    GUID back;
    ASSERT_TRUE(GuidFromString("{00112233-4455-6677-8899-aabbccddeeff}", &back));
    EXPECT_EQ(back, guid);
    // In order: nothing at all, no braces, one digit short, a letter that is not hexadecimal, and
    // an underscore in place of a hyphen.
    for (const char* bad : {"", "00112233-4455-6677-8899-AABBCCDDEEFF", "{00112233-4455-6677-8899-AABBCCDDEEF}",
                            "{0011223G-4455-6677-8899-AABBCCDDEEFF}", "{00112233_4455-6677-8899-AABBCCDDEEFF}"})
        EXPECT_FALSE(GuidFromString(bad, &back)) << bad;
    // The text has 38 characters and the returned count includes the terminating null, so 39 fits
    // exactly and 38 is refused with 0. The buffer is read again below, so the refused call must
    // leave the earlier text in it.
    char16_t wide[39];
    EXPECT_EQ(StringFromGUID2(guid, wide, 39), 39);
    EXPECT_EQ(StringFromGUID2(guid, wide, 38), 0);
    CLSID fromWide;
    EXPECT_EQ(CLSIDFromString(wide, &fromWide), S_OK);
    EXPECT_EQ(fromWide, guid);
    EXPECT_EQ(CLSIDFromString(u"{bad}", &fromWide), CO_E_CLASSSTRING);
}

TEST(ComGuid, StringFromClsidGivesTheTextInTaskMemory)
{
    char16_t* text = nullptr;
    ASSERT_EQ(StringFromCLSID(IID_IErrorInfo, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"{1CF2B120-547D-101B-8E65-08002B2BD119}");
    CoTaskMemFree(text);
    EXPECT_EQ(StringFromCLSID(GUID_NULL, nullptr), E_INVALIDARG);
}

TEST(ComGuid, MalformedTextLeavesTheNullIdentifier)
{
    CLSID clsid = IID_IErrorInfo;
    // The blank after the closing brace is enough to refuse an otherwise valid text.
    EXPECT_EQ(CLSIDFromString(u"{1CF2B120-547D-101B-8E65-08002B2BD119} ", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(clsid, GUID_NULL);
}

TEST(ComGuid, NewIdentifiersAreVersion4AndDistinct)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i) {
        GUID g;
        ASSERT_EQ(CoCreateGuid(&g), S_OK);
        // The top four bits of Data3 hold the version, and the top two bits of Data4[0] hold the
        // variant, binary 10.
        EXPECT_EQ(g.Data3 >> 12, 4);
        EXPECT_EQ(g.Data4[0] & 0xC0, 0x80);
        EXPECT_TRUE(seen.insert(GuidToString(g)).second);
    }
    EXPECT_EQ(CoCreateGuid(nullptr), E_INVALIDARG);
}

TEST(ComMalloc, TaskAllocatorAllocatesAndFrees)
{
    IMalloc* allocator = nullptr;
    ASSERT_EQ(CoGetMalloc(1, &allocator), S_OK);
    void* block = allocator->Alloc(100);
    ASSERT_NE(block, nullptr);
    EXPECT_GE(allocator->GetSize(block), 100u);
    block = allocator->Realloc(block, 200);
    allocator->Free(block);
    CoTaskMemFree(CoTaskMemAlloc(10));
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    // A repeated call on the thread answers S_FALSE but still counts, so two CoUninitialize calls
    // follow.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    CoUninitialize();
}

}  // namespace
