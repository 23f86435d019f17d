#include "components/converter/elements/LinkData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/Containers.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "platform/logbook/logbook.h"

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CFileLinkData, CElementData, 0)
QBX_IMPLEMENT_SERIAL(CFolderLinkData, CCollectionData, 0)
QBX_IMPLEMENT_SERIAL(CFileManagerData, CFolderLinkData, 0)

namespace {

// The old kinds a folder link lists its folder into.
bool IsListingKind(int code)
{
    return code == 24 || code == 60 || code == 61;
}

}  // namespace

// ---- File link ------------------------------------------------------------------------------

void CFileLinkData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CFileLinkData::Serialize");
    ArchiveExchange(ar, m_strPath);
    QBX_CONVLOG("Finished CFileLinkData::Serialize");
}

HRESULT CFileLinkData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_FILE_LINK, pNode);
}

HRESULT CFileLinkData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CFileLinkData::ConvertOut");
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed superClass import in CFileLinkData::ConvertOut");
        return hr;
    }
    if (auto* pLink = dynamic_cast<CFileLinkNode*>(pNode))
        pLink->SetFilePath(m_strPath);
    QBX_CONVLOG("Finished CFileLinkData::ConvertOut");
    return hr;
}

HRESULT CFileLinkData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("Starting CFileLinkData::ConvertIn");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed superClass import in CFileLinkData::ConvertIn");
        return hr;
    }
    if (pNode->GetNodeType() == NT_FILE) {
        auto* pFile = dynamic_cast<CFileNode*>(pNode);
        QBX_ASSERT(pFile);
        if (pFile)
            m_strPath = pFile->GetFilePath();
    } else if (pNode->GetNodeType() == NT_FILE_LINK) {
        auto* pLink = dynamic_cast<CFileLinkNode*>(pNode);
        QBX_ASSERT(pLink);
        if (pLink)
            m_strPath = pLink->GetFilePath();
    }
    QBX_CONVLOG("Finished CFileLinkData::ConvertIn");
    return hr;
}

// ---- Folder link ----------------------------------------------------------------------------

void CFolderLinkData::Serialize(CArchive& ar)
{
    CCollectionData::Serialize(ar);
    SerializePath(ar);
}

void CFolderLinkData::SerializePath(CArchive& ar)
{
    QBX_CONVLOG("Starting CFolderLinkData::Serialize");
    ArchiveExchange(ar, m_strPath);
    QBX_CONVLOG("Finished CFolderLinkData::Serialize");
}

void CFolderLinkData::SerializeChildren(CArchive& ar, int v)
{
    QBX_CONVLOG("Starting CFolderLinkData::SerializeChildren");
    if (v < 72) {
        QBX_CONVLOG("Finished CFolderLinkData::SerializeChildren");
        return;
    }
    bool present = v <= 76 || GetStateBit();
    if (v >= 91) {
        BYTE kept = GetStateBit() ? 1 : 0;
        if (ar.IsStoring())
            ar << kept;
        else
            ar >> kept;
        present = kept != 0;
    }
    if (present)
        CCollectionData::SerializeChildren(ar, v);
    if (v < 91 && present)
        QBX_CONVLOG("Finished CFolderLinkData::SerializeChildren");
}

HRESULT CFolderLinkData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_FOLDER_LINK, pNode);
}

HRESULT CFolderLinkData::ConvertOut(CQBX& doc, CElement* pNode)
{
    QBX_CONVLOG("Starting CFolderLinkData::ConvertOut");
    HRESULT hr = CCollectionData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed parent import in CFolderLinkData::ConvertOut");
        return hr;
    }
    if (auto* pLink = dynamic_cast<CFolderLinkNode*>(pNode))
        pLink->SetFilePath(m_strPath);
    QBX_CONVLOG("Finished CFolderLinkData::ConvertOut");
    return hr;
}

HRESULT CFolderLinkData::ConvertChildrenOut(CQBX&, CElement*)
{
    CConverterParameters& params = GetConverterParameters();
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        CElementData* child = m_children.GetAt(i);
        if (!child)
            continue;
        if (IsListingKind(child->GetTypeCode())) {
            // The old listing: the current link lists the folder again.
            params.ConvertMap.Add(child, CQBXID());
            continue;
        }
        QBX_CONVLOG("A folder link keeps no child of type " << child->GetTypeCode());
        params.ConvertMgr.SetCurrentElement(child, CConvertMgr::PhaseConverting);
        params.ConvertMgr.AddFault(child, CConvertMgr::PhaseConverting);
        params.ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseConverting);
    }
    return S_OK;
}

HRESULT CFolderLinkData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CFolderLinkData::ConvertIn");
    HRESULT hr = CElementData::ConvertIn(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("CFolderLinkData::ConvertIn Failed: " << static_cast<LONG>(hr));
        return hr;
    }
    SetStateBit(false);
    auto* pLink = dynamic_cast<CFolderLinkNode*>(pNode);
    QBX_ASSERT(pLink);
    if (pLink)
        m_strPath = pLink->GetFilePath();
    QBX_CONVLOG("CFolderLinkData::ConvertIn Ok");
    return S_OK;
}

// ---- File manager ---------------------------------------------------------------------------

void CFileManagerData::Serialize(CArchive& ar)
{
    CFolderLinkData::Serialize(ar);
    if (GetConverterParameters().ConvertMgr.IsCancelled()) {
        QBX_CONVLOG("Terminated in CFileManagerData::Serialize");
        return;
    }
    QBX_CONVLOG("Starting CFileManagerData::Serialize");
    if (ar.IsStoring()) {
        ar << m_dwViewMode << m_dwViewFlags;
        ar << static_cast<DWORD>(m_ViewState.size());
        if (!m_ViewState.empty())
            ar.Write(m_ViewState.data(), static_cast<UINT>(m_ViewState.size()));
    } else {
        m_dwViewMode = m_dwViewFlags = 0;
        m_ViewState.clear();
        if (GetVersion(ar) >= 72) {
            ar >> m_dwViewMode >> m_dwViewFlags;
            DWORD count = 0;
            m_ViewState = ReadBlob(ar, &count);
        }
    }
    QBX_CONVLOG("Finished CFileManagerData::Serialize");
}

HRESULT CFileManagerData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_FILE_MANAGER, pNode);
}

HRESULT CFileManagerData::ConvertOut(CQBX& doc, CElement* pNode)
{
    auto* pManager = dynamic_cast<CFileManagerNode*>(pNode);
    if (!pManager) {
        QBX_CONVLOG("dynamic_cast failed in CFileManagerData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CFileManagerData::ConvertOutFileManager");
    HRESULT hr = CFolderLinkData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed superClass import in CFileManagerData::ConvertOutFileManager");
        return hr;
    }
    pManager->SetFilePath(m_strPath);
    FOLDERSETTINGS settings;
    settings.ViewMode = m_dwViewMode;
    settings.fFlags = m_dwViewFlags;
    pManager->SetFolderSettings(settings);
    QBX_CONVLOG("Finished CFileManagerData::ConvertOutFileManager");
    return hr;
}

HRESULT CFileManagerData::ConvertIn(CQBX& doc, CNode* pNode)
{
    HRESULT hr = CFolderLinkData::ConvertIn(doc, pNode);
    if (FAILED(hr))
        return hr;
    auto* pManager = dynamic_cast<CFileManagerNode*>(pNode);
    QBX_ASSERT(pManager);
    if (!pManager)
        return hr;
    QBX_CONVLOG("CFileManagerData::ConvertInFileManager");
    m_strPath = pManager->GetFilePath();
    FOLDERSETTINGS settings;
    pManager->GetFolderSettings(settings);
    m_dwViewMode = settings.ViewMode;
    m_dwViewFlags = settings.fFlags;
    m_ViewState.clear();
    QBX_CONVLOG("CFileManagerData::ConvertInFileManager End");
    return S_OK;
}

}  // namespace old_qb
