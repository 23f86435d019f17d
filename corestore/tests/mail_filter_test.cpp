// E-mail filters: the rule language over the fields a filter tests, as a
// table of rules and messages, the parser's account of where it stopped, and
// a rule nested deeper than any stack against a large body.
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/FilterRuleParser.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fields of the messages the table offers.
struct Message {
    const char* from;
    const char* to;
    const char* subject;
    const char* body;
};

// The table counts on these exact texts. "WIN" stands three times in the kSpam subject and "cheap"
// twice in its body, and the four letters of the kHidden body hold "aa" at offsets 0, 1 and 2.
// Changing a word here can turn several rows of the table.
const Message kPlans = {"Ann Lee <ANN@example.com>", "team@example.com", "Plans for May", "We meet at noon."};
const Message kSpam = {"offers@spam.example", "me@example.com", "WIN WIN WIN now", "Cheap cheap offers"};
const Message kCafe = {"bob@example.com", "me@example.com", "Caf\xC3\xA9 au lait", "Meet me"};
const Message kHidden = {"carol@example.com", "me@example.com", "quiet", "aaaa"};

// With every field tested, the words of one rule may come from different fields: "plans noon" is
// true for kPlans because the subject has the first word and the body the second.
constexpr unsigned long kAllFields = CEmailFilterNode::FF_TEST_TO | CEmailFilterNode::FF_TEST_FROM |
                                     CEmailFilterNode::FF_TEST_SUBJECT | CEmailFilterNode::FF_TEST_BODY;

struct RuleCase {
    const char* name;
    // A comparison is judged field by field and one field that meets it is enough. "win = 0" over
    // all fields is true for kSpam, whose subject has three, because the other fields have none.
    const char* rule;
    unsigned long fields;   // FF_TEST_... flags set
    bool matchCase;
    // False turns the answer of the rule round, so "june" accepts kPlans. An empty rule is the
    // exception: it accepts nothing either way, while a lone "NOT" is merely false and is turned
    // into true.
    bool acceptOnTrue;
    const Message* message;
    bool accepted;
};

// The parameter comes in through WithParamInterface because ModelTest is already the test fixture;
// TestWithParam would bring a second ::testing::Test base.
class MailFilterRules : public testsupport::ModelTest, public ::testing::WithParamInterface<RuleCase> {};

// Each row sets up a fresh filter and message, then asks twice: once enabled, against the expected
// answer, and once not enabled, where the answer must be false even if the rule holds.
TEST_P(MailFilterRules, TakeTheMessagesTheRuleDescribes)
{
    const RuleCase& c = GetParam();
    auto* pFilter = static_cast<CEmailFilterNode*>(Add(m_Doc.GetRootElement(), NT_EMAIL_FILTER));
    pFilter->SetText(c.rule);
    // All four field flags are written, on or off, so a row does not depend on what a new filter
    // tests by default. The mask leaves only the low 24 bits to decide, so bits above them that a
    // flag shares with another cannot switch a field on.
    for (unsigned long flag : {CEmailFilterNode::FF_TEST_TO, CEmailFilterNode::FF_TEST_FROM,
                               CEmailFilterNode::FF_TEST_SUBJECT, CEmailFilterNode::FF_TEST_BODY})
        pFilter->SetFilterFlag(flag, (c.fields & flag & 0xFFFFFF) != 0);
    pFilter->SetFilterFlag(CEmailFilterNode::FF_MATCH_CASE, c.matchCase);
    // Match type 0 accepts a message when the rule is true, 1 when it is false.
    pFilter->SetMatchType(c.acceptOnTrue ? 0 : 1);
    auto* pMail = static_cast<CEmailNode*>(Make(NT_EMAIL));
    pMail->SetFrom(c.message->from);
    pMail->SetTo(c.message->to);
    pMail->SetSubject(c.message->subject);
    pMail->SetBodyAsPlainText(c.message->body);
    testsupport::CLogCapture log;
    EXPECT_EQ(pFilter->AcceptMessage(pMail, true), c.accepted);
    EXPECT_FALSE(pFilter->AcceptMessage(pMail, false)) << "a filter that is not enabled takes nothing";
    // The message was made without a parent, so the test hands it back to the document for
    // deletion itself. It has to come after both AcceptMessage calls.
    m_Doc.DeleteNodeRaw(pMail, false, true);
}

// AND binds closer than OR: "june OR plans july" reads as june OR (plans AND july), which is false
// for kPlans since both june and july are missing. A word followed by NOT or by a group ends what
// counts, so "plans NOT noon" is true although noon is there, while "plans AND NOT noon" is false.
// "cheap == 1" is true for two occurrences because equal to one means contained; other numbers are
// compared with the real count.
INSTANTIATE_TEST_SUITE_P(
    Rules, MailFilterRules,
    ::testing::Values(
        RuleCase {"emptyRule", "", kAllFields, false, true, &kPlans, false},
        RuleCase {"emptyRuleInverted", "", kAllFields, false, false, &kPlans, false},
        RuleCase {"noField", "plans", 0, false, true, &kPlans, false},
        RuleCase {"noFieldInverted", "plans", 0, false, false, &kPlans, true},
        RuleCase {"smallWordMatchesCapitals", "ann", CEmailFilterNode::FF_TEST_FROM, false, true, &kPlans, true},
        RuleCase {"matchCaseKeepsCapitals", "ann", CEmailFilterNode::FF_TEST_FROM, true, true, &kPlans, false},
        RuleCase {"caseFoldedPerCharacter", "CAF\xC3\x89", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kCafe,
                  true},
        RuleCase {"untestedFieldIsNotSearched", "noon", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kPlans,
                  false},
        RuleCase {"implicitAndBothPresent", "plans noon", kAllFields, false, true, &kPlans, true},
        RuleCase {"implicitAndOneMissing", "plans june", kAllFields, false, true, &kPlans, false},
        RuleCase {"wordNotWordIsTheFirstWordAlone", "plans NOT noon", kAllFields, false, true, &kPlans, true},
        RuleCase {"explicitAndNot", "plans AND NOT noon", kAllFields, false, true, &kPlans, false},
        RuleCase {"wordGroupIsTheFirstWordAlone", "june (plans)", kAllFields, false, true, &kPlans, false},
        RuleCase {"moreThanTwo", "win > 2", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kSpam, true},
        RuleCase {"moreThanThree", "win > 3", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kSpam, false},
        RuleCase {"equalZeroWhenAFieldLacksIt", "win = 0", kAllFields, false, true, &kSpam, true},
        RuleCase {"equalOneMeansContains", "cheap == 1", CEmailFilterNode::FF_TEST_BODY, false, true, &kSpam, true},
        RuleCase {"equalTwoCounts", "cheap = 2", CEmailFilterNode::FF_TEST_BODY, false, true, &kSpam, true},
        RuleCase {"notEqual", "cheap != 2", CEmailFilterNode::FF_TEST_BODY, false, true, &kSpam, false},
        RuleCase {"atMost", "win <= 1", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kSpam, false},
        RuleCase {"lessThan", "win < 4", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kSpam, true},
        RuleCase {"overlappingOccurrencesCount", "aa >= 3", CEmailFilterNode::FF_TEST_BODY, false, true, &kHidden,
                  true},
        RuleCase {"comparisonWithoutNumberTestsTheWord", "quiet >= loud", kAllFields, false, true, &kHidden, true},
        RuleCase {"comparisonAtTheEndIsDropped", "quiet >", kAllFields, false, true, &kHidden, true},
        RuleCase {"comparisonBeforeAGroupIsDropped", "quiet > (nothing)", kAllFields, false, true, &kHidden, true},
        RuleCase {"quotedPhraseIsOneWord", "\"for may\"", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kPlans,
                  true},
        RuleCase {"quotedPhraseInOrder", "'may for'", CEmailFilterNode::FF_TEST_SUBJECT, false, true, &kPlans,
                  false},
        RuleCase {"quotedOrIsTheOperator", "june \"or\" noon", kAllFields, false, true, &kPlans, true},
        RuleCase {"unclosedQuoteRunsToTheEnd", "\"at noon", kAllFields, false, true, &kPlans, true},
        RuleCase {"emptyQuoteEndsTheRule", "noon \"\" june", kAllFields, false, true, &kPlans, true},
        RuleCase {"loneBangEndsTheRule", "noon ! june", kAllFields, false, true, &kPlans, true},
        RuleCase {"bangInsideAWordEndsTheRule", "noon!june", kAllFields, false, true, &kPlans, true},
        RuleCase {"bangEqualsIsAComparison", "noon != 1", kAllFields, false, true, &kPlans, true},
        RuleCase {"unclosedGroupCountsAsClosed", "(june OR noon", kAllFields, false, true, &kPlans, true},
        RuleCase {"andBeforeOr", "june plans OR noon", kAllFields, false, true, &kPlans, true},
        RuleCase {"andBeforeOrFalse", "june noon OR july", kAllFields, false, true, &kPlans, false},
        RuleCase {"orThenAnd", "plans OR june july", kAllFields, false, true, &kPlans, true},
        RuleCase {"orThenAndFalse", "june OR plans july", kAllFields, false, true, &kPlans, false},
        RuleCase {"notBindsToTheWord", "NOT june AND plans", kAllFields, false, true, &kPlans, true},
        RuleCase {"notAlone", "NOT", kAllFields, false, true, &kPlans, false},
        RuleCase {"notAloneInverted", "NOT", kAllFields, false, false, &kPlans, true},
        RuleCase {"leadingOperatorIsSkipped", "AND plans", kAllFields, false, true, &kPlans, false},
        RuleCase {"orMissingItsRightSideCountsFalse", "plans OR", kAllFields, false, true, &kPlans, true},
        RuleCase {"trueRuleInverted", "plans", kAllFields, false, false, &kPlans, false},
        RuleCase {"falseRuleInverted", "june", kAllFields, false, false, &kPlans, true},
        RuleCase {"keywordsIgnoreCase", "june or plans", kAllFields, false, true, &kPlans, true},
        RuleCase {"noRegularExpressions", "n.on", kAllFields, false, true, &kPlans, false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The parser on its own ------------------------------------------------------------------------

struct StopCase {
    const char* name;
    const char* rule;
    // Offset into the rule, counted from 0. In a "" b the empty quote starts at 2; a rule read to
    // its end gives its length, 14 for a AND (b OR c).
    std::size_t stop;
    // True when readable tokens were left out of the rule, as NOT b is after a word. An empty
    // quote or a lone bang ends the reading itself, so nothing counts as ignored.
    bool ignoredTokens;
};

class MailFilterRuleStops : public ::testing::TestWithParam<StopCase> {};

TEST_P(MailFilterRuleStops, TheParserTellsWhereItStopped)
{
    // One text has to be passed although its content does not matter here: without texts the
    // parser reads no tokens. The position and the ignored mark are asked for after Evaluate,
    // which does the reading.
    CFilterRuleParser parser(GetParam().rule, {"text"});
    parser.Evaluate();
    EXPECT_EQ(parser.GetStopPosition(), GetParam().stop);
    EXPECT_EQ(parser.HasIgnoredTokens(), GetParam().ignoredTokens);
}

INSTANTIATE_TEST_SUITE_P(Rules, MailFilterRuleStops,
                         ::testing::Values(StopCase {"wholeRule", "a AND (b OR c)", 14, false},
                                           StopCase {"emptyQuote", "a \"\" b", 2, false},
                                           StopCase {"loneBang", "a ! b", 2, false},
                                           StopCase {"notAfterAWord", "a NOT b", 2, true},
                                           StopCase {"groupAfterAWord", "a (b)", 2, true},
                                           StopCase {"unclosedQuote", "a 'b c", 6, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MailFilterRuleParser, TwoWordsGetAnAndBetweenThemAndNumbersReadAsScanfDoes)
{
    // The rule gives the tokens x, >=, 12abc, an inserted AND, and y. The number takes its leading
    // digits, 12, and the letters behind them neither fail nor become a word of their own.
    CFilterRuleParser parser("x >= 12abc y", {"x x"});
    parser.Evaluate();
    const std::vector<CLexNode>& tokens = parser.GetTokens();
    // The size is asserted, not just expected, because the lines below index into the list.
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[1].GetType(), CLexNode::lnGreaterEq);
    EXPECT_EQ(tokens[3].GetType(), CLexNode::lnAnd);
    // The program is in postfix order: x with its comparison folded into the same step, then y,
    // then the AND that joins the two.
    ASSERT_EQ(parser.GetProgram().size(), 3u);
    EXPECT_EQ(parser.GetProgram()[0].m_nCount, 12);
    EXPECT_EQ(parser.GetProgram()[0].m_eComparison, CFilterRuleStep::fcAtLeast);
    EXPECT_EQ(parser.GetProgram()[2].m_eKind, CFilterRuleStep::fsAnd);
}

TEST(MailFilterRuleParser, WithoutTextsTheAnswerIsFalse)
{
    // With a text that lacks x this rule would be true. Having no text at all gives false before
    // the NOT is looked at.
    CFilterRuleParser parser("NOT x", {});
    EXPECT_FALSE(parser.Evaluate());
    EXPECT_TRUE(parser.GetTokens().empty()) << "nothing is read without texts";
}

TEST(MailFilterRuleParser, OccurrencesOverlap)
{
    // The search moves on by one character after a match, so "aa" is found at 0, 1 and 2. An empty
    // word counts as 0 occurrences.
    EXPECT_EQ(CFilterRuleParser::CountOccurrences("aaaa", "aa"), 3u);
    EXPECT_EQ(CFilterRuleParser::CountOccurrences("abab", "ab"), 2u);
    EXPECT_EQ(CFilterRuleParser::CountOccurrences("abc", ""), 0u);
}

TEST(MailFilterRuleParser, AHundredThousandOpenGroupsAgainstTenMegabytesGiveAnAnswer)
{
    std::string body(10u << 20, 'x');
    // The word replaces the last six bytes, so the length stays 10,485,760 and a search has to
    // pass the whole body before it finds it.
    body.replace(body.size() - 6, 6, "NEEDLE");
    std::string rule(100000, '(');
    testsupport::CLogCapture log;
    // Groups without a single word in them are false, however many are open.
    CFilterRuleParser empty(rule, {body});
    EXPECT_FALSE(empty.Evaluate());
    CFilterRuleParser needle(rule + "NEEDLE", {body});
    EXPECT_TRUE(needle.Evaluate());
    // Both sides of the OR hold: NEEDLE is in the body, and HAY is not, which the NOT turns into
    // true. The last group is left open as well.
    CFilterRuleParser missing(rule + "NEEDLE OR NOT (HAY", {body});
    EXPECT_TRUE(missing.Evaluate());
    std::string closed = rule + "HAY" + std::string(100000, ')');
    CFilterRuleParser hay(closed, {body});
    EXPECT_FALSE(hay.Evaluate());
    // The balanced rule is read to its end, 100000 + 3 + 100000 = 200003 characters, so the depth
    // does not cut the reading short.
    EXPECT_EQ(hay.GetStopPosition(), closed.size());
    // Each unclosed level is reported once, not once per level.
    EXPECT_LE(log.Assertions().size(), 4u);
}

}  // namespace
