// The attachments of old notes: file attachments at the versions where
// their record changes become embedded files whose bytes python3-olefile
// reads back from the new data file; element attachments become items
// under an "Attachments" topic; OLE attachments are not carried but the
// text shows their picture (Python reads the object and the picture out of
// the RTF); a linked file is read only inside the old file's folder; notes
// written again carry their files.
#include "components/converter/tests/converter_support.h"

#include "components/converter/elements/Attachments.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/Element.h"
#include "tests/support/assertions.h"
#include "tests/support/gsfobject.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

namespace {

using convtest::CImport;
using convtest::Hex;
using convtest::RootRecipe;

// The note, loaded again (the import frees what it saved).
CNoteNode* NoteAt(CImport& import, int index)
{
    // The cast gives null when the item at that place is not a note, so callers assert on the
    // result before they use it.
    auto* pNote = dynamic_cast<CNoteNode*>(import.File().GetFileItem()->GetNode(index, 0));
    if (pNote)
        pNote->MakeSureLoaded();
    return pNote;
}

// Every stream below the data file's "Attachments" storage as "name hex",
// as olefile reads them.
std::vector<std::string> AttachmentStreams(const std::string& path)
{
    std::string output;
    // The listing gives each stream as a list of path parts: the first part is the top storage,
    // the last the stream's own name. The content is printed in hex so that zeros and control
    // bytes survive the trip through text output.
    int rc = testsupport::RunProcess({"/usr/bin/python3", "-c",
                                      "import sys, olefile\n"
                                      "ole = olefile.OleFileIO(sys.argv[1])\n"
                                      "for e in ole.listdir(streams=True, storages=False):\n"
                                      "    if e[0] == 'Attachments':\n"
                                      "        print(e[-1], ole.openstream(e).read().hex())\n",
                                      path},
                                     &output);
    // The function returns a value, so a fatal assertion can't be used here; after a failure the
    // caller still gets whatever lines were printed.
    EXPECT_EQ(rc, 0) << output;
    return testsupport::SplitLines(output);
}

// One archive version with the optional record fields that matter there; the embedded bytes are
// the same in every row.
struct FileRow {
    std::string name;
    int version;
    // Extra fields of the file attachment (JSON, each with its comma).
    std::string extra;
    // True for the rows whose extra fields contain the image flag, since that flag must survive
    // the import.
    bool viewAsImage;
};

class OldFileAttachment : public ::testing::TestWithParam<FileRow> {};

// The bytes hold a zero, the old format's command bytes and the end byte.
const std::string kBytes("head\x00\x01\x02\x17\xff tail", 13);

// Takes one file attachment through both directions: into the new data file, where Python reads
// the stream, and out into an old file again, which the builder reads. The converter's own reader
// is thus not the judge of its own output.
TEST_P(OldFileAttachment, BecomesAnEmbeddedFileWithItsBytesAndGoesOutAgain)
{
    const FileRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldattach");
    const std::string note = R"({"kind": "note", "caption": "n", "text": "see \u0001A01\u0002 end", "attachments": [
        {"kind": "file", "id": 1, "name": "REPORT.TXT", "display": "Report.txt", "data_hex": ")" +
                             Hex(kBytes) + "\"" + row.extra + "}]}";
    convtest::BuildOldFile(RootRecipe(row.version, note), folder + "/old.wd2");

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNoteNode* pNote = NoteAt(import, 0);
    ASSERT_NE(pNote, nullptr);
    // The command is gone from the plain text but the blanks on both sides of it stay, hence two
    // in a row.
    EXPECT_EQ(CNoteNode::UniformLineEnds(pNote->GetPlainText(), "\n"), "see  end");
    CTXAttachments& objects = pNote->GetAttachments();
    ASSERT_EQ(objects.Count(), 1);
    EXPECT_EQ(objects.GetAt(0)->GetType(), CTXAttachment::ATT_FILE);
    // The embedded object keeps the file's name (the text's objects hold no
    // display name of their own).
    EXPECT_EQ(objects.GetAt(0)->GetFileName(), "REPORT.TXT");
    EXPECT_EQ(objects.GetAt(0)->GetViewAsImage(), row.viewAsImage);
    // The stream is named after the file in lower case, report.txt here. Comparing the whole list
    // also shows that nothing else was stored beside it.
    EXPECT_EQ(AttachmentStreams(folder + "/new.wd3"),
              std::vector<std::string>{CTXAttachment::Lower(objects.GetAt(0)->GetFileName()) + " " + Hex(kBytes)});

    // Written at 93 the note lists the file with its bytes again.
    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    EXPECT_NE(dump.find("\"data_hex\": \"" + Hex(kBytes) + "\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"name\": \"REPORT.TXT\""), std::string::npos) << dump;
    // On the way out the command stands at the front of the text and not where it was between the
    // two words. The doubled backslashes match the escapes as the dump prints them.
    EXPECT_NE(dump.find("\"text\": \"\\u0001A01\\u0002see  end\""), std::string::npos) << dump;
}

// The record changes at 54 (view-size flag), 66 (flags word), 74 (the
// collection), 80 (linked path), 82 (content ID) and 88 (a size after
// flag bit 5).
INSTANTIATE_TEST_SUITE_P(
    Rows, OldFileAttachment,
    ::testing::Values(FileRow{"V53", 53, "", false}, FileRow{"V54", 54, R"(, "view": [30, 40])", false},
                      FileRow{"V65", 65, "", false}, FileRow{"V66Image", 66, R"(, "image": true)", true},
                      FileRow{"V73", 73, "", false}, FileRow{"V74", 74, "", false},
                      FileRow{"V79", 79, "", false}, FileRow{"V80", 80, "", false},
                      FileRow{"V81", 81, R"(, "skipped_hex": "aabbcc")", false},
                      FileRow{"V82", 82, R"(, "cid": "part1@old")", false},
                      FileRow{"V88Size", 88, R"(, "size": [300, 200], "image": true)", true},
                      FileRow{"V93", 93, R"(, "cid": "x", "view": [10, 10])", false}),
    RowName<FileRow>);

// The files in the private temporary folder that hold the bytes.
int TemporariesHolding(const std::string& bytes)
{
    // The file's name is not known to the test, so a copy is recognised by its content alone.
    // Callers need bytes that no other temporary file is likely to hold.
    int count = 0;
    std::error_code error;
    // With the error argument a folder that can't be opened gives an empty listing instead of an
    // exception, and the count is then 0.
    for (const auto& entry : std::filesystem::directory_iterator(xdg::GetPrivateTempFolder(), error)) {
        if (entry.is_regular_file() && testsupport::ReadFile(entry.path().string()) == bytes)
            ++count;
    }
    return count;
}

// The temporary copy is tied to the life of the import object, not to the run: it is still there
// after Run has returned and is gone once the object has been destroyed.
TEST(OldFileAttachmentTemporary, GoesWithTheConversion)
{
    const std::string folder = testsupport::MakeTempFolder("oldattach");
    const std::string bytes = "the temporary copy's bytes";
    convtest::BuildOldFile(RootRecipe(93, R"({"kind": "note", "caption": "n", "text": "\u0001A01\u0002",
        "attachments": [{"kind": "file", "id": 1, "name": "t.txt", "data": ")" + bytes + "\"}]}"),
                           folder + "/old.wd2");
    {
        // The block around the import is what the test depends on, because its end destroys the
        // object between the two counts.
        CImport import;
        ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
        EXPECT_EQ(TemporariesHolding(bytes), 1);
    }
    EXPECT_EQ(TemporariesHolding(bytes), 0);
}

// A file stays with its note, while an attached element can't and becomes an ordinary item with
// its children below a new topic that follows the note.
TEST(OldElementAttachment, ATopicWithTwoChildrenComesUnderAnAttachmentsTopic)
{
    const std::string folder = testsupport::MakeTempFolder("oldattach");
    const std::string note = R"({"kind": "note", "caption": "n", "text": "a \u0001A01\u0002 b \u0001A02\u0002 c",
        "attachments": [{"kind": "file", "id": 1, "name": "a.bin", "data": "file bytes"},
        {"kind": "element", "id": 2, "item": {"kind": "topic", "caption": "Carried", "children": [
            {"kind": "note", "caption": "first", "text": "one"}, {"kind": "note", "caption": "second",
             "text": "two"}]}}]})";
    // Both rounds use the same folder, so the new file and its backup are removed at the end of a
    // round to let the next one start fresh.
    for (int version : {79, 93}) {
        SCOPED_TRACE(version);
        CImport import;
        ASSERT_EQ(import.RunRecipe(RootRecipe(version, note), folder), S_OK) << import.ErrorMessage();
        // Both commands disappear from the text, the one of the element as well, so no mark is
        // left in the note where the element was attached.
        EXPECT_EQ(import.Tree(), "note n\n| a  b  c\ntopic Attachments\n  topic Carried\n    note first\n    | one\n"
                                 "    note second\n    | two\n");
        ASSERT_NE(NoteAt(import, 0), nullptr);
        // The note had two attachments; the element no longer counts among them, and the file is
        // the one that remains.
        EXPECT_EQ(NoteAt(import, 0)->GetAttachments().Count(), 1);
        EXPECT_EQ(AttachmentStreams(folder + "/new.wd3"), std::vector<std::string>{"a.bin " + Hex("file bytes")});
        ::unlink((folder + "/new.wd3").c_str());
        ::unlink((folder + "/new.wd3.bak").c_str());
    }
}

TEST(OldElementAttachment, NotReferredFromTheTextIsNotConverted)
{
    const std::string folder = testsupport::MakeTempFolder("oldattach");
    // The text names attachment 7, which doesn't exist, and never names 2, which does. The unused
    // command is removed from the text all the same.
    const std::string note = R"({"kind": "note", "caption": "n", "text": "none \u0001A07\u0002 here",
        "attachments": [{"kind": "element", "id": 2, "item": {"kind": "note", "caption": "x", "text": "y"}}]})";
    CImport import;
    ASSERT_EQ(import.RunRecipe(RootRecipe(93, note), folder), S_OK) << import.ErrorMessage();
    // There is no Attachments topic at all, not an empty one, when no element is carried over.
    EXPECT_EQ(import.Tree(), "note n\n| none  here\n");
}

// A gsf-written storage in an OLE attachment is read and kept; the note
// leaves it out with a log line and gets its file and element attachments.
TEST(OldOleAttachment, IsLeftOutWhileTheFileAndTheElementComeOver)
{
    // An object of no known class with no picture to show: the text keeps
    // only its command.
    testsupport::CExpectedAssertions noPicture({"FALSE", "picture != nullptr", "!info.sData.empty()"},
                                               testsupport::CExpectedAssertions::Match::Whole);
    const std::string folder = testsupport::MakeTempFolder("oldattach");
    testsupport::WriteFile(folder + "/CONTENTS", "the object's own bytes");
    std::string output;
    // The folder is passed as the argument $0 and not pasted into the command, so the shell
    // doesn't interpret characters in its name. Changing into it first keeps the stream's name a
    // plain CONTENTS.
    ASSERT_EQ(testsupport::RunProcess({"/bin/sh", "-c", "cd \"$0\" && exec gsf createole object.ole CONTENTS", folder},
                                      &output),
              0)
        << output;
    // Three kinds in one note, with the OLE object between the other two, so leaving it out must
    // not disturb what comes before or after it.
    const std::string note = R"({"kind": "note", "caption": "n", "text": "a \u0001A01\u0002 b \u0001A02\u0002 c \u0001A03\u0002",
        "attachments": [{"kind": "file", "id": 1, "name": "a.bin", "data_hex": ")" + Hex(kBytes) + R"("},
        {"kind": "ole", "id": 2, "storage": ")" + folder + R"(/object.ole", "view": [10, 20]},
        {"kind": "element", "id": 3, "item": {"kind": "note", "caption": "carried", "text": "x"}}]})";
    for (int version : {74, 93}) {
        SCOPED_TRACE(version);
        convtest::BuildOldFile(RootRecipe(version, note), folder + "/old.wd2");
        // The size is taken anew in each round. Otherwise the second round could find the log line
        // of the first and pass without one of its own.
        const std::uint64_t logStart = convtest::LogSize();
        CImport import;
        ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
        // The third command stood at the very end of the text, so the blank before it is now the
        // last character of the line.
        EXPECT_EQ(import.Tree(), "note n\n| a  b  c \ntopic Attachments\n  note carried\n  | x\n");
        ASSERT_NE(NoteAt(import, 0), nullptr);
        EXPECT_EQ(NoteAt(import, 0)->GetAttachments().Count(), 1);
        EXPECT_EQ(AttachmentStreams(folder + "/new.wd3"), std::vector<std::string>{"a.bin " + Hex(kBytes)});
        EXPECT_NE(convtest::LogSince(logStart).find("OLE attachment - import not implemented"), std::string::npos);
        ::unlink((folder + "/new.wd3").c_str());
        ::unlink((folder + "/new.wd3.bak").c_str());
    }
}

class OldOlePicture : public ::testing::TestWithParam<std::string> {};

// The note is imported, its RTF is written to a file, and Python takes the object and the picture
// out of it to compare them with the files that served as input.
TEST_P(OldOlePicture, TheNoteTextShowsTheObjectAndItsPicture)
{
    const std::string folder = testsupport::MakeTempFolder("oldolepicture");
    testsupport::GsfObject(GetParam(), folder);
    const std::string storage = folder + "/object.ole";
    const std::string note = R"({"kind": "note", "caption": "n", "text": "a \u0001A01\u0002 b",
        "attachments": [{"kind": "ole", "id": 1, "storage": ")" + storage + R"(", "view": [3, 2]}]})";
    convtest::BuildOldFile(RootRecipe(93, note), folder + "/old.wd2");
    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNoteNode* pNote = NoteAt(import, 0);
    ASSERT_NE(pNote, nullptr);
    // The object lives on in the RTF itself and is not listed among the note's attachments.
    EXPECT_EQ(pNote->GetAttachments().Count(), 0);
    CRowBytes bytes;
    pNote->GetData().GetBuffer(bytes);
    // The length is given explicitly because the buffer is bytes with a size, not a string whose
    // end could be found by a zero.
    testsupport::WriteFile(folder + "/note.rtf",
                           std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize()));
    // Python's own reading: the object's data in the OLE 1 form (version,
    // format 2, class, topic, item, native data) holds the compound file
    // with the same streams; the result's picture is the bitmap's bytes.
    std::string output;
    // The pattern demands an embedded object directly followed by a result with a bitmap, so a
    // missing picture or another picture format ends the script with a failure. Streams are sorted
    // and compared by path and content, since the compound file may be laid out differently from
    // the original.
    const int rc = testsupport::RunProcess(
        {"/usr/bin/python3", "-c", R"PY(
import io, re, struct, sys, olefile
folder = sys.argv[1]
rtf = open(folder + '/note.rtf', 'rb').read().decode('latin-1')
m = re.search(r'\{\\object\\objemb\\objw(\d+)\\objh(\d+)\{\\\*\\objdata ([0-9a-f\s]+)\}\{\\result\{\\pict\\dibitmap0([^ ]*) ([0-9a-f\s]+)\}\}\}', rtf)
assert m, rtf
print('extent', m.group(1), m.group(2), m.group(4))
data = bytes.fromhex(re.sub(r'\s', '', m.group(3)))
version, fmt = struct.unpack_from('<II', data, 0)
at = 8
names = []
for _ in range(3):
    n, = struct.unpack_from('<I', data, at)
    names.append(data[at + 4:at + 4 + n].rstrip(b'\0').decode())
    at += 4 + n
size, = struct.unpack_from('<I', data, at)
native = data[at + 4:at + 4 + size]
print('ole1', hex(version), fmt, names[1:], len(native) == size)
def streams(blob):
    ole = olefile.OleFileIO(io.BytesIO(blob))
    return sorted((('/'.join(e)), ole.openstream(e).read()) for e in ole.listdir())
print('same streams', streams(native) == streams(open(folder + '/object.ole', 'rb').read()))
print('same picture', bytes.fromhex(re.sub(r'\s', '', m.group(5))) == open(folder + '/dib.bin', 'rb').read())
)PY",
         folder},
        &output);
    ASSERT_EQ(rc, 0) << output;
    // The picture is 2 by 2 pixels with a goal of 30, so 15 units to a pixel, and the object's
    // extent is the same 30 by 30. The record's own view of 3 by 2 doesn't show up in it. The
    // class name is left out of the printed names, which are the empty topic and item.
    EXPECT_EQ(output, "extent 30 30 \\picw2\\pich2\\picwgoal30\\pichgoal30\n"
                      "ole1 0x501 2 ['', ''] True\n"
                      "same streams True\n"
                      "same picture True\n");
}

// Both kinds of presentation must lead to the same expected output, so a metafile has to arrive as
// a bitmap as well.
INSTANTIATE_TEST_SUITE_P(Presentations, OldOlePicture, ::testing::Values("dib", "metafile"));

// One place for the linked file and whether its bytes may end up in the new data file.
struct LinkRow {
    std::string name;
    // Where the linked file lies: "inside", "outside", "link" (a symbolic
    // link inside to a file outside), "missing".
    std::string where;
    bool embedded;
};

class OldLinkedFile : public ::testing::TestWithParam<LinkRow> {};

// A link in an old file could name any path on the machine, so the import reads it when it leads
// into the old file's own folder and drops the attachment otherwise.
TEST_P(OldLinkedFile, IsReadOnlyInsideTheOldFilesFolder)
{
    const LinkRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("oldlinked");
    const std::string elsewhere = testsupport::MakeTempFolder("elsewhere");
    testsupport::WriteFile(folder + "/inside.txt", "inside bytes");
    testsupport::WriteFile(elsewhere + "/secret.txt", "not to be read");
    std::string linked;
    if (row.where == "inside") {
        // A relative name is resolved against the folder of the old file, not the working
        // directory of the test.
        linked = "inside.txt";
    } else if (row.where == "outside") {
        linked = elsewhere + "/secret.txt";
    } else if (row.where == "link") {
        // The link's own path lies inside the folder and its target outside. Comparing path texts
        // would accept it, so the target has to be resolved before the folder is checked.
        ASSERT_EQ(::symlink((elsewhere + "/secret.txt").c_str(), (folder + "/link.txt").c_str()), 0);
        linked = "link.txt";
    } else {
        linked = "missing.txt";
    }
    const std::string note = R"({"kind": "note", "caption": "n", "text": "\u0001A01\u0002", "attachments": [
        {"kind": "file", "id": 1, "name": "f.txt", "linked": ")" + linked + "\"}]}";
    convtest::BuildOldFile(RootRecipe(93, note), folder + "/old.wd2");
    const std::uint64_t logStart = convtest::LogSize();
    CImport import;
    // The run succeeds in all four rows: an attachment that can't be read is left out and logged,
    // and the rest of the file still comes over.
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    CNoteNode* pNote = NoteAt(import, 0);
    ASSERT_NE(pNote, nullptr);
    const std::vector<std::string> streams = AttachmentStreams(folder + "/new.wd3");
    if (row.embedded) {
        EXPECT_EQ(streams, std::vector<std::string>{"f.txt " + Hex("inside bytes")});
    } else {
        EXPECT_EQ(pNote->GetAttachments().Count(), 0);
        EXPECT_EQ(streams, std::vector<std::string>());
        // A file outside the folder and a missing one are reported by the same line, so this check
        // can't tell the two cases apart.
        EXPECT_NE(convtest::LogSince(logStart).find("File attachment import failed!"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, OldLinkedFile,
                         ::testing::Values(LinkRow{"Inside", "inside", true}, LinkRow{"Outside", "outside", false},
                                           LinkRow{"LinkToOutside", "link", false},
                                           LinkRow{"Missing", "missing", false}),
                         RowName<LinkRow>);

// One archive version, with or without a file in the attachment item, as the record has to be read
// correctly in both cases.
struct ItemRow {
    std::string name;
    int version;
    bool withFile;
};

class OldAttachmentItem : public ::testing::TestWithParam<ItemRow> {};

// Here the attachment is an item of the tree and not part of a note, so its file hangs on the item
// itself and no command in a text refers to it.
TEST_P(OldAttachmentItem, BecomesAnAttachmentWithItsFileAndGoesOutAgain)
{
    const ItemRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("olditem");
    std::string item = R"({"kind": "attachment", "caption": "Beleg", "page": "p.htm")";
    // The file is an optional object inside the item. Its text starts with a comma and closes its
    // own brace; the item's brace is added afterwards in either case.
    if (row.withFile)
        item += R"(, "file": {"id": 7, "name": "SCAN.PNG", "display": "Scan.png", "image": true, "data_hex": ")" +
                Hex(kBytes) + "\"}";
    item += "}";
    const std::string recipe = RootRecipe(row.version, item);
    convtest::BuildOldFile(recipe, folder + "/old.wd2");

    CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK) << import.ErrorMessage();
    EXPECT_EQ(import.Tree(), convtest::TreeOfRecipe(recipe));
    auto* pItem = dynamic_cast<CAttachmentNode*>(import.File().GetFileItem()->GetNode(0, 0));
    ASSERT_NE(pItem, nullptr);
    // The bytes are read from the item only after it has been loaded again, because the import
    // frees what it has saved.
    pItem->MakeSureLoaded();
    if (!row.withFile) {
        // An item without a file must come over as an item with empty bytes and an empty name, not
        // be skipped. The export below looks for the file's data, so the row ends here.
        EXPECT_TRUE(pItem->GetBytes().empty());
        EXPECT_EQ(pItem->GetFileName(), "");
        return;
    }
    EXPECT_EQ(pItem->GetFileName(), "SCAN.PNG");
    // Unlike a file attached to a note, the item keeps the display name next to the file name.
    EXPECT_EQ(pItem->GetDisplayName(), "Scan.png");
    // The string is built from the two iterators, so a zero among the bytes doesn't cut the
    // comparison short.
    EXPECT_EQ(std::string(pItem->GetBytes().begin(), pItem->GetBytes().end()), kBytes);

    ASSERT_EQ(import.WriteOld(folder + "/out.wd2"), S_OK);
    EXPECT_EQ(convtest::TreeOfOldFile(folder + "/out.wd2"), import.Tree());
    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    // The search text spans three neighbouring fields, so it relies on the dump printing data_hex,
    // display and name in this order with nothing between them.
    EXPECT_NE(dump.find("\"data_hex\": \"" + Hex(kBytes) + "\", \"display\": \"Scan.png\", \"name\": \"SCAN.PNG\""),
              std::string::npos)
        << dump;
}

// Below 88 the item's record carries the file after a flag byte; from 88
// the item base does (D2 bit 16 below 90, presence bit 3 from 90).
INSTANTIATE_TEST_SUITE_P(Rows, OldAttachmentItem,
                         ::testing::Values(ItemRow{"V79", 79, true}, ItemRow{"V82", 82, true},
                                           ItemRow{"V87NoFile", 87, false}, ItemRow{"V87", 87, true},
                                           ItemRow{"V88", 88, true}, ItemRow{"V89", 89, true},
                                           ItemRow{"V90", 90, true}, ItemRow{"V93", 93, true},
                                           ItemRow{"V93NoFile", 93, false}),
                         RowName<ItemRow>);

// An old note's commands name at most 99 attachments: the rest is a fault.
TEST(OldNoteExport, ANoteWithOver99EmbeddedFilesExports99AndReportsTheRest)
{
    const std::string folder = testsupport::MakeTempFolder("export99");
    // The file gets a pointer to these options, so they are declared first and destroyed after it.
    convtest::CRecordingOptions options;
    CDataFileDocument file(&options);
    ASSERT_EQ(file.Create(folder + "/source.wd3"), S_OK);
    auto* pNote = dynamic_cast<CNoteNode*>(file.GetDocument().CreateNode(NT_NOTE, false));
    ASSERT_NE(pNote, nullptr);
    pNote->SetCaption("Viele");
    pNote->SetText("text");
    // The commands have two digits for the number, which makes 99 the highest. With 101 files, two
    // are left over, one more than needed to see whether leftovers are reported singly or
    // together.
    for (int i = 1; i <= 101; ++i) {
        const std::string path = folder + "/f" + std::to_string(i) + ".txt";
        testsupport::WriteFile(path, "file " + std::to_string(i));
        pNote->GetData().GetAttachments().Add(new CTXFileAttachment(pNote, pNote->GetData().GetNextAttID(), path));
    }
    file.GetFileItem()->AddNode(pNote);

    CLegacyImport converter;
    ASSERT_EQ(converter.SaveFile(*file.GetFileItem(), folder + "/out.wd2", false), S_OK);
    old_qb::CItemFaultInfoList faults;
    converter.GetFaults(faults);
    // The note is reported once, not once for each of the two files left out, and the save as a
    // whole still succeeds.
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.front().GetItemCaption(), "Viele");

    const std::string dump = convtest::RunBuilder({"read", folder + "/out.wd2"});
    std::size_t files = 0;
    // Starting one character after the last hit keeps the search from finding the same place
    // again.
    for (std::size_t at = dump.find("\"kind\": \"file\""); at != std::string::npos;
         at = dump.find("\"kind\": \"file\"", at + 1))
        ++files;
    EXPECT_EQ(files, 99u);
    // The number 99 belongs to the 99th file, which shows that the first files are kept in their
    // order and the ones at the end are dropped. The closing quote makes sure the content ends
    // there.
    EXPECT_NE(dump.find("\"id\": 99, \"data_hex\": \"" + Hex("file 99") + "\""), std::string::npos);
    EXPECT_EQ(dump.find(Hex("file 100")), std::string::npos);
}

TEST(OldFileAttachmentNames, ValidFileNamesAndDisplayNames)
{
    // The colon, the question mark and the tab are removed without a replacement, while the byte
    // E9 is kept, so letters above ASCII survive in a name.
    EXPECT_EQ(old_qb::CFileAttachment::MakeValidFileName("a:b?c\td\xe9.txt"), "abcd\xe9.txt");
    old_qb::CFileAttachment upper;
    // The folder part is cut off. A name entirely in capitals gets a friendlier display name, with
    // the first letter kept and the others lowered; the stored file name stays as it was.
    upper.SetFileName("/x/REPORT.DOC");
    EXPECT_EQ(upper.m_strFileName, "REPORT.DOC");
    EXPECT_EQ(upper.m_strDisplayName, "Report.doc");
    old_qb::CFileAttachment mixed;
    mixed.SetFileName("/x/READme.TXT");
    // A name that already has small letters is taken as deliberate and shown unchanged, including
    // its extension in capitals.
    EXPECT_EQ(mixed.m_strDisplayName, "READme.TXT");
    old_qb::CFileAttachment empty;
    // A file of zero bytes is a valid attachment: loading it reports success, and the empty
    // content is not treated as a failed read.
    ASSERT_TRUE(empty.LoadFromFile("zero.bin", reinterpret_cast<const BYTE*>(""), 0));
    EXPECT_EQ(empty.GetObjectSize(), 0u);
    EXPECT_TRUE(empty.GetBytes().empty());
    EXPECT_EQ(empty.m_nKind, 1);
}

}  // namespace
