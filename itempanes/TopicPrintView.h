// The print view of a topic: as the topic stands in the provider's view
// context. Without children its caption, wrapped; expanded, each child
// through the child's own view (web pages, folder and file links and file
// managers left out); collapsed, a summary note made from the topic and
// its subtree by the document's conversion, printed through the note view
// and discarded. The summary note never enters the tree. The views of
// deliveries, e-mail and filters replace SinglePrint and the caption rule.
// User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

class CTopicPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;

    int Print(CPrintEngine& engine) override;
    // The view prints the caption itself.
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }

    virtual int SinglePrint(CPrintEngine& engine);
    virtual int PrintChildren(CPrintEngine& engine);
    virtual int PrintTree(CPrintEngine& engine);
};
