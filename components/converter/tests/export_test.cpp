// Exports into old data files: the builder's reader decodes them and they
// import to the same tree; a failed rename leaves the target and the
// power-loss file; a process killed while it exports leaves the old or the
// new file whole; nested data files get names of their own.
#include "components/converter/tests/converter_support.h"

#include "components/converter/elements/DocData.h"
#include "components/converter/elements/FileData.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/wintypes/clock.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <set>
#include <string>

namespace {

using testsupport::MakeTempFolder;

// A document with nested topics and notes, captions beyond ASCII.
class ExportTest : public ::testing::Test {
protected:
    // The tree covers the shapes an export must keep: a topic inside a topic, a text of two lines,
    // an empty note and an empty topic. The check on Create is an EXPECT because gtest's ASSERT
    // macros return from the function and cannot be used in a constructor.
    ExportTest() : m_Folder(MakeTempFolder("export")), m_File(&m_Options)
    {
        EXPECT_EQ(m_File.Create(m_Folder + "/source.wd3"), S_OK);
        CElement* a = Topic(m_File.GetFileItem(), "Äpfel und Birnen");
        Note(a, "Boskop", "sauer\nund fest");
        CElement* b = Topic(a, "木");
        Note(b, "Zweig", "eins");
        Note(m_File.GetFileItem(), "Lose", "");
        Topic(m_File.GetFileItem(), "Leer");
    }

    // Returns the new topic so that the caller can put children below it. The caption is set
    // before the node joins its parent.
    CElement* Topic(CElement* parent, const std::string& caption)
    {
        auto* pTopic = dynamic_cast<CElement*>(m_File.GetDocument().CreateNode(NT_TOPIC, false));
        pTopic->SetCaption(caption);
        parent->AddNode(pTopic);
        return pTopic;
    }
    void Note(CElement* parent, const std::string& caption, const std::string& text)
    {
        auto* pNote = dynamic_cast<CNoteNode*>(m_File.GetDocument().CreateNode(NT_NOTE, false));
        pNote->SetCaption(caption);
        pNote->SetText(text);
        parent->AddNode(pNote);
    }
    // The expected side of the comparisons, in the same line format as the builder's reader gives
    // for an old file.
    std::string Tree() const { return convtest::TreeOfItem(*m_File.GetFileItem()); }

    std::string m_Folder;
    // Must stay declared before m_File, which takes its address in the constructor: members are
    // built in the order of declaration and destroyed in reverse, so the options outlive the
    // document.
    convtest::CRecordingOptions m_Options;
    CDataFileDocument m_File;
};

// Two readers check the output, the builder's in Python and the converter's own import. An error
// made alike in the converter's writing and reading would pass the second but not the first.
TEST_F(ExportTest, TheOutputDecodesInTheBuildersReaderAndImportsToTheSameTree)
{
    CLegacyImport converter;
    ASSERT_EQ(converter.SaveFile(*m_File.GetFileItem(), m_Folder + "/out.wd2", false), S_OK);
    EXPECT_EQ(convtest::TreeOfOldFile(m_Folder + "/out.wd2"), Tree());
    // A plain file: the archive follows the header, neither compressed nor
    // encrypted, and the save counter follows the flags.
    std::string bytes = testsupport::ReadFile(m_Folder + "/out.wd2");
    // The header starts with a signature of 10 bytes, the version follows at byte 10 and the flags
    // stand at byte 14.
    EXPECT_EQ(bytes.substr(0, 10), "QBX WD2.00");
    EXPECT_EQ(static_cast<unsigned char>(bytes[10]), 93u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[14]), 0x44u);

    convtest::CImport import;
    ASSERT_EQ(import.Run(m_Folder + "/out.wd2", m_Folder + "/back.wd3"), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), Tree());
}

TEST_F(ExportTest, WithAPasswordTheFileIsEncryptedAndImportsWithIt)
{
    // SaveFile has no password parameter; it takes the password from the item it exports.
    m_File.GetFileItem()->SetPassword("Geheim");
    CLegacyImport converter;
    ASSERT_EQ(converter.SaveFile(*m_File.GetFileItem(), m_Folder + "/out.wd2", false), S_OK);
    std::string bytes = testsupport::ReadFile(m_Folder + "/out.wd2");
    // This is 0x44, the flags of the plain export, with the bit 0x20 added, which marks the
    // encryption.
    EXPECT_EQ(static_cast<unsigned char>(bytes[14]), 0x64u);
    // The flags end at byte 14 and the save counter fills bytes 15 to 18, so the marker of the
    // encrypted layer starts at 19.
    EXPECT_EQ(bytes.substr(19, 16), "Z/Encrypted 7.00");
    EXPECT_EQ(convtest::TreeOfOldFile(m_Folder + "/out.wd2", "Geheim"), Tree());
    convtest::CImport import;
    ASSERT_EQ(import.Run(m_Folder + "/out.wd2", m_Folder + "/back.wd3", "Geheim"), S_OK);
    EXPECT_EQ(import.Tree(), Tree());
}

// The power-loss name of the target, and the one of a target that has it.
// One old item written alone: a copy goes into the new file, the item
// stays in its topic as it was, and a file that cannot be written fails.
TEST(ExportElement, ACopyOfTheItemIsWrittenAndTheItemStays)
{
    CLegacyImport converter;
    old_qb::CCollectionData topic;
    topic.m_strCaption = "Mappe";
    auto* note = new old_qb::CDocData;
    note->m_strCaption = "Blatt ✓";
    note->SetText("erste Zeile\nzweite");
    topic.AddChild(note);
    const std::string folder = MakeTempFolder("element");
    ASSERT_EQ(converter.SaveElement(note, folder + "/one.wd2"), S_OK);
    // The note stands at the top without indentation and without a line for "Mappe": the item was
    // written without its parent.
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/one.wd2"), "note Blatt ✓\n| erste Zeile\n| zweite\n");
    ASSERT_EQ(topic.GetChildCount(), 1);
    EXPECT_EQ(topic.GetChild(0), note);
    // Had the item itself been moved into the new file instead of a copy, its parent or its place
    // in the topic would have changed.
    EXPECT_EQ(note->parent, &topic);
    EXPECT_EQ(note->m_strCaption, "Blatt ✓");

    EXPECT_EQ(converter.SaveElement(note, folder + "/missing/one.wd2"), E_FAIL);
    EXPECT_FALSE(testsupport::FileExists(folder + "/missing/one.wd2"));
    EXPECT_EQ(converter.SaveElement(nullptr, folder + "/none.wd2"), E_FAIL);
    // The full listing shows more than a check for one name: neither the power-loss file of the
    // good export nor anything from the failed calls stays behind.
    EXPECT_EQ(testsupport::ListFolder(folder), (std::set<std::string>{"one.wd2"}));
}

TEST(ExportNames, ThePowerLossFileTakesTheExtensionPlfOrQlf)
{
    struct Row {
        std::string path, plf;
    };
    // A three-letter extension is replaced, and "plf" itself becomes "qlf" so that the name
    // differs from the target's; upper case stays upper case. A longer extension counts as part of
    // the name and gets ".plf" added, a lone final dot is reused, and a dot in a folder's name
    // does not count.
    for (const Row& row : {Row{"/d/file.wd2", "/d/file.plf"}, Row{"/d/file.plf", "/d/file.qlf"},
                           Row{"/d/file.PLF", "/d/file.QLF"}, Row{"/d/file", "/d/file.plf"},
                           Row{"/d/file.", "/d/file.plf"}, Row{"/d/file.longer", "/d/file.longer.plf"},
                           Row{"/d.x/file", "/d.x/file.plf"}}) {
        std::string path = row.path;
        // Changes the string in place, hence the copy of the row's path.
        old_qb::CFileData::MakePLFName(path);
        EXPECT_EQ(path, row.plf) << row.path;
    }
}

TEST_F(ExportTest, AFailedRenameLeavesTheTargetAndThePowerLossFile)
{
    const std::string target = m_Folder + "/out.wd2";
    testsupport::WriteFile(target, "the old file");
    wintypes::CScopedManualClock clock;
    // Renames fail for good here, while the writes before them go through, so the new file is
    // complete under its power-loss name.
    testsupport::CFailingFileSystem fs(1, testsupport::EFailure::ForGood, testsupport::EFileStep::Rename);
    {
        // The failing file system is installed for this block alone; the checks below read through
        // the ordinary one.
        testsupport::CInstalledFileSystem installed(fs);
        CLegacyImport converter;
        EXPECT_EQ(converter.SaveFile(*m_File.GetFileItem(), target, false), E_FAIL);
    }
    EXPECT_EQ(testsupport::ReadFile(target), "the old file");
    ASSERT_TRUE(testsupport::FileExists(m_Folder + "/out.plf"));
    EXPECT_EQ(convtest::TreeOfOldFile(m_Folder + "/out.plf"), Tree());
    // It was tried again a second later, on the clock tests move.
    EXPECT_EQ(fs.GetFailures(), 2);
    EXPECT_GE(clock.NowMs(), 1000000u + 1000u);
}

TEST_F(ExportTest, ARenameThatFailsOnceSucceedsTheSecondTime)
{
    const std::string target = m_Folder + "/out.wd2";
    testsupport::WriteFile(target, "the old file");
    wintypes::CScopedManualClock clock;
    // With Once the first rename fails and the retry goes through. The power-loss file then
    // becomes the target, which is why its name is gone afterwards.
    testsupport::CFailingFileSystem fs(1, testsupport::EFailure::Once, testsupport::EFileStep::Rename);
    {
        testsupport::CInstalledFileSystem installed(fs);
        CLegacyImport converter;
        EXPECT_EQ(converter.SaveFile(*m_File.GetFileItem(), target, false), S_OK);
    }
    EXPECT_EQ(convtest::TreeOfOldFile(target), Tree());
    EXPECT_FALSE(testsupport::FileExists(m_Folder + "/out.plf"));
}

// Every write, flush, rename and creation failing in turn: the export ends
// in success or a clean failure, and the target is the old file or the new.
TEST_F(ExportTest, EachFailingStepLeavesTheOldOrTheNewFile)
{
    const std::string target = m_Folder + "/out.wd2";
    // The wait before a second rename runs on this clock, so the many failing runs cost no real
    // seconds.
    wintypes::CScopedManualClock clock;
    int runs = testsupport::RunFailingEachStep(testsupport::EFailure::ForGood, [&](testsupport::CFailingFileSystem& fs,
                                                                                    int) {
        // Restored for every run, since an earlier one may have replaced the target.
        testsupport::WriteFile(target, "the old file");
        HRESULT hr = E_FAIL;
        {
            testsupport::CInstalledFileSystem installed(fs);
            CLegacyImport converter;
            hr = converter.SaveFile(*m_File.GetFileItem(), target, false);
        }
        std::string bytes = testsupport::ReadFile(target);
        // A failed export may leave the old bytes and needs no more checks. Success, or changed
        // bytes even after a failure, requires the complete new tree, so a half-written target
        // fails here. Success with the old bytes fails as well, because they do not decode.
        if (hr == S_OK || bytes != "the old file") {
            EXPECT_EQ(convtest::TreeOfOldFile(target), Tree());
        }
    });
    // Guards against a loop that met hardly a step to fail and so proved nothing.
    EXPECT_GT(runs, 3);
}

TEST_F(ExportTest, NestedDataFilesOfOneNameGetNamesOfTheirOwn)
{
    const std::string a = MakeTempFolder("a"), b = MakeTempFolder("b");
    // Both files have the same name in different folders, so their exports would collide in the
    // one output folder.
    testsupport::WriteFile(a + "/same.wd3", "x");
    testsupport::WriteFile(b + "/same.wd3", "y");
    for (const std::string& path : {a + "/same.wd3", b + "/same.wd3"}) {
        auto* pNested = dynamic_cast<CFileNode*>(m_File.GetDocument().CreateNode(NT_FILE, false));
        pNested->SetFilePath(path);
        pNested->SetCaption("nested");
        m_File.GetFileItem()->AddNode(pNested);
    }
    const std::string out = MakeTempFolder("out");
    CLegacyImport converter;
    ASSERT_EQ(converter.SaveFile(*m_File.GetFileItem(), out + "/out.wd2", true), S_OK);
    std::map<std::string, std::string> files;
    // The map leads from the path of a nested file to the path of its export, and is asked for
    // after SaveFile has run with true as its last argument.
    ASSERT_EQ(converter.GetEnclosedFilesMap(files), 2);
    std::set<std::string> targets;
    for (const auto& [source, target] : files) {
        // A search from the end limited to position 0 finds the text only at the start, so this
        // tests for a prefix and leaves open what makes the names differ.
        EXPECT_EQ(target.rfind(out + "/same", 0), 0u) << target;
        EXPECT_EQ(target.substr(target.size() - 4), ".wd2");
        targets.insert(target);
    }
    // The set merges equal names, so a size of 2 proves that the targets differ.
    EXPECT_EQ(targets.size(), 2u);
    EXPECT_EQ(files.count(a + "/same.wd3"), 1u);
    EXPECT_EQ(files.count(b + "/same.wd3"), 1u);
    // Their records name the old files.
    std::string tree = convtest::RunBuilder({"read", out + "/out.wd2"});
    for (const std::string& target : targets)
        EXPECT_NE(tree.find(target), std::string::npos) << tree;
}

TEST(ExportKilled, AProcessKilledWhileItExportsLeavesTheOldOrTheNewFileWhole)
{
    const std::string folder = MakeTempFolder("killed");
    const std::string target = folder + "/out.wd2";
    // A fixed seed repeats the sequence of line counts from run to run; the exact moment of a kill
    // still varies.
    std::mt19937 random(20240601);
    int exports = 0;
    std::set<std::string> seen;
    while (exports < 200) {
        // The child is asked for 1000 exports but at most 30 lines are read, so it is normally
        // still at work when it is killed. Reading at least one line first means that a finished
        // export exists to be checked.
        testsupport::CChildProcess child({EXPORT_CHILD, target, "1000"});
        const int lines = std::uniform_int_distribution<int>(1, 30)(random);
        for (int i = 0; i < lines; ++i) {
            if (child.ReadLine().empty())
                break;
            ++exports;
        }
        // SIGKILL cannot be caught, so the child gets no chance to tidy up. The Wait must come
        // before the file is read, when nothing can write to it any more.
        child.Kill(SIGKILL);
        child.Wait();
        // Whatever moment it died at, the target is one whole export.
        std::string tree = convtest::TreeOfOldFile(target);
        // The child alternates the first topic's caption between "even" and "odd", so the first
        // line tells which of its two trees the target holds.
        const std::string first = tree.substr(0, tree.find('\n'));
        EXPECT_TRUE(first == "topic even" || first == "topic odd") << first;
        // The child makes topics 0 to 39, so finding the last one shows that the tree was not cut
        // off. The first "topic" is the kind, the rest the caption.
        EXPECT_NE(tree.find("topic topic 39"), std::string::npos);
        seen.insert(first);
    }
    // Both trees must turn up over the rounds, otherwise the kills would have tested one of the
    // two replacements alone.
    EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
