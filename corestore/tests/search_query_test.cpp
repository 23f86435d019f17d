// The search query language: tokens, adoption, precedence, normal forms,
// error codes, matching and date terms; and hostile queries and texts.
#include "corestore/search/SearchKey.h"
#include "foundation/QBXException.h"
#include "plaintools/CharClasses.h"
#include "platform/wintypes/userlocale.h"
#include "plaintools/WinDateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Checks the query language level by level: the token list, the tree a parse builds, the error
// codes, and then the result a built key gives for the texts and times of an item. Most tests are
// tables, where a struct holds one row, the TEST_P body reads it through GetParam and the row's
// name becomes the test's name. Evaluation goes through CKeyUnderTest, which parses a query once
// and can then be asked about several items. The date tests also replace the user locale shared by
// the process and put it back afterwards.
struct TokenCase {
    const char* name;
    std::string query;
    CQueryTokens tokens;
};

class QueryTokens : public ::testing::TestWithParam<TokenCase> {};

TEST_P(QueryTokens, SplitQueryGivesTheTokens)
{
    EXPECT_EQ(SplitQuery(GetParam().query), GetParam().tokens);
}

// An expected word, with its text as it stands after quotes and escapes are resolved. The text
// ends at the first null byte, so a word with a wildcard cannot be made here and its row builds
// the token with an explicit length.
CQueryToken W(const char* text)
{
    return {QT_WORD, text};
}
// An expected operator or field, with its text as typed: "and" and "&" share QT_AND but keep their
// own spelling.
CQueryToken Op(std::int32_t id, const char* text)
{
    return {id, text};
}

// Word operators count only as whole words, so "band" stays one token, while symbols split without
// spaces, so "AT&T" gives three. Where one spelling begins another the longer wins: "a<=b<c"
// yields "<=" and not "<" followed by "=". A quote opens a phrase at the start of a word but not
// inside one, as "don't" shows, and a phrase left open runs to the end of the query.
INSTANTIATE_TEST_SUITE_P(
    Rows, QueryTokens,
    ::testing::Values(
        TokenCase{"AndAlone", "and", {Op(QT_AND, "and")}},
        TokenCase{"WordsHoldingOperators", "band ANDY BRAND", {W("band"), W("ANDY"), W("BRAND")}},
        TokenCase{"AmpersandSplits", "AT&T", {W("AT"), Op(QT_AND, "&"), W("T")}},
        TokenCase{"BangSplits", "x!y", {W("x"), Op(QT_NOT, "!"), W("y")}},
        TokenCase{"LongerFieldWins", "@BODYCAP==x", {Op(QT_BODYCAP, "@BODYCAP"), Op(QT_EQ, "=="), W("x")}},
        TokenCase{"DateCreated", "@datecre >= 1", {Op(QT_DATECRE, "@datecre"), Op(QT_GE, ">="), W("1")}},
        TokenCase{"LessEqualBeforeLess", "a<=b<c", {W("a"), Op(QT_LE, "<="), W("b"), Op(QT_LT, "<"), W("c")}},
        TokenCase{"NotEqualBoth", "a<>b!=c", {W("a"), Op(QT_NE, "<>"), W("b"), Op(QT_NE, "!="), W("c")}},
        TokenCase{"DoubleQuoted", "\"a b\"", {W("a b")}},
        TokenCase{"Apostrophe", "don't", {W("don't")}},
        TokenCase{"UnterminatedQuote", "'a b", {W("a b")}},
        TokenCase{"QuoteInsideOtherQuotes", "\"it's (x)\"", {W("it's (x)")}},
        TokenCase{"EscapedQuoteKeepsBackslash", "a\\\"b", {W("a\\\"b")}},
        TokenCase{"Wildcard", "a?c", {{QT_WORD, std::string("a\0c", 3)}}},
        TokenCase{"EscapedWildcard", "a\\?c", {W("a?c")}},
        TokenCase{"Parentheses", "(a OR b)", {Op(QT_OPEN, "("), W("a"), Op(QT_OR, "OR"), W("b"), Op(QT_CLOSE, ")")}},
        TokenCase{"Umlauts", "Grüße oder", {W("Grüße"), W("oder")}},
        TokenCase{"Empty", "", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryAdoption, EscapesAndWildcards)
{
    // The literals double each backslash for C++: the user types two backslashes here and one
    // remains.
    EXPECT_EQ(AdoptForOper("a\\\\b"), "a\\b");
    EXPECT_EQ(AdoptForOper("a\\?"), "a?");
    // A bare question mark becomes a null byte, the mark for any one character. This keeps it
    // apart from an escaped one, which stays a plain question mark.
    EXPECT_EQ(AdoptForOper("?"), std::string(1, '\0'));
    // A backslash before any other character, or at the very end, escapes nothing and is kept.
    EXPECT_EQ(AdoptForOper("a\\x"), "a\\x");
    EXPECT_EQ(AdoptForOper("end\\"), "end\\");
}

struct FormCase {
    const char* name;
    std::string query;
    std::string normalised;
};

class QueryNormalForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(QueryNormalForms, TestProcessKeyGivesTheTree)
{
    EXPECT_EQ(TestProcessKey(GetParam().query), GetParam().normalised);
    EXPECT_EQ(GetQueryError(GetParam().query), QE_NONE);
}

// A bare word stands for a comparison with @TEXT, and words side by side are joined like AND,
// which binds tighter than OR. "a b OR c" therefore groups a with b first and then sets c beside
// the pair. NOT takes just the operand after it, so "NOT a b" still requires b. When the value
// comes before the field the comparison is mirrored: "1/1/2010 <= @DATECRE" becomes "@DATECRE >=
// 1/1/2010".
INSTANTIATE_TEST_SUITE_P(
    Rows, QueryNormalForms,
    ::testing::Values(
        FormCase{"Example", "a b OR c", "(((@TEXT == a) && (@TEXT == b)) || (@TEXT == c))"},
        FormCase{"ImplicitAnd", "a b", "((@TEXT == a) && (@TEXT == b))"},
        FormCase{"ExplicitAnd", "a AND b", "((@TEXT == a) && (@TEXT == b))"},
        FormCase{"AndAssociatesLeft", "a && b & c", "(((@TEXT == a) && (@TEXT == b)) && (@TEXT == c))"},
        FormCase{"OrBindsLoosest", "a OR b c", "((@TEXT == a) || ((@TEXT == b) && (@TEXT == c)))"},
        FormCase{"NotInside", "a NOT b", "((@TEXT == a) && (! (@TEXT == b)))"},
        FormCase{"NotFirst", "NOT a b", "((! (@TEXT == a)) && (@TEXT == b))"},
        FormCase{"Group", "(a OR b) c", "(((@TEXT == a) || (@TEXT == b)) && (@TEXT == c))"},
        FormCase{"FieldFirst", "@BODY == x", "(@BODY == x)"},
        FormCase{"FieldLast", "x == @BODY", "(@BODY == x)"},
        FormCase{"CaptionNotEqual", "@CAPTION <> x", "(@CAPTION <> x)"},
        FormCase{"InvertedDate", "1/1/2010 <= @DATECRE", "(@DATECRE >= 1/1/2010)"},
        FormCase{"ModifiedLess", "@DATEMOD < 2/3/2011", "(@DATEMOD < 2/3/2011)"},
        FormCase{"DoubleNot", "!!a", "(! (! (@TEXT == a)))"},
        FormCase{"Wildcard", "a?c", "(@TEXT == a?c)"}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::string query;
    int error;
};

class QueryErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(QueryErrors, TheParseFailsWithItsCode)
{
    EXPECT_EQ(GetQueryError(GetParam().query), GetParam().error);
    // Empty text alone does not prove an error, since an empty query gives it too with QE_NONE;
    // hence the separate check of the code.
    EXPECT_EQ(TestProcessKey(GetParam().query), "");
    EXPECT_STRNE(DescribeQueryError(GetParam().error), DescribeQueryError(QE_NONE));
}

// The code depends on where the parse stops. An operator standing where an operand should begin
// has its own code, while an operand missing after AND or OR is QE_MALFORMED. A well-formed
// comparison that its field does not accept, such as "<" on @BODY, is QE_BAD_TERM. The TooDeep row
// holds one parenthesis pair more than allowed and relies on that query still being within the
// length bound.
INSTANTIATE_TEST_SUITE_P(
    Rows, QueryErrors,
    ::testing::Values(
        ErrorCase{"AndAlone", "and", QE_OPERATOR_FOR_OPERAND},
        ErrorCase{"ComparisonFirst", "== a", QE_OPERATOR_FOR_OPERAND},
        ErrorCase{"CloseAlone", ")", QE_CLOSE_FOR_OPERAND},
        ErrorCase{"AndWithoutRight", "a AND", QE_MALFORMED},
        ErrorCase{"OrWithoutRight", "a OR", QE_MALFORMED},
        ErrorCase{"EmptyGroup", "()", QE_MALFORMED},
        ErrorCase{"FieldWithoutComparison", "@BODY x", QE_MALFORMED},
        ErrorCase{"WordComparedWithWord", "x == y", QE_MALFORMED},
        ErrorCase{"FieldComparedWithField", "@BODY == @CAPTION", QE_MALFORMED},
        ErrorCase{"FieldAlone", "@CAPTION", QE_MALFORMED},
        ErrorCase{"ComparisonWithoutValue", "@BODY ==", QE_MALFORMED},
        ErrorCase{"TextLess", "@BODY < x", QE_BAD_TERM},
        ErrorCase{"SizeInQuery", "@SIZE > 100", QE_BAD_TERM},
        ErrorCase{"NotADate", "@DATE == soon", QE_BAD_TERM},
        ErrorCase{"NotAlone", "NOT", QE_NOT_WITHOUT_OPERAND},
        ErrorCase{"UnmatchedClose", "a)", QE_UNMATCHED_CLOSE},
        ErrorCase{"MissingClose", "(a", QE_MISSING_CLOSE},
        ErrorCase{"TooLong", std::string(kMaxQueryLength + 1, 'a'), QE_TOO_LONG},
        ErrorCase{"TooDeep", std::string(kMaxQueryDepth + 1, '(') + "a" + std::string(kMaxQueryDepth + 1, ')'),
                  QE_TOO_DEEP}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryErrors, AnEmptyQueryBuildsNothingWithoutError)
{
    CSearchBoolProcessing bp;
    CSearchKey key;
    // False does not mean failure by itself: nothing was built, yet the error stays QE_NONE, so a
    // caller has to ask GetError to tell the two apart.
    EXPECT_FALSE(bp.ParseBool("", CSearchSubKey(), false, key, false));
    EXPECT_EQ(bp.GetError(), QE_NONE);
    EXPECT_EQ(TestProcessKey(""), "");
}

TEST(QueryErrors, TheDeepestAllowedNestingParses)
{
    std::string query = std::string(kMaxQueryDepth, '(') + "a" + std::string(kMaxQueryDepth, ')');
    EXPECT_EQ(GetQueryError(query), QE_NONE);
}

// --- Evaluation --------------------------------------------------------------

// A key over a query, filled with texts as an item fills it.
struct CKeyUnderTest {
    // The key keeps a pointer to this member after Build, so it is declared first and outlives the
    // key, and a copied struct would have a key that still points into the old one.
    CSearchBoolProcessing bp;
    CSearchKey key;
    // Builds the key in the order the steps need: link the processing object, parse, finish, then
    // work out which parts of an item the terms ask for. It may be called again on the same object
    // with another query. False means the parse built nothing, and the key must then not be
    // evaluated.
    bool Build(std::string_view query, bool bWholeText = false, bool bCase = false, bool bWords = false)
    {
        // The template carries the case and whole-word switches into the parse, as the query text
        // has no notation for them in these tests.
        CSearchSubKey templ;
        templ.m_bCaseSensitive = bCase;
        templ.m_bWholeWordsOnly = bWords;
        key.m_pBoolProcessing = &bp;
        if (!bp.ParseBool(query, templ, bWholeText, key, false))
            return false;
        std::string text;
        bp.FinishParseBool(key, text);
        // This reads the terms, so it has to come after the parse has put them into the key.
        key.DecideWhatIsNeed();
        return true;
    }
    int Evaluate(const std::vector<std::string>& texts)
    {
        // Results gather over all texts of one item, so without the reset a match from the
        // previous item would count for this one.
        key.Reset();
        for (const auto& text : texts)
            key.AddSearchText(text);
        return key.GetSearchResult();
    }
};

struct EvalCase {
    const char* name;
    std::string query;
    std::vector<std::string> texts;
    int result;
};

class QueryEvaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(QueryEvaluation, TheItemMatchesAsTheTreeSays)
{
    CKeyUnderTest k;
    ASSERT_TRUE(k.Build(GetParam().query));
    EXPECT_EQ(k.Evaluate(GetParam().texts), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, QueryEvaluation,
    ::testing::Values(EvalCase{"BothWordsInOneText", "rose garden", {"a rose in the garden"}, 1},
                      EvalCase{"WordsInTwoTexts", "rose garden", {"rose", "garden"}, 1},
                      EvalCase{"OneWordMissing", "rose garden", {"rose"}, 0},
                      EvalCase{"OrEither", "tulip OR rose", {"rose"}, 1},
                      EvalCase{"NotMatchedNowhere", "rose NOT thorn", {"rose", "soft"}, 1},
                      EvalCase{"NotMatchedSomewhere", "rose NOT thorn", {"rose", "thorn"}, 0},
                      EvalCase{"NotEqualOneTextLacks", "@TEXT <> thorn", {"thorn", "soft"}, 1},
                      EvalCase{"CaseFree", "GRÜSSE", {"viele grüsse"}, 1},
                      EvalCase{"CaseFreeUmlaut", "ÄRGER", {"kein ärger"}, 1},
                      EvalCase{"Wildcard", "a?c", {"xabc"}, 1},
                      EvalCase{"WildcardNeedsACharacter", "a?c", {"ac"}, 0},
                      EvalCase{"WildcardOnAnUmlaut", "gr??e", {"Größe"}, 1},
                      EvalCase{"EscapedWildcardLiteral", "a\\?c", {"abc"}, 0},
                      EvalCase{"EscapedWildcardFound", "a\\?c", {"a?c"}, 1},
                      EvalCase{"QuotedPhrase", "\"red rose\"", {"a red rose"}, 1},
                      EvalCase{"QuotedPhraseApart", "\"red rose\"", {"red and rose"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QueryEvaluation, AnEmptyPhraseMatchesEveryText)
{
    CKeyUnderTest k;
    // With the whole-text flag the query is taken as a phrase, so even an empty one yields a term,
    // unlike an empty query in the language.
    ASSERT_TRUE(k.Build("", true));
    ASSERT_EQ(k.key.m_aSSK.size(), 1u);
    EXPECT_EQ(k.Evaluate({"anything"}), 1);
}

TEST(QueryEvaluation, APhraseIsOneTermWhateverItHolds)
{
    CKeyUnderTest k;
    // Parsed as a query this would fail on the open parenthesis; as a phrase, OR and the
    // parenthesis are plain characters that must appear in the text.
    ASSERT_TRUE(k.Build("a OR (b", true));
    EXPECT_EQ(k.Evaluate({"x a OR (b y"}), 1);
    EXPECT_EQ(k.Evaluate({"a"}), 0);
}

TEST(QueryEvaluation, NeedsFollowTheFields)
{
    CKeyUnderTest k;
    ASSERT_TRUE(k.Build("@CAPTION == x"));
    EXPECT_TRUE(k.key.m_bNeedCaption);
    EXPECT_FALSE(k.key.m_bNeedText);
    // The second build on the same object also shows that needs are worked out afresh: the caption
    // need of the first query is gone.
    ASSERT_TRUE(k.Build("@BODY == x @DATEMOD > 1/1/2010"));
    EXPECT_TRUE(k.key.m_bNeedText);
    EXPECT_FALSE(k.key.m_bNeedCaption);
    EXPECT_TRUE(k.key.IsNeedItemModificationTime());
    EXPECT_FALSE(k.key.IsNeedItemCreationTime());
}

// The term is given as typed, and the offset counts bytes, with -1 for no match.
struct FindCase {
    const char* name;
    std::string text;
    std::string term;
    bool bCase;
    bool bWords;
    long long offset;
};

class TermFinding : public ::testing::TestWithParam<FindCase> {};

TEST_P(TermFinding, FindTermGivesTheFirstOffset)
{
    const auto& c = GetParam();
    std::string term = AdoptForOper(c.term);
    // The wildcard flag is taken from the adopted term, because an escaped question mark in the
    // typed one is a literal.
    EXPECT_EQ(FindTerm(c.text, term, c.bCase, c.bWords, term.find('\0') != std::string::npos), c.offset);
}

// A whole-word hit needs a non-letter or an edge on both sides. In "écat cat" the first cat
// follows a letter, and the second starts at byte 6 because é takes two bytes. Case folding can
// pair characters of different byte lengths: "gas" is found in a four-byte text whose last letter
// is the long s, so a length in bytes cannot rule out a match when case is ignored.
INSTANTIATE_TEST_SUITE_P(Rows, TermFinding,
                         ::testing::Values(FindCase{"EmptyTerm", "abc", "", false, false, 0},
                                           FindCase{"EmptyTermEmptyText", "", "", false, false, 0},
                                           FindCase{"ShorterText", "ab", "abc", false, false, -1},
                                           FindCase{"CatInCats", "cats", "cat", false, true, -1},
                                           FindCase{"CatInConcat", "concat", "cat", false, true, -1},
                                           FindCase{"CatComma", "cat,", "cat", false, true, 0},
                                           FindCase{"CatInParentheses", "(cat)", "cat", false, true, 1},
                                           FindCase{"SecondCatWhole", "cats cat", "cat", false, true, 5},
                                           FindCase{"AfterUmlautLetter", "écat cat", "cat", false, true, 6},
                                           FindCase{"CaseSensitiveMiss", "ROSE", "rose", true, false, -1},
                                           FindCase{"CaseFreeHit", "a ROSE", "rose", false, false, 2},
                                           FindCase{"Overlapping", "aaab", "aab", true, false, 1},
                                           FindCase{"ByteOffsetAfterUmlaut", "ääx", "x", false, false, 4},
                                           FindCase{"WildcardFirst", "xyz", "?z", false, false, 1},
                                           FindCase{"AllWildcards", "ab", "???", false, false, -1},
                                           // The scan skips to a rare letter of the term and back.
                                           FindCase{"RareLetterLate", "mama marsh march marsh marigold",
                                                    "marsh marigold", false, false, 17},
                                           FindCase{"RareLetterCaseSensitive", "Queen quince", "quince", true,
                                                    false, 6},
                                           FindCase{"RareLetterAtTheEnd", "zzzz quiz", "quiz", false, false, 5},
                                           FindCase{"TooShortAfterTheSkip", "abq", "xabq", false, false, -1},
                                           FindCase{"LongSFirst", "a \u017Fun", "sun", false, false, 2},
                                           FindCase{"DotlessIsBeforeTheSkip", "\u0131\u0131x", "iix", false,
                                                    false, 0},
                                           FindCase{"DotlessIInside", "k\u0131wi", "KIWI", false, false, 0},
                                           FindCase{"LongSAfterTheSkip", "ga\u017F", "gas", false, false, 0},
                                           FindCase{"UmlautBeforeACandidate", "\u00E9 marsh marigold",
                                                    "marsh marigold", false, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every character start tried in turn, character by character: what the
// scan and its skips must agree with.
long long NaiveFind(std::string_view text, std::string_view term, bool bCase)
{
    auto fold = [bCase](char32_t c) { return bCase ? c : charclass::Upper(c); };
    std::vector<char32_t> want;
    // Next moves pos past the character it returns, so the term is decoded once into folded
    // characters.
    for (std::size_t pos = 0; pos < term.size();)
        want.push_back(fold(charclass::Next(term, pos)));
    // The end of the text counts as a start too, which lets an empty term match an empty text at
    // 0.
    for (std::size_t start = 0; start <= text.size();) {
        std::size_t pos = start;
        std::size_t k = 0;
        // The bounds are tested before Next runs, so it is not asked to read past the end of the
        // text.
        while (k < want.size() && pos < text.size() && fold(charclass::Next(text, pos)) == want[k])
            ++k;
        if (k == want.size())
            return static_cast<long long>(start);
        // No character is left to step over at the end, so the loop must stop before the call
        // below.
        if (start == text.size())
            break;
        // Stepping by whole characters keeps a start from falling inside a two-byte one.
        charclass::Next(text, start);
    }
    return -1;
}

TEST(TermFinding, AgreesWithACharacterByCharacterSearch)
{
    // Letters that fold to each other, the two that fold to "S" and "I", and
    // other characters of one and two bytes.
    const std::vector<std::string> alphabet = {"a", "A", "s", "S", "\u017F", "i", "I", "\u0131", "g", "q", " ", "\u00E9"};
    // The fixed seed repeats the same texts and terms on each run, so a failing round can be
    // reproduced.
    std::mt19937 random(20261227);
    auto pick = [&](std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i)
            out += alphabet[random() % alphabet.size()];
        return out;
    };
    for (int round = 0; round < 3000; ++round) {
        const std::string text = pick(random() % 40);
        // One to five characters, so never empty. With so small an alphabet, hits and near misses
        // are both frequent, and a term can also be longer than its text.
        const std::string term = pick(1 + random() % 5);
        const bool bCase = random() % 2 == 0;
        // Whole words and wildcards are off because the reference search knows neither.
        EXPECT_EQ(FindTerm(text, term, bCase, false, false), NaiveFind(text, term, bCase))
            << "text '" << text << "' term '" << term << "' case " << bCase;
    }
}

TEST(TermFinding, FindNextForwardAndBackward)
{
    CSearchSubKey term;
    term.CreateTextSubKey("ab", false, false, true, true);
    // The matches start at 0, 4 and 7.
    const std::string text = "ab xab ab";
    EXPECT_EQ(term.Find(text, 0, false), 0);
    EXPECT_EQ(term.Find(text, 1, false), 4);
    EXPECT_EQ(term.Find(text, 5, false), 7);
    EXPECT_EQ(term.Find(text, 8, false), -1);
    // A start before the text is treated as 0 when searching forward; backward, as the last line
    // shows, it finds nothing.
    EXPECT_EQ(term.Find(text, -5, false), 0);
    // Backward, the nearest match to the left wins: 4 from position 6, and 7 from a position far
    // past the end.
    EXPECT_EQ(term.Find(text, 6, true), 4);
    EXPECT_EQ(term.Find(text, 100, true), 7);
    EXPECT_EQ(term.Find(text, 3, true), 0);
    EXPECT_EQ(term.Find(text, -1, true), -1);
}

TEST(SearchTerms, TimesAndSizesCompareByTheOperation)
{
    CSearchSubKey size;
    size.m_eField = SF_SIZE;
    size.m_eOperation = SO_LESS_EQUAL;
    size.m_nSize = 100;
    EXPECT_EQ(size.GetSearchItemSizeResult(100), 1);
    EXPECT_EQ(size.GetSearchItemSizeResult(101), 0);
    // A term answers just for its own field: given a text, a size term reports 0 even though the
    // digits agree.
    EXPECT_EQ(size.GetSearchResult("100"), 0);
    EXPECT_THROW(size.GetSearchItemSizeResult(-1), CQBXException);

    CSearchSubKey modified;
    modified.m_eField = SF_MODIFIED;
    modified.m_eOperation = SO_GREATER_EQUAL;
    modified.m_timeCompare = COleDateTime(2010, 3, 1, 0, 0, 0);
    EXPECT_EQ(modified.GetSearchModificationTimeResult(COleDateTime(2010, 3, 1, 0, 0, 0)), 1);
    // One second before the compared time is enough to fail.
    EXPECT_EQ(modified.GetSearchModificationTimeResult(COleDateTime(2010, 2, 28, 23, 59, 59)), 0);
    // The date is late enough, but it arrives as a creation time and this term looks at
    // modification.
    EXPECT_EQ(modified.GetSearchCreationTimeResult(COleDateTime(2011, 1, 1, 0, 0, 0)), 0);
    // A compare time left as constructed raises an exception instead of counting as a mismatch.
    modified.m_timeCompare = COleDateTime();
    EXPECT_THROW(modified.GetSearchModificationTimeResult(COleDateTime(2010, 3, 1, 0, 0, 0)), CQBXException);
}

TEST(SearchTerms, InvertOperationSwapsTheDirections)
{
    // Inverting swaps the two sides of a comparison and does not negate it: "<" becomes ">", not
    // ">=". The parser depends on this for queries that put the value before the field.
    const std::array<std::pair<int, int>, 6> swaps = {
        {{SO_EQUAL, SO_EQUAL}, {SO_NOT_EQUAL, SO_NOT_EQUAL}, {SO_LESS, SO_GREATER}, {SO_GREATER, SO_LESS},
         {SO_LESS_EQUAL, SO_GREATER_EQUAL}, {SO_GREATER_EQUAL, SO_LESS_EQUAL}}};
    for (auto [from, to] : swaps) {
        CSearchSubKey term;
        term.m_eOperation = from;
        term.InvertOperation();
        EXPECT_EQ(term.m_eOperation, to) << from;
    }
    CSearchSubKey bad;
    // An operation outside the pairs above must throw and not pass through unchanged.
    bad.m_eOperation = 7;
    EXPECT_THROW(bad.InvertOperation(), CQBXException);
}

// --- Dates under the user's locale, written as Python's strftime writes them.

std::string PythonDate(const char* locale, const char* format, int year, int month, int day)
{
    // The locale is set inside the child process, so the expected date comes from a source
    // independent of the code under test and this process keeps its own locale.
    std::string command = std::string("/usr/bin/python3 -c \"import datetime,locale; locale.setlocale(locale.LC_ALL, '") +
                          locale + "'); print(datetime.date(" + std::to_string(year) + "," + std::to_string(month) +
                          "," + std::to_string(day) + ").strftime('" + format + "'))\"";
    // The deleter closes the pipe and waits for the child on each way out of the function.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe)
        return {};
    std::array<char, 256> buffer{};
    std::string out;
    while (fgets(buffer.data(), static_cast<int>(buffer.size()), pipe.get()))
        out += buffer.data();
    // The newline that print adds would otherwise become part of the query and of the texts built
    // from the date.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

struct LocaleCase {
    const char* name;
    const char* locale;
};

class QueryDates : public ::testing::TestWithParam<LocaleCase> {
protected:
    void SetUp() override
    {
        m_pLocale = std::make_unique<CSystemUserLocale>(GetParam().locale);
        // A locale that is not installed fails here with its name, before it can replace the user
        // locale.
        ASSERT_TRUE(m_pLocale->GetShortDatePicture().has_value()) << GetParam().locale << " is not installed";
        SetUserLocale(m_pLocale.get());
        // Initialize follows each change of the user locale, here and in TearDown, so that date
        // reading does not go on with the previous one.
        WinDateTime::Initialize();
    }
    void TearDown() override
    {
        // The global setting holds a plain pointer to the fixture's object, so it must be cleared
        // before the fixture frees that object.
        SetUserLocale(nullptr);
        WinDateTime::Initialize();
    }
    std::unique_ptr<CSystemUserLocale> m_pLocale;
};

TEST_P(QueryDates, DateTermsReadTheLocalesShortDate)
{
    const char* locale = GetParam().locale;
    // The same day reads 03/14/10 in the C locale and 14.03.2010 in the German one. Neither 14 nor
    // 15 can be a month, so a mix-up of day and month cannot pass unnoticed.
    std::string day = PythonDate(locale, "%x", 2010, 3, 14);
    std::string later = PythonDate(locale, "%x", 2010, 3, 15);
    ASSERT_FALSE(day.empty());
    CKeyUnderTest k;
    ASSERT_TRUE(k.Build("@DATE == " + day)) << day;
    EXPECT_EQ(k.Evaluate({"due " + day + " at noon"}), 1);
    EXPECT_EQ(k.Evaluate({"due " + later}), 0);
    // Any punctuation between the three groups of digits.
    std::string dashed = day;
    for (char& c : dashed)
        if (c < '0' || c > '9')
            c = '-';
    EXPECT_EQ(k.Evaluate({"(" + dashed + ")"}), 1);
    EXPECT_EQ(k.Evaluate({"v" + day + "x"}), 0) << "a date followed by a letter is not one";

    ASSERT_TRUE(k.Build("@DATE > " + day));
    // The first date in the text equals the bound and fails ">"; the result is 1 because the later
    // date in the same text is tried as well.
    EXPECT_EQ(k.Evaluate({"first " + day + ", then " + later}), 1);

    ASSERT_TRUE(k.Build("@DATECRE >= " + day));
    ASSERT_EQ(k.key.m_aSSK.size(), 1u);
    k.key.Reset();
    // The creation time is handed over by its own call and not as text. Eight in the morning of
    // the named day satisfies ">=", while an hour before that day begins does not.
    k.key.AddSearchCreationTime(COleDateTime(2010, 3, 14, 8, 0, 0));
    EXPECT_EQ(k.key.GetSearchResult(), 1);
    k.key.Reset();
    k.key.AddSearchCreationTime(COleDateTime(2010, 3, 13, 23, 0, 0));
    EXPECT_EQ(k.key.GetSearchResult(), 0);
}

INSTANTIATE_TEST_SUITE_P(Locales, QueryDates,
                         ::testing::Values(LocaleCase{"C", "C.UTF-8"}, LocaleCase{"German", "de_DE.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// --- Hostile queries and texts: a clear error or a result, without deep
// recursion or quadratic matching.

TEST(HostileQuery, AMillionParenthesesIsTooLong)
{
    std::string query(1'000'000, '(');
    // The length is judged before the nesting, so the code is QE_TOO_LONG although the query is
    // also far too deep.
    EXPECT_EQ(GetQueryError(query), QE_TOO_LONG);
    EXPECT_EQ(TestProcessKey(query), "");
}

TEST(HostileQuery, AMillionNotsIsTooLong)
{
    std::string query;
    for (int i = 0; i < 1'000'000; ++i)
        query += "NOT ";
    query += "a";
    EXPECT_EQ(GetQueryError(query), QE_TOO_LONG);
}

TEST(HostileQuery, TheLengthBoundIsExact)
{
    std::string longest(kMaxQueryLength, 'a');
    EXPECT_EQ(GetQueryError(longest), QE_NONE);
    EXPECT_EQ(GetQueryError(longest + "a"), QE_TOO_LONG);
    // Nesting within the length but past the depth bound.
    std::string nots;
    // The loop includes its bound and so adds one "!" more than the depth allows; negations use up
    // the same depth as parentheses.
    for (int i = 0; i <= kMaxQueryDepth; ++i)
        nots += "!";
    EXPECT_EQ(GetQueryError(nots + "a"), QE_TOO_DEEP);
}

TEST(HostileQuery, TheLongestWildcardTermAgainstAHundredMegabytes)
{
    // "a?a?...": every position of a text of 'a's is a candidate.
    std::string query;
    // Pairs are added whole while they fit, so the term ends with a wildcard and stays within the
    // length bound.
    while (query.size() + 2 <= kMaxQueryLength)
        query += "a?";
    CKeyUnderTest k;
    ASSERT_TRUE(k.Build(query));
    ASSERT_EQ(k.key.m_aSSK.size(), 1u);
    std::string text(100u * 1024 * 1024, 'a');
    text[text.size() / 2] = 'b';  // breaks every match across the middle
    EXPECT_EQ(k.Evaluate({text}), 1);
    // No match at all: every window of the term holds a 'b' where the term needs an 'a'.
    for (std::size_t i = 0; i < text.size(); i += query.size() / 2 - 1)
        text[i] = 'b';
    EXPECT_EQ(k.Evaluate({text}), 0);
}

TEST(HostileQuery, InvalidUtf8IsWordsAndText)
{
    const std::string query = "\xff\xfe \xc3( \xe2\x82";
    int error = GetQueryError(query);
    // The parenthesis after the unfinished lead byte is still seen as an operator, so a broken
    // sequence does not swallow the character behind it.
    EXPECT_EQ(error, QE_MISSING_CLOSE);
    CKeyUnderTest k;
    ASSERT_TRUE(k.Build("\xff\xc3"));
    EXPECT_EQ(k.Evaluate({"x\xff\xc3y"}), 1);
    // Here the last byte of the term begins a complete two-byte character in the text, and half a
    // character must not match.
    EXPECT_EQ(k.Evaluate({"x\xff\xc3\xa9y"}), 0) << "a stray byte is not the start of a character";
    // The first two bytes form one character, so the stray byte is found at byte offset 2.
    EXPECT_EQ(FindTerm("\xc3\xa9\xff", "\xff", false, false, false), 2);
}

}  // namespace
