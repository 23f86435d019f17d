// What the bitmap and picture fuzz targets do with one input, shared with
// the tests that replay their corpora. An invariant that breaks aborts.
#pragma once

#include <cstddef>
#include <cstdint>

namespace picturefuzz {

// Reads the bytes as a BMP file (Load with and without file header,
// CreateFromBMPFile) and, when that works, writes the picture back, reads it
// again (it must come back the same) and runs the editing operations on it.
// True when Load with file header took the bytes.
bool ExerciseBmp(const std::uint8_t* data, std::size_t size);

// Loads the bytes through the picture loader and renders the picture into a
// small DC; a small picture goes through CreateFromAnyFile too. True when
// the loader took the bytes.
bool ExercisePicture(const std::uint8_t* data, std::size_t size);

}  // namespace picturefuzz
