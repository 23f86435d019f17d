// For the tests of the desktop face: a popup menu read and one of its
// entries picked as the user does it. Header only: the tests that include
// it link Qt and Qt's test library.
#pragma once

#include "tests/support/qtwait.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <functional>

namespace testsupport {

// Runs open(), which makes a popup menu show now or soon; once it shows,
// its entries' texts are read and the entry of that text picked (the menu
// is closed when it has none). The texts, empty when no menu showed.
inline QStringList PickFromPopup(const std::function<void()>& open, const QString& entry)
{
    QStringList texts;
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        shown = true;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            texts << action->text();
            if (action->text() == entry)
                chosen = action;
        }
        if (!chosen) {
            menu->close();
            return;
        }
        menu->setActiveAction(chosen);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    open();
    RunQtUntil([&] { return shown; });
    poll.stop();
    return texts;
}

}  // namespace testsupport
