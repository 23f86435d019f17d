#include "corestore/document/QBXGlobal.h"

#include "corestore/document/QBX.h"
#include "platform/logbook/logbook.h"

#include <map>

namespace {

constexpr char kSource[] = "QBXGlobal";

// Made on first use, so that it outlives every document that entered it,
// also a document that is itself a static object.
std::map<CQBXID, CQBX*>& OpenDocuments()
{
    static std::map<CQBXID, CQBX*> documents;
    return documents;
}

}  // namespace

void CQBXGlobal::AddQBX(CQBX* pQBX)
{
    if (!pQBX) {
        _brassert_("pQBX", kSource, __LINE__);
        return;
    }
    OpenDocuments().emplace(pQBX->GetQBXID(), pQBX);
}

void CQBXGlobal::RemoveQBX(CQBX* pQBX)
{
    if (!pQBX) {
        _brassert_("pQBX", kSource, __LINE__);
        return;
    }
    OpenDocuments().erase(pQBX->GetQBXID());
}

CQBX* CQBXGlobal::GetQBXByGuid(const GUID& guid)
{
    auto& documents = OpenDocuments();
    auto it = documents.find(CQBXID(guid));
    return it == documents.end() ? nullptr : it->second;
}
