// The exception record and pointers of a crash, as the crash handler and the
// crash report exchange them. On this system a crash is a signal: the code
// is the signal number with the high bit set unless a handler fills in one
// of the Windows codes it stands for.
#pragma once

#include <cstdint>

struct _EXCEPTION_RECORD {
    std::uint32_t ExceptionCode = 0;
    std::uint32_t ExceptionFlags = 0;
    void* ExceptionAddress = nullptr;
};

struct _CONTEXT {
    std::uint32_t ContextFlags = 0;
    void* InstructionPointer = nullptr;
    void* StackPointer = nullptr;
};

struct _EXCEPTION_POINTERS {
    _EXCEPTION_RECORD* ExceptionRecord = nullptr;
    _CONTEXT* ContextRecord = nullptr;
};

using EXCEPTION_RECORD = _EXCEPTION_RECORD;
using CONTEXT = _CONTEXT;
using EXCEPTION_POINTERS = _EXCEPTION_POINTERS;
using PEXCEPTION_POINTERS = _EXCEPTION_POINTERS*;
