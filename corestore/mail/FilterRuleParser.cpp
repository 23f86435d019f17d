/*
 * Decides whether a set of texts satisfies a rule made of words, counts, AND, OR, NOT and
 * parentheses. Tokenize cuts the rule into typed tokens, Parse turns them into a postfix program
 * of steps, and Run executes that program on a stack of truth values. The order is fixed, since
 * each stage reads what the one before left in the members. Evaluate goes through all three,
 * whereas Check stops after Parse and returns the first fault as text. Evaluate does not refuse a
 * malformed rule: the part that could be read still decides.
 */
#include "corestore/mail/FilterRuleParser.h"

#include "plaintools/StringUtils.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kSource[] = "EmailFilterNode";

bool IsSkippedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The range test needs the comparison kinds to stay together in the enum, with lnEq first and
// lnGreater last.
bool IsComparison(CLexNode::Type type)
{
    return type >= CLexNode::lnEq && type <= CLexNode::lnGreater;
}

// A word as "%d" reads it: white space, a sign, at least one digit; the rest
// is left. Out-of-range values are clamped.
bool ReadsAsNumber(const std::string& text, std::int32_t& value)
{
    const char* p = text.c_str();
    while (*p && IsSkippedSpace(*p))
        ++p;
    const char* pDigits = p + ((*p == '+' || *p == '-') ? 1 : 0);
    // strtoll would return 0 for "abc" or a bare "-", so a digit is required first. "12abc" reads
    // as 12.
    if (*pDigits < '0' || *pDigits > '9')
        return false;
    errno = 0;
    long long n = std::strtoll(p, nullptr, 10);
    if (errno == ERANGE)
        n = (*p == '-') ? INT_MIN : INT_MAX;
    value = static_cast<std::int32_t>(std::clamp<long long>(n, INT_MIN, INT_MAX));
    return true;
}

CFilterRuleStep::Comparison ComparisonOf(CLexNode::Type type)
{
    switch (type) {
    case CLexNode::lnNotEq: return CFilterRuleStep::fcNotEqual;
    case CLexNode::lnLessEq: return CFilterRuleStep::fcAtMost;
    case CLexNode::lnGreaterEq: return CFilterRuleStep::fcAtLeast;
    case CLexNode::lnLess: return CFilterRuleStep::fcLess;
    case CLexNode::lnGreater: return CFilterRuleStep::fcGreater;
    default: return CFilterRuleStep::fcEqual;
    }
}

}  // namespace

CLexNode::Type CLexNode::TypeOf(const std::string& text)
{
    struct Keyword {
        const char* text;
        Type type;
    };
    static const Keyword kKeywords[] = {{"AND", lnAnd}, {"OR", lnOr},       {"NOT", lnNot},      {"(", lnBrO},
                                        {")", lnBrC},   {"=", lnEq},        {"==", lnEq},        {"!=", lnNotEq},
                                        {">=", lnGreaterEq}, {"<=", lnLessEq}, {"<", lnLess}, {">", lnGreater}};
    // No keyword is longer than three characters; a longer one in the table would need this limit
    // raised.
    if (text.size() > 3)
        return lnWord;
    for (const Keyword& keyword : kKeywords) {
        if (EqualsNoCase(text, keyword.text))
            return keyword.type;
    }
    return lnWord;
}

CFilterRuleParser::CFilterRuleParser(std::string rule, std::vector<std::string> texts)
    : m_csRule(std::move(rule)), m_Texts(std::move(texts))
{
}

// Occurrences may overlap, because the search resumes one character after the start of the last
// hit: "aa" is found twice in "aaa".
std::size_t CFilterRuleParser::CountOccurrences(const std::string& text, const std::string& word)
{
    if (word.empty())
        return 0;
    std::size_t n = 0;
    for (std::size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1))
        ++n;
    return n;
}

void CFilterRuleParser::AssertOnce(const char* pCondition, int line)
{
    if (m_bChecking)
        return;
    // Unclosed nested parentheses such as "((a" reach the same condition once for each level; it
    // is reported the first time only.
    if (std::find(m_Asserted.begin(), m_Asserted.end(), pCondition) != m_Asserted.end())
        return;
    m_Asserted.push_back(pCondition);
    _brassert_(pCondition, kSource, static_cast<unsigned>(line));
}

// --- Tokens -----------------------------------------------------------------------------

std::string CFilterRuleParser::ReadToken(bool& bRead)
{
    // Needs m_nPosition inside the rule, which Tokenize ensures, and moves it past what is read.
    // Operators end a word without blanks, so "a>=3" gives a, >= and 3.
    bRead = false;
    const std::string& s = m_csRule;
    std::size_t& i = m_nPosition;
    const char c = s[i];
    if (c == '=' || c == '<' || c == '>') {
        bRead = true;
        if (i + 1 < s.size() && s[i + 1] == '=') {
            i += 2;
            return s.substr(i - 2, 2);
        }
        ++i;
        return std::string(1, c);
    }
    if (c == '!') {
        if (i + 1 < s.size() && s[i + 1] == '=') {
            bRead = true;
            i += 2;
            return "!=";
        }
        return {};
    }
    // Inside quotes, blanks, operators and the other quote character belong to the word. Without a
    // closing quote the word runs to the end of the rule.
    if (c == '"' || c == '\'') {
        std::size_t end = s.find(c, i + 1);
        std::string word = s.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
        i = end == std::string::npos ? s.size() : end + 1;
        bRead = !word.empty();
        return word;
    }
    if (c == '(' || c == ')') {
        bRead = true;
        ++i;
        return std::string(1, c);
    }
    std::size_t start = i;
    while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '\n' && !std::strchr("!=<>()", s[i]))
        ++i;
    std::string word = s.substr(start, i - start);
    if (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n'))
        ++i;
    bRead = !word.empty();
    return word;
}

void CFilterRuleParser::Tokenize()
{
    m_Tokens.clear();
    m_nPosition = 0;
    for (;;) {
        while (m_nPosition < m_csRule.size() && IsSkippedSpace(m_csRule[m_nPosition]))
            ++m_nPosition;
        if (m_nPosition >= m_csRule.size()) {
            m_nStopPosition = m_csRule.size();
            return;
        }
        const std::size_t start = m_nPosition;
        bool bRead = false;
        std::string text = ReadToken(bRead);
        if (!bRead) {
            // An empty quoted word, a lone quote at the end or a "!" alone:
            // the rest of the rule is not read.
            m_nStopPosition = start;
            return;
        }
        CLexNode::Type type = CLexNode::TypeOf(text);
        // "red car" becomes red and car. A count is a word as well, so in "red > 2 car" the "and"
        // goes between 2 and car. Nothing is inserted next to a parenthesis: "red (car)" ends the
        // parse after red.
        if (type == CLexNode::lnWord && !m_Tokens.empty() && m_Tokens.back().GetType() == CLexNode::lnWord)
            m_Tokens.emplace_back("and", CLexNode::lnAnd, start);
        m_Tokens.emplace_back(std::move(text), type, start);
    }
}

// --- Parsing ------------------------------------------------------------------------------

// The grammar, as a recursive descent would read it, walked with a stack of
// frames of its own:
//   expression := and-term { OR and-term }
//   and-term   := not-term [ AND and-term ]
//   not-term   := { NOT } primary
//   primary    := word [ comparison number ] | "(" expression ")"
void CFilterRuleParser::Parse()
{
    // The state tells where a frame resumes: 0 is the first entry, 1 and 2 follow a call.
    // Operators are emitted after their operands, so "a OR b AND c" gives a, b, c, AND, OR.
    // Nesting depth costs heap memory here, not call stack.
    enum Function { fnExpression, fnAndTerm, fnNotTerm, fnPrimary };
    struct Frame {
        Function fn;
        int state;
        std::size_t nots;
    };
    m_Program.clear();
    m_nNode = 0;
    std::vector<Frame> stack;
    stack.push_back({fnExpression, 0, 0});
    auto emit = [&](CFilterRuleStep::Kind kind) {
        CFilterRuleStep step;
        step.m_eKind = kind;
        m_Program.push_back(std::move(step));
    };
    // The state must be set before the push, since push_back may move the frames and leave caller
    // dangling. For the same reason a case must not touch frame after a call.
    auto call = [&](Frame& caller, int resume, Function fn) {
        caller.state = resume;
        stack.push_back({fn, 0, 0});
    };
    auto isNext = [&](CLexNode::Type type) { return Peek() && Peek()->GetType() == type; };
    // The first fault, at the token where it lies (the rule's end without one).
    auto fault = [&](const std::string& what) {
        if (!m_bChecking || !m_csFault.empty())
            return;
        const std::size_t at = Peek() ? Peek()->GetStart() : m_csRule.size();
        m_csFault = what + " at character " + std::to_string(at + 1);
    };

    while (!stack.empty()) {
        Frame& frame = stack.back();
        switch (frame.fn) {
        case fnExpression:
            // Back from the right operand of an OR. The frame then looks for another OR, so "a OR
            // b OR c" gives a, b, OR, c, OR.
            if (frame.state == 2)
                emit(CFilterRuleStep::fsOr);
            if (frame.state == 0) {
                call(frame, 1, fnAndTerm);
            } else if (isNext(CLexNode::lnOr)) {
                ++m_nNode;
                call(frame, 2, fnAndTerm);
            } else {
                stack.pop_back();
            }
            break;
        case fnAndTerm:
            if (frame.state == 0) {
                call(frame, 1, fnNotTerm);
            } else if (frame.state == 1 && isNext(CLexNode::lnAnd)) {
                ++m_nNode;
                // The right side is a whole and-term again, so "a AND b AND c" gives a, b, c, AND,
                // AND.
                call(frame, 2, fnAndTerm);
            } else {
                if (frame.state == 2)
                    emit(CFilterRuleStep::fsAnd);
                stack.pop_back();
            }
            break;
        case fnNotTerm:
            if (frame.state == 0) {
                // The NOTs are counted here and emitted after the primary. A comparison belongs to
                // the primary, so "NOT a > 2" negates the whole count test.
                while (isNext(CLexNode::lnNot)) {
                    ++frame.nots;
                    ++m_nNode;
                }
                if (!Peek()) {
                    if (!m_Tokens.empty())
                        fault("A word is missing");
                    stack.pop_back();
                    break;
                }
                call(frame, 1, fnPrimary);
            } else {
                for (std::size_t i = 0; i < frame.nots; ++i)
                    emit(CFilterRuleStep::fsNot);
                stack.pop_back();
            }
            break;
        case fnPrimary: {
            if (frame.state == 1) {
                // A missing ")" does not end the parse: nothing is consumed, and the steps of the
                // inner expression stay in the program.
                if (isNext(CLexNode::lnBrC)) {
                    ++m_nNode;
                } else if (Peek()) {
                    fault("A \")\" is missing");
                    AssertOnce("CLexNode::lnBrC == pNode->GetType()", __LINE__);
                } else {
                    fault("A \")\" is missing");
                    AssertOnce("NULL != pNode", __LINE__);
                }
                stack.pop_back();
                break;
            }
            const CLexNode* pNode = Peek();
            if (!pNode) {
                stack.pop_back();
                break;
            }
            if (pNode->GetType() == CLexNode::lnBrO) {
                ++m_nNode;
                call(frame, 1, fnExpression);
                break;
            }
            if (pNode->GetType() != CLexNode::lnWord)
                fault("\"" + pNode->GetText() + "\" stands where a word belongs");
            ++m_nNode;
            if (pNode->GetType() != CLexNode::lnWord) {
                AssertOnce("FALSE", __LINE__);
                stack.pop_back();
                break;
            }
            CFilterRuleStep step;
            step.m_csWord = pNode->GetText();
            const CLexNode* pComparison = Peek();
            if (pComparison && IsComparison(pComparison->GetType())) {
                ++m_nNode;
                const CLexNode* pCount = Peek();
                if (pCount && pCount->GetType() == CLexNode::lnWord) {
                    ++m_nNode;
                    std::int32_t count = 0;
                    if (ReadsAsNumber(pCount->GetText(), count)) {
                        step.m_eComparison = ComparisonOf(pComparison->GetType());
                        step.m_nCount = count;
                    } else {
                        // Steps back for the message only, so that the fault points at the count:
                        // "a > b" names character 5.
                        --m_nNode;
                        fault("A count must be a number");
                        ++m_nNode;
                    }
                } else {
                    fault("A count is missing");
                }
            }
            // Also reached after a bad or missing count; the step then keeps its default
            // comparison and count.
            m_Program.push_back(std::move(step));
            stack.pop_back();
            break;
        }
        }
    }
}

// --- Running -------------------------------------------------------------------------------

bool CFilterRuleParser::TestOperand(const CFilterRuleStep& step) const
{
    // Equality with 1 is a plain search, so a text with three occurrences passes too; with other
    // counts equality is exact.
    if (step.m_nCount == 1 && step.m_eComparison == CFilterRuleStep::fcEqual) {
        return std::any_of(m_Texts.begin(), m_Texts.end(),
                           [&](const std::string& text) { return text.find(step.m_csWord) != std::string::npos; });
    }
    // Counts are not added up across texts: a word standing once in each of two texts fails "= 2".
    // One fitting text is enough, so "= 0" holds as soon as one text lacks the word.
    for (const std::string& text : m_Texts) {
        const long long n = static_cast<long long>(CountOccurrences(text, step.m_csWord));
        const long long count = step.m_nCount;
        bool bHolds = false;
        switch (step.m_eComparison) {
        case CFilterRuleStep::fcLess: bHolds = n < count; break;
        case CFilterRuleStep::fcGreater: bHolds = n > count; break;
        case CFilterRuleStep::fcEqual: bHolds = n == count; break;
        case CFilterRuleStep::fcNotEqual: bHolds = n != count; break;
        case CFilterRuleStep::fcAtMost: bHolds = n <= count; break;
        case CFilterRuleStep::fcAtLeast: bHolds = n >= count; break;
        }
        if (bHolds)
            return true;
    }
    return false;
}

bool CFilterRuleParser::Run()
{
    m_Stack.clear();
    auto pop = [&] {
        // A missing operand counts as false, so "a AND" is false and "a OR" has the value of a.
        if (m_Stack.empty())
            return false;
        bool value = m_Stack.back();
        m_Stack.pop_back();
        return value;
    };
    for (const CFilterRuleStep& step : m_Program) {
        switch (step.m_eKind) {
        case CFilterRuleStep::fsOperand: m_Stack.push_back(TestOperand(step)); break;
        case CFilterRuleStep::fsAnd: {
            // Both values are popped before they are combined; && on the calls themselves could
            // skip the second pop and leave an operand behind.
            bool a = pop();
            bool b = pop();
            m_Stack.push_back(a && b);
            break;
        }
        case CFilterRuleStep::fsOr: {
            bool a = pop();
            bool b = pop();
            m_Stack.push_back(a || b);
            break;
        }
        case CFilterRuleStep::fsNot: m_Stack.push_back(!pop()); break;
        }
    }
    if (m_Stack.empty())
        return false;
    if (m_Stack.size() != 1)
        AssertOnce("1 == m_Stack.size()", __LINE__);
    return m_Stack.back();
}

std::string CFilterRuleParser::Check(const std::string& rule)
{
    CFilterRuleParser parser(rule, {});
    parser.m_bChecking = true;
    parser.Tokenize();
    parser.Parse();
    if (!parser.m_csFault.empty())
        return parser.m_csFault;
    // Tokens left over mean that Parse stopped first; otherwise the stop is Tokenize's. In "a ) b"
    // the parse ends after a, and the message names character 3.
    const std::size_t stop =
        parser.m_nNode < parser.m_Tokens.size() ? parser.m_Tokens[parser.m_nNode].GetStart() : parser.m_nStopPosition;
    if (stop < rule.size())
        return "The rule ends at character " + std::to_string(stop + 1) + ": the rest would be ignored";
    return {};
}

bool CFilterRuleParser::Evaluate()
{
    // Without texts even a NOT rule gives false, and the rule is not read at all.
    if (m_Texts.empty())
        return false;
    Tokenize();
    Parse();
    // When Parse ended before the last token, its stop replaces the one Tokenize set.
    if (m_nNode < m_Tokens.size())
        m_nStopPosition = m_Tokens[m_nNode].GetStart();
    return Run();
}
