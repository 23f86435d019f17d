// For the desktop tests: the ink of a picture, the main window's actions,
// the message boxes shown and the print preview's page.
#pragma once

#include "platform/ui/framewnd.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/wintypes.h"

#include "tests/support/qtwait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace hosttest {

// The pixels within the rectangle that stand out from its background (its
// most common colour): the ink of text drawn on a plain or selected row.
inline int InkIn(const QImage& picture, const QRect& wanted)
{
    const QRect area = wanted.intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    if (counts.empty())
        return 0;
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int ink = 0;
    for (auto& [colour, count] : counts) {
        int distance = std::abs(qRed(colour) - qRed(background)) + std::abs(qGreen(colour) - qGreen(background)) +
                       std::abs(qBlue(colour) - qBlue(background));
        if (distance > 120)
            ink += count;
    }
    return ink;
}

// The texts of the message boxes the prompt showed, in order.
inline std::vector<std::string> MessageBoxTexts(const ui::CHeadlessPrompt& prompt)
{
    std::vector<std::string> texts;
    for (const ui::CHeadlessPrompt::Record& record : prompt.GetRecords())
        if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
            texts.push_back(record.text);
    return texts;
}

// Key presses with the characters' text, as a keyboard layout gives them
// (QTest's own clicks know only ASCII).
inline void TypeKeys(QWidget& widget, const QString& text)
{
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(&widget, &release);
    }
}

// The widget's picture into the folder (the build's screenshots folder);
// true when it was written.
inline bool SaveScreenshot(QWidget& widget, const char* folder, const char* name)
{
    QDir().mkpath(QString::fromUtf8(folder));
    return widget.grab().save(QString::fromUtf8(folder) + "/" + QString::fromUtf8(name));
}

inline QAction* ActionOf(QMainWindow* window, UINT id)
{
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

// Whether the window's action of the command is enabled once its menus
// were opened (which brings their rows' states up to date).
inline bool IsCommandEnabled(QMainWindow* window, UINT id)
{
    for (QMenu* menu : window->findChildren<QMenu*>())
        Q_EMIT menu->aboutToShow();
    QAction* action = ActionOf(window, id);
    return action && action->isEnabled();
}

// Triggers File > Print Preview of the frame's window and waits for the
// preview's window and its page (the widget of the page's size) to show
// more than that much ink; null when either does not come.
inline QWidget* OpenPrintPreviewPage(QMainWindow* window, CFrameWnd& frame, QMainWindow*& shown, int ink)
{
    shown = nullptr;
    QAction* preview = ActionOf(window, ID_FILE_PRINT_PREVIEW);
    frame.UpdateCommandStates();
    if (!preview || !preview->isEnabled())
        return nullptr;
    preview->trigger();
    const bool bShown = testsupport::RunQtUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->windowTitle() == "Print Preview")
                shown = qobject_cast<QMainWindow*>(top);
        return shown != nullptr;
    });
    QWidget* page = nullptr;
    const bool bDrawn = bShown && testsupport::RunQtUntil([&] {
        for (QWidget* child : shown->findChildren<QWidget*>())
            if (child->isVisible() && child->width() > 400 && child->height() > 500 &&
                child->height() * 10 / child->width() == 12)
                page = child;
        return page && InkIn(page->grab().toImage(), page->rect()) > ink;
    });
    return bDrawn ? page : nullptr;
}

}  // namespace hosttest
