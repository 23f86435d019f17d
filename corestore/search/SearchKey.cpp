/*
 * Turns a search query into a boolean tree of terms and decides whether an item fits it.
 * SplitQuery cuts the text into tokens, CSearchParser builds the tree, and FinishParseBool lays
 * out one counter per leaf in the key and copies the terms there. An item's texts, times and size
 * then go through the key's Add methods, which raise the counters of the terms that hit, and
 * GetSearchResult evaluates the tree over these counters. Reset clears them between two items, and
 * the key must outlive the evaluation because the leaves point into its counters.
 */
#include "corestore/search/SearchKey.h"

#include "corestore/Raise_p.h"
#include "corestore/search/TermMatcher.h"
#include "plaintools/CharClasses.h"
#include "platform/wintypes/date.h"
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"

#include <cmath>

namespace {

constexpr const char* kOperSource = "SearchOperDesc";
constexpr const char* kBoolSource = "SearchBoolOperation";
constexpr const char* kKeySource = "SearchKey";

// The range tests here and below rely on the token ids of a group standing next to each other in
// the enumeration, so a new id must go inside its group.
bool IsComparison(std::int32_t id)
{
    return id >= QT_EQ && id <= QT_GT;
}

bool IsBoolOperator(std::int32_t id)
{
    return id >= QT_AND && id <= QT_NOT;
}

bool InFieldTable(std::int32_t id)
{
    return id >= QT_WORD && id <= QT_SIZE;
}

// The token id is the index and is not checked, so a caller must have passed it through
// InFieldTable first. The order of the entries has to follow the token ids from QT_WORD to
// QT_SIZE; a plain word maps to SF_NONE.
std::int32_t FieldOf(std::int32_t id)
{
    static const std::int32_t s_fields[] = {SF_NONE, SF_BODY,    SF_CAPTION,  SF_TEXT, SF_BODYCAP,
                                            SF_DATE, SF_CREATED, SF_MODIFIED, SF_SIZE};
    return s_fields[id];
}

// Works by offset, so the comparison tokens must stand in the same order as the SO_ values. The
// spellings in OperationSpelling depend on that order too.
std::int32_t OperationOf(std::int32_t id)
{
    return id - QT_EQ;
}

// One boolean operator. ParseBinary compares m_iLevel with its bound to decide whether the next
// operator takes the operand just read or leaves it to the caller.
struct SBoolOperDesc {
    std::int32_t m_iId;
    std::int32_t m_eOp;
    bool m_bBi;
    int m_iLevel;
};

const SBoolOperDesc* BoolRow(std::int32_t id)
{
    static const SBoolOperDesc s_rows[] = {
        {QT_AND, CBoolOperation::opAnd, true, 3},
        {QT_OR, CBoolOperation::opOr, true, 4},
        {QT_NOT, CBoolOperation::opNot, false, 2},
    };
    for (const auto& row : s_rows)
        if (row.m_iId == id)
            return &row;
    return nullptr;
}

// Used for the normalised text of a tree. A field without a spelling in queries, such as
// SF_REMINDER, gives an empty string.
const char* FieldSpelling(std::int32_t field)
{
    switch (field) {
    case SF_BODY: return "@BODY";
    case SF_CAPTION: return "@CAPTION";
    case SF_TEXT: return "@TEXT";
    case SF_BODYCAP: return "@BODYCAP";
    case SF_DATE: return "@DATE";
    case SF_SIZE: return "@SIZE";
    case SF_CREATED: return "@DATECRE";
    case SF_MODIFIED: return "@DATEMOD";
    default: return "";
    }
}

const char* OperationSpelling(std::int32_t op)
{
    static const char* s_ops[] = {"==", "<>", "<", "<=", ">=", ">"};
    return op >= 0 && op < 6 ? s_ops[op] : "";
}

// The position is a copy, so looking ahead does not move the caller's cursor. The end of the text
// reads as 0.
char32_t CharAt(std::string_view text, std::size_t pos)
{
    return pos < text.size() ? charclass::Next(text, pos) : 0;
}

// The character before pos (0 at the start).
char32_t CharBefore(std::string_view text, std::size_t pos)
{
    if (pos == 0)
        return 0;
    // Decoding runs forward only, so it starts up to four bytes back and keeps the last character
    // decoded before pos.
    std::size_t back = pos > 4 ? pos - 4 : 0;
    char32_t prev = 0;
    for (std::size_t at = back; at < pos;)
        prev = charclass::Next(text, at);
    return prev;
}

// Changes ASCII letters only, so the byte length stays the same and a slice of the query can be
// compared directly with a table spelling of equal size.
std::string UpperAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The text between the parts of the user's short date ("/", ".", "-").
std::string ShortDateSeparator()
{
    // Formats a sample date and takes the first run of characters that are not digits.
    // "11/22/2001" gives "/", and a layout such as "22. 11. 2001" gives ". " with its space.
    std::string sample = WinDateTime::GetDate(CDate(2001, 11, 22), 0);
    std::string sep;
    for (std::size_t pos = 0; pos < sample.size();) {
        std::size_t start = pos;
        char32_t c = charclass::Next(sample, pos);
        if (charclass::IsDigit(c)) {
            // Digits before the separator are skipped; the first digit after it ends the search.
            if (!sep.empty())
                break;
            continue;
        }
        sep.append(sample, start, pos - start);
    }
    return sep.empty() ? "/" : sep;
}

// Reads at most maxDigits digits and leaves pos on the first character not taken. The limit also
// keeps value from overflowing; the callers here pass 2. Without a digit it returns false and
// value is 0.
bool ReadNumber(std::string_view text, std::size_t& pos, int& value, int maxDigits)
{
    int digits = 0;
    value = 0;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9' && digits < maxDigits) {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++digits;
    }
    return digits > 0;
}

// "H:MM[:SS]" and an optional AM or PM marker.
bool ReadTimeOfDay(std::string_view text, double& fraction)
{
    std::size_t pos = 0;
    int hour = 0, minute = 0, second = 0;
    if (!ReadNumber(text, pos, hour, 2) || pos >= text.size() || text[pos] != ':')
        return false;
    ++pos;
    if (!ReadNumber(text, pos, minute, 2))
        return false;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        if (!ReadNumber(text, pos, second, 2))
            return false;
    }
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    std::string rest = UpperAscii(text.substr(pos));
    if (rest == "PM" || rest == "P.M.") {
        if (hour < 1 || hour > 12)
            return false;
        // On the twelve-hour clock 12 counts as 0, so 12 PM gives 12 % 12 + 12 = 12 and 1 PM gives
        // 13. In the AM branch 12 becomes 0, which is midnight.
        hour = hour % 12 + 12;
    } else if (rest == "AM" || rest == "A.M.") {
        if (hour < 1 || hour > 12)
            return false;
        hour %= 12;
    } else if (!rest.empty()) {
        return false;
    }
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    // The result is a part of a day, the unit of COleDateTime. 6:00 PM is 64800 / 86400 = 0.75. On
    // the failing paths above, fraction keeps its old value.
    fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    return true;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Times are doubles counted in days, so anything closer to zero than half a second counts as zero.
// GetSearchResultForDate uses this on a difference of two dates as well.
bool IsZeroDate(const COleDateTime& value)
{
    return std::fabs(static_cast<double>(value.m_dt)) < 0.5 / 86400.0;
}

int Sign(double d)
{
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

}  // namespace

const char* DescribeQueryError(int error)
{
    switch (error) {
    case QE_NONE: return "no error";
    case QE_OPERATOR_FOR_OPERAND: return "an operator stands where a word or a field was expected";
    case QE_CLOSE_FOR_OPERAND: return "a closing parenthesis stands where a word or a field was expected";
    case QE_MALFORMED:
        return "malformed query: a comparison needs a field and a value, a field needs a comparison, a group "
               "must not be empty and an operator needs a right side";
    case QE_BAD_TERM:
        return "a term cannot be used: texts compare only with == and <>, dates must be dates of the short "
               "date layout, and sizes are not compared in queries";
    case QE_NOT_WITHOUT_OPERAND: return "NOT has nothing to negate";
    case QE_UNMATCHED_CLOSE: return "a closing parenthesis has no opening one";
    case QE_MISSING_CLOSE: return "an opening parenthesis is not closed";
    case QE_TOO_LONG: return "the query is too long";
    case QE_TOO_DEEP: return "the query nests parentheses or NOTs too deeply";
    default: return "unknown query error";
    }
}

// SplitQuery takes the first row that fits, so a longer spelling must stand before its own prefix:
// "<=" before "<", "&&" before "&", "!=" before "!". With "<" first, "<=" could be cut into two
// operators. Letters must be upper case here, because the query is raised to upper case before it
// is compared.
const std::vector<SOperatorRow>& GetOperatorTable()
{
    static const std::vector<SOperatorRow> s_table = {
        {"@BODY", QT_BODY},  {"@CAPTION", QT_CAPTION}, {"@TEXT", QT_TEXT}, {"@BODYCAP", QT_BODYCAP},
        {"@DATE", QT_DATE},  {"@DATECRE", QT_DATECRE}, {"@DATEMOD", QT_DATEMOD}, {"@SIZE", QT_SIZE},
        {"==", QT_EQ},       {"=", QT_EQ},             {"<>", QT_NE},     {"!=", QT_NE},
        {"<=", QT_LE},       {"<", QT_LT},             {">=", QT_GE},     {">", QT_GT},
        {"&&", QT_AND},      {"&", QT_AND},            {"AND", QT_AND},   {"||", QT_OR},
        {"|", QT_OR},        {"OR", QT_OR},            {"!", QT_NOT},     {"NOT", QT_NOT},
        {"(", QT_OPEN},      {")", QT_CLOSE},
    };
    return s_table;
}

// Resolves the escapes for a backslash and a question mark, and turns a bare "?" into a zero byte.
// That byte is how a placeholder stays distinct from a literal question mark: a?b\? becomes a,
// zero byte, b, ?. Prepare looks for it to switch on pattern matching.
std::string AdoptForOper(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\' && i + 1 < text.size() && (text[i + 1] == '\\' || text[i + 1] == '?')) {
            out += text[++i];
        } else if (c == '?') {
            out += '\0';
        } else {
            out += c;
        }
    }
    return out;
}

// "?" is left out because it is a placeholder within a word. So "OR?" stays one word instead of
// being read as the operator OR followed by something else.
bool IsQuerySeparator(char32_t c)
{
    return (charclass::IsPunct(c) && c != U'?') || charclass::IsSpace(c);
}

// Walks the query once, with start as the byte where the open token begins, or -1 when none is
// open. White space outside quotes, a closing quote or an operator ends a token. "a&&b" gives the
// word a, the operator QT_AND and the word b, while "sand" stays one word because the letter
// before "and" is no separator.
CQueryTokens SplitQuery(std::string_view query)
{
    CQueryTokens tokens;
    const auto& table = GetOperatorTable();
    long long start = -1;
    bool bAtTokenStart = true, bInSingle = false, bInDouble = false, bEscapeNext = false;
    // The slice is taken raw from the query, so escapes are resolved here and not during the scan,
    // which has to keep exact byte positions.
    auto emit = [&](std::size_t from, std::size_t to, std::int32_t id) {
        tokens.push_back({id, AdoptForOper(query.substr(from, to - from))});
    };
    std::size_t i = 0;
    while (i < query.size()) {
        std::size_t next = i;
        char32_t c = charclass::Next(query, next);
        bool bLast = next >= query.size();
        bool bEscaped = bEscapeNext;
        bEscapeNext = false;
        bool bQuoted = bInSingle || bInDouble;
        if (!bEscaped && !bQuoted && charclass::IsSpace(c)) {
            if (start != -1)
                emit(static_cast<std::size_t>(start), i, QT_WORD);
            start = -1;
            bAtTokenStart = true;
            i = next;
            continue;
        }
        bool bContinue = false;
        if (bAtTokenStart) {
            corestore::RaiseUnless(start == -1, "iStartOper == -1", kOperSource);
            bAtTokenStart = false;
            // A quote opens a quoted word only as the first character of a token, so the
            // apostrophe in "it's" is ordinary text. The token starts behind the quote, which
            // keeps the quote out of the text.
            if (!bEscaped && (c == U'\'' || c == U'"')) {
                (c == U'\'' ? bInSingle : bInDouble) = true;
                start = static_cast<long long>(next);
                bContinue = true;
            } else {
                start = static_cast<long long>(i);
            }
        }
        if (!bContinue && !bEscaped) {
            char32_t after = CharAt(query, next);
            bQuoted = bInSingle || bInDouble;
            // The backslash stays in the slice; the flag merely keeps the following character from
            // being taken as a quote or an operator.
            if (c == U'\\' && (after == U'\'' || after == U'"' || after == U'?' || after == U'\\')) {
                bEscapeNext = true;
                // The token is emitted even when nothing stands between the quotes, so "" gives an
                // empty word.
                bContinue = true;
            } else if ((bInSingle && c == U'\'') || (bInDouble && c == U'"')) {
                emit(static_cast<std::size_t>(start), i, QT_WORD);
                bInSingle = bInDouble = false;
                start = -1;
                bAtTokenStart = true;
                bContinue = true;
            } else if (!bQuoted) {
                // Operators are looked for at each position outside quotes, also in the middle of
                // a token. Quoted text skips this loop, so "AND" in quotes is a word to search
                // for.
                for (const auto& row : table) {
                    std::string_view spelling(row.m_pszSpelling);
                    if (query.size() - i < spelling.size() ||
                        UpperAscii(query.substr(i, spelling.size())) != spelling)
                        continue;
                    // On either side an operator needs the edge of the token or query, a separator
                    // as its neighbour, or a separator as its own outer character. This is what
                    // keeps AND, OR and NOT from being found inside longer words.
                    bool bLeft = static_cast<long long>(i) == start || IsQuerySeparator(CharBefore(query, i)) ||
                                 IsQuerySeparator(static_cast<unsigned char>(spelling.front()));
                    std::size_t end = i + spelling.size();
                    bool bRight = end >= query.size() || IsQuerySeparator(CharAt(query, end)) ||
                                  IsQuerySeparator(static_cast<unsigned char>(spelling.back()));
                    if (!bLeft || !bRight)
                        continue;
                    corestore::RaiseUnless(start != -1, "iStartOper != -1", kOperSource);
                    // Text of the open token in front of the operator becomes a word of its own,
                    // before the operator so that the order of the query is kept.
                    if (static_cast<std::size_t>(start) != i)
                        emit(static_cast<std::size_t>(start), i, QT_WORD);
                    emit(i, end, row.m_iId);
                    start = -1;
                    bAtTokenStart = true;
                    next = end;
                    bLast = next >= query.size();
                    bContinue = true;
                    break;
                }
            }
        }
        // The end of the query closes an open token, and also a quoted word that has no closing
        // quote.
        if (bLast && start != -1) {
            emit(static_cast<std::size_t>(start), query.size(), QT_WORD);
            start = -1;
        }
        i = next;
    }
    return tokens;
}

// --- Parser ------------------------------------------------------------------

class CSearchParser {
public:
    // The template supplies the settings the query text does not spell out, such as case and whole
    // words; Leaf copies it for each term.
    CSearchParser(CQueryTokens tokens, const CSearchSubKey& templ) : m_tokens(std::move(tokens)), m_template(templ)
    {
    }

    std::unique_ptr<CBoolOperation> ParseExpression(bool bInside);
    int m_iError = 0;

private:
    using Node = std::unique_ptr<CBoolOperation>;
    // ParsePrimary reads one operand: a word, a comparison, a group or a NOT with its operand. A
    // null result with m_iError still 0 means that the tokens ran out, and the caller decides
    // whether that is an error.
    Node ParsePrimary();
    Node ParseBinary(int bound);
    Node Fail(int error)
    {
        // The first error is kept, because it is found closest to the cause and callers further up
        // could otherwise replace it with a more general one.
        if (m_iError == 0)
            m_iError = error;
        return nullptr;
    }
    bool AtEnd() const { return m_iPos >= m_tokens.size(); }
    std::int32_t Id(std::size_t at) const { return m_tokens[at].m_iId; }
    Node Leaf(const std::string& text, std::int32_t field, std::int32_t op, bool bInvert);
    // The row that joins the tree with the token at the position: the token
    // itself when it is AND or OR, else an implicit AND.
    const SBoolOperDesc* JoinRow() const;
    // A node joining left and the right operand parsed after the joining
    // token (stepped past when it is the row's own); null on an error.
    Node Join(Node left, const SBoolOperDesc* row, std::int32_t next);

    CQueryTokens m_tokens;
    CSearchSubKey m_template;
    // The next token not yet used. Methods that look at it through Id have to test AtEnd first, as
    // Id does not check its index.
    std::size_t m_iPos = 0;
    // Counts open parentheses and NOTs, the constructs that nest without a limit of their own, so
    // that a long run of them cannot exhaust the stack.
    int m_iDepth = 0;
};

std::unique_ptr<CBoolOperation> CSearchParser::Leaf(const std::string& text, std::int32_t field, std::int32_t op,
                                                    bool bInvert)
{
    auto term = std::make_unique<CSearchSubKey>(m_template);
    term->m_sKey = text;
    term->m_eField = field;
    term->m_eOperation = op;
    // The field stood on the right, so the comparison is mirrored: "11/22/2001 < @DATE" is stored
    // as @DATE > 11/22/2001.
    if (bInvert)
        term->InvertOperation();
    // IsValid refuses an order comparison on a text field, and Prepare refuses an unreadable date
    // or a size. Either one ends the parse with QE_BAD_TERM.
    if (!term->IsValid() || !term->Prepare())
        return Fail(QE_BAD_TERM);
    auto node = std::make_unique<CBoolOperation>();
    node->m_pSubKey = std::move(term);
    return node;
}

const SBoolOperDesc* CSearchParser::JoinRow() const
{
    // Needs a token at the position. A word, a field, "(" or NOT behind a finished operand gets
    // the AND row, so "a b" means a && b and "a !b" means a && !b.
    std::int32_t id = Id(m_iPos);
    if (id == QT_AND || id == QT_OR)
        return BoolRow(id);
    const SBoolOperDesc* row = BoolRow(QT_AND);
    corestore::RaiseUnless(row != nullptr, "SBOD_And != NULL", kOperSource);
    return row;
}

std::unique_ptr<CBoolOperation> CSearchParser::ParsePrimary()
{
    if (AtEnd())
        return nullptr;
    std::int32_t id = Id(m_iPos);
    if (id == QT_OPEN || id == QT_NOT) {
        if (m_iDepth >= kMaxQueryDepth)
            return Fail(QE_TOO_DEEP);
        ++m_iDepth;
        ++m_iPos;
        Node inner;
        if (id == QT_OPEN) {
            inner = ParseExpression(true);
        } else {
            // NOT takes a single operand, so "!a && b" is read as (!a) && b.
            Node operand = ParsePrimary();
            // No operand and no error means the query ended right after NOT.
            if (m_iError == 0 && !operand)
                Fail(QE_NOT_WITHOUT_OPERAND);
            if (m_iError == 0) {
                inner = std::make_unique<CBoolOperation>();
                inner->m_eOp = CBoolOperation::opNot;
                inner->m_pLeft = std::move(operand);
            }
        }
        // On success the depth is restored before returning, so groups that stand side by side do
        // not add up.
        --m_iDepth;
        return m_iError ? nullptr : std::move(inner);
    }
    if (IsBoolOperator(id) || IsComparison(id))
        return Fail(QE_OPERATOR_FOR_OPERAND);
    if (!InFieldTable(id))
        return Fail(QE_CLOSE_FOR_OPERAND);
    const std::string& text = m_tokens[m_iPos].m_sText;
    if (m_iPos + 1 < m_tokens.size() && Id(m_iPos + 1) != QT_OPEN && Id(m_iPos + 1) != QT_CLOSE) {
        std::int32_t next = Id(m_iPos + 1);
        // Three tokens form a comparison, and exactly one of the outer two must be a field. Two
        // words or two fields are refused below.
        if (IsComparison(next)) {
            if (m_iPos + 2 >= m_tokens.size() || !InFieldTable(Id(m_iPos + 2)))
                return Fail(QE_MALFORMED);
            std::int32_t f = FieldOf(id), g = FieldOf(Id(m_iPos + 2));
            if (g == SF_NONE && f == SF_NONE)
                return Fail(QE_MALFORMED);
            if (g != SF_NONE && f != SF_NONE)
                return Fail(QE_MALFORMED);
            Node leaf = g == SF_NONE ? Leaf(m_tokens[m_iPos + 2].m_sText, f, OperationOf(next), false)
                                     : Leaf(text, g, OperationOf(next), true);
            // The position moves past the three tokens only when the term was accepted; otherwise
            // Leaf has already recorded the error.
            if (leaf)
                m_iPos += 3;
            return leaf;
        }
        if (InFieldTable(next) && id != QT_WORD)
            return Fail(QE_MALFORMED);
    }
    if (id != QT_WORD)
        return Fail(QE_MALFORMED);
    // A word on its own is short for @TEXT == word.
    Node leaf = Leaf(text, SF_TEXT, SO_EQUAL, false);
    if (leaf)
        ++m_iPos;
    return leaf;
}

// Reads an operand and, if the next operator's level is below bound, joins it with what follows.
// In "a || b && c" the bound is 4 when b is read, AND has level 3, and b && c becomes the right
// side. In "a && b || c" the bound is 3, OR has level 4, and b is handed back alone.
std::unique_ptr<CBoolOperation> CSearchParser::ParseBinary(int bound)
{
    Node operand = ParsePrimary();
    if (m_iError || !operand)
        return nullptr;
    // A closing parenthesis is left in place for ParseExpression, which knows whether a group is
    // open.
    if (AtEnd() || Id(m_iPos) == QT_CLOSE)
        return operand;
    std::int32_t next = Id(m_iPos);
    if (IsComparison(next))
        return Fail(QE_MALFORMED);
    if (!InFieldTable(next) && next != QT_OPEN && !IsBoolOperator(next))
        return Fail(QE_MALFORMED);
    const SBoolOperDesc* row = JoinRow();
    if (row->m_iLevel >= bound)
        return operand;
    return Join(std::move(operand), row, next);
}

std::unique_ptr<CBoolOperation> CSearchParser::Join(Node left, const SBoolOperDesc* row, std::int32_t next)
{
    auto node = std::make_unique<CBoolOperation>();
    node->m_pLeft = std::move(left);
    node->m_eOp = row->m_eOp;
    // With an implicit AND the current token already belongs to the right operand and must not be
    // skipped.
    if (row->m_iId == next) {
        corestore::RaiseUnless(row->m_bBi, "SBOD->m_bBi", kOperSource);
        ++m_iPos;
    }
    // Passing the row's own level makes an equal operator stop the right side, so "a && b && c"
    // becomes ((a && b) && c).
    node->m_pRight = ParseBinary(row->m_iLevel);
    if (m_iError)
        return nullptr;
    // The tokens ended behind the operator, as in "a &&".
    if (!node->m_pRight)
        return Fail(QE_MALFORMED);
    return node;
}

// Grows one tree from left to right: the first pass reads an operand, later passes join the tree
// with what follows. With bInside set it runs up to the matching ")" and steps past it; otherwise
// it runs to the last token. An empty token list gives null without an error.
std::unique_ptr<CBoolOperation> CSearchParser::ParseExpression(bool bInside)
{
    Node tree;
    for (;;) {
        if (AtEnd())
            return bInside ? Fail(QE_MISSING_CLOSE) : std::move(tree);
        std::int32_t id = Id(m_iPos);
        // Outside a group, a ")" before the first operand is not handled here but goes on to
        // ParsePrimary, which reports QE_CLOSE_FOR_OPERAND. "()" ends here as QE_MALFORMED.
        if (id == QT_CLOSE && (bInside || tree)) {
            if (!bInside)
                return Fail(QE_UNMATCHED_CLOSE);
            if (!tree)
                return Fail(QE_MALFORMED);
            ++m_iPos;
            return tree;
        }
        if (!tree) {
            tree = ParsePrimary();
            if (m_iError)
                return nullptr;
            continue;
        }
        if (IsComparison(id))
            return Fail(QE_MALFORMED);
        if (!InFieldTable(id) && id != QT_OPEN && !IsBoolOperator(id))
            return Fail(QE_MALFORMED);
        tree = Join(std::move(tree), JoinRow(), id);
        if (!tree)
            return nullptr;
    }
}

// --- Trees -----------------------------------------------------------------------

int CBoolOperation::Process() const
{
    // A leaf is true when its counter in the key is not zero. One without a counter is false.
    if (m_pSubKey)
        return m_pSubKey->m_pMatch && *m_pSubKey->m_pMatch != 0 ? 1 : 0;
    if (m_pLeft && m_pRight) {
        int left = m_pLeft->Process();
        int right = m_pRight->Process();
        if (m_eOp == opAnd)
            return left == 0 ? 0 : (right != 0 ? 1 : 0);
        if (m_eOp == opOr)
            return left != 0 ? 1 : (right != 0 ? 1 : 0);
    } else if (m_pLeft && m_eOp == opNot) {
        return m_pLeft->Process() == 0 ? 1 : 0;
    }
    corestore::Raise("false", nullptr, kBoolSource, __LINE__);
}

// Writes a fully parenthesised form that shows how the query was understood: "a !b" gives ((@TEXT
// == a) && (! (@TEXT == b))). Placeholders are stored as zero bytes and are shown as "?" again.
std::string DescribeTree(const CBoolOperation* node)
{
    if (!node)
        return {};
    if (node->m_pSubKey) {
        std::string text = node->m_pSubKey->m_sKey;
        for (char& c : text)
            if (c == '\0')
                c = '?';
        return std::string("(") + FieldSpelling(node->m_pSubKey->m_eField) + " " +
               OperationSpelling(node->m_pSubKey->m_eOperation) + " " + text + ")";
    }
    if (node->m_eOp == CBoolOperation::opNot && !node->m_pRight)
        return "(! " + DescribeTree(node->m_pLeft.get()) + ")";
    return "(" + DescribeTree(node->m_pLeft.get()) + (node->m_eOp == CBoolOperation::opOr ? " || " : " && ") +
           DescribeTree(node->m_pRight.get()) + ")";
}

CSearchBoolProcessing::CSearchBoolProcessing() = default;
CSearchBoolProcessing::~CSearchBoolProcessing() = default;

// Builds the tree only; FinishParseBool must follow before an evaluation. With bSingleTerm the
// template itself becomes the one leaf and the query is not read, so it must already be prepared.
// With bWholeText the query is one word, and its operators and quotes are plain text. An empty
// query that goes through SplitQuery returns false while the error stays QE_NONE.
bool CSearchBoolProcessing::ParseBool(std::string_view query, const CSearchSubKey& templ, bool bWholeText,
                                      CSearchKey&, bool bSingleTerm)
{
    m_pRoot.reset();
    m_pParser.reset();
    m_iError = QE_NONE;
    if (bSingleTerm) {
        m_pRoot = std::make_unique<CBoolOperation>();
        m_pRoot->m_pSubKey = std::make_unique<CSearchSubKey>(templ);
        return true;
    }
    if (query.size() > kMaxQueryLength) {
        m_iError = QE_TOO_LONG;
        return false;
    }
    CQueryTokens tokens;
    if (bWholeText)
        tokens.push_back({QT_WORD, AdoptForOper(query)});
    else
        tokens = SplitQuery(query);
    m_pParser = std::make_unique<CSearchParser>(std::move(tokens), templ);
    m_pRoot = m_pParser->ParseExpression(false);
    m_iError = m_pParser->m_iError;
    if (m_iError)
        m_pRoot.reset();
    return m_pRoot != nullptr;
}

namespace {

int CountLeaves(const CBoolOperation* node)
{
    if (!node)
        return 0;
    if (node->m_pSubKey)
        return 1;
    return CountLeaves(node->m_pLeft.get()) + CountLeaves(node->m_pRight.get());
}

// Visits the leaves from left to right, so counter i belongs to term i of m_aSSK. The copies in
// the key do the matching, while the leaf in the tree just reads the result through its pointer.
void AddLink(CBoolOperation* node, CSearchKey& key, std::size_t& next)
{
    if (!node)
        return;
    if (node->m_pSubKey) {
        node->m_pSubKey->m_pMatch = &key.m_aiMatch[next++];
        key.m_aSSK.push_back(*node->m_pSubKey);
        return;
    }
    AddLink(node->m_pLeft.get(), key, next);
    AddLink(node->m_pRight.get(), key, next);
}

// Leaves under a NOT are included, and so are the values of date terms. Placeholders come out as
// zero bytes.
void CollectTexts(const CBoolOperation* node, std::vector<std::string>& out)
{
    if (!node)
        return;
    if (node->m_pSubKey) {
        if (!node->m_pSubKey->m_sKey.empty())
            out.push_back(node->m_pSubKey->m_sKey);
        return;
    }
    CollectTexts(node->m_pLeft.get(), out);
    CollectTexts(node->m_pRight.get(), out);
}

}  // namespace

bool CSearchBoolProcessing::FinishParseBool(CSearchKey& key, std::string& normalised)
{
    // The counters get their final size before AddLink takes addresses into the vector. Changing
    // the size later could move the storage and leave the leaves with dangling pointers.
    key.m_aiMatch.assign(static_cast<std::size_t>(CountLeaves(m_pRoot.get())), 0);
    key.m_aSSK.clear();
    std::size_t next = 0;
    AddLink(m_pRoot.get(), key, next);
    corestore::RaiseUnless(key.m_aiMatch.size() == key.m_aSSK.size(), "SK.m_aiMatch.size () == SK.m_aSSK.size ()",
                           kKeySource);
    // Without a parser the tree came from a single term, and normalised is left as it was.
    if (m_pParser)
        normalised = DescribeTree(m_pRoot.get());
    return true;
}

int CSearchBoolProcessing::ProcessBool() const
{
    // No tree means no condition, so the result is a match.
    return m_pRoot ? m_pRoot->Process() : 1;
}

// Takes over both trees. A null right side changes nothing, and an empty tree simply becomes the
// right side, so no AND node is made with a missing operand.
void AndInto(std::unique_ptr<CBoolOperation>& tree, std::unique_ptr<CBoolOperation> right)
{
    if (!right)
        return;
    if (!tree) {
        tree = std::move(right);
        return;
    }
    auto node = std::make_unique<CBoolOperation>();
    node->m_eOp = CBoolOperation::opAnd;
    node->m_pLeft = std::move(tree);
    node->m_pRight = std::move(right);
    tree = std::move(node);
}

// FinishParseBool has to run after this, since an earlier run laid out counters for the old leaves
// only.
void CSearchBoolProcessing::AndWith(std::unique_ptr<CBoolOperation> right)
{
    AndInto(m_pRoot, std::move(right));
}

std::vector<std::string> CSearchBoolProcessing::GetTermTexts() const
{
    std::vector<std::string> texts;
    CollectTexts(m_pRoot.get(), texts);
    return texts;
}

std::string TestProcessKey(std::string_view query)
{
    CSearchSubKey templ;
    templ.m_bCaption = templ.m_bText = true;
    templ.m_bCaseSensitive = false;
    CSearchBoolProcessing bp;
    CSearchKey key;
    if (!bp.ParseBool(query, templ, false, key, false))
        return {};
    std::string text;
    bp.FinishParseBool(key, text);
    return text;
}

int GetQueryError(std::string_view query)
{
    CSearchBoolProcessing bp;
    CSearchKey key;
    bp.ParseBool(query, CSearchSubKey(), false, key, false);
    return bp.GetError();
}

long long FindTerm(std::string_view text, std::string_view term, bool bCaseSensitive, bool bWholeWords, bool bPattern)
{
    // An empty term is found at the start of the text.
    if (term.empty())
        return 0;
    // The byte lengths prove a miss only for an exact, case-sensitive search; in the other modes
    // the matcher decides.
    if (text.size() < term.size() && !bPattern && bCaseSensitive)
        return -1;
    return CTermMatcher(term, bCaseSensitive, bWholeWords, bPattern).Find(text);
}

bool ParseDateText(std::string_view text, bool bWithTime, COleDateTime& out)
{
    text = Trimmed(text);
    if (text.empty() || text.size() > 64)
        return false;
    // ScanDate reads from a C string, so the view needs a copy that ends with a zero byte. The
    // cursor then stands behind the date, and what follows must be empty or, with bWithTime, a
    // time of day.
    std::string copy(text);
    const char* cursor = copy.c_str();
    CDate date = WinDateTime::ScanDate(cursor);
    if (date.IsNull() || !date.IsValid())
        return false;
    std::string_view rest = Trimmed(std::string_view(cursor));
    double fraction = 0;
    if (!rest.empty() && (!bWithTime || !ReadTimeOfDay(rest, fraction)))
        return false;
    COleDateTime value = static_cast<COleDateTime>(date);
    if (value.GetStatus() != COleDateTime::valid)
        return false;
    // The date alone stands for midnight. "11/22/2001 6:00 PM" adds 0.75 of a day. out is written
    // only after the checks have passed.
    value.m_dt += fraction;
    out = value;
    return true;
}

// --- Terms -------------------------------------------------------------------------

CSearchSubKey::CSearchSubKey() = default;
CSearchSubKey::~CSearchSubKey() = default;
CSearchSubKey::CSearchSubKey(const CSearchSubKey&) = default;
CSearchSubKey& CSearchSubKey::operator=(const CSearchSubKey&) = default;

bool CSearchSubKey::operator==(const CSearchSubKey& other) const
{
    return m_sKey == other.m_sKey && m_bCaption == other.m_bCaption && m_bText == other.m_bText &&
           m_bCaseSensitive == other.m_bCaseSensitive && m_bWholeWordsOnly == other.m_bWholeWordsOnly;
}

void CSearchSubKey::CreateTextSubKey(std::string_view text, bool bCaseSensitive, bool bWholeWords, bool bText,
                                     bool bCaption)
{
    m_sKey = AdoptForOper(text);
    m_bCaseSensitive = bCaseSensitive;
    m_bWholeWordsOnly = bWholeWords;
    m_bText = bText;
    m_bCaption = bCaption;
    m_eField = SF_TEXT;
    m_eOperation = SO_EQUAL;
    // The result can be ignored, because Prepare returns true for SF_TEXT.
    Prepare();
    corestore::RaiseUnless(IsValid(), "IsValid ()", kKeySource);
}

bool CSearchSubKey::IsValid() const
{
    if (m_eField >= SF_BODY && m_eField <= SF_BODYCAP)
        return m_eOperation == SO_EQUAL || m_eOperation == SO_NOT_EQUAL;
    return true;
}

// Must run after the key text or field was changed and before matching, as it derives m_bPattern
// and the date to compare with. It returns false when the term cannot be used.
bool CSearchSubKey::Prepare()
{
    switch (m_eField) {
    case SF_BODY:
    case SF_CAPTION:
    case SF_TEXT:
    case SF_BODYCAP:
        m_bPattern = m_sKey.find('\0') != std::string::npos;
        // Builds the matcher ahead of use, so copies of this term share it instead of building
        // their own.
        Matcher();
        return true;
    case SF_DATE:
        if (!ParseDateText(m_sKey, false, m_timeCompare))
            return false;
        m_sDateSeparator = ShortDateSeparator();
        break;
    // The text is not parsed for this field, so m_timeCompare has to be set before the call; a
    // zero date fails at the end.
    case SF_REMINDER:
        m_sDateSeparator = ShortDateSeparator();
        break;
    case SF_SIZE:
        return false;
    case SF_CREATED:
    case SF_MODIFIED:
        if (!ParseDateText(m_sKey, true, m_timeCompare))
            return false;
        break;
    default:
        return true;
    }
    // Zero stands for "no date set". The creation and modification checks raise an error on it, so
    // it is refused here.
    return !IsZeroDate(m_timeCompare);
}

// Expects exactly -1, 0 or 1, because SO_LESS tests for -1 itself. Callers pass differences
// through Sign for that reason.
bool CSearchSubKey::GetMatch(int compare) const
{
    switch (m_eOperation) {
    case SO_EQUAL: return compare == 0;
    case SO_NOT_EQUAL: return compare != 0;
    case SO_LESS: return compare == -1;
    case SO_LESS_EQUAL: return compare < 1;
    case SO_GREATER_EQUAL: return compare >= 0;
    case SO_GREATER: return compare > 0;
    default: corestore::Raise("false", nullptr, kKeySource, __LINE__);
    }
}

// Mirrors the comparison for swapped sides and does not negate it: < becomes >, not >=. Equal and
// not equal read the same from both sides.
void CSearchSubKey::InvertOperation()
{
    switch (m_eOperation) {
    case SO_LESS: m_eOperation = SO_GREATER; break;
    case SO_GREATER: m_eOperation = SO_LESS; break;
    case SO_LESS_EQUAL: m_eOperation = SO_GREATER_EQUAL; break;
    case SO_GREATER_EQUAL: m_eOperation = SO_LESS_EQUAL; break;
    case SO_EQUAL:
    case SO_NOT_EQUAL: break;
    default: corestore::Raise("false", nullptr, kKeySource, __LINE__);
    }
}

// Keeps the last matcher and rebuilds it when the text or one of the flags differs, so changed
// fields take effect on the next search. A case-sensitive pattern has flags 1 + 4 = 5. The old
// matcher is replaced and not altered, so copies that share it are unaffected.
const CTermMatcher& CSearchSubKey::Matcher() const
{
    int flags = (m_bCaseSensitive ? 1 : 0) | (m_bWholeWordsOnly ? 2 : 0) | (m_bPattern ? 4 : 0);
    if (!m_pMatcher || flags != m_iMatcherFlags || m_sMatcherKey != m_sKey) {
        m_pMatcher = std::make_shared<const CTermMatcher>(m_sKey, m_bCaseSensitive, m_bWholeWordsOnly, m_bPattern);
        m_sMatcherKey = m_sKey;
        m_iMatcherFlags = flags;
    }
    return *m_pMatcher;
}

int CSearchSubKey::GetSearchResultForText(std::string_view text) const
{
    if (m_sKey.empty())
        return 1;
    return Matcher().Find(text) != -1 ? 1 : 0;
}

// Judges one text at a time. With SO_NOT_EQUAL a text without the term counts as a hit, so given
// the texts "a" and "b", @TEXT <> a is true through "b", whereas !a is false because its term was
// found in "a".
int CSearchSubKey::GetSearchResult(std::string_view text) const
{
    if (m_eField == SF_DATE || m_eField == SF_REMINDER)
        return GetSearchResultForDate(text);
    if (m_eField == SF_SIZE || m_eField == SF_CREATED || m_eField == SF_MODIFIED)
        return 0;
    int found = GetSearchResultForText(text);
    if (m_eOperation == SO_EQUAL)
        return found;
    if (m_eOperation == SO_NOT_EQUAL)
        return found ? 0 : 1;
    corestore::Raise("false", nullptr, kKeySource, __LINE__);
}

// Returns 1 at the first date in the text that fits the comparison. Dates may use other
// punctuation than the user's layout: "11.22.2001" is rebuilt with the separator "/" as
// "11/22/2001" before it is parsed. The order of the parts is not changed.
int CSearchSubKey::GetSearchResultForDate(std::string_view text) const
{
    if (m_sDateSeparator.empty())
        m_sDateSeparator = ShortDateSeparator();
    const std::string& separator = m_sDateSeparator;
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (m_eField == SF_REMINDER) {
            // An empty marker would be found at every position, so it counts as no hit.
            if (m_sMarker.empty())
                return 0;
            std::size_t at = text.find(m_sMarker, pos);
            if (at == std::string_view::npos)
                return 0;
            // The date must follow the marker directly or after one space character.
            pos = at + m_sMarker.size();
            if (pos < text.size()) {
                std::size_t after = pos;
                if (charclass::IsSpace(charclass::Next(text, after)))
                    pos = after;
            }
        } else {
            while (pos < text.size() && !(text[pos] >= '0' && text[pos] <= '9'))
                ++pos;
            if (pos >= text.size())
                return 0;
        }
        // Three digit groups joined by single punctuation characters.
        std::size_t scan = pos;
        std::string candidate;
        bool bCandidate = true;
        for (int group = 0; group < 3 && bCandidate; ++group) {
            std::size_t digits = scan;
            // A group takes at most eight digits. In a longer run the ninth digit stands where
            // punctuation or the end is expected, and the candidate is dropped.
            while (scan < text.size() && text[scan] >= '0' && text[scan] <= '9' && scan - digits < 8)
                ++scan;
            if (scan == digits) {
                bCandidate = false;
                break;
            }
            candidate.append(text.substr(digits, scan - digits));
            if (group < 2) {
                std::size_t after = scan;
                if (scan >= text.size() || !charclass::IsPunct(charclass::Next(text, after))) {
                    bCandidate = false;
                    break;
                }
                candidate += separator;
                scan = after;
            }
        }
        if (bCandidate && scan < text.size()) {
            std::size_t after = scan;
            // A letter or digit right behind the third group means that this is part of something
            // longer, as in "11/22/2001a".
            if (charclass::IsAlnum(charclass::Next(text, after)))
                bCandidate = false;
        }
        if (bCandidate) {
            COleDateTime value;
            if (ParseDateText(candidate, false, value)) {
                double diff = static_cast<double>(value.m_dt) - static_cast<double>(m_timeCompare.m_dt);
                if (GetMatch(IsZeroDate(COleDateTime(diff)) ? 0 : Sign(diff)))
                    return 1;
            }
        }
        // Go on behind what was looked at (at least one byte).
        if (scan == pos)
            ++scan;
        pos = scan;
    }
    return 0;
}

int CSearchSubKey::TimeResult(const COleDateTime& time) const
{
    // The time of day takes part. A term that names only a date stands for midnight, so ">
    // 11/22/2001" is already met one second after that day began.
    double diff = static_cast<double>(time.m_dt) - static_cast<double>(m_timeCompare.m_dt);
    return GetMatch(Sign(diff)) ? 1 : 0;
}

int CSearchSubKey::GetSearchCreationTimeResult(const COleDateTime& time) const
{
    // Answers 0 for terms on other fields, because AddToCounters offers the value to the key's
    // terms without looking at their field.
    if (m_eField != SF_CREATED)
        return 0;
    corestore::RaiseUnless(!IsZeroDate(m_timeCompare), "(m_timeCompare != COleDateTime ())", kKeySource);
    return TimeResult(time);
}

int CSearchSubKey::GetSearchModificationTimeResult(const COleDateTime& time) const
{
    if (m_eField != SF_MODIFIED)
        return 0;
    corestore::RaiseUnless(!IsZeroDate(m_timeCompare), "m_timeCompare != COleDateTime ()", kKeySource);
    return TimeResult(time);
}

// Compares with m_nSize, which has to be set directly, since Prepare refuses SF_SIZE and queries
// therefore cannot supply it.
int CSearchSubKey::GetSearchItemSizeResult(int size) const
{
    if (m_eField != SF_SIZE)
        return 0;
    corestore::RaiseUnless(size != -1, "nItemSize != -1", kKeySource);
    return GetMatch(size < m_nSize ? -1 : (size > m_nSize ? 1 : 0)) ? 1 : 0;
}

// Returns a byte position or -1; an empty key gives 0 whatever start is. Forwards, a negative
// start means the beginning, and one past the end finds nothing. Backwards, a negative start finds
// nothing, and one past the end is cut to the text's length.
long long CSearchSubKey::Find(std::string_view text, long long start, bool bBackward) const
{
    if (m_sKey.empty())
        return 0;
    const CTermMatcher& matcher = Matcher();
    if (text.size() < m_sKey.size() && m_bCaseSensitive && !m_bPattern)
        return -1;
    if (!bBackward) {
        if (start < 0)
            start = 0;
        if (static_cast<std::size_t>(start) > text.size())
            return -1;
        return matcher.Find(text, static_cast<std::size_t>(start));
    }
    if (start < 0)
        return -1;
    std::size_t last = std::min(static_cast<std::size_t>(start), text.size());
    return matcher.FindLast(text, last);
}

// --- Keys ------------------------------------------------------------------------------

bool CSearchKey::CreateKeyFromSingleSubKey(CSearchBoolProcessing* bp, const CSearchFilter* filter,
                                           const CSearchSubKey& term)
{
    // The pointer is kept and GetSearchResult evaluates through it, so the object must live as
    // long as the key is used.
    m_pBoolProcessing = bp;
    m_pSearchFilter = filter;
    m_bNeedCaption = term.m_bCaption;
    m_bNeedText = term.m_bText;
    if (!bp->ParseBool(term.m_sKey, term, true, *this, true))
        return false;
    std::string ignored;
    bp->FinishParseBool(*this, ignored);
    // Has to come after FinishParseBool, which fills the term list this reads.
    DecideWhatIsNeed();
    return true;
}

// Collects which parts of an item the terms look at. @BODY, @CAPTION and @BODYCAP name their
// parts, while SF_TEXT, SF_DATE and SF_REMINDER follow the term's own caption and text settings.
void CSearchKey::DecideWhatIsNeed()
{
    m_bNeedCaption = m_bNeedText = false;
    m_bNeedItemSize = m_bNeedItemCreationTime = m_bNeedItemModificationTime = false;
    for (const auto& term : m_aSSK) {
        switch (term.m_eField) {
        case SF_BODY: m_bNeedText = true; break;
        case SF_CAPTION: m_bNeedCaption = true; break;
        case SF_TEXT:
        case SF_DATE:
        case SF_REMINDER:
            m_bNeedCaption |= term.m_bCaption;
            m_bNeedText |= term.m_bText;
            break;
        case SF_BODYCAP: m_bNeedCaption = m_bNeedText = true; break;
        case SF_SIZE: m_bNeedItemSize = true; break;
        case SF_CREATED: m_bNeedItemCreationTime = true; break;
        case SF_MODIFIED: m_bNeedItemModificationTime = true; break;
        default: corestore::Raise("false", nullptr, kKeySource, __LINE__);
        }
    }
}

// Call before the next item, or hits of the previous one still count. The length must stay equal
// to the number of terms, as the tree's leaves point at these counters.
void CSearchKey::Reset()
{
    m_aiMatch.assign(m_aSSK.size(), 0);
}

// Adds up hits, so an item's texts may arrive in several calls and in any order. It returns false
// whatever was counted; the verdict comes from GetSearchResult.
template <class F>
bool CSearchKey::AddToCounters(F result)
{
    for (std::size_t i = 0; i < m_aSSK.size() && i < m_aiMatch.size(); ++i)
        m_aiMatch[i] += result(m_aSSK[i]);
    return false;
}

bool CSearchKey::AddSearchText(std::string_view text)
{
    return AddToCounters([&](const CSearchSubKey& term) { return term.GetSearchResult(text); });
}

bool CSearchKey::AddSearchCreationTime(const COleDateTime& time)
{
    return AddToCounters([&](const CSearchSubKey& term) { return term.GetSearchCreationTimeResult(time); });
}

bool CSearchKey::AddSearchModificationTime(const COleDateTime& time)
{
    return AddToCounters([&](const CSearchSubKey& term) { return term.GetSearchModificationTimeResult(time); });
}

bool CSearchKey::AddSearchItemSize(int size)
{
    return AddToCounters([&](const CSearchSubKey& term) { return term.GetSearchItemSizeResult(size); });
}

// Ask after the item's data was added, as a NOT term is true while its counter is still 0. A key
// without terms matches everything; one with terms but no tree to evaluate matches nothing.
int CSearchKey::GetSearchResult() const
{
    if (m_aSSK.empty())
        return 1;
    if (!m_pBoolProcessing)
        return 0;
    return m_pBoolProcessing->ProcessBool();
}
