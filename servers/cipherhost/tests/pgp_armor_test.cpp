/*
 * Checks that SplitPGPArmor cuts a text into plain, message and signed-message sections that
 * together give back the input. Split turns the offsets and lengths it answers into (kind, text)
 * pairs, and a table of named texts feeds one parameterized test that compares those pairs and
 * then joins them again. Two further tests build texts of a thousand repeated headers, one with a
 * single end line and one with none. Nothing here runs gpg, so the armour bodies need not decode.
 */
#include "servers/cipherhost/PGPArmor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = PGPArmorSection::Kind;

// CRLF inside this block and LF inside kSigned, so both line ends go through the splitter. Neither
// ends in a line end: whatever follows the last dashes must show up as plain text.
const std::string kMessage = "-----BEGIN PGP MESSAGE-----\r\n\r\nhQEMA0abc\r\n=x1Yz\r\n-----END PGP MESSAGE-----";
// The inner message header is dash-escaped with "- ", so it does not start its line and must not
// open a block of its own.
const std::string kSigned =
    "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\nsigned text\n- -----BEGIN PGP MESSAGE-----\n"
    "-----BEGIN PGP SIGNATURE-----\n\niHUEARYIAB0\n=abcd\n-----END PGP SIGNATURE-----";

// The sections as (kind, text) pairs.
struct Part {
    Kind kind;
    std::string text;
    // Lets EXPECT_EQ compare whole vectors of parts, so a wrong count, kind or boundary fails
    // alike.
    bool operator==(const Part&) const = default;
};

std::vector<Part> Split(const std::string& text)
{
    std::vector<Part> parts;
    for (const PGPArmorSection& section : SplitPGPArmor(text))
        parts.push_back({section.kind, text.substr(section.offset, section.length)});
    return parts;
}

struct SplitCase {
    const char* name;
    std::string text;
    std::vector<Part> parts;
};

class ArmorSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(ArmorSplit, FindsTheBlocksAndKeepsTheRest)
{
    const SplitCase& row = GetParam();
    std::vector<Part> parts = Split(row.text);
    EXPECT_EQ(parts, row.parts);
    // The sections cover the text exactly, in order, none empty.
    std::string joined;
    for (const Part& part : parts) {
        EXPECT_FALSE(part.text.empty());
        joined += part.text;
    }
    EXPECT_EQ(joined, row.text);
}

// Line ends next to a block belong to the plain neighbour: "top\n" + kSigned + "\n" gives three
// parts, the last a lone line end. A header without its end joins the plain text before the next
// real block, and an end marker in mid-line closes nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, ArmorSplit,
    ::testing::Values(
        SplitCase{"empty", "", {}},
        SplitCase{"plainOnly", "Hello,\r\nno PGP here.\r\n", {{Kind::Plain, "Hello,\r\nno PGP here.\r\n"}}},
        SplitCase{"messageAlone", kMessage, {{Kind::Message, kMessage}}},
        SplitCase{"plainAroundMessage",
                  "Dear Bob,\r\n" + kMessage + "\r\nRegards",
                  {{Kind::Plain, "Dear Bob,\r\n"}, {Kind::Message, kMessage}, {Kind::Plain, "\r\nRegards"}}},
        SplitCase{"clearSignedWithEscapedDashes",
                  "top\n" + kSigned + "\n",
                  {{Kind::Plain, "top\n"}, {Kind::SignedMessage, kSigned}, {Kind::Plain, "\n"}}},
        SplitCase{"twoBlocks",
                  kMessage + "\nmiddle\n" + kSigned,
                  {{Kind::Message, kMessage}, {Kind::Plain, "\nmiddle\n"}, {Kind::SignedMessage, kSigned}}},
        SplitCase{"headerNotAtLineStart",
                  "> " + kMessage,
                  {{Kind::Plain, "> " + kMessage}}},
        SplitCase{"unterminatedMessageIsPlain",
                  "a\n-----BEGIN PGP MESSAGE-----\n\nhQEMA0abc\n",
                  {{Kind::Plain, "a\n-----BEGIN PGP MESSAGE-----\n\nhQEMA0abc\n"}}},
        SplitCase{"signedWithoutSignatureIsPlain",
                  "-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n",
                  {{Kind::Plain, "-----BEGIN PGP SIGNED MESSAGE-----\n\ntext\n"}}},
        SplitCase{"unterminatedHeaderBeforeARealBlock",
                  "-----BEGIN PGP SIGNED MESSAGE-----\nx\n" + kMessage,
                  {{Kind::Plain, "-----BEGIN PGP SIGNED MESSAGE-----\nx\n"}, {Kind::Message, kMessage}}},
        SplitCase{"otherArmourIsPlain",
                  "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQINB\n-----END PGP PUBLIC KEY BLOCK-----",
                  {{Kind::Plain, "-----BEGIN PGP PUBLIC KEY BLOCK-----\n\nmQINB\n-----END PGP PUBLIC KEY BLOCK-----"}}},
        SplitCase{"endMarkerNotAtLineStartDoesNotEnd",
                  "-----BEGIN PGP MESSAGE-----\nx -----END PGP MESSAGE-----\n-----END PGP MESSAGE-----",
                  {{Kind::Message,
                    "-----BEGIN PGP MESSAGE-----\nx -----END PGP MESSAGE-----\n-----END PGP MESSAGE-----"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// Many header lines sharing one distant end line: every header but the first
// lies inside the first block.
TEST(ArmorSplitMany, HeadersBeforeOneEndMakeOneBlock)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "-----BEGIN PGP MESSAGE-----\n";
    text += "-----END PGP MESSAGE-----";
    std::vector<Part> parts = Split(text);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].kind, Kind::Message);
}

// Two thousand header lines and no end: the plain stretch must come back as one section, not one
// for each failed header.
TEST(ArmorSplitMany, HeadersWithoutEndsStayPlain)
{
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "-----BEGIN PGP SIGNED MESSAGE-----\n-----BEGIN PGP SIGNATURE-----\n";
    std::vector<Part> parts = Split(text);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0].kind, Kind::Plain);
}

}  // namespace
