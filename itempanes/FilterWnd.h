// CFilterWnd: the window of an e-mail filter, a form on template 656 that
// edits which header fields and the body the rule searches, the rule (a
// rule that does not read as a whole is refused with the parser's message
// and the stored rule stays), contains or does not contain, case, the
// automatic reply and forwarding, and the mail container's settings
// (MailContainerWnd.h). Changes mark the window modified; the form base
// stores them on its next save. Forward without recipients opens the
// recipients query at once. User-interface thread only.
#pragma once

#include "itempanes/MailContainerWnd.h"

#include "corestore/mail/DeliveryItemList.h"

class CEmailFilterNode;

class CFilterWnd : public CMailContainerWnd {
public:
    static constexpr UINT kTemplateId = 656;
    static constexpr UINT ID_TO = 331, ID_FROM = 327, ID_SUBJECT = 330, ID_CC = 326, ID_REPLY_TO = 329,
                          ID_MESSAGE = 328;
    static constexpr UINT ID_CONTAINS = 355, ID_NOT_CONTAINS = 356, ID_RULE = 435, ID_MATCH_CASE = 261;
    static constexpr UINT ID_REPLY = 393, ID_REPLY_TEXT = 394, ID_FORWARD = 318, ID_RECIPIENTS = 402;
    static constexpr UINT ID_HOURS = 449, ID_PRIORITY_LABEL = 412;

    CFilterWnd();
    ~CFilterWnd() override;

    CEmailFilterNode* GetFilter() const;
    const CDeliveryItemList& GetRecipients() const { return m_Recipients; }
    bool AreRecipientsChanged() const { return m_bRecipientsChanged; }
    // The recipients query (a virtual step so that the desktop and tests
    // see the same path): 1 OK, 3 a new delivery, 4 show an item, else
    // cancelled.
    void OnRecipients();

    // --- CFormWnd ------------------------------------------------------------------------
    bool GetFindItems(CFindNextInfo& items) override;
    void LoadForm() override;
    void SaveForm() override;
    bool OnInitForm() override;
    void OnReadOnlyChanged() override;

    static void RegisterTemplate();

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnControlChanged() override;
    void UpdateEnabling() override;

private:
    CDeliveryItemList m_Recipients;
    bool m_bRecipientsChanged = false;
};
