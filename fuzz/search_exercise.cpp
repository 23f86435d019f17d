/*
 * Puts one query through the tokenizer, the error check, the describer and the tree builder, and
 * compares their answers. The tree is built twice, as a parsed query and as one phrase, and each
 * tree that builds is evaluated twice on the same text and dates.
 */
#include "fuzz/search_exercise.h"

#include "corestore/search/SearchKey.h"

#include <string>
#include <string_view>

namespace {

constexpr std::string_view kFixedText = "Roses 12/03/2010: prune the (red) roses, not the tulips; AT&T 3.4.2011 grüße";

int Evaluate(CSearchKey& key, std::string_view text)
{
    // Results of the evaluation before must go, or the second call would not be a fresh one.
    key.Reset();
    key.AddSearchText(text);
    key.AddSearchCreationTime(COleDateTime(2010, 3, 12, 10, 0, 0));
    key.AddSearchModificationTime(COleDateTime(2011, 4, 3, 10, 0, 0));
    return key.GetSearchResult();
}

}  // namespace

bool ExerciseSearchQuery(const std::uint8_t* data, std::size_t size)
{
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::size_t zero = bytes.find('\0');
    std::string_view query = bytes.substr(0, zero);
    // A zero byte at the very end gives an empty text, not the fixed one.
    std::string_view text = zero == std::string_view::npos ? kFixedText : bytes.substr(zero + 1);

    if (query.size() <= 4 * kMaxQueryLength)
        SplitQuery(query);
    int error = GetQueryError(query);
    // The range takes QE_NONE and QE_TOO_DEEP as the lowest and highest codes; one added outside
    // them would fail here.
    if (error < QE_NONE || error > QE_TOO_DEEP || !DescribeQueryError(error))
        return false;
    std::string normal = TestProcessKey(query);
    if (error != QE_NONE && !normal.empty())
        return false;

    for (bool bWholeText : {false, true}) {
        // Declared before the key that points to it, so it is destroyed after the key.
        CSearchBoolProcessing bp;
        CSearchKey key;
        CSearchSubKey templ;
        templ.m_bWholeWordsOnly = !query.empty() && (query[0] & 1);
        key.m_pBoolProcessing = &bp;
        bool built = bp.ParseBool(query, templ, bWholeText, key, false);
        // A phrase may fail to build only when the query is over the length limit.
        if (bWholeText && query.size() <= kMaxQueryLength && !built)
            return false;
        if (!built)
            continue;
        std::string described;
        bp.FinishParseBool(key, described);
        key.DecideWhatIsNeed();
        if (!bWholeText && described != normal)
            return false;
        int first = Evaluate(key, text);
        if (first != Evaluate(key, text) || (first != 0 && first != 1))
            return false;
    }
    return true;
}
