// The body of the fuzz target of the page records handed back into
// CQBTer::Print, shared with the ordinary test that replays the corpus:
// the first byte picks the page a preview shows, then every nine bytes are
// a record (its page, where the text goes on, the engine's Y after it) that
// a run takes where it may. Returns false when an invariant breaks: the run
// fails, or goes past the page after the one shown. The note and the
// printing stay for the process; main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace terprintfuzz {

bool Run(const std::uint8_t* data, std::size_t size);

}  // namespace terprintfuzz
