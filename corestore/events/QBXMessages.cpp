/*
 * Registers each common window message under its own name when the globals are initialized, and
 * gathers the numbers into one array on request.
 */
#include "corestore/events/QBXMessages.h"

#include "platform/wintypes/messages.h"

#define QBX_DEFINE_MESSAGE(name) UINT name = RegisterWindowMessageA(#name);
QBX_COMMON_MESSAGES(QBX_DEFINE_MESSAGE)
#undef QBX_DEFINE_MESSAGE

const UINT* GetCoreStoreMessages()
{
#define QBX_MESSAGE_ADDRESS(name) &name,
    // Expanding the same name list again keeps the array in its order.
    static const UINT* const s_Messages[] = {QBX_COMMON_MESSAGES(QBX_MESSAGE_ADDRESS)};
#undef QBX_MESSAGE_ADDRESS
    static UINT s_Values[kQBXCommonMessageCount];
    for (int i = 0; i < kQBXCommonMessageCount; ++i)
        s_Values[i] = *s_Messages[i];
    return s_Values;
}
