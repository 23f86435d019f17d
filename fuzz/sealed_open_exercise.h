// The body of the sealed-scheme fuzz target, shared with the test that
// replays its corpus: a data file of the current encryption scheme built
// from the input (a right marker or the input's, streams sealed under the
// file's key or the input's bytes, one byte changed where the input says)
// and opened, checked and read through the wrappers.
#pragma once

#include <cstddef>
#include <cstdint>

void ExerciseSealedOpen(const std::uint8_t* data, std::size_t size);
