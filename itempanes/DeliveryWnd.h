// CDeliveryWnd: the window of a delivery, a form on template 74 whose
// controls edit the delivery's names, default address, notes, the mail
// container's settings (MailContainerWnd.h), the account to send with and
// seven switches; every change is stored at once, the default address when
// the user leaves it (each keystroke would add an address). The greetings,
// encryption and activity buttons open their dialogs (DeliveryDialogs.h);
// the addresses and grid buttons stay disabled until their dialogs are
// there.
// Strings 120 to 122 are the confirmation modes; string 609, the host's,
// names the default account in the account box. User-interface thread only.
#pragma once

#include "itempanes/MailContainerWnd.h"

class CDeliveryNode;

class CDeliveryWnd : public CMailContainerWnd {
public:
    static constexpr UINT kTemplateId = 74;
    // The controls of the template besides the shared ones.
    static constexpr UINT ID_TITLE = 399, ID_FIRST_NAME = 315, ID_LAST_NAME = 347, ID_DEFAULT_ADDRESS = 291;
    static constexpr UINT ID_ADDRESSES = 370, ID_ENCRYPTION = 372;
    static constexpr UINT ID_HOURS = 448, ID_PRIORITY_LABEL = 411;
    static constexpr UINT ID_ACCOUNT = 352;
    static constexpr UINT ID_ADDRESS_BOOK = 342, ID_DELIVERY_REPORT = 395, ID_REMOVE_LINES = 392,
                          ID_JOIN = 247, ID_ATTACH_HTML = 380, ID_EXTERNAL_IMAGES = 579;
    static constexpr UINT ID_NOTES = 294, ID_GREETINGS = 324, ID_ACTIVITY = 239;
    // The host's text for the default account.
    static constexpr UINT IDS_DEFAULT_ACCOUNT = 609;

    CDeliveryWnd();
    ~CDeliveryWnd() override;

    CDeliveryNode* GetDelivery() const;
    void OnGreetings();
    // The addresses dialog; a change it made shows in the default field.
    void OnAddresses();
    void OnEncryption();
    void OnActivity();

    // --- CFormWnd ------------------------------------------------------------------------
    bool GetFindItems(CFindNextInfo& items) override;
    void LoadForm() override;
    void SaveForm() override;
    bool OnInitForm() override;
    void OnReadOnlyChanged() override;

    // Registers template 74.
    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnControlChanged() override;
    void UpdateEnabling() override;

private:
    void FillAccounts(const std::string& account);
};
