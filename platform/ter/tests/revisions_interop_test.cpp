// Tracked changes against LibreOffice: the RTF the editor writes after
// typing and deleting with tracking on is read by LibreOffice with the
// same insertions and deletions by their authors (its ODT's content.xml,
// read by python3), and LibreOffice's RTF of an ODT with tracked changes
// opens in the editor with those changes.
#include "platform/ter/tereditor.h"
#include "platform/ter/terrtf.h"
#include "platform/wintypes/clock.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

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
    std::string m_sFolder;
};

TEST_F(LibreOfficeRevisions, LibreOfficeReadsTheInsertionsAndDeletionsWithTheirAuthors)
{
    wintypes::CScopedManualClock clock;
    ter::CEditor editor;
    editor.InsertText(0, "The quick fox jumps.");
    editor.Reset();
    editor.SetTrackChanges(true);
    editor.SetRevisionAuthor("Ada Lovelace");
    editor.SetCaret(10);
    ASSERT_TRUE(editor.TypeText("brown "));
    editor.SetRevisionAuthor("Charles Babbage");
    ASSERT_TRUE(editor.DeleteRange(4, 10));   // "quick "
    ASSERT_EQ(editor.GetDocument().GetRevisions().size(), 2u);
    testsupport::WriteFile(m_sFolder + "/ours.rtf", ter::WriteRtf(editor.GetDocument()));
    ASSERT_EQ(Shell("cd " + m_sFolder + " && timeout 300 soffice --headless --convert-to odt --outdir " + m_sFolder +
                  " ours.rtf >/dev/null 2>&1"),
              0);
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
    testsupport::WriteFile(m_sFolder + "/read.py", script);
    const std::string out = m_sFolder + "/changes.txt";
    ASSERT_EQ(Shell("/usr/bin/python3 " + m_sFolder + "/read.py " + m_sFolder + "/ours.odt > " + out + " 2>&1"), 0)
        << testsupport::ReadFile(out);
    const std::string changes = testsupport::ReadFile(out);
    EXPECT_NE(changes.find("insertion|Ada Lovelace|brown "), std::string::npos) << changes;
    EXPECT_NE(changes.find("deletion|Charles Babbage|quick "), std::string::npos) << changes;
}

TEST_F(LibreOfficeRevisions, AnOdtsTrackedChangesComeThroughLibreOfficesRtf)
{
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
    ASSERT_EQ(Shell("cd " + m_sFolder + " && timeout 300 soffice --headless --convert-to rtf --outdir " + m_sFolder +
                  " theirs.fodt >/dev/null 2>&1"),
              0);
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(testsupport::ReadFile(m_sFolder + "/theirs.rtf"), doc));
    std::string seen;
    for (const ter::SRevision& r : doc.GetRevisions()) {
        const std::size_t author = static_cast<std::size_t>(r.nAuthor);
        seen += std::string(r.nKind == ter::REV_INSERTED ? "+" : "-") + "[" +
                (author < doc.m_vRevAuthors.size() ? doc.m_vRevAuthors[author] : "?") + "]" +
                doc.GetPlainText(r.nFrom, r.nTo) + (r.nTime ? " timed" : "") + "\n";
    }
    EXPECT_EQ(seen, "+[Grace Hopper]added words  timed\n-[Alan Turing]gone words  timed\n");
    EXPECT_TRUE(doc.m_format.bRevisions) << "LibreOffice keeps the document's tracking";
}

}  // namespace
