// A receiver that keeps the property lists of the property-changed events
// (ET_PROPERTY_CHANGED) it sees, with their items, in order. Main thread of
// the test only.
#pragma once

#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEventSender.h"

#include <vector>

namespace testsupport {

class CPropertyProbe : public CQBEventReceiver {
public:
    void OnEventBegin(const CQBEvent*) override {}
    void OnEventEnd(const CQBEvent* pEvent) override
    {
        if (pEvent->GetType() != CQBEvent::ET_PROPERTY_CHANGED)
            return;
        auto* pObj = static_cast<CQBEvNode*>(pEvent->GetObj());
        std::vector<int> list(pObj->GetPropertyList().begin(), pObj->GetPropertyList().end());
        events.push_back({pObj->GetNode(), list});
    }
    // How many events named the item with the property.
    int Count(const CNode* pNode, int property) const
    {
        int n = 0;
        for (const Seen& seen : events) {
            if (seen.pNode == pNode && seen.properties == std::vector<int> {property})
                ++n;
        }
        return n;
    }
    struct Seen {
        CNode* pNode;
        std::vector<int> properties;
    };
    std::vector<Seen> events;
};

}  // namespace testsupport
