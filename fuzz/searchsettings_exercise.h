// The body of the fuzz target over the settings file's search sections: the
// bytes are a settings file whose "Search" section and "Folders" sections
// are read into search options and a folder manager. False when an invariant
// breaks: a visible folder the manager does not know, two folders of one
// name, or settings that written, read back and written again do not give
// the same file image.
#pragma once

#include <cstddef>
#include <cstdint>

bool ExerciseSearchSettings(const std::uint8_t* data, std::size_t size);
