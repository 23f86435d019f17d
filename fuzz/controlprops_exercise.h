// Arbitrary bytes as the saved properties of the automation controls (the
// embedded-file object and the file-reference control): a load either fails
// cleanly or gives an object whose saved form reads back and saves the same.
// Shared by the fuzz target and the replay of its corpus in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

// False when a loaded object's saved form does not read back the same.
bool ExerciseControlProperties(const std::uint8_t* data, std::size_t size);
