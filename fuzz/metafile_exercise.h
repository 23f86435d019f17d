// What the metafile fuzz target does with one input, shared with the test
// that replays its corpus. An invariant that breaks aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace metafilefuzz {

// Takes the bytes as a Windows metafile; when they are one, reads them back
// (they must come back the same), walks the records and takes the first
// bitmap out of them. True when the bytes were taken.
bool ExerciseMetafile(const std::uint8_t* data, std::size_t size);

}  // namespace metafilefuzz
