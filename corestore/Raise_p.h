// Internal to corestore: the two ways the model reports a broken
// precondition, and the check that raises unless a condition holds. To
// assert is to log the condition and go on; to raise is to log it and then
// throw CQBXException with the same text, so that the operation stops. The
// source names are those the logs have always shown ("Node", "Element",
// "QBX" ...). Any thread.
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

// Raises as Raise, from the caller's line, unless bHolds. The condition is
// the text the logs and the callers know, which need not be the expression
// that tests it. (The line comes from the compilers' builtin: clang 14 with
// this standard library has no std::source_location.)
inline void RaiseUnless(bool bHolds, const char* condition, const char* message, const char* source,
                        int line = __builtin_LINE())
{
    if (!bHolds)
        Raise(condition, message, source, line);
}

inline void RaiseUnless(bool bHolds, const char* condition, const char* source, int line = __builtin_LINE())
{
    if (!bHolds)
        Raise(condition, nullptr, source, line);
}

}  // namespace corestore
