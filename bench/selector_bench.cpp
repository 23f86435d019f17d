// A data file of 100,000 notes in 100 topics, opened and shown in the
// Selector (the file's item open, then every row expanded), against the
// model's own load of the same file, in the same run. Medians of the
// repetitions; the goal is printed at the end. And Down keys in the
// Selector on screen (offscreen) among 100,000 siblings, each painted,
// against the same keys in a QTreeView over a QStandardItemModel of the
// same rows, the two in alternating pairs.
#include "corestore/document/DataFileDocument.h"
#include "corestore/document/QBX.h"
#include "corestore/document/QBXDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/prompt.h"
#include "platform/uiqt/qtface.h"
#include "platform/xdg/xdgdirs.h"
#include "selector/SelectorRowView.h"
#include "selector/SelectorWidget.h"
#include "selector/SelectorWnd.h"

#include "bench/ratio_reporter.h"
#include "bench/tree_fixtures.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest/QTest>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

namespace {

constexpr int kTopics = 100;
constexpr int kNotesPerTopic = 1000;
constexpr int kRepetitions = 5;

std::string g_Folder;
std::string g_Path;

void MakeFile()
{
    g_Folder = xdg::GetPrivateTempFolder() + "/selector-bench-" + std::to_string(::getpid());
    std::filesystem::create_directories(g_Folder);
    g_Path = g_Folder + "/many.wd3";
    CDataFileDocument doc;
    CQBX& qbx = doc.GetDocument();
    for (int t = 0; t < kTopics; ++t) {
        auto* pTopic = dynamic_cast<CElement*>(qbx.CreateNode(NT_TOPIC, false));
        pTopic->SetCaption("Topic " + std::to_string(t));
        doc.GetFileItem()->AddNode(pTopic);
        benchfixtures::AddNotes(qbx, pTopic, kNotesPerTopic);
    }
    if (FAILED(doc.Create(g_Path, -1)))
        std::abort();
}

// The host's side as the Selector needs it here: the open rows in a set.
class CBenchHost : public CQBXDocument {
public:
    explicit CBenchHost(CQBX& doc) : m_doc(doc) {}
    void MakeNodeCurrent(const CQBXID&) override {}
    bool SetNodeExpanded(CNode* pNode, bool bExpand) override
    {
        if (bExpand)
            m_open.insert(pNode->GetID());
        else
            m_open.erase(pNode->GetID());
        return true;
    }
    bool IsNodeExpanded(const CQBXID& id) const override { return m_open.count(id) != 0; }
    CQBX* GetQBX() override { return &m_doc; }
    CNode* InsertNodeAt(CNode*, CNode*, int, int) override { return nullptr; }
    CNode* InsertNodeInto(CNode*, CNode*, int) override { return nullptr; }
    CNode* InsertNodeAtCurrent(CNode*, CNode*, int) override { return nullptr; }
    void SwitchFilter(bool) override {}
    bool OpenFileNode(CFileNode*&, bool, bool, bool, bool, bool, bool) override { return false; }
    CNode* GetInsertionParent() override { return nullptr; }
    void GoToElementView() override {}
    void OnSelectorFocus() override {}
    void UpdateNodeViews(const CQBXID&) override {}
    CNode* GetEditNode(CNode*, bool) override { return nullptr; }

    CQBX& m_doc;
    std::set<CQBXID> m_open;
};

bool Load(CDataFileDocument& doc) { return doc.Open(g_Path, CDataFileDocument::Questions::DontAsk); }

void BM_Load(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileDocument doc;
        if (!Load(doc) || doc.GetFileItem()->GetChildrenCount(0) != kTopics)
            state.SkipWithError("load failed");
    }
}

void BM_LoadShowAndExpandAll(benchmark::State& state)
{
    for (auto _ : state) {
        CDataFileDocument doc;
        if (!Load(doc)) {
            state.SkipWithError("load failed");
            break;
        }
        CBenchHost host(doc.GetDocument());
        host.m_open.insert(doc.GetFileItem()->GetID());
        CSelectorRowView view;
        CSelectorWnd selector(view);
        selector.SetDocument(&host);
        selector.RebuildAll(true);
        selector.SetAllExpanded(0, true);
        if (selector.GetCount() != 1 + kTopics * (1 + kNotesPerTopic))
            state.SkipWithError("rows missing");
        selector.SetDocument(nullptr);
    }
}

constexpr int kSiblings = 100000;
constexpr int kKeys = 20;
constexpr int kKeyRounds = 15;

// Down keys to the widget, each with the paint it asked for.
void PressDowns(QWidget& target)
{
    for (int i = 0; i < kKeys; ++i) {
        QTest::keyClick(&target, Qt::Key_Down);
        QCoreApplication::processEvents();
    }
}

// The 100,000 siblings in the Selector, on screen from the first row: made
// once, the rows take long to make and a key is what is measured. The
// window is made as the desktop makes it, its face given by the realiser
// and its keys through its peer.
struct CSelectorSide {
    CSelectorSide() : host(doc.GetDocument())
    {
        benchfixtures::AddNotes(doc.GetDocument(), doc.GetFileItem(), kSiblings);
        host.m_open.insert(doc.GetFileItem()->GetID());
        RegisterSelectorFace();
        wnd.CreateEx(0, WS_POPUP, "", RECT{0, 0, 300, 600}, nullptr, 0);
        pWidget = CSelectorWidget::Of(wnd);
        if (!pWidget)
            return;
        CSelectorWidget& widget = *pWidget;
        widget.resize(300, 600);
        wnd.SetDocument(&host);
        wnd.RebuildAll(true);
        widget.show();
        QCoreApplication::processEvents();
        QTest::mouseClick(widget.viewport(), Qt::LeftButton, {},
                          QPoint(widget.GetCaptionLeft(1) + 4, widget.GetRowRect(1).center().y()));
        QCoreApplication::processEvents();
    }
    ~CSelectorSide() { wnd.SetDocument(nullptr); }

    CDataFileDocument doc;
    CBenchHost host;
    uiqt::CQtFace face;
    CSelectorWnd wnd;
    CSelectorWidget* pWidget = nullptr;
};

struct CTreeViewSide {
    CTreeViewSide()
    {
        for (int i = 0; i < kSiblings; ++i)
            model.appendRow(new QStandardItem(QString("Note %1").arg(i)));
        view.setModel(&model);
        view.setHeaderHidden(true);
        view.resize(300, 600);
        view.show();
        view.setCurrentIndex(model.index(0, 0));
        QCoreApplication::processEvents();
    }

    QStandardItemModel model;
    QTreeView view;
};

std::unique_ptr<CSelectorSide> g_pSelector;
std::unique_ptr<CTreeViewSide> g_pTreeView;

void BM_SelectorDown(benchmark::State& state)
{
    if (!g_pSelector)
        g_pSelector = std::make_unique<CSelectorSide>();
    if (!g_pSelector->pWidget) {
        state.SkipWithError("the Selector got no face");
        return;
    }
    CSelectorWidget& widget = *g_pSelector->pWidget;
    const int before = widget.GetSelector().GetCurrentIndex();
    const long painted = widget.GetRowsPainted();
    for (auto _ : state)
        PressDowns(widget);
    // Two rows change with each key: the one left and the one come to.
    state.counters["rows_painted_per_key"] = static_cast<double>(widget.GetRowsPainted() - painted) / kKeys;
    // A key that moved nothing measured nothing.
    if (widget.GetSelector().GetCurrentIndex() != before + kKeys)
        state.SkipWithError("the keys did not move the current row");
    state.counters["keys"] = kKeys;
}

void BM_TreeViewDown(benchmark::State& state)
{
    if (!g_pTreeView)
        g_pTreeView = std::make_unique<CTreeViewSide>();
    const int before = g_pTreeView->view.currentIndex().row();
    for (auto _ : state)
        PressDowns(g_pTreeView->view);
    if (g_pTreeView->view.currentIndex().row() != before + kKeys)
        state.SkipWithError("the keys did not move the current row");
    state.counters["keys"] = kKeys;
}

BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);
BENCHMARK(BM_LoadShowAndExpandAll)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(kRepetitions)
    ->DisplayAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    ui::CScopedHeadlessPrompt prompt;
    gdi::EnsureGuiApplication(argc, argv);
    MakeFile();
    const auto milliseconds = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond); };
    RegisterPairs(kKeyRounds, {{"BM_SelectorDown", BM_SelectorDown, milliseconds},
                               {"BM_TreeViewDown", BM_TreeViewDown, milliseconds}});
    int status = RunBenchmarks(argc, argv, [](const CRatioReporter& collector) {
        collector.PrintGoals("Against the model's own load, medians of this run (100,000 notes in 100 topics):",
                             {{"load, show and expand all 100,000 items / load", "BM_LoadShowAndExpandAll", "BM_Load",
                               1.5}});
        collector.PrintGoals("Against a QTreeView over a QStandardItemModel, CPU, paired rounds:",
                             {{"Selector Down key among 100,000 siblings / QTreeView", "BM_SelectorDown",
                               "BM_TreeViewDown", 1.5, nullptr, true}});
    });
    g_pSelector.reset();
    g_pTreeView.reset();
    std::filesystem::remove_all(g_Folder);
    return status;
}
