// A set of item categories the user chose (databases, unread e-mail,
// bookmarked items...): whether an item belongs to one of them, and the
// filter of a subtree's matching items with the ancestors that lead to them.
// A search folder's item-type condition holds one. The model's thread.
#pragma once

#include <bitset>
#include <cstdint>

class CNode;
class CQBFilter;

class CViewByType {
public:
    static constexpr std::size_t kBits = 44;
    using Bits = std::bitset<kBits>;

    CViewByType() = default;
    explicit CViewByType(const Bits& bits) : m_Bits(bits) {}

    // A bit of 44 or more raises std::out_of_range.
    void Set(unsigned int bit, bool on) { m_Bits.set(bit, on); }
    bool Test(unsigned int bit) const { return m_Bits.test(bit); }
    void Reset() { m_Bits.reset(); }
    bool Any() const { return m_Bits.any(); }
    const Bits& GetBits() const { return m_Bits; }

    // Whether the item falls into a chosen category; wholeSubtree: the match
    // shows the item's whole subtree.
    bool IsNodeViewByType(const CNode* pNode, bool& wholeSubtree) const;
    // Adds the subtree's matching items, and their ancestors up to pNode, to
    // the filter (none inside a recycle bin, none below a search barrier that
    // does not match); true when pNode or something below it matched.
    bool GetFilter(CQBFilter* pFilter, CNode* pNode) const;

private:
    bool TypeBits(const CNode* pNode, bool& wholeSubtree) const;
    bool CommonBits(const CNode* pNode, bool& wholeSubtree) const;

    Bits m_Bits;
};
