// The toolkit-free half of a paste of a column or cell list into a Selector
// grid: which rows take the texts, when the paste is refused or asks, and
// the texts into the rows' captions. The Selector window asks the user and
// records the undo steps around it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class CElement;

namespace gridcells {

// One child row of the grid, in order.
struct Row {
    CElement* pElement = nullptr;
    bool bTakesTexts = true;   // false for header and e-mail rows
    bool bReadOnly = false;
};

enum class Refusal { None, ReadOnly, NoPlace };
enum class Question { None, Larger, Smaller };

struct Plan {
    Refusal refusal = Refusal::None;
    int nRows = 0;             // the rows from the first on that take texts
};

// Rows before nFirst take nothing (cells fill from the reference row on).
Plan PlanPaste(const std::vector<Row>& rows, std::size_t nFirst);
// More texts than rows are cut; fewer texts leave a column's other rows
// empty (cells never ask about that).
Question QuestionFor(int nRows, std::size_t nTexts, bool bCell);
// A pasted text as one cell: a tab from another program would split it
// and shift the row's later cells, so tabs become blanks.
std::string CellText(const std::string& text);
// From nFirst on: a cell paste sets the cell at the data column of each row
// that takes texts while texts remain; a column paste inserts a cell there
// in every such row, empty once the texts have run out. A data column below
// 0 means the first. `before` is called with each row's item just before
// its caption changes. The number of rows changed.
int Fill(const std::vector<Row>& rows, std::size_t nFirst, int nDataColumn, bool bCell,
         const std::vector<std::string>& texts, const std::function<void(CElement&)>& before);

}  // namespace gridcells
