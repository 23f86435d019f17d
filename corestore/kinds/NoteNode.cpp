/*
 * Implements a leaf item with a rich-text body that lives in two states. While the content is not
 * loaded, only the plain text in m_csPlainText is at hand; a successful load moves the text's
 * source to m_Data and clears the kept copy. IsFullyLoaded decides between the two, LoadContent
 * and FreeContent hand the text over, and GetPlainText hides the difference from the caption,
 * statistics, clipboard and address code. In the stream, the extra data has to be read before the
 * content, because loading the body uses the kept text.
 */
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/NoteCaption.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/tree/DataTransfer_p.h"
#include "corestore/Raise_p.h"
#include "corestore/managers/ReplyNotes.h"
#include "foundation/QBXException.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/datasource.h"
#include "platform/wintypes/unicode.h"
#include "plaintools/EMailUtils.h"
#include "plaintools/NumberUtils.h"
#include "plaintools/WinDateTime.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <utility>
#include <vector>

namespace {

constexpr char kSource[] = "NoteNode";

std::unique_ptr<CQBEvNode> PropertyPayload(CNode* pNode, ELEM_PROPERTY property)
{
    auto pObj = std::make_unique<CQBEvNode>(pNode);
    pObj->GetPropertyList().push_back(property);
    return pObj;
}

// The character classes of the statistics and the caption, the same in every
// locale: ASCII by its classes, everything above by Unicode's rough lines.
bool IsLetter(char32_t c)
{
    if (c < 128)
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Above ASCII, everything from U+00C0 counts as a letter except the multiplication and
    // division signs, the general punctuation block and the ideographic space.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7 && !(c >= 0x2000 && c <= 0x206F) && c != 0x3000;
}

bool IsSpace(char32_t c)
{
    // The ranges cover tab to carriage return, the no-break space and the Unicode blanks up to the
    // zero-width space, so line ends count as white space too.
    return c == ' ' || (c >= 9 && c <= 13) || c == 0xA0 || (c >= 0x2000 && c <= 0x200B) || c == 0x3000;
}

bool IsWordChar(char32_t c)
{
    if (c < 128)
        return c > 32 && c < 127;   // letters, digits and punctuation
    // Punctuation belongs to words, so "a,b" is one word while "a - b" makes three.
    return !IsSpace(c);
}

bool IsPrintable(char32_t c)
{
    return c >= 32 && c != 127 && !(c >= 0x80 && c < 0xA0);
}

}  // namespace

// --- Construction ---------------------------------------------------------------------

CNoteNode::CNoteNode()
{
    Construct();
}

CNoteNode::CNoteNode(const CQBXID& id) : CElement(id)
{
    Construct();
}

// The owner base is built fresh instead of copied, and Construct runs before Copy so that the
// body, external data and flags report to this note. The source is loaded first because Copy reads
// its members as they stand.
CNoteNode::CNoteNode(const CNoteNode& other) : CElement(other), CDocDataOwner()
{
    Construct();
    other.MakeSureLoaded_Const();
    Copy(other);
}

void CNoteNode::Construct()
{
    m_Data.Hold();
    m_Data.SetOwner(this);
    m_ExternalData.SetOwner(this);
    m_NoteFlags.SetOwner(this);
    m_NoteFlags = kInitialNoteFlags;
    m_Data.Release();
    SetElementFlagSilently(EF_RETAIN_EDIT_STATE, true);
}

// The kept plain text is not carried over, so the other note has to be loaded for its text to
// arrive; the copy constructor sees to that.
void CNoteNode::Copy(const CNoteNode& other)
{
    // Without this test a self-copy would add attachments to the very list the loop below walks.
    if (&other == this)
        return;
    m_Data.CopyData(other.m_Data);
    m_ExternalData = other.m_ExternalData;
    m_NoteFlags = other.m_NoteFlags.GetFlags();
    // The objects themselves, not the other body's pointers.
    for (CTXAttachments::Itr it(&other.m_Data.GetAttachments()); it.IsValid(); it.Next()) {
        // The assignment below goes through the base class, so the object is created with the
        // class that matches the source's type.
        CTXAttachment* pCopy = it.Current()->GetType() == CTXAttachment::ATT_PICTURE
                                   ? static_cast<CTXAttachment*>(new CTXPictureAttachment(this))
                                   : new CTXFileAttachment(this);
        *pCopy = *it.Current();
        // Set after the assignment, so this note ends up as the parent whatever the assignment
        // brought along.
        pCopy->SetParent(this);
        m_Data.GetAttachments().Add(pCopy);
    }
}

bool CNoteNode::CanChangeProperty(ELEM_PROPERTY property) const
{
    if (GetQBX() && GetQBX()->IsReadOnlyMode())
        return false;
    // The form reply is decided here alone, by the note's own read-only state; the element's rule
    // is not asked. A note without a document skips the read-only mode test above.
    if (property == EP_FORM_REPLY)
        return GetReadOnly() == nullptr;
    return CElement::CanChangeProperty(property);
}

// --- Body and text -----------------------------------------------------------------------

CMsgData& CNoteNode::GetData()
{
    MakeSureLoaded();
    return m_Data;
}

const CMsgData& CNoteNode::GetData() const
{
    MakeSureLoaded_Const();
    return m_Data;
}

long CNoteNode::GetCaretPos()
{
    return GetData().GetCaretPos();
}

void CNoteNode::SetCaretPos(long nPos)
{
    GetData().SetCaretPos(nPos);
}

std::string CNoteNode::GetPlainText() const
{
    return IsFullyLoaded() ? m_Data.GetPlainText() : m_csPlainText;
}

// The pointer refers to the member itself, so it is good only until the kept text changes, for
// instance when the content loads. Null tells the caller to use GetPlainText instead.
const std::string* CNoteNode::GetPlainTextPtr() const
{
    return IsFullyLoaded() ? nullptr : &m_csPlainText;
}

void CNoteNode::SetPlainText(const std::string& text)
{
    if (!IsFullyLoaded()) {
        // An unloaded note changes only its kept text; the content is not read for this.
        m_csPlainText = text;
        return;
    }
    GetData().SetPlainText(text);
}

void CNoteNode::SetBodyAsPlainText(std::string text)
{
    GetData().SetTextData(text.c_str(), true, true);
}

void CNoteNode::SetText(const std::string& text)
{
    CMsgData& data = GetData();
    // The kind is taken before SetTextData, which turns the body into plain text; SetType then
    // makes it the former kind again. A body of kind none or text stays as SetTextData leaves it.
    const CMsgData::Type eKind = data.GetType();
    data.SetTextData(UniformLineEnds(text, "\r").c_str(), true, true);
    if (eKind != CMsgData::MDT_NONE && eKind != CMsgData::MDT_TEXT)
        data.SetType(eKind, true);
}

// Line ends are unified first because getline cuts at "\n" alone. "a\r\n\r\nb\r\n\r\n" is read as
// "a", "", "b", "" and returned as "a", "", "b": blank lines inside the text stay.
std::vector<std::string> CNoteNode::GetTextLines() const
{
    std::istringstream in(UniformLineEnds(GetPlainText(), "\n"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

bool CNoteNode::GetTextContents(std::string& out)
{
    GetData().GetTextData(out);
    return true;
}

// Whenever the result is false, data keeps its former value.
bool CNoteNode::FindDataAfterMark(const std::string& mark, std::string& data) const
{
    if (mark.empty()) {
        corestore::Assert("0 < nMarkLen", kSource, __LINE__);
        return false;
    }
    std::string text = GetPlainText();
    std::size_t pos = text.find(mark);
    if (pos == std::string::npos)
        return false;
    // A mark that ends the text has nothing behind it: with "Name:" the text "Name:" leaves 5 <= 5
    // and fails, while "Name:X" leaves 6 and gives "X".
    if (text.size() - pos <= mark.size()) {
        corestore::Assert("_tcslen(lpzsFoundMarker) > nMarkLen", kSource, __LINE__);
        return false;
    }
    data = text.substr(pos + mark.size());
    return true;
}

// --- Flags -------------------------------------------------------------------------------

bool CNoteNode::SetFormReply(bool on)
{
    if (IsFormReply() == on)
        return false;
    CQBX* pQBX = GetQBX();
    // Raised before the flag or the reply notes are touched, so a failure changes nothing. A call
    // that would not change the flag has already returned and needs no document.
    corestore::RaiseUnless(pQBX != nullptr, "pQBX!=NULL", kSource);
    // The event object is built before the change and destroyed when the method returns, so it
    // spans both the flag and the reply notes. Keep both updates inside its lifetime.
    CQBEvent event(pQBX, CQBEvent::ET_PROPERTY_CHANGED, PropertyPayload(this, EP_FORM_REPLY), false, true);
    if (on) {
        m_NoteFlags.SetFlagOn(NF_FORM_REPLY);
        pQBX->GetReplyNotes().AddReplyNote(GetID());
    } else {
        m_NoteFlags.SetFlagOff(NF_FORM_REPLY);
        pQBX->GetReplyNotes().RemoveReplyNote(GetID());
    }
    return true;
}

// Unlike SetFormReply this adds the ID without an event, since the flag was read and not changed.
// A flagged note must already belong to a document, or this raises.
void CNoteNode::RegisterFormReply()
{
    if (!IsFormReply())
        return;
    CQBX* pQBX = GetQBX();
    corestore::RaiseUnless(pQBX != nullptr, "pQBX!=NULL", kSource);
    pQBX->GetReplyNotes().AddReplyNote(GetID());
}

// --- Data transfer -----------------------------------------------------------------------

CLIPFORMAT CNoteNode::GetRTFFormat()
{
    // The name is registered on the first call only. The system gives the same number to every
    // program that registers this name, which lets them exchange the format.
    static const CLIPFORMAT s_nFormat = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Rich Text Format"));
    return s_nFormat;
}

std::string CNoteNode::UniformLineEnds(const std::string& text, const char* pLineEnd)
{
    std::string out;
    // Leaves room for some growth when single line ends become two characters: 80 characters
    // reserve 90. A text with more line ends still works, the string just grows again.
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // The pair counts as one line end, so "a\r\nb" gets one and "a\n\rb" gets two.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out += pLineEnd;
        } else if (c == '\n') {
            out += pLineEnd;
        } else {
            out += c;
        }
    }
    return out;
}

void CNoteNode::GetAvailableFORMATETCs(CFORMATETCVector& formats) const
{
    // The richer format goes first because receivers commonly take the first one they can use. The
    // body's type is read directly, so listing formats does not load the content.
    if (m_Data.GetType() == CMsgData::MDT_RTF)
        formats.push_back(kinds::GlobalFormatEtc(GetRTFFormat()));
    formats.push_back(kinds::GlobalFormatEtc(CF_TEXT));
}

bool CNoteNode::RenderData(const FORMATETC& format, STGMEDIUM& medium)
{
    const bool bRtf = format.cfFormat == GetRTFFormat();
    if (!bRtf && format.cfFormat != CF_TEXT) {
        _brtrace_("CNoteNode::RenderData:Format not available: %x\n", static_cast<unsigned>(format.cfFormat));
        return false;
    }
    if (!kinds::CanRenderInto(format, medium, kSource))
        return false;
    HGLOBAL hGlobal = nullptr;
    bool bOk = bRtf ? CopyNoteRichTextFormat(hGlobal) : CopyNoteText(hGlobal);
    if (!bOk)
        return false;
    // The medium is filled in only after the block exists, so a failed rendering leaves it as it
    // came.
    medium.hGlobal = hGlobal;
    medium.tymed = TYMED_HGLOBAL;
    return true;
}

bool CNoteNode::CopyNoteRichTextFormat(HGLOBAL& hGlobal) const
{
    const CMsgData& data = GetData();
    // Any kind but RTF is refused here, so callers can try this without testing the type and fall
    // back to the text.
    if (data.GetType() != CMsgData::MDT_RTF || data.IsEmpty())
        return false;
    CRowBytes bytes;
    data.GetBuffer(bytes);
    hGlobal = kinds::NewGlobalBlock(bytes.GetBuffer(), bytes.GetBufferSize());
    return hGlobal != nullptr;
}

bool CNoteNode::CopyNoteText(HGLOBAL& hGlobal) const
{
    std::string text = UniformLineEnds(GetPlainText());
    if (text.empty())
        return false;
    // The extra byte is the terminating zero CF_TEXT requires: "a\rb" becomes "a\r\nb", 4
    // characters in a block of 5 bytes.
    hGlobal = kinds::NewGlobalBlock(text.c_str(), text.size() + 1);
    return hGlobal != nullptr;
}

bool CNoteNode::GetAsDataSourceRaw(COleDataSource* pSource, CLIPFORMAT format) const
{
    if (!pSource) {
        corestore::Assert("pSource != NULL", kSource, __LINE__);
        return false;
    }
    bool bPut = false;
    // Format 0 asks for both forms. Each is put on its own, so a plain body still delivers its
    // text when the RTF copy fails. The data source takes the handles, which is why they are not
    // freed here.
    if (format == 0 || format == GetRTFFormat()) {
        HGLOBAL hGlobal = nullptr;
        if (CopyNoteRichTextFormat(hGlobal)) {
            pSource->CacheGlobalData(GetRTFFormat(), hGlobal);
            bPut = true;
        }
    }
    if (format == 0 || format == CF_TEXT) {
        HGLOBAL hGlobal = nullptr;
        if (CopyNoteText(hGlobal)) {
            pSource->CacheGlobalData(CF_TEXT, hGlobal);
            bPut = true;
        }
    }
    return bPut;
}

// --- Display -------------------------------------------------------------------------------

std::string CNoteNode::GetTextForDisplayCaption(bool bQuote) const
{
    std::string caption = GetCaption();
    if (!caption.empty())
        return caption;
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pOptions || !pOptions->GetFlag("SelectorGroup", "SelectorLiteralCaptions"))
        return caption;
    const std::string text = GetPlainText();
    if (text.empty())
        return caption;
    const bool bSkipNonAlpha = pOptions->GetFlag("SelectorGroup", "SelectorSkipNonAlpha");
    const char* pStart = text.c_str();
    const char* pCursor = pStart;
    // Skipping a time can uncover more blanks, so both skips repeat until a round finds no time.
    // The test against pRound ends the loop even if SkipTime reports success without the cursor
    // having moved on.
    for (;;) {
        const char* pRound = pCursor;
        while (*pCursor) {
            std::size_t pos = static_cast<std::size_t>(pCursor - pStart);
            // DecodeUtf8 moves pos behind the character, so the cursor steps over whole characters
            // and does not stop inside a multi-byte one.
            char32_t c = DecodeUtf8(text, pos);
            if (!(IsSpace(c) || (bSkipNonAlpha && !IsLetter(c))))
                break;
            pCursor = pStart + pos;
        }
        bool bMoved = WinDateTime::SkipTime(pCursor, pStart) != 0;
        if (!bMoved || pCursor == pRound)
            break;
    }
    bool bFirst = true;
    for (; *pCursor && *pCursor != '\r' && *pCursor != '\n'; ++pCursor) {
        // Taken as unsigned so that UTF-8 bytes from 0x80 up are not mistaken for control
        // characters below 32.
        unsigned char c = static_cast<unsigned char>(*pCursor);
        if (c == '\t')
            c = ' ';
        else if (c < 32)
            continue;
        // The quote waits for the first character kept, so a text with nothing to show does not
        // yield a lone quote. "\r\n Hello\tBob\r\nBye" with bQuote gives "\"Hello Bob".
        if (bFirst && bQuote)
            caption += '"';
        bFirst = false;
        caption += static_cast<char>(c);
    }
    return caption;
}

// Takes the first line that holds more than blanks, trims it, and shortens it if it exceeds
// kNoteCaptionLength characters. The dots come on top of that length.
std::string NoteCaptionOfText(const std::string& text)
{
    std::size_t start = 0;
    for (;;) {
        // With no further line end find_first_of returns npos, and min turns that into the end of
        // the text.
        const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
        // Characters of the line, tabs as blanks, other controls left out.
        std::vector<std::pair<char32_t, std::string>> chars;
        for (std::size_t pos = start; pos < end;) {
            const std::size_t at = pos;
            // The view stops at the line end, so an incomplete sequence at the end of a line
            // cannot reach into the next one.
            const char32_t c = DecodeUtf8(std::string_view(text.data(), end), pos);
            if (c == '\t')
                chars.emplace_back(U' ', " ");
            else if (c >= 32 && c != 127)
                chars.emplace_back(c, text.substr(at, pos - at));
        }
        auto blank = [&](std::size_t i) { return IsSpace(chars[i].first); };
        std::size_t first = 0, last = chars.size();
        while (first < last && blank(first))
            ++first;
        while (last > first && blank(last - 1))
            --last;
        if (first < last) {
            std::string caption;
            const std::size_t keep = static_cast<std::size_t>(kNoteCaptionLength);
            if (last - first > keep) {
                // A word is not cut when a blank stands in the second half.
                std::size_t cut = first + keep;
                // Were the limit 10, "Meeting notes for" would start at index 10, walk back to the
                // blank at 7 and give "Meeting...". "Meetingnotesfor" finds no blank down to index
                // 5 and is cut hard at 10: "Meetingnot...". Index cut is valid because the line is
                // longer than the limit.
                while (cut > first + keep / 2 && !blank(cut))
                    --cut;
                if (!blank(cut))
                    cut = first + keep;
                // Several blanks in a row would otherwise leave some in front of the dots.
                while (cut > first && blank(cut - 1))
                    --cut;
                for (std::size_t i = first; i < cut; ++i)
                    caption += chars[i].second;
                return caption + "...";
            }
            for (std::size_t i = first; i < last; ++i)
                caption += chars[i].second;
            return caption;
        }
        if (end >= text.size())
            return std::string();
        // For "\r\n" the next round starts at the "\n" and sees an empty line, which is passed
        // over like any blank one.
        start = end + 1;
    }
}

// Words and paragraphs are counted at their first character. "Hi Bob\r\rBye" gives 3 words, 2
// paragraphs, 8 characters and 9 with spaces.
CNoteNode::TextStatistics CNoteNode::CountText(const std::string& text)
{
    TextStatistics stats;
    bool bNewParagraph = true;
    bool bPreviousWord = false;
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t c = DecodeUtf8(text, pos);
        bool bWord = IsWordChar(c);
        if (bWord && !bPreviousWord) {
            ++stats.nWords;
            // A paragraph counts only once a word begins in it, so empty lines add none.
            if (bNewParagraph) {
                ++stats.nParagraphs;
                bNewParagraph = false;
            }
        }
        if (IsPrintable(c)) {
            ++stats.nCharsWithSpaces;
            // Only the plain blank is left out of nChars; a no-break space counts in both totals,
            // a tab or line end in neither.
            if (c != ' ')
                ++stats.nChars;
        }
        // The carriage return is the paragraph mark of the program's texts. A lone "\n" separates
        // words but opens no paragraph.
        if (c == '\r')
            bNewParagraph = true;
        bPreviousWord = bWord;
    }
    return stats;
}

std::string CNoteNode::GetItemInfo() const
{
    TextStatistics stats = CountText(GetPlainText());
    std::string info = CElement::GetItemInfo() + "\r\nText Statistics:\r\n";
    std::string number;
    info += "    Paragraphs: " + numstr_formatted(stats.nParagraphs, number) + "\r\n";
    info += "    Words: " + numstr_formatted(stats.nWords, number) + "\r\n";
    info += "    Characters: " + numstr_formatted(stats.nChars, number) + "\r\n";
    info += "    Characters (with spaces): " + numstr_formatted(stats.nCharsWithSpaces, number) + "\r\n";
    info += "\r\n";
    return info;
}

void CNoteNode::CollectEMails(CStringSet& out) const
{
    // The global function below needs its "::", because inside the class the plain name finds this
    // member.
    CElement::CollectEMails(out);
    ::CollectEMails(GetPlainText(), out);
}

bool CNoteNode::CanAppend(const CNode* pNode)
{
    if (!pNode)
        return false;
    const int type = pNode->GetNodeType();
    return type == 1 || type == 2 || (type >= 4 && type <= 14) || type == 26 || type == 37 ||
           (type >= 41 && type <= 50) || (type >= 56 && type <= 58);
}

// Walks depth first and stops at the first kind refused. The node itself is not tested, only what
// lies below it; null or no children gives true, whereas CanAppend refuses null.
bool CNoteNode::CanAppendChildren(const CNode* pNode)
{
    if (!pNode)
        return true;
    for (int i = 0; i < pNode->GetChildrenCount(0); ++i) {
        const CNode* pChild = pNode->GetNode(i, 0);
        corestore::RaiseUnless(pChild != nullptr, "NULL != pNode", kSource);
        if (!CanAppend(pChild) || !CanAppendChildren(pChild))
            return false;
    }
    return true;
}

bool CNoteNode::CanCopyNodeData(const CNode* pNode)
{
    if (!pNode || !CElement::CanCopyNodeData(*pNode))
        return false;
    const int type = pNode->GetNodeType();
    // Each kind here is also accepted by CanAppend, but not the other way round.
    return type == 1 || type == 4 || type == 42 || type == 49 || (type >= 56 && type <= 58);
}

unsigned CNoteNode::GetDiskSizeEstimateWithoutMsgData(bool) const
{
    return GetDiskSizeEstimate() - m_Data.GetDiskSizeEstimate();
}

// --- Comparison and sizes -------------------------------------------------------------------

bool CNoteNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pNote = dynamic_cast<const CNoteNode*>(pOther);
    return pNote && GetNoteFlags() == pNote->GetNoteFlags() && m_Data == pNote->m_Data;
}

bool CNoteNode::IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const
{
    if (!CElement::IsSimilarTo(pOther, bDeep, bStrict))
        return false;
    const auto* pNote = dynamic_cast<const CNoteNode*>(pOther);
    if (!pNote)
        return false;
    if (bStrict && GetNoteFlags() != pNote->GetNoteFlags())
        return false;
    // GetData loads both contents, so the bodies themselves are compared. Differing note flags
    // matter only in a strict comparison.
    return GetData().IsSimilarTo(pNote->GetData());
}

unsigned CNoteNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + m_Data.GetMemSizeEstimate(false) +
           m_ExternalData.GetMemSizeEstimate(false);
}

unsigned CNoteNode::GetDiskSizeEstimateV() const
{
    return static_cast<unsigned>(GetPlainText().size()) + 4 + m_ExternalData.GetDiskSizeEstimate() +
           CElement::GetDiskSizeEstimateV();
}

unsigned CNoteNode::GetContentDiskSize() const
{
    // A body that is not loaded counts as 0.
    return CElement::GetContentDiskSize() + (IsFullyLoaded() ? m_Data.GetDiskSizeEstimate() : 0);
}

void CNoteNode::FreeContent()
{
    // Read before the base class frees its part, as that may change the loaded state. For a note
    // that was not loaded the rest must be skipped: m_Data holds no text then, and copying it
    // would wipe the kept text.
    const bool bWasLoaded = IsFullyLoaded();
    CElement::FreeContent();
    if (!bWasLoaded)
        return;
    // The text has to be taken before Clear empties the body.
    m_csPlainText = m_Data.GetPlainText();
    m_Data.Clear();
}

bool CNoteNode::IsNeedCheckPlainText() const
{
    if (IsPlainTextChecked())
        return false;
    return GetPlainText().empty();
}

bool CNoteNode::CheckPlainText()
{
    bool bResult = false;
    try {
        MakeSureLoaded();
        // Tested after loading, so that GetPlainText answers from the body. Only an RTF body with
        // an empty plain text has it rebuilt.
        if (m_Data.GetType() == CMsgData::MDT_RTF && IsNeedCheckPlainText())
            bResult = m_Data.SetPlainText();
    } catch (const CQBXException& e) {
        e.ReportError(nullptr);
        bResult = false;
    } catch (const std::exception& e) {
        try {
            // Turns a standard exception into the program's own kind, so both are reported the
            // same way and neither leaves this method.
            CQBXException::RaiseError(e, "CheckPlainText", kSource, -1);
        } catch (const CQBXException& converted) {
            converted.ReportError(nullptr);
        }
        bResult = false;
    }
    // Set after success and failure alike, so a body that cannot be converted is not tried again
    // each time. It must follow the test above, which answers false once this is set.
    SetPlainTextChecked(true);
    return bResult;
}

void CNoteNode::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    if (notification != QN_BODY_PLAIN_TEXT) {
        CElement::OnContentChanged(notification, pNtf);
        return;
    }
    // A plain-text change bypasses the element's handler and goes straight to CNode's; the note
    // then marks itself dirty and announces its content property.
    CNode::OnContentChanged(notification, pNtf);
    SetDirty(true, true, true);
    NotifyPropertyChanged(EP_NOTE_CONTENT);
}

// --- Node stream ------------------------------------------------------------------------------

void CNoteNode::SaveCommonExtraData(CQBXStreamHelper& sh)
{
    if (!IsFullyLoaded())
        corestore::Assert("IsFullyLoaded ()", kSource, __LINE__);
    m_ExternalData.Save(sh);
    // Below the version limit an empty string is still written, so the record keeps its three
    // fields and LoadCommonExtraData can read any version in the same order.
    sh << (sh.GetStreamVersion() >= SV_PLAIN_TEXT_IN_EXTRA ? GetPlainText() : std::string());
    sh << static_cast<std::int32_t>(GetNoteFlags());
}

void CNoteNode::LoadCommonExtraData(CQBXStreamHelper& sh)
{
    m_ExternalData.Load(sh);
    std::string text;
    std::int32_t nFlags = 0;
    sh >> text >> nFlags;
    // The text field of an older stream is ignored, as such a stream holds the plain text in the
    // body's record.
    if (sh.GetStreamVersion() >= SV_PLAIN_TEXT_IN_EXTRA)
        m_csPlainText = std::move(text);
    // Going through the unsigned type keeps a set top bit from spreading into higher bits where
    // long is wider than 32 bits.
    m_NoteFlags = static_cast<std::uint32_t>(nFlags);
    // Needs the flags just assigned.
    RegisterFormReply();
}

void CNoteNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    ResetSizes(true, false);
    // The last argument puts the plain text into the body's record for older versions only, so it
    // is written either there or in the extra data.
    m_Data.Save(this, sh, sh.GetStreamVersion() < SV_PLAIN_TEXT_IN_EXTRA);
}

void CNoteNode::LoadContent(CQBXStreamHelper& sh)
{
    // Outside the try block: a failure in the element's part goes on to the caller, while one in
    // the body is reported here and the note stays usable.
    CElement::LoadContent(sh);
    try {
        m_Data.Load(this, sh, m_csPlainText.c_str(), sh.GetStreamVersion() < SV_PLAIN_TEXT_IN_EXTRA);
        // Reached only when the body was read. After an exception the kept text survives, and the
        // corrupted mark makes CheckContent skip the body.
        m_csPlainText.clear();
    } catch (const CQBXException& e) {
        SetCorruptedOnLoad(true);
        e.ReportError(nullptr);
    } catch (const std::exception& e) {
        SetCorruptedOnLoad(true);
        try {
            CQBXException::RaiseError(e, "CNoteNode::LoadContent", kSource, -1);
        } catch (const CQBXException& converted) {
            converted.ReportError(nullptr);
        }
    }
}

void CNoteNode::CheckContent(CSaveLoad& file, std::vector<std::string>& faults) const
{
    CElement::CheckContent(file, faults);
    if (IsCorruptedOnLoad())
        return;
    m_Data.CheckBody(faults);
    CheckAttachments(*this, m_Data.GetAttachments(), file, faults);
}

// --- Template stamps ------------------------------------------------------------------------

void CNoteNode::ProcessTemplateStamps()
{
    // Everything below works on m_Data directly, which does not load by itself.
    MakeSureLoaded();
    CQBX* pQBX = GetQBX();
    CQBXOptions* pOptions = pQBX ? pQBX->GetOptions() : nullptr;
    if (!pOptions)
        return;
    static constexpr struct {
        const char* pKey;
        UINT nCommand;
    } kStamps[] = {{"TimeMarker", 40114}, {"DateMarker", 40113}, {"CountMarker", 40112}, {"AddressMarker", 42928}};
    constexpr UINT kCountDone = 42971;
    for (const auto& stamp : kStamps) {
        std::string marker;
        // A marker that is not set or empty is skipped, as there would be nothing to search for.
        if (!pOptions->GetText("StampingGroup", stamp.pKey, marker) || marker.empty())
            continue;
        const int nReplaced = m_Data.ReplaceString(marker.c_str(), pOptions->GetCommandText(stamp.nCommand).c_str());
        // The returned text is dropped; the call is made for the host's sake, and only when a
        // count marker was really replaced.
        if (stamp.nCommand == 40112 && nReplaced > 0)
            pOptions->GetCommandText(kCountDone);
    }
    // The caret marker comes last because the replacements shift what follows them. With "#"
    // replaced by "noon", "At # ^" becomes "At noon ^" and the caret marker moves from 5 to 8.
    std::string caret;
    if (!pOptions->GetText("StampingGroup", "CaretMarker", caret) || caret.empty())
        return;
    long nPos = -1;
    int nLength = 0;
    m_Data.SearchString(caret.c_str(), 0, true, &nPos, &nLength);
    // nPos keeps its starting -1 when the marker is not found, and the caret and edit state stay
    // as they were.
    if (nPos < 0)
        return;
    m_Data.ReplaceBlock(nPos, nLength, " ");
    // The caret goes where the marker began.
    m_Data.SetCaretPos(nPos);
    if (!IsRetainEditState())
        SetRetainEditState(true);
}

void CNoteNode::PrepareMoveToAnotherFile()
{
    // The embedded objects are known once the content is read.
    MakeSureLoaded();
    m_Data.PrepareMoveToAnotherFile(this);
    CElement::PrepareMoveToAnotherFile();
}

// Does not load, since PrepareMoveToAnotherFile has done so; it must have run before this or the
// rollback. In all three phases the body goes before the element's part.
void CNoteNode::CommitMoveToAnotherFile()
{
    m_Data.CommitMoveToAnotherFile(this);
    CElement::CommitMoveToAnotherFile();
}

void CNoteNode::RollbackMoveToAnotherFile()
{
    m_Data.RollbackMoveToAnotherFile(this);
    CElement::RollbackMoveToAnotherFile();
}
