// The archive's forms: numbers, strings and counts at their length
// boundaries, object and class tags, schemas, and the refusals of damaged
// tags.
#include "platform/mfcfile/afxarchive.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A base known by name whose objects cannot be made (outside the unnamed
// namespace: its unused creation function would warn there).
class CArchiveTestBase : public CObject {
    QBX_DECLARE_SERIAL(CArchiveTestBase)
};
QBX_IMPLEMENT_SERIAL_NOCREATE(CArchiveTestBase, CObject, 0)

namespace {

// A record of one number and optionally a nested object.
class CArchiveTestItem : public CObject {
    QBX_DECLARE_SERIAL(CArchiveTestItem)
public:
    ~CArchiveTestItem() override = default;
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring()) {
            ar << m_nValue;
            ar.WriteObject(m_pChild.get());
        } else {
            ar >> m_nValue;
            m_pChild.reset(static_cast<CArchiveTestItem*>(
                ar.ReadOwnedObject(RUNTIME_CLASS(CArchiveTestItem)).release()));
        }
    }
    DWORD m_nValue = 0;
    std::unique_ptr<CArchiveTestItem> m_pChild;
};
QBX_IMPLEMENT_SERIAL(CArchiveTestItem, CObject, 0)

// A record that tells which schema it was read with.
class CArchiveVersioned : public CObject {
    QBX_DECLARE_SERIAL(CArchiveVersioned)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsLoading())
            m_nSchemaRead = ar.GetObjectSchema();
    }
    UINT m_nSchemaRead = 0;
};
QBX_IMPLEMENT_SERIAL(CArchiveVersioned, CObject, VERSIONABLE_SCHEMA | 7)

// A class of another line, for the class checks.
class CArchiveOther : public CObject {
    QBX_DECLARE_SERIAL(CArchiveOther)
};
QBX_IMPLEMENT_SERIAL(CArchiveOther, CObject, 0)

std::vector<BYTE> Bytes(CMemFile& file)
{
    std::vector<BYTE> out(static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

template <class Body>
std::vector<BYTE> Store(Body body)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        body(ar);
        ar.Close();
    }
    return Bytes(file);
}

// A loading archive over the bytes; the file lives as long as the archive.
struct Loader {
    explicit Loader(const std::vector<BYTE>& bytes) : data(bytes), file(data.data(), static_cast<UINT>(data.size()))
    {
    }
    std::vector<BYTE> data;
    CMemFile file;
    CArchive ar{&file, CArchive::load};
};

std::vector<BYTE> Concat(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

std::vector<BYTE> NewClass(const std::string& name, WORD schema)
{
    std::vector<BYTE> out{0xFF, 0xFF, static_cast<BYTE>(schema), static_cast<BYTE>(schema >> 8),
                          static_cast<BYTE>(name.size()), 0};
    for (char c : name)
        out.push_back(static_cast<BYTE>(c));
    return out;
}

int CauseOf(const std::vector<BYTE>& bytes, const CRuntimeClass* requested = nullptr)
{
    Loader in(bytes);
    try {
        std::unique_ptr<CObject> first(in.ar.ReadObject(requested));
        std::unique_ptr<CObject> second(in.ar.ReadObject(requested));
        (void)second.release();   // a back-reference is the first one again
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return CArchiveException::none;
}

struct StringRow {
    const char* name;
    std::size_t length;
    std::vector<BYTE> prefix;
};

class ArchiveStrings : public ::testing::TestWithParam<StringRow> {};

TEST_P(ArchiveStrings, LengthFormAtEachBoundaryAndBack)
{
    const StringRow& row = GetParam();
    std::string text(row.length, 'x');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    std::vector<BYTE> bytes = Store([&](CArchive& ar) { ar << text; });
    ASSERT_EQ(bytes.size(), row.prefix.size() + row.length);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(row.prefix.size())), row.prefix);
    Loader in(bytes);
    std::string back;
    in.ar >> back;
    EXPECT_EQ(back, text);
}

INSTANTIATE_TEST_SUITE_P(Rows, ArchiveStrings,
                         ::testing::Values(StringRow{"Empty", 0, {0x00}},
                                           StringRow{"Longest254OneByte", 254, {0xFE}},
                                           StringRow{"Exactly255", 255, {0xFF, 0xFF, 0x00}},
                                           StringRow{"Longest65533SixteenBits", 65533, {0xFF, 0xFD, 0xFF}},
                                           StringRow{"From65534ThirtyTwoBits", 65534,
                                                     {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                                           StringRow{"Long70000", 70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}),
                         RowName<StringRow>);

TEST(Archive, SixteenBitStringsBecomeUtf8)
{
    // 0xFF 0xFFFE, then the length of three characters: "Aé€".
    Loader in({0xFF, 0xFE, 0xFF, 0x03, 0x41, 0x00, 0xE9, 0x00, 0xAC, 0x20});
    std::string text;
    in.ar >> text;
    EXPECT_EQ(text, "A\xC3\xA9\xE2\x82\xAC");
}

TEST(Archive, AStringLongerThanItsDataEndsInEndOfFile)
{
    // A length of 0x7FFFFFF0 over four bytes of data.
    Loader in({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0x7F, 'a', 'b', 'c', 'd'});
    std::string text;
    try {
        in.ar >> text;
        FAIL() << "read a string the data does not hold";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::endOfFile);
    }
}

TEST(Archive, CountsAndNumbersAreLittleEndian)
{
    std::vector<BYTE> bytes = Store([](CArchive& ar) {
        ar.WriteCount(0xFFFE);
        ar.WriteCount(0xFFFF);
        ar << static_cast<LONG>(-2) << 1.5 << true;
    });
    EXPECT_EQ(bytes, (std::vector<BYTE>{0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF,
                                        0, 0, 0, 0, 0, 0, 0xF8, 0x3F, 0x01}));
    Loader in(bytes);
    EXPECT_EQ(in.ar.ReadCount(), 0xFFFEu);
    EXPECT_EQ(in.ar.ReadCount(), 0xFFFFu);
    LONG l = 0;
    double d = 0;
    bool b = false;
    in.ar >> l >> d >> b;
    EXPECT_EQ(l, -2);
    EXPECT_EQ(d, 1.5);
    EXPECT_TRUE(b);
}

TEST(Archive, WiderNumbersAreLittleEndianAndTheRestIsCountedThroughTheBuffer)
{
    std::vector<BYTE> bytes = Store([](CArchive& ar) {
        ar << 'x' << static_cast<LONGLONG>(-2) << static_cast<ULONGLONG>(0x0102030405060708ull) << 0.25f;
    });
    EXPECT_EQ(bytes, (std::vector<BYTE>{'x', 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x08, 0x07, 0x06,
                                        0x05, 0x04, 0x03, 0x02, 0x01, 0x00, 0x00, 0x80, 0x3E}));
    Loader in(bytes);
    EXPECT_EQ(in.ar.GetRemaining(), bytes.size());
    char c = 0;
    LONGLONG ll = 0;
    ULONGLONG ull = 0;
    float f = 0;
    in.ar >> c;
    // The buffer has read the whole file ahead; what is left is counted from
    // the archive's place, not the file's.
    EXPECT_EQ(in.ar.GetRemaining(), bytes.size() - 1);
    in.ar >> ll >> ull >> f;
    EXPECT_EQ(c, 'x');
    EXPECT_EQ(ll, -2);
    EXPECT_EQ(ull, 0x0102030405060708ull);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(in.ar.GetRemaining(), 0u);
}

struct DamagedStringRow {
    const char* name;
    std::vector<BYTE> bytes;
    int cause;
};

class ArchiveDamagedStrings : public ::testing::TestWithParam<DamagedStringRow> {};

TEST_P(ArchiveDamagedStrings, AreRefusedWithTheirCause)
{
    Loader in(GetParam().bytes);
    std::string text;
    try {
        in.ar >> text;
        FAIL() << "read a damaged string";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, GetParam().cause);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ArchiveDamagedStrings,
    ::testing::Values(
        DamagedStringRow{"OneByteLengthCutShort", {0x05, 'a', 'b', 'c'}, CArchiveException::endOfFile},
        DamagedStringRow{"SixteenBitLengthItselfCutShort", {0xFF, 0x01}, CArchiveException::endOfFile},
        DamagedStringRow{"LargestThirtyTwoBitLengthOverTwoBytes",
                         {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 'a', 'b'}, CArchiveException::endOfFile},
        DamagedStringRow{"SixtyFourBitLength",
                         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F},
                         CArchiveException::genericException},
        DamagedStringRow{"SixtyFourBitLengthOfSixteenBitCharacters",
                         {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                          0xFF, 0xFF, 0xFF, 0x7F},
                         CArchiveException::genericException},
        // After the marker 0xFFFE is a length again: 65534 characters here.
        DamagedStringRow{"MarkerTwiceIsALengthTheDataDoesNotHold", {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0x00},
                         CArchiveException::endOfFile}),
    RowName<DamagedStringRow>);

TEST(Archive, ObjectsWriteNewClassClassReferenceNullAndBackReference)
{
    CArchiveTestItem first, second;
    first.m_nValue = 0x11;
    second.m_nValue = 0x22;
    std::vector<BYTE> bytes = Store([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(&second);
        ar.WriteObject(nullptr);
        ar.WriteObject(&first);
    });
    // The class is index 1, the first object 2, the second 3.
    EXPECT_EQ(bytes, Concat({NewClass("CArchiveTestItem", 0),
                             {0x11, 0, 0, 0, 0x00, 0x00},
                             {0x01, 0x80, 0x22, 0, 0, 0, 0x00, 0x00},
                             {0x00, 0x00},
                             {0x02, 0x00}}));
    Loader in(bytes);
    std::unique_ptr<CObject> a(in.ar.ReadObject(nullptr));
    std::unique_ptr<CObject> b(in.ar.ReadObject(nullptr));
    EXPECT_EQ(in.ar.ReadObject(nullptr), nullptr);
    EXPECT_EQ(in.ar.ReadObject(nullptr), a.get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(static_cast<CArchiveTestItem*>(a.get())->m_nValue, 0x11u);
    EXPECT_EQ(static_cast<CArchiveTestItem*>(b.get())->m_nValue, 0x22u);
}

TEST(Archive, BigTagsCarryThirtyTwoBitIndexes)
{
    // 0x7FFF with a class reference to index 1, then 0x7FFF with an object
    // reference to index 2.
    Loader in(Concat({NewClass("CArchiveOther", 0), {0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80},
                      {0xFF, 0x7F, 0x02, 0x00, 0x00, 0x00}}));
    std::unique_ptr<CObject> first(in.ar.ReadObject(nullptr));
    std::unique_ptr<CObject> second(in.ar.ReadObject(nullptr));
    EXPECT_EQ(in.ar.ReadObject(nullptr), first.get());
    EXPECT_TRUE(second && second->IsKindOf(RUNTIME_CLASS(CArchiveOther)));
}

TEST(Archive, AVersionableClassTakesAnotherSchemaAndTellsItsReader)
{
    Loader in(Concat({NewClass("CArchiveVersioned", 5), {0x01, 0x80}}));
    std::unique_ptr<CObject> first(in.ar.ReadObject(nullptr));
    std::unique_ptr<CObject> second(in.ar.ReadObject(nullptr));
    EXPECT_EQ(static_cast<CArchiveVersioned*>(first.get())->m_nSchemaRead, 5u);
    EXPECT_EQ(static_cast<CArchiveVersioned*>(second.get())->m_nSchemaRead, 5u);
    EXPECT_EQ(in.ar.GetObjectSchema(), static_cast<UINT>(-1));
}

struct TagRow {
    const char* name;
    std::vector<BYTE> bytes;
    int cause;
};

class ArchiveDamagedTags : public ::testing::TestWithParam<TagRow> {};

TEST_P(ArchiveDamagedTags, AreRefusedWithTheirCause)
{
    EXPECT_EQ(CauseOf(GetParam().bytes, RUNTIME_CLASS(CArchiveTestItem)), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ArchiveDamagedTags,
    ::testing::Values(
        TagRow{"UnknownClassName", NewClass("CNoSuchClass", 0), CArchiveException::badClass},
        TagRow{"ClassNameOf64Characters", NewClass(std::string(64, 'C'), 0), CArchiveException::badClass},
        TagRow{"OtherSchemaOfAPlainClass", Concat({NewClass("CArchiveTestItem", 1), {0, 0, 0, 0, 0, 0}}),
               CArchiveException::badSchema},
        TagRow{"ClassReferenceBeyondWhatWasRead", {0x05, 0x80}, CArchiveException::badIndex},
        TagRow{"ClassReferenceToIndexZero", {0x00, 0x80}, CArchiveException::badIndex},
        TagRow{"ObjectReferenceBeyondWhatWasRead", {0x07, 0x00}, CArchiveException::badIndex},
        TagRow{"ClassReferenceNamingAnObject",
               Concat({NewClass("CArchiveTestItem", 0), {1, 0, 0, 0, 0, 0}, {0x02, 0x80}}),
               CArchiveException::badIndex},
        TagRow{"ObjectReferenceNamingAClass",
               Concat({NewClass("CArchiveTestItem", 0), {1, 0, 0, 0, 0, 0}, {0x01, 0x00}}),
               CArchiveException::badIndex},
        TagRow{"NewObjectOfAnotherClass", NewClass("CArchiveOther", 0), CArchiveException::badClass},
        TagRow{"ARecordCutShort", Concat({NewClass("CArchiveTestItem", 0), {1, 0}}), CArchiveException::endOfFile},
        TagRow{"ANestedObjectReferringToItsOwner",
               Concat({NewClass("CArchiveTestItem", 0), {1, 0, 0, 0, 0x02, 0x00}}), CArchiveException::badIndex}),
    RowName<TagRow>);

TEST(Archive, ANewObjectOfAClassThatCannotBeMadeIsRefused)
{
    EXPECT_EQ(CauseOf(Concat({NewClass("CArchiveTestBase", 0), {0x00, 0x00}})), CArchiveException::badClass);
}

TEST(Archive, ABackReferenceOfAnotherClassIsRefused)
{
    Loader in(Concat({NewClass("CArchiveOther", 0), {0x02, 0x00}}));
    std::unique_ptr<CObject> first(in.ar.ReadObject(nullptr));
    try {
        in.ar.ReadObject(RUNTIME_CLASS(CArchiveTestItem));
        FAIL() << "took an object of another class";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
}

TEST(Archive, AnOwnerIsRefusedABackReference)
{
    Loader in(Concat({NewClass("CArchiveOther", 0), {0x02, 0x00}}));
    std::unique_ptr<CObject> first(in.ar.ReadOwnedObject(nullptr));
    try {
        in.ar.ReadOwnedObject(nullptr);
        FAIL() << "an object got two owners";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badIndex);
    }
}

TEST(Archive, ObjectsNestOnlySoDeep)
{
    // Every record holds a new object of the same class inside it.
    std::vector<BYTE> bytes = NewClass("CArchiveTestItem", 0);
    bytes.insert(bytes.end(), {0, 0, 0, 0});
    for (int i = 0; i < CArchive::kMaxDepth + 5; ++i)
        bytes.insert(bytes.end(), {0x01, 0x80, 0, 0, 0, 0});
    bytes.insert(bytes.end(), {0x00, 0x00});
    EXPECT_EQ(CauseOf(bytes), CArchiveException::genericException);
}

TEST(Archive, ClosingALoadingArchiveLeavesTheFileAfterItsLastByte)
{
    std::vector<BYTE> data(10000);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<BYTE>(i);
    CMemFile file(data.data(), static_cast<UINT>(data.size()));
    {
        CArchive ar(&file, CArchive::load);
        WORD w = 0;
        ar >> w;
        BYTE b = 0;
        ar >> b;
        ar.Close();
    }
    EXPECT_EQ(file.GetPosition(), 3u);
    BYTE next = 0;
    file.Read(&next, 1);
    EXPECT_EQ(next, 3);
}

TEST(Archive, WritingToALoadingArchiveAndTheReverseAreRefused)
{
    CMemFile file;
    CArchive store(&file, CArchive::store);
    BYTE b = 0;
    EXPECT_THROW(store >> b, CArchiveException);
    EXPECT_THROW(store.ReadObject(nullptr), CArchiveException);
    Loader in({0x01});
    EXPECT_THROW(in.ar << b, CArchiveException);
    EXPECT_THROW(in.ar.WriteObject(nullptr), CArchiveException);
}

}  // namespace
