// CGroupDeliveryWnd: the window of a group delivery, a form on template 85
// that edits the group's name, notes and two switches, each change stored
// at once, and its recipients in a one-column list: Add through the
// recipients query, New and Properties of a plain address through the
// Recipient dialog, Remove of the selected rows; a reference's Properties
// has the host show the item. A member whose item is gone shows as a plain
// address. The list is written into the group with the next save after a
// change of it. User-interface thread only.
#pragma once

#include "itempanes/FormWnd.h"

#include "corestore/mail/DeliveryItemList.h"
#include "platform/ui/imagelist.h"

#include <vector>

class CGroupDeliveryNode;
class CListCtrl;

class CGroupDeliveryWnd : public CFormWnd {
public:
    static constexpr UINT kTemplateId = 85;
    static constexpr UINT ID_NAME = 357, ID_ADDRESS_BOOK = 342, ID_SINGLE_MESSAGE = 400, ID_LIST = 351,
                          ID_ADD = 240, ID_NEW = 280, ID_REMOVE = 460, ID_PROPERTIES = 381, ID_NOTES = 294;
    // The query's option: deliveries and group deliveries.
    static constexpr int kQueryOption = 22;
    // The row icons of the node images (the Selector's icons, a cell each).
    static constexpr int kDeliveryImage = 54, kGroupImage = 75;

    CGroupDeliveryWnd();
    ~CGroupDeliveryWnd() override;

    CGroupDeliveryNode* GetGroup() const;
    CListCtrl* GetList() const;
    bool IsListChanged() const { return m_bListChanged; }
    // The row's text (the name, a plain address's address in angle
    // brackets) and icon.
    static std::string RowText(const CDeliveryItem& item);
    static int RowImage(const CDeliveryItem& item);

    void OnAdd();
    void OnNew();
    void OnRemove();
    void OnProperties();

    // --- CFormWnd ------------------------------------------------------------------------
    bool GetFindItems(CFindNextInfo& items) override;
    void LoadForm() override;
    void SaveForm() override;
    bool OnInitForm() override;
    void OnReadOnlyChanged() override;

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FillList();
    void AppendRow(const CDeliveryItem& item);
    void ListChanged();
    void UpdateProperties();

    // The window's own copies of the recipients; rows point at them.
    std::vector<std::unique_ptr<CDeliveryItem>> m_Copies;
    bool m_bListChanged = false;
    CImageList m_NodeImages;
};
