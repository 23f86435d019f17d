// Compound files against other implementations: what we write, Debian's
// python3-olefile reads back exactly; what libgsf and LibreOffice write, we
// read with the names and bytes olefile finds in them.
#include "platform/storage/tests/storage_testutil.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

using namespace storagetest;

namespace {

// Compares compound files in both directions: files written through our IStorage are listed by
// olefile in a Python process, and files from gsf, soffice and the golden folder are listed by our
// reader. Both sides are reduced to the same text, one sorted line per element with its path and
// kind, plus size and SHA-256 for a stream, so one string comparison covers names, nesting and
// bytes. Tests that run an outside program are skipped where it is not installed; the golden tests
// need none.
const std::string kData = QBX_STORAGE_TEST_DATA;

// olefile's listing of a file, or a failed assertion.
std::string OlefileListing(const std::string& path)
{
    std::string output;
    int status = RunProgram({kPython, kData + "/olelist.py", path}, &output);
    // EXPECT, because gtest's fatal macros cannot be used in a function that returns a value; the
    // output goes back to the caller even after a failure.
    EXPECT_EQ(status, 0) << "olefile refused " << path << ":\n" << output;
    return output;
}

// Our own listing of a file in olefile's form.
std::string OurListing(IStorage* root)
{
    std::vector<std::string> lines;
    for (const auto& [path, bytes] : Contents(root)) {
        // A trailing slash marks a storage in what Contents returns; it is cut off here.
        if (!path.empty() && path.back() == '/')
            lines.push_back(path.substr(0, path.size() - 1) + "\tstorage\n");
        else
            lines.push_back(path + "\tstream\t" + std::to_string(bytes.size()) + "\t" + Sha256(bytes) + "\n");
    }
    // Cutting the slash changes the order, so the finished lines are sorted again. "a!" comes
    // before "a/", but the line for "a" comes before the one for "a!", since a tab is below '!'.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines)
        out += line;
    return out;
}

std::string ListingOf(const std::string& path)
{
    StoragePtr root;
    HRESULT hr = OpenFile(path, STGM_READ | STGM_SHARE_DENY_WRITE, &root);
    EXPECT_EQ(hr, S_OK) << path;
    // A file that did not open gives an empty listing instead of a call through a null root.
    return root ? OurListing(root.get()) : std::string();
}

struct WriteCase {
    const char* name;
    DWORD mode;
    ULONG sectorSize;
};

class OlefileReads : public ::testing::TestWithParam<WriteCase> {};

TEST_P(OlefileReads, TheDataFileShape)
{
    if (!HaveProgram(kPython))
        GTEST_SKIP() << "no " << kPython;
    const WriteCase& c = GetParam();
    const std::string path = testsupport::MakeTempFolder() + "/shape.wd3";
    // 10 and 4095 bytes stay below the 4096-byte cutoff and go to the mini stream; 100000 bytes
    // take sectors of their own.
    const std::string main = Pattern(10, 1), tree = Pattern(100000, 2), picture = Pattern(4095, 3);
    {
        // The block closes the root before the file is opened again by olefile and by ListingOf.
        StoragePtr root;
        ASSERT_EQ(CreateFileWithSectors(path, c.mode, c.sectorSize, &root), S_OK);
        WriteStream(root.get(), "MAIN", main);
        WriteStream(root.get(), "TREE", tree);
        StoragePtr attachments = MakeStorage(root.get(), "Attachments");
        StoragePtr item = MakeStorage(attachments.get(), "7");
        WriteStream(item.get(), "picture.png", picture);
        item.Release();
        attachments.Release();
        // In the transacted case nothing written above would be in the file without this commit.
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    // Written out in sorted order: a storage comes before its children because the tab after its
    // name is below '/'.
    std::string expected = "Attachments\tstorage\n"
                           "Attachments/7\tstorage\n"
                           "Attachments/7/picture.png\tstream\t4095\t" + Sha256(picture) + "\n"
                           "MAIN\tstream\t10\t" + Sha256(main) + "\n"
                           "TREE\tstream\t100000\t" + Sha256(tree) + "\n";
    // Both readers are held to this literal and not only to each other, so a mistake they share
    // still shows.
    EXPECT_EQ(OlefileListing(path), expected);
    EXPECT_EQ(ListingOf(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Storage, OlefileReads,
                         ::testing::Values(WriteCase{"Transacted4k", kCreate | STGM_TRANSACTED, 4096},
                                           WriteCase{"Direct4k", kCreate, 4096},
                                           WriteCase{"Direct512", kCreate, 512}),
                         [](const auto& info) { return std::string(info.param.name); });

// Many elements (several directory sectors, a FAT beyond the header's 109
// entries, streams on both sides of the mini stream cutoff), after a series
// of commits that moved data around.
TEST(OlefileReadsAfterChanges, ManyElementsAndRewrites)
{
    if (!HaveProgram(kPython))
        GTEST_SKIP() << "no " << kPython;
    const std::string path = testsupport::MakeTempFolder() + "/many.wd3";
    std::map<std::string, std::string> model;
    {
        StoragePtr root;
        ASSERT_EQ(CreateFileWithSectors(path, kCreate | STGM_TRANSACTED, 512, &root), S_OK);
        for (int round = 0; round < 3; ++round) {
            for (int i = 0; i < 300; ++i) {
                std::string name = std::to_string(i);
                // Sizes shift from round to round: stream 4 has 3908, 4039, then 4170 bytes and so
                // crosses the cutoff, while stream 9 goes 8793, 8924, 55 and shrinks.
                std::size_t size = static_cast<std::size_t>((i * 977 + round * 131) % 9000);
                if ((i + round) % 7 == 0) {
                    // In round 0 the name was never written, as this branch takes the place of the
                    // write. Later rounds hit names that exist: 6 is written in round 0, destroyed
                    // in round 1 and written again in round 2.
                    ASSERT_EQ(root->DestroyElement(W(name).c_str()), round == 0 ? STG_E_FILENOTFOUND : S_OK);
                    model.erase(name);
                    continue;
                }
                model[name] = Pattern(size, i + 1000 * round);
                WriteStream(root.get(), name, model[name]);
            }
            ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
        }
        // 3 MiB take 6144 sectors of 512 bytes in a single chain, added after the rounds have
        // freed and reused space.
        WriteStream(root.get(), "big", Pattern(3 << 20, 9));
        model["big"] = Pattern(3 << 20, 9);
        ASSERT_EQ(root->Commit(STGC_DEFAULT), S_OK);
    }
    std::ostringstream expected;
    for (const auto& [name, bytes] : model)
        expected << name << "\tstream\t" << bytes.size() << "\t" << Sha256(bytes) << "\n";
    std::string listing = OlefileListing(path);
    // olefile sorts by text, as the map does.
    EXPECT_EQ(listing, expected.str());
}

// ---- Files made by libgsf ----

struct GsfFile {
    std::string path;  // below the folder handed to gsf
    std::size_t size;
};

TEST(GsfFiles, ReadWithTheirNamesAndBytes)
{
    if (!HaveProgram("/usr/bin/gsf") || !HaveProgram(kPython))
        GTEST_SKIP() << "no gsf or python3";
    const std::string folder = testsupport::MakeTempFolder("gsf");
    // Covers an empty stream, both sides of the cutoff, a space and mixed case in a name, and
    // storages three deep.
    const std::vector<GsfFile> files = {
        {"empty", 0},         {"one", 1},
        {"Mixed Case.txt", 4095}, {"cutoff", 4096},
        {"docs/large.bin", 150000}, {"docs/nested/deeper/tiny", 17},
    };
    std::map<std::string, std::string> expected;
    for (std::size_t i = 0; i < files.size(); ++i) {
        std::filesystem::create_directories(std::filesystem::path(folder + "/in/" + files[i].path).parent_path());
        // Each file gets a seed of its own, so contents swapped between two names would be
        // noticed.
        std::string bytes = Pattern(files[i].size, static_cast<unsigned>(i) + 40);
        testsupport::WriteFile(folder + "/in/" + files[i].path, bytes);
        expected[files[i].path] = bytes;
    }
    const std::string out = folder + "/made.ole";
    std::string output;
    std::vector<std::string> argv = {"/usr/bin/gsf", "createole", out};
    // Only the top entries are passed; gsf descends into docs by itself, which gives the nested
    // paths in expected.
    for (const char* top : {"empty", "one", "Mixed Case.txt", "cutoff", "docs"})
        argv.push_back(folder + "/in/" + top);
    ASSERT_EQ(RunProgram(argv, &output), 0) << output;

    StoragePtr root;
    ASSERT_EQ(OpenFile(out, STGM_READ | STGM_SHARE_EXCLUSIVE, &root), S_OK);
    // The model holds files only, so storages are left out here; the listing comparison below
    // covers them.
    std::map<std::string, std::string> streams;
    for (const auto& [path, bytes] : Contents(root.get()))
        if (path.back() != '/')
            streams[path] = bytes;
    EXPECT_EQ(streams, expected);
    EXPECT_EQ(OurListing(root.get()), OlefileListing(out));
    // Lookups ignore letter case, the stored case stays.
    EXPECT_EQ(ReadStream(root.get(), "MIXED CASE.TXT"), expected["Mixed Case.txt"]);
}

// ---- A .doc written by LibreOffice ----

TEST(LibreOfficeFiles, DocReadWithTheNamesAndBytesOlefileFinds)
{
    if (!HaveProgram("/usr/bin/soffice") || !HaveProgram(kPython))
        GTEST_SKIP() << "no soffice or python3";
    const std::string folder = testsupport::MakeTempFolder("lo");
    std::string text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Quillbox note\\par ";
    for (int i = 0; i < 400; ++i)
        text += "Line " + std::to_string(i) + " of a longer text, so that the document has streams of some size.\\par ";
    text += "}";
    testsupport::WriteFile(folder + "/note.rtf", text);
    std::string output;
    // LibreOffice keeps its profile below HOME, so this run starts with a new one in the temporary
    // folder.
    std::string home = "HOME=" + folder;
    ASSERT_EQ(RunProgram({"/usr/bin/env", home, "/usr/bin/soffice", "--headless", "--convert-to", "doc", "--outdir",
                   folder, folder + "/note.rtf"},
                  &output),
              0)
        << output;
    const std::string doc = folder + "/note.doc";
    ASSERT_TRUE(testsupport::FileExists(doc)) << output;
    std::string listing = OlefileListing(doc);
    // Without this check two empty listings would pass the comparison below.
    EXPECT_NE(listing.find("WordDocument\tstream"), std::string::npos) << listing;
    EXPECT_EQ(ListingOf(doc), listing);
}

// ---- Golden files of other writers, kept in the tree ----

struct Golden {
    // Becomes part of the test's name, so only letters, digits and underscores will do.
    const char* name;
    // Relative to the golden folder; the expected listing has the same name with ".list" appended,
    // so a new entry needs both files.
    const char* file;
};

class GoldenFiles : public ::testing::TestWithParam<Golden> {};

// The listing kept beside each file was made by olefile when the file was
// added; we must read the same names and bytes.
TEST_P(GoldenFiles, ReadAsOlefileReadThem)
{
    const std::string path = kData + "/golden/" + GetParam().file;
    std::string expected = testsupport::ReadFile(path + ".list");
    EXPECT_EQ(ListingOf(path), expected);
}

INSTANTIATE_TEST_SUITE_P(Storage, GoldenFiles,
                         ::testing::Values(Golden{"GsfCreateole", "gsf-createole.ole"},
                                           Golden{"LibreOfficeDoc", "libreoffice-writer.doc"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
