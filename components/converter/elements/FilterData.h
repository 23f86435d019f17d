// Mail containers of the previous generation beside the delivery: the
// e-mail filter (type code 21: a rule over the headers and the body, a
// reply text, recipients, the container settings), the group delivery (31:
// a delivery standing for its members) and the e-mail grid header (47: the
// columns of its parent's message grid). Each becomes its current kind;
// filter recipients and group members become delivery items in the
// reference phase, when every delivery exists. Runs on the converting
// thread.
//
// The filter's part (after the collection's): the match parts (dword), the
// packed word P (bits 0-7 match type, 8 match case, 9 action 0, 10-13
// priority, 14 the second filter flag, 15 action 3), the rule; from schema
// 1 the reply/forward dword, the reply and the recipients; from 81 the
// action; from 81 and at 79 a flag and the to-do timeout; from 82 the
// confirmation answer; then the automatic confirmation and the sound. The
// group's (after the delivery's): the members, below 77 two more member
// texts, the single-message dword. The grid header's (after the
// collection's): a text and a dword.
#pragma once

#include "components/converter/elements/DeliveryData.h"

#include <string>
#include <vector>

namespace old_qb {

class CEMailFilterData : public CCollectionData, public CSoundConfirmation {
    QBX_DECLARE_SERIAL(CEMailFilterData)
public:
    CEMailFilterData();

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 21; }
    CString GetTypeName() const override { return "EMail Filter"; }
    int GetDefaultIndex() const override { return 13; }
    void ResetCollection() override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // The recipients into the filter's delivery items.
    int ConvertOutElementReferences(CQBX& doc) override;

    std::string m_strRuleText;
    std::string m_strReplyText;
    std::string m_strRecipients;
    int m_nMatchType = 0;
    DWORD m_dwMatchParts = 0;
    DWORD m_dwReplyForward = 0;
    int m_nSortingPriority = 5;
    int m_nNewMessageAction = 0;
    int m_nTodoTimeout = 0;
    int m_nTodoTimeoutCopy = 0;
    int m_nSendConfirmation = 1;
    DWORD m_dwFilterFlags = 0;
    DWORD m_bAutoConfirmDelivery = 0;
};

class CGroupDeliveryData : public CDeliveryData {
    QBX_DECLARE_SERIAL(CGroupDeliveryData)
public:
    struct Member {
        std::string name;
        std::string address;
        const CDeliveryData* pDelivery = nullptr;
    };

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 31; }
    CString GetTypeName() const override { return "Group Delivery"; }
    int GetDefaultIndex() const override { return 9; }
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // The members into delivery items, linked to the deliveries made.
    int ConvertOutElementReferences(CQBX& doc) override;

    DWORD m_bSingleMessage = 0;
    std::string m_strMembers;
    std::vector<Member> m_Members;
};

class CGridHeaderData : public CCollectionData {
    QBX_DECLARE_SERIAL(CGridHeaderData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 47; }
    CString GetTypeName() const override { return "E-mail Grid Header"; }
    int GetDefaultIndex() const override { return 11; }
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    // Shows the parent grid's columns that the caption names.
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;

    std::string m_strColumns;
    LONG m_nMaxColumnLength = 0;
};

// Whether a grid header's caption shows the column: an entry of the
// caption ('|' or TAB between entries, blanks around them) is the column's
// name, alone or after '+'; "-name" hides it.
bool GridCaptionShowsColumn(const std::string& caption, const std::string& column);

// The old delivery that stands for the address: one whose default address
// it is, else one listing it, the higher sorting priority winning, the
// first met on equal priorities; null for none. Only deliveries that were
// converted count; with bAddressBookOnly only those in the address book.
const CDeliveryData* FindDeliveryByAddress(const CElementData& root, const std::string& address, bool bAddressBookOnly);

}  // namespace old_qb
