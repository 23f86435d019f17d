/*
 * Sorts a node collection in place, by stored folder settings or by one-off settings. Both Sort
 * methods get a comparison from MakeLess and hand it to SortRange; only the data marker kind takes
 * its own path through SortByDataMarker. The sorts are stable and a descending sort turns the
 * comparison round instead of reversing the result, so tied items keep their earlier order in both
 * directions. An excluded first item stays where it is.
 */
#include "corestore/tree/Element.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/document/QBX.h"
#include "corestore/tree/SortData.h"
#include "corestore/managers/TicklerManager.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/date.h"
#include "plaintools/NumberUtils.h"
#include "plaintools/StringUtils.h"
#include "plaintools/WinDateTime.h"

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

constexpr char kSource[] = "Sort";

using Less = std::function<bool(const CNode*, const CNode*)>;

// Both items as elements, or false after the assertion.
bool Elements(const CNode* pNode1, const CNode* pNode2, const CElement*& pElement1, const CElement*& pElement2)
{
    if (!pNode1) {
        _brassert_("pNode1", kSource, __LINE__);
        return false;
    }
    if (!pNode2) {
        _brassert_("pNode2", kSource, __LINE__);
        return false;
    }
    // The outputs are set before they are checked and can be null when the result is false, so
    // callers must test the result before using them.
    pElement1 = dynamic_cast<const CElement*>(pNode1);
    pElement2 = dynamic_cast<const CElement*>(pNode2);
    if (!pElement1) {
        _brassert_("pElement1", kSource, __LINE__);
        return false;
    }
    if (!pElement2) {
        _brassert_("pElement2", kSource, __LINE__);
        return false;
    }
    return true;
}

// Case-insensitive, locale-aware comparison of two captions.
int CompareCaptions(const std::string& a, const std::string& b)
{
    auto fold = [](std::string s) {
        // The cast matters: tolower is undefined for a negative char other than EOF, and bytes
        // from 0x80 up can be negative.
        for (char& c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // The order follows the collation locale set for the process. Both temporaries live until
    // strcoll has returned.
    return std::strcoll(fold(a).c_str(), fold(b).c_str());
}

// Reads the number at the start of the caption and ignores what follows: "12 boxes" gives 12,
// "boxes" gives 0. As numbers 9 comes before 10, which a caption sort would turn round.
double CaptionNumber(const CElement* pElement)
{
    std::string caption = pElement->GetTextForDisplayCaption(false);
    return std::strtod(caption.c_str(), nullptr);
}

// Null when the element has no document; a null from the manager is passed on, and the comparison
// takes it as no reminder.
const CTicklerData* TicklerOf(const CElement* pElement)
{
    CQBX* pQBX = pElement->GetQBX();
    return pQBX ? pQBX->GetTicklerManager().GetTickler(pElement->GetID()) : nullptr;
}

// The comparison that a sort kind (in the auto-sort numbering) and a
// direction select; null for a kind above 5.
Less MakeLess(int kind, bool bDescending)
{
    // Adapts a test on elements to nodes. A pair that fails Elements gives false whichever way
    // round it is asked, which the sort sees as a tie. The test is captured by value because the
    // returned function outlives this call.
    auto byElements = [](std::function<bool(const CElement*, const CElement*)> test) -> Less {
        return [test](const CNode* a, const CNode* b) {
            const CElement* pA;
            const CElement* pB;
            return Elements(a, b, pA, pB) && test(pA, pB);
        };
    };
    switch (kind) {
    case 0:
        return byElements([bDescending](const CElement* a, const CElement* b) {
            int c = CompareCaptions(a->GetTextForDisplayCaption(false), b->GetTextForDisplayCaption(false));
            return bDescending ? c > 0 : c < 0;
        });
    case 1:
        return byElements([bDescending](const CElement* a, const CElement* b) {
            unsigned sa = a->GetTreeDiskSizeEstimate(false);
            unsigned sb = b->GetTreeDiskSizeEstimate(false);
            return bDescending ? sa > sb : sa < sb;
        });
    case 2:
        return byElements([bDescending](const CElement* a, const CElement* b) {
            const COleDateTime& ta = a->GetModificationTime();
            const COleDateTime& tb = b->GetModificationTime();
            // One time that is not valid is enough to make the pair a tie.
            if (ta.GetStatus() != COleDateTime::valid || tb.GetStatus() != COleDateTime::valid)
                return false;
            return bDescending ? tb < ta : ta < tb;
        });
    case 3:
        return byElements([bDescending](const CElement* a, const CElement* b) {
            return bDescending ? a->GetNodeType() > b->GetNodeType() : a->GetNodeType() < b->GetNodeType();
        });
    case 4:
        return byElements([bDescending](const CElement* a, const CElement* b) {
            const CTicklerData* pa = TicklerOf(a);
            const CTicklerData* pb = TicklerOf(b);
            if (pa && pb)
                return bDescending ? pb->GetDueTime() < pa->GetDueTime() : pa->GetDueTime() < pb->GetDueTime();
            // At most one of the two has a reminder here. Ascending, items with a reminder come
            // first; descending, they come last. Items with none, due 3 and due 5 sort to 3, 5,
            // none or to none, 5, 3.
            return bDescending ? (!pa && pb) : (pa && !pb);
        });
    case 5:
        return byElements([bDescending](const CElement* a, const CElement* b) {
            double na = CaptionNumber(a);
            double nb = CaptionNumber(b);
            return bDescending ? na > nb : na < nb;
        });
    default: return nullptr;
    }
}

template <class TVector>
void SortRange(TVector& nodes, bool bExcludeFirst, const Less& less)
{
    // An unknown sort kind arrives as an empty function. Calling it would throw, so the collection
    // is left as it is.
    if (!less)
        return;
    auto first = nodes.begin();
    // The check for an empty collection keeps the iterator from stepping past the end.
    if (bExcludeFirst && !nodes.empty())
        ++first;
    if (nodes.end() - first < 2)
        return;
    // A merge sort: comparisons that do not order every pair (dates that
    // are not valid, items that are not elements) cannot make it run wild.
    std::stable_sort(first, nodes.end(), [&less](const CNode* a, const CNode* b) { return less(a, b); });
}


// The value after the marker, when the item is an element that has it.
bool MarkedText(const CNode* pNode, const std::string& marker, std::string& out)
{
    auto* pElement = dynamic_cast<const CElement*>(pNode);
    if (!pElement) {
        _brassert_("pElement", kSource, __LINE__);
        return false;
    }
    if (!pElement->FindDataAfterMark(marker.c_str(), out))
        return false;
    // Drops as many bytes as the marker has: with the marker "Due:", a found text "Due: 5" leaves
    // " 5".
    out.erase(0, marker.size());
    return true;
}

// A marked item's value, read as the kind of the sort.
struct MarkedValue {
    bool bHas = false;
    std::string text;
    CDate date;
    double number = 0;
};

MarkedValue ReadMarked(const CNode* pNode, const std::string& marker, CSortData::ESortByDataMarker kind)
{
    // The kind is decided once for the whole sort and passed in, so a value is read as that kind
    // even when it looks like another.
    MarkedValue v;
    v.bHas = MarkedText(pNode, marker, v.text);
    if (!v.bHas)
        return v;
    if (kind == CSortData::SBDM_DATE) {
        const char* cursor = v.text.c_str();
        v.date = WinDateTime::ScanDate(cursor);
    } else if (kind == CSortData::SBDM_NUMBER) {
        // Text without a leading number reads as 0 and sorts there: "7", "abc" and "-2" become
        // "-2", "abc", "7".
        v.number = std::strtod(v.text.c_str(), nullptr);
    }
    return v;
}

bool MarkedBefore(const MarkedValue& a, const MarkedValue& b, CSortData::ESortByDataMarker kind, bool bDescending)
{
    // Only one item has the marker: ascending it comes first, descending it comes last, whatever
    // its value.
    if (a.bHas != b.bHas)
        return bDescending ? b.bHas : a.bHas;
    // Neither has a value, so they tie and keep their order.
    if (!a.bHas)
        return false;
    switch (kind) {
    case CSortData::SBDM_DATE:
        return bDescending ? b.date.GetScalar() < a.date.GetScalar() : a.date.GetScalar() < b.date.GetScalar();
    case CSortData::SBDM_NUMBER: return bDescending ? b.number < a.number : a.number < b.number;
    default: {
        // Byte by byte as signed characters.
        int c = a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
        // The first differing byte decides. The result from the lengths stands only when one text
        // begins with the other, so "ab" comes before "abc".
        for (std::size_t i = 0; i < a.text.size() && i < b.text.size(); ++i) {
            // As signed values, bytes from 0x80 up are negative and sort before ASCII: 0xC3 is
            // -61, below 'a' at 97.
            signed char x = static_cast<signed char>(a.text[i]);
            signed char y = static_cast<signed char>(b.text[i]);
            if (x != y) {
                c = x < y ? -1 : 1;
                break;
            }
        }
        return bDescending ? c > 0 : c < 0;
    }
    }
}

template <class TVector>
void SortByDataMarker(TVector& nodes, const CSortData& sortData)
{
    std::string marker = sortData.GetDataMarker();
    if (marker.empty())
        return;
    // The first item that has the marker sets the kind for all of them. The search covers the
    // whole collection, so an excluded first item can set it too.
    CSortData::ESortByDataMarker kind = CSortData::SBDM_TEXT;
    bool bFound = false;
    for (const CNode* pNode : nodes) {
        std::string text;
        if (MarkedText(pNode, marker, text)) {
            kind = CSortData::GetSortByDataMarkerType(text.c_str());
            bFound = true;
            break;
        }
    }
    // With no marked item there is nothing to order by.
    if (!bFound)
        return;
    auto first = nodes.begin();
    if (sortData.GetExcludeFirstItem() && !nodes.empty())
        ++first;
    if (nodes.end() - first < 2)
        return;
    // Each item's value is read once, then the items are ordered by it.
    std::vector<std::pair<MarkedValue, typename TVector::value_type>> keyed;
    for (auto it = first; it != nodes.end(); ++it)
        keyed.emplace_back(ReadMarked(*it, marker, kind), *it);
    bool bDescending = sortData.GetDescending();
    std::stable_sort(keyed.begin(), keyed.end(), [kind, bDescending](const auto& a, const auto& b) {
        return MarkedBefore(a.first, b.first, kind, bDescending);
    });
    // There is one entry for each position from first on, so writing back fills exactly the sorted
    // range and leaves an excluded item untouched.
    auto out = first;
    for (auto& entry : keyed)
        *out++ = entry.second;
}

}  // namespace

template <class T>
void CTemplNodeVector<T>::Sort(const CAutoSortData& sortData)
{
    // A stored kind outside the known range gives no comparison, and the order stays as it was.
    SortRange(*this, sortData.GetExcludeFirstItem(), MakeLess(sortData.GetSortBy(), sortData.GetDescending()));
}

CSortData::ESortByDataMarker CSortData::GetSortByDataMarkerType(const char* pText)
{
    if (!pText)
        return SBDM_TEXT;
    const char* cursor = pText;
    SkipInvisible(cursor);
    // Each scan works on its own copy of the cursor, so the number scan starts at the same place
    // whatever the date scan did to its copy. The date goes first because a date can begin with
    // digits that would pass for a number.
    const char* dateCursor = cursor;
    if (!WinDateTime::ScanDate(dateCursor).IsNull())
        return SBDM_DATE;
    const char* numberCursor = cursor;
    // Only whether a number is there matters here; ReadMarked reads the value itself later, with
    // strtod.
    if (ScanIntLong(numberCursor) != kScanIntLongNone)
        return SBDM_NUMBER;
    return SBDM_TEXT;
}

template <class T>
void CTemplNodeVector<T>::Sort(const CSortData& sortData)
{
    int kind = sortData.GetSortBy();
    if (kind == CSortData::SB_DATA_MARKER) {
        SortByDataMarker(*this, sortData);
        return;
    }
    // The one-off numbering puts the reminder due time at 5 and has no
    // caption-as-number kind.
    int autoKind = kind == CSortData::SB_TICKLER_DUE_TIME ? CAutoSortData::SB_TICKLER_DUE_TIME : kind;
    // Kinds 0 to 3 mean the same in both numberings, 4 has already returned, and 5 has become 4.
    // Anything above 5 is passed as 6, for which MakeLess has no comparison.
    SortRange(*this, sortData.GetExcludeFirstItem(), MakeLess(kind > 5 ? 6 : autoKind, sortData.GetDescending()));
}

// The bodies of Sort are in this source file, so each node type used elsewhere needs its
// instantiation here or the program will not link.
template void CTemplNodeVector<CNode>::Sort(const CAutoSortData&);
template void CTemplNodeVector<CNode>::Sort(const CSortData&);
template void CTemplNodeVector<const CNode>::Sort(const CAutoSortData&);
template void CTemplNodeVector<const CNode>::Sort(const CSortData&);
