// The spelling of captions in the Selector with Debian's en_US dictionary:
// the caption editor offers each wrong word of its selection (or its whole
// text) to the speller's correction dialog (scripted here), passes web
// addresses and dotted names over, and the spelling command checks in place
// or hands on to the item's window as the options say.
#include "SelectorFixture.h"

#include "corestore/tests/support/FakeOptions.h"
#include "platform/spell32/spell32.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "tests/support/spellscript.h"
#include "widgetkit/SpellCorrectionDlg.h"
#include "widgetkit/Speller.h"

#include <gtest/gtest.h>

using namespace selectortest;

namespace {

class SelectorSpellTest : public SelectorTest {
protected:
    void SetUp() override
    {
        if (SpellGetMainDictionary().empty())
            GTEST_SKIP() << "hunspell-en-us is not installed";
        m_Doc.SetOptions(&m_options);
        m_frame.m_pSpeller = &m_speller;
        m_wnd.SetFrame(&m_frame);
    }
    void TearDown() override
    {
        m_wnd.SetFrame(nullptr);
        m_Doc.SetOptions(nullptr);
    }
    void ChangeTo(const std::string& word) { testsupport::QueueSpellChange(m_prompt, m_asked, word); }
    void Answer(int button) { testsupport::QueueSpellAnswer(m_prompt, m_asked, button); }

    ui::CScopedHeadlessPrompt m_prompt;
    CSpeller m_speller;
    testsupport::CSpellingFrame m_frame;
    testsupport::CFakeOptions m_options;
    std::vector<std::string> m_asked;
};

}  // namespace

TEST(SelectorEditAddressWords, AddressesAndDottedNamesArePassedOver)
{
    const struct {
        const char* text;
        int start, length;
        bool skipped;
        int next;
    } cases[] = {
        {"see http://exmple.org/pge now", 4, 4, true, 25},
        {"WWW.exmple.org", 0, 3, true, 14},
        {"go https://a.b", 3, 5, true, 14},
        {"mail exmple.org", 5, 6, false, 0},       // nothing before it: a word
        {"mail a.exmple.org", 7, 6, true, 14},      // an inner part of a dotted name
        {"mail a.exmple", 7, 6, false, 0},          // the last part is a word
        {"end. Nxt", 5, 3, false, 0},
    };
    for (const auto& c : cases) {
        const std::string text = c.text;
        int next = 0;
        const bool skipped = CSelectorEdit::IsAddressWord(
            text, text.substr(static_cast<std::size_t>(c.start), static_cast<std::size_t>(c.length)), c.start, next);
        EXPECT_EQ(skipped, c.skipped) << c.text;
        if (c.skipped) {
            EXPECT_EQ(next, c.next) << c.text;
        }
    }
}

TEST_F(SelectorSpellTest, TheEditorOffersEachWrongWordOfItsSelectionAndCounts)
{
    CSelectorEdit edit(&m_wnd);
    edit.Create("Thhe gardn of http://rosse.example mny rosse", false);
    edit.SetSel(5, 37);  // "gardn of http://rosse.example mny"
    ChangeTo("garden");
    Answer(CSpellCorrectionDlg::kIgnored);
    long checked = 0, incorrect = 0;
    ASSERT_TRUE(edit.SpellCheck(true, &checked, &incorrect));
    EXPECT_EQ(m_asked, (std::vector<std::string>{"gardn", "mny"}));
    EXPECT_EQ(edit.GetText(), "Thhe garden of http://rosse.example mny rosse");
    EXPECT_EQ(checked, 3);
    EXPECT_EQ(incorrect, 2);
    const auto records = m_prompt.GetRecords();
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.back().text, "Words Checked: 3, Incorrect Words: 2");
    EXPECT_EQ(records.back().caption, "Spell checking session over.");
    // Cancel ends the check; without a selection the whole text is checked.
    m_asked.clear();
    edit.SetSel(0, 0);
    Answer(IDCANCEL);
    ASSERT_TRUE(edit.SpellCheck(false, &checked, &incorrect));
    EXPECT_EQ(m_asked, (std::vector<std::string>{"Thhe"}));
    EXPECT_EQ(incorrect, 1);
    m_frame.m_pSpeller = nullptr;
    EXPECT_FALSE(edit.SpellCheck(false));
}

TEST_F(SelectorSpellTest, TheCommandChecksCaptionsAsTheOptionsSayAndHandsOn)
{
    m_pRoses->SetCaption("Rosse");
    m_pGarden->SetCaption("Gardn");
    CElement* pPage = Add(m_pKitchen, NT_WEB_PAGE, "Recipse");
    m_wnd.RebuildAll(false);
    const struct {
        const char* name;
        CElement* item;
        bool option;
        const char* answer;
        bool handled;
        const char* caption;
        std::vector<std::string> asked;
    } cases[] = {
        {"topic, option off", m_pGarden, false, nullptr, false, "Gardn", {}},
        {"topic, option on", m_pGarden, true, "Garden", false, "Garden", {"Gardn"}},
        {"note, option off", m_pRoses, false, nullptr, false, "Rosse", {}},
        {"note, option on", m_pRoses, true, "Roses", false, "Roses", {"Rosse"}},
        {"web page, always", pPage, false, "Recipes", true, "Recipse", {"Recipse"}},
    };
    for (const auto& c : cases) {
        m_options.SetFlag("Spelling", "SpellingCheckTopicCaptions", c.option);
        m_options.SetFlag("Spelling", "SpellingCheckDocCaptions", c.option);
        m_asked.clear();
        if (c.answer)
            ChangeTo(c.answer);
        m_wnd.MakeCurrent(Row(c.item));
        const int nGoTo = m_host.m_nGoTo;
        EXPECT_EQ(m_wnd.OnSpellcheck(), c.handled) << c.name;
        EXPECT_EQ(m_asked, c.asked) << c.name;
        // Handed on: the caption is stored and the item's window shown.
        EXPECT_EQ(m_wnd.InEditMode(), c.handled) << c.name;
        EXPECT_EQ(m_host.m_nGoTo, nGoTo + (c.handled ? 0 : 1)) << c.name;
        EXPECT_EQ(c.item->GetCaption(), c.caption) << c.name;
    }
    // Checked in place, the correction stays in the open editor until it closes.
    ASSERT_TRUE(m_wnd.InEditMode());
    m_wnd.ExitEditMode(false);
    EXPECT_EQ(pPage->GetCaption(), "Recipes");
}

TEST_F(SelectorSpellTest, SpellingIsOffInReadOnlyModeAndTheWorkspaceSwitchShowsTheItem)
{
    EXPECT_TRUE(m_wnd.CanSpellcheck());
    m_Doc.SetReadOnlyMode(true);
    EXPECT_FALSE(m_wnd.CanSpellcheck());
    m_Doc.SetReadOnlyMode(false);
    const int nGoTo = m_host.m_nGoTo;
    m_wnd.OnSwitchSelectorWorkspace();
    EXPECT_EQ(m_host.m_nGoTo, nGoTo + 1);
}
