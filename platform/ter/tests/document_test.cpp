/*
 * Tests the editable rich-text document by running it beside a far simpler model, a UTF-32 string
 * with one character per position. Edits go to both, and the document's text, length, line and
 * column numbers and line lengths are then compared with values counted afresh from the string.
 * The remaining tests look straight into paragraphs and runs to check how formats are shared, how
 * runs split and join, and how objects and fields live inside runs. A last table of cases checks
 * how link targets are read from field instructions.
 */
#include "platform/ter/terdocument.h"

#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace ter;

std::u32string U32(std::string_view utf8)
{
    // The loop has no increment of its own: DecodeUtf8 must move pos past the character it reads.
    std::u32string out;
    for (std::size_t pos = 0; pos < utf8.size();)
        out.push_back(DecodeUtf8(utf8, pos));
    return out;
}

std::string Utf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text)
        AppendUtf8(out, c);
    return out;
}

std::string Text(const CDocument& doc)
{
    SPlainTextOptions options;
    options.sParaEnd = "\n";
    // These three bytes are the single character U+FFFC, so an object takes one character of text
    // just as it takes one position.
    options.sObject = "\xEF\xBF\xBC";
    return doc.GetPlainText(options);
}

// The reference: one character per position, '\n' for a paragraph end.
// Lines end at '\n' and at U+000B.
void ExpectMatchesReference(const CDocument& doc, const std::u32string& model)
{
    // Plain text gives a line break as a line end.
    std::u32string shown = model;
    std::replace(shown.begin(), shown.end(), U'\x0B', U'\n');
    ASSERT_EQ(Text(doc), Utf8(shown));
    ASSERT_EQ(doc.GetLength(), model.size());
    std::size_t line = 0, column = 0;
    std::vector<std::size_t> starts{0};
    // Runs one past the last character, because the end of the text is also a position to ask
    // about; the size test below keeps model[pos] in range there.
    for (std::size_t pos = 0; pos <= model.size(); ++pos) {
        std::size_t l = 0, c = 0;
        doc.GetLineColumn(pos, l, c);
        ASSERT_EQ(l, line) << "position " << pos;
        ASSERT_EQ(c, column) << "position " << pos;
        if (pos < model.size() && (model[pos] == '\n' || model[pos] == 0x0B)) {
            ++line;
            column = 0;
            starts.push_back(pos + 1);
        } else {
            ++column;
        }
    }
    ASSERT_EQ(doc.GetLineCount(), starts.size());
    for (std::size_t l = 0; l < starts.size(); ++l) {
        ASSERT_EQ(doc.GetLineStart(l), starts[l]);
        // The 1 taken off is the line's terminator, which the last line lacks. "ab\nc" has starts
        // 0 and 3, so the lengths are 2 - 0 = 2 and 4 - 3 = 1.
        std::size_t end = l + 1 < starts.size() ? starts[l + 1] - 1 : model.size();
        ASSERT_EQ(doc.GetLineLength(l), end - starts[l]);
    }
}

TEST(Document, EmptyDocumentHasOneLineAndNoPositions)
{
    CDocument doc;
    EXPECT_EQ(doc.GetLength(), 0u);
    EXPECT_EQ(doc.GetLineCount(), 1u);
    EXPECT_EQ(doc.GetLineLength(0), 0u);
    EXPECT_EQ(doc.m_vParas.size(), 1u);
    EXPECT_EQ(doc.m_vParas[0].eEnd, EParaEnd::None);
}

TEST(Document, ParagraphEndsAndLineBreaksArePositions)
{
    CDocument doc;
    // The literal is split after \x0B because a hex escape would otherwise swallow the "d".
    doc.InsertText(0, "ab\r\nc\xC3\xA9\x0B" "d\ne\rf", 0);
    ExpectMatchesReference(doc, U32("ab\nc\xC3\xA9\x0B" "d\ne\nf"));
    // CR LF, LF and a lone CR each end one paragraph, while U+000B breaks the line but stays
    // inside its paragraph.
    EXPECT_EQ(doc.m_vParas.size(), 4u);
    // Paragraph 1 starts at position 3, so the offset is 5 - 3 = 2. It counts characters: in bytes
    // it would be 3, as the accented letter takes two.
    SLocation where = doc.Locate(5);
    EXPECT_EQ(where.nPara, 1u);
    EXPECT_EQ(where.nOffset, 2u);
    EXPECT_EQ(doc.Locate(1000).nPara, 3u);   // clamped to the end
}

// Random edits agree with the reference at every step.
TEST(Document, EditsAgreeWithAReferenceText)
{
    // The fixed seed repeats the same edits on each run, so a reported step number can be reached
    // again.
    std::mt19937 random(2024);
    const std::vector<std::string> pieces = {"a", "bc", "\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC", "\n", "x\ny",
                                             "\x0B", "\r\n", "  ", "\xF0\x9F\x98\x80"};
    CDocument doc;
    std::u32string model;
    std::vector<std::uint32_t> formats;
    for (int i = 0; i < 4; ++i) {
        CCharFormat f;
        f.nStyle = static_cast<std::uint32_t>(i);
        formats.push_back(doc.InternFormat(f));
    }
    for (int step = 0; step < 400; ++step) {
        // An empty model forces an insertion, since the deletion branch takes a remainder by
        // model.size().
        if (random() % 3 != 0 || model.empty()) {
            std::size_t pos = random() % (model.size() + 1);
            std::string piece = pieces[random() % pieces.size()];
            doc.InsertText(pos, piece, formats[random() % formats.size()]);
            std::u32string u = U32(piece);
            std::u32string normal;
            for (std::size_t k = 0; k < u.size(); ++k) {
                // Drops the CR of a CR LF pair and turns a lone CR into LF, so the model holds one
                // character where the document holds one paragraph end.
                if (u[k] == '\r' && k + 1 < u.size() && u[k + 1] == '\n')
                    continue;
                normal.push_back(u[k] == '\r' ? U'\n' : u[k]);
            }
            model.insert(pos, normal);
        } else {
            std::size_t from = random() % model.size();
            // Removes one to six characters, cut off at the end: with size 10, from 8 and a draw
            // of 5, 14 becomes 10 and two go.
            std::size_t to = std::min(model.size(), from + 1 + random() % 6);
            doc.Delete(from, to);
            model.erase(from, to - from);
        }
        // A failed ASSERT only leaves the helper, so this wrapper is needed to stop the test at
        // the first mismatch.
        ASSERT_NO_FATAL_FAILURE(ExpectMatchesReference(doc, model)) << "step " << step;
        if (step % 50 == 0) {
            // A slice of any range put in anywhere does what the reference does.
            std::size_t a = random() % (model.size() + 1);
            std::size_t b = a + random() % (model.size() - a + 1);
            std::size_t at = random() % (model.size() + 1);
            CDocument piece = doc.Slice(a, b);
            std::u32string part = model.substr(a, b - a);
            std::replace(part.begin(), part.end(), U'\x0B', U'\n');
            ASSERT_EQ(Text(piece), Utf8(part));
            doc.InsertDocument(at, piece);
            // Copied from the model again, because part has lost its U+000B characters. The copy
            // is complete before the insertion, so at may lie inside the range.
            model.insert(at, model.substr(a, b - a));
            ASSERT_NO_FATAL_FAILURE(ExpectMatchesReference(doc, model)) << "slice at step " << step;
        }
    }
}

TEST(Document, FormatsAreKeptOnceAndRunsJoin)
{
    CDocument doc;
    CCharFormat bold;
    bold.nStyle = TS_BOLD;
    std::uint32_t b1 = doc.InternFormat(bold);
    std::uint32_t b2 = doc.InternFormat(bold);
    EXPECT_EQ(b1, b2);
    EXPECT_NE(b1, 0u);
    doc.InsertText(0, "abcdef", 0);
    // The range is half open and splits the run into "ab", "cd" and "ef"; the changed look must
    // resolve to the number already interned as b1.
    doc.ChangeFormats(2, 4, [](CCharFormat& f) { f.nStyle |= TS_BOLD; });
    ASSERT_EQ(doc.m_vParas[0].vRuns.size(), 3u);
    EXPECT_EQ(doc.m_vParas[0].vRuns[1].sText, "cd");
    EXPECT_EQ(doc.m_vParas[0].vRuns[1].nFormat, b1);
    // With the bit cleared the three runs share one format again and must join.
    doc.ChangeFormats(0, 6, [](CCharFormat& f) { f.nStyle &= ~TS_BOLD; });
    ASSERT_EQ(doc.m_vParas[0].vRuns.size(), 1u);
    EXPECT_EQ(doc.GetFormatAt(3), 0u);
}

TEST(Document, ObjectsKeepTheirIdsThroughFormatChanges)
{
    CDocument doc;
    doc.InsertText(0, "ab", 0);
    CEmbeddedObject picture;
    picture.pict.eFormat = EPictFormat::Png;
    // The id doubles as the format number of the object's run, which is why GetFormatAt can return
    // it below.
    std::uint32_t id = doc.AddObject(picture, CCharFormat());
    EXPECT_GT(id, 0u);
    doc.InsertObject(1, id);
    doc.ChangeFormats(0, 3, [](CCharFormat& f) { f.nStyle |= TS_BOLD; });
    EXPECT_EQ(doc.GetFormatAt(1), id);
    ASSERT_NE(doc.GetObjectById(id), nullptr);
    EXPECT_EQ(doc.GetObjectById(0), nullptr);
    // A format number used by ordinary text must not be taken for an object.
    EXPECT_EQ(doc.GetObjectById(doc.GetFormatAt(0)), nullptr);
    EXPECT_EQ(doc.GetLength(), 3u);
}

TEST(Document, NewTextTakesTheLookBeforeIt)
{
    CDocument doc;
    CCharFormat bold;
    bold.nStyle = TS_BOLD;
    std::uint32_t b = doc.InternFormat(bold);
    doc.InsertText(0, "plain", 0);
    doc.InsertText(5, "bold", b);
    EXPECT_EQ(doc.GetInsertFormat(9), b);
    // On the border between two runs the left one decides.
    EXPECT_EQ(doc.GetInsertFormat(5), 0u);   // after "plain"
    EXPECT_EQ(doc.GetInsertFormat(0), 0u);
    doc.InsertText(9, "\n", b);
    EXPECT_EQ(doc.GetInsertFormat(10), b);   // an empty paragraph: the end of the one before
}

TEST(Document, FieldsKeepAnEmptyResultAndTakeTypingInside)
{
    CDocument doc;
    doc.m_vFields.push_back(CField());
    CRun placeholder;
    placeholder.nField = 0;
    // Pushed in directly, past the editing methods, hence the InvalidateAll call before the
    // document is used further. MergeRuns must spare this empty run, as it alone marks where the
    // field sits.
    doc.m_vParas[0].vRuns.push_back(placeholder);
    doc.InvalidateAll();
    doc.MergeRuns(0);
    ASSERT_EQ(doc.m_vParas[0].vRuns.size(), 1u);
    doc.InsertText(0, "link", 0, 0);
    ASSERT_EQ(doc.m_vParas[0].vRuns.size(), 1u);   // the empty run gave way
    EXPECT_EQ(doc.m_vParas[0].vRuns[0].nField, 0);
    EXPECT_EQ(doc.GetInsertField(2), 0);
    // Typing right after the last character falls outside the field, so a link does not grow at
    // its end.
    EXPECT_EQ(doc.GetInsertField(4), -1);   // at its edge
}

struct HyperlinkCase {
    const char* name;
    std::string instruction;
    bool bLink;
    std::string target;
    // Found by GoogleTest through argument-dependent lookup, so a failure shows the case name.
    friend void PrintTo(const HyperlinkCase& c, std::ostream* os) { *os << c.name; }
};

class HyperlinkTargets : public ::testing::TestWithParam<HyperlinkCase> {};

TEST_P(HyperlinkTargets, AreRead)
{
    CField field;
    field.sInstructionText = GetParam().instruction;
    EXPECT_EQ(field.IsHyperlink(), GetParam().bLink);
    EXPECT_EQ(field.GetHyperlinkTarget(), GetParam().target);
}

// The \l part is joined with "#", even with no address before it, and the argument of \o is passed
// over. The keyword matches in either case but only as a whole word. Case names become test names,
// so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Instructions, HyperlinkTargets,
    ::testing::Values(HyperlinkCase{"quoted", " HYPERLINK \"http://a.b/c d\" ", true, "http://a.b/c d"},
                      HyperlinkCase{"bare", "HYPERLINK http://a.b", true, "http://a.b"},
                      HyperlinkCase{"location", "HYPERLINK \"doc.htm\" \\l \"part\"", true, "doc.htm#part"},
                      HyperlinkCase{"onlyLocation", "HYPERLINK \\l \"top\"", true, "#top"},
                      HyperlinkCase{"tooltipSkipped", "HYPERLINK \\o \"tip\" \"http://x\"", true, "http://x"},
                      HyperlinkCase{"lowerCase", "hyperlink \"mailto:a@b\"", true, "mailto:a@b"},
                      HyperlinkCase{"otherField", "PAGE \\* MERGEFORMAT", false, ""},
                      HyperlinkCase{"prefixOnly", "HYPERLINKS x", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
