// What the rich-text field's fuzz target does with one input, shared with the
// test that replays its corpus. One thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte whose value (modulo 3) chooses the road: text
// read for link blocks (every block found lies inside the text, after the
// one before, and parses), a link built of the two halves that must read
// back as it was built, or RTF streamed into a field whose links, copy and
// detection must keep the text whole. False only when the program
// misbehaved.
bool ExerciseRichEdit(const std::uint8_t* data, std::size_t size);
