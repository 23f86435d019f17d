// The item payload of an event that a manager handles, with the assertions
// of a handler ("pEvent!=NULL", "pObj!=NULL",
// "pObj->GetType()==CQBEvObj::EOT_NODE"); null when there is none.
#pragma once

class CQBEvent;
class CQBEvNode;

CQBEvNode* NodePayload(const CQBEvent* pEvent);
