// The fixture of the Selector's headless tests: a document made through the
// model, a host document interface that keeps the expanded states, and a
// row view that records what the window asks it to repaint.
#pragma once

#include "corestore/managers/UndoManager.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/ui/sound.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWnd.h"

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace selectortest {

class CRecordingRowView : public CSelectorRowView {
public:
    void RedrawItems(int nFirst, int nLast) override
    {
        if (IsRedrawOn())
            m_redraws.emplace_back(nFirst, nLast);
    }
    void Invalidate() override { ++m_nInvalidates; }
    void UpdateWindow() override { ++m_nUpdates; }
    // The manual clock of the window's timers: what runs, for how long.
    void SetTimer(unsigned nID, unsigned nMs) override { m_timers[nID] = nMs; }
    void KillTimer(unsigned nID) override { m_timers.erase(nID); }
    std::map<unsigned, unsigned> m_timers;

    std::vector<std::pair<int, int>> m_redraws;
    int m_nInvalidates = 0;
    int m_nUpdates = 0;
};

// The host's side: expanded states in a set; insertions into the tree.
class CFakeHostDocument : public CQBXDocument {
public:
    explicit CFakeHostDocument(CQBX& doc) : m_doc(doc) {}

    void MakeNodeCurrent(const CQBXID& id) override { m_made.push_back(id); }
    bool SetNodeExpanded(CNode* pNode, bool bExpand) override
    {
        ++m_nExpandCalls;
        if (bExpand)
            m_expanded.insert(pNode->GetID());
        else
            m_expanded.erase(pNode->GetID());
        if (m_bSendExpandEvents) {
            // What a context does when its state changes.
            CQBEvent event(&m_doc, bExpand ? CQBEvent::ET_NODE_EXPANDED : CQBEvent::ET_NODE_COLLAPSED,
                           std::make_unique<CQBEvNode>(pNode), false, true);
        }
        return true;
    }
    bool IsNodeExpanded(const CQBXID& id) const override { return m_expanded.count(id) != 0; }
    CQBX* GetQBX() override { return &m_doc; }
    // Insertions are undone as one record each, as the host's are.
    CNode* InsertNodeAt(CNode* pNode, CNode* pParent, int nIndex, int) override
    {
        CNode* pInserted = pParent->InsertNode(nIndex, pNode, pParent->GetActiveChildrenCollection());
        if (pInserted) {
            const CQBXID id = pInserted->GetID(), parentID = pParent->GetID();
            m_doc.GetUndoManager().Add(Undo::UA_INSERT, &id, &parentID);
        }
        return pInserted;
    }
    CNode* InsertNodeInto(CNode* pNode, CNode* pParent, int nFlags) override
    {
        return InsertNodeAt(pNode, pParent, 0, nFlags);
    }
    CNode* InsertNodeAtCurrent(CNode*, CNode*, int) override { return nullptr; }
    void SwitchFilter(bool) override {}
    bool OpenFileNode(CFileNode*&, bool, bool, bool, bool, bool, bool) override { return false; }
    CNode* GetInsertionParent() override { return nullptr; }
    void GoToElementView() override { ++m_nGoTo; }
    void OnSelectorFocus() override { ++m_nFocus; }
    void UpdateNodeViews(const CQBXID&) override {}
    CNode* GetEditNode(CNode*, bool) override { return nullptr; }

    CQBX& m_doc;
    std::set<CQBXID> m_expanded;
    std::vector<CQBXID> m_made;
    bool m_bSendExpandEvents = false;
    int m_nExpandCalls = 0;
    int m_nGoTo = 0;
    int m_nFocus = 0;
};

// A recipient that keeps the commands it is handed.
struct CCommandRecorder : CSelectorEvents {
    void CurrentNodeChanging(const CQBXID&) override {}
    void CurrentNodeChanged(const CQBXID&) override {}
    void NodeExpanded(const CQBXID&) override {}
    void SelectorCommand(SEL_COMMAND command, const CQBXID& id, void*) override { calls.emplace_back(command, id); }
    bool ElementDblClick(CElement*) override { return false; }
    void ReplaceID(const CQBXID&, const CQBXID&) override {}
    std::vector<std::pair<SEL_COMMAND, CQBXID>> calls;
};

// The captions of the window's rows, each indented by two spaces per level
// (the root's empty caption as "root").
inline std::vector<std::string> RowTexts(const CSelectorWnd& wnd)
{
    std::vector<std::string> out;
    for (int i = 0; i < wnd.GetCount(); ++i) {
        const CSelectorItem* pRow = wnd.GetItem(i);
        const auto* pElement = dynamic_cast<const CElement*>(pRow->GetNode());
        out.push_back(std::string(static_cast<std::size_t>(2 * pRow->GetIndent()), ' ') +
                      (pElement ? (pElement->GetCaption().empty() ? "root" : pElement->GetCaption()) : "?"));
    }
    return out;
}

// root
//   Garden (topic, expanded)
//     Roses (note)
//     Beds (topic, collapsed)
//       North (note)
//     Tools (topic, expanded)
//       Spade (note)
//   Kitchen (topic, expanded)
//     Bread (note)
class SelectorTest : public testsupport::ModelTest {
protected:
    SelectorTest() : m_host(m_Doc), m_wnd(m_view)
    {
        m_pRoot = m_Doc.GetRootElement();
        m_pGarden = Add(m_pRoot, NT_TOPIC, "Garden");
        m_pRoses = Add(m_pGarden, NT_NOTE, "Roses");
        m_pBeds = Add(m_pGarden, NT_TOPIC, "Beds");
        m_pNorth = Add(m_pBeds, NT_NOTE, "North");
        m_pTools = Add(m_pGarden, NT_TOPIC, "Tools");
        m_pSpade = Add(m_pTools, NT_NOTE, "Spade");
        m_pKitchen = Add(m_pRoot, NT_TOPIC, "Kitchen");
        m_pBread = Add(m_pKitchen, NT_NOTE, "Bread");
        for (CNode* p : {static_cast<CNode*>(m_pRoot), static_cast<CNode*>(m_pGarden),
                         static_cast<CNode*>(m_pTools), static_cast<CNode*>(m_pKitchen)})
            m_host.m_expanded.insert(p->GetID());
        m_view.SetCountPerPage(50);
        m_wnd.SetDocument(&m_host);
        m_wnd.RebuildAll(true);
    }
    ~SelectorTest() override { m_wnd.SetDocument(nullptr); }

    std::vector<std::string> Rows() const { return RowTexts(m_wnd); }
    CElement* ByCaption(const std::string& caption) const
    {
        if (caption == "root")
            return m_pRoot;
        for (CElement* p : {m_pGarden, m_pRoses, m_pBeds, m_pNorth, m_pTools, m_pSpade, m_pKitchen, m_pBread})
            if (p->GetCaption() == caption)
                return p;
        return nullptr;
    }
    int Row(const CNode* pNode) const { return m_wnd.GetItemIndexByNodeID(pNode->GetID()); }
    std::string Current() const
    {
        const auto* pElement = dynamic_cast<const CElement*>(m_wnd.GetCurrentNode());
        return pElement ? (pElement->GetCaption().empty() ? "root" : pElement->GetCaption()) : "-";
    }
    // The list view's count always equals the rows.
    void ExpectCountsAgree() const { EXPECT_EQ(m_view.GetItemCount(), m_wnd.GetCount()); }

    CRecordingRowView m_view;
    CFakeHostDocument m_host;
    CSelectorWnd m_wnd;
    CElement* m_pRoot = nullptr;
    CElement *m_pGarden, *m_pRoses, *m_pBeds, *m_pNorth, *m_pTools, *m_pSpade, *m_pKitchen, *m_pBread;
};

using RowList = std::vector<std::string>;

}  // namespace selectortest
