// The encryptor's own armour against independent codings (Python for the
// letters, OpenSSL's command-line triple DES for the blocks), its edge
// cases, the item bodies, the stored settings and the options dialog,
// headless.
#include "postoffice/EncryptOptionsDlg.h"
#include "postoffice/Encryptor.h"

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/mail/EncryptionInfo.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/MsgData.h"
#include "platform/secretstore/secretstore.h"
#include "platform/tripledes/tripledes.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"
#include "profilestore/IniFile.h"
#include "servers/cipherhost/Cipherhost.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <iomanip>
#include <sstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::WriteFile;

// Compared as a whole with the recorded message boxes, so every character counts, the inner quotes
// included.
const char kWrongPassword[] =
    "Could not decrypt. Password is wrong or data is corrupted. If you feel that the password is correct, try to "
    "restore data from backup as described in help section \"22 Troubleshooting | Recovery of data\".";

std::string Script() { return std::string(POSTOFFICE_TEST_DATA) + "/own_letters.py"; }

// The generator is taken by reference, so successive calls carry on its sequence. With the fixed
// seeds used below, each run sees the same bytes.
std::string RandomBytes(std::mt19937& random, size_t count)
{
    std::string bytes(count, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Each byte must give two digits: without the fill, a byte of 5 would become "5" instead of "05"
// and shift the rest of the key. The width holds for one output only, so it is set again in each
// round, and the cast keeps the byte from being printed as a character.
std::string Hex(const DESKey& key)
{
    std::ostringstream text;
    for (unsigned char b : key)
        text << std::hex << std::setw(2) << std::setfill('0') << static_cast<int>(b);
    return text.str();
}

CEncryptionInfo OwnSettings(const std::string& password)
{
    CEncryptionInfo settings;
    settings.SetEncryptionType(CEncryptionInfo::ET_QB);
    settings.SetQBPassword(password);
    return settings;
}

// The prompt records the message boxes and runs queued scripts in place of dialogs. The
// encryptor's stored password and flags are static and outlive a test, so TearDown resets them for
// the next one.
class Encryptor : public ::testing::Test {
protected:
    void SetUp() override { RegisterCipherhostClasses(); }
    void TearDown() override { CEncryptor::ResetStoredSettings(); }

    std::string Temp(const std::string& name) { return (fs::path(m_folder) / name).string(); }
    // The records pile up over a whole test and include other kinds than message boxes. A test
    // that checks messages in several steps has to clear the prompt in between.
    std::vector<std::string> MessageTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& record : m_Prompt.GetRecords())
            if (record.kind == ui::CHeadlessPrompt::Kind::MessageBox)
                texts.push_back(record.text);
        return texts;
    }

    // Declared first, so it is in place before the other members are made and until they are gone.
    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_folder = testsupport::MakeTempFolder("crypt");
    CEncryptor m_Encryptor;
};

// --- Letters and blocks against independent codings ------------------------------------------

TEST_F(Encryptor, LettersMatchAnIndependentCodingOverRandomBytes)
{
    std::mt19937 random(36);
    // Two letters stand for one byte and the first line holds 62 letters. So 30, 31 and 32 bytes
    // end just before, exactly at and just after the end of that line.
    for (size_t count : {1u, 24u, 30u, 31u, 32u, 61u, 62u, 333u, 4096u}) {
        const std::string bytes = RandomBytes(random, count);
        WriteFile(Temp("bytes"), bytes);
        std::string reference;
        ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", Script(), "encode", Temp("bytes")}, &reference), 0);
        std::string letters;
        // The bytes go in with their count because random data may hold zeros, which would cut a C
        // string short.
        CEncryptor::Convert256To32(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), letters);
        EXPECT_EQ(letters, reference) << count << " bytes";

        // Re-wrapped at other widths, quoted as in a reply, with LF ends:
        // both readers give the bytes back.
        std::string quoted = "> ";
        // The encoder's own CRs are dropped and a new line with a quote mark starts after every
        // 47th position. The first such line has 47 letters, an odd number, so the two letters of
        // one byte fall on different lines. A reader must skip what stands between them.
        for (size_t i = 0; i < letters.size(); ++i) {
            if (letters[i] == '\r')
                continue;
            quoted += letters[i];
            if (i % 47 == 46)
                quoted += "\n> \t";
        }
        WriteFile(Temp("quoted"), quoted);
        std::string back;
        // Python decodes the same quoted text, so the two decoders are held to the same bytes and
        // not just to each other.
        ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", Script(), "decode", Temp("quoted")}, &back), 0);
        EXPECT_EQ(back, bytes);
        std::vector<unsigned char> decoded;
        CEncryptor::Convert32To256(quoted, decoded);
        EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes) << count << " bytes";
    }
    // An odd number of letters decodes to nothing, in both.
    std::vector<unsigned char> decoded{1, 2};
    // The vector starts with two bytes, so finding it empty shows that the decoder clears its
    // output even when it refuses the input.
    CEncryptor::Convert32To256("ABC", decoded);
    EXPECT_TRUE(decoded.empty());
    WriteFile(Temp("odd"), "ABC");
    // Starts as "x" so that an empty result must come from the script's run.
    std::string back = "x";
    ASSERT_EQ(testsupport::RunProcess({"/usr/bin/python3", Script(), "decode", Temp("odd")}, &back), 0);
    EXPECT_TRUE(back.empty());
}

TEST_F(Encryptor, BlocksAreOpenSSLsTripleDESOfTheStampedClearText)
{
    std::mt19937 random(11);
    const std::string password = "SECRET PASSWORD 12345";   // three keys, 21 characters
    const DESPasswordKeys keys = DeriveDESKeys(password);
    // The stamp takes 8 bytes and the end mark 1. Six bytes of text make 15 and need one blank,
    // seven make 16 and need none, and eight make 17 and need seven blanks to reach 24.
    for (size_t count : {0u, 1u, 6u, 7u, 8u, 100u}) {
        const std::string clear = RandomBytes(random, count);
        std::string text = clear;
        // Zero bytes end the decrypted text; keep them out of the clear text.
        for (char& c : text)
            if (c == '\0')
                c = 'z';
        std::string letters = text;
        // The string is replaced by its letters in place, and 1 means success. The clear text
        // stays in its own variable for the comparison below.
        ASSERT_EQ(CEncryptor::EncryptStringDES(letters, password), 1);
        std::vector<unsigned char> cipher;
        CEncryptor::Convert32To256(letters, cipher);

        // This rebuilds by hand the block that the encryptor should have enciphered: stamp, text,
        // the end mark 0x17, then blanks up to a multiple of 8. The mark separates blanks that
        // belong to the text from those added as filling.
        std::string block = std::string(CEncryptor::DES_STAMP) + text + '\x17';
        while (block.size() % 8)
            block += ' ';
        WriteFile(Temp("clear"), block);
        // The block is already a multiple of 8 bytes, so OpenSSL must not pad it; otherwise it
        // would add 8 more bytes and the results would differ. This cipher name means ECB mode,
        // where each block is enciphered on its own and no initial vector is needed. The key is
        // the three DES keys in a row.
        ASSERT_EQ(testsupport::RunProcess({"/usr/bin/openssl", "enc", "-des-ede3", "-nopad", "-nosalt", "-K",
                                           Hex(keys.k1) + Hex(keys.k2) + Hex(keys.k3), "-in", Temp("clear"),
                                           "-out", Temp("cipher")}),
                  0);
        EXPECT_EQ(std::string(cipher.begin(), cipher.end()), ReadFile(Temp("cipher"))) << count << " bytes";

        ASSERT_EQ(CEncryptor::DecryptStringDES(letters, password), 1);
        EXPECT_EQ(letters, text);
    }
}

// --- The armour's edge cases ----------------------------------------------------------------

struct ArmourRow {
    std::string name;
    std::string clear;
    size_t cipherBytes;     // the clear block's length
    size_t lineBreaks;      // CRs among the letters
};

class ArmourShape : public Encryptor, public ::testing::WithParamInterface<ArmourRow> {};

// Encrypts the clear text, takes the armour apart by its fixed head and tail, and measures the
// letters in between. Then it decrypts the whole again.
TEST_P(ArmourShape, HasTheBlockLengthAndLineBreaksOfItsClearText)
{
    const ArmourRow& row = GetParam();
    std::string text = row.clear;
    ASSERT_TRUE(m_Encryptor.Encrypt(text, OwnSettings("pw")));
    // The head is the heading, the version line and an empty line. The letters start right after
    // it.
    const std::string head = std::string(CEncryptor::QB_HEADING) + "\r\n" + CEncryptor::QB_VERSION + "\r\n\r\n";
    ASSERT_EQ(text.compare(0, head.size(), head), 0);
    const std::string tail = std::string("\r\n") + CEncryptor::QB_ENDING;
    ASSERT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0);
    const std::string letters = text.substr(head.size(), text.size() - head.size() - tail.size());
    EXPECT_EQ(std::count(letters.begin(), letters.end(), '\r'), static_cast<long>(row.lineBreaks));
    // Taking away just the CRs leaves exactly two letters for each byte, so the lines of letters
    // are parted by a bare CR without an LF.
    EXPECT_EQ(letters.size() - row.lineBreaks, 2 * row.cipherBytes);
    if (row.lineBreaks) {
        EXPECT_EQ(letters.find('\r'), 62u);
    }

    CEncryptionInfo settings = OwnSettings("pw");
    // Starts as true, so the false expected below must have been written by Decrypt.
    bool bRTF = true;
    ASSERT_TRUE(m_Encryptor.Decrypt(text, settings, bRTF, false));
    // An empty clear text does not come back empty but as a single blank.
    EXPECT_EQ(text, row.clear.empty() ? " " : row.clear);
    EXPECT_FALSE(bRTF);
}

// The block is 8 bytes of stamp, the text and 1 end mark, rounded up to 8. Twenty characters make
// 29, so 32 bytes and 64 letters, two more than the first line holds: one break. Two hundred make
// 209, so 216 bytes and 432 letters. Seven breaks there are one more than lines of 62 would need,
// so a later line is shorter than the first.
INSTANTIATE_TEST_SUITE_P(
    Rows, ArmourShape,
    ::testing::Values(ArmourRow{"Empty", "", 16, 0}, ArmourRow{"OneByte", "x", 16, 0},
                      // 8 + 15 + 1 = 24: three blocks, one line.
                      ArmourRow{"TwentyFourBytes", std::string(15, 'a'), 24, 0},
                      ArmourRow{"ThirtyTwoBytes", std::string(20, 'a'), 32, 1},
                      ArmourRow{"TrailingBlanksKept", "ends in blanks   ", 32, 1},
                      ArmourRow{"LongerText", std::string(200, 'q'), 216, 7}),
    RowName<ArmourRow>);

// The armour is changed the way a mail program might change it in a reply, and it still has to
// open. The text before and after it must stay in place around the clear text.
TEST_F(Encryptor, DecryptionToleratesDashesLineEndsRewrappingQuotesAndKeepsTheTextAround)
{
    std::string armour = "hello\r\nsecond line";
    ASSERT_TRUE(m_Encryptor.Encrypt(armour, OwnSettings("Key")));
    // More dashes, LF ends, letters re-wrapped and quoted as in a reply.
    std::string reply = "Before\n---" + armour.substr(armour.find(CEncryptor::QB_HEADING2));
    // Just the CRLF pairs become LF. The bare CR that wraps the letters stays.
    for (size_t pos = reply.find("\r\n"); pos != std::string::npos; pos = reply.find("\r\n"))
        reply.replace(pos, 2, "\n");
    // The empty line ends the head, so this is the index of the first letter.
    const size_t letters = reply.find("\n\n") + 2;
    // The later position is changed first. Inserting at 3 before that would shift the letters and
    // move the place that 20 stands for.
    reply.insert(letters + 20, "\n> ");
    reply.insert(letters + 3, ">  ");
    reply += "\nAfter";
    CEncryptionInfo settings = OwnSettings("key");   // stored in capitals either way
    bool bRTF = false;
    ASSERT_TRUE(m_Encryptor.Decrypt(reply, settings, bRTF, false));
    // The single LFs around the armour come back as CRLF, and the changed dashes before the
    // heading are gone along with the armour.
    EXPECT_EQ(reply, "Before\r\nhello\r\nsecond line\r\nAfter");

    // With HTML, the line ends around the armour become <BR>.
    std::string html = "a\rb" + armour + "\nc";
    // The lone CR and the lone LF outside the armour each become one <BR>. The CRLF inside the
    // decrypted text is left as it was.
    ASSERT_TRUE(m_Encryptor.Decrypt(html, settings, bRTF, true));
    EXPECT_EQ(html, "a<BR>bhello\r\nsecond line<BR>c");
}

// A failed decryption must hand the armour back unchanged, or the reader could not try again with
// another password.
TEST_F(Encryptor, WrongPasswordAndDamagedArmourLeaveTheTextUnchanged)
{
    std::string armour = "clear";
    ASSERT_TRUE(m_Encryptor.Encrypt(armour, OwnSettings("right")));
    const std::string original = armour;
    CEncryptionInfo wrong = OwnSettings("wrong");
    bool bRTF = false;
    EXPECT_FALSE(m_Encryptor.Decrypt(armour, wrong, bRTF, false));
    EXPECT_EQ(armour, original);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kWrongPassword});
    // The records are emptied here and after each round below, so that each kind of damage is
    // compared with its own messages.
    m_Prompt.Clear();

    struct Damage {
        const char* name;
        std::string text;
        std::vector<std::string> messages;
    };
    const std::string head = std::string(CEncryptor::QB_HEADING) + "\r\n" + CEncryptor::QB_VERSION + "\r\n\r\n";
    // Missing or misplaced lines make the armour unrecognised, so no message appears. Four
    // letters, as in ABAB, give two bytes, which is not a multiple of the 8-byte block: that case
    // is recognised as armour and reported as corrupted.
    const std::vector<Damage> damages = {
        {"no ending", original.substr(0, original.size() - 10), {}},
        {"no heading", original.substr(10), {}},
        {"one line end", std::string(CEncryptor::QB_HEADING) + "\r\nABAB\r\n" + CEncryptor::QB_ENDING, {}},
        {"odd letters", head + "ABC\r\n" + CEncryptor::QB_ENDING, {}},
        {"not whole blocks", head + "ABAB\r\n" + CEncryptor::QB_ENDING, {"Could not decrypt. Data is corrupted."}},
    };
    for (const Damage& damage : damages) {
        std::string text = damage.text;
        CEncryptionInfo settings = OwnSettings("right");
        EXPECT_FALSE(m_Encryptor.Decrypt(text, settings, bRTF, false)) << damage.name;
        EXPECT_EQ(text, damage.text) << damage.name;
        // An odd count decodes to nothing, which fails quietly.
        EXPECT_EQ(MessageTexts(), damage.messages) << damage.name;
        m_Prompt.Clear();
    }
    // No password: nothing is tried.
    std::string text = original;
    // An empty password makes both directions answer false, and the text is not touched.
    CEncryptionInfo none = OwnSettings("");
    EXPECT_FALSE(m_Encryptor.Decrypt(text, none, bRTF, false));
    EXPECT_FALSE(m_Encryptor.Encrypt(text, none));
    EXPECT_EQ(text, original);
}

// After decryption the flag tells the caller what kind of text came out. RTF is recognised by its
// opening even when the keyword is in capitals, and the text is returned without changes.
TEST_F(Encryptor, ClearTextKindsAreFound)
{
    std::string rtf = "{\\RTF1 hello}";
    ASSERT_TRUE(m_Encryptor.Encrypt(rtf, OwnSettings("p")));
    CEncryptionInfo settings = OwnSettings("p");
    bool bRTF = false;
    ASSERT_TRUE(m_Encryptor.Decrypt(rtf, settings, bRTF, false));
    EXPECT_TRUE(bRTF);
    EXPECT_EQ(rtf, "{\\RTF1 hello}");

    // The previous generation's formatted text (bytes 1 and 2) comes back as RTF.
    std::string old = std::string("plain \x01") + "B" + "bold\x02";
    // The pieces of the string above are kept apart because a hex escape takes as many hex digits
    // as follow: with the B in the same literal, 1 and B would be read as the single byte 0x1B.
    ASSERT_TRUE(m_Encryptor.Encrypt(old, OwnSettings("p")));
    ASSERT_TRUE(m_Encryptor.Decrypt(old, settings, bRTF, false));
    EXPECT_TRUE(bRTF);
    // Searching backwards from position 0 can match just at the start, so this checks the
    // beginning of the text.
    EXPECT_EQ(old.rfind("{\\rtf", 0), 0u);
    EXPECT_NE(old.find("plain"), std::string::npos);
}

TEST_F(Encryptor, TestsFindEitherArmour)
{
    std::string armour = "x";
    ASSERT_TRUE(m_Encryptor.Encrypt(armour, OwnSettings("p")));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted_QB(armour.c_str()));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted(armour));
    // Three characters less spoil the ending, so the heading by itself is not enough for the own
    // armour. For PGP, in the next check, the heading line does suffice.
    EXPECT_FALSE(CEncryptor::IsTextEncrypted_QB(armour.substr(0, armour.size() - 3).c_str()));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted("text\n-----BEGIN PGP MESSAGE-----\n..."));
    // The cast picks the overload for C strings, since a bare null pointer could fit several
    // overloads. Null counts as not encrypted.
    EXPECT_FALSE(CEncryptor::IsTextEncrypted(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(CEncryptor::IsTextEncrypted("plain"));
    // Mode none leaves the text; S/MIME is not a text method.
    CEncryptionInfo none;
    // Settings with no type chosen succeed without enciphering. A caller that needs an armour
    // cannot rely on the true result and has to test the text.
    std::string text = "t";
    EXPECT_TRUE(m_Encryptor.Encrypt(text, none));
    EXPECT_EQ(text, "t");
    CEncryptionInfo smime;
    smime.SetEncryptionType(CEncryptionInfo::ET_SMIME);
    EXPECT_FALSE(m_Encryptor.Encrypt(text, smime));
    // Without a PGP provider PGP answers false and changes nothing.
    CEncryptionInfo pgp;
    pgp.SetEncryptionType(CEncryptionInfo::ET_PGP);
    EXPECT_FALSE(m_Encryptor.Encrypt(text, pgp));
    // EncryptHTML answers true here where Encrypt answers false, although neither changes the
    // text. The two results must not be treated alike.
    EXPECT_TRUE(m_Encryptor.EncryptHTML(text, pgp));
    EXPECT_EQ(text, "t");
}

// --- Item bodies ------------------------------------------------------------------------------

class EncryptorItems : public Encryptor {
protected:
    CQBX& Doc() { return m_File.GetDocument(); }
    // Puts a new e-mail of the given type under the document's root. The type decides how the body
    // is handled in the tests below.
    CEmailNode* NewEmail(NODETYPE type)
    {
        auto* pEmail = dynamic_cast<CEmailNode*>(Doc().CreateNode(type, false));
        m_File.GetFileItem()->AddNode(pEmail);
        return pEmail;
    }
    // The next options dialog gets the password (and its confirmation).
    void AnswerDialog(const std::string& password, const std::string& confirmation)
    {
        // The script runs later, when a dialog opens, so it captures both strings by value. It
        // must be queued before the call that opens the dialog, one script for each dialog.
        m_Prompt.QueueDialogScript([password, confirmation](CDialog& dialog) {
            dialog.SetDlgItemText(CEncryptOptionsDlg::kPasswordId, password);
            dialog.SetDlgItemText(CEncryptOptionsDlg::kConfirmationId, confirmation);
            return IDOK;
        });
    }

    // Declared before the document, which keeps working with these options and must not outlive
    // them.
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File{&m_Options};
};

// Encrypting turns the body into plain text, since the armour holds no formatting. The RTF source
// is what gets enciphered, so decrypting can restore both the type and the formatted text.
TEST_F(EncryptorItems, AnRTFBodyIsStoredAsPlainArmourAndComesBackAsRTF)
{
    CEmailNode* pEmail = NewEmail(NT_EMAIL_11);
    const std::string rtf = "{\\rtf1\\ansi secret words\\par}";
    pEmail->GetData().SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                                 "secret words", true, true);
    AnswerDialog("Pass", "Pass");
    m_Encryptor.SetQBX(&Doc());
    // The cast chooses the overload that works on a whole message, which sets the item's mark as
    // well as its body.
    ASSERT_TRUE(m_Encryptor.Encrypt(static_cast<CMessage*>(pEmail)));
    EXPECT_TRUE(pEmail->IsEncrypted());
    EXPECT_EQ(pEmail->GetData().GetType(), CMsgData::MDT_TEXT);
    const std::string stored = pEmail->GetData().GetPlainText();
    EXPECT_TRUE(CEncryptor::IsTextEncrypted_QB(stored.c_str()));
    EXPECT_EQ(stored.find("secret"), std::string::npos);
    EXPECT_TRUE(CEncryptor::IsMessageEncrypted(pEmail));
    // The password is kept upper-cased for the process, not remembered.
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "PASS");

    // The settings turn "pass" into capitals, so it fits the "Pass" typed into the dialog. With
    // the password given here, no further dialog answer is queued.
    ASSERT_TRUE(m_Encryptor.Decrypt(static_cast<CMessage*>(pEmail), OwnSettings("pass")));
    EXPECT_FALSE(pEmail->IsEncrypted());
    EXPECT_EQ(pEmail->GetData().GetType(), CMsgData::MDT_RTF);
    CRowBytes bytes;
    pEmail->GetData().GetBuffer(bytes);
    const std::vector<BYTE> raw = bytes.ToVector();
    // Looks for the words and not for the identical RTF, because the body may be written anew when
    // it is stored.
    EXPECT_NE(std::string(raw.begin(), raw.end()).find("secret words"), std::string::npos);
}

// Just the content of the BODY element is enciphered. The page's head and the BODY tag with its
// attributes stay readable, so the item remains a valid page.
TEST_F(EncryptorItems, AnHTMLBodyKeepsItsPageAndTheArmourStandsInTheBody)
{
    CEmailNode* pEmail = NewEmail(NT_EMAIL_10);
    pEmail->GetData().SetHTMLData("<html><head><title>T</title></head><BODY class=x><p>hidden text</p></BODY></html>",
                                  true);
    AnswerDialog("pw", "pw");
    CEncryptionInfo settings;
    ASSERT_TRUE(m_Encryptor.Encrypt(&pEmail->GetData(), pEmail, settings, true));
    std::string html;
    pEmail->GetData().GetHTMLData(html);
    EXPECT_EQ(html.find("hidden"), std::string::npos);
    EXPECT_EQ(html.rfind("<html><head><title>T</title></head><BODY class=x>-----BEGIN QUILLBOX", 0), 0u);
    // The armour's line ends are written as <BR>, because HTML shows a bare line end as a mere
    // blank. The CRs must all be gone from the page.
    EXPECT_NE(html.find("<BR>"), std::string::npos);
    EXPECT_EQ(html.find('\r'), std::string::npos);

    // Mode none and an armour: the decryption form asks for the password.
    AnswerDialog("PW", "");
    CEncryptionInfo ask;
    ASSERT_TRUE(m_Encryptor.Decrypt(&pEmail->GetData(), ask));
    pEmail->GetData().GetHTMLData(html);
    EXPECT_NE(html.find("<p>hidden text</p>"), std::string::npos);
}

// The armour is made from plain text and then set into a page by hand, as when plain armour
// arrives in an HTML mail. The decrypted text goes into markup, so its < and > must be escaped and
// its line end must become a <BR>.
TEST_F(EncryptorItems, APlainBodyInAnHTMLItemIsEscaped)
{
    CEmailNode* pEmail = NewEmail(NT_EMAIL_10);
    std::string armour = "a < b\r\nc > d";
    ASSERT_TRUE(m_Encryptor.Encrypt(armour, OwnSettings("k")));
    // A CRLF is replaced as one line end of two characters, a bare CR as one of a single
    // character. The bare ones appear among the letters of longer texts. This one has 12
    // characters, hence a 24-byte block and 48 letters, which fit on one line.
    for (size_t pos = armour.find('\r'); pos != std::string::npos; pos = armour.find('\r'))
        armour.replace(pos, armour.compare(pos, 2, "\r\n") == 0 ? 2 : 1, "<BR>");
    pEmail->GetData().SetHTMLData(("<html><body>" + armour + "</body></html>").c_str(), true);
    CEncryptionInfo settings = OwnSettings("k");
    ASSERT_TRUE(m_Encryptor.Decrypt(&pEmail->GetData(), settings));
    std::string html;
    pEmail->GetData().GetHTMLData(html);
    EXPECT_NE(html.find("a &lt; b<BR>c &gt; d"), std::string::npos) << html;
}

// The mark has to follow the body. Cancelling leaves both alone, and a failed decryption leaves
// the armour in place, so the item must still count as encrypted.
TEST_F(EncryptorItems, ANoteStaysMarkedOnlyWhenItsBodyChanged)
{
    auto* pNote = dynamic_cast<CNoteNode*>(Doc().CreateNode(NT_NOTE, false));
    m_File.GetFileItem()->AddNode(pNote);
    pNote->GetData().SetTextData("note text", true, true);
    // Cancelling the dialog makes Encrypt answer false, so a caller cannot tell from the result
    // alone whether it failed or was called off.
    m_Prompt.QueueDialogScript([](CDialog&) { return IDCANCEL; });
    EXPECT_FALSE(m_Encryptor.Encrypt(pNote));
    EXPECT_FALSE(pNote->IsEncrypted());
    EXPECT_EQ(pNote->GetData().GetPlainText(), "note text");

    AnswerDialog("n", "n");
    ASSERT_TRUE(m_Encryptor.Encrypt(pNote));
    EXPECT_TRUE(pNote->IsEncrypted());
    // A wrong password: the mark comes back.
    AnswerDialog("other", "");
    EXPECT_FALSE(m_Encryptor.Decrypt(pNote));
    EXPECT_TRUE(pNote->IsEncrypted());
    // The note was encrypted with "n". The capital opens it because passwords are compared in
    // capitals.
    AnswerDialog("N", "");
    ASSERT_TRUE(m_Encryptor.Decrypt(pNote));
    EXPECT_FALSE(pNote->IsEncrypted());
    EXPECT_EQ(pNote->GetData().GetPlainText(), "note text");
}

TEST_F(EncryptorItems, AnItemNotLoadedDoesNotCountAsEncrypted)
{
    CEmailNode* pEmail = NewEmail(NT_EMAIL);
    std::string armour = "x";
    ASSERT_TRUE(m_Encryptor.Encrypt(armour, OwnSettings("k")));
    pEmail->GetData().SetTextData(armour.c_str(), true, true);
    EXPECT_TRUE(CEncryptor::IsMessageEncrypted(pEmail));
    // The armour is still in the body and just the loaded flag changes, yet the answer turns to
    // false. Code that needs the real state must load the item first.
    pEmail->SetFullyLoaded(false);
    EXPECT_FALSE(CEncryptor::IsMessageEncrypted(pEmail));
    EXPECT_FALSE(CEncryptor::IsMessageEncrypted(nullptr));
}

// --- Stored settings --------------------------------------------------------------------------

TEST_F(Encryptor, TheStoredPasswordGoesToTheSecretStoreElseEncipheredUnderTheFileKey)
{
    // For the length of this test the secret store lives in memory, so the user's real store is
    // not touched.
    secretstore::CScopedMemorySecretStore store;
    const std::string path = Temp("Quillbox.ini");
    // ReadWriteIni serves both directions, and the second argument of CIniFile decides: true here
    // to write, false below to read. A failing ASSERT_TRUE leaves the lambda but not the test
    // around it.
    const auto write = [&] {
        CIniFile ini(path, true);
        ini.SetSection("Encryption");
        CEncryptor::ReadWriteIni(ini);
        ASSERT_TRUE(ini.Save(path));
    };
    // The stored settings are reset first, so whatever is found afterwards must come from the file
    // or the secret store.
    const auto read = [&] {
        CEncryptor::ResetStoredSettings();
        CIniFile ini(path, false);
        ASSERT_TRUE(ini.Load(path));
        ini.SetSection("Encryption");
        CEncryptor::ReadWriteIni(ini);
    };
    CEncryptor::m_bShouldStorePwdPermanently = true;
    CEncryptor::m_sPassword = "TOPSECRET";
    CEncryptor::m_bPGPSign = true;
    write();
    // The leading line end ties the search to the start of a line, so a longer key that ends in
    // the same letters does not match.
    EXPECT_EQ(ReadFile(path).find("\nPwd="), std::string::npos);
    EXPECT_EQ(store.GetItems().size(), 1u);
    read();
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "TOPSECRET");
    EXPECT_TRUE(CEncryptor::m_bPGPSign);

    // No store: "Pwd" holds it enciphered, never in the clear.
    store.SetAnswering(false);
    CEncryptor::m_bShouldStorePwdPermanently = true;
    CEncryptor::m_sPassword = "TOPSECRET";
    write();
    const std::string ini = ReadFile(path);
    EXPECT_NE(ini.find("\nPwd="), std::string::npos);
    EXPECT_EQ(ini.find("TOPSECRET"), std::string::npos);
    read();
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "TOPSECRET");
    // Falling back to the file is not an error for the user, so no message may have appeared up to
    // here.
    EXPECT_TRUE(MessageTexts().empty());

    // Another installation's key: refused with the message, no password.
    CEncryptor::SetPasswordFileKey("0therK3");
    // The file was enciphered under the earlier key, and reading it under another fails like a
    // wrong password. The stored password ends up empty and not as garbage.
    read();
    CEncryptor::SetPasswordFileKey("");
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "");
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{kWrongPassword});

    // Not saved permanently: nothing is written or read.
    CEncryptor::m_bShouldStorePwdPermanently = false;
    // The password is set just before the write and reads as empty after it, so writing with the
    // flag off also drops the copy kept in memory.
    CEncryptor::m_sPassword = "TOPSECRET";
    write();
    EXPECT_EQ(ReadFile(path).find("\nPwd="), std::string::npos);
    EXPECT_EQ(CEncryptor::GetStoredQBPassword(), "");
}

// --- The host's answer to automatic encryption --------------------------------------------------

// A main window that answers as the desktop does, asked through the model's
// own AutoEncrypt and AutoDecrypt.
class HostAnswer : public Encryptor {
protected:
    // The base class registers the cipher classes first. The window is then made the main window,
    // where the model's request arrives as a message whose wParam points to the request itself.
    // The encryptor fills in the answer during the call.
    void SetUp() override
    {
        Encryptor::SetUp();
        // The handler captures this, so the window must be gone before the fixture is. TearDown
        // destroys it.
        m_hMain = CreateMessageWindow([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
            if (message != WM_QBX_ENCRYPT_REQUEST)
                return 0;
            return m_encryptor.AnswerRequest(*reinterpret_cast<CEncryptRequest*>(wParam));
        });
        SetMainWindow(m_hMain);
    }
    void TearDown() override
    {
        // The main window is unset before it is destroyed, so that no request can be sent to a
        // dead handle. The base class comes last, in the reverse order of SetUp.
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
        Encryptor::TearDown();
    }
    // This encryptor answers the window's requests. The base class has another one, m_Encryptor,
    // whose name differs just in the case of one letter.
    CEncryptor m_encryptor;
    HWND m_hMain = nullptr;
};

// Automatic encryption must not open a dialog. Without a stored own password it answers false and
// leaves the output string alone.
TEST_F(HostAnswer, NothingIsEncryptedWithoutAStoredOwnPassword)
{
    std::string out = "untouched";
    EXPECT_FALSE(AutoEncrypt(std::string("Meet at noon"), out));
    EXPECT_EQ(out, "untouched");
    // PGP would have to ask: not automatic, even with a password kept.
    CEncryptor::m_sPassword = "KEPT";
    CEncryptor::m_bUsePGP = true;
    EXPECT_FALSE(AutoEncrypt(std::string("Meet at noon"), out));
    // The flags start as true, so the false values below show that AutoDecrypt writes them even
    // when it does nothing else.
    bool b1 = true, bDecrypted = true, b2 = true;
    AutoDecrypt(std::string("x"), out, b1, bDecrypted, b2);
    EXPECT_FALSE(b1 || bDecrypted || b2);
    EXPECT_EQ(out, "untouched");
}

TEST_F(HostAnswer, TheStoredPasswordEncryptsAndDecryptsTextsAndItemTexts)
{
    CEncryptor::m_sPassword = "TOPSECRET";
    std::string armour;
    ASSERT_TRUE(AutoEncrypt(std::string("Meet at noon\r\nby the gate"), armour));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted_QB(armour.c_str())) << armour;
    EXPECT_EQ(armour.find("noon"), std::string::npos);
    // The armour opens with the password, by the encryptor on its own too.
    std::string opened = armour;
    bool bIsRTF = true;
    CEncryptionInfo settings = OwnSettings("TOPSECRET");
    ASSERT_TRUE(m_encryptor.Decrypt(opened, settings, bIsRTF, false));
    EXPECT_EQ(opened, "Meet at noon\r\nby the gate");

    std::string clear;
    // Each flag starts as the opposite of what is expected, so a flag left unwritten would fail
    // the test.
    bool b1 = false, bDecrypted = false, b2 = true;
    AutoDecrypt(armour, clear, b1, bDecrypted, b2);
    EXPECT_TRUE(bDecrypted);
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2) << "a plain text is no RTF";
    EXPECT_EQ(clear, "Meet at noon\r\nby the gate");

    // Item texts go as their plain text.
    CMsgData source;
    // The texts go in as explicit types because AutoEncrypt and AutoDecrypt have overloads for
    // strings and for item data. The item form of AutoDecrypt takes one flag fewer.
    source.SetTextData("Item body", true, true);
    CMsgData encrypted;
    ASSERT_TRUE(AutoEncrypt(source, encrypted));
    EXPECT_TRUE(CEncryptor::IsTextEncrypted(&encrypted));
    CMsgData back;
    b1 = bDecrypted = false;
    AutoDecrypt(encrypted, back, b1, bDecrypted);
    EXPECT_TRUE(bDecrypted);
    EXPECT_EQ(back.GetPlainText(), "Item body");

    // Another password's armour, or a clear text, is no success.
    CEncryptor::m_sPassword = "OTHER";
    clear = "untouched";
    b1 = bDecrypted = b2 = false;
    AutoDecrypt(armour, clear, b1, bDecrypted, b2);
    EXPECT_FALSE(bDecrypted || b1 || b2);
    EXPECT_EQ(clear, "untouched");
    // The armour under another password shows the message box once. The caller's text keeps its
    // old value, so the flags have to be checked before it is used.
    EXPECT_EQ(MessageTexts(), std::vector<std::string> {kWrongPassword});
    AutoDecrypt(std::string("not armoured"), clear, b1, bDecrypted, b2);
    EXPECT_FALSE(bDecrypted);
}

// --- The options dialog -----------------------------------------------------------------------

struct DialogRow {
    std::string name;
    bool bEncryptMode;
    std::string password;
    std::string confirmation;
    const char* message;   // null: the dialog closes with OK
};

class OptionsDialog : public Encryptor, public ::testing::WithParamInterface<DialogRow> {};

// The script fills in the form and presses OK. When the form refuses the input, the message is
// recorded and DoModal returns IDCANCEL, so a refusal looks to the caller like a cancelled dialog.
TEST_P(OptionsDialog, RefusesWhatTheFormCannotTake)
{
    const DialogRow& row = GetParam();
    CEncryptOptionsDlg dialog;
    dialog.m_bEncryptMode = row.bEncryptMode;
    bool bConfirmationShown = true;
    // Capturing by reference is sound here because the script runs inside DoModal, while the
    // locals still exist.
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        d.SetDlgItemText(CEncryptOptionsDlg::kPasswordId, row.password);
        d.SetDlgItemText(CEncryptOptionsDlg::kConfirmationId, row.confirmation);
        bConfirmationShown = d.GetDlgItem(CEncryptOptionsDlg::kConfirmationId)->IsWindowVisible();
        return IDOK;
    });
    const INT_PTR result = dialog.DoModal();
    EXPECT_EQ(bConfirmationShown, row.bEncryptMode);
    if (row.message) {
        EXPECT_EQ(result, IDCANCEL);
        EXPECT_EQ(MessageTexts(), std::vector<std::string>{row.message});
    } else {
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(MessageTexts().empty());
    }
}

// Twenty-one characters are the limit, three DES keys of seven characters each, so 21 pass and 22
// do not. The confirmation is compared with its case, although the password itself is later used
// in capitals. Decrypting takes an empty confirmation but still needs a password.
INSTANTIATE_TEST_SUITE_P(
    Rows, OptionsDialog,
    ::testing::Values(DialogRow{"EmptyPassword", true, "", "", "A password is required."},
                      DialogRow{"ConfirmationDiffersInCase", true, "secret", "SECRET",
                                "Confirmed password and password are different."},
                      DialogRow{"TwentyTwoCharacters", true, std::string(22, 'a'), std::string(22, 'a'),
                                "A password (up to twenty one characters) is required."},
                      DialogRow{"TwentyOneCharacters", true, std::string(21, 'a'), std::string(21, 'a'), nullptr},
                      DialogRow{"DecryptionNeedsNoConfirmation", false, "secret", "", nullptr},
                      DialogRow{"DecryptionEmpty", false, "", "", "A password is required."}),
    RowName<DialogRow>);

// The enabled controls follow the chosen method: the password fields for the own one, the PGP
// boxes for PGP. The states are collected first as the dialog opens and again after the choice is
// changed.
TEST_F(Encryptor, TheDialogEnablesByMethodAndOffersPGPOnlyWithAProvider)
{
    CEncryptOptionsDlg dialog;
    dialog.m_nMethod = 1;   // without a provider the method falls back to the own one
    std::vector<bool> states;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        for (UINT id : {CEncryptOptionsDlg::kUsePGPId, CEncryptOptionsDlg::kPasswordId,
                        CEncryptOptionsDlg::kConfirmationId, CEncryptOptionsDlg::kSavePermanentlyId,
                        CEncryptOptionsDlg::kPGPEncryptId, CEncryptOptionsDlg::kPGPSignId})
            states.push_back(d.GetDlgItem(id)->IsWindowEnabled());
        // Choosing PGP by hand turns the enabled states round.
        dynamic_cast<CButton*>(d.GetDlgItem(CEncryptOptionsDlg::kUseQuillboxId))->SetCheck(BST_UNCHECKED);
        // Setting a check from code sends no click notice, so the old choice is cleared by hand
        // and BN_CLICKED is sent afterwards. That notice is what makes the dialog update its
        // controls.
        dynamic_cast<CButton*>(d.GetDlgItem(CEncryptOptionsDlg::kUsePGPId))->SetCheck(BST_CHECKED);
        d.SendMessage(WM_COMMAND, MAKEWPARAM(CEncryptOptionsDlg::kUsePGPId, BN_CLICKED), 0);
        for (UINT id : {CEncryptOptionsDlg::kPasswordId, CEncryptOptionsDlg::kPGPEncryptId})
            states.push_back(d.GetDlgItem(id)->IsWindowEnabled());
        return IDOK;
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The first six values belong to the opening state: PGP cannot be chosen, the password fields
    // are enabled and the PGP boxes are not. The last two follow the click, with the password
    // disabled and PGP encryption enabled.
    EXPECT_EQ(states, (std::vector<bool>{false, true, true, true, false, false, false, true}));
    // The method started at 1, fell back to the own one on opening, and is 1 again because the
    // script chose PGP before OK.
    EXPECT_EQ(dialog.m_nMethod, 1);

    // Saved permanently: the next dialog opens filled in, upper-cased.
    CEncryptor encryptor;
    CEncryptor::m_bShouldStorePwdPermanently = true;
    CEncryptor::m_sPassword = "KEPT";
    CEncryptOptionsDlg next;
    // InitDialogData takes the password from the static settings and fills both fields. OK can
    // then pass the comparison without anything being typed.
    encryptor.InitDialogData(next, true);
    std::string shown, confirmation;
    m_Prompt.QueueDialogScript([&](CDialog& d) {
        shown = d.GetDlgItem(CEncryptOptionsDlg::kPasswordId)->GetWindowText();
        confirmation = d.GetDlgItem(CEncryptOptionsDlg::kConfirmationId)->GetWindowText();
        return IDOK;
    });
    EXPECT_EQ(next.DoModal(), IDOK);
    EXPECT_EQ(shown, "KEPT");
    EXPECT_EQ(confirmation, "KEPT");
}

}  // namespace
