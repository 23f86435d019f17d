// The e-mail of the previous generation (type code 6): an old form whose
// children are fields named after the headers ("To", "Cc", "Subject", the
// body "Message" ...), with a few message flags, the default code page and
// the message time; converted into a current e-mail and back. CHTMLField
// (44) is the HTML body field with its attachment items; CNewsArticleData
// (29) and CNewsgroupData (28) have no current kind and become topics with
// a note of their content. Runs on the converting thread.
//
// The e-mail's part (after the form's): a flags byte (bit 0 from 88, bits
// 1-6 read, sent, delivery report, two kept bits, incoming), a kept text
// from 66, the time (8 bytes) from 81, the code page from 83, kept texts
// from 87 and 90. The HTML field's (after the item base's): the HTML (not
// for an external item), from 74 its attachment collection, from 88 a byte.
// The news article adds a dword, a byte and three texts; the newsgroup
// (after the collection's) the account, the group's name and description,
// a dword, from 80 a byte, and the sound.
#pragma once

#include "components/converter/elements/FormData.h"
#include "components/converter/elements/ShortcutData.h"

#include <memory>

class CEmailNode;
class CMsgData;

namespace old_qb {

class CHTMLField : public CElementData {
    QBX_DECLARE_SERIAL(CHTMLField)
public:
    CHTMLField();
    ~CHTMLField() override;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 44; }
    CString GetTypeName() const override { return "HTML Field"; }
    // None under an old e-mail (the e-mail takes the body), else E_FAIL.
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    CString m_strHTML;
    DWORD m_dwStored = 0;
    // The attachment items of the HTML body.
    std::unique_ptr<CCollectionData> m_pAttachments;
};

// Whether the element is one of an old e-mail's header or body fields.
bool IsEMailField(const CElementData* pElement);

class CEMailData : public CFormData {
    QBX_DECLARE_SERIAL(CEMailData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 6; }
    CString GetTypeName() const override { return "E-mail"; }
    int GetDefaultIndex() const override { return 6; }

    // An RTF e-mail when "Message" is old note text, else an HTML one.
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // The fields make no items: the collection's walks, not the form's.
    HRESULT ConvertChildrenOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertChildrenIn(CQBX& doc, CNode* pNode) override;

    // The message's flags, headers and body as the text of a note.
    virtual HRESULT ConvertOutToNote(CQBX& doc, CNoteNode& note);

    bool m_bWasRead = false;
    bool m_bWasSent = false;
    bool m_bDeliveryReport = false;
    bool m_bSpare4 = false;
    bool m_bSpare5 = false;
    bool m_bIncoming = false;
    bool m_bSpare0 = false;
    CString m_strSpare1;
    CString m_strDefCodePage;
    CString m_strSpare2;
    CString m_strSpare3;
    LONGLONG m_Time = 0;

protected:
    // The e-mail's own part of the record.
    void SerializeEMailPart(CArchive& ar);

private:
    HRESULT ConvertOutEMailData(CQBX& doc, CEmailNode& node);
    HRESULT ConvertOutHTML(CQBX& doc, CHTMLField& field, CEmailNode& node);
    HRESULT ConvertInEMailData(CQBX& doc, CEmailNode& node);
    // A header field in front of the others.
    void AddStringField(const CString& caption, const CString& text);
    CDocData* FindText(const char* caption) const;
    bool HasComboFrom() const;
};

class CNewsArticleData : public CEMailData {
    QBX_DECLARE_SERIAL(CNewsArticleData)
public:
    void Serialize(CArchive& ar) override;
    int GetCreationCode() const override { return ET_NEWS_ARTICLE; }
    int GetDefaultIndex() const override { return 7; }
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    // The topic with the converted children and, last, the note.
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertOutToNote(CQBX& doc, CNoteNode& note) override;

    bool m_bArticleFlag = false;
    CString m_strArticleText1;
    CString m_strArticleText2;
    LONG m_nArticleValue = -1;
    CString m_strArticleText3;
};

class CNewsgroupData : public CCollectionData, public CSoundConfirmation {
    QBX_DECLARE_SERIAL(CNewsgroupData)
public:
    void Serialize(CArchive& ar) override;
    int GetCreationCode() const override { return ET_NEWSGROUP; }
    int GetDefaultIndex() const override { return 12; }
    void ResetCollection() override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    // A note of the newsgroup's texts first, then the children.
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;

    CString m_strAccountName;
    CString m_strNewsgroupName;
    CString m_strDescription;
    bool m_bGroupFlag = false;
    LONG m_nGroupValue = -1;
};

}  // namespace old_qb
