// Exports a data file's tree into an old file again and again, one of two
// trees in turn, and prints a line after each export:
// legacyimport_export_child <target> <count>.
#include "components/converter/LegacyImport.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string target = argv[1];
    const int count = std::atoi(argv[2]);
    CDataFileDocument file;
    CQBX& doc = file.GetDocument();
    for (int i = 0; i < 40; ++i) {
        auto* pTopic = dynamic_cast<CElement*>(doc.CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("topic " + std::to_string(i));
        file.GetFileItem()->AddNode(pTopic);
        auto* pNote = dynamic_cast<CNoteNode*>(doc.CreateNode(NT_NOTE, false));
        pNote->SetCaption("note " + std::to_string(i));
        pNote->SetText(std::string(2000, static_cast<char>('a' + i % 26)));
        pTopic->AddNode(pNote);
    }
    for (int n = 0; n < count; ++n) {
        // The two trees differ in the first topic's caption.
        dynamic_cast<CElement*>(file.GetFileItem()->GetNode(0, 0))->SetCaption(n % 2 ? "odd" : "even");
        CLegacyImport converter;
        if (converter.SaveFile(*file.GetFileItem(), target, false) != S_OK)
            return 1;
        std::printf("saved %d\n", n);
        std::fflush(stdout);
    }
    return 0;
}
