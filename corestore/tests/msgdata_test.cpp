/*
 * Checks how CMsgData holds a message body in memory, turns it from one kind into another, and
 * writes and reads it as a versioned record. The first tests pass bodies through SetBuffer and
 * compare the stored block with the bytes GetBuffer returns; the middle ones change the kind and
 * look at the text, the attachments and the owner's notifications. The record tests share a
 * fixture whose Save and Load run over memory streams and one CSaveLoad, and which sets the
 * version before each pass. Some of them edit or hand-build the bytes, so they rest on the exact
 * field order: kind, body block, plain text, object count, objects, then the fields of later
 * versions.
 */
#include "corestore/texts/MsgData.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/ZipBlock.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using testsupport::BytesOf;
using testsupport::Hex;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

// Takes the full buffer size rather than stopping at a zero, so a terminating zero held in the
// buffer counts as a character of the result.
std::string Text(const CRowBytes& bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
}

// Repeats one sentence until n is reached or passed, then cuts to exactly n bytes. The repetition
// makes the body shrink well under zlib, which the size comparisons of the zip tests need.
std::string Compressible(std::size_t n)
{
    std::string s;
    while (s.size() < n)
        s += "The quick brown fox jumps over the lazy dog. ";
    s.resize(n);
    return s;
}

// Records the owner notifications of a text.
class CNotificationLog : public CContentOwner {
public:
    // Only the kind of each notification is kept, in order of arrival; the second argument is
    // ignored.
    void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf*) override { m_Seen.push_back(notification); }
    std::vector<QBX_NOTIFICATION> m_Seen;
};

// The size leaves out the string's terminating zero, so the body handed over ends at its closing
// brace. The text argument is empty, so what GetPlainText gives afterwards is derived from the
// RTF.
void SetRtf(CMsgData& data, const std::string& rtf)
{
    data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true,
                    true);
}

// --- The zip rule -------------------------------------------------------------------

struct ZipCase {
    // Becomes the suffix of the test's name, so it must be unique within the suite and use only
    // letters, digits and underscores.
    const char* name;
    std::size_t size;
    bool zipped;
};

// GoogleTest finds this by argument lookup when it reports a parameter, so it has to stay in the
// namespace of ZipCase; without it a failure shows the struct's raw bytes.
void PrintTo(const ZipCase& c, std::ostream* os)
{
    *os << c.name;
}

class MsgDataZipRule : public ::testing::TestWithParam<ZipCase> {};

// The switch lies between 65534 and 65535 bytes: the shorter body is held as given, the longer one
// as a four-byte mark followed by a zlib stream. GetBuffer must give back the same bytes either
// way.
TEST_P(MsgDataZipRule, BodiesFrom65535BytesOnAreHeldZipped)
{
    const ZipCase& c = GetParam();
    std::string body = Compressible(c.size);
    CMsgData data(CMsgData::MDT_RTF);
    data.SetBuffer(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()));
    const CRowBytes& held = data.GetStoredBuffer();
    std::string stored = Text(held);
    // The length 4 is passed explicitly because the mark's last byte is zero; built from the bare
    // literal, the string would stop after three bytes and never match.
    EXPECT_EQ(stored.substr(0, 4) == std::string("\x04\x03\x08\x00", 4), c.zipped);
    CRowBytes back;
    data.GetBuffer(back);
    // Compared through EXPECT_TRUE because EXPECT_EQ would print both bodies on a failure, up to a
    // megabyte each.
    EXPECT_TRUE(Text(back) == body);
    if (!c.zipped) {
        EXPECT_EQ(held.GetBufferSize(), c.size);
        return;
    }
    EXPECT_LT(held.GetBufferSize(), c.size);
    std::string folder = testsupport::MakeTempFolder("zip");
    testsupport::WriteFile(folder + "/block", stored);
    testsupport::WriteFile(folder + "/body", body);
    std::string output;
    // A second zlib user inflates the block, so the format is not judged by GetBuffer alone. The
    // slice b[4:] drops the mark; what follows must be a complete zlib stream with its own header.
    int rc = testsupport::RunProcess({QBX_PYTHON3, "-c",
                                      "import sys, zlib\n"
                                      "b = open(sys.argv[1], 'rb').read()\n"
                                      "print(zlib.decompress(b[4:]) == open(sys.argv[2], 'rb').read())",
                                      folder + "/block", folder + "/body"},
                                     &output);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(output, "True\n");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MsgDataZipRule,
                         ::testing::Values(ZipCase {"below_by_one_65534", 65534, false},
                                           ZipCase {"at_the_limit_65535", 65535, true},
                                           ZipCase {"a_megabyte", 1 << 20, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The caller may zip the body first. The block must then be stored byte for byte, not zipped a
// second time, and a single GetBuffer call must return the original 100000 bytes.
TEST(MsgData, AZippedBlockHandedInIsStoredAsItIs)
{
    std::string body = Compressible(100000);
    CRowBytes zipped;
    ASSERT_TRUE(Zip(reinterpret_cast<const BYTE*>(body.data()), static_cast<unsigned long>(body.size()), zipped));
    CMsgData data(CMsgData::MDT_RTF);
    data.SetBuffer(zipped);
    EXPECT_TRUE(data.GetStoredBuffer() == zipped);
    CRowBytes back;
    data.GetBuffer(back);
    EXPECT_TRUE(Text(back) == body);
}

// 200000 bytes lie far above the 65535 limit, but random bytes give zlib nothing to shrink.
// Whatever form is held, GetBuffer must return the body unchanged.
TEST(MsgData, AnIncompressibleLargeBodyIsKeptUnzipped)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::string body(200000, '\0');
    for (char& c : body)
        c = static_cast<char>(random());
    CMsgData data(CMsgData::MDT_RTF);
    data.SetBuffer(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()));
    CRowBytes back;
    data.GetBuffer(back);
    EXPECT_TRUE(Text(back) == body);
}

// A damaged block is accepted by SetBuffer and fails only when GetBuffer tries to inflate it. The
// error surfaces as a CQBXException whose message speaks of memory.
TEST(MsgData, ABlockThatDoesNotInflateRaisesOutOfMemory)
{
    std::string body = Compressible(70000);
    CMsgData data(CMsgData::MDT_RTF);
    data.SetBuffer(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()));
    CRowBytes damaged = data.GetStoredBuffer();
    // The first 20 bytes stay as they were: they include the four-byte mark, without which the
    // block would no longer be recognised as zipped and nothing would be inflated.
    for (DWORD i = 20; i < damaged.GetBufferSize(); ++i)
        damaged.GetBuffer()[i] = 0xFF;
    data.SetBuffer(damaged);
    testsupport::CLogCapture log;
    CRowBytes back;
    try {
        data.GetBuffer(back);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        EXPECT_NE(e.GetErrorMessage().find("memory"), std::string::npos) << e.GetErrorMessage();
    }
}

// --- Conversions -----------------------------------------------------------------------

TEST(MsgData, PlainTextBecomesHtmlWithOneReferencePerCharacter)
{
    CMsgData data;
    // The bytes C3 A9 are one UTF-8 character: (3 << 6) + 0x29 = 233, hence the single reference
    // &#233; below. The pair \r\n likewise becomes one <BR>, not two.
    data.SetTextData("\xC3\xA9\r\nx", true, true);
    ASSERT_TRUE(data.Convert(CMsgData::MDT_HTML));
    EXPECT_EQ(data.GetType(), CMsgData::MDT_HTML);
    std::string html;
    data.GetHTMLData(html);
    EXPECT_EQ(html, "<HTML><HEAD></HEAD><BODY>&#233;<BR>x</BODY></HTML>");
    // Converting the body leaves the plain text as it was set, with its \r\n.
    EXPECT_EQ(data.GetPlainText(), "\xC3\xA9\r\nx");
    CRowBytes bytes;
    data.GetBuffer(bytes);
    EXPECT_EQ(bytes.GetBuffer()[bytes.GetBufferSize() - 1], 0) << "HTML is held with its zero";
}

TEST(MsgData, AnEmptyPlainTextBecomesAnHtmlBodyOfOneZero)
{
    CMsgData data(CMsgData::MDT_TEXT);
    // One byte is passed, the literal's own zero, so the body is an empty text but not an empty
    // buffer. The conversion must keep it at one byte instead of wrapping it in the HEAD and BODY
    // tags that other texts get.
    data.SetBuffer(reinterpret_cast<const BYTE*>(""), 1);
    ASSERT_TRUE(data.Convert(CMsgData::MDT_HTML));
    EXPECT_EQ(data.GetStoredBuffer().GetBufferSize(), 1u);
}

// The line end depends on the kind of body: while it is RTF, \par reads as \r\n; once the body has
// been turned into text, the same break is a lone \r.
TEST(MsgData, RtfWithALineBreakGivesASingleCarriageReturn)
{
    CMsgData data;
    SetRtf(data, "{\\rtf1\\ansi first\\par second}");
    EXPECT_EQ(data.GetType(), CMsgData::MDT_RTF);
    ASSERT_NE(data.GetPlainText().find("first\r\nsecond"), std::string::npos) << data.GetPlainText();
    data.SetType(CMsgData::MDT_TEXT, true);
    std::string text = data.GetPlainText();
    // The expected text has 12 characters but 13 are taken, so this also fails if anything follows
    // "second".
    EXPECT_EQ(text.substr(0, 13), "first\rsecond") ;
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // For a text body the text lives in the buffer and GetPlainText reads it from there, so no
    // second copy is stored beside it.
    EXPECT_TRUE(data.GetStoredPlainText().empty());
}

// A lone \r has to survive the change to RTF as well; it must not come back as \r\n.
TEST(MsgData, PlainTextBecomesRtfKeepingItsText)
{
    CMsgData data;
    data.SetTextData("one\rtwo", true, true);
    data.SetType(CMsgData::MDT_RTF, true);
    EXPECT_EQ(data.GetType(), CMsgData::MDT_RTF);
    CRowBytes bytes;
    data.GetBuffer(bytes);
    EXPECT_EQ(Text(bytes).substr(0, 5), "{\\rtf");
    EXPECT_EQ(data.GetPlainText(), "one\rtwo");
}

TEST(MsgData, RtfToPlainTextKeepsTheObjects)
{
    CMsgData data;
    SetRtf(data, "{\\rtf1 x}");
    data.GetAttachments().Add(new CTXPictureAttachment(nullptr, 1, "a.png"));
    data.SetType(CMsgData::MDT_TEXT, true);
    EXPECT_EQ(data.GetAttachments().Count(), 1);
}

// Here no body was ever set, and the change to HTML then drops the plain text and the attachments
// too. Compare the test above, where a body is present and its attachment survives the change of
// kind.
TEST(MsgData, AnEmptyRtfBodyTurnedHtmlIsCleared)
{
    CMsgData data(CMsgData::MDT_RTF);
    data.SetPlainText("kept");
    data.GetAttachments().Add(new CTXPictureAttachment(nullptr, 1, "a.png"));
    data.SetType(CMsgData::MDT_HTML, true);
    EXPECT_EQ(data.GetType(), CMsgData::MDT_HTML);
    EXPECT_TRUE(data.GetAttachments().IsEmpty());
    EXPECT_TRUE(data.GetPlainText().empty());
}

TEST(MsgData, RtfToHtmlAndBack)
{
    CMsgData data;
    // The bold run splits the sentence in the markup, so the final check shows that the two runs
    // are joined again with their space after both conversions.
    SetRtf(data, "{\\rtf1\\ansi Hello \\b world\\b0\\par}");
    ASSERT_TRUE(data.Convert(CMsgData::MDT_HTML));
    std::string html;
    data.GetHTMLData(html);
    EXPECT_NE(html.find("world"), std::string::npos) << html;
    ASSERT_TRUE(data.Convert(CMsgData::MDT_RTF));
    EXPECT_NE(data.GetPlainText().find("Hello world"), std::string::npos) << data.GetPlainText();
}

TEST(MsgData, HtmlBodyGivesItsBodyText)
{
    CMsgData data;
    data.SetHTMLData("<html><body><p>Hi there</p></body></html>", true);
    EXPECT_NE(data.GetPlainText().find("Hi there"), std::string::npos);
    std::string html;
    // GetHTMLData does not convert: asked of a body of another kind, it throws.
    EXPECT_THROW(CMsgData(CMsgData::MDT_RTF).GetHTMLData(html), CQBXException);
}

TEST(MsgData, SettersTellTheOwnerWhatChanged)
{
    // Declared before data so that it is destroyed after it; data keeps the pointer it gets from
    // SetOwner.
    CNotificationLog log;
    CMsgData data(CMsgData::MDT_RTF);
    data.SetOwner(&log);
    data.SetTextData("abc", true, true);
    // The text's own plain text went from nothing to "abc".
    EXPECT_EQ(log.m_Seen, (std::vector<QBX_NOTIFICATION> {QN_BODY_TYPE, QN_BODY_DATA, QN_BODY_PLAIN_TEXT}));
    log.m_Seen.clear();
    // Only the last notification is fixed here: QN_BODY_TYPE comes after whatever else the
    // conversion reports.
    data.SetType(CMsgData::MDT_RTF, true);
    ASSERT_FALSE(log.m_Seen.empty());
    EXPECT_EQ(log.m_Seen.back(), QN_BODY_TYPE);
    log.m_Seen.clear();
    data.SetPlainText("other");
    EXPECT_EQ(log.m_Seen, std::vector<QBX_NOTIFICATION> {QN_BODY_PLAIN_TEXT});
    log.m_Seen.clear();
    // Setting an equal text is no change, so the owner hears nothing.
    data.SetPlainText("other");
    EXPECT_TRUE(log.m_Seen.empty());
}

// CopyData carries over the body and the plain text but neither adds the source's attachments nor
// removes the target's. Code that wants the attachments as well has to copy them separately.
TEST(MsgData, CopyDataLeavesTheTargetsObjects)
{
    CMsgData source, target;
    SetRtf(source, "{\\rtf1 a}");
    SetRtf(target, "{\\rtf1 b}");
    source.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, "s.txt"));
    target.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, "t.txt"));
    target.CopyData(source);
    ASSERT_EQ(target.GetAttachments().Count(), 1);
    EXPECT_EQ(target.GetAttachments()[0]->GetStoredFilePath(), "t.txt");
    EXPECT_EQ(target.GetPlainText(), source.GetPlainText());
}

// Appending is done on plain text, so an RTF body is first turned into text. The formatting is
// lost, while the old words stay in front of the new ones.
TEST(MsgData, AppendStringTurnsARichBodyIntoText)
{
    CMsgData data;
    SetRtf(data, "{\\rtf1 start}");
    data.AppendString(" end");
    EXPECT_EQ(data.GetType(), CMsgData::MDT_TEXT);
    EXPECT_NE(data.GetPlainText().find("start"), std::string::npos);
    EXPECT_EQ(data.GetPlainText().substr(data.GetPlainText().size() - 4), " end");
}

struct FileCase {
    const char* name;
    CMsgData::Type type;
    const char* content;
    const char* plain;   // what GetPlainText gives, at its start
};

void PrintTo(const FileCase& c, std::ostream* os)
{
    *os << c.name;
}

class MsgDataFromFile : public ::testing::TestWithParam<FileCase> {};

// A successful read replaces the body and drops the attachments of the earlier one. A file that is
// not there is reported by the return value false, not by an exception.
TEST_P(MsgDataFromFile, ReadsTheWholeFileAsTheBody)
{
    const FileCase& c = GetParam();
    std::string path = testsupport::MakeTempFolder("fromfile") + "/body";
    testsupport::WriteFile(path, c.content);
    CMsgData data;
    data.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, "old.txt"));
    ASSERT_TRUE(data.SetFromFile(path.c_str(), c.type));
    EXPECT_EQ(data.GetType(), c.type);
    EXPECT_TRUE(data.GetAttachments().IsEmpty());
    // Only the beginning is compared, since the text taken from RTF may go on with the break of
    // its \par. An empty plain matches any text, so the html case rests on the checks of kind and
    // attachments.
    EXPECT_EQ(data.GetPlainText().substr(0, std::strlen(c.plain)), c.plain);
    EXPECT_FALSE(data.SetFromFile((path + ".missing").c_str(), c.type));
}

// In the legacy case the single byte E9 is not valid UTF-8, and it comes back as the UTF-8 pair C3
// A9. The \r of the plain case stays a \r.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MsgDataFromFile,
    ::testing::Values(FileCase {"rtf", CMsgData::MDT_RTF, "{\\rtf1 from a file\\par}", "from a file"},
                      FileCase {"plain_text", CMsgData::MDT_TEXT, "line\rnext", "line\rnext"},
                      FileCase {"plain_text_in_the_legacy_code_page", CMsgData::MDT_TEXT, "caf\xE9", "caf\xC3\xA9"},
                      FileCase {"html_sets_the_kind_only", CMsgData::MDT_HTML, "<p>x</p>", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The node-stream record ------------------------------------------------------------------

class MsgDataRecord : public ::testing::Test {
protected:
    MsgDataRecord() : m_File(nullptr, nullptr, false, true) {}

    // The version is set on the file and on the stream helper so that both agree. It is set anew
    // on each call, so one test can save at 1104 and then at 1009 without the first version
    // leaking into the second.
    std::vector<BYTE> Save(CMsgData& data, int version, bool bTextInStream)
    {
        m_File.SetSavingVersion(version);
        m_File.SetStreamVersion(version);
        CQBXStreamHelper sh(&m_File, NewMemoryStream());
        sh.SetStreamVersion(version);
        data.Save(nullptr, sh, bTextInStream);
        return BytesOf(sh.GetStream());
    }
    // With bTextInStream false the plain text is not in the record, and the caller has to pass it
    // in pItemText.
    void Load(CMsgData& data, const std::vector<BYTE>& bytes, int version, bool bTextInStream,
              const char* pItemText = nullptr)
    {
        m_File.SetStreamVersion(version);
        CQBXStreamHelper sh(&m_File, MemoryStreamOf(bytes));
        sh.SetStreamVersion(version);
        data.Load(nullptr, sh, pItemText, bTextInStream);
        // Load must consume the record to its last byte. A field written but not read, or skipped
        // for the wrong version, shows up here even if the values checked later look right.
        EXPECT_EQ(sh.GetRemaining(), 0u);
    }
    // The values differ from what an old record reads as: true instead of false, caret 12 instead
    // of 0, a font instead of none. A field lost on the way is therefore noticed.
    static CMsgData Sample()
    {
        CMsgData data;
        SetRtf(data, "{\\rtf1 sample}");
        auto* p = new CTXPictureAttachment(nullptr, 3, "p.png");
        p->SetStreamName("p.png");
        data.GetAttachments().Add(p);
        data.SetImportedFromOldVer(true);
        data.SetCaretPos(12);
        LOGFONTA font;
        font.lfHeight = -13;
        std::strcpy(font.lfFaceName, "Arial");
        data.SetDefaultFont(font);
        return data;
    }

    // Shared by all saves and loads of one test. GoogleTest builds a new fixture for each test, so
    // a version or mode set here ends with that test.
    CSaveLoad m_File;
};

struct VersionCase {
    const char* name;
    int version;
    std::size_t extra;   // bytes behind the objects
    bool imported;
    bool caret;
    bool font;
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

// WithParamInterface adds the parameter to an existing fixture, so these tests can use Save, Load
// and Sample.
class MsgDataVersions : public MsgDataRecord, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(MsgDataVersions, OlderVersionsLackTheirFieldsAndReadDefaults)
{
    const VersionCase& c = GetParam();
    CMsgData data = Sample();
    std::vector<BYTE> bytes = Save(data, c.version, true);
    // Version 1009 has nothing behind the objects. Subtracting its size leaves just the bytes the
    // later versions add, whatever the length of the body and the attachment.
    std::vector<BYTE> base = Save(data, 1009, true);
    EXPECT_EQ(bytes.size(), base.size() + c.extra);
    CMsgData back;
    Load(back, bytes, c.version, true);
    EXPECT_EQ(back.GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(back.GetPlainText(), data.GetPlainText());
    ASSERT_EQ(back.GetAttachments().Count(), 1);
    EXPECT_EQ(back.GetAttachments()[0]->GetStreamName(), "p.png");
    EXPECT_EQ(back.GetImportedFromOldVer(), c.imported);
    EXPECT_EQ(back.GetCaretPos(), c.caret ? 12 : 0);
    EXPECT_EQ(back.GetHaveDefaultFont(), c.font);
    if (c.font) {
        EXPECT_STREQ(back.GetDefaultFont().lfFaceName, "Arial");
        EXPECT_EQ(back.GetDefaultFont().lfHeight, -13);
    }
}

// The sizes add up field by field: 1 byte for the import flag, 4 more for the caret (5), then 4
// for the font flags and 60 for the LOGFONTA (69). Version 1104 has the same 69 bytes as 1023.
INSTANTIATE_TEST_SUITE_P(Versions, MsgDataVersions,
                         ::testing::Values(VersionCase {"v1009_none", 1009, 0, false, false, false},
                                           VersionCase {"v1010_imported", 1010, 1, true, false, false},
                                           VersionCase {"v1022_caret", 1022, 5, true, true, false},
                                           VersionCase {"v1023_font", 1023, 5 + 4 + 60, true, true, true},
                                           VersionCase {"v1104_current", 1104, 5 + 4 + 60, true, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 70000 bytes are held zipped, but records before 1016 must contain the plain body, so Save
// inflates it for 1015 and writes the held block as it is for 1016. The offset 8 skips the kind
// and the block size.
TEST_F(MsgDataRecord, AZippedBodyIsWrittenUnzippedBefore1016)
{
    CMsgData data(CMsgData::MDT_RTF);
    std::string body = Compressible(70000);
    data.SetBuffer(reinterpret_cast<const BYTE*>(body.data()), static_cast<DWORD>(body.size()));
    std::vector<BYTE> old = Save(data, 1015, true);
    std::vector<BYTE> now = Save(data, 1016, true);
    // int32 kind, int32 block size, then the block.
    EXPECT_EQ(std::string(old.begin() + 8, old.begin() + 8 + 20), body.substr(0, 20));
    EXPECT_EQ(Hex({now.begin() + 8, now.begin() + 12}), "04 03 08 00");
    CMsgData back;
    Load(back, old, 1015, true);
    CRowBytes bytes;
    back.GetBuffer(bytes);
    EXPECT_TRUE(Text(bytes) == body);
}

// Loading at 1016 puts the mark in front of a bare zlib stream, so that GetBuffer can inflate it.
// At 1017 the same bytes are taken as they are. Widening the rule to other versions would alter
// bodies that merely look like zlib data.
TEST_F(MsgDataRecord, AnUnmarkedZlibBodyIsMarkedWhenReadAt1016Only)
{
    std::string body = Compressible(5000);
    // compressBound gives the largest size the stream can need; compress2 then sets size to the
    // bytes really used, and the vector is cut to that.
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::vector<BYTE> zlib(size);
    ASSERT_EQ(compress2(zlib.data(), &size, reinterpret_cast<const Bytef*>(body.data()), body.size(), 1), Z_OK);
    zlib.resize(size);
    CMsgData raw(CMsgData::MDT_RTF);
    raw.SetBuffer(zlib.data(), static_cast<DWORD>(zlib.size()));
    std::vector<BYTE> bytes = Save(raw, 1017, true);
    CMsgData at1016, at1017;
    Load(at1016, bytes, 1016, true);
    Load(at1017, bytes, 1017, true);
    EXPECT_EQ(Hex({at1016.GetStoredBuffer().GetBuffer(), at1016.GetStoredBuffer().GetBuffer() + 4}), "04 03 08 00");
    CRowBytes back;
    at1016.GetBuffer(back);
    EXPECT_TRUE(Text(back) == body);
    EXPECT_TRUE(at1017.GetStoredBuffer() == raw.GetStoredBuffer());
}

// A text body equals the item's text, so without the flag it is left out and Load rebuilds it from
// pItemText. No font was set here, and the record then has the 4 bytes of font flags but no
// LOGFONTA, 17 bytes in all.
TEST_F(MsgDataRecord, APlainTextBodyWithoutTheFlagIsTheItemText)
{
    CMsgData data;
    data.SetTextData("note text", true, true);
    std::vector<BYTE> bytes = Save(data, 1104, false);
    // kind, object count, imported, caret, font flags: no body, no text.
    EXPECT_EQ(bytes.size(), 4u + 4 + 1 + 4 + 4);
    CMsgData back;
    Load(back, bytes, 1104, false, "note text");
    EXPECT_EQ(back.GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(back.GetPlainText(), "note text");
    EXPECT_EQ(back.GetStoredBuffer().GetBufferSize(), 10u) << "with its terminating zero";
}

// An RTF body cannot be rebuilt from the item's text, so it is written even without the flag. Only
// the plain text is left out and taken from pItemText, even where it differs from the words of the
// body.
TEST_F(MsgDataRecord, ARichBodyWithoutTheFlagTakesTheItemTextAsPlainText)
{
    CMsgData data = Sample();
    std::vector<BYTE> bytes = Save(data, 1104, false);
    CMsgData back;
    Load(back, bytes, 1104, false, "from the item");
    EXPECT_EQ(back.GetPlainText(), "from the item");
    CRowBytes body;
    back.GetBuffer(body);
    EXPECT_EQ(Text(body), "{\\rtf1 sample}");
}

TEST_F(MsgDataRecord, AnHtmlBodyWithoutItsZeroIsTerminated)
{
    // kind MDT_HTML (3), block "<b>x</b>" without its zero, empty text, no objects.
    std::vector<BYTE> bytes = {3, 0, 0, 0, 8, 0, 0, 0, '<', 'b', '>', 'x', '<', '/', 'b', '>', 0, 0, 0, 0, 0, 0, 0, 0};
    CMsgData back;
    Load(back, bytes, 1009, true);
    std::string html;
    back.GetHTMLData(html);
    // Load appends the missing zero to the held block, while GetHTMLData returns the string
    // without it: 8 characters here, 9 bytes in the buffer.
    EXPECT_EQ(html, "<b>x</b>");
    const CRowBytes& held = back.GetStoredBuffer();
    EXPECT_EQ(held.GetBuffer()[held.GetBufferSize() - 1], 0);
}

TEST_F(MsgDataRecord, AnUnknownObjectKindRaisesAndKeepsTheObjectsBefore)
{
    CMsgData data = Sample();
    std::vector<BYTE> bytes = Save(data, 1009, true);
    // The object count stands behind the body block and the plain text: it
    // becomes 2, and the second object's kind is 9.
    std::size_t countAt = 0;
    {
        CMsgData copy = Sample();
        copy.GetAttachments().RemoveAll(true);
        std::vector<BYTE> without = Save(copy, 1009, true);
        // Without objects the 1009 record ends with its int32 count, so the count begins four
        // bytes before the end. The full record has the same bytes up to there, which makes the
        // offset valid for it too.
        countAt = without.size() - 4;
    }
    // The count is little-endian, so changing its lowest byte turns 1 into 2. The new object's
    // kind can simply be appended, because at 1009 nothing stands behind the objects.
    bytes[countAt] = 2;
    for (BYTE b : {9, 0, 0, 0})
        bytes.push_back(b);
    CQBXStreamHelper sh(&m_File, MemoryStreamOf(bytes));
    sh.SetStreamVersion(1009);
    CMsgData back;
    testsupport::CLogCapture log;
    try {
        back.Load(nullptr, sh, nullptr, true);
        FAIL() << "no exception";
    } catch (const CQBXException& e) {
        // The description is compared in full, so a change to the message in Load has to be made
        // here as well.
        EXPECT_EQ(e.GetDescription(), "!TEXT(\"Unknown attacment type\")");
    }
    // The object read before the bad one stays in the list: Load does not roll back when it
    // throws.
    EXPECT_EQ(back.GetAttachments().Count(), 1);
}

TEST_F(MsgDataRecord, TheNextObjectNumberFollowsTheHighestRead)
{
    CMsgData data;
    SetRtf(data, "{\\rtf1 x}");
    // The highest number stands in the middle, so the expected 8 can come neither from the last
    // object (5 + 1) nor from the count (3 + 1).
    for (long id : {3, 7, 5})
        data.GetAttachments().Add(new CTXFileAttachment(nullptr, id, "f" + std::to_string(id)));
    CMsgData back;
    Load(back, Save(data, 1104, true), 1104, true);
    EXPECT_EQ(back.GetNextAttID(), 8);
}

TEST_F(MsgDataRecord, AnObjectCountLargerThanTheStreamIsRefused)
{
    // The count FF FF FF 0F reads as 268435455, with no bytes behind it. Load must throw and leave
    // the list empty rather than believe the number.
    std::vector<BYTE> bytes = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F};
    CQBXStreamHelper sh(nullptr, MemoryStreamOf(bytes));
    sh.SetStreamVersion(1009);
    CMsgData back;
    EXPECT_THROW(back.Load(nullptr, sh, nullptr, true), CQBXException);
    EXPECT_TRUE(back.GetAttachments().IsEmpty());
}

// In confidential mode an RTF body is replaced by a stock RTF document and an HTML body by an
// empty block. The kind stays in both cases, and the RTF sample keeps its attachment.
TEST_F(MsgDataRecord, ConfidentialSavingHidesTheBodyButKeepsTheObjects)
{
    m_File.SetConfidentialMode(1);
    CMsgData rtf = Sample();
    CQBXStreamHelper sh(&m_File, NewMemoryStream());
    m_File.SetSavingVersion(1104);
    sh.SetStreamVersion(1104);
    rtf.Save(nullptr, sh, false);
    CQBXStreamHelper in(&m_File, MemoryStreamOf(BytesOf(sh.GetStream())));
    in.SetStreamVersion(1104);
    CMsgData back;
    back.Load(nullptr, in, "", false);
    CRowBytes body;
    back.GetBuffer(body);
    std::string text = Text(body);
    EXPECT_EQ(text.substr(0, 30), "{\\rtf1\\ansi\\ansicpg1251\\deff0\\");
    // The replacement is held with its terminating zero, unlike the RTF bodies set by SetRtf; Text
    // shows it because it takes the whole buffer.
    EXPECT_EQ(text.back(), '\0');
    EXPECT_EQ(back.GetAttachments().Count(), 1);

    CMsgData html;
    html.SetHTMLData("<p>secret</p>", false);
    CQBXStreamHelper hs(&m_File, NewMemoryStream());
    hs.SetStreamVersion(1104);
    html.Save(nullptr, hs, false);
    std::vector<BYTE> bytes = BytesOf(hs.GetStream());
    // Kind 3 followed by block size 0: nothing of the paragraph reaches the body block.
    EXPECT_EQ(Hex({bytes.begin(), bytes.begin() + 8}), "03 00 00 00 00 00 00 00");
}

}  // namespace
