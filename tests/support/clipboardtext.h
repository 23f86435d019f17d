// The clipboard's text (CF_TEXT) up to its terminating zero, as tests read
// what a control copied; "<busy>" when the clipboard cannot be opened.
#pragma once

#include "platform/ui/clipboard.h"

#include <string>

namespace testsupport {

inline std::string ClipboardText()
{
    if (!OpenClipboard(nullptr))
        return "<busy>";
    std::string text = GlobalBlockBytes(GetClipboardData(CF_TEXT));
    CloseClipboard();
    return text.substr(0, text.find('\0'));
}

}  // namespace testsupport
