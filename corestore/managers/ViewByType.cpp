#include "corestore/managers/ViewByType.h"

#include "corestore/Raise_p.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EmailContainer.h"
#include "corestore/mail/Message.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/Element.h"

namespace {

constexpr const char* kSource = "ViewByType";

bool IsMail(NODETYPE type)
{
    return type == NT_EMAIL || type == NT_EMAIL_10 || type == NT_EMAIL_11;
}

}  // namespace

bool CViewByType::TypeBits(const CNode* pNode, bool& wholeSubtree) const
{
    const NODETYPE type = pNode->GetNodeType();
    const auto* pElement = dynamic_cast<const CElement*>(pNode);
    auto any = [this](std::initializer_list<std::pair<unsigned, bool>> tests) {
        for (const auto& [bit, holds] : tests)
            if (m_Bits.test(bit) && holds)
                return true;
        return false;
    };
    if (IsMail(type)) {
        const auto* pMessage = dynamic_cast<const CMessage*>(pNode);
        const bool bIncoming = pMessage && pMessage->IsIncoming();
        const bool bSent = pMessage && pMessage->IsWasSent();
        return any({{25, true},
                    {30, pElement && !pElement->IsWasRead() && !pElement->IsInRecycleBin()},
                    {26, bIncoming},
                    {27, bSent},
                    {28, pMessage && !bIncoming && !bSent},
                    {29, pMessage && pMessage->IsSendingFailed()},
                    {9, pElement && pElement->HasAttachments()}});
    }
    switch (type) {
    case NT_NOTE: {
        const auto* pNote = dynamic_cast<const CNoteNode*>(pNode);
        return any({{0, pNote && pNote->IsFormReply()}, {9, pElement && pElement->HasAttachments()}});
    }
    case NT_IMAGE:
        return any({{1, true}});
    case NT_DELIVERY: {
        const auto* pContainer = dynamic_cast<const CEmailContainer*>(pNode);
        return any({{6, pContainer && pContainer->IsSPAMFilter()}, {2, true}, {25, true}});
    }
    case NT_GROUP_DELIVERY:
        return any({{2, true}, {25, true}});
    case NT_EMAIL_FILTER: {
        const auto* pContainer = dynamic_cast<const CEmailContainer*>(pNode);
        return any({{5, true}, {6, pContainer && pContainer->IsSPAMFilter()}});
    }
    case NT_FILE: {
        const auto* pFile = dynamic_cast<const CFileNode*>(pNode);
        return any({{7, true}, {8, pFile && pFile->IsOpen()}, {11, pFile && pFile->IsLocalMail()}});
    }
    case NT_LOCAL_MAIL:
        return any({{11, true}});
    case NT_ATTACHMENT:
        return any({{9, true}});
    case NT_FOLDER_LINK:
    case NT_FILE_MANAGER:
    case NT_FILE_LINK:
        return any({{10, true}});
    case NT_FORM:
        wholeSubtree = m_Bits.test(12);
        return wholeSubtree;
    case NT_DATABASE: {
        const auto* pBase = dynamic_cast<const CFormBase*>(pNode);
        const bool bGrid = pBase && pBase->GetGridMode();
        wholeSubtree = (m_Bits.test(16) && bGrid) || (m_Bits.test(13) && !bGrid);
        return wholeSubtree;
    }
    case NT_DATABASE_27:
        return any({{14, true}});
    case NT_REPORT:
        return any({{15, true}});
    case NT_CALENDAR:
    case NT_CALENDAR_TOPIC:
    case NT_CALENDAR_TASK:
        return any({{18, true}});
    case NT_RECYCLE:
        return any({{19, true}});
    case NT_OLE:
        return any({{20, true}});
    case NT_WEB_PAGE:
        return any({{21, true}});
    default:
        return false;
    }
}

bool CViewByType::CommonBits(const CNode* pNode, bool& wholeSubtree) const
{
    const auto* pElement = dynamic_cast<const CElement*>(pNode);
    if (!pElement)
        return false;
    const int level = pElement->GetTodoLevel();
    if ((m_Bits.test(33) && level == 1) || (m_Bits.test(32) && level == 2) || (m_Bits.test(31) && level == 3)) {
        wholeSubtree = true;
        return true;
    }
    if ((m_Bits.test(34) && pElement->IsCheckMark()) || (m_Bits.test(36) && pElement->IsReadOnly()) ||
        (m_Bits.test(38) && pElement->IsSearchBarrier()) || (m_Bits.test(43) && pElement->IsLockedForDelete()))
        return true;
    CQBX* pDoc = pNode->GetQBX();
    const CQBXID& id = pNode->GetID();
    if (pDoc && m_Bits.test(35) && pDoc->GetTicklerManager().GetTickler(id))
        return true;
    if (m_Bits.test(37) && pElement->IsPinupMode())
        return true;
    if (pDoc && ((m_Bits.test(39) && pDoc->GetBookmarkMgr().HaveBookmark(id)) ||
                 (m_Bits.test(40) && pDoc->GetTemplates().IsTemplate(id)) ||
                 (m_Bits.test(41) && pDoc->GetDefaultTemplates().IsNodeDefaultTemplate(pNode))))
        return true;
    if (m_Bits.test(17)) {
        const auto* pParent = dynamic_cast<const CElement*>(pNode->GetParent());
        if (pElement->IsSelectorGrid() || (pParent && pParent->IsSelectorGrid()))
            return true;
    }
    return m_Bits.test(30) && !pElement->IsWasRead() && !pElement->IsInRecycleBin();
}

bool CViewByType::IsNodeViewByType(const CNode* pNode, bool& wholeSubtree) const
{
    wholeSubtree = false;
    if (!pNode || m_Bits.none())
        return false;
    return TypeBits(pNode, wholeSubtree) || CommonBits(pNode, wholeSubtree);
}

bool CViewByType::GetFilter(CQBFilter* pFilter, CNode* pNode) const
{
    corestore::RaiseUnless(pFilter != nullptr, "pFilter != NULL", kSource);
    corestore::RaiseUnless(pNode != nullptr, "pNode != NULL", kSource);
    const auto* pElement = dynamic_cast<const CElement*>(pNode);
    bool bWhole = false;
    const bool bMatched = !(pElement && pElement->IsInRecycleBin()) && IsNodeViewByType(pNode, bWhole);
    bool bChildMatched = false;
    if (!(pElement && pElement->IsSearchBarrier())) {
        for (int i = 0; i < pNode->GetChildrenAllCount(); ++i) {
            CNode* pChild = pNode->GetNodeAll(i);
            corestore::RaiseUnless(pChild != nullptr, "pNode != NULL", kSource);
            bChildMatched = GetFilter(pFilter, pChild) || bChildMatched;
        }
    }
    if (!bMatched && !bChildMatched)
        return false;
    // A descendant's match shows the item expanded.
    const CFilterData data((bMatched ? CFilterData::kMatched : 0u) | (bChildMatched ? CFilterData::kExpanded : 0u));
    // The item's own word first: the tree keeps what is there already.
    pFilter->AddNode(pNode->GetID(), &data);
    if (bWhole || pNode->ShowChildInFilter())
        pFilter->AddNodeTree(pNode, nullptr, !bMatched);
    return true;
}
