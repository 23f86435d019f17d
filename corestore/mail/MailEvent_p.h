// Internal to corestore: the property-changed event that the mail items'
// setters open around their change. The thread that owns the model uses it.
#pragma once

#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"

#include <memory>

namespace mailitems {

// One ET_PROPERTY_CHANGED for the item and the property, begun now and ended
// when the object goes; silent for an item without a document.
class CPropertyEvent {
public:
    CPropertyEvent(CNode* pNode, ELEM_PROPERTY property)
        : m_Event(pNode->GetQBX(), CQBEvent::ET_PROPERTY_CHANGED, Payload(pNode, property), false, true)
    {
    }

private:
    static std::unique_ptr<CQBEvObj> Payload(CNode* pNode, ELEM_PROPERTY property)
    {
        auto pObj = std::make_unique<CQBEvNode>(pNode);
        pObj->GetPropertyList().push_back(property);
        return pObj;
    }

    CQBEvent m_Event;
};

}  // namespace mailitems
