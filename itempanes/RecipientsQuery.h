// CQueryRecipientsDialog: the query in which the user picks the recipients
// of a filter's forwarding or of a group delivery. The left list shows the
// data file's deliveries (and, unless the source is deliveries only, its
// group deliveries) as "name <address>"; Add moves the chosen one into the
// recipients list, Remove takes one out, a typed address is added as a
// plain recipient. OK ends with IDOK and the list; "New Delivery..." ends
// with kNewItem so that the caller has the host make one; "Show" ends with
// kShowItem naming the delivery chosen on the left. User-interface thread
// only.
#pragma once

#include "corestore/mail/DeliveryItemList.h"
#include "corestore/tree/QBXID.h"
#include "platform/ui/wnd.h"

#include <vector>

class CNode;
class CQBX;

class CQueryRecipientsDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 5230;
    static constexpr UINT ID_SOURCE = 5231, ID_CHOSEN = 5232, ID_ADD = 5233, ID_REMOVE = 5234, ID_ADDRESS = 5235,
                          ID_ADD_ADDRESS = 5236, ID_NEW = 5237, ID_SHOW = 5238;
    // The results besides IDOK and IDCANCEL.
    static constexpr INT_PTR kNewItem = 3, kShowItem = 4;
    // Deliveries only as the source of addresses (any other option: the
    // group deliveries too).
    static constexpr int kDeliveriesOnly = 6;

    CQueryRecipientsDialog(CQBX& doc, int option, CWnd* parent);

    void SetToList(const CDeliveryItemList& list) { m_ToList = list; }
    const CDeliveryItemList& GetToList() const { return m_ToList; }
    // The item "Show" named; null otherwise.
    const CQBXID& GetShownItem() const { return m_ShownItem; }
    // The items offered on the left, in their order.
    const std::vector<CNode*>& GetSources() const { return m_Sources; }

    BOOL OnInitDialog() override;
    // The buttons; the tests press them too.
    void OnAdd();
    void OnRemove();
    void OnAddAddress();

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillChosen();

    CQBX& m_Doc;
    int m_nOption;
    CDeliveryItemList m_ToList;
    std::vector<CNode*> m_Sources;
    CQBXID m_ShownItem;
};
