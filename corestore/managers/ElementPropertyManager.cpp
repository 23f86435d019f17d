/*
 * Tracks which data files must rewrite their share of the properties attached to items, and
 * handles the header and the raw bytes of the streams that hold them. A removal is noted in
 * m_Pending when its event begins, with the files that stored the property; the insertion or
 * deletion that ends later settles the entry and moves the result into m_DirtyFiles. On the load
 * side, LoadKeepingDamaged puts the bytes of a stream that fails to read into m_Kept. On the save
 * side, SaveEndsEarly consults the dirty set and m_Kept first, and StartRecords opens a fresh
 * stream for a manager that has records to write.
 */
#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/managers/NodePayload_p.h"

#include "corestore/kinds/FileNode.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/Raise_p.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/unicode.h"

#include <algorithm>

namespace {
constexpr char kSource[] = "ElementPropertyManager";

}  // namespace

// The type tag is tested before the static_cast, which checks nothing itself. Callers take null as
// "nothing to do" and return.
CQBEvNode* NodePayload(const CQBEvent* pEvent)
{
    if (!pEvent) {
        _brassert_("pEvent!=NULL", kSource, __LINE__);
        return nullptr;
    }
    CQBEvObj* pObj = pEvent->GetObj();
    if (!pObj) {
        _brassert_("pObj!=NULL", kSource, __LINE__);
        return nullptr;
    }
    if (pObj->GetType() != CQBEvObj::EOT_NODE) {
        _brassert_("pObj->GetType()==CQBEvObj::EOT_NODE", kSource, __LINE__);
        return nullptr;
    }
    return static_cast<CQBEvNode*>(pObj);
}

std::string CElementPropertyManager::GetStreamNameFor(unsigned n) const
{
    return GetStreamName() + std::to_string(n);
}

bool CElementPropertyManager::OpenStream(CSaveLoad& p, unsigned n, CQBXStreamHelper& sh) const
{
    std::u16string name = Utf8ToUtf16(GetStreamNameFor(n));
    return p.OpenStream(name.c_str(), sh);
}

bool CElementPropertyManager::CreateStream(CSaveLoad& p, unsigned n, CQBXStreamHelper& sh) const
{
    std::u16string name = Utf8ToUtf16(GetStreamNameFor(n));
    return p.CreateStream(name.c_str(), sh);
}

void CElementPropertyManager::DestroyStream(CSaveLoad& p, unsigned n) const
{
    std::u16string name = Utf8ToUtf16(GetStreamNameFor(n));
    p.DestroyElement(name.c_str());
}

void CElementPropertyManager::SavingVersion(CSaveLoad& p, CQBXStreamHelper& sh) const
{
    std::vector<BYTE> header = MakeStreamHeader(p.GetSavingVersion());
    if (!header.empty())
        sh.Write(header.data(), static_cast<unsigned long>(header.size()));
}

int CElementPropertyManager::LoadStreamVersion(CQBXStreamHelper& sh, int fileStreamVersion)
{
    const DWORD start = sh.GetPos();
    const std::size_t nHeader = GetStreamName().size() + 1 + 4;
    // Asks for no more than is left, so a stream shorter than a header arrives as a short block
    // and counts as one without a header. For the base name TEMPLATES a full header is 9 + 1 + 4 =
    // 14 bytes.
    std::vector<BYTE> head = sh.ReadBlock(std::min<std::uint64_t>(nHeader, sh.GetRemaining()), "nRead == nHeader");
    std::size_t offset = 0;
    int version = LoadStreamVersion(head, offset, fileStreamVersion);
    // The block read above may hold record bytes. The offset is still 0 when no header matched,
    // which puts the position back at the start; after a match it is the header's length.
    sh.Seek(start + static_cast<DWORD>(offset));
    return version;
}

void CKeptStreamManager::Load(CSaveLoad& p, unsigned n)
{
    CQBXStreamHelper sh;
    if (!OpenStream(p, n, sh))
        return;
    // An empty stream is kept too, as an empty vector. GetKeptStream then answers non-null, so a
    // save creates the empty stream again.
    std::vector<BYTE> bytes = sh.ReadBlock(sh.GetSize(), "nRead == nSize");
    KeepStream(p.GetNode()->GetID(), n, std::move(bytes));
}

bool CKeptStreamManager::Save(CSaveLoad& p, unsigned n, bool bForce)
{
    const CQBXID file = p.GetNode()->GetID();
    // Without kept bytes nothing is written even when bForce is set; with them, either bForce or a
    // dirty file is enough.
    if (!GetKeptStream(file, n) || !(bForce || IsFileDirty(file)))
        return false;
    return WriteKeptStream(p, n);
}

void CElementPropertyManager::LoadKeepingDamaged(CSaveLoad& p, unsigned n,
                                                  const std::function<void(CQBXStreamHelper&)>& read)
{
    CQBXStreamHelper stream;
    if (!OpenStream(p, n, stream))
        return;
    CNode* pFile = p.GetNode();
    corestore::RaiseUnless(pFile != nullptr, "NULL != p.GetNode()", "ElementPropertyManager");
    std::vector<BYTE> bytes = stream.ReadBlock(stream.GetSize(), "nRead == nSize");
    // Bytes kept from an earlier failed load go first, so that after a successful read no old copy
    // is left to be written over the records.
    ForgetStream(pFile->GetID(), n);
    try {
        // This helper lives inside the try block, so it is already destroyed when the handler
        // moves the bytes away.
        CQBXStreamHelper sh(&p, CreateMemoryStream(bytes.data(), bytes.size()));
        read(sh);
    } catch (...) {
        // What did not read goes back to the file as it came.
        KeepStream(pFile->GetID(), n, std::move(bytes));
        // The clean mark is what protects the kept bytes: SaveKeptStream writes them back for a
        // clean file but forgets them for a dirty one.
        if (p.IsFile())
            SetFileDirty(pFile->GetID(), false);
        throw;
    }
}

bool CElementPropertyManager::SaveKeptStream(CSaveLoad& p, unsigned n, bool& bWritten)
{
    const CQBXID file = p.GetNode()->GetID();
    bWritten = false;
    if (!GetKeptStream(file, n))
        return false;
    if (!IsFileDirty(file)) {
        bWritten = WriteKeptStream(p, n);
        return true;
    }
    // New records are about to replace the stream. If the old bytes stayed, a later save of the
    // then clean file would write them over those records.
    ForgetStream(file, n);
    return false;
}

bool CElementPropertyManager::SaveEndsEarly(CSaveLoad& p, unsigned n, bool bForce, bool& bWritten)
{
    bWritten = false;
    CNode* pRoot = p.GetNode();
    // Must come before SaveKeptStream, which uses p.GetNode() without a check.
    corestore::RaiseUnless(pRoot != nullptr, "NULL != p.GetNode()", "ElementPropertyManager");
    // For a clean file with kept bytes bForce decides: without it the save ends here and bWritten
    // stays false; with it the kept bytes are written below and bWritten becomes true.
    if (!bForce && p.IsFile() && !IsFileDirty(pRoot->GetID()))
        return true;
    if (SaveKeptStream(p, n, bWritten))
        return true;
    corestore::RaiseUnless(p.GetQBX() != nullptr, "NULL != pRootNode", "ElementPropertyManager");
    return false;
}

bool CElementPropertyManager::WriteKeptStream(CSaveLoad& p, unsigned n)
{
    const CQBXID file = p.GetNode()->GetID();
    const std::vector<BYTE>* pBytes = GetKeptStream(file, n);
    if (!pBytes)
        return false;
    CQBXStreamHelper sh;
    if (!CreateStream(p, n, sh))
        corestore::Raise("SUCCEEDED(hRes)", "Cannot create a manager stream", "ElementPropertyManager", __LINE__);
    if (!pBytes->empty())
        sh.Write(pBytes->data(), static_cast<unsigned long>(pBytes->size()));
    // Done last, so a raise while creating or writing the stream leaves the dirty mark as it was.
    SetFileDirty(file, false);
    return true;
}

std::vector<BYTE> CElementPropertyManager::MakeStreamHeader(int savingVersion) const
{
    if (savingVersion <= 1)
        return {};
    return MakeNamedHeader(GetStreamName(), savingVersion);
}

std::vector<BYTE> CElementPropertyManager::MakeNamedHeader(const std::string& name, int version)
{
    std::vector<BYTE> header(name.begin(), name.end());
    header.push_back(0);
    // Lowest byte first: version 258 (0x0102) becomes 02 01 00 00. The cast to unsigned keeps the
    // shift well defined for a negative version.
    for (int i = 0; i < 4; ++i)
        header.push_back(static_cast<BYTE>(static_cast<std::uint32_t>(version) >> (8 * i)));
    return header;
}

// Unlike LoadStreamVersion, this leaves the manager's stream version alone, so it can read headers
// with other base names.
int CElementPropertyManager::ReadNamedHeader(const std::string& name, CQBXStreamHelper& sh, int defaultVersion)
{
    const DWORD start = sh.GetPos();
    const std::size_t nHeader = name.size() + 1 + 4;
    if (sh.GetRemaining() < nHeader)
        return defaultVersion;
    std::vector<BYTE> head = sh.ReadBlock(nHeader, "nRead == nHeader");
    // The zero byte keeps a name from matching a longer one that starts with it: "NOTE" does not
    // match "NOTES", whose fifth byte is 'S'. The size test above guarantees that every index used
    // here exists.
    if (!std::equal(name.begin(), name.end(), head.begin()) || head[name.size()] != 0) {
        sh.Seek(start);
        return defaultVersion;
    }
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(head[name.size() + 1 + static_cast<std::size_t>(i)]) << (8 * i);
    return static_cast<int>(v);
}

int CElementPropertyManager::LoadStreamVersion(const std::vector<BYTE>& stream, std::size_t& offset,
                                               int fileStreamVersion)
{
    std::string name = GetStreamName();
    if (name.empty())
        _brassert_("!sStreamName.IsEmpty ()", kSource, __LINE__);
    // A stream without a header never counts as more than 1, as MakeStreamHeader writes one for
    // every higher version. A fileStreamVersion of 3 gives 1, and 0 gives 0.
    int version = fileStreamVersion < 1 ? fileStreamVersion : 1;
    std::size_t L = name.size() + 1;
    // The offset is compared first because the subtraction is unsigned and would wrap for an
    // offset past the end. With a 9-character name L is 10, so 14 bytes are needed; from offset 0
    // the version sits at 10 to 13 and the offset ends at 14.
    if (offset <= stream.size() && stream.size() - offset >= L + 4) {
        bool bMatch = std::equal(name.begin(), name.end(), stream.begin() + static_cast<long>(offset)) &&
                      stream[offset + name.size()] == 0;
        if (bMatch) {
            std::size_t p = offset + L;
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= static_cast<std::uint32_t>(stream[p + static_cast<std::size_t>(i)]) << (8 * i);
            version = static_cast<int>(v);
            offset = p + 4;
        }
    }
    // One value serves all streams of the manager, so it describes the stream whose header was
    // looked for last, also when the default was used.
    m_nStreamVersion = version;
    return version;
}

int CElementPropertyManager::GetStreamVersion() const
{
    if (m_nStreamVersion < 0)
        _brassert_("m_nStreamVersion >= 0", kSource, __LINE__);
    if (m_nStreamVersion > CSaveLoadManager::m_nMaxSupportedVersion)
        _brassert_("m_nStreamVersion <= CSaveLoadManager::m_nMaxSupportedVersion", kSource, __LINE__);
    return m_nStreamVersion;
}

void CElementPropertyManager::SetFileDirty(const CQBXID& file, bool bDirty)
{
    // AddProperty stores pairs of null identifiers, and OnEventEnd passes them on to here; without
    // this test a null key would enter the dirty set.
    if (file.IsNull())
        return;
    if (bDirty)
        m_DirtyFiles.insert(file);
    else
        m_DirtyFiles.erase(file);
}

void CElementPropertyManager::ClearAll()
{
    // The kept stream bytes are not touched here; they go through ForgetStream or ForgetFile.
    m_nStreamVersion = -1;
    m_DirtyFiles.clear();
    m_Pending.clear();
}

const CFileNode* CElementPropertyManager::GetStoringFile(const CNode* pNode, bool bRootFallback) const
{
    if (!pNode)
        return nullptr;
    const CFileNode* pFile =
        m_SaveProperty == SP_PARENT_FILE ? pNode->GetClosestFile(false) : pNode->GetClosestFile(true);
    // Reached only when the search found no file. In mode 0 that is the case for a top data-file
    // item, which then stores its own property.
    if (!pFile && bRootFallback && pNode->IsRootNode())
        pFile = pNode->IsFile();
    return pFile;
}

void CElementPropertyManager::MarkFile(const CFileNode* pFile, bool bOnlyOpen)
{
    if (pFile && (!bOnlyOpen || pFile->IsOpen()))
        SetFileDirty(pFile->GetID(), true);
}

bool CElementPropertyManager::SetDirtyClosestFile(const CQBXID& item)
{
    if (!m_pQBX)
        return false;
    const CNode* pNode = m_pQBX->GetNodeByID(item, true, true);
    if (!pNode)
        return false;
    const CFileNode* pFile = GetStoringFile(pNode, m_SaveProperty == SP_PARENT_FILE);
    if (!pFile)
        return false;
    // A file that is found but not open gets no mark, yet the answer is still true, so AddProperty
    // does not make the item pending.
    MarkFile(pFile, true);
    // In mode 2 a data-file item's property is stored twice. For file F inside file G both are
    // marked; for a plain item inside F only F is.
    if (m_SaveProperty == SP_BOTH_FILES && pFile == pNode->IsFile())
        MarkFile(pNode->GetClosestFile(false), true);
    return true;
}

void CElementPropertyManager::AddProperty(const CQBXID& item)
{
    // The null pair means "no old file": when the item is inserted below a file, only that new
    // file gets marked.
    if (!SetDirtyClosestFile(item))
        m_Pending[item] = {CQBXID(), CQBXID()};
}

bool CElementPropertyManager::CanSaveProperty(const CQBXID& item, const CNode* pRoot, const CFileNode* pFile,
                                              const CSaveLoad*) const
{
    if (!m_pQBX)
        return false;
    const CNode* pNode = m_pQBX->GetNodeByID(item, true, true);
    // Each root item has a stream of its own, so an item outside pRoot's subtree is refused even
    // if it belongs to the same file.
    if (!pNode || !pNode->IsSelfOrDescendantOf(pRoot))
        return false;
    switch (m_SaveProperty) {
    case SP_PARENT_FILE: return pNode->IsRootNode() || pNode->GetClosestFile(false) == pFile;
    // Every data-file item answers IsRootNode, and its own file is where
    // its property goes: only there, or a nested file's item would be
    // stored twice and read twice when both files are open.
    case SP_OWN_FILE: return pNode->GetClosestFile(true) == pFile;
    // With file F inside file G, F's property is accepted when F is the root being written and
    // again when G's stream is written, as G is the closest file above F.
    case SP_BOTH_FILES: return pNode == pRoot || pNode->GetClosestFile(false) == pFile;
    default: return false;
    }
}

void CElementPropertyManager::OnEventBegin(const CQBEvent* pEvent)
{
    if (!pEvent)
        return;
    // A closing data file lets go of its items without an ET_NODE_DELETED
    // each: their properties go now.
    if (m_pQBX && m_pQBX->ReleasedBy(pEvent)) {
        if (HoldsNoProperty())
            return;
        for (const CNode* pItem : m_pQBX->GetReleasedItems()) {
            // The test matters because the base RemoveProperty marks a file dirty, which an item
            // without the property must not cause.
            if (HaveProperty(pItem->GetID()))
                RemoveProperty(pItem->GetID());
        }
        return;
    }
    if (pEvent->GetType() != CQBEvent::ET_NODE_REMOVED)
        return;
    // Items that leave because their file closes are no change to its data. Noting them would let
    // a later deletion event mark their old file dirty.
    if (pEvent->HasParent(CQBEvent::ET_FILE_CLOSING) || (m_pQBX && m_pQBX->IsProcessing(CQBEvent::ET_FILE_CLOSING)))
        return;
    CQBEvNode* pObj = NodePayload(pEvent);
    if (!pObj)
        return;
    for (CNode* pNode : pObj->GetAllNodes()) {
        if (!pNode) {
            _brassert_("pNode != NULL", kSource, __LINE__);
            continue;
        }
        if (!HaveProperty(pNode->GetID()))
            continue;
        const CFileNode* pFile = GetStoringFile(pNode, false);
        if (!pFile)
            continue;
        // The pair holds the storing file and, in mode 2, the file above that one. An item in F
        // inside G gives {F, G}; without a file above, or in the other modes, both halves are the
        // same.
        CQBXID outer = pFile->GetID();
        if (m_SaveProperty == SP_BOTH_FILES) {
            if (const CFileNode* pOuter = pFile->GetClosestFile(false))
                outer = pOuter->GetID();
        }
        m_Pending[pNode->GetID()] = {pFile->GetID(), outer};
    }
}

void CElementPropertyManager::OnEventEnd(const CQBEvent* pEvent)
{
    if (!pEvent)
        return;
    switch (pEvent->GetType()) {
    case CQBEvent::ET_NODE_INSERTED: {
        // Items that arrive by loading a file are not moves, so they neither settle pending
        // entries nor mark anything dirty.
        if (m_pQBX && m_pQBX->IsProcessing(CQBEvent::ET_FILE_LOADING))
            return;
        CQBEvNode* pObj = NodePayload(pEvent);
        if (!pObj)
            return;
        for (CNode* pNode : pObj->GetAllNodes()) {
            if (!pNode) {
                _brassert_("pNode != NULL", kSource, __LINE__);
                continue;
            }
            auto it = m_Pending.find(pNode->GetID());
            if (it == m_Pending.end())
                continue;
            const CFileNode* pNew = GetStoringFile(pNode, true);
            if (pNew) {
                CQBXID first = it->second.first;
                CQBXID compared = pNew->GetID();
                CQBXID old = first;
                bool bCompare = true;
                // In mode 2 the storing file can travel with the item, so equal storing files do
                // not prove that nothing moved; the files above are compared instead. Moving F
                // from G to H finds {F, G} pending and F again as the storing file, then compares
                // G with H and marks both. Putting F back into G marks neither.
                if (m_SaveProperty == SP_BOTH_FILES && compared == first && it->second.second != first) {
                    old = it->second.second;
                    const CFileNode* pAbove = pNew->GetClosestFile(false);
                    if (pAbove)
                        compared = pAbove->GetID();
                    else
                        bCompare = false;
                }
                if (bCompare && compared != old) {
                    SetFileDirty(old, true);
                    SetFileDirty(compared, true);
                }
            }
            m_Pending.erase(it);
        }
        break;
    }
    case CQBEvent::ET_NODE_DELETED:
    case CQBEvent::ET_FILE_CLOSING: {
        CQBEvNode* pObj = NodePayload(pEvent);
        if (!pObj)
            return;
        CQBXID target = pObj->GetNodePath().GetTargetNodeID();
        m_DirtyFiles.erase(target);
        bool bDeleted = pEvent->GetType() == CQBEvent::ET_NODE_DELETED;
        // When a file only closes, its item's property is dropped in mode 1 alone, where it is
        // stored in that file and nowhere else. Modes 0 and 2 can also store it in the file above,
        // so it stays.
        if (bDeleted || m_SaveProperty == SP_OWN_FILE)
            RemoveProperty(target);
        auto it = m_Pending.find(target);
        if (it != m_Pending.end()) {
            // A removal ended in deletion, so the files that stored the property must be written
            // without it. The target itself is skipped, since its dirty mark was just erased:
            // deleting F with {F, G} pending in mode 2 marks only G.
            if (it->second.first != target)
                SetFileDirty(it->second.first, true);
            if (m_SaveProperty == SP_BOTH_FILES && it->second.second != it->second.first)
                SetFileDirty(it->second.second, true);
            m_Pending.erase(it);
        }
        break;
    }
    default: break;
    }
}

void CElementPropertyManager::KeepStream(const CQBXID& file, unsigned n, std::vector<BYTE> bytes)
{
    m_Kept[{file, n}] = std::move(bytes);
}

const std::vector<BYTE>* CElementPropertyManager::GetKeptStream(const CQBXID& file, unsigned n) const
{
    auto it = m_Kept.find({file, n});
    return it == m_Kept.end() ? nullptr : &it->second;
}

void CElementPropertyManager::ForgetFile(const CQBXID& file)
{
    for (auto it = m_Kept.begin(); it != m_Kept.end();) {
        // The key also holds the root index, so one file can own several entries and the whole map
        // is walked. Erasing invalidates the iterator, hence the step on from the one erase
        // returns.
        if (it->first.first == file)
            it = m_Kept.erase(it);
        else
            ++it;
    }
}

CQBXID CElementPropertyManager::Remapped(const CQBXID& id, CSaveLoad* pSaveLoad, bool bSaving)
{
    CQBXID out = id;
    if (pSaveLoad && !out.IsNull())
        pSaveLoad->RemapID(out, bSaving, false);
    return out;
}

bool CElementPropertyManager::StartRecords(CSaveLoad& p, unsigned n, bool bAnything, CQBXStreamHelper& sh)
{
    // The old stream has to be destroyed, or the next load would bring back properties that no
    // longer exist.
    if (!bAnything) {
        DestroyStream(p, n);
        if (p.IsFile())
            SetFileDirty(p.GetNode()->GetID(), false);
        return false;
    }
    if (!CreateStream(p, n, sh))
        return false;
    // The header goes in before any record, because loading looks for it at the start. The dirty
    // mark is not cleared on this path; that is left to the caller, who still has the records to
    // write.
    SavingVersion(p, sh);
    return true;
}
