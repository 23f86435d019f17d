// What the manager-streams fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte that chooses the reader: 0 the records of a
// "LINKS" stream, 1 those of a "BOOKMARKS" stream, 2 the automatic sort
// settings (which must write back and read the same), 3 a context, 4 a
// recycle bin's records, 5 those of a "NUMBERS" stream. Each reads or raises
// CQBXException and nothing else. False only when the program misbehaved.
bool ExerciseManagerStreams(const std::uint8_t* data, std::size_t size);
