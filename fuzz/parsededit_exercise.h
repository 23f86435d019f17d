// What the filtered edit's fuzz target does with one input, shared with the
// test that replays its corpus.
#pragma once

#include <cstddef>
#include <cstdint>

// The bytes as typed text (UTF-8, malformed sequences taken byte by byte):
// under every set of classes each character's class must be one class (or
// all of them for a control character), the same twice, and a character is
// taken exactly when its class is allowed; digits and the decimal point go
// together. False only when the classifier misbehaved.
bool ExerciseParsedEdit(const std::uint8_t* data, std::size_t size);
