/*
 * Tests CRefCounted with two kinds of object: a heap object behind two interfaces, and a part that
 * lives inside its owner. A new object starts with one reference, AddRef and successful queries
 * add one, and the Release that reaches zero destroys the object or calls LastReleased. The
 * destructors set a flag owned by the test, so deletion can be checked after the object is gone.
 */
#include "platform/wintypes/refcounted.h"

#include <gtest/gtest.h>

namespace {

const IID IID_IFirst = {0x5A3C0001, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};
const IID IID_ISecond = {0x5A3C0002, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};
const IID IID_IOther = {0x5A3C0003, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03}};

struct IFirst : IUnknown {
    virtual int First() = 0;
};
struct ISecond : IUnknown {
    virtual int Second() = 0;
};

// Two interfaces behind one count; sets the flag when it is deleted.
class CBoth final : public CRefCounted<IFirst, ISecond> {
public:
    explicit CBoth(bool& deleted) : m_bDeleted(deleted) {}
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        // Answer gives out the first interface, so ISecond needs its own cast, which moves the
        // pointer to the second base. A null object skips this branch and gets its E_POINTER from
        // Answer.
        if (object && riid == IID_ISecond) {
            *object = static_cast<ISecond*>(this);
            AddRef();
            return S_OK;
        }
        return Answer(riid, object, {&IID_IFirst});
    }
    int First() override { return 1; }
    int Second() override { return 2; }

private:
    // Private, so outside code can't delete the object directly and has to go through Release.
    ~CBoth() override { m_bDeleted = true; }
    bool& m_bDeleted;
};

TEST(RefCounted, InterfacesShareOneCountAndTheLastReleaseDeletes)
{
    bool deleted = false;
    auto* object = new CBoth(deleted);
    IFirst* first = object;
    ISecond* second = nullptr;
    // The count is 1 from new and 2 after this query; AddRef makes it 3 before the releases bring
    // it down to 0.
    ASSERT_EQ(first->QueryInterface(IID_ISecond, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(second->Second(), 2);
    EXPECT_EQ(second->AddRef(), 3u);
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_TRUE(deleted);
}

TEST(RefCounted, AnswerGivesTheFirstInterfaceForTheListedOnesOnly)
{
    bool deleted = false;
    auto* object = new CBoth(deleted);
    IFirst* first = object;
    void* got = nullptr;
    ASSERT_EQ(first->QueryInterface(IID_IUnknown, &got), S_OK);
    EXPECT_EQ(got, static_cast<void*>(first));
    ASSERT_EQ(first->QueryInterface(IID_IFirst, &got), S_OK);
    EXPECT_EQ(got, static_cast<void*>(first));
    // Not null beforehand, so the check below proves that a failed query clears the pointer.
    got = first;
    EXPECT_EQ(first->QueryInterface(IID_IOther, &got), E_NOINTERFACE);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(first->QueryInterface(IID_IFirst, nullptr), E_POINTER);
    EXPECT_EQ(first->Release(), 2u) << "two answers, two references";
    first->Release();
    first->Release();
    EXPECT_TRUE(deleted);
}

// A part inside its owner, counting for it.
struct COwner {
    struct CPart : CRefCounted<IFirst> {
        COwner* m_pOwner = nullptr;
        HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_IFirst}); }
        int First() override { return 3; }
        // The part is a member, not an allocation of its own, so the whole owner is deleted and
        // the part dies with it.
        void LastReleased() override { delete m_pOwner; }
    };
    explicit COwner(bool& deleted) : m_bDeleted(deleted) { m_part.m_pOwner = this; }
    ~COwner() { m_bDeleted = true; }
    CPart m_part;
    bool& m_bDeleted;
};

TEST(RefCounted, APartsLastReleaseDeletesItsOwner)
{
    bool deleted = false;
    IFirst* part = &(new COwner(deleted))->m_part;
    part->AddRef();
    EXPECT_EQ(part->Release(), 1u);
    EXPECT_FALSE(deleted);
    EXPECT_EQ(part->Release(), 0u);
    EXPECT_TRUE(deleted);
}

}  // namespace
