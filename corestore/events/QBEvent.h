// CQBEvent: one announcement of a change of the model, in two steps: Begin
// before the change and End after it. A local event begins in its
// constructor and ends in its destructor, so that receivers see the old
// state in OnEventBegin and the new one in OnEventEnd; an event made with
// its begin deferred is begun and ended by its owner. Events raised while
// another is open nest inside it. The event owns its payload.
//
// Events are made, sent and received on the thread that owns the model.
#pragma once

#include "corestore/events/FixedAlloc.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <memory>

class CNode;
class CQBEventSender;
class GetParentEvent;

class CQBEvent {
public:
    // What happened. The numbers are shared with every library that
    // receives the events; numbers without a name here may still be raised
    // and tested by the libraries that agree on them.
    enum Type : std::int32_t {
        ET_RELEASE_DOCUMENT = 3,            // windows leave the sender and forget their item
        ET_NODE_CREATED = 4,
        ET_NODE_INSERTED = 5,               // an item with its subtree enters a children collection
        ET_NODE_REMOVED = 6,                // an item leaves a children collection
        ET_NODE_DELETED = 7,
        ET_NODE_SAVED = 8,                  // one item's own stream is written
        ET_NODE_SAVED_TO_CLIPBOARD = 9,
        ET_NODES_PASTED = 10,
        ET_NODE_EXPANDED = 11,
        ET_NODE_COLLAPSED = 12,
        ET_EMAIL_BODY_KIND_CHANGED = 14,
        ET_RECORD_MODE_CHANGED = 16,
        ET_TASK_CHANGED = 17,               // also the selector's copy and cut
        ET_PROPERTY_CHANGED = 19,
        ET_SIZES_RESET = 20,
        ET_DEFAULT_TEMPLATE_CHANGED = 21,
        ET_TEMPLATE_ADDED = 22,
        ET_TEMPLATE_REMOVED = 23,
        ET_BOOKMARK_REMOVED = 24,
        ET_BOOKMARK_ADDED = 25,
        ET_CHAIN_CREATED = 26,
        ET_CHAIN_REMOVED = 27,
        ET_CHAIN_RENAMED = 28,
        ET_LINK_ADDED = 29,
        ET_LINK_REMOVED = 30,
        ET_FOLDER_CHANGED = 31,
        ET_FOLDER_ITEM_ADDED = 32,
        ET_FOLDER_ITEM_REMOVED = 33,
        ET_FOLDER_ADDED = 34,
        ET_FOLDER_DELETED = 35,
        ET_FOLDER_CLEARED = 36,
        ET_FOLDER_MOVED = 37,
        ET_UNDO_STEP_DONE = 38,
        ET_FILE_OPENED = 39,                // opened or reloaded
        ET_FILE_LOADING = 40,               // open while the items of a data file are loaded
        ET_FILE_SAVING = 41,
        ET_FILE_SAVING_COMPLETE = 42,       // saving at the caller's request for a complete save
        ET_FILE_CLOSING = 43,
        ET_FILE_AUTO_CLOSING = 44,          // an idle data file; vetoed by the return flag
        ET_WINDOW_ACTIVATED = 45,
        ET_WINDOW_DEACTIVATED = 46,
        ET_EDIT_MODE_ENTERED = 47,
        ET_EDIT_MODE_LEFT = 48,
        ET_WINDOWS_RESET = 49,
        ET_OPTIONS_CHANGED = 50,
        ET_WINDOW_PINNING = 51,
        ET_WINDOW_UNPINNING = 52,
        ET_CONTEXT_SWITCH = 56,             // a long operation: the switch of the active context
        ET_WINDOW_DESTROYED = 58,
        ET_FILTER_ON = 59,
        ET_FILTER_OFF = 60,
        ET_FILTER_OFF_KEEP_CURRENT = 61,
        ET_FILTER_OFF_GO_TO_CONTEXT_CURRENT = 62,
        ET_FILTER_CHANGED = 63,
        ET_FILTER_ITEM_ADDED = 64,
        ET_FILTER_ITEM_REMOVED = 65,
        ET_AUTOSORT_CHANGED = 66,
        ET_TICKLER_CREATED = 67,
        ET_TICKLER_DELETED = 68,
        ET_TICKLER_DUE = 69,
        ET_TICKLER_CHANGED = 70,
        ET_NUMBER_CHANGED = 71,
        ET_NUMBER_ADDED = 72,
        ET_NUMBER_DELETED = 73,
        ET_FILE_MANAGER_REFRESHED = 74,
        ET_SELECTOR_ACCEPTED = 75,
        ET_REBUILD_WINDOWS = 76,
        ET_DATA_REPLACED = 77,
        ET_VIEW_DATA_CHANGED = 78,
        ET_FORM_VIEW_TO_DATA = 79,
        ET_FORM_DATA_TO_VIEW = 80,
        ET_SET_SELECTION = 81,
        ET_GET_SELECTION = 82,
        ET_UNDOABLE_OPERATION = 83,
        ET_REPLY_NOTE_ADDED = 84,
        ET_REPLY_NOTE_REMOVED = 85,
        ET_TASK_LIST_REFRESH = 86,
        ET_SHOW_CALENDAR_TASK = 87,
        ET_ENCLOSING_OPERATION = 88,        // closing a data file inside it leaves the windows alone
        ET_TREE_READ = 90,
        ET_TREE_RELEASING = 91,
        ET_FILE_SAVED_COMPLETE = 92,
        ET_NODE_MOVED_OUT = 93,             // moved inside one data file; an insertion follows
        ET_NODE_ID_REPLACED = 95,
    };

    // With a sender and not deferred, the event is registered with the
    // sender and Begin goes to the receivers. A receiver that throws from
    // OnEventBegin leaves the event unregistered and the exception passes
    // on (the object was never made). Without a sender the event is silent.
    CQBEvent(CQBEventSender* pSender, Type type, std::unique_ptr<CQBEvObj> pObj, bool bDeferred,
             bool bLastInBatch);
    // With a sender: unless deferred, End goes to the receivers and the
    // event is unregistered; a begun deferred event that was not ended is
    // unregistered without an End. Then the payload is freed. An exception
    // from a receiver's OnEventEnd passes on, unless another exception is
    // already unwinding the stack: it is then asserted and dropped.
    virtual ~CQBEvent() noexcept(false);
    CQBEvent(const CQBEvent&) = delete;
    CQBEvent& operator=(const CQBEvent&) = delete;

    // For deferred events. Both assert "m_pSender!=NULL" and send nothing
    // without a sender. Begin registers the event and sends Begin; End sends
    // End and unregisters it (also when a receiver throws). End of an event
    // that was never begun still reaches the receivers, and its
    // unregistration asserts.
    void Begin();
    void End();

    Type GetType() const { return m_Type; }
    CQBEvObj* GetObj() const { return m_pObj.get(); }
    // Takes the payload; the one held before is freed.
    void SetObj(std::unique_ptr<CQBEvObj> pObj);

    // The enclosing open event, null when this event is not open or has none.
    const CQBEvent* GetParent() const;
    // The nearest ancestor of that type (never this event), or null.
    const CQBEvent* FindParent(Type type) const;
    bool HasParent(Type type) const { return FindParent(type) != nullptr; }
    // Events in the chain from this one through its ancestors.
    int GetQueueDepth() const;

    // The item of an item payload, null for anything else.
    CNode* ExtractEventNode() const;
    // The item of an item payload and its whole subtree in pre-order,
    // gathered on the first call and kept with the payload for the
    // receivers after; null for anything else. The end of a data file's
    // loading announces its items so, walked once for every receiver.
    const std::vector<CNode*>* ExtractEventSubtree() const;
    // Item payload: its path's target; link payload: its item; identifier
    // payload (EOT_ID): its identifier; anything else the null identifier.
    CQBXID ExtractEventNodeID() const;

    bool IsLastInBatch() const { return m_bLastInBatch; }
    void SetLastInBatch(bool bLast) { m_bLastInBatch = bLast; }
    // Set by a receiver for the raiser to read (e.g. to veto an automatic close).
    bool IsReturnFlag() const { return m_bReturnFlag; }
    void SetReturnFlag(bool bFlag) const { m_bReturnFlag = bFlag; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvent);

private:
    friend class CQBEventSender;

    Type m_Type;
    CQBEventSender* m_pSender;
    std::unique_ptr<CQBEvObj> m_pObj;
    bool m_bDeferred;
    bool m_bLastInBatch;
    mutable bool m_bReturnFlag = false;
    // Begun while its sender was hushed: the receivers hear neither end.
    bool m_bHushed = false;
    // Set while the event is registered with a sender.
    GetParentEvent* m_pParentFinder = nullptr;
    // Exceptions in flight when the event was made: an End that throws
    // while more are in flight would end the program if it passed on.
    int m_nUncaughtAtStart;
};
