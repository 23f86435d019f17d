// A settings routine against files written by hand: what storing writes,
// byte for byte, what loading reads back, and that loading and saving a
// file keeps every entry that no routine knows.
#include "profilestore/IniFile.h"
#include "profilestore/tests/options_routine.h"

#include "tests/support/testfolders.h"
#include "plaintools/FontUtils.h"

#include <gtest/gtest.h>

namespace {

using inifiletest::COptions;

std::string Fixture(const char* name)
{
    return testsupport::ReadFile(std::string(INIFILE_TEST_DATA) + "/" + name);
}

void ExpectSameOptions(const COptions& a, const COptions& b)
{
    EXPECT_EQ(a.bAutoSave, b.bAutoSave);
    EXPECT_EQ(a.nInterval, b.nInterval);
    EXPECT_EQ(a.nUnchanged, b.nUnchanged);
    EXPECT_EQ(a.nColor, b.nColor);
    EXPECT_EQ(a.wPort, b.wPort);
    EXPECT_EQ(a.cSeparator, b.cSeparator);
    EXPECT_EQ(a.cZeta, b.cZeta);
    EXPECT_EQ(a.fZoom, b.fZoom);
    EXPECT_EQ(a.dRatio, b.dRatio);
    EXPECT_EQ(a.strUser, b.strUser);
    EXPECT_EQ(a.dtStart, b.dtStart);
    EXPECT_EQ(a.odtLast.m_dt, b.odtLast.m_dt);
    // Only the low 32 bits of a time are kept.
    EXPECT_EQ(a.tmStamp.GetTime() & 0xFFFFFFFF, b.tmStamp.GetTime());
    // The version and size fields of a printer record are not read back.
    EXPECT_EQ(a.dmSetup.dmFields, b.dmSetup.dmFields);
    EXPECT_EQ(a.dmSetup.dmOrientation, b.dmSetup.dmOrientation);
    EXPECT_EQ(a.dmSetup.dmPaperLength, b.dmSetup.dmPaperLength);
    EXPECT_EQ(a.dmSetup.dmPrintQuality, b.dmSetup.dmPrintQuality);
    EXPECT_EQ(a.dmSetup.dmTTOption, b.dmSetup.dmTTOption);
    EXPECT_STREQ(reinterpret_cast<const char*>(a.dmSetup.dmDeviceName),
                 reinterpret_cast<const char*>(b.dmSetup.dmDeviceName));
    EXPECT_TRUE(a.rcWindow == b.rcWindow);
    EXPECT_TRUE(a.ptPos == b.ptPos);
    EXPECT_TRUE(a.szSize == b.szSize);
    EXPECT_TRUE(a.lfFont == b.lfFont);
    EXPECT_EQ(b.wpMain.length, 44u);
    EXPECT_EQ(a.wpMain.showCmd, b.wpMain.showCmd);
    EXPECT_EQ(a.wpMain.ptMinPosition, b.wpMain.ptMinPosition);
    EXPECT_EQ(a.wpMain.ptMaxPosition, b.wpMain.ptMaxPosition);
    EXPECT_EQ(a.wpMain.rcNormalPosition, b.wpMain.rcNormalPosition);
    EXPECT_EQ(a.recent, b.recent);
}

TEST(IniFileFixtureBytes, StoringRoutineWritesTheHandWrittenFile)
{
    std::string folder = testsupport::MakeTempFolder();
    CIniFile ini(folder + "/", true);
    COptions options = inifiletest::ChangedOptions();
    inifiletest::SerializeOptions(ini, options);
    ASSERT_TRUE(ini.Save());

    EXPECT_EQ(ini.GetFullFileName(), folder + "/Quillbox.ini");
    EXPECT_EQ(testsupport::ReadFile(folder + "/Quillbox.ini"), Fixture("storing_routine.ini"));
    EXPECT_FALSE(testsupport::FileExists(folder + "/Quillbox.ini.bak"));   // nothing was there to copy
}

TEST(IniFileFixtureBytes, LoadingRoutineReadsTheHandWrittenFileBack)
{
    std::string folder = testsupport::MakeTempFolder();
    testsupport::WriteFile(folder + "/Quillbox.ini", Fixture("storing_routine.ini"));
    CIniFile ini(folder + "/", false);
    ASSERT_TRUE(ini.Load());
    COptions loaded;
    inifiletest::SerializeOptions(ini, loaded);
    ExpectSameOptions(inifiletest::ChangedOptions(), loaded);
}

TEST(IniFileFixtureBytes, LoadThenSaveKeepsEveryUnknownEntry)
{
    // Unknown sections and keys, a section given twice, bytes of the older
    // code page, a key without "=", spaces around "=": all stay. The known
    // keys take the stored values, and one stored at its default goes.
    std::string folder = testsupport::MakeTempFolder();
    std::string input = Fixture("with_unknown.ini");
    testsupport::WriteFile(folder + "/Quillbox.ini", input);
    CIniFile ini(folder + "/", true);
    ASSERT_TRUE(ini.Load());
    COptions options = inifiletest::ChangedOptions();
    inifiletest::SerializeOptions(ini, options);
    ASSERT_TRUE(ini.Save());

    EXPECT_EQ(testsupport::ReadFile(folder + "/Quillbox.ini"), Fixture("with_unknown_saved.ini"));
    EXPECT_EQ(testsupport::ReadFile(folder + "/Quillbox.ini.bak"), input);
}

TEST(IniFileFixtureBytes, SavedFileLoadsAndSavesToTheSameBytes)
{
    std::string folder = testsupport::MakeTempFolder();
    std::string saved = Fixture("with_unknown_saved.ini");
    testsupport::WriteFile(folder + "/Quillbox.ini", saved);
    CIniFile ini(folder + "/", true);
    ASSERT_TRUE(ini.Load());
    ASSERT_TRUE(ini.Save());
    EXPECT_EQ(testsupport::ReadFile(folder + "/Quillbox.ini"), saved);
}

}  // namespace
