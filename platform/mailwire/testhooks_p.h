// Implementation only: hooks that tests use to put a session into states
// that real servers reach only under load.
#pragma once

#include "platform/mailwire/mailwire.h"

namespace mailwire::testhooks {

// Limits how fast the session receives (libcurl's receive-speed limit), so
// that a test can act while a transfer is still running.
void SetReceiveSpeedLimit(CBRnReceivingSession& session, long long bytesPerSecond);

}  // namespace mailwire::testhooks
