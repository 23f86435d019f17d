// Messages built here must read in Python's email package as what was put
// into them; messages read here must give their parts back unchanged.
#include "platform/mailwire/mailwire.h"

#include "fuzz/mailwire_message_exercise.h"
#include "platform/mailwire/mime_p.h"
#include "platform/mailwire/tests/pythonmail.h"
#include "platform/wintypes/codepage.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

namespace {

using mailtest::CPythonReading;
using mailwire::detail::MessageAccess;

// The length is given because the bytes contain zeros; without it the string would end after the 8
// signature bytes, before the first zero.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// Returns the header fields with the line end of the last one, without the blank line. The text
// must contain a blank line.
std::string HeaderBlock(const std::string& mime)
{
    return mime.substr(0, mime.find("\r\n\r\n") + 2);
}

bool HasHeader(const std::string& mime, const std::string& name)
{
    // The CRLF put in front lets the first field match like the others. Since the search text is
    // "\r\nbcc:", a field such as "X-Bcc:" is not taken for "Bcc", nor is the word inside a value.
    std::string block = "\r\n" + HeaderBlock(mime);
    std::string lowerBlock = block, lowerName = "\r\n" + name + ":";
    for (auto* s : {&lowerBlock, &lowerName})
        for (char& c : *s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowerBlock.find(lowerName) != std::string::npos;
}

// What one call of PrepareForSending returned, gathered so that a test can check the result, the
// bytes, the envelope and the error text side by side.
struct Prepared {
    // Starts as a failure, so a result that was never filled in cannot pass for S_OK.
    HRESULT hr = E_FAIL;
    std::string bytes;
    MessageAccess::Envelope envelope;
    std::string error;
};

Prepared Prepare(CBRnMessage& message, bool eightBit = false)
{
    Prepared p;
    p.hr = MessageAccess::PrepareForSending(message, eightBit, p.bytes, p.envelope, p.error);
    return p;
}

// Goes through a real file, so the attachment takes its name and content the way LoadFromFile
// gives them. The check is an EXPECT because an ASSERT can only be used in a function that returns
// void.
CBRnAttachment& AddFile(CBRnMessage& message, const std::string& folder, const std::string& name,
                        const std::string& bytes)
{
    std::string path = folder + "/" + name;
    testsupport::WriteFile(path, bytes);
    CBRnAttachment& attachment = message.get_Attachments().NewItem();
    EXPECT_EQ(attachment.LoadFromFile(path), S_OK);
    return attachment;
}

// ------------------------------------------------------------ building

struct StructureRow {
    const char* name;
    bool plain;
    bool html;
    bool picture;  // a file with a Content-ID
    bool file;     // a file without one
    // The expected tree as text: a multipart type is followed by its children in brackets, in
    // their order in the message.
    const char* structure;
};

class BuiltStructure : public ::testing::TestWithParam<StructureRow> {};

// Builds a message from the flags of the row and lets Python describe the result, so the nesting
// is judged by an independent reader and not by this library's own parser.
TEST_P(BuiltStructure, ChoosesTheMultipartsPythonExpects)
{
    const StructureRow& row = GetParam();
    std::string folder = testsupport::MakeTempFolder("build");
    CBRnMessage message;
    message.put_From("Jörg <joerg@example.org>");
    message.put_To("ann@example.com");
    message.put_Subject("Structure");
    if (row.plain)
        message.put_Body("Plain text\r\n");
    if (row.html)
        message.put_HtmlBody("<p>HTML <img src=\"cid:PIC1\"></p>\r\n");
    if (row.picture) {
        CBRnAttachment& picture = AddFile(message, folder, "pic.png", kPng);
        // The Content-ID matches the "cid:PIC1" of the HTML body. With an HTML body present, this
        // is what puts the picture into a multipart/related beside it and not into the
        // multipart/mixed.
        picture.Set("Content-ID", "<PIC1>");
        picture.Set("Content-Disposition", "inline; filename=\"pic.png\"");
    }
    if (row.file)
        AddFile(message, folder, "notes.pdf", "%PDF-1.4 not much");
    std::string mime;
    ASSERT_EQ(message.get_MimeString(mime), S_OK);
    CPythonReading python = CPythonReading::OfBytes(mime, folder);
    EXPECT_EQ(python.Get("structure"), row.structure);
    // The text was put in with CRLF, and Python gives it back with LF. A body that was not set
    // must read as empty.
    EXPECT_EQ(python.Get("body:plain"), row.plain ? "Plain text\n" : "");
    EXPECT_EQ(python.Get("body:html"), row.html ? "<p>HTML <img src=\"cid:PIC1\"></p>\n" : "");
    // The picture counts as an attachment in Python's reading even when it sits inside a
    // multipart/related.
    int expectedAttachments = (row.picture ? 1 : 0) + (row.file ? 1 : 0);
    ASSERT_EQ(python.GetAttachmentCount(), expectedAttachments);
    if (row.picture) {
        // The picture is added before the other file, so it is att0 in the rows that have both.
        // Its Content-ID was set with angle brackets and is read without them.
        EXPECT_EQ(python.Get("att0:content-id"), "PIC1");
        EXPECT_EQ(python.Get("att0:content"), kPng);
        EXPECT_EQ(python.Get("att0:disposition"), "inline");
    }
}

// The rows cover each body form alone and with files. Wrappers appear only when needed: one part
// stands alone, two bodies give an alternative, and in "Everything" the related part replaces the
// HTML inside the alternative, with the PDF outside in the mixed.
INSTANTIATE_TEST_SUITE_P(
    Mime, BuiltStructure,
    ::testing::Values(
        StructureRow{"PlainOnly", true, false, false, false, "text/plain"},
        StructureRow{"HtmlOnly", false, true, false, false, "text/html"},
        StructureRow{"PlainAndHtml", true, true, false, false, "multipart/alternative(text/plain,text/html)"},
        StructureRow{"HtmlWithPicture", false, true, true, false, "multipart/related(text/html,image/png)"},
        StructureRow{"PlainWithFile", true, false, false, true, "multipart/mixed(text/plain,application/pdf)"},
        StructureRow{"Everything", true, true, true, true,
                     "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,image/png)),"
                     "application/pdf)"},
        // Without an HTML body a picture is an ordinary file.
        StructureRow{"PlainWithPicture", true, false, true, false, "multipart/mixed(text/plain,image/png)"},
        // A message that is one file (an S/MIME envelope) is that part.
        StructureRow{"FileOnly", false, false, false, true, "application/pdf"},
        StructureRow{"Nothing", false, false, false, false, "text/plain"}),
    [](const ::testing::TestParamInfo<StructureRow>& info) { return std::string(info.param.name); });

TEST(BuiltMessage, EncodesNonAsciiHeadersAndNamesAndPythonDecodesThem)
{
    std::string folder = testsupport::MakeTempFolder("encode");
    CBRnMessage message;
    message.put_From("Jörg Müller <joerg@example.org>");
    // The semicolon separates two recipients, while the comma inside the quotes belongs to the
    // first one's name. In the written header the separator must be a comma, as the expected To
    // text below shows.
    message.put_To("\"Doe, Jane\" <jane@example.com>; Øyvind <oy@example.no>");
    message.put_CC("carol@example.com");
    // Long enough, with its many non-ASCII letters, to need more than one encoded word; the pieces
    // must join again without lost or added spaces.
    message.put_Subject("Grüße aus Köln – Überweisung für März, bitte prüfen, ein langer Betreff");
    message.put_Body("Ä Ö Ü\r\n");
    AddFile(message, folder, "Jahresübersicht für das Geschäftsjahr.txt", "x");
    CBRnAttachment& inline_ = AddFile(message, folder, "picture.png", kPng);
    // A file name set through the header field takes the place of "picture.png", and it too must
    // be encoded when written.
    inline_.Set("Content-Disposition", "inline; filename=\"Straße.png\"");
    std::string mime;
    ASSERT_EQ(message.get_MimeString(mime), S_OK);
    std::string headers = HeaderBlock(mime);
    // The loop variable is unsigned on purpose: where char is signed, a byte such as 0xC3 would be
    // negative and pass the comparison with 0x80.
    for (unsigned char c : headers)
        ASSERT_LT(c, 0x80) << "raw 8-bit byte in the header block";

    CPythonReading python = CPythonReading::OfBytes(mime, folder);
    EXPECT_EQ(python.Get("header:from"), "Jörg Müller <joerg@example.org>");
    EXPECT_EQ(python.Get("header:to"), "\"Doe, Jane\" <jane@example.com>, Øyvind <oy@example.no>");
    // Compared with the message's own subject, so this also shows that building the MIME text left
    // the stored subject as readable text.
    EXPECT_EQ(python.Get("header:subject"), message.get_Subject());
    EXPECT_EQ(python.Get("body:plain"), "Ä Ö Ü\n");
    EXPECT_EQ(python.Get("att0:filename"), "Jahresübersicht für das Geschäftsjahr.txt");
    EXPECT_EQ(python.Get("att0:content"), "x");
    EXPECT_EQ(python.Get("att1:filename"), "Straße.png");
    EXPECT_EQ(python.Get("att1:disposition"), "inline");
    // get_MimeString was called with no permission for 8-bit text, so the umlauts of the body must
    // be encoded as well, not only those in the headers.
    for (unsigned char c : mime)
        ASSERT_LT(c, 0x80) << "raw 8-bit byte in a 7-bit message";
}

TEST(BuiltMessage, AddsDateMessageIdAndMimeVersionOnceAndKeepsThem)
{
    CBRnMessage message;
    message.put_From("a@example.org");
    message.put_To("b@example.org");
    message.put_Body("hi");
    std::string first;
    ASSERT_EQ(message.get_MimeString(first), S_OK);
    CPythonReading python = CPythonReading::OfBytes(first, testsupport::MakeTempFolder("ids"));
    EXPECT_FALSE(python.Get("header:date").empty());
    // The part of the id after the "@" is the domain of the From address.
    EXPECT_NE(python.Get("header:message-id").find("@example.org>"), std::string::npos);
    EXPECT_EQ(python.Get("header:mime-version"), "1.0");

    // A change between the two calls makes the second text differ from the first, so an equal id
    // and date show that they were stored in the message and not made again.
    message.put_Subject("changed");
    std::string second;
    ASSERT_EQ(message.get_MimeString(second), S_OK);
    CPythonReading again = CPythonReading::OfBytes(second, testsupport::MakeTempFolder("ids"));
    EXPECT_EQ(again.Get("header:message-id"), python.Get("header:message-id"));
    EXPECT_EQ(again.Get("header:date"), python.Get("header:date"));
}

TEST(BuiltMessage, NeverWritesEmptyReplyToOrReturnReceiptTo)
{
    CBRnMessage message;
    message.put_From("a@example.org");
    message.put_To("b@example.org");
    // An empty value must leave the field out altogether, not write a field with nothing after the
    // colon.
    message.put_ReplyTo("");
    message.Set("return-receipt-to", "");
    std::string mime;
    message.get_MimeString(mime);
    EXPECT_FALSE(HasHeader(mime, "Reply-To"));
    EXPECT_FALSE(HasHeader(mime, "Return-Receipt-To"));

    message.put_ReplyTo("office@example.org");
    message.Set("return-receipt-to", "a@example.org");
    message.get_MimeString(mime);
    EXPECT_TRUE(HasHeader(mime, "Reply-To"));
    EXPECT_EQ(message.Get("Return-Receipt-To"), "a@example.org");
    // Clearing fields that already had a value, and were already written once, must remove them
    // again from the next MIME text.
    message.put_ReplyTo("");
    message.Set("Return-Receipt-To", "");
    message.get_MimeString(mime);
    EXPECT_FALSE(HasHeader(mime, "Reply-To"));
    EXPECT_FALSE(HasHeader(mime, "Return-Receipt-To"));
}

TEST(BuiltMessage, KeepsBccOutOfTheHeaderButInTheEnvelope)
{
    CBRnMessage message;
    message.put_From("Sender <sender@example.org>");
    message.put_To("to@example.org");
    // The To address is repeated here on purpose: the envelope below must name it once, at its
    // first place, so that the recipient does not get two copies.
    message.put_CC("cc@example.org, to@example.org");
    message.put_BCC("hidden@example.org");
    message.put_Body("x");
    Prepared p = Prepare(message);
    ASSERT_EQ(p.hr, S_OK) << p.error;
    EXPECT_FALSE(HasHeader(p.bytes, "Bcc"));
    // The whole text is searched, not only the header block, so the hidden address may not turn up
    // in another field or in the body either.
    EXPECT_EQ(p.bytes.find("hidden@example.org"), std::string::npos);
    EXPECT_EQ(p.envelope.sender, "sender@example.org");
    // The recipients come in the order To, Cc, Bcc, as bare addresses without display names.
    EXPECT_EQ(p.envelope.recipients,
              (std::vector<std::string>{"to@example.org", "cc@example.org", "hidden@example.org"}));
    // Preparing leaves the Bcc in the message itself; it is missing only from the bytes.
    EXPECT_EQ(message.get_BCC(), "hidden@example.org");
}

TEST(LoadedMessage, SentWithoutItsBccHeader)
{
    std::string raw = "From: a@example.org\r\nTo: b@example.org\r\nBcc: secret@example.org,\r\n"
                      " other@example.org\r\nSubject: s\r\n\r\nbody\r\n";
    CBRnMessage message;
    ASSERT_EQ(MessageAccess::Load(message, raw, true), S_OK);
    Prepared p = Prepare(message);
    ASSERT_EQ(p.hr, S_OK) << p.error;
    // Apart from the removed field the loaded bytes stay exactly as they were: no Date, Message-ID
    // or MIME-Version is added.
    EXPECT_EQ(p.bytes, "From: a@example.org\r\nTo: b@example.org\r\nSubject: s\r\n\r\nbody\r\n");
    EXPECT_EQ(p.envelope.recipients,
              (std::vector<std::string>{"b@example.org", "secret@example.org", "other@example.org"}));
}

TEST(BuiltMessage, GivesBackAddressTextsExactlyAsGiven)
{
    // The bulk road finds its recipient again by comparing this text.
    CBRnMessage message;
    // The semicolon would become a comma in the written header, so a text taken back from there
    // would no longer compare equal.
    const std::string to = "Jane Doe <jane@example.com>; bob@example.net";
    message.put_To(to);
    EXPECT_EQ(message.get_To(), to);
    std::string mime;
    message.get_MimeString(mime);
    // Checked again after building, because writing the MIME text must not replace the stored text
    // with its written form.
    EXPECT_EQ(message.get_To(), to);
}

TEST(BuiltMessage, LineBreaksInHeaderValuesCannotStartNewHeaders)
{
    CBRnMessage message;
    message.put_From("a@example.org");
    message.put_To("b@example.org");
    // CR and LF each become one space, which is why the subject read back below has two spaces
    // between "Hello" and "Bcc:". The text stays, but as part of the subject's own value.
    message.put_Subject("Hello\r\nBcc: victim@example.org");
    // Holds a lone LF as well as a CRLF, since either could be read as the start of a new line.
    message.Set("X-Note", "one\ntwo\r\nX-Injected: yes");
    std::string mime;
    message.get_MimeString(mime);
    EXPECT_FALSE(HasHeader(mime, "Bcc"));
    EXPECT_FALSE(HasHeader(mime, "X-Injected"));
    EXPECT_EQ(message.get_Subject(), "Hello  Bcc: victim@example.org");
}

TEST(BuiltMessage, RefusesBadHeaderNamesAndStructureHeaders)
{
    CBRnMessage message;
    EXPECT_EQ(message.Set("Bad Name", "x"), E_INVALIDARG);
    EXPECT_EQ(message.Set("Bad:Name", "x"), E_INVALIDARG);
    EXPECT_EQ(message.Set("", "x"), E_INVALIDARG);
    // The fields that describe the MIME structure cannot be set by hand, as the writer chooses
    // them from the parts that the message has.
    EXPECT_EQ(message.Set("Content-Type", "text/html"), E_INVALIDARG);
    EXPECT_EQ(message.Set("MIME-Version", "2.0"), E_INVALIDARG);
    EXPECT_EQ(message.Set("X-Fine", "yes"), S_OK);
    // Field names are compared without regard to case.
    EXPECT_EQ(message.Get("x-fine"), "yes");
}

struct EncodingRow {
    const char* name;
    // Passed on as the permission for 8-bit text; in a session that is allow8Bit and
    // server8BitMime together.
    bool eightBit;
    const char* body;
    // The transfer encoding that Python must find on the plain body.
    const char* encoding;
    const char* read;  // the body as Python reads it back
};

class TextEncoding : public ::testing::TestWithParam<EncodingRow> {};

TEST_P(TextEncoding, ChosenByEightBitAndContent)
{
    const EncodingRow& row = GetParam();
    CBRnMessage message;
    message.put_From("a@example.org");
    message.put_To("b@example.org");
    message.put_Body(row.body);
    Prepared p = Prepare(message, row.eightBit);
    ASSERT_EQ(p.hr, S_OK) << p.error;
    CPythonReading python = CPythonReading::OfBytes(p.bytes, testsupport::MakeTempFolder("enc"));
    EXPECT_EQ(python.Get("encoding:plain"), row.encoding);
    EXPECT_EQ(python.Get("body:plain"), row.read);
    // get_MimeString takes no 8-bit flag, yet it must give the same bytes, also in the row where
    // 8-bit text was allowed.
    std::string again;
    message.get_MimeString(again);
    EXPECT_EQ(again, p.bytes) << "the message's MIME text is what was prepared";
}

// Line ends are made uniform and a missing last one is added: "a\rb\r\rc" becomes the lines a, b,
// an empty one and c. The long row is pure ASCII but one line of 1000 characters, over the 998 a
// mail line may hold, so it needs quoted-printable, whose soft breaks vanish on reading.
INSTANTIATE_TEST_SUITE_P(
    Mime, TextEncoding,
    ::testing::Values(
        EncodingRow{"AsciiAs7Bit", false, "plain ascii\r\n", "7bit", "plain ascii\n"},
        EncodingRow{"NonAsciiQuotedPrintable", false, "Grüße\r\nzweite Zeile\r\n", "quoted-printable",
                    "Grüße\nzweite Zeile\n"},
        EncodingRow{"NonAsciiEightBitWhenAllowed", true, "Grüße\r\nzweite Zeile\r\n", "8bit",
                    "Grüße\nzweite Zeile\n"},
        // The program separates lines with a lone CR in places; mail may not.
        EncodingRow{"LoneCarriageReturnsBecomeLines", false, "a\rb\r\rc", "7bit", "a\nb\n\nc\n"},
        EncodingRow{"LongLinesQuotedPrintable", false,
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789",
                    "quoted-printable",
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
                    "\n"}),
    [](const ::testing::TestParamInfo<EncodingRow>& info) { return std::string(info.param.name); });

TEST(BuiltMessage, PreparingRefusesMissingOrUnsafeAddresses)
{
    CBRnMessage noSender;
    noSender.put_To("b@example.org");
    Prepared p = Prepare(noSender);
    EXPECT_EQ(p.hr, E_INVALIDARG);
    // The caller shows this text to explain the refusal, so it may not be empty.
    EXPECT_FALSE(p.error.empty());

    CBRnMessage noRecipient;
    noRecipient.put_From("a@example.org");
    EXPECT_EQ(Prepare(noRecipient).hr, E_INVALIDARG);

    CBRnMessage noDomain;
    noDomain.put_From("a@example.org");
    // A bare name without "@" and domain is no address to send to. The error must name it, so that
    // the user can tell which recipient is meant.
    noDomain.put_To("John");
    p = Prepare(noDomain);
    EXPECT_EQ(p.hr, E_INVALIDARG);
    EXPECT_NE(p.error.find("John"), std::string::npos);
}

// ------------------------------------------------------------ reading

TEST(LoadedMessage, ChangedMessageIsWrittenAnewWithItsParts)
{
    CBRnMessage message;
    ASSERT_EQ(message.LoadFromFile(mailtest::GetDataFolder() + "/related.eml"), S_OK);
    // Unchanged, the message would give back its loaded bytes; after this call it has to be
    // written from its parts.
    message.put_Subject("Re-sent");
    std::string mime;
    ASSERT_EQ(message.get_MimeString(mime), S_OK);
    CPythonReading python = CPythonReading::OfBytes(mime, testsupport::MakeTempFolder("changed"));
    EXPECT_EQ(python.Get("header:subject"), "Re-sent");
    // The id from the file is kept, not replaced by a new one.
    EXPECT_EQ(python.Get("header:message-id"), "<related@example.org>");
    EXPECT_EQ(python.Get("body:plain"), "See the logo.\n");
    // The nesting is chosen again on writing, so the picture must still sit beside its HTML and
    // the PDF outside both.
    EXPECT_EQ(python.Get("structure"),
              "multipart/mixed(multipart/alternative(text/plain,multipart/related(text/html,image/png)),"
              "application/pdf)");
    EXPECT_EQ(python.Get("att0:content-id"), "logo@example.org");
    EXPECT_EQ(python.Get("att1:filename"), "report.pdf");
    EXPECT_EQ(python.Get("att1:content"), "%PDF-1.4\n% not a real document\n");
}

TEST(LoadedMessage, FailedLoadLeavesTheMessageAsItWas)
{
    CBRnMessage message;
    ASSERT_EQ(message.LoadFromFile(mailtest::GetDataFolder() + "/alternative.eml"), S_OK);
    // A failed HRESULT is negative. The test asks only for a failure, not for a particular error
    // code.
    EXPECT_LT(message.LoadFromFile(testsupport::GetTestRoot() + "/missing.eml"), 0);
    // The first message must still be there: the failed load may not clear it before the new file
    // has been read.
    EXPECT_EQ(message.get_Subject(), "Plain and HTML");
}

// Bytes that are no well-formed message are still a message, read as
// Python's email package reads them, and keep their bytes as the MIME text.
struct MalformedRow {
    const char* name;
    const char* bytes;
    // What get_Malformed must report; the message loads with S_OK either way.
    bool malformed;
    const char* subject;
    const char* headers;   // the header block as get_Headers gives it
};

class MalformedMessage : public ::testing::TestWithParam<MalformedRow> {};

TEST_P(MalformedMessage, IsReadAsPythonReadsItAndKeepsItsBytes)
{
    // The bytes are a C string, so a row cannot hold a zero byte.
    const MalformedRow& row = GetParam();
    std::unique_ptr<CBRnMessage> message;
    ASSERT_EQ(MessageAccess::Load(message, row.bytes, true), S_OK);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->get_Malformed(), row.malformed);
    EXPECT_EQ(message->get_Subject(), row.subject);
    EXPECT_EQ(message->get_Headers(), row.headers);
    std::string mime;
    message->get_MimeString(mime);
    // The text is given back as it came, with nothing repaired or added, however little of it
    // could be read as a header.
    EXPECT_EQ(mime, row.bytes);
    CPythonReading python = CPythonReading::OfBytes(row.bytes, testsupport::MakeTempFolder("malformed"));
    std::string body = message->get_Body();
    // Erases the CR of the first CRLF and searches again from the start. Each pass removes one
    // character, so the loop ends once no CRLF is left.
    for (size_t at; (at = body.find("\r\n")) != std::string::npos;)
        body.erase(at, 1);
    EXPECT_EQ(body, python.Get("body:plain"));
    EXPECT_EQ(message->get_Attachments().get_Count(), python.GetAttachmentCount());
}

// Text without any field gives no subject and an empty header block. A first line that starts with
// a space continues nothing and is dropped, and a line without a colon ends the header block. An
// empty input counts as malformed, but a Content-Type without a subtype does not: that part is
// read as plain text.
INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedMessage,
    ::testing::Values(
        MalformedRow{"NoHeaderLine", "Send Ppp mailing list submissions to\r\n\tppp@zzz.org\r\n\r\nmore\r\n", true,
                     "", ""},
        MalformedRow{"OneLine", "hello world", true, "", ""},
        MalformedRow{"FirstHeaderLineFolded", " folded: first\r\nSubject: after it\r\n\r\nthe body\r\n", true,
                     "after it", "Subject: after it\r\n"},
        MalformedRow{"NoBlankLineBeforeTheBody",
                     "Subject: no blank\r\ncounter to RFC 2822, no separating line\r\n\r\nsecond\r\n", true,
                     "no blank", "Subject: no blank\r\n"},
        MalformedRow{"ContentTypeWithoutSubtypeIsPlainText",
                     "Subject: t\r\nContent-Type: text; charset=us-ascii\r\n\r\nplain after all\r\n", false, "t",
                     "Subject: t\r\nContent-Type: text; charset=us-ascii\r\n"},
        MalformedRow{"Empty", "", true, "", ""},
        MalformedRow{"WellFormed", "Subject: fine\r\n\r\nbody\r\n", false, "fine", "Subject: fine\r\n"}),
    [](const ::testing::TestParamInfo<MalformedRow>& info) { return std::string(info.param.name); });

TEST(LoadedMessage, TextWithoutCharsetIsUtf8OrElseWindows1252)
{
    CBRnMessage utf8;
    // C3 B6 is a valid UTF-8 pair, so the text is taken as UTF-8.
    ASSERT_EQ(MessageAccess::Load(utf8, "Subject: s\r\n\r\nK\xC3\xB6ln\r\n", true), S_OK);
    EXPECT_EQ(utf8.get_Body(), "Köln\r\n");
    CBRnMessage legacy;
    // F6 followed by "l" is not valid UTF-8, so the whole body is read as Windows-1252, where 80
    // is the euro sign and 93 and 94 are the curly quotes.
    ASSERT_EQ(MessageAccess::Load(legacy, "Subject: s\r\n\r\nK\xF6ln \x80 \x93q\x94\r\n", true), S_OK);
    EXPECT_EQ(legacy.get_Body(), "Köln € “q”\r\n");
    CBRnMessage wrong;
    // A declared us-ascii is not taken at its word when the body has a byte above 7F; the text is
    // then read as if no charset had been given.
    ASSERT_EQ(MessageAccess::Load(wrong,
                                  "Content-Type: text/plain; charset=us-ascii\r\n\r\nK\xF6ln\r\n", true),
              S_OK);
    EXPECT_EQ(wrong.get_Body(), "Köln\r\n");
    CBRnMessage unknown;
    ASSERT_EQ(MessageAccess::Load(unknown,
                                  "Content-Type: text/plain; charset=x-no-such\r\n\r\nK\xC3\xB6ln\r\n", true),
              S_OK);
    EXPECT_EQ(unknown.get_Body(), "Köln\r\n");
    // The body was read without the unknown charset, but its name is still reported as it stands
    // in the header.
    EXPECT_EQ(unknown.get_Charset(), "x-no-such");
    // Raw 8-bit headers, as careless programs send them.
    CBRnMessage rawHeaders;
    // Each field is judged by itself: in one header block the From is Windows-1252 and the Subject
    // is UTF-8.
    ASSERT_EQ(MessageAccess::Load(rawHeaders, "From: J\xF6rg <j@example.org>\r\nSubject: K\xC3\xB6ln\r\n\r\n", true),
              S_OK);
    EXPECT_EQ(rawHeaders.get_Subject(), "Köln");
    EXPECT_EQ(rawHeaders.get_From(), "Jörg <j@example.org>");
}

// A body in no transfer encoding is taken as it stands; one in an encoding
// is decoded. Either way only the part's own bytes: not its headers, not the
// line end before the next boundary.
TEST(LoadedMessage, BodiesReadInEveryTransferEncoding)
{
    struct Row {
        const char* encoding;   // null: no header
        const char* content;
        const char* body;
    };
    // The upper-case "8BIT" shows that encoding names match in any case, and an unknown encoding
    // leaves the content as it is. In quoted-printable the "=" at the line end joins the two
    // lines; the base64 text runs on across its line break and has no line end of its own.
    const Row rows[] = {
        {nullptr, "plain text\r\n.second line\r\n", "plain text\r\n.second line\r\n"},
        {"7bit", "seven\r\nbits\r\n", "seven\r\nbits\r\n"},
        {"8BIT", "K\xC3\xB6ln\r\n", "Köln\r\n"},
        {"binary", "bin\rary\r\n", "bin\rary\r\n"},
        {"x-unknown", "as it is\r\n", "as it is\r\n"},
        {"quoted-printable", "caf=C3=A9 =\r\nau lait\r\n", "café au lait\r\n"},
        {"base64", "aGVsbG8gd29y\r\nbGQ=\r\n", "hello world"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.encoding ? row.encoding : "(none)");
        const std::string header = std::string("Content-Type: text/plain; charset=utf-8\r\n") +
                                   (row.encoding ? std::string("Content-Transfer-Encoding: ") + row.encoding + "\r\n"
                                                 : std::string());
        CBRnMessage single;
        // First as the only part, where the body runs up to the end of the message.
        ASSERT_EQ(MessageAccess::Load(single, "Subject: s\r\n" + header + "\r\n" + row.content, true), S_OK);
        EXPECT_EQ(single.get_Body(), row.body);
        // The same text between two other parts.
        std::unique_ptr<CBRnMessage> inside;
        // The CRLF added after the content belongs to the boundary and must not appear in the
        // body, while the content's own last CRLF must. The neighbours hold "before" and "after",
        // so a wrong start or end would bring foreign text into the comparison.
        ASSERT_EQ(MessageAccess::Load(inside,
                                      "Subject: s\r\nMIME-Version: 1.0\r\n"
                                      "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                                      "--b\r\nContent-Type: application/octet-stream\r\n\r\nbefore\r\n"
                                      "--b\r\n" + header + "\r\n" + row.content + "\r\n"
                                      "--b\r\nContent-Type: application/octet-stream\r\n\r\nafter\r\n--b--\r\n",
                                      false),
                  S_OK);
        ASSERT_TRUE(inside);
        EXPECT_EQ(inside->get_Body(), row.body);
        // The two neighbours are application/octet-stream, so they count as attachments and leave
        // only the middle part as the body.
        EXPECT_EQ(inside->get_Attachments().get_Count(), 2);
    }
}

TEST(LoadedMessage, AnEightBitByteAnywhereInAnAsciiBodyIsConverted)
{
    // The body is checked a word at a time: a byte with the high bit at any
    // offset, in a whole word or in the tail, is still found.
    const std::string plain = "abcdefghijklmnopqrstuvw";
    for (size_t at = 0; at < plain.size(); ++at) {
        std::string body = plain;
        body[at] = '\xF6';
        CBRnMessage message;
        ASSERT_EQ(MessageAccess::Load(message, "Content-Type: text/plain; charset=us-ascii\r\n\r\n" + body, true),
                  S_OK);
        std::string expected = plain;
        // F6 is read as Windows-1252 and becomes the two UTF-8 bytes C3 B6, so the expected text
        // is one byte longer than the input.
        expected.replace(at, 1, "\xC3\xB6");
        EXPECT_EQ(message.get_Body(), expected) << "at " << at;
    }
    // ASCII bytes of a charset that is not ASCII's are still decoded.
    CBRnMessage utf7;
    // Every byte here is ASCII, yet "+AOk-" stands for U+00E9. A shortcut that passes ASCII bytes
    // through unchanged would leave it undecoded.
    ASSERT_EQ(MessageAccess::Load(utf7, "Content-Type: text/plain; charset=utf-7\r\n\r\nCaf+AOk-", true), S_OK);
    EXPECT_EQ(utf7.get_Body(), "Caf\xC3\xA9");
}

TEST(LoadedMessage, BytesThatAreNotUtf8FollowTheLegacyCodePage)
{
    // The code page is shared by the whole process, so the old value is kept and put back.
    UINT before = GetLegacyCodePage();
    SetLegacyCodePage(1251);
    CBRnMessage message;
    HRESULT hr = MessageAccess::Load(message, "Subject: \xCC\xE8\xF0\r\n\r\n\xCC\xE8\xF0\r\n", true);
    // Restored before the ASSERT, which would leave the test on failure and let later tests run
    // with 1251.
    SetLegacyCodePage(before);
    ASSERT_EQ(hr, S_OK);
    // CC E8 F0 are the three Cyrillic letters in code page 1251. The getters run after the
    // restore, so the code page in force during the load is the one that counts.
    EXPECT_EQ(message.get_Subject(), "Мир");
    EXPECT_EQ(message.get_Body(), "Мир\r\n");
}

TEST(LoadedMessage, HeadersOnlyGiveFieldsAndTheHeaderBlock)
{
    std::string raw = "From: Ann <ann@example.org>\r\nTo: bob@example.org\r\nSubject: Top\r\n"
                      "Date: Tue, 1 Mar 2011 00:30:00 +0100\r\n\r\n";
    CBRnMessage message;
    ASSERT_EQ(MessageAccess::Load(message, raw, true), S_OK);
    EXPECT_EQ(message.get_From(), "Ann <ann@example.org>");
    EXPECT_EQ(message.get_To(), "bob@example.org");
    EXPECT_EQ(message.get_Subject(), "Top");
    EXPECT_EQ(message.Get("date"), "Tue, 1 Mar 2011 00:30:00 +0100");
    // The block is the input without the blank line, that is, without its last two bytes.
    EXPECT_EQ(message.get_Headers(), raw.substr(0, raw.size() - 2));
    EXPECT_EQ(message.get_Body(), "");
}

TEST(LoadedMessage, SemicolonsBetweenReceivedAddressesAreSeparators)
{
    CBRnMessage message;
    ASSERT_EQ(MessageAccess::Load(message,
                                  "To: a@example.org; \"X; Y\" <x@example.org>; c@example.org\r\n"
                                  "Cc: undisclosed-recipients:;\r\n\r\n",
                                  true),
              S_OK);
    // The separators are written as commas, but the semicolon inside the quoted name is left
    // alone.
    EXPECT_EQ(message.get_To(), "a@example.org, \"X; Y\" <x@example.org>, c@example.org");
}

// ------------------------------------------------------------ attachments

struct FileNameRow {
    const char* name;
    // A complete header line, placed among the headers of the attachment part.
    const char* header;
    const char* expected;
};

class AttachmentFileName : public ::testing::TestWithParam<FileNameRow> {};

TEST_P(AttachmentFileName, IsOnlyAName)
{
    const FileNameRow& row = GetParam();
    // The row's line follows a Content-Type without a name, so in the row that brings its own
    // Content-Type the part has two, and the name must be found in the second.
    std::string raw = std::string("Content-Type: multipart/mixed; boundary=b\r\n\r\n--b\r\n"
                                  "Content-Type: text/plain\r\n\r\nbody\r\n--b\r\n"
                                  "Content-Type: application/octet-stream\r\n") +
                      row.header + "\r\nContent-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--b--\r\n";
    CBRnMessage message;
    ASSERT_EQ(MessageAccess::Load(message, raw, true), S_OK);
    ASSERT_EQ(message.get_Attachments().get_Count(), 1);
    EXPECT_EQ(message.get_Attachments().get_Item(1)->get_FileName(), row.expected);
}

// Folders are cut off in both the Unix and the Windows form, and ".." alone leaves no name. The
// cut must come after decoding: "..%2F..%2Fx" shows its slashes only once it has become "../../x".
// In the continued name, %C3%BC and %C3%9F come from two pieces that are joined to one name.
INSTANTIATE_TEST_SUITE_P(
    Mime, AttachmentFileName,
    ::testing::Values(
        FileNameRow{"Plain", "Content-Disposition: attachment; filename=\"report.pdf\"", "report.pdf"},
        FileNameRow{"UnixFolders", "Content-Disposition: attachment; filename=\"../../etc/passwd\"", "passwd"},
        FileNameRow{"WindowsFolders", "Content-Disposition: attachment; filename=\"C:\\\\Windows\\\\evil.exe\"",
                    "evil.exe"},
        FileNameRow{"AbsolutePath", "Content-Disposition: attachment; filename=\"/tmp/x.sh\"", "x.sh"},
        FileNameRow{"DotDotAlone", "Content-Disposition: attachment; filename=\"..\"", ""},
        FileNameRow{"Rfc2047InQuotes",
                    "Content-Disposition: attachment; filename=\"=?utf-8?B?w5xiZXJzaWNodC5kb2M=?=\"",
                    "Übersicht.doc"},
        FileNameRow{"Rfc2231Continued",
                    "Content-Disposition: attachment; filename*0*=utf-8''Gr%C3%BC; filename*1*=%C3%9Fe.txt",
                    "Grüße.txt"},
        FileNameRow{"NameOfContentType",
                    "Content-Type: application/octet-stream; name=\"from-type.bin\"", "from-type.bin"},
        FileNameRow{"Rfc2231WithFolder", "Content-Disposition: attachment; filename*=utf-8''..%2F..%2Fx", "x"}),
    [](const ::testing::TestParamInfo<FileNameRow>& info) { return std::string(info.param.name); });

TEST(Attachment, FileContentSurvivesLoadAndSaveByteForByte)
{
    std::string folder = testsupport::MakeTempFolder("bytes");
    std::string binary;
    // 7 and 256 have no common factor, so the values run through all 256 bytes before they repeat,
    // and 3000 bytes cover the cycle more than eleven times.
    for (int i = 0; i < 3000; ++i)
        binary.push_back(static_cast<char>(i * 7 % 256));
    CBRnMessage message;
    message.put_From("a@example.org");
    message.put_To("b@example.org");
    message.put_Body("see file");
    AddFile(message, folder, "data.bin", binary);
    // The length counts the zero byte: 13 characters before it, the zero, and 11 after it make 25.
    // Without it the text would stop at "from a stream".
    std::istringstream stream(std::string("from a stream\0with a zero", 25));
    CBRnAttachment& fromStream = message.get_Attachments().NewItem();
    ASSERT_EQ(fromStream.LoadFromStream(stream), S_OK);
    // A stream brings no file name, so it is set by hand.
    ASSERT_EQ(fromStream.put_FileName("stream.txt"), S_OK);

    std::string mime;
    message.get_MimeString(mime);
    CBRnMessage received;
    // The built text is loaded into a second message, so what is saved below has gone through
    // encoding and decoding.
    ASSERT_EQ(MessageAccess::Load(received, mime, true), S_OK);
    ASSERT_EQ(received.get_Attachments().get_Count(), 2);
    const CBRnAttachment& first = *received.get_Attachments().get_Item(1);
    EXPECT_EQ(first.get_FileName(), "data.bin");
    ASSERT_EQ(first.SaveToFile(folder + "/out.bin"), S_OK);
    EXPECT_EQ(testsupport::ReadFile(folder + "/out.bin"), binary);
    const CBRnAttachment& second = *received.get_Attachments().get_Item(2);
    EXPECT_EQ(second.get_FileName(), "stream.txt");
    ASSERT_EQ(second.SaveToFile(folder + "/out.txt"), S_OK);
    EXPECT_EQ(testsupport::ReadFile(folder + "/out.txt"), std::string("from a stream\0with a zero", 25));
    // Nothing is left beside the saved files.
    int files = 0;
    // A leftover temporary file counts 100, so it cannot make up for a missing one. The three
    // expected files are data.bin, out.bin and out.txt; the stream's content was never a file in
    // this folder.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files += entry.path().filename().string().find(".part-") == std::string::npos ? 1 : 100;
    EXPECT_EQ(files, 3);
}

TEST(Attachment, ContentIdWithOrWithoutBracketsReadsBare)
{
    CBRnMessage message;
    CBRnAttachment& a = message.get_Attachments().NewItem();
    // The angle brackets are header syntax and not part of the id, so both ways of setting it read
    // back alike.
    ASSERT_EQ(a.Set("Content-ID", "<ABC123>"), S_OK);
    EXPECT_EQ(a.Get("content-id"), "ABC123");
    ASSERT_EQ(a.Set("Content-ID", "DEF"), S_OK);
    EXPECT_EQ(a.Get("Content-Id"), "DEF");
    // An empty value is accepted and clears the id set before.
    ASSERT_EQ(a.Set("Content-ID", ""), S_OK);
    EXPECT_EQ(a.Get("content-id"), "");
}

TEST(Attachment, ContentTypeWithParametersIsTaken)
{
    CBRnMessage message;
    CBRnAttachment& a = message.get_Attachments().NewItem();
    // A new attachment is application/octet-stream until a type is set or a file is loaded.
    EXPECT_EQ(a.get_ContentType(), "application");
    EXPECT_EQ(a.get_ContentSubType(), "octet-stream");
    // The parameter after the semicolon is accepted but does not become part of the subtype.
    ASSERT_EQ(a.put_ContentType("application/x-pkcs7-mime; name=smime.p7m"), S_OK);
    EXPECT_EQ(a.get_ContentSubType(), "x-pkcs7-mime");
    EXPECT_EQ(a.put_ContentType("nonsense"), E_INVALIDARG);
    // The refused type without a slash must leave the earlier one in place.
    EXPECT_EQ(a.get_ContentSubType(), "x-pkcs7-mime");
}

TEST(Attachment, OnlyMessagesHaveAnAttachedMessage)
{
    CBRnMessage message;
    CBRnAttachment& a = message.get_Attachments().NewItem();
    std::unique_ptr<CBRnMessage> inner;
    // A new attachment is application/octet-stream, not a message, so the call fails and the
    // pointer stays null.
    EXPECT_EQ(a.GetAttachedMessage(inner), E_INVALIDARG);
    EXPECT_EQ(inner, nullptr);
}

TEST(AttachmentCollection, NumbersFromOne)
{
    CBRnMessage message;
    CBRnAttachmentCollection& attachments = message.get_Attachments();
    // An item that does not exist gives null, and asking for it does not create it.
    EXPECT_EQ(attachments.get_Item(1), nullptr);
    CBRnAttachment& first = attachments.NewItem();
    attachments.NewItem();
    EXPECT_EQ(attachments.get_Count(), 2);
    // The reference from the first NewItem must still be valid after the second one; callers keep
    // such references while they add further files.
    EXPECT_EQ(attachments.get_Item(1), &first);
    // With two items the valid numbers are 1 and 2, so both 0 and 3 give null.
    EXPECT_EQ(attachments.get_Item(0), nullptr);
    EXPECT_EQ(attachments.get_Item(3), nullptr);
    attachments.Clear();
    EXPECT_EQ(attachments.get_Count(), 0);
}

// ------------------------------------------------------------ helpers

TEST(MimeText, BareFileNames)
{
    using mailwire::detail::MakeBareFileName;
    // The name starts after the last slash, backslash or colon.
    EXPECT_EQ(MakeBareFileName("a/b\\c:d.txt"), "d.txt");
    // Spaces around the name go, those inside it stay.
    EXPECT_EQ(MakeBareFileName(" spaced name.doc "), "spaced name.doc");
    // Control characters are removed, not replaced. The literal is split because "\x01c" would be
    // read as one longer hex escape that swallows the "c".
    EXPECT_EQ(MakeBareFileName("tab\tand\x01" "control"), "tabandcontrol");
    // A name that means a folder, or a path that ends in one, leaves an empty name.
    EXPECT_EQ(MakeBareFileName("."), "");
    EXPECT_EQ(MakeBareFileName("dir/"), "");
}

// ------------------------------------------------------------ fuzz findings

// Every input of the fuzz corpus runs through the fuzz target's body here.
TEST(FuzzCorpus, EveryInputReadsWithoutCrashing)
{
    // The corpus folder is found from the path built into the test, so the working directory does
    // not matter.
    std::string corpus = std::string(MAILTEST_SCRIPT_DIR) + "/../../../fuzz/corpus/mailwire_message";
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        SCOPED_TRACE(entry.path().filename().string());
        std::string bytes = testsupport::ReadFile(entry.path().string());
        // Size and data are passed separately, so inputs with zero bytes arrive complete and an
        // empty file arrives with size 0.
        ExerciseMessageBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        ++inputs;
    }
    // An empty corpus folder would otherwise let the test pass without having read anything.
    EXPECT_GT(inputs, 0);
}

}  // namespace
