// The filtered edit: which typed characters each set of classes takes, as
// a table over texts of our own, under C.UTF-8 and under de_DE.UTF-8 (a
// decimal comma that counts as well as the point); refused characters are
// told to the parent, whose answer -1 keeps the beep quiet.
#include "itempanes/ParsedEdit.h"
#include "itempanes/ParagraphDlg.h"

#include "fuzz/parsededit_exercise.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/testfolders.h"

#include "plaintools/NumberUtils.h"
#include "platform/ui/sound.h"
#include "platform/wintypes/userlocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

// Code points of UTF-8 text.
std::vector<UINT> CodePoints(const std::string& text)
{
    // The lead byte gives the length n, and the mask 0xFF >> (n + 1) leaves its payload bits: 0x1F
    // for two bytes, 0x0F for three, 0x07 for four. "ü" is C3 BC, so 0x03 shifted by six and
    // joined with 0x3C gives 0xFC.
    std::vector<UINT> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        UINT cp = n == 1 ? c : c & (0xFF >> (n + 1));
        // The second condition keeps a sequence cut short at the end of the text from being read
        // past the string.
        for (int k = 1; k < n && i + k < text.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<std::size_t>(n);
    }
    return out;
}

// What an edit of those classes keeps of the text, '%' being the locale's
// decimal separator.
std::string Kept(const std::string& text, WORD classes)
{
    std::string kept;
    std::size_t at = 0;
    for (UINT cp : CodePoints(text)) {
        // The byte length is worked out again from the code point to keep "at" in step with
        // CodePoints; the two agree for well-formed UTF-8, such as "ü" (0xFC, two bytes).
        const std::size_t length = cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
        if (CParsedEdit::Accepts(cp, classes))
            kept += text.substr(at, length);
        at += length;
    }
    return kept;
}

// Both texts may hold '%', which Local turns into the separator under test, so one row serves both
// locales.
struct ClassRow {
    const char* name;
    WORD classes;
    const char* typed;
    const char* kept;
};

struct LocaleRow {
    const char* name;
    const char* locale;
    char separator;
};

class ParsedEditClasses : public ::testing::TestWithParam<LocaleRow> {
protected:
    // An assertion failing here skips the test body, but TearDown still runs, so the process
    // locale is put back in that case too.
    void SetUp() override
    {
        ASSERT_NE(std::setlocale(LC_ALL, GetParam().locale), nullptr) << GetParam().locale << " is not installed";
        SetUserLocale(&m_User);
        ASSERT_EQ(GetDecimalSeparator(), GetParam().separator);
    }
    void TearDown() override
    {
        // The user locale is withdrawn while m_User still exists, since the fixture's members are
        // destroyed after TearDown.
        SetUserLocale(nullptr);
        std::setlocale(LC_ALL, m_sBefore.c_str());
    }
    std::string Local(std::string text) const
    {
        // The search ends because the separators used here are '.' and ',', never '%' itself. With
        // the German row "12%5" becomes "12,5".
        for (std::size_t at; (at = text.find('%')) != std::string::npos;)
            text.replace(at, 1, 1, GetParam().separator);
        return text;
    }

    // Taken while the fixture is constructed, before SetUp changes the locale; a null locale
    // queries without setting. The copy into a string matters because a later setlocale may
    // overwrite the returned buffer.
    std::string m_sBefore = std::setlocale(LC_ALL, nullptr);
    CSystemUserLocale m_User{GetParam().locale};
};

TEST_P(ParsedEditClasses, KeepWhatTheClassesAllow)
{
    // Read together, the rows show the bits: 0x0001 digits, 0x0002 the letters A to Z, 0x0004
    // other characters, 0x0008 a decimal point among digits, 0x0010 signs. "Grüße 42" under 0x0002
    // therefore loses ü, ß, the space and the digits, leaving "Gre".
    const ClassRow rows[] = {
        {"IndentTakesADecimal", 0x0009, "12.5", "12.5"},
        {"IndentTakesTheLocalSeparator", 0x0009, "12%5", "12%5"},
        {"IndentRefusesSigns", 0x0009, "-1.5", "1.5"},
        {"FirstLineTakesASign", 0x0019, "-1.5+", "-1.5+"},
        {"ControlCharactersAlwaysPass", 0x0001, "1\b2\t", "1\b2\t"},
        {"DigitsOnly", 0x0001, "a1b2 3", "123"},
        {"LettersOnlyAToZ", 0x0002, "Grüße 42", "Gre"},
        {"OtherTakesAccentedLettersAndPoints", 0x0004, "ü.,é!", "ü.,é!"},
        {"PointWithoutDigitsIsOther", 0x0006, "a.b", "a.b"},
        {"PointWithoutDigitsOrOtherIsRefused", 0x0002, "a.b", "ab"},
        {"NoClassesKeepControlsOnly", 0x0000, "x\r9", "\r"},
    };
    for (const ClassRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(Kept(Local(row.typed), row.classes), Local(row.kept));
    }
    // Both the point and the locale's separator count as decimal points.
    EXPECT_TRUE(CParsedEdit::Accepts('.', 0x0009));
    EXPECT_TRUE(CParsedEdit::Accepts(static_cast<unsigned char>(GetParam().separator), 0x0009));
}

// The paragraph dialog's indent fields read back what they show and what
// the user types with either decimal point.
TEST_P(ParsedEditClasses, TheIndentFieldsReadTheLocalDecimalPoint)
{
    for (double inches : {1.25, -0.5, 2.0})
        EXPECT_DOUBLE_EQ(paragraphs::ParseInches(paragraphs::FormatInches(inches)), inches)
            << paragraphs::FormatInches(inches);
    EXPECT_DOUBLE_EQ(paragraphs::ParseInches(Local("1%5")), 1.5);
    EXPECT_DOUBLE_EQ(paragraphs::ParseInches("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(paragraphs::ParseInches(Local(" +0%75")), 0.75);
}

INSTANTIATE_TEST_SUITE_P(Locales, ParsedEditClasses,
                         ::testing::Values(LocaleRow{"C", "C.UTF-8", '.'}, LocaleRow{"German", "de_DE.UTF-8", ','}),
                         [](const auto& info) { return std::string(info.param.name); });

// A parent that counts the refusal notices and answers them as told.
class CNoticeParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && HIWORD(wParam) == CParsedEdit::kBadInput) {
            notices.push_back(LOWORD(wParam));
            return answer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<UINT> notices;
    LRESULT answer = 0;
};

TEST(ParsedEdit, ARefusedCharacterIsToldAndBeepsUnlessTheParentSaysNo)
{
    CNoticeParent parent;
    parent.CreateEx(0, 0, "parent", RECT{0, 0, 100, 100}, nullptr, 0);
    CParsedEdit edit;
    edit.SetClasses(0x0009);
    ASSERT_TRUE(edit.CreateEx(0, WS_CHILD, "", RECT{0, 0, 50, 20}, &parent, 77));
    ui::CScopedHeadlessSoundPlayer sound;
    auto beeps = [&] { return sound.GetRecords().size(); };
    // Drops any count left from creation, so the next call reports the '7' alone.
    edit.TakePassedKeys();
    edit.SendMessage(WM_CHAR, '7', 1);
    EXPECT_EQ(edit.TakePassedKeys(), 1) << "a digit is typed";
    EXPECT_TRUE(parent.notices.empty());
    // 0x0009 lacks the sign bit 0x0010, so '-' is refused: the parent is told with the edit's id
    // 77, and its answer 0 lets the beep sound.
    edit.SendMessage(WM_CHAR, '-', 1);
    EXPECT_EQ(edit.TakePassedKeys(), 0) << "a sign is not";
    EXPECT_EQ(parent.notices, std::vector<UINT>{77});
    EXPECT_EQ(beeps(), 1u);
    // The sound records add up over the test, so a count still at 1 after the second refusal means
    // that 'x' made no sound, though its notice did arrive.
    parent.answer = -1;
    edit.SendMessage(WM_CHAR, 'x', 1);
    EXPECT_EQ(parent.notices.size(), 2u);
    EXPECT_EQ(beeps(), 1u) << "the parent silenced the beep";
    edit.DestroyWindow();
    parent.DestroyWindow();
}

// ---- the fuzz target's corpus ----

constexpr const char* kCorpusTargets[] = {"parsededit"};

class ParsedEditCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(ParsedEditCorpus, ClassifiesCleanly)
{
    const testsupport::CorpusFile& f = GetParam();
    // The bytes may include zeros, so their size is passed on with the pointer below.
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    EXPECT_TRUE(ExerciseParsedEdit(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ParsedEditCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kCorpusTargets)),
                         testsupport::CorpusFileName());

}  // namespace
