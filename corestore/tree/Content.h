// CContent and CContentOwner: the parts of an item (its caption, flag words,
// view data, grid header, texts) tell the object that owns them of every
// change, with a notification number and an optional record. The owner
// reacts (an item marks itself dirty and raises a property-changed event).
// A part with a hold count above 0 tells nobody. The thread that owns the
// model uses them.
#pragma once

#include "corestore/tree/QBXID.h"

#include <cstdint>

class CElement;

// Notification numbers of content parts. The numbers are shared by every
// library; only those the model itself reacts to or sends are named.
enum QBX_NOTIFICATION : std::int32_t {
    QN_CHANGED = 0,                  // a flag word or a grid column changed
    QN_NODE_CHANGED = 6,             // an item's content changed (see QBXNtf flags)
    QN_CAPTION_TEXT = 8,
    QN_CAPTION_COLOR = 9,
    QN_CAPTION_BOLD = 10,
    QN_CAPTION_ITALIC = 11,
    QN_CAPTION_UNDERLINE = 12,
    QN_CAPTION_STRIKEOUT = 13,
    QN_CAPTION_SUBSCRIPT = 14,
    QN_CAPTION_SUPERSCRIPT = 15,
    QN_GRID_HEADER = 16,
    QN_DELIVERY_FLAGS = 17,
    QN_EMAIL_FILTER_FLAGS = 18,
    QN_BODY_PLAIN_TEXT = 19,         // an item text's plain-text rendering changed
    QN_BODY_TYPE = 20,               // an item text's kind changed
    QN_BODY_DATA = 21,
    QN_VIEW_DATA_CHANGED = 22,
    QN_VIEW_DATA_CREATED = 23,
    QN_VIEW_DATA_DELETED = 24,
    QN_ITEM_SETTINGS = 25,
    QN_IMAGE_DATA = 26,              // a picture's compressed bytes changed
    QN_FILE_FLAGS = 27,
    QN_VIEW_PINUP = 33,
    QN_VIEW_RECT = 34,
    QN_VIEW_RULER = 35,
    QN_VIEW_MAXIMIZED = 36,
    QN_VIEW_MINIMIZED = 37,
    QN_VIEW_ALIGNED_RIGHT = 38,
    QN_VIEW_ALIGNED_CLIENT = 39,
    QN_VIEW_AUTO_ARRANGE = 40,
    QN_VIEW_QUIET = 41,              // view state that must not make the item dirty
    QN_VIEW_ORIGIN = 42,
    QN_VIEW_PAGE_MODE = 43,
    QN_VIEW_HIDDEN_TEXT = 44,
};

// The record that goes with some notifications. Flags of QN_NODE_CHANGED:
// bit 1 or bit 2 set means the item's content changed for its readers.
struct QBXNtf {
    std::uint32_t m_nSize = 32;
    std::uint32_t m_dwFlags = 0;
    CElement* m_pElement = nullptr;   // the item the record is about, not owned
    CQBXID m_ID;                      // an identifier the sender names, often null
};

class CContentOwner {
public:
    virtual void OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf) = 0;

protected:
    // Owners are not deleted through this interface.
    ~CContentOwner() = default;
};

class CContent {
public:
    CContent() = default;
    // Copies the owner and the hold count.
    CContent(const CContent& other) = default;
    // Parts assign their values only; the owner stays.
    CContent& operator=(const CContent&) { return *this; }
    virtual ~CContent() = default;

    // The owner must outlive the part or be replaced first; null: none.
    virtual void SetOwner(CContentOwner* pOwner) { m_pOwner = pOwner; }
    // Calls the owner's OnContentChanged, unless there is none or the hold
    // count is above 0.
    virtual void NotifyOwner(QBX_NOTIFICATION notification, QBXNtf* pNtf);
    // What kind of part this is: 0 in general, 2 for caption information.
    virtual int GetContentKind() const { return 0; }

    CContentOwner* GetOwner() const { return m_pOwner; }
    // While held (count above 0) changes are not reported.
    void Hold() { ++m_nHoldCount; }
    void Release() { --m_nHoldCount; }
    int GetHoldCount() const { return m_nHoldCount; }

private:
    // Two members only: a part's own first member then takes the room
    // behind the hold count, and an item holds several parts.
    CContentOwner* m_pOwner = nullptr;
    std::int32_t m_nHoldCount = 0;
};

// Keeps a content part from reporting to its owner while it is set as stored.
class CHoldReports {
public:
    explicit CHoldReports(CContent& content) : m_Content(content) { m_Content.Hold(); }
    ~CHoldReports() { m_Content.Release(); }
    CHoldReports(const CHoldReports&) = delete;
    CHoldReports& operator=(const CHoldReports&) = delete;

private:
    CContent& m_Content;
};
