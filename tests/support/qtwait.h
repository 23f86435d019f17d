// For the tests of the desktop face: runs Qt's loop until a condition holds
// (checked as the loop goes) or ten seconds of real time pass, so that a
// test waits for events, never for a fixed time. Header only: the tests that
// include it link Qt.
#pragma once

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace testsupport {

// True when the condition held.
inline bool RunQtUntil(const std::function<bool()>& condition)
{
    bool done = condition();
    if (done)
        return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!done && condition()) {
            done = true;
            loop.quit();
        }
    });
    check.start(1);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    return done;
}

}  // namespace testsupport
