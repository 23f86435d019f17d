/*
 * Lays a form's fields out as child windows on a surface that can be larger than the window, and
 * keeps their values in step with the form's current record. Stored places are surface
 * coordinates: m_ScrollOffset is subtracted to get client coordinates and added to get back.
 * Events drive the content: the begin of a record change saves the old record while it is still
 * current, the end loads the new one, and m_nCurRecord is -2 in between. m_pActive is the field in
 * use, m_pLastActive the one that commands fall back to.
 */
#include "itempanes/FormBaseWnd.h"

#include "itempanes/DBTerEditFieldWnd.h"
#include "itempanes/FormMenus.h"
#include "itempanes/ItemPaneMessages.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/search/SearchFind.h"
#include "corestore/tree/GeneralViewData.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"
#include "platform/ui/window.h"
#include "platform/wintypes/messages.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Compared with the scroll origin of the first field; beyond it NormaliseLayout brings the whole
// layout back to the margins.
constexpr int kRenormaliseBeyond = 3000;
constexpr DWORD kClipping = 0x06000000;   // WS_CLIPSIBLINGS | WS_CLIPCHILDREN

void Offset(CRect& r, int dx, int dy)
{
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
}

CRect Union(const CRect& a, const CRect& b)
{
    return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom));
}

// Edges that merely touch do not overlap: 0 to 100 and 100 to 200 give 100 < 100, which is false.
bool Overlap(const CRect& a, const CRect& b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
// Used for the line and the page codes alike, so a wheel message, which is turned into one line
// step, moves the fields by 5 pixels.
constexpr int kScrollStep = 5;

// A rectangle turned inside out counts as empty too. For a field, empty means that no place has
// been stored yet.
bool IsEmptyRect(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

CRect StoredRect(const CDBField& field)
{
    RECT r;
    field.GetViewData().GetWindowRect(r);
    return CRect(r);
}

POINT StoredOrigin(const CDBField& field)
{
    POINT p{};
    field.GetViewData().GetViewOrg(p);
    return p;
}

}  // namespace

CFormBaseWnd::CFormBaseWnd() = default;

CFormBaseWnd::~CFormBaseWnd()
{
    // Cleared first, so that nothing called while the fields are being destroyed reaches one
    // through these pointers. OnDestroy empties the list itself; the loop is for windows still
    // left.
    m_pActive = m_pLastActive = nullptr;
    for (auto& wnd : m_FieldWnds)
        if (wnd && wnd->GetSafeHwnd())
            wnd->DestroyWindow();
}

CFormBase* CFormBaseWnd::GetFormBase() const
{
    return dynamic_cast<CFormBase*>(GetNode());
}

BOOL CFormBaseWnd::Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return CElementWnd::Create(style | kClipping, exStyle | WS_EX_CONTROLPARENT, rect,
                               parent, id);
}

// ---- Creation ----------------------------------------------------------------------------------

int CFormBaseWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    // A failure is recorded, not returned, so this window still comes into being. CFieldFormWnd
    // asks for the record and refuses its own creation.
    m_bCreationFailed = !CreateFieldWindows();
    return 0;
}

bool CFormBaseWnd::CreateFieldWindows()
{
    CFormBase* form = GetFormBase();
    if (!form) {
        QBX_ASSERT(!"pForm");
        return false;
    }
    try {
        m_nCurRecord = form->GetCurRecordI();
        // The repair must come before the windows are made: the first field's origin becomes the
        // scroll offset just below, and each window is created at its stored place less that
        // offset.
        NormaliseLayout();
        for (int i = 0; i < form->GetCountField(); ++i) {
            CDBField* field = form->GetField(i);
            if (!field) {
                QBX_ASSERT(!"pNode");
                continue;
            }
            if (i == 0)
                m_ScrollOffset = StoredOrigin(*field);
            AddFieldWnd(field);
        }
        // Fields without a place wait until the loop above is done, so that the arranger is given
        // the fields that have one. A field placed here loses its mark and counts as placed for
        // the next.
        for (auto& wnd : m_FieldWnds)
            if (wnd->GetViewData().IsNonPositioned())
                PlaceNewFieldWnd(wnd.get());
        ComputeExtent();
        UpdateScrollBars();
        return true;
    } catch (const std::exception& error) {
        _brtrace_("FormBaseWnd: creating the fields failed: %s\n", error.what());
        ::MessageBox(AfxGetMainWnd() ? AfxGetMainWnd()->GetSafeHwnd() : nullptr, error.what(), "Quillbox",
                     MB_OK | MB_ICONSTOP);
        return false;
    }
}

// Works on the stored data, before any window exists, in two passes: first single fields with
// impossible values are repaired, then the whole layout is moved if its scroll origin is too far
// out. Fields with an empty rectangle are left for CreateFieldWnd to place.
void CFormBaseWnd::NormaliseLayout()
{
    CFormBase* form = GetFormBase();
    if (!form || form->GetCountField() == 0)
        return;
    // A place outside the surface is damage: it comes back inside it.
    for (int i = 0; i < form->GetCountField(); ++i) {
        CDBField* field = form->GetField(i);
        if (!field)
            continue;
        CRect r = StoredRect(*field);
        if (IsEmptyRect(r))
            continue;
        const POINT origin = StoredOrigin(*field);
        const bool badOrigin = std::abs(origin.x) > kMaxSurface || std::abs(origin.y) > kMaxSurface ||
                               origin.x < 0 || origin.y < 0;
        const bool badPlace = r.left < 0 || r.top < 0 || r.right > kMaxSurface || r.bottom > kMaxSurface;
        // One side over a tenth of the surface is enough to replace both: the field then gets 150
        // by 30.
        const bool badSize = r.Width() > kMaxSurface / 10 || r.Height() > kMaxSurface / 10;
        if (!badOrigin && !badPlace && !badSize)
            continue;
        _brtrace_("FormBaseWnd: field %s had the place (%ld, %ld, %ld, %ld), origin (%ld, %ld); brought into the "
                  "form\n",
                  field->GetID().GetIDString().c_str(), static_cast<long>(r.left), static_cast<long>(r.top),
                  static_cast<long>(r.right), static_cast<long>(r.bottom), static_cast<long>(origin.x),
                  static_cast<long>(origin.y));
        const int width = badSize ? 150 : r.Width();
        const int height = badSize ? 30 : r.Height();
        // The corner is clamped and the size kept: a field from -40 to 70 keeps its width of 110
        // and comes to lie from 0 to 110.
        const int left = std::clamp<int>(r.left, 0, kMaxSurface / 10);
        const int top = std::clamp<int>(r.top, 0, kMaxSurface / 10);
        field->GetViewData().SetWindowRect(CRect(left, top, left + width, top + height));
        if (badOrigin)
            field->GetViewData().SetViewOrg(POINT{0, 0});
    }
    // Scrolled far away: the layout starts at the margins again.
    const POINT first = form->GetField(0) ? StoredOrigin(*form->GetField(0)) : POINT{};
    if (std::abs(first.x) <= kRenormaliseBeyond && std::abs(first.y) <= kRenormaliseBeyond)
        return;
    // The smallest left and top give one shift for the whole layout, so the fields keep their
    // distances. With lefts of 3200 and 3350 the first lands at four margins and the second 150 to
    // the right of it.
    int minLeft = INT_MAX, minTop = INT_MAX;
    for (int i = 0; i < form->GetCountField(); ++i)
        if (const CDBField* field = form->GetField(i); field && !IsEmptyRect(StoredRect(*field))) {
            minLeft = std::min<int>(minLeft, StoredRect(*field).left);
            minTop = std::min<int>(minTop, StoredRect(*field).top);
        }
    for (int i = 0; i < form->GetCountField(); ++i) {
        CDBField* field = form->GetField(i);
        if (!field)
            continue;
        CRect r = StoredRect(*field);
        if (!IsEmptyRect(r) && minLeft != INT_MAX) {
            Offset(r, 4 * m_FieldMargin.cx - minLeft, m_FieldMargin.cy - minTop);
            field->GetViewData().SetWindowRect(r);
        }
        // Reset even for a field without a place, since the origin of the first field becomes the
        // scroll offset of the window.
        field->GetViewData().SetViewOrg(POINT{0, 0});
    }
}

CDBFieldWnd* CFormBaseWnd::AddFieldWnd(CDBField* field)
{
    // The number goes up with each attempt, so two fields do not share a control id; the field
    // messages find their window by that id.
    std::unique_ptr<CDBFieldWnd> wnd = CreateFieldWnd(field, ++m_nLastControlId, nullptr);
    if (!wnd) {
        QBX_ASSERT(!"pWnd");
        return nullptr;
    }
    CDBFieldWnd* made = wnd.get();
    m_FieldWnds.push_back(std::move(wnd));
    if (made->LoadOnCreation())
        made->LoadView();
    return made;
}

int CFormBaseWnd::GetLayoutFontHeight() const
{
    const CQBX* qbx = GetQBX();
    const CQBXOptions* options = qbx ? qbx->GetOptions() : nullptr;
    if (!options) {
        QBX_ASSERT(!"pOptions");
        return 20;
    }
    const LOGFONTA font = options->GetFormFont();
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // A negative height is taken as points and converted: -12 at 96 dots per inch gives 12 * 96 /
    // 72 = 16 pixels. A positive height is used as pixels already.
    return font.lfHeight < 0 ? MulDiv(-font.lfHeight, dpi, 72) : font.lfHeight;
}

// The lowest edge among the fields that have a real place, in surface coordinates; 0 when there is
// none. CreateFieldWnd puts a field without a place one margin below it.
int CFormBaseWnd::GetFieldsBottom() const
{
    const CFormBase* form = GetFormBase();
    int bottom = 0;
    for (int i = 0; form && i < form->GetCountField(); ++i)
        if (const CDBField* field = form->GetField(i);
            field && !field->GetViewData().IsDefault() && !IsEmptyRect(StoredRect(*field)))
            bottom = std::max<int>(bottom, StoredRect(*field).bottom);
    return bottom;
}

// Picks the window class by the field's kind, settles the place and creates the window, but does
// not add it to m_FieldWnds: AddFieldWnd appends the result, RecreateFieldWnd puts it into the old
// slot. Null means an unknown kind, a missing field or form, or a failed creation.
std::unique_ptr<CDBFieldWnd> CFormBaseWnd::CreateFieldWnd(CDBField* field, UINT id, const POINT* at)
{
    CFormBase* form = GetFormBase();
    if (!field || !form) {
        QBX_ASSERT(!"pDBField");
        return nullptr;
    }
    NODETYPE kind = field->GetNodeType();
    // A field of kind 24 takes the kind of its value in the current record, so its window class
    // can differ from record to record. With no such record it falls back to 15, a text field.
    if (kind == 24) {
        const int record = form->GetCurRecordI();
        kind = record >= 0 && record < field->GetCountRecord() ? field->GetDBValue(record).GetNodeType() : static_cast<NODETYPE>(15);
    }
    const int h = GetLayoutFontHeight();
    CRect standard(4 * m_FieldMargin.cx, GetFieldsBottom() + m_FieldMargin.cy, 0, 0);
    if (at)
        standard = CRect(at->x, at->y, 0, 0);
    std::unique_ptr<CDBFieldWnd> wnd;
    // With a font height of 16 the common size is 110 by 22, a combo field gets 110 by 34 and a
    // check field 20 by 22.
    SIZE size{110, h + 6};
    switch (static_cast<int>(kind)) {
    case 15: wnd = std::make_unique<CDBTextFieldWnd>(); break;
    case 16: wnd = std::make_unique<CDBNumberFieldWnd>(); break;
    case 17: wnd = std::make_unique<CDBCurrencyFieldWnd>(); break;
    case NT_DBFIELD_IMAGE:
        wnd = std::make_unique<CDBImageFieldWnd>();
        size = at ? SIZE{200, 200} : CDBImageField::GetDefaultWindowSize();
        break;
    case 19:
        wnd = std::make_unique<CDBComboFieldWnd>();
        size = SIZE{110, h + 18};
        break;
    case 20:
        wnd = std::make_unique<CDBCheckFieldWnd>();
        size = SIZE{20, h + 6};
        break;
    case 21: wnd = std::make_unique<CDBDateFieldWnd>(); break;
    default: QBX_ASSERT(!"FALSE"); return nullptr;
    }
    standard.right = standard.left + size.cx;
    standard.bottom = standard.top + size.cy;
    CGeneralViewData& view = field->GetViewData();
    CRect stored = StoredRect(*field);
    // The standard place is used and stored only when the field has none; a stored place wins,
    // also over the point handed in.
    if (IsEmptyRect(stored)) {
        stored = standard;
        view.SetWindowRect(stored);
        view.SetViewOrg(m_ScrollOffset);
    } else if (kind == 20 && stored.Width() < 20) {
        stored.right = stored.left + 20;
        view.SetWindowRect(stored);
    }
    view.SetMaximized(false);
    // Node, container, owner and frame are set before CreateEx, so that they are there for the
    // handlers that run during creation.
    wnd->SetNode(field);
    wnd->SetContainer(this);
    wnd->SetEventOwner(GetEventOwner());
    wnd->SetQBXFrame(GetQBXFrame());
    CRect placed = stored;
    // From surface to client coordinates: a field stored at 140 with an offset of 100 is created
    // at 40.
    Offset(placed, -m_ScrollOffset.x, -m_ScrollOffset.y);
    if (!wnd->CreateEx(WS_EX_CONTROLPARENT, 0x56010000, "", placed, this, id))
        return nullptr;
    return wnd;
}

void CFormBaseWnd::PlaceNewFieldWnd(CDBFieldWnd* wnd)
{
    CWndArranger arranger;
    CWndArranger::WindowList placed;
    // Other fields still waiting for a place are left out, because their present rectangle means
    // nothing and would only be in the way.
    for (auto& other : m_FieldWnds)
        if (other.get() != wnd && !other->GetViewData().IsNonPositioned())
            placed.push_back(other.get());
    placed.push_back(wnd);
    // While this is set AutoArrange returns at once, so position messages caused by the arranger's
    // own move do not start another arrangement.
    m_bArranging = true;
    arranger.PlaceWindow(wnd, this, &placed, -m_ScrollOffset.y);
    m_bArranging = false;
    wnd->GetViewData().SetNonPositioned(false);
    // Stores the place the arranger chose; the move alone does not write it to the view data here.
    OnChildPositionChanged(wnd);
}

// Replaces a field's window by a new one in the same slot with the same control id, which is how a
// field can change its window class. The pointer passed in is dead afterwards. If no new window
// can be made, the slot is removed.
void CFormBaseWnd::RecreateFieldWnd(CDBFieldWnd* wnd)
{
    CFormBase* form = GetFormBase();
    auto found = std::find_if(m_FieldWnds.begin(), m_FieldWnds.end(), [&](auto& w) { return w.get() == wnd; });
    if (!form || found == m_FieldWnds.end())
        return;
    m_nCurRecord = form->GetCurRecordI();
    auto* field = wnd->GetDBFieldNode();
    const UINT id = wnd->GetDlgCtrlID();
    // Remembered before the pointers are cleared; they must not point at the old window once it is
    // destroyed. The new window is made active again at the end.
    const bool active = m_pActive == wnd;
    if (m_pActive == wnd)
        m_pActive = nullptr;
    if (m_pLastActive == wnd)
        m_pLastActive = nullptr;
    wnd->DestroyWindow();
    std::unique_ptr<CDBFieldWnd> again = CreateFieldWnd(field, id, nullptr);
    if (!again) {
        m_FieldWnds.erase(found);
        return;
    }
    *found = std::move(again);
    (*found)->LoadView();
    if (active)
        SetActiveFieldWnd(found->get());
}

void CFormBaseWnd::RemoveFieldWnd(CDBFieldWnd* wnd)
{
    auto found = std::find_if(m_FieldWnds.begin(), m_FieldWnds.end(), [&](auto& w) { return w.get() == wnd; });
    if (found == m_FieldWnds.end())
        return;
    // The window leaves the list before it is deactivated and destroyed, so lookups made meanwhile
    // no longer find it. The local owner keeps the object alive until this method returns; after
    // that the caller's pointer is dead.
    std::unique_ptr<CDBFieldWnd> owned = std::move(*found);
    m_FieldWnds.erase(found);
    if (m_pActive == wnd)
        wnd->SetActive(false);
    // Tested again because SetActive(false) may have led to OnFieldDeactivated, which clears the
    // pointer itself.
    if (m_pActive == wnd)
        m_pActive = nullptr;
    if (m_pLastActive == wnd)
        m_pLastActive = nullptr;
    if (wnd->GetSafeHwnd())
        wnd->DestroyWindow();
}

void CFormBaseWnd::OnDestroy()
{
    // The fields go before the base class handles the destruction, while their parent window is
    // still there.
    while (!m_FieldWnds.empty())
        RemoveFieldWnd(m_FieldWnds.back().get());
    CElementWnd::OnDestroy();
}

// ---- Fields, records, content --------------------------------------------------------------------

CDBFieldWnd* CFormBaseWnd::FindFieldWnd(const CNode* field) const
{
    for (const auto& wnd : m_FieldWnds)
        if (wnd->GetNode() == field)
            return wnd.get();
    return nullptr;
}

CDBFieldWnd* CFormBaseWnd::FieldWndById(UINT id) const
{
    for (const auto& wnd : m_FieldWnds)
        if (wnd->GetDlgCtrlID() == id)
            return wnd.get();
    return nullptr;
}

void CFormBaseWnd::LoadContent()
{
    CFormBase* form = GetFormBase();
    if (!form)
        return;
    // Taken from the form on every load, so this index names the record whose values are shown.
    // SaveContent compares it with the form's index before it writes values.
    m_nCurRecord = form->GetCurRecordI();
    for (auto& wnd : m_FieldWnds)
        if (wnd->GetSafeHwnd())
            wnd->LoadView();
}

void CFormBaseWnd::SaveContent()
{
    CFormBase* form = GetFormBase();
    if (!form) {
        QBX_ASSERT(!"pFormBase");
        return;
    }
    // A save that is reached again from within itself ends here.
    if (m_nSaveLock > 0)
        return;
    ++m_nSaveLock;
    std::lock_guard<std::recursive_mutex> lock(form->GetMutex());
    for (auto& wnd : m_FieldWnds) {
        if (!wnd->GetSafeHwnd())
            continue;
        RECT r;
        wnd->GetWindowRectToStore(r);
        ScreenToClient(&r);
        CRect surface(r);
        // The rectangle was in screen coordinates, then in client ones; the offset makes it a
        // surface place. A field at client -60 with an offset of 100 is stored at 40.
        Offset(surface, m_ScrollOffset.x, m_ScrollOffset.y);
        CGeneralViewData& view = wnd->GetViewData();
        RECT before;
        view.GetWindowRect(before);
        POINT origin;
        view.GetViewOrg(origin);
        if (!(CRect(before) == surface))
            view.SetWindowRect(surface);
        if (origin.x != m_ScrollOffset.x || origin.y != m_ScrollOffset.y)
            view.SetViewOrg(m_ScrollOffset);
        view.SetMaximized(false);
        // Places are saved in any case, values only while the form's current record is the one
        // shown. During a record change the index is -2, so old values cannot be written into
        // another record.
        if (m_nCurRecord >= 0 && m_nCurRecord == form->GetCurRecordI())
            wnd->UpdateView();
    }
    --m_nSaveLock;
}

void CFormBaseWnd::ShowRecord(int record)
{
    CFormBase* form = GetFormBase();
    if (!form || record == m_nCurRecord)
        return;
    // Must run before SetCurRecord: SaveContent writes values only while both indexes agree. An
    // index below zero means there is no record to save.
    if (m_nCurRecord >= 0)
        SaveContent();
    form->SetCurRecord(record);
    LoadContent();
}

bool CFormBaseWnd::OnNodeRemoving(CNode* node)
{
    CFormBase* form = GetFormBase();
    if (!form || !node || node->GetParent() != form)
        return false;
    if (node->GetNodeType() == NT_DB_RECORD) {
        // The shown record is about to go, so its values must not be saved any more; -2 fails the
        // test for zero or above made before saving.
        if (form->GetRecordIndex(static_cast<const CDBRecordNode*>(node)) == m_nCurRecord)
            m_nCurRecord = -2;
        return true;
    }
    if (CDBFieldWnd* wnd = FindFieldWnd(node))
        RemoveFieldWnd(wnd);
    return true;
}

bool CFormBaseWnd::OnNodeRemoved(CNode* node)
{
    CFormBase* form = GetFormBase();
    if (!form || !node)
        return false;
    // Only when the last record is gone and it was the one shown: the form is told that it has no
    // current record, and the fields are loaded for that state.
    if (form->GetCountRecord() == 0 && m_nCurRecord == -2) {
        form->SetCurRecord(-1);
        LoadContent();
    }
    return true;
}

// First half of a change of record: saves the values of the old one and sets the index to -2.
// OnRecordChanged does the second half. Naming the record already shown does nothing here.
bool CFormBaseWnd::OnRecordChanging(CNode* node)
{
    CFormBase* form = GetFormBase();
    if (!form || !node || node->GetNodeType() != NT_DB_RECORD || node->GetParent() != form)
        return false;
    if (form->GetRecordIndex(static_cast<const CDBRecordNode*>(node)) == m_nCurRecord)
        return false;
    if (m_nCurRecord >= 0)
        SaveContent();
    m_nCurRecord = -2;
    return true;
}

bool CFormBaseWnd::OnRecordChanged(CNode* node)
{
    CFormBase* form = GetFormBase();
    if (!form || !node || node->GetNodeType() != NT_DB_RECORD || (node != form && node->GetParent() != form))
        return false;
    form->SetCurRecord(static_cast<const CDBRecordNode*>(node));
    // Reads the form's index back into m_nCurRecord, which ends the -2 state.
    LoadContent();
    return true;
}

namespace {

// The item an event names: its main item when it has one.
CNode* EventNode(CQBEvNode* payload)
{
    if (!payload)
        return nullptr;
    return payload->GetMainNode() ? payload->GetMainNode() : payload->GetNode();
}

}  // namespace

// Handles what must happen while the old state still exists: field windows go before their items
// do, and the shown record is saved before another becomes current. The two form events let others
// ask for a save or a load of this very form.
void CFormBaseWnd::OnEventBegin(const CQBEvent* event)
{
    CElementWnd::OnEventBegin(event);
    if (!event)
        return;
    auto* payload = dynamic_cast<CQBEvNode*>(event->GetObj());
    CNode* node = EventNode(payload);
    switch (static_cast<int>(event->GetType())) {
    case CQBEvent::ET_NODE_REMOVED:
    case CQBEvent::ET_NODE_MOVED_OUT: OnNodeRemoving(node); break;
    case kEventCurrentItem:
        if (node)
            OnRecordChanging(node);
        break;
    case CQBEvent::ET_FORM_VIEW_TO_DATA:
        if (payload && payload->GetNode() == GetNode())
            SaveContent();
        break;
    case CQBEvent::ET_FORM_DATA_TO_VIEW:
        if (payload && payload->GetNode() == GetNode())
            LoadContent();
        break;
    default: break;
    }
}

void CFormBaseWnd::OnEventEnd(const CQBEvent* event)
{
    CElementWnd::OnEventEnd(event);
    if (!event)
        return;
    auto* payload = dynamic_cast<CQBEvNode*>(event->GetObj());
    CNode* node = EventNode(payload);
    switch (static_cast<int>(event->GetType())) {
    case CQBEvent::ET_NODE_INSERTED:
        // A field that already has a window is passed over, so an event that comes twice does not
        // make a second one.
        if (node && node->IsDBField() && node->GetParent() == GetNode() && !FindFieldWnd(node)) {
            if (CDBFieldWnd* wnd = AddFieldWnd(static_cast<CDBField*>(node))) {
                if (wnd->GetViewData().IsNonPositioned())
                    PlaceNewFieldWnd(wnd);
                UpdateScrollBars();
            }
        }
        break;
    case CQBEvent::ET_NODE_REMOVED:
    case CQBEvent::ET_NODE_MOVED_OUT: OnNodeRemoved(node); break;
    case kEventCurrentItem:
        if (node)
            OnRecordChanged(node);
        break;
    default: break;
    }
}

// ---- Scrolling ----------------------------------------------------------------------------------

void CFormBaseWnd::ComputeExtent()
{
    if (m_FieldWnds.empty()) {
        // Without fields the extent is just the part scrolled past.
        m_Extent = SIZE{m_ScrollOffset.x, m_ScrollOffset.y};
        return;
    }
    CRect all;
    bool first = true;
    for (auto& wnd : m_FieldWnds) {
        if (!wnd->GetSafeHwnd())
            continue;
        CRect r;
        wnd->GetWindowRect(&r);
        ScreenToClient(&r);
        if (first)
            all = r;
        else
            all = Union(all, r);
        first = false;
    }
    CRect client;
    GetClientRect(&client);
    // The size of the surface, counted from its origin. Once fields reach past the near edge, the
    // client area counts as well, so the present position stays in range: offset 100, fields from
    // -96 to 14 and a client width of 300 give 100 + 300 = 400, which allows scrolling by exactly
    // 100.
    m_Extent.cx = m_ScrollOffset.x + (all.left < client.left ? std::max(all.right, client.right) : all.right);
    m_Extent.cy = m_ScrollOffset.y + (all.top < client.top ? std::max(all.bottom, client.bottom) : all.bottom);
}

void CFormBaseWnd::UpdateScrollBars()
{
    ComputeExtent();
    CRect client;
    GetClientRect(&client);
    // A maximized field hides both bars, and the surface goes back to its origin.
    const bool maximized = m_pActive && m_pActive->IsMaximized();
    auto setBar = [&](int bar, int clientSize, int extent, LONG& offset) {
        const bool shown = !maximized && clientSize < extent;
        if (!shown) {
            if (offset != 0) {
                // The offset is a reference into m_ScrollOffset, so scrolling by its negative sets
                // it to 0 along with moving the fields: 120 gives a step of -120.
                const int back = -offset;
                bar == SB_HORZ ? ScrollFieldsBy(back, 0) : ScrollFieldsBy(0, back);
            }
            SCROLLINFO info;
            info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
            info.nMin = info.nMax = 0;
            info.nPage = 0;
            info.nPos = 0;
            SetScrollInfo(bar, &info, TRUE);
            ModifyStyle(bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL, 0);
            return;
        }
        // At least 1 here, since a bar is shown only when the client is smaller than the extent;
        // the division by it below depends on that.
        const int range = extent - clientSize;
        SCROLLINFO info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = range;
        info.nPage = static_cast<UINT>(static_cast<float>(clientSize) / static_cast<float>(extent) *
                                       static_cast<float>(range));
        // The thumb stops at nMax - nPage + 1, so the offset is scaled to that. A client of 400
        // and an extent of 800 give a range of 400 and a page of 200; the last position is 201,
        // and an offset of 200 shows as 200 * 201 / 400 = 100.
        info.nPos = static_cast<int>(static_cast<float>(info.nMax - static_cast<int>(info.nPage) + 1) *
                                     static_cast<float>(offset) / static_cast<float>(range));
        ModifyStyle(0, bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL);
        SetScrollInfo(bar, &info, TRUE);
    };
    setBar(SB_VERT, client.Height(), m_Extent.cy, m_ScrollOffset.y);
    setBar(SB_HORZ, client.Width(), m_Extent.cx, m_ScrollOffset.x);
}

// A positive step moves the view right or down and the fields the other way. The offset changes
// first, because each field's stored origin is set to the new value; the stored rectangles stay,
// being surface coordinates.
void CFormBaseWnd::ScrollFieldsBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_ScrollOffset.x += dx;
    m_ScrollOffset.y += dy;
    for (auto& wnd : m_FieldWnds) {
        if (!wnd->GetSafeHwnd())
            continue;
        CRect r;
        wnd->GetWindowRect(&r);
        ScreenToClient(&r);
        wnd->SetWindowPos(nullptr, r.left - dx, r.top - dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        wnd->GetViewData().SetViewOrg(m_ScrollOffset);
    }
}

void CFormBaseWnd::OnScrollBar(int bar, UINT code)
{
    SCROLLINFO info;
    if (!GetScrollInfo(bar, &info, SIF_ALL))
        return;
    LONG& offset = bar == SB_HORZ ? m_ScrollOffset.x : m_ScrollOffset.y;
    int target = offset;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP: target = std::max(info.nMin, offset - kScrollStep); break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN: target = offset + kScrollStep; break;
    case SB_THUMBTRACK:
        // Undoes the scaling of UpdateScrollBars. With a range of 400 and a page of 200, position
        // 201 gives 400 * 201 / 201 = 400, the far end, and 100 gives 199, rounded down. The
        // product is made in 64 bits so that it cannot overflow.
        target = info.nMax - static_cast<int>(info.nPage) + 1 > 0
                     ? static_cast<int>(static_cast<long long>(info.nMax) * info.nTrackPos /
                                        (info.nMax - static_cast<int>(info.nPage) + 1))
                     : 0;
        break;
    case SB_TOP: target = 0; break;
    case SB_BOTTOM: target = info.nMax; break;
    default: return;
    }
    // Stops at the far end of the range: from 398 of 400 a step of 5 ends at 400, and the fields
    // move by 2.
    target = std::min(target, info.nMax);
    const int delta = target - offset;
    bar == SB_HORZ ? ScrollFieldsBy(delta, 0) : ScrollFieldsBy(0, delta);
    UpdateScrollBars();
}

void CFormBaseWnd::OnHScroll(UINT code, UINT, CWnd*)
{
    OnScrollBar(SB_HORZ, code);
}

void CFormBaseWnd::OnVScroll(UINT code, UINT, CWnd*)
{
    OnScrollBar(SB_VERT, code);
}

BOOL CFormBaseWnd::OnMouseWheel(UINT flags, short delta, CPoint)
{
    if (flags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    if (delta == 0)
        return TRUE;
    // One step per message, whatever the size of the delta; its sign gives the direction. Posting
    // sends it down the same path as a click on the scroll bar.
    PostMessage(WM_VSCROLL, delta < 0 ? SB_LINEDOWN : SB_LINEUP, 0);
    return TRUE;
}

void CFormBaseWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    Invalidate(TRUE);
    UpdateScrollBars();
    if (IsAutoArrange())
        AutoArrange();
}

// Scrolls the surface so that the field comes into view. Without the second argument a partly
// visible field is good enough; with it the whole field is wanted, as far as it fits.
void CFormBaseWnd::EnsureFieldVisible(CDBFieldWnd* wnd, bool fully)
{
    if (!wnd || !wnd->GetSafeHwnd()) {
        QBX_ASSERT(!"NULL != ElementWnd.GetSafeHwnd()");
        return;
    }
    CRect r, client;
    wnd->GetWindowRect(&r);
    ScreenToClient(&r);
    GetClientRect(&client);
    const bool overlaps = Overlap(r, client);
    const bool inside = r.left >= client.left && r.top >= client.top && r.right <= client.right &&
                        r.bottom <= client.bottom;
    if (overlaps && (!fully || inside))
        return;
    auto move = [&](int nearEdge, int farEdge, int clientNear, int clientFar, bool overlapsHere) {
        if (!fully && overlapsHere)
            return 0;
        if (nearEdge < clientNear)
            return nearEdge - clientNear;
        if (farEdge > clientFar) {
            const int by = farEdge - clientFar;
            // With a client from 0 to 300, a field from 280 to 390 needs 90 and ends at 300. A
            // field from 100 to 500 would need 200, which pushes its start to -100; it scrolls by
            // 100 instead, so that its beginning shows.
            return nearEdge - by < clientNear ? nearEdge - clientNear : by;
        }
        return 0;
    };
    const int dx = move(r.left, r.right, client.left, client.right, r.right > client.left && r.left < client.right);
    const int dy = move(r.top, r.bottom, client.top, client.bottom, r.bottom > client.top && r.top < client.bottom);
    ScrollFieldsBy(dx, dy);
    UpdateScrollBars();
}

void CFormBaseWnd::OnChildPositionChanged(CWnd* child)
{
    auto* wnd = dynamic_cast<CDBFieldWnd*>(child);
    // A window that is no field, or one that RemoveFieldWnd has already taken out of the list, has
    // no place to store.
    if (!wnd || !FindFieldWnd(wnd->GetNode()))
        return;
    // A maximized window's rectangle is not its place in the layout, so the stored one is kept.
    if (!wnd->IsMaximized()) {
        RECT r;
        wnd->GetWindowRectToStore(r);
        ScreenToClient(&r);
        CRect surface(r);
        Offset(surface, m_ScrollOffset.x, m_ScrollOffset.y);
        wnd->GetViewData().SetWindowRect(surface);
        wnd->GetViewData().SetViewOrg(m_ScrollOffset);
    }
    if (IsAutoArrange())
        AutoArrange();
    UpdateScrollBars();
}

void CFormBaseWnd::AutoArrange()
{
    if (m_bArranging)
        return;
    m_bArranging = true;
    CWndArranger arranger;
    CWndArranger::WindowList all;
    for (auto& wnd : m_FieldWnds)
        all.push_back(wnd.get());
    arranger.ArrangeAll(this, &all, -m_ScrollOffset.y);
    m_bArranging = false;
    for (auto& wnd : m_FieldWnds)
        OnChildPositionChanged(wnd.get());
    if (m_pActive)
        EnsureFieldVisible(m_pActive, true);
}

// ---- Activation and the focus -----------------------------------------------------------------------

void CFormBaseWnd::ActivateFieldWnd(CDBFieldWnd* wnd)
{
    if (!wnd) {
        QBX_ASSERT(!"pElemWnd");
        return;
    }
    QBX_ASSERT(!wnd->IsPinupMode());
    if (wnd == m_pActive)
        return;
    EnsureFieldVisible(wnd, true);
    CQBX* qbx = GetQBX();
    if (qbx) {
        CQBEvent activated(qbx, CQBEvent::ET_WINDOW_ACTIVATED, std::make_unique<CQBEvWnd>(wnd, nullptr), false, true);
        if (m_pActive) {
            // This object ends with the inner block, after the old field has been made inactive
            // and before the new one is recorded; the one for the activation lasts until the new
            // field is recorded.
            CQBEvent deactivated(qbx, CQBEvent::ET_WINDOW_DEACTIVATED, std::make_unique<CQBEvWnd>(m_pActive, nullptr),
                                 false, true);
            m_pActive->SetActive(false);
        }
        SetActiveFieldWnd(wnd);
    } else {
        if (m_pActive)
            m_pActive->SetActive(false);
        SetActiveFieldWnd(wnd);
    }
    // Without a window handle the field cannot be active, so both pointers are dropped again.
    if (wnd->GetSafeHwnd())
        wnd->SetActive(true);
    else
        m_pActive = m_pLastActive = nullptr;
}

void CFormBaseWnd::SetActiveFieldWnd(CDBFieldWnd* wnd)
{
    m_pActive = wnd;
    // Passing null ends the activity but keeps the last field, which DirectCommandRequest and
    // OnCmdMsg still use.
    if (wnd)
        m_pLastActive = wnd;
    if (!m_pLastActive)
        return;
    for (auto& other : m_FieldWnds)
        if (other.get() != m_pLastActive)
            other->OnDeactivate();
}

void CFormBaseWnd::OnFieldActivated(UINT id)
{
    _brtrace_("Field %i activated\n", static_cast<int>(id));
    if (!IsEditing()) {
        try {
            EnterEditMode(0);
        } catch (...) {
        }
    }
    CDBFieldWnd* wnd = FieldWndById(id);
    if (!wnd) {
        QBX_ASSERT(!"pWnd");
        return;
    }
    // The id may belong to a field that has gone since the message was sent, hence the test above.
    // Scrolling is done even when the field is already active.
    EnsureFieldVisible(wnd, true);
    if (wnd != m_pActive) {
        if (m_pActive)
            m_pActive->SetActive(false);
        SetActiveFieldWnd(wnd);
        wnd->SetActive(true);
    }
    CFormBase* form = GetFormBase();
    CWnd* main = AfxGetMainWnd();
    if (!form || !main)
        return;
    CNode* current = nullptr;
    // In record mode the host's current item becomes the record, otherwise the field itself. A
    // field window whose node is not a child of this form selects nothing.
    if (form->GetRecordMode()) {
        if (form->GetCurRecordI() >= 0)
            current = form->GetRecord(form->GetCurRecordI());
    } else if (wnd->GetNode() && wnd->GetNode()->GetParent() == form) {
        current = wnd->GetNode();
        form->OnSelectField(wnd->GetDBFieldNode());
    }
    if (!current)
        return;
    // The first message waits in the queue until this handler is done; the second is sent at once,
    // when the first is already queued.
    main->PostMessage(WM_QBX_MAKE_CURRENTNODE, reinterpret_cast<WPARAM>(current), 0);
    main->SendMessage(WM_QBX_SELECTOR_MESSAGE_POSTED, 0, 0);
}

void CFormBaseWnd::OnFieldDeactivated(UINT id)
{
    _brtrace_("Field %i deactivated\n", static_cast<int>(id));
    CDBFieldWnd* wnd = FieldWndById(id);
    if (!wnd) {
        QBX_ASSERT(!"pWnd");
        return;
    }
    wnd->SetActive(false);
    // The last active field stays set, so that commands still reach it after the focus has left
    // the form.
    m_pActive = nullptr;
}

void CFormBaseWnd::SelectNextField(bool backward)
{
    CFormBase* form = GetFormBase();
    if (!form)
        return;
    CDBFieldWnd* current = m_pActive;
    // With no active field, the one that holds the focus, itself or through a control inside it,
    // is the starting point.
    if (!current) {
        CWnd* focus = CWnd::GetFocus();
        for (auto& wnd : m_FieldWnds)
            if (focus && (focus == wnd.get() || wnd->IsChild(focus)))
                current = wnd.get();
    }
    const int count = form->GetCountField();
    if (count < 2)
        return;
    const int index = current ? form->GetFieldIndex(current->GetDBFieldNode()) : -1;
    // Goes round in the form's order. With three fields, forward from 2 gives 3 % 3 = 0 and
    // backward from 0 gives (0 + 2) % 3 = 2. Without a starting field the first is taken.
    const int next = index < 0 ? 0 : (index + (backward ? count - 1 : 1)) % count;
    if (CDBFieldWnd* wnd = FindFieldWnd(form->GetField(next))) {
        if (m_pActive && m_pActive != wnd) {
            m_pActive->SetActive(false);
            m_pActive = nullptr;
        }
        ActivateFieldWnd(wnd);
        wnd->SetFocus();
        if (CWnd* control = wnd->GetControl(); control && control->GetSafeHwnd())
            control->SetFocus();
    }
}

// The active field gets the focus; failing that the form's current field, and failing that the
// first window.
bool CFormBaseWnd::SafeSetFocus()
{
    if (m_pActive) {
        QBX_ASSERT(IsChild(m_pActive));
        m_pActive->SetFocus();
        return true;
    }
    if (m_FieldWnds.empty())
        return true;
    CFormBase* form = GetFormBase();
    CDBFieldWnd* wnd = form ? FindFieldWnd(form->GetCurField()) : nullptr;
    (wnd ? wnd : m_FieldWnds.front().get())->SetFocus();
    return true;
}

bool CFormBaseWnd::CanExitEditMode() const
{
    if (!IsEditing())
        return true;
    CWnd* focus = CWnd::GetFocus();
    return focus && IsChild(focus);
}

bool CFormBaseWnd::IsActive() const
{
    if (CElementWnd::IsActive())
        return true;
    return std::any_of(m_FieldWnds.begin(), m_FieldWnds.end(), [](auto& w) { return w->IsActive(); });
}

bool CFormBaseWnd::IsChildHaveView(CNode* node) const
{
    return FindFieldWnd(node) != nullptr;
}

void CFormBaseWnd::ActivateNode(CNode* node)
{
    if (!node)
        return;
    if (node->GetNodeType() == NT_DB_RECORD) {
        QBX_ASSERT(GetFormBase());
        return;
    }
    if (node->IsDBField())
        if (CDBFieldWnd* wnd = FindFieldWnd(node))
            ActivateFieldWnd(wnd);
}

bool CFormBaseWnd::DirectCommandRequest(ElementWndCommand command, void* data)
{
    // Uses the last active field, not the active one, so a command given while the focus is
    // elsewhere still has a target.
    if (m_pLastActive && m_pLastActive->GetSafeHwnd())
        return m_pLastActive->DirectCommandRequest(command, data);
    return false;
}

// ---- Find --------------------------------------------------------------------------------------

bool CFormBaseWnd::Find(CSearchFind& request)
{
    CFormBase* form = GetFormBase();
    if (!form || form->GetCountField() == 0)
        return false;
    int start = 0;
    // The request remembers where it stopped: a field of this form in a started state means that
    // the search goes on from there. Anything else starts at the first field.
    const bool continuing = request.m_pNode && request.m_pNode->GetParent() == form && request.m_pNode->IsDBField() &&
                            request.m_nBodyState != CSearchFind::kNotStarted;
    if (continuing)
        start = std::max(0, form->GetFieldIndex(static_cast<CDBField*>(request.m_pNode)));
    for (int i = start; i < form->GetCountField(); ++i) {
        CDBFieldWnd* wnd = FindFieldWnd(form->GetField(i));
        if (!wnd)
            continue;
        auto* editor = dynamic_cast<CDBTerEditFieldWnd*>(wnd);
        if (!editor || !editor->GetEditor())
            continue;
        // The field that the search goes on in keeps its selection, since that marks the last hit.
        // The other fields have theirs put to the beginning.
        if (!(continuing && i == start))
            editor->GetEditor()->SetSel(0, 0);
        request.m_pNode = wnd->GetNode();
        if (wnd->Find(request)) {
            request.m_nBodyState = 0;
            EnterEditMode(0);
            form->SetCurField(i);
            ActivateFieldWnd(wnd);
            return true;
        }
    }
    // Reached when no remaining field has a hit: the request is put back to its start, so the next
    // call begins at the first field. There is no wrapping within one call.
    request.m_nBodyState = CSearchFind::kNotStarted;
    request.m_pNode = GetNode();
    return false;
}

// ---- Messages and commands ------------------------------------------------------------------------

LRESULT CFormBaseWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FIELD_ACTIVATED) {
        OnFieldActivated(static_cast<UINT>(lParam));
        return 0;
    }
    if (message == WM_FIELD_DEACTIVATED) {
        OnFieldDeactivated(static_cast<UINT>(lParam));
        return 0;
    }
    if (message != 0 && (message == WM_QBX_CHILD_POSITION_CHANGED || message == WM_QBX_CHILD_POSITION_FIXED)) {
        // Looks up an existing window object only. A handle without one gives null, which
        // OnChildPositionChanged ignores.
        OnChildPositionChanged(CWnd::FromHandlePermanent(reinterpret_cast<HWND>(wParam)));
        return 0;
    }
    if (message != 0 && message == WM_QB_RECREATE_FIELD) {
        CDBFieldWnd* wnd = FieldWndById(static_cast<UINT>(lParam));
        if (!wnd)
            QBX_ASSERT(!"pFieldWnd");
        else
            RecreateFieldWnd(wnd);
        return 0;
    }
    if (message == WM_MOUSEWHEEL) {
        const auto keys = LOWORD(static_cast<std::uintptr_t>(wParam));
        // The upper half is signed: 0xFF88 becomes -120, which scrolls down. Without the cast to
        // short it would be a large positive number.
        const auto delta = static_cast<short>(HIWORD(static_cast<std::uintptr_t>(wParam)));
        return OnMouseWheel(keys, delta, CPoint(0, 0)) ? 1 : 0;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}

BOOL CFormBaseWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // A notification code of 0 is what a menu sends; a control's message with the same id and
    // another code passes on.
    if (id == ID_ARRANGE && HIWORD(wParam) == 0) {
        AutoArrange();
        return TRUE;
    }
    if (id == ID_FIELD_PROPERTIES && HIWORD(wParam) == 0) {
        if (CWnd* main = AfxGetMainWnd())
            main->SendMessage(WM_COMMAND, ID_ITEM_PROPERTIES, 0);
        return TRUE;
    }
    return CElementWnd::OnCommand(wParam, lParam);
}

BOOL CFormBaseWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Commands go to the active field first and to the form only if the field does not take them.
    if (m_pActive && m_pActive->GetSafeHwnd() && m_pActive->OnCmdMsg(id, code, extra, info))
        return TRUE;
    // The form itself has the focus but no field is active: the last one is brought back to life
    // before it is offered the command, so that the command works on the field used last.
    if (!m_pActive && m_pLastActive && m_pLastActive->GetSafeHwnd() && CWnd::GetFocus() == this) {
        m_pLastActive->SetFocus();
        SetActiveFieldWnd(m_pLastActive);
        if (m_pLastActive->OnCmdMsg(id, code, extra, info))
            return TRUE;
    }
    return CElementWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CFormBaseWnd::PreTranslateMessage(MSG* message)
{
    if (!message)
        return FALSE;
    // Counts key messages and mouse buttons or wheel while editing as activity. Plain mouse moves
    // lie below WM_LBUTTONDOWN and do not count.
    if (IsEditing() && ((message->message >= 0x100 && message->message <= 0x109) ||
                        (message->message >= WM_LBUTTONDOWN && message->message < 0x20E)))
        SetFileNotIdle();
    // The window layer offers keys going down, not the characters they
    // type: Tab is taken as either.
    if ((message->message == WM_CHAR || message->message == WM_KEYDOWN) && message->wParam == VK_TAB) {
        SelectNextField(GetKeyState(VK_SHIFT) < 0);
        return TRUE;
    }
    return CElementWnd::PreTranslateMessage(message);
}

// Builds the context menu from the frame's menu resources: 606 is the base, fitted to the item,
// then 634 goes in front and 635 at the end for a database, or 626 in front for another form. A
// resource that is missing is skipped.
BOOL CFormBaseWnd::CreatePopupMenu(CMenu& menu)
{
    CQBXFrame* frame = GetQBXFrame();
    CFormBase* form = GetFormBase();
    if (!frame || !form) {
        QBX_ASSERT(!"m_pQBXFrame != NULL");
        return FALSE;
    }
    menu.CreatePopupMenu();
    if (HMENU items = frame->GetMenuForResource(606)) {
        itempanes::MergeHostMenu(menu, ::GetSubMenu(items, 0) ? ::GetSubMenu(items, 0) : items, true);
        itempanes::FitItemMenu(menu, *form);
        menu.DeleteMenu(40365, MF_BYCOMMAND);
        if (menu.GetMenuItemCount() > 0)
            menu.DeleteMenu(menu.GetMenuItemCount() - 1, MF_BYPOSITION);
    }
    auto merge = [&](UINT id, bool atEnd, std::initializer_list<UINT> removed) {
        HMENU items = frame->GetMenuForResource(id);
        if (!items)
            return;
        // Commands are taken out of a separate copy, so an entry with the same id that is already
        // in the target menu stays there.
        CMenu copy;
        copy.CreatePopupMenu();
        itempanes::MergeHostMenu(copy, items, true);
        for (UINT command : removed)
            copy.DeleteMenu(command, MF_BYCOMMAND);
        itempanes::MergeHostMenu(menu, copy, atEnd);
    };
    if (form->IsDatabase()) {
        merge(634, false, {});
        if (form->GetGridMode())
            merge(635, true, {40474u, 40081u});
        else
            merge(635, true, {40474u, 40475u, 40371u});
    } else {
        merge(626, false, {});
    }
    return TRUE;
}

// ---- The kinds ---------------------------------------------------------------------------------------

int CFieldFormWnd::OnCreate(LPCREATESTRUCT create)
{
    // Turns the failure recorded by the base class into -1, which makes the creation of the window
    // fail.
    if (CFormBaseWnd::OnCreate(create) == -1 || CreationFailed())
        return -1;
    return 0;
}

CDataBaseNode* CDatabaseWnd::GetDataBaseNode() const
{
    return dynamic_cast<CDataBaseNode*>(GetNode());
}

CDataBaseNode* CDBRecordWnd::GetDataBaseNode() const
{
    // The database is the direct parent of the record. A parent of another class gives null from
    // the cast, so callers must be ready for that.
    CNode* parent = GetNode() ? GetNode()->GetParent() : nullptr;
    if (!parent) {
        QBX_ASSERT(!"pNode!=NULL");
        return nullptr;
    }
    if (parent->GetNodeType() != NT_DATABASE)
        QBX_ASSERT(!"pNode->GetNodeType()==NT_DATABASE");
    return dynamic_cast<CDataBaseNode*>(parent);
}

// Does not call the base class, so no field windows are made here.
int CDBRecordWnd::OnCreate(LPCREATESTRUCT)
{
    // A record shows nothing of its own: its values are its database's.
    return 0;
}
