// Messages written by Python's email package (data/make_fixtures.py) must
// read here as Python itself reads them (data/read_message.py): every header
// field, body and attachment.
#include "platform/mailwire/mailwire.h"
#include "platform/mailwire/tests/pythonmail.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using mailtest::CPythonReading;

// Drops a CR only where an LF follows it, so "a\r\nb\rc" becomes "a\nb\rc" and a lone CR still
// shows up as a difference from Python's text.
std::string Lf(std::string text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out.push_back(text[i]);
    }
    return out;
}

// Reduces the field to its bare value in lower case: "Inline; filename=x" gives "inline". Without
// a semicolon find returns npos and the whole value is kept; an empty field stays empty.
std::string DispositionOf(const CBRnAttachment& attachment)
{
    std::string value = attachment.Get("content-disposition");
    value = value.substr(0, value.find(';'));
    value.erase(std::remove(value.begin(), value.end(), ' '), value.end());
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return std::tolower(c); });
    return value;
}

// The parameter is the name of a message file in the data folder.
class PythonFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(PythonFixture, ReadsAsPythonReadsIt)
{
    std::string path = mailtest::GetDataFolder() + "/" + GetParam();
    CPythonReading python = CPythonReading::OfFile(path);
    CBRnMessage message;
    ASSERT_EQ(message.LoadFromFile(path), S_OK);

    EXPECT_EQ(message.get_From(), python.Get("header:from"));
    EXPECT_EQ(message.get_To(), python.Get("header:to"));
    EXPECT_EQ(message.get_CC(), python.Get("header:cc"));
    EXPECT_EQ(message.get_ReplyTo(), python.Get("header:reply-to"));
    EXPECT_EQ(message.get_Subject(), python.Get("header:subject"));
    EXPECT_EQ(message.Get("date"), python.Get("header:date"));
    EXPECT_EQ(message.Get("Message-ID"), python.Get("header:message-id"));
    // Python's reading has plain LF line ends, so the bodies are brought to that form before they
    // are compared.
    EXPECT_EQ(Lf(message.get_Body()), python.Get("body:plain"));
    EXPECT_EQ(Lf(message.get_HtmlBody()), python.Get("body:html"));
    EXPECT_EQ(Lf(message.get_RtfBody()), python.Get("body:rtf"));
    EXPECT_EQ(message.get_Charset(), python.Get("charset"));

    std::string folder = testsupport::MakeTempFolder("att");
    CBRnAttachmentCollection& attachments = message.get_Attachments();
    // This has to stop the test on a mismatch, because the loop below pairs the attachments of
    // both readings by number.
    ASSERT_EQ(attachments.get_Count(), python.GetAttachmentCount());
    for (long i = 1; i <= attachments.get_Count(); ++i) {
        SCOPED_TRACE("attachment " + std::to_string(i));
        const CBRnAttachment& attachment = *attachments.get_Item(i);
        // Items here count from 1 and Python's keys from 0, so item 1 is compared with the "att0:"
        // entries.
        std::string key = "att" + std::to_string(i - 1) + ":";
        EXPECT_EQ(attachment.get_ContentType(), python.Get(key + "type"));
        EXPECT_EQ(attachment.get_ContentSubType(), python.Get(key + "subtype"));
        EXPECT_EQ(attachment.get_FileName(), python.Get(key + "filename"));
        EXPECT_EQ(attachment.Get("content-id"), python.Get(key + "content-id"));
        EXPECT_EQ(DispositionOf(attachment), python.Get(key + "disposition"));
        std::string saved = folder + "/part" + std::to_string(i);
        ASSERT_EQ(attachment.SaveToFile(saved), S_OK);
        std::string content = testsupport::ReadFile(saved);
        // Content is compared byte for byte only where Python's reading has a content entry for
        // the part.
        if (python.Has(key + "content")) {
            EXPECT_EQ(content, python.Get(key + "content"));
        }
        // The line end is part of the search, so a field whose value merely begins with the
        // expected text does not match. A part without field entries skips the loop.
        for (const std::string& field : python.GetAll(key + "field"))
            EXPECT_NE(Lf(content).find(field + "\n"), std::string::npos) << field;
        if (python.Has(key + "message-subject")) {
            std::unique_ptr<CBRnMessage> inner;
            ASSERT_EQ(attachment.GetAttachedMessage(inner), S_OK);
            EXPECT_EQ(inner->get_Subject(), python.Get(key + "message-subject"));
            EXPECT_EQ(inner->get_From(), python.Get(key + "message-from"));
        }
    }

    // A loaded message gives back exactly the bytes it came from.
    std::string mime;
    ASSERT_EQ(message.get_MimeString(mime), S_OK);
    std::string original = testsupport::ReadFile(path);
    EXPECT_EQ(mime, original);
    EXPECT_EQ(message.get_MessageSize(), static_cast<long>(original.size()));
    // The header block keeps the line end of its last field but not the blank line: find stops at
    // the first CR of the "\r\n\r\n", and adding 2 takes in one CRLF.
    EXPECT_EQ(message.get_Headers(), original.substr(0, original.find("\r\n\r\n") + 2));
}

INSTANTIATE_TEST_SUITE_P(Mail, PythonFixture,
                         ::testing::Values("alternative.eml", "related.eml", "rfc2047_subject.eml",
                                           "rfc2231_filename.eml", "rfc822.eml", "delivery_status.eml",
                                           "rtf_body.eml", "html_only.eml"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // A test name may hold only letters, digits and underscores, so the
                             // extension is cut off: "rfc822.eml" becomes "rfc822".
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// The message inside an attachment reads as Python reads the inner message:
// its own attachments included.
TEST(AttachedMessage, HasItsOwnPartsAsPythonReadsThem)
{
    CBRnMessage outer;
    ASSERT_EQ(outer.LoadFromFile(mailtest::GetDataFolder() + "/rfc822.eml"), S_OK);
    ASSERT_EQ(outer.get_Attachments().get_Count(), 1);
    std::unique_ptr<CBRnMessage> inner;
    ASSERT_EQ(outer.get_Attachments().get_Item(1)->GetAttachedMessage(inner), S_OK);
    std::string mime;
    ASSERT_EQ(inner->get_MimeString(mime), S_OK);
    // Python is given the inner message's own MIME text, so both sides read the same bytes and the
    // outer message plays no part.
    CPythonReading python = CPythonReading::OfBytes(mime, testsupport::MakeTempFolder("inner"));
    EXPECT_EQ(inner->get_Subject(), python.Get("header:subject"));
    // Compared without Lf: the body must keep the CRLF it has in the message.
    EXPECT_EQ(inner->get_Body(), "Inner text.\r\n");
    ASSERT_EQ(inner->get_Attachments().get_Count(), 1);
    EXPECT_EQ(python.GetAttachmentCount(), 1);
    EXPECT_EQ(inner->get_Attachments().get_Item(1)->get_FileName(), python.Get("att0:filename"));
}

}  // namespace
