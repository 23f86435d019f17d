// The wrapper's three list styles: defined in the text's list table at
// first use, handed out by override number, and the list levels of
// paragraphs with the labels the view shows.
#include "itempanes/ListTable.h"
#include "itempanes/QBTer.h"

#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <algorithm>

namespace {

constexpr int kLevelIndent = 360;   // twips per list level
// Levels count from 0, so this allows the nine levels an RTF list can have; arrays indexed by
// level need kMaxLevel + 1 entries.
constexpr int kMaxLevel = 8;

// The index of the header group a test picks, added (empty) when missing.
std::size_t HeaderGroup(ter::CDocument& doc, bool (*is)(std::string_view), const char* empty)
{
    // Returns an index and not a reference, because adding another group may move the strings of
    // the vector.
    for (std::size_t i = 0; i < doc.m_vHeaderGroups.size(); ++i)
        if (is(doc.m_vHeaderGroups[i]))
            return i;
    doc.m_vHeaderGroups.emplace_back(empty);
    return doc.m_vHeaderGroups.size() - 1;
}

// Puts text in before a group's closing brace.
void AppendInside(std::string& group, const std::string& text)
{
    // A group without its closing brace gets one first, so the insert always lands before a brace.
    // Putting {X} into {\*\listtable} gives {\*\listtable{X}}, and later additions follow earlier
    // ones.
    if (group.empty() || group.back() != '}')
        group += '}';
    group.insert(group.size() - 1, text);
}

std::string RtfOfLabel(const std::string& utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
        char32_t cp = c & (n == 4 ? 0x07 : n == 3 ? 0x0F : 0x1F);
        // The bound on i + k stops at the end of text that is cut off inside a character.
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out += "\\u" + std::to_string(static_cast<std::int16_t>(cp)) + "?";
        i += n;
    }
    return out;
}

}  // namespace

// Adds fresh override entries at each run, so GetNumberedListId calls it only while
// m_vNumberedListIds is empty. The numbers are stored in style order, which makes the index in
// that vector the style.
void CQBTer::CreateNumberedLists()
{
    ter::CEditor* editor = GetTerWindow() ? TerGetEditor(GetTerWindow()) : nullptr;
    if (!editor)
        return;
    // The tables are header groups; the paragraphs (and so undo) stay as they are.
    ter::CDocument& doc = editor->GetDocumentForUpdate();
    const int bulletFont = doc.FindOrAddFont(listtable::kBulletFont);
    std::size_t tableIndex = HeaderGroup(doc, listtable::IsListTable, "{\\*\\listtable}");
    std::size_t overrideIndex = HeaderGroup(doc, listtable::IsOverrideTable, "{\\*\\listoverridetable}");
    long maxNumber = 0;
    // New numbers start above the highest in use, so paragraphs that already refer to an override
    // keep their list: after 4 come 5, 6 and 7.
    for (const auto& entry : listtable::ReadOverrides(doc.m_vHeaderGroups[overrideIndex]))
        maxNumber = std::max(maxNumber, entry.nNumber);
    for (int style = 0; style < listtable::kStyleCount; ++style) {
        std::string& table = doc.m_vHeaderGroups[tableIndex];
        // Read again for each style, as the previous pass changed the table and with it the
        // offsets.
        const std::vector<listtable::SList> lists = listtable::ReadLists(table);
        long id = 0, maxId = 0;
        for (const auto& list : lists) {
            maxId = std::max(maxId, list.nId);
            // The test on id limits this to one replacement. After it the start and end offsets of
            // the remaining lists may be stale, and only their ids are still used.
            if (list.sName == listtable::StyleName(style) && id == 0) {
                // A list of that name (a saved note's) gets its levels again.
                id = list.nId;
                table.replace(list.nStart, list.nEnd - list.nStart, listtable::MakeList(style, id, bulletFont));
            }
        }
        if (id == 0) {
            id = maxId + 1;
            AppendInside(table, listtable::MakeList(style, id, bulletFont));
        }
        ++maxNumber;
        AppendInside(doc.m_vHeaderGroups[overrideIndex], "{\\listoverride\\listid" + std::to_string(id) +
                                                             "\\listoverridecount0\\ls" + std::to_string(maxNumber) + "}");
        m_vNumberedListIds.push_back(static_cast<std::int32_t>(maxNumber));
    }
    // The override table follows the list table.
    if (overrideIndex < tableIndex)
        std::swap(doc.m_vHeaderGroups[overrideIndex], doc.m_vHeaderGroups[tableIndex]);
}

// Takes a style index and gives the override number that paragraphs store. The result is -1 for an
// index out of range, or if the lists could not be made for want of an editor.
int CQBTer::GetNumberedListId(int i)
{
    if (m_vNumberedListIds.empty())
        CreateNumberedLists();
    if (i < 0 || static_cast<std::size_t>(i) >= m_vNumberedListIds.size())
        return -1;
    return m_vNumberedListIds[static_cast<std::size_t>(i)];
}

// Goes from the override number to the list id and from there to the list definition, since
// paragraphs hold only the former. An unknown number counts as not nested.
bool CQBTer::IsNestedList(int listId) const
{
    if (listId <= 0)
        return false;
    ter::CEditor* editor = GetTerWindow() ? TerGetEditor(GetTerWindow()) : nullptr;
    if (!editor)
        return false;
    const ter::CDocument& doc = editor->GetDocument();
    long definition = -1;
    for (const std::string& group : doc.m_vHeaderGroups)
        if (listtable::IsOverrideTable(group))
            for (const auto& entry : listtable::ReadOverrides(group))
                if (entry.nNumber == listId)
                    definition = entry.nListId;
    if (definition < 0)
        return false;
    for (const std::string& group : doc.m_vHeaderGroups)
        if (listtable::IsListTable(group))
            for (const auto& list : listtable::ReadLists(group))
                if (list.nId == definition)
                    return list.nLevels > 1;
    return false;
}

// Reports on the caret's paragraph. Both outputs are also written when it has no list and the
// result is false; its level, -1 after ApplyList(0), is then raised to 0.
bool CQBTer::GetParagraphList(int& listId, int& level) const
{
    ter::CEditor* editor = GetTerWindow() ? TerGetEditor(GetTerWindow()) : nullptr;
    if (!editor)
        return false;
    const ter::CDocument& doc = editor->GetDocument();
    const ter::CParaFormat& format =
        doc.GetParaFormat(doc.m_vParas[doc.Locate(editor->GetCaret()).nPara].nParaFormat);
    listId = format.nList;
    level = std::max(0, format.nLevel);
    return format.nList > 0;
}

// Zero or less takes the list away, along with its level and indents. Otherwise the paragraphs
// start at level 0 with a hanging indent: left 360 and first line -360 put the label at the
// margin.
bool CQBTer::ApplyList(int listId)
{
    ter::CEditor* editor = GetTerWindow() ? TerGetEditor(GetTerWindow()) : nullptr;
    if (!editor)
        return false;
    std::size_t from = 0, to = 0;
    editor->GetSelection(from, to);
    bool ok = editor->ChangeParagraphs(from, to, [&](ter::CParaFormat& format) {
        format.nList = listId > 0 ? listId : 0;
        format.nLevel = listId > 0 ? 0 : -1;
        format.nLeft = listId > 0 ? kLevelIndent : 0;
        format.nFirst = listId > 0 ? -kLevelIndent : 0;
    });
    if (ok)
        UpdateListLabels();
    return ok;
}

bool CQBTer::ChangeListLevel(int delta)
{
    ter::CEditor* editor = GetTerWindow() ? TerGetEditor(GetTerWindow()) : nullptr;
    int listId = 0, level = 0;
    if (!editor || !GetParagraphList(listId, level))
        return false;
    int next = level + delta;
    // A step outside 0 to 8 is refused, not clamped. From level 0, a delta of 1 gives a left
    // indent of 720 with the label at 360.
    if (next < 0 || next > kMaxLevel)
        return false;
    std::size_t caret = editor->GetCaret();
    bool ok = editor->ChangeParagraphs(caret, caret, [&](ter::CParaFormat& format) {
        format.nLevel = next;
        format.nLeft = kLevelIndent * (next + 1);
        format.nFirst = -kLevelIndent;
    });
    if (ok)
        UpdateListLabels();
    return ok;
}

// Recounts the whole text, since one changed paragraph can renumber those after it. Counting is
// per style, so plain paragraphs in between do not restart it. Levels 0, 1, 1, 0 yield the numbers
// 1; 1, 1; 1, 2; and 2.
void CQBTer::UpdateListLabels()
{
    ter::CEditor* editor = GetTerWindow() ? TerGetEditor(GetTerWindow()) : nullptr;
    if (!editor)
        return;
    // Labels are what the view and readers without list tables show; they
    // change no position, so they go in without an undo step (the view lays
    // the text out again: later paragraphs may be numbered anew).
    ter::CDocument& doc = editor->GetDocumentForUpdate();
    std::vector<std::vector<int>> counters(m_vNumberedListIds.size(), std::vector<int>(kMaxLevel + 1, 0));
    for (ter::CParagraph& para : doc.m_vParas) {
        const ter::CParaFormat& format = doc.GetParaFormat(para.nParaFormat);
        auto style = std::find(m_vNumberedListIds.begin(), m_vNumberedListIds.end(), format.nList);
        if (style == m_vNumberedListIds.end()) {
            // Only labels carrying our mark are cleared, and only from paragraphs with no list;
            // those in lists other than ours keep their text.
            if (format.nList == 0 && para.sListText.rfind("{\\listtext\\qbxlabel", 0) == 0) {
                para.sListText.clear();
                para.sLabel.clear();
            }
            continue;
        }
        std::vector<int>& numbers = counters[static_cast<std::size_t>(style - m_vNumberedListIds.begin())];
        const int level = std::clamp(format.nLevel, 0, kMaxLevel);
        ++numbers[static_cast<std::size_t>(level)];
        // Deeper levels start over once a paragraph stands above them.
        std::fill(numbers.begin() + level + 1, numbers.end(), 0);
        std::vector<int> shown(numbers.begin(), numbers.begin() + level + 1);
        // A level that was skipped shows as 1: a text starting at level 1 has 0, 1 and shows 1, 1.
        // The counter itself stays 0, so the next paragraph at level 0 is still number 1.
        for (int& n : shown)
            n = std::max(n, 1);
        para.sLabel = listtable::MakeLabel(static_cast<int>(style - m_vNumberedListIds.begin()), shown);
        // A mark of our own, so that a label we made is taken away with its list.
        para.sListText = "{\\listtext\\qbxlabel " + RtfOfLabel(para.sLabel) + "\\tab}";
    }
}
