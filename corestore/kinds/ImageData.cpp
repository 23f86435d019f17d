/*
 * Holds pictures as the bytes of their files, each with a path and a temporary flag, and keeps
 * them in an ordered container that owns them. Bytes enter from a file or a stream and leave the
 * same way, or are decoded into an IPicture on request. Destroying or reloading a temporary
 * picture can also remove its file on disk, so dropping a picture from the container may reach the
 * file system. The container reports each addition and removal to its owner, and bulk callers that
 * must stay silent hold those reports. Save and Load must keep the same field order.
 */
#include "corestore/kinds/ImageData.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/kinds/FileAttachment.h"
#include "corestore/Raise_p.h"
#include "platform/fsutil/fsutil.h"
#include "platform/gdi/picture.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/FileSystem.h"

#include <cstring>

namespace {

constexpr char kSource[] = "ImageData";

// Whether the path, all links resolved, lies inside the private temporary
// folder.
bool InPrivateTempFolder(const std::string& path)
{
    return CFileAttachment::IsFileInsideFolder(path, xdg::GetPrivateTempFolder());
}

}  // namespace

// --- CImageData --------------------------------------------------------------------

CImageData::CImageData(const CImageData& other) : CCompressedImage(other)
{
    m_bTemporary = other.m_bTemporary;
    m_csPath = other.m_csPath;
    m_Data = other.m_Data;
    m_dwDataLength = other.m_dwDataLength;
}

CImageData& CImageData::operator=(const CImageData& other)
{
    if (this == &other)
        return *this;
    CCompressedImage::operator=(other);
    m_bTemporary = other.m_bTemporary;
    m_Data = other.m_Data;
    m_dwDataLength = other.m_dwDataLength;
    return *this;
}

CImageData::~CImageData()
{
    // Through this call, erasing a picture from a container can also delete the file it names.
    DeleteTemporaryData();
}

void CImageData::Copy(const CImageData* pOther)
{
    if (!pOther || pOther == this)
        return;
    CCompressedImage::Copy(*pOther);
    m_bTemporary = pOther->m_bTemporary;
    m_csPath = pOther->m_csPath;
    if (pOther->m_Data.IsValid())
        m_Data = pOther->m_Data;
    m_dwDataLength = pOther->m_dwDataLength;
}

bool CImageData::operator==(const CImageData& other) const
{
    // The path takes no part here; CHTMLData compares paths itself beside the picture data.
    return CCompressedImage::IsDataEqual(other) && m_bTemporary == other.m_bTemporary &&
           m_dwDataLength == other.m_dwDataLength && m_Data == other.m_Data;
}

void CImageData::LoadFromFile(const char* pPath)
{
    std::string bytes;
    // A null path is treated like a missing file and raises the same error. The bytes are read
    // into a local, so a failed read leaves the picture as it was.
    const int nError = pPath ? fsutil::ReadFile(pPath, &bytes, kMaxFileBytes) : ENOENT;
    if (nError != 0)
        CQBXException::RaiseError("Cannot open file", pPath ? pPath : "", kSource, __LINE__);
    if (!bytes.empty() && !m_Data.AllocBuffer(static_cast<DWORD>(bytes.size())))
        CQBXException::RaiseError(static_cast<HRESULT>(0x8007000E), nullptr, kSource, __LINE__);
    // An empty file is accepted: the buffer is released instead of allocated with size zero, and
    // the length becomes 0.
    if (bytes.empty())
        m_Data.FreeBuffer();
    else
        std::memcpy(m_Data.GetBuffer(), bytes.data(), bytes.size());
    m_dwDataLength = static_cast<DWORD>(bytes.size());
    // The path is taken over last, once the bytes are in place, so a load that raises does not
    // leave the picture naming a file it did not read.
    m_csPath = pPath;
}

void CImageData::SaveToFile(const char* pPath)
{
    if (!m_Data.IsValid())
        corestore::Assert("m_Data.IsValid()", kSource, __LINE__);
    if (m_dwDataLength == 0)
        corestore::Assert("m_dwDataLength>0", kSource, __LINE__);
    // The length is cut down to the buffer size so that the write below cannot read past the
    // buffer, even where the assertion returns.
    if (m_dwDataLength > m_Data.GetBufferSize()) {
        corestore::Assert("m_dwDataLength<=m_Data.GetBufferSize()", kSource, __LINE__);
        m_dwDataLength = m_Data.GetBufferSize();
    }
    std::unique_ptr<fsutil::IFile> pFile;
    // Mode 0600 lets only the user who owns the file read and write it.
    if (!pPath || fsutil::GetFileSystem().Create(pPath, 0600, &pFile) != 0)
        CQBXException::RaiseError("Cannot create file", pPath ? pPath : "", kSource, __LINE__);
    // A length of 0 skips the write and leaves an empty file. Otherwise the save counts as done
    // only after the sync. On failure the file is closed first and then removed, so no partial
    // picture stays behind, and m_csPath keeps its earlier value.
    if (m_dwDataLength > 0 && (pFile->WriteAt(0, m_Data.GetBuffer(), m_dwDataLength) != 0 || pFile->Sync() != 0)) {
        pFile.reset();
        fsutil::GetFileSystem().Remove(pPath);
        CQBXException::RaiseError("Cannot write file", pPath, kSource, __LINE__);
    }
    m_csPath = pPath;
}

IPicture* CImageData::GetInternalPicture() const
{
    if (!m_Data.IsValid() || m_dwDataLength == 0)
        return nullptr;
    const DWORD nSize = std::min(m_dwDataLength, m_Data.GetBufferSize());
    // The stream works on a global memory block of its own, so the bytes are copied and m_Data
    // stays untouched by the decoder.
    HGLOBAL hBlock = GlobalAlloc(GMEM_MOVEABLE, nSize);
    if (!hBlock)
        return nullptr;
    std::memcpy(GlobalLock(hBlock), m_Data.GetBuffer(), nSize);
    GlobalUnlock(hBlock);
    CComPtr<IStream> pStream;
    // TRUE hands the block to the stream, which frees it on its last release. Only when creating
    // the stream fails is the block still ours to free.
    if (FAILED(CreateStreamOnHGlobal(hBlock, TRUE, &pStream))) {
        GlobalFree(hBlock);
        corestore::Assert("pStream!=NULL", kSource, __LINE__);
        return nullptr;
    }
    IPicture* pPicture = nullptr;
    if (FAILED(OleLoadPicture(pStream, static_cast<LONG>(nSize), FALSE, IID_IPicture,
                              reinterpret_cast<void**>(&pPicture))))
        return nullptr;
    // The caller receives the reference made by OleLoadPicture and must release it. Null means no
    // bytes, a failed allocation or data that could not be decoded.
    return pPicture;
}

void CImageData::DeleteTemporaryData()
{
    if (!m_bTemporary || m_csPath.empty())
        return;
    // The flag and the path can both come from a stream through Load, so the flag alone does not
    // decide. A file outside the private temporary folder is logged and left alone.
    if (InPrivateTempFolder(m_csPath))
        fsutil::GetFileSystem().Remove(m_csPath);
    else
        _brtrace_("A temporary picture outside the temporary folder is left: %s\n", m_csPath.c_str());
    // Cleared in both cases, so a second call, for instance from the destructor, finds nothing to
    // do.
    m_csPath.clear();
}

unsigned CImageData::GetMemSizeEstimate(bool bIncludeItself) const
{
    return static_cast<unsigned>(m_csPath.size()) + CCompressedImage::GetMemSizeEstimate(false) +
           (bIncludeItself ? sizeof(*this) : 0);
}

unsigned CImageData::GetDiskSizeEstimate() const
{
    return m_Data.GetDiskSizeEstimate() + static_cast<unsigned>(m_csPath.size()) + 4 +
           CCompressedImage::GetDiskSizeEstimate() + 5;
}

void CImageData::Save(CQBXStreamHelper& sh) const
{
    CCompressedImage::Save(sh);
    sh << m_bTemporary << m_csPath << static_cast<std::uint32_t>(m_dwDataLength);
    // The whole buffer is written, not just the first m_dwDataLength bytes, and both numbers are
    // stored. Load reconciles them: a length of 500 beside a buffer of 300 bytes is read back as
    // 300.
    const DWORD nBytes = m_Data.GetBufferSize();
    sh << static_cast<std::int32_t>(nBytes);
    if (nBytes > 0)
        sh.Write(m_Data.GetBuffer(), nBytes);
}

void CImageData::Load(CQBXStreamHelper& sh)
{
    // Must come before the reads, which overwrite the flag and the path; afterwards the old
    // temporary file could no longer be found.
    DeleteTemporaryData();
    CCompressedImage::Load(sh);
    std::uint32_t nLength = 0;
    std::int32_t nBytes = 0;
    sh >> m_bTemporary >> m_csPath >> nLength >> nBytes;
    // Checked before the cast to an unsigned type below, where -1 would turn into an enormous
    // size.
    if (nBytes < 0)
        CQBXException::RaiseError("nBytes >= 0", "A picture file's length is negative", kSource, __LINE__);
    // Released even when no bytes follow, so a record without data does not keep those of the
    // previous picture.
    m_Data.FreeBuffer();
    if (nBytes > 0) {
        std::vector<BYTE> block = sh.ReadBlock(static_cast<std::uint64_t>(nBytes), "nBytes <= remaining");
        if (!m_Data.AllocBuffer(static_cast<DWORD>(block.size())))
            CQBXException::RaiseError(static_cast<HRESULT>(0x8007000E), nullptr, kSource, __LINE__);
        std::memcpy(m_Data.GetBuffer(), block.data(), block.size());
    }
    // The count kept beside the bytes never reaches past them.
    m_dwDataLength = std::min<DWORD>(nLength, m_Data.GetBufferSize());
}

// --- CImageContainer ---------------------------------------------------------------------

CImageData* CImageContainer::AddNewImage()
{
    auto pImage = std::make_unique<CImageData>();
    pImage->SetOwner(GetOwner());
    m_Images.push_back(std::move(pImage));
    // The report goes out while the new picture is still blank, since the caller fills it
    // afterwards. The container keeps ownership; the returned pointer survives growth of the list,
    // because only the smart pointers move, and ends with the picture's removal.
    NotifyOwner(QN_CHANGED, nullptr);
    return m_Images.back().get();
}

CImageData* CImageContainer::FindImage(const std::string& name) const
{
    // Paths are compared exactly, letter case included. If several pictures share a path, the one
    // added first wins.
    for (const auto& pImage : m_Images) {
        if (pImage->GetPath() == name)
            return pImage.get();
    }
    return nullptr;
}

CImageData* CImageContainer::GetImage(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetImagesCount())
        return nullptr;
    return m_Images[static_cast<std::size_t>(nIndex)].get();
}

void CImageContainer::RemoveImage(int nIndex)
{
    // An index out of range changes nothing and reports nothing.
    if (nIndex < 0 || nIndex >= GetImagesCount())
        return;
    m_Images.erase(m_Images.begin() + nIndex);
    NotifyOwner(QN_CHANGED, nullptr);
}

void CImageContainer::RemoveAll()
{
    // Each picture is reported separately, after it has left the list: three pictures give three
    // reports, and an empty container gives none.
    while (!m_Images.empty()) {
        m_Images.erase(m_Images.begin());
        NotifyOwner(QN_CHANGED, nullptr);
    }
}

void CImageContainer::Copy(const CImageContainer* pOther)
{
    // The test for the same container is needed because RemoveAll would otherwise empty the source
    // before it is read.
    if (!pOther || pOther == this)
        return;
    RemoveAll();
    // The order of the source is kept, and each new picture gets this container's owner, not the
    // source's.
    for (const auto& pSource : pOther->m_Images)
        AddNewImage()->Copy(pSource.get());
}

unsigned CImageContainer::GetMemSizeEstimate(bool bIncludeItself) const
{
    unsigned n = bIncludeItself ? sizeof(*this) : 0;
    for (const auto& pImage : m_Images)
        n += pImage->GetMemSizeEstimate(true);
    return n;
}

unsigned CImageContainer::GetDiskSizeEstimate() const
{
    // The 4 stands for the 32-bit picture count that Save writes ahead of the records.
    unsigned n = 4;
    for (const auto& pImage : m_Images)
        n += pImage->GetDiskSizeEstimate();
    return n;
}

void CImageContainer::Load(CQBXStreamHelper& sh)
{
    // Reading is no change of the item: nothing is told.
    CHoldReports hold(*this);
    RemoveAll();
    std::int32_t nCount = 0;
    // The count is tested before any picture is created: 10 pictures need at least 140 remaining
    // bytes. The product is formed in 64 bits, so a large count cannot wrap round and pass.
    sh >> nCount;
    // Each record takes at least its empty flag and the fixed fields.
    if (nCount < 0 || static_cast<std::uint64_t>(nCount) * 14 > sh.GetRemaining())
        CQBXException::RaiseError("nCount <= remaining", "Picture count larger than its stream", kSource, __LINE__);
    // Each picture joins the list before it is read, so an error midway leaves those read so far
    // and the unfinished one in the container; the previous pictures are already gone.
    for (std::int32_t i = 0; i < nCount; ++i)
        AddNewImage()->Load(sh);
}

void CImageContainer::Save(CQBXStreamHelper& sh) const
{
    sh << static_cast<std::int32_t>(m_Images.size());
    // Writing is no change either: the item stays as saved.
    for (const auto& pImage : m_Images)
        pImage->Save(sh);
}

// --- CImageViewData ---------------------------------------------------------------------

void CImageViewData::Load(CQBXStreamHelper& sh, int)
{
    // Read through a 32-bit local, so m_dwData changes only after the read has succeeded.
    std::uint32_t word = 0;
    sh >> word;
    m_dwData = word;
}

void CImageViewData::Save(CQBXStreamHelper& sh, int) const
{
    sh << m_dwData;
}
