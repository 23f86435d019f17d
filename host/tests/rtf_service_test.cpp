// The host's rich-text service as the item kinds meet it: the thread's main
// window answers their requests, notes are built of other items and read
// back by unrtf and LibreOffice, texts are joined.
#include "host/common/RTFService.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "host/common/RTFBuild.h"
#include "host/tests/rtfhost.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/oledata.h"
#include "platform/wintypes/messages.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using qbxhost::CRTFBuild;
using qbxhost::CRTFService;
using qbxtest::RTFHost;

// --- The service's answers -----------------------------------------------------------

TEST(RTFServiceAnswers, ContextsAreOpenedWithFreshIdentifiersAndOnlyOpenOnesAnswer)
{
    // A service of the test's own rather than the thread's, so its count of open contexts starts
    // from nothing and the 2 below is exact.
    CRTFService service;
    CRTFRequest first, second;
    // A request left as constructed opens a context: the answer is 1 and the new identifier is
    // written into m_ID.
    ASSERT_EQ(service.Answer(first), 1);
    ASSERT_EQ(service.Answer(second), 1);
    EXPECT_NE(first.m_ID, second.m_ID);
    EXPECT_NE(first.m_ID, CQBXID::s_NullID);
    EXPECT_EQ(service.GetOpenCount(), 2u);

    // Copying the opened request carries its m_ID along, which is how the later requests name
    // their context. The code and the argument are then set for each case.
    CRTFRequest row = first;
    row.m_nCode = CRTFRequest::kTableRow;
    row.m_pArg1 = "a\r\nb";
    EXPECT_EQ(service.Answer(row), 0) << "a table row holds no line end";
    row.m_nCode = 77;
    EXPECT_EQ(service.Answer(row), 0) << "an unknown code";
    CRTFRequest end = first;
    end.m_nCode = CRTFRequest::kEnd;
    EXPECT_EQ(service.Answer(end), 1);
    EXPECT_EQ(service.Answer(end), 0) << "a context ends once";
    CRTFRequest text = first;
    text.m_nCode = CRTFRequest::kText;
    text.m_pArg1 = "late";
    EXPECT_EQ(service.Answer(text), 0) << "a closed context takes nothing";
    // The first context has ended and the second was never touched, so one stays open. The refused
    // requests in between changed nothing in the count.
    EXPECT_EQ(service.GetOpenCount(), 1u);
    CRTFRequest none;
    none.m_nCode = CRTFRequest::kStore;
    EXPECT_EQ(service.Answer(none), 0) << "a context never opened";
}

TEST(RTFBuildPieces, LevelsIndentTabRowsBecomeTablesAndLinksFields)
{
    CRTFBuild build;
    build.AppendText("Trip", ter::CCharFormat {}, 0);
    // The line end splits this into two paragraphs, and both must get the level's indent: level 2
    // shows as two tabs before "Day 1" and again before "and night".
    build.AppendText("Day 1\r\nand night", ter::CCharFormat {}, 2);
    build.AppendTableRow({"left", "right"}, ter::CCharFormat {}, 1);
    build.AppendTableRow({"one", "two"}, ter::CCharFormat {}, 1);
    build.AppendHyperlink("Docs", "https://docs.example/\"x", 1);
    // Level -1 reads back without a tab, just as level 0 does for "Trip".
    build.AppendText("after", ter::CCharFormat {}, -1);

    // Written and read again, as a note keeps it.
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(ter::WriteRtf(build.GetDocument()), doc));
    ter::SPlainTextOptions plain;
    plain.sParaEnd = "|";
    // Cell and row ends are written as sParaEnd too. The first table row is therefore
    // "left|right||": one mark for each of its two cells and one for the row. The table's level 1
    // adds no tab to its cells, while the link at the same level has one.
    EXPECT_EQ(doc.GetPlainText(plain), "Trip|\t\tDay 1|\t\tand night|left|right||one|two||\tDocs|after");
    int nCells = 0, nRows = 0;
    for (const ter::CParagraph& para : doc.m_vParas) {
        nCells += para.eEnd == ter::EParaEnd::Cell ? 1 : 0;
        nRows += para.eEnd == ter::EParaEnd::Row ? 1 : 0;
    }
    EXPECT_EQ(nCells, 4);
    EXPECT_EQ(nRows, 2);
    ASSERT_EQ(doc.m_vFields.size(), 1u);
    EXPECT_EQ(doc.m_vFields[0].GetHyperlinkTarget(), "https://docs.example/x") << "the quote cannot end the field";
}

// --- Notes built of other items ------------------------------------------------------

int RunShell(const std::string& command) { return std::system(command.c_str()); }

// The text between the first from and the next to after it. Without from the result is empty;
// without to it is the whole rest. Between("<td x>Tent</td>", ">", "</td>") gives "Tent".
std::string Between(const std::string& text, const std::string& from, const std::string& to)
{
    const std::size_t a = text.find(from);
    if (a == std::string::npos)
        return std::string();
    const std::size_t b = text.find(to, a + from.size());
    return text.substr(a + from.size(), b == std::string::npos ? std::string::npos : b - a - from.size());
}

// The lines of unrtf's text after its banner. unrtf writes a tab as blanks
// on a line of their own: they go back in front of the line they indent.
std::vector<std::string> UnrtfLines(const std::string& folder, const std::string& rtf)
{
    // A failed or timed-out run gives a one-line list instead of an empty one, so the caller's
    // message shows what happened when no caption is found.
    if (RunShell("cd " + folder + " && timeout 60 unrtf --text " + rtf + " > unrtf.out 2>/dev/null") != 0)
        return {"unrtf failed"};
    std::vector<std::string> lines;
    bool bBody = false;
    for (std::string line : testsupport::SplitLines(testsupport::ReadFile(folder + "/unrtf.out"))) {
        // rfind with position 0 tests whether the line starts with the dashes. The lines up to
        // this one are the banner and are dropped.
        if (line.rfind("-----------------", 0) == 0) {
            bBody = true;
            continue;
        }
        // Its notes ("### picture data found, ...") run to the line's end.
        line = line.substr(0, line.find("###"));
        if (!bBody || line.empty())
            continue;
        // A kept line of nothing but blanks is an indent waiting for its text: "    " followed by
        // "Memo" becomes "    Memo", which Places can then see as indented. Empty lines were
        // skipped above, so they cannot come between the two.
        if (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
            lines.back() += line;
        else
            lines.push_back(line);
    }
    return lines;
}

// Where each of the texts first begins a line (-1 when nowhere): a text
// that starts with a tab begins an indented line (blanks or tabs before
// it), any other an unindented one.
std::vector<int> Places(const std::vector<std::string>& lines, const std::vector<std::string>& texts)
{
    std::vector<int> places;
    for (const std::string& text : texts) {
        const bool bIndented = !text.empty() && text[0] == '\t';
        const std::string words = bIndented ? text.substr(1) : text;
        int at = -1;
        for (std::size_t i = 0; i < lines.size() && at < 0; ++i) {
            const std::size_t start = lines[i].find_first_not_of(" \t");
            // The words are compared as a beginning, so a line may go on after them. The text
            // "\tMemo" finds "    Memo", where start is 4, but not "Memo", where start is 0. A
            // blank line has no start and matches nothing. Each text is searched from the top; the
            // order is left to the caller.
            if (start != std::string::npos && (start > 0) == bIndented && lines[i].compare(start, words.size(), words) == 0)
                at = static_cast<int>(i);
        }
        places.push_back(at);
    }
    return places;
}

TEST_F(RTFHost, ATopicWithNotesAPictureADatabaseAndAWebPageBecomesARichNoteOthersRead)
{
    const std::string png = Png(48, 32);
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    CElement* pDay = Add(pTopic, NT_TOPIC, "Day one");
    static_cast<CNoteNode*>(Add(pDay, NT_NOTE, "Memo"))->SetBodyAsPlainText("pack the tent");
    auto* pSketch = static_cast<CNoteNode*>(Add(pDay, NT_NOTE, "Sketch"));
    // The sketch brings a picture of its own, so the finished note must show two: this one and the
    // map.
    const std::string sketch = RtfWithPicture("drawn route", Png(16, 16));
    pSketch->GetData().SetRTFData(reinterpret_cast<const BYTE*>(sketch.data()), static_cast<DWORD>(sketch.size()),
                                  std::string(), true, true);
    const std::string folder = testsupport::MakeTempFolder("richnote");
    testsupport::WriteFile(folder + "/map.png", png);
    ASSERT_TRUE(static_cast<CImageNode*>(Add(pTopic, NT_IMAGE, "Map"))->CreateFromFile((folder + "/map.png").c_str()));
    auto* pCosts = static_cast<CDataBaseNode*>(Add(pTopic, NT_DATABASE, "Costs"));
    pCosts->AddField(static_cast<NODETYPE>(15))->SetCaption("Item");
    pCosts->AddField(static_cast<NODETYPE>(15))->SetCaption("Price");
    const std::vector<std::pair<std::string, std::string>> rows {{"Tent", "120"}, {"Stove", "45"}};
    // Records are added up to the number needed, so any that a new database already has are used
    // rather than added to.
    while (pCosts->GetCountRecord() < static_cast<int>(rows.size()))
        pCosts->AddRecord();
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (int f = 0; f < 2; ++f) {
            // The cell's value is fetched, changed and set back, so it keeps the form its field
            // gave it.
            CDBValue value = pCosts->GetField(f)->GetDBValue(static_cast<int>(r));
            value.SetCommonValue(f == 0 ? rows[r].first : rows[r].second);
            pCosts->GetField(f)->SetDBValue(static_cast<int>(r), value);
        }
    }
    static_cast<CWebPageNode*>(Add(pTopic, NT_WEB_PAGE, "Docs"))->SetLocationURL("https://docs.example/");

    // Creating the note from the topic runs the whole build: the items' requests go to the
    // thread's main window, which the fixture has set to answer through the service.
    auto* pNote = dynamic_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, pTopic, nullptr));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(CRTFService::ForThread().GetOpenCount(), 0u) << "the build was ended";
    ASSERT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    const std::string rtf = Rtf(pNote->GetData());
    ASSERT_TRUE(ter::LooksLikeRtf(rtf));
    testsupport::WriteFile(folder + "/note.rtf", rtf);

    // The captions in order, a level deeper a tab further in.
    const std::vector<std::string> captions {"Day one", "\tMemo", "pack the tent", "\tSketch", "drawn route", "Map",
                                             "Costs", "Docs"};
    const std::vector<std::string> unrtf = UnrtfLines(folder, "note.rtf");
    const std::vector<int> places = Places(unrtf, captions);
    std::string all;
    for (const std::string& line : unrtf)
        all += line + "\n";
    // Each place must be later than the one before. A text that is not found is at -1 and fails on
    // its own, and the text after it can still pass, so the messages point to the missing one.
    for (std::size_t i = 0; i < places.size(); ++i) {
        EXPECT_GE(places[i], 0) << "\"" << captions[i] << "\" in unrtf's text:\n" << all;
        if (i > 0) {
            EXPECT_GT(places[i], places[i - 1]) << captions[i] << " after " << captions[i - 1] << ":\n" << all;
        }
    }

    // Tested before the runs, so that a missing program is named by this message rather than seen
    // as a failed conversion.
    struct stat st {};
    ASSERT_EQ(::stat("/usr/bin/soffice", &st), 0) << "libreoffice-writer-nogui is not installed";
    ASSERT_EQ(RunShell("cd " + folder + " && timeout 300 soffice --headless --convert-to \"txt:Text (encoded):UTF8\" "
                  "--outdir " + folder + "/txt note.rtf >/dev/null 2>&1"),
              0);
    ASSERT_EQ(RunShell("cd " + folder + " && timeout 300 soffice --headless --convert-to html --outdir " + folder +
                  "/html note.rtf >/dev/null 2>&1"),
              0);
    std::vector<std::string> text = testsupport::SplitLines(testsupport::ReadFile(folder + "/txt/note.txt"));
    for (std::string& line : text) {
        // A UTF-8 byte order mark takes three bytes in front of the first line. Left there, it
        // would be taken for the start of the words and that line would match no caption.
        if (line.rfind("\xEF\xBB\xBF", 0) == 0)
            line.erase(0, 3);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
    }
    const std::vector<int> loPlaces = Places(text, captions);
    for (std::size_t i = 0; i < loPlaces.size(); ++i) {
        EXPECT_GE(loPlaces[i], 0) << "\"" << captions[i] << "\" in LibreOffice's text";
        if (i > 0) {
            EXPECT_GT(loPlaces[i], loPlaces[i - 1]) << captions[i] << " after " << captions[i - 1];
        }
    }
    // The database's cells as one table, its rows in order; the pictures.
    const std::string html = testsupport::ReadFile(folder + "/html/note.html");
    const std::string table = Between(html, "<table", "</table>");
    ASSERT_FALSE(table.empty()) << html;
    std::vector<std::string> cells;
    // Each round starts one character past the last "<td" found, so the same cell is not met
    // twice. Between then skips the tag's attributes by beginning behind its ">".
    for (std::size_t at = 0; (at = table.find("<td", at)) != std::string::npos; ++at) {
        std::string cell = Between(table.substr(at), ">", "</td>");
        std::string words;
        bool bTag = false;
        // Drops tags and white space: '<' switches bTag on and '>' switches it off, so
        // "<p>Tent\n</p>" leaves "Tent". The expected cells hold no blanks, so none are lost from
        // them.
        for (char c : cell) {
            if (c == '<' || c == '>')
                bTag = c == '<';
            else if (!bTag && !std::isspace(static_cast<unsigned char>(c)))
                words.push_back(c);
        }
        cells.push_back(words);
    }
    // The field captions form the first row, and the records follow row by row.
    EXPECT_EQ(cells, (std::vector<std::string> {"Item", "Price", "Tent", "120", "Stove", "45"})) << table;
    std::size_t nImages = 0;
    for (std::size_t at = 0; (at = html.find("<img", at)) != std::string::npos; ++at)
        ++nImages;
    EXPECT_EQ(nImages, 2u) << "the picture item and the one in the sketch";
    const std::string link = Between(html, "<a href=\"", "\"");
    EXPECT_EQ(link, "https://docs.example/");
}

TEST_F(RTFHost, AnAttachmentBecomesAFileObjectWhoseFileTheNoteKeeps)
{
    CElement* pTopic = Make(NT_TOPIC, "Papers");
    auto* pAttachment = static_cast<CAttachmentNode*>(Add(pTopic, NT_ATTACHMENT, "Ticket"));
    // Seven characters, a zero and five more make 13. The zero shows that the file is kept by its
    // length and not cut off as a text would be.
    const std::string bytes("PDF-ish\0bytes", 13);
    pAttachment->GetAttachment()->Create("ticket.pdf", std::vector<BYTE>(bytes.begin(), bytes.end()));
    auto* pNote = dynamic_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, pTopic, nullptr));
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(CRTFService::ForThread().GetOpenCount(), 0u);
    // The text shows the file as an object of that file; the note's embedded
    // files hold it, still there after the build ended, for its data file.
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(Rtf(pNote->GetData()), doc));
    ASSERT_EQ(doc.m_vObjects.size(), 1u);
    const ter::CEmbeddedObject& object = doc.m_vObjects[0];
    EXPECT_TRUE(object.bAsIcon);
    // The folder is not checked, just the name behind the last slash. With no slash, npos + 1
    // wraps to 0 and the whole path is compared.
    EXPECT_EQ(object.sFilePath.substr(object.sFilePath.rfind('/') + 1), "ticket.pdf");
    const CTXAttachments& files = pNote->GetData().GetAttachments();
    ASSERT_EQ(files.Count(), 1);
    EXPECT_EQ(files.GetAt(0)->GetType(), CTXAttachment::ATT_FILE);
    // The object in the text and the note's embedded file must name the same path; the bytes are
    // then read from there, after the build has ended.
    EXPECT_EQ(files.GetAt(0)->GetFilePath(), object.sFilePath);
    EXPECT_EQ(testsupport::ReadFile(object.sFilePath), bytes);
    EXPECT_NE(pNote->GetPlainText().find("ticket.pdf"), std::string::npos) << pNote->GetPlainText();
}

TEST_F(RTFHost, ANoteOnTheClipboardStartsWithItsCaptionItsBodyADeeperLevel)
{
    auto* pNote = static_cast<CNoteNode*>(Add(m_Doc.GetRootElement(), NT_NOTE, "Memo"));
    pNote->SetBodyAsPlainText("first line\r\nsecond line");
    COleDataSource source;
    // Counted after the memo itself was added, so the comparison below sees just what making the
    // clipboard data leaves behind.
    const std::size_t nMapped = m_Doc.GetNodeMapCount();
    ASSERT_TRUE(pNote->GetAsDataSource(&source, 0));
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped) << "the temporary note is gone";
    COleDataObject data;
    data.Attach(&source);
    // Registering a format name again gives the same number, so the test meets the format without
    // knowing who registered it first.
    const CLIPFORMAT cf = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Rich Text Format"));
    ASSERT_TRUE(data.IsDataAvailable(cf));
    std::string rtf;
    ASSERT_TRUE(CClipboardManager::GetDataFromClipboard(&data, cf, rtf));
    ter::CDocument doc;
    // The block may hold an ending zero and more behind it, so the RTF is cut at the first one. If
    // there is none, the whole string is read.
    ASSERT_TRUE(ter::ReadRtf(rtf.substr(0, rtf.find('\0')), doc));
    ter::SPlainTextOptions plain;
    plain.sParaEnd = "|";
    // Asserted, because the second paragraph is looked up by index below.
    ASSERT_GE(doc.m_vParas.size(), 3u) << doc.GetPlainText(plain);
    EXPECT_EQ(doc.GetPlainText(plain).substr(0, 5), "Memo|");
    // The deeper level is a left indent of the paragraph format here, one step for one level. That
    // is why the plain text below has no tab before the body lines.
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).nLeft, CRTFBuild::kLevelIndent);
    EXPECT_EQ(doc.GetPlainText(plain), "Memo|first line|second line");
}

TEST_F(RTFHost, TwoRichTextsAreJoinedWithTheSeparatorBetween)
{
    // Makes a rich text from RTF source, with an empty second text, so that the two sides of the
    // join are built alike.
    const auto rich = [](const std::string& rtf) {
        CMsgData data;
        data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true,
                        true);
        return data;
    };
    CMsgData one = rich("{\\rtf1\\ansi {\\b bold} start\\par}");
    // Join changes the text it is called on: one holds both parts afterwards.
    one.Join(rich("{\\rtf1\\ansi {\\i italic} end}"), "----");
    ASSERT_EQ(one.GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(CRTFService::ForThread().GetOpenCount(), 0u);
    ter::CDocument doc;
    ASSERT_TRUE(ter::ReadRtf(Rtf(one), doc));
    ter::SPlainTextOptions plain;
    plain.sParaEnd = "|";
    const std::string text = doc.GetPlainText(plain);
    EXPECT_NE(text.find("bold start"), std::string::npos) << text;
    EXPECT_LT(text.find("bold start"), text.find("----"));
    // A missing separator would fail here, since find would give npos, the largest value there is,
    // and that is less than nothing.
    EXPECT_LT(text.find("----"), text.find("italic end")) << text;
    EXPECT_NE(one.GetPlainText().find("italic end"), std::string::npos) << "the plain copy follows the text";
}

}  // namespace
