// The body of the planner clipboard fuzz target, shared with the test that
// replays its corpus: the bytes are read as the planner's clipboard block
// (platform/plannerui/plannerstorage.h). A block that reads must write the
// same appointments again, which must read back to the same bytes; a
// damaged one must end in CArchiveException. False only when the program
// misbehaved. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

bool ExercisePlannerClipboard(const std::uint8_t* data, std::size_t size);
