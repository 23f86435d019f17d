// Implementation only: the peers of the window kinds the face knows, made by
// the realiser, and what they share.
#pragma once

#include "platform/ui/bcgp.h"
#include "platform/ui/dockbars.h"
#include "platform/ui/framewnd.h"
#include "platform/ui/grid.h"
#include "platform/ui/prompt.h"
#include "platform/ui/tooltip.h"
#include "platform/uiqt/qtpeer.h"

#include <QAction>
#include <QFont>
#include <QMenu>

#include <functional>
#include <map>
#include <memory>

namespace uiqt {

PeerFactory FindPeerKind(const std::string& className);

std::unique_ptr<CQtPeer> MakeFramePeer(CFrameWnd& frame);
std::unique_ptr<CQtPeer> MakeToolBarPeer(CToolBar& bar, QWidget* parent);
std::unique_ptr<CQtPeer> MakeStatusBarPeer(CStatusBar& bar, QWidget* parent);
std::unique_ptr<CQtPeer> MakeDialogPeer(CDialog& dialog, QWidget* parent);
// The desktop's font changed: every open dialog shows its template's font
// as gdi draws it now and is laid out again in its units
// (CDialog::FollowDialogFont).
void FollowDesktopFontInDialogs();
std::unique_ptr<CQtPeer> MakePopupPeer(CBCGPPopupWindow& popup);
// A tool tip control: its tools' widgets show its tips.
std::unique_ptr<CQtPeer> MakeToolTipPeer(CToolTipCtrl& control);
// A docking bar: docked in a main window's dock area or floating, inside a
// QDockWidget that the user drags.
std::unique_ptr<CQtPeer> MakeDockBarPeer(CBCGPDockingControlBar& bar, QWidget* parent);
// The peer of a standard control (by class name), null for any other.
std::unique_ptr<CQtPeer> MakeControlPeer(CWnd& window, QWidget* parent);
// The toolkit's grid: a table view over the grid's cells.
std::unique_ptr<CQtPeer> MakeGridPeer(CBCGPGridCtrl& grid, QWidget* parent);
// The splitter window's kind, a QSplitter (registered by the face).
void RegisterSplitterKind();
// A window of its own drawing.
std::unique_ptr<CQtPeer> MakeCustomPeer(CWnd& window, QWidget* parent);

// Fills the menu with the items of the model: the action of each command
// comes from actionFor; a colour picker becomes a sub-menu of colours, whose
// pick keeps the colour for the command (the toolkit's colour by command,
// the frame's command colour) and then hands the command to picked, or
// without it sends it to the frame.
void BuildMenu(QMenu* menu, HMENU model, const std::function<QAction*(UINT id, const std::string& text)>& actionFor,
               CFrameWnd* frame, const std::function<void(UINT)>& picked = {});
// Shows a command's update state on its action.
void ApplyCommandState(QAction* action, const CommandState& state);
// Windows' menu text ("&New\tCtrl+N") as Qt's.
QString MenuText(const std::string& text);

// The font of a dialog template's face and size as gdi draws it (an empty
// face: the dialog font, MS Shell Dlg).
QFont DialogFont(const std::string& face, int points);

// The popup peer shows the content the prompt hands it.
void ShowPopupContent(CWnd& popup, const ui::PopupContent& content);

}  // namespace uiqt
