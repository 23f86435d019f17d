/*
 * Keeps an ordered sequence of node pointers that stays cheap to edit in the middle when it grows
 * long. Short lists live in one flat array; past kFlatMost entries MakeRuns cuts it into runs, and
 * a non-null m_pRuns selects that form in every method. In the run form firsts[k] is the position
 * of run k's first entry, and RunOf turns a position into a run. Insert and Erase must keep
 * firsts, count and the runs in step. The list returns to the flat form only through Clear, which
 * Erase calls when the last entry goes.
 */
#include "corestore/tree/ChildList.h"

#include <algorithm>
#include <iterator>

namespace {
// An array this long shifts no slower than the runs' bookkeeping.
constexpr std::size_t kFlatMost = 2 * CChildList::kRun;
}  // namespace

CChildList::~CChildList() = default;

// Tries the run found last and its two neighbours before searching, which suits walks in either
// direction. The position must lie below count. The cursor is only a hint, checked against firsts
// each time, but even this const lookup writes it.
std::size_t CChildList::CRuns::RunOf(std::size_t position) const
{
    const std::size_t k = cursor < runs.size() ? cursor : 0;
    if (position >= firsts[k]) {
        if (position - firsts[k] < runs[k].size())
            return k;
        // Runs adjoin, so a position past the end of run k is at least firsts[k + 1] and the
        // subtraction cannot wrap.
        if (k + 1 < runs.size() && position - firsts[k + 1] < runs[k + 1].size())
            return cursor = k + 1;
    } else if (k > 0 && position >= firsts[k - 1]) {
        return cursor = k - 1;
    }
    // The last run starting at or before the position: with firsts 0, 5, 9 position 7 stops at 9,
    // and one back is run 1. firsts[0] must stay 0 for the step back to be valid.
    const auto after = std::upper_bound(firsts.begin(), firsts.end(), position);
    return cursor = static_cast<std::size_t>(after - firsts.begin()) - 1;
}

void CChildList::CRuns::Shift(std::size_t k, std::ptrdiff_t delta)
{
    // Run k keeps its own start; only the runs behind it move when its length changes.
    for (std::size_t j = k + 1; j < firsts.size(); ++j)
        firsts[j] = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(firsts[j]) + delta);
}

void CChildList::MakeRuns()
{
    // Built aside and installed last, so m_Flat is still whole if an allocation throws.
    auto pRuns = std::make_unique<CRuns>();
    for (std::size_t first = 0; first < m_Flat.size(); first += kRun) {
        const std::size_t last = std::min(m_Flat.size(), first + kRun);
        pRuns->firsts.push_back(first);
        std::vector<CNode*>& run = pRuns->runs.emplace_back();
        // Room for a full run is taken up front, so a short last run can be filled by appends
        // without reallocating.
        run.reserve(kRun);
        run.assign(m_Flat.begin() + static_cast<std::ptrdiff_t>(first), m_Flat.begin() + static_cast<std::ptrdiff_t>(last));
    }
    pRuns->count = m_Flat.size();
    m_Flat.clear();
    m_Flat.shrink_to_fit();
    m_pRuns = std::move(pRuns);
}

void CChildList::Set(std::size_t position, CNode* pNode)
{
    if (!m_pRuns) {
        m_Flat[position] = pNode;
        return;
    }
    const std::size_t k = m_pRuns->RunOf(position);
    m_pRuns->runs[k][position - m_pRuns->firsts[k]] = pNode;
}

void CChildList::Insert(std::size_t position, CNode* pNode)
{
    if (!m_pRuns) {
        m_Flat.insert(m_Flat.begin() + static_cast<std::ptrdiff_t>(position), pNode);
        if (m_Flat.size() > kFlatMost)
            MakeRuns();
        return;
    }
    CRuns& r = *m_pRuns;
    // At the end: the last run, or a new one when it is full (a load
    // appends: its runs are left room for insertions).
    if (position == r.count) {
        // Appends open a new run at kRun entries, while insertions may fill one up to twice that.
        // back() relies on there being at least one run, which Erase ensures by clearing an
        // emptied list.
        if (r.runs.back().size() >= kRun) {
            r.firsts.push_back(r.count);
            r.runs.emplace_back().reserve(kRun);
        }
        r.runs.back().push_back(pNode);
        ++r.count;
        return;
    }
    const std::size_t k = r.RunOf(position);
    std::vector<CNode*>& run = r.runs[k];
    run.insert(run.begin() + static_cast<std::ptrdiff_t>(position - r.firsts[k]), pNode);
    ++r.count;
    r.Shift(k, 1);
    if (run.size() > 2 * kRun) {
        // At 2 * kRun + 1 entries the first half keeps kRun and the new run gets kRun + 1. The
        // tail is copied before the resize drops it, and run must not be used after the insertion
        // into runs, which can move the vectors.
        std::vector<CNode*> second(run.begin() + static_cast<std::ptrdiff_t>(kRun), run.end());
        run.resize(kRun);
        r.runs.insert(r.runs.begin() + static_cast<std::ptrdiff_t>(k + 1), std::move(second));
        r.firsts.insert(r.firsts.begin() + static_cast<std::ptrdiff_t>(k + 1), r.firsts[k] + kRun);
    }
}

void CChildList::Erase(std::size_t position)
{
    if (!m_pRuns) {
        m_Flat.erase(m_Flat.begin() + static_cast<std::ptrdiff_t>(position));
        return;
    }
    CRuns& r = *m_pRuns;
    const std::size_t k = r.RunOf(position);
    std::vector<CNode*>& run = r.runs[k];
    run.erase(run.begin() + static_cast<std::ptrdiff_t>(position - r.firsts[k]));
    --r.count;
    r.Shift(k, -1);
    // Tested first because Clear destroys the runs that run refers to.
    if (r.count == 0) {
        Clear();
    } else if (run.empty()) {
        // An empty run would share its start with the next one, so it is removed with its entry in
        // firsts. Short runs are not merged.
        r.runs.erase(r.runs.begin() + static_cast<std::ptrdiff_t>(k));
        r.firsts.erase(r.firsts.begin() + static_cast<std::ptrdiff_t>(k));
        r.cursor = 0;
    }
}

// Drops the pointers and their storage; the nodes themselves are not deleted.
void CChildList::Clear()
{
    m_Flat.clear();
    m_Flat.shrink_to_fit();
    m_pRuns.reset();
}

// Counts pointer slots, not bytes, and leaves out the runs' own bookkeeping.
std::size_t CChildList::Capacity() const
{
    if (!m_pRuns)
        return m_Flat.capacity();
    std::size_t n = 0;
    for (const auto& run : m_pRuns->runs)
        n += run.capacity();
    return n;
}

std::size_t CChildList::FindForward(const CNode* pNode, std::size_t from, std::size_t to) const
{
    if (from >= to)
        return kNone;
    if (!m_pRuns) {
        const auto begin = m_Flat.begin() + static_cast<std::ptrdiff_t>(from);
        const auto end = m_Flat.begin() + static_cast<std::ptrdiff_t>(to);
        const auto it = std::find(begin, end, pNode);
        return it == end ? kNone : static_cast<std::size_t>(it - m_Flat.begin());
    }
    const CRuns& r = *m_pRuns;
    // The range excludes to. With firsts 0, 5, 9 and the range 3 to 7, run 0 is searched from
    // offset 3 to its end, run 1 at offsets 0 and 1, and run 2 is not reached.
    for (std::size_t k = r.RunOf(from); k < r.runs.size() && r.firsts[k] < to; ++k) {
        const std::vector<CNode*>& run = r.runs[k];
        const std::size_t lo = std::max(from, r.firsts[k]) - r.firsts[k];
        const std::size_t hi = std::min(to - r.firsts[k], run.size());
        const auto it = std::find(run.begin() + static_cast<std::ptrdiff_t>(lo), run.begin() + static_cast<std::ptrdiff_t>(hi), pNode);
        if (it != run.begin() + static_cast<std::ptrdiff_t>(hi))
            return r.firsts[k] + static_cast<std::size_t>(it - run.begin());
    }
    return kNone;
}

std::size_t CChildList::FindBackward(const CNode* pNode, std::size_t from, std::size_t to) const
{
    // Also keeps to - 1 below from wrapping when to is 0.
    if (from >= to)
        return kNone;
    if (!m_pRuns) {
        const auto rbegin = std::make_reverse_iterator(m_Flat.begin() + static_cast<std::ptrdiff_t>(to));
        const auto rend = std::make_reverse_iterator(m_Flat.begin() + static_cast<std::ptrdiff_t>(from));
        const auto it = std::find(rbegin, rend, pNode);
        // Turns a reverse distance into a position: in 2 to 6 a match one step from the end gives
        // 6 - 1 - 1 = 4.
        return it == rend ? kNone : to - 1 - static_cast<std::size_t>(it - rbegin);
    }
    const CRuns& r = *m_pRuns;
    // k starts one too high because the test lowers it before use, which lets the unsigned index
    // stop after run 0. The walk also ends at the first run lying wholly before from.
    for (std::size_t k = r.RunOf(to - 1) + 1; k-- > 0 && r.firsts[k] + r.runs[k].size() > from;) {
        const std::vector<CNode*>& run = r.runs[k];
        const std::size_t lo = std::max(from, r.firsts[k]) - r.firsts[k];
        const std::size_t hi = std::min(to - r.firsts[k], run.size());
        const auto rbegin = std::make_reverse_iterator(run.begin() + static_cast<std::ptrdiff_t>(hi));
        const auto rend = std::make_reverse_iterator(run.begin() + static_cast<std::ptrdiff_t>(lo));
        const auto it = std::find(rbegin, rend, pNode);
        if (it != rend)
            return r.firsts[k] + hi - 1 - static_cast<std::size_t>(it - rbegin);
    }
    return kNone;
}
