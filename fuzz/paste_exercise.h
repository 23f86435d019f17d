// What the paste fuzz target does with one input, shared with the test that
// replays its corpus. One thread; nothing is kept between calls but the
// document the editor pastes for.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte whose value (modulo 4) chooses the road: a
// clipboard "HTML Format" block pasted as it is, the same in one font, RTF
// pasted in one font, or file descriptors with file contents pasted as
// files into a folder (which they must not leave). The text before the
// caret must stay as it was, and the editor's RTF must read back. False
// only when the program misbehaved.
bool ExercisePaste(const std::uint8_t* data, std::size_t size);
