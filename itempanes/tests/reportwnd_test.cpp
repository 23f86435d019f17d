// The report window: its rows by the destination, what is typed into them
// stored into the item and read back by a fresh process, and the body's
// formatting as unrtf reads it.
#include "itempanes/ReportWnd.h"

#include "itempanes/AddressEdit.h"
#include "itempanes/tests/editor_fixture.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/datafile/RowBytes.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/search/SearchFind.h"
#include "platform/ter/ter.h"
#include "platform/ter/terdocument.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace itempanes_test;

namespace {

// readlink writes no terminator, so the string is made from the returned length. A failure gives
// -1 and an empty path.
std::string SelfPath()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

class ReportWndTest : public WindowFixture {
protected:
    // Stores a report with all its fields filled, whatever the destination, so the tests can tell
    // hidden address texts from lost ones. The list's index is one less than the destination: 3
    // shows as index 2, and both 0 and 1 as index 0.
    CReportNode* AddReport(int destination)
    {
        auto* report = dynamic_cast<CReportNode*>(Doc().CreateNode(NT_REPORT, true));
        report->SetCaption("Weekly");
        report->SetMarker("week 12");
        report->SetDestination(static_cast<EReportDestination>(destination));
        report->SetTo("ann@example.org");
        report->SetSubject("Last week");
        const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Start\\par}";
        // The plain text is handed over beside the RTF and has to match it. The search test counts
        // on the word Start.
        report->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "Start",
                                     false, true);
        m_File.GetFileItem()->AddNode(report);
        EXPECT_EQ(m_File.Save(CDataFileDocument::Saving::Complete), S_OK);
        return report;
    }
    void SelectDestination(int index)
    {
        // Setting the selection from code sends no notification, so the window is told by hand, as
        // the list would do after a user's choice.
        m_Wnd.GetDestinationList().SetCurSel(index);
        m_Wnd.SendMessage(WM_COMMAND, MAKEWPARAM(CReportWnd::ID_DESTINATION, CBN_SELCHANGE),
                          reinterpret_cast<LPARAM>(m_Wnd.GetDestinationList().GetSafeHwnd()));
    }
    // Gives an empty text when the box does not exist, so compare it only with texts that are not
    // empty.
    std::string Box(UINT id)
    {
        std::string text;
        if (CRichEditWnd* box = m_Wnd.GetAddressBox(id))
            box->GetText(text);
        return text;
    }
    void TearDown() override
    {
        // Some tests work with a window of their own and leave this one without a handle.
        if (m_Wnd.GetSafeHwnd())
            m_Wnd.DestroyWindow();
    }
    CReportWnd m_Wnd;
};

TEST_F(ReportWndTest, AnUnsetDestinationShowsPrinterAndNoAddressRows)
{
    CReportNode* report = AddReport(0);
    ASSERT_TRUE(Make(m_Wnd, report, RECT{0, 0, 600, 400}));
    EXPECT_EQ(m_Wnd.GetDestinationList().GetCurSel(), 0);
    EXPECT_FALSE(m_Wnd.HasAddressRows());
    std::string marker;
    m_Wnd.GetMarkerBox().GetText(marker);
    EXPECT_EQ(marker, "week 12");
    m_Wnd.SaveContent();
    // Saving writes what the list shows, so an unset destination turns into 1, the printer.
    EXPECT_EQ(report->GetDestination(), 1);
    // Never shown: the address texts stay as they were.
    EXPECT_EQ(report->GetTo(), "ann@example.org");
    EXPECT_EQ(report->GetSubject(), "Last week");
}

TEST_F(ReportWndTest, AddressRowsAreHiddenNotLostWhenTheDestinationChanges)
{
    CReportNode* report = AddReport(4);
    ASSERT_TRUE(Make(m_Wnd, report, RECT{0, 0, 600, 400}));
    ASSERT_TRUE(m_Wnd.HasAddressRows());
    EXPECT_EQ(Box(CReportWnd::ID_SUBJECT), "Last week");
    CRichEditWnd* subject = m_Wnd.GetAddressBox(CReportWnd::ID_SUBJECT);
    ASSERT_TRUE(subject->IsWindowVisible());
    // Taken before the switch, as the editor's top edge is compared with its place once the rows
    // are gone.
    RECT editorBefore{};
    m_Wnd.GetEditor().GetWindowRect(&editorBefore);
    subject->SetText("This week");
    SelectDestination(1);
    EXPECT_FALSE(subject->IsWindowVisible());
    RECT editorAfter{};
    m_Wnd.GetEditor().GetWindowRect(&editorAfter);
    EXPECT_LT(editorAfter.top, editorBefore.top);   // the rows' room goes to the text
    SelectDestination(CReportWnd::kEmailIndex);
    EXPECT_TRUE(subject->IsWindowVisible());
    EXPECT_EQ(Box(CReportWnd::ID_SUBJECT), "This week");
    // Index 2 is destination 3, which has no address rows. The subject typed while they were
    // visible is stored all the same, unlike in a window that had no rows from the start.
    SelectDestination(2);
    m_Wnd.SaveContent();
    EXPECT_EQ(report->GetDestination(), 3);
    EXPECT_EQ(report->GetSubject(), "This week");
}

TEST_F(ReportWndTest, ANarrowWindowKeepsTheMarkersMinimumWidth)
{
    CReportNode* report = AddReport(1);
    ASSERT_TRUE(Make(m_Wnd, report, RECT{0, 0, 120, 300}));
    RECT marker{};
    m_Wnd.GetMarkerBox().GetWindowRect(&marker);
    // The minimum is 2000 twips. At 96 dots per inch and 1440 twips per inch that is 133 pixels,
    // more than the 120 of the whole window, so the box is not squeezed to fit.
    EXPECT_EQ(marker.right - marker.left, MulDiv(2000, 96, 1440));
}

TEST_F(ReportWndTest, EditingCommandsGoToTheMarkerBoxWhileItHasTheFocus)
{
    CReportNode* report = AddReport(1);
    ASSERT_TRUE(Make(m_Wnd, report, RECT{0, 0, 600, 400}));
    const std::string before = Lines(m_Wnd.GetEditor());
    // The focus decides where the three commands go. The body is compared before and after the cut
    // to show that it was not touched.
    m_Wnd.GetMarkerBox().SetFocus();
    m_Wnd.SendMessage(WM_COMMAND, 57642);   // select all
    m_Wnd.SendMessage(WM_COMMAND, 57635);   // cut
    std::string marker;
    m_Wnd.GetMarkerBox().GetText(marker);
    EXPECT_EQ(marker, "");
    EXPECT_EQ(Lines(m_Wnd.GetEditor()), before);
    m_Wnd.SendMessage(WM_COMMAND, 57643);   // undo, in the box
    m_Wnd.GetMarkerBox().GetText(marker);
    EXPECT_EQ(marker, "week 12");
}

TEST_F(ReportWndTest, FindEntersEditingAndReplaceAllStoresTheText)
{
    CReportNode* report = AddReport(1);
    ASSERT_TRUE(Make(m_Wnd, report, RECT{0, 0, 600, 400}));
    CSearchSubKey term;
    // The term lies inside the word Start, so the search has to match within words.
    term.CreateTextSubKey("tar", false, false, true, false);
    CSearchFind find(term);
    EXPECT_TRUE(m_Wnd.Find(find));
    EXPECT_TRUE(find.m_bFound);
    EXPECT_TRUE(m_Wnd.IsEditing());
    CSearchFind replace(term);
    replace.m_nMode = CSearchFind::ModeReplaceAll;
    replace.m_sReplacement = "TAR";
    EXPECT_TRUE(m_Wnd.Find(replace));
    EXPECT_EQ(replace.m_nReplaceCount, 1);
    // One match turns Start into S, TAR and t. The text is read from the report without a
    // SaveContent, so the replacement itself has stored it.
    EXPECT_EQ(report->GetPlainText(), "STARt");
    CSearchSubKey missing;
    missing.CreateTextSubKey("nowhere", false, false, true, false);
    CSearchFind none(missing);
    EXPECT_FALSE(m_Wnd.Find(none));
    EXPECT_EQ(none.m_nResult, CSearchFind::ResultNotFound);
}

// A report that qbx adds opens in the window with its caption and an empty
// text, shown for the printer.
TEST_F(ReportWndTest, AReportAddedByQbxOpensInTheWindow)
{
    const std::string path = m_sRoot + "/added.wd3";
    ASSERT_EQ(testsupport::RunProcess({QBX_PROGRAM, "new", path}), 0);
    testsupport::CChildProcess qbx({QBX_PROGRAM, "add", path, "--kind", "report", "--caption", "Monthly"});
    const std::string id = qbx.ReadLine();
    // The output is read to its end before the wait, so the program cannot hang on a full pipe.
    // The id is the first line.
    const std::string rest = qbx.ReadAll();
    ASSERT_EQ(qbx.Wait(), 0) << id << rest;
    // A second document opens the file once the program has ended, so the report seen here comes
    // from the disk.
    CDataFileDocument other(&m_Options);
    ASSERT_TRUE(other.Open(path));
    auto* report = dynamic_cast<CReportNode*>(other.GetDocument().GetNodeByID(CQBXID(id)));
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetCaption(), "Monthly");
    CReportWnd wnd;
    ASSERT_TRUE(Make(wnd, report, RECT{0, 0, 600, 400}));
    EXPECT_EQ(wnd.GetDestinationList().GetCurSel(), 0);
    EXPECT_FALSE(wnd.HasAddressRows());
    // TearDown looks after the fixture's window only, so this one is closed here, while its
    // document is still open.
    wnd.DestroyWindow();
}

// What was typed returns in a fresh process; unrtf reads the formatting.
TEST_F(ReportWndTest, TypedFieldsAndTextReturnInAFreshProcess)
{
    CReportNode* report = AddReport(2);
    ASSERT_TRUE(Make(m_Wnd, report, RECT{0, 0, 600, 400}));
    ASSERT_TRUE(m_Wnd.EnterEditMode(0));
    m_Wnd.GetMarkerBox().SetText("week 13");
    // The report begins with destination 2 and has no address boxes to fill until e-mail is
    // chosen.
    SelectDestination(CReportWnd::kEmailIndex);
    m_Wnd.GetAddressBox(CReportWnd::ID_TO)->SetText("bob@example.org");
    m_Wnd.GetAddressBox(CReportWnd::ID_CC)->SetText("carl@example.org");
    m_Wnd.GetAddressBox(CReportWnd::ID_SUBJECT)->SetText("Numbers");
    HWND ter = m_Wnd.GetEditor().GetTerWindow();
    TerSetCursorPos(ter, -1, 0, FALSE);
    TerInsertText(ter, " and more", TRUE);
    // Without the focus in the editor the next two commands could go to a field, as they do for
    // the marker box.
    m_Wnd.GetEditor().SetFocus();
    m_Wnd.SendMessage(WM_COMMAND, 57642);   // select all, in the editor
    m_Wnd.SendMessage(WM_COMMAND, 40183);   // bold
    // Leaving edit mode puts the fields and the text into the item. It has to come before the
    // save, as nothing else here stores them.
    ASSERT_TRUE(m_Wnd.ExitEditMode());
    ASSERT_EQ(m_File.Save(), S_OK);
    ::setenv("QBX_REPORT_CHILD", (m_sPath + "|" + report->GetID().GetIDString() + "|" + m_sRoot).c_str(), 1);
    // The test program starts itself with a filter for the one child test. That test is disabled
    // so that a normal run passes it by, hence the extra switch. The file's path, the report's id
    // and the folder travel in the environment variable.
    testsupport::CChildProcess child({SelfPath(), "--gtest_also_run_disabled_tests", "--gtest_filter=ReportChild.*"});
    const std::string out = child.ReadAll();
    ::unsetenv("QBX_REPORT_CHILD");
    EXPECT_EQ(child.Wait(), 0) << out;
    EXPECT_NE(out.find("marker=week 13|destination=4|to=bob@example.org|cc=carl@example.org|subject=Numbers"),
              std::string::npos)
        << out;
    std::string html;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/unrtf", "--html", m_sRoot + "/report.rtf"}, &html), 0) << html;
    // The bold command reached the body, and the text inserted at the end kept its leading blank.
    EXPECT_NE(html.find("<b>"), std::string::npos) << html;
    EXPECT_NE(html.find(" and more"), std::string::npos) << html;
}

// Run only as the child of TypedFieldsAndTextReturnInAFreshProcess: opens
// the data file and prints the report's fields; writes its body for unrtf.
TEST(ReportChild, DISABLED_PrintsTheStoredReport)
{
    const char* given = std::getenv("QBX_REPORT_CHILD");
    ASSERT_NE(given, nullptr);
    const std::string all = given;
    // The three parts are split at the first two bars, so neither the path nor the id may hold
    // one.
    const std::size_t a = all.find('|'), b = all.find('|', a + 1);
    const std::string path = all.substr(0, a), id = all.substr(a + 1, b - a - 1), root = all.substr(b + 1);
    testsupport::CFakeOptions options;
    CDataFileDocument file(&options, CDataFileDocument::Access::Inspect);
    ASSERT_TRUE(file.Open(path));
    auto* report = dynamic_cast<CReportNode*>(file.GetDocument().GetNodeByID(CQBXID(id)));
    ASSERT_NE(report, nullptr);
    report->MakeSureLoaded();
    std::printf("marker=%s|destination=%d|to=%s|cc=%s|subject=%s\n", report->GetMarker().c_str(),
                static_cast<int>(report->GetDestination()), report->GetTo().c_str(), report->GetCC().c_str(),
                report->GetSubject().c_str());
    CRowBytes body;
    report->GetData().GetBuffer(body);
    // Written by its size and not as a terminated string, so the file gets exactly the stored
    // bytes.
    testsupport::WriteFile(root + "/report.rtf",
                           std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize()));
    std::fflush(stdout);
}

}  // namespace
