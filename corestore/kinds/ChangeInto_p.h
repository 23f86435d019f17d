// Internal to corestore: what the targets of a change into another kind share.
#pragma once

#include "corestore/tree/Node.h"
#include "corestore/Raise_p.h"

namespace changeinto {

// A topic or one of its special kinds, which every target takes as a topic.
inline bool IsTopicKind(NODETYPE type)
{
    return type == NT_TOPIC || type == NT_TRANSPORTER || type == NT_INBOX || type == NT_SENT_ITEMS;
}

// The source as its class; raises the condition when it is not one.
template <class T>
const T& Cast(const CNode& source, const char* condition, const char* pSource)
{
    const auto* p = dynamic_cast<const T*>(&source);
    corestore::RaiseUnless(p != nullptr, condition, pSource);
    return *p;
}

}  // namespace changeinto
