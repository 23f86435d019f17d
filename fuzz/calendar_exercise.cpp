/*
 * Sends the input to one of eight calendar readers, chosen by its first byte, and tests that
 * reading and writing settle: what a reader accepts is written, read again and written again, and
 * both writings must be equal. Cases 0 to 4 go through Settles, which works on a single stream
 * with the load and save passed in. The other three go through ExerciseManagerStream, where a
 * ManagerDoc supplies the document for a manager that keeps its stream in a storage. Both return
 * true for refused input as well as for a settled result.
 */
#include "fuzz/calendar_exercise.h"
#include "fuzz/memory_storage.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/document/QBX.h"
#include "corestore/kinds/CalRecur.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarTask.h"
#include "corestore/kinds/CalendarViewData.h"
#include "corestore/managers/CalendarManager.h"
#include "corestore/managers/TicklerManager.h"
#include "corestore/managers/ViewDataManager.h"
#include "corestore/tree/Element.h"
#include "foundation/QBXException.h"
#include "platform/mfcfile/afxarchive.h"
#include "platform/mfcfile/afxfile.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Saving leaves the position behind the last byte written, so the stream is rewound before its
// full size is read.
Bytes BytesOf(CQBXStreamHelper& sh)
{
    sh.Seek(0);
    return sh.ReadBlock(sh.GetSize(), "nRead == nSize");
}

// Reads the bytes with load, writes with save, reads that and writes again:
// the second reading must succeed and both writings agree.
bool Settles(const Bytes& input, const std::function<void(CQBXStreamHelper&)>& load,
             const std::function<void(CQBXStreamHelper&)>& save)
{
    // Any of the three exceptions in this round, from load or from save, counts as a refusal and
    // ends the test as passed. The callers' load and save work on the same captured object in both
    // rounds, so the second load has to replace what the first one left there.
    Bytes first;
    try {
        CQBXStreamHelper in(nullptr, CreateMemoryStream(input.data(), input.size()));
        load(in);
        CQBXStreamHelper out(nullptr, CreateMemoryStream(nullptr, 0));
        save(out);
        first = BytesOf(out);
    } catch (const CQBXException&) {
        return true;
    } catch (const CArchiveException&) {
        return true;
    } catch (const CFileException&) {
        return true;
    }
    // These bytes came from save itself, so an exception of any kind is now a failure and no
    // longer a refusal.
    try {
        CQBXStreamHelper in(nullptr, CreateMemoryStream(first.data(), first.size()));
        load(in);
        CQBXStreamHelper out(nullptr, CreateMemoryStream(nullptr, 0));
        save(out);
        return BytesOf(out) == first;
    } catch (...) {
        return false;
    }
}

constexpr int kVersion = 1104;

// A document whose data file holds items of the kind (notes, calendars) with
// the identifiers, and one of its managers that keeps a stream per data file.
struct ManagerDoc {
    ManagerDoc(const std::vector<CQBXID>& ids, NODETYPE type,
               const std::function<CElementPropertyManager&(CQBX&)>& manager, const char16_t* stream)
        : m_Manager(manager), m_pStream(stream)
    {
        m_pFile = dynamic_cast<CElement*>(m_Doc.CreateNode(NT_FILE, false));
        m_Doc.GetRootElement()->AddNode(m_pFile);
        for (const CQBXID& id : ids) {
            // A repeated identifier, or one the document already uses, makes no second item. Like
            // a null one it is passed over, though it still takes up its 16 bytes of the input.
            if (m_Doc.GetNodeByID(id, true, true))
                continue;
            if (id.IsNull())
                continue;
            if (auto* pItem = dynamic_cast<CElement*>(m_Doc.CreateNode(type, id)))
                m_pFile->AddNode(pItem);
        }
    }
    // Loads the stream from the storage and writes it into a new one: its bytes.
    bool LoadAndSave(IStorage* pFrom, Bytes& out)
    {
        CSaveLoad load(m_pFile, &m_Doc, false, false);
        load.SetStorage(pFrom);
        load.SetStreamVersion(kVersion);
        load.SetSavingVersion(kVersion);
        m_Manager(m_Doc).Load(load, 1);
        CComPtr<IStorage> pTo = NewMemoryStorage();
        CSaveLoad save(m_pFile, &m_Doc, false, false);
        save.SetStorage(pTo);
        save.SetSavingVersion(kVersion);
        save.SetStreamVersion(kVersion);
        out.clear();
        // A Save that returns false leaves out empty. In the first round the caller takes that as
        // nothing to compare and passes; in the second round the empty bytes cannot equal first,
        // which is known to hold something by then, so the same result is a failure.
        if (!m_Manager(m_Doc).Save(save, 1, true))
            return true;
        CQBXStreamHelper sh;
        // Save has just reported that it wrote, so a stream that cannot be opened under the
        // expected name is a failure.
        if (!save.OpenStream(m_pStream, sh))
            return false;
        out = BytesOf(sh);
        return true;
    }

    CQBX m_Doc;
    CElement* m_pFile = nullptr;
    std::function<CElementPropertyManager&(CQBX&)> m_Manager;
    const char16_t* m_pStream;
};

// A manager's stream behind a count byte n (at most 4 are taken) and n
// identifiers of items of the kind in the data file.
bool ExerciseManagerStream(const std::uint8_t* data, std::size_t size, NODETYPE type,
                           const std::function<CElementPropertyManager&(CQBX&)>& manager, const char16_t* stream)
{
    if (size < 1)
        return true;
    // The count byte is capped before the length is tested. A count byte of 2 puts the identifiers
    // at offsets 1 and 17 and the stream at 33, so 40 bytes leave 7 for the stream; a count byte
    // of 9 is taken as 4 and needs at least 65 bytes.
    const std::size_t count = std::min<std::size_t>(data[0], 4);
    if (size < 1 + 16 * count)
        return true;
    std::vector<CQBXID> ids;
    for (std::size_t i = 0; i < count; ++i)
        ids.emplace_back(GUID::FromBytes(data + 1 + 16 * i));
    const std::uint8_t* pStream = data + 1 + 16 * count;
    const std::size_t nStream = size - 1 - 16 * count;
    CComPtr<IStorage> pStorage = NewMemoryStorage();
    if (!pStorage)
        return true;
    {
        // The inner scope releases the stream before the manager loads: it is created for
        // exclusive use and could not be opened again while this pointer holds it.
        CComPtr<IStream> p;
        if (FAILED(pStorage->CreateStream(stream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &p)))
            return true;
        ULONG n = 0;
        if (nStream)
            p->Write(pStream, static_cast<ULONG>(nStream), &n);
    }
    Bytes first;
    try {
        ManagerDoc doc(ids, type, manager, stream);
        if (!doc.LoadAndSave(pStorage, first))
            return false;
    } catch (const CQBXException&) {
        return true;
    }
    if (first.empty())
        return true;
    try {
        CComPtr<IStorage> pAgain = NewMemoryStorage();
        {
            CComPtr<IStream> p;
            pAgain->CreateStream(stream, STGM_CREATE | STGM_WRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &p);
            ULONG n = 0;
            p->Write(first.data(), static_cast<ULONG>(first.size()), &n);
        }
        // A new document with the same identifiers, so that nothing the first load left in the
        // manager or its items can help the second one.
        ManagerDoc doc(ids, type, manager, stream);
        Bytes second;
        return doc.LoadAndSave(pAgain, second) && second == first;
    } catch (...) {
        return false;
    }
}

}  // namespace

bool ExerciseCalendar(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    const Bytes rest(data + 1, data + size);
    switch (data[0] % 8) {
    case 0: {
        CTask task;
        return Settles(
            rest, [&](CQBXStreamHelper& sh) { task.Load(sh); }, [&](CQBXStreamHelper& sh) { task.Save(sh); });
    }
    case 1: {
        CTask task;
        return Settles(
            rest,
            [&](CQBXStreamHelper& sh) {
                // The archive form is set and fetched as a string, so the stream here only carries
                // the bytes.
                Bytes all = BytesOf(sh);
                task.SetArchiveBytes(std::string(all.begin(), all.end()));
            },
            [&](CQBXStreamHelper& sh) {
                std::string bytes = task.GetArchiveBytes();
                if (!bytes.empty())
                    sh.Write(bytes.data(), static_cast<unsigned long>(bytes.size()));
            });
    }
    case 2: {
        CTask owner;
        CCalRecur recur(&owner);
        // Settles also passes refused input, so what recur holds afterwards need not be a usable
        // rule; IsValid below decides whether it is walked.
        if (!Settles(
                rest, [&](CQBXStreamHelper& sh) { recur.Load(sh); }, [&](CQBXStreamHelper& sh) { recur.Save(sh); }))
            return false;
        // A rule that reads walks to an end or on, and every step is a day it occurs on.
        if (!recur.IsValid())
            return true;
        RECURTRAVERSALSTRUCT walk;
        const CDate begin(owner.GetStart());
        recur.FillRecurTraversalFor(walk, begin);
        // A rule without an end would keep giving dates, so the walk stops after 64 steps; a null
        // date ends it earlier.
        for (int i = 0; i < 64; ++i) {
            const CDate next = recur.GetNextOccurrence(walk);
            if (next.IsNull())
                break;
            if (!recur.OccursOn(next))
                return false;
        }
        return true;
    }
    case 3: {
        if (rest.size() < 2)
            return true;
        // The two bytes are read low byte first and give 1000 to 1104, the last being kVersion.
        // Bytes 104 and 0 choose 1104; 105 and 0 wrap round to 1000. Load and save get the same
        // version, otherwise the second reading would expect another layout than the one written.
        const int version = 1000 + (rest[0] | (rest[1] << 8)) % 105;
        CCalendarViewData view;
        return Settles(
            Bytes(rest.begin() + 2, rest.end()), [&](CQBXStreamHelper& sh) { view.Load(sh, version); },
            [&](CQBXStreamHelper& sh) { view.Save(sh, version); });
    }
    case 4: {
        CQBX doc;
        auto* pTopic = dynamic_cast<CCalendarTopicNode*>(doc.CreateNode(NT_CALENDAR_TOPIC, false));
        // Creating the topic does not depend on the input, so a failure here is reported and not
        // passed over as a refusal.
        if (!pTopic)
            return false;
        return Settles(
            rest, [&](CQBXStreamHelper& sh) { pTopic->LoadCommonExtraData(sh); },
            [&](CQBXStreamHelper& sh) { pTopic->SaveCommonExtraData(sh); });
    }
    case 5:
        // The count byte and identifiers are still in front of the stream here. The name must be
        // the one the manager itself uses, because the input is planted under it and the saved
        // bytes are fetched by it.
        return ExerciseManagerStream(
            data + 1, size - 1, NT_NOTE, [](CQBX& doc) -> CElementPropertyManager& { return doc.GetTicklerManager(); },
            u"TICKLER1");
    case 6:
        return ExerciseManagerStream(
            data + 1, size - 1, NT_CALENDAR,
            [](CQBX& doc) -> CElementPropertyManager& { return doc.GetCalendarManager(); }, u"CALENDAR_MANAGER1");
    default:
        return ExerciseManagerStream(
            data + 1, size - 1, NT_CALENDAR,
            [](CQBX& doc) -> CElementPropertyManager& { return doc.GetViewDataManager(); }, u"ViewData1");
    }
}
