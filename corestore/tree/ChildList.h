// CChildList: the ordered pointers of a collection's children. While few,
// one array; past a few thousand, runs of at most 2 * kRun pointers with the
// position of each run's first, so that an insertion or removal in the
// middle of very many shifts one run and a count per run, not half of them
// all. Holds plain pointers, owns nothing; one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

class CNode;

class CChildList {
public:
    static constexpr std::size_t kRun = 1024;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    CChildList() = default;
    CChildList(const CChildList&) = delete;
    CChildList& operator=(const CChildList&) = delete;
    ~CChildList();

    std::size_t size() const { return m_pRuns ? m_pRuns->count : m_Flat.size(); }
    bool empty() const { return size() == 0; }
    // The position must be below size().
    CNode* operator[](std::size_t position) const
    {
        return m_pRuns ? m_pRuns->At(position) : m_Flat[position];
    }
    void Set(std::size_t position, CNode* pNode);
    // At a position up to size().
    void Insert(std::size_t position, CNode* pNode);
    void PushBack(CNode* pNode) { Insert(size(), pNode); }
    void Erase(std::size_t position);
    // Empties it and lets go of its memory.
    void Clear();
    // Pointers it has room for.
    std::size_t Capacity() const;

    // The first position in [from, to) that holds the node, kNone when none.
    std::size_t FindForward(const CNode* pNode, std::size_t from, std::size_t to) const;
    // The last such position.
    std::size_t FindBackward(const CNode* pNode, std::size_t from, std::size_t to) const;

    template <class Visit>
    void ForEach(Visit visit) const
    {
        if (!m_pRuns) {
            for (CNode* pNode : m_Flat)
                visit(pNode);
            return;
        }
        for (const auto& run : m_pRuns->runs)
            for (CNode* pNode : run)
                visit(pNode);
    }

private:
    struct CRuns {
        std::vector<std::vector<CNode*>> runs;
        // firsts[k]: the position of runs[k].front().
        std::vector<std::size_t> firsts;
        std::size_t count = 0;
        // The run used last: walks in order stay in it.
        mutable std::size_t cursor = 0;

        std::size_t RunOf(std::size_t position) const;
        CNode* At(std::size_t position) const
        {
            const std::size_t k = RunOf(position);
            return runs[k][position - firsts[k]];
        }
        // Adds delta to the firsts of the runs after k.
        void Shift(std::size_t k, std::ptrdiff_t delta);
    };

    void MakeRuns();

    std::vector<CNode*> m_Flat;
    std::unique_ptr<CRuns> m_pRuns;
};
