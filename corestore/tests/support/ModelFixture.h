// The fixture of the document-level model tests: a document with a deletion
// manager, the event-contract checker attached before anything happens, and
// a probe whose journal the tests read, and options that answer nothing
// (as a document of the programs always has). Items are made through the
// document's factory. Main thread of the test only.
#pragma once

#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/Element.h"
#include "corestore/document/QBX.h"

#include "corestore/tests/support/EventContractChecker.h"
#include "corestore/tests/support/FakeOptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

class ModelTest : public ::testing::Test {
protected:
    ModelTest() : m_Checker(m_Doc)
    {
        m_Doc.SetOptions(&m_DefaultOptions);
        m_Doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
        m_Checker.AddProbe("probe");
    }

    // An item of the kind with the caption, not yet placed.
    CElement* Make(NODETYPE type, const std::string& caption = {})
    {
        auto* pElement = dynamic_cast<CElement*>(m_Doc.CreateNode(type, false));
        EXPECT_NE(pElement, nullptr);
        if (pElement && !caption.empty())
            pElement->SetCaption(caption);
        return pElement;
    }

    // An item placed at the end of the parent's children.
    CElement* Add(CNode* pParent, NODETYPE type, const std::string& caption = {})
    {
        CElement* pElement = Make(type, caption);
        pParent->AddNode(pElement);
        return pElement;
    }

    // The events the probe received since the last clear, as "B5" / "E5"
    // (begin and end of ET_NODE_INSERTED), leaving out the kinds in skip (by
    // default the size resets).
    std::vector<std::string> Events(const std::set<int>& skip = {CQBEvent::ET_SIZES_RESET}) const
    {
        std::vector<std::string> out;
        for (const ProbeCall& call : m_Checker.GetJournal()) {
            if (skip.count(call.type))
                continue;
            out.push_back((call.bBegin ? "B" : "E") + std::to_string(static_cast<int>(call.type)));
        }
        return out;
    }
    // Only the events of these kinds.
    std::vector<std::string> EventsOf(const std::set<int>& kinds) const
    {
        std::vector<std::string> out;
        for (const ProbeCall& call : m_Checker.GetJournal()) {
            if (kinds.count(call.type))
                out.push_back((call.bBegin ? "B" : "E") + std::to_string(static_cast<int>(call.type)));
        }
        return out;
    }
    void ClearEvents() { m_Checker.ClearJournal(); }
    // What Events and EventsOf list for events of these kinds, each begun
    // and ended before the next.
    static std::vector<std::string> Brackets(std::initializer_list<CQBEvent::Type> types)
    {
        std::vector<std::string> out;
        for (CQBEvent::Type type : types) {
            out.push_back("B" + std::to_string(static_cast<int>(type)));
            out.push_back("E" + std::to_string(static_cast<int>(type)));
        }
        return out;
    }

    CFakeOptions m_DefaultOptions;
    CQBX m_Doc;
    CEventContractChecker m_Checker;
};

}  // namespace testsupport
