// What the fuzz target of the page kinds' records does with one input,
// shared with the test that replays its corpus. One thread; nothing is kept
// between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// The first byte, taken modulo 4, chooses an HTML note, a web
// page, a report or an OLE object; the bytes behind it are read as that
// item's content record. A record that reads must write bytes that read
// into an item writing the same bytes again. False only when the program
// misbehaved.
bool ExercisePageKindRecord(const std::uint8_t* data, std::size_t size);

// The bytes as an HTML text whose pictures are pointed at two embedded
// objects' files: when a source was set the text must name one of them.
bool ExerciseHtmlPictureSources(const std::uint8_t* data, std::size_t size);
