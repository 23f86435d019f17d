/*
 * Feeds arbitrary bytes to a document's filter or folder manager and checks the state that
 * results. A load that ends in CQBXException does not end the run: the checks apply to whatever
 * the manager holds by then. Filters are also written out and read into a second manager, while
 * folders are only checked for agreement within their own manager.
 */
#include "fuzz/folderstreams_exercise.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/FilterMgr.h"
#include "corestore/managers/FolderMgr.h"
#include "foundation/QBXException.h"
#include "fuzz/memory_stream.h"

#include <algorithm>
#include <vector>

namespace {

bool Filters(CQBX& doc, CSaveLoad& file, CQBXStreamHelper& in)
{
    CFilterMgr& mgr = doc.GetFilterManager();
    try {
        mgr.LoadRecords(&file, in, 1);
    } catch (const CQBXException&) {
    }
    CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
    mgr.SaveRecords(&file, out);
    const std::vector<BYTE> bytes = BytesOf(out.GetStream());
    CQBXStreamHelper again(&file, StreamOf(bytes.data(), bytes.size()));
    CFilterMgr back;
    try {
        back.LoadRecords(&file, again, 1);
    } catch (const CQBXException&) {
        return false;
    }
    if (again.GetRemaining() != 0 || back.GetCount() != mgr.GetCount())
        return false;
    for (const auto& [id, pFilter] : mgr.GetFilters()) {
        const CQBFilter* pBack = back.GetFilter(id);
        if (!pBack)
            return false;
        const std::vector<std::string>& texts = pFilter->GetSearchTextKey();
        // A filter with more than kMaxStoredTexts texts must come back with just the first ones,
        // in order; a shorter list must come back whole.
        const std::size_t kept = std::min(texts.size(), CQBFilter::kMaxStoredTexts);
        if (pBack->GetSearchTextKey() != std::vector<std::string>(texts.begin(), texts.begin() + kept))
            return false;
    }
    return true;
}

bool Folders(CQBX& doc, CSaveLoad& file, CQBXStreamHelper& in)
{
    CFolderMgr& mgr = doc.GetFolderMgr();
    CQBXID dataFile;
    dataFile.Create();
    try {
        mgr.LoadRecords(&file, in, 1, true, dataFile);
    } catch (const CQBXException&) {
    }
    for (int i = 0; i < mgr.GetVisibleFolderCount(); ++i)
        if (!mgr.GetFolder(mgr.GetVisibleFolderID(i)))
            return false;
    // The special folder's index must be non-negative exactly when some folder is not visible: 5
    // folders with 3 visible need one, 5 with 5 visible must have none.
    const bool bHidden = mgr.GetFolderCount() > static_cast<std::size_t>(mgr.GetVisibleFolderCount());
    return bHidden == (mgr.GetIndexOfSpecialFolderForHiddenFolders() >= 0);
}

}  // namespace

bool ExerciseFolderStreams(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    CQBX doc;
    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper in(&file, StreamOf(data + 1, size - 1));
    // An even first byte picks the filters, an odd one the folders.
    return data[0] % 2 == 0 ? Filters(doc, file, in) : Folders(doc, file, in);
}
