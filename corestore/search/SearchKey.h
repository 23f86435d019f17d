// The search query language and the search key. A query text becomes a
// tree of terms joined by AND, OR and NOT (`CSearchBoolProcessing`); the
// key (`CSearchKey`) holds copies of the terms and one match counter per
// term, which the items fill by offering their texts, dates and sizes
// (`CElement::FillSearchKey`); the tree then says whether the item matched.
//
// Query texts are bounded (kMaxQueryLength bytes, kMaxQueryDepth nested
// parentheses and NOTs): past a bound the parse fails with its own error
// code, so neither parsing nor evaluating grows the stack with the input.
// Keys and trees are not locked: a key is built on one thread and then used
// on one thread at a time.
#pragma once

#include "platform/wintypes/timetypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CSearchFilter;
class CTermMatcher;

// Token ids of the query language: 0 a word, 1 to 19 the operators.
enum EQueryToken : std::int32_t {
    QT_WORD = 0,
    QT_BODY = 1,
    QT_CAPTION = 2,
    QT_TEXT = 3,
    QT_BODYCAP = 4,
    QT_DATE = 5,
    QT_DATECRE = 6,
    QT_DATEMOD = 7,
    QT_SIZE = 8,
    QT_EQ = 9,
    QT_NE = 10,
    QT_LT = 11,
    QT_LE = 12,
    QT_GE = 13,
    QT_GT = 14,
    QT_AND = 15,
    QT_OR = 16,
    QT_NOT = 17,
    QT_OPEN = 18,
    QT_CLOSE = 19,
};

// What a term compares (`CSearchSubKey::m_eField`).
enum ESearchField : std::int32_t {
    SF_NONE = 0,
    SF_BODY = 1,
    SF_CAPTION = 2,
    SF_TEXT = 3,
    SF_BODYCAP = 4,
    SF_DATE = 5,
    SF_REMINDER = 6,
    SF_SIZE = 7,
    SF_CREATED = 8,
    SF_MODIFIED = 9,
};

// How (`CSearchSubKey::m_eOperation`).
enum ESearchOperation : std::int32_t {
    SO_EQUAL = 0,
    SO_NOT_EQUAL = 1,
    SO_LESS = 2,
    SO_LESS_EQUAL = 3,
    SO_GREATER_EQUAL = 4,
    SO_GREATER = 5,
};

// Parse errors: 1 to 7 of the language, 8 and 9 the bounds.
enum EQueryError : int {
    QE_NONE = 0,
    QE_OPERATOR_FOR_OPERAND = 1,
    QE_CLOSE_FOR_OPERAND = 2,
    QE_MALFORMED = 3,
    QE_BAD_TERM = 4,
    QE_NOT_WITHOUT_OPERAND = 5,
    QE_UNMATCHED_CLOSE = 6,
    QE_MISSING_CLOSE = 7,
    QE_TOO_LONG = 8,
    QE_TOO_DEEP = 9,
};

constexpr std::size_t kMaxQueryLength = 1024;
constexpr int kMaxQueryDepth = 64;

// The meaning of a parse error, for the user.
const char* DescribeQueryError(int error);

struct CQueryToken {
    std::int32_t m_iId = QT_WORD;
    std::string m_sText;
    bool operator==(const CQueryToken&) const = default;
};
using CQueryTokens = std::vector<CQueryToken>;

// (spelling, token id) in the order the tokenizer tries them.
struct SOperatorRow {
    const char* m_pszSpelling;
    std::int32_t m_iId;
};
const std::vector<SOperatorRow>& GetOperatorTable();

// An escaped backslash or '?' gives itself; an unescaped '?' gives the
// wildcard (a NUL character).
std::string AdoptForOper(std::string_view text);
// The query's tokens; each token's text adopted.
CQueryTokens SplitQuery(std::string_view query);
bool IsQuerySeparator(char32_t c);
// The normalised text of the parsed query; empty when it does not parse.
std::string TestProcessKey(std::string_view query);
// The parse error of a query in the query language (0 when it parses).
int GetQueryError(std::string_view query);

// The byte offset of the first match of term in text, or -1.
long long FindTerm(std::string_view text, std::string_view term, bool bCaseSensitive, bool bWholeWords,
                   bool bPattern);

// A date (time false) or a date and time in the user's short date layout;
// false when the text is not one.
bool ParseDateText(std::string_view text, bool bWithTime, COleDateTime& out);

class CSearchSubKey {
public:
    CSearchSubKey();
    ~CSearchSubKey();
    CSearchSubKey(const CSearchSubKey&);
    CSearchSubKey& operator=(const CSearchSubKey&);

    // Equal texts and switches; field, operation and operands not compared.
    bool operator==(const CSearchSubKey& other) const;
    bool operator!=(const CSearchSubKey& other) const { return !(*this == other); }

    void CreateTextSubKey(std::string_view text, bool bCaseSensitive, bool bWholeWords, bool bText, bool bCaption);
    bool Prepare();
    bool IsValid() const;
    void InvertOperation();
    bool GetMatch(int compare) const;

    int GetSearchResult(std::string_view text) const;
    int GetSearchResultForText(std::string_view text) const;
    int GetSearchResultForDate(std::string_view text) const;
    int GetSearchCreationTimeResult(const COleDateTime& time) const;
    int GetSearchModificationTimeResult(const COleDateTime& time) const;
    int GetSearchItemSizeResult(int size) const;
    // Find-next: the offset of the match from start on (backward: at start
    // or before), or -1.
    long long Find(std::string_view text, long long start, bool bBackward) const;

    bool m_bCaption = true;
    bool m_bText = true;
    bool m_bCaseSensitive = false;
    bool m_bWholeWordsOnly = false;
    std::string m_sKey;
    COleDateTime m_timeCompare;
    std::int32_t m_nSize = -1;
    bool m_bPattern = false;
    std::int32_t m_eField = SF_TEXT;
    std::int32_t m_eOperation = SO_EQUAL;
    std::string m_sMarker;
    std::int32_t* m_pMatch = nullptr;

private:
    const CTermMatcher& Matcher() const;
    int TimeResult(const COleDateTime& time) const;
    // Built when first used for the current text and switches.
    mutable std::shared_ptr<const CTermMatcher> m_pMatcher;
    mutable std::string m_sMatcherKey;
    mutable int m_iMatcherFlags = -1;
    // The user's short date separator, read when a date term is prepared.
    mutable std::string m_sDateSeparator;
};

class CBoolOperation {
public:
    enum EOp : std::int32_t { opAnd = 0, opOr = 1, opNot = 2 };
    std::unique_ptr<CBoolOperation> m_pLeft;
    std::unique_ptr<CBoolOperation> m_pRight;
    std::int32_t m_eOp = opAnd;
    std::unique_ptr<CSearchSubKey> m_pSubKey;

    int Process() const;
};

class CSearchKey;
class CSearchParser;

class CSearchBoolProcessing {
public:
    CSearchBoolProcessing();
    ~CSearchBoolProcessing();
    CSearchBoolProcessing(const CSearchBoolProcessing&) = delete;
    CSearchBoolProcessing& operator=(const CSearchBoolProcessing&) = delete;

    bool ParseBool(std::string_view query, const CSearchSubKey& templ, bool bWholeText, CSearchKey& key,
                   bool bSingleTerm);
    bool FinishParseBool(CSearchKey& key, std::string& normalised);
    int ProcessBool() const;
    // The error of the last parse (0 when it built a tree or was empty).
    int GetError() const { return m_iError; }
    const CBoolOperation* GetRoot() const { return m_pRoot.get(); }
    // Makes the root an AND node over the old root and `right`.
    void AndWith(std::unique_ptr<CBoolOperation> right);
    // The texts of the leaf terms that are not empty, in tree order.
    std::vector<std::string> GetTermTexts() const;

private:
    std::unique_ptr<CSearchParser> m_pParser;
    std::unique_ptr<CBoolOperation> m_pRoot;
    int m_iError = 0;
};

// The tree becomes an AND node over itself (left) and right; a null tree
// becomes right, a null right changes nothing.
void AndInto(std::unique_ptr<CBoolOperation>& tree, std::unique_ptr<CBoolOperation> right);

// The normalised text of a tree.
std::string DescribeTree(const CBoolOperation* node);

class CSearchKey {
public:
    bool m_bNeedCaption = false;
    bool m_bNeedText = false;
    std::vector<CSearchSubKey> m_aSSK;
    std::vector<std::int32_t> m_aiMatch;
    CSearchBoolProcessing* m_pBoolProcessing = nullptr;
    const CSearchFilter* m_pSearchFilter = nullptr;
    bool m_bNeedItemSize = false;
    bool m_bNeedItemCreationTime = false;
    bool m_bNeedItemModificationTime = false;

    bool CreateKeyFromSingleSubKey(CSearchBoolProcessing* bp, const CSearchFilter* filter, const CSearchSubKey& term);
    void DecideWhatIsNeed();
    void Reset();
    bool AddSearchText(std::string_view text);
    bool AddSearchCreationTime(const COleDateTime& time);
    bool AddSearchModificationTime(const COleDateTime& time);
    bool AddSearchItemSize(int size);
    int GetSearchResult() const;
    bool IsNeedItemCreationTime() const { return m_bNeedItemCreationTime; }
    bool IsNeedItemModificationTime() const { return m_bNeedItemModificationTime; }
    bool IsNeedItemSize() const { return m_bNeedItemSize; }

private:
    // Adds each term's result to its counter; false.
    template <class F>
    bool AddToCounters(F result);
};
