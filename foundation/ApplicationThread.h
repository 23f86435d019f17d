// Which thread is the application's (the user-interface thread that owns
// the main window). The host names it at start-up; until then it is the
// process's main thread. Any thread may ask.
#pragma once

#include "platform/wintypes/wintypes.h"

void SetApplicationThreadId(DWORD threadId);
DWORD GetApplicationThreadId();
bool IsApplicationThread();
