// What screen readers read of a custom-painted scroll area: a factory for
// Qt's accessibility (QAccessible::installFactory) that makes the interface
// of one widget class. User-interface thread only.
#pragma once

#include <QAbstractScrollArea>
#include <QAccessible>
#include <QString>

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

}  // namespace uiqt
