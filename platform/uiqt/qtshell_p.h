// Implementation only: the shell the face installs.
#pragma once

#include "platform/ui/shell.h"

namespace uiqt {

// File icons from the desktop's icon theme, by the file's MIME type (its
// content when it is there, else its name); the names shown and the
// notification icons are the headless shell's. Icons are made on the
// user-interface thread only: elsewhere there is none, as headless.
class CQtShell : public ui::IShell {
public:
    CQtShell();
    HICON GetFileIcon(const std::string& path, bool typeOnly, bool linkOverlay, int side) override;
    std::string GetDisplayName(const std::string& path) override;
    HICON GetShortcutArrowIcon() override;
    bool NotifyIcon(DWORD message, const NOTIFYICONDATAA& data) override;
};

}  // namespace uiqt
