// What the delimited-import fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte chooses the separator (bits 0-1: comma, semicolon, tab,
// space) and the number of fields the database starts with (bits 2-3); the
// rest is the text AddRecords reads. Afterwards every field holds one value
// per record, there are no more records than lines, and the table's own
// export reads back into as many records. False only when the program
// misbehaved.
bool ExerciseDBImport(const std::uint8_t* data, std::size_t size);
