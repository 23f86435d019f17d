// Fields: the value type each kind gives its values, the values of new
// records, kind changes, the combo list replaced under the values, the
// texts the dBASE export measures, and the field's records in node streams
// at the versions that put the values in different places.
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::BytesOf;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

namespace {

// Gives the field its kind before it has records, so the values that AdjustSize adds later start
// in that kind's type. Tests of kind changes call SetNodeType again on a field that is already
// filled.
std::unique_ptr<CDBField> MakeField(int kind)
{
    auto pField = std::make_unique<CDBField>();
    pField->SetNodeType(static_cast<NODETYPE>(kind));
    return pField;
}

// The size comes first because the values are reached by index. Each text then goes through the
// value's own parsing, so "1.5" put in a number field becomes a number. Calling it again with more
// texts grows the same field and overwrites the old values.
void SetTexts(CDBField& field, const std::vector<std::string>& texts)
{
    field.AdjustSize(static_cast<int>(texts.size()));
    for (std::size_t i = 0; i < texts.size(); ++i)
        field.GetaDBValue()[i].SetCommonValue(texts[i]);
}

// The kind is a plain number and is cast to NODETYPE where it is used. The number type matters for
// telling 16 from 17: both give numeric values, and just the currency part differs.
struct KindRow {
    const char* name;
    int kind;
    EValueType type;
    ENumberType numberType;
};

class FieldKinds : public ::testing::TestWithParam<KindRow> {};

TEST_P(FieldKinds, GiveTheirValuesTheirType)
{
    const KindRow& r = GetParam();
    const CValueType t = CDBField::NodeType2DBValueType(static_cast<NODETYPE>(r.kind));
    EXPECT_EQ(t.GetValueType(), r.type);
    EXPECT_EQ(t.GetNumberType(), r.numberType);
    // The way back is not one to one. Kinds 22 and 24 both give the common value type, and the
    // common type leads back to 24, so the row for 22 expects 24 while the others expect their own
    // number.
    EXPECT_EQ(CDBField::DBValueType2NodeType(t), r.kind == 22 ? 24 : r.kind);
    auto pField = MakeField(r.kind);
    pField->AdjustSize(2);
    // Checks a value that AdjustSize really added, not just the static mapping tested above.
    EXPECT_EQ(pField->GetaDBValue()[1].GetValueType(), r.type);
}

INSTANTIATE_TEST_SUITE_P(Rows, FieldKinds,
                         ::testing::Values(KindRow {"Text", 15, cpvtText, cpntGeneral},
                                           KindRow {"Number", 16, cpvtNumeric, cpntGeneral},
                                           KindRow {"Currency", 17, cpvtNumeric, cpntCurrency},
                                           KindRow {"Image", 18, cpvtImage, cpntGeneral},
                                           KindRow {"Combo", 19, cpvtCombo, cpntGeneral},
                                           KindRow {"Check", 20, cpvtCheck, cpntGeneral},
                                           KindRow {"Date", 21, cpvtDate, cpntGeneral},
                                           KindRow {"NoFieldKind", 22, cpvtCommon, cpntGeneral},
                                           KindRow {"Any", 24, cpvtCommon, cpntGeneral}),
                         RowName<KindRow>);

TEST(FieldNewRecords, DateFieldTakesTodayOnlyWithItsFlag)
{
    auto pField = MakeField(21);
    pField->AdjustSize(1);
    EXPECT_FALSE(pField->GetDBValue(0).GetIncludeValue());
    // The flag acts on records added after it is set. AdjustSize(2) adds record 1 alone, so that
    // is the one that must hold today's date, while record 0 was made without a value.
    pField->SetIncludeCurrentDateForNewRecord(true);
    pField->AdjustSize(2);
    CDate d;
    ASSERT_TRUE(pField->GetDBValue(1).GetDateValue(d));
    EXPECT_EQ(d, Today());
}

// The default text "99" is set as well, to show that counting wins over it. Records 0, 1 and 2 get
// -1, 0 and 1, and the field's counter then stands at 2, one past the last number given.
TEST(FieldNewRecords, IncrementsFromMinusOne)
{
    auto pField = MakeField(16);
    pField->SetIncludeIncrementalValue(true);
    pField->SetDefaultValue("99");
    pField->AdjustSize(3);
    for (int i = 0; i < 3; ++i) {
        // Starts at 7, which no record may hold, so a getter that reports success without writing
        // n would fail the comparison.
        int n = 7;
        ASSERT_TRUE(pField->GetDBValue(i).GetIntValue(n));
        EXPECT_EQ(n, i - 1);
    }
    EXPECT_EQ(pField->GetIncrementalValue(), 2);
}

TEST(FieldNewRecords, DefaultTextUnlessUniqueKey)
{
    auto pField = MakeField(16);
    pField->SetDefaultValue("12.5");
    pField->AdjustSize(1);
    double d = 0;
    ASSERT_TRUE(pField->GetDBValue(0).GetFloatValue(d));
    EXPECT_EQ(d, 12.5);
    // A default would repeat the same key in each new record, so with the unique key set the added
    // record stays without a value although the default text is still "12.5".
    pField->SetUniqueKey(true);
    pField->AdjustSize(2);
    EXPECT_FALSE(pField->GetDBValue(1).GetIncludeValue());
    // An index past the end or below zero gives the default value instead of failing. Comparing
    // addresses shows that it is the field's own object and not a copy, so a caller holds a
    // reference into the field.
    EXPECT_EQ(&pField->GetDBValue(5), &pField->GetDefaultDBValue());
    EXPECT_EQ(&pField->GetDBValue(-1), &pField->GetDefaultDBValue());
}

TEST(FieldNewRecords, ComboSelectsItsDefault)
{
    auto pField = MakeField(19);
    // The second list names, for each new choice, its index in the former list, with -1 for a
    // choice that had none. The 1 after it is the default choice, so a new record selects "high".
    pField->ChangeAllComboValue({"low", "high"}, {-1, -1}, 1, false);
    pField->AdjustSize(1);
    EXPECT_EQ(pField->GetDBValue(0).GetCommonValue(false), "high");
}

TEST(FieldNewRecords, InsertedAndRemovedInTheMiddle)
{
    auto pField = MakeField(15);
    SetTexts(*pField, {"a", "b", "c"});
    // Adds one empty record at index 1, so "b" moves from 1 to 2.
    pField->InsertValue(1, 1);
    ASSERT_EQ(pField->GetCountRecord(), 4);
    EXPECT_EQ(pField->GetDBValue(2).GetCommonValue(false), "b");
    EXPECT_FALSE(pField->GetDBValue(1).GetIncludeValue());
    // Takes out the empty record and "b", leaving "a" and "c". The -1 in the later call removes
    // everything from record 0 on.
    pField->RemoveValue(1, 2);
    ASSERT_EQ(pField->GetCountRecord(), 2);
    EXPECT_EQ(pField->GetDBValue(1).GetCommonValue(false), "c");
    pField->RemoveValue(0, -1);
    EXPECT_EQ(pField->GetCountRecord(), 0);
}

TEST(FieldKindChanges, TextToCheck)
{
    auto pField = MakeField(15);
    SetTexts(*pField, {"0", "yes", ""});
    // Marks the third record as having no value. A change to the check kind does not keep that
    // state: the record comes out present and unchecked. Of the other two, "0" gives unchecked and
    // "yes" gives checked.
    pField->GetaDBValue()[2].SetIncludeValue(false);
    pField->SetNodeType(static_cast<NODETYPE>(20));
    const auto& v = pField->GetaDBValue();
    for (const CDBValue& value : v)
        EXPECT_EQ(value.GetValueType(), cpvtCheck);
    EXPECT_FALSE(v[0].GetCheckValue());
    EXPECT_TRUE(v[1].GetCheckValue());
    EXPECT_TRUE(v[2].GetIncludeValue());
    EXPECT_FALSE(v[2].GetCheckValue());
}

// Kind 24 takes values of differing types, so existing records keep theirs: the 4 stays numeric
// and just the default becomes common. Code that walks such a field must ask each value for its
// type.
TEST(FieldKindChanges, AnyKindConvertsOnlyTheDefault)
{
    auto pField = MakeField(16);
    SetTexts(*pField, {"4"});
    pField->SetNodeType(NT_DBFIELD_24);
    EXPECT_EQ(pField->GetDefaultDBValue().GetValueType(), cpvtCommon);
    EXPECT_EQ(pField->GetDBValue(0).GetValueType(), cpvtNumeric);
}

// Copy keeps the target's kind and brings the source's records into it. "12" is parsed to 12,
// while "x" is no number, so its record stays in the count but has no value.
TEST(FieldKindChanges, CopyIntoAnotherKindConverts)
{
    auto pSource = MakeField(15);
    SetTexts(*pSource, {"12", "x"});
    auto pTarget = MakeField(16);
    pTarget->Copy(*pSource);
    EXPECT_EQ(pTarget->GetNodeType(), 16);
    ASSERT_EQ(pTarget->GetCountRecord(), 2);
    double d = 0;
    EXPECT_TRUE(pTarget->GetDBValue(0).GetFloatValue(d));
    EXPECT_EQ(d, 12);
    EXPECT_FALSE(pTarget->GetDBValue(1).GetIncludeValue());
}

TEST(FieldCombos, ChangeAllComboValue)
{
    auto pField = MakeField(19);
    // All three choices are new, hence the three -1, and the following -1 means that no choice is
    // the default. Records added next therefore start without a selection the test would have to
    // undo.
    pField->ChangeAllComboValue({"red", "green", "blue"}, {-1, -1, -1}, -1, false);
    pField->AdjustSize(3);
    auto& v = pField->GetaDBValue();
    v[0].SetComboValue(0, false);   // red
    v[1].SetComboValue(2, false);   // blue
    // A value whose list differs keeps its text where the new list has it.
    v[2].SetComboList(std::vector<std::string> {"green", "other"}, false);
    v[2].SetComboValue(0, false);
    // Drop red, keep blue and green in a new order, add violet.
    pField->ChangeAllComboValue({"blue", "green", "violet"}, {2, 1, -1}, -1, true);
    // Record 0 held old index 0, and none of {2, 1, -1} names 0, so its choice is gone and the
    // value with it.
    EXPECT_FALSE(v[0].GetIncludeValue());
    EXPECT_EQ(v[1].GetCommonValue(false), "blue");
    // Record 1 held old index 2. Entry 0 of the new index list names 2, so the selection moves
    // from 2 to 0 and the text stays "blue".
    EXPECT_EQ(v[1].GetComboValue(), 0);
    // This record's index 0 meant "green" in its own list. Mapping it by index would have dropped
    // it like red, so it has to be matched by text.
    EXPECT_EQ(v[2].GetCommonValue(false), "green");
    EXPECT_TRUE(v[2].GetSortComboList());
    // The default value carries the list too. If it were left behind, records made later would
    // offer the former choices.
    EXPECT_EQ(pField->GetDefaultDBValue().GetComboListSize(), 3);
}

TEST(FieldTexts, LongestTextAndLineBreaks)
{
    auto pField = MakeField(15);
    // A field without records answers 1, not 0. The later result of 2 for "ab\r\n" shows that the
    // closing line break is not counted.
    EXPECT_EQ(pField->GetMaxTextLength(), 1);
    SetTexts(*pField, {"ab\r\n", "x"});
    EXPECT_EQ(pField->GetMaxTextLength(), 2);
    // The carriage return is not the last character.
    EXPECT_EQ(pField->ContainsCRLF(), 0);
    SetTexts(*pField, {"abc\n", "no", "a\nb"});
    EXPECT_EQ(pField->ContainsCRLF(), 2);
    auto pNumber = MakeField(16);
    SetTexts(*pNumber, {"1234.5", "2"});
    // The two results come from different records: the length 6 from "1234.5", point included, and
    // the precision 4 from the value "2", whose own precision is raised here. The maxima are thus
    // taken separately.
    pNumber->GetaDBValue()[1].SetNumberPrecision(4);
    int nLength = 0, nPrecision = 0;
    pNumber->GetMaxFieldLengthAndPrecision(nLength, nPrecision);
    EXPECT_EQ(nLength, 6);
    EXPECT_EQ(nPrecision, 4);
}

// --- Streams ---------------------------------------------------------------------------------

struct StreamRow {
    const char* name;
    int version;
    bool inContent;   // the content holds the values block
    bool inExtra;     // the common data hold it
};

class FieldStreams : public ::testing::TestWithParam<StreamRow> {};

// Content and common data go to separate streams, so the test can see which of them holds the
// values. At 1101 it is the common data, at 1104 the content, and at 1102 both.
TEST_P(FieldStreams, ValuesComeBackFromWhereTheVersionPutsThem)
{
    const StreamRow& r = GetParam();
    auto pField = MakeField(16);
    pField->SetSizeInGrid(120);
    pField->SetLabelPos(flpTop);
    pField->SetIncludeIncrementalValue(true);
    pField->SetDefaultValue("5");
    // With the incremental flag set, sizing first gives the new records counted numbers; the texts
    // then replace them, so the saved values are 1.5, -2 and 1000.
    SetTexts(*pField, {"1.5", "-2", "1000"});

    CComPtr<IStream> pContent = NewMemoryStream();
    CQBXStreamHelper content(nullptr, pContent);
    content.SetStreamVersion(r.version);
    pField->SaveContent(content);
    CComPtr<IStream> pExtra = NewMemoryStream();
    CQBXStreamHelper extra(nullptr, pExtra);
    extra.SetStreamVersion(r.version);
    pField->SaveCommonExtraData(extra);
    EXPECT_EQ(BytesOf(pExtra).empty(), !r.inExtra);

    CDBField back;
    CQBXStreamHelper extraIn(nullptr, MemoryStreamOf(BytesOf(pExtra)));
    extraIn.SetStreamVersion(r.version);
    // The common data are loaded before the content and bring the kind with them. At 1104 they are
    // empty, so the kind is set by hand before LoadContent reads the values.
    if (r.inExtra)
        back.LoadCommonExtraData(extraIn);
    else
        back.SetNodeType(static_cast<NODETYPE>(16));
    const std::vector<BYTE> contentBytes = BytesOf(pContent);
    CQBXStreamHelper contentIn(nullptr, MemoryStreamOf(contentBytes));
    contentIn.SetStreamVersion(r.version);
    back.LoadContent(contentIn);
    EXPECT_EQ(contentIn.GetRemaining(), 0u);
    // Content without the values block is at most five bytes long, so a greater size shows that
    // the block was written.
    EXPECT_EQ(contentBytes.size() > 5, r.inContent);

    EXPECT_EQ(back.GetNodeType(), 16);
    EXPECT_EQ(back.GetSizeInGrid(), 120);
    EXPECT_EQ(back.GetLabelPos(), flpTop);
    EXPECT_EQ(back.GetDefaultValue(), "5");
    // The incremental flag travels with the common data alone. At 1104 it comes back false
    // although the saved field had it set, while the default text, grid size and label position
    // return at each version tested.
    EXPECT_EQ(back.GetIncludeIncrementalValue(), r.inExtra);
    // At 1102 the values are read twice, once from each stream. The count must still be 3, so the
    // second reading has to replace the first and not add to it.
    ASSERT_EQ(back.GetCountRecord(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(back.GetDBValue(i) == pField->GetDBValue(i)) << i;
}

INSTANTIATE_TEST_SUITE_P(Versions, FieldStreams,
                         ::testing::Values(StreamRow {"At1101", 1101, false, true},
                                           StreamRow {"At1102", 1102, true, true},
                                           StreamRow {"At1104", 1104, true, false}),
                         RowName<StreamRow>);

TEST(FieldStreamsDamaged, CountsAndCutsRaise)
{
    auto pField = MakeField(15);
    SetTexts(*pField, {"one", "two"});
    CComPtr<IStream> pContent = NewMemoryStream();
    CQBXStreamHelper content(nullptr, pContent);
    content.SetStreamVersion(1104);
    pField->SaveContent(content);
    std::vector<BYTE> bytes = BytesOf(pContent);
    // The cuts fall near the start, a little further in, and three bytes before the end, so that a
    // short read is met at different steps of the load.
    for (std::size_t cut : {std::size_t {2}, std::size_t {9}, bytes.size() - 3}) {
        std::vector<BYTE> part(bytes.begin(), bytes.begin() + static_cast<long>(cut));
        CQBXStreamHelper in(nullptr, MemoryStreamOf(part));
        in.SetStreamVersion(1104);
        // A new field for each cut, so nothing left by a failed load can affect the next one.
        CDBField back;
        back.SetNodeType(static_cast<NODETYPE>(15));
        EXPECT_THROW(back.LoadContent(in), CQBXException) << cut;
    }
}

TEST(ImageField, ANewOneHasAOneColourPictureThatItsDuplicateAndItsContentKeep)
{
    CDBImageField field;
    EXPECT_EQ(field.GetNodeType(), 18);
    const CCompressedImage& picture = *field.GetDefaultPicture();
    EXPECT_EQ(picture.GetType(), CCompressedImage::JPEG_IMAGE);
    EXPECT_EQ(picture.GetDimensions().cx, 300);
    EXPECT_EQ(picture.GetDimensions().cy, 300);
    EXPECT_EQ(CDBImageField::GetDefaultWindowSize().cx, 300);
    // Two records are added so that the duplicate and the loaded content can be checked for them
    // as well as for the picture.
    field.AdjustSize(2);

    // The duplicate comes back as a plain CNode pointer that the caller owns. The cast then shows
    // that it is a full image field and not just a field of the same kind.
    std::unique_ptr<CNode> pCopy(field.Duplicate());
    auto* pImage = dynamic_cast<CDBImageField*>(pCopy.get());
    ASSERT_NE(pImage, nullptr) << "a duplicate keeps its picture";
    EXPECT_EQ(pImage->GetDefaultPicture()->GetData(), picture.GetData());
    // Equal bytes at another address: the duplicate has its own picture data, so it does not
    // depend on the source field staying alive.
    EXPECT_NE(pImage->GetDefaultPicture()->GetData().data(), picture.GetData().data());
    EXPECT_EQ(pImage->GetCountRecord(), 2);

    CComPtr<IStream> pContent = NewMemoryStream();
    CQBXStreamHelper content(nullptr, pContent);
    content.SetStreamVersion(1104);
    field.SaveContent(content);
    // Constructed from an id, the field starts without a picture, unlike the default-constructed
    // one. What is found after the load must therefore have come from the stream.
    CDBImageField back {CQBXID()};
    EXPECT_TRUE(back.GetDefaultPicture()->GetData().empty());
    CQBXStreamHelper in(nullptr, MemoryStreamOf(BytesOf(pContent)));
    in.SetStreamVersion(1104);
    back.LoadContent(in);
    EXPECT_EQ(in.GetRemaining(), 0u);
    EXPECT_EQ(back.GetDefaultPicture()->GetData(), picture.GetData());
    EXPECT_EQ(back.GetCountRecord(), 2);
}

// The form's data in node streams: every count is checked against the stream.
TEST(FormBaseStreamsDamaged, CutsAndCountsGiveTheStreamError)
{
    CDataBaseNode base;
    CComPtr<IStream> pExtra = NewMemoryStream();
    CQBXStreamHelper extra(nullptr, pExtra);
    extra.SetStreamVersion(1102);
    base.SaveCommonExtraData(extra);
    std::vector<BYTE> bytes = BytesOf(pExtra);
    // Pins the length because the count patched below is taken to be the last four bytes, 17 to
    // 20.
    ASSERT_EQ(bytes.size(), 21u);
    for (std::size_t cut : {std::size_t {3}, std::size_t {10}, bytes.size() - 1}) {
        CDataBaseNode back;
        CQBXStreamHelper in(nullptr, MemoryStreamOf(std::vector<BYTE>(bytes.begin(), bytes.begin() + static_cast<long>(cut))));
        in.SetStreamVersion(1102);
        EXPECT_THROW(back.LoadCommonExtraData(in), CQBXException) << cut;
        EXPECT_EQ(back.GetSyncState(), 1);
    }
    // A field count the stream cannot hold raises before anything is made.
    bytes[17] = 0xFF;
    // Together the four bytes read as 0x0FFFFFFF, lowest byte first, which is 268435455. The
    // number is positive even as a signed one, so a check for negative counts would not catch it.
    bytes[18] = 0xFF;
    bytes[19] = 0xFF;
    bytes[20] = 0x0F;
    CDataBaseNode back;
    CQBXStreamHelper in(nullptr, MemoryStreamOf(bytes));
    in.SetStreamVersion(1102);
    EXPECT_THROW(back.LoadCommonExtraData(in), CQBXException);
    EXPECT_EQ(back.GetCountField(), 0);
}

}  // namespace
