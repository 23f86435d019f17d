// What the clipboard-readers fuzz target does with one input, shared with the
// test that replays its corpus. One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes behind one byte whose value (modulo 6) chooses the reader:
// selector column and cell texts, a dropped-file list, file descriptors,
// CF_HTML, a last clipboard file, or a paste of the bytes as every text
// format into a document. What reads must write back and read the same; a
// name from a descriptor must come out as a name that stays in its folder.
// False only when the program misbehaved.
bool ExerciseClipboardReaders(const std::uint8_t* data, std::size_t size);
