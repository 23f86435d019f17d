// Item texts edited as a whole: replacing a text, joining two texts of any
// kinds and copying another text's embedded objects, with the thread's
// off-screen editor where a rich text needs it.
#include "corestore/texts/MsgData.h"
#include "textbridge/RtfOfscreenEditor.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void SetRtf(CMsgData& data, const std::string& rtf)
{
    data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true,
                    true);
}

// A thread main window, which the off-screen editor hangs from.
class MsgDataEditing : public testsupport::ModelTest {
protected:
    MsgDataEditing() : m_hMain(CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }))
    {
        SetMainWindow(m_hMain);
    }
    ~MsgDataEditing() override
    {
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }

    HWND m_hMain;
};

enum class Kind { None, Text, Rtf, Html };

void Fill(CMsgData& data, Kind kind, const std::string& words)
{
    switch (kind) {
    case Kind::None: break;
    case Kind::Text: data.SetTextData(words.c_str(), true, true); break;
    case Kind::Rtf: SetRtf(data, "{\\rtf1\\ansi " + words + "}"); break;
    case Kind::Html: data.SetHTMLData(("<HTML><BODY>" + words + "</BODY></HTML>").c_str(), true); break;
    }
}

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
    std::size_t pos = 0;
    for (const char* part : c.parts) {
        if (!part)
            break;
        std::size_t at = text.find(part, pos);
        ASSERT_NE(at, std::string::npos) << "\"" << part << "\" in \"" << text << "\"";
        pos = at + std::string(part).size();
    }
}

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
    open.GetHTMLData(html);
    EXPECT_EQ(html, "<P>one<BR>==two<br>three");
}

TEST_F(MsgDataEditing, WithoutAnEditorARichJoinChangesNothing)
{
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
    EXPECT_EQ(rtf.ReplaceString("[NAME]", "Ann"), 2);
    EXPECT_EQ(rtf.GetType(), CMsgData::MDT_RTF);
    EXPECT_NE(rtf.GetPlainText().find("Dear Ann, see Ann"), std::string::npos) << rtf.GetPlainText();

    testsupport::CLogCapture log;
    CMsgData html;
    html.SetHTMLData("<P>[NAME]</P>", true);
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
    pPicture->SetAbsTextPosition(12);
    pPicture->SetViewAsImage(true);
    source.GetAttachments().Add(pPicture);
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
    EXPECT_NE(copied.find(pItem->GetID().GetIDString()), std::string::npos) << copied;
    EXPECT_EQ(testsupport::ReadFile(copied), "picture bytes");
    EXPECT_EQ(testsupport::ReadFile(target.GetAttachments()[1]->GetFilePath()), "file bytes");
    // The source keeps its own objects.
    EXPECT_EQ(source.GetAttachments().Count(), 3);
}

TEST_F(MsgDataEditing, AppendAttachmentsNeedsAnItemOfADocument)
{
    CMsgData source;
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, "/nonexistent/a.txt"));
    CMsgData target;
    testsupport::CLogCapture log;
    target.AppendAttachments(nullptr, source);
    EXPECT_TRUE(log.HasAssertion("pThis"));
    EXPECT_EQ(target.GetAttachments().Count(), 0);
}

}  // namespace
