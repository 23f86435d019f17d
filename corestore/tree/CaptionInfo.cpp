/*
 * Edits a caption's text, colour and style bits and tells the owner about each real change. Cells
 * have no storage of their own: FindCell locates them by counting TABs on every call. The cell
 * edits build the new caption in a working copy and pass it to StoreText, which drops equal text,
 * stores the rest and then notifies. Assignment and Load write the members directly, so no owner
 * hears of them.
 */
#include "corestore/tree/CaptionInfo.h"

#include "corestore/datafile/QBXStreamHelper.h"

#include <cstddef>

namespace {

// The bounds of cell n; false when the text has fewer than n TABs.
bool FindCell(const std::string& text, int n, std::size_t& begin, std::size_t& end)
{
    // Example: in "a<TAB>bc<TAB>d" cell 1 gives begin 2 and end 4, the TAB left out. A text
    // without TABs, even an empty one, still has cell 0, and a trailing TAB opens an empty last
    // cell. On false both bounds stay unset, so callers must test the result first.
    if (n < 0)
        return false;
    std::size_t pos = 0;
    for (int k = 0; k < n; ++k) {
        std::size_t tab = text.find('\t', pos);
        if (tab == std::string::npos)
            return false;
        pos = tab + 1;
    }
    begin = pos;
    std::size_t tab = text.find('\t', pos);
    end = tab == std::string::npos ? text.size() : tab;
    return true;
}

int CountTabs(const std::string& text)
{
    int n = 0;
    for (char c : text)
        n += c == '\t';
    return n;
}

// Appends TABs until cell n exists, then the text.
void AppendAsCell(std::string& text, int n, const std::string& cell)
{
    // The present TABs are counted first because only the shortfall is added: "a<TAB>b" has one,
    // so cell 3 needs two more before the text.
    int tabs = CountTabs(text);
    if (n > tabs)
        text.append(static_cast<std::size_t>(n - tabs), '\t');
    text += cell;
}

// A TAB is not a blank here, which matters to JoinCells when the neighbouring cell is empty.
bool IsBlank(char c) { return c == ' '; }

}  // namespace

// Written out because a defaulted operator would assign the CContent part as well.
CCaptionInfo& CCaptionInfo::operator=(const CCaptionInfo& other)
{
    m_Color = other.m_Color;
    m_csCaption = other.m_csCaption;
    m_Flags = other.m_Flags;
    return *this;
}

bool CCaptionInfo::operator==(const CCaptionInfo& other) const
{
    return m_Color == other.m_Color && m_csCaption == other.m_csCaption && m_Flags == other.m_Flags;
}

void CCaptionInfo::StoreText(const std::string& text)
{
    if (text == m_csCaption)
        return;
    // Stored before the report, so an owner that reads the caption while being notified gets the
    // new text.
    m_csCaption = text;
    NotifyOwner(QN_CAPTION_TEXT, nullptr);
}

bool CCaptionInfo::SetCaption(const std::string& text)
{
    if (text == m_csCaption)
        return false;
    StoreText(text);
    return true;
}

bool CCaptionInfo::SetCaption(std::string&& text)
{
    // Compared before the move, so a refused text is left intact in the caller's string.
    if (text == m_csCaption)
        return false;
    m_csCaption = std::move(text);
    NotifyOwner(QN_CAPTION_TEXT, nullptr);
    return true;
}

bool CCaptionInfo::SetCaptionColor(OURCOLOR color)
{
    // Clamping comes before the comparison: 99 on a caption that already has no colour counts as
    // unchanged and reports nothing.
    if (color < 0 || color > OC_LAST_PALETTE)
        color = OC_DEFAULT;
    if (color == m_Color)
        return false;
    m_Color = color;
    NotifyOwner(QN_CAPTION_COLOR, nullptr);
    return true;
}

bool CCaptionInfo::SetStyle(unsigned long flag, bool on, QBX_NOTIFICATION notification)
{
    if (IsStyle(flag) == on)
        return false;
    // The group number in the top byte is masked off, so kBold 0x5000001 works on bit 1 alone and
    // the other styles keep their values.
    unsigned long bit = flag & 0xFFFFFFul;
    unsigned long word = m_Flags.GetFlags();
    m_Flags = on ? (word | bit) : (word & ~bit);
    NotifyOwner(notification, nullptr);
    return true;
}

std::string CCaptionInfo::GetCell(int cell) const
{
    std::size_t begin, end;
    if (!FindCell(m_csCaption, cell, begin, end))
        return {};
    return m_csCaption.substr(begin, end - begin);
}

bool CCaptionInfo::SetCell(int cell, const std::string& text, bool bEvenIfEmpty)
{
    std::string work = m_csCaption;
    std::size_t begin, end;
    if (FindCell(work, cell, begin, end)) {
        if (begin == end && text.empty())
            return false;
        work.replace(begin, end - begin, text);
    } else {
        if (text.empty() && !bEvenIfEmpty)
            return false;
        AppendAsCell(work, cell, text);
    }
    // A replacement equal to the old cell still answers true, while StoreText keeps it silent.
    StoreText(work);
    return true;
}

bool CCaptionInfo::InsertCell(int cell, const std::string& text, bool bEvenIfEmpty)
{
    std::string work = m_csCaption;
    std::size_t begin, end;
    if (cell < 0) {
        work.insert(0, text + '\t');
    } else if (FindCell(work, cell, begin, end)) {
        // Cell n and those after it move up by one: "x" inserted at 1 in "a<TAB>b" gives
        // "a<TAB>x<TAB>b".
        work.insert(begin, text + '\t');
    } else {
        if (text.empty() && !bEvenIfEmpty)
            return false;
        AppendAsCell(work, cell, text);
    }
    StoreText(work);
    return true;
}

bool CCaptionInfo::DeleteCell(int cell, bool bWithSeparator)
{
    std::size_t begin, end;
    if (!FindCell(m_csCaption, cell, begin, end))
        return false;
    std::string work = m_csCaption;
    if (bWithSeparator) {
        // Cell 0 has no TAB before it, so it takes the one after it, if there is one. For any
        // other cell begin is at least 1, so stepping back stays inside the text.
        if (cell == 0) {
            if (end < work.size())
                ++end;   // the TAB after cell 0
        } else {
            --begin;     // the TAB before the cell
        }
    }
    work.erase(begin, end - begin);
    if (work == m_csCaption)
        return false;
    StoreText(work);
    return true;
}

bool CCaptionInfo::JoinCells(int separator, bool bWithSpace)
{
    if (m_csCaption.empty() || separator < 0)
        return false;
    std::size_t tab = std::string::npos;
    std::size_t pos = 0;
    // Ends with tab on the requested separator; separator 0 takes one pass.
    for (int k = 0; k <= separator; ++k) {
        tab = m_csCaption.find('\t', pos);
        if (tab == std::string::npos)
            return false;
        pos = tab + 1;
    }
    std::string work = m_csCaption;
    // The bounds tests must precede the indexing, since the TAB may be the first or last
    // character. "a<TAB>b" becomes "a b"; "a <TAB>b" already has a blank, so its TAB is just
    // removed.
    bool space = bWithSpace && tab > 0 && !IsBlank(work[tab - 1]) && tab + 1 < work.size() &&
                 !IsBlank(work[tab + 1]);
    if (space)
        work[tab] = ' ';
    else
        work.erase(tab, 1);
    StoreText(work);
    return true;
}

bool CCaptionInfo::SwapCells(int cell)
{
    std::size_t begin, end;
    if (!FindCell(m_csCaption, cell, begin, end))
        return false;
    const std::string& text = m_csCaption;
    std::string before = text.substr(0, begin);
    std::string first = text.substr(begin, end - begin);
    std::string work;
    if (end == text.size()) {
        // Cell n is the last: it moves behind an empty cell.
        work = before + '\t' + first;
    } else {
        std::size_t begin2 = end + 1;
        std::size_t end2 = text.find('\t', begin2);
        if (end2 == std::string::npos) {
            work = before + text.substr(begin2) + '\t' + first;
        } else {
            // "a<TAB>b<TAB>c" with cell 0 becomes "b<TAB>a<TAB>c". The three-way split keeps the
            // TAB count, so later cells keep their numbers.
            work = before + text.substr(begin2, end2 - begin2) + '\t' + first + '\t' + text.substr(end2 + 1);
        }
    }
    if (work == m_csCaption)
        return false;
    StoreText(work);
    return true;
}

unsigned CCaptionInfo::GetMemSizeEstimate(bool bWithObject) const
{
    unsigned size = static_cast<unsigned>(m_csCaption.capacity());
    if (bWithObject)
        size += sizeof(*this);
    return size;
}

unsigned CCaptionInfo::GetDiskSizeEstimate() const
{
    return static_cast<unsigned>(m_csCaption.size()) + 4 + 24;
}

void CCaptionInfo::Save(CQBXStreamHelper& sh) const
{
    sh << static_cast<std::uint32_t>(m_Flags.GetFlags()) << static_cast<std::int32_t>(m_Color) << m_csCaption;
}

void CCaptionInfo::Load(CQBXStreamHelper& sh)
{
    // Read into locals in the order Save writes them, so an error raised while reading leaves the
    // caption as it was.
    std::uint32_t flags = 0;
    std::int32_t color = 0;
    std::string text;
    sh >> flags >> color >> text;
    m_Flags = flags;
    m_Color = static_cast<OURCOLOR>(color);
    m_csCaption = std::move(text);
}
