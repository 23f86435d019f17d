// corestore's numbers of the common registered window messages
// (common/QBXMessageNames.h), registered when the library loads and kept
// in one global per name, e.g. WM_QBX_SAVE_NODE. Read them on any thread
// after the library has loaded.
#pragma once

#include "common/QBXMessageNames.h"
#include "platform/wintypes/wintypes.h"

#define QBX_DECLARE_MESSAGE(name) extern UINT name;
QBX_COMMON_MESSAGES(QBX_DECLARE_MESSAGE)
#undef QBX_DECLARE_MESSAGE

// The numbers in the order of the names.
const UINT* GetCoreStoreMessages();
