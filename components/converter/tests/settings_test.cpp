// The previous generation's settings file: the reader's rules, and the
// migration into the current options, checked in an options double that
// records every value with its type.
#include "components/converter/tests/converter_support.h"

#include "components/converter/OldSettings.h"
#include "components/converter/elements/OldIniFile.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using old_qb::COldIniFile;

// The recipe goes to a file of its own, and the builder gets that file and the output path. The
// reader is thus tested against a real file on disk. The folder is new on each call, so the
// constant name old.ini does not make two files of one test collide.
std::string Ini(const std::string& recipe)
{
    const std::string path = testsupport::MakeTempFolder("ini") + "/old.ini";
    convtest::RunBuilder({"ini", convtest::WriteRecipeFile(recipe), path});
    return path;
}

// A section recipe: {"name": ..., "entries": [[key, value], ...]}.
std::string Section(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries)
{
    // Names and values are pasted into the JSON without escaping, so a caller must not pass a
    // quotation mark or a backslash. Angle brackets and a lone brace, as the rows use, go through
    // unchanged.
    std::string out = "{\"name\": \"" + name + "\", \"entries\": [";
    // The comma goes in front of each entry except the first, so {A, 1} and {B, 2} become ["A",
    // "1"], ["B", "2"]. No entries give an empty list. The order is kept, which the reader tests
    // depend on.
    for (std::size_t i = 0; i < entries.size(); ++i)
        out += std::string(i ? ", " : "") + "[\"" + entries[i].first + "\", \"" + entries[i].second + "\"]";
    return out + "]}";
}

std::string Recipe(const std::vector<std::string>& sections)
{
    // The sections must already be JSON text made by Section, because they are joined as they
    // stand.
    std::string out = "{\"sections\": [";
    for (std::size_t i = 0; i < sections.size(); ++i)
        out += std::string(i ? ", " : "") + sections[i];
    return out + "]}";
}

// The hex text of band records (id, value, value).
std::string Bands(const std::vector<std::array<std::uint32_t, 3>>& records, int count)
{
    // Capitals matter: the HexToBytes helper checked in units_test.cpp turns 4A into 0x4A but 4a
    // into 0x6A.
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (int i = 0; i < count; ++i) {
        // Exactly count records are written. Missing ones are filled with zeros, and given ones
        // past count are dropped, so a row lists just the bands it cares about.
        std::array<std::uint32_t, 3> r = i < static_cast<int>(records.size()) ? records[static_cast<std::size_t>(i)]
                                                                              : std::array<std::uint32_t, 3>{};
        for (std::uint32_t v : r) {
            // The lowest byte comes first: 9 becomes 09000000 and 0x12345678 becomes 78563412.
            // Three values of four bytes make 24 digits a record, so seven records make 168
            // digits.
            for (int b = 0; b < 4; ++b) {
                unsigned byte = (v >> (8 * b)) & 0xFF;
                out.push_back(kDigits[byte >> 4]);
                out.push_back(kDigits[byte & 15]);
            }
        }
    }
    return out;
}

// One setting as the options double records it. The key is the group and the name joined by a
// slash, and the value is text whatever the type, so a flag is "0" or "1" and a font is its face
// and height, as in "Courier:-16".
struct Expect {
    std::string key;
    std::string type;
    std::string value;
};

// One old file and what the migration must make of it. The names differ from each other and hold
// letters and digits only, as gtest demands of names for parameterized tests.
struct MigrationRow {
    std::string name;
    std::string recipe;
    // Just the listed keys are looked up. A setting that the migration makes beyond them does not
    // fail the row.
    std::vector<Expect> expected;
};

// The plain tests further down use the same suite name but not this fixture. The rows run under
// the prefix Rows/, so gtest keeps the two suites apart.
class SettingsMigration : public ::testing::TestWithParam<MigrationRow> {};

// A key that is set more than once is judged by its last setting here. A row can therefore not
// show that an earlier setting had another type, and CheckLocalMail has its own test for that
// reason.
TEST_P(SettingsMigration, SetsTheGroupsKeysAndTypes)
{
    const MigrationRow& row = GetParam();
    convtest::CImport import;
    // Without a successful load the lookups below would only repeat the same failure for each key,
    // so the row stops here.
    ASSERT_EQ(import.Converter().LoadINI(import.File().GetDocument(), Ini(row.recipe)), S_OK);
    for (const Expect& e : row.expected) {
        // A key that was not set gives a null pointer, and the assertion must end the test before
        // the pointer is used.
        const auto* set = import.Options().Last(e.key);
        ASSERT_NE(set, nullptr) << e.key;
        EXPECT_EQ(set->type, e.type) << e.key;
        EXPECT_EQ(set->value, e.value) << e.key;
    }
}

// A file that has sections but no Version section counts as version 3.0, as the reader tests below
// show. One harmless entry is enough to make such a file, and everything else then takes its
// default.
const std::string kVersion3 = Section("Misc", {{"AllowJScript", "1"}});

// Values that change on the way: 7500 becomes 0.75 inches (divided by 10000), and ImageCompression
// is held between 10 and 100, so 5 gives 10 and 150 gives 100. ReplyStyle 7 falls back to 0. The
// default reply style is 4, but 1 when MarkLinesInReply is 0. Numbers stored for flags count as
// set when not zero, as ShowVirusWarning 9 does, while AutoSaveActive 2 gives 0 and
// ShowSelectorSizeBar 1 gives 0. One DefaultFontColor sets the note color and the summary colors
// too. The folders pane follows whether the reduced bands contain the folder band.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsMigration,
    ::testing::Values(
        MigrationRow{"EveryKindOfValue",
                     Recipe({Section("Version", {{"High", "5"}}),
                           Section("Misc",
                                   {{"AutoHyperlinking", "0"},
                                    {"CurrentComplexityLevel", "2"},
                                    {"UpdatesDir", "<C:/updates>"},
                                    {"HTTPProxy", "<proxy.example>"},
                                    {"ThumbnailSize", "3.5"},
                                    {"BasicTabInches", "7500"},
                                    {"FieldMarker", "{"},
                                    {"DefaultLogFont", "-16,0,0,0,700,1,0,0,1,0,0,0,0,Courier-New@"},
                                    {"DefaultFontColor", "255"},
                                    {"Snippets", "<one~two~>"}}),
                           Section("EMail", {{"EMailSound", "<ding>"}, {"MessageSizeToShowTitle", "4000000000"}}),
                           Section("Recycled Bin settings", {{"AutoDeleteItems", "30"}}),
                           Section("File Topics", {{"ShowFilePathInSelector", "0"}})}),
                     {{"EditorGroup/AutoHyperlinking", "bool", "0"},
                      {"AppGroup/AppReadOnlyMode", "int", "2"},
                      {"Update/UpdatesDir", "string", "C:/updates"},
                      {"Internet/HTTPProxy", "string", "proxy.example"},
                      {"Image/ThumbnailSize", "double", "3.5"},
                      {"AppGroup/BasicTabInches", "double", "0.75"},
                      {"EditorGroup/FieldMarker", "string", "{"},
                      {"Font/NoteFont", "font", "Courier:-16"},
                      {"Font/NoteTextColor", "color", "255"},
                      {"Font/SummaryColor0", "color", "255"},
                      {"Font/SummaryColor7", "color", "255"},
                      {"SnippetsGroup/SnippetsStrings", "string", "one~two~"},
                      {"Email/EMailSound", "string", "ding"},
                      // Past what a setting holds: the largest it holds.
                      {"Email/MessageSizeToShowTitle", "int", "2147483647"},
                      {"AppGroup/AutoDeleteRecycledDays", "int", "30"},
                      {"SelectorGroup/SelectorShowFilePath", "bool", "0"}}},
        MigrationRow{"DefaultsOfAnEmptyVersionThreeFile",
                     Recipe({kVersion3}),
                     {{"AppGroup/AppReadOnlyMode", "int", "4"},
                      {"Image/ImageCompression", "int", "75"},
                      {"SavingGroup/SavingMaxFileLength", "int", "5"},
                      {"SavingGroup/SavingMaxFileLengthMeasure", "int", "1048576"},
                      {"EditorGroup/FieldMarker", "string", "["},
                      {"EditorGroup/TicklerMarker", "string", "*"},
                      {"EditorGroup/NoteDelimiter", "string", "\r--"},
                      {"Email/ET_ReplyStyle", "int", "4"},
                      {"Email/EMailSound", "string", "MailBeep"},
                      {"ViewGroup/ShowContextPane", "bool", "1"},
                      {"ViewGroup/ShowFoldersPane", "bool", "1"},
                      {"Sync/SyncCheckTicklers", "bool", "1"},
                      {"Update/CheckUpdatesOnStart", "bool", "0"},
                      {"Update/AutoUpdatePeriod", "int", "7"},
                      {"StampingGroup/DateMarker", "string", "@d"},
                      {"StampingGroup/CountCurrentValue", "int", "1"},
                      {"Internet/AllowJScript", "bool", "1"}}},
        MigrationRow{"VersionEightHundredHasComplexityOne",
                     Recipe({Section("Version", {{"High", "800"}}), kVersion3}),
                     {{"AppGroup/AppReadOnlyMode", "int", "1"}}},
        MigrationRow{"RulesOfMisc",
                     Recipe({Section("Misc", {{"ImageCompression", "5"},
                                            {"MaxFileLength", "300"},
                                            {"MaxFileLengthMeasure", "1024"},
                                            {"AutoSaveActive", "2"},
                                            {"SkipCaptionEditForNotes", "3"},
                                            {"ShowSelectorSizeBar", "1"},
                                            {"AllowJScript", "0"},
                                            {"RedEnvelopeTogglesMailFilterUnread", "1"},
                                            {"LiteralCaptions", "0"},
                                            {"InsertImageAsThumbnail", "1"},
                                            {"SendToRecycleBin", "5"}})}),
                     {{"Image/ImageCompression", "int", "10"},
                      {"SavingGroup/SavingMaxFileLength", "int", "300"},
                      {"SavingGroup/SavingMaxFileLengthMeasure", "int", "1024"},
                      {"SavingGroup/AutoSaves", "bool", "0"},
                      {"AppGroup/SkipCaptionEdit", "bool", "1"},
                      {"SelectorGroup/SelectorShowSizeBar", "bool", "0"},
                      {"Internet/AllowJScript", "bool", "0"},
                      {"Email/RedEnvelopeTogglesMailFilterUnread", "bool", "1"},
                      {"SelectorGroup/SelectorLiteralCaptions", "bool", "0"},
                      {"Image/InsertImageAsThumbnail", "bool", "1"},
                      {"SelectorGroup/SelectorSendToRecycleBin", "bool", "1"}}},
        MigrationRow{"ImageCompressionAbove100", Recipe({Section("Misc", {{"ImageCompression", "150"}})}),
                     {{"Image/ImageCompression", "int", "100"}}},
        MigrationRow{"ReplyStyleWithoutMarkedLines",
                     Recipe({kVersion3, Section("EMail", {{"MarkLinesInReply", "0"}})}),
                     {{"Email/ET_ReplyStyle", "int", "1"}, {"Email/ET_MarkLinesInReply", "bool", "0"}}},
        MigrationRow{"ReplyStyleAndFormatOutOfRange",
                     Recipe({kVersion3, Section("EMail", {{"ReplyStyle", "7"}, {"DefaultEMailFormat", "2"}})}),
                     {{"Email/ET_ReplyStyle", "int", "0"}, {"Email/DefaultEMailFormat", "int", "0"}}},
        MigrationRow{"NumbersSetAsFlags",
                     Recipe({kVersion3, Section("EMail", {{"UseReplyTextInDeliveries", "0"}, {"ShowVirusWarning", "9"}}),
                           Section("Bars", {{"DisplayTimeOnStatusBar", "2"}, {"RulerSnap", "0"}})}),
                     {{"Email/UseReplyTextInDeliveries", "bool", "0"},
                      {"Email/ShowVirusWarning", "bool", "1"},
                      {"ViewGroup/ViewStatusBarTime", "bool", "1"},
                      {"EditorGroup/ShowRuler", "bool", "0"}}},
        MigrationRow{"UpdateCheckAndSync",
                     Recipe({Section("Misc", {{"CheckUpdatesOnStart", "1"}, {"AutoUpdatePeriod", "30"}}),
                           Section("SYNC settings", {{"SyncCheckTicklers", "0"}})}),
                     {{"Update/CheckUpdatesOnStart", "bool", "1"},
                      {"Update/AutoUpdatePeriod", "int", "30"},
                      {"Sync/SyncCheckTicklers", "bool", "0"}}},
        MigrationRow{"BandsOfVersionNinetyWithOnlyAToolbar",
                     Recipe({kVersion3, Section("Bars", {{"RebarV90", Bands({{old_qb::kBandToolbar, 9, 0}}, 7)}})}),
                     {{"ViewGroup/ShowFoldersPane", "bool", "0"}}},
        MigrationRow{"BandsOfVersionEightyGetAFolderBand",
                     Recipe({kVersion3, Section("Bars", {{"RebarV80", Bands({{old_qb::kBandToolbar, 9, 0},
                                                                            {old_qb::kBandCalendar, 0, 0}},
                                                                           7)}})}),
                     {{"ViewGroup/ShowFoldersPane", "bool", "1"}}},
        MigrationRow{"NoBarsSectionGivesTheDefaults",
                     Recipe({kVersion3, Section("EMail", {{"CheckEMail", "1"}})}),
                     {{"ViewGroup/ShowContextPane", "bool", "1"}, {"ViewGroup/ViewStatusBarDate", "bool", "1"}}}),
    RowName<MigrationRow>);

// The same key set as a flag and then as a number: the checking of local
// mail holds its period.
TEST(SettingsMigration, CheckLocalMailIsSetAsAFlagAndThenAsANumber)
{
    convtest::CImport import;
    // CheckEMail is 0, so the flag must come out as 0 while the number still comes out as 1.
    ASSERT_EQ(import.Converter().LoadINI(import.File().GetDocument(),
                                         Ini(Recipe({kVersion3, Section("EMail", {{"CheckEMail", "0"}})}))),
              S_OK);
    // All returns each setting of the key in the order made. Last would show the number alone and
    // hide the flag before it.
    auto sets = import.Options().All("LocalMail/CheckLocalMail");
    // The count is asserted first because the lines below index both entries.
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0].type, "bool");
    EXPECT_EQ(sets[0].value, "0");
    EXPECT_EQ(sets[1].type, "int");
    EXPECT_EQ(sets[1].value, "1");
}

// The option must be in place before LoadINI runs, since the migration reads it when the file
// names no UpdatesDir. The file here has only AllowJScript, so the default applies.
TEST(SettingsMigration, UpdatesDirDefaultsToTheSettingsDirectoryOption)
{
    convtest::CImport import;
    import.Options().PutText("AppGroup", "SettingsDirectory", "/home/user/.config/Quillbox/");
    ASSERT_EQ(import.Converter().LoadINI(import.File().GetDocument(), Ini(Recipe({kVersion3}))), S_OK);
    EXPECT_EQ(import.Options().Last("Update/UpdatesDir")->value, "/home/user/.config/Quillbox/");
}

// The folder exists but missing.ini was not made in it. The load must fail before the first
// setting is written, so that a failed migration leaves the options as they were.
TEST(SettingsMigration, AFileThatCannotBeReadMigratesNothing)
{
    convtest::CImport import;
    const std::string folder = testsupport::MakeTempFolder("ini");
    EXPECT_EQ(import.Converter().LoadINI(import.File().GetDocument(), folder + "/missing.ini"), E_FAIL);
    EXPECT_TRUE(import.Options().GetSets().empty());
}

// One Bars entry and the bands left after reduction. An empty key means that the section has no
// band entry at all, and ids lists what must stand in the table before its first zero id.
struct BandRow {
    std::string name;
    std::string key;
    // Each record is the band id followed by two values. Records not listed here are written as
    // zeros by Bands.
    std::vector<std::array<std::uint32_t, 3>> records;
    std::vector<std::uint32_t> ids;
};

class SettingsBands : public ::testing::TestWithParam<BandRow> {};

TEST_P(SettingsBands, AreReducedToTheKnownBands)
{
    const BandRow& row = GetParam();
    std::vector<std::pair<std::string, std::string>> entries;
    // The number of records depends on the key: 5 for rebar, 6 for RebarV70 and 7 for the others,
    // which is 120, 144 and 168 hex digits. A new key needs its own count here.
    if (!row.key.empty())
        entries.emplace_back(row.key, Bands(row.records, row.key == "rebar" ? 5 : row.key == "RebarV70" ? 6 : 7));
    // When the row has no key, the entry x keeps the Bars section in the file, so the case tested
    // is a missing entry and not a missing section. The first argument false opens the file for
    // reading.
    COldIniFile ini(false, Ini(Recipe({Section("Bars", entries.empty() ? decltype(entries){{"x", "1"}} : entries)})));
    // ReduceBands gets the reader but no section name, so the reader must already stand in Bars.
    ini.SetSection("Bars");
    old_qb::CBandTable bands = old_qb::COldSettings::ReduceBands(ini);
    std::vector<std::uint32_t> ids;
    for (const auto& r : bands) {
        // The table can be longer than its contents, and the first zero id marks the end of the
        // bands in use.
        if (r.id == 0)
            break;
        ids.push_back(r.id);
    }
    // The order is compared as well, so bands that are kept must stay in the order of the file and
    // added ones must follow them.
    EXPECT_EQ(ids, row.ids);
}

using namespace old_qb;

// The key decides what is added: RebarV90 adds nothing, RebarV80 adds the folder band, and
// RebarV70 adds calendar and folders. A band that is already there is not added twice. An unknown
// id such as 0x12345678 is dropped and the later bands move up, so four records become three.
// Without an entry the toolbar, calendar and folder bands are the default.
INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsBands,
    ::testing::Values(
        BandRow{"NoEntry", "", {}, {kBandToolbar, kBandCalendar, kBandFolders}},
        BandRow{"V90OnlyAToolbar", "RebarV90", {{kBandToolbar, 9, 0}}, {kBandToolbar}},
        BandRow{"V80WithoutFolders", "RebarV80", {{kBandToolbar, 9, 0}, {kBandColors, 1, 2}},
                {kBandToolbar, kBandColors, kBandFolders}},
        BandRow{"V70GetsCalendarAndFolders", "RebarV70", {{kBandToolbar, 9, 0}},
                {kBandToolbar, kBandCalendar, kBandFolders}},
        BandRow{"AnUnknownBandBetweenKnownOnes", "RebarV90",
                {{kBandToolbar, 9, 0}, {0x12345678, 0, 0}, {kBandFolders, 0, 0}, {kBandCalendar, 0, 0}},
                {kBandToolbar, kBandFolders, kBandCalendar}},
        BandRow{"KeptFoldersAndCalendarAreNotAddedAgain", "rebar", {{kBandFolders, 0, 0}, {kBandCalendar, 0, 0}},
                {kBandFolders, kBandCalendar}}),
    RowName<BandRow>);

// ---- The reader -------------------------------------------------------------------

TEST(OldIniFile, KeysMatchOnlyAtTheStartOfALineAndBeforeTheirEqualsSign)
{
    // The two traps stand before the real entry: FontSize begins with Font, and the value of Other
    // contains Font=7. A looser search would return 12 or 7 instead of 9.
    COldIniFile ini(false, Ini(Recipe({Section("S", {{"FontSize", "12"}, {"Other", "Font=7"}, {"Font", "9"}})})));
    ASSERT_GE(ini.SetSection("S"), 0);
    int font = 0, size = 0;
    // The last argument is the default, and -1 occurs nowhere in the file, so a key that is not
    // found cannot pass for a value.
    ini.Serialize("Font", font, -1);
    ini.Serialize("FontSize", size, -1);
    EXPECT_EQ(font, 9);
    EXPECT_EQ(size, 12);
}

TEST(OldIniFile, AnEarlierEntryIsFoundAfterALaterOne)
{
    COldIniFile ini(false, Ini(Recipe({Section("S", {{"A", "1"}, {"B", "2"}, {"C", "3"}})})));
    ini.SetSection("S");
    int a = 0, b = 0, c = 0;
    // C is the last entry, so finding A next means the search must go back to the start of the
    // section and not just continue from where it stopped.
    ini.Serialize("C", c, 0);
    ini.Serialize("A", a, 0);
    ini.Serialize("B", b, 0);
    // Each value gets its own decimal digit: 1 + 20 + 300 is 321. A mixed-up or missing value
    // changes the sum.
    EXPECT_EQ(a + b * 10 + c * 100, 321);
}

TEST(OldIniFile, AnOldStyleFileLosesTheAngleBracketsOfItsValues)
{
    // The recipe is written by hand because Recipe cannot set first_header, which makes the file
    // old style.
    COldIniFile ini(false, Ini("{\"first_header\": true, \"sections\": [" + Section("S", {{"V", "<abc>"}}) + "]}"));
    EXPECT_TRUE(ini.IsOldStyle());
    ini.SetSection("S");
    char first = 0;
    // Reading a single character shows the difference: with the brackets kept it would be '<', and
    // a missing entry would give the default 'x'.
    ini.Serialize("V", first, 'x');
    EXPECT_EQ(first, 'a');
}

TEST(OldIniFile, VersionsOfFilesWithAndWithoutTheirSection)
{
    // Both start at -1, so the test also shows that GetVersion writes them.
    int high = -1, low = -1;
    COldIniFile three(false, Ini(Recipe({Section("S", {{"A", "1"}})})));
    three.GetVersion(high, low);
    // High and low are folded into one number, so 30 stands for version 3.0.
    EXPECT_EQ(high * 10 + low, 30);
    // The section holds High alone, and the low part must then be 0.
    COldIniFile five(false, Ini(Recipe({Section("Version", {{"High", "5"}})})));
    five.GetVersion(high, low);
    EXPECT_EQ(high * 10 + low, 50);
    // A file that does not exist has version 0.0, which sets it apart from a readable file without
    // a Version section.
    COldIniFile none(false, testsupport::MakeTempFolder("ini") + "/none.ini");
    none.GetVersion(high, low);
    EXPECT_EQ(high * 10 + low, 0);
    EXPECT_FALSE(none.IsRead());
}

TEST(OldIniFile, PrintingEnvironmentsAreFoundUnderTheirNewName)
{
    // The file has the old section name and the lookup uses the new one. The old name is enough to
    // make the file old style, for this recipe does not set first_header.
    COldIniFile ini(false, Ini(Recipe({Section("Printing Environments", {{"P", "1"}})})));
    EXPECT_GE(ini.SetSection("Printer Environments"), 0);
    EXPECT_TRUE(ini.IsOldStyle());
}

TEST(OldIniFile, AFontFaceEndsAtItsFirstHyphen)
{
    LOGFONTA font{};
    std::string text = "-13,0,0,0,400,0,0,0,1,0,0,0,0,Arial-Narrow@";
    // With false as the last argument the text is read into the font. The first number is the
    // height, and the face stops at the hyphen, so Arial-Narrow@ gives Arial. The Courier font in
    // the migration rows is cut the same way.
    EXPECT_TRUE(COldIniFile::FontToText(font, text, false));
    EXPECT_STREQ(font.lfFaceName, "Arial");
    EXPECT_EQ(font.lfHeight, -13);
}

TEST(OldIniFile, StoringWritesOnlyWhatDiffersAndNoEmptySection)
{
    const std::string path = testsupport::MakeTempFolder("ini") + "/stored.ini";
    {
        // True opens the file for storing. The inner block ends the writer's life before the file
        // is read back.
        COldIniFile ini(true, path);
        ini.SetSection("Empty");
        int same = 4;
        // The value equals its default and is left out. As nothing else is stored in this section,
        // its header must be missing too.
        ini.Serialize("Same", same, 4);
        ini.SetSection("Full");
        int other = 5;
        ini.Serialize("Other", other, 4);
        // A tab would not survive as plain text, so it is stored as a backslash and a t. Text
        // values are put in angle brackets, numbers are not.
        std::string text = "a\tb";
        ini.Serialize("Text", text, "");
    }
    // Lines end in a carriage return and a line feed, and a blank line comes before the section
    // even at the start of the file.
    EXPECT_EQ(testsupport::ReadFile(path), "\r\n[Full]\r\nOther=5\r\nText=<a\\tb>\r\n");
}

}  // namespace
