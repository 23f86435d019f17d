// A program of its own for the kill test: appends a topic to a closed data
// file as a drop onto a closed file does, so that it can be killed while it
// writes. "new PATH CAPTION VERSION" makes the starting file (one topic);
// "append PATH CAPTION" appends. Exit 0 when done, 1 when refused. Words
// after these (the kill test's password option) are not read.
#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "platform/ui/prompt.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

CElement* AddTopic(CDataFileDocument& doc, const char* pCaption)
{
    auto* pTopic = dynamic_cast<CElement*>(doc.GetDocument().CreateNode(NT_TOPIC, true));
    if (!pTopic)
        std::exit(1);
    pTopic->SetCaption(pCaption);
    doc.GetFileItem()->AddNode(pTopic);
    return pTopic;
}

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "new" && argc >= 5) {
        CDataFileDocument doc;
        AddTopic(doc, argv[3]);
        return doc.Create(argv[2], std::atoi(argv[4])) == S_OK ? 0 : 1;
    }
    if (what == "append" && argc >= 4) {
        CDataFileDocument sender;
        CNodeVector items;
        items.push_back(AddTopic(sender, argv[3]));
        return sender.GetDocument().GetSaveLoadManager().AppendToClosedFile(argv[2], items) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: append_closed_child new PATH CAPTION VERSION | append PATH CAPTION\n");
    return 2;
}
