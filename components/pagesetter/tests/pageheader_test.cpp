// The page header's text and settings: the macros of its format over any
// text, the settings file's keys and their defaults, the alignment read back
// within its range, and a cleared format turning the header off.
#include "components/pagesetter/PrntEngn.h"

#include "corestore/document/QBX.h"

#include "platform/wintypes/timetypes.h"
#include "plaintools/WinDateTime.h"
#include "profilestore/IniFile.h"

#include "fuzz/pageheader_body.h"
#include "tests/support/corpusfiles.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One format and the text it must give for a page number. Date and time stand as marks because
// they are known only when the test runs.
struct FormatRow {
    const char* name;
    const char* format;
    int page;
    // The expansion, with "<D>" and "<T>" for today's date and the time.
    const char* expanded;
};

class PageHeaderFormat : public ::testing::TestWithParam<FormatRow> {};

TEST_P(PageHeaderFormat, ExpandsTheMacrosOfTheFormat)
{
    const FormatRow& row = GetParam();
    const std::string date = WinDateTime::GetDate(CDate(CTime::GetCurrentTime()), 0);
    std::string expected = row.expanded;
    // Each search starts again from the beginning, which ends because the inserted date does not
    // contain the mark. A row may hold the mark more than once, as BothCases does.
    for (std::size_t at; (at = expected.find("<D>")) != std::string::npos;)
        expected.replace(at, 3, date);
    // The time of day is the one thing that moves while the test runs.
    const std::string time = WinDateTime::GetTime(CTime::GetCurrentTime());
    for (std::size_t at; (at = expected.find("<T>")) != std::string::npos;)
        expected.replace(at, 3, time);
    // The expected time is fetched just before this call to keep the two clock readings close
    // together.
    EXPECT_EQ(CPrintEngine::ProcessPageHeaderFmtStr(row.format, row.page), expected);
}

// A percent sign is dropped and makes the next character a macro: p, d and t in either case are
// replaced, and any other character stands for itself. A second percent does not print one but
// leaves the macro open, so "%%p" on page 12 gives 12 and "%%x" gives x. A percent with nothing
// behind it vanishes. Bytes of a character beyond ASCII pass through unchanged, even after a
// percent sign.
INSTANTIATE_TEST_SUITE_P(
    Pagesetter, PageHeaderFormat,
    ::testing::Values(FormatRow {"TheDefaultOnPageThree", "page %p", 3, "page 3"},
                      FormatRow {"DateAndTimeApartByABlank", "%d %T", 1, "<D> <T>"},
                      FormatRow {"APercentAtTheEndGivesNothing", "50%", 1, "50"},
                      FormatRow {"TwoPercentsMakeTheNextAMacro", "%%p|%%x", 12, "12|x"},
                      FormatRow {"AnyOtherMacroIsItself", "%x%Y%%%%", 1, "xY"},
                      FormatRow {"BothCases", "%P %p %D %d", 7, "7 7 <D> <D>"},
                      FormatRow {"CharactersBeyondAsciiStay", "Seite %P – Überblick %é", 2, "Seite 2 – Überblick é"},
                      FormatRow {"Empty", "", 4, ""},
                      FormatRow {"APageNumberOfManyDigits", "%p", 123456, "123456"}),
    RowName<FormatRow>);

class PageHeaderSettings : public ::testing::Test {
protected:
    // The header settings are static members of CPrintEngine and outlive each test, so they are
    // reset both before and after it.
    PageHeaderSettings() : m_Folder(testsupport::MakeTempFolder("header")) { CPrintEngine::Reset(); }
    ~PageHeaderSettings() override { CPrintEngine::Reset(); }

    // Reads the section from a settings file of these lines.
    void Read(const std::string& lines)
    {
        const std::string path = m_Folder + "/" + CIniFile::GetFileName();
        testsupport::WriteFile(path, "\r\n[Print]\r\n" + lines);
        // Opened for reading, which makes ReadWriteINI fill the settings from the file. The full
        // path is given here, where the writing test gives the folder.
        CIniFile ini(path, false);
        ASSERT_TRUE(ini.Load());
        ASSERT_TRUE(ini.SetSection("Print"));
        CPrintEngine::ReadWriteINI(ini);
    }

    std::string m_Folder;
};

TEST_F(PageHeaderSettings, ASettingsFileWithoutTheKeysGivesTheDefaults)
{
    // Set away from the defaults first, so that the checks prove that a missing key overwrites the
    // old value instead of leaving it.
    CPrintEngine::m_printPageHeader = 1;
    CPrintEngine::m_pageHeaderFmt = "changed";
    CPrintEngine::m_pageHeaderAlign = phaRight;
    Read("Other=1\r\n");
    EXPECT_EQ(CPrintEngine::m_printPageHeader, 0);
    EXPECT_FALSE(CPrintEngine::m_pageHeaderOnTop);
    EXPECT_EQ(CPrintEngine::m_pageHeaderFmt, "page %p");
    EXPECT_EQ(CPrintEngine::m_nonScaledFontSize, 10);
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, phaCenter);
    EXPECT_STREQ(CPrintEngine::m_PageHeaderLogFont.lfFaceName, "Arial");
}

TEST_F(PageHeaderSettings, AnAlignmentReadOutsideItsRangeIsHeldToIt)
{
    // A number past the last alignment becomes the last one and a negative number the first, so
    // the setting always holds a real alignment. Out-of-range values do not fall back to the
    // default, which is centred.
    Read("PageHeaderAlign=7\r\n");
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, phaRight);
    Read("PageHeaderAlign=-1\r\n");
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, phaLeft);
}

TEST_F(PageHeaderSettings, WrittenAndReadBackTheyAreAsTheyWereWithoutAFontHeight)
{
    CPrintEngine::m_printPageHeader = 1;
    CPrintEngine::m_pageHeaderOnTop = true;
    // Percent signs and a dash beyond ASCII must pass through the file unchanged.
    CPrintEngine::m_pageHeaderFmt = "%D — %p";
    CPrintEngine::m_nonScaledFontSize = -13;
    CPrintEngine::m_pageHeaderAlign = phaLeft;
    SetLogFontFaceName(CPrintEngine::m_PageHeaderLogFont, "Liberation Serif");
    // The same height as the size setting above, yet only that setting is stored. After reading,
    // the font's own height is expected to be 0.
    CPrintEngine::m_PageHeaderLogFont.lfHeight = -13;
    CPrintEngine::m_PageHeaderLogFont.lfItalic = 1;
    {
        // The writer lives in a block of its own, so it is saved and gone before the file is
        // opened again.
        CIniFile ini(m_Folder + "/", true);
        ASSERT_TRUE(ini.SetSection("Print"));
        CPrintEngine::ReadWriteINI(ini);
        ASSERT_TRUE(ini.Save());
    }
    const std::string text = testsupport::ReadFile(m_Folder + "/" + CIniFile::GetFileName());
    // The alignment is stored as a number, with left as 0. Changing the order of the enumerators
    // would change the meaning of existing settings files.
    EXPECT_NE(text.find("PageHeaderAlign=0"), std::string::npos) << text;
    // Without this reset the static settings would still hold the values just written, and the
    // checks below would pass even if nothing were read.
    CPrintEngine::Reset();
    CIniFile ini(m_Folder + "/", false);
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.SetSection("Print"));
    CPrintEngine::ReadWriteINI(ini);
    EXPECT_EQ(CPrintEngine::m_printPageHeader, 1);
    EXPECT_TRUE(CPrintEngine::m_pageHeaderOnTop);
    EXPECT_EQ(CPrintEngine::m_pageHeaderFmt, "%D — %p");
    EXPECT_EQ(CPrintEngine::m_nonScaledFontSize, -13);
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, phaLeft);
    EXPECT_STREQ(CPrintEngine::m_PageHeaderLogFont.lfFaceName, "Liberation Serif");
    EXPECT_EQ(CPrintEngine::m_PageHeaderLogFont.lfItalic, 1);
    EXPECT_EQ(CPrintEngine::m_PageHeaderLogFont.lfHeight, 0) << "the size has a key of its own";
}

TEST_F(PageHeaderSettings, ClearingTheFormatTurnsTheHeaderOffAndKeepsTheRest)
{
    CQBX document;
    CEnvironments environments;
    environments.push_back(new CPrinterEnvironment);
    // SetPageHeader is called on an engine, though the settings it changes are the static ones
    // that every engine shares.
    CPrintEngine engine(document, LOGFONTA{}, environments, 0);
    CPrintEngine::m_printPageHeader = 1;
    CPrintEngine::m_pageHeaderFmt = "kept %p";
    CPrintEngine::m_pageHeaderOnTop = true;
    CPrintEngine::m_pageHeaderAlign = phaRight;
    SetLogFontFaceName(CPrintEngine::m_PageHeaderLogFont, "Liberation Mono");
    LOGFONTA other;
    SetLogFontFaceName(other, "Liberation Serif");
    // Font, position and alignment all differ from the current settings, so taking over any of
    // them along with the empty format would show below.
    engine.SetPageHeader("", &other, false, phaLeft);
    EXPECT_EQ(CPrintEngine::m_printPageHeader, 0);
    EXPECT_EQ(CPrintEngine::m_pageHeaderFmt, "kept %p");
    EXPECT_TRUE(CPrintEngine::m_pageHeaderOnTop);
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, phaRight);
    EXPECT_STREQ(CPrintEngine::m_PageHeaderLogFont.lfFaceName, "Liberation Mono");
    // A format turns it on with all that is given; no font is Arial.
    engine.SetPageHeader("new %p", nullptr, false, phaCenter);
    EXPECT_EQ(CPrintEngine::m_printPageHeader, 1);
    EXPECT_EQ(CPrintEngine::m_pageHeaderFmt, "new %p");
    EXPECT_FALSE(CPrintEngine::m_pageHeaderOnTop);
    EXPECT_EQ(CPrintEngine::m_pageHeaderAlign, phaCenter);
    EXPECT_STREQ(CPrintEngine::m_PageHeaderLogFont.lfFaceName, "Arial");
}

// The fuzz target's corpus, replayed through its body.
const char* const kTargets[] = {"page_header"};

// Each corpus file becomes a test of its own, so a failure names the input that caused it.
class PageHeaderCorpus : public ::testing::TestWithParam<testsupport::CorpusFile> {};

TEST_P(PageHeaderCorpus, KeepsItsInvariants)
{
    // The path is built from the corpus folder, the target and the file name. The content is kept
    // with its length, so zero bytes within it do not cut it short.
    const std::string bytes =
        testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + GetParam().target + "/" + GetParam().name);
    EXPECT_TRUE(pageheaderfuzz::Run(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The target names select which subfolders of the corpus are replayed; an input added to one of
// them is picked up without a change here.
INSTANTIATE_TEST_SUITE_P(Corpus, PageHeaderCorpus,
                         ::testing::ValuesIn(testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets)),
                         testsupport::CorpusFileName());

}  // namespace
