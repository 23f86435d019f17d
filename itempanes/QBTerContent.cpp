// Loading and saving an item's text in the editor, with the files and
// pictures embedded in it.
#include "itempanes/QBTer.h"

#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/FileAttachment.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "plaintools/FileSystem.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/storage/storage.h"
#include "platform/ui/frame.h"
#include "platform/ui/oleobject.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/wintypes/unicode.h"
#include "textbridge/RtfOfscreenEditor.h"
#include "wintools/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

namespace {

constexpr const char* kSource = "QBTerContent.cpp";

// The file name an object carries, UTF-8; empty when it has none.
std::string ObjectName(HWND ter, int fontId)
{
    std::u16string wide;
    if (!TerGetObjectFileName(ter, fontId, wide))
        return {};
    return Utf16ToUtf8(wide);
}

// An object that holds no file of ours (an older note's) opens by its
// primary verb once its data are loaded into an embedded object; the text
// is left as it is. Every failure is told once: the object tells its own.
void OpenObjectData(const std::string& className, const std::string& data)
{
    // Both pointers start as null because each step runs only while hr is a success. The releases
    // at the end then touch just what was really obtained.
    ILockBytes* lockBytes = nullptr;
    IStorage* storage = nullptr;
    // TRUE ties the global memory to the lock bytes, so the last release frees it and no handle
    // has to be kept here.
    HRESULT hr = CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes);
    if (SUCCEEDED(hr))
        hr = StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &storage);
    // The data are an OLE 1 stream, while OleLoad wants an OLE 2 storage. The bytes are therefore
    // wrapped as a stream and converted into the storage made above.
    oleobject::COleStreamOnBytes stream(data);
    if (SUCCEEDED(hr))
        hr = OleConvertOLESTREAMToIStorage(&stream, storage, nullptr);
    IOleObject* object = nullptr;
    if (SUCCEEDED(hr))
        hr = OleLoad(storage, IID_IOleObject, nullptr, reinterpret_cast<void**>(&object));
    if (SUCCEEDED(hr)) {
        object->DoVerb(OLEIVERB_PRIMARY, nullptr, nullptr, 0, nullptr, nullptr);
        object->Release();
    } else {
        const std::string name = className.empty() ? std::string("The embedded object") : "\"" + className + "\"";
        ::MessageBox(nullptr, (name + " cannot be opened: its data are damaged.").c_str(), "Open Attachment",
                     MB_OK | MB_ICONSTOP);
    }
    // The storage is released before the lock bytes it was built on. On success the object has
    // already had its own release.
    if (storage)
        storage->Release();
    if (lockBytes)
        lockBytes->Release();
}

void DeleteObjectAt(HWND ter, long pos)
{
    // An object takes up one character of the text, so the block from pos to pos + 1 covers
    // exactly the object.
    TerSelectBlock(ter, pos, -1, pos + 1, -1, FALSE);
    BOOL bOk = TerDeleteSelection(ter, FALSE);
    QBX_ASSERT(bOk);
}

// Object runs of the text in order: font id and absolute position.
std::vector<std::pair<int, long>> Objects(HWND ter)
{
    // The list is a snapshot: callers may rename or resize objects while they walk it. The
    // positions hold only until text is put in or taken out before them.
    std::vector<std::pair<int, long>> objects;
    CTerFontItr it(ter, 0x80);
    for (it.First(); it.IsValid(); it.Next())
        objects.emplace_back(it.Current(), it.GetCurrentTextPos());
    return objects;
}

// A path in the folder under the file's bare name, or that name with its
// number raised until no file has it.
std::string FreeTarget(const std::string& folder, const std::string& name)
{
    // Only the bare file name is used, so a name that comes with a path of its own still lands in
    // the given folder.
    std::string target = FileSystem::CreateFilePath(folder.c_str(), FileSystem::ExtractFile(name).c_str());
    while (FileSystem::FileExists(target.c_str()))
        target = FileSystem::IncrementFileName(target);
    return target;
}

// The picture's bytes as a file of its kind, and the kind's extension;
// false for kinds that are not written.
bool PictureFile(const ter::CEmbeddedObject& object, std::string& bytes, std::string& extension)
{
    const ter::CPicture& pict = object.pict;
    // PNG, JPEG and GIF data are complete files already and are passed on unchanged. Only a bitmap
    // has to be completed.
    switch (pict.eFormat) {
    case ter::EPictFormat::Png: extension = ".png"; bytes = pict.sData; return true;
    case ter::EPictFormat::Jpeg: extension = ".jpeg"; bytes = pict.sData; return true;
    case ter::EPictFormat::Gif: extension = ".gif"; bytes = pict.sData; return true;
    case ter::EPictFormat::Dib: {
        // A device-independent bitmap: the file header goes in front.
        if (pict.sData.size() < 40)
            return false;
        // Each byte goes through unsigned char first. A plain char may be signed, and a byte of
        // 0x80 or more would then fill the higher bits of the result with ones.
        auto le32 = [](const std::string& s, std::size_t at) {
            return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
                   static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
        };
        // The fields are read at their places in a BITMAPINFOHEADER: its own size at 0, the bits
        // per pixel at 14 and the number of colours used at 32. The check for 40 bytes above keeps
        // these reads inside the data.
        std::uint32_t header = le32(pict.sData, 0);
        std::uint32_t bits = static_cast<unsigned char>(pict.sData[14]) | static_cast<unsigned char>(pict.sData[15]) << 8;
        // A header shorter than 40 bytes has no colour count. A count of zero at 8 bits or fewer
        // means a full palette, so 8 bits give 256 colours and 1 bit gives 2.
        std::uint32_t colors = header >= 40 ? le32(pict.sData, 32) : 0;
        if (colors == 0 && bits <= 8)
            colors = 1u << bits;
        // The pixels begin after the file header, the info header and the palette of four bytes a
        // colour. With a 40-byte header, 8 bits and a full palette that is 14 + 40 + 1024 = 1078;
        // at 24 bits without a palette it is 54.
        std::uint32_t offset = 14 + header + colors * 4;
        std::uint32_t size = 14 + static_cast<std::uint32_t>(pict.sData.size());
        // The file header is 14 bytes: the letters BM, the file size at 2, four reserved bytes
        // that stay zero, and the pixel offset at 10. Both numbers are written lowest byte first.
        char file[14] = {'B', 'M'};
        for (int i = 0; i < 4; ++i) {
            file[2 + i] = static_cast<char>(size >> (8 * i));
            file[10 + i] = static_cast<char>(offset >> (8 * i));
        }
        bytes.assign(file, 14);
        bytes += pict.sData;
        extension = ".bmp";
        return true;
    }
    default: return false;
    }
}

}  // namespace

// The text comes out with bare carriage returns as line ends. SaveContent stores it beside the
// RTF, and without an editor it is empty.
std::string CQBTer::GetPlainText() const
{
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor)
        return {};
    std::string raw = editor->GetDocument().GetPlainText();
    std::string text;
    text.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        // A CR LF pair becomes one CR, and the extra step of i skips the LF. A CR or LF that
        // stands alone goes through as it is.
        if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') {
            text += '\r';
            ++i;
        } else if (c == 24) {
            // The character 24 keeps its place as a space, so what follows it does not move.
            // SaveContent, by contrast, drops this character from a plain-text body.
            text += ' ';
        } else if (c == 15) {
            text += '\n';
        } else {
            text += c;
        }
    }
    // Line ends at the close are cut off: "a\r\r" gives "a", and a text of nothing but line ends
    // gives an empty string.
    while (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// A negative fontId stands for the object at the caret. Both flags are cleared before anything can
// fail, so callers may read them after a false result too. An icon is no thumbnail here, whatever
// its size.
bool CQBTer::IsPicture(int fontId, bool& isIcon, bool& isThumbnail) const
{
    isIcon = isThumbnail = false;
    HWND ter = GetTerWindow();
    if (!ter)
        return false;
    if (fontId < 0)
        fontId = TerGetFontId(ter, TerGetInfo(ter, TER_INFO_CARET_LINE), TerGetInfo(ter, TER_INFO_CARET_COLUMN));
    if (fontId <= 0)
        return false;
    bool bPicture = TerGetFontParam(ter, fontId, TER_OBJ_IS_PICTURE) != 0;
    isIcon = TerGetFontParam(ter, fontId, TER_OBJ_IS_ICON) != 0;
    // A picture shown at its own size is no thumbnail, even if that size happens to match. Only a
    // shown size that differs from it is compared.
    if (bPicture && !isIcon) {
        const long shownW = TerGetFontParam(ter, fontId, TER_OBJ_SHOWN_WIDTH);
        const long shownH = TerGetFontParam(ter, fontId, TER_OBJ_SHOWN_HEIGHT);
        if (shownW != TerGetFontParam(ter, fontId, TER_OBJ_WIDTH) ||
            shownH != TerGetFontParam(ter, fontId, TER_OBJ_HEIGHT)) {
            // The shown size's longer side against the thumbnail size.
            const float longer = static_cast<float>(std::max(shownW, shownH));
            // With the default of 2880 twips, a longer side between 2592 and 3168 counts as a
            // thumbnail, which leaves room for rounding and small changes of the option. The test
            // against 0.001 comes first, so that a zero size is never divided by.
            const float thumb = static_cast<float>(GetThumbnailTwips());
            isThumbnail = thumb > 0.001f && longer / thumb > 0.9f && longer / thumb < 1.1f;
        }
    }
    return bPicture;
}

// Only objects with a file name are counted. A picture that has not been given one by
// UpdateAttachmentPathes is left out.
int CQBTer::GetAttachmentsCount() const
{
    HWND ter = GetTerWindow();
    if (!ter)
        return 0;
    int count = 0;
    for (const auto& [font, pos] : Objects(ter))
        count += ObjectName(ter, font).empty() ? 0 : 1;
    return count;
}

// The result is the full path of the copy, whose name may differ from the source's by a raised
// number. An empty string tells that the copy failed.
std::string CQBTer::CopyToFreeName(const std::string& path, const std::string& folder)
{
    FileSystem::MakePath(folder.c_str());
    const std::string target = FreeTarget(folder, path);
    if (fsutil::CopyToNewFile(path, target) != 0)
        return {};
    return target;
}

// The call gives the editor no place in the text, so the callers here set the caret first. The
// path must name an existing file, and false means that nothing was put in.
bool CQBTer::InsertAttachment(const char* path, int type, bool inAttachmentFolder, const SIZE* size)
{
    HWND ter = GetTerWindow();
    if (!ter || !path || !FileSystem::FileExists(path))
        return false;
    _brtrace_(" InsertOLE1 ");
    bool bIcon = type == CTXAttachment::ATT_FILE;
    int id = TerInsertObjectFile(ter, path, 0, bIcon ? TRUE : FALSE, -1, -1, nullptr);
    _brtrace_(" InsertOLE2 ");
    if (id <= 0)
        return false;
    // A file in the item's folder is known by its bare name and one elsewhere by its full path.
    // ResetRTFAttachmentPathes and UpdateAttachmentPathes tell the two cases apart by this.
    std::string name = inAttachmentFolder ? FileSystem::ExtractFile(path) : std::string(path);
    TerSetObjectFileName(ter, id, Utf8ToUtf16(name).c_str());
    if (size) {
        BOOL bImageSizeOk = TerSetObjectSize(ter, id, size->cx, size->cy);
        QBX_ASSERT(bImageSizeOk);
    }
    // The id marks the object as one put in by hand. UpdateAttachmentPathes copies a file from
    // outside the item's folder only for ids in this set, so LoadContent empties the set after its
    // own insertions.
    m_userObjects.insert(id);
    return true;
}

namespace {

// The frame's progress over a list of more than 10 files, ended however
// the walk ends.
class CAttachmentProgress {
public:
    // The frame is kept only for more than 10 files: 10 show no progress and 11 do. A null frame,
    // given or chosen here, turns every method into a no-op.
    CAttachmentProgress(CQBXFrame* frame, int count) : m_pFrame(count > 10 ? frame : nullptr)
    {
        if (!m_pFrame)
            return;
        m_pFrame->SetStatusText("Processing attachments...", 0);
        m_pFrame->StartProgress(static_cast<UINT>(count), 0);
    }
    ~CAttachmentProgress()
    {
        if (!m_pFrame)
            return;
        m_pFrame->EndProgress(0);
        m_pFrame->SetStatusText("", 0);
    }
    // A copy would end the same progress a second time from its destructor.
    CAttachmentProgress(const CAttachmentProgress&) = delete;
    CAttachmentProgress& operator=(const CAttachmentProgress&) = delete;
    void Step()
    {
        if (m_pFrame)
            m_pFrame->StepProgress(0);
    }

private:
    CQBXFrame* m_pFrame;
};

// The bytes in a new memory stream that frees its block on release.
bool StreamOf(const std::string& bytes, IStream** stream)
{
    // The caller's pointer is set only when everything worked, and the caller then owns the one
    // reference. On failure the stream made here is released.
    IStream* out = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &out)) || !out) {
        QBX_ASSERT(FALSE);
        return false;
    }
    ULONG written = 0;
    // A short write counts as a failure, because the reader could not tell that the data were cut.
    // Empty bytes skip the write and give an empty stream.
    if (!bytes.empty() && (FAILED(out->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) ||
                           written != bytes.size())) {
        QBX_ASSERT(FALSE);
        out->Release();
        return false;
    }
    // Writing leaves the position at the end. Without going back to the start, the first read
    // would find nothing.
    LARGE_INTEGER zero{};
    out->Seek(zero, STREAM_SEEK_SET, nullptr);
    *stream = out;
    return true;
}

// Attachments are files a user put in a note: a generous bound, not a
// format limit.
constexpr std::uint64_t kMaxAttachmentRead = 2ull << 30;

}  // namespace

// Without a stream the call only tells whether the object's name is a full path. With one, the
// bytes come from the named file if it exists, else from the picture held in the editor. An object
// that is no picture, or has no name, gives false.
bool CQBTer::GetAttachment(int fontId, std::string& name, IStream** stream)
{
    name.clear();
    HWND ter = GetTerWindow();
    if (!ter || TerGetFontParam(ter, fontId, TER_OBJ_IS_PICTURE) == 0)
        return false;
    name = ObjectName(ter, fontId);
    if (name.empty())
        return false;
    if (!stream)
        return FileSystem::IsFullPath(name);
    *stream = nullptr;
    std::string bytes;
    if (FileSystem::FileExists(name.c_str())) {
        // A file over the bound, or one that cannot be read, gives false. There is no falling back
        // to the picture in the editor in that case.
        bool bOk = fsutil::ReadFile(name, &bytes, kMaxAttachmentRead) == 0;
        QBX_ASSERT(bOk);
        return bOk && StreamOf(bytes, stream);
    }
    bool isIcon = false, isThumbnail = false;
    ter::CEditor* editor = TerGetEditor(ter);
    const ter::CEmbeddedObject* object = editor ? editor->GetDocument().GetObjectById(static_cast<std::uint32_t>(fontId)) : nullptr;
    // An icon or a thumbnail is not handed out in place of the missing file. Only a picture that
    // is neither can stand in for it.
    if (!object || !IsPicture(fontId, isIcon, isThumbnail) || isIcon || isThumbnail || !object->bHasPicture)
        return false;
    // The picture itself, in memory: no temporary file is needed for it.
    std::string extension;
    if (!PictureFile(*object, bytes, extension))
        return false;
    // The bytes no longer come from the named file, so the name is replaced: font 12 held as PNG
    // becomes "12.png".
    name = std::to_string(fontId) + extension;
    return StreamOf(bytes, stream);
}

// The two directions form a pair. With toShort false, bare names become full paths in the
// element's folder; with true, full paths inside that folder become bare names again. CopySel and
// CutSel call them around the clipboard command.
void CQBTer::ResetRTFAttachmentPathes(const CElement* element, bool toShort)
{
    HWND ter = GetTerWindow();
    CQBX* qbx = element ? element->GetQBX() : nullptr;
    if (!ter || !qbx)
        return;
    std::shared_ptr<CSaveLoad> saveLoad = qbx->GetSaveLoadManager().GetSaveLoad(element, true);
    if (!saveLoad)
        return;
    const std::string folder = saveLoad->GetNodeAttachmentFolder(element);
    for (const auto& [font, pos] : Objects(ter)) {
        try {
            if (TerGetFontParam(ter, font, TER_OBJ_IS_ICON) == 0 && TerGetFontParam(ter, font, TER_OBJ_IS_PICTURE) == 0)
                continue;
            std::string name = ObjectName(ter, font);
            if (name.empty())
                continue;
            if (FileSystem::IsFullPath(name)) {
                // A full path outside the folder stays whole, since its bare name would no longer
                // tell where the file is.
                if (toShort && saveLoad->IsInNodeAttachmentFolder(name, element))
                    TerSetObjectFileName(ter, font, Utf8ToUtf16(FileSystem::ExtractFile(name)).c_str());
            } else if (!toShort) {
                std::string full = FileSystem::CreateFilePath(folder.c_str(), FileSystem::ExtractFile(name).c_str());
                // The name is lengthened only if the file is there. Otherwise the object keeps its
                // bare name and the second pass leaves it alone.
                if (FileSystem::FileExists(full.c_str()))
                    TerSetObjectFileName(ter, font, Utf8ToUtf16(full).c_str());
            }
        } catch (const CQBXException& e) {
            e.ReportError(nullptr);
        } catch (const std::exception& e) {
            try {
                // The error is raised as a CQBXException and caught at once, so that it is
                // reported like the others. The loop goes on with the next object, because names
                // left half changed would stay in the text.
                CQBXException::RaiseError(e, "ResetRTFAttachmentPathes", kSource, __LINE__);
            } catch (const CQBXException& error) {
                error.ReportError(nullptr);
            }
        }
    }
}

// The clipboard gets full paths, with which another text can find the files. The names in this
// text are shortened again straight after the copy, even if the copy failed.
bool CQBTer::CopySel(const CElement* element)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return false;
    // Renaming the objects for the clipboard is no edit of the user's.
    const BOOL bModified = TerIsModified(ter);
    ResetRTFAttachmentPathes(element, false);
    const bool bOk = TerMenu(ID_TER_COPY) != FALSE;
    ResetRTFAttachmentPathes(element, true);
    TerSetModified(ter, bModified);
    return bOk;
}

// This works like CopySel, but the modified flag is left alone, because taking text out is an
// edit.
bool CQBTer::CutSel(const CElement* element)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return false;
    ResetRTFAttachmentPathes(element, false);
    const bool bOk = TerMenu(ID_TER_CUT) != FALSE;
    // The objects that were cut are gone by now, so this pass shortens the names of those that
    // remain.
    ResetRTFAttachmentPathes(element, true);
    return bOk;
}

// True means that the request was dealt with, including the cases where the user was told that the
// file is not run or could not be opened. False means that the object has neither a name nor data
// of its own.
bool CQBTer::OpenAttachment(int fontId, CNode* node, CTXAttachments* attachments)
{
    HWND ter = GetTerWindow();
    std::string path = ter ? ObjectName(ter, fontId) : std::string();
    std::string className, data;
    if (path.empty() && ter && TerGetObjectData(ter, fontId, className, data)) {
        OpenObjectData(className, data);
        return true;
    }
    if (path.empty())
        return false;
    CQBX* qbx = node ? node->GetQBX() : nullptr;
    if (!FileSystem::IsFullPath(path) && qbx) {
        std::shared_ptr<CSaveLoad> saveLoad = qbx->GetSaveLoadManager().GetSaveLoad(node, true);
        // A bare name is looked for in the node's folder. The folder is worked out anew on each
        // call, so the text need not store it.
        if (saveLoad)
            path = FileSystem::CreateFilePath(saveLoad->GetNodeAttachmentFolder(node).c_str(),
                                              FileSystem::ExtractFile(path).c_str());
        // If the file is not in its expected place, the list is searched for the record with this
        // object id, and the path of that record is taken instead.
        if (!FileSystem::FileExists(path.c_str()) && attachments) {
            for (int i = 0; i < attachments->Count(); ++i) {
                CTXAttachment* att = attachments->GetAt(i);
                if (att && att->GetObjectId() == fontId) {
                    path = att->GetFilePath();
                    break;
                }
            }
        }
    }
    // What the file begins with tells a script from a document.
    std::vector<BYTE> head(4096);
    std::unique_ptr<fsutil::IFile> file;
    std::size_t got = 0;
    // A file that cannot be opened or read leaves the head empty, and IsRunnable then has only the
    // path to go by. The opener still gets its try, and its failure is reported below.
    if (fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file) != 0 ||
        file->ReadAt(0, head.data(), head.size(), &got) != 0)
        got = 0;
    // The buffer is cut to the bytes really read, so that the zeros behind a short file are not
    // taken for its content.
    head.resize(got);
    if (CFileAttachment::IsRunnable(path, head)) {
        std::string text = "\"" + FileSystem::ExtractFile(path) +
                           "\" is a program or a script. Embedded files of a text are not run.";
        ::MessageBox(nullptr, text.c_str(), "Open Attachment", MB_OK | MB_ICONSTOP);
        return true;
    }
    if (!ui::GetOpener().Open(path)) {
        std::string text = "\"" + path + "\" could not be opened.";
        ::MessageBox(nullptr, text.c_str(), "Open Attachment", MB_OK | MB_ICONSTOP);
    }
    return true;
}

// The result is the picture's font id, or 0 if the caret stands on no picture. Line and column are
// filled in as soon as there is an editor, so they may be set although the result is 0.
int CQBTer::GetCaretObject(long& line, int& column) const
{
    HWND ter = GetTerWindow();
    if (!ter)
        return 0;
    line = TerGetInfo(ter, TER_INFO_CARET_LINE);
    column = TerGetInfo(ter, TER_INFO_CARET_COLUMN);
    if (line < 0 || column < 0)
        return 0;
    const int font = TerGetFontId(ter, line, column);
    return font > 0 && TerGetFontParam(ter, font, TER_OBJ_IS_PICTURE) != 0 ? font : 0;
}

// The body goes into the editor first, and the listed attachments are then merged into it if
// reattach asks for that. loadedEmpty is set to 1 for an empty text and otherwise not touched, so
// the caller must start it at its own value.
void CQBTer::LoadContent(const CMsgData& data, const CNode* node, CTXAttachments* attachments, int reattach,
                         int* loadedEmpty)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    // A text without a default font of its own must not take the last
    // owner's: saving would store it and the next update change its text.
    m_bHaveDefaultFont = data.GetHaveDefaultFont();
    m_DefaultFont = m_bHaveDefaultFont ? data.GetDefaultFont() : LOGFONT{};
    // The read-only state is lifted for the time of the load, since the text and its objects are
    // put in through the editor. It is set again at the end.
    bool bWasReadOnly = TerIsReadOnly(ter) != FALSE;
    if (bWasReadOnly)
        TerSetReadOnly(ter, FALSE);
    if (attachments)
        _brtrace_("AttCount %d, ", attachments->Count());
    _brtrace_("Initializing ter\n");
    if (data.GetType() == CMsgData::MDT_HTML)
        _brtrace_("Load HTML in Ter\n");
    CRowBytes body;
    data.GetBuffer(body);
    _brtrace_("GetBuffer OK\n");
    const CElement* element = dynamic_cast<const CElement*>(node);
    bool bCrashed = element && element->IsCrashOnShowView();
    // Safe mode loads the stored plain text in place of the formatted body. It serves an item
    // whose view crashed and a body without bytes, for which the plain text is all there is to
    // show.
    bool bSafeMode = bCrashed || body.GetBufferSize() == 0;
    std::string text;
    const BYTE* bytes = body.GetBuffer();
    std::size_t size = body.GetBufferSize();
    // A plain-text body is kept with its terminating zero, which is no
    // character of the text.
    while (data.GetType() == CMsgData::MDT_TEXT && size > 0 && bytes[size - 1] == 0)
        --size;
    if (bSafeMode) {
        data.GetTextData(text);
        if (text.empty() && loadedEmpty)
            *loadedEmpty = 1;
        bytes = reinterpret_cast<const BYTE*>(text.c_str());
        // The block takes the terminating zero along, but SetHandle is told the length without it:
        // "abc" makes a block of 4 bytes and a length of 3. An empty text still gets a block of
        // one byte.
        size = text.size() + 1;
    }
    BOOL bOk = FALSE;
    HGLOBAL block = GlobalAlloc(GHND | GMEM_SHARE, size);
    if (block) {
        std::memcpy(GlobalLock(block), bytes, size);
        GlobalUnlock(block);
        // The terminating zero of a text is no part of it.
        bOk = SetHandle(block, static_cast<long>(bSafeMode ? text.size() : size));
        // The block is freed here whether or not SetHandle took the text.
        GlobalFree(block);
    }
    QBX_ASSERT(bOk);
    _brtrace_("SetBuffer OK\n");
    // Font ids belong to the text they were given in. Those of the previous text must not mark
    // objects of this one as put in by the user.
    m_userObjects.clear();

    // After a failed load nothing is merged, because the stored positions would be applied to the
    // wrong text.
    if (node && attachments && reattach && bOk) {
        _brtrace_("Attachments 1");
        // Objects of the text by their bare file names. Pictures without a
        // name stay: the next save names them.
        std::map<std::string, int> names;
        // If two objects share a bare name, the later one in the text is the one found below.
        for (const auto& [font, pos] : Objects(ter)) {
            std::string name = ObjectName(ter, font);
            if (!name.empty())
                names[FileSystem::ExtractFile(name)] = font;
        }
        CQBX* qbx = node->GetQBX();
        if (!qbx) {
            QBX_ASSERT(qbx != nullptr);
            CQBXException::RaiseError("pQBX!=NULL", nullptr, kSource, __LINE__);
        }
        std::shared_ptr<CSaveLoad> saveLoad = qbx->GetSaveLoadManager().GetSaveLoad(node, true);
        auto inFolder = [&](const CTXAttachment& att) {
            return att.InAttachmentDir() ||
                   (saveLoad && saveLoad->IsInNodeAttachmentFolder(att.GetFilePath(), node));
        };
        // Files the list holds outside the item's folder get a copy in it,
        // under a free name, before they are put in: the text then names
        // them by their bare names.
        if (saveLoad) {
            std::string folder = saveLoad->GetNodeAttachmentFolder(node);
            for (int i = attachments->Count() - 1; i >= 0; --i) {
                CTXAttachment* att = attachments->GetAt(i);
                if (!att || att->InAttachmentDir() || saveLoad->IsInNodeAttachmentFolder(att->GetFilePath(), node))
                    continue;
                std::string source = att->GetFilePath();
                if (!FileSystem::FileExists(source.c_str()))
                    continue;
                FileSystem::MakePath(folder.c_str());
                std::string target = FreeTarget(folder, att->GetFileName());
                // If the copy fails, the record keeps its old path. The attachment is then still
                // put in, but under its full path, since inFolder does not hold for it.
                if (fsutil::CopyFile(source, target) != 0) {
                    QBX_ASSERT(!"File was not copied");
                    continue;
                }
                // From here on the record names the copy, so the insertion below reads the file in
                // the item's folder and not the source.
                att->SetFilePath(target);
            }
        }
        // The list of an encrypted element is not merged into the text, so no attachment is put in
        // or replaced.
        if (!element || !element->IsEncrypted()) {
            _brtrace_("2(Count %d),", attachments->Count());
            // The list is sorted and then walked from its last entry, so that an insertion does
            // not shift the places still to come.
            attachments->SortByPos();
            std::string stored;
            // Lines and columns refer to the stored plain text, not to the editor's text, which
            // already changes during this loop.
            data.GetTextData(stored);
            std::vector<std::pair<long, long>> placed;   // lines and columns put in so far
            CAttachmentProgress progress(m_pFrame, attachments->Count());
            for (int i = attachments->Count() - 1; i >= 0; --i) {
                progress.Step();
                CTXAttachment* att = attachments->GetAt(i);
                if (!att)
                    continue;
                std::string path = att->GetFilePath();
                auto found = names.find(att->GetFileName());
                if (found == names.end()) {
                    // No object of the text carries this name, so the attachment has to be put in.
                    // Without its file there is nothing to insert, and the record is passed over.
                    if (!FileSystem::FileExists(path.c_str()))
                        continue;
                    long line = 0, column = 0;
                    att->GetTextPosition(line, column);
                    long pos = att->GetAbsTextPosition();
                    // The place can come in three forms. An absolute position is used as it is;
                    // without one, a column of -1 means that the line field holds the position;
                    // otherwise line and column are turned into a position.
                    if (pos == -1 && column == -1) {
                        pos = line;
                    } else if (pos == -1) {
                        std::size_t p = 0;
                        for (long l = 0; l < line && p != std::string::npos; ++l) {
                            p = stored.find('\r', p);
                            if (p != std::string::npos)
                                ++p;
                        }
                        // Each object already put in ahead of this place takes up one character
                        // that the stored text lacks. With one such object, the 5 of a plain count
                        // becomes 6.
                        long before = static_cast<long>(std::count_if(placed.begin(), placed.end(), [&](auto& lc) {
                            return lc.first < line || (lc.first == line && lc.second < column);
                        }));
                        pos = static_cast<long>(p == std::string::npos ? stored.size() : p) + column + before;
                        placed.emplace_back(line, column);
                    }
                    TerSetCaretPos(ter, pos);
                    _brtrace_(" ViewInsertAtt1 ");
                    // A plain-text body shows its attachments as files, even when the record asks
                    // for an image.
                    bool bPicture = att->GetViewAsImage() && data.GetType() != CMsgData::MDT_TEXT;
                    SIZE viewSize = att->GetViewSize();
                    InsertAttachment(path.c_str(), bPicture ? CTXAttachment::ATT_PICTURE : CTXAttachment::ATT_FILE,
                                     inFolder(*att), bPicture && att->IsCustomSize() ? &viewSize : nullptr);
                    _brtrace_(" ViewInsertAtt2 ");
                    _brtrace_("%d\n", static_cast<int>(att->GetAbsTextPosition()));
                } else if (!att->GetViewAsImage()) {
                    // The text already has an object of this name. A record viewed as an image
                    // keeps it, while one viewed as a file has it replaced by a fresh insertion at
                    // the same place.
                    long line = 0, column = 0;
                    BOOL bFound = TerGetObjectPosition(ter, found->second, &line, &column);
                    QBX_ASSERT(bFound);
                    if (!bFound)
                        continue;
                    // The file is looked for before the old object is deleted. In the other order
                    // a missing file would cost the text its object.
                    bool bExists = FileSystem::FileExists(path.c_str());
                    QBX_ASSERT(bExists);
                    if (!bExists)
                        continue;
                    long pos = TerRowColToAbs(ter, line, column);
                    DeleteObjectAt(ter, pos);
                    TerSetCaretPos(ter, pos);
                    _brtrace_(" ViewInsertAtt3 ");
                    InsertAttachment(path.c_str(), CTXAttachment::ATT_FILE, inFolder(*att), nullptr);
                    _brtrace_(" ViewInsertAtt4 ");
                }
            }
        }
        TerSetCaretPos(ter, 0);
        _brtrace_("3\n");
        // The objects put in by this load came from the list and not from the user's hand. Left in
        // the set, they would let UpdateAttachmentPathes copy their files.
        m_userObjects.clear();
    }
    // An empty body is no reason to refuse typing: only an item that
    // crashed its view is shown read-only.
    if (bWasReadOnly || bCrashed)
        TerSetReadOnly(ter, TRUE);
    TerRemoveHighlightBlocks(ter);
    // This must follow the insertions and deletions above, or a text just loaded would count as
    // edited.
    TerSetModified(ter, FALSE);
    _brtrace_("Finished\n");
}

// Each object is brought into line with the element's folder: a full path inside it is shortened,
// a file the user put in is copied there, and a nameless picture is written out and recorded. An
// exception ends the walk and is passed on, unlike in ResetRTFAttachmentPathes, which reports it
// and continues.
void CQBTer::UpdateAttachmentPathes(CElement* element, CTXAttachments* attachments)
{
    QBX_ASSERT(element != nullptr);
    if (!element)
        return;
    CQBX* qbx = element->GetQBX();
    if (!qbx)
        CQBXException::RaiseError("pQBX!=NULL", nullptr, kSource, __LINE__);
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor)
        return;
    std::shared_ptr<CSaveLoad> saveLoad = qbx->GetSaveLoadManager().GetSaveLoad(element, true);
    std::string folder;
    if (saveLoad) {
        folder = saveLoad->GetNodeAttachmentFolder(element);
        FileSystem::MakePath(folder.c_str());
    } else {
        // Without a store for the element, the pictures go to a folder in the temporary directory
        // that is named by the element's id.
        folder = FileSystem::CreateFilePath(std::filesystem::temp_directory_path().c_str(),
                                            element->GetID().GetIDString().c_str());
        FileSystem::MakePath(folder.c_str());
    }
    for (const auto& [font, pos] : Objects(ter)) {
        try {
            std::string name = ObjectName(ter, font);
            bool bObject = TerGetFontParam(ter, font, TER_OBJ_IS_ICON) != 0 ||
                           (TerGetFontParam(ter, font, TER_OBJ_IS_PICTURE) != 0 && !name.empty());
            if (bObject && !name.empty()) {
                // A bare name is already in the form that is stored. Without a store there is no
                // item folder that a full path could be measured against.
                if (!saveLoad || !FileSystem::IsFullPath(name))
                    continue;
                if (saveLoad->IsInNodeAttachmentFolder(name, element)) {
                    TerSetObjectFileName(ter, font, Utf8ToUtf16(FileSystem::ExtractFile(name)).c_str());
                } else if (m_userObjects.count(font)) {
                    // Only a file the user put in is read; a path that came
                    // with a text stays a name.
                    std::string target = FreeTarget(folder, name);
                    if (fsutil::CopyFile(name, target) != 0)
                        CQBXException::RaiseError("Cannot copy file to the attachment folder", name.c_str(), kSource,
                                                  __LINE__);
                    // The name is taken from the target, because FreeTarget may have raised its
                    // number.
                    TerSetObjectFileName(ter, font, Utf8ToUtf16(FileSystem::ExtractFile(target)).c_str());
                }
                continue;
            }
            // Only nameless objects get this far. Without a list nothing would record the picture,
            // so no file is written for it.
            if (!attachments || !name.empty())
                continue;
            const ter::CEmbeddedObject* object = editor->GetDocument().GetObjectById(static_cast<std::uint32_t>(font));
            QBX_ASSERT(object != nullptr);
            std::string bytes, extension;
            if (!object || !object->bHasPicture || !PictureFile(*object, bytes, extension))
                continue;
            // A picture gets a file named by its font id, never over
            // another's.
            std::string target = FreeTarget(folder, std::to_string(font) + extension);
            if (fsutil::ReplaceFile(target, bytes) != 0) {
                QBX_ASSERT(!"Attached image was not saved");
                continue;
            }
            std::string bare = FileSystem::ExtractFile(target);
            if (attachments->FindFilename(bare) >= 0)
                continue;
            // Without a store the record carries the full temporary path, since a bare name could
            // not be found again. The list keeps the pointer after Add, and SaveContent deletes
            // the records it takes out.
            auto* picture = new CTXPictureAttachment(element, font, saveLoad ? bare : target);
            picture->SetOriginalFilePath(target);
            picture->SetAbsTextPosition(pos);
            picture->SetViewAsImage(true);
            attachments->Add(picture);
            // Once it has a name, the picture is treated as a named object by the next save and is
            // not written a second time.
            BOOL bOk = TerSetObjectFileName(ter, font, Utf8ToUtf16(bare).c_str());
            QBX_ASSERT(bOk);
        } catch (const std::exception& e) {
            CQBXException::RaiseError(e, "UpdateAttachmentPathes", kSource, __LINE__);
        }
    }
}

// The order matters: the objects get their final names first, then the list is matched to the
// text, and only then is the body read, so that the stored RTF carries those names. Without data
// only the list is brought up to date.
void CQBTer::SaveContent(CMsgData* data, CNode* node, CTXAttachments* attachments, int reconcile)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    if (attachments) {
        if (CElement* element = dynamic_cast<CElement*>(node))
            UpdateAttachmentPathes(element, attachments);
        if (reconcile) {
            // The map holds the names as the text has them now, with their positions. For a name
            // that occurs twice, the last position stays.
            std::map<std::string, long> names;
            for (const auto& [font, pos] : Objects(ter)) {
                std::string name = ObjectName(ter, font);
                if (!name.empty())
                    names[name] = pos;
            }
            // The place is recorded both as an absolute position and as line and column, as
            // LoadContent can use either. For an image file, the view follows what the text shows:
            // an icon or the picture.
            auto describe = [&](CTXAttachment& att, long pos) {
                att.SetAbsTextPosition(pos);
                long line = 0, column = 0;
                TerAbsToRowCol(ter, pos, &line, &column);
                att.SetTextPosition(line, column);
                if (IsImageFile(att.GetFileName())) {
                    int font = TerGetFontId(ter, line, column);
                    bool isIcon = false, isThumbnail = false;
                    if (IsPicture(font, isIcon, isThumbnail))
                        att.SetViewAsImage(!isIcon);
                }
            };
            // The walk goes from the end because Remove moves the later entries down; the indexes
            // still to come are not affected.
            for (int i = attachments->Count() - 1; i >= 0; --i) {
                CTXAttachment* att = attachments->GetAt(i);
                if (!att)
                    continue;
                auto found = names.find(att->GetFileName());
                if (found == names.end()) {
                    // No object of the text has this name any more, so the record goes too. Remove
                    // only takes it from the list, and the delete frees it.
                    attachments->Remove(i);
                    delete att;
                    continue;
                }
                describe(*att, found->second);
                // What is left in the map after the walk are the objects without a record, which
                // are handled next.
                names.erase(found);
            }
            if (node) {
                for (const auto& [name, pos] : names) {
                    // A full path that came with a text names no file of
                    // the item: it gets no record, so nothing reads it.
                    if (FileSystem::IsFullPath(name)) {
                        _brtrace_("Not an attachment of the item: %s\n", name.c_str());
                        continue;
                    }
                    auto* att = new CTXFileAttachment(node, 0, name);
                    attachments->Add(att);
                    describe(*att, pos);
                }
            }
        }
    }
    if (data) {
        if (data->GetType() == CMsgData::MDT_TEXT) {
            TerSetOutputFormat(ter, TER_FORMAT_TEXT);
            long size = 0;
            HGLOBAL block = TerGetBuffer(ter, &size);
            // The format is set back straight after the read, before the result is looked at, so
            // that a failed read does not leave the editor on plain text.
            TerSetOutputFormat(ter, TER_FORMAT_RTF);
            if (block) {
                std::string text(static_cast<const char*>(GlobalLock(block)), static_cast<std::size_t>(size));
                GlobalUnlock(block);
                GlobalFree(block);
                text.erase(std::remove(text.begin(), text.end(), '\x18'), text.end());
                data->SetTextData(text.c_str(), true, false);
            }
        } else {
            TerSetOutputFormat(ter, TER_FORMAT_RTF);
            long size = 0;
            HGLOBAL block = TerGetBuffer(ter, &size);
            // Without a block the stored body, its type and its flags stay as they were.
            if (block) {
                if (const BYTE* bytes = static_cast<const BYTE*>(GlobalLock(block))) {
                    // The RTF is stored together with its plain text, which LoadContent uses in
                    // safe mode and for finding lines and columns.
                    data->SetRTFData(bytes, static_cast<DWORD>(size), GetPlainText(), true, false);
                    GlobalUnlock(block);
                }
                GlobalFree(block);
                data->SetType(CMsgData::MDT_RTF, false);
                data->SetImportedFromOldVer(false);
            }
        }
        // The default font is stored only if the loaded text brought one of its own.
        if (m_bHaveDefaultFont)
            data->SetDefaultFont(m_DefaultFont);
    }
    m_userObjects.clear();
}

// The option is in inches, at 1440 twips each: the default of 2 gives 2880, and "1.5" gives 2160.
int CQBTer::GetThumbnailTwips() const
{
    double inches = 2.0;
    std::string text;
    if (m_pQBX && m_pQBX->GetOptions() && m_pQBX->GetOptions()->GetText("Image", "TumbnailSize", text)) {
        double value = 0;
        // from_chars reads a point as the decimal sign in every locale and stops at the first
        // character that does not fit, so "3in" gives 3. A text that does not begin with a number
        // keeps the default.
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error == std::errc() && end != text.data())
            inches = value;
    }
    return static_cast<int>(static_cast<float>(inches) * 1440);
}

// The type is filled in even when the result is false. The extension is set only for the four
// kinds listed.
bool CQBTer::GetTerPictureFormat(HWND ter, int fontId, int& type, std::string& extension)
{
    type = TerGetPictType(ter, fontId);
    switch (type) {
    case TER_PICT_BMP: extension = ".bmp"; return true;
    case TER_PICT_JPEG: extension = ".jpeg"; return true;
    case TER_PICT_GIF: extension = ".gif"; return true;
    case TER_PICT_PNG: extension = ".png"; return true;
    default: return false;
    }
}

bool CQBTer::ExportTerPicture(HWND ter, int fontId, const std::string& path)
{
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    const ter::CEmbeddedObject* object =
        editor && fontId > 0 ? editor->GetDocument().GetObjectById(static_cast<std::uint32_t>(fontId)) : nullptr;
    std::string bytes, extension;
    if (!object || !object->bHasPicture || !PictureFile(*object, bytes, extension))
        return false;
    // The bytes keep the picture's own format, whatever extension the path has. An existing file
    // at the path is replaced.
    return fsutil::ReplaceFile(path, bytes) == 0;
}

bool CQBTer::GetFirstImageAttachment(std::string& name, IStream** stream)
{
    HWND ter = GetTerWindow();
    ter::CEditor* editor = ter ? TerGetEditor(ter) : nullptr;
    if (!editor || !stream)
        return false;
    for (const auto& [font, pos] : Objects(ter)) {
        bool isIcon = false, isThumbnail = false;
        // Icons are passed over, but a thumbnail is accepted, since the bytes read below do not
        // depend on the shown size.
        if (!IsPicture(font, isIcon, isThumbnail) || isIcon)
            continue;
        const ter::CEmbeddedObject* object = editor->GetDocument().GetObjectById(static_cast<std::uint32_t>(font));
        std::string bytes, extension;
        // A picture of a kind that PictureFile does not write is skipped, and the search goes on
        // with the next one in the text.
        if (!object || !object->bHasPicture || !PictureFile(*object, bytes, extension))
            continue;
        IStream* out = nullptr;
        if (!StreamOf(bytes, &out))
            return false;
        // Name and stream are set together and only on success. The caller takes over the stream's
        // reference.
        name = std::to_string(font) + extension;
        *stream = out;
        return true;
    }
    return false;
}

bool CQBTer::HasNonZeroImagePositions() const
{
    HWND ter = GetTerWindow();
    if (!ter)
        return false;
    for (const auto& [font, pos] : Objects(ter)) {
        // An image at the very start of the text, at position 0, does not count.
        if (font <= 0 || pos <= 0)
            continue;
        bool isIcon = false, isThumbnail = false;
        if (IsImageFile(ObjectName(ter, font)) && IsPicture(font, isIcon, isThumbnail) && !isIcon)
            return true;
    }
    return false;
}

// The ids are added to what the set already holds. An id of zero or less is left out.
void CQBTer::CollectAttachmentIDs(std::set<int>& ids) const
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    for (const auto& [font, pos] : Objects(ter)) {
        const long id = TerGetFontParam(ter, font, TER_OBJ_ATTACHMENT_ID);
        if (id > 0)
            ids.insert(static_cast<int>(id));
    }
}

// The object is deleted and put in again from its file as an icon or as a picture, so it gets a
// new font id. Its shown size is not carried over.
void CQBTer::ShowPictureAsImage(long line, int column, bool icon, const std::string& folder)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    const int font = TerGetFontId(ter, line, column);
    bool isIcon = false, isThumbnail = false;
    if (font <= 0 || !IsPicture(font, isIcon, isThumbnail) || isIcon == icon)
        return;
    std::string path = ObjectName(ter, font);
    QBX_ASSERT(!path.empty());
    if (path.empty())
        return;
    // The form of the name is remembered before the path is completed. The new object is then
    // named the same way: bare for a file in the folder, with the full path otherwise.
    const bool relative = !FileSystem::IsFullPath(path);
    if (relative)
        path = FileSystem::CreateFilePath(folder.c_str(), path.c_str());
    // The picture is put in again from its file: without the file it
    // would be lost, so it stays.
    if (!FileSystem::FileExists(path.c_str())) {
        AfxMessageBox(("The picture's file cannot be found:\n" + path).c_str(), MB_OK | MB_ICONSTOP);
        return;
    }
    // The position is taken while the object is still there, and the new one goes in at the same
    // place.
    const long pos = TerRowColToAbs(ter, line, column);
    DeleteObjectAt(ter, pos);
    TerSetCaretPos(ter, pos);
    InsertAttachment(path.c_str(), icon ? CTXAttachment::ATT_FILE : CTXAttachment::ATT_PICTURE, relative, nullptr);
    // The caret stays on the picture, so that the command can take it back.
    TerSetCaretPos(ter, pos);
    Invalidate(FALSE);
}

// Unlike ShowPictureAsImage, this keeps the object and changes only its shown size. Switching the
// thumbnail off restores the picture's own width and height.
void CQBTer::ShowPictureAsThumbnail(long line, int column, bool thumbnail)
{
    HWND ter = GetTerWindow();
    if (!ter)
        return;
    const int font = TerGetFontId(ter, line, column);
    bool isIcon = false, isThumbnail = false;
    if (font <= 0 || !IsPicture(font, isIcon, isThumbnail) || isIcon || isThumbnail == thumbnail)
        return;
    long width = TerGetFontParam(ter, font, TER_OBJ_WIDTH);
    long height = TerGetFontParam(ter, font, TER_OBJ_HEIGHT);
    const int size = GetThumbnailTwips();
    // A thumbnail size of 144 twips, a tenth of an inch, or less is refused, and so is a picture
    // without a real width or height.
    if (width < 1 || height < 1 || size <= 144)
        return;
    if (thumbnail) {
        // Both sides are scaled by the longer one, which keeps the proportions: 4000 by 3000 at a
        // size of 2880 becomes 2880 by 2160. A picture smaller than the thumbnail size is
        // enlarged.
        const double longer = static_cast<double>(std::max(width, height));
        width = static_cast<long>(width / longer * size);
        height = static_cast<long>(height / longer * size);
    }
    // A very narrow picture can round down to nothing: 10000 by 1 at 2880 gives a height of 0.288,
    // which is cut to 0. It then keeps its present size.
    if (width == 0 || height == 0)
        return;
    if (TerSetObjectSize(ter, font, static_cast<int>(width), static_cast<int>(height))) {
        Invalidate(FALSE);
        UpdateWindow();
        // The text counts as edited only if the editor accepted the new size.
        SetModify(TRUE);
    }
}
