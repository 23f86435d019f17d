/*
 * Owns the document's contexts in list order and moves them between memory and storage. Load reads
 * the list stream through ReadList and then has CSaveLoad load each context; Save writes the list,
 * then the contexts that need it, then deletes the streams of contexts that are gone. Two pieces
 * of state steer this: m_bChanged says the list differs from the main file, and m_Stored holds the
 * identifiers believed to have a stream there. The event handlers keep contexts in step with the
 * tree, and work begun in OnEventBegin for a replaced identifier or a context switch is finished
 * in OnEventEnd.
 */
#include "corestore/managers/ContextMgr.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/events/QBEvent.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/NodePayload_p.h"
#include "corestore/Raise_p.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>
#include <exception>

namespace {
constexpr char kSource[] = "ContextMgr";
constexpr char kListName[] = "CONTEXTS";
constexpr int kHeaderFrom = 1019;
constexpr int kNoHeaderVersion = 1018;

bool HasRibbon(int version)
{
    return version >= 1011 && version <= 1018;
}

// Each root number has its own list stream: n = 2 gives "CONTEXTS2".
std::u16string ListStreamName(unsigned n)
{
    return Utf8ToUtf16(std::string(kListName) + std::to_string(n));
}
}  // namespace

// Clearing here destroys the contexts while the other members still exist. Left to member
// destruction they would go last, since m_Contexts is declared first.
CContextMgr::~CContextMgr()
{
    try {
        _brtrace_("L0");
        m_Contexts.clear();
        _brtrace_("L1");
    } catch (...) {
        _brtrace_("Crash in ~CContextMgr\n");
    }
}

// --- The list ---------------------------------------------------------------------------

CQBXContext* CContextMgr::CreateContext(const CQBXID& id, int pos)
{
    auto pContext = std::make_unique<CQBXContext>(m_pQBX, id);
    CQBXContext* p = pContext.get();
    // A position at or past the end appends as well: with 3 contexts, pos 3 appends and pos 2
    // inserts before the last one.
    if (pos < 0 || pos >= GetContextCount())
        m_Contexts.push_back(std::move(pContext));
    else
        m_Contexts.insert(m_Contexts.begin() + pos, std::move(pContext));
    m_bChanged = true;
    return p;
}

CQBXContext* CContextMgr::CreateTempContext()
{
    // The temporary context stands in the same list as the others, so lookups find it and a Save
    // made meanwhile includes it. End its life with DeleteTempContext, which leaves m_bChanged
    // alone too.
    m_Contexts.push_back(std::make_unique<CQBXContext>(m_pQBX));
    return m_Contexts.back().get();
}

void CContextMgr::DeleteTempContext(CQBXContext* pContext)
{
    if (!pContext)
        return;
    // The filter goes first because its identifier is read from the context, which is destroyed
    // below. DeleteContext does not touch the filter.
    if (!pContext->GetFilterID().IsNull() && m_pQBX)
        m_pQBX->GetFilterManager().RemoveFilter(pContext->GetFilterID());
    // The list owns its contexts, so erasing the entry destroys the object. Only a context the
    // list does not hold is deleted directly; the caller gives up ownership either way and must
    // not use the pointer again.
    auto it = std::find_if(m_Contexts.begin(), m_Contexts.end(), [&](const auto& p) { return p.get() == pContext; });
    if (it != m_Contexts.end())
        m_Contexts.erase(it);
    else
        delete pContext;
}

void CContextMgr::DeleteContext(CQBXContext* pContext)
{
    if (!pContext)
        return;
    auto it = std::find_if(m_Contexts.begin(), m_Contexts.end(), [&](const auto& p) { return p.get() == pContext; });
    if (it != m_Contexts.end()) {
        m_Contexts.erase(it);
        m_bChanged = true;
    } else {
        delete pContext;
    }
}

void CContextMgr::Clear()
{
    // m_Stored stays as it is, so that the next save to the main file still knows which context
    // streams to delete.
    m_Contexts.clear();
    m_bChanged = true;
}

CQBXContext* CContextMgr::GetContext(const CQBXID& id) const
{
    for (const auto& p : m_Contexts)
        if (p->GetID() == id)
            return p.get();
    return nullptr;
}

CQBXContext* CContextMgr::GetContext(int index) const
{
    return index >= 0 && index < GetContextCount() ? m_Contexts[static_cast<std::size_t>(index)].get() : nullptr;
}

int CContextMgr::GetContextPosition(const CQBXID& id) const
{
    for (std::size_t i = 0; i < m_Contexts.size(); ++i)
        if (m_Contexts[i]->GetID() == id)
            return static_cast<int>(i);
    return -1;
}

CQBXContext* CContextMgr::FindContext(const char* pName) const
{
    const std::string name = pName ? pName : "";
    for (const auto& p : m_Contexts)
        if (p->GetName() == name)
            return p.get();
    return nullptr;
}

CQBXContext* CContextMgr::FindDefaultContext() const
{
    // A default identifier that names no present context falls through to the first one.
    // m_DefaultID itself is not corrected.
    if (CQBXContext* p = m_DefaultID.IsNull() ? nullptr : GetContext(m_DefaultID))
        return p;
    return m_Contexts.empty() ? nullptr : m_Contexts.front().get();
}

CQBXContext* CContextMgr::GetDefaultContext()
{
    if (CQBXContext* p = FindDefaultContext())
        return p;
    // The new context does not become m_DefaultID; later calls find it as the first in the list.
    return CreateContext(-1);
}

bool CContextMgr::IsExpandedInDefaultContext(const CQBXID& item) const
{
    const CQBXContext* pContext = FindDefaultContext();
    return pContext && pContext->IsNodeExpanded(item);
}

bool CContextMgr::MoveContext(int from, int to)
{
    const int n = GetContextCount();
    if (from < 0 || from >= n)
        corestore::Assert("fromPos >= 0 && fromPos < nContext", kSource, __LINE__);
    if (to < 0 || to >= n)
        corestore::Assert("toPos >= 0 && toPos < nContext", kSource, __LINE__);
    // Must come before the clamping: with n = 0 the upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (n == 0)
        return false;
    from = std::clamp(from, 0, n - 1);
    to = std::clamp(to, 0, n - 1);
    if (from == to)
        return false;
    // The target counts in the list after the removal, so the context ends up exactly at that
    // index: moving 0 to 2 in A, B, C leaves B, C after the erase and gives B, C, A.
    auto pContext = std::move(m_Contexts[static_cast<std::size_t>(from)]);
    m_Contexts.erase(m_Contexts.begin() + from);
    m_Contexts.insert(m_Contexts.begin() + to, std::move(pContext));
    m_bChanged = true;
    return true;
}

void CContextMgr::SetRibbonState(const char* pText)
{
    std::string text = pText ? pText : "";
    // Setting the same text again must not mark the manager changed, or the file would be written
    // for nothing.
    if (text != m_sRibbonState) {
        m_sRibbonState = std::move(text);
        m_bChanged = true;
    }
}

void CContextMgr::CreateDuplicates(const CNodePath& newPath, const CNodePath& oldPath)
{
    for (auto& p : m_Contexts)
        p->CreateDuplicates(newPath, oldPath);
}

// --- Stream -------------------------------------------------------------------------------

bool CContextMgr::IsForeignFile(const CSaveLoad& saveLoad) const
{
    // A data file below the document's own: its contexts are only added.
    return saveLoad.IsFile() && (!m_pQBX || saveLoad.GetNode() != m_pQBX->GetRootElement());
}

// False means that the stream could not be opened; a count that does not fit raises instead.
// Callers treat that differently: Load reports it and discards the contexts, ReadStoredIDs answers
// with an empty list, and LoadAdditional lets it pass to its caller.
bool CContextMgr::ReadList(CSaveLoad& saveLoad, unsigned n, ListHead& head)
{
    CQBXStreamHelper sh;
    if (!saveLoad.OpenStream(ListStreamName(n).c_str(), sh))
        return false;
    const int fileVersion = saveLoad.GetStreamVersion();
    // The version assumed when the stream has no header: a file version of 1010 is taken as it is,
    // while 0 or 1020 gives 1018.
    const int defaultVersion = fileVersion > 0 && fileVersion < kNoHeaderVersion ? fileVersion : kNoHeaderVersion;
    const int version = CElementPropertyManager::ReadNamedHeader(kListName, sh, defaultVersion);
    sh >> head.nCount >> head.defaultID;
    if (HasRibbon(version))
        sh >> head.ribbon;
    // Checked before the resize, so that a damaged count cannot ask for a huge allocation. A count
    // of 3 needs 48 bytes left; the 64-bit product cannot overflow.
    corestore::RaiseUnless(head.nCount >= 0 && static_cast<std::uint64_t>(head.nCount) * 16 <= sh.GetRemaining(),
                           "nCount <= nRemaining", "The contexts' count does not match their stream", kSource);
    head.ids.resize(static_cast<std::size_t>(head.nCount));
    for (CQBXID& id : head.ids)
        sh >> id;
    return true;
}

std::vector<CQBXID> CContextMgr::ReadStoredIDs(CSaveLoad& saveLoad, unsigned n)
{
    ListHead head;
    try {
        if (ReadList(saveLoad, n, head))
            return head.ids;
    } catch (const CQBXException&) {
    }
    return {};
}

void CContextMgr::Reported(const std::string& text)
{
    _brtrace_("Context loading error: %s\n", text.c_str());
    ui::GetPrompt().MessageBox(nullptr, text, "Context loading error", MB_OK | MB_ICONERROR);
}

void CContextMgr::Load(CSaveLoad* pSaveLoad, unsigned n, bool b)
{
    if (!pSaveLoad || IsForeignFile(*pSaveLoad))
        return;
    const bool bFile = pSaveLoad->IsFile();
    // Only the main file defines the default and the stored identifiers. A transfer storage leaves
    // both alone, and its contexts are simply loaded.
    if (bFile) {
        m_Stored.clear();
        m_DefaultID = CQBXID();
    }
    bool bError = false;
    // Declared outside the try block because the cleanup after a failure needs the identifiers
    // read so far.
    ListHead head;
    try {
        // Most files have no contexts: a missing list is not a fault here.
        if (!ReadList(*pSaveLoad, n, head))
            return;
        if (!head.ribbon.empty())
            m_sRibbonState = head.ribbon;
        if (bFile) {
            m_DefaultID = head.defaultID;
            m_Stored = head.ids;
        }
        for (const CQBXID& id : head.ids)
            pSaveLoad->LoadContext(id, b, n, false);
    } catch (const CQBXException& e) {
        Reported(e.GetErrorMessage());
        bError = true;
    } catch (const std::exception& e) {
        Reported(e.what());
        bError = true;
    }
    // One unreadable context discards all of them, those already loaded included, together with
    // the list stream. When the list itself failed on its count, head.ids is still empty and no
    // context stream is deleted.
    if (bError) {
        m_Contexts.clear();
        if (FAILED(pSaveLoad->DestroyElement(ListStreamName(n).c_str())))
            _brassert_("SUCCEEDED(hResDel)", kSource, __LINE__);
        // The contexts' own streams go too: the stream map would name them
        // as items that cannot be read.
        for (const CQBXID& id : head.ids) {
            DeleteStreamOf(*pSaveLoad, id, n);
            pSaveLoad->ForgetStreamName(id);
        }
        m_Stored.clear();
        m_bChanged = true;
    }
    // CreateContext raises the flag, so it is set anew once a file is loaded: down after a good
    // load, up after a failed one, which makes ShouldSave ask for a save.
    if (bFile)
        m_bChanged = bError;
}

void CContextMgr::LoadAdditional(CSaveLoad* pSaveLoad, unsigned n, bool b)
{
    if (!pSaveLoad)
        return;
    ListHead head;
    if (!ReadList(*pSaveLoad, n, head))
        return;
    for (const CQBXID& id : head.ids) {
        // Taken before the load, since afterwards the context is found in both cases. One already
        // present by identifier is not a newcomer and must not be merged away by its name.
        const bool bExisted = GetContext(id) != nullptr;
        pSaveLoad->LoadContext(id, b, n, false);
        CQBXContext* pContext = GetContext(id);
        if (!pContext) {
            _brassert_("pContext", kSource, __LINE__);
            continue;
        }
        if (bExisted)
            continue;
        // If "Work" is present and the file brings another "Work" with a different identifier, the
        // present one takes in the new one's content and the new one is deleted.
        for (auto& p : m_Contexts) {
            if (p.get() != pContext && p->GetName() == pContext->GetName()) {
                p->Integrate(*pContext);
                DeleteContext(pContext);
                // Needed for more than speed: DeleteContext erased an element of the vector being
                // walked, so the loop cannot go on.
                break;
            }
        }
    }
}

bool CContextMgr::Save(CSaveLoad* pSaveLoad, unsigned n, bool bForce)
{
    if (!pSaveLoad) {
        _brassert_("p", kSource, __LINE__);
        return false;
    }
    if (IsForeignFile(*pSaveLoad))
        return false;
    const bool bFile = pSaveLoad->IsFile();
    // A document that never had contexts writes none.
    if (m_Contexts.empty() && m_Stored.empty())
        return false;
    // Reached without contexts when m_Stored still names some: a changed list is then written with
    // count 0, and the last step deletes the leftover streams. The result tells whether anything
    // was written or deleted.
    bool bWritten = false;
    // A transfer storage gets the list every time, while the main file gets it only when it
    // changed or the caller forces it.
    if (!bFile || m_bChanged || bForce) {
        CQBXStreamHelper sh;
        if (!pSaveLoad->CreateStream(ListStreamName(n).c_str(), sh)) {
            _brassert_("bOk", kSource, __LINE__);
            return false;
        }
        const int version = pSaveLoad->GetSavingVersion();
        if (version > kHeaderFrom) {
            std::vector<BYTE> header = CElementPropertyManager::MakeNamedHeader(kListName, version);
            sh.Write(header.data(), static_cast<unsigned long>(header.size()));
        }
        // ReadList takes the fields in this order, so a change here needs the same change there.
        sh << static_cast<std::int32_t>(m_Contexts.size()) << m_DefaultID;
        if (HasRibbon(version))
            sh << m_sRibbonState;
        for (const auto& p : m_Contexts)
            sh << p->GetID();
        // Writing to a transfer storage leaves the flag up, because the main file still lacks the
        // change.
        if (bFile)
            m_bChanged = false;
        bWritten = true;
    }
    for (const auto& p : m_Contexts) {
        corestore::RaiseUnless(p != nullptr, "pContext!=NULL", kSource);
        const bool bHasStream = pSaveLoad->NodeStreamExists(p->GetID());
        if (!bFile) {
            pSaveLoad->SaveContext(p->GetID(), bForce || !bHasStream, false, n);
        } else if (p->IsManual()) {
            // A manual context is written to the file only when it has no stream there yet. Even
            // bForce does not overwrite the stored one.
            if (bHasStream)
                continue;
            pSaveLoad->SaveContext(p->GetID(), true, false, n);
        } else if (bForce || p->IsContextDirty() || !bHasStream) {
            pSaveLoad->SaveContext(p->GetID(), bForce || !bHasStream, false, n);
        } else {
            continue;
        }
        bWritten = true;
    }
    if (bFile) {
        // Runs after the contexts are written. With m_Stored A, B and contexts A, C, the stream of
        // B is deleted and the loop below adds C, leaving A, C. If B cannot be deleted the result
        // is A, B, C, and the next save tries again.
        for (auto it = m_Stored.begin(); it != m_Stored.end();) {
            if (!GetContext(*it) && DeleteStreamOf(*pSaveLoad, *it, n)) {
                pSaveLoad->ForgetStreamName(*it);
                it = m_Stored.erase(it);
                bWritten = true;
            } else {
                ++it;
            }
        }
        for (const auto& p : m_Contexts)
            if (std::find(m_Stored.begin(), m_Stored.end(), p->GetID()) == m_Stored.end())
                m_Stored.push_back(p->GetID());
    }
    return bWritten;
}

bool CContextMgr::DeleteStreamOf(CSaveLoad& saveLoad, const CQBXID& id, unsigned n)
{
    // The exception stops here so that one stubborn stream does not abort the rest of a save or of
    // the cleanup in Load.
    try {
        return saveLoad.NodeStreamExists(id) && saveLoad.DeleteNodeStream(id, n);
    } catch (const CQBXException& e) {
        // A stream that will not go stays listed for the next save.
        e.ReportError(nullptr, "Cannot delete unused context stream", false);
        return false;
    }
}

bool CContextMgr::ShouldSave(const CSaveLoad& saveLoad, const CNode* pSavedNode) const
{
    const CNode* pNode = pSavedNode ? pSavedNode : saveLoad.GetNode();
    if (!pNode) {
        _brassert_("pSavedNode", kSource, __LINE__);
        return false;
    }
    if (!saveLoad.IsFile())
        return m_bChanged || !m_Contexts.empty();
    if (IsForeignFile(saveLoad))
        return false;
    // A change of the list alone must reach the file too.
    if (m_bChanged)
        return true;
    auto& mutableLoad = const_cast<CSaveLoad&>(saveLoad);
    // Follows the choice Save makes: unsaved changes in a manual context do not count, but a
    // missing stream counts for each kind of context.
    return std::any_of(m_Contexts.begin(), m_Contexts.end(), [&](const auto& p) {
        return (p->IsContextDirty() && !p->IsManual()) || !mutableLoad.NodeStreamExists(p->GetID());
    });
}

// --- Events ---------------------------------------------------------------------------------

void CContextMgr::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent!=NULL", kSource, __LINE__);
        return;
    }
    // From here until the switch ends, the other events are ignored in both handlers. Both test
    // for the switch before they test the flag, otherwise it could never come down again.
    if (pEvent->GetType() == CQBEvent::ET_CONTEXT_SWITCH) {
        m_bSwitching = true;
        return;
    }
    if (m_bSwitching)
        return;
    switch (pEvent->GetType()) {
    case CQBEvent::ET_NODE_ID_REPLACED: {
        // The path is taken now, while the old identifier still finds the item; OnEventEnd passes
        // it on with the new one. If the item is not found the path stays empty and OnEventEnd
        // changes nothing.
        m_ChangingItem = CNodePath();
        const auto* pIDs = dynamic_cast<const CQBEvIDs*>(pEvent->GetObj());
        if (pIDs && m_pQBX) {
            if (const CNode* pNode = m_pQBX->GetNodeByID(pIDs->GetID1(), false, true))
                m_ChangingItem = CNodePath(pNode);
        }
        break;
    }
    // Items deleted because their file is closing keep their entries in the contexts. Other
    // deletions are handled at the beginning of the event, before the item object is destroyed.
    case CQBEvent::ET_NODE_DELETED: {
        // The items below a data file are still reachable here.
        if (pEvent->HasParent(CQBEvent::ET_FILE_CLOSING) || m_Contexts.empty())
            break;
        const CQBEvNode* pObj = NodePayload(pEvent);
        if (!pObj)
            break;
        const CNode* pNode = pObj->GetNode();
        CNodePath path;
        path.SetTargetNodeID(pObj->GetID());
        for (auto& p : m_Contexts)
            p->RemoveNodeContexts(path, pNode && pNode->IsFile());
        break;
    }
    default:
        break;
    }
}

void CContextMgr::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent!=NULL", kSource, __LINE__);
        return;
    }
    const CQBEvent::Type type = pEvent->GetType();
    if (type == CQBEvent::ET_CONTEXT_SWITCH) {
        m_bSwitching = false;
        const CQBEvObj* pObj = pEvent->GetObj();
        // The type test guards the static_cast below, which checks nothing itself.
        if (!pObj || pObj->GetType() != CQBEvObj::EOT_IDS) {
            _brassert_("pObj->GetType()==CQBEvObj::EOT_IDS", kSource, __LINE__);
            return;
        }
        const auto& ids = static_cast<const CQBEvIDs&>(*pObj);
        // The second identifier is the context switched to. Switching to the present default
        // leaves the list unchanged.
        if (ids.GetID2() != m_DefaultID) {
            m_DefaultID = ids.GetID2();
            m_bChanged = true;
        }
        return;
    }
    if (m_bSwitching)
        return;
    if (type == CQBEvent::ET_NODE_ID_REPLACED) {
        const auto* pIDs = dynamic_cast<const CQBEvIDs*>(pEvent->GetObj());
        if (m_ChangingItem.IsValid() && pIDs) {
            for (auto& p : m_Contexts)
                p->OnAfterNodeIDChanged(m_ChangingItem, pIDs->GetID2());
        }
        m_ChangingItem = CNodePath();
        return;
    }
    // Only the outermost event of its type counts; an opening nested in another opening is not
    // recorded.
    if ((type == CQBEvent::ET_FILE_OPENED || type == CQBEvent::ET_FILE_CLOSING) && !pEvent->HasParent(type)) {
        // Only a document that keeps contexts records it: a file opened
        // makes none.
        CQBXContext* pContext = FindDefaultContext();
        CNode* pNode = pEvent->ExtractEventNode();
        auto* pFile = dynamic_cast<CFileNode*>(pNode);
        if (!pContext || !pFile)
            return;
        _brtrace_("\nCM::FOC");
        CSelectorContextKeeper keeper(pContext, pFile);
        if (keeper.HaveContext()) {
            // Both conditions are needed: an opening that ends with the file still not open is
            // recorded as closed. Closing also collapses the item, while opening does not expand
            // it.
            const bool bOpen = type == CQBEvent::ET_FILE_OPENED && pFile->IsOpen();
            keeper->SetOpenInSelector(bOpen);
            if (!bOpen)
                keeper->SetExpanded(false);
        }
    }
}
