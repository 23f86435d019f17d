// What the benchmarks of the item tree share: the data file of topics they
// measure, a save of its changes, and reading an item tree into a document as
// a load does. The benchmark runner's thread.
#pragma once

#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"

#include "bench/work_counters.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchfixtures {

// n notes, "Note 0" to "Note n-1", after the parent's children.
inline void AddNotes(CQBX& qbx, CElement* pParent, int n)
{
    for (int i = 0; i < n; ++i) {
        auto* pNote = dynamic_cast<CNoteNode*>(qbx.CreateNode(NT_NOTE, false));
        pNote->SetCaption("Note " + std::to_string(i));
        pParent->AddNode(pNote);
    }
}

// A new data file at the path: that many topics below the data file's item,
// each with that many sub-topics.
inline void WriteTopicsFile(const std::string& path, int nTopics, int nPerTopic)
{
    CDataFileDocument doc;
    for (int t = 0; t < nTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        for (int n = 0; n < nPerTopic; ++n) {
            auto* pItem = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_TOPIC, false));
            pItem->SetCaption("Item " + std::to_string(n) + " of topic " + std::to_string(t));
            pTopic->AddNode(pItem);
        }
    }
    if (FAILED(doc.Create(path)))
        std::abort();
}

// Changes one caption below each of the first nTopics topics of a file made
// by WriteTopicsFile (below each: 1%), other ones at every round, so that
// every repetition of a save has its changes to write. The file at the path
// (the one the document was loaded from) must hold the captions of its last
// round, or that round's save wrote nothing. The number of captions changed;
// 0 when the file does not hold the last round's, or when the changes left
// the document nothing to save.
inline int ChangeOnePercent(CDataFileDocument& doc, const std::string& path, int nTopics, int nPerTopic)
{
    struct SRound {
        int round;
        int nTopics;
    };
    static int s_nRound = 0;
    static std::map<std::string, SRound> s_Last;
    auto caption = [](int round, int t) { return "Changed in round " + std::to_string(round) + " of " + std::to_string(t); };
    auto item = [&](int round, int t) {
        return dynamic_cast<CElement*>(doc.GetFileItem()->GetNode(t, 0)->GetNode(round % nPerTopic, 0));
    };
    auto last = s_Last.find(path);
    if (last != s_Last.end())
        for (int t = 0; t < last->second.nTopics; ++t)
            if (item(last->second.round, t)->GetCaption() != caption(last->second.round, t))
                return 0;
    const int round = s_nRound++;
    int nChanged = 0;
    for (int t = 0; t < nTopics; ++t) {
        CElement* pItem = item(round, t);
        if (pItem->GetCaption() != caption(round, t)) {
            pItem->SetCaption(caption(round, t));
            ++nChanged;
        }
    }
    s_Last[path] = {round, nTopics};
    return doc.GetSaveLoad().HaveDataToSave(nullptr) ? nChanged : 0;
}

// At every iteration: the file at the path loaded by load and nChanged of
// its captions changed (ChangeOnePercent), outside the measured time, then
// saved in place, measured; the bytes the save wrote and the captions it
// had to write are counted. Each save is checked by check, if given.
inline void MeasureSaveOfChanges(benchmark::State& state, const std::string& path, int nChanged, int nPerTopic,
                                 const std::function<bool(CDataFileDocument&)>& load,
                                 const std::function<bool()>& check = {})
{
    for (auto _ : state) {
        state.PauseTiming();
        auto doc = std::make_unique<CDataFileDocument>();
        if (!load(*doc)) {
            state.SkipWithError("load failed");
            break;
        }
        const int nDone = ChangeOnePercent(*doc, path, nChanged, nPerTopic);
        if (nDone == 0)
            state.SkipWithError("the last save did not write its changes, or these leave nothing to save");
        state.counters[benchwork::kItemsChanged] += nDone;
        const benchwork::CWrites writes;
        state.ResumeTiming();
        if (FAILED(doc->Save()))
            state.SkipWithError("save failed");
        state.PauseTiming();
        writes.Add(state);
        doc.reset();
        if (check && !check())
            state.SkipWithError("the save left the file not as it should be");
        state.ResumeTiming();
    }
}

// The items below the node, at every depth.
inline int CountItems(const CNode* pNode)
{
    int n = 0;
    for (int i = 0, count = pNode->GetChildrenCount(0); i < count; ++i)
        n += 1 + CountItems(pNode->GetNode(i, 0));
    return n;
}

// The encoded tree read below the document's data-file item, inside the
// loading event of a data file.
inline void ReadTreeInto(CDataFileDocument& doc, const std::vector<BYTE>& bytes)
{
    CQBEvent loading(&doc.GetDocument(), CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(doc.GetFileItem()),
                     false, true);
    CTreeSerializer reader(&doc.GetSaveLoad());
    reader.ReadTree(bytes, true, false);
}

}  // namespace benchfixtures
