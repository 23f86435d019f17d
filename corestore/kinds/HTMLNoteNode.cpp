/*
 * Finds the body of an HTML text, keeps that text together with its pictures, and ties both to a
 * note in the element tree. The two static searches in CHTMLInserter give byte offsets that the
 * head and tail insertions, GetBody and SetBody all cut at, so their results must stay consistent
 * with each other. Setters report a change to the owner, while assignment, freeing and loading
 * hold back the reports of the pictures. The note registers itself as owner in its constructors,
 * and its public data accessors load the content first.
 */
#include "corestore/kinds/HTMLNoteNode.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/texts/MsgData.h"
#include "corestore/Raise_p.h"
#include "wintools/TextHelpers.h"

#include <algorithm>

namespace {

constexpr char kSource[] = "HTMLNoteNode";

std::string Lower(const std::string& text)
{
    // Only A to Z change and each byte stays one byte, so an offset found in the lowered copy is
    // valid in the original text. Other bytes, such as those of UTF-8 sequences, pass through
    // untouched.
    std::string out = text;
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

}  // namespace

// --- CHTMLInserter ---------------------------------------------------------------------

std::size_t CHTMLInserter::BodyBegin(const std::string& html)
{
    if (html.empty())
        return 0;
    const std::string lower = Lower(html);
    std::size_t tag = lower.find("<body");
    if (tag == std::string::npos)
        return 0;
    // The search starts behind the five characters of "<body", so attributes are skipped. In
    // "<html><body class=x>Hi</body></html>" the tag is at 6 and its ">" at 19, which gives 20. A
    // tag that is never closed counts as no tag and gives 0.
    std::size_t close = lower.find('>', tag + 5);
    return close == std::string::npos ? 0 : close + 1;
}

std::size_t CHTMLInserter::BodyEnd(const std::string& html)
{
    if (html.empty())
        return 0;
    const std::string lower = Lower(html);
    std::size_t end = lower.find("</body");
    if (end != std::string::npos)
        return end;
    std::size_t bare = lower.find("/body");
    if (bare == std::string::npos)
        return html.size();
    // Walks back from the slash to the nearest "<", which catches a tag written with a gap: in
    // "Hi< /body>" the slash is at 4 and the result is 2. The index is unsigned, so the loop stops
    // at 1 and the return below covers position 0.
    for (std::size_t i = bare; i >= 1; --i) {
        if (lower[i] == '<')
            return i;
    }
    return 0;
}

void CHTMLInserter::InsertHead(const char* pText)
{
    // The offset is searched anew on each call, so a head insertion that shifts the text does not
    // upset a later tail insertion.
    if (pText && *pText)
        m_csHTML.insert(GetBodyBegin(), pText);
}

void CHTMLInserter::InsertTail(const char* pText)
{
    if (pText && *pText)
        m_csHTML.insert(GetBodyEnd(), pText);
}

// --- CHTMLData -------------------------------------------------------------------------

CHTMLData::CHTMLData(const CHTMLData& other) : CDocData(other)
{
    *this = other;
}

CHTMLData& CHTMLData::operator=(const CHTMLData& other)
{
    if (this == &other)
        return *this;
    m_csHTML = other.m_csHTML;
    m_csPlainText = other.m_csPlainText;
    // Only the one flag bit is taken over; any other bit keeps the value it has in this object.
    m_dwFlags = (m_dwFlags & ~kShowExternalImages) | (other.m_dwFlags & kShowExternalImages);
    // Copying the pictures reports each removal and each addition; the hold covers them until the
    // function returns.
    CHoldReports hold(m_Images);
    m_Images.Copy(&other.m_Images);
    return *this;
}

void CHTMLData::SetOwner(CContentOwner* pOwner)
{
    CDocData::SetOwner(pOwner);
    m_Images.SetOwner(pOwner);
}

bool CHTMLData::CanCopy(const CDocData& other) const
{
    return dynamic_cast<const CHTMLData*>(&other) || dynamic_cast<const CMsgData*>(&other);
}

bool CHTMLData::Copy(const CDocData& other)
{
    // CanCopy also accepts a CMsgData, which fails this cast, so a caller must look at the result
    // here and not rely on CanCopy alone.
    const auto* pOther = dynamic_cast<const CHTMLData*>(&other);
    if (!pOther)
        return false;
    *this = *pOther;
    return true;
}

void CHTMLData::SetHTML(const char* pHTML)
{
    m_csHTML = pHTML ? pHTML : "";
    NotifyOwner(QN_CHANGED, nullptr);
}

void CHTMLData::SetPlainText(const char* pText)
{
    m_csPlainText = pText ? pText : "";
    NotifyOwner(QN_CHANGED, nullptr);
}

void CHTMLData::SetShowExternallyReferencedImages(bool on)
{
    m_dwFlags = on ? (m_dwFlags | kShowExternalImages) : (m_dwFlags & ~kShowExternalImages);
    NotifyOwner(QN_CHANGED, nullptr);
}

std::string CHTMLData::GetBody() const
{
    const std::size_t begin = CHTMLInserter::BodyBegin(m_csHTML);
    const std::size_t end = CHTMLInserter::BodyEnd(m_csHTML);
    if (begin == 0 && end == 0)
        return {};
    // A closing tag before the opening one leaves no body.
    return end > begin ? m_csHTML.substr(begin, end - begin) : std::string();
}

void CHTMLData::SetBody(const std::string& body)
{
    const std::size_t begin = CHTMLInserter::BodyBegin(m_csHTML);
    // A closing tag that lies before the opening one would make the end smaller than the start,
    // and the text between them would appear twice. Raising the end to the start turns this into a
    // plain insertion. Without any body tag the range is 0 to the length, so the whole text is
    // replaced.
    const std::size_t end = std::max(begin, CHTMLInserter::BodyEnd(m_csHTML));
    std::string html = m_csHTML.substr(0, begin) + body;
    if (end < m_csHTML.size())
        html += m_csHTML.substr(end);
    SetHTML(html.c_str());
}

void CHTMLData::Free()
{
    m_csHTML.clear();
    CHoldReports hold(m_Images);
    m_Images.RemoveAll();
}

void CHTMLData::Load(CQBXStreamHelper& sh)
{
    // The text goes into a local first and is moved in last, so an error while the pictures load
    // leaves the old HTML text in place. The read order must match Save.
    std::string html;
    sh >> html;
    CHoldReports hold(m_Images);
    m_Images.Load(sh);
    m_csHTML = std::move(html);
}

void CHTMLData::Save(CQBXStreamHelper& sh) const
{
    sh << m_csHTML;
    m_Images.Save(sh);
}

unsigned CHTMLData::GetMemSizeEstimate(bool bIncludeItself) const
{
    return static_cast<unsigned>(m_csPlainText.size() + m_csHTML.size()) + m_Images.GetMemSizeEstimate(false) +
           (bIncludeItself ? sizeof(CHTMLData) : 0);
}

unsigned CHTMLData::GetDiskSizeEstimate() const
{
    return static_cast<unsigned>(GetStringDiskSizeEstimate(m_csHTML)) + m_Images.GetDiskSizeEstimate();
}

bool CHTMLData::operator==(const CHTMLData& other) const
{
    if (m_csHTML != other.m_csHTML || m_Images.GetImagesCount() != other.m_Images.GetImagesCount())
        return false;
    // Pictures are compared position by position, so the same pictures in another order make the
    // data unequal. The equal counts checked above keep both pointers from being null. Plain text
    // and flags take no part.
    for (int i = 0; i < m_Images.GetImagesCount(); ++i) {
        const CImageData* pMine = m_Images.GetImage(i);
        const CImageData* pTheirs = other.m_Images.GetImage(i);
        if (pMine->GetPath() != pTheirs->GetPath() || !pMine->IsDataEqual(*pTheirs))
            return false;
    }
    return true;
}

// --- CHTMLNoteNode -----------------------------------------------------------------------

CHTMLNoteNode::CHTMLNoteNode()
{
    m_HTMLData.SetOwner(this);
}

CHTMLNoteNode::CHTMLNoteNode(const CQBXID& id) : CElement(id)
{
    m_HTMLData.SetOwner(this);
}

CHTMLNoteNode::CHTMLNoteNode(const CHTMLNoteNode& other) : CElement(other), CDocDataOwner(other)
{
    // The owner is set before the assignment because pictures added during the copy take the
    // container's owner at that moment, and assignment does not bring one along.
    m_HTMLData.SetOwner(this);
    m_HTMLData = other.m_HTMLData;
}

const CHTMLData& CHTMLNoteNode::GetHTMLData() const
{
    MakeSureLoaded_Const();
    return m_HTMLData;
}

CHTMLData& CHTMLNoteNode::GetHTMLData()
{
    MakeSureLoaded();
    return m_HTMLData;
}

bool CHTMLNoteNode::IsDataEqual(const CNode* pOther, bool bDeep) const
{
    if (!CElement::IsDataEqual(pOther, bDeep))
        return false;
    const auto* pNote = dynamic_cast<const CHTMLNoteNode*>(pOther);
    // GetHTMLData loads both notes if needed, so this costlier comparison runs only after the base
    // elements have proved equal.
    return pNote && GetHTMLData() == pNote->GetHTMLData();
}

bool CHTMLNoteNode::CanCopyNodeData(const CNode*)
{
    corestore::Raise("FALSE", nullptr, kSource, __LINE__);
}

unsigned CHTMLNoteNode::GetMemSizeEstimateV() const
{
    return CElement::GetMemSizeEstimateV() + m_HTMLData.GetMemSizeEstimate(false);
}

unsigned CHTMLNoteNode::GetContentDiskSize() const
{
    // Asking for the size does not load the note; until it is fully loaded, only the base
    // element's part is counted.
    return CElement::GetContentDiskSize() + (IsFullyLoaded() ? m_HTMLData.GetDiskSizeEstimate() : 0);
}

void CHTMLNoteNode::FreeContent()
{
    CElement::FreeContent();
    m_HTMLData.Free();
}

void CHTMLNoteNode::LoadContent(CQBXStreamHelper& sh)
{
    // The base content comes first in the stream, here as in SaveContent; changing one order
    // without the other makes stored notes unreadable.
    CElement::LoadContent(sh);
    m_HTMLData.Load(sh);
}

void CHTMLNoteNode::SaveContent(CQBXStreamHelper& sh)
{
    CElement::SaveContent(sh);
    m_HTMLData.Save(sh);
}
