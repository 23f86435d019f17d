// The body of the compound file fuzz target, shared with the test that
// replays its corpus: opens bytes as a compound file in memory and reads
// every storage and stream in it; a file that opens is then changed,
// committed and opened again. Any thread; no state is kept.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a file that opened could not be changed, committed and read
// again: a fault of the writer, not of the input.
bool WalkCompoundFile(const std::uint8_t* data, std::size_t size);
