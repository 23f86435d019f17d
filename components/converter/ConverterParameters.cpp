/*
 * Publishes one conversion's state through a thread-local pointer, so that each thread sees its
 * own parameters, and implements the lookups between old items and node identifiers. The pointer
 * does not own its target: it must be replaced or set to null before the parameters are destroyed.
 */
#include "components/converter/ConverterParameters.h"

#include "components/converter/elements/Attachments.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

namespace old_qb {
namespace {

thread_local CConverterParameters* g_pConverterThreadParameters = nullptr;

}  // namespace

bool CConverterMap::Add(const CElementData* pElement, const CQBXID& id)
{
    // emplace keeps the first identifier when the item is already a key.
    return emplace(pElement, id).second;
}

bool CConverterMap::GetNodeID(const CElementData* pElement, CQBXID& id) const
{
    QBX_ASSERT(nullptr != pElement);
    auto it = find(pElement);
    // On a miss the caller's id stays untouched.
    if (it == end())
        return false;
    id = it->second;
    return true;
}

bool CConverterMap::Contains(const CElementData* pElement) const
{
    QBX_ASSERT(nullptr != pElement);
    return find(pElement) != end();
}

const CElementData* CConverterMap::FindElement(const CQBXID& id) const
{
    QBX_ASSERT(!id.IsNull());
    // The map is keyed by item, so this reverse lookup walks it linearly.
    for (const auto& [element, nodeId] : *this) {
        if (nodeId == id)
            return element;
    }
    return nullptr;
}

CConverterParameters::CConverterParameters()
    : m_pElementDataAttachmentList(std::make_unique<CAttachmentList>()),
      m_pCheckUpdateThreadData(std::make_unique<CCheckUpdateThreadData>())
{
}

// Defined here because the unique_ptr members need the complete CAttachmentList, which the header
// only declares.
CConverterParameters::~CConverterParameters() = default;

void CConverterParameters::ClearMaps()
{
    // Only the maps are emptied; the special items and counters keep their values.
    ConvertMap.clear();
    LinkChainMap.clear();
    IdentifierMap.clear();
    QBXContextConvertMap.clear();
}

CConverterParameters* GetConverterParametersRaw()
{
    return g_pConverterThreadParameters;
}

void SetConverterParametersRaw(CConverterParameters* pParameters)
{
    g_pConverterThreadParameters = pParameters;
}

CConverterParameters& GetConverterParameters()
{
    if (!g_pConverterThreadParameters) {
        QBX_ASSERT(g_pConverterThreadParameters);
        CQBXException::RaiseError("No conversion runs on this thread", nullptr, "ConverterParameters", -1);
    }
    return *g_pConverterThreadParameters;
}

}  // namespace old_qb
