// What a window of its own drawing tells a screen reader of the rows it
// shows (a list's items, a property list's properties). The face asks for
// it while a reader looks at the window and, after each change it shows,
// tells the reader of a new current row or of rows that came or went.
// User-interface thread only.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

namespace ui {

enum class AccessibleRowsKind {
    List,
    Tree,   // rows with a depth that may unfold (a property list)
};

struct AccessibleRow {
    std::string name;
    // A property's value; empty for a list's row.
    std::string value;
    std::string description;
    // Client coordinates; empty while the row is scrolled out of view.
    RECT rect{0, 0, 0, 0};
    // The depth in a tree, 0 at the top.
    int level = 0;
    bool selected = false;
    bool enabled = true;
    bool expandable = false;
    bool expanded = false;
};

class IAccessibleRows {
public:
    virtual AccessibleRowsKind GetAccessibleRowsKind() const { return AccessibleRowsKind::List; }
    virtual int GetAccessibleRowCount() = 0;
    // FALSE for a row outside.
    virtual BOOL GetAccessibleRow(int row, AccessibleRow& out) = 0;
    // The row the keys act on, -1 for none.
    virtual int GetAccessibleCurrentRow() = 0;
    // The row at the point (client coordinates), -1 for none.
    virtual int GetAccessibleRowAt(POINT point) = 0;

protected:
    ~IAccessibleRows() = default;
};

}  // namespace ui
