/*
 * Drives one note under one topic through flag changes, display captions, text counting, clipboard
 * transfer and loading or saving, checking the results by value, event or written byte. A note
 * answers for its text from two places: its loaded body, or a separate kept text while the body is
 * not loaded. The stream tests write with one note and read with another, and the stream version
 * decides which record carries the text. Parameterized suites build on the same fixture, except
 * the statistics suite, which calls a static function and needs no document.
 */
#include "corestore/kinds/NoteNode.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/managers/ReplyNotes.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datasource.h"

#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::BytesOf;
using testsupport::MemoryStreamOf;
using testsupport::NewMemoryStream;

// The length comes from the block size and not from a terminating zero, so zeros inside or behind
// the text stay in the result and can be compared. The block itself stays with the caller, who
// still has to free it.
std::string BlockText(HGLOBAL hGlobal)
{
    std::size_t n = GlobalSize(hGlobal);
    const char* p = static_cast<const char*>(GlobalLock(hGlobal));
    std::string bytes(p, n);
    GlobalUnlock(hGlobal);
    return bytes;
}

class NoteNode : public testsupport::ModelTest {
protected:
    NoteNode()
    {
        m_Doc.SetOptions(&m_Options);
        m_pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "topic");
        m_pNote = static_cast<CNoteNode*>(Add(m_pTopic, NT_NOTE));
        // Adding the topic and the note raises events of its own; dropping them here lets a test
        // compare the recorded events with exactly what it caused.
        ClearEvents();
    }
    // m_Options belongs to this class and is destroyed before the base fixture's m_Doc, so the
    // document has to let go of the pointer first.
    ~NoteNode() override { m_Doc.SetOptions(nullptr); }

    // A new note starts with an RTF body; this call turns the body into plain text, which matters
    // to tests that check the data type afterwards.
    void SetPlainBody(const std::string& text) { m_pNote->SetBodyAsPlainText(text); }

    testsupport::CFakeOptions m_Options;
    CElement* m_pTopic;
    CNoteNode* m_pNote;
};

TEST_F(NoteNode, ANewNoteHasAnRtfBodyAndItsFlags)
{
    EXPECT_EQ(m_pNote->GetNoteFlags(), 0x8000000u);
    EXPECT_EQ(m_pNote->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_TRUE(m_pNote->IsRetainEditState());
    EXPECT_EQ(m_pNote->NodeTypeName(), "Note");
    EXPECT_FALSE(m_pNote->IsExpandable());
    EXPECT_FALSE(m_pNote->IsChildCompatible(NT_NOTE));
}

TEST_F(NoteNode, FlagsOfAnotherGroupAreRefused)
{
    testsupport::CLogCapture log;
    // The value lacks the 0x8000000 bit that a note's flag word carries from the start. The query
    // answers false and logs an assertion, which is why the log capture is set up before the call.
    EXPECT_FALSE(m_pNote->IsNoteFlag(0x1000040));
    EXPECT_TRUE(log.HasAssertion("!\"Invalid Note flag\""));
    m_pNote->SetHasRuler(true);
    m_pNote->SetNoteDelimited(true);
    // The group bit 0x8000000 stays, the ruler adds 0x2 and the delimited setting adds 0x8, which
    // makes 0x800000A.
    EXPECT_EQ(m_pNote->GetNoteFlags(), 0x800000Au);
    EXPECT_TRUE(m_pNote->HasRuler());
    EXPECT_TRUE(m_pNote->IsNoteDelimited());
}

TEST_F(NoteNode, FormReplyJoinsAndLeavesTheReplyNotes)
{
    EXPECT_TRUE(m_pNote->SetFormReply(true));
    EXPECT_TRUE(m_Doc.GetReplyNotes().IsReplyNote(m_pNote->GetID()));
    EXPECT_EQ(EventsOf({CQBEvent::ET_PROPERTY_CHANGED}), Brackets({CQBEvent::ET_PROPERTY_CHANGED}));
    ClearEvents();
    // The result tells whether anything changed: setting the same value again returns false and
    // must raise no second property event.
    EXPECT_FALSE(m_pNote->SetFormReply(true));
    EXPECT_TRUE(EventsOf({CQBEvent::ET_PROPERTY_CHANGED}).empty());
    EXPECT_TRUE(m_pNote->SetFormReply(false));
    EXPECT_FALSE(m_Doc.GetReplyNotes().IsReplyNote(m_pNote->GetID()));
}

TEST_F(NoteNode, APlainTextChangeRaisesTheNoteContentProperty)
{
    // The text is changed on the data object, not through a method of the note, so the data has to
    // tell its note for the event and the dirty mark to appear.
    m_pNote->GetData().SetPlainText("changed");
    EXPECT_EQ(EventsOf({CQBEvent::ET_PROPERTY_CHANGED}), Brackets({CQBEvent::ET_PROPERTY_CHANGED}));
    EXPECT_TRUE(m_pNote->IsDirty());
}

// --- Display captions ------------------------------------------------------------------

struct CaptionCase {
    const char* name;
    const char* caption;
    const char* text;
    bool literal;
    bool skipNonAlpha;
    bool quote;
    const char* expected;
};

// GoogleTest finds this overload by the argument's type and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const CaptionCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteCaption : public NoteNode, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(NoteCaption, TheFirstLineStandsForAMissingCaption)
{
    const CaptionCase& c = GetParam();
    m_Options.SetFlag("SelectorGroup", "SelectorLiteralCaptions", c.literal);
    m_Options.SetFlag("SelectorGroup", "SelectorSkipNonAlpha", c.skipNonAlpha);
    // An empty caption in the row means that none is set, which leaves the note to fall back on
    // its text.
    if (*c.caption)
        m_pNote->SetCaption(c.caption);
    SetPlainBody(c.text);
    EXPECT_EQ(m_pNote->GetTextForDisplayCaption(c.quote), c.expected);
}

// In the blanks case the leading line end and tab are skipped, the inner tab becomes a blank and
// the text stops at the next line end. Only an opening quote is put in front, so the result has no
// closing one. Skipping to letters drops the whole time with its AM, not just the digits, while
// the bytes of a non-ASCII letter count as a letter. The control character literal is split in two
// because the b would otherwise be read as another hex digit of the escape.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteCaption,
    ::testing::Values(
        CaptionCase {"own_caption_wins", "Mine", "text", true, false, true, "Mine"},
        CaptionCase {"literal_captions_off", "", "text", false, false, true, ""},
        CaptionCase {"empty_text", "", "", true, false, true, ""},
        CaptionCase {"blanks_skipped_tab_becomes_blank", "", "\r\n\tHello\tworld\r\nsecond", true, false, true,
                     "\"Hello world"},
        CaptionCase {"without_quote", "", "Hello\rworld", true, false, false, "Hello"},
        CaptionCase {"time_skipped_when_asked", "", "10:30 AM Meeting", true, true, false, "Meeting"},
        CaptionCase {"time_kept_otherwise", "", "10:30 AM Meeting", true, false, false, "10:30 AM Meeting"},
        CaptionCase {"control_characters_dropped", "", "a\x01" "b", true, false, false, "ab"},
        CaptionCase {"non_ascii_letters_kept", "", "-- \xC3\xA9t\xC3\xA9", true, true, false, "\xC3\xA9t\xC3\xA9"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Text statistics -----------------------------------------------------------------

struct StatsCase {
    const char* name;
    const char* text;
    long paragraphs, words, chars, withSpaces;
};

void PrintTo(const StatsCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteStatistics : public ::testing::TestWithParam<StatsCase> {};

TEST_P(NoteStatistics, CountsCharactersWordsAndParagraphs)
{
    const StatsCase& c = GetParam();
    CNoteNode::TextStatistics stats = CNoteNode::CountText(c.text);
    EXPECT_EQ(stats.nParagraphs, c.paragraphs);
    EXPECT_EQ(stats.nWords, c.words);
    EXPECT_EQ(stats.nChars, c.chars);
    EXPECT_EQ(stats.nCharsWithSpaces, c.withSpaces);
}

// Carriage returns count in neither character total: "a b\rc" has 3 characters, 4 with the blank,
// in 2 paragraphs. A paragraph needs a word to count, so blanks and line ends alone give 0
// paragraphs but still 3 characters with spaces. Punctuation counts as characters and does not
// split a word: "it's, ok" is 2 words and 7 characters. The last case has 6 bytes besides its
// blank but 4 characters, because each accented letter takes two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(Texts, NoteStatistics,
                         ::testing::Values(StatsCase {"empty", "", 0, 0, 0, 0},
                                           StatsCase {"two_paragraphs", "a b\rc", 2, 3, 3, 4},
                                           StatsCase {"no_words_no_paragraph", "  \r\r ", 0, 0, 0, 3},
                                           StatsCase {"empty_paragraph_not_counted", "a\r\r\rb", 2, 2, 2, 2},
                                           StatsCase {"punctuation_joins_a_word", "it's, ok", 1, 2, 7, 8},
                                           StatsCase {"characters_not_bytes", "\xC3\xA9t\xC3\xA9 x", 1, 2, 4, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteNode, ItemInfoEndsWithTheTextStatistics)
{
    SetPlainBody("a b\rc");
    std::string info = m_pNote->GetItemInfo();
    const std::string tail = "\r\nText Statistics:\r\n"
                             "    Paragraphs: 2\r\n"
                             "    Words: 3\r\n"
                             "    Characters: 3\r\n"
                             "    Characters (with spaces): 4\r\n"
                             "\r\n";
    // The subtraction in the next check is unsigned; with a text shorter than the tail it would
    // wrap around and substr would throw, so the test has to stop here.
    ASSERT_GE(info.size(), tail.size());
    EXPECT_EQ(info.substr(info.size() - tail.size()), tail);
    EXPECT_EQ(info.rfind("Caption: ", 0), 0u);
}

TEST_F(NoteNode, LargeCountsHaveThousandsSeparators)
{
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "w ";
    SetPlainBody(text);
    EXPECT_NE(m_pNote->GetItemInfo().find("    Words: 1,200\r\n"), std::string::npos);
}

// --- Text and data transfer -------------------------------------------------------------

TEST_F(NoteNode, FindDataAfterMark)
{
    SetPlainBody("value=42");
    std::string data;
    EXPECT_TRUE(m_pNote->FindDataAfterMark("value=", data));
    EXPECT_EQ(data, "42");
    testsupport::CLogCapture log;
    // Three ways to fail: the mark is found but nothing follows it, the mark is empty, and the
    // mark does not occur.
    EXPECT_FALSE(m_pNote->FindDataAfterMark("42", data));
    EXPECT_FALSE(m_pNote->FindDataAfterMark("", data));
    EXPECT_FALSE(m_pNote->FindDataAfterMark("none", data));
}

TEST_F(NoteNode, CopyNoteTextMakesEveryLineEndCrLf)
{
    SetPlainBody("a\rb\nc\r\nd");
    HGLOBAL hGlobal = nullptr;
    ASSERT_TRUE(m_pNote->CopyNoteText(hGlobal));
    // Three letters with two-byte line ends, the last letter and one terminating zero make 3 * 3 +
    // 1 + 1 = 11 bytes. The length is passed explicitly because the string would otherwise end
    // before the zero.
    EXPECT_EQ(BlockText(hGlobal), std::string("a\r\nb\r\nc\r\nd\0", 11));
    GlobalFree(hGlobal);
    SetPlainBody("");
    EXPECT_FALSE(m_pNote->CopyNoteText(hGlobal));
}

// A text someone wrote, with any line ends, as the note's own text.
struct WrittenTextCase {
    const char* name;
    const char* text;
    std::vector<std::string> lines;
};

void PrintTo(const WrittenTextCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteWrittenText : public NoteNode, public ::testing::WithParamInterface<WrittenTextCase> {};

TEST_P(NoteWrittenText, KeepsTheRichBodyAndOneLinePerLineEnd)
{
    m_pNote->SetText(GetParam().text);
    EXPECT_EQ(m_pNote->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(m_pNote->GetTextLines(), GetParam().lines);
}

// CR LF must count once, or every such line would be followed by an empty one. Empty lines are
// kept between texts but dropped at the end, so "a\n\n" gives one line, and an empty text gives no
// line at all.
INSTANTIATE_TEST_SUITE_P(
    Texts, NoteWrittenText,
    ::testing::Values(WrittenTextCase {"CrLfIsOneLineEnd", "one\r\ntwo", {"one", "two"}},
                      WrittenTextCase {"LoneLineFeed", "one\ntwo", {"one", "two"}},
                      WrittenTextCase {"LoneCarriageReturn", "one\rtwo", {"one", "two"}},
                      WrittenTextCase {"AllThreeMixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
                      WrittenTextCase {"AnEmptyLineInsideStays", "a\n\nb", {"a", "", "b"}},
                      WrittenTextCase {"LineEndsAtTheEndAreLeftOut", "a\n\n", {"a"}},
                      WrittenTextCase {"NonAscii", "Grüße\n✓", {"Grüße", "✓"}},
                      WrittenTextCase {"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteNode, AWrittenTextInAPlainBodyStaysPlainWithCarriageReturns)
{
    SetPlainBody("old");
    m_pNote->SetText("one\r\ntwo\nthree");
    EXPECT_EQ(m_pNote->GetData().GetType(), CMsgData::MDT_TEXT);
    // A plain body holds a lone carriage return for each line end, whichever form was written; the
    // CR LF pair becomes one, not two.
    EXPECT_EQ(m_pNote->GetPlainText(), "one\rtwo\rthree");
}

TEST_F(NoteNode, RenderDataGivesRtfAndText)
{
    const std::string rtf = "{\\rtf1 hello}";
    m_pNote->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                  true, true);
    CFORMATETCVector formats;
    m_pNote->GetAvailableFORMATETCs(formats);
    ASSERT_EQ(formats.size(), 2u);
    EXPECT_EQ(formats[0].cfFormat, CNoteNode::GetRTFFormat());
    EXPECT_EQ(formats[0].cfFormat, RegisterClipboardFormatA("Rich Text Format"));
    EXPECT_EQ(formats[1].cfFormat, CF_TEXT);
    EXPECT_EQ(formats[1].lindex, -1);

    STGMEDIUM medium;
    ASSERT_TRUE(m_pNote->RenderData(formats[0], medium));
    EXPECT_EQ(medium.tymed, TYMED_HGLOBAL);
    // The block must be exactly as long as the RTF. This differs from the plain text form, whose
    // block ends with a zero.
    EXPECT_EQ(BlockText(medium.hGlobal), rtf) << "no zero behind the RTF";
    GlobalFree(medium.hGlobal);

    STGMEDIUM used;
    used.tymed = TYMED_HGLOBAL;
    testsupport::CLogCapture log;
    // A medium that already names a storage type is refused before anything is rendered, although
    // the format itself is one the note offers.
    EXPECT_FALSE(m_pNote->RenderData(formats[1], used)) << "the medium must come empty";
    FORMATETC other;
    other.cfFormat = CF_BITMAP;
    STGMEDIUM empty;
    EXPECT_FALSE(m_pNote->RenderData(other, empty));
    std::vector<std::string> traces = log.Traces();
    EXPECT_NE(std::find(traces.begin(), traces.end(), "CNoteNode::RenderData:Format not available: 2\n"),
              traces.end());
}

TEST_F(NoteNode, ADataSourceGetsBothFormsOrTheOneAskedFor)
{
    const std::string rtf = "{\\rtf1 one\\par two}";
    m_pNote->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "",
                                  true, true);
    COleDataSource all;
    // Format 0 asks for every form the note has, while a given format, as in the CF_TEXT call
    // below, puts only that one into the source.
    EXPECT_TRUE(m_pNote->GetAsDataSourceRaw(&all, 0));
    EXPECT_EQ(all.GetFormats(), (std::vector<CLIPFORMAT> {CNoteNode::GetRTFFormat(), CF_TEXT}));
    EXPECT_EQ(all.GetBytes(CNoteNode::GetRTFFormat()), rtf);
    // The \par of the RTF arrives as CR LF: 3 + 2 + 3 characters and the terminating zero make 9
    // bytes.
    EXPECT_EQ(all.GetBytes(CF_TEXT), std::string("one\r\ntwo\0", 9));
    COleDataSource text;
    EXPECT_TRUE(m_pNote->GetAsDataSourceRaw(&text, CF_TEXT));
    EXPECT_EQ(text.GetFormats(), std::vector<CLIPFORMAT> {CF_TEXT});
    m_pNote->SetBodyAsPlainText("");
    COleDataSource none;
    EXPECT_FALSE(m_pNote->GetAsDataSourceRaw(&none, 0));
}

TEST_F(NoteNode, AnUnloadedNoteAnswersFromItsKeptText)
{
    SetPlainBody("kept words");
    // From here on the body is gone and the text getters read the kept text instead; SetPlainText
    // below likewise replaces the kept text.
    m_pNote->FreeContent();
    EXPECT_FALSE(m_pNote->IsFullyLoaded());
    ASSERT_NE(m_pNote->GetPlainTextPtr(), nullptr);
    EXPECT_EQ(*m_pNote->GetPlainTextPtr(), "kept words");
    EXPECT_EQ(m_pNote->GetPlainText(), "kept words");
    m_pNote->SetPlainText("replaced");
    EXPECT_EQ(m_pNote->GetKeptPlainText(), "replaced");
}

TEST_F(NoteNode, ACopyHasItsOwnObjects)
{
    SetPlainBody("x");
    m_pNote->GetData().SetType(CMsgData::MDT_RTF, true);
    m_pNote->GetAttachments().Add(new CTXPictureAttachment(m_pNote, 1, "a.png"));
    m_pNote->SetHasRuler(true);
    std::unique_ptr<CNode> pCopy(m_pNote->Duplicate());
    auto* pNote = static_cast<CNoteNode*>(pCopy.get());
    ASSERT_EQ(pNote->GetAttachments().Count(), 1);
    // The copy needs attachments of its own whose parent is the copy; a shared object would still
    // point to the source note.
    EXPECT_NE(pNote->GetAttachments()[0], m_pNote->GetAttachments()[0]);
    EXPECT_EQ(pNote->GetAttachments()[0]->GetParent(), pNote);
    EXPECT_EQ(pNote->GetNoteFlags(), m_pNote->GetNoteFlags());
    EXPECT_EQ(pNote->GetPlainText(), m_pNote->GetPlainText());
}

// --- Node stream and item tree ----------------------------------------------------------

struct ExtraCase {
    const char* name;
    int version;
    bool textKept;
};

void PrintTo(const ExtraCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteStream : public NoteNode, public ::testing::WithParamInterface<ExtraCase> {};

TEST_P(NoteStream, ThePlainTextTravelsInTheExtraDataFrom1004)
{
    const ExtraCase& c = GetParam();
    SetPlainBody("line one\rline two");
    m_pNote->SetNoteDelimited(true);
    m_pNote->GetExternalData()->SetExtFileName("ext.txt");
    CQBXStreamHelper extra(nullptr, NewMemoryStream());
    // The version has to be set before anything is saved, since the layout depends on it, and the
    // readers below must use the same one to consume exactly the bytes written.
    extra.SetStreamVersion(c.version);
    m_pNote->SaveCommonExtraData(extra);
    CQBXStreamHelper content(nullptr, NewMemoryStream());
    content.SetStreamVersion(c.version);
    m_pNote->SaveContent(content);

    auto* pBack = static_cast<CNoteNode*>(Add(m_pTopic, NT_NOTE));
    CQBXStreamHelper extraIn(nullptr, MemoryStreamOf(BytesOf(extra.GetStream())));
    extraIn.SetStreamVersion(c.version);
    pBack->LoadCommonExtraData(extraIn);
    EXPECT_EQ(extraIn.GetRemaining(), 0u);
    // From 1004 on the text is available as soon as the extra data is read, before the content is
    // loaded. At 1003 it is still missing here and comes only with the content record.
    EXPECT_EQ(pBack->GetKeptPlainText(), c.textKept ? "line one\rline two" : "");
    EXPECT_EQ(pBack->GetNoteFlags(), 0x8000008u);
    EXPECT_STREQ(pBack->GetExternalData()->GetExtFileName(), "ext.txt");

    CQBXStreamHelper contentIn(nullptr, MemoryStreamOf(BytesOf(content.GetStream())));
    contentIn.SetStreamVersion(c.version);
    pBack->LoadContent(contentIn);
    EXPECT_EQ(contentIn.GetRemaining(), 0u);
    EXPECT_EQ(pBack->GetData().GetType(), CMsgData::MDT_TEXT);
    EXPECT_EQ(pBack->GetPlainText(), "line one\rline two");
    // Once the body is loaded it answers for the text, so the kept copy is emptied; two copies
    // could drift apart.
    EXPECT_TRUE(pBack->GetKeptPlainText().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, NoteStream,
                         ::testing::Values(ExtraCase {"v1003_text_in_the_body_record", 1003, false},
                                           ExtraCase {"v1004_text_in_the_extra_data", 1004, true},
                                           ExtraCase {"v1104_current", 1104, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(NoteNode, At1003TheExtraDataHoldsAnEmptyText)
{
    // An empty note saved at 1104 is the reference. At 1003 a note with text must give the same
    // bytes, so the text field is still written there, only empty, and the layout does not change.
    auto* pEmpty = static_cast<CNoteNode*>(Add(m_pTopic, NT_NOTE));
    CQBXStreamHelper empty(nullptr, NewMemoryStream());
    empty.SetStreamVersion(1104);
    pEmpty->SaveCommonExtraData(empty);
    SetPlainBody("some text");
    CQBXStreamHelper extra(nullptr, NewMemoryStream());
    extra.SetStreamVersion(1003);
    m_pNote->SaveCommonExtraData(extra);
    EXPECT_EQ(BytesOf(extra.GetStream()), BytesOf(empty.GetStream()));
}

TEST_F(NoteNode, AFormReplyReadFromAStreamJoinsTheReplyNotes)
{
    auto* pSource = static_cast<CNoteNode*>(Add(m_pTopic, NT_NOTE));
    // The group bit and the form reply bit 0x1. Loading this word must also register the reading
    // note under its own identifier, not just copy the bits.
    pSource->SetNoteFlagsWord(0x8000001);
    CQBXStreamHelper out(nullptr, NewMemoryStream());
    out.SetStreamVersion(1104);
    pSource->SaveCommonExtraData(out);
    CQBXStreamHelper sh(nullptr, MemoryStreamOf(BytesOf(out.GetStream())));
    sh.SetStreamVersion(1104);
    m_pNote->LoadCommonExtraData(sh);
    EXPECT_TRUE(m_pNote->IsFormReply());
    EXPECT_TRUE(m_Doc.GetReplyNotes().IsReplyNote(m_pNote->GetID()));
}

TEST_F(NoteNode, AContentThatCannotBeReadIsReportedAndTheKeptTextStays)
{
    m_pNote->SetKeptPlainText("kept");
    // The stream ends after these eight bytes and the load fails. LoadContent has to handle that
    // itself, without letting an exception out and without emptying the kept text as a good load
    // does.
    std::vector<BYTE> bytes = {2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    CQBXStreamHelper sh(nullptr, MemoryStreamOf(bytes));
    sh.SetStreamVersion(1104);
    testsupport::CLogCapture log;
    EXPECT_NO_THROW(m_pNote->LoadContent(sh));
    EXPECT_EQ(m_pNote->GetKeptPlainText(), "kept");
}

TEST_F(NoteNode, TheItemTreeBlockHoldsTextFlagsAndExternalData)
{
    SetPlainBody("tree text");
    m_pNote->SetHasRuler(true);
    m_pNote->GetExternalData()->SetExtFileName("e.dat");
    m_pNote->GetExternalData()->SetExfExternal(true);
    CTreeSerializer writer(std::vector<CElement*> {m_pNote}, nullptr);
    PBElement record;
    writer.WriteElement(m_pNote, record);
    ASSERT_TRUE(record.has_notedata());
    EXPECT_EQ(record.notedata().plaintext(), "tree text");
    EXPECT_EQ(record.notedata().noteflags(), 0x8000002u);
    EXPECT_EQ(record.notedata().external().filename(), "e.dat");
    // The external setting alone gives 0x10 here. These flags are a word of their own beside the
    // note flags, where the ruler gave 0x2.
    EXPECT_EQ(record.notedata().external().flags(), 0x10u);
    EXPECT_TRUE(record.IsInitialized());
}

}  // namespace

namespace {

TEST_F(NoteNode, TextAddressesAreCollectedAfterTheCaptions)
{
    m_pNote->SetCaption("from ann@example.org");
    SetPlainBody("write to bob@example.com soon");
    CStringSet addresses;
    m_pNote->CollectEMails(addresses);
    EXPECT_EQ(addresses, (CStringSet {"ann@example.org", "bob@example.com"}));
}

TEST_F(NoteNode, WhatANoteCanBeMadeOf)
{
    EXPECT_TRUE(CNoteNode::CanAppend(m_pTopic));
    EXPECT_TRUE(CNoteNode::CanAppend(m_pNote));
    CElement* pRecord = Make(NT_DB_RECORD);
    // The target's kind decides: topics and notes accept a note, a database record does not.
    // Copying node data has its own rule, which a divider fails below.
    EXPECT_FALSE(CNoteNode::CanAppend(pRecord));
    EXPECT_TRUE(CNoteNode::CanAppendChildren(m_pTopic));
    EXPECT_TRUE(CNoteNode::CanCopyNodeData(m_pNote));
    EXPECT_TRUE(CNoteNode::CanCopyNodeData(m_pTopic));
    CElement* pDivider = Add(m_pTopic, NT_DIVIDER);
    EXPECT_FALSE(CNoteNode::CanCopyNodeData(pDivider));
}

}  // namespace
