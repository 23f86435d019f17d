// Internal to corestore: the two ways the model reports a broken
// precondition. To assert is to log the condition and go on; to raise is to
// log it and then throw CQBXException with the same text, so that the
// operation stops. The source names are those the logs have always shown
// ("Node", "Element", "QBX" ...). Any thread.
#pragma once

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"

namespace corestore {

// Logs the condition and throws CQBXException with the condition as its
// description and the message (may be null) as its details.
[[noreturn]] inline void Raise(const char* condition, const char* message, const char* source, int line)
{
    _brassert_(condition, source, static_cast<unsigned>(line));
    CQBXException::RaiseError(condition, message, source, line);
}

inline void Assert(const char* condition, const char* source, int line)
{
    _brassert_(condition, source, static_cast<unsigned>(line));
}

}  // namespace corestore

// Raises unless the condition holds; the condition's text is reported.
#define QBX_RAISE_UNLESS(cond, source)                                          \
    do {                                                                       \
        if (!(cond))                                                           \
            ::corestore::Raise(#cond, nullptr, (source), __LINE__);            \
    } while (false)
