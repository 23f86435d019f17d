// CRubberStamps: the items whose content is offered for stamping into
// others, stream "STAMPS" (the layout of "TEMPLATES", Templates.h). The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/Templates.h"

class CRubberStamps : public CItemSetManager {
public:
    CRubberStamps() : CItemSetManager("STAMPS", CQBEvent::ET_TEMPLATE_ADDED, CQBEvent::ET_TEMPLATE_REMOVED, true) {}
    bool AddRubberStamp(const CQBXID& id) { return Add(id); }
    bool RemoveRubberStamp(const CQBXID& id) { return Remove(id); }
    bool IsRubberStamp(const CQBXID& id) const { return HaveProperty(id); }
    CQBXID GetRubberStampID(unsigned index) const { return GetID(index); }
};
