// The pinned items of the desktop program: the main window's client area
// lies beside the bars docked at its edges (and their auto-hide strips), so
// a docked bar never covers the Selector or the workspace; the pinned items
// of a data file get their bars back when it opens; and the pin command
// moves the current item between the workspace and a bar of its own.
// User-interface thread only.
#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>

class CElement;
class CNode;
class CWnd;
class QWidget;

namespace quillbox {

class CItemPane;

// The host's pin command (the note window's pin-up property hands it on).
constexpr unsigned ID_PIN_CURRENT_ITEM = 42959;

class CDockedLayout : public QObject {
public:
    // frame: the main window, the bars' dock site; client: its client
    // widget, whose layout holds the panes.
    CDockedLayout(CWnd& frame, QWidget& client);

    // The space the docked bars take at each edge of the client area.
    QMargins GetDockedMargins() const;
    // Places the docked bars at their edges again and the panes beside them.
    void Update();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CWnd& m_frame;
    QPointer<QWidget> m_pClient;
    bool m_bUpdating = false;
};

// Lays the panes (a child window of the frame) out in the frame's client
// area beside the docked bars and keeps them there; null for a headless
// frame. The client widget owns what it answers.
CDockedLayout* LayOutPanes(CWnd& frame, CWnd& panes);

// Gives every pinned item of the document's tree (as far as it is in
// memory) its bar again; the number of bars made.
int ShowPinnedItems(CItemPane& pane, CElement& root);

// Whether the item can go into a bar of its own: a kind that may be pinned
// and has a window (the file's item, a topic or a bin has none).
bool CanPin(const CNode* node);

// Pins the item (its window leaves the workspace for a floating bar of its
// own) or, when pinned, takes it back into the workspace, where it becomes
// the shown item. What the window shows is saved first. False for an item
// that cannot be pinned.
bool TogglePin(CItemPane& pane, CNode* node);

}  // namespace quillbox
