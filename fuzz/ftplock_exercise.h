// What the FTP lock-record fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as a lock record read from a server: the name taken from it is
// its first line at most, at most 256 bytes, without control characters.
// False only when the program misbehaved.
bool ExerciseFtpLockRecord(const std::uint8_t* data, std::size_t size);
