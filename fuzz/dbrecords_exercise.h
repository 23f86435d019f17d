// What the field-record fuzz target does with one input, shared with the test
// that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte chooses the record (bits 0-1: a value type, a field value,
// a field's content, a field's common extra data; bit 4 instead a form
// base's common extra data) and the stream version (bits 2-3: 1100, 1101,
// 1102, 1104); the rest is read as that record. A
// record that reads is written again, and what was written must read back
// and write the same bytes once more. Damage must raise the stream helper's
// error, never crash. False only when the program misbehaved.
bool ExerciseDBRecords(const std::uint8_t* data, std::size_t size);
