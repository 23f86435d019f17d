// What the Selector of the main frame shows, for the desktop tests: the
// rows' captions (indented by two spaces a level) and the current one.
#pragma once

#include "selector/SelectorItem.h"
#include "selector/SelectorWidget.h"

#include <QCoreApplication>
#include <QtTest/QTest>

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

// Makes the row current with the keys, as a user does; the loop runs
// between keys, as it does between a user's.
inline void PickRow(CSelectorWidget& widget, int row)
{
    widget.setFocus();
    for (int i = widget.GetSelector().GetCurrentIndex(); i < row; ++i) {
        QTest::keyClick(&widget, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
    for (int i = widget.GetSelector().GetCurrentIndex(); i > row; --i) {
        QTest::keyClick(&widget, Qt::Key_Up);
        QCoreApplication::processEvents();
    }
}

}  // namespace hosttest
