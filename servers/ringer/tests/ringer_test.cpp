/*
 * Tests the dialler on two levels. The table-driven suites call the number functions directly with
 * fixed codes, so that each row is a text and its expected result. The DiallerTest fixture drives
 * the component through IDialerMgr and reads the outcome from the recorded message boxes, the
 * history and the addresses that arrive at a handler. For the desktop part the environment is
 * swapped for temporary folders, and a script registered as the tel: handler writes down what it
 * is given. The environment objects must be alive while Dial runs, because the handler is looked
 * up at that moment.
 */
#include "platform/com/com.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"
#include "servers/ringer/DialerMgr.h"
#include "servers/ringer/IDialerMgr.h"
#include "servers/ringer/PhoneNumbers_p.h"
#include "servers/ringer/TelHandler.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <thread>

namespace {

using ringer::CPhoneFormats;

// The caller owns the string and frees it with SysFreeString.
BSTR B(const std::string& text) { return SysAllocStringUtf8(text); }

// --- The order of the formats -------------------------------------------

TEST(DiallerTelHandlerFormats, LetterFormatsFirstLongestFirstNewestInFront)
{
    CPhoneFormats formats;
    // Added in mixed order on purpose. "M###-####" comes after "W###-####" with the same length
    // and must end up in front of it, while the digit formats stay behind the letter formats even
    // where they are as long.
    formats.Add("Office", "###-####");
    formats.Add("Home", "H(###) ###-####");
    formats.Add("Work", "W###-####");
    formats.Add("Mobile", "M###-####");
    formats.Add("Fax", "(###) ###");
    std::vector<std::string> order;
    for (const ringer::CPhoneFormat& format : formats.GetFormats())
        order.push_back(format.format);
    EXPECT_EQ(order, (std::vector<std::string>{"H(###) ###-####", "M###-####", "W###-####", "(###) ###", "###-####"}));
    // One letter for each letter format, in the order of the list; the two digit formats add none.
    EXPECT_EQ(formats.GetLetters(), "HMW");
    formats.Clear();
    EXPECT_TRUE(formats.IsEmpty());
    EXPECT_EQ(formats.GetLetters(), "");
}

// --- Recognition ---------------------------------------------------------

struct RecognitionRow {
    const char* name;
    // Pairs of type and format, added in this order.
    std::vector<std::pair<std::string, std::string>> formats;
    std::string text;
    bool expand;
    std::optional<std::string> number;   // none: not recognised
    // The type of the format that must have matched; not looked at when no number is expected.
    std::string type;
};

class DiallerTelHandlerRecognition : public ::testing::TestWithParam<RecognitionRow> {};

TEST_P(DiallerTelHandlerRecognition, Recognizes)
{
    const RecognitionRow& row = GetParam();
    CPhoneFormats formats;
    for (const auto& [type, format] : row.formats)
        formats.Add(type, format);
    // The codes are the same for all rows, so an expanded number without a country code of its own
    // gets 49. The 30 would show only in a number without an area group.
    const std::optional<ringer::CRecognized> found = formats.Recognize(row.text, row.expand, "49", "30");
    // An assertion, so that the number is not read from an empty result; the message shows what
    // was found instead.
    ASSERT_EQ(found.has_value(), row.number.has_value()) << (found ? found->number : std::string("none"));
    if (found) {
        EXPECT_EQ(found->number, *row.number);
        EXPECT_EQ(found->format.type, row.type);
    }
}

const std::pair<std::string, std::string> kHome{"Home", "H### ####"};

// In "H555 1234" the format copies "555 1234" without its letter; expanded, the first group
// becomes the area. In "M 0171 5551234, thanks" the "+" takes the digits up to the last one, so
// the comma is dropped, and 0171 stays whole in the parentheses because only a "0" standing alone
// counts as the trunk prefix. "M and more" has no digit before the next letter and gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Rows, DiallerTelHandlerRecognition,
    ::testing::Values(
        // A blank among the first four characters reads as a country code.
        RecognitionRow{"LetterFormatUnexpanded", {kHome}, "H555 1234", false, "+555 1234", "Home"},
        RecognitionRow{"LetterFormatExpanded", {kHome}, "H555 1234", true, "+49 (555) 1234", "Home"},
        RecognitionRow{"WithoutTheLetterNothing", {kHome}, "555 1234", false, std::nullopt, ""},
        RecognitionRow{"InsideText", {kHome}, "call me on H555 1234 tonight", false, "+555 1234", "Home"},
        RecognitionRow{"AfterACarriageReturn", {kHome}, "first line\rH555 1234", true, "+49 (555) 1234", "Home"},
        RecognitionRow{"AfterALineFeed", {kHome}, "first line\nH555 1234\n", true, "+49 (555) 1234", "Home"},
        RecognitionRow{"OnlyDigitFormats", {{"Office", "###-####"}, {"Fax", "(###) ###"}}, "555-1234 (030) 123",
                       false, std::nullopt, ""},
        RecognitionRow{"PlusTakesTheDigits", {{"Mobile", "M+"}}, "M 0171 5551234, thanks", true,
                       "+49 (0171) 5551234", "Mobile"},
        RecognitionRow{"PlusWithoutDigits", {{"Mobile", "M+"}}, "M and more", false, std::nullopt, ""},
        RecognitionRow{"FirstFitWins", {kHome, {"Work", "W### ####"}}, "W111 2222 or H333 4444", false,
                       "+111 2222", "Work"},
        RecognitionRow{"SevenDigitsUnchanged", {{"Home", "H#######"}}, "H1234567", false, "1234567", "Home"},
        RecognitionRow{"CountryCodeKept", {{"Home", "H## ## ####"}}, "H49 30 1234", false, "+49 30 1234", "Home"},
        // The marker of a short match covers only that match, so that the
        // number right behind it is still found.
        RecognitionRow{"ShortMatchLeavesItsNeighbour", {kHome, {"Office", "###-####"}}, "555-1234 H555 1234",
                       false, "+555 1234", "Home"},
        RecognitionRow{"LongMatch", {{"Mobile", "M+"}}, "M " + std::string(70, '1') + " end", false,
                       std::string(70, '1'), "Mobile"},
        RecognitionRow{"EmptyText", {kHome}, "", false, std::nullopt, ""}),
    [](const ::testing::TestParamInfo<RecognitionRow>& info) { return std::string(info.param.name); });

// --- Expansion -----------------------------------------------------------

struct ExpansionRow {
    const char* name;
    std::string number;
    std::string country;
    std::string city;
    // Equal to number in the rows where a code is empty or the parentheses are out of order.
    std::string expanded;
};

class DiallerTelHandlerExpansion : public ::testing::TestWithParam<ExpansionRow> {};

TEST_P(DiallerTelHandlerExpansion, Expands)
{
    EXPECT_EQ(ringer::ExpandNumber(GetParam().number, GetParam().country, GetParam().city), GetParam().expanded);
}

// "1234567" has no blank to split at and gets the city code: "(30)1234567", then the blank behind
// the parenthesis, then 49 and "+" in front. "555 1234" is split at its blank instead, so the city
// code 30 is not used. In "+1 (212) 5550100" there is already something before the parenthesis,
// and nothing is added.
INSTANTIATE_TEST_SUITE_P(
    Rows, DiallerTelHandlerExpansion,
    ::testing::Values(ExpansionRow{"CityCodeAdded", "1234567", "49", "30", "+49 (30) 1234567"},
                      ExpansionRow{"FirstGroupIsTheArea", "555 1234", "49", "30", "+49 (555) 1234"},
                      ExpansionRow{"AlreadyCanonical", "49 (30) 1234", "49", "30", "+49 (30) 1234"},
                      ExpansionRow{"BlanksCollapse", "49  (30) 1234", "49", "30", "+49 (30) 1234"},
                      ExpansionRow{"BlankAfterParenthesis", "(30)1234", "49", "30", "+49 (30) 1234"},
                      // The trunk prefix of a national number is no country code.
                      ExpansionRow{"TrunkPrefixGivesWay", "0 89 1234567", "49", "30", "+49 (89) 1234567"},
                      ExpansionRow{"UnclosedParenthesis", "1234567(", "49", "30", "1234567("},
                      ExpansionRow{"ClosedBeforeOpened", "12)34(56", "49", "30", "12)34(56"},
                      ExpansionRow{"NoCountryCode", "1234567", "", "30", "1234567"},
                      ExpansionRow{"NoCityCode", "1234567", "49", "", "1234567"},
                      ExpansionRow{"PlusKept", "+1 (212) 5550100", "49", "30", "+1 (212) 5550100"}),
    [](const ::testing::TestParamInfo<ExpansionRow>& info) { return std::string(info.param.name); });

// --- tel: addresses ------------------------------------------------------

struct UriRow {
    const char* name;
    std::string number;
    std::string country;
    // None when the number must be refused.
    std::optional<std::string> uri;
};

class DiallerTelHandlerUri : public ::testing::TestWithParam<UriRow> {};

TEST_P(DiallerTelHandlerUri, Carries)
{
    // The city code is 30 in all rows; it shows only in the address of a local number.
    EXPECT_EQ(ringer::TelUri(GetParam().number, GetParam().country, "30"), GetParam().uri);
}

// The limit is tested on both sides, with 15 and with 16 digits. "+1 212/555.0100" passes without
// a country code because a global number needs no context, whereas "1234567" without one is
// refused. In "+49 30;ext=1" the semicolon ends the attempt, so a number cannot add parameters to
// the address.
INSTANTIATE_TEST_SUITE_P(
    Rows, DiallerTelHandlerUri,
    ::testing::Values(UriRow{"Global", "+49 (30) 1234567", "49", "tel:+49-30-1234567"},
                      UriRow{"Separators", "+1 212/555.0100", "", "tel:+1-212-555-0100"},
                      UriRow{"LocalInItsContext", "1234567", "49", "tel:1234567;phone-context=+49-30"},
                      UriRow{"LocalWithoutCountry", "1234567", "", std::nullopt},
                      UriRow{"Letters", "call 555", "49", std::nullopt},
                      UriRow{"Semicolon", "+49 30;ext=1", "49", std::nullopt},
                      UriRow{"NoDigits", "+ ()", "49", std::nullopt},
                      UriRow{"FifteenDigits", "+123456789012345", "49", "tel:+123456789012345"},
                      UriRow{"SixteenDigits", "+1234567890123456", "49", std::nullopt}),
    [](const ::testing::TestParamInfo<UriRow>& info) { return std::string(info.param.name); });

// --- The server ----------------------------------------------------------

class CScopedEnv {
public:
    // Sets a variable for the lifetime of the object. The name is kept as a pointer and has to
    // outlive it, as the literals used here do.
    CScopedEnv(const char* name, const std::string& value) : m_name(name)
    {
        // The old value is copied before setenv, which may make the pointer from getenv invalid.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~CScopedEnv()
    {
        // A variable that was not set before is removed again rather than left empty.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class DiallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterRingerClasses();
        // An assertion, since the tests call through m_dialer without checking it.
        ASSERT_EQ(CoCreateInstance(CLSID_DialerMgr, nullptr, CLSCTX_INPROC_SERVER, IID_IDialerMgr,
                                   reinterpret_cast<void**>(&m_dialer)),
                  S_OK);
    }
    void AddSpec(const std::string& type, const std::string& format)
    {
        BSTR t = B(type), f = B(format);
        EXPECT_EQ(m_dialer->AddSpec(t, f), S_OK);
        SysFreeString(t);
        SysFreeString(f);
    }
    // Expects S_OK even from the tests in which the dialling fails: such a failure shows as a
    // message box, which Boxes returns.
    void Dial(const std::string& text)
    {
        BSTR t = B(text);
        EXPECT_EQ(m_dialer->Dial(t, nullptr), S_OK);
        SysFreeString(t);
    }
    void SetCity(const std::string& city)
    {
        BSTR t = B(city);
        EXPECT_EQ(m_dialer->put_CityCode(t), S_OK);
        SysFreeString(t);
    }
    // Reads the history through the interface, entry 0 first, so the result is newest first. Each
    // BSTR handed out is freed here.
    std::vector<std::string> History()
    {
        unsigned long size = 0;
        EXPECT_EQ(m_dialer->GetNumbersHistorySize(&size), S_OK);
        std::vector<std::string> history;
        for (unsigned long i = 0; i < size; ++i) {
            BSTR number = nullptr;
            EXPECT_EQ(m_dialer->GetNumberFromHistory(i, &number), S_OK);
            history.push_back(BstrToUtf8(number));
            SysFreeString(number);
        }
        return history;
    }
    // The texts of the message boxes recorded so far, in the order of the records. An empty list
    // means that the dialler reported nothing.
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_prompt.GetRecords())
            texts.push_back(record.text);
        return texts;
    }

    // Declared first and so destroyed last: the dialler, at the end of the list, is released while
    // the prompt and the locale settings are still in place.
    ui::CScopedHeadlessPrompt m_prompt;
    // Makes 49 the country code of these tests. The locale has to be installed, or
    // GetLocaleCountryCode gives an empty text.
    CScopedEnv m_locale{"LC_TELEPHONE", "de_DE.UTF-8"};
    // LC_ALL outranks LC_TELEPHONE, so it is overridden as well.
    CScopedEnv m_all{"LC_ALL", ""};
    CComPtr<IDialerMgr> m_dialer;
};

// Fresh XDG folders with the system's entries out of reach, under a desktop
// session that xdg-utils treat in their generic way (they ask only that a
// display be named).
class CIsolatedDesktop {
public:
    CIsolatedDesktop()
        : m_config("XDG_CONFIG_HOME", testsupport::MakeTempFolder("config")),
          m_data("XDG_DATA_HOME", testsupport::MakeTempFolder("data")),
          m_configDirs("XDG_CONFIG_DIRS", testsupport::MakeTempFolder("config-dirs")),
          m_dataDirs("XDG_DATA_DIRS", testsupport::MakeTempFolder("data-dirs")),
          m_desktop("XDG_CURRENT_DESKTOP", "X-Generic"), m_display("WAYLAND_DISPLAY", "qbx-test-none")
    {
    }

private:
    // Each member puts its variable back when the object goes, so the isolation ends with the
    // scope of the test's local object.
    CScopedEnv m_config, m_data, m_configDirs, m_dataDirs, m_desktop, m_display;
};

// A desktop entry that writes the address it is given into a file, made the
// default tel: handler.
class CRecordingDialler : public CIsolatedDesktop {
public:
    CRecordingDialler()
    {
        const std::string bin = testsupport::MakeTempFolder("bin");
        // The script appends one line per call to this file, so several dials add up instead of
        // replacing each other.
        m_sRecord = bin + "/called";
        const std::string script = bin + "/record-dial";
        testsupport::WriteFile(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_sRecord + "'\n");
        // The script is started as a program of its own through the Exec line and needs the
        // execute bit.
        chmod(script.c_str(), 0755);
        // The base class is constructed first, so the variable already names the temporary folder
        // here and the user's own folder is not touched.
        const std::string applications = std::getenv("XDG_DATA_HOME") + std::string("/applications");
        mkdir(applications.c_str(), 0755);
        testsupport::WriteFile(applications + "/qbx-test-dialler.desktop",
                               "[Desktop Entry]\nType=Application\nName=Test dialler\nExec=" + script +
                                   " %u\nMimeType=x-scheme-handler/tel;\n");
        // The entry alone only offers the scheme; this list makes it the default, which is what
        // the xdg-mime query asks for.
        testsupport::WriteFile(std::getenv("XDG_CONFIG_HOME") + std::string("/mimeapps.list"),
                               "[Default Applications]\nx-scheme-handler/tel=qbx-test-dialler.desktop\n");
    }
    // The addresses handed over so far, once count of them have arrived
    // (at most 30 s: each goes through a process of its own).
    std::vector<std::string> WaitFor(std::size_t count) const
    {
        std::vector<std::string> lines;
        // 600 rounds of 50 ms make the 30 s. After that the lines found so far are returned, so
        // the caller has to check their number.
        for (int i = 0; i < 600; ++i) {
            // The file does not exist until the script has run for the first time.
            if (testsupport::FileExists(m_sRecord)) {
                lines = testsupport::SplitLines(testsupport::ReadFile(m_sRecord));
                if (lines.size() >= count)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return lines;
    }

private:
    std::string m_sRecord;
};

// What python3-phonenumbers reads from each address: "country national".
std::vector<std::string> ParsedByPhonenumbers(const std::vector<std::string>& uris)
{
    // The addresses follow the script text as arguments and appear in sys.argv from index 1. No
    // default region is given, so each address must carry its country itself, by "+" or by its
    // phone-context.
    std::vector<std::string> argv{"/usr/bin/python3", "-c",
                                  "import sys, phonenumbers\n"
                                  "for uri in sys.argv[1:]:\n"
                                  "    n = phonenumbers.parse(uri, None)\n"
                                  "    print(n.country_code, n.national_number)\n"};
    argv.insert(argv.end(), uris.begin(), uris.end());
    std::string output;
    EXPECT_EQ(testsupport::RunProcess(argv, &output), 0) << output;
    return testsupport::SplitLines(output);
}

// Follows numbers from the typed text to the handler and has a separate parser confirm their
// meaning. With expansion off, "O7654321" gives "7654321", which has no blank among its first four
// characters and so gets no "+"; it leaves as a local number in the context +49-30 and is read as
// 49 307654321.
TEST_F(DiallerTest, DiallerTelHandlerHandsCanonicalNumbersToTheDesktop)
{
    CRecordingDialler desktop;
    SetCity("30");
    AddSpec("Home", "H### ####");
    AddSpec("Mobile", "M+");
    AddSpec("Office", "O#######");
    Dial("Ring me: H555 1234");                // expanded with the area's codes
    Dial("mobile M +1 (212) 555-0100 please");  // a number given whole
    Dial("O1234567");                           // the city code added
    EXPECT_EQ(m_dialer->put_ExpandPhoneNumber(FALSE), S_OK);
    Dial("O7654321");                           // local: in the area's context
    // Each dial starts the handler by itself: they may arrive in any order.
    const std::vector<std::string> uris = desktop.WaitFor(4);
    // An assertion, because WaitFor may return fewer lines when its time runs out.
    ASSERT_EQ(uris.size(), 4u);
    EXPECT_NE(std::find(uris.begin(), uris.end(), "tel:+49-555-1234"), uris.end());
    std::vector<std::string> parsed = ParsedByPhonenumbers(uris);
    // Sorted as text to make the comparison independent of the order of arrival.
    std::sort(parsed.begin(), parsed.end());
    EXPECT_EQ(parsed, (std::vector<std::string>{"1 2125550100", "49 301234567", "49 307654321", "49 5551234"}));
    EXPECT_EQ(Boxes(), std::vector<std::string>{});
    // The history holds the numbers as recognised and expanded, not the typed texts; the last one
    // dialled comes first.
    EXPECT_EQ(History(), (std::vector<std::string>{"7654321", "+49 (30) 1234567", "+1 (212) 555-0100",
                                                   "+49 (555) 1234"}));
}

TEST_F(DiallerTest, DiallerTelHandlerNoHandlerGives106)
{
    // The isolated folders hold no entry for tel:, so the query finds nothing.
    const CIsolatedDesktop desktop;
    ui::CScopedRecordingOpener opener;
    SetCity("30");
    AddSpec("Home", "H### ####");
    Dial("H555 1234");
    EXPECT_EQ(Boxes(), std::vector<std::string>{"The default dialer application was not found on your system."});
    // The opener must not be reached without a handler, yet the number is still in the history.
    EXPECT_TRUE(opener.GetTargets().empty());
    EXPECT_EQ(History(), std::vector<std::string>{"+49 (555) 1234"});
}

class CFailingOpener : public ui::IOpener {
public:
    bool Open(const std::string&) override { return false; }
};

TEST_F(DiallerTest, DiallerTelHandlerFailingHandlerGives108)
{
    // A handler must be registered here, or the lookup would end in the box for a missing one
    // before the opener is asked.
    CRecordingDialler desktop;
    CFailingOpener failing;
    ui::SetOpener(&failing);
    AddSpec("Home", "H### ####");
    Dial("H555 1234");
    // The opener is a local object, so it is taken out again before it goes out of scope.
    ui::SetOpener(nullptr);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Unknown error has occurred while dialing."});
}

// A text no address can carry is refused before any program is started.
TEST_F(DiallerTest, DiallerTelHandlerUncarriableNumberGives107)
{
    ui::CScopedRecordingOpener opener;
    AddSpec("Home", "H### ####");
    // Fits no format and is therefore dialled as typed; TelUri refuses it at the first letter. The
    // second text has 17 digits, more than the 15 an address may carry. Both lead to the same box.
    Dial("not a number; rm -rf ~");
    Dial("+12345678901234567");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Phone number is too long.", "Phone number is too long."}));
    EXPECT_TRUE(opener.GetTargets().empty());
    // Preset to the opposite of what is expected, so that a call which left it alone would be
    // noticed. The window made by Dial stays open after a refusal.
    BOOL visible = FALSE;
    EXPECT_EQ(m_dialer->IsVisible(&visible), S_OK);
    EXPECT_TRUE(visible);
}

TEST_F(DiallerTest, DiallerTelHandlerShowWithoutFormatsSays101AndEmptyDialDoesNothing)
{
    ui::CScopedRecordingOpener opener;
    EXPECT_EQ(m_dialer->Show(nullptr), S_OK);
    ASSERT_EQ(Boxes().size(), 1u);
    // rfind with position 0 compares only the start of the text, so the rest of the message is
    // left open.
    EXPECT_EQ(Boxes()[0].rfind("There are no phone number formats\r", 0), 0u);
    Dial("");
    // Still the one box from Show: an empty text brings no second one and no history entry.
    EXPECT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(History().empty());
    EXPECT_EQ(m_dialer->Close(), S_OK);
    BOOL visible = TRUE;
    EXPECT_EQ(m_dialer->IsVisible(&visible), S_OK);
    EXPECT_FALSE(visible);
}

TEST_F(DiallerTest, HistoryKeepsTwentyNewestFirst)
{
    // One more than the history holds: "1" is the oldest and falls out, which leaves "21" down to
    // "2".
    for (int i = 1; i <= 21; ++i) {
        BSTR number = B(std::to_string(i));
        EXPECT_EQ(m_dialer->AddPhoneToHistory(number), S_OK);
        SysFreeString(number);
    }
    std::vector<std::string> history = History();
    ASSERT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front(), "21");
    EXPECT_EQ(history.back(), "2");
    // "10" is already in the full history; it has to move to the front without a second copy and
    // without pushing another entry out.
    BSTR again = B("10");
    m_dialer->AddPhoneToHistory(again);
    SysFreeString(again);
    history = History();
    EXPECT_EQ(history.size(), 20u);
    EXPECT_EQ(history.front(), "10");
    EXPECT_EQ(std::count(history.begin(), history.end(), "10"), 1);

    // Starts with a text, so that the empty result shows that the call has written it. Index 20 is
    // the first one past the 20 entries.
    BSTR past = B("left");
    EXPECT_EQ(m_dialer->GetNumberFromHistory(20, &past), S_OK);
    EXPECT_EQ(BstrToUtf8(past), "");
    SysFreeString(past);
    EXPECT_EQ(m_dialer->GetNumberFromHistory(0, nullptr), E_POINTER);
    EXPECT_EQ(m_dialer->AddPhoneToHistory(nullptr), E_POINTER);
    EXPECT_EQ(m_dialer->get_ExpandPhoneNumber(nullptr), E_POINTER);
    EXPECT_EQ(m_dialer->ClearPhonesHistory(), S_OK);
    EXPECT_TRUE(History().empty());
}

// The scope in the middle puts LC_TELEPHONE back before the second value is set. The first half
// needs the de_DE.UTF-8 locale to be installed; the "C" locale has no country code.
TEST(DiallerLocale, CountryCodeFromTheTelephoneCategory)
{
    const CScopedEnv all("LC_ALL", "");
    {
        const CScopedEnv locale("LC_TELEPHONE", "de_DE.UTF-8");
        EXPECT_EQ(ringer::GetLocaleCountryCode(), "49");
    }
    const CScopedEnv locale("LC_TELEPHONE", "C");
    EXPECT_EQ(ringer::GetLocaleCountryCode(), "");
}

}  // namespace
