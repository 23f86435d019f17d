// Arbitrary bytes as a compose request from outside: as a hand-over frame
// (one that parses is written back to the very same bytes) and as a
// mailto: address (one that parses gives a request whose subject and body
// made into an address again read back the same). Shared by the fuzz
// target and the replay of its corpus in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a frame or an address does not come back the same.
bool ExerciseComposeRequest(const std::uint8_t* data, std::size_t size);
