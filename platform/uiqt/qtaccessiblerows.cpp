/*
 * Presents the rows of a custom-painted window to screen readers as the children of a list or
 * tree. A widget leads to its window through a property, and each query follows that path again,
 * so answers come from the window's present state and no row data is kept here. The factory makes
 * the container for such a widget, and the container makes row interfaces on demand and keeps them
 * by index. Follow compares the row count and current row with those last told and sends events
 * for the differences; it does nothing unless the factory has supplied the widget's interface.
 */
#include "platform/uiqt/qtaccessiblerows_p.h"

#include "platform/ui/accessible.h"
#include "platform/ui/wnd.h"
#include "platform/uiqt/qtaccessible.h"
#include "platform/uiqt/qtconvert.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>
#include <QWindow>


namespace uiqt {
namespace {

// The rows of the window whose face the widget is; null for any other.
ui::IAccessibleRows* RowsOf(const QWidget* widget)
{
    // Row interfaces pass a QPointer, which turns null once the widget is destroyed, so this test
    // also covers a row that outlives its widget.
    if (!widget)
        return nullptr;
    const QVariant handle = widget->property("qbxWindow");
    if (!handle.isValid())
        return nullptr;
    // A handle that finds no window gives null, and the cast keeps it null, so a lost window and
    // one without rows end alike.
    CWnd* window = CWnd::FromHandlePermanent(reinterpret_cast<HWND>(handle.value<quintptr>()));
    return dynamic_cast<ui::IAccessibleRows*>(window);
}

// A row holds its index: rows are made anew whenever their count changes.
class CRowAccessible : public QAccessibleInterface {
public:
    CRowAccessible(QWidget& widget, int row) : m_pWidget(&widget), m_nRow(row) {}

    bool isValid() const override
    {
        ui::AccessibleRow row;
        return Read(row);
    }
    // A row has no QObject behind it, so Qt knows it by the id it gets when registered in
    // CRowInterfaces.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_pWidget ? m_pWidget->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_pWidget ? QAccessible::queryAccessibleInterface(m_pWidget.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override
    {
        ui::IAccessibleRows* rows = RowsOf(m_pWidget);
        return rows && rows->GetAccessibleRowsKind() == ui::AccessibleRowsKind::Tree ? QAccessible::TreeItem
                                                                                      : QAccessible::ListItem;
    }

    QString text(QAccessible::Text type) const override
    {
        ui::AccessibleRow row;
        if (!Read(row))
            return {};
        switch (type) {
        case QAccessible::Name: return ToQString(row.name);
        case QAccessible::Value: return ToQString(row.value);
        case QAccessible::Description: {
            // What a reader says after the name: the value, then what the
            // row is for.
            QString said = ToQString(row.value);
            // The separator goes in only between two parts: "On" and "Plays sounds" give "On.
            // Plays sounds", while an empty value gives "Plays sounds" alone.
            if (!row.description.empty())
                said += (said.isEmpty() ? QString() : QStringLiteral(". ")) + ToQString(row.description);
            return said;
        }
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        ui::AccessibleRow row;
        if (!Read(row) || row.rect.right <= row.rect.left || row.rect.bottom <= row.rect.top)
            return {};
        // Right and bottom lie just outside the row, so left 10 and right 110 make a width of 100.
        const QRect shown(row.rect.left, row.rect.top, row.rect.right - row.rect.left, row.rect.bottom - row.rect.top);
        return QRect(m_pWidget->mapToGlobal(shown.topLeft()), shown.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        ui::AccessibleRow row;
        if (!Read(row)) {
            state.invalid = true;
            return state;
        }
        // RowsOf can't be null here, because Read has just succeeded through the same lookup.
        const bool current = RowsOf(m_pWidget)->GetAccessibleCurrentRow() == m_nRow;
        state.selectable = true;
        state.focusable = true;
        state.selected = row.selected;
        state.active = current;
        state.focused = current && m_pWidget->hasFocus();
        state.disabled = !row.enabled;
        // A row that can't expand leaves both expanded and collapsed unset, so it isn't reported
        // as a closed branch.
        if (row.expandable) {
            state.expandable = true;
            state.expanded = row.expanded;
            state.collapsed = !row.expanded;
        }
        if (row.rect.bottom <= row.rect.top) {
            state.invisible = true;
            state.offscreen = true;
        }
        return state;
    }

    int Row() const { return m_nRow; }

private:
    // Fills row and returns true only while the widget and its window exist and the window accepts
    // the index; callers use row only after true.
    bool Read(ui::AccessibleRow& row) const
    {
        ui::IAccessibleRows* rows = RowsOf(m_pWidget);
        return rows && rows->GetAccessibleRow(m_nRow, row);
    }

    QPointer<QWidget> m_pWidget;
    const int m_nRow;
};

// The window: a list or a tree whose children are its rows.
class CRowsAccessible : public QAccessibleWidget {
public:
    CRowsAccessible(QWidget& widget, QAccessible::Role role) : QAccessibleWidget(&widget, role) {}

    int childCount() const override
    {
        ui::IAccessibleRows* rows = RowsOf(widget());
        return rows ? rows->GetAccessibleRowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override
    {
        // Checked against the live count, so a current row of -1 passed on by focusChild gives
        // null.
        if (index < 0 || index >= childCount())
            return nullptr;
        return m_rows.Get(index, [this, index] { return new CRowAccessible(*widget(), index); });
    }
    int indexOfChild(const QAccessibleInterface* child) const override { return m_rows.IndexOf(child); }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        ui::IAccessibleRows* rows = RowsOf(widget());
        if (!rows)
            return nullptr;
        // Readers give screen coordinates, while the window finds rows in the widget's own.
        const QPoint at = widget()->mapFromGlobal(QPoint(x, y));
        const int row = rows->GetAccessibleRowAt(POINT{at.x(), at.y()});
        return row >= 0 ? child(row) : nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        ui::IAccessibleRows* rows = RowsOf(widget());
        if (!rows || !widget()->hasFocus())
            return nullptr;
        return child(rows->GetAccessibleCurrentRow());
    }

    // Tells the reader what changed since it last heard.
    void Follow()
    {
        ui::IAccessibleRows* rows = RowsOf(widget());
        if (!rows)
            return;
        const int count = rows->GetAccessibleRowCount();
        // The count starts at -1, so the first call reports a reset even for an empty list. Old
        // interfaces go before the event is sent, since a reader may ask for children while
        // handling it.
        if (count != m_nCount) {
            m_nCount = count;
            m_rows.Reset();
            QAccessibleTableModelChangeEvent event(widget(), QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
        const bool focused = widget()->hasFocus();
        // Without focus the current row counts as -1. If Follow runs on both losing and regaining
        // focus, row 3 goes 3, -1, 3 and is announced again.
        const int current = focused ? rows->GetAccessibleCurrentRow() : -1;
        if (current != m_nToldRow) {
            // Stored before the event goes out, so a nested call doesn't announce the same row
            // twice.
            m_nToldRow = current;
            if (QAccessibleInterface* row = current >= 0 ? child(current) : nullptr) {
                QAccessibleEvent event(row, QAccessible::Focus);
                QAccessible::updateAccessibility(&event);
            }
        }
    }

private:
    // Mutable because the const child() adds to it on first request.
    mutable CRowInterfaces<CRowAccessible> m_rows;
    int m_nCount = -1;
    int m_nToldRow = -1;
};

QAccessibleInterface* RowsFactory(const QString& className, QObject* object)
{
    // Qt asks under every class name of an object, some in the middle of
    // being made or destroyed: only a plain widget under its own name.
    if (className != QLatin1String("QWidget") || !object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    ui::IAccessibleRows* rows = RowsOf(widget);
    if (!rows)
        return nullptr;
    // The container's role is fixed here when it is made, whereas each row asks for the kind anew.
    return new CRowsAccessible(*widget, rows->GetAccessibleRowsKind() == ui::AccessibleRowsKind::Tree
                                            ? QAccessible::Tree
                                            : QAccessible::List);
}

}  // namespace

void InstallRowsAccessibility()
{
    // Qt keeps a factory once, however often it is installed.
    QAccessible::installFactory(RowsFactory);
}

void FollowAccessibleRows(QWidget& widget)
{
    // With no accessibility client active this returns early, before the query below would make an
    // interface nobody reads.
    if (!QAccessible::isActive() || !RowsOf(&widget))
        return;
    if (auto* rows = dynamic_cast<CRowsAccessible*>(QAccessible::queryAccessibleInterface(&widget)))
        rows->Follow();
}

}  // namespace uiqt
