// What the compressed-image fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte whose bit 0 chooses PNG (set) or JPEG, taken as a
// picture's compressed bytes. When they are kept, the size the header gives
// must be the decoded bitmap's, the picture must change into the other
// encoding and back keeping that size, and its stream record must read back
// equal. Then the same bytes are read as a stream record of a picture: a
// record that reads must write back and read the same (one without bytes or
// of no known type as an empty one). False only when the program misbehaved.
bool ExerciseCompressedImage(const std::uint8_t* data, std::size_t size);
