/*
 * Tests two ways of bringing data into the selector: texts pasted into the cells of grid rows, and
 * files dropped into a folder. The first three bytes are the mode, the first row and the column;
 * the drop uses only the mode. For a paste, the expected captions are worked out here from those
 * before it and compared with what the program made. For a drop, the files found on disk must
 * match the paths reported. A refusal by exception counts as a pass.
 */
#include "fuzz/selector_paste_exercise.h"

#include "corestore/document/QBX.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/DeletionMgr.h"
#include "corestore/tree/CaptionInfo.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/ui/oledata.h"
#include "selector/cells/GridCells.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Splits at newlines and drops what follows the first nMax lines. An empty text gives one empty
// line, and "a\n" gives "a" and an empty one, so the result has at least one line for the limits
// used here.
std::vector<std::string> Lines(const std::string& text, std::size_t nMax)
{
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (lines.size() < nMax) {
        const std::size_t end = text.find('\n', pos);
        lines.push_back(text.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos)
            break;
        pos = end + 1;
    }
    return lines;
}

std::string Cell(const std::string& caption, int n)
{
    CCaptionInfo info;
    info.SetCaption(caption);
    return info.GetCell(n);
}

// An empty caption has one cell, "a\tb" two.
int Cells(const std::string& caption)
{
    return 1 + static_cast<int>(std::count(caption.begin(), caption.end(), '\t'));
}

// A count of zero or less compares nothing and holds, which callers use when no cells are left
// after the column.
bool SameCells(const std::string& a, int fromA, const std::string& b, int fromB, int n)
{
    for (int k = 0; k < n; ++k)
        if (Cell(a, fromA + k) != Cell(b, fromB + k))
            return false;
    return true;
}

// Before the first zero byte stand the rows, one a line; after it, the clipboard block with the
// texts. Input without the zero, or with a block the reader refuses, passes.
bool GridPaste(std::uint8_t mode, std::uint8_t first, int column, const std::string& rest)
{
    const std::size_t nul = rest.find('\0');
    if (nul == std::string::npos)
        return true;
    std::vector<std::string> texts;
    if (!CClipboardManager::ReadSelectorTexts(rest.substr(nul + 1), texts))
        return true;
    const bool bCell = (mode & 1) != 0;
    CQBX doc;
    doc.SetDeletionMgr(std::make_unique<CDeletionMgr>());
    auto* pGrid = dynamic_cast<CElement*>(doc.CreateNode(NT_TOPIC, false));
    if (!pGrid)
        return false;
    doc.GetRootElement()->AddNode(pGrid);
    std::vector<gridcells::Row> rows;
    std::vector<std::string> before;
    for (const std::string& line : Lines(rest.substr(0, nul), 48)) {
        auto* pRow = dynamic_cast<CElement*>(doc.CreateNode(NT_NOTE, false));
        if (!pRow)
            return false;
        // A leading '#' makes a row that takes no texts, a leading '!' a read-only one that does;
        // the mark is not part of the caption.
        const bool bHeader = !line.empty() && line[0] == '#', bReadOnly = !line.empty() && line[0] == '!';
        pRow->SetCaption(bHeader || bReadOnly ? line.substr(1) : line);
        pGrid->AddNode(pRow);
        rows.push_back({pRow, !bHeader, bReadOnly});
        // Read back from the row, not taken from the line, so that a change made by SetCaption is
        // not blamed on the paste.
        before.push_back(pRow->GetCaption());
    }
    // With three rows this gives 0 to 3, where 3 lies past the last row and leaves no place to
    // paste.
    const std::size_t nFirst = first % (rows.size() + 1);
    const gridcells::Plan plan = gridcells::PlanPaste(rows, nFirst);
    int nTaking = 0;
    bool bAnyReadOnly = false;
    for (std::size_t i = nFirst; i < rows.size(); ++i) {
        if (rows[i].bTakesTexts) {
            bAnyReadOnly = bAnyReadOnly || rows[i].bReadOnly;
            ++nTaking;
        }
    }
    // One read-only row among those that could take texts refuses the whole paste, even if the
    // texts would not reach it. NoPlace is right only when no row from nFirst on takes texts.
    if (plan.refusal != gridcells::Refusal::None)
        return plan.refusal == (bAnyReadOnly ? gridcells::Refusal::ReadOnly : gridcells::Refusal::NoPlace) &&
               (bAnyReadOnly || nTaking == 0);
    if (plan.nRows != nTaking || bAnyReadOnly)
        return false;
    int nCalls = 0;
    const int nChanged = gridcells::Fill(rows, nFirst, column, bCell, texts, [&](CElement&) { ++nCalls; });
    if (nCalls != nChanged)
        return false;
    // The column comes from a signed byte; a negative one stands for the first cell.
    const int col = std::max(column, 0);
    std::size_t next = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::string& old = before[i];
        const std::string now = rows[i].pElement->GetCaption();
        // Rows above the first, headers and, in cell mode, rows after the last text must stay as
        // they were. Outside cell mode the rows after the last text are still changed: they get an
        // empty cell.
        if (i < nFirst || !rows[i].bTakesTexts || (bCell && next >= texts.size())) {
            if (now != old)
                return false;
            continue;
        }
        const std::string text = next < texts.size() ? texts[next] : std::string();
        ++next;
        // The text is one cell, at its column; the cells before it stay.
        if (Cell(now, col) != gridcells::CellText(text) || !SameCells(now, 0, old, 0, col))
            return false;
        const int nOld = Cells(old), nNow = Cells(now);
        if (bCell) {
            // Cell mode replaces: X at column 1 of "a\tb\tc" gives "a\tX\tc", still three cells.
            // At column 4 the row grows to five.
            if (nNow != std::max(nOld, col + 1) || !SameCells(now, col + 1, old, col + 1, nOld - col - 1))
                return false;
        } else if (nOld > col) {
            // Otherwise a cell is inserted and the later ones move right: X at column 1 of "a\tb"
            // gives "a\tX\tb".
            if (nNow != nOld + 1 || !SameCells(now, col + 1, old, col, nOld - col))
                return false;
        } else if (nNow != col + 1) {
            // A row that ends before the column is filled up to it: X at column 2 of "a" makes
            // three cells.
            return false;
        }
    }
    // Each row written counts as changed, even when its caption comes out the same.
    return static_cast<std::size_t>(nChanged) == std::min<std::size_t>(next, rows.size());
}

HGLOBAL Block(const std::string& bytes)
{
    // At least one byte, because a movable block of size zero has no memory to lock.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, std::max<std::size_t>(bytes.size(), 1));
    if (h && !bytes.empty()) {
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// An empty folder of the process's own, gone when the process ends.
struct CDropFolder {
    CDropFolder()
    {
        const char* pTemp = std::getenv("TMPDIR");
        std::string pattern = std::string(pTemp && *pTemp ? pTemp : "/tmp") + "/qbx-selector-drop-XXXXXX";
        // mkdtemp writes the name into its argument, so it gets a writable copy ending in zero.
        std::vector<char> buffer(pattern.begin(), pattern.end());
        buffer.push_back('\0');
        if (const char* pMade = mkdtemp(buffer.data()))
            m_path = pMade;
    }
    ~CDropFolder()
    {
        // The error code keeps remove_all from throwing out of the destructor.
        std::error_code ec;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
};

const std::filesystem::path& DropFolder()
{
    static const CDropFolder folder;
    return folder.m_path;
}

bool DroppedFiles(const std::string& rest)
{
    const std::filesystem::path& folder = DropFolder();
    // Without a folder there is nowhere to drop, so the input passes untested.
    if (folder.empty())
        return true;
    const std::size_t nul = rest.find('\0');
    if (nul == std::string::npos)
        return true;
    const std::vector<std::string> names = Lines(rest.substr(0, nul), 8);
    const std::string contents = rest.substr(nul + 1);
    // "FileGroupDescriptor": a count, then 332 bytes a file with its size
    // at 68 and its name at 72.
    std::string group(4 + names.size() * CClipboardManager::kDescriptorSize, '\0');
    const std::uint32_t n = static_cast<std::uint32_t>(names.size());
    std::memcpy(&group[0], &n, 4);
    for (std::size_t i = 0; i < names.size(); ++i) {
        char* pDescriptor = &group[4 + i * CClipboardManager::kDescriptorSize];
        // The files share one contents block, so each descriptor gives the same size.
        const std::uint32_t nSize = static_cast<std::uint32_t>(contents.size());
        std::memcpy(pDescriptor + 68, &nSize, 4);
        // At most 259 bytes: 72 + 259 = 331, so the last of the 332 bytes stays zero and ends the
        // name.
        std::memcpy(pDescriptor + 72, names[i].data(), std::min<std::size_t>(names[i].size(), 259));
    }
    CQBX doc;
    CClipboardManager& clip = doc.GetClipboardManager();
    COleDataSource source;
    source.CacheGlobalData(clip.GetFormat(CClipboardManager::CF_QBX_FILE_GROUP_DESCRIPTOR), Block(group));
    source.CacheGlobalData(clip.GetFormat(CClipboardManager::CF_QBX_FILE_CONTENTS), Block(contents));
    COleDataObject data;
    data.Attach(&source);
    std::vector<std::string> written;
    // After an exception the list stays empty, so the count below also demands that a refused drop
    // leaves no file behind.
    try {
        // What a drop into a folder's row writes.
        written = clip.WriteFileContents(&data, folder.string());
    } catch (const CQBXException&) {
    }
    bool bGood = written.size() <= names.size();
    for (const std::string& path : written)
        bGood = bGood && std::filesystem::path(path).parent_path() == folder;
    std::size_t nFound = 0;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        ++nFound;
        bGood = bGood && entry.is_regular_file() && !entry.is_symlink();
        // Emptied as it is counted, since the next input uses the same folder and expects to find
        // only its own files.
        std::filesystem::remove_all(entry.path(), ec);
    }
    return bGood && nFound == written.size();
}

}  // namespace

bool ExerciseSelectorPaste(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return true;
    const std::string rest(reinterpret_cast<const char*>(data) + 3, size - 3);
    try {
        // The top bit chooses the drop; for a paste the lowest bit chooses cell mode.
        if (data[0] & 0x80)
            return DroppedFiles(rest);
        // The cast gives columns from -128 to 127, so a byte of 255 is column -1.
        return GridPaste(data[0], data[1], static_cast<std::int8_t>(data[2]), rest);
    } catch (const CQBXException&) {
        return true;
    }
}
