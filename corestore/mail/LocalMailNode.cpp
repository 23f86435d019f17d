/*
 * Passes items on to a data file outside the document. AcceptNodeFrom hands a dropped item to
 * AppendToClosedFile, which duplicates it, marks the caption, delivers the duplicate and then
 * deletes it from the document; only a true result lets a move delete the source. The file path is
 * the one field kept here, announced when SetFilePath changes it and set silently while loading.
 */
#include "corestore/mail/LocalMailNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/mail/MailEvent_p.h"
#include "corestore/Raise_p.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"
#include "plaintools/StringUtils.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"

namespace {

constexpr char kSource[] = "LocalMailNode";

}  // namespace

bool CLocalMailNode::IsChildCompatible(NODETYPE type) const
{
    return kinds::TopicAccepts(type, "CLocalMailNode", true);
}

bool CLocalMailNode::IsDataEqual(const CNode*, bool) const
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

void CLocalMailNode::SetFilePath(const std::string& path)
{
    if (path == m_csFilePath)
        return;
    CQBX* pQBX = GetQBX();
    if (!pQBX || pQBX->IsProcessing(CQBEvent::ET_FILE_LOADING)) {
        m_csFilePath = path;
        return;
    }
    // Opened before the path changes and ended on return, so the assignment and SetDirty both fall
    // inside the event.
    mailitems::CPropertyEvent event(this, EP_FILE_PATH);
    m_csFilePath = path;
    SetDirty(true, true, true);
}

bool CLocalMailNode::AppendToClosedFile(const CNodeVector& nodes)
{
    if (IsReadOnly()) {
        corestore::Assert("!IsReadOnly()", kSource, __LINE__);
        return false;
    }
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX", kSource);
    const std::string path = GetFilePath();
    std::string mark;
    if (CQBXOptions* pOptions = pQBX->GetOptions()) {
        std::string stack;
        if (pOptions->GetText("LocalMail", "LocalMailStack", stack) && !stack.empty())
            mark = FileSystem::ExtractFileName(stack);
    }
    CNodeVector copies;
    bool bCopied = true;
    for (CNode* pNode : nodes) {
        CNode* pCopy = pNode ? pQBX->CreateTreeDuplicate(*pNode, nullptr, nullptr) : nullptr;
        // A null entry or a failed duplicate calls off the whole delivery, so no partial set is
        // sent; the copies already made are still deleted below.
        if (!pCopy) {
            bCopied = false;
            break;
        }
        copies.push_back(pCopy);
        // With the stack file "desk.qbx", the caption "Offer" becomes "Offer[desk.qbx]", with no
        // blank between.
        if (auto* pElement = dynamic_cast<CElement*>(pCopy); pElement && !mark.empty())
            pElement->SetCaption(pElement->GetTextForDisplayCaption(true) + "[" + mark + "]");
    }
    bool bResult = false;
    if (bCopied) {
        if (EqualsNoCase(FileSystem::ExtractExtension(path), "wd2")) {
            std::string target = path;
            HWND hMain = GetMainWindow();
            // SendMessage returns only after the window has handled the message, so the pointers
            // to the local vector and path stay valid throughout. Without a main window the result
            // is false.
            bResult = hMain && SendMessage(hMain, WM_QBX_SEND_LOCAL_MAIL, reinterpret_cast<WPARAM>(&copies),
                                           reinterpret_cast<LPARAM>(&target)) != 0;
        } else {
            // Held for the append alone and released at the end of this block, before the copies
            // are deleted.
            fsutil::CFileLock lock(GetStackLockPath(path));
            bResult = pQBX->GetSaveLoadManager().AppendToClosedFile(path, copies);
        }
    }
    // Reached after success and failure alike, since the duplicates were created in this document.
    if (!copies.empty())
        pQBX->DeleteNodes(&copies, true, true, static_cast<Undo::UndoAction>(0), false);
    return bResult;
}

CNode* CLocalMailNode::AcceptNodeFrom(int, CNode* pSrc, unsigned long effect, COleDragInfo*)
{
    CNodeVector nodes;
    // A null source is put in the list too; AppendToClosedFile then fails on it, and the user gets
    // the message below.
    nodes.push_back(pSrc);
    if (AppendToClosedFile(nodes)) {
        if (effect == DROPEFFECT_MOVE && pSrc && GetQBX())
            GetQBX()->DeleteNode(pSrc->GetID(), true, true, static_cast<Undo::UndoAction>(0));
    } else {
        _brtrace_("Local Mail: Cannot create this File\n");
        const std::string text = "Local Mail: Cannot write to file - file might be open:\n\n" + GetFilePath();
        ::MessageBox(nullptr, text.c_str(), nullptr, MB_OK | MB_ICONSTOP);
    }
    return this;
}

unsigned CLocalMailNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(m_csFilePath.size());
}

void CLocalMailNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    sh << m_csFilePath;
}

void CLocalMailNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    sh >> m_csFilePath;
}
