// A property a fuzz target asserts: its breach ends the run as a crash, so
// that the fuzzer keeps the input.
#pragma once

#include <cstdlib>

inline void Check(bool condition)
{
    if (!condition)
        std::abort();
}
