#include "components/converter/elements/DocData.h"

#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/CollectionData.h"
#include "corestore/datafile/RowBytes.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/logbook/logbook.h"
#include "platform/rtfshift/oldnote.h"
#include "platform/wintypes/codepage.h"
#include "wintools/DIB.h"
#include "corestore/texts/TXAttachment.h"

#include <algorithm>
#include <vector>

namespace old_qb {

QBX_IMPLEMENT_SERIAL(CDocData, CElementData, 0)

namespace {

constexpr char kBegin = 0x01;
constexpr char kCommandEnd = 0x02;
constexpr char kCommentSplit = 0x03;

bool Bit(unsigned word, int bit)
{
    return ((word >> bit) & 1u) != 0;
}

// The old text without its attachment commands.
std::string WithoutAttachmentCommands(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == kBegin && i + 1 < text.size() && text[i + 1] == 'A') {
            std::size_t len = rtf_shift::OldCommandLength(text, i);
            i += len ? len : 1;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

// The length of the layout or print command at text[at], or 0.
std::size_t LayoutOrPrintAt(const std::string& text, std::size_t at)
{
    if (at + 1 >= text.size() || text[at] != kBegin || (text[at + 1] != 'L' && text[at + 1] != 'P'))
        return 0;
    std::size_t end = text.find(kCommandEnd, at);
    return end == std::string::npos ? 0 : end - at + 1;
}

}  // namespace

void CDocData::InsertAtCaret(const CString& inserted)
{
    std::size_t from = 0;
    while (std::size_t len = LayoutOrPrintAt(inserted, from))
        from += len;
    if (from >= inserted.size())
        return;
    std::size_t at = static_cast<std::size_t>(std::max<LONG>(0, m_CaretPos));
    if (at > m_strText.size()) {
        QBX_ASSERT(at <= m_strText.size());
        at = m_strText.size() ? m_strText.size() - 1 : 0;
    }
    while (std::size_t len = LayoutOrPrintAt(m_strText, at))
        at += len;
    // Never behind the end byte.
    if (!m_strText.empty() && at >= m_strText.size())
        at = m_strText.size() - 1;
    m_strText.insert(at, inserted, from, CString::npos);
    m_CaretPos = static_cast<LONG>(at);
}

CString CDocData::GetTypeName() const
{
    if (parent && parent->GetFormElement())
        return "Field";
    return "Note";
}

void CDocData::SetText(const CString& plainText)
{
    CString text;
    text.reserve(plainText.size() + 1);
    for (std::size_t i = 0; i < plainText.size(); ++i) {
        if (plainText[i] == '\r' && i + 1 < plainText.size() && plainText[i + 1] == '\n')
            continue;
        text.push_back(plainText[i] == '\n' ? '\r' : plainText[i]);
    }
    text.push_back(kEnd);
    m_strText = std::move(text);
}

void CDocData::SetStoredText(const CString& text)
{
    m_strText = text;
    if (m_strText.empty() || m_strText.back() != kEnd)
        m_strText.push_back(kEnd);
}

CString CDocData::GetPlainText() const
{
    CString out;
    const std::size_t n = m_strText.size();
    for (std::size_t i = 0; i < n;) {
        char c = m_strText[i];
        if (c == kEnd)
            break;
        if (c == '\r') {
            out += "\r\n";
            ++i;
            continue;
        }
        if (c != kBegin) {
            out.push_back(c);
            ++i;
            continue;
        }
        std::size_t end = m_strText.find(kCommandEnd, i + 1);
        if (end == CString::npos)
            end = n;
        if (i + 1 < n && m_strText[i + 1] == 'C') {
            const bool visible = i + 2 < n && m_strText[i + 2] == 'N';
            std::size_t from = i + 4;
            if (visible) {
                std::size_t to = from;
                while (to < end && m_strText[to] != kCommentSplit)
                    ++to;
                if (from < to)
                    out.append(m_strText, from, to - from);
            } else {
                std::size_t split = m_strText.find(kCommentSplit, from);
                if (split != CString::npos && split < end)
                    out.append(m_strText, split + 1, end - split - 1);
            }
        }
        i = end + 1;
    }
    return out;
}

void CDocData::Serialize(CArchive& ar)
{
    CElementData::Serialize(ar);
    QBX_CONVLOG("Starting CDocData::Serialize");
    const int v = GetVersion(ar);
    if (ar.IsStoring()) {
        if (v < 74)
            ar << static_cast<WORD>(m_CaretPos);
        else
            ar << m_CaretPos;
        if (!IsExternalForWrite())
            ar << m_strText;
        const bool attachments = !m_Attachments.IsEmpty() && !IsExternalForWrite();
        if (v < 49) {
            ar << static_cast<BYTE>(((m_nNoteFlags & 0x07) << 1) | (attachments ? 1 : 0));
        } else {
            WORD flags = static_cast<WORD>(((m_nNoteFlags & 0x07) << 1) | 0x10 | (attachments ? 1 : 0));
            if (m_dwFlagsD & FD_OLD_NOTE_BIT)
                flags |= 0x80;
            if (Bit(m_nNoteFlags, 4))
                flags |= 0x100;
            if (Bit(m_nNoteFlags, 5))
                flags |= 0x200;
            ar << flags;
        }
        if (attachments)
            m_Attachments.Serialize(ar);
    } else {
        if (v < 74) {
            WORD caret = 0;
            ar >> caret;
            m_CaretPos = caret;
        } else {
            ar >> m_CaretPos;
        }
        if (IsExternal()) {
            m_CaretPos = 0;
        } else {
            CString text;
            ar >> text;
            SetStoredText(text);
        }
        if (v < 45) {
            BYTE skipped = 0;
            ar >> skipped;
        }
        bool attachments = false;
        if (v < 49) {
            BYTE flags = 0;
            ar >> flags;
            attachments = v >= 36 && Bit(flags, 0);
            m_nNoteFlags = static_cast<BYTE>((m_nNoteFlags & ~0x07) | ((flags >> 1) & 0x07));
            if (v >= 36)
                m_nNoteFlags = static_cast<BYTE>(Bit(flags, 5) ? (m_nNoteFlags | 0x08) : (m_nNoteFlags & ~0x08));
        } else {
            WORD flags = 0;
            ar >> flags;
            attachments = Bit(flags, 0) && !IsExternal();
            BYTE note = static_cast<BYTE>((flags >> 1) & 0x07);
            if (Bit(flags, 5))
                note |= 0x08;
            if (v >= 65 && Bit(flags, 8))
                note |= 0x10;
            if (Bit(flags, 9))
                note |= 0x20;
            m_nNoteFlags = note;
            m_dwFlagsD = Bit(flags, 7) ? (m_dwFlagsD | FD_OLD_NOTE_BIT) : (m_dwFlagsD & ~FD_OLD_NOTE_BIT);
        }
        m_Attachments.RemoveAll();
        if (attachments)
            m_Attachments.Serialize(ar);
    }
    if (((m_nNoteFlags >> 1) & 3) == 0)
        m_nNoteFlags |= 0x02;
    QBX_CONVLOG("Finished CDocData::Serialize");
}

HRESULT CDocData::CreateCurrentElement(CQBX& doc, CElement*& pNode)
{
    return CreateCurrentNode(doc, NT_NOTE, pNode);
}

HRESULT CDocData::ConvertOut(CQBX& doc, CElement* pNode)
{
    GetConverterParameters().ConvertMgr.SetCurrentElement(this, CConvertMgr::PhaseConverting);
    auto* pNote = dynamic_cast<CNoteNode*>(pNode);
    if (!pNote) {
        QBX_CONVLOG("dynamic_cast failed in CDocData::ConvertOut");
        return E_FAIL;
    }
    QBX_CONVLOG("Starting CDocData::ConvertOutNoteData");
    HRESULT hr = CElementData::ConvertOut(doc, pNode);
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CDocData::ConvertOutNoteData");
        return hr;
    }
    hr = ConvertTextOut(doc, *pNote, pNote->GetData(), CString());
    if (FAILED(hr)) {
        QBX_CONVLOG("Failed CDocData::ConvertOutNoteData");
        return hr;
    }
    pNote->SetFormReply(Bit(m_nNoteFlags, 4));
    QBX_CONVLOG((SUCCEEDED(hr) ? "Finished CDocData::ConvertOutNoteData" : "Failed CDocData::ConvertOutNoteData"));
    return hr;
}

HRESULT CDocData::ConvertTextOut(CQBX& doc, CElement& owner, CMsgData& data, const CString& prefix)
{
    QBX_CONVLOG("Old note format to RTF...");
    // Stored bytes that are not UTF-8 are the legacy code page's; the
    // commands are ASCII and survive the decoding.
    rtf_shift::COldToRTF toRtf;
    toRtf.SetCodePage(rtf_shift::old_note::kUtf8CodePage);
    // The attachments the text refers to, in the text's order; files are
    // shown in the RTF, the others are not.
    std::vector<CAttachment*> referred;
    toRtf.SetAttachmentFilter([this, &referred](std::string_view cmd, rtf_shift::AttachmentInfo& info) {
        info.nKind = 0;
        info.sData.clear();
        const int id = rtf_shift::CAttachmentCmd::ParseId(cmd);
        CAttachment* pAttach = id > 0 ? m_Attachments.FindAttachment(static_cast<DWORD>(id)) : nullptr;
        if (!pAttach) {
            QBX_ASSERT(pAttach != nullptr);
            return false;
        }
        pAttach->m_nTextPosition = info.nPosition;
        referred.push_back(pAttach);
        info.nKind = 12;
        if (auto* pOle = dynamic_cast<COleAttachment*>(pAttach)) {
            // The text shows the object's picture; the object itself is not
            // carried into the note's embedded objects.
            info.nKind = 7;
            info.sData = pOle->CopyStorageToStream();
            QBX_ASSERT(!info.sData.empty());
            CLIPFORMAT format = 0;
            const std::unique_ptr<CDIBitmap> picture = pOle->GetObjectPicture(format);
            QBX_ASSERT(picture != nullptr);
            if (picture) {
                const auto* header = reinterpret_cast<const char*>(picture->GetHeader());
                info.sPicture.assign(header, picture->GetInfoLength());
                info.sPicture.append(reinterpret_cast<const char*>(picture->GetImageBitsPtr()), picture->GetBitsSize());
            }
            return true;
        }
        CFileAttachment* pFile = pAttach->GetFileAttachment();
        if (!pFile)
            return false;
        if (!pFile->GetStream(false))
            return false;
        const std::vector<BYTE> bytes = pFile->GetBytes();
        info.sData.assign(bytes.begin(), bytes.end());
        info.sName = pFile->m_strFileName;
        info.nKind = pFile->m_bViewAsImage ? 1 : 11;
        return true;
    });
    HRESULT hr = OldTextToBody(toRtf, prefix + GetText(), data);
    if (FAILED(hr))
        return hr;
    QBX_CONVLOG("Converting attachments...");
    hr = ConvertAttachmentsOut(doc, owner, data, referred);
    QBX_CONVLOG((SUCCEEDED(hr) ? "OK" : "Failed"));
    return hr;
}

HRESULT CDocData::ConvertIn(CQBX& doc, CNode* pNode)
{
    QBX_CONVLOG("CDocData::ConvertIn");
    CElementData::ConvertIn(doc, pNode);
    auto* pNote = dynamic_cast<CNoteNode*>(pNode);
    if (!pNote) {
        QBX_ASSERT(pNote);
        QBX_CONVLOG("CDocData::ConvertIn Failed: " << static_cast<long>(E_FAIL));
        return E_FAIL;
    }
    CMsgData& data = pNote->GetData();
    std::vector<const CTXAttachment*> objects;
    for (CTXAttachments::Itr it(&data.GetAttachments()); it.IsValid(); it.Next())
        objects.push_back(it.Current());
    m_Attachments.RemoveAll();
    // What a note cannot carry is reported as a fault of the note.
    if (m_Attachments.ConvertIn(objects) > 0)
        GetConverterParameters().ConvertMgr.AddFault(this, CConvertMgr::PhaseConverting);
    bool bRtf = false;
    const CString old = BodyToOldText(data, pNote->GetPlainText(), bRtf);
    if (bRtf) {
        // The attachment commands are made again from the embedded objects.
        const CString kept = WithoutAttachmentCommands(old);
        if (!kept.empty())
            SetStoredText(kept);
    } else {
        SetText(old);
    }
    m_CaretPos = 0;
    for (CContained* pItem : m_Attachments.GetItems()) {
        if (!dynamic_cast<CFileAttachment*>(pItem))
            continue;
        QBX_ASSERT(pItem->m_dwID > 0 && pItem->m_dwID <= 99);
        InsertAtCaret(rtf_shift::CAttachmentCmd::Make(static_cast<int>(pItem->m_dwID)));
    }
    m_nNoteFlags = static_cast<BYTE>(pNote->IsFormReply() ? (m_nNoteFlags | 0x10) : (m_nNoteFlags & ~0x10));
    QBX_CONVLOG("CDocData::ConvertIn Ok");
    return S_OK;
}

HRESULT CDocData::OldTextToBody(rtf_shift::COldToRTF& toRtf, const CString& stored, CMsgData& data)
{
    const HRESULT hr = toRtf.Convert(StoredBytesToUtf8(stored), nullptr);
    if (FAILED(hr))
        return hr;
    if (data.GetType() != CMsgData::MDT_RTF)
        data.SetType(CMsgData::MDT_RTF, false);
    const std::string& rtf = toRtf.GetRtf();
    CDocData visible;
    visible.SetStoredText(stored);
    const std::string plain = StoredBytesToUtf8(visible.GetPlainText());
    data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), plain, false, true);
    data.SetPlainText(plain);
    return S_OK;
}

CString CDocData::BodyToOldText(const CMsgData& data, const CString& plainText, bool& bRtf)
{
    // Bytes that the old format takes for commands become blanks.
    auto blank = [](char c) {
        return (c == kBegin || c == kCommandEnd || c == kCommentSplit || c == kEnd || c == '\0') ? ' ' : c;
    };
    bRtf = data.GetType() == CMsgData::MDT_RTF && !data.IsEmpty();
    if (!bRtf) {
        CString text = plainText;
        for (char& c : text)
            c = blank(c);
        return text;
    }
    CRowBytes bytes;
    data.GetBuffer(bytes);
    const std::string rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
    rtf_shift::CRTFPtrImport import(rtf);
    import.SetCharFilter(blank);
    import.SetCodePage(rtf_shift::old_note::kUtf8CodePage);
    std::string old(rtf.size() + 1, '\0');
    bool done = false;
    old.resize(import.Read(old.data(), old.size(), done));
    return old;
}

void CDocData::TakeNote(CDocData& from)
{
    TakeItemBase(from);
    m_strText = from.m_strText;
    m_CaretPos = from.m_CaretPos;
    m_nNoteFlags = from.m_nNoteFlags;
}

}  // namespace old_qb
