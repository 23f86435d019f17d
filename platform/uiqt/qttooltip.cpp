// The tool tip control on screen: no widget of its own shows; the widgets of
// its tools' windows show the tip of the tool under the pointer in Qt's own
// tool tip when Qt asks for one (the pointer rests), with the tool's
// rectangle as the area that keeps it up.
#include "platform/ui/tooltip.h"
#include "platform/uiqt/qtconvert.h"
#include "platform/uiqt/qtkinds_p.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <vector>

namespace uiqt {
namespace {

class CToolTipPeer : public CQtPeer {
public:
    CToolTipPeer(CToolTipCtrl& control, QWidget* widget) : CQtPeer(control, widget, false)
    {
        widget->hide();
        ShowContent();
    }
    ~CToolTipPeer() override
    {
        for (const QPointer<QWidget>& watched : m_watched) {
            if (watched)
                watched->removeEventFilter(this);
        }
    }

    void OnChanged(ui::PeerChange change) override
    {
        // The control's own widget never shows: Visibility is a pop.
        if (change == ui::PeerChange::Visibility) {
            QToolTip::hideText();
            return;
        }
        CQtPeer::OnChanged(change);
    }

protected:
    void ShowPlace() override {}
    void ShowContent() override
    {
        auto* control = dynamic_cast<CToolTipCtrl*>(GetWindow());
        if (!control)
            return;
        for (const CToolTipCtrl::Tool& tool : control->GetTools()) {
            CWnd* window = CWnd::FromHandlePermanent(tool.window);
            QWidget* widget = window ? uiqt::GetWidget(*window) : nullptr;
            if (!widget || std::find(m_watched.begin(), m_watched.end(), widget) != m_watched.end())
                continue;
            m_watched.emplace_back(widget);
            widget->installEventFilter(this);
        }
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == GetWidget())
            return CQtPeer::eventFilter(watched, event);
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* control = dynamic_cast<CToolTipCtrl*>(GetWindow());
        const HWND handle = widget ? reinterpret_cast<HWND>(widget->property("qbxWindow").value<quintptr>()) : nullptr;
        CWnd* window = CWnd::FromHandlePermanent(handle);
        if (!control || !window)
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        const CToolTipCtrl::Tool* tool =
            control->IsActive() ? control->HitTest(window, POINT{help->pos().x(), help->pos().y()}) : nullptr;
        if (!tool || tool->text.empty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        const RECT& r = tool->rect;
        const QRect area = r.right > r.left && r.bottom > r.top ? QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)
                                                                : widget->rect();
        QToolTip::showText(help->globalPos(), ToQLines(tool->text), widget, area);
        return true;
    }

private:
    std::vector<QPointer<QWidget>> m_watched;
};

}  // namespace

std::unique_ptr<CQtPeer> MakeToolTipPeer(CToolTipCtrl& control)
{
    return std::make_unique<CToolTipPeer>(control, new QWidget(nullptr, Qt::ToolTip));
}

}  // namespace uiqt
