/*
 * Moves an old web page item between the archive and the current web page node: its title, its
 * location, the typed addresses and the offline copies. Serialize adds these parts by archive
 * version, and SetCopy keeps one copy for each address. ConvertOut then has each
 * COldOfflineContent turn itself into current content through a temporary file. The way back
 * carries the texts and addresses but leaves the item without copies.
 */
#include "components/converter/elements/HtmlData.h"

#include "components/converter/ConverterLog.h"
#include "corestore/kinds/WebPageNode.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/xdg/xdgdirs.h"

#include <strings.h>

#include <string>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CHtmlData, CElementData, 0)

void COldOfflineContent::Serialize(CArchive& ar)
{
    QBX_CONVLOG("Starting COldOfflineContent::Serialize");
    ArchiveExchange(ar, m_strPage);
    m_PageFiles.Serialize(ar);
    QBX_CONVLOG("Finished COldOfflineContent::Serialize");
}

// The current content is built from a file path, not from memory, so the page is written out,
// loaded by Create and deleted again. Each way out after the folder is made passes the removal
// below.
HRESULT COldOfflineContent::ConvertOut(::COfflineContent& target) const
{
    QBX_CONVLOG("Starting COldOfflineContent::ConvertOut");
    // A folder of this copy's own (0700), so that no other user's file or
    // link stands where the page is written.
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::string folder;
    if (fs.MakeTemporaryFolder(xdg::GetPrivateTempFolder(), "QB_OC.", &folder) != 0) {
        QBX_CONVLOG("No folder for the offline page");
        return E_FAIL;
    }
    const std::string page = folder + "/page.html";
    // Failure is assumed until the loaded data proves complete, so a page that could not be
    // written needs no branch of its own.
    HRESULT hr = E_FAIL;
    if (fsutil::WriteNewFile(page, m_strPage) == 0) {
        target.Create(page);
        // Success is judged by length: a page of 500 bytes must give 500 bytes in the target, and
        // a shorter load is a failure.
        if (target.GetData().size() == m_strPage.size())
            hr = S_OK;
        // The page goes before its folder, so that the folder is empty when it is removed.
        fs.Remove(page);
    }
    fs.RemoveFolder(folder);
    QBX_CONVLOG("Finished COldOfflineContent::ConvertOut");
    return hr;
}

void CHtmlData::SetCopy(const CString& url, std::unique_ptr<COldOfflineContent> copy)
{
    for (auto& entry : m_Copies) {
        if (::strcasecmp(entry.first.c_str(), url.c_str()) == 0) {
            entry.second = std::move(copy);
            return;
        }
    }
    m_Copies.emplace_back(url, std::move(copy));
}

void CHtmlData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CHtmlData::Serialize");
    const int v = GetVersion(ar);
    // The parts build on each other: version 63 has the title alone, 80 adds the location and the
    // typed addresses, 87 the copies. Their order is the archive's and must stay.
    if (v >= 63)
        ArchiveExchange(ar, m_strTitle);
    if (v >= 80) {
        ArchiveExchange(ar, m_strLocation);
        // When storing, this is the number written; when loading, the exchange overwrites it with
        // the archive's.
        DWORD n = static_cast<DWORD>(m_TypedURLs.size());
        ArchiveExchange(ar, n);
        if (ar.IsLoading()) {
            m_TypedURLs.clear();
            // Each address takes at least its length byte.
            if (n > ar.GetRemaining())
                throw CArchiveException(CArchiveException::endOfFile);
            // Sized beforehand so that the one loop below serves both directions.
            m_TypedURLs.resize(n);
        }
        for (CString& url : m_TypedURLs)
            ArchiveExchange(ar, url);
    }
    if (v >= 87) {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<DWORD>(m_Copies.size()));
            for (auto& [url, copy] : m_Copies) {
                CString key = url;
                ar << key;
                copy->Serialize(ar);
            }
        } else {
            // Copies from an earlier load would otherwise mix with those read now.
            m_Copies.clear();
            const DWORD count = ar.ReadCount();
            for (DWORD i = 0; i < count; ++i) {
                CString key;
                ar >> key;
                // The copy lives with the item while it is read: a fault text
                // taken after a failed read may name one of its items.
                m_Copies.emplace_back(key, std::make_unique<COldOfflineContent>());
                m_Copies.back().second->Serialize(ar);
                // The entry must leave the list before SetCopy searches it, or the search would
                // find this very entry. Taken out first, a repeated address replaces the earlier
                // copy, so the last one read wins.
                auto read = std::move(m_Copies.back());
                m_Copies.pop_back();
                SetCopy(read.first, std::move(read.second));
            }
        }
    }
    QBX_CONVLOG("Finished CHtmlData::Serialize");
}

HRESULT CHtmlData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_WEB_PAGE, pNode);
}

HRESULT CHtmlData::ConvertOut(CQBX& doc, CElement* pNode)
{
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import in CHtmlData::ConvertOut");
        return hr;
    }
    auto* pPage = dynamic_cast<CWebPageNode*>(pNode);
    if (!pPage) {
        QBX_ASSERT(pPage);
        QBX_CONVLOG("dynamic_cast failed in CHtmlData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CHtmlData::ConvertOutWebPage");
    pPage->SetTitle(m_strTitle);
    pPage->SetLocationURL(m_strLocation);
    pPage->GetTypedURLArray().assign(m_TypedURLs.begin(), m_TypedURLs.end());
    // Clears what the node held, so that afterwards it has only the copies converted here.
    pPage->GetOfflineContent().RemoveAll();
    QBX_CONVLOG("Offline Content items number is" << m_Copies.size());
    int number = 0;
    for (const auto& [url, copy] : m_Copies) {
        QBX_CONVLOG("Converting item" << number++);
        ::COfflineContent current;
        // A copy that fails is left out and does not change the result: with three copies and one
        // bad, the page gets two and the item still succeeds.
        if (FAILED(copy->ConvertOut(current))) {
            QBX_CONVLOG("Unable to convert Item");
            continue;
        }
        pPage->GetOfflineContent()[url] = current;
    }
    QBX_CONVLOG("Finished CHtmlData::ConvertOutWebPage");
    return hr;
}

HRESULT CHtmlData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CHtmlData::ConvertIn");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    auto* pPage = dynamic_cast<CWebPageNode*>(pNode);
    QBX_ASSERT(pPage);
    // If the item's part failed, the members keep their former values.
    if (pPage && SUCCEEDED(hr)) {
        QBX_CONVLOG("CHtmlData::ConvertInWebPage");
        m_strTitle = pPage->GetTitle();
        m_strLocation = pPage->GetLocationURL();
        const std::vector<std::string>& typed = pPage->GetTypedURLArray();
        m_TypedURLs.assign(typed.begin(), typed.end());
        // Copies held before do not belong to this node; once cleared, storing the item at 87
        // writes a count of zero.
        m_Copies.clear();
        // The old form's copies come from a browser: none is made here.
        for (std::size_t i = 0; i < pPage->GetOfflineContent().GetCount(); ++i)
            QBX_CONVLOG("OfflineContent Failed: " << static_cast<LONG>(E_NOTIMPL));
        QBX_CONVLOG("CHtmlData::ConvertInWebPage End");
    }
    if (SUCCEEDED(hr))
        QBX_CONVLOG("CHtmlData::ConvertIn Ok");
    else
        QBX_CONVLOG("CHtmlData::ConvertIn Failed: " << static_cast<LONG>(hr));
    return hr;
}

}  // namespace old_qb
