// CClipboardManager: what a data object offers becomes new items, or files
// in a folder. Every block read here comes from outside: each count and
// length is checked against its block, and a name from a drop never leaves
// the folder it is written into.
#include "corestore/managers/ClipboardManager.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/events/EventScope_p.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteCaption.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/Raise_p.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/RTFHtmlConverter.h"
#include "corestore/texts/RTFRequest.h"
#include "foundation/HTML2Text.h"
#include "foundation/QBXException.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/FileSystem.h"
#include "wintools/TextHelpers.h"
#include "platform/fsutil/filesystem.h"
#include "platform/fsutil/filetree.h"
#include "platform/rtfshift/rtfshift.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

constexpr char kSource[] = "ClipboardPaste";

// Builds the number from the highest byte down, so the bytes 2C 01 00 00 give 1 * 256 + 44 = 300
// on a machine of either byte order. Nothing is checked here: the caller must know that four bytes
// exist from the offset on.
std::uint32_t U32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t n = 0;
    for (int i = 3; i >= 0; --i)
        n = (n << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return n;
}

// Without options the flag counts as off, so a paste made without them falls back to the plain
// behaviour.
bool Flag(const CQBXOptions* pOptions, const char* pGroup, const char* pKey)
{
    return pOptions && pOptions->GetFlag(pGroup, pKey);
}

std::string LowerExtension(const std::string& path)
{
    // The extension keeps its dot, so callers compare with ".html" and not "html". A name without
    // an extension gives an empty text.
    std::string ext = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which the bytes of non-ASCII names can be as plain
    // char, hence the cast through unsigned char.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Writes the bytes to a new file at the path, which must not exist; a file
// that cannot be written whole is removed.
bool WriteNewFile(const std::string& path, const std::string& bytes)
{
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    std::unique_ptr<fsutil::IFile> file;
    // When the file cannot be created, nothing is removed: what stands at the path then belongs to
    // someone else. The mode 0600 lets the user alone read and write the new file.
    if (fs.Create(path, 0600, &file) != 0)
        return false;
    const bool bOk = file->WriteAt(0, bytes.data(), bytes.size()) == 0;
    // The file is closed before a failed one is removed, so that no open handle to it is left.
    file.reset();
    if (!bOk)
        fs.Remove(path);
    return bOk;
}

// What a pasted bitmap, which brings no name, is called.
constexpr char kBitmapCaption[] = "Bitmap";

// A picture made of a file is called by the file, as one taken from the disk is.
void NameAfterFile(CImageNode* pImage, const std::string& fileName)
{
    // Null is accepted because the callers pass on the image pointer even after the picture could
    // not be made.
    if (pImage)
        pImage->SetCaption(fileName);
}

// The text as HTML character data and attribute value.
std::string HtmlEscape(const std::string& text)
{
    // The text is walked once and each character is replaced on its own, so the ampersands of the
    // replacements are not escaped again: a&"b becomes a&amp;&quot;b.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

}  // namespace

// --- Layouts of outside data --------------------------------------------------------------

std::string CClipboardManager::WriteSelectorTexts(const std::vector<std::string>& texts)
{
    std::string out;
    // Writes the low nBytes bytes of n, lowest first, whatever the byte order of the machine.
    // ReadSelectorTexts takes them back in the same order.
    auto put = [&out](std::uint32_t n, int nBytes) {
        for (int i = 0; i < nBytes; ++i)
            out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    };
    put(static_cast<std::uint32_t>(texts.size()), 4);
    for (const std::string& text : texts) {
        const std::size_t n = text.size();
        // The values 0xFF and 0xFFFF announce a longer length field, so a length that could be
        // taken for one moves to the next form. A text of 254 bytes starts with FE, one of 255
        // with FF FF 00, and one of 65534 with FF FF FF FE FF 00 00.
        if (n < 0xFF) {
            put(static_cast<std::uint32_t>(n), 1);
        } else if (n < 0xFFFE) {
            put(0xFF, 1);
            put(static_cast<std::uint32_t>(n), 2);
        } else {
            put(0xFF, 1);
            put(0xFFFF, 2);
            put(static_cast<std::uint32_t>(n), 4);
        }
        out += text;
    }
    return out;
}

// Undoes WriteSelectorTexts. The block 01 00 00 00 03 61 62 63 has the count 1 and four bytes
// behind it, then the length 3 with three bytes left, and gives "abc". Bytes behind the last text
// are ignored, since a global memory block may be larger than what was put in it. On false, texts
// may hold what was read before the failure.
bool CClipboardManager::ReadSelectorTexts(const std::string& bytes, std::vector<std::string>& texts)
{
    texts.clear();
    if (bytes.size() < 4)
        return false;
    const std::uint32_t nCount = U32At(bytes, 0);
    std::size_t pos = 4;
    // Each text takes a byte at least: a count past the block is refused
    // before anything is made of it.
    if (nCount > bytes.size() - pos)
        return false;
    // Reads a little-endian number and moves pos past it. Here and below pos never passes the end
    // of the block, so bytes.size() - pos cannot wrap around.
    auto take = [&](std::size_t nBytes, std::uint32_t& n) {
        if (bytes.size() - pos < nBytes)
            return false;
        n = 0;
        for (std::size_t i = 0; i < nBytes; ++i)
            n |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
        pos += nBytes;
        return true;
    };
    for (std::uint32_t i = 0; i < nCount; ++i) {
        std::uint32_t n = 0;
        if (!take(1, n))
            return false;
        // The same n is read up to three times: the marker 0xFF is replaced by the 16-bit length,
        // and 0xFFFF in turn by the 32-bit one. FF FF 00 thus ends as the length 255.
        if (n == 0xFF) {
            if (!take(2, n))
                return false;
            if (n == 0xFFFF && !take(4, n))
                return false;
        }
        // The length is compared with what is left and not added to pos first, so a huge length
        // cannot overflow its way past the check.
        if (n > bytes.size() - pos)
            return false;
        texts.push_back(bytes.substr(pos, n));
        pos += n;
    }
    return true;
}

// The block starts with a header that holds the offset of the list at 0 and the flag for wide
// characters at 16. The list is a row of zero-ended paths closed by an empty one: /a, zero, /b,
// zero, zero gives two paths. On false, paths may hold the ones read so far.
bool CClipboardManager::ReadDropFiles(const std::string& bytes, std::vector<std::string>& paths)
{
    paths.clear();
    if (bytes.size() < kDropFilesHeaderSize)
        return false;
    const std::uint32_t nOffset = U32At(bytes, 0);
    const bool bWide = U32At(bytes, 16) != 0;
    // The offset may not point back into the header or past the block. A list in wide characters
    // is refused, because the loop below splits at single zero bytes and would cut such paths
    // apart.
    if (nOffset < kDropFilesHeaderSize || nOffset > bytes.size() || bWide)
        return false;
    std::size_t pos = nOffset;
    for (;;) {
        const std::size_t end = bytes.find('\0', pos);
        // A list must end in its zeros inside the block.
        if (end == std::string::npos)
            return false;
        // Two zeros in a row, an empty path, close the list. A list that starts with a zero is
        // therefore valid and empty, and the callers must cope with no paths.
        if (end == pos)
            break;
        paths.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    return true;
}

bool CClipboardManager::ReadFileDescriptors(const std::string& bytes, std::vector<FileDescriptor>& files)
{
    files.clear();
    if (bytes.size() < 4)
        return false;
    const std::uint32_t nCount = U32At(bytes, 0);
    // A group without files is treated as a broken one: it is reported and refused, so a true
    // result means at least one descriptor.
    if (nCount == 0) {
        corestore::Assert("nCount > 0", kSource, __LINE__);
        return false;
    }
    // Dividing the block size instead of multiplying the count keeps a huge count from
    // overflowing. A block of 668 bytes has room for 664 / 332 = 2 descriptors, so a count of 3 is
    // refused. The reads in the loop rely on this check.
    if (nCount > (bytes.size() - 4) / kDescriptorSize)
        return false;
    for (std::uint32_t i = 0; i < nCount; ++i) {
        // The descriptors follow the four bytes of the count without gaps: the second starts at 4
        // + 332 = 336, with its size at 404 and its name at 408.
        const std::size_t at = 4 + static_cast<std::size_t>(i) * kDescriptorSize;
        FileDescriptor file;
        file.m_nSize = U32At(bytes, at + 68);
        const std::string name = bytes.substr(at + 72, kDescriptorSize - 72);
        // A name that fills its field of 260 bytes has no zero. find then gives npos and the whole
        // field is taken, never bytes of the next descriptor.
        file.m_csName = name.substr(0, name.find('\0'));
        files.push_back(file);
    }
    return true;
}

// Reduces a name to one path component. "C:\dir\a.txt" and "../a.txt" both become "a.txt", while
// ".." loses its dots at the end and comes out empty. Callers must take an empty result as "no
// name" and not append it to a folder, which would give the folder itself.
std::string CClipboardManager::SafeFileName(const std::string& name)
{
    // Only the last component counts, whichever separator the sender used.
    std::string base = name;
    const std::size_t cut = base.find_last_of("/\\");
    if (cut != std::string::npos)
        base = base.substr(cut + 1);
    // A drive can stand before a name without any separator, as in "C:a.txt", and then survives
    // the cut above.
    if (base.size() >= 2 && base[1] == ':')
        base = base.substr(2);
    std::string out;
    for (char c : base) {
        const auto u = static_cast<unsigned char>(c);
        // Control characters and any colon that is left are dropped, not replaced. Bytes from 128
        // on stay, so names in UTF-8 come through.
        if (u < 32 || u == 127 || c == ':')
            continue;
        out.push_back(c);
    }
    // Runs after the characters were dropped, since a name may end in a dot or space only once
    // they are gone. A name of nothing but dots and spaces becomes empty here.
    while (!out.empty() && (out.back() == ' ' || out.back() == '.'))
        out.pop_back();
    if (out.empty() || out == "." || out == ".." || out.find_first_not_of('.') == std::string::npos)
        return {};
    // Common file systems allow 255 bytes in a name. Stopping at 200 leaves room for the number
    // that UniquePathIn may put into it.
    if (out.size() > 200)
        out = out.substr(0, 200);
    return out;
}

std::string CClipboardManager::UniquePathIn(const std::string& folder, const std::string& name)
{
    const std::filesystem::path base(name);
    // Only the last extension is split off, so a second "a.tar.gz" becomes "a.tar (2).gz".
    const std::string stem = base.stem().string();
    const std::string ext = base.extension().string();
    for (int i = 1; i < 10000; ++i) {
        const std::string file = i == 1 ? name : stem + " (" + std::to_string(i) + ")" + ext;
        const std::string path = (std::filesystem::path(folder) / file).string();
        struct stat st;
        // A path counts as free only when the system says that nothing is there. Another error,
        // such as a folder that may not be searched, does not. lstat does not follow links, so a
        // link whose target is missing also counts as taken. The path is not reserved: the caller
        // must still create it in a way that fails if it has been taken meanwhile.
        if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
            return path;
    }
    // After 9999 names without a free one the result is empty, and callers leave the file out.
    return {};
}

// Works from the markers in the text and ignores the byte offsets that the header of the format
// states. sourceURL is written only when an address line is found, so the caller passes it in
// empty.
void CClipboardManager::GetHTMLTextFromClipboardData(const std::string& bytes, std::string& html,
                                                     std::string& sourceURL)
{
    const std::string text = bytes.substr(0, bytes.find('\0'));
    const std::size_t at = text.find("SourceURL:");
    if (at != std::string::npos) {
        // 10 is the length of "SourceURL:". The address runs to the end of its line, and a
        // carriage return before the line feed is not part of it.
        const std::size_t start = at + 10;
        const std::size_t end = text.find('\n', start);
        if (end != std::string::npos) {
            std::size_t stop = end;
            if (stop > start && text[stop - 1] == '\r')
                --stop;
            sourceURL = text.substr(start, stop - start);
        }
    }
    // The markers are searched without their closing part, so one with further text before its end
    // is found as well.
    const std::size_t begin = text.find("<!--StartFragment");
    const std::size_t finish = text.find("<!--EndFragment");
    if (begin != std::string::npos && finish != std::string::npos) {
        const std::size_t open = text.find('>', begin);
        // An end marker that stands before the start marker would make the length below wrap
        // around, so such a pair is passed over. In "<!--StartFragment-->Hi<!--EndFragment-->" the
        // bracket is at 19 and the end marker at 22, which leaves 22 - 19 - 1 = 2 characters,
        // "Hi".
        if (open != std::string::npos && open + 1 <= finish) {
            html = text.substr(open + 1, finish - open - 1);
            return;
        }
    }
    html = text;
}

// Callers ask for the format before they call: one that is not offered is reported as a mistake,
// not just answered with false. A format that is there but empty also gives false, so after true
// there is at least one byte.
bool CClipboardManager::GetDataFromClipboard(COleDataObject* pData, CLIPFORMAT cf, std::string& bytes)
{
    bytes.clear();
    if (!pData || !pData->IsDataAvailable(cf)) {
        corestore::Assert("pDataObject->IsDataAvailable(cf)", kSource, __LINE__);
        return false;
    }
    FORMATETC etc;
    etc.tymed = TYMED_HGLOBAL | TYMED_FILE | TYMED_ISTREAM;
    STGMEDIUM medium;
    if (!pData->GetData(cf, &medium, &etc))
        return false;
    bool bOk = false;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
        const std::size_t nSize = GlobalSize(medium.hGlobal);
        const void* p = nSize ? GlobalLock(medium.hGlobal) : nullptr;
        if (p) {
            // GlobalSize can be more than the sender asked for, so the bytes may have padding
            // behind the data. Callers that want text cut it at the first zero.
            bytes.assign(static_cast<const char*>(p), nSize);
            GlobalUnlock(medium.hGlobal);
            bOk = true;
        }
    } else if (medium.tymed == TYMED_ISTREAM && medium.pstm) {
        // The sender may have left the stream at its end after writing, so reading starts from the
        // beginning.
        LARGE_INTEGER zero {};
        medium.pstm->Seek(zero, STREAM_SEEK_SET, nullptr);
        char buffer[65536];
        for (;;) {
            ULONG n = 0;
            HRESULT hr = medium.pstm->Read(buffer, sizeof buffer, &n);
            // What was read before the failure is thrown away, so half a stream is never taken for
            // the whole.
            if (FAILED(hr)) {
                bytes.clear();
                break;
            }
            bytes.append(buffer, n);
            // A read that does not fill the buffer ends the loop. 70000 bytes take two reads,
            // 65536 and 4464. Exactly 65536 bytes also take two, the second of them empty.
            if (n < sizeof buffer) {
                bOk = true;
                break;
            }
        }
    }
    // GetData handed the medium over, so it is released whether or not its bytes could be used.
    ReleaseStgMedium(&medium);
    return bOk && !bytes.empty();
}

// Settles the moves that PasteAsHDropNodes noted under the id of the new item. An insertion
// removes the dropped file, a deletion of the item leaves it on disk, and both end the wait. Later
// events for the same item then find no entry and cannot touch a file that has come to stand at
// that path.
void CClipboardManager::OnEventEnd(const CQBEvent* pEvent)
{
    if (m_PendingMoves.empty() || !pEvent)
        return;
    const CQBEvent::Type type = pEvent->GetType();
    if (type != CQBEvent::ET_NODE_INSERTED && type != CQBEvent::ET_NODE_DELETED)
        return;
    auto* pObj = dynamic_cast<const CQBEvNode*>(pEvent->GetObj());
    if (!pObj)
        return;
    auto it = m_PendingMoves.find(pObj->GetNodePath().GetTargetNodeID());
    if (it == m_PendingMoves.end())
        return;
    // The removal comes before the erase because the path lives in the entry that is erased.
    if (type == CQBEvent::ET_NODE_INSERTED)
        fsutil::GetFileSystem().Remove(it->second);
    m_PendingMoves.erase(it);
}

// --- Making items ------------------------------------------------------------------------

CNode* CClipboardManager::NewNode(NODETYPE type, bool bWithDefaultTemplate, const char* pFailure)
{
    // A manager without a document and a factory that makes nothing end alike: pFailure is raised
    // with this source and line.
    CNode* pNode = GetQBX() ? GetQBX()->CreateNode(type, bWithDefaultTemplate) : nullptr;
    if (!pNode)
        corestore::Raise(pFailure, nullptr, kSource, __LINE__);
    return pNode;
}

// Tries the forms from the richest to the plainest and stops at the first that gives an item:
// several items, a single one, a file list, file contents. With a format named, only the step for
// that format can answer. The items are new and belong to the caller, who inserts or deletes them.
int CClipboardManager::PasteAsNodes(COleDataObject* pData, CNode* pParent, CNodeVector& nodes,
                                    bool bFilesAsAttachments, CLIPFORMAT cf)
{
    if (!GetQBX() || !pData)
        return 0;
    // The scope lives until the method is left, so each of the returns below lies within the same
    // paste event.
    corestore::CEventScope pasting;
    pasting.Open(GetQBX(), CQBEvent::ET_NODES_PASTED, nullptr);
    // Onto a folder link or a file manager only files can be pasted, so for these parents the item
    // and text formats are not tried, even when the data offers them.
    const bool bFileTarget =
        pParent && (pParent->GetNodeType() == NT_FOLDER_LINK || pParent->GetNodeType() == NT_FILE_MANAGER);
    if (!bFileTarget) {
        if (cf == GetFormat(CF_QBX_MULTIPLE) || cf == 0) {
            // A result of 0 is no error here: the data may hold a single item or text, which the
            // next step looks for.
            if (int n = PasteAsMultiSelection(pData, pParent, nodes))
                return n;
        }
        if (CNode* pNode = PasteAsSingleNode(pData, pParent, cf)) {
            nodes.push_back(pNode);
            return 1;
        }
    }
    if (cf == CF_HDROP || cf == 0) {
        if (int n = PasteAsHDropNodes(pData, bFilesAsAttachments, nodes))
            return n;
    }
    if (cf == GetFormat(CF_QBX_FILE_CONTENTS) || cf == 0)
        return PasteAsFileContentsNodes(pData, nodes);
    return 0;
}

namespace {

// Items of a paste or a drop may come from another program: they bring no
// program that could run here.
void DisarmPrograms(const CNodeVector& nodes)
{
    // A list filled from outside data may have empty places, which are passed over.
    for (CNode* pNode : nodes)
        if (pNode)
            CCalendarTaskNode::DisarmProgramsFromOutside(*pNode);
}

}  // namespace

int CClipboardManager::PasteAsMultiSelection(COleDataObject* pData, CNode* pParent, CNodeVector& nodes)
{
    nodes.clear();
    const CLIPFORMAT cf = GetFormat(CF_QBX_MULTIPLE);
    if (!pData->IsDataAvailable(cf))
        return 0;
    FORMATETC etc;
    etc.tymed = TYMED_ISTORAGE;
    STGMEDIUM medium;
    if (!pData->GetData(cf, &medium, &etc) || medium.tymed != TYMED_ISTORAGE || !medium.pstg) {
        corestore::Assert("TYMED_ISTORAGE == StgMedium.tymed", kSource, __LINE__);
        ReleaseStgMedium(&medium);
        return 0;
    }
    IStorage* pStorage = medium.pstg;
    // Releasing the medium gives up its reference to the storage. Without one taken first, the
    // storage could be gone before the items are loaded from it.
    pStorage->AddRef();
    ReleaseStgMedium(&medium);
    const int n = GetQBX()->GetSaveLoadManager().LoadFromStorage(pStorage, pParent, nodes);
    // Runs before the items are handed out, so no caller gets to insert one that still brings a
    // program.
    DisarmPrograms(nodes);
    return n;
}

// The order of the blocks is the order of preference when cf is 0: item, bitmap, HTML, RTF, OLE
// object, address, plain text. A block that is entered also decides the result: if its data cannot
// be used it returns null, and the formats after it are not tried.
CNode* CClipboardManager::PasteAsSingleNode(COleDataObject* pData, CNode* pParent, CLIPFORMAT cf)
{
    // With cf 0 the data object is asked, otherwise the format only has to be the wanted one. The
    // second answer says nothing about the data, which is why each use is followed by a check of
    // its own with IsDataAvailable.
    auto offered = [&](CLIPFORMAT format) {
        return cf == 0 ? pData->IsDataAvailable(format) != FALSE : cf == format;
    };
    CNode* pNode = nullptr;
    // A caller who names CF_TEXT wants the words alone, so the richer formats are passed over even
    // when they are offered.
    if (cf != CF_TEXT) {
        if (offered(GetFormat(CF_QBX_ELEMENT)) && pData->IsDataAvailable(GetFormat(CF_QBX_ELEMENT))) {
            FORMATETC etc;
            etc.tymed = TYMED_ISTORAGE;
            STGMEDIUM medium;
            if (pData->GetData(GetFormat(CF_QBX_ELEMENT), &medium, &etc) && medium.tymed == TYMED_ISTORAGE &&
                medium.pstg) {
                IStorage* pStorage = medium.pstg;
                pStorage->AddRef();
                ReleaseStgMedium(&medium);
                CNode* pItem = GetQBX()->GetSaveLoadManager().LoadFromStorage(pStorage, pParent);
                if (pItem)
                    CCalendarTaskNode::DisarmProgramsFromOutside(*pItem);
                std::string path;
                if (pItem && PasteAsAttachment(*pItem, path)) {
                    // A note that is only its file gives way to an attachment of it.
                    if (!FileSystem::IsFullPath(path)) {
                        // The file name comes out of the note, so it is reduced to one component
                        // before it is joined to the attachment folder of the loaded item.
                        std::string folder;
                        GetQBX()->GetSaveLoadManager().GetNodeAttachmentFolder(folder, pItem);
                        path = FileSystem::CreateFilePath(folder.c_str(), SafeFileName(path).c_str());
                    }
                    auto* pAttachment = dynamic_cast<CAttachmentNode*>(NewNode(NT_ATTACHMENT, true, "pNode"));
                    if (pAttachment && pAttachment->Create(path)) {
                        // The note is deleted only after the attachment has been created. Until
                        // then it is still needed as the result for the case that the file cannot
                        // be taken.
                        DeleteTemporary(pItem);
                        return pAttachment;
                    }
                    if (pAttachment)
                        DeleteTemporary(pAttachment);
                }
                return pItem;
            }
            corestore::Assert("TYMED_ISTORAGE == StgMedium.tymed", kSource, __LINE__);
            ReleaseStgMedium(&medium);
            return nullptr;
        }
        if (offered(CF_DIB) && pData->IsDataAvailable(CF_DIB)) {
            // The block from GetGlobalData belongs to this method, which frees it below whether or
            // not a picture could be made of it.
            HGLOBAL hBitmap = pData->GetGlobalData(CF_DIB);
            if (hBitmap) {
                auto* pImage = dynamic_cast<CImageNode*>(NewNode(NT_IMAGE, true, "pNode != NULL"));
                if (pImage && !pImage->CreateFromHandle(hBitmap, CCompressedImage::PNG_IMAGE, 100, false)) {
                    DeleteTemporary(pImage);
                    pImage = nullptr;
                }
                // A bitmap brings no name: it is called by its format.
                if (pImage)
                    pImage->SetCaption(kBitmapCaption);
                GlobalFree(hBitmap);
                return pImage;
            }
            return nullptr;
        }
        std::string text;
        // The plain words are fetched first because HTML and RTF from most programs come with
        // them. PasteNodeFromData then uses them for the caption and for the choice of the item,
        // and need not work them out of the markup.
        const bool bText = pData->IsDataAvailable(CF_TEXT) && GetDataFromClipboard(pData, CF_TEXT, text);
        if (bText)
            text = text.substr(0, text.find('\0'));
        if (offered(GetFormat(CF_QBX_HTML)) && pData->IsDataAvailable(GetFormat(CF_QBX_HTML))) {
            std::string html;
            if (GetDataFromClipboard(pData, GetFormat(CF_QBX_HTML), html))
                return PasteNodeFromData(html, GetFormat(CF_QBX_HTML), false, bText ? text.c_str() : nullptr);
            return nullptr;
        }
        if (offered(GetFormat(CF_QBX_RTF)) && pData->IsDataAvailable(GetFormat(CF_QBX_RTF))) {
            std::string rtf;
            if (!GetDataFromClipboard(pData, GetFormat(CF_QBX_RTF), rtf))
                return nullptr;
            int nAttachments = 0;
            std::string name;
            IStream* pStream = nullptr;
            bool bShownAsPicture = false;
            // On success the stream passes to NodeOfEmbeddedFile, which releases it. Without a
            // usable file the count may still be above 0, and it makes PasteNodeFromData choose a
            // note so that the embedded files keep a place.
            if (GetAttachment(rtf, nAttachments, name, &pStream, bShownAsPicture))
                return NodeOfEmbeddedFile(name, pStream, bShownAsPicture);
            return PasteNodeFromData(rtf, GetFormat(CF_QBX_RTF), nAttachments != 0, bText ? text.c_str() : nullptr);
        }
        const CLIPFORMAT embedded = GetFormat(CF_QBX_EMBEDDED_OBJECT);
        const CLIPFORMAT link = GetFormat(CF_QBX_LINK_SOURCE);
        const bool bEmbedded = offered(embedded) && pData->IsDataAvailable(embedded);
        // When both are offered the embedding wins, and the link is used only without one.
        if (bEmbedded || (offered(link) && pData->IsDataAvailable(link)))
            return PasteAsOleObject(pData, bEmbedded);
        if (offered(GetFormat(CF_QBX_URL)) && pData->IsDataAvailable(GetFormat(CF_QBX_URL))) {
            std::string url;
            if (!GetDataFromClipboard(pData, GetFormat(CF_QBX_URL), url))
                return nullptr;
            url = url.substr(0, url.find('\0'));
            auto* pPage = dynamic_cast<CWebPageNode*>(NewNode(NT_WEB_PAGE, true, "!\"Node was not created\""));
            pPage->SetTitle(url);
            int nLength = 0;
            bool bMail = false;
            // The title takes the text as it came, but the location is set only when the text is
            // accepted as an address. Other text still gives a page, one with a title alone.
            if (IsValidURL(url.c_str(), nLength, bMail))
                pPage->SetLocationURL(url);
            return pPage;
        }
    }
    // With cf 0 this is reached only if none of the formats above was offered. With CF_TEXT it is
    // the only step.
    if ((cf == CF_TEXT || cf == 0) && pData->IsDataAvailable(CF_TEXT)) {
        std::string text;
        if (GetDataFromClipboard(pData, CF_TEXT, text))
            pNode = PasteNodeFromData(text, CF_TEXT, false, nullptr);
    }
    return pNode;
}

CNode* CClipboardManager::PasteAsOleObject(COleDataObject* pData, bool bEmbedded)
{
    // FALSE asks for the interface without a reference for the caller, so it is not released here.
    IDataObject* pObject = pData->GetIDataObject(FALSE);
    // The factory is called directly and not through NewNode, so a missing item is reported and
    // answered with null instead of being raised.
    auto* pOle = pObject ? dynamic_cast<COleNode*>(GetQBX()->CreateNode(NT_OLE, true)) : nullptr;
    if (!pOle) {
        corestore::Assert("pNode != NULL", kSource, __LINE__);
        return nullptr;
    }
    COleObjectData& object = pOle->GetOleObjectData();
    // The source and the kind of creation must be set before CreateStorageFromInitDataObject is
    // called below, as it works from them.
    object.SetInitDataObject(pObject);
    object.SetInitType(bEmbedded ? COleObjectData::createFromData : COleObjectData::createLinkFromData);
    object.SetType(bEmbedded ? OT_EMBEDDED : OT_LINK);
    // There is no item window to make the object later: an embedding whose
    // object cannot be written now would be saved without it.
    if (bEmbedded && !object.CreateStorageFromInitDataObject()) {
        DeleteTemporary(pOle);
        return nullptr;
    }
    return pOle;
}

// Chooses the item by its words. One line becomes a topic, or a web page if it is an address and
// the option allows it. Text with a line feed becomes a note: "Buy milk" is a topic, "Buy
// milk\nBuy eggs" a note. The option to paste as a note, or embedded files in the data, lead to a
// note in any case. HTML without words may become an image.
CNode* CClipboardManager::PasteNodeFromData(const std::string& data, CLIPFORMAT cf, bool bHasAttachments,
                                            const char* pszText)
{
    const CLIPFORMAT html = GetFormat(CF_QBX_HTML);
    const CLIPFORMAT rtf = GetFormat(CF_QBX_RTF);
    if (cf != CF_TEXT && cf != html && cf != rtf)
        corestore::Raise("!\"This format is not supported\"", nullptr, kSource, __LINE__);
    const CQBXOptions* pOptions = GetQBX() ? GetQBX()->GetOptions() : nullptr;
    if (!pOptions)
        return nullptr;
    const bool bAlwaysNote = Flag(pOptions, "EditorGroup", "AlwaysPasteAsNote");
    const bool bPlain = Flag(pOptions, "ShooterGroup", "ShooterPasteAsPlainText");
    const bool bWebPage = Flag(pOptions, "SelectorGroup", "SelectorPasteURLAsWebPage");
    const bool bWithURL = Flag(pOptions, "ShooterGroup", "ShooterPasteHtmlWithURL");
    const bool bNote = bAlwaysNote || bHasAttachments;

    std::string text, fragment, sourceURL;
    if (cf == html)
        GetHTMLTextFromClipboardData(data, fragment, sourceURL);
    CNode* pImage = nullptr;
    // Words given by the caller take precedence over those in the data. HTML that comes with them
    // is therefore not searched for a picture.
    if (pszText) {
        text = pszText;
    } else if (cf == CF_TEXT) {
        text = data.substr(0, data.find('\0'));
    } else if (cf == html) {
        // A fragment of no words may be a picture.
        if (!HTML2Text(fragment, text))
            pImage = GetImageFromHTML(fragment);
    } else {
        // The words taken from the RTF serve the caption and the choice of the item. A note gets
        // the RTF itself further down, unless plain text is wanted.
        rtf_shift::CBytePtrRTFToPlainTextPtrParser parser(reinterpret_cast<const BYTE*>(data.data()), data.size());
        bool bMore = true;
        while (bMore && parser.Read(text, 4096, bMore) > 0) {
        }
        // Text is not expected to be longer than the RTF that holds it, so the length of the data
        // is the limit.
        if (text.size() > data.size())
            text.resize(data.size());
    }

    if (pImage && !bNote)
        return pImage;
    // A note is wanted although a picture was found. The picture was never handed out, so it is
    // deleted here.
    if (pImage)
        DeleteTemporary(pImage);
    const bool bLineFeed = text.find('\n') != std::string::npos;
    if (!bNote && !bLineFeed) {
        int nLength = 0;
        bool bMail = false;
        // The address must be the whole text: nLength is compared with its size, so an address
        // with words behind it stays a topic. Mail addresses become topics too.
        const bool bURL = bWebPage && !text.empty() && IsValidURL(text.c_str(), nLength, bMail) &&
                          nLength == static_cast<int>(text.size()) && !bMail;
        if (bURL) {
            auto* pPage = dynamic_cast<CWebPageNode*>(NewNode(NT_WEB_PAGE, true, "!\"Node was not created\""));
            if (!pPage)
                corestore::Raise("!\"Node was not created\"", nullptr, kSource, __LINE__);
            pPage->SetCaption(text);
            pPage->SetTitle(text);
            return pPage;
        }
        auto* pTopic = dynamic_cast<CElement*>(NewNode(NT_TOPIC, true, "!\"Node was not created\""));
        if (!pTopic)
            corestore::Raise("!\"Node was not created\"", nullptr, kSource, __LINE__);
        pTopic->SetCaption(text);
        return pTopic;
    }
    auto* pNoteNode = dynamic_cast<CNoteNode*>(NewNode(NT_NOTE, true, "!\"Note was not created\""));
    if (!pNoteNode)
        corestore::Raise("!\"Note was not created\"", nullptr, kSource, __LINE__);
    pNoteNode->SetCaption(NoteCaptionOfText(text));
    CMsgData& msg = pNoteNode->GetData();
    // The option for plain text wins over HTML and RTF: the note then keeps the words and loses
    // the formatting.
    if (bPlain || cf == CF_TEXT) {
        msg.SetTextData(text.c_str(), true, true);
    } else if (cf == html) {
        std::string page = fragment;
        // The address goes in front of the fragment as a paragraph of its own, before the
        // conversion, so that it becomes part of the note's rich text.
        if (bWithURL && !sourceURL.empty()) {
            // The address is outside text: it may not close the attribute or
            // open markup of its own.
            const std::string escaped = HtmlEscape(sourceURL);
            page = "<p><a href=\"" + escaped + "\">" + escaped + "</a></p>\r\n" + page;
        }
        CRowBytes bytes;
        CRTFHtmlConverter converter;
        // If the conversion fails or gives nothing, this is reported and the note is still
        // returned, with its caption but without rich text.
        if (converter.HTMLToRtf(page.c_str(), bytes, nullptr) && bytes.GetBufferSize() > 0) {
            msg.SetRTFData(bytes.GetBuffer(), static_cast<DWORD>(bytes.GetBufferSize()), std::string(), true, true);
        } else {
            corestore::Assert("bRes", kSource, __LINE__);
        }
    } else {
        msg.SetRTFData(reinterpret_cast<const BYTE*>(data.data()), static_cast<DWORD>(data.size()), std::string(),
                       true, true);
        msg.SetImportedFromOldVer(true);
    }
    return pNoteNode;
}

namespace {

// The bytes of a stream from where it stands, at most the limit.
bool ReadWholeStream(IStream* pStream, std::vector<BYTE>& bytes, std::uint64_t nLimit)
{
    bytes.clear();
    if (!pStream)
        return false;
    BYTE chunk[65536];
    for (;;) {
        ULONG nRead = 0;
        const HRESULT hr = pStream->Read(chunk, sizeof chunk, &nRead);
        if (FAILED(hr))
            return false;
        // Only a read of nothing ends the stream. A short read does not, since a stream may
        // deliver its bytes in pieces.
        if (nRead == 0)
            return true;
        // The check comes before the bytes are added, so the buffer never grows past the limit.
        // Exactly the limit is still accepted. On false the buffer may hold a part, which the
        // caller must not use.
        if (bytes.size() + nRead > nLimit)
            return false;
        bytes.insert(bytes.end(), chunk, chunk + nRead);
    }
}

// A rich-text context of the host, opened on an item text and closed again
// whatever happens in between.
class CRTFContext {
public:
    // A context is open only if the host answers 1 to the first request. Callers check IsOpen
    // before they send anything. The host gets the address of the text, not a copy made here, so
    // the text must outlive the context.
    explicit CRTFContext(const CMsgData& text)
    {
        m_Request.m_nCode = CRTFRequest::kBegin;
        m_bOpen = SendRTFRequest(m_Request) == 1;
        if (!m_bOpen)
            return;
        if (Send(CRTFRequest::kMsgData, &text) != 1)
            corestore::Assert("1 == lRes", kSource, __LINE__);
    }
    // The end is sent only for a context that was opened, so a host that refused is not asked to
    // close anything.
    ~CRTFContext()
    {
        if (m_bOpen && Send(CRTFRequest::kEnd, nullptr) != 1)
            corestore::Assert("1 == lRes", kSource, __LINE__);
    }
    // A copy would send the end a second time for the same context.
    CRTFContext(const CRTFContext&) = delete;
    CRTFContext& operator=(const CRTFContext&) = delete;

    bool IsOpen() const { return m_bOpen; }
    // Reuses the one request and sets just the code, the arguments and the level. Whatever the
    // host left in its other fields at the beginning goes back with each later request.
    LRESULT Send(std::int32_t nCode, const void* pArg)
    {
        m_Request.m_nCode = nCode;
        m_Request.m_pArg1 = pArg;
        m_Request.m_pArg2 = nullptr;
        m_Request.m_nLevel = -1;
        return SendRTFRequest(m_Request);
    }

private:
    CRTFRequest m_Request;
    bool m_bOpen = false;
};

CMsgData RTFText(const std::string& rtf)
{
    CMsgData text;
    // A clipboard block can have a closing zero and padding behind the text. Neither may get into
    // the RTF.
    const std::string bytes = rtf.substr(0, rtf.find('\0'));
    text.SetRTFData(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), std::string(), true,
                    true);
    return text;
}

// The first embedded file of a text through an open context.
bool FirstAttachment(CRTFContext& context, std::string& name, IStream** ppStream, bool& bShownAsPicture)
{
    CRTFAttachmentAnswer answer;
    IStream* pStream = nullptr;
    answer.m_ppStream = &pStream;
    // An answer without a file name counts as no attachment, even if the host reports success,
    // because the callers make the item from the name.
    const bool bOk = context.Send(CRTFRequest::kFirstAttachment, &answer) == 1 && !answer.m_csName.empty();
    // The stream is released here when the call failed or the caller passed no place for it.
    // Otherwise the caller owns it. The other results are written on success only, so callers set
    // them beforehand.
    if (!bOk || !ppStream) {
        if (pStream)
            pStream->Release();
    } else {
        *ppStream = pStream;
    }
    if (bOk) {
        name = answer.m_csName;
        bShownAsPicture = answer.m_bShownAsPicture;
    }
    return bOk;
}

}  // namespace

bool CClipboardManager::GetAttachment(const std::string& rtf, int& nAttachments, std::string& name,
                                      IStream** ppStream, bool& bShownAsPicture)
{
    // Set before the first return, so the count is 0 and not left over when no host answers.
    nAttachments = 0;
    // Declared before the context and so destroyed after it: the host can still use the text when
    // the context is closed.
    const CMsgData text = RTFText(rtf);
    CRTFContext context(text);
    if (!context.IsOpen())
        return false;
    const bool bFound = FirstAttachment(context, name, ppStream, bShownAsPicture);
    std::int32_t nCount = 0;
    // The count is asked for even if no first file was found. PasteAsSingleNode needs it in that
    // case to decide for a note.
    if (context.Send(CRTFRequest::kAttachmentCount, &nCount) == 1)
        nAttachments = nCount;
    return bFound;
}

bool CClipboardManager::GetPictureFile(const std::string& rtf, std::string& name, IStream** ppStream)
{
    const CMsgData text = RTFText(rtf);
    CRTFContext context(text);
    if (!context.IsOpen())
        return false;
    CRTFPictureAnswer answer;
    IStream* pStream = nullptr;
    answer.m_ppStream = &pStream;
    const bool bOk = context.Send(CRTFRequest::kFirstPicture, &answer) == 1 && !answer.m_csName.empty();
    // The stream is handed over only together with the name. In the other cases it is released
    // here, so a caller that gets false has nothing to release.
    if (bOk && ppStream) {
        *ppStream = pStream;
        name = answer.m_csName;
    } else if (pStream) {
        pStream->Release();
    }
    return bOk;
}

bool CClipboardManager::IsAttachment(COleDataObject& data)
{
    const CLIPFORMAT cf = GetFormat(CF_QBX_RTF);
    std::string rtf;
    if (!data.IsDataAvailable(cf) || !GetDataFromClipboard(&data, cf, rtf))
        return false;
    int nAttachments = 0;
    std::string name;
    bool bShownAsPicture = false;
    // Only the answer matters here: the null makes FirstAttachment release the stream at once.
    return GetAttachment(rtf, nAttachments, name, nullptr, bShownAsPicture);
}

// Decides whether a loaded note is nothing but its file. The words of the note and the name of the
// file are compared without white space: for "my plan.pdf" both come to "myplan.pdf", and the note
// gives way. "See my plan.pdf" leaves "Seemyplan.pdf", and the note stays. A note without any
// words gives way too.
bool CClipboardManager::PasteAsAttachment(CNode& node, std::string& path)
{
    auto* pNote = dynamic_cast<CNoteNode*>(&node);
    if (!pNote)
        return false;
    CRTFContext context(pNote->GetData());
    if (!context.IsOpen())
        return false;
    std::string name;
    bool bShownAsPicture = false;
    if (!FirstAttachment(context, name, nullptr, bShownAsPicture))
        return false;
    // Only a note that is nothing but its file gives way to it: a note that
    // has words of its own beside the file stays a note.
    std::string words;
    for (char c : pNote->GetPlainText()) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            words.push_back(c);
    }
    std::string bare;
    for (char c : SafeFileName(name)) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            bare.push_back(c);
    }
    if (!words.empty() && words != bare)
        return false;
    // The name goes out as the host gave it, without SafeFileName, which served the comparison
    // only. PasteAsSingleNode treats a name that is not a full path before it uses it.
    path = name;
    return true;
}

// Takes a detour through RTF, because the host's service finds pictures in rich text and not in
// HTML. Every step that fails gives null, and PasteNodeFromData then goes on with the words.
CNode* CClipboardManager::GetImageFromHTML(const std::string& html)
{
    CRowBytes bytes;
    CRTFHtmlConverter converter;
    if (!converter.HTMLToRtf(html.c_str(), bytes, nullptr) || bytes.GetBufferSize() == 0)
        return nullptr;
    const std::string rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
    std::string name;
    IStream* pStream = nullptr;
    if (!GetPictureFile(rtf, name, &pStream))
        return nullptr;
    const std::string fileName = SafeFileName(name);
    CImageNode* pImage = nullptr;
    // A name without a picture's extension makes no item, but the stream below is released all the
    // same.
    if (IsImageFile(fileName)) {
        pImage = dynamic_cast<CImageNode*>(NewNode(NT_IMAGE, true, "pNode != NULL"));
        if (pImage && !pImage->CreateFromStream(fileName.c_str(), pStream)) {
            DeleteTemporary(pImage);
            pImage = nullptr;
        }
        NameAfterFile(pImage, fileName);
    }
    pStream->Release();
    return pImage;
}

// Owns the stream from the call on and releases it at the end on the normal paths, so the caller
// must not use it again. A picture that cannot be read gives null and is not tried again as an
// attachment.
CNode* CClipboardManager::NodeOfEmbeddedFile(const std::string& name, IStream* pStream, bool bShownAsPicture)
{
    CNode* pNode = nullptr;
    const std::string fileName = SafeFileName(name);
    if (bShownAsPicture && IsImageFile(fileName)) {
        auto* pImage = dynamic_cast<CImageNode*>(NewNode(NT_IMAGE, true, "pNode != NULL"));
        if (pImage && !pImage->CreateFromStream(fileName.c_str(), pStream)) {
            DeleteTemporary(pImage);
            pImage = nullptr;
        }
        NameAfterFile(pImage, fileName);
        pNode = pImage;
    } else {
        auto* pAttachment = dynamic_cast<CAttachmentNode*>(NewNode(NT_ATTACHMENT, true, "pNode"));
        std::vector<BYTE> bytes;
        // Three things must hold: an item, a name that SafeFileName left something of, and a
        // stream that can be read within the size limit for attachments. Otherwise the item is
        // deleted and null returned.
        if (pAttachment && !fileName.empty() && ReadWholeStream(pStream, bytes, CFileAttachment::kMaxFileSize)) {
            pAttachment->GetAttachment()->Create(fileName, std::move(bytes));
            pNode = pAttachment;
        } else {
            corestore::Assert("bOk", kSource, __LINE__);
            if (pAttachment)
                DeleteTemporary(pAttachment);
        }
    }
    if (pStream)
        pStream->Release();
    return pNode;
}

// Makes one item for each path it can use and leaves the others out, so the result may be smaller
// than the number of dropped files. The items refer to the dropped paths or are created from them.
int CClipboardManager::PasteAsHDropNodes(COleDataObject* pData, bool bFilesAsAttachments, CNodeVector& nodes)
{
    nodes.clear();
    if (!pData->IsDataAvailable(CF_HDROP))
        return 0;
    std::string block;
    std::vector<std::string> paths;
    if (!GetDataFromClipboard(pData, CF_HDROP, block) || !ReadDropFiles(block, paths))
        return 0;
    const bool bMove = GetPreferredDropEffect(pData) == DROPEFFECT_MOVE;
    const bool bWebPage = Flag(GetQBX()->GetOptions(), "SelectorGroup", "SelectorPasteURLAsWebPage");
    for (const std::string& path : paths) {
        struct stat st;
        // stat follows links, so a link to a file is treated as that file, and a link without a
        // target is left out like a missing path.
        if (::stat(path.c_str(), &st) != 0)
            continue;
        CNode* pNode = nullptr;
        const std::string ext = LowerExtension(path);
        if (S_ISDIR(st.st_mode)) {
            // File managers wait for their kind: the folder is offered as a
            // link to it meanwhile.
            continue;
        }
        if (bFilesAsAttachments) {
            auto* pAttachment = dynamic_cast<CAttachmentNode*>(NewNode(NT_ATTACHMENT, true, "pNode"));
            // Create can fail on a file that exists but cannot be read. That item is deleted and
            // the remaining files go on.
            if (!pAttachment->Create(path)) {
                DeleteTemporary(pAttachment);
                continue;
            }
            pNode = pAttachment;
        } else if (ext == ".wd3") {
            auto* pFile = dynamic_cast<CFileNode*>(NewNode(NT_FILE, true, "pNode"));
            pFile->SetFilePath(path);
            pNode = pFile;
        } else if ((ext == ".html" || ext == ".htm") && bWebPage) {
            auto* pPage = dynamic_cast<CWebPageNode*>(NewNode(NT_WEB_PAGE, true, "pNode"));
            pPage->SetCaption(path);
            pPage->SetTitle(path);
            pNode = pPage;
        } else {
            auto* pLink = dynamic_cast<CFileLinkNode*>(NewNode(NT_FILE_LINK, true, "pNode"));
            pLink->SetFilePath(path);
            pNode = pLink;
        }
        nodes.push_back(pNode);
        // The dropped file goes only once its item is in the tree.
        if (bMove && pNode->GetNodeType() == NT_ATTACHMENT)
            m_PendingMoves[pNode->GetID()] = path;
    }
    return static_cast<int>(nodes.size());
}

// Pairs each descriptor with the contents block of the same index. True means that the descriptors
// could be read, not that there are files: entries without contents or a usable name are left out,
// and the list may be empty.
bool CClipboardManager::ReadFileContents(COleDataObject* pData, std::vector<std::pair<std::string, std::string>>& files)
{
    files.clear();
    const CLIPFORMAT contents = GetFormat(CF_QBX_FILE_CONTENTS);
    const CLIPFORMAT group = GetFormat(CF_QBX_FILE_GROUP_DESCRIPTOR);
    if (!pData || !pData->IsDataAvailable(contents) || !pData->IsDataAvailable(group))
        return false;
    std::string block;
    std::vector<FileDescriptor> descriptors;
    if (!GetDataFromClipboard(pData, group, block) || !ReadFileDescriptors(block, descriptors))
        return false;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        // Each file is the contents block of its index; a source that gives
        // one file offers its contents without an index.
        std::string bytes;
        FORMATETC request;
        request.cfFormat = contents;
        request.lindex = static_cast<LONG>(i);
        request.tymed = TYMED_HGLOBAL;
        HGLOBAL block = pData->GetGlobalData(contents, &request);
        if (block) {
            bytes = GlobalBlockBytes(block);
            // The request without an index is made for the first file only. For a later one it
            // would give the contents of the first again under another name.
            GlobalFree(block);
        } else if (i > 0 || !GetDataFromClipboard(pData, contents, bytes)) {
            continue;
        }
        // The block may be padded: for a size of 1000 in a block of 1024 bytes the last 24 are cut
        // off. A block shorter than the stated size stays as it is.
        if (bytes.size() > descriptors[i].m_nSize)
            bytes.resize(descriptors[i].m_nSize);
        std::string name = SafeFileName(descriptors[i].m_csName);
        if (!name.empty())
            files.emplace_back(std::move(name), std::move(bytes));
    }
    return true;
}

int CClipboardManager::PasteAsFileContentsNodes(COleDataObject* pData, CNodeVector& nodes)
{
    nodes.clear();
    std::vector<std::pair<std::string, std::string>> files;
    if (!ReadFileContents(pData, files) || files.empty())
        return 0;
    // Each file passes through a folder of its own under the temporary
    // folder, under a name that cannot leave it.
    std::string folder;
    if (fsutil::GetFileSystem().MakeTemporaryFolder(std::filesystem::temp_directory_path().string(), "qbx-paste-",
                                                    &folder) != 0)
        return 0;
    for (const auto& [name, bytes] : files) {
        // The file of the previous round is already removed, so two files of the same name
        // normally both keep it and none gets a number.
        const std::string path = UniquePathIn(folder, name);
        if (path.empty() || !WriteNewFile(path, bytes))
            continue;
        auto* pAttachment = dynamic_cast<CAttachmentNode*>(NewNode(NT_ATTACHMENT, true, "pNode"));
        if (pAttachment->Create(path))
            nodes.push_back(pAttachment);
        else
            DeleteTemporary(pAttachment);
        // The attachment has been created by now, so the file on disk has served its purpose.
        // Removing it at once keeps the temporary folder from filling up with the whole drop.
        fsutil::GetFileSystem().Remove(path);
    }
    // Takes away the folder with anything that is still in it.
    fsutil::RemoveTree(folder);
    return static_cast<int>(nodes.size());
}

// A file list is preferred to file contents, since it names files that can be copied or moved as
// they are. If the list gives no file, the contents are not tried afterwards.
int CClipboardManager::PasteAsFiles(COleDataObject* pData, const std::string& folder)
{
    if (pData && pData->IsDataAvailable(CF_HDROP))
        return PasteAsHDrop(pData, folder);
    if (pData && pData->IsDataAvailable(GetFormat(CF_QBX_FILE_CONTENTS)))
        return PasteAsFileContents(pData, folder);
    return 0;
}

int CClipboardManager::PasteAsHDrop(COleDataObject* pData, const std::string& folder)
{
    std::string block;
    std::vector<std::string> paths;
    if (!GetDataFromClipboard(pData, CF_HDROP, block) || !ReadDropFiles(block, paths) || paths.empty()) {
        corestore::Assert("nFiles > 0", kSource, __LINE__);
        return 0;
    }
    const bool bMove = GetPreferredDropEffect(pData) != DROPEFFECT_COPY;
    int nDone = 0;
    for (const std::string& path : paths) {
        struct stat st;
        // lstat looks at the dropped entry itself, so a link is accepted even when its target is
        // missing.
        if (::lstat(path.c_str(), &st) != 0)
            continue;
        // A name taken in the folder gets a new one: nothing there is replaced.
        const std::string name = SafeFileName(path);
        // UniquePathIn is called only with a name: joined to an empty one, the folder itself would
        // be the target.
        const std::string target = name.empty() ? std::string() : UniquePathIn(folder, name);
        if (target.empty())
            continue;
        // A copy that fails leaves nothing at the target; a move across
        // disks removes the original only once its copy is whole.
        const bool bRenamed = bMove && fsutil::GetFileSystem().RenameNew(path, target) == 0;
        // A rename that succeeds needs no copy. If it fails, for example between two disks, or a
        // copy is wanted, the tree is copied, and for a move the original is removed after that.
        int error = bRenamed ? 0 : fsutil::CopyTree(path, target);
        if (error == 0 && bMove && !bRenamed)
            error = fsutil::RemoveTree(path);
        // A path is counted only when all its steps succeeded. One that fails does not stop the
        // rest.
        if (error == 0)
            ++nDone;
    }
    return nDone;
}

int CClipboardManager::PasteAsFileContents(COleDataObject* pData, const std::string& folder)
{
    return static_cast<int>(WriteFileContents(pData, folder).size());
}

std::vector<std::string> CClipboardManager::WriteFileContents(COleDataObject* pData, const std::string& folder)
{
    std::vector<std::string> written;
    std::vector<std::pair<std::string, std::string>> files;
    if (!ReadFileContents(pData, files))
        return written;
    for (const auto& [name, bytes] : files) {
        const std::string path = UniquePathIn(folder, name);
        // A file that cannot be written is left out of the result, so the paths returned are those
        // of files written whole.
        if (!path.empty() && WriteNewFile(path, bytes))
            written.push_back(path);
    }
    return written;
}

// Prefers a column to a cell when both are offered. Data with neither gives false quietly, but a
// format that is offered and cannot be read is raised as an error.
bool CClipboardManager::PasteAsColumnOrCell(COleDataObject* pData, std::vector<std::string>& texts)
{
    if (!pData)
        corestore::Raise("pDataObject != NULL", nullptr, kSource, __LINE__);
    CLIPFORMAT cf = 0;
    if (pData->IsDataAvailable(GetFormat(CF_QBX_SELECTOR_COLUMN)))
        cf = GetFormat(CF_QBX_SELECTOR_COLUMN);
    else if (pData->IsDataAvailable(GetFormat(CF_QBX_SELECTOR_CELL)))
        cf = GetFormat(CF_QBX_SELECTOR_CELL);
    else
        return false;
    std::string bytes;
    if (!GetDataFromClipboard(pData, cf, bytes))
        corestore::Raise("handle != NULL", nullptr, kSource, __LINE__);
    // The texts are read into a list of their own first, so a broken block adds nothing to the
    // caller's list. On success they are appended to what is already there.
    std::vector<std::string> read;
    if (!ReadSelectorTexts(bytes, read))
        return false;
    for (const std::string& text : read)
        texts.push_back(text);
    return true;
}
