// Window helpers of the base services: the desktop alert, a short text that
// fades in at the bottom right of the work area, closes by itself after ten
// seconds and frees itself; the caller does not wait. User-interface
// thread.
#pragma once

#include <string>

class WndUtils {
public:
    enum AlertType {
        Message = 1,
        Warning = 2,
        Error = 3,
    };

    // The caption and the icon of the kind: "Warning" with the exclamation
    // icon, "Error" with the error icon, anything else "Message" with the
    // application icon. Without a main window of the calling thread the
    // alert stands where the toolkit puts it and has no owner.
    static void ShowAlert(AlertType type, const std::string& text);

    static constexpr unsigned kAutoCloseMs = 10000;
    static constexpr unsigned kLinkCommand = 101;
};
