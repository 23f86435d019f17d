// What the Selector paste fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls
// but an empty folder the dropped files go into.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte chooses. Below 0x80, a paste of a column or cell list into
// a grid: bit 0 cells, then a byte for the first row the cells fill from
// and a signed byte for the data column; then, up to a NUL, the grid's rows
// one a line ('#' first: a header row, '!' first: read-only) and after it
// the list as the clipboard holds it. The texts must land in their cells
// and nothing else of a caption may change. From 0x80 on, files dropped by
// another program: up to a NUL their names one a line, then the first
// file's bytes; every file written must be a plain file directly in the
// folder of the drop. False only when the program misbehaved.
bool ExerciseSelectorPaste(const std::uint8_t* data, std::size_t size);
