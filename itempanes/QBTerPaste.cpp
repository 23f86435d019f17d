// Paste: which clipboard format the wrapper takes, and whether the pasted
// text keeps its own font or takes the caret's.
#include "itempanes/QBTer.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/Undo.h"
#include "corestore/texts/TXAttachment.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ter/terhtml.h"
#include "platform/ter/terrtf.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/oledata.h"

namespace {

// The notification the owner takes like the end of a drop.
constexpr UINT TER_PASTED_IN_FONT = 0xABA;

}  // namespace

// Parses the RTF into an editor of its own, lays the font's face, size and four styles over the
// whole text, and writes it back. The string is assigned only at the end, so when the RTF cannot
// be read or holds no text the caller gets false and its own bytes unchanged.
bool CQBTer::ApplyFontToRtf(std::string& rtf, const LOGFONT& font)
{
    ter::CEditor editor;
    ter::CDocument doc;
    if (!ter::ReadRtf(rtf, doc))
        return false;
    editor.SetDocument(std::move(doc));
    std::size_t end = editor.GetDocument().GetLength();
    if (end == 0)
        return false;
    // A font with no face name, or with a height that gives no positive point size, leaves that
    // property of the pasted text as it came.
    std::string face = GetLogFontFaceName(font);
    if (!face.empty())
        editor.SetFontFace(0, end, face);
    int points = LogFontHeightToPoints(font.lfHeight);
    if (points > 0)
        editor.SetPointSize(0, end, points);
    // The four styles are cleared before the font's own are set, because the second call only
    // adds: without the clearing, bold pasted text would stay bold at a regular caret.
    editor.SetStyle(0, end, ter::TS_BOLD | ter::TS_ITALIC | ter::TS_ULINE | ter::TS_STRIKE, false);
    if (DWORD style = LogFont2TerStyle(&font))
        editor.SetStyle(0, end, style, true);
    rtf = ter::WriteRtf(editor.GetDocument());
    return true;
}

bool CQBTer::InsertPastedRtf(const std::string& rtf)
{
    HWND ter = GetTerWindow();
    return TerInsertRtf(ter, reinterpret_cast<const BYTE*>(rtf.data()), static_cast<long>(rtf.size()), -1, 0, TRUE) !=
           FALSE;
}

// Turns the HTML into RTF by way of a document, so that the font step and the insertion are the
// same as for pasted RTF. A null font leaves the formatting the HTML brought. Data with no HTML in
// it gives S_FALSE, which SUCCEEDED accepts, so DoPaste does not fall back to the editor's own
// paste then.
HRESULT CQBTer::PasteHTML(const std::string& clipboardBytes, const LOGFONT* font)
{
    if (!m_pQBX) {
        QBX_ASSERT(!"NULL != _p");
        return E_UNEXPECTED;
    }
    std::string html, source;
    CClipboardManager::GetHTMLTextFromClipboardData(clipboardBytes, html, source);
    if (html.empty())
        return S_FALSE;
    // Pictures come only from data: addresses; a path or an address in the
    // HTML is never followed.
    ter::CDocument doc;
    ter::ReadHtml(html, doc);
    std::string rtf = ter::WriteRtf(doc);
    if (font && !ApplyFontToRtf(rtf, *font))
        return E_FAIL;
    BOOL bInsertedOk = InsertPastedRtf(rtf);
    QBX_ASSERT(bInsertedOk);
    return bInsertedOk ? S_OK : E_FAIL;
}

HRESULT CQBTer::PasteModifiedRTF(std::string& rtf, const LOGFONT& font)
{
    if (!m_pQBX) {
        QBX_ASSERT(!"NULL != _p");
        return E_UNEXPECTED;
    }
    if (!ApplyFontToRtf(rtf, font))
        return E_FAIL;
    HWND ter = GetTerWindow();
    // The selection goes only after the font step has succeeded, so RTF that cannot be read leaves
    // the selected text in place. The two null pointers ask just whether there is a selection.
    if (GetSelection(static_cast<long*>(nullptr), static_cast<long*>(nullptr)))
        TerDeleteSelection(ter, FALSE);
    BOOL bInsertedOk = InsertPastedRtf(rtf);
    QBX_ASSERT(bInsertedOk);
    return bInsertedOk ? S_OK : E_FAIL;
}

// Gives the font that pasted text should take: the caret's, or the owner's default when the caret
// has no text font. False comes back only when the default is needed and no callbacks are set.
bool CQBTer::GetPasteFont(LOGFONT& font)
{
    HWND ter = GetTerWindow();
    char face[LF_FACESIZE] = {};
    int points = 0;
    UINT style = 0x8013F;
    // The caret standing on a picture gives no text font.
    long line = 0, column = 0;
    TerGetCursorPos(ter, &line, &column);
    // A picture under the cursor keeps its own font id, whose TS_PICT bit then fails the test
    // below and leads to the default font. In any other case the id is replaced by the caret's.
    int id = TerGetFontId(ter, line, column);
    if (id <= 0 || TerGetFontParam(ter, id, TER_OBJ_IS_PICTURE) == 0)
        id = TerGetCaretFontId(ter);
    if (TerGetFontInfo(ter, id, face, sizeof face, &points, &style) && (style & ter::TS_PICT) == 0) {
        font = LOGFONT{};
        SetLogFontFaceName(font, face);
        // Points become pixels, with 36, half of 72, added for rounding; the minus sign asks
        // Windows for character height, not cell height. At 96 pixels an inch, 10 points give (960
        // + 36) / 72 = 13, so lfHeight is -13.
        font.lfHeight = -((points * kScreenPixelsPerInch + 36) / 72);
        font.lfUnderline = (style & ter::TS_ULINE) ? 1 : 0;
        font.lfWeight = (style & ter::TS_BOLD) ? FW_BOLD : 0;
        font.lfItalic = (style & ter::TS_ITALIC) ? 1 : 0;
        font.lfStrikeOut = (style & ter::TS_STRIKE) ? 1 : 0;
        return true;
    }
    QBX_ASSERT(m_pCallbacks != nullptr);
    if (!m_pCallbacks)
        return false;
    font = LOGFONT{};
    m_pCallbacks->GetDefaultTextFont(&font);
    return true;
}

// Tries HTML first, then RTF, and leaves everything else to the editor's own paste command. That
// command is also the fallback when a conversion fails, and the failing code is still returned
// afterwards.
HRESULT CQBTer::DoPaste()
{
    HWND ter = GetTerWindow();
    if (!m_pQBX) {
        QBX_ASSERT(!"pQBX");
        return E_UNEXPECTED;
    }
    // A read-only text takes nothing, by any road.
    if (!ter || IsReadOnly())
        return S_FALSE;
    CQBXOptions* options = m_pQBX->GetOptions();
    QBX_ASSERT(options != nullptr);
    // With this flag on, the caret's font is laid over the pasted text; with it off, the text
    // keeps the formatting it came with.
    bool bKeepFont = options && options->GetFlag("EditorGroup", "PastingIncludeFont");
    LOGFONT font{};
    if (bKeepFont)
        bKeepFont = GetPasteFont(font);

    COleDataObject data;
    if (!data.AttachClipboard()) {
        TerMenu(ID_TER_PASTE);
        return S_OK;
    }
    const CLIPFORMAT html = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("HTML Format"));
    const CLIPFORMAT rtfFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Rich Text Format"));
    std::string bytes;
    if (data.IsDataAvailable(html) && CClipboardManager::GetDataFromClipboard(&data, html, bytes)) {
        data.Release();
        HRESULT hr = PasteHTML(bytes, bKeepFont ? &font : nullptr);
        QBX_ASSERT(SUCCEEDED(hr));
        if (FAILED(hr))
            TerMenu(ID_TER_PASTE);
        return hr;
    }
    HRESULT hr = S_OK;
    if (data.IsDataAvailable(rtfFormat) && CClipboardManager::GetDataFromClipboard(&data, rtfFormat, bytes) &&
        !bytes.empty()) {
        data.Release();
        if (bKeepFont) {
            hr = PasteModifiedRTF(bytes, font);
            QBX_ASSERT(SUCCEEDED(hr));
            // As the editor's own paste of RTF tells it.
            if (SUCCEEDED(hr) && GetParent()) {
                GetParent()->SendMessage(TER_PASTED_IN_FONT, 0, 0);
                GetParent()->SendMessage(TER_ACTION, TER_ACTION_RTF_PASTED, reinterpret_cast<LPARAM>(ter));
            }
        } else {
            TerMenu(ID_TER_PASTE);
        }
        if (FAILED(hr))
            TerMenu(ID_TER_PASTE);
        return hr;
    }
    data.Release();
    TerMenu(ID_TER_PASTE);
    return hr;
}

// Loads the copied element into the document for as long as it takes to fetch its picture, then
// deletes it again. Only image nodes yield anything, and only with a target; other kinds end in
// FALSE.
BOOL CQBTer::PasteNode(CQBX& document, CNode* target)
{
    COleDataObject data;
    if (!data.AttachClipboard()) {
        QBX_ASSERT(!"bClipboardAttached");
        return FALSE;
    }
    const CLIPFORMAT format = document.GetClipboardManager().GetFormat(CClipboardManager::CF_QBX_ELEMENT);
    FORMATETC request;
    request.cfFormat = format;
    request.tymed = TYMED_ISTORAGE;
    STGMEDIUM medium;
    if (!data.GetData(format, &medium, &request))
        return FALSE;
    QBX_ASSERT(medium.tymed == TYMED_ISTORAGE);
    CNode* node = nullptr;
    if (medium.tymed == TYMED_ISTORAGE && medium.pstg) {
        // The load releases the reference it is given.
        IStorage* storage = medium.pstg;
        // The medium is emptied because the loader now has that reference; otherwise
        // ReleaseStgMedium below would release the storage a second time.
        medium.pstg = nullptr;
        medium.tymed = TYMED_NULL;
        node = document.GetSaveLoadManager().LoadFromStorage(storage, target);
        if (node)   // another program's items bring no program that could run
            CCalendarTaskNode::DisarmProgramsFromOutside(*node);
    }
    ReleaseStgMedium(&medium);
    if (!node) {
        QBX_ASSERT(!"pNode");
        return FALSE;
    }
    BOOL result = FALSE;
    if (node->GetNodeType() == NT_IMAGE) {
        auto* image = dynamic_cast<CImageNode*>(node);
        QBX_ASSERT(image != nullptr);
        if (image && target) {
            image->MakeSureLoaded();
            if (image->GetContent().GetType() == CCompressedImage::JPEG_IMAGE) {
                PasteImage(image->GetContent(), *target);
                result = TRUE;
            } else if (data.IsDataAvailable(CF_DIB)) {
                data.Release();
                TerMenu(ID_TER_PASTE);
                result = TRUE;
            } else {
                QBX_ASSERT(!"data.IsDataAvailable(CF_DIB)");
            }
        }
    }
    // The loaded node was only a carrier, so it goes whatever the result, and only after
    // PasteImage has read its content.
    document.DeleteNode(node->GetID(), true, true, Undo::UA_NONE);
    return result;
}

void CQBTer::PasteImage(const CImageData& image, CNode& target)
{
    if (image.GetType() != CCompressedImage::JPEG_IMAGE) {
        QBX_ASSERT(FALSE);
        return;
    }
    CQBX* qbx = target.GetQBX();
    if (!qbx) {
        QBX_ASSERT(!"pQBX");
        return;
    }
    std::shared_ptr<CSaveLoad> saveLoad = qbx->GetSaveLoadManager().GetSaveLoad(&target, true);
    if (!saveLoad) {
        QBX_ASSERT(!"pSL");
        return;
    }
    const std::string folder = saveLoad->GetNodeAttachmentFolder(&target);
    FileSystem::MakePath(folder.c_str());
    std::string name = FileSystem::ExtractFile(image.GetPath());
    if (name.empty())
        name = "picture.jpg";
    std::string file = FileSystem::CreateFilePath(folder.c_str(), name.c_str());
    // Counting the name up until it is free keeps an attachment already in the folder from being
    // overwritten.
    while (FileSystem::FileExists(file.c_str()))
        file = FileSystem::IncrementFileName(file);
    if (!image.ExportToFile(file.c_str())) {
        QBX_ASSERT(!"bExportedOk");
        return;
    }
    const bool bInsertedOk = InsertAttachment(file.c_str(), CTXAttachment::ATT_PICTURE, true, nullptr);
    QBX_ASSERT(bInsertedOk);
}

// Has the clipboard's files written into the folder and inserts each as a file attachment. Returns
// how many were inserted: of three files with one refused, the result is 2 and the refused file is
// removed again.
int CQBTer::PasteFileContents(const char* folder)
{
    if (!m_pQBX) {
        QBX_ASSERT(!"pQBX");
        return 0;
    }
    if (!folder || !*folder || !GetTerWindow() || IsReadOnly())
        return 0;
    COleDataObject data;
    if (!data.AttachClipboard())
        return 0;
    const std::vector<std::string> files = m_pQBX->GetClipboardManager().WriteFileContents(&data, folder);
    data.Release();
    int inserted = 0;
    for (const std::string& file : files) {
        if (InsertAttachment(file.c_str(), CTXAttachment::ATT_FILE, true, nullptr))
            ++inserted;
        else
            FileSystem::RemoveFile(file.c_str());   // no object stands for it
    }
    return inserted;
}
