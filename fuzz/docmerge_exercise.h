// What the document merge fuzz target does with one input, shared with the
// test that replays its corpus. One thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte's low two bits give the data marker's length (0 to 3), taken
// from the bytes after it; the rest is the source's text. Every record is
// merged into a template of the nine fields until none is left: that must
// end within one call per source line and more, never merge more records
// than the source has lines (one without a marker), and give each field a
// line of the source or nothing. False only when the program misbehaved.
bool ExerciseDocumentMerge(const std::uint8_t* data, std::size_t size);
