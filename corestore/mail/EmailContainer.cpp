/*
 * Holds the settings that decide what becomes of a received message and files the message by them.
 * The settings are loaded on demand: the getters load before they read, and the setters go through
 * SetSetting, which also announces a change. PutMessage obeys the action setting, while the sound
 * is a separate call, OnMessageReceived. Copy, IsDataEqual, SaveContent and LoadContent each
 * handle the same seven settings, so a new one has to be added to all four and to the size
 * estimate.
 */
#include "corestore/mail/EmailContainer.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/MailEvent_p.h"
#include "corestore/mail/Message.h"
#include "corestore/mail/MailText_p.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/sound.h"

namespace {

constexpr char kSource[] = "EmailContainer";

}  // namespace

CEmailContainer::CEmailContainer()
{
    Initialize();
}

CEmailContainer::CEmailContainer(const CQBXID& id) : CElement(id)
{
    Initialize();
}

CEmailContainer::CEmailContainer(const CEmailContainer& other) : CElement(other)
{
    Initialize();
    // Copy reads the source's members directly, so without this load the new container could take
    // over the source's defaults in place of its stored settings.
    other.MakeSureLoaded_Const();
    Copy(other);
}

void CEmailContainer::Initialize()
{
    m_eAction = NMA_KEEP_UNREAD;
    m_nTodoTimeout = 0;
    m_nTodoTimeoutLeft = 0;
    m_eSendConfirmation = CR_1;
    m_nSoundThread = 0;
    m_bAutoConfirmDelivery = false;
    m_nSortingPriority = 5;
}

void CEmailContainer::Copy(const CEmailContainer& other)
{
    m_eAction = other.m_eAction;
    m_nTodoTimeout = other.m_nTodoTimeout;
    m_nTodoTimeoutLeft = other.m_nTodoTimeoutLeft;
    m_eSendConfirmation = other.m_eSendConfirmation;
    m_nSortingPriority = other.m_nSortingPriority;
    m_bAutoConfirmDelivery = other.m_bAutoConfirmDelivery;
    m_csSoundFile = other.m_csSoundFile;
    // The mark is run-time state, not a setting: a copy starts without one and can play its sound
    // at its first message.
    m_nSoundThread = 0;
}

// --- Settings ----------------------------------------------------------------------------

CEmailContainer::NEW_MESSAGE_ACTION CEmailContainer::GetActionForNewMessages() const
{
    MakeSureLoaded_Const();
    return m_eAction;
}

std::int32_t CEmailContainer::GetTodoTimeout() const
{
    MakeSureLoaded_Const();
    return m_nTodoTimeout;
}

std::int32_t CEmailContainer::GetTodoTimeoutLeft() const
{
    MakeSureLoaded_Const();
    return m_nTodoTimeoutLeft;
}

CEmailContainer::CONFIRMATION_REQUEST CEmailContainer::GetSendConfirmation() const
{
    MakeSureLoaded_Const();
    return m_eSendConfirmation;
}

std::int16_t CEmailContainer::GetSortingPriority() const
{
    MakeSureLoaded_Const();
    return m_nSortingPriority;
}

std::string CEmailContainer::GetSoundFile() const
{
    MakeSureLoaded_Const();
    return m_csSoundFile;
}

bool CEmailContainer::IsAutoConfirmDelivery() const
{
    MakeSureLoaded_Const();
    return m_bAutoConfirmDelivery;
}

// Shared path of the setters. The load has to come before the comparison and the assignment,
// because LoadContent writes all seven members and would overwrite a value set earlier. Setting
// priority 5 where 5 is stored ends at the comparison, with no event and no dirty mark.
template <class T>
void CEmailContainer::SetSetting(T& member, const T& value)
{
    MakeSureLoaded();
    if (member == value)
        return;
    mailitems::CPropertyEvent event(this, EP_EMAIL_CONTAINER_SETTINGS);
    member = value;
    SetDirty(true, true, true);
}

void CEmailContainer::SetActionForNewMessages(NEW_MESSAGE_ACTION action)
{
    SetSetting(m_eAction, action);
}

void CEmailContainer::SetAutoConfirmDelivery(bool on)
{
    SetSetting(m_bAutoConfirmDelivery, on);
}

void CEmailContainer::SetSendConfirmation(CONFIRMATION_REQUEST confirmation)
{
    SetSetting(m_eSendConfirmation, confirmation);
}

void CEmailContainer::SetSortingPriority(std::int16_t priority)
{
    SetSetting(m_nSortingPriority, priority);
}

void CEmailContainer::SetSoundFile(const std::string& path)
{
    SetSetting(m_csSoundFile, path);
}

void CEmailContainer::SetTodoTimeout(std::int32_t timeout)
{
    SetSetting(m_nTodoTimeout, timeout);
}

void CEmailContainer::SetTodoTimeoutLeft(std::int32_t timeout)
{
    SetSetting(m_nTodoTimeoutLeft, timeout);
}

// --- Messages ------------------------------------------------------------------------------

bool CEmailContainer::IsSPAMFilter() const
{
    NEW_MESSAGE_ACTION action = GetActionForNewMessages();
    return action == NMA_SPAM_MARK_READ || action == NMA_REFUSE;
}

bool CEmailContainer::AcceptMessage(const CMessage*, bool)
{
    return true;
}

// Both false results leave the caller's pointer null: a null argument stays null and a refused
// message has its pointer cleared. After true it still points to the filed message.
bool CEmailContainer::PutMessage(CMessage*& pMessage)
{
    if (!pMessage)
        return false;
    const NEW_MESSAGE_ACTION action = GetActionForNewMessages();
    if (action == NMA_REFUSE) {
        pMessage = nullptr;
        return false;
    }
    GetChildren(0).Insert(0, pMessage);
    if (action == NMA_KEEP_UNREAD) {
        pMessage->SetWasRead(false);
    } else {
        pMessage->SetWasRead(true);
        pMessage->SetTodoLevel(0);
    }
    return true;
}

// The mark holds a single thread id. Messages on threads A, A, B, A therefore play, stay silent,
// play and play again, because B's play has replaced A's id.
void CEmailContainer::OnMessageReceived()
{
    const std::string sound = GetSoundFile();
    if (sound.empty())
        return;
    const DWORD thread = GetCurrentThreadId();
    if (m_nSoundThread == thread)
        return;
    // SND_ASYNC returns without waiting for the sound to end, and SND_NODEFAULT keeps the system's
    // default sound from replacing a missing file. The id is noted only after a successful call,
    // so a failed one is tried again at the next message.
    if (PlaySoundA(sound.c_str(), nullptr, SND_FILENAME | SND_ASYNC | SND_NODEFAULT))
        m_nSoundThread = thread;
}

// --- Copying, comparing, sizes, storage -----------------------------------------------------

bool CEmailContainer::CanCopyNodeData(const CNode& source)
{
    const NODETYPE type = source.GetNodeType();
    return CElement::CanCopyNodeData(source) && (type == NT_TOPIC || type == NT_DELIVERY || type == NT_EMAIL_FILTER);
}

bool CEmailContainer::CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions)
{
    if (!CanCopyNodeData(source))
        return false;
    if (!CElement::CopyNodeData(source, pOptions))
        return false;
    // A topic has no container settings, so the element's part is the whole copy and this
    // container keeps the settings it had.
    if (source.GetNodeType() == NT_TOPIC)
        return true;
    if (const auto* pContainer = dynamic_cast<const CEmailContainer*>(&source)) {
        pContainer->MakeSureLoaded_Const();
        Copy(*pContainer);
    }
    return true;
}

bool CEmailContainer::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pContainer = dynamic_cast<const CEmailContainer*>(pOther);
    if (!pContainer)
        return false;
    // Both sides are loaded so that defaults are not compared with stored values. m_nSoundThread
    // is left out because it is not stored.
    MakeSureLoaded_Const();
    pContainer->MakeSureLoaded_Const();
    return m_eAction == pContainer->m_eAction && m_nTodoTimeout == pContainer->m_nTodoTimeout &&
           m_nTodoTimeoutLeft == pContainer->m_nTodoTimeoutLeft &&
           m_eSendConfirmation == pContainer->m_eSendConfirmation && m_csSoundFile == pContainer->m_csSoundFile &&
           m_bAutoConfirmDelivery == pContainer->m_bAutoConfirmDelivery &&
           m_nSortingPriority == pContainer->m_nSortingPriority;
}

unsigned CEmailContainer::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(m_csSoundFile.size());
}

unsigned CEmailContainer::GetContentDiskSize() const
{
    // The 13 bytes are the fixed fields of SaveContent: action 1, the two timeouts 4 + 4,
    // confirmation 1, priority 2, auto-confirm 1. The sound file's text is counted separately.
    return CElement::GetContentDiskSize() +
           (IsFullyLoaded() ? (mailitems::StoredSize(m_csSoundFile)) + 13 : 0);
}

void CEmailContainer::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    // Order and widths have to match LoadContent field by field. The enums are 32 bits wide in
    // memory but take one byte here, enough for their values 0 to 4.
    sh << static_cast<BYTE>(m_eAction) << m_nTodoTimeout << m_nTodoTimeoutLeft << static_cast<BYTE>(m_eSendConfirmation)
       << m_nSortingPriority << m_csSoundFile << static_cast<BYTE>(m_bAutoConfirmDelivery ? 1 : 0);
}

void CEmailContainer::LoadContent(CQBXStreamHelper& sh)
{
    CElement::LoadContent(sh);
    BYTE action = 0;
    BYTE confirmation = 0;
    BYTE autoConfirm = 0;
    sh >> action >> m_nTodoTimeout >> m_nTodoTimeoutLeft >> confirmation >> m_nSortingPriority >> m_csSoundFile >>
        autoConfirm;
    m_eAction = static_cast<NEW_MESSAGE_ACTION>(action);
    m_eSendConfirmation = static_cast<CONFIRMATION_REQUEST>(confirmation);
    m_bAutoConfirmDelivery = autoConfirm != 0;
    m_nSoundThread = 0;
}

// --- The document's list -----------------------------------------------------------------------

namespace {

// Whether the item lies below a delivery or an e-mail filter.
bool IsInsideContainer(const CNode* pNode)
{
    // The walk starts at the parent, so a delivery does not count as lying inside itself.
    for (const CNode* p = pNode->GetParent(); p; p = p->GetParent()) {
        if (p->GetNodeType() == NT_DELIVERY || p->GetNodeType() == NT_EMAIL_FILTER)
            return true;
    }
    return false;
}

}  // namespace

CDeliveryNode* CEMailContainerList::FindDelivery(const std::string& address) const
{
    // List order decides when several deliveries hold the address. Null entries and filters are
    // passed over quietly; a node that reports NT_DELIVERY but is no CDeliveryNode is asserted and
    // skipped, and the search goes on.
    for (CNode* pNode : *this) {
        if (!pNode || pNode->GetNodeType() != NT_DELIVERY)
            continue;
        auto* pDelivery = dynamic_cast<CDeliveryNode*>(pNode);
        if (!pDelivery) {
            _brassert_("pDelivery", kSource, __LINE__);
            continue;
        }
        if (!IsInsideContainer(pDelivery) && pDelivery->ContainAddress(address))
            return pDelivery;
    }
    return nullptr;
}
