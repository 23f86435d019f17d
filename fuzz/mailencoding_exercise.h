// What the charset lookup's fuzz target does with one input, shared with the
// test that replays its corpus. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as a charset name: its lookup must not depend on the case of its
// ASCII letters, gives -1 or a positive code page, and a name with a blank
// in front is never found. False only when the lookup misbehaved.
bool ExerciseMailEncoding(const std::uint8_t* data, std::size_t size);
