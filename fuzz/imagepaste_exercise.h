// What the image paste fuzz target does with one input, shared with the
// test that replays its corpus. One thread; a view is made for each call.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte whose value chooses the road: bit 0 clear, a
// clipboard CF_DIB block pasted into an image view (bit 1: the canvas
// changed to its size) and merged; bit 0 set, a picture file inserted
// (bits 1 and 2 name it .png, .jpg, .bmp or .gif). The view must keep a
// valid picture and its history, and the merge must stay inside the
// picture. False only when the program misbehaved.
bool ExerciseImagePaste(const std::uint8_t* data, std::size_t size);
