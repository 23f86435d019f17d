// Progress, cancellation and faults of an import, through a scripted
// progress interface, and the conversion's texts.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterParameters.h"
#include "components/converter/FrameProgress.h"
#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/DocData.h"
#include "platform/ui/frame.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Records the calls; cancels once it has been stepped cancelAfter times
// (never when negative).
class CScriptedProgress : public Brelmont::IProgress {
public:
    // A cancelAfter of 0 answers yes to the very first question, before any step; 6 lets the first
    // five steps pass and answers yes from the sixth on.
    explicit CScriptedProgress(int cancelAfter = -1) : m_nCancelAfter(cancelAfter) {}
    void SetText(const char* text) override { m_texts.push_back(text); }
    // Every range is kept, not just the last, so that a test can tell a range set once from one
    // set again along the way.
    void SetRange(int lower, int upper) override { m_ranges.emplace_back(lower, upper); }
    void SetPos(int position) override { m_nPos = position; }
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override { ++m_nSteps; }
    // The answer rests on the steps counted and on nothing timed, so a cancel lands at the same
    // item in each run. Once true it stays true, as the count never goes down.
    int IsCancelled() override { return m_nCancelAfter >= 0 && m_nSteps >= m_nCancelAfter; }

    std::vector<std::string> m_texts;
    std::vector<std::pair<int, int>> m_ranges;
    // Starts at -1 so that a 0 found later proves SetPos was called. StepIt leaves it alone:
    // position and steps are counted apart here.
    int m_nPos = -1;
    int m_nStep = 0;
    int m_nSteps = 0;
    int m_nCancelAfter;
};

// Ten notes in two topics: 13 items with the root.
const std::string kRecipe = R"({"version": 93, "root": {"caption": "R", "children": [
    {"kind": "topic", "caption": "A", "children": [
        {"kind": "note", "caption": "a1", "text": "1"}, {"kind": "note", "caption": "a2", "text": "2"},
        {"kind": "note", "caption": "a3", "text": "3"}, {"kind": "note", "caption": "a4", "text": "4"},
        {"kind": "note", "caption": "a5", "text": "5"}]},
    {"kind": "topic", "caption": "B", "children": [
        {"kind": "note", "caption": "b1", "text": "1"}, {"kind": "note", "caption": "b2", "text": "2"},
        {"kind": "note", "caption": "b3", "text": "3"}, {"kind": "note", "caption": "b4", "text": "4"},
        {"kind": "note", "caption": "b5", "text": "5"}]}]}})";

// The import must count its items before it steps: the range is set once, from the whole tree, and
// the steps taken must then use it up exactly.
TEST(ImportProgress, GetsTheCountedRangeAndAStepPerItem)
{
    const std::string folder = testsupport::MakeTempFolder("progress");
    convtest::BuildOldFile(kRecipe, folder + "/old.wd2");
    CScriptedProgress progress;
    convtest::CImport import;
    import.Converter().SetProgressInterface(&progress);
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
    ASSERT_EQ(progress.m_ranges.size(), 1u);
    // The root, two topics and ten notes: 1 + 2 + 10 = 13.
    EXPECT_EQ(progress.m_ranges[0], std::make_pair(0, 13));
    EXPECT_EQ(progress.m_nStep, 1);
    EXPECT_EQ(progress.m_nPos, 0);
    EXPECT_EQ(progress.m_nSteps, 13);
    ASSERT_FALSE(progress.m_texts.empty());
    // The path is compared in full only when it has at most 40 characters, the 8 of "/old.wd2"
    // included. For a longer one the expected text borrows what was shown after the 8 characters
    // of "Loading ", so just that prefix is checked. A folder name of 32 characters is still
    // compared whole, one of 33 is not.
    EXPECT_EQ(progress.m_texts.front(), "Loading " + (folder.size() + 8 <= 40 ? folder + "/old.wd2" : progress.m_texts.front().substr(8)));
    // The item texts come in among the others, so the whole list is searched for one note deep in
    // the second topic.
    bool converting = false;
    for (const std::string& text : progress.m_texts)
        converting = converting || text == "Converting Note \"b3\"";
    EXPECT_TRUE(converting);
}

// Six of the 13 steps are taken before the cancel, so it falls among the items being converted and
// not in the reading of the file.
TEST(ImportProgress, ACancelDuringTheConversionFailsAndLogsWhereItStopped)
{
    const std::string folder = testsupport::MakeTempFolder("progress");
    convtest::BuildOldFile(kRecipe, folder + "/old.wd2");
    CScriptedProgress progress(6);
    // Taken before the run, so that the search below sees this import's lines alone. An "Import
    // finished: " logged by an earlier test would otherwise upset the check that there is none.
    const std::uint64_t before = convtest::LogSize();
    convtest::CImport import;
    import.Converter().SetProgressInterface(&progress);
    EXPECT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), E_FAIL);
    const std::string log = convtest::LogSince(before);
    EXPECT_NE(log.find("Terminated in CCollectionData::ConvertChildrenOut"), std::string::npos) << log;
    EXPECT_NE(log.find("Import failed: "), std::string::npos);
    EXPECT_EQ(log.find("Import finished: "), std::string::npos);
}

TEST(ImportProgress, ACancelWhileTheFileIsReadFailsWithTheFileClosed)
{
    const std::string folder = testsupport::MakeTempFolder("progress");
    convtest::BuildOldFile(kRecipe, folder + "/old.wd2");
    // With 0 the first question is answered yes though nothing has been stepped, which stops the
    // import while it still reads the old file.
    CScriptedProgress progress(0);
    const std::uint64_t before = convtest::LogSize();
    convtest::CImport import;
    import.Converter().SetProgressInterface(&progress);
    EXPECT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), E_FAIL);
    EXPECT_NE(convtest::LogSince(before).find("Terminated in CCollectionData::SerializeChildren "), std::string::npos);
    // Asking for the file exclusively and for writing is the check that the failed import has let
    // go of it.
    CFile probe;
    EXPECT_TRUE(probe.Open((folder + "/old.wd2").c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

// An item no current item stands for is a fault; the rest converts.
TEST(ImportFaults, AChildThatCannotBeCreatedIsAFaultAndTheOthersConvert)
{
    const std::string folder = testsupport::MakeTempFolder("faults");
    convtest::BuildOldFile(R"({"version": 85, "root": {"caption": "R", "children": [
        {"kind": "topic", "caption": "Holder", "children": [
            {"kind": "note", "caption": "before", "text": "x"},
            {"kind": "element", "caption": "lonely"},
            {"kind": "note", "caption": "after", "text": "y"}]}]}})",
                           folder + "/old.wd2");
    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
    // The item that fails leaves no gap or placeholder: its neighbours follow each other in their
    // old order.
    EXPECT_EQ(import.Tree(), "topic Holder\n  note before\n  | x\n  note after\n  | y\n");
    old_qb::CItemFaultInfoList faults;
    faults.emplace_back(nullptr);   // replaced, whatever the list held
    import.Converter().GetFaults(faults);
    ASSERT_EQ(faults.size(), 1u);
    const old_qb::CItemFaultInfo& fault = faults.front();
    EXPECT_EQ(fault.GetItemCaption(), "lonely");
    EXPECT_EQ(fault.GetItemTypeName(), "Element");
    EXPECT_TRUE(fault.HasParent());
    EXPECT_EQ(fault.GetParentCaption(), "Holder");
    EXPECT_EQ(fault.GetParentTypeName(), "Topic");
    EXPECT_EQ(fault.GetIndexInParent(), 2);
}

// The frame seam shows the conversion's progress: one bar of the counted
// range, stepped to its end, and taken away.
TEST(ImportProgress, TheFrameProgressShowsTheBarAndItsSteps)
{
    const std::string folder = testsupport::MakeTempFolder("frame");
    convtest::BuildOldFile(kRecipe, folder + "/old.wd2");
    ui::CRecordingFrame frame;
    {
        // The inner block ends this object's life, and with it the bar: the frame shows it right
        // up to the end of the block and no longer after it. The import is declared later and so
        // goes first; its pointer to the progress is cleared before that.
        CFrameProgress progress(frame);
        convtest::CImport import;
        import.Converter().SetProgressInterface(&progress);
        ASSERT_EQ(import.Run(folder + "/old.wd2", folder + "/new.wd3"), S_OK);
        EXPECT_TRUE(frame.IsProgressShown());
        EXPECT_EQ(frame.GetProgressRange(), 13u);
        EXPECT_EQ(frame.GetProgressPosition(), 13u);
        import.Converter().SetProgressInterface(nullptr);
    }
    EXPECT_FALSE(frame.IsProgressShown());
}

// A phase as GetFaultText takes it, and the whole text expected for it.
struct FaultTextRow {
    int phase;
    const char* text;
};

TEST(ConvertTexts, FaultTextsNameTheItemAndItsPhase)
{
    CLegacyImport converter;
    old_qb::CCollectionData parent;
    parent.m_strCaption = "Box";
    // Made with new and not deleted here: AddChild hands it over to the parent.
    auto* child = new old_qb::CDocData;
    child->m_strCaption = "Leaf";
    parent.AddChild(child);
    // The same child is told in each phase from 0 to 6. Phase 1 alone also names the parent, with
    // its type and caption.
    for (const FaultTextRow& row : {
             FaultTextRow{0, "Error while handling element \"Leaf\" of type \"Note\""},
             FaultTextRow{1, "Error while loading element \"Leaf\" of type \"Note\" inside Topic \"Box\""},
             FaultTextRow{2, "Error while converting element \"Leaf\" of type \"Note\""},
             FaultTextRow{3, "Error while converting contexts for element \"Leaf\" of type \"Note\""},
             FaultTextRow{4, "Error while processing element \"Leaf\" of type \"Note\""},
             FaultTextRow{5, "Error while converting recycle info for element \"Leaf\" of type \"Note\""},
             FaultTextRow{6, "Error while converting references for element \"Leaf\" of type \"Note\""}})
        EXPECT_EQ(old_qb::CConvertMgr::GetFaultText(*child, row.phase), row.text);
    // The same phase 1 for an item that has no parent: the "inside" part is left out.
    EXPECT_EQ(old_qb::CConvertMgr::GetFaultText(parent, 1), "Error while loading element \"Box\" of type \"Topic\"");
    EXPECT_EQ(old_qb::CConvertMgr::GetTypeCodeName(44), "HTML Field");
    // A code without a name gives a text all the same.
    EXPECT_EQ(old_qb::CConvertMgr::GetTypeCodeName(63), "Unknown");
    old_qb::CConvertMgr mgr;
    // What GetErrorMessage says follows from what the manager was last told: a type being loaded
    // is named, after Reset nothing is known, and a file just started is named by its path. The
    // Reset in between keeps the type from reaching the later messages.
    mgr.SetLoadingType(44);
    EXPECT_EQ(mgr.GetErrorMessage(), "Unable to convert element of type \"HTML Field\"");
    mgr.Reset();
    EXPECT_EQ(mgr.GetErrorMessage(), "Unknown error");
    mgr.StartLoadingFile("/some/where/file.wd2");
    EXPECT_EQ(mgr.GetErrorMessage(), "Unable to open file \"/some/where/file.wd2\"");
    // Without a progress interface nothing is shown or stepped, and no
    // cancel is asked.
    EXPECT_FALSE(mgr.IsCancelled());
}

TEST(ConvertTexts, AFaultDuringTheConversionRecordsTheCurrentElement)
{
    CLegacyImport converter;
    // Two items without parents, so that only the address can tell which of them was recorded.
    old_qb::CDocData current, other;
    old_qb::CConvertMgr& mgr = old_qb::GetConverterParameters().ConvertMgr;
    mgr.SetCurrentElement(&current, old_qb::CConvertMgr::PhaseConverting);
    // The fault is reported for the other item, yet the one recorded is the current element set
    // above: it takes precedence over the argument.
    mgr.AddFault(&other, 2);
    old_qb::CItemFaultInfoList faults;
    mgr.GetFaults(faults);
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_EQ(faults.front().GetElementData(), &current);
}

// A fault keeps what it names when the old items are gone.
TEST(ConvertTexts, AFaultKeepsTheItemsCaptionTypeAndParent)
{
    CLegacyImport converter;
    // Held by a pointer so that the whole old tree can be freed in the middle of the test, before
    // the faults are read.
    auto parent = std::make_unique<old_qb::CCollectionData>();
    parent->m_strCaption = "Box";
    // Stands before the faulty child so that the index to be kept is 1; with a single child a 0
    // that was never set would pass as well.
    auto* first = new old_qb::CDocData;
    first->m_strCaption = "First";
    parent->AddChild(first);
    auto* child = new old_qb::CDocData;
    child->m_strCaption = "Leaf";
    parent->AddChild(child);
    old_qb::CConvertMgr& mgr = old_qb::GetConverterParameters().ConvertMgr;
    // The captions, type names and index have to be taken at this call, as the items are changed
    // and freed right after it.
    mgr.AddFault(child, 1);
    // Renamed, then freed: the fault still tells what it was.
    child->m_strCaption = "Renamed";
    parent->m_strCaption = "Elsewhere";
    parent.reset();
    old_qb::CItemFaultInfoList faults;
    mgr.GetFaults(faults);
    ASSERT_EQ(faults.size(), 1u);
    const old_qb::CItemFaultInfo& fault = faults.front();
    EXPECT_EQ(fault.GetItemCaption(), "Leaf");
    EXPECT_EQ(fault.GetItemTypeName(), "Note");
    EXPECT_TRUE(fault.HasParent());
    EXPECT_EQ(fault.GetParentCaption(), "Box");
    EXPECT_EQ(fault.GetParentTypeName(), "Topic");
    // Counted from 0: "First" is 0 and "Leaf" is 1.
    EXPECT_EQ(fault.GetIndexInParent(), 1);
}

}  // namespace
