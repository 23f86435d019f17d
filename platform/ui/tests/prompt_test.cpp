/*
 * Checks the prompt that stands in for the user when there is no screen. While a
 * CScopedHeadlessPrompt is in scope, MessageBox and the key dialogs go to it: it answers from the
 * queued answers first, else with the default button or, for the key dialogs, with a cancel. Each
 * dialog leaves a record in the order shown, and the tests read these back. The scoped prompt must
 * therefore exist before the first dialog and be asked for its records before it goes. The last
 * tests keep passphrases out of the records and wipe them from memory.
 */
#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

namespace {

struct DefaultCase {
    // Becomes the end of the test's name, where gtest takes only letters, digits and underscores.
    const char* name;
    UINT type;
    int answer;
};

class DefaultButton : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(DefaultButton, HeadlessAnswerIsTheDefaultButton)
{
    ui::CScopedHeadlessPrompt prompt;
    EXPECT_EQ(MessageBox(nullptr, "Question?", "Quillbox 11", GetParam().type), GetParam().answer);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, "Question?");
    EXPECT_EQ(records[0].caption, "Quillbox 11");
    EXPECT_EQ(records[0].answer, GetParam().answer);
}

// The default button is counted among the buttons the box really has: the second of Yes and No is
// No, the second of Abort, Retry and Ignore is Retry. OK and Cancel have no third, so asking for
// it falls back to the first, OK.
INSTANTIATE_TEST_SUITE_P(
    Types, DefaultButton,
    ::testing::Values(DefaultCase{"ok", MB_OK | MB_ICONSTOP, IDOK},
                      DefaultCase{"yesNo", MB_YESNO | MB_ICONQUESTION, IDYES},
                      DefaultCase{"yesNoSecond", MB_YESNO | MB_DEFBUTTON2, IDNO},
                      DefaultCase{"yesNoCancelThird", MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
                      DefaultCase{"okCancelMissingThird", MB_OKCANCEL | MB_DEFBUTTON3, IDOK},
                      DefaultCase{"retryCancel", MB_RETRYCANCEL, IDRETRY},
                      DefaultCase{"abortRetryIgnoreSecond", MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Prompt, ScriptedAnswersComeFirst)
{
    ui::CScopedHeadlessPrompt prompt;
    // A queued answer serves one dialog only: the first box gets No, the second is back to its
    // default, Yes.
    prompt.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "a", "c", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "b", "c", MB_YESNO), IDYES);
    // An error dialog joins the same list as the message boxes, here as the third record, and gets
    // its caption without being given one.
    prompt.ShowErrorDialog("boom");
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2].kind, ui::CHeadlessPrompt::Kind::ErrorDialog);
    EXPECT_EQ(records[2].caption, "Error");
}

TEST(Prompt, ScopedPromptRestoresTheDefault)
{
    {
        ui::CScopedHeadlessPrompt prompt;
        EXPECT_EQ(&ui::GetPrompt(), &prompt);
    }
    // Leaving the scope has to bring back the shared prompt, or later tests would talk to a
    // destroyed one.
    EXPECT_EQ(&ui::GetPrompt(), &ui::GetHeadlessPrompt());
}

}  // namespace

namespace {

// The dialogs name keys by their index in this list: 0 is Alice, 1 is Bob.
const std::vector<ui::PromptKey> kKeys = {{"Alice <alice@example.org>", "0123456789ABCDEF"},
                                          {"Bob <bob@example.org>", "FEDCBA9876543210"}};

TEST(PromptKeys, UnscriptedKeyDialogsAreCancelledAndLeaveTheirOutputs)
{
    ui::CScopedHeadlessPrompt prompt;
    // The outputs start with values that can be recognised, so the checks show that a cancel does
    // not write to them. The 7 used below is not even a valid index into two keys.
    std::vector<size_t> chosen = {1};
    EXPECT_FALSE(prompt.ChooseKeys(nullptr, "Pick", kKeys, chosen));
    EXPECT_EQ(chosen, std::vector<size_t>{1});
    size_t key = 7;
    std::string passphrase = "before";
    EXPECT_FALSE(prompt.QueryKeyPassphrase(nullptr, "Unlock", kKeys, ui::KeyPick::PickOne, key, passphrase));
    EXPECT_EQ(key, 7u);
    EXPECT_EQ(passphrase, "before");
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, ui::CHeadlessPrompt::Kind::ChooseKeys);
    EXPECT_EQ(records[0].answer, IDCANCEL);
    EXPECT_EQ(records[0].chosen, std::vector<size_t>{1});   // what was shown as chosen
    EXPECT_EQ(records[1].kind, ui::CHeadlessPrompt::Kind::KeyPassphrase);
    EXPECT_EQ(records[1].answer, IDCANCEL);
}

TEST(PromptKeys, ScriptedAnswersAreGivenInOrder)
{
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueKeyChoice(std::vector<size_t>{0, 1});
    // An empty optional scripts a cancel, as opposed to a choice of no keys.
    prompt.QueueKeyChoice(std::nullopt);
    std::vector<size_t> chosen;
    EXPECT_TRUE(prompt.ChooseKeys(nullptr, "Pick", kKeys, chosen));
    EXPECT_EQ(chosen, (std::vector<size_t>{0, 1}));
    // Emptied so that the first answer cannot be taken for something the cancelled dialog wrote.
    chosen.clear();
    EXPECT_FALSE(prompt.ChooseKeys(nullptr, "Pick", kKeys, chosen));
    EXPECT_TRUE(chosen.empty());

    prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{1, "s3cret words"});
    size_t key = 0;
    std::string passphrase;
    EXPECT_TRUE(prompt.QueryKeyPassphrase(nullptr, "Unlock", kKeys, ui::KeyPick::PickOne, key, passphrase));
    EXPECT_EQ(key, 1u);
    EXPECT_EQ(passphrase, "s3cret words");
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].caption, "Pick");
    ASSERT_EQ(records[0].keys.size(), 2u);
    EXPECT_EQ(records[0].keys[1].userId, "Bob <bob@example.org>");
    EXPECT_EQ(records[2].answer, IDOK);
    // The record keeps the index of the key that was picked, though not the passphrase typed for
    // it.
    EXPECT_EQ(records[2].chosen, std::vector<size_t>{1});
}

TEST(PromptKeys, ListedKeysLeaveTheChoiceAlone)
{
    ui::CScopedHeadlessPrompt prompt;
    prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{1, "typed"});
    size_t key = 5;
    std::string passphrase;
    // With Listed the keys are only shown, so the scripted index 1 is dropped and key stays 5,
    // while the passphrase still comes through.
    EXPECT_TRUE(prompt.QueryKeyPassphrase(nullptr, "Listed", kKeys, ui::KeyPick::Listed, key, passphrase));
    EXPECT_EQ(key, 5u);
    EXPECT_EQ(passphrase, "typed");
}

TEST(PromptKeys, PassphrasesNeverReachTheRecords)
{
    ui::CScopedHeadlessPrompt prompt;
    const std::string secret = "correct horse battery staple";
    prompt.QueuePassphrase(ui::CHeadlessPrompt::PassphraseAnswer{0, secret});
    size_t key = 0;
    std::string passphrase;
    // Fatal, because a dialog that never used the passphrase would make the searches below pass
    // without proving anything.
    ASSERT_TRUE(prompt.QueryKeyPassphrase(nullptr, "Unlock", kKeys, ui::KeyPick::PickOne, key, passphrase));
    for (const auto& record : prompt.GetRecords()) {
        EXPECT_EQ(record.text.find(secret), std::string::npos);
        EXPECT_EQ(record.caption.find(secret), std::string::npos);
        for (const auto& shown : record.keys)
            EXPECT_EQ(shown.userId.find(secret), std::string::npos);
    }
}

TEST(PromptKeys, ClearSecretOverwritesTheWholeBuffer)
{
    // 64 characters are more than a std::string keeps inside itself, so they lie in a buffer of
    // their own, which shrinking to 3 leaves in place.
    std::string secret(64, 'x');
    secret.resize(3);   // the bytes past the size still hold 'x'
    const char* storage = secret.data();
    ui::ClearSecret(secret);
    EXPECT_TRUE(secret.empty());
    // Fatal, because the loop reads through the old pointer, which is valid only while the string
    // keeps its buffer.
    ASSERT_EQ(secret.data(), storage);   // cleared in place, not reallocated
    // Looks at all 64 places; a wipe that went by the string's size would have reached only the
    // first 3.
    for (size_t i = 0; i < 64; ++i)
        EXPECT_EQ(storage[i], '\0') << i;
}

}  // namespace
