// Printer environments in the settings file: what the host writes, read by
// Python's configparser under the keys and at the times they are written,
// and read back equal; missing keys and damaged values give the defaults
// environment's, field by field; the device-mode text keeps what it does
// not hold; DEVNAMES blocks; the stored default printer.
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/tests/TestPrintViews.h"
#include "profilestore/IniFile.h"

#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// Builds the device mode the tests share: landscape A4, one copy, 300 dpi, collated. Fields not
// set here stay zero, and the copy stops one byte short of the name array, so a long name still
// ends in a zero.
DEVMODEA Printer(const char* name)
{
    DEVMODEA dm{};
    std::strncpy(reinterpret_cast<char*>(dm.dmDeviceName), name, CCHDEVICENAME - 1);
    // Appears as 1025 in the device-mode texts, which hold decimal numbers.
    dm.dmSpecVersion = 0x0401;
    dm.dmDriverVersion = 3;
    // Deliberately not the 156 that the texts give as size, so the expectations show that the text
    // does not copy this field.
    dm.dmSize = 148;
    dm.dmDriverExtra = 0;
    // These flags add up to 1 + 2 + 32768 = 32771, the fifth number of the device-mode text.
    // Collation itself has no place in that text, only its flag has.
    dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COLLATE;
    dm.dmOrientation = DMORIENT_LANDSCAPE;
    dm.dmPaperSize = DMPAPER_A4;
    dm.dmCopies = 1;
    dm.dmPrintQuality = 300;
    dm.dmYResolution = 300;
    dm.dmCollate = 1;
    return dm;
}

// Every field the settings file keeps, as text, to compare environments.
std::string Stored(const CPrinterEnvironment& env)
{
    std::string print, label;
    env.PrintInfoToString(print);
    env.LabelInfoToString(label);
    // Only the device-mode text is compared, not the m_hDevMode block, so an environment holding
    // just a block ends in an empty last part.
    return env.m_EnvironmentName + "|" + print + "|" + label + "|" + env.m_DriverName + "|" + env.m_DeviceName + "|" +
           env.m_PortName + "|" + env.m_DevModeText;
}

// Gives each test a settings file in a temporary folder of its own. Write and ReadInto go through
// the host's CIniFile, while WriteRaw and PythonReads bypass it, so that a mistake made alike in
// writing and reading cannot cancel out.
class EnvironmentsIni : public ::testing::Test {
protected:
    EnvironmentsIni() : m_Folder(testsupport::MakeTempFolder("envini")) {}

    std::string Path() const { return m_Folder + "/" + CIniFile::GetFileName(); }

    // ReadWriteINI serves both directions; the true given to CIniFile here makes it write. The
    // position in the list becomes the number at the end of the keys, such as Settings0 and
    // Settings1.
    void Write(CEnvironments& environments, CPrinterEnvironment& defaults)
    {
        CIniFile ini(m_Folder + "/", true);
        ini.SetSection("Print Environments");
        for (std::size_t i = 0; i < environments.size(); ++i)
            environments[i]->ReadWriteINI(static_cast<int>(i), ini, defaults);
        // Nothing is read from disk by the other helpers until this has succeeded. A failed ASSERT
        // leaves only this helper, not the test that called it.
        ASSERT_TRUE(ini.Save());
    }

    // The index selects the numbered keys and need not match a position in any list. What the file
    // does not give is taken from the defaults passed in.
    void ReadInto(CPrinterEnvironment& env, int index, CPrinterEnvironment& defaults)
    {
        CIniFile ini(m_Folder + "/", false);
        ASSERT_TRUE(ini.Load());
        ini.SetSection("Print Environments");
        env.ReadWriteINI(index, ini, defaults);
    }

    void WriteRaw(const std::string& keys)
    {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before ReadInto opens the file. Each call replaces the whole file.
        std::ofstream(Path()) << "\r\n[Print Environments]\r\n" << keys;
    }

    // The section as Python's configparser reads it: key=value lines.
    std::map<std::string, std::string> PythonReads()
    {
        std::string out;
        // The raw parser leaves percent signs alone, and optionxform=str keeps the case of the
        // keys, which configparser would otherwise turn to lower case. The file is read as UTF-8,
        // so names beyond ASCII are checked too.
        const int code = testsupport::RunProcess(
            {"/usr/bin/python3", "-c",
             "import configparser,sys\n"
             "c=configparser.RawConfigParser(); c.optionxform=str\n"
             "c.read(sys.argv[1], encoding='utf-8')\n"
             "for k,v in c['Print Environments'].items(): print(k+'='+v)\n",
             Path()},
            &out);
        EXPECT_EQ(code, 0) << out;
        std::map<std::string, std::string> keys;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            // Splits at the first equals sign, so a value may hold more of them.
            const std::size_t eq = line.find('=');
            keys[line.substr(0, eq)] = line.substr(eq + 1);
        }
        return keys;
    }

    std::string m_Folder;
};

TEST_F(EnvironmentsIni, WhatIsWrittenIsReadByConfigparserAndReadBackEqual)
{
    CPrinterEnvironment defaults;
    // The defaults own a device mode that the second environment lacks. The expected keys show
    // that this difference alone writes no DevMode1.
    defaults.m_hDevMode = pagesettertest::DevModeBlock(Printer("Default"));
    CEnvironments environments;
    auto* labels = new CPrinterEnvironment;
    // The ampersand, the dash and the umlaut check that the name reaches the file unescaped and as
    // UTF-8.
    labels->SetEnvironmentName("Labels & 5160 – Größe");
    labels->m_nLayoutType = 1;
    // Floats are written with six decimals, so 0.19f must come out as 0.190000 and 2.63f as
    // 2.630000.
    labels->m_fLeftMargin = 0.19f;
    labels->m_fTopMargin = 0.5f;
    labels->m_fVPitch = 1.0f;
    labels->m_fHPitch = 2.75f;
    labels->m_fLabelWidth = 2.63f;
    labels->m_nNumberAcross = 3;
    labels->m_nNumberDown = 10;
    labels->m_bAllowMultiple = 1;
    labels->m_bPrintCaptions = 1;
    labels->m_DriverName = "HP LaserJet 4000 Series";
    labels->m_DeviceName = "Office";
    labels->m_PortName = "ipp://printer.local/ipp/print";
    labels->m_hDevMode = pagesettertest::DevModeBlock(Printer("Office"));
    // Neither stored: the dialog sets them for one job.
    labels->m_nCopies = 4;
    // Given a value of its own so that the comparison after reading back would show it if it were
    // among the stored fields.
    labels->m_nPrintRange = 1;
    environments.push_back(labels);
    // As the defaults in all but the layout: only its name is written.
    auto* plain = new CPrinterEnvironment;
    plain->SetEnvironmentName("Plain");
    environments.push_back(plain);
    Write(environments, defaults);

    const std::map<std::string, std::string> keys = PythonReads();
    const std::map<std::string, std::string> expected {
        {"EnvironmentName0", "<Labels & 5160 – Größe>"},
        {"Settings0", "<1,0,1.000000,1.000000,0.190000,0.500000,0.500000,0.700000,1,1,1,1,1,1>"},
        {"LabelInfo0", "<1,1.000000,2.750000,1.000000,2.630000,3,10,0.000000>"},
        {"PrinterDriver0", "<HP LaserJet 4000 Series>"},
        {"PrinterDevice0", "<Office>"},
        {"PrinterPort0", "<ipp://printer.local/ipp/print>"},
        {"DevMode0", "<1025,3,156,0,32771,2,9,0,0,0,1,0,300,0,0,300,0,Office->"},
        {"EnvironmentName1", "<Plain>"},
    };
    // Compares whole maps, so an extra key fails as surely as a missing one. This is what proves
    // that the second environment writes its name and nothing else.
    EXPECT_EQ(keys, expected);

    CPrinterEnvironment back;
    // Set beforehand so that the check below shows that reading clears it: a device mode just read
    // has yet to be validated.
    back.m_bValidated = 1;
    ReadInto(back, 0, defaults);
    // The environment written held its device mode as a block and has an empty text, so Stored
    // ends in a bar. The one read back holds the text, which is therefore appended to the expected
    // value.
    EXPECT_EQ(Stored(back), Stored(*labels) + "1025,3,156,0,32771,2,9,0,0,0,1,0,300,0,0,300,0,Office-");
    EXPECT_EQ(back.m_bValidated, 0);
    CPrinterEnvironment plainBack;
    ReadInto(plainBack, 1, defaults);
    // With only EnvironmentName1 in the file, every other stored field comes from the defaults,
    // which match this environment there.
    EXPECT_EQ(Stored(plainBack), Stored(*plain));
}

TEST_F(EnvironmentsIni, MissingKeysGiveTheDefaultsEnvironment)
{
    CPrinterEnvironment defaults;
    defaults.SetEnvironmentName("Standard");
    defaults.m_nLayoutType = 2;
    defaults.m_nNumberAcross = 3;
    defaults.m_fGutter = 0.25f;
    defaults.m_fTopMargin = 1.5f;
    defaults.m_bColorsAsBlack = 0;
    // The section exists but has no key for any environment, so index 7 finds nothing and even the
    // name "Standard" comes from the defaults.
    WriteRaw("Other=1\r\n");
    CPrinterEnvironment env;
    ReadInto(env, 7, defaults);
    EXPECT_EQ(Stored(env), Stored(defaults));
}

// A fresh environment without a device mode writes its device-mode text
// as it was read, so that what Validate has not applied yet is not lost.
TEST_F(EnvironmentsIni, AnUnvalidatedDeviceModeTextIsWrittenBackAsItWasRead)
{
    CPrinterEnvironment defaults;
    CEnvironments environments;
    environments.push_back(new CPrinterEnvironment);
    // Only the text is set and m_hDevMode is left alone, the state of an environment that has been
    // read but not validated.
    environments[0]->m_DevModeText = "1025,0,156,0,3,1,1,0,0,0,1,0,600,0,0,600,0,Printer-";
    Write(environments, defaults);
    EXPECT_EQ(PythonReads().at("DevMode0"), "<" + environments[0]->m_DevModeText + ">");
}

// One damaged settings file with its outcome. The expectation starts as a copy of the defaults and
// the function changes only what the file should still deliver.
struct DamagedRow {
    const char* name;
    const char* keys;
    // What the environment read holds that differs from the defaults.
    void (*expect)(CPrinterEnvironment& env);
};

// The parameter comes in through WithParamInterface because EnvironmentsIni already derives from
// Test; TestWithParam would bring in that base a second time.
class EnvironmentsIniDamaged : public EnvironmentsIni, public ::testing::WithParamInterface<DamagedRow> {};

TEST_P(EnvironmentsIniDamaged, TakesWhatReadsAndTheDefaultsForTheRest)
{
    CPrinterEnvironment defaults;
    // A row that loses its left margin or its number across must come back with this 0.75 and 5,
    // which shows that the fallback is the environment passed in.
    defaults.m_fLeftMargin = 0.75f;
    defaults.m_nNumberAcross = 5;
    WriteRaw(GetParam().keys);
    CPrinterEnvironment env, expected(defaults);
    ReadInto(env, 0, defaults);
    GetParam().expect(expected);
    EXPECT_EQ(Stored(env), Stored(expected));
}

// Values are matched by position, and a damaged one still uses up its place: in "<x,1>" the x
// leaves the first setting at its default and the 1 goes to the second. In Settings the third
// value is the item spacing, the fifth the left margin, the seventh the top and the eighth the
// bottom. So "nan,inf,-inf,0.25" in places five to eight changes the bottom margin alone.
INSTANTIATE_TEST_SUITE_P(
    Pagesetter, EnvironmentsIniDamaged,
    ::testing::Values(
        DamagedRow {"NotANumberFirst", "Settings0=<x,1>\r\n", [](CPrinterEnvironment& e) { e.m_bResistSplitting = 1; }},
        DamagedRow {"AShortSettingsText", "Settings0=<1,1,2.5>\r\n",
                    [](CPrinterEnvironment& e) {
                        e.m_bAllowMultiple = 1;
                        e.m_bResistSplitting = 1;
                        // The text ends after three values, and the remaining eleven settings keep
                        // their defaults.
                        e.m_fItemSpacing = 2.5f;
                    }},
        DamagedRow {"NotFiniteMargins", "Settings0=<0,0,1,1,nan,inf,-inf,0.25>\r\n",
                    [](CPrinterEnvironment& e) { e.m_fBottomMargin = 0.25f; }},
        DamagedRow {"GarbageAfterANumber", "Settings0=<0,0,1,1,0.3cm,1e400,0.2,0.25,1,1,0,1,1,1>\r\n",
                    [](CPrinterEnvironment& e) {
                        // The fifth value, 0.3cm, is refused whole instead of being read as 0.3,
                        // and 1e400 is too large to hold. Reading goes on behind them, so the
                        // seventh and eighth values still count.
                        e.m_fTopMargin = 0.2f;
                        e.m_fBottomMargin = 0.25f;
                    }},
        DamagedRow {"TheTwelfthIsAnything", "Settings0=<0,0,1,1,0.75,0.5,0.6,0.7,1,1,0,zz,0,0>\r\n",
                    [](CPrinterEnvironment& e) {
                        // The zz in twelfth place changes nothing and does not stop the two zeros
                        // behind it from being read.
                        e.m_bFitImageToPage = 0;
                        e.m_bPrintTextBackground = 0;
                    }},
        DamagedRow {"AnUnknownLayoutAndNoCells", "LabelInfo0=<7,1.5,3,1,2.5,0,-2,0.1>\r\n",
                    [](CPrinterEnvironment& e) {
                        // Layout 7, zero cells across and -2 down are numbers but out of range, so
                        // those three keep their defaults while the measurements around them are
                        // taken.
                        e.m_fVPitch = 1.5f;
                        e.m_fHPitch = 3;
                        e.m_fLabelWidth = 2.5f;
                        e.m_fGutter = 0.1f;
                    }},
        DamagedRow {"AnEmptyValue", "Settings0=<>\r\nLabelInfo0=\r\n", [](CPrinterEnvironment&) {}},
        DamagedRow {"AnOverlongValue", "LabelInfo0=<2,1,1,1,1,3,3,0.5,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1>\r\n",
                    [](CPrinterEnvironment& e) {
                        // The first eight values fill the label settings in order; the ones after
                        // 0.5 have no field and are ignored.
                        e.m_nLayoutType = 2;
                        e.m_fVPitch = e.m_fHPitch = e.m_fLabelHeight = e.m_fLabelWidth = 1;
                        e.m_nNumberAcross = e.m_nNumberDown = 3;
                        e.m_fGutter = 0.5f;
                    }},
        DamagedRow {"AnUnbracketedName", "EnvironmentName0=Mine\r\n",
                    [](CPrinterEnvironment& e) { e.m_EnvironmentName = "Mine"; }}),
    RowName<DamagedRow>);

TEST(EnvironmentDevMode, TheTextKeepsWhatItDoesNotHold)
{
    DEVMODEA dm = Printer("Office");
    dm.dmDriverExtra = 12;
    char text[260];
    // The last argument gives the direction: 1 writes the record into the text, 0 reads the text
    // into the record.
    ASSERT_GT(CPrinterEnvironment::DevModeConvertString(&dm, text, 1), 0);
    // Its size is always given as that of the record alone.
    EXPECT_STREQ(text, "1025,3,156,12,32771,2,9,0,0,0,1,0,300,0,0,300,0,Office-");
    dm = Printer("Office");

    // Another name, and only five of the thirteen fields.
    std::strcpy(text, "9,9,9,9,1,1,1,5,6");
    // The four leading nines stand for versions and sizes and are not taken over. The fifth number
    // is the field flags, followed by orientation, paper size, length and width.
    EXPECT_EQ(CPrinterEnvironment::DevModeConvertString(&dm, text, 0), 1);
    DEVMODEA expected = Printer("Office");
    expected.dmFields = 1;
    expected.dmOrientation = 1;
    expected.dmPaperSize = 1;
    expected.dmPaperLength = 5;
    expected.dmPaperWidth = 6;
    // The whole record is compared, so the name, the versions, the collation and the fields the
    // short text did not reach must all be untouched.
    EXPECT_EQ(std::memcmp(&dm, &expected, sizeof dm), 0);

    std::strcpy(text, "0,0,0,0,3,1,5,0,0,0,2,7,600,2,2,600,1,Home Printer-");
    EXPECT_EQ(CPrinterEnvironment::DevModeConvertString(&dm, text, 0), 1);
    // The text names another printer, yet the record keeps its own name, size and version. Only
    // the thirteen fields from the flags to the TrueType option are replaced.
    EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Office");
    EXPECT_EQ(dm.dmSize, 148);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LEGAL);
    EXPECT_EQ(dm.dmCopies, 2);
    EXPECT_EQ(dm.dmDefaultSource, 7);
    EXPECT_EQ(dm.dmDuplex, 2);
    EXPECT_EQ(dm.dmTTOption, 1);
    EXPECT_EQ(dm.dmCollate, 1);
    EXPECT_EQ(dm.dmSpecVersion, 0x0401);

    // A null record or a null text gives 0 and no conversion, checked once in each direction.
    EXPECT_EQ(CPrinterEnvironment::DevModeConvertString(nullptr, text, 0), 0);
    EXPECT_EQ(CPrinterEnvironment::DevModeConvertString(&dm, nullptr, 1), 0);
}

TEST(EnvironmentDevNames, NamesGoThroughTheBlockAndADamagedOneGivesNone)
{
    CPrinterEnvironment env;
    env.m_DriverName = "Generic PDF";
    env.m_DeviceName = "Office";
    env.m_PortName = "ipp://localhost:631/printers/Office";
    HGLOBAL block = env.CreateDEVNAMES();
    ASSERT_NE(block, nullptr);
    // The header is four 16-bit words, 8 bytes. Each name adds its length and a zero: 11 + 1 for
    // the driver, 6 + 1 for the device and 35 + 1 for the port, 63 bytes in all.
    ASSERT_EQ(GlobalSize(block), 8u + 12 + 7 + 36);
    auto* names = static_cast<DEVNAMES*>(GlobalLock(block));
    EXPECT_EQ(names->wDriverOffset, 8);
    EXPECT_EQ(names->wDeviceOffset, 8 + 12);
    EXPECT_EQ(names->wOutputOffset, 8 + 12 + 7);
    EXPECT_EQ(names->wDefault, 0);
    GlobalUnlock(block);

    CPrinterEnvironment other;
    other.ParseDevNames(block);
    EXPECT_EQ(other.m_DriverName, env.m_DriverName);
    EXPECT_EQ(other.m_DeviceName, env.m_DeviceName);
    EXPECT_EQ(other.m_PortName, env.m_PortName);

    // An offset past the block and a name without its zero.
    names = static_cast<DEVNAMES*>(GlobalLock(block));
    // The block has 63 bytes, so offset 500 lies outside it and the device name must come back
    // empty. It held "Office" from the first parse, so this also shows that the old name is
    // cleared.
    names->wDeviceOffset = 500;
    // Overwrites the port's closing zero, the last byte of the block. The name then has to end
    // where the block ends, which leaves the x as its last character.
    static_cast<char*>(static_cast<void*>(names))[GlobalSize(block) - 1] = 'x';
    GlobalUnlock(block);
    other.ParseDevNames(block);
    EXPECT_EQ(other.m_DeviceName, "");
    EXPECT_EQ(other.m_DriverName, "Generic PDF");
    EXPECT_EQ(other.m_PortName, env.m_PortName + "x");
    GlobalFree(block);
}

TEST(EnvironmentDefaultPrinter, TheStoredDataIsACopyOfItsOwn)
{
    // The stored printer belongs to the class and not to an object, so this holds only while
    // nothing earlier in the same process has stored one.
    EXPECT_FALSE(CPrinterEnvironment::HaveDefaultPrinterData());
    {
        // This environment is gone before anything is restored, so the stored data must not lean
        // on its device-mode block.
        CPrinterEnvironment env;
        env.m_DeviceName = "Office";
        env.m_hDevMode = pagesettertest::DevModeBlock(Printer("Office"));
        CPrinterEnvironment::StoreDefaultPrinterData(env);
    }
    EXPECT_TRUE(CPrinterEnvironment::HaveDefaultPrinterData());
    CPrinterEnvironment one, two;
    CPrinterEnvironment::RestoreDefaultPrinterData(one);
    CPrinterEnvironment::RestoreDefaultPrinterData(two);
    EXPECT_EQ(one.m_DeviceName, "Office");
    ASSERT_NE(one.m_hDevMode, nullptr);
    // Each restore hands out a block of its own; two environments sharing one would see each
    // other's changes.
    EXPECT_NE(one.m_hDevMode, two.m_hDevMode);
    EXPECT_STREQ(reinterpret_cast<const char*>(pagesettertest::ReadDevMode(two.m_hDevMode).dmDeviceName), "Office");
}

}  // namespace
