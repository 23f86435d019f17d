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
// use() gets it, and the menu is closed unless use() ended it. False when
// no menu showed.
inline bool WithPopup(const std::function<void()>& open, const std::function<void(QMenu&)>& use)
{
    bool shown = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        poll.stop();
        shown = true;
        use(*menu);
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    open();
    RunQtUntil([&] { return shown; });
    poll.stop();
    return shown;
}

// As WithPopup: choose() is given the menu and the entry it answers is
// picked as the user picks it (the menu is closed when it answers none).
inline bool PickFromPopup(const std::function<void()>& open, const std::function<QAction*(QMenu&)>& choose)
{
    return WithPopup(open, [&](QMenu& menu) {
        if (QAction* chosen = choose(menu)) {
            menu.setActiveAction(chosen);
            QTest::keyClick(&menu, Qt::Key_Return);
        }
    });
}

// The entry of the menu with that text, else null; each entry's text goes
// into texts.
inline QAction* EntryOfText(QMenu& menu, const QString& entry, QStringList& texts)
{
    QAction* found = nullptr;
    for (QAction* action : menu.actions()) {
        texts << action->text();
        if (action->text() == entry)
            found = action;
    }
    return found;
}

// The same, picking the entry of that text; the menu's texts, empty when no
// menu showed.
inline QStringList PickFromPopup(const std::function<void()>& open, const QString& entry)
{
    QStringList texts;
    PickFromPopup(open, [&](QMenu& menu) { return EntryOfText(menu, entry, texts); });
    return texts;
}

}  // namespace testsupport
