// CFilterRuleParser: the rule language of e-mail filters. A rule is words
// (a quoted word may hold blanks and operators) joined by AND, OR and NOT,
// grouped by parentheses; a word may carry a count: word > 2 is true when
// some text holds the word more than twice (overlapping occurrences count).
// Two words next to each other mean both. AND binds tighter than OR; after
// the first complete expression the rest of the rule is ignored, and an
// empty quoted word or a lone "!" ends the rule. Words are found by plain
// substring search, never as patterns.
//
// The parser walks the rule with a stack of its own, so however deeply the
// rule nests its groups, parsing takes memory in proportion to the rule and
// no depth of the machine's stack; a malformed rule never fails: unusable
// tokens are asserted and skipped, missing operands count as false. One
// object serves one evaluation on the caller's thread.
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

class CLexNode {
public:
    enum Type : int {
        lnWord = 0,
        lnAnd = 1,
        lnOr = 2,
        lnNot = 3,
        lnBrO = 4,
        lnBrC = 5,
        lnEq = 6,
        lnNotEq = 7,
        lnLessEq = 8,
        lnGreaterEq = 9,
        lnLess = 10,
        lnGreater = 11,
    };

    CLexNode(std::string text, Type type, std::size_t nStart = 0)
        : m_csText(std::move(text)), m_eType(type), m_nStart(nStart)
    {
    }
    const std::string& GetText() const { return m_csText; }
    Type GetType() const { return m_eType; }
    // Where the token begins in the rule (a word's for the AND put between
    // two words).
    std::size_t GetStart() const { return m_nStart; }
    // The type of a token's text: the keywords and operators without regard
    // to case, anything else (an empty text too) a word.
    static Type TypeOf(const std::string& text);

private:
    std::string m_csText;
    Type m_eType;
    std::size_t m_nStart;
};

class CFilterRuleStep {
public:
    enum Kind : int { fsOperand = 0, fsAnd = 1, fsOr = 2, fsNot = 3 };
    enum Comparison : int { fcLess = 1, fcGreater = 2, fcEqual = 3, fcNotEqual = 4, fcAtMost = 5, fcAtLeast = 6 };

    std::int32_t m_nCount = 1;
    std::string m_csWord;
    Kind m_eKind = fsOperand;
    Comparison m_eComparison = fcEqual;
};

class CFilterRuleParser {
public:
    // The rule and the texts gathered from a message (both already
    // upper-cased when case is ignored).
    CFilterRuleParser(std::string rule, std::vector<std::string> texts);

    // False without texts; else the value of the rule's first expression.
    bool Evaluate();

    // After Evaluate: the tokens, the program in postfix order, and the
    // byte position of the rule at which reading stopped (the rule's length
    // when all of it was read), for the filter window to warn about an
    // ignored tail; whether tokens after the first expression were left.
    const std::vector<CLexNode>& GetTokens() const { return m_Tokens; }
    const std::vector<CFilterRuleStep>& GetProgram() const { return m_Program; }
    std::size_t GetStopPosition() const { return m_nStopPosition; }
    bool HasIgnoredTokens() const { return m_nNode < m_Tokens.size(); }

    // Why the rule does not read as a whole (a missing ")", a missing
    // operand, an operator where a word belongs, a part that would be
    // ignored), with the character where the fault lies; empty for a rule
    // that reads as a whole, an empty rule too. Asserts nothing.
    static std::string Check(const std::string& rule);

    // The occurrences of word in text, each search one character after the
    // last find (overlaps count).
    static std::size_t CountOccurrences(const std::string& text, const std::string& word);

private:
    void Tokenize();
    // One token's text from the character position; empty ends the rule.
    std::string ReadToken(bool& bRead);
    void Parse();
    bool Run();
    bool TestOperand(const CFilterRuleStep& step) const;
    // Logs each assertion text once per parse: a rule of many unclosed
    // groups must not flood the log.
    void AssertOnce(const char* pCondition, int line);
    const CLexNode* Peek() const { return m_nNode < m_Tokens.size() ? &m_Tokens[m_nNode] : nullptr; }

    std::string m_csRule;
    std::size_t m_nPosition = 0;
    std::vector<CLexNode> m_Tokens;
    std::size_t m_nNode = 0;
    std::deque<bool> m_Stack;
    std::vector<CFilterRuleStep> m_Program;
    std::vector<std::string> m_Texts;
    std::size_t m_nStopPosition = 0;
    std::vector<const char*> m_Asserted;
    // Checking: the first fault is kept here instead of being asserted.
    bool m_bChecking = false;
    std::string m_csFault;
};
