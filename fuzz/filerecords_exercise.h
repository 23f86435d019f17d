// What the file-records fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte whose two low bits choose the record: 2, a
// folder link's (its path); bit 0 set, a file link's (its path); else an
// attachment's (display name and disk file name,
// then the file's content ID, count and bytes). A record that reads must
// write back and read the same; one that does not read must raise
// CQBXException and nothing else. False only when the program misbehaved.
bool ExerciseFileRecords(const std::uint8_t* data, std::size_t size);
