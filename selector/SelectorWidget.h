// CSelectorWidget: the Selector on screen, the widget of the window's peer
// (RegisterSelectorFace). A scroll area whose rows are the Selector's
// virtual rows: only the rows in view are painted, each by the window's own
// painting through its off-screen row (indentation, icons, caption, the
// current row's caption on the highlight band). Keys and the focus reach the
// window (CSelectorWnd) through its peer as the window's messages, and so
// do the mouse, the wheel and the context menu over the rows, and drops to
// the window's drop target; the caption
// editor's keys reach its edit window (CSelectorEdit), a child laid over
// the viewport. A bar of the main frame can hold the widget like any other.
// User-interface thread only.
#pragma once

#include "selector/SelectorRowView.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/DataTip.h"

#include <QAbstractScrollArea>
#include <QLineEdit>

#include "platform/ui/datasource.h"
#include "platform/ui/oledata.h"

#include <functional>

class QDrag;
class QMimeData;
class QTimer;
#include <string>

// Windows of the Selector's class (CSelectorWnd::Create) get this face from
// now on.
void RegisterSelectorFace();

class CSelectorWidget : public QAbstractScrollArea {
public:
    // The face of the window, which must outlive it (its peer deletes it).
    CSelectorWidget(CSelectorWnd& wnd, QWidget* pParent);
    ~CSelectorWidget() override;
    // The face of a window made with a realiser installed; null for none.
    static CSelectorWidget* Of(const CSelectorWnd& wnd);
    // The window goes (the widget a little later): the widget lets go of it
    // and shows nothing from now on.
    void Detach();

    CSelectorWnd& GetSelector() { return m_wnd; }
    // The text the row shows; empty for no row.
    std::string GetRowText(int nRow) const;
    int GetRowHeight() const;
    // The rectangle of a row in the viewport (its visible part); empty when
    // out of view. The row itself starts at the horizontal scroll position's
    // left.
    QRect GetRowRect(int nRow) const;
    // The expander's square of a row in the viewport.
    QRect GetExpanderRect(int nRow) const;
    // Whether the row shows an expander (it is open, or has something to
    // open).
    bool RowHasExpander(int nRow) const;
    // The row under a viewport point, or -1.
    int RowAt(const QPoint& point) const;
    // Rows painted since the widget was made (for the test of virtual rows).
    long GetRowsPainted() const { return m_nRowsPainted; }
    // The caption editor's line edit while the Selector edits, else null.
    QLineEdit* GetCaptionEditor() const;
    // Where a row's caption text starts in the viewport (after the
    // horizontal scroll).
    int GetCaptionLeft(int nRow) const;
    TFXDataTip& GetDataTip() { return m_tip; }
    // Runs a drag of rows out of the window and answers the action the
    // drop took: QDrag::exec unless a test sets one.
    using DragRunner = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions supported, Qt::DropAction proposed)>;
    void SetDragRunner(DragRunner runner) { m_dragRunner = std::move(runner); }
    // A command of the context menu: the Selector's own or its sink's.
    void OnMenuCommand(UINT nCommand);

protected:
    bool viewportEvent(QEvent* pEvent) override;
    void paintEvent(QPaintEvent* pEvent) override;
    // The desktop's font changed: the rows follow it unless the settings
    // name the Selector's font.
    void changeEvent(QEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;
    void focusInEvent(QFocusEvent* pEvent) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    class CQtRowView : public CSelectorRowView {
    public:
        explicit CQtRowView(CSelectorWidget& widget) : m_widget(widget) {}
        void RedrawItems(int nFirst, int nLast) override;
        void Invalidate() override;
        void UpdateWindow() override;

    protected:
        void OnTopChanged() override;
        // A scroll of less than a page moves the pixels and paints only the
        // rows it brings in.
        void OnScrolled(int nRows) override;
        void OnHScrollChanged() override;
        void OnEditMoved() override;
        void OnFontChanged(int nRowHeight, bool bRedraw) override;
        void ShowPopupMenu(HMENU menu, int x, int y) override;
        void OnRowStateShown(int nRow, unsigned oldState, unsigned newState) override;
        void OnRowsChanged() override;
        void TrackTip(int x, int y, const std::string& tip) override;
        void HideTip() override;
        void RunRowDrag(int nRow) override;
        // On the status bar of the widget's window.
        void ShowStatusText(const std::string& text) override;
        POINT ScreenToRows(POINT screen) const override;

        void OnEditOpened(int nRow, CSelectorEdit& edit) override;
        void OnEditClosed() override;
        void SetTimer(unsigned nID, unsigned nMs) override;
        void KillTimer(unsigned nID) override;
        unsigned GetDoubleClickTime() const override;

    private:
        CSelectorWidget& m_widget;
    };
    void PlaceEditor(int nRow);
    // Runs the drag of rows that starts at the row.
    void StartDrag(int nRow);

    // Tells a screen reader of rows that came or went and of the current
    // row's move, once the Selector's step is done.
    void TellScreenReader(bool bRows, bool bCurrent);
    bool m_bRowsToTell = false;
    bool m_bCurrentToTell = false;

    CSelectorWnd::CRowMetrics RowMetrics() const;
    void SyncScrollBar();
    void AfterInput();
    friend class CSelectorPeer;
    int Indent(int nLevel) const;

    CQtRowView m_view;
    bool m_bEditShown = false;
    QTimer* m_pDelayedEdit = nullptr;
    DragRunner m_dragRunner;
    CSelectorWnd& m_wnd;
    bool m_bDetached = false;
    long m_nRowsPainted = 0;
    TFXDataTip m_tip;
    bool m_bSyncing = false;
    bool m_bFitPending = false;
};
