// Node contexts: how one document context shows one item. The context keeps
// a record per item whose state left the defaults (SELECTOR_CONTEXT for the
// tree window, VIEW_CONTEXT for an item window of files older than 1003);
// windows borrow a CSelectorContext or CViewContext for an item, read and
// change the state through it and give it back. A record is made on the
// first change away from the defaults and goes when the borrowed object is
// given back in the default state. The thread that owns the model uses them.
#pragma once

#include "corestore/tree/Content.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/QBXID.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>

class CNode;
class CQBXContext;

enum CONTEXT_TYPE : std::int32_t { COT_SELECTOR = 1, COT_VIEW = 2 };

// What a node context tells its document context.
enum : std::int32_t {
    QN_CONTEXT_SET_TO_DEFAULT = 7,
    QN_CONTEXT_EXPANDED = 28,
    QN_CONTEXT_OPEN_IN_SELECTOR = 29,
    QN_CONTEXT_CAPTION_COLOR_BIT = 30,
    QN_CONTEXT_POSITIONED = 31,
};

struct QBX_CONTEXT {
    virtual ~QBX_CONTEXT() = default;
    // From a record of the same kind; the path stays.
    virtual void Assign(const QBX_CONTEXT& other) = 0;
    CNodePath m_Path;
};

struct SELECTOR_CONTEXT : QBX_CONTEXT {
    enum : std::uint8_t { kPositioned = 0x1, kExpanded = 0x2, kOpenInSelector = 0x4, kCaptionColorBit = 0x8 };
    void Assign(const QBX_CONTEXT& other) override;
    bool IsDefaultState() const { return m_nState == 0 && m_nActiveCollection == 0; }
    std::uint8_t m_nState = 0;
    std::int32_t m_nActiveCollection = 0;
};

struct VIEW_CONTEXT : QBX_CONTEXT {
    enum : std::uint32_t {
        kPinupMode = 0x1, kMaximized = 0x2, kMinimized = 0x4, kAlignedToClient = 0x8,
        kAlignedRightEdge = 0x10, kAutoArrange = 0x20, kRulerVisible = 0x40, kActive = 0x80,
    };
    static constexpr std::uint32_t kDefaultFlags = kMaximized | kRulerVisible;
    void Assign(const QBX_CONTEXT& other) override;
    // Flags and pin-up rectangles equal; unless maximized also the origin,
    // the bar and the window rectangle.
    bool EqualsDefault() const;
    RECT m_rcWindow{};
    RECT m_rcPinup{};
    POINT m_ptOrigin{};
    std::uint32_t m_nPinupBarId = 0;
    std::uint32_t m_dwFlags = kDefaultFlags;
};

class CContext : public CContent {
public:
    CContext();
    ~CContext() override = default;
    CContext(const CContext&) = delete;
    CContext& operator=(const CContext&) = delete;

    virtual CONTEXT_TYPE GetType() const = 0;
    virtual bool IsEqualDefault() const = 0;
    bool IsDefault() const { return m_pRecord == nullptr; }
    // Tells the owner (code 7) and forgets the record.
    virtual void SetToDefault();
    // Forgets the record when type and path are its own.
    virtual void OnContextSetToDefault(CONTEXT_TYPE type, const CNodePath& path);
    virtual void Copy(const CContext* pOther);
    virtual void MakeSureNotDefault() = 0;
    virtual void Initialize(QBX_CONTEXT* pRecord, const CNodePath& path, CQBXContext* pParent);

    unsigned Lock() { return ++m_nLock; }
    // Gives the object back to its document context: the remaining count.
    unsigned Unlock();
    unsigned GetLockCount() const { return m_nLock; }
    void SetLockCount(unsigned n) { m_nLock = n; }
    const CQBXID& GetID() const { return m_ID; }
    const CNodePath& GetNodePath() const { return m_Path; }
    CQBXContext* GetParent() const { return m_pParent; }
    QBX_CONTEXT* GetRecord() const { return m_pRecord; }

protected:
    void NotifyOwnerEx(std::int32_t code);

    CQBXID m_ID;
    unsigned m_nLock = 0;
    CQBXContext* m_pParent = nullptr;
    CNodePath m_Path;
    QBX_CONTEXT* m_pRecord = nullptr;
};

class CSelectorContext : public CContext {
public:
    CONTEXT_TYPE GetType() const override { return COT_SELECTOR; }
    bool IsEqualDefault() const override;
    void MakeSureNotDefault() override;
    // Stores the item's default collection when it is not 0.
    void Initialize(QBX_CONTEXT* pRecord, const CNodePath& path, CQBXContext* pParent) override;

    bool IsPositioned() const { return Bit(SELECTOR_CONTEXT::kPositioned); }
    bool IsExpanded() const { return Bit(SELECTOR_CONTEXT::kExpanded); }
    bool IsOpenInSelector() const { return Bit(SELECTOR_CONTEXT::kOpenInSelector); }
    bool IsCaptionColorBit() const { return Bit(SELECTOR_CONTEXT::kCaptionColorBit); }
    void SetPositioned(bool on) { SetBit(SELECTOR_CONTEXT::kPositioned, on, QN_CONTEXT_POSITIONED); }
    void SetExpanded(bool on) { SetBit(SELECTOR_CONTEXT::kExpanded, on, QN_CONTEXT_EXPANDED); }
    void SetOpenInSelector(bool on) { SetBit(SELECTOR_CONTEXT::kOpenInSelector, on, QN_CONTEXT_OPEN_IN_SELECTOR); }
    void SetCaptionColorBit(bool on) { SetBit(SELECTOR_CONTEXT::kCaptionColorBit, on, QN_CONTEXT_CAPTION_COLOR_BIT); }
    // The stored collection when the item has it, else its default one.
    unsigned GetActiveChildrenCollectionIdx() const;
    void SetActiveChildrenCollection(unsigned index);

private:
    const SELECTOR_CONTEXT& Data() const;
    bool Bit(std::uint8_t bit) const { return (Data().m_nState & bit) != 0; }
    void SetBit(std::uint8_t bit, bool on, std::int32_t code);
    CNode* GetNode() const;
};

// The window state of files older than 1003, in dialog units as stored.
class CViewContext : public CContext {
public:
    CONTEXT_TYPE GetType() const override { return COT_VIEW; }
    bool IsEqualDefault() const override;
    void MakeSureNotDefault() override;

    bool IsPinupMode() const { return Flag(VIEW_CONTEXT::kPinupMode); }
    bool IsMaximized() const { return Flag(VIEW_CONTEXT::kMaximized); }
    bool IsMinimized() const { return Flag(VIEW_CONTEXT::kMinimized); }
    bool IsAlignedToClient() const { return Flag(VIEW_CONTEXT::kAlignedToClient); }
    bool IsAlignedRightEdge() const { return Flag(VIEW_CONTEXT::kAlignedRightEdge); }
    bool IsAutoArrange() const { return Flag(VIEW_CONTEXT::kAutoArrange); }
    bool IsRulerVisible() const { return Flag(VIEW_CONTEXT::kRulerVisible); }
    bool IsActive() const { return Flag(VIEW_CONTEXT::kActive); }
    std::uint32_t GetPinupBarId() const { return Data().m_nPinupBarId; }
    std::uint32_t GetFlags() const { return Data().m_dwFlags; }
    const RECT& GetWindowRectUnits() const { return Data().m_rcWindow; }
    const RECT& GetPinupWindowRectUnits() const { return Data().m_rcPinup; }
    const POINT& GetViewOrgUnits() const { return Data().m_ptOrigin; }

    void SetPinupMode(bool on, std::uint32_t barId);
    void SetMaximized(bool on) { SetFlag(VIEW_CONTEXT::kMaximized, on); }
    void SetMinimized(bool on) { SetFlag(VIEW_CONTEXT::kMinimized, on); }
    void SetAlignedToClient(bool on) { SetFlag(VIEW_CONTEXT::kAlignedToClient, on); }
    void SetAlignedRightEdge(bool on) { SetFlag(VIEW_CONTEXT::kAlignedRightEdge, on); }
    void SetAutoArrange(bool on) { SetFlag(VIEW_CONTEXT::kAutoArrange, on); }
    void SetRulerVisible(bool on) { SetFlag(VIEW_CONTEXT::kRulerVisible, on); }
    void SetActive(bool on) { SetFlag(VIEW_CONTEXT::kActive, on); }
    void SetWindowRectUnits(const RECT& rect);
    void SetPinupWindowRectUnits(const RECT& rect);
    void SetViewOrgUnits(const POINT& point);

private:
    const VIEW_CONTEXT& Data() const;
    VIEW_CONTEXT& Writable();
    bool Flag(std::uint32_t bit) const { return (Data().m_dwFlags & bit) != 0; }
    void SetFlag(std::uint32_t bit, bool on);
};

// Borrows an item's selector context on first use and gives it back when it goes.
class CSelectorContextKeeper {
public:
    CSelectorContextKeeper(CQBXContext* pContext, const CNode* pNode) : m_pContext(pContext), m_pNode(pNode) {}
    ~CSelectorContextKeeper() { ReleaseContext(); }
    CSelectorContextKeeper(const CSelectorContextKeeper&) = delete;
    CSelectorContextKeeper& operator=(const CSelectorContextKeeper&) = delete;

    CSelectorContext* GetContext();
    CSelectorContext* operator->() { return GetContext(); }
    bool HaveContext() { return GetContext() != nullptr; }
    // The remaining lock count; 0 when none was held.
    unsigned ReleaseContext();

private:
    CQBXContext* m_pContext;
    const CNode* m_pNode;
    CSelectorContext* m_pSelector = nullptr;
};
