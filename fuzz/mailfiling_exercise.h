// The body of the fuzz target that files arbitrary bytes as a received
// message into a data file with a filter and a delivery, shared with the
// test that replays its corpus. False when the program misbehaved: bytes that
// give no item (any bytes are a message, read as well as they can be), a
// filed message outside the tree or without its source, or a file written
// outside the account's folder (an attachment's name climbing out). Main
// thread; a headless prompt must be installed.
#pragma once

#include <cstddef>
#include <cstdint>

bool ExerciseMailFiling(const std::uint8_t* data, std::size_t size);
