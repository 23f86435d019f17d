/*
 * Lets the first byte choose a manager and feeds the rest to that manager's stream reader. An
 * exception on the first read counts as a clean refusal of damaged input. For contexts, recycle
 * bins and sort settings, what was read is written to a memory stream and read into a second
 * object, and there an exception is a failure, because the program must understand its own output.
 * Links, bookmarks and numbers are not written back.
 */
#include "fuzz/managerstreams_exercise.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/managers/AutoSortManager.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/managers/BookmarkMgr.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/LinkMgr.h"
#include "corestore/managers/NumberManager.h"
#include "foundation/QBXException.h"
#include "fuzz/memory_stream.h"

#include <vector>

bool ExerciseManagerStreams(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    CQBX doc;
    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper in(&file, StreamOf(data + 1, size - 1));
    // Remainder 2 has no case of its own and goes to the default branch, the sort settings: a
    // first byte of 8 gives 8 % 6 = 2.
    switch (data[0] % 6) {
    case 0:
        try {
            doc.GetLinkMgr().LoadRecords(file, in);
        } catch (const CQBXException&) {
        }
        // A chain read holds at least one item, and every item one chain.
        for (const auto& pChain : doc.GetLinkMgr().GetLinks()) {
            // Chains loaded before an exception are checked too. An item listed in two chains
            // fails, since GetChainOf gives one identifier and that cannot match both chains.
            for (const CQBXID& item : *pChain) {
                if (doc.GetLinkMgr().GetChainOf(item) != pChain->m_ChainID)
                    return false;
            }
        }
        return true;
    case 1:
        try {
            doc.GetBookmarkMgr().LoadRecords(file, in);
        } catch (const CQBXException&) {
        }
        return true;
    case 3: {
        // A document context's stream: what reads is written and reads the same.
        CQBXContext read(&doc);
        try {
            read.Load(in, false, true);
        } catch (const CQBXException&) {
            return true;
        }
        CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
        out.SetStreamVersion(1104);
        read.Save(out, true, false);
        const std::vector<BYTE> bytes = BytesOf(out.GetStream());
        CQBXStreamHelper again(&file, StreamOf(bytes.data(), bytes.size()));
        CQBXContext back(&doc);
        try {
            back.Load(again, false, true);
        } catch (const CQBXException&) {
            return false;
        }
        // Selector records and sort settings are compared by their number only, so a changed value
        // inside one of them would go unnoticed here.
        return back.GetName() == read.GetName() && back.GetSelectorRecordCount() == read.GetSelectorRecordCount() &&
               back.GetFlags() == read.GetFlags() && back.GetAutosortMgr().GetMap().size() == read.GetAutosortMgr().GetMap().size();
    }
    case 4: {
        // A recycle bin's records.
        CRecycleBinNode::CRecycleMap records;
        try {
            records.Load(in);
        } catch (const CQBXException&) {
            return true;
        }
        CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
        records.Save(out);
        const std::vector<BYTE> bytes = BytesOf(out.GetStream());
        CQBXStreamHelper again(&file, StreamOf(bytes.data(), bytes.size()));
        CRecycleBinNode::CRecycleMap back;
        try {
            back.Load(again);
        } catch (const CQBXException&) {
            return false;
        }
        // Compares the number of records, not what they hold.
        return back.size() == records.size();
    }
    case 5: {
        // A "NUMBERS" stream's records: read twice, the second read finds
        // every identifier there already, so it fails unless the stream
        // held no record at all.
        CNumberManager& numbers = doc.GetNumberManager();
        try {
            numbers.LoadRecords(file, in);
        } catch (const CQBXException&) {
            return true;
        }
        // Must be taken before the second read, which loads into the same manager and could change
        // the answer.
        const bool bEmpty = numbers.HoldsNoProperty();
        // Needs a new helper over the original bytes, because the first one has already been read
        // from.
        CQBXStreamHelper again(&file, StreamOf(data + 1, size - 1));
        try {
            numbers.LoadRecords(file, again);
        } catch (const CQBXException&) {
            // A refused second read is right only if the first one stored something; a second read
            // that succeeds is right only if it stored nothing.
            return !bEmpty;
        }
        return bEmpty;
    }
    default: {
        CAutoSortManager read;
        try {
            in >> read;
        } catch (const CQBXException&) {
            return true;
        }
        CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
        out << read;
        const std::vector<BYTE> bytes = BytesOf(out.GetStream());
        CQBXStreamHelper again(&file, StreamOf(bytes.data(), bytes.size()));
        CAutoSortManager back;
        try {
            again >> back;
        } catch (const CQBXException&) {
            return false;
        }
        // Bytes left over mean that the reader took less than the writer produced. With equal
        // sizes, finding each item of the first map in the second also shows that the second holds
        // no extra ones.
        if (again.GetRemaining() != 0 || back.GetMap().size() != read.GetMap().size())
            return false;
        for (const auto& [item, settings] : read.GetMap()) {
            // Asked before GetAutoSortData, so that settings are fetched only for an item known to
            // be there.
            if (!back.HaveAutoSort(item))
                return false;
            const CAutoSortData& other = back.GetAutoSortData(item);
            if (other.GetSortBy() != settings.GetSortBy() || other.GetDescending() != settings.GetDescending() ||
                other.GetExcludeFirstItem() != settings.GetExcludeFirstItem())
                return false;
        }
        return true;
    }
    }
}
