// Tracked changes against LibreOffice: the RTF the editor writes after
// typing and deleting with tracking on is read by LibreOffice with the
// same insertions and deletions by their authors (its ODT's content.xml,
// read by python3), and LibreOffice's RTF of an ODT with tracked changes
// opens in the editor with those changes, a picture taken out among them.
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"
#include "platform/ter/tests/testimages.h"
#include "platform/wintypes/clock.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool HaveTool(const char* path)
{
    struct stat st {};
    return ::stat(path, &st) == 0;
}

int Shell(const std::string& command)
{
    return std::system(command.c_str());
}

class LibreOfficeRevisions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(HaveTool("/usr/bin/soffice")) << "libreoffice-writer-nogui is not installed";
        m_sFolder = testsupport::MakeTempFolder("revisions");
    }
    // LibreOffice converts a file of the folder to the format, beside it.
    int Convert(const std::string& file, const std::string& format) const
    {
        // soffice names the result after the source: "ours.rtf" converted to "odt" gives ours.odt
        // in the same folder. The arguments reach the shell unquoted, so file and format have to
        // be free of blanks. Zero means success.
        return Shell("cd " + m_sFolder + " && timeout 300 soffice --headless --convert-to " + format + " --outdir " +
                     m_sFolder + " " + file + " >/dev/null 2>&1");
    }
    std::string m_sFolder;
};

TEST_F(LibreOfficeRevisions, LibreOfficeReadsTheInsertionsAndDeletionsWithTheirAuthors)
{
    // Set up before the editor works, so that the times stamped on the changes come from this
    // clock and not from the machine's.
    wintypes::CScopedManualClock clock;
    ter::CEditor editor;
    // The sentence goes in before tracking is on, so it is plain text that belongs to no change.
    editor.InsertText(0, "The quick fox jumps.");
    editor.Reset();
    editor.SetTrackChanges(true);
    editor.SetRevisionAuthor("Ada Lovelace");
    // Position 10 is just before "fox". The deletion below takes 4 to 10, right up to the
    // insertion, and the two stay separate changes because kind and author differ.
    editor.SetCaret(10);
    ASSERT_TRUE(editor.TypeText("brown "));
    editor.SetRevisionAuthor("Charles Babbage");
    ASSERT_TRUE(editor.DeleteRange(4, 10));   // "quick "
    ASSERT_EQ(editor.GetDocument().GetRevisions().size(), 2u);
    testsupport::WriteFile(m_sFolder + "/ours.rtf", ter::WriteRtf(editor.GetDocument()));
    ASSERT_EQ(Convert("ours.rtf", "odt"), 0);
    // Each change as "kind|author|text": an insertion's text is what stands
    // between its change marks, a deletion's is kept inside its region.
    const std::string script =
        "import re, sys, zipfile, xml.etree.ElementTree as ET\n"
        "raw = zipfile.ZipFile(sys.argv[1]).read('content.xml').decode('utf-8')\n"
        "T = '{urn:oasis:names:tc:opendocument:xmlns:text:1.0}'\n"
        "DC = '{http://purl.org/dc/elements/1.1/}'\n"
        "root = ET.fromstring(raw)\n"
        "def between(rid):\n"
        "    m = re.search('<text:change-start text:change-id=\"' + rid + '\"/>(.*?)<text:change-end text:change-id=\"' + rid + '\"/>', raw, re.S)\n"
        "    return re.sub('<[^>]*>', '', m.group(1)) if m else ''\n"
        "for region in root.iter(T + 'changed-region'):\n"
        "    rid = region.get(T + 'id') or region.get('{http://www.w3.org/XML/1998/namespace}id')\n"
        "    for kind in ('insertion', 'deletion'):\n"
        "        k = region.find(T + kind)\n"
        "        if k is None: continue\n"
        "        author = k.find('.//' + DC + 'creator').text\n"
        "        content = ''.join(''.join(p.itertext()) for p in k.findall(T + 'p')) if kind == 'deletion' else between(rid)\n"
        "        print(kind + '|' + author + '|' + content)\n";
    // The script judges nothing itself; it prints what LibreOffice stored, and the expectations
    // below search that output.
    testsupport::WriteFile(m_sFolder + "/read.py", script);
    const std::string out = m_sFolder + "/changes.txt";
    // The redirection puts a Python traceback into the same file, which the failure message then
    // shows.
    ASSERT_EQ(Shell("/usr/bin/python3 " + m_sFolder + "/read.py " + m_sFolder + "/ours.odt > " + out + " 2>&1"), 0)
        << testsupport::ReadFile(out);
    const std::string changes = testsupport::ReadFile(out);
    // Looked for as parts of the output, so order and further lines do not matter; the blank at
    // the end of "brown " belongs to the change.
    EXPECT_NE(changes.find("insertion|Ada Lovelace|brown "), std::string::npos) << changes;
    EXPECT_NE(changes.find("deletion|Charles Babbage|quick "), std::string::npos) << changes;
}

// LibreOffice writes a picture taken out as the deleted text around it
// (and reads back none, not even its own: so our writing is checked by our
// own reading). Its RTF opens with the picture marked taken out.
TEST_F(LibreOfficeRevisions, APictureTakenOutInLibreOfficeOpensMarkedTakenOut)
{
    const std::string png = testimages::MakePng(8, 8, 0, 160, 0);
    static const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string base64;
    // Three bytes make a 24-bit number that is cut into four groups of six bits, from the top.
    // Bytes missing at the end count as zero.
    for (std::size_t i = 0; i < png.size(); i += 3) {
        // Without unsigned char, a second or third byte of 0x80 or more would be sign-extended and
        // set all the bits above it.
        std::uint32_t n = static_cast<unsigned char>(png[i]) << 16;
        if (i + 1 < png.size())
            n |= static_cast<unsigned char>(png[i + 1]) << 8;
        if (i + 2 < png.size())
            n |= static_cast<unsigned char>(png[i + 2]);
        // With one byte left, size is i + 1, so k = 0 and 1 give digits and k = 2 and 3 give '=';
        // with two left only k = 3 pads. A full group of three gets four digits.
        for (std::size_t k = 0; k < 4; ++k)
            base64 += i + k <= png.size() ? kBase64[(n >> (18 - 6 * k)) & 63] : '=';
    }
    // The deleted paragraph holds nothing but the picture, anchored as a character; the single
    // mark in the text shows where it stood.
    const std::string fodt =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
        "<text:tracked-changes><text:changed-region text:id=\"ct1\"><text:deletion><office:change-info>"
        "<dc:creator>Ada Lovelace</dc:creator><dc:date>2026-01-02T10:00:00</dc:date></office:change-info>"
        "<text:p><draw:frame draw:name=\"p1\" text:anchor-type=\"as-char\" svg:width=\"0.4cm\" svg:height=\"0.4cm\">"
        "<draw:image><office:binary-data>" + base64 + "</office:binary-data></draw:image></draw:frame></text:p>"
        "</text:deletion></text:changed-region></text:tracked-changes>"
        "<text:p>before <text:change text:change-id=\"ct1\"/> after</text:p>"
        "</office:text></office:body></office:document>";
    testsupport::WriteFile(m_sFolder + "/picture.fodt", fodt);
    ASSERT_EQ(Convert("picture.fodt", "rtf"), 0);
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(testsupport::ReadFile(m_sFolder + "/picture.rtf"), doc));
    const std::vector<ter::SRevision> changes = doc.GetRevisions();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].nKind, ter::REV_DELETED);
    // nAuthor is an index into m_vRevAuthors; at() throws when it points outside.
    EXPECT_EQ(doc.m_vRevAuthors.at(static_cast<std::size_t>(changes[0].nAuthor)), "Ada Lovelace");
    ASSERT_EQ(changes[0].nTo, changes[0].nFrom + 1) << "the picture alone";
    // A picture stands in the text as one position, whose character format carries the object's
    // index; a negative nObject means that no object is there.
    const ter::CCharFormat& look = doc.GetFormat(doc.GetFormatAt(changes[0].nFrom));
    ASSERT_GE(look.nObject, 0) << "a picture";
    // The bytes have to come through base64, LibreOffice and the engine's RTF reader unchanged.
    EXPECT_EQ(doc.m_vObjects.at(static_cast<std::size_t>(look.nObject)).pict.sData, png);
}

TEST_F(LibreOfficeRevisions, AnOdtsTrackedChangesComeThroughLibreOfficesRtf)
{
    // The two kinds are stored differently: inserted words stand in the paragraph between two
    // marks, deleted words only inside their region, with a single mark at their place.
    const std::string fodt =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" office:version=\"1.2\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>"
        "<text:tracked-changes text:track-changes=\"true\">"
        "<text:changed-region text:id=\"ct1\"><text:insertion><office:change-info><dc:creator>Grace Hopper</dc:creator>"
        "<dc:date>2026-01-02T10:00:00</dc:date></office:change-info></text:insertion></text:changed-region>"
        "<text:changed-region text:id=\"ct2\"><text:deletion><office:change-info><dc:creator>Alan Turing</dc:creator>"
        "<dc:date>2026-01-02T11:00:00</dc:date></office:change-info><text:p>gone words </text:p></text:deletion>"
        "</text:changed-region></text:tracked-changes>"
        "<text:p>Kept <text:change-start text:change-id=\"ct1\"/>added words <text:change-end text:change-id=\"ct1\"/>"
        "and <text:change text:change-id=\"ct2\"/>the end.</text:p>"
        "</office:text></office:body></office:document>";
    testsupport::WriteFile(m_sFolder + "/theirs.fodt", fodt);
    ASSERT_EQ(Convert("theirs.fodt", "rtf"), 0);
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(testsupport::ReadFile(m_sFolder + "/theirs.rtf"), doc));
    std::string seen;
    for (const ter::SRevision& r : doc.GetRevisions()) {
        // A negative index turns into a huge number here, so the size test below catches it as
        // well and the name shows as "?".
        const std::size_t author = static_cast<std::size_t>(r.nAuthor);
        seen += std::string(r.nKind == ter::REV_INSERTED ? "+" : "-") + "[" +
                (author < doc.m_vRevAuthors.size() ? doc.m_vRevAuthors[author] : "?") + "]" +
                doc.GetPlainText(r.nFrom, r.nTo) + (r.nTime ? " timed" : "") + "\n";
    }
    // The two blanks before "timed" are the change's own last blank and the one of the suffix. An
    // author index without an entry would show as "?", a time of 0 as a missing "timed".
    EXPECT_EQ(seen, "+[Grace Hopper]added words  timed\n-[Alan Turing]gone words  timed\n");
    EXPECT_TRUE(doc.m_format.bRevisions) << "LibreOffice keeps the document's tracking";
}

}  // namespace
