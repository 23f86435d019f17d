// What the grid paste fuzz target does with one input, shared with the test
// that replays its corpus. One thread; nothing is kept between calls but
// the document the databases are made in.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind two: the first chooses what the clipboard offers them
// as (plain text, a Selector column or cell; the program's element comes as
// a storage, which this does not make), the
// second the cell the paste goes to, in a grid of three records by a text,
// a number, a text and a check field. The database must keep its records
// and fields, the grid its shape, every text cell must show what its
// record holds, and no pasted item may stay in the document. False only
// when the program misbehaved.
bool ExerciseGridPaste(const std::uint8_t* data, std::size_t size);
