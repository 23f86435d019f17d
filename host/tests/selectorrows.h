// What the Selector of the main frame shows, for the desktop tests: the
// rows' captions (indented by two spaces a level) and the current one.
#pragma once

#include "selector/SelectorItem.h"
#include "selector/SelectorWidget.h"

#include <string>
#include <vector>

namespace hosttest {

// As on screen: the file's own item shows the file's name.
inline std::string RowCaption(CSelectorWidget& widget, int nRow)
{
    const CSelectorItem* pRow = widget.GetSelector().GetItem(nRow);
    if (!pRow)
        return {};
    return std::string(static_cast<std::size_t>(2 * pRow->GetIndent()), ' ') + widget.GetRowText(nRow);
}

inline std::vector<std::string> SelectorRows(CSelectorWidget& widget)
{
    std::vector<std::string> out;
    for (int i = 0; i < widget.GetSelector().GetCount(); ++i)
        out.push_back(RowCaption(widget, i));
    return out;
}

inline std::string CurrentRow(CSelectorWidget& widget)
{
    return RowCaption(widget, widget.GetSelector().GetCurrentIndex());
}

}  // namespace hosttest
