// The previous generation's web page item (old type code 18): a title, a
// location, the addresses typed for it and offline copies of pages (each
// the page's HTML text and the files it needs, as old attachment items),
// converted into a current web page. No browser runs and nothing is
// fetched: an offline copy becomes the page's HTML, written by us into a
// folder made for it alone in the private temporary folder and taken from
// there by the current copy. Export carries the texts and addresses, no
// offline copy. Runs on the converting thread.
//
// | record       | fields                                                   |
// |--------------|----------------------------------------------------------|
// | web page     | item base; from 63 the title; from 80 the location, u32  |
// |              | n, n typed addresses; from 87 the copies: count, and for |
// |              | each its address, page text and page files (collection)  |
#pragma once

#include "components/converter/elements/CollectionData.h"

#include <memory>
#include <utility>
#include <vector>

class COfflineContent;

namespace old_qb {

class COldOfflineContent {
public:
    void Serialize(CArchive& ar);
    // Into the current copy: the page's HTML. E_FAIL when it cannot be
    // written or read back.
    HRESULT ConvertOut(::COfflineContent& target) const;

    CString m_strPage;
    CCollectionData m_PageFiles;
};

class CHtmlData : public CElementData {
    QBX_DECLARE_SERIAL(CHtmlData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 18; }
    CString GetTypeName() const override { return "Web Page"; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    // Enters the copy under the address, replacing one whose address
    // differs only in letter case.
    void SetCopy(const CString& url, std::unique_ptr<COldOfflineContent> copy);

    CString m_strTitle;
    CString m_strLocation;
    std::vector<CString> m_TypedURLs;
    std::vector<std::pair<CString, std::unique_ptr<COldOfflineContent>>> m_Copies;
};

}  // namespace old_qb
