// What the FTP listing fuzz target does with one input, shared with the
// test that replays its corpus: the bytes as a folder listing in MLSD and
// in LIST form, and as a server address typed into the remote-site dialog.
// One thread; nothing is kept between calls.
#pragma once

#include <cstddef>
#include <cstdint>

// False only when the parsers misbehaved: an entry with a name that is not
// one plain name, more entries than lines, a shown name that shows
// differently once more, a size that reads back otherwise; an address with
// a host that is not in the bytes, a port outside 0..65535 or a path that
// does not start with a slash.
bool ExerciseRemoteListing(const std::uint8_t* data, std::size_t size);
