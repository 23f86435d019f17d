// CGeneralViewData: the state of an item's own window, owned by every
// element: window and pin-up rectangles and the scroll origin (stored in
// dialog units), the pin-up bar identifier and a flag word. Each setter
// that changes something tells the element with a notification
// (QN_VIEW_PINUP to QN_VIEW_HIDDEN_TEXT); QN_VIEW_QUIET marks changes that
// must not make the item dirty. Value
// semantics; the thread that owns the model uses it.
#pragma once

#include "corestore/tree/Content.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <string>

class CQBXStreamHelper;
class CTreeSerializer;

class CGeneralViewData : public CContent {
public:
    // Flag bits.
    static constexpr std::uint32_t kPinupMode = 0x1;
    static constexpr std::uint32_t kMaximized = 0x2;
    static constexpr std::uint32_t kMinimized = 0x4;
    static constexpr std::uint32_t kAlignedToClient = 0x8;
    static constexpr std::uint32_t kAlignedRightEdge = 0x10;
    static constexpr std::uint32_t kAutoArrange = 0x20;
    static constexpr std::uint32_t kRulerVisible = 0x40;
    static constexpr std::uint32_t kActive = 0x80;
    static constexpr std::uint32_t kNonPositioned = 0x100;
    static constexpr std::uint32_t kPinupStateMask = 0x600;
    static constexpr std::uint32_t kPageMode = 0x800;
    static constexpr std::uint32_t kShowHiddenText = 0x1000;
    // Maximized and ruler visible.
    static constexpr std::uint32_t kDefaultFlags = 66;

    CGeneralViewData() = default;
    // Copies everything, the owner included.
    CGeneralViewData(const CGeneralViewData& other) = default;
    // Copies every field but the owner, silently.
    CGeneralViewData& operator=(const CGeneralViewData& other);
    // Equal flags and pin-up rectangles and, unless maximized, equal
    // origins, bar identifiers and window rectangles.
    bool operator==(const CGeneralViewData& other) const;
    bool IsDefault() const;
    bool IsEqualDefault() const { return IsDefault(); }
    // All fields back to their defaults, silently.
    void SetDefault();

    // In pixels; converted to and from dialog units. A changed rectangle
    // reports QN_VIEW_RECT; setting the window rectangle also clears
    // non-positioned (QN_VIEW_QUIET) when it was set.
    void SetWindowRect(const RECT& rect);
    void GetWindowRect(RECT& out) const;
    // As above, the rectangle widened by 4 left, right and bottom and 25 at
    // the top before conversion.
    void SetPinupWindowRect(const RECT& rect);
    void GetPinupWindowRect(RECT& out) const;
    // The rectangle the pin-up window had: the stored one less the widening.
    void GetPinupBarRect(RECT& out) const;
    // Reports 42 when the converted origin changed.
    void SetViewOrg(const POINT& point);
    void GetViewOrg(POINT& out) const;

    bool IsPinupMode() const { return m_dwFlags & kPinupMode; }
    bool IsMaximized() const { return m_dwFlags & kMaximized; }
    bool IsMinimized() const { return m_dwFlags & kMinimized; }
    bool IsAlignedToClient() const { return m_dwFlags & kAlignedToClient; }
    bool IsAlignedRightEdge() const { return m_dwFlags & kAlignedRightEdge; }
    bool IsAutoArrange() const { return m_dwFlags & kAutoArrange; }
    bool IsRulerVisible() const { return m_dwFlags & kRulerVisible; }
    bool IsActive() const { return m_dwFlags & kActive; }
    bool IsNonPositioned() const { return m_dwFlags & kNonPositioned; }
    int GetPinupModeState() const { return static_cast<int>((m_dwFlags & kPinupStateMask) >> 9); }
    bool IsPageMode() const { return m_dwFlags & kPageMode; }
    bool IsShowHiddenText() const { return m_dwFlags & kShowHiddenText; }

    // When bit 0 changes: sets it, stores the bar identifier, reports 33.
    void SetPinupMode(bool on, std::uint32_t barId);
    void SetMaximized(bool on) { SetBit(kMaximized, on, QN_VIEW_MAXIMIZED); }
    void SetMinimized(bool on) { SetBit(kMinimized, on, QN_VIEW_MINIMIZED); }
    void SetAlignedToClient(bool on) { SetBit(kAlignedToClient, on, QN_VIEW_ALIGNED_CLIENT); }
    void SetAlignedRightEdge(bool on) { SetBit(kAlignedRightEdge, on, QN_VIEW_ALIGNED_RIGHT); }
    void SetAutoArrange(bool on) { SetBit(kAutoArrange, on, QN_VIEW_AUTO_ARRANGE); }
    void SetRulerVisible(bool on) { SetBit(kRulerVisible, on, QN_VIEW_RULER); }
    void SetActive(bool on) { SetBit(kActive, on, QN_VIEW_QUIET); }
    void SetNonPositioned(bool on) { SetBit(kNonPositioned, on, QN_VIEW_QUIET); }
    // The state 0 to 3 in bits 9 and 10; reports 33 when it changed.
    void SetPinupModeState(int state);
    void SetPageMode(bool on) { SetBit(kPageMode, on, QN_VIEW_PAGE_MODE); }
    void SetShowHiddenText(bool on) { SetBit(kShowHiddenText, on, QN_VIEW_HIDDEN_TEXT); }

    std::uint32_t GetFlags() const { return m_dwFlags; }
    void SetFlags(std::uint32_t flags) { m_dwFlags = flags; }
    std::uint32_t GetPinupBarId() const { return m_nPinupBarId; }
    void SetPinupBarId(std::uint32_t id) { m_nPinupBarId = id; }
    // A pinned bar made a tab: the identifier of the item on the group's
    // first tab (empty: no tab), the bar's place among the tabs and whether
    // it is the tab shown. Reports QN_VIEW_PINUP when it changed.
    void SetPinupTab(const std::string& group, int order, bool active);
    void ClearPinupTab() { SetPinupTab(std::string(), -1, false); }
    bool IsPinupTab() const { return !m_sTabGroup.empty(); }
    const std::string& GetPinupTabGroup() const { return m_sTabGroup; }
    int GetPinupTabOrder() const { return m_nTabOrder; }
    bool IsPinupTabActive() const { return m_bTabActive; }

    // Assigns the next process-wide bar identifier when there is none.
    void CreatePinupBarId();
    // Advances the process-wide counter (starting at 1) and returns it.
    static std::uint32_t GetNextPinupBarId();

    // The stored record: int16 mask (bit 0 window rectangle, 1 origin, 2
    // bar identifier, 3 pin-up rectangle follow), uint32 flags, then the
    // fields of the mask in that order (rectangles as four int32, the
    // origin as two). Writing never sets bit 2. The version is not used.
    void Save(CQBXStreamHelper& sh, int version) const;
    // Reads a record; a short record raises through the helper and changes
    // nothing.
    void Load(CQBXStreamHelper& sh, int version);

private:
    friend class CTreeSerializer;   // the item tree holds the pin-up rectangle as stored
    void SetBit(std::uint32_t bit, bool on, QBX_NOTIFICATION notification);
    // Tells the owner, which must be an element ("str.m_pElement").
    void NotifyOwnerEx(QBX_NOTIFICATION notification);

    RECT m_WindowRect {};
    RECT m_PinupRect {};
    POINT m_ViewOrg {};
    std::uint32_t m_nPinupBarId = 0;
    std::uint32_t m_dwFlags = kDefaultFlags;
    // Kept by the item tree only; the older record has no room for it.
    std::string m_sTabGroup;
    int m_nTabOrder = -1;
    bool m_bTabActive = false;
};
