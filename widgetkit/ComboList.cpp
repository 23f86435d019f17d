#include "widgetkit/ComboList.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/keyboard.h"
#include "wintools/DrawHelpers.h"

#include <strings.h>

namespace {

constexpr DWORD kComboListStyle = 0x10230103;

}  // namespace

CComboList::~CComboList()
{
    DestroyWindow();
}

int CComboList::Create(const RECT& rect, CWnd* parent, UINT id)
{
    return XListBox::Create(kComboListStyle, rect, parent, id);
}

BOOL CComboList::PreCreateWindow(CREATESTRUCT& create)
{
    create.dwExStyle |= WS_EX_CLIENTEDGE;
    return TRUE;
}

void CComboList::Initialize()
{
    XListBox::Initialize();
    SetExtraItemHeight(4);
    LOGFONTA record{};
    HDC screen = ::GetDC(nullptr);
    InitDefaultScreenFont(record, "Arial", 9, ::GetDeviceCaps(screen, LOGPIXELSY));
    ::ReleaseDC(nullptr, screen);
    CFont font;
    font.CreateFontIndirect(&record);
    SetFont(&font, TRUE);
}

CComboListElem* CComboList::GetItem(int index)
{
    return const_cast<CComboListElem*>(static_cast<const CComboList*>(this)->GetItem(index));
}

const CComboListElem* CComboList::GetItem(int index) const
{
    if (index < 0 || index >= CListBox::GetCount()) {
        QBX_ASSERT(!"bInRange");
        return nullptr;
    }
    return static_cast<const CComboListElem*>(GetAt(index));
}

std::string CComboList::GetStringAt(int index, int) const
{
    const CComboListElem* element = GetItem(index);
    return element ? element->m_strText : std::string();
}

void CComboList::GetAsString(int index, std::string& text) const
{
    const CComboListElem* element = GetItem(index);
    text = element ? element->m_strText : std::string();
    if (element && element->m_bDefault)
        text += " (Default)";
}

BOOL CComboList::SetStringAt(int index, const std::string& text)
{
    if (IsInEditMode())
        return TRUE;
    if (CComboListElem* element = GetItem(index)) {
        element->m_strText = text;
        Sort(-1);
    }
    return TRUE;
}

int CComboList::GetDefault() const
{
    for (int i = 0; i < CListBox::GetCount(); ++i) {
        const CComboListElem* element = GetItem(i);
        if (element && element->m_bDefault)
            return i;
    }
    return -1;
}

void CComboList::SetDefault(int index)
{
    const int previous = GetDefault();
    if (previous >= 0) {
        GetItem(previous)->m_bDefault = false;
        InvalidateItem(previous);
    }
    if (index != -1 && index != previous) {
        if (CComboListElem* element = GetItem(index)) {
            element->m_bDefault = true;
            InvalidateItem(index);
        }
    }
}

void CComboList::SetSort(bool sort)
{
    m_bSort = sort;
    if (sort)
        Sort(-1);
}

void CComboList::Sort(int index)
{
    if (!m_bSort)
        return;
    const int selected = CListBox::GetCurSel();
    const CComboListElem* remembered = selected >= 0 ? GetItem(selected) : nullptr;
    if (index >= 0 && index < CListBox::GetCount()) {
        auto* element = static_cast<CComboListElem*>(GetAt(index));
        element->m_bKeep = true;
        Delete(index);
        element->m_bKeep = false;
        Add(element);
    } else {
        std::vector<CComboListElem*> elements;
        for (int i = 0; i < CListBox::GetCount(); ++i) {
            auto* element = static_cast<CComboListElem*>(GetAt(i));
            element->m_bKeep = true;
            elements.push_back(element);
        }
        XListBox::ResetContent();
        for (CComboListElem* element : elements) {
            element->m_bKeep = false;
            Add(element);
        }
    }
    m_nCurSel = -2;
    CListBox::SetCurSel(-1);
    for (int i = 0; remembered && i < CListBox::GetCount(); ++i) {
        if (GetAt(i) == remembered) {
            SetCurSel(i);
            break;
        }
    }
}

void CComboList::RearrangeCombo(int count, std::vector<int>& rows) const
{
    rows.assign(static_cast<std::size_t>(std::max(0, count)), -1);
    for (int i = 0; i < CListBox::GetCount(); ++i) {
        const CComboListElem* element = GetItem(i);
        if (!element || element->m_nID < 0)
            continue;
        if (element->m_nID >= count)
            CQBXException::RaiseError(E_INVALIDARG, "RearrangeCombo: an element number beyond the count", __FILE__,
                                      __LINE__);
        rows[static_cast<std::size_t>(element->m_nID)] = i;
    }
}

void CComboList::DeletePtr(void* object)
{
    auto* element = static_cast<CComboListElem*>(object);
    if (element && !element->m_bKeep)
        delete element;
}

int CComboList::CompareItem(LPCOMPAREITEMSTRUCT compareItem)
{
    const auto* first = reinterpret_cast<const CComboListElem*>(compareItem->itemData1);
    const auto* second = reinterpret_cast<const CComboListElem*>(compareItem->itemData2);
    if (!first || !second)
        return 0;
    const int order = ::strcasecmp(first->m_strText.c_str(), second->m_strText.c_str());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

void CComboList::MeasureItem(LPMEASUREITEMSTRUCT measureItem)
{
    if (IsVariableHeight()) {
        const auto* element = reinterpret_cast<const CComboListElem*>(measureItem->itemData);
        QBX_ASSERT(element != nullptr);
        measureItem->itemHeight = static_cast<UINT>(MeasureRow(element ? element->m_strText : std::string()));
        return;
    }
    XListBox::MeasureItem(measureItem);
}

BOOL CComboList::OnKeyFromEdit(UINT& key)
{
    if (IsInEditMode()) {
        if (key == VK_RETURN && (::GetKeyState(VK_CONTROL) & 0x8000))
            return TRUE;
        if (key == VK_RETURN || key == VK_ESCAPE) {
            ExitEditMode();
            return FALSE;
        }
    }
    return XListBox::OnKeyFromEdit(key);
}

void CComboList::OnLButtonDblClk(UINT flags, CPoint point)
{
    XListBox::OnLButtonDblClk(flags, point);
    if (idxMapRow(point) >= 0)
        EnterEditMode();
}
