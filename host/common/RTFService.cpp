/*
 * Answers rich-text requests sent as window messages. A begin request opens a context under an id,
 * later requests with that id add pieces to its CRTFBuild, store the result or ask about its
 * objects, and an end request closes it. AnswerRTFRequest passes the message to the service of the
 * calling thread, and Answer finds the context and turns the items into pieces. A context also
 * owns the temporary files it writes for attachments: they go when it ends, unless a store request
 * has handed their folder to the item's document.
 */
#include "host/common/RTFService.h"

#include "corestore/document/QBX.h"
#include "corestore/events/QBXMessages.h"
#include "foundation/QBXException.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/ImageData.h"
#include "corestore/texts/MsgData.h"
#include "corestore/texts/RTFHtmlConverter.h"
#include "corestore/texts/TXAttachment.h"
#include "host/common/RTFBuild.h"
#include "platform/fsutil/filetree.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"
#include "platform/xdg/xdgdirs.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace qbxhost {

namespace {

// Files a user embeds are read whole; a generous bound, not a format limit.
constexpr std::uint64_t kMaxEmbeddedFile = 2ull << 30;

// A null argument reads as an empty text.
std::string Text(const void* p) { return p ? static_cast<const char*>(p) : ""; }

std::string FileName(const std::string& path)
{
    // Both kinds of slash separate, so a Windows path gives its name too.
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The look of a text of codes 2 and 9: style 2 marks labels and captions.
ter::CCharFormat Look(ter::CDocument& doc, const CRTFFontCommand* pFont)
{
    ter::CCharFormat look;
    if (!pFont)
        return look;
    if (pFont->m_pLogfont) {
        const LOGFONTA& font = *pFont->m_pLogfont;
        const std::string face = GetLogFontFaceName(font);
        // Fields of the font that are empty or zero leave the default look in place.
        if (!face.empty())
            look.nFont = doc.FindOrAddFont(face);
        // The engine counts in half points, so a height of 10 points becomes 20.
        if (font.lfHeight != 0)
            look.nHalfPoints = LogFontHeightToPoints(font.lfHeight) * 2;
        look.nStyle |= LogFont2TerStyle(&font) & ter::kFontStyleBits;
        if (look.nStyle & ter::TS_ULINE)
            look.nUnderlineKind = 1;
    }
    // A colour of -1 means none was given.
    if (pFont->m_Color != static_cast<COLORREF>(-1))
        look.nColor = doc.FindOrAddColor(pFont->m_Color);
    if (pFont->m_pRTFCharStyle && pFont->m_pRTFCharStyle->m_nStyle == 2 && pFont->m_pRTFCharStyle->m_bOn)
        look.nStyle |= ter::TS_BOLD;
    return look;
}

// An item text as a document of the engine: RTF as it is, plain text as
// lines, HTML through the converter.
bool ReadItemText(const CMsgData& data, ter::CDocument& doc)
{
    switch (data.GetType()) {
    case CMsgData::MDT_RTF: {
        CRowBytes bytes;
        data.GetBuffer(bytes);
        const std::string_view rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
        if (rtf.empty()) {
            // An empty text is a valid empty document and is not passed to the RTF reader.
            doc = ter::CDocument();
            return true;
        }
        if (ter::ReadRtf(rtf, doc))
            return true;
        // RTF the reader refuses still goes in as its plain text, so this case does not fail.
        ter::ReadPlainText(data.GetPlainText(), doc);
        return true;
    }
    case CMsgData::MDT_HTML: {
        std::string html;
        data.GetHTMLData(html);
        CRowBytes bytes;
        CRTFHtmlConverter converter;
        if (!converter.HTMLToRtf(html.c_str(), bytes, nullptr))
            return false;
        std::string_view rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
        // NUL bytes at the end of the converter's buffer are no part of the RTF.
        while (!rtf.empty() && rtf.back() == '\0')
            rtf.remove_suffix(1);
        return ter::ReadRtf(rtf, doc);
    }
    case CMsgData::MDT_TEXT: ter::ReadPlainText(data.GetPlainText(), doc); return true;
    default: return false;
    }
}

// A memory stream with the bytes, set to its start. On success the caller holds the one reference
// and must release it; on failure ppStream is left untouched.
bool StreamOf(const std::string& bytes, IStream** ppStream)
{
    IStream* pStream = nullptr;
    // TRUE makes the stream free its memory with its last release.
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &pStream)) || !pStream)
        return false;
    ULONG written = 0;
    if (!bytes.empty() &&
        (FAILED(pStream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written)) || written != bytes.size())) {
        pStream->Release();
        return false;
    }
    LARGE_INTEGER zero {};
    // Writing left the position at the end, where a reader would get nothing.
    pStream->Seek(zero, STREAM_SEEK_SET, nullptr);
    *ppStream = pStream;
    return true;
}

}  // namespace

// What one begin request opens: the text being built and the files that belong to it. It is held
// by pointer and ended once, since its destructor deletes the folder.
struct CRTFService::CContext {
    CRTFBuild build;
    // The embedded files of the item texts that went in: name to full path,
    // for objects that name their file by its name alone.
    std::vector<std::pair<std::string, std::string>> knownFiles;
    // Files written for attachment items, in the order they went in.
    std::vector<std::string> madeFiles;
    // Empty until the first attachment is written, so a build without attachments makes no folder.
    std::string folder;
    // The files went into a stored text: the document removes them when
    // it ends, after its data file has taken their bytes.
    bool bFolderHandedOver = false;

    ~CContext()
    {
        // Without a handover nobody else knows of the files, so they go with the context.
        if (!folder.empty() && !bFolderHandedOver) {
            fsutil::RemoveTree(folder);
        }
    }

    void Remember(const CMsgData& data)
    {
        // Names are only added, and kLoad keeps the earlier ones too; duplicates are settled in
        // ReadFileOf, where the first readable file wins.
        for (CTXAttachments::Itr it(&data.GetAttachments()); it.IsValid(); it.Next()) {
            if (const CTXAttachment* pObject = it.Current())
                knownFiles.emplace_back(pObject->GetFileName(), pObject->GetFilePath());
        }
    }

    // The bytes of an object's file: its path when it is one, else a file of
    // that name among the texts' embedded files. Regular files only.
    bool ReadFileOf(const std::string& path, std::string& bytes) const
    {
        if (path.empty())
            return false;
        // Only a text with a slash is tried as a path. A bare name, or a path that cannot be read,
        // goes on to the search by name.
        if (!path.empty() && path.find_first_of("/\\") != std::string::npos &&
            fsutil::ReadFile(path, &bytes, kMaxEmbeddedFile) == 0)
            return true;
        // Compared in lower case and without folders: C:\in\Plan.PDF finds a known plan.pdf.
        const std::string name = CTXAttachment::Lower(FileName(path));
        for (const auto& [known, full] : knownFiles) {
            if (CTXAttachment::Lower(known) == name && fsutil::ReadFile(full, &bytes, kMaxEmbeddedFile) == 0)
                return true;
        }
        return false;
    }

    // A file of an attachment item written beside the build's others.
    std::string MakeFile(const std::string& name, const std::vector<BYTE>& bytes)
    {
        // Made once, under a fresh id, so contexts do not share a folder. An empty result of this
        // method means that the file could not be written.
        if (folder.empty()) {
            const CQBXID id = [] {
                CQBXID fresh;
                fresh.Create();
                return fresh;
            }();
            folder = xdg::GetPrivateTempFolder() + "/rtf-" + id.GetIDString();
            if (fsutil::MakeFolders(folder) != 0)
                return std::string();
        }
        // The item's name may hold characters a file name must not; when nothing usable is left, a
        // fixed name stands in.
        std::string safe = CTXAttachment::SafeFileName(name);
        if (safe.empty())
            safe = "attachment";
        // Each file in a folder of its own keeps its name whatever others have.
        const std::string sub = folder + "/" + std::to_string(madeFiles.size() + 1);
        // The first file goes to folder/1/, the second to folder/2/. The number follows the files
        // that succeeded, so a failed one does not use it up.
        const std::string path = sub + "/" + safe;
        if (fsutil::MakeFolders(sub) != 0 ||
            fsutil::ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())) != 0)
            return std::string();
        madeFiles.push_back(path);
        return path;
    }
};

CRTFService::CRTFService() = default;
CRTFService::~CRTFService() = default;

std::size_t CRTFService::GetOpenCount() const
{
    // Counts contexts, not ids: one id may have several open, one inside the other.
    std::size_t n = 0;
    for (const auto& [id, stack] : m_Contexts)
        n += stack.size();
    return n;
}

CRTFService& CRTFService::ForThread()
{
    // Every thread has a service of its own, so the map needs no lock, but a context can only be
    // reached from the thread that began it.
    thread_local CRTFService service;
    return service;
}

// Returns 1 when the request was carried out and 0 when it was not. Apart from kBegin, each code
// needs a context already open under its id.
LRESULT CRTFService::Answer(CRTFRequest& request)
{
    if (request.m_nCode == CRTFRequest::kBegin) {
        CQBXID id = request.m_ID;
        // A null id is replaced by a fresh one that no open context uses. An id the asker gave is
        // kept even when it is open already, and the new context is then stacked on the older one.
        while (id.IsNull() || (request.m_ID.IsNull() && m_Contexts.count(id)))
            id.Create();
        m_Contexts[id].push_back(std::make_unique<CContext>());
        // The asker learns a generated id from here and must send it with the following requests.
        request.m_ID = id;
        return 1;
    }
    auto found = m_Contexts.find(request.m_ID);
    if (found == m_Contexts.end()) {
        _brtrace_("Rich-text request %d for a context that is not open\n", static_cast<int>(request.m_nCode));
        return 0;
    }
    // The latest context begun under the id answers; those below it wait until it ends.
    CContext& context = *found->second.back();
    CRTFBuild& build = context.build;
    const int nLevel = request.m_nLevel;
    try {
        switch (request.m_nCode) {
        case CRTFRequest::kEnd:
            // Destroys what context and build refer to, so neither may be used after this. An
            // older context under the same id becomes the current one again; with none left the id
            // is erased, as back() above needs a stack that is not empty.
            found->second.pop_back();
            if (found->second.empty())
                m_Contexts.erase(found);
            return 1;
        case CRTFRequest::kText:
            // Look adds the font and colour to this build's own document, since their indexes mean
            // something only there.
            build.AppendText(Text(request.m_pArg1),
                             Look(build.GetDocumentForLooks(), static_cast<const CRTFFontCommand*>(request.m_pArg2)),
                             nLevel);
            return 1;
        case CRTFRequest::kTableRow: {
            const std::string row = Text(request.m_pArg1);
            // One request is one row, so a text with a line end is refused before anything is
            // added.
            if (row.find_first_of("\r\n") != std::string::npos)
                return 0;
            // Starts with one cell, and every tab opens another: "a\tb\t" gives three cells, the
            // last one empty.
            std::vector<std::string> cells(1);
            for (char c : row) {
                if (c == '\t')
                    cells.emplace_back();
                else
                    cells.back().push_back(c);
            }
            build.AppendTableRow(
                cells, Look(build.GetDocumentForLooks(), static_cast<const CRTFFontCommand*>(request.m_pArg2)), nLevel);
            return 1;
        }
        case CRTFRequest::kMsgData:
        case CRTFRequest::kLoad: {
            const auto* pData = static_cast<const CMsgData*>(request.m_pArg1);
            ter::CDocument doc;
            // Read into a document of its own first, so a text that cannot be read leaves the
            // build as it was.
            if (!pData || !ReadItemText(*pData, doc))
                return 0;
            // Later requests for a file or picture may meet objects of this text that give only a
            // file name.
            context.Remember(*pData);
            if (request.m_nCode == CRTFRequest::kLoad)
                build.Load(std::move(doc));
            else
                build.AppendDocument(doc, nLevel);
            return 1;
        }
        case CRTFRequest::kPicture: {
            const auto* pImage = static_cast<const CImageData*>(request.m_pArg1);
            if (!pImage)
                return 0;
            // The picture as the item keeps it, else the file it came from.
            std::string bytes(pImage->GetData().begin(), pImage->GetData().end());
            const CSimpleRowBytes& file = pImage->GetFileBytes();
            // Tried in order: the image's data, its file bytes, then the file at its path. Each is
            // used only while bytes is still empty.
            if (bytes.empty() && file.GetBufferSize() > 0)
                bytes.assign(reinterpret_cast<const char*>(file.GetBuffer()), file.GetBufferSize());
            if (bytes.empty() &&
                (pImage->GetPath().empty() || fsutil::ReadFile(pImage->GetPath(), &bytes, kMaxEmbeddedFile) != 0))
                return 0;
            return build.AppendPicture(bytes, nLevel) ? 1 : 0;
        }
        case CRTFRequest::kDatabase:
        case CRTFRequest::kForm: {
            const auto* pForm = static_cast<const CFormBase*>(request.m_pArg1);
            if (!pForm)
                return 0;
            // Null fields are left out once, here, so that the header and all rows have the same
            // columns.
            std::vector<const CDBField*> fields;
            for (int i = 0; i < pForm->GetCountField(); ++i) {
                if (const CDBField* pField = pForm->GetField(i))
                    fields.push_back(pField);
            }
            ter::CCharFormat label;
            label.nStyle = ter::TS_BOLD;
            const auto value = [](const CDBField& field, int row) {
                std::string text;
                field.GetDBValue(row).GetValue(text);
                // Line ends at the end of a value would add empty lines to its cell; those inside
                // stay.
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
                    text.pop_back();
                return text;
            };
            // A form shows record 0 only; a database goes on below with a header row and one row
            // per record.
            if (request.m_nCode == CRTFRequest::kForm) {
                // A row per field: its label, then its value.
                for (const CDBField* pField : fields) {
                    build.AppendTableRow({pField->GetNotEmptyCaption(), value(*pField, 0)}, ter::CCharFormat {},
                                         nLevel);
                }
                return 1;
            }
            // Nothing to show still counts as done.
            if (fields.empty())
                return 1;
            std::vector<std::string> header;
            for (const CDBField* pField : fields)
                header.push_back(pField->GetCaption());
            build.AppendTableRow(header, label, nLevel);
            for (int row = 0; row < pForm->GetCountRecord(); ++row) {
                std::vector<std::string> cells;
                for (const CDBField* pField : fields)
                    cells.push_back(value(*pField, row));
                build.AppendTableRow(cells, ter::CCharFormat {}, nLevel);
            }
            return 1;
        }
        case CRTFRequest::kAttachment: {
            const auto* pAttachment = static_cast<const CAttachmentNode*>(request.m_pArg1);
            if (!pAttachment)
                return 0;
            const std::string name =
                !pAttachment->GetFileName().empty() ? pAttachment->GetFileName() : pAttachment->GetDisplayName();
            // Written before the build changes, so a failure adds no object. The text then shows
            // the name the file really got, which may differ from the item's.
            const std::string path = context.MakeFile(name, pAttachment->GetBytes());
            if (path.empty())
                return 0;
            build.AppendFileObject(path, FileName(path), nLevel);
            return 1;
        }
        case CRTFRequest::kHyperlink:
            build.AppendHyperlink(Text(request.m_pArg1), Text(request.m_pArg2), nLevel);
            return 1;
        case CRTFRequest::kStore: {
            // The asker hands its own text to be written into.
            auto* pData = const_cast<CMsgData*>(static_cast<const CMsgData*>(request.m_pArg1));
            if (!pData)
                return 0;
            const ter::CDocument& doc = build.GetDocument();
            const std::string rtf = ter::WriteRtf(doc);
            ter::SPlainTextOptions plain;
            std::string text = doc.GetPlainText(plain);
            // The plain text loses its closing line ends: "a\r\n\r\n" becomes "a". The RTF keeps
            // its paragraphs.
            while (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0)
                text.resize(text.size() - 2);
            pData->SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), text, true,
                              true);
            // The files of attachment items become the text's embedded files,
            // so that the data file keeps their bytes.
            auto* pItem = const_cast<CNode*>(static_cast<const CNode*>(request.m_pArg2));
            for (const std::string& path : context.madeFiles) {
                // A file the text already lists is not added again, as when the same context is
                // stored twice into one text.
                if (pData->GetAttachments().FindPath(path) >= 0)
                    continue;
                auto pObject = std::make_unique<CTXFileAttachment>(pItem, pData->GetNextAttID(), path);
                pObject->SetOriginalFilePath(path);
                // The attachment list takes over the object, so the pointer is released and not
                // deleted here.
                pData->GetAttachments().Add(pObject.release());
            }
            // From here the document cleans up the folder, and the context's destructor must leave
            // it alone. Without an item or its document there is no handover.
            if (!context.madeFiles.empty() && pItem && pItem->GetQBX()) {
                pItem->GetQBX()->ClearTmpFolderOnExit(context.folder);
                context.bFolderHandedOver = true;
            }
            return 1;
        }
        case CRTFRequest::kAttachmentCount: {
            auto* pCount = const_cast<std::int32_t*>(static_cast<const std::int32_t*>(request.m_pArg1));
            if (!pCount)
                return 0;
            // Counts the objects that name a file; a picture with only its own bytes is not one of
            // them.
            std::int32_t n = 0;
            for (const ter::CEmbeddedObject& object : build.GetDocument().m_vObjects)
                n += object.sFilePath.empty() ? 0 : 1;
            *pCount = n;
            return 1;
        }
        case CRTFRequest::kFirstAttachment:
        case CRTFRequest::kFirstPicture: {
            auto* pAnswer = const_cast<CRTFPictureAnswer*>(static_cast<const CRTFPictureAnswer*>(request.m_pArg1));
            if (!pAnswer || !pAnswer->m_ppStream)
                return 0;
            // Cleared first, so an asker can tell "none found" from a hit: both return 1, but only
            // a hit sets a name and a stream.
            pAnswer->m_csName.clear();
            *pAnswer->m_ppStream = nullptr;
            const bool bFile = request.m_nCode == CRTFRequest::kFirstAttachment;
            for (const ter::CEmbeddedObject& object : build.GetDocument().m_vObjects) {
                // An object can have a picture and still be shown as an icon; that does not count
                // as shown as a picture.
                const bool bShownAsPicture = object.bPicture && object.bHasPicture && !object.bAsIcon;
                // An attachment is any object that names a file, a picture any object with picture
                // data, so a picture that came from a file can answer both requests.
                if (bFile ? object.sFilePath.empty() : !(object.bPicture && object.bHasPicture))
                    continue;
                std::string bytes, extension;
                // The file as the text names it: the asker takes its name part.
                std::string name = object.sFilePath;
                // Fails for an empty path too, which leads a picture without a file to its own
                // bytes. If there are none, the request fails and later objects are not tried.
                if (!context.ReadFileOf(object.sFilePath, bytes)) {
                    // A picture's own bytes stand for a file that is gone.
                    if (!object.bHasPicture || !ter::GetPictureFile(object.pict, bytes, extension))
                        return 0;
                    // Only a picture that names no file gets a made-up name, with the extension
                    // that fits its bytes.
                    if (name.empty())
                        name = "picture" + extension;
                }
                if (name.empty())
                    continue;
                if (!StreamOf(bytes, pAnswer->m_ppStream))
                    return 0;
                pAnswer->m_csName = name;
                // For kFirstAttachment the asker must pass a CRTFAttachmentAnswer; the cast relies
                // on the code alone.
                if (bFile)
                    static_cast<CRTFAttachmentAnswer*>(pAnswer)->m_bShownAsPicture = bShownAsPicture;
                return 1;
            }
            return 1;
        }
        default: return 0;
        }
    } catch (const CQBXException& e) {
        // Exceptions end here and become a 0, so none reaches the sender of the message. The
        // context stays open and still needs its kEnd.
        std::string message;
        e.GetErrorMessage(message);
        _brtrace_("Rich-text request %d failed: %s\n", static_cast<int>(request.m_nCode), message.c_str());
        return 0;
    } catch (const std::exception& e) {
        _brtrace_("Rich-text request %d failed: %s\n", static_cast<int>(request.m_nCode), e.what());
        return 0;
    }
}

bool AnswerRTFRequest(UINT message, WPARAM wParam, LRESULT& result)
{
    // The return value only tells whether the message was a rich-text request; whether it
    // succeeded is in result, which is left alone for other messages. A null request gives 0.
    if (message != WM_QBX_RTF_REQUEST)
        return false;
    auto* pRequest = reinterpret_cast<CRTFRequest*>(wParam);
    result = pRequest ? CRTFService::ForThread().Answer(*pRequest) : 0;
    return true;
}

}  // namespace qbxhost
