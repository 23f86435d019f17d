// The body of the fuzz target over the streams of the filter and folder
// managers: the first byte chooses "FILTERS" (even) or "FOLDERS" (odd),
// the rest is the stream. False when an invariant breaks: a filter holds at
// most ten texts and keeps them through a save and a read; the visible
// folders are all known, and the special folder for hidden folders is
// there exactly when hidden folders are.
#pragma once

#include <cstddef>
#include <cstdint>

bool ExerciseFolderStreams(const std::uint8_t* data, std::size_t size);
