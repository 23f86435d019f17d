// The body of the message fuzz target, also run by the ordinary tests on the
// corpus: reads arbitrary bytes as a mail message and reads, changes and
// writes everything a caller can. Must never crash, hang or allocate without
// bound.
#pragma once

#include <cstddef>
#include <cstdint>

void ExerciseMessageBytes(const std::uint8_t* data, std::size_t size);
