/*
 * Keeps a second list, m_extras, beside the strings of the base combo box, with the images, indent
 * and data of the entries. InsertItem and DeleteItem change both lists at the same index, and
 * ResetContent empties both. An entry may lack a record, so the readers go through ExtraOf and
 * fall back to defaults. WindowProc turns messages into the same calls, and the owner-drawn box at
 * the end does so for drawing and measuring.
 */
#include "platform/ui/comboex.h"

#include <algorithm>
#include <cstring>

int CComboBoxEx::InsertItem(const COMBOBOXEXITEM* item)
{
    if (!item)
        return -1;
    const int count = GetCount();
    const int at = item->iItem < 0 ? count : static_cast<int>(item->iItem);
    if (at > count)
        return -1;
    // Brings the records to one per entry first: entries added as plain strings have none, and
    // inserting at index 3 needs three records before it.
    m_extras.resize(static_cast<std::size_t>(count));
    Extra extra;
    if (item->mask & CBEIF_IMAGE)
        extra.image = item->iImage;
    if (item->mask & CBEIF_SELECTEDIMAGE)
        extra.selectedImage = item->iSelectedImage;
    if (item->mask & CBEIF_INDENT)
        extra.indent = std::max(0, item->iIndent);
    if (item->mask & CBEIF_LPARAM)
        extra.data = item->lParam;
    m_extras.insert(m_extras.begin() + at, extra);
    const char* text = (item->mask & CBEIF_TEXT) && item->pszText ? item->pszText : "";
    const int made = InsertString(at, text);
    // The record is already in place; when the string is refused it is taken out again, so the
    // lists stay in step.
    if (made < 0)
        m_extras.erase(m_extras.begin() + at);
    return made;
}

int CComboBoxEx::DeleteItem(int index)
{
    // The string goes first, as its result tells whether the index was valid; a plain string entry
    // may have no record to erase.
    const int left = DeleteString(index);
    if (left >= 0 && index < static_cast<int>(m_extras.size()))
        m_extras.erase(m_extras.begin() + index);
    return left;
}

BOOL CComboBoxEx::GetItem(COMBOBOXEXITEM* item) const
{
    if (!item || item->iItem < 0 || item->iItem >= GetCount())
        return FALSE;
    const int index = static_cast<int>(item->iItem);
    const Extra* extra = ExtraOf(index);
    if ((item->mask & CBEIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        std::string text;
        GetLBText(index, text);
        // One byte is kept for the terminator: with cchTextMax 4, "abcdef" comes back as "abc".
        const std::size_t length = std::min(text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::memcpy(item->pszText, text.data(), length);
        item->pszText[length] = '\0';
    }
    if (item->mask & CBEIF_IMAGE)
        item->iImage = extra ? extra->image : -1;
    if (item->mask & CBEIF_SELECTEDIMAGE)
        item->iSelectedImage = extra ? extra->selectedImage : -1;
    if (item->mask & CBEIF_INDENT)
        item->iIndent = extra ? extra->indent : 0;
    if (item->mask & CBEIF_LPARAM)
        item->lParam = extra ? extra->data : 0;
    return TRUE;
}

void CComboBoxEx::ResetContent()
{
    m_extras.clear();
    CComboBox::ResetContent();
}

CImageList* CComboBoxEx::SetImageList(CImageList* images)
{
    CImageList* old = m_pImages;
    m_pImages = images;
    NotifyPeer(ui::PeerChange::Content);
    return old;
}

const CComboBoxEx::Extra* CComboBoxEx::ExtraOf(int index) const
{
    // Tested against both lists, as their lengths can differ when strings are added through the
    // base class.
    return index >= 0 && index < static_cast<int>(m_extras.size()) && index < GetCount()
               ? &m_extras[static_cast<std::size_t>(index)]
               : nullptr;
}

int CComboBoxEx::GetItemImage(int index) const
{
    const Extra* extra = ExtraOf(index);
    return extra ? extra->image : -1;
}

int CComboBoxEx::GetItemSelectedImage(int index) const
{
    const Extra* extra = ExtraOf(index);
    return extra ? extra->selectedImage : -1;
}

int CComboBoxEx::GetItemIndent(int index) const
{
    const Extra* extra = ExtraOf(index);
    return extra ? extra->indent : 0;
}

LRESULT CComboBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case CBEM_INSERTITEM: return InsertItem(reinterpret_cast<const COMBOBOXEXITEM*>(lParam));
    case CBEM_SETIMAGELIST: return reinterpret_cast<LRESULT>(SetImageList(reinterpret_cast<CImageList*>(lParam)));
    case CBEM_GETIMAGELIST: return reinterpret_cast<LRESULT>(m_pImages);
    case CBEM_GETITEM: return GetItem(reinterpret_cast<COMBOBOXEXITEM*>(lParam));
    // CBEM_DELETEITEM shares its number with CB_DELETESTRING, so a plain delete message drops the
    // record as well.
    case CBEM_DELETEITEM: return DeleteItem(static_cast<int>(wParam));
    case CB_RESETCONTENT: ResetContent(); return 0;
    default: return CComboBox::WindowProc(message, wParam, lParam);
    }
}

LRESULT COwnerDrawnComboBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DRAWITEM) {
        OnDrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        return TRUE;
    }
    if (message == WM_MEASUREITEM) {
        OnMeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        return TRUE;
    }
    return CComboBox::WindowProc(message, wParam, lParam);
}
