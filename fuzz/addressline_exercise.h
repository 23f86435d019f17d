// What the address line's fuzz target does with one input, shared with the
// test that replays its corpus. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as a field's content: pieces split at 0x01 alternate between
// typed text (link markers in it stay text) and a link whose visible text
// and target are split at 0x02. The line must read as an address list text
// without failing, and once written back from that text it must read the
// same again. False only when the line misbehaved.
bool ExerciseAddressLine(const std::uint8_t* data, std::size_t size);
