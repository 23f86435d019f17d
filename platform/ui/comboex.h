// The combo box with images (Windows' "ComboBoxEx32", MFC's CComboBoxEx): a
// combo box whose entries each carry an image of its image list (one for
// the entry chosen, one in the list), and an indent in steps of ten
// pixels. Filled by messages (CBEM_INSERTITEM, CB_RESETCONTENT) or by the
// wrappers. On screen the face shows the images beside the texts.
// User-interface thread only.
#pragma once

#include "platform/ui/imagelist.h"
#include "platform/ui/window.h"

#include <vector>

// An owner-drawn combo box's entries (ODT_COMBOBOX) are drawn and measured
// by the box's own WM_DRAWITEM and WM_MEASUREITEM; ODS_COMBOBOXEDIT marks
// the entry drawn in the box's face.
constexpr UINT WM_MEASUREITEM = 0x002C;
constexpr UINT ODT_COMBOBOX = 3;
constexpr UINT ODS_COMBOBOXEDIT = 0x1000;
constexpr DWORD CBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD CBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD CBS_HASSTRINGS = 0x0200;
constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x0400;

// An owner-drawn combo box that draws and measures its entries itself: its
// WM_DRAWITEM and WM_MEASUREITEM (lParam the record) reach these two.
class COwnerDrawnComboBox : public CComboBox {
public:
    virtual void OnDrawItem(LPDRAWITEMSTRUCT drawItem) = 0;
    virtual void OnMeasureItem(LPMEASUREITEMSTRUCT measureItem) = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

constexpr UINT CBEIF_TEXT = 0x0001;
constexpr UINT CBEIF_IMAGE = 0x0002;
constexpr UINT CBEIF_SELECTEDIMAGE = 0x0004;
constexpr UINT CBEIF_OVERLAY = 0x0008;
constexpr UINT CBEIF_INDENT = 0x0010;
constexpr UINT CBEIF_LPARAM = 0x0020;
constexpr UINT CBEM_INSERTITEM = WM_USER + 1;
constexpr UINT CBEM_SETIMAGELIST = WM_USER + 2;
constexpr UINT CBEM_GETIMAGELIST = WM_USER + 3;
constexpr UINT CBEM_GETITEM = WM_USER + 4;
constexpr UINT CBEM_DELETEITEM = 0x0144;   // CB_DELETESTRING
constexpr UINT CB_RESETCONTENT = 0x014B;
// The pixels of one step of indent.
constexpr int kComboExIndentStep = 10;

struct COMBOBOXEXITEM {
    UINT mask = 0;
    INT_PTR iItem = 0;         // -1: at the end
    char* pszText = nullptr;   // UTF-8
    int cchTextMax = 0;
    int iImage = -1;
    int iSelectedImage = -1;
    int iOverlay = 0;
    int iIndent = 0;
    LPARAM lParam = 0;
};
using PCOMBOBOXEXITEM = COMBOBOXEXITEM*;

class CComboBoxEx : public CComboBox {
public:
    const char* GetWindowClassName() const override { return "ComboBoxEx32"; }

    // The new entry's index; -1 for an index beyond the end.
    int InsertItem(const COMBOBOXEXITEM* item);
    // The entries left; CB_ERR for an index outside.
    int DeleteItem(int index);
    // Fills the fields the mask names (the text up to cchTextMax bytes);
    // FALSE for an index outside.
    BOOL GetItem(COMBOBOXEXITEM* item) const;
    void ResetContent();
    // The previous list; the caller keeps the list.
    CImageList* SetImageList(CImageList* images);
    CImageList* GetImageList() const { return m_pImages; }
    // An entry's image, image when chosen and indent (-1, -1, 0 for none).
    int GetItemImage(int index) const;
    int GetItemSelectedImage(int index) const;
    int GetItemIndent(int index) const;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct Extra {
        int image = -1;
        int selectedImage = -1;
        int indent = 0;
        LPARAM data = 0;
    };
    const Extra* ExtraOf(int index) const;

    CImageList* m_pImages = nullptr;
    std::vector<Extra> m_extras;   // in step with the entries
};
