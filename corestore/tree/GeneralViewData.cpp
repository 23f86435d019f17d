/*
 * Keeps a window's placement in dialog units and turns it to and from pixels with the current
 * dialog base units. The setters convert first, compare with the stored value, and only on a
 * difference store it and notify the owner through NotifyOwnerEx. Assignment, SetDefault and Load
 * replace the fields without any notification. Save and Load use a mask that tells which optional
 * fields follow the flags.
 */
#include "corestore/tree/GeneralViewData.h"

#include "corestore/tree/Element.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"

#include <atomic>

namespace {

constexpr char kSource[] = "GeneralViewData";

std::atomic<std::uint32_t> g_nPinupBarCounter {0};

bool IsEmpty(const RECT& r) { return !(r.right > r.left && r.bottom > r.top); }

void BaseUnits(LONG& bx, LONG& by)
{
    LONG units = GetDialogBaseUnits();
    bx = LOWORD(static_cast<DWORD>(units));
    by = HIWORD(static_cast<DWORD>(units));
    // ToDialogUnits and SetViewOrg divide by these values, so neither may be zero.
    if (bx == 0)
        bx = 1;
    if (by == 0)
        by = 1;
}

// The division drops the remainder, so a round trip can lose pixels: with a horizontal base of 8,
// 101 becomes 404 / 8 = 50 and comes back as 400 >> 2 = 100.
RECT ToDialogUnits(const RECT& r)
{
    LONG bx, by;
    BaseUnits(bx, by);
    return RECT {r.left * 4 / bx, r.top * 8 / by, r.right * 4 / bx, r.bottom * 8 / by};
}

RECT FromDialogUnits(const RECT& r)
{
    LONG bx, by;
    BaseUnits(bx, by);
    return RECT {(bx * r.left) >> 2, (by * r.top) >> 3, (bx * r.right) >> 2, (by * r.bottom) >> 3};
}

}  // namespace

// Assigns field by field to leave the CContent base alone; SetDefault and Load assign from a
// temporary and rely on this. A new field has to be added here and in operator==.
CGeneralViewData& CGeneralViewData::operator=(const CGeneralViewData& other)
{
    m_WindowRect = other.m_WindowRect;
    m_PinupRect = other.m_PinupRect;
    m_ViewOrg = other.m_ViewOrg;
    m_nPinupBarId = other.m_nPinupBarId;
    m_dwFlags = other.m_dwFlags;
    m_sTabGroup = other.m_sTabGroup;
    m_nTabOrder = other.m_nTabOrder;
    m_bTabActive = other.m_bTabActive;
    return *this;
}

bool CGeneralViewData::operator==(const CGeneralViewData& other) const
{
    if (m_dwFlags != other.m_dwFlags || !(m_PinupRect == other.m_PinupRect) || m_sTabGroup != other.m_sTabGroup ||
        m_nTabOrder != other.m_nTabOrder || m_bTabActive != other.m_bTabActive)
        return false;
    // The flags are already known to be equal, so testing this side's bit covers both.
    if (m_dwFlags & kMaximized)
        return true;
    return m_ViewOrg == other.m_ViewOrg && m_nPinupBarId == other.m_nPinupBarId &&
           m_WindowRect == other.m_WindowRect;
}

// The default flags, 66 = 0x2 + 0x40, include kMaximized, so window rectangle, origin and bar
// identifier play no part in this answer.
bool CGeneralViewData::IsDefault() const
{
    static const CGeneralViewData s_Default;
    return *this == s_Default;
}

void CGeneralViewData::SetDefault()
{
    *this = CGeneralViewData();
}

void CGeneralViewData::NotifyOwnerEx(QBX_NOTIFICATION notification)
{
    // The record lives on the stack and is valid only while the notification runs.
    QBXNtf str;
    str.m_pElement = dynamic_cast<CElement*>(GetOwner());
    if (!str.m_pElement)
        _brassert_("str.m_pElement", kSource, __LINE__);
    NotifyOwner(notification, &str);
}

void CGeneralViewData::SetBit(std::uint32_t bit, bool on, QBX_NOTIFICATION notification)
{
    std::uint32_t flags = on ? (m_dwFlags | bit) : (m_dwFlags & ~bit);
    if (flags == m_dwFlags)
        return;
    m_dwFlags = flags;
    NotifyOwnerEx(notification);
}

void CGeneralViewData::SetWindowRect(const RECT& rect)
{
    RECT converted = ToDialogUnits(rect);
    if (!(converted == m_WindowRect)) {
        m_WindowRect = converted;
        NotifyOwnerEx(QN_VIEW_RECT);
    }
    // Runs even when the converted rectangle equals the stored one, so setting a window to its old
    // place still marks it as positioned.
    SetNonPositioned(false);
}

void CGeneralViewData::GetWindowRect(RECT& out) const
{
    out = FromDialogUnits(m_WindowRect);
}

namespace {

// The frame around a pin-up window that its stored rectangle takes in.
constexpr LONG kPinupEdge = 4;
constexpr LONG kPinupCaption = 25;

}  // namespace

// With base units 8 by 16, {100, 100, 300, 200} widens to {96, 75, 304, 204} and is stored as {48,
// 37, 152, 102}. GetPinupBarRect then gives a top of 99, because 75 * 8 / 16 lost its half.
void CGeneralViewData::SetPinupWindowRect(const RECT& rect)
{
    RECT widened {rect.left - kPinupEdge, rect.top - kPinupCaption, rect.right + kPinupEdge, rect.bottom + kPinupEdge};
    RECT converted = ToDialogUnits(widened);
    if (!(converted == m_PinupRect)) {
        m_PinupRect = converted;
        NotifyOwnerEx(QN_VIEW_RECT);
    }
}

void CGeneralViewData::GetPinupWindowRect(RECT& out) const
{
    out = FromDialogUnits(m_PinupRect);
}

void CGeneralViewData::GetPinupBarRect(RECT& out) const
{
    GetPinupWindowRect(out);
    // All zeros stands for no stored rectangle; taking off the frame would turn it into {4, 25,
    // -4, -4}.
    if (out.left == 0 && out.top == 0 && out.right == 0 && out.bottom == 0)
        return;
    out = RECT{out.left + kPinupEdge, out.top + kPinupCaption, out.right - kPinupEdge, out.bottom - kPinupEdge};
}

void CGeneralViewData::SetViewOrg(const POINT& point)
{
    LONG bx, by;
    BaseUnits(bx, by);
    POINT converted {point.x * 4 / bx, point.y * 8 / by};
    if (converted == m_ViewOrg)
        return;
    m_ViewOrg = converted;
    NotifyOwnerEx(QN_VIEW_ORIGIN);
}

void CGeneralViewData::GetViewOrg(POINT& out) const
{
    LONG bx, by;
    BaseUnits(bx, by);
    out = POINT {(bx * m_ViewOrg.x) >> 2, (by * m_ViewOrg.y) >> 3};
}

void CGeneralViewData::SetPinupMode(bool on, std::uint32_t barId)
{
    // When the mode stays the same, a different barId is ignored. Switching off stores barId as
    // well, so the caller decides which identifier remains.
    if (IsPinupMode() == on)
        return;
    m_dwFlags = on ? (m_dwFlags | kPinupMode) : (m_dwFlags & ~kPinupMode);
    m_nPinupBarId = barId;
    NotifyOwnerEx(QN_VIEW_PINUP);
}

void CGeneralViewData::SetPinupModeState(int state)
{
    // Only the two low bits of the state are kept: 2 gives 0x400, and 5 is stored as 1.
    std::uint32_t flags = (m_dwFlags & ~kPinupStateMask) | ((static_cast<std::uint32_t>(state) & 3u) << 9);
    if (flags == m_dwFlags)
        return;
    m_dwFlags = flags;
    NotifyOwnerEx(QN_VIEW_PINUP);
}

void CGeneralViewData::SetPinupTab(const std::string& group, int order, bool active)
{
    // Brought to one form before the comparison, so that clearing a bar that has no tab reports
    // nothing, whatever order and active were passed.
    if (group.empty()) {
        order = -1;
        active = false;
    }
    if (group == m_sTabGroup && order == m_nTabOrder && active == m_bTabActive)
        return;
    m_sTabGroup = group;
    m_nTabOrder = order;
    m_bTabActive = active;
    NotifyOwnerEx(QN_VIEW_PINUP);
}

void CGeneralViewData::CreatePinupBarId()
{
    // Zero means no identifier; the counter is advanced before it is returned, so the first one
    // handed out is 1.
    if (m_nPinupBarId == 0)
        m_nPinupBarId = GetNextPinupBarId();
}

std::uint32_t CGeneralViewData::GetNextPinupBarId()
{
    return ++g_nPinupBarCounter;
}

void CGeneralViewData::Save(CQBXStreamHelper& sh, int) const
{
    std::uint16_t mask = 0;
    if (!IsEmpty(m_WindowRect))
        mask |= 1;
    if (!(m_ViewOrg == POINT {}))
        mask |= 2;
    if (!IsEmpty(m_PinupRect))
        mask |= 8;
    sh << mask << m_dwFlags;
    if (mask & 1)
        sh << m_WindowRect;
    if (mask & 2)
        sh << m_ViewOrg;
    if (mask & 8)
        sh << m_PinupRect;
}

void CGeneralViewData::Load(CQBXStreamHelper& sh, int)
{
    std::uint16_t mask = 0;
    // Starts from the present values, so a field whose mask bit is clear keeps what it had instead
    // of its default.
    CGeneralViewData read(*this);
    sh >> mask >> read.m_dwFlags;
    if (mask & 1)
        sh >> read.m_WindowRect;
    if (mask & 2)
        sh >> read.m_ViewOrg;
    // Read although Save leaves this bit clear: a record that has the identifier holds it before
    // the pin-up rectangle, which would otherwise be read from the wrong place.
    if (mask & 4)
        sh >> read.m_nPinupBarId;
    if (mask & 8)
        sh >> read.m_PinupRect;
    *this = read;
}
