// Old reports: a form whose fields hold the parts by caption becomes a
// current report with its marker, destination (by the list field's text),
// text (read by unrtf) and mail lines; the fields become no items; the
// subject loses its old text commands, the addresses keep theirs; a report
// without a destination field goes to the Selector.
#include "components/converter/tests/converter_support.h"

#include "corestore/datafile/RowBytes.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ReportNode.h"
#include "tests/support/assertions.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using convtest::CImport;
using convtest::RootRecipe;

// A comment command of kind 'N': as plain text its first text, "hidden".
const std::string kComment = "\\u0001CN0hidden\\u0003shown\\u0002";

// A text field of the caption and text: the note text below 83, the cell's
// text from 83.
std::string TextField(int version, const std::string& caption, const std::string& text)
{
    std::string field = R"({"kind": "textfield", "caption": ")" + caption + R"(", "text": ")" + text + "\"";
    if (version >= 83)
        field += R"(, "cell": {"switch": 640, "type": 1, "text": ")" + text + "\"}";
    return field + "}";
}

std::string DestinationField(int version, const std::string& entry)
{
    const std::string list = R"(["Printer", "Selector", "Clipboard", "E-Mail", "Fax"])";
    const std::string names[] = {"Printer", "Selector", "Clipboard", "E-Mail", "Fax"};
    int selected = 0;
    for (int i = 0; i < 5; ++i)
        if (names[i] == entry)
            selected = i;
    if (version >= 83)
        return R"({"kind": "combobox", "caption": "Destination", "cell": {"switch": 640, "type": 5, "vt_switch": 256, "list": )" +
               list + R"(, "combo": )" + std::to_string(selected) + "}}";
    return R"({"kind": "combobox", "caption": "Destination", "list": )" + list +
           R"(, "selected": )" + std::to_string(selected) + "}";
}

CReportNode* ImportReport(CImport& import, const std::string& children, int version)
{
    const std::string folder = testsupport::MakeTempFolder("oldreport");
    const std::string recipe = RootRecipe(version, R"({"kind": "report", "caption": "Weekly", "children": [)" +
                                                       children + R"(]}, {"kind": "note", "caption": "after", "text": "y"})");
    const HRESULT hr = import.RunRecipe(recipe, folder);
    EXPECT_EQ(hr, S_OK) << import.ErrorMessage();
    if (FAILED(hr))
        return nullptr;
    auto* pReport = dynamic_cast<CReportNode*>(import.File().GetFileItem()->GetNode(0, 0));
    if (pReport)
        pReport->MakeSureLoaded();
    return pReport;
}

struct ReportRow {
    std::string name;
    int version;
    std::string destination;   // the entry chosen; empty for no Destination field
    int expected;
};

class OldReport : public ::testing::TestWithParam<ReportRow> {};

TEST_P(OldReport, BecomesACurrentReportWithItsParts)
{
    const ReportRow& row = GetParam();
    const int v = row.version;
    std::string fields = TextField(v, "Marker", "Mark " + kComment) + "," +
                         TextField(v, "Report Text", "Line one\\rLine two") + "," +
                         TextField(v, "To", "anna@example.org " + kComment) + "," + TextField(v, "CC", "cc@example.org") +
                         "," + TextField(v, "BCC", "bcc@example.org") + "," +
                         TextField(v, "Subject", "Week " + kComment);
    if (!row.destination.empty())
        fields += "," + DestinationField(v, row.destination);
    std::unique_ptr<testsupport::CExpectedAssertions> noDestination;
    if (row.destination.empty())
        noDestination = std::make_unique<testsupport::CExpectedAssertions>(
            std::vector<std::string>{"rptdUnknown != report.GetDestination()"},
            testsupport::CExpectedAssertions::Match::Whole);
    CImport import;
    CReportNode* pReport = ImportReport(import, fields, v);
    ASSERT_NE(pReport, nullptr) << import.Tree();
    EXPECT_EQ(pReport->GetCaption(), "Weekly");
    EXPECT_EQ(static_cast<int>(pReport->GetDestination()), row.expected);
    EXPECT_EQ(pReport->GetChildrenAllCount(), 0) << "the fields become no items";
    EXPECT_NE(import.Tree().find("note after\n| y\n"), std::string::npos) << import.Tree();

    // The subject and the marker lose the command (a comment of kind 'N'
    // leaves its first text); the addresses keep it as it stands.
    const std::string command = "\x01" "CN0hidden\x03shown\x02";
    EXPECT_EQ(pReport->GetTo(), "anna@example.org " + command);
    EXPECT_EQ(pReport->GetCC(), "cc@example.org");
    EXPECT_EQ(pReport->GetBCC(), "bcc@example.org");
    EXPECT_EQ(pReport->GetSubject(), "Week hidden");
    EXPECT_EQ(pReport->GetMarker(), "Mark hidden");

    CRowBytes bytes;
    pReport->GetData().GetBuffer(bytes);
    const std::string rtf(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
    EXPECT_EQ(convtest::UnrtfText(rtf, testsupport::MakeTempFolder("oldreportrtf")), "Line one\nLine two");
    EXPECT_TRUE(pReport->GetData().GetImportedFromOldVer());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OldReport,
    ::testing::Values(ReportRow{"V80Printer", 80, "Printer", 1}, ReportRow{"V80Selector", 80, "Selector", 2},
                      ReportRow{"V80Clipboard", 80, "Clipboard", 3}, ReportRow{"V80EMail", 80, "E-Mail", 4},
                      // A text that names no destination prints.
                      ReportRow{"V80OtherTextPrints", 80, "Fax", 1},
                      ReportRow{"V93Clipboard", 93, "Clipboard", 3}, ReportRow{"V93EMail", 93, "E-Mail", 4},
                      // Before 76 no reference byte follows the form.
                      ReportRow{"V75Clipboard", 75, "Clipboard", 3},
                      ReportRow{"NoDestinationGoesToTheSelector", 93, "", 2}),
    RowName<ReportRow>);

// Exported into an old file, a current report is the old form again: read
// back it has its marker, its text, its destination and, sent by mail, its
// lines; the fields of another destination's mail are not written.
struct ExportRow {
    std::string name;
    int destination;
    bool mailLines;
};

class OldReportExport : public ::testing::TestWithParam<ExportRow> {};

TEST_P(OldReportExport, ReadsBackWithItsParts)
{
    const ExportRow& row = GetParam();
    const std::string folder = testsupport::MakeTempFolder("reportexport");
    convtest::CRecordingOptions options;
    CDataFileDocument file(&options);
    ASSERT_EQ(file.Create(folder + "/source.wd3"), S_OK);
    auto* report = dynamic_cast<CReportNode*>(file.GetDocument().CreateNode(NT_REPORT, false));
    ASSERT_NE(report, nullptr);
    report->SetCaption("Weekly");
    report->SetMarker("Week 12");
    report->SetDestination(static_cast<EReportDestination>(row.destination));
    report->SetTo("anna@example.org");
    report->SetCC("cc@example.org");
    report->SetBCC("bcc@example.org");
    report->SetSubject("The week");
    const std::string rtf = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 Line {\b one}\par Line two\par})";
    report->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                 "Line one\nLine two\n", false, true);
    file.GetFileItem()->AddNode(report);

    CLegacyImport converter;
    ASSERT_EQ(converter.SaveFile(*file.GetFileItem(), folder + "/out.wd2", false), S_OK);

    convtest::CImport import;
    ASSERT_EQ(import.Run(folder + "/out.wd2", folder + "/back.wd3"), S_OK) << import.ErrorMessage();
    auto* back = dynamic_cast<CReportNode*>(import.File().GetFileItem()->GetNode(0, 0));
    ASSERT_NE(back, nullptr) << import.Tree();
    back->MakeSureLoaded();
    EXPECT_EQ(back->GetCaption(), "Weekly");
    EXPECT_EQ(back->GetMarker(), "Week 12");
    EXPECT_EQ(static_cast<int>(back->GetDestination()), row.destination);
    EXPECT_EQ(back->GetChildrenAllCount(), 0);
    EXPECT_EQ(back->GetTo(), row.mailLines ? "anna@example.org" : "");
    EXPECT_EQ(back->GetCC(), row.mailLines ? "cc@example.org" : "");
    EXPECT_EQ(back->GetBCC(), row.mailLines ? "bcc@example.org" : "");
    EXPECT_EQ(back->GetSubject(), row.mailLines ? "The week" : "");
    CRowBytes bytes;
    back->GetData().GetBuffer(bytes);
    const std::string text(reinterpret_cast<const char*>(bytes.GetBuffer()), bytes.GetBufferSize());
    EXPECT_EQ(convtest::UnrtfText(text, testsupport::MakeTempFolder("reportexportrtf")), "Line one\nLine two");
}

INSTANTIATE_TEST_SUITE_P(Rows, OldReportExport,
                         ::testing::Values(ExportRow{"Printer", 1, false}, ExportRow{"Selector", 2, false},
                                           ExportRow{"Clipboard", 3, false}, ExportRow{"EMail", 4, true}),
                         RowName<ExportRow>);

}  // namespace
