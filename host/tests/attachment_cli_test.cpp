// Attachments through qbx in fresh processes: a file added and written out
// again comes back byte for byte, Debian's olefile finds its bytes after
// their count in the item's node stream, and a file too large for the count
// is refused.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageData.h"
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "wintools/TextHelpers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using qbxtest::Result;
using qbxtest::RunQbx;
using qbxtest::Trim;

// Python 3 with the script and its arguments.
Result RunPython(const std::vector<std::string>& scriptAndArguments)
{
    // With -c Python takes the next word as the program text and sets sys.argv[0] to "-c", so the
    // first word after the script is sys.argv[1]. The scripts below count their arguments from
    // there.
    std::vector<std::string> argv = {QBX_PYTHON3, "-c"};
    argv.insert(argv.end(), scriptAndArguments.begin(), scriptAndArguments.end());
    Result r;
    // An uncaught exception, such as a failed import or a stream that is not there, ends Python
    // with a non-zero code. The tests therefore check the code before they compare what the script
    // printed.
    r.code = testsupport::RunProcess(argv, &r.output);
    return r;
}

// GoogleTest builds a new fixture object for each TEST_F, so each test works in a temporary folder
// of its own. The data file is only named here; a test has to run "new" on m_Path before any other
// command.
class AttachmentRoundTrip : public ::testing::Test {
protected:
    AttachmentRoundTrip() : m_Folder(testsupport::MakeTempFolder("att-cli")), m_Path(m_Folder + "/data.wd3") {}

    // Returns the ID of the new item, which "add" prints, without the line end. The check is an
    // EXPECT because ASSERT macros return void and do not compile in a function with a result.
    // When "add" fails the caller goes on with the error text as the ID, and its later checks fail
    // too.
    std::string AddAttachment(const std::string& file)
    {
        Result r = RunQbx({"add", m_Path, "--kind", "attachment", "--file", file});
        EXPECT_EQ(r.code, 0) << r.output;
        return Trim(r.output);
    }

    // Must stay declared before m_Path: members are initialised in the order of their declaration,
    // and m_Path is built from this one.
    std::string m_Folder;
    std::string m_Path;
};

TEST_F(AttachmentRoundTrip, ARandomAndAnEmptyFileComeBackByteForByte)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    // 3 MiB are 3145728 bytes. The fixed seed gives the same bytes in each run, so that a failure
    // can be repeated, and the cast keeps the low eight bits of each number, so zero bytes and
    // line ends occur among them.
    std::string random(3 * 1024 * 1024, '\0');
    std::mt19937 generator(29);
    for (char& c : random)
        c = static_cast<char>(generator());
    testsupport::WriteFile(m_Folder + "/random.bin", random);
    // The name has spaces, an umlaut and a sign outside Latin-1, so it also takes a non-ASCII name
    // through the command line. The content is empty, the lower limit for the stored count.
    const std::string emptyName = m_Folder + "/Leere Übersicht ✓.txt";
    testsupport::WriteFile(emptyName, "");
    const std::string big = AddAttachment(m_Folder + "/random.bin");
    const std::string empty = AddAttachment(emptyName);

    // A further process reads the data file here, so both items must have reached the disk and not
    // just the memory of the run that added them.
    Result tree = RunQbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    EXPECT_NE(tree.output.find("Attachment " + big), std::string::npos) << tree.output;
    EXPECT_NE(tree.output.find("Attachment " + empty), std::string::npos) << tree.output;

    Result out = RunQbx({"get", m_Path, big, "--out", m_Folder + "/random.out"});
    ASSERT_EQ(out.code, 0) << out.output;
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print megabytes of binary data on a
    // failure.
    EXPECT_TRUE(testsupport::ReadFile(m_Folder + "/random.out") == random);
    out = RunQbx({"get", m_Path, empty, "--out", m_Folder + "/empty.out"});
    ASSERT_EQ(out.code, 0) << out.output;
    // Checked apart from the content, so that the comparison with "" speaks of a file that was
    // written and is empty.
    ASSERT_TRUE(testsupport::FileExists(m_Folder + "/empty.out"));
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/empty.out"), "");
    // A copy written out is never executable.
    struct stat st {};
    ASSERT_EQ(::stat((m_Folder + "/random.out").c_str(), &st), 0);
    // 0111 are the execute bits of owner, group and others; none of the three may be set.
    EXPECT_EQ(st.st_mode & 0111, 0u);

    // One node stream holds the 32-bit little-endian count, then the bytes.
    Result found = RunPython({
        "import olefile, struct, sys\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "data = open(sys.argv[2], 'rb').read()\n"
        "needle = struct.pack('<i', len(data)) + data\n"
        "hits = [e[-1] for e in ole.listdir() if e[-1].isdigit() and needle in ole.openstream(e).read()]\n"
        "print(len(hits))\n",
        m_Path, m_Folder + "/random.bin"});
    ASSERT_EQ(found.code, 0) << found.output;
    // The count for 3145728 (0x00300000) is the bytes 00 00 30 00, and the needle is these four
    // followed by the whole file. The script looks only at streams whose name is all digits and
    // counts each at most once, so "1" means that exactly one of them holds the attachment.
    EXPECT_EQ(Trim(found.output), "1");
}

// An OLE object made from a file is a package: olefile opens the compound
// file that follows its size in the item's node stream, and our own coding
// of the package layout finds the file's name and bytes in it.
TEST_F(AttachmentRoundTrip, AnOleObjectIsAPackageOfTheFilesBytes)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    std::string bytes(70000, '\0');
    std::mt19937 generator(31);
    for (char& c : bytes)
        c = static_cast<char>(generator());
    testsupport::WriteFile(m_Folder + "/plan.odt", bytes);
    Result added = RunQbx({"add", m_Path, "--kind", "ole", "--file", m_Folder + "/plan.odt"});
    ASSERT_EQ(added.code, 0) << added.output;
    Result tree = RunQbx({"tree", m_Path});
    EXPECT_NE(tree.output.find("OLE Object " + Trim(added.output)), std::string::npos) << tree.output;
    // In each stream with a numeric name the script looks for the signature of a compound file and
    // reads the four bytes before it as its size; a position below 4 leaves no room for that size.
    // Within the inner file it drops the leading four bytes of the Ole10Native stream, skips two
    // more and reads the label up to its zero byte. The count of the file's bytes is taken from
    // just before them, at len(native) - 70000 - 4.
    Result found = RunPython({
        "import io, olefile, struct, sys\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "magic = bytes.fromhex('D0CF11E0A1B11AE1')\n"
        "for e in ole.listdir():\n"
        "    node = ole.openstream(e).read()\n"
        "    at = node.find(magic)\n"
        "    if not e[-1].isdigit() or at < 4:\n"
        "        continue\n"
        "    size = struct.unpack_from('<I', node, at - 4)[0]\n"
        "    inner = olefile.OleFileIO(io.BytesIO(node[at:at + size]))\n"
        "    native = inner.openstream('\\x01Ole10Native').read()[4:]\n"
        "    label = native[2:native.index(b'\\0', 2)]\n"
        "    tail = struct.unpack_from('<I', native, len(native) - len(open(sys.argv[2], 'rb').read()) - 4)[0]\n"
        "    print(inner.root.clsid, label.decode(), tail,\n"
        "          native.endswith(open(sys.argv[2], 'rb').read()))\n",
        m_Path, m_Folder + "/plan.odt"});
    ASSERT_EQ(found.code, 0) << found.output;
    // One line is printed for each stream that matches, so equality also proves that there is a
    // single package. In order: the class ID of the inner root, the label (the file's name without
    // its folder), the count before the bytes, and whether the stream ends with exactly these
    // bytes.
    EXPECT_EQ(Trim(found.output), "0003000C-0000-0000-C000-000000000046 plan.odt 70000 True");
    // No file was written under this name, so packaging must fail with code 1 and a message.
    Result missing = RunQbx({"add", m_Path, "--kind", "ole", "--file", m_Folder + "/gone.odt"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_NE(missing.output.find("Cannot package"), std::string::npos) << missing.output;
}

TEST_F(AttachmentRoundTrip, AFileTooLargeForTheCountIsRefusedAndTheDataFileKept)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string huge = m_Folder + "/huge.iso";
    // The size is 2^32 + 1 = 4294967297. Cut to 32 bits it would be 1, so a size check made after
    // such a cut would let the file pass; the size must be compared at full width.
    const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Sparse: no disk space is taken, the size is past 4 GB.
    ASSERT_EQ(::ftruncate(fd, (off_t {1} << 32) + 1), 0);
    ::close(fd);
    // The whole data file is kept in memory, so the last check finds any change that the refused
    // "add" makes to it, not just a new item.
    const std::string before = testsupport::ReadFile(m_Path);
    Result r = RunQbx({"add", m_Path, "--kind", "attachment", "--file", huge});
    EXPECT_EQ(r.code, 1) << r.output;
    // 2147483647 is 2^31 - 1, the largest value of a signed 32-bit count.
    EXPECT_NE(r.output.find("holds files of at most 2147483647 bytes"), std::string::npos) << r.output;
    EXPECT_TRUE(testsupport::ReadFile(m_Path) == before);
}

TEST_F(AttachmentRoundTrip, AnImageWrittenOutHasPillowsPixels)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string png = m_Folder + "/in.png";
    // Each of the 35 pixels has a colour of its own, for example (180, 200, 24) at x = 6, y = 4,
    // so swapped axes, flipped rows or exchanged channels would show. A row takes 7 * 3 = 21
    // bytes, no multiple of four, so a mistake with padded rows would show as well.
    Result made = RunPython({
        "from PIL import Image; import sys\n"
        "im = Image.new('RGB', (7, 5))\n"
        "im.putdata([(x * 30, y * 50, (x * y) % 256) for y in range(5) for x in range(7)])\n"
        "im.save(sys.argv[1])\n",
        png});
    ASSERT_EQ(made.code, 0) << made.output;
    Result added = RunQbx({"add", m_Path, "--kind", "image", "--file", png});
    ASSERT_EQ(added.code, 0) << added.output;
    const std::string out = m_Folder + "/out.png";
    Result got = RunQbx({"get", m_Path, Trim(added.output), "--out", out});
    ASSERT_EQ(got.code, 0) << got.output;
    // Pixels are compared, not file bytes, since two PNG files can code the same picture
    // differently. Converting both to RGB keeps a difference in pixel format, such as an added
    // alpha channel, out of the comparison.
    Result same = RunPython({
        "from PIL import Image; import sys\n"
        "a, b = Image.open(sys.argv[1]).convert('RGB'), Image.open(sys.argv[2]).convert('RGB')\n"
        "print(a.size == b.size and list(a.getdata()) == list(b.getdata()))\n",
        png, out});
    ASSERT_EQ(same.code, 0) << same.output;
    EXPECT_EQ(Trim(same.output), "True");
}

// A page stored as an HTML note keeps the pictures of its own folder, so
// that they show when the page's files are gone; what it names elsewhere is
// neither read nor changed.
TEST_F(AttachmentRoundTrip, AnHtmlNoteKeepsThePicturesOfItsPagesFolder)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    // The path is compared below with the one stored in the note, so symbolic links in the
    // temporary folder are resolved first. canonical() throws for a path that does not exist,
    // hence "/site" is added after the call.
    const std::string site = std::filesystem::canonical(m_Folder).string() + "/site";
    std::filesystem::create_directories(site + "/page_files");
    testsupport::WriteFile(site + "/page_files/rose.png", "rose bytes");
    // This file exists and can be read, one level above the page's folder. If the note leaves it
    // out, that is due to where it lies and not to a failed read.
    testsupport::WriteFile(m_Folder + "/secret.png", "not for the note");
    testsupport::WriteFile(site + "/page.html",
                           "<html><body><p>Roses</p><img src=\"page_files/rose.png\"><img src=\"../secret.png\">"
                           "<img src=\"http://127.0.0.1:9/r.png\"></body></html>");
    Result added = RunQbx({"add", m_Path, "--kind", "htmlnote", "--file", site + "/page.html"});
    ASSERT_EQ(added.code, 0) << added.output;

    CDataFileDocument doc;
    ASSERT_TRUE(doc.Open(m_Path, CDataFileDocument::Questions::DontAsk));
    CQBXID id;
    id.SetIDString(Trim(added.output));
    // The cast gives null both when no node has this ID and when the node is of another kind; the
    // ASSERT catches either before the pointer is used.
    auto* note = dynamic_cast<CHTMLNoteNode*>(doc.GetDocument().GetNodeByID(id, true, true));
    ASSERT_NE(note, nullptr);
    const CImageContainer& images = note->GetHTMLData().GetImages();
    // Of the three pictures in the page only the rose may be stored. This has to be an ASSERT
    // because image 0 is read next.
    ASSERT_EQ(images.GetImagesCount(), 1);
    const CImageData* rose = images.GetImage(0);
    EXPECT_EQ(rose->GetPath(), site + "/page_files/rose.png");
    const CSimpleRowBytes& bytes = rose->GetFileBytes();
    // The length is passed along because the bytes are file content and need no zero at their end.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), rose->GetFileLength()), "rose bytes");
    const std::string html = note->GetHTMLData().GetHTML();
    // The stored picture's src now is the URL of its absolute path, which ties it to the path of
    // the image in the container. The other two must stand exactly as the page had them.
    EXPECT_NE(html.find("src=\"" + Path2Url(site + "/page_files/rose.png") + "\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"../secret.png\""), std::string::npos) << html;
    EXPECT_NE(html.find("src=\"http://127.0.0.1:9/r.png\""), std::string::npos) << html;
}

TEST_F(AttachmentRoundTrip, AFileLinkKeepsItsAbsolutePath)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    testsupport::WriteFile(m_Folder + "/plan.odt", "PK");
    // A relative name, as the user types it in the folder of the file.
    std::string output;
    // The shell takes the word after its script as $0, here qbx, then the folder as $1 and the
    // data file as $2. The exec puts qbx in the shell's place, so the exit code is that of qbx,
    // and && keeps it from running in the wrong folder if cd fails.
    ASSERT_EQ(testsupport::RunProcess({"/bin/sh", "-c",
                                       "cd \"$1\" && exec \"$0\" add \"$2\" --kind filelink --file ./plan.odt 2>&1",
                                       QBX_PROGRAM, m_Folder, m_Path},
                                      &output),
              0)
        << output;
    Result tree = RunQbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    EXPECT_NE(tree.output.find("File Link {"), std::string::npos) << tree.output;
    // Without --caption the item is called as the file is.
    EXPECT_NE(tree.output.find("} plan.odt\n"), std::string::npos) << tree.output;
    // The text searched for is the folder and "/plan.odt" without the "./" that was typed, so a
    // path merely joined as "folder/./plan.odt" would not be found.
    Result listed = RunPython({
        "import olefile, sys, zlib\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "tree = zlib.decompress(ole.openstream('TREE').read()[8:])\n"
        "print(int(sys.argv[2].encode('utf-8') in tree))\n",
        m_Path, m_Folder + "/plan.odt"});
    ASSERT_EQ(listed.code, 0) << listed.output;
    // The item tree (zlib after its 8-byte header) holds the absolute path.
    EXPECT_EQ(Trim(listed.output), "1");
}

// A folder link's entries are listed by tree in each run, read from the
// disk, and never land in the data file.
TEST_F(AttachmentRoundTrip, TreeListsAFolderLinksEntriesWithoutSavingThem)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string disk = m_Folder + "/disk";
    ASSERT_EQ(::mkdir(disk.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((disk + "/Sub").c_str(), 0700), 0);
    testsupport::WriteFile(disk + "/Sub/deeper.txt", "d");
    testsupport::WriteFile(disk + "/plan.odt", "PK");
    // The folder is given with a slash at its end on purpose; the stored path is looked at further
    // down.
    Result added = RunQbx({"add", m_Path, "--kind", "folderlink", "--file", disk + "/", "--caption", "Disk"});
    ASSERT_EQ(added.code, 0) << added.output;
    Result tree = RunQbx({"tree", m_Path});
    ASSERT_EQ(tree.code, 0) << tree.output;
    // The two leading spaces are the indent of an item at the top level. The entries of the link
    // stand one level deeper, with four.
    const std::string link = "  Folder Link " + Trim(added.output) + " Disk\n";
    // Must stop the test here: with no match, find() gives npos, and adding the link's length to
    // it would wrap around and cut the output at a meaningless place.
    ASSERT_NE(tree.output.find(link), std::string::npos) << tree.output;
    // One level: the subfolder is shown, not opened.
    const std::string after = tree.output.substr(tree.output.find(link) + link.size());
    EXPECT_NE(after.find("    Folder Link {"), std::string::npos) << tree.output;
    EXPECT_NE(after.find(" Sub\n"), std::string::npos) << tree.output;
    EXPECT_NE(after.find("    File Link {"), std::string::npos) << tree.output;
    EXPECT_NE(after.find(" plan.odt\n"), std::string::npos) << tree.output;
    EXPECT_EQ(after.find("deeper.txt"), std::string::npos) << tree.output;
    // Written after the link was added and after the first listing, so it can only appear if
    // "tree" reads the folder anew.
    testsupport::WriteFile(disk + "/later.txt", "l");
    Result again = RunQbx({"tree", m_Path});
    EXPECT_NE(again.output.find(" later.txt\n"), std::string::npos) << again.output;
    Result stored = RunPython({
        "import olefile, sys, zlib\n"
        "ole = olefile.OleFileIO(sys.argv[1])\n"
        "tree = zlib.decompress(ole.openstream('TREE').read()[8:])\n"
        "print(int(sys.argv[2].encode() in tree), int(b'plan.odt' in tree))\n",
        m_Path, disk});
    ASSERT_EQ(stored.code, 0) << stored.output;
    // The path (without the slash typed) is stored, the entries are not.
    EXPECT_EQ(Trim(stored.output), "1 0");
    // With no caption the link is called after the last part of the path, and the slash at the end
    // must not make that part empty. The ID in the searched line tells this link from the "Sub"
    // entry listed under the first one.
    Result unnamed = RunQbx({"add", m_Path, "--kind", "folderlink", "--file", disk + "/Sub/"});
    ASSERT_EQ(unnamed.code, 0) << unnamed.output;
    EXPECT_NE(RunQbx({"tree", m_Path}).output.find("  Folder Link " + Trim(unnamed.output) + " Sub\n"),
              std::string::npos);
    Result notFolder = RunQbx({"add", m_Path, "--kind", "folderlink", "--file", disk + "/plan.odt"});
    EXPECT_NE(notFolder.code, 0);
    EXPECT_NE(notFolder.output.find("is not a folder"), std::string::npos) << notFolder.output;
}

// An image downloaded from a real HTTP server on 127.0.0.1: the user is
// named in the URL, the password comes from a descriptor and reaches the
// server, never the output; a missing picture is refused, its URL shown
// without the user.
TEST_F(AttachmentRoundTrip, AnImageComesFromAnHttpServerWithThePasswordFromADescriptor)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string served = m_Folder + "/served";
    ASSERT_EQ(::mkdir(served.c_str(), 0700), 0);
    Result made = RunPython({"from PIL import Image; import sys\n"
                             "im = Image.new('RGB', (4, 3), (200, 10, 60))\n"
                             "im.save(sys.argv[1])\n",
                             served + "/pic.png"});
    ASSERT_EQ(made.code, 0) << made.output;
    // The port is not fixed here but read from the server's first line of output, so the test
    // waits for that line before it sends a request.
    testsupport::CChildProcess server({QBX_PYTHON3, QBX_REMOTE_SERVER, served, m_Folder + "/requests.log"});
    const std::string port = server.ReadLine();
    ASSERT_FALSE(port.empty());
    testsupport::WriteFile(m_Folder + "/password", "pw-of-anna\n");
    // The shell gets the password file as $0 and the qbx command as "$@". It opens the file as
    // descriptor 3 and then becomes qbx, which inherits the descriptor, so the password is on no
    // command line. The arguments are taken by value because two words are added to them.
    auto withPassword = [&](std::vector<std::string> args) {
        args.push_back("--password-fd");
        args.push_back("3");
        return RunQbx(args, {"/bin/sh", "-c", "exec 3<\"$0\"; exec \"$@\"", m_Folder + "/password"});
    };
    Result added = withPassword({"add", m_Path, "--kind", "image", "--file",
                                 "http://anna@127.0.0.1:" + port + "/pic.png"});
    ASSERT_EQ(added.code, 0) << added.output;
    // The whole log is compared, so there was exactly one request by then, and its line carries no
    // user or password.
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/requests.log"), "/pic.png - auth\n");
    const std::string out = m_Folder + "/out.png";
    ASSERT_EQ(RunQbx({"get", m_Path, Trim(added.output), "--out", out}).code, 0);
    // The picture has 4 * 3 = 12 pixels of one colour, and PNG keeps them without loss, so an
    // exact comparison is right.
    Result same = RunPython({"from PIL import Image; import sys\n"
                             "print(list(Image.open(sys.argv[1]).convert('RGB').getdata()) == [(200, 10, 60)] * 12)\n",
                             out});
    EXPECT_EQ(Trim(same.output), "True") << same.output;
    Result missing = withPassword({"add", m_Path, "--kind", "image", "--file",
                                   "http://anna@127.0.0.1:" + port + "/gone.png"});
    EXPECT_EQ(missing.code, 1) << missing.output;
    // The URL was given with "anna@" and must be shown without it. The two checks after this one
    // search the whole output, not just this message.
    EXPECT_NE(missing.output.find("Cannot download http://127.0.0.1:" + port + "/gone.png"), std::string::npos)
        << missing.output;
    EXPECT_EQ(missing.output.find("anna"), std::string::npos) << missing.output;
    EXPECT_EQ(missing.output.find("pw-of-anna"), std::string::npos) << missing.output;
}

// An attachment sent to a real FTP server on 127.0.0.1 (pyftpdlib): under a
// temporary name first, renamed when whole, into a folder made for it; the
// password from a descriptor never shows.
TEST_F(AttachmentRoundTrip, GetSendsAnAttachmentToAnFtpServer)
{
    ASSERT_EQ(RunQbx({"new", m_Path}).code, 0);
    const std::string served = m_Folder + "/served";
    ASSERT_EQ(::mkdir(served.c_str(), 0700), 0);
    std::string bytes(70000, '\0');
    std::mt19937 generator(145);
    for (char& c : bytes)
        c = static_cast<char>(generator());
    testsupport::WriteFile(m_Folder + "/plan.bin", bytes);
    const std::string id = AddAttachment(m_Folder + "/plan.bin");
    // The server gets the same password as the file for descriptor 3 below; the two must be
    // changed together.
    testsupport::CChildProcess server({QBX_PYTHON3, QBX_FTP_SERVER, served, m_Folder + "/ftp.log", "pw-of-anna"});
    const std::string port = server.ReadLine();
    ASSERT_FALSE(port.empty());
    testsupport::WriteFile(m_Folder + "/password", "pw-of-anna\n");
    const std::vector<std::string> withPassword = {"/bin/sh", "-c", "exec 3<\"$0\"; exec \"$@\"", m_Folder + "/password"};
    // Only the served folder itself was made, not "in", so the upload has to create it.
    const std::string url = "ftp://anna@127.0.0.1:" + port + "/in/plan.bin";
    // The server offers no TLS: the password goes only when the user says so.
    Result refused = RunQbx({"get", m_Path, id, "--out", url, "--password-fd", "3"}, withPassword);
    EXPECT_EQ(refused.code, 1) << refused.output;
    EXPECT_NE(refused.output.find("offers no TLS for the password"), std::string::npos) << refused.output;
    // The refusal must come before the login starts: not even the user's name may have reached the
    // server.
    EXPECT_EQ(testsupport::ReadFile(m_Folder + "/ftp.log").find("USER"), std::string::npos);
    Result sent = RunQbx({"get", m_Path, id, "--out", url, "--password-fd", "3", "--password-in-clear"}, withPassword);
    ASSERT_EQ(sent.code, 0) << sent.output;
    EXPECT_TRUE(testsupport::ReadFile(served + "/in/plan.bin") == bytes);
    const std::string log = testsupport::ReadFile(m_Folder + "/ftp.log");
    // The temporary name is the target's with its extension replaced: plan.bin is sent as
    // plan.tbi.
    EXPECT_NE(log.find("STOR plan.tbi\n"), std::string::npos) << log;
    // Both commands are in one search text, so the rename has to go to the final name directly
    // after it is begun.
    EXPECT_NE(log.find("RNFR plan.tbi\nRNTO plan.bin\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("pw-of-anna"), std::string::npos) << log;
    // The port belongs to the FTP server, but that does not matter: the address is refused for its
    // scheme.
    Result http = RunQbx({"get", m_Path, id, "--out", "http://127.0.0.1:" + port + "/x.bin"});
    EXPECT_EQ(http.code, 1) << http.output;
    EXPECT_NE(http.output.find("ftp:// and ftps:// servers only"), std::string::npos) << http.output;
}

struct GetFailureCase {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> args;   // after "qbx"; FILE, ITEM, NOTE, OUT, PIPE... are put in
    // In the list below 2 stands for a command line that is wrong in itself, and 1 for a command
    // that was understood but could not be carried out.
    int code;
    const char* text;
};

class AttachmentCliFailure : public ::testing::TestWithParam<GetFailureCase> {};

TEST_P(AttachmentCliFailure, SaysWhatIsWrong)
{
    const std::string folder = testsupport::MakeTempFolder("att-fail");
    const std::string path = folder + "/data.wd3";
    ASSERT_EQ(RunQbx({"new", path}).code, 0);
    testsupport::WriteFile(folder + "/a.txt", "abc");
    Result added = RunQbx({"add", path, "--kind", "attachment", "--file", folder + "/a.txt"});
    ASSERT_EQ(added.code, 0) << added.output;
    Result note = RunQbx({"add", path, "--kind", "note", "--text", "x"});
    ASSERT_EQ(note.code, 0) << note.output;
    // Opening a pipe that has nobody at its other end normally blocks, so a qbx that simply opened
    // it would hang instead of reporting an error.
    const std::string pipe = folder + "/pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string linked = folder + "/linked";
    testsupport::WriteFile(linked, "kept");
    // Gives the file a second name. Replacing "linked" by a rename would leave the old content
    // under "other-name" and part the two, and this case expects qbx to refuse that.
    ASSERT_EQ(::link(linked.c_str(), (folder + "/other-name").c_str()), 0);
    std::vector<std::string> args;
    // A word is replaced only when it matches a placeholder as a whole; all others go to qbx as
    // they are. The real paths and IDs exist only once the test runs, which is why the list holds
    // placeholders.
    for (const std::string& word : GetParam().args) {
        if (word == "FILE")
            args.push_back(path);
        else if (word == "ITEM")
            args.push_back(Trim(added.output));
        else if (word == "NOTE")
            args.push_back(Trim(note.output));
        else if (word == "OUT")
            args.push_back(folder + "/out");
        else if (word == "MISSING")
            args.push_back(folder + "/missing.bin");
        else if (word == "NOFOLDER")
            args.push_back(folder + "/nofolder/out");
        else if (word == "FOLDER")
            args.push_back(folder);
        else if (word == "PIPE")
            args.push_back(pipe);
        else if (word == "LINKED")
            args.push_back(linked);
        else
            args.push_back(word);
    }
    Result r = RunQbx(args);
    EXPECT_EQ(r.code, GetParam().code) << r.output;
    EXPECT_NE(r.output.find(GetParam().text), std::string::npos) << r.output;
    // This and the checks after it run for every case, also for those that never name the file
    // concerned, so no failing command may leave an output file or touch the pipe or the linked
    // file.
    EXPECT_FALSE(testsupport::FileExists(folder + "/out"));
    struct stat st {};
    ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    EXPECT_EQ(testsupport::ReadFile(linked), "kept");
    // The data file still holds its items.
    Result tree = RunQbx({"tree", path});
    EXPECT_EQ(tree.code, 0) << tree.output;
    // This matters most for GetOverTheDataFile, where the attachment would otherwise have been
    // written over the file that holds it.
    EXPECT_NE(tree.output.find(Trim(added.output)), std::string::npos) << tree.output;
}

// The last argument names each test after its case instead of a number. FileForANote names a file
// that does not exist and still expects code 2, so the options must be checked before the disk is
// looked at. NotAPicture offers the data file itself as an image, a regular file that can be read
// but is no picture.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttachmentCliFailure,
    ::testing::Values(
        GetFailureCase {"AddWithoutFile", {"add", "FILE", "--kind", "attachment"}, 2, "Missing --file"},
        GetFailureCase {"FileForANote", {"add", "FILE", "--kind", "note", "--text", "x", "--file", "MISSING"}, 2,
                        "--file is for attachments, images, file links, folder links, HTML notes, OLE objects and data files"},
        GetFailureCase {"MissingFile", {"add", "FILE", "--kind", "attachment", "--file", "MISSING"}, 1,
                        "No such file or directory"},
        GetFailureCase {"AFolder", {"add", "FILE", "--kind", "attachment", "--file", "FOLDER"}, 1, "it is a folder"},
        GetFailureCase {"APipe", {"add", "FILE", "--kind", "attachment", "--file", "PIPE"}, 1,
                        "it is not a regular file"},
        GetFailureCase {"NotAPicture", {"add", "FILE", "--kind", "image", "--file", "FILE"}, 1,
                        "Cannot take the picture of"},
        GetFailureCase {"APipeForAPicture", {"add", "FILE", "--kind", "image", "--file", "PIPE"}, 1,
                        "it is not a regular file"},
        GetFailureCase {"GetWithoutOut", {"get", "FILE", "ITEM"}, 2, "--out is required"},
        GetFailureCase {"GetOfANote", {"get", "FILE", "NOTE", "--out", "OUT"}, 1,
                        "only attachments, images and mail items hold a file"},
        GetFailureCase {"GetIntoAMissingFolder", {"get", "FILE", "ITEM", "--out", "NOFOLDER"}, 1, "Cannot write"},
        GetFailureCase {"GetIntoAPipe", {"get", "FILE", "ITEM", "--out", "PIPE"}, 1,
                        "it is not a regular file"},
        GetFailureCase {"GetOverTheDataFile", {"get", "FILE", "ITEM", "--out", "FILE"}, 1,
                        "it is the data file"},
        GetFailureCase {"GetOverAFileWithTwoNames", {"get", "FILE", "ITEM", "--out", "LINKED"}, 1,
                        "it has other names (hard links)"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
