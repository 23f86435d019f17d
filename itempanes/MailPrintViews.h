// The print views of deliveries, e-mail and filters. They print as topics
// do (with their children, or their summary); alone, each prints the
// document's conversion of it into a note, through the note view. An
// e-mail printed with the selection as the range prints only the selected
// characters of its body, from an editor nobody sees. User-interface
// thread only.
#pragma once

#include "itempanes/TopicPrintView.h"

class CEmailNode;
class CQBTer;

class CDeliveryPrintView : public CTopicPrintView {
public:
    using CTopicPrintView::CTopicPrintView;
    int SinglePrint(CPrintEngine& engine) override;
};

class CFilterPrintView : public CTopicPrintView {
public:
    using CTopicPrintView::CTopicPrintView;
    int SinglePrint(CPrintEngine& engine) override;
};

class CEMailPrintView : public CTopicPrintView {
public:
    using CTopicPrintView::CTopicPrintView;
    int SinglePrint(CPrintEngine& engine) override;

protected:
    // The message's body in an editor of its own, cut to the engine's
    // document selection when the range is the selection; null when no
    // editor can be made. The caller deletes it.
    static CQBTer* GetEditorWithData(const CPrintEngine& engine, const CEmailNode& message);
    static int LoadDataToEditor(const CEmailNode& message, CQBTer& editor);
    int PrintSelection(CPrintEngine& engine) const;
};
