// Arbitrary bytes as another program's MIME data (entries of a type and its
// bytes) taken into clipboard formats and file lists: every file list taken
// reads as a whole list of absolute paths, and the formats taken go out as
// MIME data and come back the same; the same bytes as a picture block go
// out as a BMP file of exactly that block, and as another program's BMP
// file come in as a block that goes out and back the same. Shared by the fuzz target and the replay
// of its corpus in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a list does not read or the formats do not come back the same.
bool ExerciseMimeFormats(const std::uint8_t* data, std::size_t size);
