// The search folder that the document's default context shows: copies and
// renderings of items take only what it holds. The thread that owns the
// model uses it.
#pragma once

class CQBFilter;
class CQBX;

namespace contexts {

// The filter of the default context while that context's filter is on and
// shows a search folder; null otherwise (and without a document).
const CQBFilter* GetDefaultFolderFilter(CQBX* pQBX);

}  // namespace contexts
