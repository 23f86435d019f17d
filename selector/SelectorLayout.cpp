// A row's drawing commands built from its item, the children's column
// information that lines their captions up, and the queries over the
// commands.
#include "selector/SelectorItem.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/mail/Message.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/texts/ExternalData.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/DefaultTemplates.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/managers/RubberStamps.h"
#include "corestore/managers/Templates.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/tree/Element.h"
#include "corestore/tree/GridHeader.h"
#include "foundation/QBXException.h"
#include "plaintools/FileSystem.h"
#include "platform/logbook/logbook.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorWnd.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace {

// Only the collection that is active at the moment counts, so a node whose other collections hold
// children still reports none here.
bool HasShownChildren(const CNode& node)
{
    return node.GetChildrenCount(node.GetActiveChildrenCollection()) > 0;
}

// Measures with the given font, or with whatever font the device context already holds when the
// font is null. Empty text returns 0 before the context is touched.
int TextWidth(HDC dc, HFONT font, const std::string& text)
{
    if (text.empty())
        return 0;
    // The former font goes back into the context after measuring, because the callers measure many
    // texts in turn with the same context.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE size{};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old)
        SelectObject(dc, old);
    return size.cx;
}

// Zero attribute bits mean the plain character font; a caption and its measurement must both go
// through the same bits, or column widths will not fit the drawn text.
HFONT FontFor(CSelectorWnd& wnd, unsigned attributes)
{
    return attributes ? wnd.GetAttributeFont(attributes) : wnd.GetCharFont();
}

// The result always has at least one part: empty text gives one empty string. Empty parts are kept
// so that later ones stay in their column: "a\t\tb" gives "a", "" and "b", and a trailing tab
// gives an empty last part.
std::vector<std::string> SplitTabs(const std::string& text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = text.find('\t', start);
        parts.push_back(text.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return parts;
        start = tab + 1;
    }
}

// The first characters of a text and "..." (by code points, so that a
// caption is never cut inside a character).
std::string CutText(const std::string& text, int nKeep)
{
    // The byte index moves one whole character per round. If nKeep exceeds the number of
    // characters, the whole text is kept and still gets the dots, so callers test the length
    // first.
    std::size_t i = 0;
    for (int n = 0; n < nKeep && i < text.size(); ++n) {
        ++i;
        // In UTF-8 a byte of the form 10xxxxxx continues a character. A two-byte letter therefore
        // moves the index by two but uses up only one of the nKeep rounds.
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80)
            ++i;
    }
    return text.substr(0, i) + "...";
}

// The data file on disk is larger than the size the user is warned at.
bool FileAboveSizeWarning(const CFileNode& file, const CQBXOptions* pOptions)
{
    QBX_ASSERT(pOptions);
    if (!pOptions)
        return false;
    // The limit is a unit multiplied by a count, for example 1048576 times 100 gives 104857600
    // bytes. The first factor is widened before the multiplication so that the product is not
    // formed in a narrower type.
    const long long limit = static_cast<long long>(pOptions->GetNumber("SavingGroup", "SavingMaxFileLengthMeasure")) *
                            pOptions->GetNumber("SavingGroup", "SavingMaxFileLength");
    struct stat st {};
    const std::string path = file.GetFilePath();
    // A limit of zero or less switches the warning off. An empty path or a failing stat counts as
    // not too large, so a file that cannot be looked up gets no warning icon.
    return limit > 0 && !path.empty() && ::stat(path.c_str(), &st) == 0 && static_cast<long long>(st.st_size) > limit;
}

// Counts every byte that does not continue a UTF-8 character, which is the same rule CutText steps
// by, so a length tested here and a cut made there agree.
int CharCount(const std::string& text)
{
    int n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

}  // namespace

// ---- column information ----------------------------------------------------------

int CSelectorItem::GetColumnWidth(int i) const
{
    // An index outside the known columns gives 0 instead of reading past the vector, which also
    // covers a row whose column information has been cleared.
    return i >= 0 && i < GetNumberOfColumns() ? m_columnWidths[static_cast<std::size_t>(i)] : 0;
}

int CSelectorItem::GetAdditionalColumnWidth(int i) const
{
    return i >= 0 && i < GetNumberOfAdditionalColumns() ? m_additionalColumnWidths[static_cast<std::size_t>(i)] : 0;
}

// A lone column makes a grid only when there is a grid header; otherwise two columns are needed.
// Numbering counts only if the caller asks for it. The layout code here passes false, because a
// numbered list without tabs still draws plain captions.
bool CSelectorItem::IsSelectorGrid(bool bAlsoNumbered) const
{
    if (m_nGridHeaderSize > 0 || GetNumberOfColumns() >= 2 || GetNumberOfAdditionalColumns() >= 2)
        return true;
    return bAlsoNumbered && IsNumbered();
}

// Puts the row in the state of having no measured children. The -1 for the grid column width also
// fails the "at least 10" tests, so no text is cut when there is no header.
void CSelectorItem::ClearColumnInfo()
{
    m_nMaxChildrenIcons = -1;
    m_nNumberWidth = 0;
    m_columnWidths.clear();
    m_additionalColumnWidths.clear();
    m_nMaxGridColumnWidth = -1;
    m_nGridHeaderSize = 0;
}

// Measures what the children of this row share: the largest icon count, the widest number and the
// widest text per column. Nothing is drawn here; the children read the results through m_pParent
// when their own commands are built, which is why a parent has to be up to date before its
// children.
void CSelectorItem::UpdateColumnInfo(CSelectorWnd& wnd, HDC dc)
{
    QBX_ASSERT(dc);
    if (!dc)
        return;
    // Clearing comes before the test for expansion, so a row that has just been collapsed does not
    // keep widths from the time it was open.
    ClearColumnInfo();
    if (!m_bExpanded)
        return;
    const CNode* pNode = GetNode();
    QBX_ASSERT(pNode != nullptr);
    if (!pNode)
        return;
    // From here on the children are really counted, so the -1 left by the clearing is replaced by
    // a base for the maximum.
    m_nMaxChildrenIcons = 0;
    bool bNumbered = false;
    // Numbering is a property of this parent. Without it the children are not asked for number
    // texts at all and the number width stays 0.
    if (m_pQBX) {
        NumberType style = ntNone;
        bool bMultiLevel = false;
        char prefix = 0, suffix = 0;
        bNumbered = m_pQBX->GetNumberManager().GetNumber(m_id, style, bMultiLevel, prefix, suffix);
    }
    const CNodeCollection& children = pNode->GetChildren(pNode->GetActiveChildrenCollection());
    for (long i = 0; i < children.GetCount(); ++i) {
        const CElement* pChild = AsElement(children.GetNode(i));
        if (!pChild)
            continue;
        // A grid header is recognised only as the very first child. Its size and column limit are
        // stored before that child's own text is measured below, because the cutting rule already
        // needs them in the same round.
        if (i == 0 && pChild->GetNodeType() == NT_GRID_HEADER) {
            if (const auto* pElem = AsElement(pNode); pElem && pElem->HasGridHeader()) {
                const CGridHeader* pHeader = pElem->GetGridHeaderPtr();
                m_nGridHeaderSize = static_cast<std::int16_t>(pHeader->GetVisibleSize());
                m_nMaxGridColumnWidth = static_cast<std::int16_t>(pHeader->GetColumnMaxWidth());
            }
        }
        // Passing no row makes both methods count without adding anything. Update calls the same
        // methods with a row, so the count and the icons really added come from one set of rules.
        const int icons = AddStateIcons(*pChild, wnd, nullptr) + AddKindIcons(*pChild, wnd, nullptr);
        m_nMaxChildrenIcons = static_cast<std::int16_t>(std::max<int>(m_nMaxChildrenIcons, icons));
        if (bNumbered) {
            unsigned numberAttributes = 0;
            std::string number;
            // The widest number among the children sets the width for all of them, each measured
            // with its own attributes since a different font changes the width.
            if (GetNumber(*pChild, numberAttributes, number, wnd))
                m_nNumberWidth = static_cast<std::int16_t>(
                    std::max<int>(m_nNumberWidth, TextWidth(dc, FontFor(wnd, numberAttributes), number)));
        }
        const std::string caption = pChild->GetDisplayCaption(false);
        const std::string prefix = GetCaptionPrefixText(*pChild), suffix = GetCaptionSuffixText(*pChild);
        std::string text;
        // The prefix is joined before the text is split at tabs, so it widens the first column.
        // With prefix "A" and caption "x\ty" the parts are "A - x" and "y".
        if (!prefix.empty())
            text = caption.empty() ? prefix : prefix + " - ";
        text += caption;
        if (!suffix.empty())
            text += caption.empty() ? suffix : " - " + suffix;
        const HFONT font = FontFor(wnd, GetAttributes(*pChild, wnd));
        const std::vector<std::string> parts = SplitTabs(text);
        for (std::size_t c = 0; c < parts.size(); ++c) {
            // An empty part still takes 16, and the maximum further down gives narrow texts the
            // same lower bound, so a column never collapses to nothing.
            int width = 16;
            if (!parts[c].empty()) {
                // Only columns covered by the header are cut, and only if the limit is at least
                // 10. With a limit of 20, a text of 25 characters is measured as its first 17 plus
                // three dots, which is 20 again.
                if (static_cast<int>(c) < m_nGridHeaderSize && m_nMaxGridColumnWidth >= 10 &&
                    CharCount(parts[c]) > m_nMaxGridColumnWidth)
                    width = TextWidth(dc, font, CutText(parts[c], m_nMaxGridColumnWidth - 3));
                else
                    width = TextWidth(dc, font, parts[c]);
            }
            width = std::max(width, 16);
            // Rows may have different numbers of cells, so the vector grows when a longer one
            // turns up. New columns start at 0 and take their first width at once.
            if (m_columnWidths.size() <= c)
                m_columnWidths.resize(c + 1, 0);
            m_columnWidths[c] = static_cast<std::int16_t>(std::max<int>(m_columnWidths[c], width));
        }
    }
    // A single column is no grid: its width lines nothing up.
    if (m_columnWidths.size() == 1 && m_nGridHeaderSize == 0)
        m_columnWidths.clear();
}

// ---- icons ---------------------------------------------------------------------

int CSelectorItem::AddKindIcons(const CElement& elem, const CSelectorWnd& wnd, CSelectorItem* pRow)
{
    // Returns how many icons the element's kind calls for and adds them only when a row is given.
    // Any new icon must go through the local add, or the count used for lining up the siblings
    // would differ from what is drawn.
    int n = 0;
    auto add = [&](int icon) {
        ++n;
        if (pRow)
            pRow->AddIcon(icon);
    };
    const NODETYPE type = elem.GetNodeType();
    if (elem.IsExpandable()) {
        // A row knows its own state; when only counting there is no row at hand, so the window is
        // asked by ID.
        const bool bExpanded = pRow ? pRow->IsExpanded() : wnd.IsExpanded(elem.GetID());
        const bool bChildren = HasShownChildren(elem);
        if (type == NT_CALENDAR_TOPIC)
            add(bChildren ? (bExpanded ? 109 : 108) : (bExpanded ? 111 : 110));
        else if (type == NT_FOLDER_LINK || type == NT_FILE_MANAGER)
            add(bExpanded ? 69 : 68);
        else
            add(bChildren ? (bExpanded ? 9 : 2) : (bExpanded ? 11 : 10));
    }
    int icon = 0;
    switch (static_cast<int>(type)) {
    case NT_FILE:
    case NT_ROOT:
        if (const CFileNode* pFile = elem.IsFile())
            icon = pFile->IsFileReadOnly() ? 84 : 26;
        else
            icon = 26;
        break;
    case NT_NOTE: icon = 4; break;
    case NT_DIVIDER: icon = 87; break;
    case NT_DELIVERY: icon = 55; break;
    case NT_GROUP_DELIVERY: icon = 76; break;
    case NT_EMAIL_FILTER: icon = 58; break;
    case NT_EMAIL: case NT_EMAIL_10: case NT_EMAIL_11: {
        const bool bHtml = type == NT_EMAIL_10;
        // The order of the tests decides: a failed message shows that even if it is also marked as
        // sending or sent, and sending wins over sent. Only the sent, incoming and remaining
        // states have a separate icon for NT_EMAIL_10.
        const auto* pMessage = dynamic_cast<const CMessage*>(&elem);
        if (pMessage && pMessage->IsSendingFailed())
            icon = 112;
        else if (pMessage && pMessage->IsSending())
            icon = 44;
        else if (pMessage && pMessage->IsWasSent())
            icon = bHtml ? 96 : 36;
        else if (pMessage && pMessage->IsIncoming())
            icon = bHtml ? 114 : 113;
        else
            icon = bHtml ? 95 : 34;
        break;
    }
    case NT_CALENDAR: {
        const auto* pCalendar = dynamic_cast<const CCalendarNode*>(&elem);
        icon = pCalendar && pCalendar->IsMainCalendar() ? 91 : 7;
        break;
    }
    case NT_CALENDAR_TASK: {
        const auto* pTask = dynamic_cast<const CCalendarTaskNode*>(&elem);
        icon = pTask && pTask->GetTask().IsAlarmed(CDate()) ? 101 : 100;
        break;
    }
    case 15: icon = 8; break;
    case 16: icon = 22; break;
    case 17: icon = 48; break;
    case 18: icon = 117; break;
    case 19: icon = 75; break;
    case 20: icon = 28; break;
    case 21: icon = 25; break;
    case 24: icon = 99; break;
    case NT_DB_RECORD: icon = 6; break;
    case NT_DATABASE: {
        const auto* pForm = dynamic_cast<const CFormBase*>(&elem);
        icon = pForm && pForm->GetGridMode() ? 29 : 5;
        break;
    }
    case NT_DATABASE_27: icon = 60; break;
    case NT_FORM: icon = 3; break;
    case NT_HTML_NOTE: icon = 118; break;
    case NT_RECYCLE: icon = 38; break;
    case NT_WEB_PAGE: icon = 47; break;
    case NT_IMAGE: icon = 65; break;
    case NT_ATTACHMENT: icon = 35; break;
    case NT_FILE_LINK: icon = 67; break;
    case NT_REPORT: icon = 24; break;
    case NT_OLE: {
        const auto* pOle = dynamic_cast<const COleNode*>(&elem);
        icon = pOle && pOle->GetOleObjectType() == OT_LINK ? 30 : 27;
        break;
    }
    case NT_SHORTCUT: icon = 32; break;
    case 53: icon = 37; break;
    case NT_INBOX: icon = 40; break;
    case NT_SENT_ITEMS: icon = 42; break;
    case NT_LOCAL_MAIL: icon = 85; break;
    default: break;
    }
    // Zero means that the kind has no icon of its own; an expandable element of such a kind still
    // has the one added above.
    if (icon)
        add(icon);
    return n;
}

// The mark appears only while the element is collapsed. The return value is 0 or 1 so that
// AddStateIcons can add it to its own count, since this icon does not pass through that method's
// local add.
int CSelectorItem::AddOutboundMailIcon(const CElement& elem, const CSelectorWnd& wnd, CSelectorItem* pRow)
{
    if (!elem.HasOutboundMail() || wnd.IsExpanded(elem.GetID()))
        return 0;
    if (pRow)
        pRow->AddIcon(44);
    return 1;
}

int CSelectorItem::AddStateIcons(const CElement& elem, const CSelectorWnd& wnd, CSelectorItem* pRow)
{
    // The managers asked further down all belong to the document, so there is nothing sensible to
    // count without one and an error is raised instead of returning 0.
    CQBX* pQBX = wnd.GetQBX();
    if (!pQBX)
        CQBXException::RaiseError("NULL != pQBX", nullptr, "SelectorItem", __LINE__);
    int n = 0;
    auto add = [&](int icon) {
        ++n;
        if (pRow)
            pRow->AddIcon(icon);
    };
    const CQBXID& id = elem.GetID();
    const bool bCollapsed = !wnd.IsExpanded(id);
    switch (elem.GetNodeType()) {
    case NT_TOPIC:
        n += AddOutboundMailIcon(elem, wnd, pRow);
        break;
    case NT_FILE:
    case NT_ROOT:
        if (const CFileNode* pFile = elem.IsFile()) {
            if (FileAboveSizeWarning(*pFile, pQBX->GetOptions()))
                add(116);
            if (pFile->IsAndroidFile())
                add(pFile->IsLocalMail() ? 85 : 143);
            if (pFile->IsShared())
                add(pFile->IsLocalMail() ? 85 : 62);
            if (pFile->IsEncrypted())
                add(31);
        }
        n += AddOutboundMailIcon(elem, wnd, pRow);
        break;
    case NT_NOTE:
        if (const auto* pNote = dynamic_cast<const CNoteNode*>(&elem); pNote && pNote->IsFormReply())
            add(61);
        if (elem.HasAttachments())
            add(35);
        break;
    case NT_EMAIL: case NT_EMAIL_10: case NT_EMAIL_11: {
        const auto* pMessage = dynamic_cast<const CMessage*>(&elem);
        if (pMessage && pMessage->HasQuillboxAttachments())
            add(56);
        if (elem.HasAttachments())
            add(35);
        if (pMessage && pMessage->IsDeliveryReport())
            add(63);
        // The two automatic marks are for messages that are not encrypted at the moment; an
        // encrypted one gets icon 31 further down instead. If both marks are set, the encrypted
        // one wins.
        if (pMessage && !elem.IsEncrypted()) {
            if (pMessage->IsAutoEncrypted())
                add(107);
            else if (pMessage->IsAutoDecrypted())
                add(64);
        }
        n += AddOutboundMailIcon(elem, wnd, pRow);
        break;
    }
    // The record mode is shown only while the form is expanded; a collapsed one gets no icon here.
    case NT_DATABASE:
        if (!bCollapsed)
            if (const auto* pForm = dynamic_cast<const CFormBase*>(&elem))
                add(pForm->GetRecordMode() ? 98 : 97);
        break;
    default:
        break;
    }
    // Kept in a variable because it is needed twice: a default template gets its own icon here and
    // must then not get the ordinary template icon below.
    const bool bDefaultTemplate = pQBX->GetDefaultTemplates().IsNodeDefaultTemplate(&elem);
    if (bDefaultTemplate)
        add(17);
    // GetReadOnly yields the element that causes the read-only state, which need not be a file.
    // Icon 141 is for a cause that is a shared file not itself read-only; anything else gives 14.
    // With the AppReadOnlyMode option on, neither is shown.
    if (const CElement* pSource = elem.GetReadOnly();
        pSource && !wnd.GetBoolOption("AppGroup", "AppReadOnlyMode")) {
        const CFileNode* pFile = pSource->IsFile();
        add(pFile && !pFile->IsFileReadOnly() && pFile->IsShared() ? 141 : 14);
    }
    if (elem.LockedFromDelete())
        add(115);
    if (elem.IsHotSpot())
        add(33);
    if (elem.IsPinupMode())
        add(15);
    if (!bDefaultTemplate && pQBX->GetTemplates().IsTemplate(id))
        add(16);
    if (pQBX->GetRubberStamps().IsRubberStamp(id))
        add(144);
    if (elem.IsSearchBarrier())
        add(18);
    // The element's own level comes first. Only a collapsed element without one falls back on
    // HasTodoLevel. Level 1 gives icon 124, level 3 gives 123 and every other positive level gives
    // 59.
    int level = elem.GetTodoLevel();
    if (level == 0 && bCollapsed && elem.HasTodoLevel() > 0)
        level = elem.HasTodoLevel();
    if (level > 0)
        add(level == 1 ? 124 : level == 3 ? 123 : 59);
    // Files and the root are left out because their encryption icon was already added in the
    // switch above; without this test they could show it twice.
    if (elem.IsEncrypted() && elem.GetNodeType() != NT_FILE && elem.GetNodeType() != NT_ROOT)
        add(31);
    if (elem.IsNewMail() || (bCollapsed && elem.HasNewMail()))
        add(122);
    if (elem.IsCheckMark())
        add(elem.IsChecked() ? 73 : 74);
    if (pQBX->GetTicklerManager().HaveTickler(id))
        add(77);
    if (pQBX->GetTicklersNode() == &elem)
        add(78);
    if (pQBX->GetBookmarkMgr().HaveBookmark(id))
        add(119);
    if (pQBX->GetLinkMgr().HaveLink(id))
        add(13);
    // A document without contexts sorts nothing by itself.
    if (const CQBXContext* pContext = wnd.GetContext(); pContext && pContext->GetAutosortMgr().HaveAutoSort(id))
        add(72);
    return n;
}

// ---- caption -----------------------------------------------------------------

unsigned CSelectorItem::GetAttributes(const CElement& elem, const CSelectorWnd& wnd)
{
    // Builds the bit set that both selects the measuring font in FontFor and goes into the
    // DCC_ATTRIBUTES command. Both uses must see the same bits.
    unsigned bits = 0;
    const bool bUnread = elem.HasUnreadMail() && !elem.IsSelfOrDescendantOfRecycleBin() &&
                         wnd.GetBoolOption("Email", "ShowUnreadMails");
    // Bit 1 has several causes besides the caption flag: an exported element that was modified,
    // one not yet read, or unread mail. Unread mail counts only outside the recycle bin and with
    // the ShowUnreadMails option on.
    if (elem.IsCaptionFlag(0x5000001) || (elem.IsPUExported() && elem.IsPUModified()) || !elem.IsWasRead() || bUnread)
        bits |= 1;
    if (elem.IsCaptionFlag(0x5000002))
        bits |= 2;
    // The third and fourth flags change places: 0x5000004 sets 8 and 0x5000008 sets 4. The bits
    // therefore cannot be had by simply masking the flag value.
    if (elem.IsCaptionFlag(0x5000004))
        bits |= 8;
    if (elem.IsCaptionFlag(0x5000008))
        bits |= 4;
    if (elem.IsCaptionFlag(0x5000010))
        bits |= 16;
    if (elem.IsCaptionFlag(0x5000020))
        bits |= 32;
    return bits;
}

std::string CSelectorItem::GetCaptionPrefixText(const CElement& elem)
{
    return elem.GetCaptionPrefix();
}

std::string CSelectorItem::GetCaptionSuffixText(const CElement& elem)
{
    return elem.GetCaptionSuffix();
}

// Returns -1 when the caption has no colour of its own, and callers then add no colour command.
// Index 16 stands for that case. A closed root takes the closed file's colour whatever its index,
// a closed NT_FILE only if it has index 16.
long CSelectorItem::DoCaptionColor(const CElement& elem, const CSelectorWnd& wnd)
{
    const NODETYPE type = elem.GetNodeType();
    const int index = static_cast<int>(elem.GetCaptionColor());
    if (((type == NT_FILE && index == 16) || type == NT_ROOT) && !wnd.IsOpenInSelector(elem))
        return static_cast<long>(selectorcolors::GetSchemeColor(selectorcolors::kClosedFile));
    if (index == 16)
        return -1;
    return static_cast<long>(selectorcolors::GetStandardColor(index));
}

// The walk starts at the parent, so a file manager or folder link is not inside itself and keeps
// its own secondary text.
bool CSelectorItem::IsInsideFileManager(const CNode& node)
{
    for (const CNode* p = node.GetParent(); p; p = p->GetParent())
        if (p->GetNodeType() == NT_FILE_MANAGER || p->GetNodeType() == NT_FOLDER_LINK)
            return true;
    return false;
}

// Adds the caption commands between DCC_SELECT_BEGIN and DCC_SELECT_END. The queries at the end of
// the file find the caption by this pair, so it has to enclose exactly the caption or its cells,
// with secondary text and counts outside.
void CSelectorItem::DoCaption(const CElement& elem, CSelectorWnd& wnd, HDC dc)
{
    m_drawCmds.Add(CDrawCmd::DCC_SELECT_BEGIN);
    const long color = DoCaptionColor(elem, wnd);
    if (color != -1)
        m_drawCmds.AddColor(static_cast<COLORREF>(color));
    const unsigned attributes = GetAttributes(elem, wnd);
    m_drawCmds.Add(CDrawCmd::DCC_ATTRIBUTES, static_cast<long>(attributes));
    const std::string caption = elem.GetDisplayCaption(false);
    const std::string prefix = GetCaptionPrefixText(elem), suffix = GetCaptionSuffixText(elem);
    // The parent decides on the form, since siblings must all be laid out alike. A row without a
    // parent always gets the plain form.
    const bool bGrid = m_pParent && m_pParent->IsSelectorGrid(false);
    if (!bGrid) {
        m_drawCmds.Add(CDrawCmd::DCC_CAPTION_BEGIN);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
        if (!prefix.empty())
            m_drawCmds.AddText(CDrawCmd::DCC_LABEL, caption.empty() ? prefix : prefix + " - ");
        m_drawCmds.AddText(CDrawCmd::DCC_STRING, caption);
        if (!suffix.empty())
            m_drawCmds.AddText(CDrawCmd::DCC_LABEL, caption.empty() ? suffix : " - " + suffix);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
        m_drawCmds.Add(CDrawCmd::DCC_CAPTION_END);
    } else {
        (void)dc;
        const bool bDivider = m_nodeType == NT_DIVIDER;
        // The neighbours matter only to a divider in a grid. One with no sibling before it is
        // wrapped in the bottom line pair, one with no sibling after it in the top line pair, and
        // each opened pair is closed after the cells.
        const int prev = wnd.GetPrevSibling(wnd.GetIndexOf(this));
        const int next = wnd.GetNextSibling(wnd.GetIndexOf(this));
        const bool bPrev = prev >= 0, bNext = next >= 0;
        if (bDivider && !bPrev)
            m_drawCmds.Add(CDrawCmd::DCC_BOTTOM_LINE_BEGIN, 0, 1);
        if (bDivider && !bNext)
            m_drawCmds.Add(CDrawCmd::DCC_TOP_LINE_BEGIN, 0, 1);
        const std::vector<std::string> cells = SplitTabs(caption);
        const int nHeader = m_pParent->GetGridHeaderSize(), nMax = m_pParent->GetMaxGridColumnWidth();
        // The loop runs over the parent's columns and not over this row's cells. A row with too
        // few tabs gets empty cells for the rest, so the columns of all siblings line up.
        for (int i = 0; i < m_pParent->GetNumberOfColumns(); ++i) {
            // A column line stands between cells, and before the first cell only if a number
            // precedes it. A divider at either end of the list gets none.
            if ((i > 0 || m_pParent->IsNumbered()) && (!bDivider || (bPrev && bNext)))
                m_drawCmds.Add(CDrawCmd::DCC_COLUMN_LINE, 1);
            // The measured text width gets 6 more: 3 is used by the space in front of the text and
            // 3 remain behind it. A column measured at 50 becomes a cell of 56.
            const int width = m_pParent->GetColumnWidth(i) + 6;
            m_drawCmds.Add(CDrawCmd::DCC_CELL_BEGIN, width);
            std::string text = i < static_cast<int>(cells.size()) ? cells[static_cast<std::size_t>(i)] : std::string();
            std::string label;
            if (i == 0 && !prefix.empty())
                label = text.empty() ? prefix : prefix + " - ";
            if (i < nHeader && nMax >= 10 && nMax < CharCount(label) + CharCount(text))
                text = CutText(text, nMax - 3);
            // An empty cell of a divider between two siblings is filled with a line over its full
            // width, so the divider runs on through the columns.
            if (bDivider && text.empty() && bPrev && bNext) {
                m_drawCmds.Add(CDrawCmd::DCC_LINE, static_cast<std::int16_t>(width), 1);
            } else {
                m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
                if (!label.empty())
                    m_drawCmds.AddText(CDrawCmd::DCC_LABEL, label);
                m_drawCmds.AddText(CDrawCmd::DCC_STRING, text);
            }
            m_drawCmds.Add(CDrawCmd::DCC_CELL_END);
        }
        if (bDivider && !bPrev)
            m_drawCmds.Add(CDrawCmd::DCC_BOTTOM_LINE_END);
        if (bDivider && !bNext)
            m_drawCmds.Add(CDrawCmd::DCC_TOP_LINE_END);
    }
    m_drawCmds.Add(CDrawCmd::DCC_SELECT_END);
    // The caption's colour and attributes are handed over because they are still in force at this
    // point, and the secondary text has to undo them where it differs.
    DoSecondaryText(elem, wnd, color, attributes);
    // The count follows the same conditions as the unread attribute in GetAttributes, so the two
    // appear together. Three unread messages add " (3)".
    if (elem.HasUnreadMail() && !elem.IsSelfOrDescendantOfRecycleBin() &&
        wnd.GetBoolOption("Email", "ShowUnreadMails")) {
        char count[32];
        std::snprintf(count, sizeof count, " (%ld)", static_cast<long>(elem.GetUnreadMailCount()));
        m_drawCmds.AddText(CDrawCmd::DCC_LABEL, count);
    }
}

// Adds the file name, address or path that follows the caption. Inside a file manager or folder
// link only web pages get one. Kinds without such a text leave it empty and no command is added.
void CSelectorItem::DoSecondaryText(const CElement& elem, CSelectorWnd& wnd, long captionColor, unsigned attributes)
{
    const NODETYPE type = elem.GetNodeType();
    if (type != NT_WEB_PAGE && IsInsideFileManager(elem))
        return;
    std::string text;
    long color = static_cast<long>(selectorcolors::GetSchemeColor(selectorcolors::kClosedFile));
    switch (type) {
    case NT_FILE:
    case NT_ROOT:
    case NT_LOCAL_MAIL:
        text = type == NT_LOCAL_MAIL ? FileSystem::ExtractFileName(elem.GetFilePath())
                                     : FileSystem::ExtractFile(elem.GetFilePath());
        // The name of an open file is drawn as a caption is (in grey it read
        // as a disabled row); a closed file's is in the closed file's colour,
        // as its caption.
        if (wnd.IsOpenInSelector(elem))
            color = -1;
        break;
    case NT_NOTE:
    case NT_IMAGE:
        if (elem.IsExternalData())
            if (const CExternalData* pData = elem.GetExternalData())
                text = pData->GetExtFileName();
        break;
    case NT_WEB_PAGE:
        if (auto* pPage = dynamic_cast<CWebPageNode*>(const_cast<CElement*>(&elem))) {
            // The location address is used only if the page has no address of its own.
            text = pPage->GetURL();
            if (text.empty())
                text = pPage->GetLocationURL();
        }
        // Without a caption the address stands in its place, so it is drawn in the default colour
        // and not in the subdued one.
        if (elem.GetDisplayCaption(false).empty())
            color = -1;
        break;
    case NT_ATTACHMENT:
        if (const auto* pAttachment = dynamic_cast<const CAttachmentNode*>(&elem))
            text = pAttachment->GetDisplayName();
        break;
    case NT_FOLDER_LINK:
    case NT_FILE_MANAGER:
    case NT_FILE_LINK:
        text = elem.GetFilePath();
        break;
    default:
        break;
    }
    if (text.empty())
        return;
    // A command is added only if the colour really changes. If both are -1 the default colour is
    // already in force; if only the new one is -1, the caption's colour has to be reset
    // explicitly.
    if (color != captionColor) {
        if (color == -1)
            m_drawCmds.Add(CDrawCmd::DCC_DEFAULT_COLOR);
        else
            m_drawCmds.AddColor(static_cast<COLORREF>(color));
    }
    if (attributes)
        m_drawCmds.Add(CDrawCmd::DCC_ATTRIBUTES, 0);
    // The separator is left out when there is no caption for it to separate from.
    m_drawCmds.AddText(CDrawCmd::DCC_LABEL, elem.GetDisplayCaption(false).empty() ? text : " - " + text);
}

// Adds one DCC_HOTSPOT command for each child that is a hot spot. The IDs are pushed in the same
// round as the commands, so the nth command belongs to the nth entry of m_hotSpots; both must be
// changed together.
bool CSelectorItem::DoHotSpots(const CElement& elem, CSelectorWnd&)
{
    m_hotSpots.clear();
    const CNodeCollection& children = elem.GetChildren(elem.GetActiveChildrenCollection());
    bool bAny = false;
    for (long i = 0; i < children.GetCount(); ++i) {
        const CElement* pChild = AsElement(children.GetNode(i));
        if (!pChild || !pChild->IsHotSpot())
            continue;
        std::string text = pChild->GetDisplayCaption(true);
        // For files and similar kinds an empty caption is replaced by the path. Other kinds keep
        // the empty text and still get their hot spot.
        if (text.empty()) {
            switch (pChild->GetNodeType()) {
            case NT_FILE: case NT_FILE_MANAGER: case NT_FILE_LINK: case NT_ROOT: case NT_LOCAL_MAIL:
                text = pChild->GetFilePath();
                break;
            default:
                break;
            }
        }
        // Tabs separate columns elsewhere, but a hot spot is a single short text, so they become
        // blanks before the ends are trimmed.
        std::replace(text.begin(), text.end(), '\t', ' ');
        const std::size_t first = text.find_first_not_of(" \r\n");
        const std::size_t last = text.find_last_not_of(" \r\n");
        // If nothing but blanks and line ends is left, both searches find nothing, and the text is
        // set to empty instead of being cut with an invalid position.
        text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        // A text of 21 characters becomes 17 plus three dots, so no hot spot text is longer than
        // 20 characters.
        if (CharCount(text) > 20)
            text = CutText(text, 17);
        // Only the first hot spot needs the wide gap and the reset of the caption's attributes;
        // the following ones are merely set apart by 3.
        if (!bAny) {
            m_drawCmds.Add(CDrawCmd::DCC_SPACE, 25);
            m_drawCmds.Add(CDrawCmd::DCC_ATTRIBUTES, 0);
        } else {
            m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
        }
        const int index = static_cast<int>(pChild->GetCaptionColor());
        // A colour is set for every hot spot, even one without its own, because the colour of the
        // caption or of the previous hot spot would otherwise carry over.
        m_drawCmds.AddColor(index == 16   ? selectorcolors::GetSchemeColor(selectorcolors::kText)
                            : index < 16 ? selectorcolors::GetStandardColor(index)
                                         : 0);
        m_drawCmds.AddText(CDrawCmd::DCC_HOTSPOT, text);
        m_hotSpots.push_back(pChild->GetID());
        bAny = true;
    }
    return bAny;
}

// Serves both the measuring in UpdateColumnInfo and the drawing in DoNumber, so the width fits the
// text. Without a document or a parent it returns false with both outputs already cleared.
bool CSelectorItem::GetNumber(const CElement& elem, unsigned& attributes, std::string& text, const CSelectorWnd& wnd,
                              bool bParentPart)
{
    attributes = 0;
    text.clear();
    (void)wnd;
    CQBX* pQBX = elem.GetQBX();
    if (!pQBX || !elem.GetParent())
        return false;
    DWORD bits = 0;
    bool bBullet = false;
    const bool bNumber = pQBX->GetNumberManager().GetNumberText(elem, true, text, bits, bBullet, bParentPart);
    attributes = bits;
    return bNumber;
}

bool CSelectorItem::DoNumber(const CElement& elem, CSelectorWnd& wnd)
{
    unsigned attributes = 0;
    std::string text;
    if (!GetNumber(elem, attributes, text, wnd))
        return false;
    // The number area takes the width of the widest sibling number plus 3, not its own width, so
    // the captions behind it start at the same place. A widest number of 24 gives an area of 27.
    m_drawCmds.Add(CDrawCmd::DCC_NUMBER_BEGIN, (m_pParent ? m_pParent->GetNumberWidth() : 0) + 3);
    m_drawCmds.Add(CDrawCmd::DCC_ATTRIBUTES, static_cast<long>(attributes));
    m_drawCmds.AddText(CDrawCmd::DCC_LABEL, text);
    m_drawCmds.Add(CDrawCmd::DCC_NUMBER_END);
    return true;
}

// Lays out a divider whose parent is not a grid. With numbering the order is line, number,
// caption, line; without it the caption is centred over a line. An empty caption leaves just the
// line.
void CSelectorItem::DoDivider(const CElement& elem, CSelectorWnd& wnd, HDC dc, int nIndent, int nGap)
{
    const bool bNumbered = m_pParent && m_pParent->IsNumbered();
    // The line fills the indent and gap that other rows use, less a margin of 10 on each side. An
    // indent of 40 and a gap of 27 give 10, 47 and 10, together 67, so the number starts where it
    // does in the other rows. If nothing would remain, the whole part is left out.
    if (bNumbered && nIndent - 20 + nGap > 0) {
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 10);
        const long color = DoCaptionColor(elem, wnd);
        if (color != -1)
            m_drawCmds.AddColor(static_cast<COLORREF>(color));
        m_drawCmds.Add(CDrawCmd::DCC_LINE, static_cast<std::int16_t>(nIndent - 20 + nGap), 1);
        // The colour is for the line only. It is reset here so that the number does not take it
        // on, and set again for the caption below.
        if (color != -1)
            m_drawCmds.Add(CDrawCmd::DCC_DEFAULT_COLOR);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 10);
    }
    if (bNumbered)
        DoNumber(elem, wnd);
    const std::string caption = elem.GetDisplayCaption(false);
    const long color = DoCaptionColor(elem, wnd);
    if (color != -1)
        m_drawCmds.AddColor(static_cast<COLORREF>(color));
    if (caption.empty()) {
        if (!bNumbered)
            m_drawCmds.Add(CDrawCmd::DCC_SPACE, 7);
        // Even without a caption the select and caption pairs are added, so that the queries still
        // find an area for this row.
        for (CDrawCmd::Code code : {CDrawCmd::DCC_SELECT_BEGIN, CDrawCmd::DCC_CAPTION_BEGIN})
            m_drawCmds.Add(code);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
        m_drawCmds.Add(CDrawCmd::DCC_LINE, -10, 1);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
        m_drawCmds.Add(CDrawCmd::DCC_CAPTION_END);
        m_drawCmds.Add(CDrawCmd::DCC_SELECT_END);
        return;
    }
    const unsigned attributes = GetAttributes(elem, wnd);
    m_drawCmds.Add(CDrawCmd::DCC_ATTRIBUTES, static_cast<long>(attributes));
    if (!bNumbered) {
        const int width = TextWidth(dc, FontFor(wnd, attributes), caption);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 10);
        m_drawCmds.Add(CDrawCmd::DCC_LINE, -10, 1);
        // The 20 are the fixed spaces around the caption: 7 and 3 in front of it, 3 and 7 behind.
        // A caption of width 60 is centred as a block of 80. Changing one of those spaces means
        // changing this sum.
        m_drawCmds.Add(CDrawCmd::DCC_CENTER, width + 20);
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, 7);
    }
    m_drawCmds.Add(CDrawCmd::DCC_SELECT_BEGIN);
    m_drawCmds.Add(CDrawCmd::DCC_CAPTION_BEGIN);
    m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
    m_drawCmds.AddText(CDrawCmd::DCC_STRING, caption);
    m_drawCmds.Add(CDrawCmd::DCC_SPACE, 3);
    m_drawCmds.Add(CDrawCmd::DCC_CAPTION_END);
    m_drawCmds.Add(CDrawCmd::DCC_SELECT_END);
    m_drawCmds.Add(CDrawCmd::DCC_SPACE, 7);
    if (bNumbered)
        m_drawCmds.Add(CDrawCmd::DCC_LINE, -10, 1);
}

// Rebuilds the row's commands if it is marked as modified. The parent is brought up to date on the
// way, but only if it is marked too; a change that affects shared widths must therefore mark the
// parent as well as the row.
void CSelectorItem::Update(CSelectorWnd& wnd, HDC dc)
{
    // This happens before the early return, so it takes effect on every call, even for a row that
    // needs no rebuilding.
    wnd.ForgetMarkedCollection();
    if (!m_bModified || !m_pQBX)
        return;
    UpdateColumnInfo(wnd, dc);
    // The parent's widths, number width and icon count are read further down, so they must be
    // measured before this row's commands are built. The call climbs until it meets an unmodified
    // row or the top.
    if (m_pParent)
        m_pParent->Update(wnd, dc);
    m_drawCmds.RemoveAll();
    const CElement* pElem = AsElement(GetNode());
    QBX_ASSERT(pElem != nullptr);
    if (!pElem)
        return;
    const int nIndent = m_nLevel * wnd.GetIndent();
    int nIcons = 0;
    const bool bDivider = m_nodeType == NT_DIVIDER;
    // A divider gets no icons, and its indent is not added here: in a grid it is joined to the gap
    // below, otherwise DoDivider works it into its line.
    if (!bDivider) {
        if (nIndent > 0)
            m_drawCmds.Add(CDrawCmd::DCC_SPACE, nIndent);
        nIcons = AddKindIcons(*pElem, wnd, this) + AddStateIcons(*pElem, wnd, this);
    }
    int nGap = 7;
    const bool bParentGrid = m_pParent && m_pParent->IsSelectorGrid(false);
    if (m_pParent && (m_pParent->IsNumbered() || bParentGrid)) {
        // Rows with fewer icons than their siblings get a wider gap, so that numbers and cells
        // line up. With at most 3 icons, 1 on this row and a cell width of 16, a numbered row gets
        // 10 + 2 * 17 = 44.
        nGap = (m_pParent->IsNumbered() ? 10 : 7) +
               (m_pParent->GetMaxChildrenIcons() - nIcons) * (wnd.GetCellWidth() + 1);
    }
    if (!bDivider || bParentGrid) {
        m_drawCmds.Add(CDrawCmd::DCC_SPACE, bDivider ? nIndent + nGap : nGap);
        if (m_pParent && m_pParent->IsNumbered())
            DoNumber(*pElem, wnd);
        DoCaption(*pElem, wnd, dc);
        if (!bDivider)
            DoHotSpots(*pElem, wnd);
    } else {
        DoDivider(*pElem, wnd, dc, nIndent, nGap);
    }
    // The mark is cleared only after a complete rebuild. If the node was missing, the return above
    // leaves it set and the next call tries again.
    m_bModified = false;
    m_nDrawWidth = 0;
}

// ---- queries over the commands ---------------------------------------------------------

int CSelectorItem::GetCaptionStartPos() const
{
    // The position comes from startX, which holds kUnpainted until it is set. The result is 0 both
    // for such a row and for one without a select area.
    for (const CDrawCmd& cmd : m_drawCmds)
        if (cmd.cmdCode == CDrawCmd::DCC_SELECT_BEGIN)
            return cmd.startX == CDrawCmd::kUnpainted ? 0 : cmd.startX;
    return 0;
}

// With bWhole false the end of the caption area is returned; with true the secondary text, the
// mail count and the hot spots count too. Commands without a position are skipped.
int CSelectorItem::GetSelectorTextEndPos(bool bWhole) const
{
    int end = 0;
    for (const CDrawCmd& cmd : m_drawCmds) {
        if (cmd.startX == CDrawCmd::kUnpainted)
            continue;
        if (!bWhole && cmd.cmdCode == CDrawCmd::DCC_SELECT_END)
            return cmd.startX;
        // A text counts to where it ended, but a cell or number area counts with its full width. A
        // cell that starts at 100 with a width of 56 reaches to 156 even if its text is shorter.
        if (cmd.IsTextKind() && cmd.endX != CDrawCmd::kUnpainted)
            end = std::max<int>(end, cmd.endX);
        else if (cmd.cmdCode == CDrawCmd::DCC_CELL_BEGIN || cmd.cmdCode == CDrawCmd::DCC_NUMBER_BEGIN)
            end = std::max<int>(end, cmd.startX + static_cast<int>(cmd.GetValue()));
    }
    return end;
}

// Gives the edges of one cell. A row without cells, or a column number beyond the last one, yields
// the whole select area instead, so plain captions work with any column number. Without a select
// area both edges are 0.
void CSelectorItem::GetColumnBoundaries(int nColumn, int& left, int& right) const
{
    left = right = 0;
    bool bInArea = false;
    int nCell = -1, areaStart = 0;
    for (const CDrawCmd& cmd : m_drawCmds) {
        const int start = cmd.startX == CDrawCmd::kUnpainted ? 0 : cmd.startX;
        if (cmd.cmdCode == CDrawCmd::DCC_SELECT_BEGIN) {
            bInArea = true;
            areaStart = start;
        } else if (bInArea && cmd.cmdCode == CDrawCmd::DCC_CELL_BEGIN) {
            if (++nCell == nColumn) {
                left = start;
                right = start + static_cast<int>(cmd.GetValue());
                return;
            }
        } else if (bInArea && cmd.cmdCode == CDrawCmd::DCC_SELECT_END) {
            left = areaStart;
            right = start;
            return;
        }
    }
}

// Returns the text as it was laid out, which may be a cut one, and without the prefix label. A
// cell filled with a divider line has no string, so the result for it is false.
bool CSelectorItem::GetColumnText(int nColumn, std::string& text) const
{
    text.clear();
    int nCell = -1;
    for (const CDrawCmd& cmd : m_drawCmds) {
        // nCell stays -1 until the first cell, which marks a plain row; its caption answers for
        // column 0 only.
        if (cmd.cmdCode == CDrawCmd::DCC_CELL_BEGIN)
            ++nCell;
        else if (cmd.cmdCode == CDrawCmd::DCC_STRING && (nCell == nColumn || (nCell == -1 && nColumn == 0))) {
            text = cmd.GetText();
            return true;
        }
    }
    return false;
}

// Joins labels and strings of the caption area, leaving out whatever follows DCC_SELECT_END. Parts
// of one cell are joined directly, cells with a blank: "a" and "b" give "a b".
std::string CSelectorItem::GetSelectorTooltipText() const
{
    std::string text;
    bool bInArea = false, bNewCell = false;
    for (const CDrawCmd& cmd : m_drawCmds) {
        if (cmd.cmdCode == CDrawCmd::DCC_SELECT_BEGIN)
            bInArea = true;
        else if (cmd.cmdCode == CDrawCmd::DCC_SELECT_END)
            break;
        else if (bInArea && cmd.cmdCode == CDrawCmd::DCC_CELL_BEGIN)
            bNewCell = !text.empty();
        else if (bInArea && (cmd.cmdCode == CDrawCmd::DCC_STRING || cmd.cmdCode == CDrawCmd::DCC_LABEL)) {
            if (bNewCell)
                text += ' ';
            bNewCell = false;
            text += cmd.GetText();
        }
    }
    return text;
}

// Gives the caption position even before the row is painted. A painted position wins; otherwise
// the widths are added up from 1. A space of 20, two bitmaps and a space of 7 give 1 + 20 + 34 + 7
// = 62.
int CSelectorItem::GetLayoutCaptionX() const
{
    int x = 1;
    for (const CDrawCmd& cmd : m_drawCmds) {
        switch (cmd.cmdCode) {
        case CDrawCmd::DCC_SELECT_BEGIN:
            return cmd.startX != CDrawCmd::kUnpainted ? cmd.startX : x;
        case CDrawCmd::DCC_SPACE:
            x += static_cast<int>(cmd.GetValue());
            break;
        case CDrawCmd::DCC_BITMAP:
            x += 17;
            break;
        default:
            break;
        }
    }
    return x;
}
