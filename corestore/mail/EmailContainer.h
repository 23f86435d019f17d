// CEmailContainer: an item into which received messages are sorted, the base
// of deliveries (CDeliveryNode) and e-mail filters (CEmailFilterNode): what
// happens to a new message, the delivery confirmation, a to-do reminder
// time, the sorting priority that decides between containers that accept
// the same message, and the sound that mail arriving here plays.
// CEMailContainerList is the document's list of its containers, in which a
// delivery is found by one of its addresses. The thread that owns the model
// uses them.
//
// Content, behind the element's: byte action, int32 to-do timeout, int32
// timeout left, byte send confirmation, int16 sorting priority, text sound
// file, byte auto-confirm (any non-zero byte is true). The filter's and the
// delivery's own content follows.
#pragma once

#include "corestore/tree/Element.h"

#include <list>
#include <string>

class CDeliveryNode;
class CMessage;

class CEmailContainer : public CElement {
public:
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    enum NEW_MESSAGE_ACTION : std::int32_t {
        NMA_KEEP_UNREAD = 1,
        NMA_MARK_READ = 2,
        NMA_SPAM_MARK_READ = 3,
        NMA_REFUSE = 4,
    };
    enum CONFIRMATION_REQUEST : std::int32_t { CR_0 = 0, CR_1 = 1, CR_NEVER = 2 };

    ~CEmailContainer() override = default;

    // Loading on demand.
    NEW_MESSAGE_ACTION GetActionForNewMessages() const;
    std::int32_t GetTodoTimeout() const;
    std::int32_t GetTodoTimeoutLeft() const;
    CONFIRMATION_REQUEST GetSendConfirmation() const;
    std::int16_t GetSortingPriority() const;
    std::string GetSoundFile() const;
    bool IsAutoConfirmDelivery() const;
    // Loading on demand; on a change one event (EP_EMAIL_CONTAINER_SETTINGS)
    // and a dirty mark, nothing for an equal value.
    void SetActionForNewMessages(NEW_MESSAGE_ACTION action);
    void SetAutoConfirmDelivery(bool on);
    void SetSendConfirmation(CONFIRMATION_REQUEST confirmation);
    void SetSortingPriority(std::int16_t priority);
    void SetSoundFile(const std::string& path);
    void SetTodoTimeout(std::int32_t timeout);
    void SetTodoTimeoutLeft(std::int32_t timeout);

    // Actions 3 and 4.
    bool IsSPAMFilter() const;
    // Whether the container takes the received message; true here.
    virtual bool AcceptMessage(const CMessage* pMessage, bool bEnabled);
    // Files the message as the first child: unread with action 1, read and
    // without to-do level otherwise; action 4 refuses it (the pointer becomes
    // null, false). The message must come without a parent.
    virtual bool PutMessage(CMessage*& pMessage);
    // Plays the sound file, once per thread and program run: nothing for no
    // file or when the last play that started was on this thread.
    void OnMessageReceived();

    std::string NodeTypeName() const override { return "E-Mail Container"; }
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CEmailContainer); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;

    // The element copy, and the source is a topic, a delivery or a filter.
    static bool CanCopyNodeData(const CNode& source);

protected:
    CEmailContainer();
    explicit CEmailContainer(const CQBXID& id);
    CEmailContainer(const CEmailContainer& other);
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;

private:
    void Initialize();
    void Copy(const CEmailContainer& other);
    template <class T>
    void SetSetting(T& member, const T& value);

    NEW_MESSAGE_ACTION m_eAction = NMA_KEEP_UNREAD;
    std::int32_t m_nTodoTimeout = 0;
    std::int32_t m_nTodoTimeoutLeft = 0;
    CONFIRMATION_REQUEST m_eSendConfirmation = CR_1;
    std::string m_csSoundFile;
    DWORD m_nSoundThread = 0;
    bool m_bAutoConfirmDelivery = false;
    std::int16_t m_nSortingPriority = 5;
};

class CEMailContainerList : public std::list<CNode*> {
public:
    // The first delivery that lies below no delivery and no filter and whose
    // addresses hold the address; null when none does.
    CDeliveryNode* FindDelivery(const std::string& address) const;
};
