// The converter's small parts: converters nesting on one thread, character
// cells measured from fonts, the log's place and lines, the maps, and the
// helpers of the old item model.
#include "components/converter/tests/converter_support.h"

#include "components/converter/ConverterHelpers.h"
#include "components/converter/ConverterLog.h"
#include "components/converter/ConverterParameters.h"
#include "components/converter/elements/DocData.h"
#include "foundation/QBXException.h"
#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"
#include "platform/xdg/xdgdirs.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

namespace {

// Each converter brings its own parameters and makes them current for the thread. When it goes,
// those of the converter around it must be current again, or none if it was the outermost.
TEST(Converter, ConvertersNestOnAThreadAndLeaveNoneBehind)
{
    EXPECT_EQ(old_qb::GetConverterParametersRaw(), nullptr);
    {
        CLegacyImport outer;
        old_qb::CConverterParameters* outerParams = old_qb::GetConverterParametersRaw();
        ASSERT_NE(outerParams, nullptr);
        {
            CLegacyImport inner;
            EXPECT_NE(old_qb::GetConverterParametersRaw(), outerParams);
        }
        EXPECT_EQ(old_qb::GetConverterParametersRaw(), outerParams);
        // The outer values are read after the inner converter is gone, so they also show that it
        // left them alone.
        EXPECT_EQ(outerParams->CurrentArchiveVersion, -1);
        EXPECT_EQ(outerParams->WriteArchiveVersion, 93);
    }
    EXPECT_EQ(old_qb::GetConverterParametersRaw(), nullptr);
}

// This variant throws where GetConverterParametersRaw returns null. The test needs a thread on
// which no converter is alive.
TEST(Converter, WithoutAConverterTheParametersRaise)
{
    EXPECT_THROW(old_qb::GetConverterParameters(), CQBXException);
}

TEST(Converter, AConverterMadeOnOneThreadWorksOnAnother)
{
    CLegacyImport converter;
    std::string message;
    // The second thread has no converter of its own, so the call must make the parameters current
    // there by itself. The join comes before the message is read, since both threads use the
    // string.
    std::thread other([&] { converter.GetErrorMessage(message); });
    other.join();
    EXPECT_EQ(message, "Unknown error");
}

// Widths and heights from a measurer of fixed metrics.
class CMetrics : public gdi::CFixedTextMeasurer {
public:
    // The font is ignored, so a test sets the three numbers directly and knows what InitCharSize
    // will see.
    void GetMetrics(const LOGFONTA&, TEXTMETRICA& metrics) override
    {
        metrics = TEXTMETRICA{};
        metrics.tmAveCharWidth = m_nWidth;
        metrics.tmHeight = m_nHeight;
        metrics.tmExternalLeading = m_nLeading;
    }
    LONG m_nWidth = 0, m_nHeight = 0, m_nLeading = 0;
};

TEST(Converter, CharacterCellsAreAtLeastOneAndHalfTheLineRoundedUp)
{
    CMetrics metrics;
    // The measurer is a local object that the drawing layer now points to. It must be reset to
    // null at the end, or later tests would use a dead object.
    gdi::SetTextMeasurer(&metrics);
    CDC dc;
    dc.Attach(GetDC(nullptr));
    LOGFONTA font{};
    int width = 0, height = 0;
    metrics.m_nWidth = 0;
    metrics.m_nHeight = 12;
    metrics.m_nLeading = 3;
    // Width 0 is raised to 1. Height 12 plus leading 3 is 15, and half of that, rounded up, is 8.
    CLegacyImport::InitCharSize(&dc, font, width, height);
    EXPECT_EQ(width, 1);
    EXPECT_EQ(height, 8);
    metrics.m_nWidth = 7;
    metrics.m_nHeight = 0;
    metrics.m_nLeading = 0;
    // Half of a zero line is 0, which is raised to 1 as well.
    CLegacyImport::InitCharSize(&dc, font, width, height);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 1);
    // Detach gives the handle back first, so that the CDC no longer holds it when it is released.
    ReleaseDC(nullptr, dc.Detach());
    gdi::SetTextMeasurer(nullptr);
}

TEST(ConverterLog, LiesBesidePortableTxtElseInTheSettingsFolder)
{
    // The folder must end in a slash, because file names are appended to it directly.
    const std::string program = testsupport::MakeTempFolder("program") + "/";
    EXPECT_EQ(old_qb::GetConverterLogFolder(program), xdg::GetSettingsFolder() + "/");
    testsupport::WriteFile(program + "portable.txt", "");
    EXPECT_EQ(old_qb::GetConverterLogFolder(program), program);
    const std::string other = testsupport::MakeTempFolder("program") + "/";
    // A directory of that name counts as well: what matters is that the name exists, not what it
    // is.
    ASSERT_EQ(::mkdir((other + "portable.txt").c_str(), 0700), 0);
    EXPECT_EQ(old_qb::GetConverterLogFolder(other), other);
    EXPECT_EQ(CLegacyImport::GetLogFileFullName(),
              old_qb::GetConverterLogFolder(old_qb::GetProgramFolder()) + "converter.log");
}

TEST(ConverterLog, ALineOfPiecesShowsNumbersInDecimal)
{
    // The log already holds lines of earlier tests, so only the text after this size is compared.
    const std::uint64_t before = convtest::LogSize();
    // The cast makes the value signed: 0x801F2007 is 2149523463, and less 4294967296 that is
    // -2145443833.
    QBX_CONVLOG("Error = " << static_cast<LONG>(0x801F2007) << " and " << 42u);
    EXPECT_EQ(convtest::LogSince(before), "Error = -2145443833 and 42\n");
    old_qb::SetConverterLogEnabled(false);
    QBX_CONVLOG("not written");
    // Logging is switched on again for the tests that follow.
    old_qb::SetConverterLogEnabled(true);
    EXPECT_EQ(convtest::LogSince(before), "Error = -2145443833 and 42\n");
}

TEST(ConverterMap, KeepsTheFirstIdentifierAndFindsTheLowerAddress)
{
    CLegacyImport converter;
    // An array fixes the order of the addresses: items[0] is the lower one.
    old_qb::CDocData items[2];
    old_qb::CConverterMap map;
    CQBXID a, b;
    a.Create();
    b.Create();
    EXPECT_TRUE(map.Add(&items[0], a));
    // A second identifier for the same element is refused, and the first one stays.
    EXPECT_FALSE(map.Add(&items[0], b));
    CQBXID found;
    EXPECT_TRUE(map.GetNodeID(&items[0], found));
    EXPECT_EQ(found, a);
    // Two elements may share one identifier. The search by identifier then returns the one at the
    // lower address.
    EXPECT_TRUE(map.Add(&items[1], a));
    EXPECT_EQ(map.FindElement(a), &items[0]);
    EXPECT_EQ(map.FindElement(b), nullptr);
}

TEST(Helpers, FlagsRangesAndHexadecimalText)
{
    EXPECT_TRUE(old_qb::TestFlagPair(0x80040000u, 0, 0));
    EXPECT_TRUE(old_qb::TestFlagPair(0x4u, 0x6u, 0));
    // The top bit selects the mask: 0x80000004 fails against 0x4 as the second argument and passes
    // with it as the third.
    EXPECT_FALSE(old_qb::TestFlagPair(0x80000004u, 0x4u, 0));
    EXPECT_TRUE(old_qb::TestFlagPair(0x80000004u, 0, 0x4u));
    EXPECT_EQ(old_qb::ConvertCaptionColor(17), 17);
    EXPECT_EQ(old_qb::ConvertCaptionColor(18), 16);
    EXPECT_EQ(old_qb::CheckRange5(4), 4);
    // Values from 5 up become 0 and are not cut down to 4.
    EXPECT_EQ(old_qb::CheckRange5(5), 0);
    BYTE byte = 0;
    old_qb::HexToBytes("4A", &byte, 1);
    EXPECT_EQ(byte, 0x4A);
    old_qb::HexToBytes("4a", &byte, 1);
    // Small letters are not converted as hex digits: 'a' less 55 is 0x2A, which together with 0x40
    // gives 0x6A. Text must therefore use capitals.
    EXPECT_EQ(byte, 0x6A);
    const BYTE bytes[] = {0x00, 0xAB, 0x7F};
    EXPECT_EQ(old_qb::BytesToHex(bytes, 3), "00AB7F");
}

TEST(Helpers, CommandsAndEndBytesLeaveOldNoteText)
{
    std::string plain = "no commands";
    EXPECT_FALSE(old_qb::ReplaceCommentCommands(plain));
    EXPECT_EQ(plain, "no commands");
    std::string marker = std::string("A") + '\x17' + "B";
    // The end byte is removed, but the result is false because it does not count as a command.
    EXPECT_FALSE(old_qb::ReplaceCommentCommands(marker));
    EXPECT_EQ(marker, "AB");
    // The literal is split after \x01, since the compiler would otherwise read F12345 as more
    // digits of the escape. Everything from \x01 to \x02 disappears.
    std::string font = std::string("one ") + "\x01" "F12345" "\x02" + "two";
    EXPECT_TRUE(old_qb::ReplaceCommentCommands(font));
    EXPECT_EQ(font, "one two");
}

TEST(Helpers, TheVisibleTextOfOldNotes)
{
    CLegacyImport converter;
    old_qb::CDocData note;
    note.SetStoredText(std::string("ab\rc") + '\x17' + "d");
    // The text ends at the 0x17 byte, so the d is not visible, and a lone carriage return becomes
    // a full line break.
    EXPECT_EQ(note.GetPlainText(), "ab\r\nc");
    // The letter after C chooses the part: N shows the text before the 0x03 byte, Y the text after
    // it up to 0x02.
    note.SetStoredText(std::string("\x01" "CNx") + "hidden" + '\x03' + "shown" + '\x02');
    EXPECT_EQ(note.GetPlainText(), "hidden");
    note.SetStoredText(std::string("\x01" "CYx") + "hidden" + '\x03' + "shown" + '\x02');
    EXPECT_EQ(note.GetPlainText(), "shown");
    note.SetText("a\r\nb");
    // Storing goes the other way: line breaks shrink to a carriage return and the end byte is
    // added, even to an empty text.
    EXPECT_EQ(note.GetText(), std::string("a\rb") + '\x17');
    note.SetText("");
    EXPECT_EQ(note.GetText(), std::string(1, '\x17'));
}

TEST(Helpers, ATemporaryFilePathOfATakenNameIsANewName)
{
    std::string path = "/somewhere/else/cnd_tbl.sav";
    old_qb::MakeTempFilePath(path);
    // Only the file name is kept and the folder is replaced. This exact name is expected only
    // while no such file is there yet.
    EXPECT_EQ(path, xdg::GetPrivateTempFolder() + "/cnd_tbl.sav");
    testsupport::WriteFile(path, "taken");
    std::string again = "/somewhere/else/cnd_tbl.sav";
    old_qb::MakeTempFilePath(again);
    // Just the difference is checked, so the form of the new name stays open.
    EXPECT_NE(again, path);
}

}  // namespace
