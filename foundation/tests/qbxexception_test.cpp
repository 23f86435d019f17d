/*
 * Checks how CQBXException composes its text, keeps its source position, absorbs COM, system and
 * standard errors, and reports itself. A raise normally runs in a lambda given to Caught, which
 * hands the exception back as a value, so that the test can compare its fields or GetErrorMessage
 * with exact text. Some state lives outside the exception: the thread's pending COM error object,
 * the static report owner and the application thread id. Tests that set one of the first two clear
 * it again, or a later test would see it. The last test covers the thread counter.
 */
#include "foundation/ApplicationThread.h"
#include "foundation/QBUIThread.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Returns a copy, so the checks run after the handler has ended. An exception of another type is
// not caught here and fails the test through the framework.
CQBXException Caught(const std::function<void()>& raise)
{
    try {
        raise();
    } catch (const CQBXException& e) {
        return e;
    }
    // A fatal assertion needs a function returning void, so the failure is only recorded. The
    // caller goes on with a default exception, whose empty texts and line -1 usually fail its next
    // checks too.
    ADD_FAILURE() << "nothing was raised";
    return {};
}

// One row of input to RaiseError with the text and line expected back. The name becomes the test's
// suffix, so it must be unique and made of letters, digits or underscores. Null description,
// details or file means that the part is not given.
struct Composition {
    const char* name;
    const char* description;
    const char* details;
    const char* file;
    int line;
    const char* message;
    int storedLine;
};

// The "Details:" heading separates a description from details and is left out when either is
// missing. The source needs a file, and its line is shown in brackets from 0 upwards: "f.cpp" with
// 0 gives "Source:f.cpp(0).", while -5 is stored as -1 and gives "Source:store.cpp." with no
// brackets. "Error occured" stands in when both texts are null or empty.
const Composition kCompositions[] = {
    {"nothingGivesErrorOccured", nullptr, nullptr, nullptr, -1, "Error occured", -1},
    {"detailsWithSourceAndLine", nullptr, "p != NULL", "main", 12, "p != NULL\r\nSource:main(12).", 12},
    {"negativeLineKeepsMinusOne", "Cannot save", "disk full", "store.cpp", -5,
     "Cannot save\r\nDetails:\r\ndisk full\r\nSource:store.cpp.", -1},
    {"descriptionWithoutDetailsHasNoHeading", "Cannot save", nullptr, nullptr, 3, "Cannot save", 3},
    {"detailsWithoutDescriptionHaveNoHeading", nullptr, "x > 0", nullptr, -1, "x > 0", -1},
    {"emptyTextsCountAsNone", "", "", "f.cpp", 0, "Error occured\r\nSource:f.cpp(0).", 0},
    {"lineWithoutFileIsNotShown", "d", "e", nullptr, 9, "d\r\nDetails:\r\ne", 9},
};

class ExceptionComposition : public ::testing::TestWithParam<Composition> {};

TEST_P(ExceptionComposition, BuildsTheReportedText)
{
    const Composition& c = GetParam();
    CQBXException e = Caught([&] { CQBXException::RaiseError(c.description, c.details, c.file, c.line); });
    EXPECT_EQ(e.GetErrorMessage(), c.message);
    EXPECT_EQ(e.m_nLine, c.storedLine);
    // A null file is stored as an empty string, and the expected value has to be mapped the same
    // way because a string cannot be compared with a null pointer.
    EXPECT_EQ(e.m_csFile, c.file ? c.file : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExceptionComposition, ::testing::ValuesIn(kCompositions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QBXException, DefaultIsEmptyWithLineMinusOne)
{
    CQBXException e;
    EXPECT_TRUE(e.m_csFile.empty());
    EXPECT_TRUE(e.m_csDescription.empty());
    EXPECT_TRUE(e.m_csDetails.empty());
    EXPECT_EQ(e.m_nLine, -1);
}

TEST(QBXException, PrependDescriptionPutsTheNewestFirst)
{
    CQBXException e = Caught([] { CQBXException::RaiseError("C", nullptr, nullptr, -1); });
    e.PrependDescription("B");
    // Null must add neither text nor a separator; otherwise an extra blank line would show up
    // between "A" and "B" below.
    e.PrependDescription(nullptr);
    e.PrependDescription("A");
    EXPECT_EQ(e.m_csDescription, "A\r\n\r\nB\r\n\r\nC");
    // With nothing to stand in front of, the prepended text is stored alone, without a trailing
    // blank line.
    CQBXException empty;
    empty.PrependDescription("only");
    EXPECT_EQ(empty.m_csDescription, "only");
}

TEST(QBXException, InnerExceptionTravelsInTheDetails)
{
    CQBXException inner = Caught([] { CQBXException::RaiseError("inner", "why", "in.cpp", 5); });
    // The whole message of the inner exception, with its own heading and source, becomes the outer
    // one's details. The outer message therefore has two "Details:" headings and ends with the
    // sources from the inside out: in.cpp(5), then out.cpp(77).
    CQBXException outer = Caught([&] { CQBXException::RaiseError(inner, "outer", "out.cpp", 77); });
    EXPECT_EQ(outer.m_csDetails, "inner\r\nDetails:\r\nwhy\r\nSource:in.cpp(5).");
    EXPECT_EQ(outer.GetErrorMessage(),
              "outer\r\nDetails:\r\ninner\r\nDetails:\r\nwhy\r\nSource:in.cpp(5).\r\nSource:out.cpp(77).");
}

TEST(QBXException, StdExceptionAddsWhat)
{
    // The what() text goes on a new line of the description, not into the details.
    CQBXException e = Caught([] { CQBXException::RaiseError(std::runtime_error("bad"), "Loading", "a.cpp", 1); });
    EXPECT_EQ(e.m_csDescription, "Loading\r\nbad");
    EXPECT_TRUE(e.m_csDetails.empty());
    // An empty what() adds no line break either, so a null description stays an empty string.
    CQBXException noWhat = Caught([] { CQBXException::RaiseError(std::runtime_error(""), nullptr, nullptr, -1); });
    EXPECT_EQ(noWhat.m_csDescription, "");
}

TEST(QBXException, HresultWithoutPendingErrorUsesTheSystemText)
{
    // With no pending error object the details come from the system's message table. No insert is
    // supplied on this path, so the placeholder %1 stays in the text, as does the line break that
    // ends it.
    CQBXException e = Caught([] { CQBXException::RaiseError(STG_E_FILENOTFOUND, "Open", "f.cpp", 2); });
    EXPECT_EQ(e.m_csDescription, "Open");
    EXPECT_EQ(e.m_csDetails, "%1 could not be found.\r\n");
    // The system has no text for this code. The details stay empty, and the message is then the
    // description alone, without a heading.
    CQBXException unknown = Caught([] { CQBXException::RaiseError(_HR(0x8004DEAD), "X", nullptr, -1); });
    EXPECT_EQ(unknown.m_csDetails, "");
    EXPECT_EQ(unknown.GetErrorMessage(), "X");
}

TEST(QBXException, HresultWithPendingErrorTakesItsDescriptionAndLeavesItPending)
{
    IErrorInfo* info = CreateErrorInfoObject("The cipher failed");
    SetErrorInfo(0, info);
    // SetErrorInfo holds its own reference, so the local one is released here and the object lives
    // on as the thread's pending error.
    info->Release();
    CQBXException e = Caught([] { CQBXException::RaiseError(E_FAIL, "Encrypt", "c.cpp", 3); });
    EXPECT_EQ(e.m_csDescription, "Encrypt\r\nThe cipher failed");
    EXPECT_TRUE(e.m_csDetails.empty());
    IErrorInfo* still = nullptr;
    // S_OK proves that raising left an object pending. GetErrorInfo also removes it from the
    // thread and passes its reference to the caller, which keeps it from leaking into later tests.
    // The assertion comes before Release because the pointer is null when nothing was pending.
    ASSERT_EQ(GetErrorInfo(0, &still), S_OK);
    still->Release();
}

TEST(QBXException, PendingErrorWithEmptyDescriptionFallsBackToTheSystemText)
{
    IErrorInfo* info = CreateErrorInfoObject("");
    SetErrorInfo(0, info);
    info->Release();
    // An object without text is no use as a description, so the text for the HRESULT is taken and
    // goes to the details, as if nothing had been pending.
    CQBXException e = Caught([] { CQBXException::RaiseError(E_ACCESSDENIED, "Open", nullptr, -1); });
    EXPECT_EQ(e.m_csDetails, "Access is denied.\r\n");
    IErrorInfo* taken = nullptr;
    // Takes away whatever is still pending, so that the following tests start with a clear thread.
    // Whether an object is left is not asserted, hence the null check.
    GetErrorInfo(0, &taken);
    if (taken)
        taken->Release();
}

TEST(QBXException, ComErrorWithoutDescriptionTextBeginsWithCrLf)
{
    // The _com_error takes over the reference it is given, so there is no Release here.
    _com_error error(E_FAIL, CreateErrorInfoObject("from the server"));
    CQBXException e = Caught([&] { CQBXException::RaiseError(error, nullptr, nullptr, -1); });
    // The line break is put in front of the COM text even when there is no description before it,
    // unlike the case of an empty what().
    EXPECT_EQ(e.m_csDescription, "\r\nfrom the server");
    // Without an error object the HRESULT's system text is used, and it lands in the details while
    // the description stays as given.
    _com_error bare(E_OUTOFMEMORY);
    CQBXException fallback = Caught([&] { CQBXException::RaiseError(bare, "Copy", nullptr, -1); });
    EXPECT_EQ(fallback.m_csDescription, "Copy");
    EXPECT_EQ(fallback.m_csDetails, "Not enough memory resources are available to complete this operation.\r\n");
}

TEST(QBXException, RaiseTracesOneLineThenTheStack)
{
    // Declared before the token, so that the vector outlives the sink that writes to it.
    std::vector<logbook::Line> lines;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken token([&](const logbook::Line& line) { lines.push_back(line); });
    Caught([] { CQBXException::RaiseError("desc", "det", "file.cpp", 4); });
    // Expects the text line first and the stack trace second. The text line lists description,
    // details, file and line, separated by commas.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Throw exception: desc, det, file.cpp, 4\n");
    EXPECT_EQ(lines[1].kind, logbook::LineKind::StackTrace);
}

TEST(QBXException, MacrosRaiseWithExpressionAndDescription)
{
    int* p = nullptr;
    // The macro passes the expression's source text as details, and the file and line of the place
    // where it stands.
    CQBXException verify = Caught([&] { QBX_VERIFY(p != nullptr); });
    EXPECT_EQ(verify.m_csDetails, "p != nullptr");
    EXPECT_TRUE(verify.m_csDescription.empty());
    // Only the file name is searched for, because the path in front of it depends on how the
    // compiler was called.
    EXPECT_NE(verify.m_csFile.find("qbxexception_test.cpp"), std::string::npos);
    EXPECT_GT(verify.m_nLine, 0);
    CQBXException raise = Caught([] { QBX_RAISE("Unknown element type"); });
    EXPECT_EQ(raise.m_csDescription, "Unknown element type");
}

// An exception code and the details text that the translator must give for it.
struct StructuredCase {
    DWORD code;
    const char* text;
};

class StructuredExceptionText : public ::testing::TestWithParam<StructuredCase> {};

TEST_P(StructuredExceptionText, TranslatesTheCode)
{
    // The translator is called directly with a code, so no real fault is needed. GetParam is
    // static, which is why the lambda captures nothing.
    CQBXException e = Caught([] { StructuredExceptionsTranslator(GetParam().code, nullptr); });
    EXPECT_EQ(e.m_csDescription, "Structured exception");
    EXPECT_EQ(e.m_csDetails, GetParam().text);
    EXPECT_EQ(e.m_nLine, -1);
    EXPECT_TRUE(e.m_csFile.empty());
}

// The texts are compared letter for letter. The last row has no text of its own in the translator
// and is reported by its number, in lower-case hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Codes, StructuredExceptionText,
    ::testing::Values(
        StructuredCase{0xC0000005, "Error. Memory access violation"},
        StructuredCase{0xC000008C, "Error. Array bounds exceeded"},
        StructuredCase{0xC000008D, "Error. Operand in a floating-point operation is denormal"},
        StructuredCase{0xC000008E, "Error. Floating dividing by zero"},
        StructuredCase{0xC000008F, "Error. The result of a floating-point operation cannot be represented "
                                   "exactly as a decimal fraction"},
        StructuredCase{0xC0000090, "Error. Float invalid operation"},
        StructuredCase{0xC0000091, "Error. Floating owerflow"},
        StructuredCase{0xC0000092,
                       "Error. The stack overflowed or underflowed as the result of a floating-point operation"},
        StructuredCase{0xC0000093, "Error. Floating underflow"},
        StructuredCase{0xC0000094, "Error. Integer dividing by zero"},
        StructuredCase{0xC0000095, "Error. Integer owerflow"},
        StructuredCase{0xE06D7363, "Error. Unrecognized exception code 0xe06d7363"}),
    [](const auto& info) {
        // Four letters, eight hexadecimal digits and the closing zero take 13 of the 16 bytes, as
        // in "codeC0000005".
        char name[16];
        std::snprintf(name, sizeof name, "code%08X", info.param.code);
        return std::string(name);
    });

TEST(ErrorMessage, SystemTextWithInsert)
{
    // The second argument fills %1 in the system text. The cast is needed because an HRESULT is
    // signed while the function takes a DWORD.
    EXPECT_EQ(GetErrorMessage(static_cast<DWORD>(STG_E_FILENOTFOUND), "data.wd3"), "data.wd3 could not be found.\r\n");
    EXPECT_EQ(GetErrorMessage(ERROR_ACCESS_DENIED, nullptr), "Access is denied.\r\n");
    // A code without system text gives an empty string, even when an insert is supplied.
    EXPECT_EQ(GetErrorMessage(0x8004DEAD, "x"), "");
}

// Copies each message into a string, so the records do not depend on how long the caller's pointer
// stays valid.
class RecordingOwner : public IReportOwner {
public:
    std::vector<std::string> reports;
    void Report(const char* message) override { reports.emplace_back(message); }
};

// Prompts are recorded by m_prompt, so the tests can check what a user would have been shown. The
// report owner is static and points to a local of the test body; the destructor resets it so that
// the next test does not inherit a dead pointer.
class ReportErrorTest : public ::testing::Test {
protected:
    ui::CScopedHeadlessPrompt m_prompt;
    ~ReportErrorTest() override { CQBXException::SetReportOwner(nullptr); }
};

TEST_F(ReportErrorTest, WindowFormWithoutOwnerShowsNothing)
{
    CQBXException e = Caught([] { CQBXException::RaiseError("d", nullptr, nullptr, -1); });
    // Precondition for the rest: an owner left from another test would receive the report and the
    // check on the prompt would prove nothing.
    ASSERT_FALSE(CQBXException::HasReportOwner());
    e.ReportError(nullptr);
    EXPECT_TRUE(m_prompt.GetRecords().empty());
}

TEST_F(ReportErrorTest, WindowFormHandsTheMessageToTheOwner)
{
    RecordingOwner owner;
    CQBXException::SetReportOwner(&owner);
    EXPECT_EQ(CQBXException::GetReportOwner(), &owner);
    CQBXException e = Caught([] { CQBXException::RaiseError("d", "x", "f", 1); });
    std::vector<logbook::Line> lines;
    {
        // The inner block ends the sink before the checks, so that only the lines traced by
        // ReportError are collected.
        testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
        logbook::CSinkToken token([&](const logbook::Line& line) { lines.push_back(line); });
        e.ReportError(nullptr);
    }
    EXPECT_EQ(owner.reports, std::vector<std::string>{"d\r\nDetails:\r\nx\r\nSource:f(1)."});
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Error:\nd\r\nDetails:\r\nx\r\nSource:f(1).\n");
    EXPECT_EQ(lines[1].text, "Exception handled\n");
}

TEST_F(ReportErrorTest, ShowFormUsesTheErrorDialogOnTheApplicationThread)
{
    RecordingOwner owner;
    CQBXException::SetReportOwner(&owner);
    // Makes the test's own thread the application thread, which is the condition for the error
    // dialog.
    SetApplicationThreadId(GetCurrentThreadId());
    CQBXException e = Caught([] { CQBXException::RaiseError("d", "the details", "f", 1); });
    e.ReportError(nullptr, "Saving", true);
    auto records = m_prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ui::CHeadlessPrompt::Kind::ErrorDialog);
    // The caller's text takes the place of the description: "d" and the source are absent, and
    // only the details follow.
    EXPECT_EQ(records[0].text, "Error: Saving\r\nthe details\r\n");
    EXPECT_TRUE(owner.reports.empty());   // the owner is not used by this form
}

TEST_F(ReportErrorTest, ShowFormUsesAMessageBoxOnOtherThreads)
{
    SetApplicationThreadId(GetCurrentThreadId());
    CQBXException e = Caught([] { CQBXException::RaiseError("d", "details", nullptr, -1); });
    // Never used as a real window; the value is only compared with the recorded owner.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    // Any thread other than the one registered above gets the message box. The join makes the
    // record complete before it is read.
    std::thread([&] { e.ReportError(owner, "Mail", true); }).join();
    auto records = m_prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].kind, ui::CHeadlessPrompt::Kind::MessageBox);
    EXPECT_EQ(records[0].caption, "Error");
    EXPECT_EQ(records[0].type, MB_OK);
    EXPECT_EQ(records[0].owner, owner);
    EXPECT_EQ(records[0].text, "Error: Mail\r\ndetails\r\n");
}

TEST_F(ReportErrorTest, ShowFormWithoutShowOnlyTraces)
{
    CQBXException e = Caught([] { CQBXException::RaiseError("d", "x", nullptr, -1); });
    std::vector<logbook::Line> lines;
    {
        testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
        logbook::CSinkToken token([&](const logbook::Line& line) { lines.push_back(line); });
        // The percent sign shows that the text is traced as data: taken as a format, "% d" would
        // be a conversion. The traced line also carries the whole message, description included,
        // which the dialog text leaves out.
        e.ReportError(nullptr, "100% done", false);
    }
    EXPECT_TRUE(m_prompt.GetRecords().empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Error: 100% done\r\nd\r\nDetails:\r\nx\r\n");
}

TEST(ThreadCount, CountsObjectsFromConstructionToDestruction)
{
    CQBThreadManager never;
    EXPECT_EQ(never.GetThreadsCount(), 0);
    // Must be declared before the threads, since locals die in reverse order and a thread object
    // uncounts itself at its manager when destroyed.
    CQBThreadManager manager;
    // Neither thread is ever started; constructing the object is enough to be counted. Two made
    // and one destroyed leave 1.
    auto first = std::make_unique<CQBUIThread>(manager);
    auto second = std::make_unique<CQBUIThread>(manager);
    first.reset();
    EXPECT_EQ(manager.GetThreadsCount(), 1);
    CQBThreadManager copy;
    // Assignment carries the present count over to the copy.
    copy = manager;
    EXPECT_EQ(copy.GetThreadsCount(), 1);
}

}  // namespace
