// What the spelling fuzz target does with one input, shared with the test
// that replays its corpus. An invariant that breaks aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace spellfuzz {

// Selects the bytes as a user dictionary file, then splits them as a line
// of a document into words (each must lie inside the line and be what the
// line holds there) and checks every word. True when the dictionary was
// taken; the number of words found to words.
bool ExerciseSpelling(const std::uint8_t* data, std::size_t size, int* words = nullptr);

}  // namespace spellfuzz
