// The element's node stream: common data, children list and content in the
// older layout, the 16-byte header and content in the newer one, and the
// loading of content on demand.
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/tree/Element.h"

#include "corestore/tree/GridHeader.h"
#include "corestore/document/QBX.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"

#include <stdexcept>
#include <utility>

namespace {

// Writes an element to its node stream and reads it back in two layouts, chosen by stream version.
// Up to SV_1102 the stream holds a header, the common data, a list of child identifiers and the
// content, with two offsets in the header patched in once the positions are known. From SV_1103 it
// holds just the header and the content, which starts at a fixed place. Load may leave the content
// unread; MakeSureLoaded then fetches it through the document's save/load manager. The flag
// m_bFullyLoaded tells both loading and saving which state the element is in.
constexpr char kSource[] = "Element";
// Stream versions at which the layout changed: 1003 brought the word of flags, 1014 the disk size
// and 1018 the identifier. Below 1011 loading switches on EF_RETAIN_EDIT_STATE.
constexpr int SV_1003 = 1003;
constexpr int SV_1011 = 1011;
constexpr int SV_1014 = 1014;
constexpr int SV_1018 = 1018;

// Each bit announces an optional field further on in the common data, so a reader knows which ones
// to expect.
constexpr std::uint32_t kFlagViewData = 0x1;
// Not set by SaveCommonData; loading still has to step over the field in streams that carry it.
constexpr std::uint32_t kFlagMemSize = 0x2;
constexpr std::uint32_t kFlagDiskSize = 0x4;
constexpr std::uint32_t kFlagIdentifier = 0x8;

double StoredDate(const COleDateTime& time)
{
    // An invalid time is stored as 0.0, which LoadedDate turns into the moment of loading.
    return time.GetStatus() == COleDateTime::valid ? time.m_dt : 0.0;
}

COleDateTime LoadedDate(double value)
{
    return value == 0.0 ? COleDateTime::GetCurrentTime() : COleDateTime(value);
}

bool IsRealDataFile(const CSaveLoad* pSaveLoad)
{
    return pSaveLoad && !pSaveLoad->IsTemporary();
}

// Kinds whose content is read at once even when loading is lazy.
bool IsReadAtOnce(NODETYPE type)
{
    switch (static_cast<int>(type)) {
    case 6: case 7: case 8: case 12: case 13: case 14: case 15: case 16: case 17:
    case 18: case 19: case 21: case 24: case 25: case 26: case 37: case 49:
        return true;
    default:
        return false;
    }
}

}  // namespace

void CElement::SetStoredCommonData(const CCaptionInfo& caption, int nBackground, unsigned long dwElementFlags)
{
    CHoldReports holdCaption(m_CaptionInfo);
    CHoldReports holdFlags(m_ElementFlags);
    if (m_CaptionInfo != caption)
        m_CaptionInfo = caption;
    m_nBackgroundIndex = nBackground;
    m_ElementFlags = dwElementFlags;
}

int CElement::GetSavingVersion(CQBXStreamHelper& sh) const
{
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    if (!pSaveLoad) {
        corestore::Assert("sh.GetSaveLoad() != NULL", kSource, __LINE__);
        return CSaveLoad::SV_MaxSupported;
    }
    return pSaveLoad->GetSavingVersion();
}

void CElement::SaveStreamPositionAsContentStart(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() > CSaveLoad::SV_1102)
        return;
    // Call this right after the common data, while the position is where the content will begin.
    // If that is 200, the number 200 goes into bytes 4 to 7 and the position returns to 200 for
    // SaveContent.
    DWORD nPos = sh.GetPos();
    sh.Seek(4);
    sh << static_cast<std::int32_t>(nPos);
    sh.Seek(nPos);
}

void CElement::SetStreamPositionAsContentStart(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() > CSaveLoad::SV_1102) {
        sh.Seek(CSaveLoad::kTreeContentStart);
        return;
    }
    sh.Seek(4);
    std::int32_t nStart = 0;
    sh >> nStart;
    // The header takes 16 bytes, so a smaller or negative offset is refused before the cast to
    // unsigned. An offset equal to the size is accepted and means that nothing follows.
    corestore::RaiseUnless(nStart >= 16 && static_cast<DWORD>(nStart) <= sh.GetSize(),
                           "nContentOffset <= size", "The content offset lies outside the node stream", kSource);
    sh.Seek(static_cast<unsigned long>(nStart));
}

void CElement::Save(CQBXStreamHelper& sh, bool bForce)
{
    std::lock_guard<std::recursive_mutex> lock(GetMutex());
    if (!bForce && !IsDirty())
        return;
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    if (!IsFullyLoaded()) {
        if (!HasContent()) {
            SetFullyLoaded(true);
        } else if (pSaveLoad && pSaveLoad->IsFile() && !pSaveLoad->IsCompleteSaving()) {
            corestore::Assert("Attempt to load data by saving", kSource, __LINE__);
            // The content is read from the very stream about to be rewritten, so this must come
            // before the header and common data are written over it.
            DWORD nPos = sh.GetPos();
            SetStreamPositionAsContentStart(sh);
            LoadContent(sh);
            sh.Seek(nPos);
        }
        if (!IsFullyLoaded())
            corestore::Assert("IsFullyLoaded()", kSource, __LINE__);
    }
    const int v = sh.GetStreamVersion();
    if (v >= CSaveLoad::SV_1103) {
        sh.Seek(0);
        // The two offsets stay zero in this layout, since readers go to the fixed content start
        // instead.
        sh << std::int32_t {0} << std::int32_t {0} << static_cast<std::int32_t>(GetNodeType())
           << static_cast<std::int32_t>(v);
    } else {
        SaveCommonData(sh);
        SaveStreamPositionAsContentStart(sh);
    }
    if (HasContent())
        SaveContent(sh);
    // Saving to a temporary target leaves the element dirty, so that the real data file still
    // receives the change.
    if (IsRealDataFile(pSaveLoad))
        SetDirty(false, true, true);
}

void CElement::SaveCommonData(CQBXStreamHelper& sh)
{
    const int v = sh.GetStreamVersion();
    if (v > CSaveLoad::SV_1102) {
        corestore::Assert("oSh.GetStreamVersion()<=SV_1102", kSource, __LINE__);
        return;
    }
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    sh.Seek(0);
    // The older layout stores the root under the file type; the newer one writes the type as it
    // is.
    NODETYPE type = GetNodeType() == NT_ROOT ? NT_FILE : GetNodeType();
    // The two zeros hold the places of the child list offset (byte 0) and the content offset (byte
    // 4). The first stays zero when no children are written.
    sh << std::int32_t {0} << std::int32_t {0} << static_cast<std::int32_t>(type) << static_cast<std::int32_t>(v);
    std::uint32_t flags = 0;
    const CGeneralViewData& view = std::as_const(*this).GetViewData();
    if (!view.IsDefault())
        flags |= kFlagViewData;
    if (v >= SV_1014)
        flags |= kFlagDiskSize;
    if (v >= SV_1018)
        flags |= kFlagIdentifier;
    // Version 1018 with changed view data gives 0x1 + 0x4 + 0x8 = 0xD. Before 1003 there is no
    // word of flags, so they are cleared and no optional field is written that a reader could not
    // know about.
    if (v >= SV_1003)
        sh << flags;
    else
        flags = 0;
    if (flags & kFlagIdentifier) {
        CQBXID id = GetID();
        if (pSaveLoad)
            pSaveLoad->RemapID(id, true, false);
        sh << id;
    }
    // LoadCommonData reads these back as a 32-bit word, a byte, a 32-bit number, a byte and two
    // doubles. Order and widths must change on both sides together.
    sh << static_cast<std::uint32_t>(m_ElementFlags.GetFlags()) << static_cast<BYTE>(m_nTodoLevel)
       << m_nBackgroundIndex << m_nPrintEnvironment << StoredDate(GetCreationTime()) << StoredDate(GetModificationTime());
    m_CaptionInfo.Save(sh);
    if (flags & kFlagViewData)
        view.Save(sh, v);
    if (flags & kFlagDiskSize)
        sh << static_cast<std::int32_t>(GetDiskSizeEstimate());
    SaveCommonExtraData(sh);

    std::vector<CQBXID> children;
    const CNodeCollection& collection = GetChildren(0);
    if (collection.GetCount() > 0 && ShouldSaveChildren(pSaveLoad)) {
        for (long i = 0; i < collection.GetCount(); ++i) {
            if (const CNode* pChild = collection.GetNode(i))
                children.push_back(pChild->GetID());
        }
    }
    if (!children.empty()) {
        // The list starts with its count. Its position is then written at byte 0, and the return
        // to nEnd makes the content follow the list rather than overwrite it.
        DWORD nPos = sh.GetPos();
        sh << static_cast<std::int32_t>(children.size());
        for (const CQBXID& id : children)
            sh << id;
        DWORD nEnd = sh.GetPos();
        sh.Seek(0);
        sh << static_cast<std::int32_t>(nPos);
        sh.Seek(nEnd);
    }
}

void CElement::LoadCommonData(CQBXStreamHelper& sh)
{
    try {
        // Skips the two offsets to reach the type and version at bytes 8 and 12.
        sh.Seek(8);
        std::int32_t nType = 0, v = 0;
        sh >> nType >> v;
        std::uint32_t flags = 0;
        if (v >= SV_1003)
            sh >> flags;
        if (flags & kFlagIdentifier) {
            CQBXID stored;
            // Read merely to move past it; the element keeps the identifier it has.
            sh >> stored;
        }
        // Later steps, such as finding the content start, go by the version found in the stream
        // itself.
        sh.SetStreamVersion(v);
        std::uint32_t dwFlags = 0;
        BYTE nTodo = 0;
        std::int32_t nBackground = 0;
        BYTE nPrint = 0;
        double created = 0, modified = 0;
        sh >> dwFlags >> nTodo >> nBackground >> nPrint >> created >> modified;
        {
            CHoldReports hold(m_ElementFlags);
            m_ElementFlags = dwFlags;
        }
        if (v < SV_1011 && CanChangeProperty(static_cast<ELEM_PROPERTY>(16))) {
            CHoldReports hold(m_ElementFlags);
            m_ElementFlags.SetFlagOn(EF_RETAIN_EDIT_STATE);
        }
        // Read as a signed byte and then limited to 0 to 3: 0xFF becomes -1 and so 0, while 7
        // becomes 3.
        auto todo = static_cast<std::int8_t>(nTodo);
        m_nTodoLevel = todo < 0 ? 0 : (todo > 3 ? 3 : todo);
        m_nBackgroundIndex = nBackground;
        m_nPrintEnvironment = nPrint;
        SetCreationTime(LoadedDate(created));
        SetModificationTime(LoadedDate(modified));
        SetAccessTime(COleDateTime::GetCurrentTime());
        {
            CHoldReports hold(m_CaptionInfo);
            m_CaptionInfo.Load(sh);
        }
        if (v >= SV_1003) {
            if (flags & kFlagViewData)
                GetViewData().Load(sh, v);
            else if (m_pViewData)
                m_pViewData->SetDefault();
        }
        if (flags & kFlagMemSize) {
            std::int32_t nMem = 0;
            sh >> nMem;
        }
        if (flags & kFlagDiskSize) {
            std::int32_t nDisk = 0;
            sh >> nDisk;
            // A negative size would turn into a huge unsigned number.
            SetDiskSize(static_cast<unsigned>(nDisk < 0 ? 0 : nDisk));
        } else {
            SetDiskSize(0);
        }
        LoadCommonExtraData(sh);
        m_bFullyLoaded = false;
    } catch (const CQBXException&) {
        _brtrace_("CElement::LoadCommonData\n");
        // Caught ahead of std::exception so that the original error goes on unchanged.
        throw;
    } catch (const std::exception& e) {
        CQBXException::RaiseError(e.what(), nullptr, kSource, __LINE__);
    }
}

void CElement::Load(CQBXStreamHelper& sh, bool bDelayContent)
{
    CSaveLoad* pSaveLoad = sh.GetSaveLoad();
    if (sh.GetStreamVersion() <= CSaveLoad::SV_1102)
        LoadCommonData(sh);
    m_bFullyLoaded = false;
    if (!HasContent()) {
        // With no content there is nothing left to fetch, so the element counts as loaded.
        m_bFullyLoaded = true;
    } else if (!bDelayContent || IsNeedCheckPlainText() || IsReadAtOnce(GetNodeType())) {
        SetStreamPositionAsContentStart(sh);
        LoadContent(sh);
    }
    // Reading is not a change by the user, so the dirty mark is cleared, though not for an element
    // found corrupted.
    if (IsRealDataFile(pSaveLoad) && !IsCorruptedOnLoad())
        SetDirty(false, true, true);
}

void CElement::LoadContent(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() <= CSaveLoad::SV_1102 && IsExpandable()) {
        // Read into a local first: if Load throws, the element keeps its former header and is not
        // marked as loaded.
        auto header = std::make_unique<CGridHeader>();
        header->Load(sh);
        if (header->empty()) {
            m_pGridHeader.reset();
        } else {
            header->SetOwner(this);
            m_pGridHeader = std::move(header);
        }
    }
    m_bFullyLoaded = true;
    SetAccessTime(COleDateTime::GetCurrentTime());
}

void CElement::SaveContent(CQBXStreamHelper& sh)
{
    if (sh.GetStreamVersion() > CSaveLoad::SV_1102 || !IsExpandable())
        return;
    if (m_pGridHeader) {
        m_pGridHeader->Save(sh);
    } else {
        // LoadContent expects a header for each expandable element in this layout, so six zero
        // bytes take its place when there is none.
        sh << std::int32_t {0} << std::uint16_t {0};
    }
}

bool CElement::CheckStream() const
{
    // Nothing needs to be read from the stream in these cases, so its presence does not matter.
    if (!HasContent() || IsFullyLoaded())
        return true;
    CQBX* pQBX = GetQBX();
    if (!pQBX)
        return false;
    std::shared_ptr<CSaveLoad> p = pQBX->GetSaveLoadManager().GetSaveLoad(this, false);
    // The storage is only asked whether it is open; MakeSureLoaded, by contrast, calls
    // ReopenedStorage.
    if (!p || !p->IsStorageOpen())
        return false;
    CQBXID id = GetID();
    // Streams are named by the file's identifier, which can differ from the one the document uses.
    p->RemapID(id, true, false);
    return p->CheckStreamName(id);
}

bool CElement::MakeSureLoaded()
{
    if (m_bFullyLoaded)
        return true;
    if (!HasContent()) {
        m_bFullyLoaded = true;
        return true;
    }
    CQBX* pQBX = GetQBX();
    std::shared_ptr<CSaveLoad> p = pQBX ? pQBX->GetSaveLoadManager().GetSaveLoad(this, false) : nullptr;
    if (!p || !p->ReopenedStorage()) {
        // On failure the content is released and false returned, so callers must check the result
        // before using it.
        FreeContent();
        return false;
    }
    CQBXID id = GetID();
    p->RemapID(id, true, false);
    CQBXStreamHelper sh;
    if (!p->OpenNodeStream(id, false, sh, 0)) {
        corestore::Assert("bOk", kSource, __LINE__);
        _brtrace_("OpenNodeStream failed\n");
        FreeContent();
        return false;
    }
    SetStreamPositionAsContentStart(sh);
    LoadContent(sh);
    // Set here too, so the mark does not depend on LoadContent having set it.
    m_bFullyLoaded = true;
    return true;
}
