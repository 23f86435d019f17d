// The Qt 6 Widgets face of the window layer, which the desktop program and
// the GUI tests install: while a CQtFace lives, every window made gets its
// QWidget (the realiser), the message layer is pumped from Qt's loop, the
// prompt seam asks through Qt's dialogs, the system's dialog base units are
// those of the dialog font as gdi draws and measures it, the file, colour
// and font dialogs are Qt's own (not the desktop's), a drag the program
// starts is a QDrag, and files show the icons of the desktop's theme. Made and destroyed on the main thread, after the Qt
// application (gdi::EnsureGuiApplication); windows made while it lives must
// go before it does.
#pragma once

#include <memory>

namespace ui {
class IPrompt;
}

namespace uiqt {

class CQtFace {
public:
    CQtFace();
    ~CQtFace();
    CQtFace(const CQtFace&) = delete;
    CQtFace& operator=(const CQtFace&) = delete;

    // The prompt it installed, for a program that wraps it.
    ui::IPrompt& GetPrompt();
    // The exit code of the WM_QUIT that ended Qt's loop, and whether one did.
    bool HasQuit() const;
    int GetExitCode() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace uiqt
