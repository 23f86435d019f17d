/*
 * Keeps the path of a file on disk and turns it into a desktop open, a shell file list for data
 * transfer, or a text in the node stream. Both transfer methods go through the helpers in kinds at
 * the end, which take the list builder as a callback and so need nothing of this class.
 * SetFilePath marks the item dirty, while loading writes the member directly. The broken mark
 * withholds the path from data transfer, but opening does not look at it.
 */
#include "corestore/kinds/FileLinkNode.h"

#include "corestore/Raise_p.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/tree/DataTransfer_p.h"
#include "corestore/kinds/FileAttachment.h"
#include "platform/fsutil/filesystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "wintools/TextHelpers.h"

#include <cstring>
#include <memory>

namespace {

constexpr char kSource[] = "FileLinkNode";

// The first bytes of a file, enough to tell a script or a program.
std::vector<BYTE> FirstBytes(const std::string& path)
{
    std::vector<BYTE> bytes(64);
    std::unique_ptr<fsutil::IFile> pFile;
    std::size_t nRead = 0;
    // A failed open or read counts as zero bytes, so the caller gets an empty vector and no error.
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &pFile) != 0 ||
        pFile->ReadAt(0, bytes.data(), bytes.size(), &nRead) != 0)
        nRead = 0;
    bytes.resize(nRead);
    return bytes;
}

}  // namespace

void CFileLinkNode::SetFilePath(const std::string& path)
{
    // Setting the same path again must not make the item dirty.
    if (path == m_csPath)
        return;
    m_csPath = path;
    SetDirty(true, true, true);
}

bool CFileLinkNode::IsFileExist() const
{
    fsutil::FileStatus status;
    return !m_csPath.empty() && fsutil::GetFileSystem().GetStatus(m_csPath, true, &status) == 0;
}

bool CFileLinkNode::ExecuteShellOpen()
{
    if (!IsFileExist())
        return false;
    fsutil::FileStatus status;
    const bool bFolder = fsutil::GetFileSystem().GetStatus(m_csPath, true, &status) == 0 &&
                         status.type == fsutil::FileType::Folder;
    // Folders are left out because their execute bits only mean that they can be entered. For a
    // file any one of the three bits is enough: mode 0755 asks, 0644 asks only if IsRunnable says
    // so.
    if (!bFolder && (CFileAttachment::IsRunnable(m_csPath, FirstBytes(m_csPath)) || (status.mode & 0111) != 0)) {
        const std::string text = "\"" + m_csPath + "\" is a program or a script: opening it runs it.\nOpen it all the same?";
        // No is the default button, and any answer other than Yes leaves the file unopened.
        if (::MessageBox(nullptr, text.c_str(), "Open File Link", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return false;
    }
    return ui::GetOpener().Open(m_csPath);
}

bool CFileLinkNode::Copy_CF_HDROP(HGLOBAL& hGlobal) const
{
    return MakeShellFileList(m_csPath, hGlobal);
}

bool CFileLinkNode::MakeShellFileList(const std::string& path, HGLOBAL& hGlobal)
{
    // DROPFILES: names at 20, drop point 0, 0, non-client 1, narrow names;
    // then the path, its zero and the zero that ends the list.
    std::vector<BYTE> block(path.size() + 22, 0);
    const DWORD header[5] = {20, 0, 0, 1, 0};
    // Each number is written lowest byte first whatever the machine's byte order: 20 becomes 20,
    // 0, 0, 0.
    for (int i = 0; i < 5; ++i) {
        for (int b = 0; b < 4; ++b)
            block[i * 4 + b] = static_cast<BYTE>(header[i] >> (8 * b));
    }
    // The block was zeroed, so the two bytes after the path already are the two end zeros: a path
    // of 4 bytes fills 20 to 23 of a 26-byte block.
    std::memcpy(block.data() + 20, path.data(), path.size());
    hGlobal = kinds::NewGlobalBlock(block.data(), block.size());
    if (!hGlobal)
        corestore::Assert("hGlobal != NULL", kSource, __LINE__);
    return hGlobal != nullptr;
}

void CFileLinkNode::SetCaption(const std::string& caption)
{
    // Rename works on a copy of the path, so a refused rename leaves both path and caption as they
    // were.
    std::string path = m_csPath;
    if (!Rename(caption, path))
        return;
    SetFilePath(path);
    CElement::SetCaption(caption);
}

std::string CFileLinkNode::GetNotEmptyCaption() const
{
    if (!GetCaption().empty())
        return GetCaption();
    if (!m_csPath.empty())
        return m_csPath;
    return CElement::GetNotEmptyCaption();
}

bool CFileLinkNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    // The cast gives null for a null pointer or another kind of item, and that is tested before
    // the path is read.
    const auto* pLink = dynamic_cast<const CFileLinkNode*>(pOther);
    return pLink && CElement::IsDataEqual(pOther, bDeep) && m_csPath == pLink->m_csPath;
}

bool CFileLinkNode::IsSimilarTo(const CNode* pOther, bool /*bDeep*/, bool bStrict) const
{
    const auto* pLink = dynamic_cast<const CFileLinkNode*>(pOther);
    return pLink && CElement::IsSimilarTo(pOther, false, bStrict) && m_csPath == pLink->m_csPath;
}

unsigned CFileLinkNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + static_cast<unsigned>(m_csPath.size());
}

unsigned CFileLinkNode::GetDiskSizeEstimateV() const
{
    return CElement::GetDiskSizeEstimateV() + GetStringDiskSizeEstimate(m_csPath);
}

void CFileLinkNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    sh << m_csPath;
}

void CFileLinkNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    sh >> m_csPath;
    // The mark is not in the stream, so a loaded link starts as not broken.
    m_bBroken = false;
}

void CFileLinkNode::GetAvailableFORMATETCs(CFORMATETCVector& formats) const
{
    if (!m_bBroken)
        formats.push_back(kinds::GlobalFormatEtc(CF_HDROP));
}

bool CFileLinkNode::GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format)
{
    // A null source is let through here so that OfferShellFileList asserts it.
    if (m_bBroken && pSource)
        return false;
    return kinds::OfferShellFileList(pSource, format, [this](HGLOBAL& h) { return Copy_CF_HDROP(h); }, kSource);
}

bool CFileLinkNode::RenderData(const FORMATETC& format, STGMEDIUM& medium)
{
    return kinds::RenderShellFileList(
        format, medium, "CFileLinkNode", [this](HGLOBAL& h) { return Copy_CF_HDROP(h); }, true, kSource);
}

namespace kinds {

bool OfferShellFileList(COleDataSource* pSource, CLIPFORMAT format, const std::function<bool(HGLOBAL&)>& make,
                        const char* pFrom)
{
    if (!pSource) {
        corestore::Assert("pSource != NULL", pFrom, __LINE__);
        return false;
    }
    if (format != CF_HDROP && format != 0)
        return false;
    HGLOBAL hGlobal = nullptr;
    if (!make(hGlobal))
        return false;
    FORMATETC etc = GlobalFormatEtc(CF_HDROP);
    // The block goes to the data source and is not freed here.
    pSource->CacheGlobalData(CF_HDROP, hGlobal, &etc);
    return true;
}

bool RenderShellFileList(const FORMATETC& format, STGMEDIUM& medium, const char* pClass,
                         const std::function<bool(HGLOBAL&)>& make, bool bAssertFailure, const char* pFrom)
{
    if (format.cfFormat != CF_HDROP) {
        _brtrace_("%s::RenderData: Format not available: %x\n", pClass, static_cast<unsigned>(format.cfFormat));
        return false;
    }
    // The medium is checked before make runs, so a refused medium leaves no block behind; the
    // medium itself is filled in only once the list exists.
    if (!CanRenderInto(format, medium, pFrom))
        return false;
    HGLOBAL hGlobal = nullptr;
    if (!make(hGlobal)) {
        if (bAssertFailure)
            corestore::Assert("bRes", pFrom, __LINE__);
        return false;
    }
    medium.hGlobal = hGlobal;
    medium.tymed = TYMED_HGLOBAL;
    return true;
}

}  // namespace kinds
