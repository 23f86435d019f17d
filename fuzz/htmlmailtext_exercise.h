// What the HTML mail text steps' fuzz target does with one input, shared
// with the test that replays its corpus. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// The first line of the bytes is a charset name and an attachment name
// (split at the first blank), the rest a body: blocking and unblocking
// gives the body back when it held no prefix; a declared charset is not
// declared again; pointing a name at a URL leaves no quoted name; saving's
// picture pass over the body writes it anew only when it changed a
// picture. False only when a step misbehaved.
bool ExerciseHTMLMailText(const std::uint8_t* data, std::size_t size);
