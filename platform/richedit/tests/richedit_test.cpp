// The field-mode control: text and lines as an edit control counts them,
// the format records' masks over mixed selections, protected text asked
// for, streaming through a callback, finding, and the notifications.
#include "platform/richedit/richedit.h"

#include "platform/ter/ter.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/keyboard.h"
#include "platform/wintypes/unicode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Drives a CRichEditCtrl inside a real parent window and checks text, formats, streams and
// notifications against worked positions. The fixture creates a fresh parent and control for a
// test, and edits reach the control through its methods or through WM_CHAR and WM_KEYDOWN
// messages. What the control reports comes back into the parent's lists and counters, which
// outlive a single step, so a test clears them before it counts anew. Stream tests pass a byte
// holder as the cookie of two callbacks, one feeding small pieces and one collecting output.
class CParentWnd : public CWnd {
public:
    // Notifications are answered here and do not reach CWnd. The zero returned for them lets the
    // control go on; the one answer with an effect is that to EN_PROTECTED, where 1 refuses the
    // edit.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == EN_PROTECTED) {
                // The whole record is copied, because the tests read it after SendMessage has
                // returned and the sender's record need not exist any more.
                m_vProtected.push_back(*reinterpret_cast<const ENPROTECTED*>(lParam));
                return m_bRefuse ? 1 : 0;
            }
            if (header->code == EN_SELCHANGE)
                m_vSelections.push_back(reinterpret_cast<const SELCHANGE*>(lParam)->chrg);
            return 0;
        }
        // The notification code sits in the high word of wParam; the control's id in the low word
        // is not compared, so a second control under this parent would be counted too.
        if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE) {
            ++m_nChanges;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<ENPROTECTED> m_vProtected;
    std::vector<CHARRANGE> m_vSelections;
    int m_nChanges = 0;
    // Refusing is the default, so a test that turns on ENM_PROTECTED and wants an edit of
    // protected text to pass must clear this first.
    bool m_bRefuse = true;
};

// Streams bytes in, a few at a time, or collects what streams out.
struct SStreamBytes {
    std::string sBytes;
    std::size_t nAt = 0;
    // The most bytes CALLBACK_In hands over in one call. Seven is small enough to cut control
    // words and groups in two, so the reader has to join pieces before it parses. CALLBACK_Out
    // does not look at it.
    std::size_t nPiece = 7;
    DWORD nFailAt = 0;   // the call (from 1) that answers an error; 0 never
    DWORD nCalls = 0;
};

// Copies the smallest of the room offered, the piece size and what is left. Once the bytes run out
// it stores 0 as moved and still answers 0, which marks the end of the stream and not an error.
DWORD CALLBACK_In(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* moved)
{
    auto* s = reinterpret_cast<SStreamBytes*>(cookie);
    // The count is raised before the comparison, so the first call is 1 and the default nFailAt of
    // 0 matches no call. A failing call leaves the buffer, the position and *moved untouched.
    if (++s->nCalls == s->nFailAt)
        return 5;
    // nAt grows by no more than what was left, so it cannot pass the size and the unsigned
    // subtraction does not wrap.
    const std::size_t n = std::min({static_cast<std::size_t>(cb), s->nPiece, s->sBytes.size() - s->nAt});
    std::memcpy(buffer, s->sBytes.data() + s->nAt, n);
    s->nAt += n;
    *moved = static_cast<LONG>(n);
    return 0;
}

// Takes all the bytes offered in one go and reports them as moved, so the collected size can be
// compared with StreamOut's result.
DWORD CALLBACK_Out(DWORD_PTR cookie, BYTE* buffer, LONG cb, LONG* moved)
{
    auto* s = reinterpret_cast<SStreamBytes*>(cookie);
    if (++s->nCalls == s->nFailAt)
        return 5;
    s->sBytes.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(cb));
    *moved = cb;
    return 0;
}

class RichEdit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_parent.CreateEx(0, 0, "", RECT{0, 0, 400, 300}, nullptr, 0));
        ASSERT_TRUE(m_edit.Create(ES_MULTILINE, RECT{0, 0, 300, 100}, &m_parent, 77));
    }
    // The child goes before its parent, while the window it reports to still exists.
    void TearDown() override
    {
        m_edit.DestroyWindow();
        m_parent.DestroyWindow();
    }
    // Despite the name it streams whatever the flags say, plain text included. Source and stream
    // record are locals whose address is the cookie, which works because StreamIn has finished
    // with the callback when it returns.
    long StreamRtf(const std::string& rtf, int flags = SF_RTF)
    {
        SStreamBytes in{rtf};
        EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&in), 0, CALLBACK_In};
        return m_edit.StreamIn(flags, stream);
    }
    // Sends one WM_CHAR per code point, not per byte: two-byte UTF-8 characters arrive as a single
    // message.
    void Type(const std::string& utf8)
    {
        // The loop has no step of its own; DecodeUtf8 moves the index past the character it read.
        for (std::size_t at = 0; at < utf8.size();)
            m_edit.SendMessage(WM_CHAR, DecodeUtf8(utf8, at), 0);
    }
    CParentWnd m_parent;
    CRichEditCtrl m_edit;
};

TEST_F(RichEdit, ParagraphEndsCountOneAndReadAsCarriageReturns)
{
    // The literal is split before the last letter because a hex escape takes in all hex digits
    // that follow, and "e" is one. CR LF counts one position like the lone LF, so the text is
    // 2+1+2+1+5 = 11 positions although it holds 13 bytes as UTF-8.
    m_edit.SetText("ab\r\ncd\nGr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(m_edit.GetText(), "ab\rcd\rGr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(m_edit.GetTextLength(), 11);
    EXPECT_EQ(m_edit.GetLineCount(), 3);
    // Positions 0 to 2 are "ab" with its end and 3 to 5 "cd" with its end, so the third line
    // starts at 6 and position 7 lies in it.
    EXPECT_EQ(m_edit.LineIndex(2), 6);
    EXPECT_EQ(m_edit.LineFromChar(7), 2);
    EXPECT_EQ(m_edit.LineLength(7), 5);
    EXPECT_EQ(m_edit.GetLine(2), "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(m_edit.GetLine(3), "");
    EXPECT_EQ(m_edit.GetCharAt(8), U'\u00FC');
    // The length itself is the first position beyond the text.
    EXPECT_EQ(m_edit.GetCharAt(11), 0u);
    EXPECT_EQ(m_edit.GetTextRange(1, 4), "b\rc");
    EXPECT_FALSE(m_edit.CanUndo());
    EXPECT_FALSE(m_edit.GetModify());
}

TEST_F(RichEdit, SelectionsAsAnEditControlSetsThem)
{
    m_edit.SetText("hello world");
    struct Case {
        long start, end;
        long wantStart, wantEnd, wantCaret;
    };
    // The order of the cases matters: the last one drops the selection and expects the caret to
    // stay at 11, where the case before it left it after 99 was cut back to the length of the
    // text.
    for (const Case& c : {Case{0, -1, 0, 11, 11}, Case{8, 2, 2, 8, 2}, Case{3, 3, 3, 3, 3}, Case{4, 99, 4, 11, 11},
                          Case{-1, 0, 11, 11, 11}}) {
        m_edit.SetSel(c.start, c.end);
        // No valid selection gives -5, so a GetSel that failed to store a value would show.
        long a = -5, b = -5;
        m_edit.GetSel(a, b);
        EXPECT_EQ(a, c.wantStart) << c.start << "," << c.end;
        EXPECT_EQ(b, c.wantEnd) << c.start << "," << c.end;
        EXPECT_EQ(m_edit.GetCaret(), c.wantCaret) << c.start << "," << c.end;
    }
    m_edit.SetSel(0, 5);
    EXPECT_EQ(m_edit.GetSelText(), "hello");
    EXPECT_EQ(m_edit.GetSelectionType(), SEL_TEXT);
}

TEST_F(RichEdit, TheCharacterMaskLeavesOutWhatTheSelectionMixes)
{
    // The five letters stand at positions 0 to 4 and differ in one attribute at a time: b is bold,
    // c red, d in the second font, e hidden. The spaces after control words are delimiters and not
    // text, hence 5 positions.
    ASSERT_EQ(StreamRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255\\green0\\blue0;}"
                        "\\f0\\fs20 a{\\b b}{\\cf1 c}{\\f1 d}{\\v e}}"),
              5);
    struct Case {
        long from, to;
        DWORD present, absent, effects;
    };
    // Over 0..5 italic stays in the mask although nothing is italic, since all five agree on it
    // being off. For the red c the colour is in the mask while CFE_AUTOCOLOR is clear, which is
    // how a colour of its own is told from the automatic one.
    for (const Case& c : {
             Case{0, 5, CFM_SIZE | CFM_ITALIC, CFM_BOLD | CFM_COLOR | CFM_FACE | CFM_HIDDEN, 0},
             Case{1, 2, CFM_BOLD | CFM_COLOR | CFM_FACE, 0, CFE_BOLD | CFE_AUTOCOLOR},
             Case{2, 3, CFM_BOLD | CFM_COLOR, 0, 0},
             Case{4, 5, CFM_HIDDEN, 0, CFE_HIDDEN | CFE_AUTOCOLOR},
         }) {
        m_edit.SetSel(c.from, c.to);
        CHARFORMAT2 format;
        const DWORD mask = m_edit.GetSelectionCharFormat(format);
        EXPECT_EQ(mask, format.dwMask);
        EXPECT_EQ(mask & c.present, c.present) << c.from << ".." << c.to << " mask " << std::hex << mask;
        EXPECT_EQ(mask & c.absent, 0u) << c.from << ".." << c.to << " mask " << std::hex << mask;
        // Effects count only where the mask holds them.
        DWORD named = 0;
        if (mask & CFM_BOLD)
            named |= CFE_BOLD;
        if (mask & CFM_HIDDEN)
            named |= CFE_HIDDEN;
        if (mask & CFM_COLOR)
            named |= CFE_AUTOCOLOR;
        EXPECT_EQ(format.dwEffects & named, c.effects) << c.from << ".." << c.to;
        // \fs20 is in half-points: 10 points, or 200 twips, whatever part is selected.
        EXPECT_EQ(format.yHeight, 200);
    }
    m_edit.SetSel(2, 3);
    CHARFORMAT2 red;
    m_edit.GetSelectionCharFormat(red);
    EXPECT_EQ(red.crTextColor, RGB(255, 0, 0));
    m_edit.SetSel(3, 4);
    CHARFORMAT2 courier;
    m_edit.GetSelectionCharFormat(courier);
    EXPECT_STREQ(courier.szFaceName, "Courier New");
    // Hidden text is part of the text.
    EXPECT_EQ(m_edit.GetText(), "abcde");
}

TEST_F(RichEdit, ACharacterFormatIsOneStepAndChangesOnlyWhatItsMaskNames)
{
    m_edit.SetText("plain text");
    m_edit.SetSel(0, 5);
    CHARFORMAT2 format;
    format.dwMask = CFM_ITALIC | CFM_COLOR | CFM_PROTECTED;
    format.dwEffects = CFE_ITALIC | CFE_PROTECTED | CFE_BOLD;   // bold is not in the mask
    format.crTextColor = RGB(0, 0, 255);
    ASSERT_TRUE(m_edit.SetSelectionCharFormat(format));
    CHARFORMAT2 back;
    m_edit.GetSelectionCharFormat(back);
    EXPECT_EQ(back.dwEffects & (CFE_ITALIC | CFE_BOLD | CFE_PROTECTED | CFE_AUTOCOLOR), CFE_ITALIC | CFE_PROTECTED);
    EXPECT_EQ(back.crTextColor, RGB(0, 0, 255));
    m_edit.SetSel(5, 10);
    m_edit.GetSelectionCharFormat(back);
    EXPECT_EQ(back.dwEffects & (CFE_ITALIC | CFE_PROTECTED), 0u);
    ASSERT_TRUE(m_edit.Undo());
    m_edit.SetSel(0, 5);
    m_edit.GetSelectionCharFormat(back);
    // Italic, protection and colour all went back with a single Undo; the colour is automatic
    // again, not blue.
    EXPECT_EQ(back.dwEffects & (CFE_ITALIC | CFE_PROTECTED | CFE_AUTOCOLOR), CFE_AUTOCOLOR);
    // SetText leaves no undo steps, so an empty list here proves that the format change had made
    // exactly one.
    EXPECT_FALSE(m_edit.CanUndo());
    // Without a selection nothing is formatted.
    m_edit.SetSel(3, 3);
    EXPECT_FALSE(m_edit.SetSelectionCharFormat(format));
}

TEST_F(RichEdit, ProtectedTextIsAskedForAndTypedTextBesideItIsNotProtected)
{
    m_edit.SetText("ab link cd");
    CHARFORMAT2 protect;
    protect.dwMask = CFM_PROTECTED;
    protect.dwEffects = CFE_PROTECTED;
    // The run "link" covers positions 3 to 6, with 7 as its exclusive end. The cases below sit
    // inside it and at both edges.
    ASSERT_TRUE(m_edit.SetCharFormat(3, 7, protect));
    // Without the event mask nothing is asked.
    m_edit.SetSel(5, 5);
    Type("x");
    EXPECT_EQ(m_edit.GetText(), "ab lixnk cd");
    EXPECT_TRUE(m_parent.m_vProtected.empty());
    ASSERT_TRUE(m_edit.Undo());

    m_edit.SetEventMask(ENM_PROTECTED);
    struct Case {
        const char* name;
        long selStart, selEnd;
        UINT message;
        WPARAM wParam;
        CHARRANGE range;
    };
    // With a bare caret the range asked about is the caret itself, even for the deleting keys:
    // Backspace at 7 reports 7..7 though the character at stake is the k at 6. The selection 1..4
    // is asked about as a whole because its last character, at 3, is protected.
    for (const Case& c : {Case{"typed inside", 5, 5, WM_CHAR, 'y', {5, 5}},
                          Case{"backspace after the run", 7, 7, WM_KEYDOWN, VK_BACK, {7, 7}},
                          Case{"delete before it", 3, 3, WM_KEYDOWN, VK_DELETE, {3, 3}},
                          Case{"a selection over it", 1, 4, WM_CHAR, 'z', {1, 4}}}) {
        m_parent.m_vProtected.clear();
        m_edit.SetSel(c.selStart, c.selEnd);
        if (c.message == WM_CHAR)
            m_edit.SendMessage(WM_CHAR, c.wParam, 0);
        else
            m_edit.SendMessage(WM_KEYDOWN, c.wParam, 0);
        ASSERT_EQ(m_parent.m_vProtected.size(), 1u) << c.name;
        const ENPROTECTED& asked = m_parent.m_vProtected[0];
        EXPECT_EQ(asked.msg, c.message) << c.name;
        EXPECT_EQ(asked.wParam, c.wParam) << c.name;
        EXPECT_EQ(asked.chrg.cpMin, c.range.cpMin) << c.name;
        EXPECT_EQ(asked.chrg.cpMax, c.range.cpMax) << c.name;
        // A refused edit leaves the text as it was, which also keeps the positions valid for the
        // next case.
        EXPECT_EQ(m_edit.GetText(), "ab link cd") << c.name << ": refused";
    }
    // Away from the run nothing is asked; typed beside it, text is plain.
    m_parent.m_vProtected.clear();
    m_edit.SetSel(1, 1);
    Type("q");
    EXPECT_TRUE(m_parent.m_vProtected.empty());
    m_parent.m_bRefuse = false;
    // The q typed before moved the run to 4..8, so 8 is the caret right after it. Typing there is
    // still asked about, but the accepted character does not take over the protection.
    m_edit.SetSel(8, 8);
    Type("!");
    EXPECT_EQ(m_edit.GetText(), "aqb link! cd");
    ASSERT_EQ(m_parent.m_vProtected.size(), 1u);
    m_edit.SetSel(8, 9);
    CHARFORMAT2 typed;
    m_edit.GetSelectionCharFormat(typed);
    EXPECT_EQ(typed.dwEffects & CFE_PROTECTED, 0u);
}

TEST_F(RichEdit, TheParagraphMaskLeavesOutWhatTheParagraphsMix)
{
    m_edit.SetText("one\rtwo\rthree");
    // A caret is enough for a paragraph format, unlike a character format: the paragraph holding
    // it is changed.
    m_edit.SetSel(0, 0);
    PARAFORMAT2 format;
    format.dwMask = PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET;
    format.wAlignment = PFA_CENTER;
    format.dxStartIndent = 720;
    format.dxOffset = 360;
    ASSERT_TRUE(m_edit.SetParaFormat(format));
    const ter::CDocument& doc = m_edit.GetEngine().GetDocument();
    const ter::CParaFormat& first = doc.GetParaFormat(doc.m_vParas[0].nParaFormat);
    // The record gives the first line's indent and the further offset of the other lines; the
    // engine keeps the left indent and a first-line difference. So 720 and 360 become 720 + 360 =
    // 1080 and -360, and reading back gives 1080 - 360 = 720 again.
    EXPECT_EQ(first.nLeft, 1080);
    EXPECT_EQ(first.nFirst, -360);
    EXPECT_EQ(first.eAlign, ter::EAlign::Center);

    PARAFORMAT2 back;
    m_edit.GetParaFormat(back);
    EXPECT_EQ(back.dxStartIndent, 720);
    EXPECT_EQ(back.dxOffset, 360);
    EXPECT_EQ(back.wAlignment, PFA_CENTER);
    // 2..6 starts in "one" and ends in "two", so a centred, indented paragraph is compared with a
    // default one. The right indent was set in neither and stays in the mask.
    m_edit.SetSel(2, 6);
    const DWORD mixed = m_edit.GetParaFormat(back);
    EXPECT_EQ(mixed & (PFM_ALIGNMENT | PFM_STARTINDENT | PFM_OFFSET), 0u);
    EXPECT_EQ(mixed & PFM_RIGHTINDENT, PFM_RIGHTINDENT);

    // A relative indent adds to each paragraph's own; the page break is an effect.
    PARAFORMAT2 more;
    // The selection is still 2..6, so the first two paragraphs change and the third does not: 1080
    // + 360 = 1440, and 0 + 360 = 360.
    more.dwMask = PFM_STARTINDENT | PFM_OFFSETINDENT | PFM_PAGEBREAKBEFORE;
    more.dxStartIndent = 360;
    more.wEffects = PFE_PAGEBREAKBEFORE;
    ASSERT_TRUE(m_edit.SetParaFormat(more));
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[0].nParaFormat).nLeft, 1440);
    EXPECT_EQ(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).nLeft, 360);
    EXPECT_TRUE(doc.GetParaFormat(doc.m_vParas[1].nParaFormat).bPageBreakBefore);
    EXPECT_FALSE(doc.GetParaFormat(doc.m_vParas[2].nParaFormat).bPageBreakBefore);
}

TEST_F(RichEdit, StreamsInByPiecesAndAFailingCallbackChangesNothing)
{
    m_edit.SetText("kept");
    SStreamBytes failing{"{\\rtf1 new {\\b text}}"};
    // The first call has already delivered seven bytes, "{\rtf1 ", when the second fails, so the
    // old text must survive a stream that broke off midway.
    failing.nFailAt = 2;
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&failing), 0, CALLBACK_In};
    EXPECT_EQ(m_edit.StreamIn(SF_RTF, stream), 0);
    EXPECT_EQ(stream.dwError, 5u);
    EXPECT_EQ(m_edit.GetText(), "kept");

    EXPECT_EQ(StreamRtf("{\\rtf1 new {\\b text}}"), 8);
    EXPECT_EQ(m_edit.GetText(), "new text");
    // Into the selection, as RTF or as plain text.
    m_edit.SetSel(4, 8);
    EXPECT_EQ(StreamRtf("{\\rtf1 {\\i words}}", SF_RTF | SFF_SELECTION), 5);
    EXPECT_EQ(m_edit.GetText(), "new words");
    m_edit.SetSel(0, 3);
    // As plain text the braces and the control word are ordinary characters, so all 26 go in.
    EXPECT_EQ(StreamRtf("{\\rtf1 not rtf when plain}", SF_PLAINTEXT | SFF_SELECTION), 26);
    EXPECT_EQ(m_edit.GetText(), "{\\rtf1 not rtf when plain} words");

    // Out: the selection's RTF reads back as its text and look.
    m_edit.SetSel(27, 32);
    SStreamBytes out;
    EDITSTREAM outStream{reinterpret_cast<DWORD_PTR>(&out), 0, CALLBACK_Out};
    const long written = m_edit.StreamOut(SF_RTF | SFF_SELECTION, outStream);
    EXPECT_EQ(written, static_cast<long>(out.sBytes.size()));
    ter::CDocument back;
    ASSERT_TRUE(ter::ReadRtf(out.sBytes, back));
    EXPECT_EQ(back.GetPlainText(), "words");
    EXPECT_TRUE(back.GetFormat(back.GetFormatAt(0)).nStyle & ter::TS_ITALIC);
    SStreamBytes text;
    EDITSTREAM textStream{reinterpret_cast<DWORD_PTR>(&text), 0, CALLBACK_Out};
    m_edit.SetText("a\rb");
    m_edit.StreamOut(SF_PLAINTEXT, textStream);
    // Plain text leaves the control with CR LF although GetText reads a paragraph end as a lone
    // "\r".
    EXPECT_EQ(text.sBytes, "a\r\nb");
}

TEST_F(RichEdit, FindsForwardAndBackwardInsideTheRange)
{
    m_edit.SetText("{{1{ one {{1{ two");
    struct Case {
        DWORD flags;
        CHARRANGE range;
        const char* text;
        long want;
    };
    // The hits are 0..4 and 9..13, and a hit must lie wholly inside the range: an end of 11 cuts
    // the second one off, and searching backward up to 12 therefore falls back to the first.
    // Without FR_MATCHCASE "ONE" finds "one" at 5; an empty search text finds nothing.
    for (const Case& c : {Case{FR_DOWN, {0, -1}, "{{1{", 0}, Case{FR_DOWN, {1, -1}, "{{1{", 9},
                          Case{FR_DOWN, {1, 11}, "{{1{", -1}, Case{0, {0, -1}, "{{1{", 9}, Case{0, {0, 12}, "{{1{", 0},
                          Case{FR_DOWN | FR_MATCHCASE, {0, -1}, "ONE", -1}, Case{FR_DOWN, {0, -1}, "ONE", 5},
                          Case{FR_DOWN, {0, -1}, "", -1}}) {
        FINDTEXTEXA find;
        find.chrg = c.range;
        find.lpstrText = c.text;
        EXPECT_EQ(m_edit.FindText(c.flags, find), c.want) << c.text << " from " << c.range.cpMin;
        if (c.want >= 0) {
            // strlen counts bytes, which equals positions here because the search texts are ASCII.
            EXPECT_EQ(find.chrgText.cpMax - find.chrgText.cpMin, static_cast<LONG>(std::strlen(c.text)));
        }
    }
}

TEST_F(RichEdit, NotificationsTellEachChangeAndSelectionOnce)
{
    m_edit.SetEventMask(ENM_CHANGE | ENM_SELCHANGE);
    m_edit.SetText("abc");
    // The SetText above ran with the mask already on, so whatever it reported is dropped before
    // counting.
    m_parent.m_nChanges = 0;
    m_parent.m_vSelections.clear();
    m_edit.SetSel(1, 1);
    Type("xy");
    EXPECT_EQ(m_parent.m_nChanges, 2);
    // One for SetSel and one for each typed character, whose caret moves count as selection
    // changes.
    ASSERT_EQ(m_parent.m_vSelections.size(), 3u);
    EXPECT_EQ(m_parent.m_vSelections.back().cpMin, 3);
    m_edit.SetSel(3, 3);
    EXPECT_EQ(m_parent.m_vSelections.size(), 3u) << "no move, no notification";
    SetKeyDown(VK_SHIFT, true);
    m_edit.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    m_edit.SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    // Shift is released before Delete is sent, so that Delete arrives as a plain key and removes
    // the selected "xy".
    SetKeyDown(VK_SHIFT, false);
    long a = 0, b = 0;
    m_edit.GetSel(a, b);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
    // The selection grew leftward from 3, so the caret is at its lower end.
    EXPECT_EQ(m_edit.GetCaret(), 1);
    EXPECT_EQ(m_parent.m_vSelections.size(), 5u);
    m_edit.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    EXPECT_EQ(m_edit.GetText(), "abc");
    EXPECT_EQ(m_parent.m_nChanges, 3);
}

TEST_F(RichEdit, TheLimitAndReadOnlyRefuseTypingAndAReplacementWithoutUndoDropsTheSteps)
{
    m_edit.SetText("abc");
    m_edit.LimitText(4);
    m_edit.SetSel(3, 3);
    // The d brings the text to the limit of 4 positions and the e is refused, without disturbing
    // what was already typed.
    Type("de");
    EXPECT_EQ(m_edit.GetText(), "abcd");
    EXPECT_TRUE(m_edit.CanUndo());
    m_edit.SetSel(0, 1);
    EXPECT_TRUE(m_edit.ReplaceSel("z", FALSE));
    EXPECT_EQ(m_edit.GetText(), "zbcd");
    EXPECT_FALSE(m_edit.CanUndo());
    // Dropping the undo steps does not reset the modified flag.
    EXPECT_TRUE(m_edit.GetModify());
    m_edit.SetReadOnly(TRUE);
    EXPECT_TRUE(m_edit.GetStyle() & ES_READONLY);
    m_edit.SetSel(0, 0);
    Type("q");
    m_edit.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    // Read-only refuses replacement from code as well as from the keyboard.
    EXPECT_FALSE(m_edit.ReplaceSel("r", TRUE));
    EXPECT_EQ(m_edit.GetText(), "zbcd");
}

TEST_F(RichEdit, CopyAndPasteGoThroughTheEditorsClipboard)
{
    class CClip : public ITerClipboard {
    public:
        bool SetData(const std::string& rtf, const std::string& text) override
        {
            m_sRtf = rtf;
            m_sText = text;
            return true;
        }
        // RTF wins when both forms are held, so the paste below goes through the RTF reader.
        bool GetData(std::string& data, bool& bIsRtf) override
        {
            bIsRtf = !m_sRtf.empty();
            data = bIsRtf ? m_sRtf : m_sText;
            return !data.empty();
        }
        std::string m_sRtf, m_sText;
    } clip;
    // The editor library now holds the address of a local, so it must be unset before this test
    // returns. The checks are EXPECTs, which carry on after a failure; an ASSERT would return past
    // the reset at the end.
    TerSetClipboard(&clip);
    m_edit.SetText("one\rtwo");
    m_edit.SetSel(2, 5);
    m_edit.Copy();
    // The selection 2..5 spans a paragraph end, which goes to the clipboard's plain text as CR LF
    // but is pasted back as one position.
    EXPECT_EQ(clip.m_sText, "e\r\nt");
    m_edit.SetSel(7, 7);
    m_edit.Paste();
    EXPECT_EQ(m_edit.GetText(), "one\rtwoe\rt");
    m_edit.SetSel(0, 3);
    m_edit.Cut();
    EXPECT_EQ(clip.m_sText, "one");
    EXPECT_EQ(m_edit.GetText(), "\rtwoe\rt");
    m_edit.SetReadOnly(TRUE);
    // The clipboard still holds data; it is the read-only state that rules pasting out.
    EXPECT_FALSE(m_edit.CanPaste());
    TerSetClipboard(nullptr);
}

}  // namespace
