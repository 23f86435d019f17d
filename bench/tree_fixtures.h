// What the benchmarks of the item tree share: the data file of topics they
// measure, and reading an item tree into a document as a load does. The
// benchmark runner's thread.
#pragma once

#include "corestore/datafile/TreeSerializer.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvObj.h"
#include "corestore/kinds/FileNode.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace benchfixtures {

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
// round, or that round's save wrote nothing. False when it does not, or when
// the changes left the document nothing to save.
inline bool ChangeOnePercent(CDataFileDocument& doc, const std::string& path, int nTopics, int nPerTopic)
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
                return false;
    const int round = s_nRound++;
    for (int t = 0; t < nTopics; ++t)
        item(round, t)->SetCaption(caption(round, t));
    s_Last[path] = {round, nTopics};
    return doc.GetSaveLoad().HaveDataToSave(nullptr);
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
