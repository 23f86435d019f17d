// Search folders and their conditions: flags, descriptions, copies, the
// refusals of the special folder and the settings-file round trips.
#include "corestore/search/Folder.h"
#include "corestore/search/Search.h"
#include "foundation/QBXException.h"
#include "profilestore/IniFile.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct DescriptionRow {
    const char* name;
    CFolderCondition::ConditionType type;
    bool bAnd;
    bool bNot;
    std::int32_t searchType;
    const char* key;
    const char* expected;
};

class FolderConditionDescription : public ::testing::TestWithParam<DescriptionRow> {};

TEST_P(FolderConditionDescription, LineOfTheConditionsList)
{
    const DescriptionRow& row = GetParam();
    CFolderCondition condition(row.type);
    condition.SetAnd(row.bAnd);
    condition.SetNot(row.bNot);
    if (row.type == CFolderCondition::CT_Search) {
        condition.GetSearchOptions()->m_eSearchType = row.searchType;
        condition.GetSearchOptions()->m_sKey = row.key;
    }
    std::string text = "> ";
    condition.GetDescription(text);
    EXPECT_EQ(text, std::string("> ") + row.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FolderConditionDescription,
    ::testing::Values(
        DescriptionRow{"OrExact", CFolderCondition::CT_Search, false, false, 0, "roses", "[OR]\t\tExact: \"roses\""},
        DescriptionRow{"AndNotNeural", CFolderCondition::CT_Search, true, true, 1, "a b", "[AND]\t[NOT]\tNeural: \"a b\""},
        DescriptionRow{"Boolean", CFolderCondition::CT_Search, false, false, 2, "x OR y", "[OR]\t\tBoolean: \"x OR y\""},
        DescriptionRow{"Size", CFolderCondition::CT_Search, false, false, 3, "k", "[OR]\t\tSize: \"k\""},
        DescriptionRow{"Date", CFolderCondition::CT_Search, false, false, 4, "k", "[OR]\t\tDate: \"k\""},
        DescriptionRow{"Modified", CFolderCondition::CT_Search, false, false, 5, "k", "[OR]\t\tModified: \"k\""},
        DescriptionRow{"UnknownTypeNoWord", CFolderCondition::CT_Search, false, false, 9, "k", "[OR]\t\t: \"k\""},
        DescriptionRow{"SearchWithoutText", CFolderCondition::CT_Search, true, false, 0, "", "[AND]\t\t"},
        DescriptionRow{"ByType", CFolderCondition::CT_ByType, false, true, 0, "",
                       "[OR]\t[NOT]\tSearch for Certain item types"},
        DescriptionRow{"None", CFolderCondition::CT_None, false, false, 0, "", "[OR]\t\t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FolderCondition, ConstructorsSetTypeEnabledAndData)
{
    CFolderCondition none;
    EXPECT_EQ(none.GetType(), CFolderCondition::CT_None);
    EXPECT_TRUE(none.IsEnabled());
    EXPECT_EQ(none.GetFlagByte(), 0x01);

    CFolderCondition search(CFolderCondition::CT_Search);
    EXPECT_EQ(search.GetFlagByte(), 0x01 | (1 << 3));
    ASSERT_NE(search.GetSearchOptions(), nullptr);
    EXPECT_EQ(search.GetVBT(), nullptr) << "the type set of a search condition is refused";

    CFolderCondition types(CFolderCondition::CT_ByType);
    ASSERT_NE(types.GetVBT(), nullptr);
    EXPECT_TRUE(types.GetVBT()->none());
    EXPECT_EQ(types.GetSearchOptions(), nullptr);

    types.SetNot(true);
    types.Init(CFolderCondition::CT_Search);
    EXPECT_FALSE(types.IsNot()) << "Init clears the low byte";
    EXPECT_NE(types.GetSearchOptions(), nullptr);
}

TEST(FolderCondition, CopyOwnsItsOwnData)
{
    CFolderCondition a(CFolderCondition::CT_Search);
    a.SetAnd(true);
    a.GetSearchOptions()->m_sKey = "first";
    CFolderCondition b(a);
    b.GetSearchOptions()->m_sKey = "second";
    EXPECT_EQ(a.GetSearchOptions()->m_sKey, "first");
    EXPECT_TRUE(b.IsAnd());
    CFolderCondition c(CFolderCondition::CT_ByType);
    c = a;
    EXPECT_EQ(c.GetType(), CFolderCondition::CT_Search);
    EXPECT_EQ(c.GetSearchOptions()->m_sKey, "first");
}

TEST(Folder, ConstructorsNamesAndEmptiness)
{
    CFolder normal;
    EXPECT_FALSE(normal.GetID().IsNull());
    EXPECT_EQ(normal.GetName(), "Unnamed Folder");
    EXPECT_EQ(normal.GetUIName(), "Unnamed Folder (empty)");
    CFolder special(CFolder::SFT_HIDDEN_FOLDERS);
    EXPECT_EQ(special.GetName(), "[Hidden Folders]");
    EXPECT_NE(special.GetID(), normal.GetID());
    CQBXID id("{01234567-89AB-CDEF-0123-456789ABCDEF}");
    CFolder byID(id);
    EXPECT_EQ(byID.GetID(), id);
    byID.Add(CQBXID("{11111111-1111-1111-1111-111111111111}"));
    EXPECT_FALSE(byID.IsEmpty());
    EXPECT_EQ(byID.GetUIName(), "Unnamed Folder");
    CFolder conditionOnly(id);
    conditionOnly.AddCondition(new CFolderCondition(CFolderCondition::CT_ByType));
    EXPECT_FALSE(conditionOnly.IsEmpty());
    conditionOnly.AddCondition(nullptr);
    EXPECT_EQ(conditionOnly.GetConditionCount(), 1u);
}

TEST(Folder, SpecialFolderRefusesNameHiddenAndPath)
{
    CFolder special(CFolder::SFT_HIDDEN_FOLDERS);
    EXPECT_THROW(special.SetName("x"), CQBXException);
    EXPECT_THROW(special.SetHidden(true), CQBXException);
    EXPECT_NO_THROW(special.SetHidden(false));
    EXPECT_THROW(special.SetCurrentNodePath(CNodePath()), CQBXException);
    EXPECT_EQ(special.GetName(), "[Hidden Folders]");
}

TEST(Folder, CopyAndReplaceID)
{
    const CQBXID item("{11111111-1111-1111-1111-111111111111}");
    const CQBXID other("{22222222-2222-2222-2222-222222222222}");
    CFolder folder;
    folder.SetName("Roses");
    folder.Add(item);
    folder.SetHidden(true);
    folder.GetDataFiles().insert(other);
    CNodePath path;
    path.SetTargetNodeID(item);
    folder.SetCurrentNodePath(path);
    auto* pCondition = new CFolderCondition(CFolderCondition::CT_Search);
    pCondition->GetSearchOptions()->m_sKey = "thorn";
    folder.AddCondition(pCondition);

    CFolder copy(folder);
    EXPECT_EQ(copy.GetID(), folder.GetID());
    EXPECT_EQ(copy.GetName(), "Roses");
    EXPECT_TRUE(copy.Have(item));
    EXPECT_TRUE(copy.IsHidden());
    EXPECT_EQ(copy.GetDataFiles().count(other), 1u);
    ASSERT_EQ(copy.GetConditionCount(), 1u);
    EXPECT_NE(copy.GetCondition(0), folder.GetCondition(0));
    EXPECT_EQ(copy.GetCondition(0)->GetSearchOptions()->m_sKey, "thorn");

    const CQBXID renamed("{33333333-3333-3333-3333-333333333333}");
    EXPECT_TRUE(copy.ReplaceID(item, renamed));
    EXPECT_TRUE(copy.Have(renamed));
    EXPECT_FALSE(copy.Have(item));
    EXPECT_EQ(copy.GetCurrentNodePath().GetTargetNodeID(), renamed);
    const CQBXID folderID = copy.GetID();
    EXPECT_TRUE(copy.ReplaceID(folderID, other));
    EXPECT_EQ(copy.GetID(), other);
    EXPECT_FALSE(copy.ReplaceID(item, renamed)) << "nothing left to replace";
}

class FolderIni : public ::testing::Test {
protected:
    FolderIni() : m_Path(testsupport::MakeTempFolder("folderini") + "/Quillbox.ini") {}
    std::string m_Path;
};

TEST_F(FolderIni, FolderWithBothConditionKindsRoundTrips)
{
    CFolder folder;
    folder.SetName("Garden");
    CNodePath path;
    path.SetTargetNodeID(CQBXID("{44444444-4444-4444-4444-444444444444}"));
    folder.SetCurrentNodePath(path);
    auto* pSearch = new CFolderCondition(CFolderCondition::CT_Search);
    pSearch->SetAnd(true);
    pSearch->SetNot(true);
    pSearch->GetSearchOptions()->m_sKey = "roses OR tulips";
    pSearch->GetSearchOptions()->m_eSearchType = CSearchOptions::stQuery;
    folder.AddCondition(pSearch);
    auto* pTypes = new CFolderCondition(CFolderCondition::CT_ByType);
    pTypes->GetVBT()->set(0).set(5).set(43);
    folder.AddCondition(pTypes);
    {
        CIniFile out(m_Path, true);
        folder.ReadWriteINI(out, "Folder0");
        ASSERT_TRUE(out.Save(m_Path));
    }
    CIniFile in(m_Path, false);
    ASSERT_TRUE(in.Load(m_Path));
    in.SetSection("Folder0C1");
    std::string vbt;
    in.Serialize("VBT", vbt, std::string());
    EXPECT_EQ(vbt, "10000100000000000000000000000000000000000001");
    EXPECT_TRUE(in.HasSection("Folder0C0SearchOptions"));
    CFolder back(CQBXID("{55555555-5555-5555-5555-555555555555}"));
    back.ReadWriteINI(in, "Folder0");
    EXPECT_EQ(back.GetName(), "Garden");
    EXPECT_EQ(back.GetCurrentNodePath(), path);
    ASSERT_EQ(back.GetConditionCount(), 2u);
    const CFolderCondition* c0 = back.GetCondition(0);
    EXPECT_EQ(c0->GetType(), CFolderCondition::CT_Search);
    EXPECT_TRUE(c0->IsAnd());
    EXPECT_TRUE(c0->IsNot());
    EXPECT_TRUE(c0->IsEnabled());
    EXPECT_EQ(c0->GetSearchOptions()->m_sKey, "roses OR tulips");
    EXPECT_EQ(c0->GetSearchOptions()->m_eSearchType, CSearchOptions::stQuery);
    const CFolderCondition* c1 = back.GetCondition(1);
    ASSERT_EQ(c1->GetType(), CFolderCondition::CT_ByType);
    EXPECT_EQ(*c1->GetVBT(), *pTypes->GetVBT());
}

TEST_F(FolderIni, TypeSetTextIsReadLeniently)
{
    {
        CIniFile out(m_Path, true);
        out.SetSection("F");
        int count = 2;
        out.Serialize("NumberOfConditions", count, 0);
        out.SetSection("FC0");
        unsigned char flags = 0x01 | (2 << 3);
        out.Serialize("Flags", flags, static_cast<unsigned char>(0));
        std::string vbt = "1x1" + std::string(50, '1');
        out.Serialize("VBT", vbt, std::string());
        ASSERT_TRUE(out.Save(m_Path));
    }
    CIniFile in(m_Path, false);
    ASSERT_TRUE(in.Load(m_Path));
    CFolder back;
    back.ReadWriteINI(in, "F");
    ASSERT_EQ(back.GetConditionCount(), 1u) << "a condition without a section adds nothing";
    const CViewByTypeSet* pSet = back.GetCondition(0)->GetVBT();
    ASSERT_NE(pSet, nullptr);
    EXPECT_TRUE(pSet->test(0));
    EXPECT_FALSE(pSet->test(1)) << "only '1' sets a bit";
    EXPECT_EQ(pSet->count(), kViewByTypeBits - 1) << "characters past the 44th are not used";
}

TEST_F(FolderIni, SpecialFolderWritesOnlyItsTypeAndAHugeCountIsNotWalked)
{
    {
        CIniFile out(m_Path, true);
        CFolder special(CFolder::SFT_HIDDEN_FOLDERS);
        special.ReadWriteINI(out, "S");
        EXPECT_FALSE(out.IsKeyExists("Name"));
        EXPECT_TRUE(out.IsKeyExists("SpecialFolderType"));
        out.SetSection("Huge");
        int huge = 2000000000;
        out.Serialize("NumberOfConditions", huge, 0);
        ASSERT_TRUE(out.Save(m_Path));
    }
    CIniFile in(m_Path, false);
    ASSERT_TRUE(in.Load(m_Path));
    CFolder back;
    back.ReadWriteINI(in, "S");
    EXPECT_EQ(back.GetSpecialFolderType(), CFolder::SFT_HIDDEN_FOLDERS);
    EXPECT_EQ(back.GetName(), "[Hidden Folders]");
    CFolder huge;
    huge.ReadWriteINI(in, "Huge");
    EXPECT_EQ(huge.GetConditionCount(), 0u);
}

}  // namespace
