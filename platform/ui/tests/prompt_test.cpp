#include "platform/ui/prompt.h"

#include <gtest/gtest.h>

namespace {

struct DefaultCase {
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
    prompt.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBox(nullptr, "a", "c", MB_YESNO), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "b", "c", MB_YESNO), IDYES);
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
    EXPECT_EQ(&ui::GetPrompt(), &ui::GetHeadlessPrompt());
}

}  // namespace
