// Implementation-only: the Selector as a screen reader reads it. A tree whose
// children are the rows in their order (caption, kind and level, open state,
// selection, the current row as the focused one), realised as Qt's
// accessibility interfaces. User-interface thread only.
#pragma once

class CSelectorWidget;

namespace selectoraccess {

// Registers the interfaces with Qt's factory (again: no change).
void Install();

// Tells a screen reader what changed since the last call: the rows came or
// went (their interfaces are made anew), and the current row moved (a focus
// event for it while the widget has the keyboard focus).
void RowsChanged(CSelectorWidget& widget);
void CurrentRowChanged(CSelectorWidget& widget);

}  // namespace selectoraccess
