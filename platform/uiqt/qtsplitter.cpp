// The splitter window's face: a QSplitter whose handles are the sashes. The
// panes' widgets are its children in the order of their places; what the
// user drags, and every layout Qt makes, goes back to the window's sizes.
#include "platform/ui/splitter.h"
#include "platform/uiqt/qtkinds_p.h"

#include <QResizeEvent>
#include <QShowEvent>
#include <QSplitter>

namespace uiqt {
namespace {

class CSplitterWidget : public QSplitter {
public:
    CSplitterWidget(Qt::Orientation orientation, QWidget* parent) : QSplitter(orientation, parent) {}
    std::function<void()> m_laidOut;

protected:
    // Qt lays the panes out here; the window learns of it after.
    void resizeEvent(QResizeEvent* event) override
    {
        QSplitter::resizeEvent(event);
        if (m_laidOut)
            m_laidOut();
    }
    void showEvent(QShowEvent* event) override
    {
        QSplitter::showEvent(event);
        if (m_laidOut)
            m_laidOut();
    }
};

class CSplitterPeer : public CQtPeer {
public:
    CSplitterPeer(CSplitterWnd& window, CSplitterWidget* widget) : CQtPeer(window, widget, false), m_pSplitter(widget)
    {
        window.SetSashWidth(widget->handleWidth());
        widget->m_laidOut = [this] { ReportSizes(); };
        QObject::connect(widget, &QSplitter::splitterMoved, this, [this] { ReportSizes(); });
        // The last pane takes what the window gains or loses, as the
        // window's own layout gives it the rest.
        ShowContent();
    }

protected:
    void ShowContent() override
    {
        auto* window = dynamic_cast<CSplitterWnd*>(GetWindow());
        if (!window || !m_pSplitter)
            return;
        const bool horizontal = window->GetRowCount() == 1;
        const int count = horizontal ? window->GetColumnCount() : window->GetRowCount();
        int index = 0;
        for (int i = 0; i < count; ++i) {
            CWnd* pane = horizontal ? window->GetPane(0, i) : window->GetPane(i, 0);
            QWidget* widget = pane ? uiqt::GetWidget(*pane) : nullptr;
            if (!widget || widget->parentWidget() != m_pSplitter.data())
                continue;
            if (m_pSplitter->indexOf(widget) != index)
                m_pSplitter->insertWidget(index, widget);
            m_pSplitter->setStretchFactor(index, i + 1 == count ? 1 : 0);
            ++index;
        }
        if (index != count)
            return;
        const std::vector<int> ideal = window->GetIdealSizes();
        m_pSplitter->setSizes(QList<int>(ideal.begin(), ideal.end()));
        ReportSizes();
    }

private:
    void ReportSizes()
    {
        auto* window = dynamic_cast<CSplitterWnd*>(GetWindow());
        // Before Qt first lays the panes out their sizes mean nothing.
        if (!window || !m_pSplitter || m_pSplitter->count() == 0 || !m_pSplitter->isVisible())
            return;
        const QList<int> sizes = m_pSplitter->sizes();
        window->TakeSizes(std::vector<int>(sizes.begin(), sizes.end()));
    }

    QPointer<CSplitterWidget> m_pSplitter;
};

}  // namespace

void RegisterSplitterKind()
{
    RegisterPeerKind(CSplitterWnd::kWindowClassName, [](CWnd& window, QWidget* parent) -> std::unique_ptr<CQtPeer> {
        auto* splitter = dynamic_cast<CSplitterWnd*>(&window);
        if (!splitter)
            return nullptr;
        const Qt::Orientation orientation = splitter->GetRowCount() == 1 ? Qt::Horizontal : Qt::Vertical;
        return std::make_unique<CSplitterPeer>(*splitter, new CSplitterWidget(orientation, parent));
    });
}

}  // namespace uiqt
