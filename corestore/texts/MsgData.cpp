/*
 * Holds the body of a text as plain text, RTF or HTML, together with its embedded objects, caret
 * position and default font. The setters store the body through SetBuffer, which zips large ones,
 * and readers get it back through GetUnzippedRowBytes. RTF and HTML bodies keep a plain rendering
 * beside them in m_csPlainText, while a text body is its own plain text. SetType switches between
 * the kinds and can convert the content on the way. Most editing loads the body into the thread's
 * one offscreen editor, changes it there and reads RTF back. A move between data files runs
 * PrepareMoveToAnotherFile first, then the commit or the rollback.
 */
#include "corestore/texts/MsgData.h"

#include "corestore/tree/Element.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/texts/RTFHtmlConverter.h"
#include "corestore/texts/RTFRequest.h"
#include "corestore/texts/HTMLPictureSources.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/Raise_p.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/datafile/ZipBlock.h"
#include "corestore/document/QBX.h"
#include "foundation/HTML2Text.h"
#include "foundation/QBXException.h"
#include "platform/rtfshift/rtfshift.h"
#include "platform/wintypes/codepage.h"
#include "platform/wintypes/unicode.h"
#include "plaintools/FileSystem.h"
#include "plaintools/StringUtils.h"
#include "platform/fsutil/fsutil.h"
#include "platform/xdg/xdgdirs.h"
#include "textbridge/RtfOfscreenEditor.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>

namespace {

constexpr char kSource[] = "MsgData";
// Used in two ways: Save writes an unzipped body for streams below this version, and Load looks
// for zip blocks without a marker in streams of exactly this version.
constexpr int kVersionUnzippedBelow = 1016;
constexpr int kVersionImported = 1010;
constexpr int kVersionCaret = 1022;
constexpr int kVersionFont = 1023;
// An RTF document without text, which Save writes in confidential mode in place of a real RTF
// body.
constexpr char kConfidentialRtf[] =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1058{\\fonttbl{\\f0\\fswiss\\fcharset204{\\*\\fname Arial;}Arial "
    "CYR;}}{\\*\\generator Msftedit 5.41.15.1515;}\\viewkind4\\uc1\\pard\\f0\\fs20\\par}";

// Goes through the text once from left to right and does not look again at what it has put in, so
// the replacement may itself contain the searched string. The searched string must not be empty:
// an empty one is found at the same position again and again, and the loop would not end.
// ReplaceString turns an empty search away before it gets here.
std::string ReplaceAll(std::string text, const std::string& find, const std::string& with)
{
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        std::size_t hit = text.find(find, pos);
        if (hit == std::string::npos)
            break;
        out.append(text, pos, hit - pos);
        out += with;
        pos = hit + find.size();
    }
    out.append(text, pos, std::string::npos);
    return out;
}

// Text up to its first zero byte.
std::string UpToZero(const BYTE* pBytes, DWORD nSize)
{
    const char* p = reinterpret_cast<const char*>(pBytes);
    // The scan is bounded by the size, so bytes without any zero are taken whole and nothing
    // behind them is read.
    return std::string(p, strnlen(p, nSize));
}

}  // namespace

// --- Construction and CDocData ---------------------------------------------------

CMsgData::CMsgData(const CMsgData& other) : CDocData()
{
    // The base is built fresh and the members come through CopyData, the same path that assignment
    // and Copy take, so a new member needs to be added in one place.
    CopyData(other);
}

CMsgData& CMsgData::operator=(const CMsgData& other)
{
    if (this != &other)
        CopyData(other);
    return *this;
}

CDocData* CMsgData::Duplicate() const
{
    auto* pCopy = new CMsgData();
    pCopy->Copy(*this);
    return pCopy;
}

bool CMsgData::CanCopy(const CDocData& other) const
{
    // The pointer form of the cast answers null for another kind of data, where the reference form
    // would throw.
    return dynamic_cast<const CMsgData*>(&other) != nullptr;
}

bool CMsgData::Copy(const CDocData& other)
{
    const auto* pOther = dynamic_cast<const CMsgData*>(&other);
    if (pOther)
        CopyData(*pOther);
    return pOther != nullptr;
}

// --- Zip rule --------------------------------------------------------------------------

bool CMsgData::IsBufferZipped() const
{
    return ::IsZipped(m_Buffer.GetBuffer(), m_Buffer.GetBufferSize());
}

void CMsgData::SetBuffer(const CRowBytes& bytes)
{
    SetBuffer(bytes.GetBuffer(), bytes.GetBufferSize());
}

// The size rule for zipping is applied here. Bytes that are already zipped are stored as they
// come, whatever their size, so a caller may hand over either form. Null or no bytes at all empty
// the body.
void CMsgData::SetBuffer(const BYTE* pBytes, DWORD nSize)
{
    if (!pBytes || nSize == 0) {
        FreeBuffer();
        return;
    }
    if (nSize >= GetMinBufferSizeToZip() && !::IsZipped(pBytes, nSize)) {
        CRowBytes zipped;
        if (::Zip(pBytes, nSize, zipped)) {
            m_Buffer = std::move(zipped);
            return;
        }
        // Incompressible: kept as it is, readers take unzipped bodies of any size.
        corestore::Assert("bZipOk", kSource, __LINE__);
    }
    // The copy is complete before m_Buffer is replaced. A failed allocation therefore leaves the
    // old body in place, and the given bytes may even lie inside m_Buffer.
    CRowBytes copy;
    if (!copy.AllocBuffer(nSize)) {
        corestore::Assert("pDestination", kSource, __LINE__);
        return;
    }
    std::memcpy(copy.GetBuffer(), pBytes, nSize);
    m_Buffer = std::move(copy);
}

// Gives the caller a copy of its own, so changing it does not touch the stored body. A zip block
// that does not inflate raises an exception, and the output is emptied first so that a caller who
// catches it finds no half-read body.
void CMsgData::GetUnzippedRowBytes(CRowBytes& out) const
{
    if (!IsBufferZipped()) {
        out.Copy(m_Buffer);
        return;
    }
    if (!::UnZip(m_Buffer, out)) {
        corestore::Assert("bRes", kSource, __LINE__);
        out.FreeBuffer();
        CQBXException::RaiseError(static_cast<HRESULT>(0x8007000E), nullptr, kSource, __LINE__);
    }
}

// Zips whatever the size is, unlike SetBuffer with its lower limit. When zipping fails the body
// stays as it was.
void CMsgData::Zip()
{
    if (IsBufferZipped()) {
        corestore::Assert("!IsBufferZipped()", kSource, __LINE__);
        return;
    }
    CRowBytes zipped;
    if (!::Zip(m_Buffer, zipped)) {
        corestore::Assert("bRes", kSource, __LINE__);
        return;
    }
    m_Buffer = std::move(zipped);
}

void CMsgData::Unzip()
{
    if (!IsBufferZipped()) {
        corestore::Assert("IsBufferZipped()", kSource, __LINE__);
        return;
    }
    // Inflated into a local first: if GetUnzippedRowBytes raises, the zipped body is still there
    // untouched.
    CRowBytes plain;
    GetUnzippedRowBytes(plain);
    m_Buffer = std::move(plain);
}

// These are the stored bytes without any change of encoding. GetPlainText passes them through
// StoredBytesToUtf8 for a text body, while GetHTMLData hands them out as they are.
std::string CMsgData::BodyText() const
{
    CRowBytes bytes;
    GetUnzippedRowBytes(bytes);
    return UpToZero(bytes.GetBuffer(), bytes.GetBufferSize());
}

void CMsgData::StoreText(const std::string& text)
{
    // The terminating zero is stored as part of the body, so "abc" takes 4 bytes and an empty text
    // takes 1. An empty text thus still leaves a buffer behind, unlike FreeBuffer. BodyText drops
    // the zero again.
    SetBuffer(reinterpret_cast<const BYTE*>(text.c_str()), static_cast<DWORD>(text.size() + 1));
}

// --- Kind ------------------------------------------------------------------------------

void CMsgData::ClearContent()
{
    // The type is left alone here, since SetType calls this both before and after it changes the
    // type.
    FreeBuffer();
    m_Attachments.RemoveAll(true);
    m_csPlainText.clear();
}

void CMsgData::Clear()
{
    // Set directly, without the notification SetType would send. SetFromFile relies on the result:
    // with no type and no content, the SetType that follows has nothing to convert.
    m_eType = MDT_NONE;
    ClearContent();
}

// Setting the type the text already has does nothing and sends no notification. Without bConvert
// the body keeps its bytes and just gets a new label, which suits callers such as SetRTFData that
// replace the body right afterwards; MDT_NONE is the exception and drops the content.
void CMsgData::SetType(Type eType, bool bConvert)
{
    if (eType == m_eType)
        return;
    if (!bConvert) {
        m_eType = eType;
        if (eType == MDT_NONE)
            ClearContent();
    } else {
        // Conversion is tried when both the old and the new type are real and there is a body. If
        // it is not tried or does not succeed, the body, the kept plain text and the embedded
        // objects are all dropped and the text starts empty in the new type.
        bool bConverted = false;
        if (m_eType != MDT_NONE && eType != MDT_NONE && !IsEmpty())
            bConverted = Convert(eType);
        if (!bConverted) {
            ClearContent();
            m_eType = eType;
        }
        if (m_eType != eType)
            corestore::Assert("eType == m_eType", kSource, __LINE__);
    }
    Notify(QN_BODY_TYPE);
}

bool CMsgData::Convert(Type eType)
{
    if (eType == m_eType)
        return true;
    // The source kind is picked in the branches: RTF and HTML convert directly into each other,
    // and other sources go through the plain text converters. MDT_NONE is no target and ends in
    // the default branch with false.
    switch (eType) {
    case MDT_TEXT: return ConvertToPlainText();
    case MDT_RTF: return m_eType == MDT_HTML ? ConvertHTMLToRTF() : ConvertPlainTextToRTF();
    case MDT_HTML: return m_eType == MDT_RTF ? ConvertRTFToHTML() : ConvertPlainTextToHTML();
    default: corestore::Assert("FALSE", kSource, __LINE__); return false;
    }
}

bool CMsgData::ConvertToPlainText()
{
    // Read before the type changes, because GetPlainText chooses its source by type: for RTF and
    // HTML this is the kept rendering, not a fresh one. Line ends become a single "\r", and
    // folding "\r\n" first keeps a pair from turning into two: "a\r\nb\nc" becomes "a\rb\rc".
    std::string text = ReplaceAll(ReplaceAll(GetPlainText(), "\r\n", "\n"), "\n", "\r");
    m_eType = MDT_TEXT;
    SetTextData(text.c_str(), false, true);
    return true;
}

bool CMsgData::ConvertPlainTextToRTF()
{
    if (m_eType != MDT_TEXT) {
        corestore::Assert("MDT_TEXT == CurrentType", kSource, __LINE__);
        return m_eType == MDT_RTF;
    }
    // Taken while the type is still text; once SetRTFData has changed it, GetPlainText would
    // answer from m_csPlainText instead.
    std::string text = GetPlainText();
    rtf_shift::CPlainTextToRTF converter;
    converter.Convert(text, nullptr);
    std::string rtf;
    converter.Export(rtf);
    SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true, true);
    // SetRTFData has just rendered the new RTF to plain text. The original text replaces that
    // rendering, so small differences made by the round trip do not show.
    SetPlainText(text);
    if (m_eType != MDT_RTF)
        corestore::Assert("bRes", kSource, __LINE__);
    return m_eType == MDT_RTF;
}

bool CMsgData::ConvertPlainTextToHTML()
{
    if (m_eType == MDT_HTML)
        return false;
    std::string text = GetPlainText();
    std::string html;
    if (!text.empty()) {
        std::string body;
        // One character reference per character that is not ASCII.
        for (std::size_t pos = 0; pos < text.size();) {
            // DecodeUtf8 moves pos on past the character it reads, which is why the loop has no
            // step of its own. An "é" comes out as "&#233;".
            char32_t c = DecodeUtf8(text, pos);
            if (c >= 128)
                body += "&#" + std::to_string(static_cast<unsigned>(c)) + ";";
            else
                body += static_cast<char>(c);
        }
        // Pairs are folded first, then lone "\r", so every kind of line end gives one tag:
        // "a\r\nb\rc" becomes "a<BR>b<BR>c".
        body = ReplaceAll(ReplaceAll(ReplaceAll(body, "\r\n", "\n"), "\r", "\n"), "\n", "<BR>");
        html = "<HTML><HEAD></HEAD><BODY>" + body + "</BODY></HTML>";
    }
    // The old text is already in a local, so the label can change before the new body is stored.
    // Conversion is off here; turning it on would lead back into this method.
    SetType(MDT_HTML, false);
    StoreText(html);
    Notify(QN_BODY_DATA);
    SetPlainText(text);
    m_eType = MDT_HTML;
    return true;
}

bool CMsgData::ConvertRTFToHTML()
{
    if (m_eType == MDT_HTML)
        return true;
    if (m_eType != MDT_RTF) {
        corestore::Assert("MDT_RTF == CurrentType", kSource, __LINE__);
        return false;
    }
    // With no body there is nothing for the converter to do, and just the type changes.
    if (IsEmpty()) {
        m_eType = MDT_HTML;
        return true;
    }
    // The converter works on this copy in place, RTF going in and HTML coming out. The stored body
    // is replaced after success alone, so a failed conversion leaves RTF bytes under the RTF type.
    // The kept plain text is not rendered again.
    CRowBytes bytes;
    GetUnzippedRowBytes(bytes);
    CRTFHtmlConverter converter;
    _brtrace_("RH2");
    bool bRes = converter.RTFToHtml(bytes, m_csAttachmentDir.c_str());
    _brtrace_(".\n");
    if (!bRes) {
        corestore::Assert("bRes", kSource, __LINE__);
        return false;
    }
    SetBuffer(bytes);
    m_eType = MDT_HTML;
    return true;
}

bool CMsgData::ConvertHTMLToRTF()
{
    if (m_eType == MDT_RTF)
        return true;
    if (m_eType != MDT_HTML) {
        corestore::Assert("MDT_HTML == CurrentType", kSource, __LINE__);
        return false;
    }
    _brtrace_("HR2");
    // Has to run while the body is still HTML: it writes the objects' full paths into the picture
    // sources, and the converter then reads those sources.
    ExpandFileNamesInHTML();
    CRowBytes bytes;
    GetUnzippedRowBytes(bytes);
    CRTFHtmlConverter converter;
    if (!converter.HTMLToRtf(bytes, PictureFolder().c_str())) {
        corestore::Assert("bOk", kSource, __LINE__);
        return false;
    }
    // The converter's output ends with a zero that is not part of the RTF.
    DWORD nSize = bytes.GetBufferSize();
    // An output of "{...}" followed by two zeros is cut back to its closing brace. An output of
    // nothing but zeros ends at size 0, which SetRTFData treats as an empty body.
    while (nSize > 0 && bytes.GetBuffer()[nSize - 1] == 0)
        --nSize;
    SetRTFData(bytes.GetBuffer(), nSize, std::string(), true, true);
    if (m_eType != MDT_RTF)
        return false;
    // The order matters: PlacePictures finds out where the converter put each picture, and
    // ReinsertAttachmentsInRTF then takes the objects out of the RTF and inserts them again at
    // those positions.
    if (!m_Attachments.IsEmpty()) {
        PlacePictures(converter);
        ReinsertAttachmentsInRTF();
    }
    _brtrace_("ConvertHtmlToRtf Ok\n");
    return true;
}

// An attachment folder that was set wins. Otherwise the objects must all lie in one folder: two
// files in the same folder give that folder, while two folders, or one object without a folder,
// give an empty string.
std::string CMsgData::PictureFolder() const
{
    if (!m_csAttachmentDir.empty())
        return m_csAttachmentDir;
    // The pictures may come only from the objects' own folder.
    std::string folder;
    for (CTXAttachments::Itr it(&m_Attachments); it.IsValid(); it.Next()) {
        const std::string path = it.Current()->GetFilePath();
        const std::string own = FileSystem::ExtractPath(path);
        if (own.empty() || (!folder.empty() && own != folder))
            return {};
        folder = own;
    }
    return folder;
}

void CMsgData::PlacePictures(CRTFHtmlConverter& converter)
{
    DWORD nCount = 0;
    if (!converter.GetPictureCount(nCount)) {
        corestore::Assert("bPictureCountOk", kSource, __LINE__);
        return;
    }
    // A different count is reported and no more. The loop below matches pictures to objects by
    // name, not by index, so it can still place those it recognizes.
    if (nCount > 0 && static_cast<int>(nCount) != m_Attachments.Count()) {
        corestore::Assert("nImageCount == pAttachments->Count()", kSource, __LINE__);
        _brtrace_("Atts cnt diff: %d, %d\n", static_cast<int>(nCount), m_Attachments.Count());
    }
    for (DWORD i = 0; i < nCount; ++i) {
        std::string picture;
        if (!converter.GetPictureName(i, picture)) {
            corestore::Assert("FALSE", kSource, __LINE__);
            continue;
        }
        if (picture.empty()) {
            corestore::Assert("0 < csImagePath.GetLength()", kSource, __LINE__);
            continue;
        }
        // The full path is tried first because it is exact; the bare file name is the fallback for
        // a picture that the converter names by another folder.
        int nObject = m_Attachments.FindPath(picture);
        if (nObject < 0)
            nObject = m_Attachments.FindFilename(FileSystem::ExtractFile(picture));
        if (nObject < 0) {
            _brtrace_("Unable to find \"%s\" in attachments list\n", picture.c_str());
            continue;
        }
        CTXAttachment* pObject = m_Attachments.GetAt(nObject);
        long nPos = -1;
        // The RTF may name the picture by the object's path or by the name the converter gave, so
        // both are looked up before giving up.
        if (!GetImagePositionInRTF(pObject->GetFilePath(), nPos) &&
            !GetImagePositionInRTF(picture, nPos)) {
            corestore::Assert("bPositionFound", kSource, __LINE__);
            continue;
        }
        if (nPos < 0) {
            corestore::Assert("-1 < nAbsPos", kSource, __LINE__);
            continue;
        }
        // ReinsertAttachmentsInRTF uses these two values: the position says where the object goes,
        // and the flag makes it a picture instead of a file.
        pObject->SetAbsTextPosition(nPos);
        pObject->SetViewAsImage(true);
    }
}

// Each call loads the whole RTF into the thread's editor and empties the editor afterwards.
// Whatever a caller had in that editor is gone after this call.
bool CMsgData::GetImagePositionInRTF(const std::string& path, long& nPos) const
{
    if (m_eType != MDT_RTF) {
        corestore::Assert("MDT_RTF == CurrentType", kSource, __LINE__);
        return false;
    }
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    if (!pEditor) {
        corestore::Assert("pEditor", kSource, __LINE__);
        return false;
    }
    SetRTFToEditor(pEditor);
    const bool bFound = pEditor->GetImageAbsPosition(path.c_str(), nPos);
    pEditor->New();
    return bFound;
}

void CMsgData::ExpandFileNamesInHTML()
{
    if (m_eType != MDT_HTML) {
        corestore::Assert("MDT_HTML == CurrentType", kSource, __LINE__);
        return;
    }
    std::string html = BodyText();
    if (html.empty()) {
        corestore::Assert("0 < csHTML.GetLength()", kSource, __LINE__);
        return;
    }
    // The body is written back when at least one source changed. The plain text is not rendered
    // again, since a new picture source does not change the words of the page.
    if (ExpandHtmlPictureSources(html, m_Attachments))
        SetHTMLData(html.c_str(), false);
}

// --- Body setters ------------------------------------------------------------------------

void CMsgData::SetTextData(const char* pText, bool bNotify, bool bSetType)
{
    // The type is set directly and not through SetType, so the old content is neither converted
    // nor cleared by type; the lines below replace the body.
    if (bSetType && m_eType != MDT_TEXT) {
        m_eType = MDT_TEXT;
        Notify(QN_BODY_TYPE);
    }
    // Null and an empty string both free the buffer, and then no QN_BODY_DATA is sent.
    if (pText && *pText) {
        StoreText(pText);
        Notify(QN_BODY_DATA);
    } else {
        FreeBuffer();
    }
    // For a text body SetPlainText stores nothing: it compares its argument with the body, clears
    // the kept copy and sends QN_BODY_PLAIN_TEXT. Passing an empty string therefore announces any
    // body that has text in it, and stays silent for an empty one.
    if (bNotify)
        SetPlainText(std::string());
    else
        m_csPlainText.clear();
}

// With bUpdate the plain text is kept in step: a given one is stored, and an empty one means that
// it is rendered from the new body.
void CMsgData::SetRTFData(const BYTE* pBuffer, DWORD nSize, const std::string& plainText, bool bUpdate,
                          bool bSetType)
{
    // Exceptions end here and leave a trace line, so a caller cannot tell from this call that the
    // body was not stored.
    try {
        // The type goes first because SetPlainText, further down, picks its renderer by the type.
        // Conversion is off, as the old body is about to be replaced.
        if (bSetType)
            SetType(MDT_RTF, false);
        if (!pBuffer || nSize == 0) {
            FreeBuffer();
            return;
        }
        SetBuffer(pBuffer, nSize);
        if (bUpdate) {
            if (plainText.empty())
                SetPlainText();
            else
                SetPlainText(plainText);
        }
        Notify(QN_BODY_DATA);
    } catch (const CQBXException& e) {
        _brtrace_("SetRtfData Error\n%s\n", e.GetErrorMessage().c_str());
    } catch (const std::exception& e) {
        _brtrace_("SetRtfData Error\n%s\n", e.what());
    }
}

// Null and an empty string differ here: null frees the buffer and returns without a data
// notification, while an empty string is stored as a body of one zero byte and announced. With
// bUpdate off the kept plain text stays as it is.
void CMsgData::SetHTMLData(const char* pHTML, bool bUpdate)
{
    SetType(MDT_HTML, false);
    if (!pHTML) {
        FreeBuffer();
        return;
    }
    StoreText(pHTML);
    if (bUpdate) {
        std::string text;
        HTML2Text(pHTML, text);
        SetPlainText(text);
    }
    Notify(QN_BODY_DATA);
}

bool CMsgData::SetFromFile(const char* pPath, Type eType)
{
    // Everything old goes before the file is read, so a file that cannot be read leaves an empty
    // text of the requested type and not the previous content.
    Clear();
    SetType(eType, true);
    if (!pPath)
        return false;
    // The text counts its bytes in 32 bits.
    std::string bytes;
    if (fsutil::ReadFile(pPath, &bytes, std::numeric_limits<std::uint32_t>::max()) != 0)
        return false;
    if (eType == MDT_RTF)
        SetRTFData(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()), std::string(),
                   true, true);
    else if (eType == MDT_TEXT)
        SetTextData(StoredBytesToUtf8(UpToZero(reinterpret_cast<const BYTE*>(bytes.data()),
                                                 static_cast<DWORD>(bytes.size())))
                        .c_str(),
                    true, true);
    return true;
}

// --- Plain text --------------------------------------------------------------------------

std::string CMsgData::GetPlainText() const
{
    // For a text body the buffer is the one source, and m_csPlainText is kept empty so that the
    // two cannot drift apart. For the other types this is the kept rendering, which is as fresh as
    // the last SetPlainText.
    if (m_eType == MDT_TEXT)
        return StoredBytesToUtf8(BodyText());
    return m_csPlainText;
}

void CMsgData::GetHTMLData(std::string& out) const
{
    corestore::RaiseUnless(m_eType == MDT_HTML, "GetType()==MDT_HTML", kSource);
    out = BodyText();
}

std::string CMsgData::RenderPlainText() const
{
    std::string text;
    if (m_eType == MDT_RTF) {
        CRowBytes bytes;
        GetUnzippedRowBytes(bytes);
        const char* p = reinterpret_cast<const char*>(bytes.GetBuffer());
        int n = static_cast<int>(bytes.GetBufferSize());
        // A body labelled RTF that does not look like RTF is read as stored text up to its first
        // zero instead of being given to the RTF parser.
        if (n > 0 && IsRTFText(p, n)) {
            rtf_shift::CBytePtrRTFToPlainTextPtrParser parser(bytes.GetBuffer(), bytes.GetBufferSize());
            bool bMore = false;
            parser.Read(text, bytes.GetBufferSize(), bMore);
            if (bMore)
                corestore::Assert("!bMore", kSource, __LINE__);
        } else if (n > 0) {
            text = StoredBytesToUtf8(UpToZero(bytes.GetBuffer(), bytes.GetBufferSize()));
        }
    } else if (m_eType == MDT_HTML) {
        std::string html = BodyText();
        if (!html.empty()) {
            _brtrace_("<SPT>");
            HTML2Text(html, text);
            _brtrace_("</SPT>");
        }
    }
    return text;
}

// Renders the body again and stores the result if it differs. False means that the rendering was
// made and equals the kept text; true covers a changed text, a type without a rendering and a
// failed rendering.
bool CMsgData::SetPlainText()
{
    if (m_eType != MDT_RTF && m_eType != MDT_HTML)
        return true;
    try {
        std::string current = GetPlainText();
        std::string text = RenderPlainText();
        if (text == current)
            return false;
        SetPlainText(text);
        return true;
    } catch (const std::exception&) {
        _brtrace_("CMsgData::SetPlainText exception\n");
        return true;
    }
}

namespace {

// A text with every run of white space (line ends among it) as one blank
// and none at either end: renderings of one body agree on that much.
std::string Folded(const std::string& text)
{
    std::string out;
    bool bBlank = false;
    // Taken as unsigned because std::isspace is undefined for negative values, which the bytes of
    // non-ASCII characters have where char is signed.
    for (unsigned char c : text) {
        if (std::isspace(c)) {
            // A blank is just remembered here and written when another character follows. White
            // space at the start is dropped because the output is still empty, and at the end
            // because nothing follows: "  a\r\n\tb " becomes "a b".
            bBlank = !out.empty();
            continue;
        }
        if (bBlank)
            out += ' ';
        bBlank = false;
        out += static_cast<char>(c);
    }
    return out;
}

}  // namespace

// Adds its findings to the list and changes nothing in the text. The zip block is tried first,
// because a body that does not inflate cannot be rendered either.
void CMsgData::CheckBody(std::vector<std::string>& faults) const
{
    if (IsBufferZipped()) {
        CRowBytes plain;
        if (!::UnZip(m_Buffer, plain)) {
            faults.push_back("its body's zip block does not inflate");
            return;
        }
    }
    // Just an RTF body with a kept text has something to be compared; an empty kept text is not
    // counted as a fault.
    if (m_eType != MDT_RTF || m_csPlainText.empty())
        return;
    try {
        if (Folded(RenderPlainText()) != Folded(m_csPlainText))
            faults.push_back("its body does not render to the text the item tree keeps for it");
    } catch (const std::exception&) {
        faults.push_back("its body cannot be rendered");
    }
}

void CMsgData::SetPlainText(const std::string& text)
{
    // The comparison keeps listeners quiet when nothing changed. Since GetPlainText depends on the
    // type and, for text, on the buffer, both must already be set when this is called.
    if (text == GetPlainText())
        return;
    if (m_eType == MDT_TEXT)
        m_csPlainText.clear();
    else
        m_csPlainText = text;
    Notify(QN_BODY_PLAIN_TEXT);
}

void CMsgData::SetDefaultFont(const LOGFONTA& font)
{
    // No device fonts here to round the description through: it is kept as
    // given, its face name terminated.
    m_DefaultFont = font;
    m_DefaultFont.lfFaceName[LF_FACESIZE - 1] = 0;
    m_bHaveDefaultFont = true;
}

// --- Copying and comparing ------------------------------------------------------------------

void CMsgData::CopyData(const CMsgData& other)
{
    if (&other == this)
        return;
    // Comes before the buffer is copied, because a change of type may convert or clear what is
    // there. The other's embedded objects are not copied by this method; AppendAttachments does
    // that, as it needs the owning item to place their files.
    SetType(other.m_eType, true);
    // Copied in its stored form, zipped or not, without a round through SetBuffer.
    m_Buffer.Copy(other.m_Buffer);
    SetPlainText(other.m_csPlainText);
    Notify(QN_BODY_DATA);
    m_nLastAttID = other.m_nLastAttID;
    m_nCaretPos = other.m_nCaretPos;
    m_bImportedFromOldVer = other.m_bImportedFromOldVer;
    if (other.m_bHaveDefaultFont) {
        SetDefaultFont(other.m_DefaultFont);
        if (!m_bHaveDefaultFont)
            corestore::Assert("m_bHaveDefaultFont", kSource, __LINE__);
    }
}

bool CMsgData::operator==(const CMsgData& other) const
{
    // The body bytes take no part, so two RTF bodies that differ in formatting alone compare as
    // equal.
    return m_eType == other.m_eType && m_csPlainText == other.m_csPlainText && m_Attachments == other.m_Attachments;
}

bool CMsgData::IsSimilarTo(const CMsgData& other) const
{
    return m_eType == other.m_eType && m_Attachments.IsSimilarTo(other.m_Attachments);
}

unsigned CMsgData::GetMemSizeEstimate(bool bIncludeItself) const
{
    // The buffer counts with its stored size, zipped if it is zipped, and the 1 stands for the
    // string's terminating zero.
    return m_Attachments.GetMemSizeEstimate(false) + m_Buffer.GetBufferSize() +
           static_cast<unsigned>(m_csPlainText.size()) + 1 + (bIncludeItself ? sizeof(*this) : 0);
}

unsigned CMsgData::GetDiskSizeEstimate() const
{
    // Follows the record Save writes: 4 bytes for the type and 4 for the object count make the 8,
    // and each object adds 4 for its kind. Two objects give 16 bytes before the body and the
    // objects' own records.
    return 8 + 4 * static_cast<unsigned>(m_Attachments.Count()) + m_Buffer.GetBufferSize() +
           m_Attachments.GetDiskSizeEstimate();
}

// --- Appending -----------------------------------------------------------------------------

void CMsgData::AppendText(const std::string& text)
{
    if (m_eType != MDT_TEXT)
        corestore::Assert("GetType() == MDT_TEXT", kSource, __LINE__);
    // A body of another type is not carried over; the result is then the given text alone.
    // AppendString converts to text first and so keeps the old words.
    std::string all = (m_eType == MDT_TEXT ? GetPlainText() : std::string()) + text;
    SetTextData(all.c_str(), true, true);
}

void CMsgData::AppendString(const char* pText)
{
    SetType(MDT_TEXT, true);
    AppendText(pText ? pText : "");
}

// --- Moving the item to another data file ---------------------------------------------------

namespace {
// The data file that holds the item now, its storage open (a storage let
// go after loading is opened again), or null.
std::shared_ptr<CSaveLoad> FileOf(CElement* pItem)
{
    CQBX* pQBX = pItem ? pItem->GetQBX() : nullptr;
    std::shared_ptr<CSaveLoad> pSL = pQBX ? pQBX->GetSaveLoadManager().GetSaveLoad(pItem, false) : nullptr;
    return pSL && pSL->ReopenedStorage() ? pSL : nullptr;
}
}  // namespace

bool CMsgData::DeployForReading(CElement* pItem)
{
    std::shared_ptr<CSaveLoad> pSL = FileOf(pItem);
    // A file opened to be read lets its storage go after loading, without a
    // path to open it again by: it is opened once more, read-only.
    if (!pSL) {
        CQBX* pQBX = pItem ? pItem->GetQBX() : nullptr;
        pSL = pQBX ? pQBX->GetSaveLoadManager().GetSaveLoad(pItem, false) : nullptr;
        if (!pSL || !pSL->IsInspectOnly() || !pSL->ReopenStorage())
            return false;
    }
    // A text without embedded objects succeeds as well, since there is nothing to unpack.
    if (m_Attachments.Count() > 0)
        CElement::DeployAttachments(pItem, &m_Attachments, pSL.get());
    return true;
}

void CMsgData::PrepareMoveToAnotherFile(CElement* pItem)
{
    std::shared_ptr<CSaveLoad> pSL = FileOf(pItem);
    if (!pSL || m_Attachments.Count() == 0)
        return;
    // The files must be out on disk before the item's storage is removed below, as the storage may
    // hold the only copy. The paths are then noted as the originals, which is where
    // CommitMoveToAnotherFile copies from.
    CElement::DeployAttachments(pItem, &m_Attachments, pSL.get());
    for (CTXAttachments::Itr it(&m_Attachments); it.IsValid(); it.Next())
        it.Current()->SetOriginalFilePath(it.Current()->GetFilePath());
    std::string storage;
    if (pSL->GetNodeAttachmentStorageName(storage, pItem->GetID(), true)) {
        HRESULT hRes = pSL->RemoveFromAttachmentStorage(storage.c_str());
        if (FAILED(hRes))
            _brassert_("SUCCEEDED(hRes)", kSource, __LINE__);
    }
}

void CMsgData::CommitMoveToAnotherFile(CElement* pItem)
{
    // Looked up by the item again, so the item must already belong to the new data file when this
    // is called; otherwise the files would go back to the old one.
    std::shared_ptr<CSaveLoad> pSL = FileOf(pItem);
    if (!pSL)
        return;
    const std::string folder = pSL->GetNodeAttachmentFolder(pItem);
    FileSystem::MakePath(folder.c_str());
    if (m_Attachments.Count() == 0)
        return;
    for (CTXAttachments::Itr it(&m_Attachments); it.IsValid(); it.Next()) {
        CTXAttachment* pObject = it.Current();
        const std::string original = pObject->GetOriginalFilePath();
        const std::string name = CTXAttachment::SafeFileName(original);
        if (name.empty())
            continue;
        std::string target = FileSystem::CreateFilePath(folder.c_str(), name.c_str());
        if (target == original)
            continue;
        // A file of that name in the target folder is another one's: this
        // one takes a free name rather than its bytes.
        if (!FileSystem::MakeUniqueFileName(target))
            continue;
        // Copy first, remove afterwards: if the copy fails, the object still points at its old
        // file and that file still exists.
        if (fsutil::CopyFile(original, target) != 0)
            continue;
        FileSystem::RemoveFile(original.c_str());
        pObject->SetFilePath(target);
        pObject->SetOriginalFilePath(target);
        // The stream name belonged to the storage in the file the item has left, so it is cleared
        // before the object is packed into the new one.
        pObject->SetStreamName({});
    }
    pSL->CreateNodeAttachmentStorage(pItem->GetID());
    PackAfterMove(pItem, pSL.get());
}

void CMsgData::RollbackMoveToAnotherFile(CElement* pItem)
{
    std::shared_ptr<CSaveLoad> pSL = FileOf(pItem);
    // PrepareMoveToAnotherFile has removed the item's storage, so the files are packed once more
    // into the data file that holds the item now.
    if (pSL && m_Attachments.Count() > 0)
        PackAfterMove(pItem, pSL.get());
}

void CMsgData::PackAfterMove(CElement* pItem, CSaveLoad* pSL)
{
    // The files stay in the item's folder, and the next save packs them.
    try {
        CElement::PackAttachments(pItem, &m_Attachments, pSL, false);
    } catch (const CQBXException& e) {
        _brtrace_("CMsgData pack attachments after a move\n%s\n", e.GetErrorMessage().c_str());
    }
}

// --- Storage -------------------------------------------------------------------------------

void CMsgData::Save(CElement* pOwner, CQBXStreamHelper& sh, bool bTextInStream)
{
    // Packing is a step of the save: a file that could not be stored fails
    // it, as a failed write of the record does. A record of no item, or one
    // written with no data file to hold its files, packs nothing.
    if (sh.GetSaveLoad() && pOwner && sh.GetSaveLoad()->ReopenedStorage())
        CElement::PackAttachments(pOwner, &m_Attachments, sh.GetSaveLoad(), false);
    const int nVersion = sh.GetStreamVersion();
    // From here on the order of the fields is the format: Load reads them in the same order and
    // under the same version checks, so a change here needs its counterpart there.
    sh << static_cast<std::int32_t>(m_eType);
    // A text body may be left out because the caller keeps it as the item's text; Load then
    // receives it back through pItemText.
    if (bTextInStream || m_eType != MDT_TEXT) {
        if (sh.GetConfidentialMode()) {
            if (m_eType == MDT_RTF) {
                CRowBytes fixed;
                // The size of the array includes the terminating zero, so the stored block ends
                // with one.
                fixed.Assign(reinterpret_cast<const BYTE*>(kConfidentialRtf), sizeof(kConfidentialRtf));
                fixed.Save(sh);
            } else {
                sh << std::int32_t(0);
            }
        } else if (nVersion < kVersionUnzippedBelow && IsBufferZipped()) {
            // Streams below version 1016 get the body inflated; the copy is local, and the body in
            // memory stays zipped.
            CRowBytes plain;
            GetUnzippedRowBytes(plain);
            plain.Save(sh);
        } else {
            m_Buffer.Save(sh);
        }
    }
    if (bTextInStream)
        sh << m_csPlainText;
    sh << static_cast<std::int32_t>(m_Attachments.Count());
    for (CTXAttachments::Itr it(&m_Attachments); it.IsValid(); it.Next()) {
        sh << static_cast<std::int32_t>(it.Current()->GetType());
        it.Current()->Save(sh);
    }
    // Later fields follow by version. A stream of 1015 ends after the import flag, one of 1022 has
    // the caret but no font, and from 1023 on all are written.
    if (nVersion >= kVersionImported)
        sh << m_bImportedFromOldVer;
    if (nVersion >= kVersionCaret)
        sh << static_cast<std::int32_t>(m_nCaretPos);
    if (nVersion >= kVersionFont) {
        sh << std::int32_t(m_bHaveDefaultFont ? 1 : 0);
        if (m_bHaveDefaultFont)
            sh << m_DefaultFont;
    }
}

void CMsgData::Load(CElement* pOwner, CQBXStreamHelper& sh, const char* pItemText, bool bTextInStream)
{
    const int nVersion = sh.GetStreamVersion();
    std::int32_t nType = 0;
    sh >> nType;
    // Set directly, so loading sends no type notification and converts nothing.
    m_eType = static_cast<Type>(nType);
    bool bBlockRead = false;
    FreeBuffer();
    if (bTextInStream) {
        m_Buffer.Load(sh);
        bBlockRead = true;
        // The string is read for every type to keep the stream in step, and then dropped for a
        // text body, whose buffer is its own plain text.
        sh >> m_csPlainText;
        if (m_eType == MDT_TEXT)
            m_csPlainText.clear();
    } else if (m_eType == MDT_TEXT) {
        // The extra byte takes the terminating zero along. The text goes in without passing
        // through SetBuffer, so it stays unzipped even when it is large.
        if (pItemText && *pItemText)
            m_Buffer.Assign(reinterpret_cast<const BYTE*>(pItemText), std::strlen(pItemText) + 1);
        m_csPlainText.clear();
    } else {
        m_csPlainText = pItemText ? pItemText : "";
        m_Buffer.Load(sh);
        bBlockRead = true;
    }
    if (bBlockRead && nVersion == kVersionUnzippedBelow &&
        IsZippedWithoutMarker(m_Buffer.GetBuffer(), m_Buffer.GetBufferSize())) {
        // Inflated and zipped again, so that the block gets the marker IsBufferZipped looks for.
        // If either step fails the block stays as it was read.
        CRowBytes plain, zipped;
        if (UnZipWithoutMarker(m_Buffer, plain) && ::Zip(plain, zipped))
            m_Buffer = std::move(zipped);
        else
            _brtrace_("CMsgData::Load old zip header exception\n");
    }
    if ((m_eType == MDT_TEXT || m_eType == MDT_HTML) && !IsEmpty() && !IsBufferZipped()) {
        DWORD nSize = m_Buffer.GetBufferSize();
        // Terminated by one more byte, so that no character of a damaged
        // body is lost.
        if (m_Buffer.GetBuffer()[nSize - 1] != 0 && m_Buffer.ReAllocBuffer(nSize + 1, false))
            m_Buffer.GetBuffer()[nSize] = 0;
    }
    std::int32_t nCount = 0;
    // The check comes before anything is created: a count of 100 needs at least 800 bytes left in
    // the stream. Negative counts are caught first, and the product is made in 64 bits so that it
    // cannot overflow.
    sh >> nCount;
    // Each object takes at least its kind and the fixed part of its record.
    if (nCount < 0 || static_cast<std::uint64_t>(nCount) * 8 > sh.GetRemaining())
        CQBXException::RaiseError("nCount <= remaining", "Embedded object count larger than its stream", kSource,
                                  __LINE__);
    m_Attachments.RemoveAll(true);
    m_nLastAttID = 0;
    for (std::int32_t i = 0; i < nCount; ++i) {
        std::int32_t nKind = 0;
        sh >> nKind;
        // Owns the object until it is in the list, so it is freed if reading its record raises an
        // exception.
        std::unique_ptr<CTXAttachment> pObject;
        if (nKind == CTXAttachment::ATT_FILE)
            pObject = std::make_unique<CTXFileAttachment>(pOwner);
        else if (nKind == CTXAttachment::ATT_PICTURE)
            pObject = std::make_unique<CTXPictureAttachment>(pOwner);
        else
            corestore::Raise("!TEXT(\"Unknown attacment type\")", nullptr, kSource, __LINE__);
        pObject->Load(sh);
        // Ends up as the highest id among the loaded objects, or 0 when there are none.
        m_nLastAttID = std::max(m_nLastAttID, pObject->GetObjectId());
        m_Attachments.Add(pObject.release());
    }
    if (nVersion >= kVersionImported)
        sh >> m_bImportedFromOldVer;
    if (nVersion >= kVersionCaret) {
        std::int32_t nCaret = 0;
        sh >> nCaret;
        m_nCaretPos = nCaret;
    }
    if (nVersion >= kVersionFont) {
        std::int32_t nFontFlags = 0;
        sh >> nFontFlags;
        if (nFontFlags & 1) {
            LOGFONTA font;
            sh >> font;
            SetDefaultFont(font);
        }
    }
    // A file opened to be read is never written back: its embedded files
    // stay in it until a reader asks for one (DeployForReading).
    if (sh.GetSaveLoad() && pOwner && !sh.GetSaveLoad()->IsInspectOnly())
        CElement::DeployAttachments(pOwner, &m_Attachments, sh.GetSaveLoad());
}

// --- Editing, joining, embedded objects of another text ------------------------------------

void CMsgData::SetRTFToEditor(CRtfOfscreenEditor* pEditor) const
{
    if (!pEditor) {
        corestore::Assert("pEditor", kSource, __LINE__);
        return;
    }
    CRowBytes bytes;
    GetUnzippedRowBytes(bytes);
    // An empty body clears the editor, so that nothing from its previous use remains in it.
    if (bytes.GetBufferSize() == 0)
        pEditor->New();
    else
        pEditor->SetRtf(bytes.GetBuffer(), static_cast<long>(bytes.GetBufferSize()));
}

void CMsgData::GetRTFFromEditor(CRtfOfscreenEditor* pEditor)
{
    if (!pEditor) {
        corestore::Assert("pEditor", kSource, __LINE__);
        return;
    }
    std::string rtf;
    if (!pEditor->GetRtf(rtf))
        return;
    // The text becomes RTF whatever it was before, and its plain text is rendered again. If the
    // editor gives no RTF, the method has already returned and the old body stands.
    SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true, true);
}

int CMsgData::ReplaceString(const char* pFind, const char* pReplacement)
{
    if (!pFind || !*pFind)
        return 0;
    const std::string replacement = pReplacement ? pReplacement : "";
    if (m_eType == MDT_HTML) {
        corestore::Assert("GetType()!=MDT_HTML", kSource, __LINE__);
        return 0;
    }
    if (m_eType == MDT_TEXT) {
        const std::string text = GetPlainText();
        const std::string find = pFind;
        int nCount = 0;
        // Counts hits that do not overlap, stepping just as ReplaceAll does, so the number agrees
        // with what is replaced: "aa" in "aaa" counts once. Without a hit the body is not stored
        // again and nothing is notified.
        for (std::size_t pos = text.find(find); pos != std::string::npos; pos = text.find(find, pos + find.size()))
            ++nCount;
        if (nCount > 0)
            SetTextData(ReplaceAll(text, find, replacement).c_str(), true, true);
        return nCount;
    }
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    if (!pEditor)
        return 0;
    SetRTFToEditor(pEditor);
    long nCount = pEditor->Replace(pFind, replacement.c_str());
    if (nCount > 0) {
        std::string rtf;
        if (pEditor->GetRtf(rtf))
            SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true,
                       false);
    }
    pEditor->New();
    // A negative answer from the editor is reported as no replacement.
    return static_cast<int>(std::max(0L, nCount));
}

// This text's type mostly decides the result: HTML stays HTML and RTF stays RTF, while plain text
// stays plain unless RTF is joined to it. If either side has no type, nothing happens.
void CMsgData::Join(const CMsgData& other, const std::string& separator)
{
    if (m_eType == MDT_NONE || other.m_eType == MDT_NONE)
        return;
    const std::string crlf = "\r\n";
    if (m_eType == MDT_HTML) {
        std::string html = BodyText();
        // An HTML page takes in the other's plain text, not its formatting, with line ends turned
        // into tags.
        std::string tail = "<BR>" + separator + ReplaceAll(other.GetPlainText(), "\r\n", "<br>");
        CHTMLInserter(html).InsertTail(tail.c_str());
        SetHTMLData(html.c_str(), true);
        return;
    }
    std::string otherHtmlText;
    if (other.m_eType == MDT_HTML) {
        std::string html;
        other.GetHTMLData(html);
        _brtrace_(m_eType == MDT_TEXT ? "<Join>" : "<Join2>");
        HTML2Text(html, otherHtmlText);
        _brtrace_(m_eType == MDT_TEXT ? "</Join>" : "</Join2>");
    }
    if (m_eType == MDT_TEXT && other.m_eType != MDT_RTF) {
        std::string otherText = other.m_eType == MDT_HTML ? otherHtmlText : other.GetPlainText();
        SetTextData((GetPlainText() + separator + crlf + otherText).c_str(), true, true);
        return;
    }
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    if (!pEditor) {
        corestore::Assert("FALSE", kSource, __LINE__);
        return;
    }
    pEditor->New();
    // Plain text joined by RTF would lose the other's formatting if it stayed text. The other's
    // RTF is loaded instead, this text is put in front of it, and GetRTFFromEditor turns this text
    // into RTF.
    if (m_eType == MDT_TEXT) {
        other.SetRTFToEditor(pEditor);
        pEditor->PrependText((GetPlainText() + separator + crlf).c_str());
    } else if (other.m_eType == MDT_TEXT) {
        SetRTFToEditor(pEditor);
        pEditor->AppendText((separator + crlf + other.GetPlainText()).c_str());
    } else if (other.m_eType == MDT_HTML) {
        SetRTFToEditor(pEditor);
        pEditor->AppendText((crlf + separator + otherHtmlText).c_str());
    } else {
        // The host stores the joined body itself. Returning here is needed: the editor has been
        // emptied, and reading it back below would overwrite the result.
        JoinThroughHost(other, separator + crlf);
        pEditor->New();
        return;
    }
    GetRTFFromEditor(pEditor);
    pEditor->New();
}

void CMsgData::JoinThroughHost(const CMsgData& other, const std::string& separatorLine)
{
    // RTF behind RTF is put together by the host, piece by piece.
    CRTFRequest request;
    auto send = [&request](std::int32_t nCode, const void* pArg, bool bChecked) {
        request.m_nCode = nCode;
        request.m_pArg1 = pArg;
        request.m_pArg2 = nullptr;
        request.m_nLevel = -1;
        LRESULT lRes = SendRTFRequest(request);
        if (bChecked && lRes != 1)
            corestore::Assert("1 == lRes", kSource, __LINE__);
        return lRes;
    };
    // If the host does not accept the start, nothing more is sent and the body stays as it is.
    if (send(CRTFRequest::kBegin, nullptr, true) != 1)
        return;
    // The order of the requests is the order of the result: this body, the separator, the other
    // body. The store request names this text as the target, and its answer is not checked.
    send(CRTFRequest::kMsgData, this, true);
    send(CRTFRequest::kText, separatorLine.c_str(), true);
    send(CRTFRequest::kMsgData, &other, true);
    send(CRTFRequest::kStore, this, false);
    send(CRTFRequest::kEnd, nullptr, true);
}

void CMsgData::AppendAttachments(CElement* pOwner, const CMsgData& other)
{
    if (other.m_Attachments.IsEmpty())
        return;
    if (!pOwner) {
        corestore::Assert("pThis", kSource, __LINE__);
        return;
    }
    CQBX* pQBX = pOwner->GetQBX();
    if (!pQBX) {
        corestore::Assert("!\"pQBX is NULL\"", kSource, __LINE__);
        return;
    }
    const std::string folder = xdg::GetPrivateTempFolder() + "/" + pOwner->GetID().GetIDString();
    FileSystem::MakePath(folder.c_str());
    // Registered before the first file is copied, so the folder is covered even if a copy below
    // fails.
    pQBX->ClearTmpFolderOnExit(folder);
    for (CTXAttachments::Itr it(&other.m_Attachments); it.IsValid(); it.Next()) {
        const CTXAttachment* pSource = it.Current();
        if (!pSource) {
            corestore::Assert("!\"Attachment pointer is NULL\"", kSource, __LINE__);
            continue;
        }
        const std::string source = pSource->GetFilePath();
        const std::string name = CTXAttachment::SafeFileName(source);
        const std::string target = folder + "/" + name;
        // One file that cannot be copied costs just its own object; the rest are still taken.
        if (name.empty() || fsutil::CopyFile(source, target) != 0) {
            corestore::Assert("!\"File was not copied.\"", kSource, __LINE__);
            continue;
        }
        std::unique_ptr<CTXAttachment> pCopy;
        if (pSource->GetType() == CTXAttachment::ATT_FILE)
            pCopy = std::make_unique<CTXFileAttachment>(pOwner);
        else if (pSource->GetType() == CTXAttachment::ATT_PICTURE)
            pCopy = std::make_unique<CTXPictureAttachment>(pOwner);
        else {
            corestore::Assert("!TEXT(\"Unknown attacment type\")", kSource, __LINE__);
            continue;
        }
        // Position, id and display flag come over unchanged, while both paths point at the new
        // copy, so the added object does not depend on the other text's files.
        pCopy->SetAbsTextPosition(pSource->GetAbsTextPosition());
        pCopy->SetObjectId(pSource->GetObjectId());
        pCopy->SetStreamName(pSource->GetStreamName());
        long nLine = 0, nColumn = 0;
        pSource->GetTextPosition(nLine, nColumn);
        pCopy->SetTextPosition(nLine, nColumn);
        pCopy->SetViewAsImage(pSource->GetViewAsImage());
        pCopy->SetFilePath(target);
        pCopy->SetOriginalFilePath(target);
        m_Attachments.Add(pCopy.release());
    }
}

// --- Editing through the thread's editor ----------------------------------------------------

CRtfOfscreenEditor* CMsgData::LoadIntoEditor() const
{
    // This replaces whatever the thread's editor held. The editor works on its own copy: a change
    // made in it reaches the body when a caller stores the editor's RTF again.
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    if (!pEditor)
        return nullptr;
    if (m_eType == MDT_HTML)
        corestore::Assert("GetType()!=MDT_HTML", kSource, __LINE__);
    if (m_eType == MDT_TEXT)
        pEditor->SetPlainText(GetPlainText().c_str());
    else
        SetRTFToEditor(pEditor);
    return pEditor;
}

long CMsgData::SearchString(const char* pText, long nStart, bool bForward, long* pFoundPos, int* pFoundLen)
{
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    // Without an editor or a search text the two output values are left unwritten, so a caller
    // should look at them after a result other than -1.
    if (!pEditor || !pText || !*pText)
        return -1;
    long nFound = pEditor->Search(pText, nStart, !bForward, nullptr, nullptr);
    if (pFoundPos)
        *pFoundPos = nFound;
    if (pFoundLen) {
        // The length is in characters, not bytes: UTF-8 continuation bytes, which start with the
        // bits 10, are skipped, so "né" with its 3 bytes counts as 2.
        int nChars = 0;
        for (const char* p = pText; *p; ++p)
            nChars += (static_cast<unsigned char>(*p) & 0xC0) != 0x80;
        *pFoundLen = nFound < 0 ? 0 : nChars;
    }
    return nFound;
}

int CMsgData::DeleteBlock(int nStart, int nEnd)
{
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    if (!pEditor)
        return 0;
    int nRes = pEditor->DeleteBlock(nStart, nEnd);
    if (nRes != 0) {
        std::string rtf;
        if (pEditor->GetRtf(rtf))
            SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), std::string(), true,
                       false);
    }
    return nRes;
}

void CMsgData::DeleteAttachments()
{
    if (m_eType == MDT_HTML) {
        corestore::Assert("GetType()!=MDT_HTML", kSource, __LINE__);
        return;
    }
    CRtfOfscreenEditor* pEditor = CRtfOfscreenEditor::GetThreadInstance();
    if (!pEditor)
        return;
    SetRTFToEditor(pEditor);
    pEditor->DeleteAttachments();
    // Only the RTF changes. The objects stay in m_Attachments, from where ReinsertAttachmentsInRTF
    // can put them back.
    GetRTFFromEditor(pEditor);
}

int CMsgData::GetLine(int nLine, std::string& text)
{
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    return pEditor ? pEditor->GetLine(nLine, text) : -1;
}

int CMsgData::GetTotalLines()
{
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    return pEditor ? static_cast<int>(pEditor->GetTotalLines()) : -1;
}

HGLOBAL CMsgData::GetRtfBlock(int nStart, int nEnd, long& nSize)
{
    // Set first, so that a null result comes with size 0 when there is no editor.
    nSize = 0;
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    return pEditor ? pEditor->GetRtfBlock(nStart, nEnd, nSize) : nullptr;
}

HGLOBAL CMsgData::GetRtfBlock2(int nStartLine, int nStartColumn, int nEndLine, int nEndColumn, long& nSize)
{
    nSize = 0;
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    if (!pEditor)
        return nullptr;
    // Both places are turned into absolute positions in the same loaded text, so they fit the
    // block request that follows.
    long nStart = pEditor->RowColToAbs(nStartLine, nStartColumn);
    long nEnd = pEditor->RowColToAbs(nEndLine, nEndColumn);
    return pEditor->GetRtfBlock(nStart, nEnd, nSize);
}

void CMsgData::AppendStringToRTF(const char* pText)
{
    if (CRtfOfscreenEditor* pEditor = LoadIntoEditor())
        pEditor->AppendText(pText ? pText : "");
}

void CMsgData::PrependStringToRTF(const char* pText)
{
    if (CRtfOfscreenEditor* pEditor = LoadIntoEditor())
        pEditor->PrependText(pText ? pText : "");
}

int CMsgData::AppendRTFBuff(const BYTE* pBytes, long nLength)
{
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    return pEditor ? pEditor->AppendRTFBuff(pBytes, nLength) : 0;
}

void CMsgData::ReinsertAttachmentsInRTF()
{
    _brtrace_("Reins atts\n");
    CRtfOfscreenEditor* pEditor = nullptr;
    if (m_eType == MDT_HTML)
        corestore::Assert("GetType()!=MDT_HTML", kSource, __LINE__);
    else if (!m_Attachments.IsEmpty())
        pEditor = CRtfOfscreenEditor::GetThreadInstance();
    if (!pEditor) {
        _brtrace_("Reins atts OK!\n");
        return;
    }
    SetRTFToEditor(pEditor);
    _brtrace_("Del atts...");
    // The old objects go first; otherwise each would be in the text twice after the loop.
    pEditor->DeleteAttachments();
    _brtrace_("del ok\n");
    for (CTXAttachments::Itr it(&m_Attachments); it.IsValid(); it.Next()) {
        CTXAttachment* pObject = it.Current();
        const std::string path = pObject->GetFilePath();
        if (path.empty() || !FileSystem::FileExists(path.c_str())) {
            corestore::Assert("bAttachPathExists", kSource, __LINE__);
            continue;
        }
        long nLine = 0, nColumn = 0;
        // An absolute position, such as the one PlacePictures sets, takes precedence over the
        // stored line and column.
        if (pObject->GetAbsTextPosition() >= 0) {
            pEditor->AbsToRowCol(pObject->GetAbsTextPosition(), nLine, nColumn);
        } else {
            corestore::Assert("-1 < nAbsPos", kSource, __LINE__);
            pObject->GetTextPosition(nLine, nColumn);
            // A column of -1 means the line field holds an absolute position.
            if (nColumn == -1)
                pEditor->AbsToRowCol(nLine, nLine, nColumn);
        }
        nLine = std::max(0L, std::min(nLine, pEditor->GetTotalLines() - 1));
        if (nColumn > 0) {
            std::string line;
            // The column is held below the value GetLine answers: with 5 as the answer, column 9
            // becomes 4. An answer of 0 or less gives column 0.
            nColumn = std::max(0L, std::min(nColumn, static_cast<long>(pEditor->GetLine(nLine, line)) - 1));
        }
        nColumn = std::max(0L, nColumn);
        // The corrected place is stored in the object, so it matches where the object is really
        // inserted.
        pObject->SetTextPosition(nLine, nColumn);
        pEditor->SetCursorPos(nLine, nColumn);
        const bool bPicture = pObject->GetViewAsImage();
        _brtrace_(bPicture ? "Ins img\n" : "Ins atch\n");
        const SIZE* pSize = bPicture && pObject->IsCustomSize() ? &pObject->GetViewSize() : nullptr;
        if (!pEditor->InsertAttachment(path.c_str(), bPicture ? 2 : 1, pObject->InAttachmentDir(), pSize))
            corestore::Assert("bInsertedOk", kSource, __LINE__);
    }
    // Read back once after all insertions, which stores the body and renders its plain text a
    // single time.
    GetRTFFromEditor(pEditor);
    _brtrace_("Reins atts OK!\n");
}

void CMsgData::ReplaceBlock(long nStart, long nLength, const char* pText)
{
    if (nStart < 0 || nLength < 0)
        return;
    const std::string with = pText ? pText : "";
    if (m_eType == MDT_TEXT) {
        // Characters to bytes: the editor counts UTF-8 sequences as one.
        const std::string text = GetPlainText();
        // Gives the byte at which the character with this index starts. In "aéb" character 2
        // starts at byte 3, because the second byte of "é" is not counted. An index past the end
        // gives the size of the text.
        auto byteAt = [&text](long nChars) {
            std::size_t i = 0;
            for (long n = 0; i < text.size(); ++i) {
                if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80 && n++ == nChars)
                    break;
            }
            return i;
        };
        const std::size_t from = byteAt(nStart);
        // An end beyond the text is clipped to its end, while a start at or beyond the end changes
        // nothing. Replacing 1 character from 1 in "aéb" with "e" takes bytes 1 to 3 and gives
        // "aeb".
        const std::size_t to = byteAt(nStart + nLength);
        if (from < text.size())
            SetTextData((text.substr(0, from) + with + text.substr(to)).c_str(), true, true);
        return;
    }
    CRtfOfscreenEditor* pEditor = LoadIntoEditor();
    if (!pEditor || m_eType == MDT_HTML)
        return;
    if (nLength > 0)
        pEditor->DeleteBlock(nStart, nStart + nLength);
    long nLine = 0, nColumn = 0;
    // Worked out after the deletion. The removed block began at nStart, so that position still
    // marks the place for the new text.
    pEditor->AbsToRowCol(nStart, nLine, nColumn);
    pEditor->SetCursorPos(nLine, nColumn);
    pEditor->InsertText(with.c_str());
    GetRTFFromEditor(pEditor);
}
