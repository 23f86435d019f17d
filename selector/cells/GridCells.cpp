/*
 * Plans a paste into grid rows and carries it out, keeping no state between calls. PlanPaste
 * settles whether the rows can be written, QuestionFor compares a row count with the number of
 * texts, and Fill writes. Fill does not look at bReadOnly, so a refusal has to be acted on before
 * it is called.
 */
#include "selector/cells/GridCells.h"

#include "corestore/tree/Element.h"

#include <algorithm>

namespace gridcells {

Plan PlanPaste(const std::vector<Row>& rows, std::size_t nFirst)
{
    Plan plan;
    for (std::size_t i = nFirst; i < rows.size(); ++i) {
        if (!rows[i].bTakesTexts)
            continue;
        if (rows[i].bReadOnly) {
            plan.refusal = Refusal::ReadOnly;
            return plan;
        }
        ++plan.nRows;
    }
    if (plan.nRows == 0)
        plan.refusal = Refusal::NoPlace;
    return plan;
}

Question QuestionFor(int nRows, std::size_t nTexts, bool bCell)
{
    // A negative count would turn into a huge size_t, so it is taken as 0.
    const std::size_t rows = static_cast<std::size_t>(std::max(nRows, 0));
    if (nTexts > rows)
        return Question::Larger;
    if (!bCell && nTexts < rows)
        return Question::Smaller;
    return Question::None;
}

std::string CellText(const std::string& text)
{
    std::string cell = text;
    std::replace(cell.begin(), cell.end(), '\t', ' ');
    return cell;
}

int Fill(const std::vector<Row>& rows, std::size_t nFirst, int nDataColumn, bool bCell,
         const std::vector<std::string>& texts, const std::function<void(CElement&)>& before)
{
    const int column = std::max(nDataColumn, 0);
    std::size_t next = 0;
    int changed = 0;
    for (std::size_t i = nFirst; i < rows.size(); ++i) {
        CElement* pElement = rows[i].pElement;
        if (!rows[i].bTakesTexts || !pElement)
            continue;
        if (bCell && next >= texts.size())
            break;
        if (before)
            before(*pElement);
        // Texts are used up per row written, not per index: for a header row, pear and plum with
        // the texts x and y, pear gets x.
        const std::string text = next < texts.size() ? CellText(texts[next++]) : std::string();
        if (bCell)
            pElement->SetCell(column, text, true);
        else
            pElement->InsertCell(column, text, true);
        ++changed;
    }
    return changed;
}

}  // namespace gridcells
