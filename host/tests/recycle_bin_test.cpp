// The recycle bin from the command line, each step in a fresh qbx process:
// rm puts a topic with its note into a new bin, whose record protoc decodes
// from the file's item tree; restore puts both back; rm of an item in the bin
// deletes it for good, and Debian's olefile finds its streams gone.
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Result {
    int code = 0;
    std::string output;   // standard output and standard error together
};

Result RunProgram(const std::vector<std::string>& args)
{
    Result r;
    r.code = testsupport::RunProcess(args, &r.output);
    return r;
}

Result RunQbx(std::vector<std::string> args)
{
    args.insert(args.begin(), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", QBX_PROGRAM});
    return RunProgram(args);
}

std::vector<std::string> Lines(const std::string& text)
{
    return testsupport::SplitLines(text);
}

class RecycleBinCli : public ::testing::Test {
protected:
    RecycleBinCli() : m_Folder(testsupport::MakeTempFolder("recycle")), m_Path(m_Folder + "/data.wd3") {}

    std::string Add(std::vector<std::string> args)
    {
        args.insert(args.begin(), {"add", m_Path});
        Result r = RunQbx(args);
        EXPECT_EQ(r.code, 0) << r.output;
        std::vector<std::string> lines = Lines(r.output);
        return lines.empty() ? std::string() : lines.back();
    }
    std::vector<std::string> Tree()
    {
        Result r = RunQbx({"tree", m_Path});
        EXPECT_EQ(r.code, 0) << r.output;
        return Lines(r.output);
    }
    // The item tree of the file (its length, then the zip block) as protoc
    // decodes it, unzipped by Python.
    std::string DecodedTree()
    {
        Result r = RunProgram({QBX_PYTHON3, "-c",
                        "import olefile, subprocess, sys, zlib\n"
                        "data = olefile.OleFileIO(sys.argv[1]).openstream('TREE').read()\n"
                        "data = data[4:4 + int.from_bytes(data[:4], 'little')]\n"
                        "if data[:4] == b'\\x04\\x03\\x08\\x00':\n"
                        "    data = zlib.decompressobj().decompress(data[4:])\n"
                        "sys.stdout.flush()\n"
                        "sys.exit(subprocess.run([sys.argv[2], '--decode=PBElements', '--proto_path=' + sys.argv[3],"
                        " 'element.proto'], input=data).returncode)",
                        m_Path, QBX_PROTOC, QBX_ELEMENT_PROTO_DIR});
        EXPECT_EQ(r.code, 0) << r.output;
        return r.output;
    }
    // The node streams (named by numbers) that olefile lists.
    int NodeStreams()
    {
        Result r = RunProgram({QBX_PYTHON3, "-c",
                        "import olefile, sys\n"
                        "for e in olefile.OleFileIO(sys.argv[1]).listdir():\n"
                        "    print('/'.join(e))\n",
                        m_Path});
        EXPECT_EQ(r.code, 0) << r.output;
        int n = 0;
        for (const std::string& name : Lines(r.output))
            n += !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
        return n;
    }

    std::string m_Folder;
    std::string m_Path;
};

TEST_F(RecycleBinCli, RmRestoreAndRmTwice)
{
    Result made = RunQbx({"new", m_Path});
    ASSERT_EQ(made.code, 0) << made.output;
    const std::string fileID = Lines(made.output).at(0).substr(m_Path.size() + 1);
    const std::string first = Add({"--kind", "topic", "--caption", "Küche"});
    const std::string topic = Add({"--kind", "topic", "--caption", "Garten"});
    const std::string note = Add({"--kind", "note", "--caption", "Rosen", "--text", "im März schneiden", "--parent", topic});
    const std::vector<std::string> before = Tree();
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(NodeStreams(), 2) << "the file's and the note's";

    // Into a new bin, the first child of the file's item.
    Result removed = RunQbx({"rm", m_Path, topic});
    ASSERT_EQ(removed.code, 0) << removed.output;
    ASSERT_EQ(Lines(removed.output).size(), 1u) << removed.output;
    ASSERT_EQ(removed.output.rfind(topic + " ", 0), 0u) << removed.output;
    const std::string bin = Lines(removed.output)[0].substr(topic.size() + 1);
    EXPECT_EQ(Tree(), (std::vector<std::string> {"File " + fileID + " ", "  Recycle Bin " + bin + " Recycle Bin 1",
                                                 "    Topic " + topic + " Garten", "      Note " + note + " Rosen",
                                                 "  Topic " + first + " Küche"}));

    // The bin's record: the topic, deleted from index 2 of the file's item
    // (behind the bin and the first topic), which as the top of the tree is
    // named by no identifier.
    const std::string decoded = DecodedTree();
    const std::size_t at = decoded.find("Recycle {");
    ASSERT_NE(at, std::string::npos) << decoded;
    const std::string block = decoded.substr(at, decoded.find("\n}\n", at) - at);
    const unsigned long data1 = std::stoul(topic.substr(1, 8), nullptr, 16);
    const std::size_t id = block.find("NodeID {");
    ASSERT_NE(id, std::string::npos) << block;
    EXPECT_EQ(block.find("Data1: ", id), block.find("Data1: " + std::to_string(data1) + "\n", id)) << block;
    EXPECT_NE(block.find("DeletedTime: "), std::string::npos) << block;
    EXPECT_NE(block.find("ParentInd: 2\n"), std::string::npos) << block;
    EXPECT_NE(block.find("Caption: \"\"\n"), std::string::npos) << block;
    EXPECT_EQ(block.find("Links {", block.find("Links {") + 1), std::string::npos) << "one link in " << block;

    // Back in its old place, with its note; the bin stays, empty.
    Result restored = RunQbx({"restore", m_Path, topic});
    ASSERT_EQ(restored.code, 0) << restored.output;
    EXPECT_EQ(Lines(restored.output), (std::vector<std::string> {fileID + " 2"}));
    EXPECT_EQ(Tree(), (std::vector<std::string> {"File " + fileID + " ", "  Recycle Bin " + bin + " Recycle Bin 1",
                                                 "  Topic " + first + " Küche", "  Topic " + topic + " Garten",
                                                 "    Note " + note + " Rosen"}));
    EXPECT_EQ(DecodedTree().find("Records {"), std::string::npos) << "the record went with the item";
    Result again = RunQbx({"restore", m_Path, topic});
    EXPECT_EQ(again.code, 1) << again.output;

    // rm twice: into the bin, then for good with the note.
    ASSERT_EQ(RunQbx({"rm", m_Path, topic}).code, 0);
    Result gone = RunQbx({"rm", m_Path, topic});
    ASSERT_EQ(gone.code, 0) << gone.output;
    EXPECT_EQ(Lines(gone.output), (std::vector<std::string> {topic + " deleted"}));
    EXPECT_EQ(Tree(), (std::vector<std::string> {"File " + fileID + " ", "  Recycle Bin " + bin + " Recycle Bin 1",
                                                 "  Topic " + first + " Küche"}));
    EXPECT_EQ(RunQbx({"show", m_Path, note}).code, 1);
    EXPECT_EQ(NodeStreams(), 1) << "the note's went with it";
}

TEST_F(RecycleBinCli, TheFilesOwnItemIsNeverRemoved)
{
    Result made = RunQbx({"new", m_Path});
    ASSERT_EQ(made.code, 0) << made.output;
    const std::string fileID = Lines(made.output).at(0).substr(m_Path.size() + 1);
    Result r = RunQbx({"rm", m_Path, fileID});
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_EQ(Tree(), (std::vector<std::string> {"File " + fileID + " "}));
}

// Items given twice, or one inside another, are refused before anything
// moves: the file stays as it was.
TEST_F(RecycleBinCli, ItemsGivenTwiceOrOneInsideAnotherAreRefusedAndNothingMoves)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string topic = Add({"--kind", "topic", "--caption", "Garten"});
    const std::string note = Add({"--kind", "note", "--caption", "Rosen", "--text", "", "--parent", topic});
    const std::string other = Add({"--kind", "topic", "--caption", "Küche"});
    const std::vector<std::string> before = Tree();
    struct Row {
        std::vector<std::string> items;
        std::string named;
    };
    const Row rows[] = {
        {{topic, other, topic}, topic},
        {{topic, note}, note},
        {{note, other, topic}, topic},
    };
    for (const Row& row : rows) {
        std::vector<std::string> args {"rm", m_Path};
        args.insert(args.end(), row.items.begin(), row.items.end());
        Result r = RunQbx(args);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_EQ(r.output, "qbx: The item " + row.named + " is given twice, or lies in another item given\n");
        EXPECT_EQ(Tree(), before);
    }
    Result apart = RunQbx({"rm", m_Path, note, other});
    EXPECT_EQ(apart.code, 0) << apart.output;
    EXPECT_EQ(Lines(apart.output).size(), 2u) << apart.output;
}

}  // namespace
