// Arbitrary bytes as a line of the extended list box: drawn (plain and
// highlighted, in a multi-line and a single-line list), measured, and as a
// row's text its extent and bitmap hit test taken. Nothing may read past the
// line; the heights must be at least one text line. Shared by the fuzz
// target and the replay of its corpus in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a measured height is below the list's character height.
bool ExerciseListLine(const std::uint8_t* data, std::size_t size);
