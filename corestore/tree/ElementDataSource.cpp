// How an element offers itself to the clipboard and to drag and drop: rich
// text through a temporary note of it, plain text of it and its subtree.
#include "corestore/tree/Element.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/tree/DataTransfer_p.h"
#include "corestore/Raise_p.h"


namespace {

// Builds clipboard and drag data for an element, either put into a data source up front or
// rendered later into a medium. An element with no children that is not a topic goes out as rich
// text by way of a temporary note, which does the actual formatting and is deleted when the call
// ends. Plain text comes straight from the element's own text. Both routes end in a global memory
// block that is handed on to the receiver.
constexpr char kSource[] = "ElementDataSource";

CLIPFORMAT RichTextFormat(const CQBX* pQBX)
{
    // The document's clipboard manager supplies the format; an element outside a document falls
    // back to registering the standard name.
    if (pQBX)
        return const_cast<CQBX*>(pQBX)->GetClipboardManager().GetFormat(CClipboardManager::CF_QBX_RTF);
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Rich Text Format"));
}

bool IsSimple(const CElement& element)
{
    return element.GetChildrenCount(0) == 0 && element.GetNodeType() != NT_TOPIC;
}

// A note made from the element, which the document deletes again when this
// goes; null (asserted "pNote") when none can be made.
class CTemporaryNote {
public:
    explicit CTemporaryNote(CElement& element) : m_pQBX(element.GetQBX())
    {
        if (m_pQBX)
            m_pNote = dynamic_cast<CElement*>(m_pQBX->CreateNode(NT_NOTE, &element, nullptr));
        if (!m_pNote)
            corestore::Assert("pNote", kSource, __LINE__);
    }
    ~CTemporaryNote()
    {
        // A note exists only if m_pQBX was set, so the document needs no check of its own here.
        if (m_pNote)
            m_pQBX->DeleteNode(m_pNote->GetID(), true, true, static_cast<Undo::UndoAction>(0));
    }
    // A copy would delete the same note a second time.
    CTemporaryNote(const CTemporaryNote&) = delete;
    CTemporaryNote& operator=(const CTemporaryNote&) = delete;
    CElement* Get() const { return m_pNote; }

private:
    CQBX* m_pQBX;
    CElement* m_pNote = nullptr;
};

// The text and a zero byte in a new movable block.
bool CopyBytes(const std::string& text, void*& hGlobal)
{
    hGlobal = kinds::NewGlobalBlock(text.c_str(), text.size() + 1);
    return hGlobal != nullptr;
}

}  // namespace

void CElement::GetAvailableFORMATETCs(CFORMATETCVector& formats) const
{
    if (IsSimple(*this))
        formats.push_back(kinds::GlobalFormatEtc(RichTextFormat(GetQBX())));
    formats.push_back(kinds::GlobalFormatEtc(CF_TEXT));
}

bool CElement::GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format)
{
    const CLIPFORMAT rtf = RichTextFormat(GetQBX());
    // Format 0 leaves the choice open: a simple element then goes out through the note, another as
    // plain text.
    if (format == rtf || (format == 0 && IsSimple(*this))) {
        CTemporaryNote note(*this);
        if (!note.Get())
            return false;
        return note.Get()->GetAsDataSource(pSource, format);
    }
    if (format == CF_TEXT || format == 0) {
        std::string text = GetAsText(0);
        std::size_t pos = text.find("\r\n");
        // Only a line break that is both first and last is cut: "abc\r\n" has it at 3, and 3 + 2
        // equals the size 5, so "abc" remains. "a\r\nb\r\n" has its first at 1, and 3 is not 6, so
        // it stays whole.
        if (pos != std::string::npos && pos + 2 == text.size())
            text.erase(pos);
        if (text.empty())
            return false;
        void* hGlobal = nullptr;
        if (!CopyBytes(text, hGlobal))
            return false;
        pSource->CacheGlobalData(CF_TEXT, hGlobal);
        return true;
    }
    return false;
}

bool CElement::RenderData(const FORMATETC& format, STGMEDIUM& medium)
{
    const CLIPFORMAT rtf = RichTextFormat(GetQBX());
    if (format.cfFormat != rtf && format.cfFormat != CF_TEXT) {
        _brtrace_("CElement::RenderData:Format not available: %x\n", static_cast<unsigned>(format.cfFormat));
        return false;
    }
    // Unlike GetAsDataSource, this refuses elements with children and topics for plain text as
    // well.
    if (!IsSimple(*this)) {
        corestore::Assert("((nChildren == 0) && (eNodeType != NT_TOPIC))", kSource, __LINE__);
        return false;
    }
    if (!kinds::CanRenderInto(format, medium, kSource))
        return false;
    void* hGlobal = nullptr;
    const bool bRes = format.cfFormat == rtf ? CopyRichTextFormat(hGlobal) : CopyText(hGlobal);
    if (!bRes) {
        corestore::Assert("bRes", kSource, __LINE__);
        return false;
    }
    // The medium is filled only after the copy succeeded, so a failure above leaves its handle
    // unset by this method.
    medium.hGlobal = hGlobal;
    medium.tymed = TYMED_HGLOBAL;
    return true;
}

bool CElement::CopyRichTextFormat(void*& hGlobal)
{
    CTemporaryNote note(*this);
    if (!note.Get())
        return false;
    FORMATETC etc;
    etc.cfFormat = RichTextFormat(GetQBX());
    etc.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium;
    if (!note.Get()->RenderData(etc, medium))
        return false;
    // The block is separate from the note, so the caller can keep the handle after the note is
    // deleted on return.
    hGlobal = medium.hGlobal;
    return hGlobal != nullptr;
}

bool CElement::CopyText(void*& hGlobal) const
{
    // A trailing line break stays in here, while GetAsDataSource cuts a lone one; empty text
    // counts as failure.
    const std::string text = GetAsText(0);
    return !text.empty() && CopyBytes(text, hGlobal);
}
