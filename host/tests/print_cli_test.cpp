// qbx print in fresh processes: a data file made by qbx add, with topics
// expanded and collapsed, notes in non-ASCII text, an attachment, a divider
// and a picture, printed into a PDF file that poppler's pdftotext and
// pdfimages read back; the data file keeps its bytes and its time; without
// a file to print to, the job in the system's default queue. And the
// command lines qbx refuses, with their exit codes and one-line errors.
#include "host/tests/qbx_run.h"

#include "tests/support/cupsserver.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qbxtest::Result;
using qbxtest::RunQbx;
using qbxtest::Trim;

using testsupport::Words;

class QbxPrint : public ::testing::Test {
protected:
    QbxPrint() : m_Folder(testsupport::MakeTempFolder("qbxprint")), m_File(m_Folder + "/garden.wd3") {}

    void SetUp() override
    {
        const Result made = RunQbx({"new", m_File});
        ASSERT_EQ(made.code, 0) << made.output;
    }

    // Adds an item and gives its identifier.
    std::string Add(const std::vector<std::string>& args)
    {
        std::vector<std::string> line = {"add", m_File};
        line.insert(line.end(), args.begin(), args.end());
        const Result added = RunQbx(line);
        EXPECT_EQ(added.code, 0) << added.output;
        return Trim(added.output);
    }

    std::string m_Folder, m_File;
};

// Each item's text once, in print order; the data file as it was.
TEST_F(QbxPrint, APdfHoldsEachItemsTextOnceInPrintOrderAndTheFileStaysAsItWas)
{
    const std::string garden = Add({"--kind", "topic", "--caption", "Garden", "--expanded"});
    Add({"--kind", "note", "--caption", "Roses", "--text", "Grüße aus Köln ✓", "--parent", garden});
    const std::string beds = Add({"--kind", "topic", "--caption", "Beds", "--expanded", "--parent", garden});
    Add({"--kind", "note", "--caption", "Tulips", "--text", "Zwiebeln im Herbst", "--parent", beds});
    const std::string shed = Add({"--kind", "topic", "--caption", "Shed", "--parent", garden});
    Add({"--kind", "note", "--caption", "Tools", "--text", "Spaten und Harke", "--parent", shed});
    testsupport::WriteFile(m_Folder + "/plan.txt", "beds and paths");
    Add({"--kind", "attachment", "--file", m_Folder + "/plan.txt", "--parent", garden});
    Add({"--kind", "divider", "--caption", "Sommerhälfte", "--parent", garden});
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c",
                                       "import sys\nfrom PIL import Image\n"
                                       "Image.new('RGB', (96, 48), (200, 30, 30)).save(sys.argv[1])",
                                       m_Folder + "/rose.png"}),
              0);
    Add({"--kind", "image", "--file", m_Folder + "/rose.png", "--parent", garden});

    struct stat before {};
    ASSERT_EQ(::stat(m_File.c_str(), &before), 0);
    const std::string bytes = testsupport::ReadFile(m_File);
    const std::string pdf = m_Folder + "/garden.pdf";
    const Result printed = RunQbx({"print", m_File, garden, "--to", pdf});
    ASSERT_EQ(printed.code, 0) << printed.output;
    EXPECT_EQ(printed.output, "");

    const std::vector<std::string> words = Words(testsupport::ReadPdfText(pdf));
    auto at = [&](const std::string& word) {
        EXPECT_EQ(std::count(words.begin(), words.end(), word), 1) << word;
        return std::find(words.begin(), words.end(), word) - words.begin();
    };
    // The collapsed topic's summary holds its note's text.
    const std::vector<std::string> order = {"Grüße", "Köln", "✓", "Zwiebeln", "Herbst", "Harke", "plan.txt",
                                            "Sommerhälfte"};
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
    std::string images;
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/pdfimages", "-list", pdf}, &images), 0);
    // The standard environment fits pictures to the page: the picture fills
    // the print width (over 7 inches at 600 dots an inch), twice as wide as
    // high. The rules of the divider are pictures one dot high.
    std::istringstream lines(images);
    bool bFound = false;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string page, num, type;
        int width = 0, height = 0;
        if (fields >> page >> num >> type >> width >> height && type == "image" && height > 100) {
            EXPECT_GT(width, 7 * 600) << images;
            EXPECT_NEAR(width, 2 * height, 2) << images;
            bFound = true;
        }
    }
    EXPECT_TRUE(bFound) << images;

    struct stat after {};
    ASSERT_EQ(::stat(m_File.c_str(), &after), 0);
    EXPECT_EQ(testsupport::ReadFile(m_File), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Mail, a delivery, a form, a database and a record of it, a calendar, its
// month topic and a task of it, a filter, a report and a form's field,
// printed by qbx through hidden form and calendar windows: each item's
// text in print order (the record's once in its database and once alone,
// the task's in each calendar item, the form's value again through its
// field); the file as it was.
TEST_F(QbxPrint, OtherKindsPrintTheirTextsInPrintOrderAndTheFileStaysAsItWas)
{
    const std::string seeds = Add({"--kind", "note", "--caption", "Seeds", "--text", "Saatgut kommt im März"});
    const Result email = RunQbx({"convert", m_File, seeds, "--kind", "email"});
    ASSERT_EQ(email.code, 0) << email.output;
    const std::string supplier = Add({"--kind", "topic", "--caption", "Gärtnerei Wurzel"});
    const Result delivery = RunQbx({"convert", m_File, supplier, "--kind", "delivery"});
    ASSERT_EQ(delivery.code, 0) << delivery.output;
    const std::string form = Add({"--kind", "form", "--caption", "Order"});
    const Result customer = RunQbx({"field", m_File, form, "--kind", "text", "--caption", "Customer"});
    ASSERT_EQ(customer.code, 0) << customer.output;
    ASSERT_EQ(RunQbx({"record", m_File, form, "Customer=Adelheid"}).code, 0);
    const std::string stock = Add({"--kind", "database", "--caption", "Stock"});
    ASSERT_EQ(RunQbx({"field", m_File, stock, "--kind", "text", "--caption", "Plant"}).code, 0);
    ASSERT_EQ(RunQbx({"record", m_File, stock, "Plant=Anemone"}).code, 0);
    const Result begonie = RunQbx({"record", m_File, stock, "Plant=Begonie"});
    ASSERT_EQ(begonie.code, 0) << begonie.output;
    // The calendar prints the year of its planner's date, today's.
    const std::time_t now = std::time(nullptr);
    const std::string year = std::to_string(std::localtime(&now)->tm_year + 1900);
    const std::string task =
        Add({"--kind", "task", "--begin", year + "-01-15 09:00", "--end", year + "-01-15 10:00", "--text", "Zahnarzt"});
    const std::string filter = Add({"--kind", "filter", "--caption", "Saatkataloge"});
    const std::string report = Add({"--kind", "report", "--caption", "Monatsbericht"});
    // An object made from a file keeps no picture of its own: its caption.
    testsupport::WriteFile(m_Folder + "/plan.txt", "beds and paths");
    const std::string object = Add({"--kind", "ole", "--file", m_Folder + "/plan.txt", "--caption", "Gartenplan"});
    const Result tree = RunQbx({"tree", m_File});
    ASSERT_EQ(tree.code, 0) << tree.output;
    auto idOf = [&](const std::string& kindAndCaption) {
        std::istringstream lines(tree.output);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string word, id, rest, caption;
            std::string kind;
            while (fields >> word && word.front() != '{')
                kind += (kind.empty() ? "" : " ") + word;
            id = word;
            while (fields >> rest)
                caption += (caption.empty() ? "" : " ") + rest;
            if (kind + ":" + caption == kindAndCaption)
                return id;
        }
        ADD_FAILURE() << kindAndCaption << " not in\n" << tree.output;
        return std::string();
    };
    const std::string calendar = idOf("Calendar:Main Calendar");
    const std::string january = idOf("Calendar Topic:January");

    struct stat before {};
    ASSERT_EQ(::stat(m_File.c_str(), &before), 0);
    const std::string bytes = testsupport::ReadFile(m_File);
    const std::string pdf = m_Folder + "/other.pdf";
    const Result printed = RunQbx({"print", m_File, Trim(email.output), Trim(delivery.output), form, stock,
                                   Trim(begonie.output), calendar, january, task, filter, report, object,
                                   Trim(customer.output), "--to", pdf});
    ASSERT_EQ(printed.code, 0) << printed.output;
    const std::string text = testsupport::ReadPdfText(pdf);
    const std::vector<std::string> words = Words(text);
    // A report without rows prints its conversion's empty text field; the
    // field prints its value through the form's window.
    const std::vector<std::string> expected = {"Saatgut",  "März",     "Wurzel",        "Adelheid", "Anemone",
                                               "Begonie",  "Begonie",  "Zahnarzt",      "Zahnarzt", "Zahnarzt",
                                               "Saatkataloge", "Report", "Gartenplan", "Adelheid"};
    std::vector<std::string> seen;
    std::copy_if(words.begin(), words.end(), std::back_inserter(seen),
                 [&](const std::string& w) { return std::find(expected.begin(), expected.end(), w) != expected.end(); });
    EXPECT_EQ(seen, expected) << text;

    struct stat after {};
    ASSERT_EQ(::stat(m_File.c_str(), &after), 0);
    EXPECT_EQ(testsupport::ReadFile(m_File), bytes);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

// Without --to the job goes to the environment's printer, the system's
// default queue (a private print service's), whose document holds the
// items' texts in order; no PDF file is written beside the data file.
TEST_F(QbxPrint, WithoutAFileTheJobGoesToTheDefaultPrinter)
{
    testsupport::CCupsServer server;
    std::string why;
    ASSERT_TRUE(server.Start(&why)) << why;
    const std::string first = Add({"--kind", "note", "--caption", "Roses", "--text", "Rosen schneiden im März"});
    const std::string second = Add({"--kind", "note", "--caption", "Tulips", "--text", "Tulpen im Herbst"});
    const Result printed = RunQbx({"print", m_File, first, second});
    ASSERT_EQ(printed.code, 0) << printed.output;
    ASSERT_TRUE(server.WaitForJobs(1));
    const std::vector<std::string> documents = server.SpooledDocuments();
    ASSERT_EQ(documents.size(), 1u);
    const std::vector<std::string> words = Words(testsupport::ReadPdfText(documents.front()));
    EXPECT_EQ(words, (std::vector<std::string> {"Rosen", "schneiden", "im", "März", "Tulpen", "im", "Herbst"}));
    for (const auto& entry : std::filesystem::directory_iterator(m_Folder))
        EXPECT_NE(entry.path().extension(), ".pdf") << entry.path();
}

// What qbx print refuses: exit code, one line naming what is wrong, and no
// file left behind.
TEST_F(QbxPrint, RefusalsSayWhatIsWrongInOneLine)
{
    const std::string note = Add({"--kind", "note", "--caption", "Roses", "--text", "Prune in March"});
    const std::string missing = "{00000000-0000-0000-0000-0000000000AB}";
    const std::string out = m_Folder + "/out.pdf";
    const struct {
        const char* name;
        std::vector<std::string> prefix;
        std::vector<std::string> args;
        int code;
        std::string said;
    } rows[] = {
        {"NoItem", {}, {"print", m_File}, 2, "ID"},
        {"NotAnIdentifier", {}, {"print", m_File, "roses"}, 2, "roses"},
        {"UnknownItem", {}, {"print", m_File, missing, "--to", out}, 1, missing},
        {"UnknownEnvironment", {}, {"print", m_File, note, "--environment", "Labels", "--to", out}, 1, "Labels"},
        {"UnwritablePath", {}, {"print", m_File, note, "--to", m_Folder + "/no/such/folder/out.pdf"}, 1,
         "/no/such/folder/out.pdf"},
        {"MissingModule", {"/usr/bin/env", "QBX_PRINT_MODULE=" + m_Folder + "/libnone.so"},
         {"print", m_File, note, "--to", out}, 1, "printing module"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Result result = RunQbx(row.args, row.prefix);
        EXPECT_EQ(result.code, row.code) << result.output;
        EXPECT_NE(result.output.find(row.said), std::string::npos) << result.output;
        if (row.code == 1) {
            EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1) << result.output;
        }
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(m_Folder + "/no"));
    }
}

}  // namespace
