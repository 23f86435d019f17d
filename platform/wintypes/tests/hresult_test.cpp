/*
 * Checks how HRESULT values are classified, built from Win32 and errno codes, and turned into
 * message text. Each row of kTextCases runs as its own parameterised test, which looks up a code
 * without inserts and compares the whole string, line ending included. The remaining tests cover
 * the success and failure macros, placeholder replacement and errno conversion.
 */
#include "platform/wintypes/hresult.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

struct TextCase {
    // Becomes the suffix of the generated test name, so it must be unique in the table and use
    // just letters, digits or underscores.
    const char* name;
    HRESULT code;
    const char* text;
};

// The plain Win32 row casts a bare 2, so the lookup must also accept codes that lack the 0x8007
// prefix.
const TextCase kTextCases[] = {
    {"ok", S_OK, "The operation completed successfully.\r\n"},
    {"fail", E_FAIL, "Unspecified error\r\n"},
    {"outOfMemory", E_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
    {"invalidArg", E_INVALIDARG, "The parameter is incorrect.\r\n"},
    {"storageNotFoundKeepsInsert", STG_E_FILENOTFOUND, "%1 could not be found.\r\n"},
    {"shareViolation", STG_E_SHAREVIOLATION, "A share violation has occurred.\r\n"},
    {"docfileCorrupt", STG_E_DOCFILECORRUPT, "The docfile has been corrupted.\r\n"},
    {"classString", CO_E_CLASSSTRING, "Invalid class string\r\n"},
    {"classNotRegistered", REGDB_E_CLASSNOTREG, "Class not registered\r\n"},
    {"dispatchTypeMismatch", DISP_E_TYPEMISMATCH, "Type mismatch.\r\n"},
    {"plainWin32CodeAsHresult", static_cast<HRESULT>(ERROR_FILE_NOT_FOUND),
     "The system cannot find the file specified.\r\n"},
    {"unknownGivesEmpty", _HR(0x8004DEAD), ""},
};

class HresultText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HresultText, MatchesTheSystemTable)
{
    EXPECT_EQ(GetSystemMessageText(GetParam().code), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Codes, HresultText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Hresult, SucceededAndFailed)
{
    EXPECT_TRUE(SUCCEEDED(S_OK));
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_FALSE(SUCCEEDED(E_FAIL));
    EXPECT_TRUE(FAILED(STG_E_REVERTED));
    // Wrapping adds the failure and facility bits, so 5 becomes 0x80070005, while 0 stays S_OK.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), E_ACCESSDENIED);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
}

TEST(Hresult, InsertsReplacePlaceholders)
{
    const char* inserts[] = {"Report.wd3"};
    EXPECT_EQ(GetSystemMessageText(STG_E_FILENOTFOUND, inserts, 1), "Report.wd3 could not be found.\r\n");
    EXPECT_EQ(GetSystemMessageText(STG_E_INVALIDHEADER, inserts, 1),
              "The file Report.wd3 is not a valid compound file.\r\n");
}

TEST(Hresult, ErrnoMapsToWindowsCodesOrKeepsItsText)
{
    EXPECT_EQ(HRESULT_FROM_ERRNO(ENOENT), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(HRESULT_FROM_ERRNO(ENOSPC), HRESULT_FROM_WIN32(ERROR_DISK_FULL));
    EXPECT_EQ(HRESULT_FROM_ERRNO(EACCES), E_ACCESSDENIED);
    // The errno text must be recoverable from the code alone, ending in CR LF as the system
    // messages do.
    HRESULT io = HRESULT_FROM_ERRNO(EIO);
    EXPECT_TRUE(FAILED(io));
    EXPECT_EQ(GetSystemMessageText(io), "Input/output error\r\n");
}

}  // namespace
