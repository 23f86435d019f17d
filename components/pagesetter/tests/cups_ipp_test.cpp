// Printers through a private print service: Debian's cupsd in front of
// ippeveprinter, started for the suite. The queue list and the default; a
// printer DC's job at the printer (its name, copies and sheet as ipptool
// reports them, its pages by pdfinfo); a queue that vanished gives way to
// the default keeping paper and orientation; print-setup failures as
// CommDlgExtendedError codes; with the service stopped nothing prints.
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/gdi/afxgdi.h"
#include "platform/printers/printers.h"
#include "platform/ui/printdialog.h"
#include "platform/ui/prompt.h"

#include "tests/support/cupsserver.h"
#include "tests/support/rows.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace {

// One service for the process: libcups keeps the server it found first.
testsupport::CCupsServer& TheServer()
{
    // The statics are set up on the first call, so Start runs once for the process and later calls
    // hand back the same running server.
    static testsupport::CCupsServer server;
    static std::string why;
    static const bool started = server.Start(&why);
    // This expectation runs on each call, not just the first, so a service that failed to start is
    // reported by every test that asks for it, with the reason kept in why.
    EXPECT_TRUE(started) << why;
    return server;
}

// Starting the service in SetUpTestSuite keeps its start-up out of the first test. The tests share
// its queues, so one that changes them has to put TestPrinter back as the default afterwards.
class CupsIpp : public ::testing::Test {
protected:
    static void SetUpTestSuite() { TheServer(); }
    testsupport::CCupsServer& Server() { return TheServer(); }
};

TEST_F(CupsIpp, ListsTheQueuesAndTheDefault)
{
    std::vector<printers::CPrinter> list;
    std::string why;
    ASSERT_TRUE(printers::ListPrinters(list, &why)) << why;
    // This has to be an ASSERT: the lines below index list[0], which an empty list does not have.
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].queue, "TestPrinter");
    EXPECT_EQ(list[0].uri, Server().PrinterUri());
    EXPECT_FALSE(list[0].makeAndModel.empty());
    EXPECT_TRUE(list[0].isDefault);
    printers::CPrinter printer;
    ASSERT_TRUE(printers::GetDefaultPrinter(printer, &why)) << why;
    EXPECT_EQ(printer.queue, "TestPrinter");

    // The print dialog's defaults: the names of DEVNAMES and the device mode.
    CPrintDialog pd(TRUE);
    // GetDefaults fills hDevNames and hDevMode without showing a dialog, so no scripted answer is
    // queued here.
    ASSERT_TRUE(pd.GetDefaults());
    EXPECT_EQ(pd.GetDeviceName(), "TestPrinter");
    EXPECT_EQ(pd.GetDriverName(), list[0].makeAndModel);
    EXPECT_EQ(pd.GetPortName(), Server().PrinterUri());
    const DEVMODEA dm = pagesettertest::ReadDevMode(pd.m_pd.hDevMode);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "TestPrinter");
    // Either flag is enough: a device mode may give its paper by number or by its measurements.
    EXPECT_TRUE(dm.dmFields & (DM_PAPERSIZE | DM_PAPERWIDTH));
    EXPECT_EQ(dm.dmOrientation, DMORIENT_PORTRAIT);
    // A known queue answers with its largest copy count, which must be more than one, while a
    // queue name nobody has gives -1.
    EXPECT_GT(DeviceCapabilitiesA("TestPrinter", nullptr, DC_COPIES, nullptr, nullptr), 1);
    EXPECT_EQ(DeviceCapabilitiesA("Gone", nullptr, DC_COPIES, nullptr, nullptr), -1);
}

// One job to print and what should arrive. The sheet is given upright whatever the orientation:
// the A4 landscape row still expects 21000 by 29700, and the turn shows in the PDF's page size
// instead.
struct JobRow {
    const char* name;
    short paperSize;
    short orientation;
    short copies;
    int pages;
    // The sheet at the printer, hundredths of a millimetre.
    int x, y;
};

class CupsIppJobs : public CupsIpp, public ::testing::WithParamInterface<JobRow> {};

TEST_P(CupsIppJobs, ADCsJobReachesThePrinterWithItsSettings)
{
    const JobRow& row = GetParam();
    // The printer is shared with the tests before this one, so its job list may already hold
    // entries. The count taken here lets the wait below look for one job more.
    const std::size_t before = Server().PrinterJobs().size();
    DEVMODEA dm{};
    // DM_OUT_BUFFER fills dm with the queue's own settings, and the row's paper, orientation and
    // copies are then laid over them. The expected 1 is IDOK.
    ASSERT_EQ(DocumentPropertiesA(nullptr, nullptr, "TestPrinter", &dm, nullptr, DM_OUT_BUFFER), 1);
    dm.dmPaperSize = row.paperSize;
    dm.dmOrientation = row.orientation;
    dm.dmCopies = row.copies;
    // A field counts when its flag is set, so the three flags are added. The width and length
    // flags are cleared so that dmPaperSize alone names the sheet.
    dm.dmFields = (dm.dmFields | DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    printers::CPrinter printer;
    ASSERT_TRUE(printers::FindPrinter("TestPrinter", printer));
    CDC dc;
    // The model name, queue and URI go in as driver, device and port, the same three strings the
    // print dialog's defaults yield.
    ASSERT_TRUE(dc.CreateDC(printer.makeAndModel.c_str(), "TestPrinter", printer.uri.c_str(), &dm));
    const std::string title = std::string("Job ") + row.name;
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = title.c_str();
    // The title lives in a local string that outlasts the call, as lpszDocName merely points into
    // it. StartDoc must come before any StartPage, and a result of zero or less means failure.
    ASSERT_GT(dc.StartDoc(&info), 0);
    for (int page = 1; page <= row.pages; ++page) {
        ASSERT_GT(dc.StartPage(), 0);
        const std::string text = "Page " + std::to_string(page);
        dc.TextOut(300, 300, text.c_str(), static_cast<int>(text.size()));
        ASSERT_GT(dc.EndPage(), 0);
    }
    ASSERT_GT(dc.EndDoc(), 0);

    ASSERT_TRUE(Server().WaitForJobs(before + 1));
    // The list is kept in a local because job below is a reference into it. The newest job is the
    // last entry.
    const auto jobs = Server().PrinterJobs();
    const auto& job = jobs.back();
    EXPECT_EQ(job.at("job-name"), title);
    // One copy is asked for by asking for none.
    EXPECT_EQ(job.at("copies"), row.copies > 1 ? std::to_string(row.copies) : std::string());
    // The sheet is looked for as text within media-col, so other members there do not matter.
    // Letter gives "x-dimension=21590 y-dimension=27940", which is 8.5 and 11 inches at 2540 to
    // the inch.
    EXPECT_NE(job.at("media-col").find("x-dimension=" + std::to_string(row.x) + " y-dimension=" + std::to_string(row.y)),
              std::string::npos)
        << job.at("media-col");
    const testsupport::CPdfInfo pdf = testsupport::ReadPdfInfo(Server().SpooledDocuments().back());
    EXPECT_EQ(pdf.pages, row.pages);
    // The pages lie as the job asked, on the sheet it named.
    const double longSide = std::max(row.x, row.y) / 2540.0 * 72, shortSide = std::min(row.x, row.y) / 2540.0 * 72;
    const bool landscape = row.orientation == DMORIENT_LANDSCAPE;
    // Hundredths of a millimetre become points by dividing by 2540 and multiplying by 72. Letter
    // upright is 612 by 792; A4 landscape is about 841.9 by 595.3, long side first. Two points of
    // slack absorb rounding.
    EXPECT_NEAR(pdf.width, landscape ? longSide : shortSide, 2);
    EXPECT_NEAR(pdf.height, landscape ? shortSide : longSide, 2);
}

INSTANTIATE_TEST_SUITE_P(Pagesetter, CupsIppJobs,
                         ::testing::Values(JobRow {"LetterPortrait", DMPAPER_LETTER, DMORIENT_PORTRAIT, 1, 1, 21590, 27940},
                                           JobRow {"A4LandscapeTwice", DMPAPER_A4, DMORIENT_LANDSCAPE, 2, 3, 21000, 29700},
                                           JobRow {"LegalThreeCopies", DMPAPER_LEGAL, DMORIENT_PORTRAIT, 3, 2, 21590, 35560}),
                         RowName<JobRow>);

// Validate must replace all three printer names together while the old device mode's paper and
// orientation carry over to the default queue.
TEST_F(CupsIpp, AQueueThatVanishedGivesWayToTheDefaultKeepingPaperAndOrientation)
{
    CPrinterEnvironment env;
    env.m_DriverName = "Old Model";
    env.m_DeviceName = "Gone";
    env.m_PortName = "ipp://printer.invalid/ipp/print";
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    // Just these two fields are flagged, so they are the wishes that can survive the change of
    // printer.
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    dm.dmPaperSize = DMPAPER_A5;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    env.m_hDevMode = pagesettertest::DevModeBlock(dm);
    env.Validate();
    EXPECT_EQ(env.m_DeviceName, "TestPrinter");
    EXPECT_EQ(env.m_PortName, Server().PrinterUri());
    // The device mode is read through the environment's handle again, since the block may differ
    // from the one put in above.
    const DEVMODEA now = pagesettertest::ReadDevMode(env.m_hDevMode);
    EXPECT_STREQ(reinterpret_cast<const char*>(now.dmDeviceName), "TestPrinter");
    EXPECT_EQ(now.dmPaperSize, DMPAPER_A5);
    EXPECT_EQ(now.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(env.m_bValidated, 1);
    EXPECT_EQ(env.m_bGeometryValid, 1);
    EXPECT_GT(env.m_nPrinterDpiX, 0);
}

// The saved text asks for A4 landscape under another device's name. Its paper and orientation win
// over the printer's defaults, but the device name stays that of the queue.
TEST_F(CupsIpp, AReadDeviceModeTextIsLaidOverThePrintersOwn)
{
    CPrinterEnvironment env;
    printers::CPrinter printer;
    ASSERT_TRUE(printers::FindPrinter("TestPrinter", printer));
    env.m_DriverName = printer.makeAndModel;
    env.m_DeviceName = printer.queue;
    env.m_PortName = printer.uri;
    env.m_DevModeText = "1025,0,156,0,3,2,9,0,0,0,1,0,600,0,0,600,0,Another Name-";
    env.Validate();
    const DEVMODEA dm = pagesettertest::ReadDevMode(env.m_hDevMode);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_A4);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "TestPrinter");
    // Validate uses the text up: once it is merged into the device mode, the string is left empty.
    EXPECT_TRUE(env.m_DevModeText.empty());
}

// The document fixture is the base here because the engine prints a node. TearDown runs even after
// a failed ASSERT, so the shared service is up again for the tests that follow.
class CupsIppStopped : public testsupport::ModelTest {
protected:
    static void SetUpTestSuite() { TheServer(); }
    void TearDown() override { TheServer().RestartCupsd(); }
};

TEST_F(CupsIppStopped, WithoutThePrintServiceTheEngineRefusesAndTheDialogEndsOnCancel)
{
    CEnvironments environments;
    environments.push_back(new CPrinterEnvironment);
    ui::CScopedHeadlessPrompt prompt;
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), environments, 0);
    // The engine is built while the service still runs, and the blank environment has taken the
    // default queue by now. Stopping cupsd before this point would leave no printer to lose.
    ASSERT_EQ(environments[0]->m_DeviceName, "TestPrinter");
    TheServer().StopCupsd();

    pagesettertest::CTestProvider provider;
    CElement* note = Make(NT_NOTE, "Note");
    provider.Add(*note, 3);
    engine.SetNodes(CNodeIDList {note->GetID()});
    engine.SetPrintViewProvider(&provider);
    int shown = 0;
    // Two answers are needed: OK tries to print, is refused and brings the dialog up again, and
    // Cancel then ends it. The count in shown proves that both were used.
    for (int answer : {IDOK, IDCANCEL}) {
        prompt.QueueDialogScript([&shown, answer](CDialog&) {
            ++shown;
            return answer;
        });
    }
    // A refusal followed by Cancel makes PrintNodes return false; the message counted below must
    // have appeared once, for the OK.
    EXPECT_FALSE(PrintNodes(engine, "Refused", true));
    EXPECT_EQ(shown, 2);
    int told = 0;
    for (const auto& record : prompt.GetRecords())
        told += record.text.find("Unable to print due to change of settings.") == 0;
    EXPECT_EQ(told, 1);

    // Nor does the print setup: there are no printers.
    CPrintDialog pd(TRUE);
    EXPECT_FALSE(pd.GetDefaults());
    EXPECT_EQ(CommDlgExtendedError(), PDERR_NODEVICES);
}

// One state of the queues and the error code the dialog should report in it, where 0 stands for
// success.
struct SetupRow {
    const char* name;
    // lpadmin runs before and after (each a list of arguments).
    std::vector<std::vector<std::string>> before, after;
    // The queue DEVNAMES names for the dialog; empty: GetDefaults.
    const char* named;
    DWORD code;
};

class CupsIppSetupErrors : public CupsIpp, public ::testing::WithParamInterface<SetupRow> {};

TEST_P(CupsIppSetupErrors, GiveTheCommonDialogsCodes)
{
    const SetupRow& row = GetParam();
    // The rows are built apart from the running server, so they hold %URI% as a mark for its
    // address. The arguments are taken by value, which lets the mark be replaced without touching
    // the row.
    auto admin = [this](std::vector<std::string> args) {
        for (std::string& arg : args) {
            if (arg == "%URI%")
                arg = Server().PrinterUri();
        }
        return Server().Admin(args);
    };
    for (const auto& args : row.before)
        ASSERT_EQ(admin(args), 0);
    ui::CScopedHeadlessPrintSetupDialog shown;
    // This answer serves a row that gets as far as showing the setup dialog; GetDefaults shows
    // none.
    shown.QueueAnswer(ui::PrintSetupAnswer {0, DMPAPER_A4, DMORIENT_PORTRAIT});
    CPrintDialog pd(TRUE, PD_PRINTSETUP | PD_NONETWORKBUTTON);
    bool succeeded = false;
    if (*row.named) {
        CPrinterEnvironment env;
        env.m_DeviceName = row.named;
        // The environment has a device name and no driver or port, so DEVNAMES identifies the
        // printer by its queue alone.
        pd.m_pd.hDevNames = env.CreateDEVNAMES();
        succeeded = pd.DoModal() == IDOK;
    } else {
        succeeded = pd.GetDefaults() != FALSE;
    }
    // The code belongs to the latest common dialog call, so it is read before anything else can
    // replace it.
    EXPECT_EQ(CommDlgExtendedError(), row.code);
    // A cancelled dialog also leaves code 0, so success is checked on its own and not inferred
    // from the code.
    EXPECT_EQ(succeeded, row.code == 0);
    for (const auto& args : row.after)
        EXPECT_EQ(admin(args), 0);
}

// The queue of the suite, made again.
const std::vector<std::vector<std::string>> kTestPrinterAgain {
    {"-p", "TestPrinter", "-E", "-v", "%URI%", "-m", "everywhere"}, {"-d", "TestPrinter"}};

// In NoDefault the queue Other is added before TestPrinter is deleted, so a printer remains but
// none is the default. That separates PDERR_NODEFAULTPRN from PDERR_NODEVICES, where no queue is
// left. Afterwards TestPrinter is made the default again before Other goes.
INSTANTIATE_TEST_SUITE_P(
    Pagesetter, CupsIppSetupErrors,
    ::testing::Values(SetupRow {"TheQueueIsThere", {}, {}, "TestPrinter", 0},
                      SetupRow {"TheQueueIsGone", {}, {}, "Gone", PDERR_PRINTERNOTFOUND},
                      SetupRow {"NoPrinterAtAll", {{"-x", "TestPrinter"}}, kTestPrinterAgain, "TestPrinter",
                                PDERR_NODEVICES},
                      SetupRow {"TheDefaults", {}, {}, "", 0},
                      SetupRow {"NoPrinterForTheDefaults", {{"-x", "TestPrinter"}}, kTestPrinterAgain, "",
                                PDERR_NODEVICES},
                      SetupRow {"NoDefault", {{"-p", "Other", "-E", "-v", "%URI%"}, {"-x", "TestPrinter"}},
                                {kTestPrinterAgain[0], kTestPrinterAgain[1], {"-x", "Other"}}, "", PDERR_NODEFAULTPRN}),
    RowName<SetupRow>);

}  // namespace
