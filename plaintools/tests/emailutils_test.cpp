/*
 * Checks the functions that read mail addresses, web links and postal addresses out of text, and
 * the one that builds a mail reference from a name and an address. Five groups are tables: a row
 * struct holds the input and the expected results, a parameterised fixture hands one row to the
 * test body, and RowName labels the case. Outputs often start with a stale value such as "old", so
 * a function that forgets to write or clear them is caught. The scanner for running text is also
 * compared with a slow word-by-word search on random input, and a built reference is read back
 * through the extractor.
 */
#include "plaintools/EMailUtils.h"
#include "plaintools/EMailUtils_p.h"

#include "tests/support/timetest.h"

#include "tests/support/rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

TEST(GetAddress, QuotedNameWithCommaDoesNotSplit)
{
    // The comma stands inside quotes and so belongs to the name; the semicolon is what ends the
    // entry.
    const char* list = "\"Doe, John\" <john@example.com>; jane@example.org";
    std::string name;
    const char* next = nullptr;
    EXPECT_EQ(GetAddress(list, name, &next, true), "john@example.com");
    EXPECT_EQ(name, "Doe, John");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next, std::strchr(list, ';') + 1);   // the blank before the second address

    // The pointer from the first call is the list of the second, which is how a caller walks a
    // whole list. The entry has no name, so the earlier "Doe, John" must be cleared, and next
    // turns null because nothing follows.
    EXPECT_EQ(GetAddress(next, name, &next, true), "jane@example.org");
    EXPECT_EQ(name, "");
    EXPECT_EQ(next, nullptr);
}

struct EntryRow {
    const char* name;
    const char* list;
    bool removeComments;
    const char* address;
    const char* displayName;
    bool more;   // whether *next points at a further entry
};

class GetAddressCases : public ::testing::TestWithParam<EntryRow> {};

TEST_P(GetAddressCases, ReadsTheFirstEntry)
{
    const EntryRow& row = GetParam();
    // Starts stale so that entries without a name prove that the old one is wiped rather than left
    // standing.
    std::string name = "old";
    const char* next = nullptr;
    EXPECT_EQ(GetAddress(row.list, name, &next, row.removeComments), row.address);
    EXPECT_EQ(name, row.displayName);
    // Compares just whether something follows; the exact position of next is checked in the
    // quoted-name test above.
    EXPECT_EQ(next != nullptr, row.more);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, GetAddressCases,
    ::testing::Values(
        EntryRow{"nameDirectlyBeforeBracket", "Ann<ann@x.org>", true, "ann@x.org", "Ann", false},
        EntryRow{"unquotedCommaBeforeAtStays", "Smith, John <js@x.org>, b@y.org", true, "js@x.org", "Smith, John",
                 true},
        EntryRow{"escapedQuotesInName", "\"Joe \\\"JJ\\\" Smith\" <j@x.org>", true, "j@x.org", "Joe \"JJ\" Smith",
                 false},
        // The name lost its last quote and kept the backslash before it.
        EntryRow{"escapedQuoteEndsTheName", "\"Ann \\\"Nan\\\"\" <a@x.org>", true, "a@x.org", "Ann \"Nan\"", false},
        EntryRow{"escapedBackslashBeforeTheClose", "\"Ann\\\\\" <a@x.org>", true, "a@x.org", "Ann\\", false},
        EntryRow{"commentRemoved", "john@x.org (John at home)", true, "john@x.org", "", false},
        EntryRow{"commentKeptWhenAsked", " john@x.org (home) ", false, "john@x.org (home)", "", false},
        EntryRow{"strayQuoteSwallowsTheRest", "\"Ann <a@x.org>, b@y.org", true, "a@x.org", "Ann", false},
        EntryRow{"bracketWithoutClose", "Ann <a@x.org", true, "Ann <a@x.org", "", false},
        EntryRow{"closeWithoutOpenGivesNothing", "a@x.org>", true, "", "", false},
        EntryRow{"backslashAtEnd", "a@x.org\\", true, "a@x.org\\", "", false},
        EntryRow{"emptyList", "", true, "", "", false}),
    RowName<EntryRow>);

TEST(GetAddress, NullListGivesNothing)
{
    std::string name = "old";
    // Both outputs start with something in them, so returning early on a null list without
    // clearing them would fail here. A caller that loops until next is null relies on this to
    // stop.
    const char* next = "x";
    EXPECT_EQ(GetAddress(nullptr, name, &next, true), "");
    EXPECT_EQ(name, "");
    EXPECT_EQ(next, nullptr);
}

TEST(GetMailAddress, TakesTheLastWord)
{
    // Blanks and the angle brackets around the last word are stripped, but "<>" has nothing inside
    // and comes back whole instead of as an empty string.
    EXPECT_EQ(GetMailAddress("Ann Lee <ann@x.org>"), "ann@x.org");
    EXPECT_EQ(GetMailAddress("  bare@x.org  "), "bare@x.org");
    EXPECT_EQ(GetMailAddress("<>"), "<>");
    EXPECT_EQ(GetMailAddress("ab"), "ab");
    EXPECT_EQ(GetMailAddress(""), "");
}

TEST(ExtractEMailAddresses, MapKeepsTheFirstName)
{
    // The stale entry must be gone afterwards: the map is refilled, not added to.
    std::map<std::string, std::string> out = {{"stale@x.org", ""}};
    ExtractEMailAddresses("\"Doe, John\" <john@x.com>, jane@y.org; \"Other\" <john@x.com>;", out);
    std::map<std::string, std::string> expected = {{"john@x.com", "Doe, John"}, {"jane@y.org", ""}};
    EXPECT_EQ(out, expected);
}

TEST(ExtractEMailAddresses, VectorSplitsAtSemicolons)
{
    std::vector<std::string> out = {"stale"};
    // The word x is no address and is left out without leaving an empty element. The second call
    // reuses the vector, so it must lose the results of the first; there ab@c, with no dot after
    // its @, is dropped.
    ExtractEMailAddresses("a@b.cc;x;d@e.ff", out);
    EXPECT_EQ(out, (std::vector<std::string>{"a@b.cc", "d@e.ff"}));
    ExtractEMailAddresses("ab@c;Ann <a@b.c>;", out);
    EXPECT_EQ(out, (std::vector<std::string>{"a@b.c"}));
}

TEST(CollectEMails, FindsAddressesInRunningText)
{
    CStringSet out;
    // Covers what may surround an address in prose: a comma, parentheses, a full stop, a mailto:
    // prefix and the control characters \r, \n and \x17. me@home has no dot in its host and @x.org
    // nothing before the @, so neither is collected. The literal is broken after \x17 because a
    // hex escape would otherwise also take in the first e of eve.
    std::string text =
        "Write to ann@x.org, or (bob.lee@y.co.uk). Not me@home or @x.org;\r"
        "mailto:cy@z.net\r\ndee@w.io\x17"
        "eve@v.org";
    // The return value is 0 although five addresses are found, so it must not be read as a count.
    EXPECT_EQ(CollectEMails(text, out), 0);
    EXPECT_EQ(out, (CStringSet{"ann@x.org", "bob.lee@y.co.uk", "cy@z.net", "dee@w.io", "eve@v.org"}));
}

// CollectEMails as plainly as it can be put: try every word.
CStringSet CollectWordByWord(const std::string& text)
{
    // strchr also finds the terminating zero of its string, so without the first test a '\0' would
    // count as a separator. The @ is not in the set, while dot, hyphen and underscore are, so a
    // new attempt can begin after any of those three.
    auto separates = [](char c) { return c != '\0' && std::strchr(" ,.'()\"?!\t\r\n\x17:;$-+=&`/\\_|[]{}<>~#%^*", c); };
    CStringSet out;
    const char* p = text.c_str();
    while (*p) {
        if (separates(*p)) {
            ++p;
            continue;
        }
        std::size_t length = 0;
        // The match is tried from p onwards, and length receives how many characters belong to it.
        if (MatchMailAddress(p, length, nullptr)) {
            std::string found(p, length);
            if (found.size() > 7 && strncasecmp(p, "mailto:", 7) == 0)
                found.erase(0, 7);
            out.insert(found);
            // Goes on behind the match, so that no second address is read from inside the first.
            p += length;
            continue;
        }
        // After a failed attempt only the rest of this word is skipped, up to the next separator.
        // If "q.w.e@nodot" fails at q, it is tried again at w and at e.
        while (*p && !separates(*p))
            ++p;
    }
    return out;
}

TEST(CollectEMails, SkipsFailedWordsLikeTryingEach)
{
    // Fragments that make near misses likely when strung together: separators, a prefix with and
    // without its colon or in capitals, an @ with nothing behind it, and a two-byte UTF-8 letter.
    const char* pieces[] = {"a", "b", ".", "@", "-", "_", " ", ":", "mailto:", "mailto", "MAILTO:", "c.de", "\r",
                            "/", "%", "x@", "\xC3\xA9"};
    // The fixed seed gives the same texts on each run with the same standard library, so a
    // mismatch can be repeated.
    std::mt19937 random(77);
    // Both bounds are inclusive, hence the minus one: 17 pieces give indexes 0 to 16.
    std::uniform_int_distribution<std::size_t> pick(0, std::size(pieces) - 1);
    std::uniform_int_distribution<int> length(0, 40);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int n = length(random); n > 0; --n)
            text += pieces[pick(random)];
        CStringSet found;
        CollectEMails(text, found);
        // Stops at the first mismatch and prints the text that caused it, instead of reporting
        // thousands of rounds.
        ASSERT_EQ(found, CollectWordByWord(text)) << text;
    }
}

TEST(CollectEMails, MailtoAfterADottedWord)
{
    CStringSet out;
    CollectEMails("x.y.mailto:ann@x.org q.w.e@nodot a_b.c@d.ef", out);
    EXPECT_EQ(out, (CStringSet{"ann@x.org", "a_b.c@d.ef"}));
}

struct ReferenceRow {
    const char* name;
    const char* address;
    const char* displayName;
    const char* expected;
    // False when there is no address, even if text was produced: a name alone still writes "Ann"
    // in quotes to the output.
    bool result;
};

class CreateEMailReferenceCases : public ::testing::TestWithParam<ReferenceRow> {};

TEST_P(CreateEMailReferenceCases, BuildsTheText)
{
    std::string out = "old";
    EXPECT_EQ(CreateEMailReference(GetParam().address, GetParam().displayName, out), GetParam().result);
    EXPECT_EQ(out, GetParam().expected);
}

// In the last row the quotes and the backslash of the name each get a backslash in front, which
// lets the name stand between quotes without ending early.
INSTANTIATE_TEST_SUITE_P(Rows, CreateEMailReferenceCases,
                         ::testing::Values(ReferenceRow{"nameAndAddress", "ann@x.org", "Ann", "\"Ann\" <ann@x.org>", true},
                                           ReferenceRow{"addressOnly", "ann@x.org", "", "ann@x.org", true},
                                           ReferenceRow{"nameOnly", "", "Ann", "\"Ann\"", false},
                                           ReferenceRow{"nothing", nullptr, nullptr, "", false},
                                           ReferenceRow{"quoteInNameEscaped", "a@x.org", "Al \"Big\" \\o/",
                                                        "\"Al \\\"Big\\\" \\\\o/\" <a@x.org>", true}),
                         RowName<ReferenceRow>);

TEST(CreateEMailReference, AQuoteInTheNameCannotAddARecipient)
{
    std::string reference;
    // Unescaped, the quote after x would close the name and the bracketed text behind it would
    // read as an address of its own. With the quotes escaped, all of it stays in the name, and
    // reading the reference back gives one key.
    CreateEMailReference("ann@x.org", "x\" <evil@y.org>, \"z", reference);
    std::map<std::string, std::string> addresses;
    ExtractEMailAddresses(reference, addresses);
    // One recipient; the reader drops angle brackets from names.
    std::map<std::string, std::string> expected = {{"ann@x.org", "x\" evil@y.org, \"z"}};
    EXPECT_EQ(addresses, expected);
}

struct LooksLikeRow {
    const char* name;
    const char* text;
    bool result;
};

class LooksLikeEmail : public ::testing::TestWithParam<LooksLikeRow> {};

TEST_P(LooksLikeEmail, Judges)
{
    EXPECT_EQ(IsLooksLikeEmailAddress(GetParam().text), GetParam().result);
}

// One @, no blank, no dot at either end, and a dot in the host: each failing row with text breaks
// one of these.
INSTANTIATE_TEST_SUITE_P(Rows, LooksLikeEmail,
                         ::testing::Values(LooksLikeRow{"plain", "ann@x.org", true},
                                           LooksLikeRow{"startsWithDot", ".ann@x.org", false},
                                           LooksLikeRow{"endsWithDot", "ann@x.org.", false},
                                           LooksLikeRow{"twoAts", "a@b@x.org", false},
                                           LooksLikeRow{"blank", "a n@x.org", false},
                                           LooksLikeRow{"noDot", "ann@local", false},
                                           LooksLikeRow{"empty", "", false}),
                         RowName<LooksLikeRow>);

TEST(IsLooksLikeEmailAddress, NullIsAsserted)
{
    // Must exist before the call, since it collects the expressions of assertions that fail while
    // it is alive.
    timetest::CAssertions recorder;
    EXPECT_FALSE(IsLooksLikeEmailAddress(nullptr));
    EXPECT_EQ(recorder.Expressions(), std::vector<std::string>{"ptr_address"});
}

// Untouched means that the function leaves the caller's flag as it was, which is not the same as
// setting it to false.
enum class Mail { Untouched, No, Yes };

struct UrlRow {
    const char* name;
    const char* text;
    bool result;
    // Compared only when result is true; the 0 in the other rows is a filler.
    int length;
    Mail isMail;
};

class IsValidURLCases : public ::testing::TestWithParam<UrlRow> {};

TEST_P(IsValidURLCases, RecognisesAddresses)
{
    const UrlRow& row = GetParam();
    // Each row runs with the flag starting false and then true. With one start value, a flag left
    // alone could not be told from one set to that same value.
    for (bool start : {false, true}) {
        // No row expects a negative length, so a match that forgets to set it shows up.
        int length = -7;
        bool isMail = start;
        EXPECT_EQ(IsValidURL(row.text, length, isMail), row.result);
        if (row.result) {
            EXPECT_EQ(length, row.length);
        }
        bool expected = row.isMail == Mail::Untouched ? start : row.isMail == Mail::Yes;
        EXPECT_EQ(isMail, expected) << "isMail started as " << start;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, IsValidURLCases,
    ::testing::Values(UrlRow{"wwwWithPathTrimsComma", "www.example.com/path/page.html, more", true, 30, Mail::No},
                      UrlRow{"schemeHostWithoutDot", "http://localhost/x", false, 0, Mail::Untouched},
                      UrlRow{"httpsWithQuery", "https://a.b/c?d=1 x", true, 17, Mail::Untouched},
                      UrlRow{"upperCaseScheme", "HTTP://A.B", true, 10, Mail::Untouched},
                      UrlRow{"ftpDot", "ftp.example.com", true, 15, Mail::Untouched},
                      UrlRow{"mailto", "mailto:ann@x.org", true, 16, Mail::Yes},
                      UrlRow{"bareMailTrimsStop", "ann@x.org.", true, 9, Mail::Yes},
                      UrlRow{"mailHostWithPath", "ann@x.org/path", false, 0, Mail::No},
                      UrlRow{"underscoreStartsMail", "_x@y.org", true, 8, Mail::Yes},
                      UrlRow{"fileEndsAtBlank", "file://c:/my docs/a.txt", true, 12, Mail::No},
                      UrlRow{"emptyFile", "file:// x", false, 0, Mail::No},
                      UrlRow{"mailtoWithoutLocalPart", "mailto:@x.org", false, 0, Mail::No},
                      UrlRow{"startsWithAt", "@x.org", false, 0, Mail::Untouched},
                      UrlRow{"nonAsciiEndsHost", "www.ex\xC3\xA4mple.com", true, 6, Mail::No},
                      UrlRow{"nonAsciiRightAfterDot", "ann@x.\xC3\xBC"
                                                      "ber.de",
                             false, 0, Mail::No},
                      UrlRow{"wwwTrailingDotNotCounted", "www.example.", true, 11, Mail::No},
                      UrlRow{"hostWithoutPrefix", "example.com", false, 0, Mail::No},
                      UrlRow{"empty", "", false, 0, Mail::Untouched}),
    RowName<UrlRow>);

TEST(IsExternalLink, IsAlwaysFalse)
{
    EXPECT_FALSE(IsExternalLink("http://x.org"));
}

struct PostalRow {
    const char* name;
    std::string text;
    int found;
    std::string address;
    // The text is passed by reference and may come back changed, as in the apostrophe row.
    std::string textAfter;
};

class ExtractAddressCases : public ::testing::TestWithParam<PostalRow> {};

TEST_P(ExtractAddressCases, FindsTheBlock)
{
    // A copy, because the call can write to it and the row is constant.
    std::string text = GetParam().text;
    std::string address = "old";
    EXPECT_EQ(ExtractAddress(text, address), GetParam().found);
    EXPECT_EQ(address, GetParam().address);
    EXPECT_EQ(text, GetParam().textAfter);
}

const std::string kLetter = "Dear sir,\r\rJohn Smith\r  42 Main Street\r  Springfield 12345\r\rThanks";

// The same two first lines give a block with "Town 12345" as the third but nothing with "Town".
// Blanks that indent a line are dropped, and \r\n becomes a single \r in the address while the
// text keeps both characters. An apostrophe turns into a blank in the address and in the text
// alike. A line starting with a dot ends the block.
INSTANTIATE_TEST_SUITE_P(
    Rows, ExtractAddressCases,
    ::testing::Values(
        PostalRow{"blockAfterGreeting", kLetter, 1, "John Smith\r42 Main Street\rSpringfield 12345\r", kLetter},
        PostalRow{"apostropheBecomesBlank", "Ann Lee\rOld Road 1\rTown '\r", 1, "Ann Lee\rOld Road 1\rTown  \r",
                  "Ann Lee\rOld Road 1\rTown  \r"},
        PostalRow{"crLfIsOneLineEnd", "Ann Lee\r\nOld Road 1\r\nTown 12345\r\n", 1, "Ann Lee\rOld Road 1\rTown 12345\r",
                  "Ann Lee\r\nOld Road 1\r\nTown 12345\r\n"},
        PostalRow{"lineWithDotEndsBlock", "Ann Lee\rOld Road 1\rTown 12345\r.sig\r", 1,
                  "Ann Lee\rOld Road 1\rTown 12345\r", "Ann Lee\rOld Road 1\rTown 12345\r.sig\r"},
        PostalRow{"twoLinesAreTooFew", "a b c d e f 1\rg h i j k l 2", 0, "", "a b c d e f 1\rg h i j k l 2"},
        PostalRow{"noDigitAtTheEnd", "Ann Lee\rOld Road 1\rTown\r", 0, "", "Ann Lee\rOld Road 1\rTown\r"},
        PostalRow{"shortLines", "a\rb\rc 1\r", 0, "", "a\rb\rc 1\r"},
        PostalRow{"empty", "", 0, "", ""}),
    RowName<PostalRow>);

}  // namespace
