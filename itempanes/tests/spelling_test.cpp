// Auto-correction and the spell check with Debian's en_US dictionary: a
// misspelled word then a space goes to the speller's correction dialog
// (scripted here), whose choice replaces the word, stays declined, or is
// remembered as ignored; with the option off nothing is checked.
#include "itempanes/QBTer.h"
#include "itempanes/tests/editor_fixture.h"

#include "corestore/document/QBX.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/spell32/spell32.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "tests/support/spellscript.h"
#include "widgetkit/SpellCorrectionDlg.h"
#include "widgetkit/Speller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

class Spelling : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is not run, but TearDown still is, so it
        // must cope with an editor that was never created.
        if (SpellGetMainDictionary().empty())
            GTEST_SKIP() << "hunspell-en-us is not installed";
        ASSERT_TRUE(m_ter.Create(0, RECT{0, 0, 400, 300}, nullptr, 5));
        m_frame.m_pSpeller = &m_speller;
        m_ter.SetFrame(&m_frame);
        SetWarning(true);
    }
    // The options are members of the fixture, so they are taken out here, before the members are
    // destroyed.
    void TearDown() override { m_qbx.SetOptions(nullptr); }
    // After changing the flag it hands over the options and the CQBX again, so a test can switch
    // the check in the middle of its typing.
    void SetWarning(bool on)
    {
        m_options.SetFlag("Spelling", "WarnMisspelled", on);
        m_qbx.SetOptions(&m_options);
        m_ter.SetQBX(&m_qbx);
    }
    void Type(const std::string& text)
    {
        // Going through unsigned char keeps a byte above 127 from being sign-extended when it
        // becomes the message's WPARAM.
        for (unsigned char c : text)
            m_ter.SendMessage(WM_CHAR, c, 1);
    }
    // The next correction dialog changes the word to the text.
    void ChangeTo(const std::string& word)
    {
        // The lambda runs later, when the dialog comes up. It has to copy the suggestions and the
        // selected text at that moment, because the selection is gone once the word has been
        // replaced.
        testsupport::QueueSpellChange(m_prompt, m_asked, word, [this](CSpellCorrectionDlg& correction) {
            m_suggestions = correction.GetSuggestions();
            m_selected = m_ter.GetSelectedText();
        });
    }
    void Answer(int button) { testsupport::QueueSpellAnswer(m_prompt, m_asked, button); }
    // The prompt's records can be of other kinds too, such as the closing message of a spell
    // check, so the dialogs are counted by kind.
    int Dialogs()
    {
        int n = 0;
        for (const auto& record : m_prompt.GetRecords())
            n += record.kind == ui::CHeadlessPrompt::Kind::Dialog;
        return n;
    }

    // Members are destroyed in reverse order. The editor is last in the list and so goes first,
    // while the frame, speller and CQBX it was given still exist.
    ui::CScopedHeadlessPrompt m_prompt;
    CSpeller m_speller;
    testsupport::CSpellingFrame m_frame;
    testsupport::CFakeOptions m_options;
    CQBX m_qbx;
    CQBTer m_ter;
    std::vector<std::string> m_asked, m_suggestions;
    std::string m_selected;
};

TEST_F(Spelling, AMisspelledWordThenASpaceIsSelectedAndItsCorrectionReplacesIt)
{
    Type("say helo");
    // The answer is queued before the space is typed, since the dialog opens and is answered
    // inside that WM_CHAR. The rest of " there" then lands after the corrected word.
    ChangeTo("hello");
    Type(" there");
    EXPECT_EQ(m_asked, std::vector<std::string>{"helo"});
    EXPECT_EQ(m_selected, "helo");
    EXPECT_NE(std::find(m_suggestions.begin(), m_suggestions.end(), "hello"), m_suggestions.end());
    EXPECT_EQ(Lines(m_ter), "say hello there");
    EXPECT_EQ(m_ter.GetSelectedText(), "");
}

TEST_F(Spelling, TheCaretEndsAfterALongerCorrectionAndTheSpaceFollowsIt)
{
    Type("helo");
    ChangeTo("hellooo");
    Type(" ");
    EXPECT_EQ(Lines(m_ter), "hellooo ");
    // The caret moves with the longer word: 7 characters of "hellooo" and the space make 8, where
    // the old word would have given 5.
    EXPECT_EQ(m_ter.GetCurPos(), 8);
}

struct DeclineRow {
    const char* name;
    int button;
};

class SpellingDeclined : public Spelling, public ::testing::WithParamInterface<DeclineRow> {};

TEST_P(SpellingDeclined, LeavesTheWordTheCaretAfterItAndNoSelection)
{
    Type("say helo");
    // Both ways of declining must leave the same state: the 8 characters of "say helo" and then
    // the space, so the caret is at 9.
    Answer(GetParam().button);
    Type(" ");
    EXPECT_EQ(Lines(m_ter), "say helo ");
    EXPECT_EQ(m_ter.GetCurPos(), 9);
    EXPECT_EQ(m_ter.GetSelectedText(), "");
}

INSTANTIATE_TEST_SUITE_P(Rows, SpellingDeclined,
                         ::testing::Values(DeclineRow{"Ignore", CSpellCorrectionDlg::kIgnored},
                                           DeclineRow{"Cancel", IDCANCEL}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Spelling, AnIgnoredWordIsNotAskedAgain)
{
    Type("helo");
    Answer(CSpellCorrectionDlg::kIgnored);
    // The first space ends the first "helo" and uses up the queued answer. The last space ends the
    // second one, which would raise the count to 2 if the word had not been remembered.
    Type(" helo ");
    EXPECT_EQ(Dialogs(), 1);
    EXPECT_EQ(Lines(m_ter), "helo helo ");
}

TEST_F(Spelling, NothingIsCheckedWithTheOptionOffAfterACorrectWordOrAfterASpace)
{
    SetWarning(false);
    Type("helo ");
    SetWarning(true);
    // With the option on again, the first space follows a correct word and the second follows a
    // space, so there is no word to look up. The wrong "helo" further back is not revisited.
    Type("hello  ");
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_EQ(Lines(m_ter), "helo hello  ");
}

TEST_F(Spelling, WithoutASpellerNothingIsChecked)
{
    m_frame.m_pSpeller = nullptr;
    Type("helo ");
    EXPECT_EQ(Dialogs(), 0);
    EXPECT_EQ(Lines(m_ter), "helo ");
}

TEST_F(Spelling, TheSpellCheckOffersEachWrongWordAndStopsAtCancel)
{
    // With the option off, typing opens no dialog and takes none of the answers queued below.
    // SpellCheck itself does not depend on the option.
    SetWarning(false);
    Type("I wrte a lettr to Bob\rand anothr one");
    // Answers are used in the order queued: "wrte" is changed, "lettr" is ignored and "anothr"
    // meets the cancel, which also keeps the closing message from appearing.
    ChangeTo("write");
    Answer(CSpellCorrectionDlg::kIgnored);
    Answer(IDCANCEL);
    EXPECT_EQ(m_ter.SpellCheck(), 1);
    EXPECT_EQ(m_asked, (std::vector<std::string>{"wrte", "lettr", "anothr"}));
    EXPECT_EQ(Lines(m_ter), "I write a lettr to Bob|and anothr one");
    for (const auto& record : m_prompt.GetRecords())
        EXPECT_NE(record.text, "The spelling check is complete.");
}

TEST_F(Spelling, TheSpellCommandChecksTheWholeTextAndSaysWhenDone)
{
    // No space follows "twoo", so typing does not check it even though the option is on, and the
    // queued answer is left for the command.
    Type("one twoo");
    ChangeTo("two");
    MSG command{m_ter.GetSafeHwnd(), WM_COMMAND, 40369, 0, 0};
    m_ter.PreTranslateMessage(&command);
    EXPECT_EQ(Lines(m_ter), "one two");
    auto records = m_prompt.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "The spelling check is complete.");
}

}  // namespace
