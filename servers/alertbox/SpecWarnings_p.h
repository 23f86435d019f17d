// What the warnings server's tests look at: the pop-up's sizes and time, and
// the pop-up open now.
#pragma once

#include "platform/ui/wnd.h"

#include <string>

namespace alertbox {

inline constexpr int kPopupWidth = 300;
inline constexpr int kPopupHeight = 100;
inline constexpr UINT kDisplayMs = 4000;

// The pop-up on the screen now (at most one is), null when none.
CWnd* GetOpenPopup();
// The text it shows: the warning, or its start and the click text.
std::string GetPopupShownText();
// Whether it draws its text underlined (the pointer rests on it).
bool IsPopupUnderlined();

}  // namespace alertbox
