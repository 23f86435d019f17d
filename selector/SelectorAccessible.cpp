/*
 * Presents the Selector to screen readers through Qt's accessibility interfaces: one tree object
 * for the widget and a small object for a row that is asked for. The tree hands out row objects
 * from a cache, and a row reads its text and state from the widget at the moment of the call.
 * Install has to run before Qt is first asked for the widget's interface. After that RowsChanged
 * empties the cache and reports a reset, and CurrentRowChanged reports the focus; both do nothing
 * while accessibility is inactive.
 */
#include "selector/SelectorAccessible_p.h"

#include "corestore/tree/NodeType.h"
#include "platform/uiqt/qtaccessible.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWidget.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

namespace {

// A row holds its index: rows are made anew whenever rows come or go, so an
// index never names another row than the one it was made for.
class CRowAccessible : public QAccessibleInterface {
public:
    CRowAccessible(CSelectorWidget& widget, int nRow) : m_pWidget(&widget), m_nRow(nRow) {}

    // A row object can outlive its widget: the QPointer then turns null, and the methods that need
    // the widget test for that first, directly or through Item.
    bool isValid() const override { return m_pWidget && Item() != nullptr; }
    // A row has no QObject behind it, so events about it are made from the interface instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override
    {
        return m_pWidget ? m_pWidget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        return m_pWidget ? QAccessible::queryAccessibleInterface(m_pWidget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }

    QString text(QAccessible::Text type) const override
    {
        const CSelectorItem* pItem = Item();
        if (!pItem)
            return {};
        switch (type) {
        case QAccessible::Name:
            return QString::fromStdString(m_pWidget->GetRowText(m_nRow));
        case QAccessible::Description:
            // What a screen reader says after the caption: the kind and the
            // depth in the tree (the top item is at level 1).
            return QString::fromStdString(GetNodeTypeName(pItem->GetNodeType())) +
                   QStringLiteral(", level %1").arg(pItem->GetIndent() + 1);
        default:
            return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!m_pWidget)
            return {};
        // The rectangle is relative to the viewport, while Qt wants screen coordinates; an empty
        // one means that the row is not on show.
        const QRect shown = m_pWidget->GetRowRect(m_nRow);
        if (shown.isEmpty())
            return {};
        return QRect(m_pWidget->viewport()->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const CSelectorItem* pItem = Item();
        if (!pItem) {
            state.invalid = true;
            return state;
        }
        const CSelectorWnd& wnd = m_pWidget->GetSelector();
        state.selectable = true;
        state.focusable = true;
        state.selected = wnd.IsSelected(m_nRow);
        // The active flag marks the current row even when the keyboard is elsewhere; focused needs
        // the widget to have the focus too.
        state.focused = wnd.GetCurrentIndex() == m_nRow && m_pWidget->hasFocus();
        state.active = wnd.GetCurrentIndex() == m_nRow;
        state.multiSelectable = true;
        // Rows without an expander set none of these three flags, so a leaf is not read out as
        // collapsed.
        if (m_pWidget->RowHasExpander(m_nRow)) {
            state.expandable = true;
            state.expanded = pItem->IsExpanded();
            state.collapsed = !pItem->IsExpanded();
        }
        if (m_pWidget->GetRowRect(m_nRow).isEmpty()) {
            state.invisible = true;
            state.offscreen = true;
        }
        if (pItem->IsReadOnly())
            state.readOnly = true;
        return state;
    }

    int Row() const { return m_nRow; }

private:
    const CSelectorItem* Item() const { return m_pWidget ? m_pWidget->GetSelector().GetItem(m_nRow) : nullptr; }

    QPointer<CSelectorWidget> m_pWidget;
    const int m_nRow;
};

// The Selector: a tree whose children are its rows.
class CTreeAccessible : public QAccessibleWidget {
public:
    explicit CTreeAccessible(CSelectorWidget& widget) : QAccessibleWidget(&widget, QAccessible::Tree) {}

    int childCount() const override { return Widget() ? Widget()->GetSelector().GetCount() : 0; }

    QAccessibleInterface* child(int nIndex) const override
    {
        CSelectorWidget* pWidget = Widget();
        // The index test also covers a current index that names no row, since focusChild passes it
        // on unchecked.
        if (!pWidget || !pWidget->GetSelector().IsValidIndex(nIndex))
            return nullptr;
        // The lambda tells the cache how to make a row's object; m_rows is mutable because Qt
        // declares this method const.
        return m_rows.Get(nIndex, [pWidget, nIndex] { return new CRowAccessible(*pWidget, nIndex); });
    }

    int indexOfChild(const QAccessibleInterface* pChild) const override { return m_rows.IndexOf(pChild); }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        CSelectorWidget* pWidget = Widget();
        if (!pWidget)
            return nullptr;
        // Qt passes screen coordinates, but RowAt takes viewport ones; a negative result means no
        // row at that point.
        const int nRow = pWidget->RowAt(pWidget->viewport()->mapFromGlobal(QPoint(x, y)));
        return nRow >= 0 ? child(nRow) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        CSelectorWidget* pWidget = Widget();
        if (!pWidget || !pWidget->hasFocus())
            return nullptr;
        return child(pWidget->GetSelector().GetCurrentIndex());
    }

    QString text(QAccessible::Text type) const override
    {
        // A name the widget already has wins; the fixed word is used only when there is none.
        QString text = QAccessibleWidget::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            text = QStringLiteral("Selector");
        return text;
    }

    // Forgets the rows' interfaces (the rows came or went).
    void Reset() { m_rows.Reset(); }

private:
    CSelectorWidget* Widget() const { return static_cast<CSelectorWidget*>(widget()); }

    mutable uiqt::CRowInterfaces<CRowAccessible> m_rows;
};


// The tree's interface when a screen reader has asked for one.
CTreeAccessible* TreeOf(CSelectorWidget& widget)
{
    // Asking Qt for the interface would create it, so the test for active accessibility comes
    // first and spares that work.
    if (!QAccessible::isActive())
        return nullptr;
    return dynamic_cast<CTreeAccessible*>(QAccessible::queryAccessibleInterface(&widget));
}

}  // namespace

namespace selectoraccess {

void Install()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(uiqt::ScrollAreaAccessible<CSelectorWidget, CTreeAccessible>);
}

void RowsChanged(CSelectorWidget& widget)
{
    CTreeAccessible* pTree = TreeOf(widget);
    if (!pTree)
        return;
    // The cache is emptied before the event goes out, because a screen reader may ask for rows in
    // answer to it and must get new ones.
    pTree->Reset();
    QAccessibleTableModelChangeEvent event(&widget, QAccessibleTableModelChangeEvent::ModelReset);
    QAccessible::updateAccessibility(&event);
}

void CurrentRowChanged(CSelectorWidget& widget)
{
    CTreeAccessible* pTree = TreeOf(widget);
    if (!pTree || !widget.hasFocus())
        return;
    // Null when the current index names no row; then no event is sent.
    if (QAccessibleInterface* pRow = pTree->focusChild()) {
        QAccessibleEvent event(pRow, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

}  // namespace selectoraccess
