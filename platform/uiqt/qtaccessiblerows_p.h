// Implementation only: what a screen reader reads of a window of its own
// drawing that tells its rows (ui::IAccessibleRows): the window as a list
// or tree whose children are its rows. User-interface thread only.
#pragma once

class QWidget;

namespace uiqt {

// Makes Qt's accessibility ask for the rows of such windows (once).
void InstallRowsAccessibility();
// After the window showed a change (or took the focus): a reader that
// looks is told of rows that came or went and of a new current row.
void FollowAccessibleRows(QWidget& widget);

}  // namespace uiqt
