// Old OLE objects: a compound file written by gsf (libgsf-bin) as an old
// OLE item's storage reaches the new data file with the same streams, read
// back by python3-olefile after the item is loaded again from that file,
// and goes out again whole; no server is looked for or run. A wrong marker
// or a storage cut short ends the read; a storage that is no compound file
// is a fault of its item.
#include "components/converter/tests/converter_support.h"

#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/OleNode.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using convtest::CImport;
using convtest::Hex;
using convtest::RootRecipe;

// Every stream of the compound file as "path=hex", as olefile reads them.
std::vector<std::string> OleStreams(const std::string& path)
{
    std::string output;
    int rc = testsupport::RunProcess({"/usr/bin/python3", "-c",
                                      "import sys, olefile\n"
                                      "ole = olefile.OleFileIO(sys.argv[1])\n"
                                      "for e in sorted(ole.listdir(streams=True, storages=False)):\n"
                                      "    print('/'.join(e) + '=' + ole.openstream(e).read().hex())\n",
                                      path},
                                     &output);
    EXPECT_EQ(rc, 0) << output;
    return testsupport::SplitLines(output);
}

// The whole compound file under the object's storage.
std::string StorageBytes(const COleObjectData& object)
{
    CComPtr<ILockBytes> lockBytes = object.GetWholeLockBytes();
    if (!lockBytes)
        return {};
    STATSTG stat{};
    lockBytes->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    ULONG read = 0;
    ULARGE_INTEGER zero{};
    lockBytes->ReadAt(zero, bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

// gsf's compound file of two streams, one past the small-stream limit.
std::string GsfStorage(const std::string& folder)
{
    testsupport::WriteFile(folder + "/CONTENTS", "the object's own bytes \x01\x02");
    testsupport::WriteFile(folder + "/Big", std::string(6000, 'q'));
    std::string output;
    EXPECT_EQ(testsupport::RunProcess(
                  {"/bin/sh", "-c", "cd \"$0\" && exec gsf createole object.ole CONTENTS Big", folder}, &output),
              0)
        << output;
    return folder + "/object.ole";
}

class OldOleObject : public ::testing::TestWithParam<int> {};

TEST_P(OldOleObject, ReachesTheNewDataFileWithTheSameStreamsAndGoesOutWhole)
{
    const int version = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldole");
    const std::string storage = GsfStorage(folder);
    const std::vector<std::string> expected = OleStreams(storage);
    ASSERT_EQ(expected.size(), 2u);
    const std::string recipe = RootRecipe(version, R"({"kind": "ole", "caption": "Sheet", "stored": 7, "reserved": 48879,
            "item_flag": 3, "storage": ")" + storage + "\"}");
    CImport import;
    ASSERT_EQ(import.RunRecipe(recipe, folder), S_OK) << import.ErrorMessage();
    old_qb::CItemFaultInfoList faults;
    import.Converter().GetFaults(faults);
    EXPECT_TRUE(faults.empty());

    // The import saved the item and let go of its content: loading it again
    // reads the storage from the new data file.
    auto* pOle = dynamic_cast<COleNode*>(import.File().GetFileItem()->GetNode(0, 0));
    ASSERT_NE(pOle, nullptr);
    EXPECT_EQ(pOle->GetCaption(), "Sheet");
    pOle->MakeSureLoaded();
    const std::string bytes = StorageBytes(pOle->GetOleObjectData());
    ASSERT_FALSE(bytes.empty());
    testsupport::WriteFile(folder + "/current.ole", bytes);
    EXPECT_EQ(OleStreams(folder + "/current.ole"), expected);

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    const std::string key = "\"storage_hex\": \"";
    const std::size_t at = dump.find(key);
    ASSERT_NE(at, std::string::npos) << dump.substr(0, 300);
    const std::size_t end = dump.find('"', at + key.size());
    const std::string hex = dump.substr(at + key.size(), end - at - key.size());
    std::string written;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        written.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    testsupport::WriteFile(folder + "/written.ole", written);
    EXPECT_EQ(OleStreams(folder + "/written.ole"), expected);
}

// Below 90 the item is an archive object of class "COleData".
INSTANTIATE_TEST_SUITE_P(Versions, OldOleObject, ::testing::Values(79, 89, 93),
                         [](const ::testing::TestParamInfo<int>& info) { return "V" + std::to_string(info.param); });

struct DamagedOleRow {
    std::string name;
    std::string fields;   // of the OLE item, each with its comma
    bool bFileReads;      // else the whole file fails
};

class OldOleDamaged : public ::testing::TestWithParam<DamagedOleRow> {};

TEST_P(OldOleDamaged, EndsTheReadOrIsAFaultOfItsItem)
{
    const DamagedOleRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldoledamaged");
    const std::string storage = GsfStorage(folder);
    std::string fields = row.fields;
    const std::string mark = "GSF";
    if (auto at = fields.find(mark); at != std::string::npos)
        fields.replace(at, mark.size(), storage);
    convtest::BuildOldFile(RootRecipe(93, R"({"kind": "note", "caption": "first", "text": "a"},
        {"kind": "ole", "caption": "broken")" + fields + "}"),
                           folder + "/old.wd2");
    CImport import;
    const HRESULT hr = import.Run(folder + "/old.wd2", folder + "/new.wd3");
    if (!row.bFileReads) {
        EXPECT_NE(hr, S_OK);
        return;
    }
    ASSERT_EQ(hr, S_OK) << import.ErrorMessage();
    old_qb::CItemFaultInfoList faults;
    import.Converter().GetFaults(faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.front().GetItemCaption(), "broken");
    EXPECT_EQ(import.Tree(), "note first\n| a\n");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldOleDamaged,
    ::testing::Values(DamagedOleRow{"Marker255", R"(, "marker": 255, "storage": "GSF")", false},
                      DamagedOleRow{"NoCompoundFile", R"(, "storage_hex": "00112233445566778899")", true},
                      DamagedOleRow{"EmptyStorage", R"(, "storage_hex": "")", true}),
    RowName<DamagedOleRow>);

TEST(OldOleDamaged, AStorageCutShortEndsTheRead)
{
    const std::string folder = testsupport::MakeTempFolder("oldolecut");
    const std::string storage = GsfStorage(folder);
    convtest::BuildOldFile(R"({"version": 93, "truncate": -600, "root": {"caption": "R", "children": [
        {"kind": "ole", "caption": "cut", "storage": ")" + storage + "\"}]}}",
                           folder + "/old.wd2");
    CImport import;
    EXPECT_NE(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
}

}  // namespace
