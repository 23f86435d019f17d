// The drag seam on Qt: a drag the program starts runs as a QDrag in Qt's
// own loop, its data offered as MIME data that is rendered only when a
// target asks for a type (as the clipboard offers it). The face installs
// one; a test may run the drag itself through a runner. Qt's thread.
#pragma once

#include "platform/ui/dragdrop.h"

#include <Qt>

#include <functional>

class QDrag;

namespace uiqt {

// The drop actions a drag allows, and the effect of the action a drop took
// (a target that moved the data itself leaves the source nothing to
// delete: none).
Qt::DropActions ActionsOfEffects(DROPEFFECT allowed);
DROPEFFECT EffectOfAction(Qt::DropAction action);

class CQtDragSource : public ui::IDragSource {
public:
    // Runs the made drag with the supported and the default action and
    // answers the action the drop took; QDrag::exec unless a test sets one.
    using Runner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions supported, Qt::DropAction proposed)>;

    // Nothing allowed, or data without a format another program could
    // take, starts no drag (none).
    DROPEFFECT DoDragDrop(const COleDataSource& data, DROPEFFECT allowed) override;
    // An empty runner restores QDrag::exec.
    void SetRunner(Runner runner) { m_runner = std::move(runner); }

private:
    Runner m_runner;
};

}  // namespace uiqt
