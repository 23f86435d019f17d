// Item texts edited as a whole: replacing a text, joining two texts of any
// kinds and copying another text's embedded objects, with the thread's
// off-screen editor where a rich text needs it.
#include "corestore/texts/MsgData.h"
#include "corestore/texts/HTMLPictureSources.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/texts/RTFRequest.h"
#include "platform/wintypes/messages.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/tests/support/ModelFixture.h"
#include "tests/support/testfolders.h"
#include "wintools/TextHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The size leaves out the string's terminating zero, so only the RTF itself is handed over.
void SetRtf(CMsgData& data, const std::string& rtf)
{
    data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true,
                    true);
}

// One request as the host received it.
struct RecordedRequest {
    std::int32_t nCode;
    CQBXID id;
    // Kept for comparing addresses only. What they point to may be gone when a test looks at the
    // record, which is why the text of a request is copied into a field of its own.
    const void* pArg1;
    const void* pArg2;
    std::int32_t nLevel;
    std::string text;   // the text of code 2
};

// A thread main window, which the off-screen editor hangs from; it is also
// a host that records the rich-text requests and builds their text (plain
// pieces into one RTF paragraph) for code 11.
class MsgDataEditing : public testsupport::ModelTest {
protected:
    // The window is created before the members declared after m_hMain exist. That works because
    // the handler returns 0 for other messages without touching them and calls Answer for
    // rich-text requests alone.
    MsgDataEditing()
        : m_hMain(CreateMessageWindow(
              [this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
                  if (message != WM_QBX_RTF_REQUEST)
                      return 0;
                  // The request travels by address in wParam, so what Answer writes into it is
                  // seen by the sender.
                  return Answer(*reinterpret_cast<CRTFRequest*>(wParam));
              }))
    {
        SetMainWindow(m_hMain);
        // Gives the build an identifier that differs from a default CQBXID, so a test can tell
        // whether the sender took it over.
        m_BuildID.Create();
    }
    ~MsgDataEditing() override
    {
        // The editor hangs from the main window, so it goes first; then the window is withdrawn as
        // the thread's main window, and it is destroyed last.
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    // Plays the host's side of a build: kBegin empties the buffer and hands out the identifier,
    // the text and data codes append plain text, and kStore writes the whole as RTF into the
    // target. Other codes, kEnd among them, are merely recorded. Every request gets m_nAnswer as
    // its result.
    LRESULT Answer(CRTFRequest& request)
    {
        // Copied before the switch, so the record shows the identifier as it came in and not the
        // one kBegin writes back.
        RecordedRequest seen {request.m_nCode, request.m_ID, request.m_pArg1, request.m_pArg2, request.m_nLevel, {}};
        switch (request.m_nCode) {
        case CRTFRequest::kBegin:
            m_Built.clear();
            request.m_ID = m_BuildID;
            break;
        case CRTFRequest::kText:
            seen.text = static_cast<const char*>(request.m_pArg1);
            m_Built += seen.text;
            break;
        case CRTFRequest::kMsgData:
            m_Built += static_cast<const CMsgData*>(request.m_pArg1)->GetPlainText();
            break;
        case CRTFRequest::kStore: {
            std::string rtf = "{\\rtf1\\ansi ";
            // A carriage return is dropped and a line feed becomes a paragraph mark, so "a\r\nb"
            // gives one break and not two.
            for (char c : m_Built)
                rtf += c == '\r' ? std::string() : c == '\n' ? std::string("\\par ") : std::string(1, c);
            // The request carries its argument as a pointer to const, yet for this code it names
            // the object that receives the result.
            SetRtf(*const_cast<CMsgData*>(static_cast<const CMsgData*>(request.m_pArg1)), rtf + "}");
            break;
        }
        default: break;
        }
        m_Requests.push_back(seen);
        return m_nAnswer;
    }

    HWND m_hMain;
    CQBXID m_BuildID;
    std::string m_Built;
    // With 1 the sender goes on with the build; a test sets 0 to play a host that refuses.
    LRESULT m_nAnswer = 1;
    std::vector<RecordedRequest> m_Requests;
};

enum class Kind { None, Text, Rtf, Html };

// The words go into the RTF or HTML unescaped, so they must not contain braces, backslashes or
// angle brackets. Kind::None leaves the object as it was constructed.
void Fill(CMsgData& data, Kind kind, const std::string& words)
{
    switch (kind) {
    case Kind::None: break;
    case Kind::Text: data.SetTextData(words.c_str(), true, true); break;
    case Kind::Rtf: SetRtf(data, "{\\rtf1\\ansi " + words + "}"); break;
    case Kind::Html: data.SetHTMLData(("<HTML><BODY>" + words + "</BODY></HTML>").c_str(), true); break;
    }
}

// Unused entries of parts are null, and the first null ends the list; a case that expects no text
// starts with one.
struct JoinCase {
    const char* name;
    Kind self;
    Kind other;
    CMsgData::Type result;
    // What the plain text of the result must hold, in this order.
    const char* parts[3];
};

class MsgDataJoin : public MsgDataEditing, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(MsgDataJoin, GivesTheKindAndBothTextsWithTheSeparatorBetween)
{
    const JoinCase& c = GetParam();
    CMsgData self;
    CMsgData other;
    Fill(self, c.self, "first words");
    Fill(other, c.other, "second words");
    self.Join(other, "--");
    EXPECT_EQ(self.GetType(), c.result);
    const std::string text = self.GetPlainText();
    // Each part is searched from the end of the one before, so the order counts as well. In
    // "textHtml" the first part has 15 characters; found at 0, it moves the search for "second
    // words" to 15.
    std::size_t pos = 0;
    for (const char* part : c.parts) {
        if (!part)
            break;
        std::size_t at = text.find(part, pos);
        ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in \"" << text << "\"";
        pos = at + std::string(part).size();
    }
}

// The first text's kind decides the result, with one exception: plain text joined with RTF becomes
// RTF. An object without a kind stays empty whatever is joined to it. The last argument turns the
// case name into the test name, which gtest requires to be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MsgDataJoin,
    ::testing::Values(
        JoinCase {"textText", Kind::Text, Kind::Text, CMsgData::MDT_TEXT, {"first words--\r\nsecond words"}},
        JoinCase {"textHtml", Kind::Text, Kind::Html, CMsgData::MDT_TEXT, {"first words--\r\n", "second words"}},
        JoinCase {"textRtfBecomesRtf", Kind::Text, Kind::Rtf, CMsgData::MDT_RTF, {"first words--", "second words"}},
        JoinCase {"rtfText", Kind::Rtf, Kind::Text, CMsgData::MDT_RTF, {"first words", "--", "second words"}},
        JoinCase {"rtfHtml", Kind::Rtf, Kind::Html, CMsgData::MDT_RTF, {"first words", "--", "second words"}},
        JoinCase {"rtfRtf", Kind::Rtf, Kind::Rtf, CMsgData::MDT_RTF, {"first words", "--", "second words"}},
        JoinCase {"htmlText", Kind::Html, Kind::Text, CMsgData::MDT_HTML, {"first words", "--", "second words"}},
        JoinCase {"noKindTakesNothing", Kind::None, Kind::Text, CMsgData::MDT_NONE, {nullptr}},
        JoinCase {"nothingFromNoKind", Kind::Text, Kind::None, CMsgData::MDT_TEXT, {"first words"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The closing body tag is in mixed case to show that it is found regardless of case. A break tag
// and the separator go in front of the joined text, and the line break inside the plain text
// becomes a break tag too.
TEST_F(MsgDataEditing, AnHtmlTextJoinsBeforeItsClosingBodyTagOrAtItsEnd)
{
    CMsgData closed;
    closed.SetHTMLData("<HTML><body>one</Body></HTML>", true);
    CMsgData other;
    other.SetTextData("two\r\nthree", true, true);
    closed.Join(other, "==");
    std::string html;
    closed.GetHTMLData(html);
    EXPECT_EQ(html, "<HTML><body>one<BR>==two<br>three</Body></HTML>");
    CMsgData open;
    open.SetHTMLData("<P>one", true);
    open.Join(other, "==");
    // The string still holds the first result, so the comparison also shows that GetHTMLData
    // replaces its content and does not append.
    open.GetHTMLData(html);
    EXPECT_EQ(html, "<P>one<BR>==two<br>three");
}

// Text joined with RTF would normally turn into RTF, which takes the editor. Without one the join
// must give up before it alters anything: kind and words stay, and an assertion is logged.
TEST_F(MsgDataEditing, WithoutAnEditorARichJoinChangesNothing)
{
    // The existing editor is dropped and the main window withdrawn as well, since a new editor
    // would need that window to hang from.
    CRtfOfscreenEditor::ClearThreadInstance();
    SetMainWindow(nullptr);
    testsupport::CLogCapture log;
    CMsgData self;
    self.SetTextData("plain", true, true);
    CMsgData other;
    SetRtf(other, "{\\rtf1\\ansi rich}");
    self.Join(other, "--");
    EXPECT_EQ(self.GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(self.GetPlainText(), "plain");
    EXPECT_TRUE(log.HasAssertion("FALSE"));
}

// The return value is the number of replacements. "[t]" stays because case matters, and a search
// without a hit returns 0 and leaves the text as it was.
TEST_F(MsgDataEditing, ReplaceStringCountsWithCaseAndLeavesAnUntouchedTextAlone)
{
    CMsgData text;
    text.SetTextData("Time: [T] and [T], not [t]", true, true);
    EXPECT_EQ(text.ReplaceString("[T]", "10:15"), 2);
    EXPECT_EQ(text.GetPlainText(), "Time: 10:15 and 10:15, not [t]");
    EXPECT_EQ(text.ReplaceString("absent", "x"), 0);
    EXPECT_EQ(text.GetPlainText(), "Time: 10:15 and 10:15, not [t]");

    CMsgData rtf;
    SetRtf(rtf, "{\\rtf1\\ansi Dear [NAME], see [NAME]}");
    // An RTF text keeps its kind through the replacement, and both hits are counted as in plain
    // text.
    EXPECT_EQ(rtf.ReplaceString("[NAME]", "Ann"), 2);
    EXPECT_EQ(rtf.GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(rtf.GetPlainText().find("Dear Ann, see Ann"), std::string::npos) << rtf.GetPlainText();

    testsupport::CLogCapture log;
    CMsgData html;
    html.SetHTMLData("<P>[NAME]</P>", true);
    // HTML is not handled by ReplaceString: it logs the assertion and reports no replacement.
    EXPECT_EQ(html.ReplaceString("[NAME]", "Ann"), 0);
    EXPECT_TRUE(log.HasAssertion("GetType()!=MDT_HTML"));
}

TEST_F(MsgDataEditing, AppendAttachmentsCopiesEachFileIntoAFolderOfTheItemsOwn)
{
    const std::string folder = testsupport::MakeTempFolder("objects");
    testsupport::WriteFile(folder + "/photo.png", "picture bytes");
    testsupport::WriteFile(folder + "/notes.txt", "file bytes");
    CElement* pItem = Add(m_Doc.GetRootElement(), NT_TOPIC, "item");
    CMsgData source;
    auto* pPicture = new CTXPictureAttachment(nullptr, 4, folder + "/photo.png");
    // Position, object number and image flag get recognisable values, since the copy must carry
    // them over along with the file.
    pPicture->SetAbsTextPosition(12);
    pPicture->SetViewAsImage(true);
    source.GetAttachments().Add(pPicture);
    // The missing file stands in the middle on purpose: it is logged and skipped, and the one
    // after it must still be copied. The target therefore ends with two objects out of three, the
    // text file at index 1.
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 5, folder + "/missing.doc"));
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 6, folder + "/notes.txt"));
    CMsgData target;
    testsupport::CLogCapture log;
    target.AppendAttachments(pItem, source);
    EXPECT_TRUE(log.HasAssertion("!\"File was not copied.\""));
    ASSERT_EQ(target.GetAttachments().Count(), 2);
    const CTXAttachment* pCopy = target.GetAttachments()[0];
    EXPECT_EQ(pCopy->GetType(), CTXAttachment::ATT_PICTURE);
    EXPECT_EQ(pCopy->GetAbsTextPosition(), 12);
    EXPECT_EQ(pCopy->GetObjectId(), 4);
    EXPECT_TRUE(pCopy->GetViewAsImage());
    const std::string copied = pCopy->GetFilePath();
    EXPECT_NE(copied, folder + "/photo.png");
    // The item's identifier is part of the path, which keeps the copies of different items apart.
    EXPECT_NE(copied.find(pItem->GetID().GetIDString()), std::string::npos) << copied;
    // Reading the bytes back proves that a file was really copied and not just a path written
    // down.
    EXPECT_EQ(testsupport::ReadFile(copied), "picture bytes");
    EXPECT_EQ(testsupport::ReadFile(target.GetAttachments()[1]->GetFilePath()), "file bytes");
    // The source keeps its own objects.
    EXPECT_EQ(source.GetAttachments().Count(), 3);
}

TEST_F(MsgDataEditing, AppendAttachmentsNeedsAnItemOfADocument)
{
    CMsgData source;
    // The path need not exist, because the missing item ends the call before any file is copied.
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, "/nonexistent/a.txt"));
    CMsgData target;
    testsupport::CLogCapture log;
    target.AppendAttachments(nullptr, source);
    EXPECT_TRUE(log.HasAssertion("pThis"));
    EXPECT_EQ(target.GetAttachments().Count(), 0);
}

TEST_F(MsgDataEditing, RtfBehindRtfIsBuiltByTheHostInTheRequestsOrder)
{
    CMsgData self;
    CMsgData other;
    Fill(self, Kind::Rtf, "first words");
    Fill(other, Kind::Rtf, "second words");
    // self is both the first source and the target, so the host collects everything on its side
    // and stores it only after both texts have been read.
    self.Join(other, "==");
    ASSERT_EQ(m_Requests.size(), 6u);
    const std::int32_t codes[] = {CRTFRequest::kBegin, CRTFRequest::kMsgData, CRTFRequest::kText,
                                  CRTFRequest::kMsgData, CRTFRequest::kStore, CRTFRequest::kEnd};
    // Entry 2 is a placeholder: the address of the separator text is not known to the test, so the
    // loop skips it and the text is checked afterwards.
    const void* args[] = {nullptr, &self, nullptr, &other, &self, nullptr};
    for (std::size_t i = 0; i < m_Requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Requests[i].nCode, codes[i]);
        EXPECT_EQ(m_Requests[i].nLevel, -1);
        EXPECT_EQ(m_Requests[i].pArg2, nullptr);
        // Code 0 goes out without an identifier; every later one carries the host's.
        EXPECT_EQ(m_Requests[i].id, i == 0 ? CQBXID() : m_BuildID);
        if (i != 2) {
            EXPECT_EQ(m_Requests[i].pArg1, args[i]);
        }
    }
    // The sender adds a line break to the separator. The fake host makes a paragraph mark of it,
    // so "==" ends the first line and the second text starts a new one.
    EXPECT_EQ(m_Requests[2].text, "==\r\n");
    EXPECT_EQ(self.GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(self.GetPlainText().find("first words=="), std::string::npos) << self.GetPlainText();
    EXPECT_NE(self.GetPlainText().find("second words"), std::string::npos) << self.GetPlainText();
}

// The refusal comes with kBegin, so no build exists: neither the texts nor kStore or kEnd may
// follow, and self keeps its own words alone.
TEST_F(MsgDataEditing, AHostThatRefusesTheBuildGetsNoFurtherRequest)
{
    m_nAnswer = 0;
    CMsgData self;
    CMsgData other;
    Fill(self, Kind::Rtf, "first words");
    Fill(other, Kind::Rtf, "second words");
    testsupport::CLogCapture log;
    self.Join(other, "==");
    ASSERT_EQ(m_Requests.size(), 1u);
    EXPECT_TRUE(log.HasAssertion("1 == lRes"));
    EXPECT_NE(self.GetPlainText().find("first words"), std::string::npos);
    EXPECT_EQ(self.GetPlainText().find("second words"), std::string::npos);
}

// A PNG file of one colour.
void WritePng(const std::string& path, COLORREF colour)
{
    CCompressedImage image;
    // A failing ASSERT leaves only this helper, not the test that called it; the test then goes on
    // without the file.
    ASSERT_TRUE(image.CreateFromScratch(6, 4, colour, CCompressedImage::PNG_IMAGE));
    ASSERT_TRUE(image.ExportToFile(path.c_str()));
}

// What a recovering parse leaves beside the first element at the top is
// searched for pictures and written back, not dropped.
TEST(HtmlPictureSources, EveryNodeAtTheTopIsSearchedAndKept)
{
    // The kept word stands behind the picture, so it shows that the rest of the input survives the
    // rewriting.
    struct Case {
        const char* html;
        const char* kept;
    };
    // A well-formed page, a run of broken tags and two elements side by side at the top: the last
    // two leave nodes beside the first top element.
    const Case cases[] = {
        {"<html><body><p>one <img src=\"about:Photo%20B.gif\"> two</p></body></html>", "two"},
        {"<h:img ody><img<htmlhtml><g\"><IMG SRC=\"about:Photo%20B.gif\"> after", "after"},
        {"<x:top>first</x:top><p>then <img src=\"file://Photo B.gif\"> last</p>", "last"},
    };
    for (const Case& c : cases) {
        CTXAttachments objects;
        // The sources name this object by file name alone, escaped or not: "Photo%20B.gif" and
        // "Photo B.gif" both have to lead to it.
        objects.Add(new CTXPictureAttachment(nullptr, 1, "/objects/Photo B.gif"));
        std::string html = c.html;
        ASSERT_TRUE(ExpandHtmlPictureSources(html, objects)) << c.html;
        // Either spelling of the blank is accepted, as the writer may escape it.
        const bool bPath = html.find("/objects/Photo B.gif") != std::string::npos ||
                           html.find("/objects/Photo%20B.gif") != std::string::npos;
        EXPECT_TRUE(bPath) << c.html << " -> " << html;
        EXPECT_NE(html.find(c.kept), std::string::npos) << c.html << " -> " << html;
    }
}

// A stored page keeps the pictures of its own folder and below, and reads
// nothing that lies elsewhere, whatever way the source names it.
TEST(HtmlPictureSources, APageTakesInThePicturesOfItsOwnFolderOnly)
{
    // Resolved first, because a temporary folder may itself lie behind a symbolic link, and the
    // paths handed to the callback are compared letter by letter.
    const std::string root = std::filesystem::canonical(testsupport::MakeTempFolder("page-pictures")).string();
    const std::string folder = root + "/page";
    std::filesystem::create_directories(folder + "/page_files");
    std::filesystem::create_directories(root + "/outside");
    for (const std::string& file : {folder + "/a.png", folder + "/page_files/b c.png", root + "/outside/x.png"})
        testsupport::WriteFile(file, "picture");
    std::filesystem::create_symlink(root + "/outside/x.png", folder + "/link.png");
    struct Case {
        std::string src;
        std::string taken;   // the file asked for, empty when none
    };
    // The accepted sources show the clean-up of a name: "./page_files/b%20c.png?v=2#top" loses
    // query and fragment, its escape becomes a blank, and the result is "page_files/b c.png". The
    // refused ones lead outside, name no regular file, use another scheme or contain an escaped
    // zero byte.
    const Case cases[] = {
        {"a.png", folder + "/a.png"},
        {"./page_files/b%20c.png?v=2#top", folder + "/page_files/b c.png"},
        {"page_files/../a.png", folder + "/a.png"},
        {"file://" + folder + "/a.png", folder + "/a.png"},
        {"  " + folder + "/a.png ", folder + "/a.png"},
        {"../outside/x.png", ""},
        {root + "/outside/x.png", ""},
        {"file://" + root + "/outside/x.png", ""},
        {"link.png", ""},   // a link inside that leads outside
        {"missing.png", ""},
        {"page_files", ""},   // a folder
        {"http://127.0.0.1:9/a.png", ""},
        {"//127.0.0.1/a.png", ""},
        {"data:image/png;base64,AAAA", ""},
        {"javascript:a.png", ""},
        {"a%00.png", ""},
    };
    for (const Case& c : cases) {
        std::string html = "<html><body><p>before <img src=\"" + c.src + "\"> after</p></body></html>";
        const std::string given = html;
        std::vector<std::string> asked;
        // The callback records the path it is offered and answers true for a picture it takes; the
        // function returns how many were taken.
        const int taken = PointPagePicturesIntoFolder(html, folder, [&](const std::string& path) {
            asked.push_back(path);
            return true;
        });
        SCOPED_TRACE(c.src);
        if (c.taken.empty()) {
            // A refused source must be dropped before the callback is asked, and the page must
            // stay identical to the last character.
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(taken, 0);
            EXPECT_EQ(html, given);
            continue;
        }
        // Exactly one question with exactly this path; a second one for the same picture would
        // fail here.
        ASSERT_EQ(asked, std::vector<std::string> {c.taken});
        EXPECT_EQ(taken, 1);
        EXPECT_NE(html.find(Path2Url(c.taken)), std::string::npos) << html;
        EXPECT_NE(html.find("after"), std::string::npos) << html;
    }
    // A picture the caller could not take keeps its source.
    std::string html = "<p><img src=\"a.png\"></p>";
    EXPECT_EQ(PointPagePicturesIntoFolder(html, folder, [](const std::string&) { return false; }), 0);
    EXPECT_EQ(html, "<p><img src=\"a.png\"></p>");
}

TEST_F(MsgDataEditing, HtmlWithTwoEmbeddedPicturesBecomesRtfWithBothPlaced)
{
    const std::string folder = testsupport::MakeTempFolder("htmlpictures");
    WritePng(folder + "/red.png", RGB(255, 0, 0));
    // A blank in the name: the page's writer escapes it.
    WritePng(folder + "/blue sky.png", RGB(0, 0, 255));
    CMsgData body;
    // Neither source equals a stored path. "cid/Red.PNG" matches red.png by its last part and
    // regardless of case, and "about:blue%20sky.png" matches once its escape is undone.
    body.SetHTMLData("<html><body><p>first <img src=\"cid/Red.PNG\"> middle</p>"
                     "<p>then <img src=\"about:blue%20sky.png\"> end</p></body></html>",
                     true);
    body.GetAttachments().Add(new CTXPictureAttachment(nullptr, 1, folder + "/red.png"));
    body.GetAttachments().Add(new CTXPictureAttachment(nullptr, 2, folder + "/blue sky.png"));
    ASSERT_TRUE(body.Convert(CMsgData::MDT_RTF));
    EXPECT_EQ(body.GetType(), CMsgData::MDT_RTF);
    const CTXAttachment* pRed = body.GetAttachments()[0];
    const CTXAttachment* pBlue = body.GetAttachments()[1];
    EXPECT_TRUE(pRed->GetViewAsImage());
    EXPECT_TRUE(pBlue->GetViewAsImage());
    // The conversion writes the place of each picture back to its attachment, in the order of the
    // text.
    EXPECT_GE(pRed->GetAbsTextPosition(), 0);
    EXPECT_GT(pBlue->GetAbsTextPosition(), pRed->GetAbsTextPosition());
    // Both pictures are in the RTF, each once, in the text's order.
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    ASSERT_NE(pEditor, nullptr);
    // Loads the finished RTF into the editor, so the next checks read what the text contains and
    // do not rely on the positions noted in the attachments.
    body.SetRTFToEditor(pEditor);
    long nRed = -1, nBlue = -1;
    EXPECT_TRUE(pEditor->GetImageAbsPosition((folder + "/red.png").c_str(), nRed));
    EXPECT_TRUE(pEditor->GetImageAbsPosition((folder + "/blue sky.png").c_str(), nBlue));
    EXPECT_LT(nRed, nBlue);
    // Counting the objects catches a picture that was inserted twice, which the position look-ups
    // would not reveal.
    int nPictures = 0;
    CTerFontItr it(pEditor->GetWindow(), 128);
    for (bool ok = it.First(); ok; ok = it.Next())
        ++nPictures;
    EXPECT_EQ(nPictures, 2);
    const std::string text = body.GetPlainText();
    EXPECT_LT(text.find("first"), text.find("then")) << text;
}

TEST_F(MsgDataEditing, AScriptAndALoopbackPictureAreNeitherRunNorFetched)
{
    // A listening socket on loopback that nobody may reach.
    int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one; getsockname reads it back for
    // the address used in the page.
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Once the socket listens, the system completes connections by itself and queues them, so a
    // fetch during the conversion would still be found by the later accept.
    ASSERT_EQ(::listen(listener, 4), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const std::string folder = testsupport::MakeTempFolder("htmlscript");
    const std::string marker = folder + "/ran";
    CMsgData body;
    // The page offers four ways to reach the server: a script that writes a picture, a load
    // handler that changes the location, a remote picture and a frame.
    body.SetHTMLData(("<html><head><script>document.write('<img src=\"" + url +
                      "/w.png\">');</script></head><body onload=\"location='" + url + "/load'\">"
                      "<p>words <img src=\"" + url + "/remote.png\"> more</p>"
                      "<iframe src=\"" + url + "/frame\"></iframe></body></html>")
                         .c_str(),
                     true);
    ASSERT_TRUE(body.Convert(CMsgData::MDT_RTF));
    EXPECT_EQ(body.GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(body.GetPlainText().find("words"), std::string::npos);
    // No connection is waiting to be accepted: nothing reached the server.
    int accepted = ::accept(listener, nullptr, nullptr);
    // The socket does not block, so an empty queue makes accept fail at once with EAGAIN or
    // EWOULDBLOCK; a descriptor here would mean that something connected.
    EXPECT_LT(accepted, 0);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);
    if (accepted >= 0)
        ::close(accepted);
    ::close(listener);
}

TEST_F(MsgDataEditing, SearchStringFindsForwardAndBackAndGivesTheLength)
{
    CMsgData rtf;
    SetRtf(rtf, "{\\rtf1\\ansi one two one}");
    // Starts at a value that no search returns, so the checks show that the outputs were really
    // written.
    long nPos = -2;
    int nLength = -2;
    EXPECT_EQ(rtf.SearchString("one", 0, true, &nPos, &nLength), 0);
    EXPECT_EQ(nPos, 0);
    EXPECT_EQ(nLength, 3);
    // In "one two one" the second hit is at 8. A forward search from 1 passes over the first, and
    // a backward search from -1 starts at the end and meets the second one first.
    EXPECT_EQ(rtf.SearchString("one", 1, true, &nPos, &nLength), 8);
    EXPECT_EQ(rtf.SearchString("one", -1, false, &nPos, &nLength), 8);
    EXPECT_EQ(rtf.SearchString("absent", 0, true, &nPos, &nLength), -1);
    EXPECT_EQ(nLength, 0);
    CMsgData text;
    text.SetTextData("plain text", true, true);
    EXPECT_EQ(text.SearchString("text", 0, true, &nPos, &nLength), 6);
    // The search must not change the kind of a plain text, even if it looks through the editor.
    EXPECT_EQ(text.GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(text.GetTotalLines(), 1);
}

// Each operation has its own value for no result: -1 for the search and the line queries, 0 for
// deleting and appending, null for a block. The stored text must come through unchanged.
TEST_F(MsgDataEditing, WithoutAnEditorTheEditorOperationsAnswerNothing)
{
    CRtfOfscreenEditor::ClearThreadInstance();
    SetMainWindow(nullptr);
    CMsgData rtf;
    SetRtf(rtf, "{\\rtf1\\ansi words}");
    // Not zero at first, so the later check proves that GetRtfBlock resets the size when it
    // returns null.
    long nSize = 7;
    std::string line;
    EXPECT_EQ(rtf.SearchString("words", 0, true, nullptr, nullptr), -1);
    EXPECT_EQ(rtf.GetLine(0, line), -1);
    EXPECT_EQ(rtf.GetTotalLines(), -1);
    EXPECT_EQ(rtf.DeleteBlock(0, -1), 0);
    EXPECT_EQ(rtf.GetRtfBlock(0, -1, nSize), nullptr);
    EXPECT_EQ(nSize, 0);
    // The nine bytes are the RTF text without its terminating zero.
    EXPECT_EQ(rtf.AppendRTFBuff(reinterpret_cast<const BYTE*>("{\\rtf1 x}"), 9), 0);
    EXPECT_NE(rtf.GetPlainText().find("words"), std::string::npos);
}

TEST_F(MsgDataEditing, ReinsertingPutsAnObjectPastTheEndOnTheLastLine)
{
    const std::string folder = testsupport::MakeTempFolder("reinsert");
    WritePng(folder + "/dot.png", RGB(0, 128, 0));
    CMsgData rtf;
    SetRtf(rtf, "{\\rtf1\\ansi line one\\par line two}");
    auto* pFar = new CTXPictureAttachment(nullptr, 1, folder + "/dot.png");
    pFar->SetAbsTextPosition(-1);
    pFar->SetTextPosition(40, 3);
    pFar->SetViewAsImage(true);
    rtf.GetAttachments().Add(pFar);
    auto* pAbsolute = new CTXFileAttachment(nullptr, 2, folder + "/dot.png");
    pAbsolute->SetAbsTextPosition(-1);
    // Column -1: the line field is an absolute position.
    pAbsolute->SetTextPosition(5, -1);
    rtf.GetAttachments().Add(pAbsolute);
    rtf.ReinsertAttachmentsInRTF();
    long nLine = -1, nColumn = -1;
    pFar->GetTextPosition(nLine, nColumn);
    EXPECT_EQ(nLine, 1);
    EXPECT_EQ(nColumn, 3);
    pAbsolute->GetTextPosition(nLine, nColumn);
    EXPECT_EQ(nLine, 0);
    EXPECT_EQ(nColumn, 5);
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    rtf.SetRTFToEditor(pEditor);
    int nObjects = 0;
    CTerFontItr it(pEditor->GetWindow(), 128);
    for (bool ok = it.First(); ok; ok = it.Next())
        ++nObjects;
    EXPECT_EQ(nObjects, 2);
}

// --- Template stamps ----------------------------------------------------------------------------

class TemplateStamps : public MsgDataEditing {
protected:
    TemplateStamps()
    {
        m_Options.SetText("StampingGroup", "TimeMarker", "%TIME%");
        m_Options.SetText("StampingGroup", "DateMarker", "%DATE%");
        m_Options.SetText("StampingGroup", "CountMarker", "%N%");
        m_Options.SetText("StampingGroup", "AddressMarker", "");
        m_Options.SetText("StampingGroup", "CaretMarker", "%CARET%");
        m_Options.SetCommandText(40114, "10:15");
        m_Options.SetCommandText(40113, "2026-12-27");
        m_Options.SetCommandText(40112, "7");
        m_Options.SetCommandText(42928, "never used");
        // The document gets a bare pointer to a member of this class. The member is gone before
        // the base class destroys the document, so the destructor has to take the pointer back.
        m_Doc.SetOptions(&m_Options);
    }
    ~TemplateStamps() override { m_Doc.SetOptions(nullptr); }

    testsupport::CFakeOptions m_Options;
};

TEST_F(TemplateStamps, MarkersBecomeTheHostsTextsAndTheCaretMarkerTheCaret)
{
    auto* pNote = dynamic_cast<CNoteNode*>(Add(m_Doc.GetRootElement(), NT_NOTE, "from template"));
    ASSERT_NE(pNote, nullptr);
    pNote->GetData().SetTextData("At %TIME% on %DATE%, no. %N% and %N%: %CARET%done", true, true);
    // Switched off first, so the check at the end shows that stamping with a caret marker turns it
    // on.
    pNote->SetRetainEditState(false);
    pNote->ProcessTemplateStamps();
    EXPECT_EQ(pNote->GetData().GetPlainText(), "At 10:15 on 2026-12-27, no. 7 and 7:  done");
    // The caret marker becomes a blank and the caret stands before it. The position counts in the
    // finished text: the marker was at 38 in the template, but the replaced texts move it to 37.
    EXPECT_EQ(pNote->GetData().GetCaretPos(), 37);
    EXPECT_TRUE(pNote->IsRetainEditState());

    // A rich body is stamped through the editor and stays rich.
    auto* pRich = dynamic_cast<CNoteNode*>(Add(m_Doc.GetRootElement(), NT_NOTE, "rich"));
    SetRtf(pRich->GetData(), "{\\rtf1\\ansi %DATE% and %CARET%here}");
    pRich->ProcessTemplateStamps();
    EXPECT_EQ(pRich->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(pRich->GetData().GetPlainText().find("2026-12-27 and  here"), std::string::npos)
        << pRich->GetData().GetPlainText();
    // "2026-12-27" has 10 characters and " and " has 5, so the caret lands at 15, counted in the
    // visible text without the RTF codes.
    EXPECT_EQ(pRich->GetData().GetCaretPos(), 15);
}

}  // namespace
