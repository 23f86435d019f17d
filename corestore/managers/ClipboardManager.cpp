// CClipboardManager: the formats, copying items, rendering them for a drag,
// and the last clipboard file.
#include "corestore/managers/ClipboardManager.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/Raise_p.h"
#include "corestore/tree/DataTransfer_p.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"

#include "platform/fsutil/fsutil.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr char kSource[] = "ClipboardManager";

constexpr const char* kFormatNames[CClipboardManager::kFormatCount] = {
    "Quillbox Element",  "Multiple Quillbox Elements", "Quillbox Selector Column", "Quillbox Selector Cell",
    "Rich Text Format",  "Embedded Object",            "Link Source",              "Preferred DropEffect",
    "FileContents",      "FileGroupDescriptor",        "Object Descriptor",        "HTML Format",
    "UniformResourceLocator", "Shell IDList Array"};

bool IsFileEntry(const CNode* pNode)
{
    const NODETYPE type = pNode->GetNodeType();
    return type == NT_FOLDER_LINK || type == NT_FILE_MANAGER || type == NT_FILE_LINK;
}

HGLOBAL BlockOf(const void* pBytes, std::size_t nSize) { return kinds::NewGlobalBlock(pBytes, nSize); }

// The text and a zero byte as CF_TEXT.
bool PutText(COleDataSource* pSource, const std::string& text)
{
    HGLOBAL hGlobal = BlockOf(text.c_str(), text.size() + 1);
    if (!hGlobal)
        return false;
    pSource->CacheGlobalData(CF_TEXT, hGlobal);
    return true;
}

void PutU32(std::string& out, std::uint32_t n)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
}

// Whether any of the items lies in an encrypted data file.
bool AnyEncrypted(const CNodeVector& nodes)
{
    for (const CNode* pNode : nodes) {
        const CNode* pFile = pNode ? pNode->GetClosestFileNode(true) : nullptr;
        for (; pFile; pFile = pFile->GetParent() ? pFile->GetParent()->GetClosestFileNode(true) : nullptr) {
            if (pFile->IsFileEncrypted())
                return true;
        }
    }
    return false;
}

}  // namespace

struct CClipboardManager::WorkingList {
    CNodeVector m_Entries;
    bool m_bAllFiles = true;
    std::size_t m_nFileListLength = 0;
};

CClipboardManager::CClipboardManager()
{
    for (std::size_t i = 0; i < m_Formats.size(); ++i)
        m_Formats[i] = static_cast<CLIPFORMAT>(RegisterClipboardFormatA(kFormatNames[i]));
}

// --- Copying ---------------------------------------------------------------------------

bool CClipboardManager::BuildWorkingList(const CNodeVector& nodes, WorkingList& list)
{
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        CNode* pNode = nodes[i];
        if (!pNode) {
            list.m_bAllFiles = false;
            return false;
        }
        if (pNode->IsFile()) {
            CNode* pCopy = GetQBX()->CreateDuplicate(pNode, nullptr);
            if (!pCopy) {
                _brtrace_("CClipboardManager::CopyTo::Cannot create duplicate, iNode=%i\n", static_cast<int>(i));
                return false;
            }
            list.m_Entries.push_back(pCopy);
            list.m_bAllFiles = false;
            continue;
        }
        // Folder links, file managers and file links offer their paths; the
        // folder link's file-manager form waits for those kinds.
        if (IsFileEntry(pNode)) {
            auto* pElement = dynamic_cast<CElement*>(pNode);
            list.m_nFileListLength += (pElement ? pElement->GetFilePath().size() : 0) + 1;
        } else {
            list.m_bAllFiles = false;
        }
        list.m_Entries.push_back(pNode);
    }
    return true;
}

void CClipboardManager::CleanUp(const CNodeVector& nodes, WorkingList& list)
{
    for (std::size_t i = 0; i < list.m_Entries.size(); ++i) {
        if (i < nodes.size() && list.m_Entries[i] != nodes[i])
            DeleteTemporary(list.m_Entries[i]);
    }
    list.m_Entries.clear();
}

void CClipboardManager::DeleteTemporary(CNode* pNode)
{
    if (pNode && GetQBX())
        GetQBX()->DeleteNode(pNode->GetID(), true, true, static_cast<Undo::UndoAction>(0));
}

IStorage* CClipboardManager::SaveToStorage(const CNodeVector& nodes, bool bWithContextFolder)
{
    return GetQBX()->GetSaveLoadManager().SaveToStorage(nodes, CQBEvent::ET_NODE_SAVED_TO_CLIPBOARD,
                                                          bWithContextFolder);
}

bool CClipboardManager::CopyTo(COleDataSource* pSource, const CNodeVector& nodes, CLIPFORMAT cf, bool bCut)
{
    _brtrace_("CClipboardManager::CopyTo nNode=%i\n", static_cast<int>(nodes.size()));
    const CLIPFORMAT single = GetFormat(CF_QBX_ELEMENT);
    const CLIPFORMAT multiple = GetFormat(CF_QBX_MULTIPLE);
    if (cf != single && cf != multiple)
        return false;
    if (!GetQBX() || !pSource)
        return false;
    // A cut from an encrypted data file never reaches the file on disk.
    const bool bEncrypted = bCut && AnyEncrypted(nodes);
    WorkingList list;
    bool bResult = false;
    bool bBuilt = BuildWorkingList(nodes, list);
    try {
        if (bBuilt) {
            if (IStorage* pStorage = SaveToStorage(list.m_Entries, !bCut)) {
                STGMEDIUM medium;
                medium.tymed = TYMED_ISTORAGE;
                medium.pstg = pStorage;
                FORMATETC etc;
                etc.cfFormat = cf;
                etc.tymed = TYMED_ISTORAGE;
                pSource->CacheData(cf, &medium, &etc);
                bResult = true;
            } else {
                corestore::Assert("pStorage", kSource, __LINE__);
            }
        }
        if (bBuilt && cf == single && list.m_Entries.size() == 1) {
            auto* pElement = dynamic_cast<CElement*>(list.m_Entries.front());
            if (pElement)
                bResult = pElement->GetAsDataSource(pSource, 0) || bResult;
            SetPreferredDropEffect(pSource, bCut && pElement && pElement->IsInsideFileManager());
        }
        if (bBuilt && cf == multiple && list.m_Entries.size() > 1) {
            std::string text;
            for (CNode* pNode : list.m_Entries) {
                if (auto* pElement = dynamic_cast<CElement*>(pNode))
                    text += pElement->GetAsText(0);
            }
            // The joined note offers the entries' texts in its own formats.
            if (auto* pNote = dynamic_cast<CNoteNode*>(NewNode(NT_NOTE, false, "!\"Note was not created\""))) {
                pNote->SetText(text);
                try {
                    bResult = pNote->GetAsDataSource(pSource, 0) || bResult;
                } catch (...) {
                    DeleteTemporary(pNote);
                    throw;
                }
                DeleteTemporary(pNote);
            }
            if (!text.empty() && PutText(pSource, text))
                bResult = true;
            if (list.m_bAllFiles) {
                std::string block(kDropFilesHeaderSize, '\0');
                block[0] = static_cast<char>(kDropFilesHeaderSize);
                block[12] = 1;  // fNC
                for (CNode* pNode : list.m_Entries) {
                    auto* pElement = dynamic_cast<CElement*>(pNode);
                    block += pElement ? pElement->GetFilePath() : std::string();
                    block.push_back('\0');
                }
                block.push_back('\0');
                if (HGLOBAL hGlobal = BlockOf(block.data(), block.size())) {
                    pSource->CacheGlobalData(CF_HDROP, hGlobal);
                    auto* pFirst = dynamic_cast<CElement*>(list.m_Entries.front());
                    SetPreferredDropEffect(pSource, bCut && pFirst && pFirst->IsInsideFileManager());
                    bResult = true;
                } else {
                    corestore::Assert("hDrop", kSource, __LINE__);
                }
            }
        }
    } catch (...) {
        CleanUp(nodes, list);
        throw;
    }
    CleanUp(nodes, list);
    if (bResult && bCut && !bEncrypted && !m_csLastClipboardPath.empty()) {
        COleDataObject data;
        data.Attach(pSource);
        SaveLastClipboard_File(data);
    }
    _brtrace_("CClipboardManager::CopyTo::End\n");
    return bResult;
}

bool CClipboardManager::CopyTo(COleDataSource* pSource, const std::vector<std::string>& texts, CLIPFORMAT cf)
{
    if (!pSource || (cf != GetFormat(CF_QBX_SELECTOR_COLUMN) && cf != GetFormat(CF_QBX_SELECTOR_CELL)))
        return false;
    const std::string layout = WriteSelectorTexts(texts);
    HGLOBAL hGlobal = BlockOf(layout.data(), layout.size());
    if (!hGlobal)
        return false;
    pSource->CacheGlobalData(cf, hGlobal);
    std::string joined;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i)
            joined += "\r\n";
        joined += texts[i];
    }
    PutText(pSource, joined);
    return true;
}

bool CClipboardManager::Copy(const CNodeVector& nodes, bool bMultiple, bool bCut)
{
    const CLIPFORMAT cf = GetFormat(bMultiple ? CF_QBX_MULTIPLE : CF_QBX_ELEMENT);
    try {
        auto pSource = std::make_unique<COleDataSource>();
        if (!CopyTo(pSource.get(), nodes, cf, bCut)) {
            _brtrace_("CClipboardManager::Copy::Cannot copy, cf=%i\n", static_cast<int>(cf));
            return false;
        }
        if (!pSource->SetClipboard())
            return false;
        m_bPasted = true;
        return true;
    } catch (const CQBXException& e) {
        _brtrace_("CClipboardManager::Copy Failed:%s\n", e.GetErrorMessage().c_str());
        CQBXException failed = e;
        failed.m_csDescription = "Failed copy to clipboard" + e.GetDescription();
        failed.ReportError(nullptr);
        return false;
    }
}

bool CClipboardManager::Copy(CNode* pNode, bool bCut)
{
    if (!pNode)
        return false;
    CNodeVector nodes;
    nodes.push_back(pNode);
    return Copy(nodes, false, bCut);
}

bool CClipboardManager::Copy(const std::vector<std::string>& texts, CLIPFORMAT cf)
{
    try {
        COleDataSource source;
        if (!CopyTo(&source, texts, cf))
            return false;
        if (!source.SetClipboard())
            return false;
        m_bPasted = true;
        return true;
    } catch (const CQBXException& e) {
        e.ReportError(nullptr);
        return false;
    }
}

void CClipboardManager::SetPreferredDropEffect(COleDataSource* pSource, bool bMove)
{
    std::string bytes;
    PutU32(bytes, bMove ? DROPEFFECT_MOVE : DROPEFFECT_COPY);
    if (HGLOBAL hGlobal = BlockOf(bytes.data(), bytes.size()))
        pSource->CacheGlobalData(GetFormat(CF_QBX_PREFERRED_DROPEFFECT), hGlobal);
}

DWORD CClipboardManager::GetPreferredDropEffect(COleDataObject* pData)
{
    std::string bytes;
    if (!pData || !pData->IsDataAvailable(GetFormat(CF_QBX_PREFERRED_DROPEFFECT)) ||
        !GetDataFromClipboard(pData, GetFormat(CF_QBX_PREFERRED_DROPEFFECT), bytes) || bytes.size() < 4)
        return DROPEFFECT_COPY;
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return n == DROPEFFECT_MOVE ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

// --- Rendering on demand and dragging ---------------------------------------------------

int CClipboardManager::SaveNodes(CNodeVector& nodes, const FORMATETC& format, STGMEDIUM& medium)
{
    if (!GetQBX())
        return 0;
    WorkingList list;
    int nResult = 0;
    if (!BuildWorkingList(nodes, list)) {
        CleanUp(nodes, list);
        return 0;
    }
    try {
        if (format.cfFormat == GetFormat(CF_QBX_ELEMENT) || format.cfFormat == GetFormat(CF_QBX_MULTIPLE)) {
            if (medium.tymed != TYMED_NULL || !(format.tymed & TYMED_ISTORAGE)) {
                corestore::Assert("TYMED_ISTORAGE", kSource, __LINE__);
            } else if (IStorage* pStorage = SaveToStorage(list.m_Entries, true)) {
                medium.tymed = TYMED_ISTORAGE;
                medium.pstg = pStorage;
                medium.pUnkForRelease = nullptr;
                nResult = 1;
            }
        } else if (list.m_Entries.size() == 1) {
            if (auto* pElement = dynamic_cast<CElement*>(list.m_Entries.front())) {
                CFORMATETCVector formats;
                pElement->GetAvailableFORMATETCs(formats);
                const DWORD wanted = medium.tymed != TYMED_NULL ? medium.tymed : format.tymed;
                for (const FORMATETC& offered : formats) {
                    if (offered.cfFormat == format.cfFormat && (offered.tymed & wanted)) {
                        FORMATETC asked = offered;
                        asked.tymed &= wanted;
                        const bool bRes = pElement->RenderData(asked, medium);
                        if (!bRes)
                            corestore::Assert("bRes", kSource, __LINE__);
                        nResult = bRes ? 1 : 0;
                        break;
                    }
                }
            }
        }
    } catch (...) {
        CleanUp(nodes, list);
        throw;
    }
    CleanUp(nodes, list);
    return nResult;
}

int CClipboardManager::SaveCurrentDataSourceNode(const FORMATETC& format, STGMEDIUM& medium)
{
    CNode* pNode = GetDraggedNode();
    if (!pNode)
        return 0;
    CNodeVector nodes;
    nodes.push_back(pNode);
    return SaveNodes(nodes, format, medium);
}

void CClipboardManager::StartDragNode(const CQBXID& id)
{
    if (m_bCurrentDataSource)
        corestore::Assert("!m_bCurrentDataSource", kSource, __LINE__);
    m_DraggedNode = id;
    m_bCurrentDataSource = true;
    m_bLastDropTarget = false;
}

CNode* CClipboardManager::GetDraggedNode() const
{
    if (!m_bCurrentDataSource || !GetQBX())
        return nullptr;
    return GetQBX()->GetNodeByID(m_DraggedNode, true, true);
}

COleDataSource* CClipboardManager::BeginDrag(const CQBXID& id)
{
    CQBX* pQBX = GetQBX();
    if (!pQBX || m_bCurrentDataSource || !pQBX->GetState().IsIdle())
        return nullptr;
    auto* pElement = dynamic_cast<CElement*>(pQBX->GetNodeByID(id, true, true));
    if (!pElement) {
        corestore::Assert("pNode", kSource, __LINE__);
        return nullptr;
    }
    auto pSource = std::make_unique<CDelayedDndDataSource>(this);
    FORMATETC etc;
    etc.tymed = TYMED_HGLOBAL | TYMED_ISTORAGE;
    pSource->DelayRenderData(GetFormat(CF_QBX_ELEMENT), &etc);
    CFORMATETCVector formats;
    pElement->GetAvailableFORMATETCs(formats);
    for (const FORMATETC& format : formats)
        pSource->DelayRenderData(format.cfFormat, &format);
    StartDragNode(id);
    return pSource.release();
}

BOOL CDelayedDndDataSource::OnRenderData(FORMATETC* pFormatEtc, STGMEDIUM* pMedium)
{
    if (!pFormatEtc || !pMedium || !m_pManager)
        return FALSE;
    return m_pManager->SaveCurrentDataSourceNode(*pFormatEtc, *pMedium) ? TRUE : FALSE;
}

// --- The last clipboard file ------------------------------------------------------------

bool CClipboardManager::SaveLastClipboard_File(COleDataObject& data) const
{
    if (m_csLastClipboardPath.empty())
        return false;
    // Never through a link planted at the name.
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::unique_ptr<fsutil::IFile> file;
    int error = fs.Create(m_csLastClipboardPath, 0600, &file);
    if (error == EEXIST)
        error = fs.Open(m_csLastClipboardPath, fsutil::OpenMode::ReadWriteNoFollow, &file);
    if (error != 0)
        return false;
    // A file that was there keeps its inode but not its permissions; a
    // second writer at once fails.
    bool bOk = file->SetMode(0600) == 0 && file->Lock(0, 0, fsutil::LockKind::Exclusive, false) == 0;
    std::string out;
    PutU32(out, kLastClipboardMagic);
    data.BeginEnumFormats();
    for (FORMATETC etc; bOk && data.GetNextFormat(&etc);) {
        HGLOBAL hGlobal = data.GetGlobalData(etc.cfFormat);
        if (!hGlobal)
            continue;
        const std::size_t nSize = GlobalSize(hGlobal);
        const void* p = GlobalLock(hGlobal);
        if (p || nSize == 0) {
            PutU32(out, etc.cfFormat);
            PutU32(out, static_cast<std::uint32_t>(nSize));
            out.append(static_cast<const char*>(p), nSize);
        }
        if (p)
            GlobalUnlock(hGlobal);
        GlobalFree(hGlobal);
    }
    if (!bOk)
        return false;
    if (file->SetSize(0) != 0 || file->WriteAt(0, out.data(), out.size()) != 0 || file->Sync() != 0) {
        // A file cut short is no last clipboard: none is.
        fs.Remove(m_csLastClipboardPath);
        return false;
    }
    return true;
}

bool CClipboardManager::ReadLastClipboardRecords(const std::string& bytes,
                                                 std::vector<std::pair<CLIPFORMAT, std::string>>& records)
{
    records.clear();
    if (bytes.size() < 4)
        return false;
    auto u32 = [&bytes](std::size_t at) {
        std::uint32_t n = 0;
        for (int i = 3; i >= 0; --i)
            n = (n << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return n;
    };
    // Every record is checked against the bytes before any is cached.
    std::size_t pos = 4;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 8)
            return false;
        const std::uint32_t format = u32(pos);
        const std::uint32_t nSize = u32(pos + 4);
        pos += 8;
        if (nSize > bytes.size() - pos || format > 0xFFFF)
            return false;
        records.emplace_back(static_cast<CLIPFORMAT>(format), bytes.substr(pos, nSize));
        pos += nSize;
    }
    return true;
}

bool CClipboardManager::LoadLastClipboard_File(COleDataSource& source) const
{
    std::string bytes;
    if (fsutil::ReadFile(m_csLastClipboardPath, &bytes, std::numeric_limits<std::uint32_t>::max()) != 0)
        return false;
    std::vector<std::pair<CLIPFORMAT, std::string>> records;
    if (!ReadLastClipboardRecords(bytes, records))
        return false;
    for (const auto& [format, data] : records) {
        HGLOBAL hGlobal = BlockOf(data.data(), data.size());
        if (!hGlobal)
            return false;
        source.CacheGlobalData(format, hGlobal);
    }
    return true;
}

void CClipboardManager::ClearLastClipboard_File()
{
    if (!m_csLastClipboardPath.empty())
        fsutil::GetFileSystem().Remove(m_csLastClipboardPath);
}
