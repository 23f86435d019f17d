// What the embedded object fuzz target does with one input, shared with the
// test that replays its corpus. One thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as a compound file (when they open as one) loaded as an object:
// its facts, extent, verbs' refusals and cached pictures read, and the same
// bytes fed to each stream reader and, as an object in the OLE 1 stream
// form, converted into a storage and loaded. The storage's bytes must stay
// as they were, a picture offered must be one that can be drawn, a package
// read back must name its own bytes, and a form refused must say why in the
// form's own errors. False only when the program misbehaved.
bool ExerciseOleObject(const std::uint8_t* data, std::size_t size);
