// The mail logs' file (missing, unreadable, cut short, sorted by bytes, 64-bit
// times), the date header against Python's reading of it, and the account
// folders' names.
#include "corestore/document/DataFileDocument.h"
#include "corestore/mail/QBXMailAccount.h"
#include "platform/mailwire/tests/servers.h"
#include "platform/wintypes/clock.h"
#include "postoffice/MailLog.h"
#include "postoffice/MailThreads.h"
#include "postoffice/Mailer.h"
#include "postoffice/MessageDate.h"
#include "tests/support/faultfs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace {

// Pins a UID-to-time log, a date parser and the names made for account folders and message files,
// using real files in temporary folders. The log tests put raw bytes beside the CMailLog calls, so
// they hold both the text form, with UID, blank and time on each line, and the entries in memory.
// Dates are compared with what a Python script prints, and folder names are asked of a mailer
// built on a document with its own account collection. This helper replaces a file's content in
// binary mode, so line feeds reach the disk unchanged.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class MailLogFile : public ::testing::Test {
protected:
    // Ends in a slash because the tests join file names straight onto it.
    std::string m_sFolder = testsupport::MakeTempFolder("maillog") + "/";
};

TEST_F(MailLogFile, AMissingFileIsAnEmptyLogAndAnUnreadableOneFails)
{
    CMailLog log(m_sFolder);
    // The entry is there so that the empty log afterwards proves that loading drops earlier
    // content, even when there is no file.
    log.Add("x", 5);
    EXPECT_TRUE(log.Load("mail"));
    EXPECT_TRUE(log.IsEmpty());
    // A folder in the place of the file cannot be read, also by root.
    std::filesystem::create_directory(m_sFolder + "mail.log");
    // Filled again, since a failed load must also leave the log empty and not with old entries.
    log.Add("x", 5);
    EXPECT_FALSE(log.Load("mail"));
    EXPECT_TRUE(log.IsEmpty());
}

struct LoadRow {
    const char* name;
    const char* bytes;
    std::vector<std::pair<std::string, std::int64_t>> entries;
};

class MailLogLoad : public MailLogFile, public ::testing::WithParamInterface<LoadRow> {};

TEST_P(MailLogLoad, ReadsWhatTheLinesHold)
{
    WriteBytes(m_sFolder + "mail.log", GetParam().bytes);
    CMailLog log(m_sFolder);
    ASSERT_TRUE(log.Load("mail"));
    // The entries come in key order, so a row must list its expected pairs sorted by UID.
    std::vector<std::pair<std::string, std::int64_t>> got(log.GetEntries().begin(), log.GetEntries().end());
    EXPECT_EQ(got, GetParam().entries);
}

// A malformed line ends the reading without making the load fail: in "a 1\nbroken\nc 3\n" the
// entry before the bad line stays, c is never reached, and Load still returns true.
INSTANTIATE_TEST_SUITE_P(
    Rows, MailLogLoad,
    ::testing::Values(
        LoadRow{"LastLineWithoutLineFeed", "a 1\nb 2", {{"a", 1}, {"b", 2}}},
        LoadRow{"LineWithoutBlankEndsReading", "a 1\nbroken\nc 3\n", {{"a", 1}}},
        LoadRow{"LineWithoutNumberEndsReading", "a 1\nb x\nc 3\n", {{"a", 1}}},
        LoadRow{"LaterLineOfAUidWins", "a 1\na 7\n", {{"a", 7}}},
        LoadRow{"NegativeTime", "a -5\n", {{"a", -5}}},
        LoadRow{"TimeBeyond2038", "a 4102444800\n", {{"a", 4102444800}}},
        LoadRow{"EmptyFile", "", {}}),
    [](const ::testing::TestParamInfo<LoadRow>& info) { return std::string(info.param.name); });

TEST_F(MailLogFile, EntriesAreWrittenInByteOrderAndReadBack)
{
    CMailLog log(m_sFolder);
    log.Add("a0", 3);
    // B is byte 66 and a is byte 97, so B1 is written first although it was added last. The time
    // is above 2147483647 and would not survive a 32-bit field.
    log.Add("B1", 4102444800);
    ASSERT_TRUE(log.Save("unsaved"));
    EXPECT_EQ(testsupport::ReadFile(m_sFolder + "unsaved.log"), "B1 4102444800\na0 3\n");
    CMailLog again(m_sFolder);
    ASSERT_TRUE(again.Load("unsaved"));
    EXPECT_EQ(again.GetEntries(), log.GetEntries());
}

TEST_F(MailLogFile, AppendingAddsALineAndCutsOffOneACrashLeftShort)
{
    const std::string path = m_sFolder + "unsaved.log";
    CMailLog log(m_sFolder);
    // Appending keeps the order of the calls, b before a, where Save would sort them.
    ASSERT_TRUE(log.Append("unsaved", "b", 2));
    ASSERT_TRUE(log.Append("unsaved", "a", 1));
    EXPECT_EQ(testsupport::ReadFile(path), "b 2\na 1\n");
    // The file that Append creates is readable and writable by its owner alone.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The same UID again: the later line wins when read.
    ASSERT_TRUE(log.Append("unsaved", "b", 7));
    CMailLog back(m_sFolder);
    ASSERT_TRUE(back.Load("unsaved"));
    EXPECT_EQ(back.GetEntries(), (std::map<std::string, std::int64_t>{{"a", 1}, {"b", 7}}));
    // A line the crash cut short would have made one UID of two.
    WriteBytes(path, "a 1\nhalf-written-ui");
    ASSERT_TRUE(log.Append("unsaved", "c", 3));
    EXPECT_EQ(testsupport::ReadFile(path), "a 1\nc 3\n");
    WriteBytes(path, "torn");
    // With no line feed anywhere, the cut goes back to the start of the file and only the new line
    // is left.
    ASSERT_TRUE(log.Append("unsaved", "d", 4));
    EXPECT_EQ(testsupport::ReadFile(path), "d 4\n");
    // A log that is a folder cannot be appended to.
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
    EXPECT_FALSE(log.Append("unsaved", "e", 5));
}

TEST_F(MailLogFile, AnAppendLeftForALaterFlushFlushesNothing)
{
    const std::string path = m_sFolder + "unsaved.log";
    CMailLog log(m_sFolder);
    // Every flush fails: only the appends that flush meet one.
    testsupport::CFailingFileSystem fs(1, testsupport::EFailure::ForGood,
                                       testsupport::EFileStep::Sync | testsupport::EFileStep::SyncFolder);
    // Declared after fs, so it is destroyed first and the failing file system is still alive while
    // it is being uninstalled.
    testsupport::CInstalledFileSystem installed(fs);
    ASSERT_TRUE(log.Append("unsaved", "a", 1, false));
    ASSERT_TRUE(log.Append("unsaved", "b", 2, false));
    // Zero shows that no flush was attempted, which a true result alone would not prove.
    EXPECT_EQ(fs.GetCount(), 0);
    EXPECT_EQ(testsupport::ReadFile(path), "a 1\nb 2\n");
    // Without the last argument Append flushes, so it meets the failure and reports it.
    EXPECT_FALSE(log.Append("unsaved", "c", 3));
    EXPECT_GE(fs.GetCount(), 1);
}

TEST_F(MailLogFile, AddingTwiceKeepsOneEntryWithTheLaterTime)
{
    wintypes::CScopedManualClock clock;
    CMailLog log(m_sFolder);
    log.Add("u");
    const std::int64_t first = log.GetTime("u");
    // The clock advances in milliseconds and the log holds seconds: 5000 here becomes the 5
    // expected below.
    clock.Advance(5000);
    log.Add("u");
    EXPECT_EQ(log.GetCount(), 1u);
    EXPECT_EQ(log.GetTime("u"), first + 5);
    // An absent UID gives 0, the same as an entry whose time is 0; Contains tells the two apart.
    EXPECT_EQ(log.GetTime("absent"), 0);
}

TEST_F(MailLogFile, SynchronisingWithALogOfNoneOfTheUidsEmptiesIt)
{
    CMailLog log(m_sFolder), server;
    log.Add("a", 1);
    log.Add("b", 2);
    // The other log serves as the list of UIDs to keep: a is not in it and goes, b stays.
    server.Add("b", 0);
    log.Synchronize(server);
    EXPECT_FALSE(log.Contains("a"));
    EXPECT_TRUE(log.Contains("b"));
    // An empty list clears the log, so a caller must not pass one that merely failed to fill.
    log.Synchronize(CMailLog());
    EXPECT_TRUE(log.IsEmpty());
}

// --- The date header ------------------------------------------------------------------------------

struct DateRow {
    const char* name;
    const char* text;
};

std::vector<DateRow> DateRows()
{
    // Each text is pasted between single quotes in the script, so it must hold no quote or
    // backslash. It also needs a zone, or Python would use the machine's local time. The carrying
    // rows cross a year: 00:10 +0200 on 1 Jan 2010 is 22:10 UTC on 31 Dec 2009, and 23:50 -0130 on
    // 31 Dec 2009 is 01:20 UTC on 1 Jan 2010.
    return {
        {"NumericZone", "Tue, 1 Mar 2011 00:30:00 +0100"},
        {"GmtBeforeMonthEnd", "28 Feb 2011 23:30:00 GMT"},
        {"LeapDay", "29 Feb 2012 10:00:00 GMT"},
        {"NoSecondsEst", "1 Jan 2010 01:00 EST"},
        {"CarriesBackOverYearEnd", "Fri, 1 Jan 2010 00:10:00 +0200"},
        {"CarriesOnOverYearEnd", "31 Dec 2009 23:50:00 -0130"},
        {"TwoDigitYearNineties", "3 Apr 97 12:00:00 PDT"},
        {"TwoDigitYearTwenties", "3 Apr 21 12:00:00 CDT"},
        {"LowerCaseMonthAndZone", "15 dec 2020 08:00:00 mst"},
        {"Year2100", "1 Jan 2100 00:00:00 +0000"},
        {"UniversalZ", "5 Nov 2024 17:45:09 Z"},
        {"UtZone", "5 Nov 2024 17:45:09 UT"},
    };
}

TEST(MessageDates, GiveTheInstantsPythonGives)
{
    const std::vector<DateRow> rows = DateRows();
    const std::string folder = testsupport::MakeTempFolder("dates");
    std::string script = "import email.utils\nfor t in [";
    for (const DateRow& row : rows)
        script += "'" + std::string(row.text) + "',";
    script += "]:\n    print(int(email.utils.parsedate_to_datetime(t).timestamp()))\n";
    WriteBytes(folder + "/dates.py", script);
    // A nonzero exit, for instance because Python rejects a row, stops the test before any
    // comparison.
    ASSERT_EQ(mailtest::RunProgram({"/usr/bin/python3", folder + "/dates.py"}, folder + "/out.txt"), 0);
    std::istringstream out(testsupport::ReadFile(folder + "/out.txt"));
    for (const DateRow& row : rows) {
        std::int64_t expected = 0;
        // The script prints one number per row in table order, so the two are matched by position
        // alone.
        ASSERT_TRUE(out >> expected) << row.name;
        EXPECT_EQ(ParseMessageDate(row.text), expected) << row.name << ": " << row.text;
    }
    // The Part's own pair names one instant.
    EXPECT_EQ(ParseMessageDate("Tue, 1 Mar 2011 00:30:00 +0100"), ParseMessageDate("28 Feb 2011 23:30:00 GMT"));
}

TEST(MessageDates, FormsItDoesNotKnowGiveNoDate)
{
    // Refused are a missing zone, a month other than the three-letter English form, days 0 and 32,
    // and the years 1969 and 3001. No value, rather than 0, keeps a refusal apart from the epoch
    // itself.
    for (const char* text : {"", "1 Mar 2011 00:30:00", "Tue, 1 Mrz 2011 00:30:00 +0100", "32 Jan 2011 00:00:00 GMT",
                             "0 Jan 2011 00:00:00 GMT", "1 Jan 1969 00:00:00 GMT", "1 Jan 3001 00:00:00 GMT",
                             "x Jan 2011 00:00:00 GMT", "1 January 2011 00:00:00 GMT"})
        EXPECT_EQ(ParseMessageDate(text), std::nullopt) << text;
}

// --- Account folders ---------------------------------------------------------------------------

class AccountFolders : public ::testing::Test {
protected:
    AccountFolders()
    {
        m_Doc.GetDocument().SetMailAccounts(&m_Accounts);
        m_pMailer = std::make_unique<CMailer>(&m_Doc.GetDocument());
        m_pMailer->SetDataDirectory(m_sData + "/");
    }
    ~AccountFolders() override
    {
        // The mailer goes first because it was given the document's address. The document then
        // lets go of the accounts, which are declared after it and so destroyed before it.
        m_pMailer.reset();
        m_Doc.GetDocument().SetMailAccounts(nullptr);
    }
    int Add(const std::string& name)
    {
        auto pAccount = std::make_unique<CQBXMailAccount>();
        pAccount->SetName(name);
        m_Accounts.AddAccount(std::move(pAccount));
        // The pointer was moved away, so the ID is read from the collection's last account, the
        // one just added.
        return m_Accounts.GetAccount(m_Accounts.GetCount() - 1).GetAccountID();
    }

    std::string m_sData = testsupport::MakeTempFolder("folders");
    CDataFileDocument m_Doc{nullptr, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CQBXMailAccountCollection m_Accounts;
    std::unique_ptr<CMailer> m_pMailer;
};

TEST_F(AccountFolders, NamesAreCleanedAndClashingNamesKeptApart)
{
    const int office = Add("Home/Office: main");
    const int clash = Add("Home_Office__main");
    const int unicode = Add("Grüße");
    const int dots = Add("..");
    // Named after the number that the account called ".." falls back to, to force a clash with it.
    const int digits = Add(std::to_string(dots));
    // Slash, colon and blank each become one underscore, which makes this name equal to the next
    // account's; that one gets its ID appended.
    EXPECT_EQ(m_pMailer->GetAccountFolderPart(office), "Home_Office__main");
    EXPECT_EQ(m_pMailer->GetAccountFolderPart(clash), "Home_Office__main_" + std::to_string(clash));
    // Replacement goes by bytes: the two letters outside ASCII take two bytes each in UTF-8, hence
    // four underscores.
    EXPECT_EQ(m_pMailer->GetAccountFolderPart(unicode), "Gr____e");
    EXPECT_EQ(m_pMailer->GetAccountFolderPart(dots), std::to_string(dots));
    EXPECT_NE(m_pMailer->GetAccountFolderPart(digits), m_pMailer->GetAccountFolderPart(dots));
    EXPECT_EQ(m_pMailer->GetAccountFolderPart(999), "999");
    const std::string folder = m_pMailer->GetAccountFolder(office);
    EXPECT_EQ(folder, m_sData + "/E-mail backup/Home_Office__main/");
    // The data folder was new and empty, so asking for the path has also created the directories.
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(AccountFolders, ARelativeDataDirectoryGivesNoFolder)
{
    const int id = Add("a");
    // A relative path would depend on the working directory, so the answer is an empty string, as
    // it is without a data directory.
    m_pMailer->SetDataDirectory("relative/dir/");
    EXPECT_EQ(m_pMailer->GetAccountFolder(id), "");
    m_pMailer->SetDataDirectory("");
    EXPECT_EQ(m_pMailer->GetAccountFolder(id), "");
}

TEST(EmlFileNames, StayPlainNamesInsideTheFolder)
{
    // The ten characters replaced include the control character at the end; letters and digits
    // stay as they are.
    EXPECT_EQ(CMailReceivingThread::GetEmlFileName("00000001a/b\\c:d*e?f\"g<h>i|j\x01"), "00000001a_b_c_d_e_f_g_h_i_j_.eml");
    EXPECT_EQ(CMailReceivingThread::GetEmlFileName(".."), "__.eml");
    EXPECT_EQ(CMailReceivingThread::GetEmlFileName("."), "_.eml");
}

}  // namespace
