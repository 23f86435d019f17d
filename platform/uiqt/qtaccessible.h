// What screen readers read of a custom-painted scroll area: a factory for
// Qt's accessibility (QAccessible::installFactory) that makes the interface
// of one widget class. User-interface thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QString>

#include <map>
#include <utility>

namespace uiqt {

// Makes a TInterface (constructed from a TWidget&) for a TWidget, a scroll
// area without a meta-object of its own; null for any other object. Qt asks
// a factory for every object under each of its class names, some of them in
// the middle of being made or destroyed: only a scroll area under its own
// name is cast.
template <class TWidget, class TInterface>
QAccessibleInterface* ScrollAreaAccessible(const QString& className, QObject* pObject)
{
    if (className != QLatin1String("QAbstractScrollArea") || !qobject_cast<QAbstractScrollArea*>(pObject))
        return nullptr;
    auto* pWidget = dynamic_cast<TWidget*>(pObject);
    return pWidget ? new TInterface(*pWidget) : nullptr;
}

// The interfaces of a view's rows (TRow, which answers Row()), made when a
// reader first asks for a row and kept by index until the rows change.
template <class TRow>
class CRowInterfaces {
public:
    CRowInterfaces() = default;
    CRowInterfaces(const CRowInterfaces&) = delete;
    CRowInterfaces& operator=(const CRowInterfaces&) = delete;
    ~CRowInterfaces() { Reset(); }

    // The row's interface, made by make() (a new TRow) the first time.
    template <class Make>
    QAccessibleInterface* Get(int index, Make make)
    {
        if (auto found = m_rows.find(index); found != m_rows.end())
            return QAccessible::accessibleInterface(found->second);
        TRow* row = make();
        m_rows[index] = QAccessible::registerAccessibleInterface(row);
        return row;
    }
    // The index of a row made here, -1 for any other interface.
    int IndexOf(const QAccessibleInterface* child) const
    {
        const auto* row = dynamic_cast<const TRow*>(child);
        if (!row)
            return -1;
        auto found = m_rows.find(row->Row());
        return found != m_rows.end() && QAccessible::accessibleInterface(found->second) == child ? row->Row() : -1;
    }
    // Forgets the rows' interfaces (the rows came or went).
    void Reset()
    {
        const std::map<int, QAccessible::Id> rows = std::move(m_rows);
        m_rows.clear();
        for (const auto& [index, id] : rows)
            QAccessible::deleteAccessibleInterface(id);
    }

private:
    std::map<int, QAccessible::Id> m_rows;
};

}  // namespace uiqt
