#include "corestore/managers/Chain.h"

#include "corestore/tree/Node.h"
#include "corestore/Raise_p.h"

namespace {
constexpr char kSource[] = "Chain";
}  // namespace

bool CChain::ReplaceID(const CQBXID& oldID, const CQBXID& newID)
{
    if (!Remove(oldID))
        return false;
    Add(newID);
    return true;
}

int CChain::FillNodeIDList(CNodeIDList* pNodeIDList) const
{
    corestore::RaiseUnless(pNodeIDList != nullptr, "NULL != pNodeIDList", kSource);
    for (const CQBXID& id : m_IDs)
        pNodeIDList->push_back(id);
    return static_cast<int>(m_IDs.size());
}

void CChain::Test()
{
    auto expect = [](bool b, const char* pCondition) { corestore::RaiseUnless(b, pCondition, kSource); };
    CQBXID a, b;
    a.Create();
    b.Create();
    CChain first;
    expect(first.GetCount() == 0, "0 == Chain1.GetCount()");
    expect(!first.Have(a), "!Chain1.Have(ID1)");
    first.Add(a);
    expect(first.GetCount() == 1, "1 == Chain1.GetCount()");
    expect(first.Have(a), "Chain1.Have(ID1)");
    first.Add(a);
    expect(first.GetCount() == 1, "1 == Chain1.GetCount()");
    first.Add(b);
    expect(first.GetCount() == 2 && first.Have(a) && first.Have(b), "2 == Chain1.GetCount()");
    first.Remove(b);
    expect(!first.Have(b) && first.Have(a) && first.GetCount() == 1, "!Chain1.Have(ID2)");
    CChain second;
    second.Add(b);
    expect(second.GetCount() == 1 && second.Have(b) && !second.Have(a), "1 == Chain2.GetCount()");
    second.Add(a);
    expect(second.GetCount() == 2 && second.Have(a) && second.Have(b), "2 == Chain2.GetCount()");
    first.Append(second);
    expect(first.GetCount() == 2 && first.Have(a) && first.Have(b), "2 == Chain1.GetCount()");
    CNodeIDList list;
    first.FillNodeIDList(&list);
    expect(list.size() == 2, "2 == NodeIDList.size()");
    for (const CQBXID& id : list)
        expect(first.Have(id), "Chain1.Have(*i)");
    first.Clear();
    expect(!first.Have(a) && !first.Have(b), "!Chain1.Have(ID1)");
}

CChainIterator& CChainIterator::operator=(const CChainIterator& other)
{
    CNodeIterator::operator=(other);
    m_pChain = other.m_pChain;
    return *this;
}

template <class Step>
void CChainIterator::StepUntilHeld(Step step)
{
    if (!m_pCurrent || !m_pChain)
        return;
    CNode* pStart = m_pCurrent;
    do {
        m_pCurrent = step(m_pCurrent);
    } while (m_pCurrent && m_pCurrent != pStart && !m_pChain->Have(m_pCurrent->GetID()));
    if (!m_pCurrent)
        m_pCurrent = pStart;
}

CChainIterator& CChainIterator::operator++()
{
    StepUntilHeld(&CNodeIterator::GetNext);
    return *this;
}

CChainIterator& CChainIterator::operator--()
{
    StepUntilHeld(&CNodeIterator::GetPrevious);
    return *this;
}
