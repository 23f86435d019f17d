/*
 * Runs the message boxes and pop-ups without a user: a headless prompt stands in for the screen,
 * plays back queued presses and keeps a record of each box. A test sets up the prompt, queues the
 * answers, calls the function under test, then compares its result with the recorded text, buttons
 * and layout. The queue must be filled first, because the box call returns only once it has been
 * answered. The parameterized suites keep their scripts and expected values in case tables. Tests
 * that must look at a box while it is up derive their own prompt and install it by hand.
 */
#include "widgetkit/dMessage.h"
#include "widgetkit/tests/mainwindow_testutil.h"

#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/opener.h"
#include "platform/wintypes/clock.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/StringResources.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using Kind = ui::CHeadlessPrompt::Kind;
using Record = ui::CHeadlessPrompt::Record;

// The one message box a test showed.
Record OnlyBox(const ui::CHeadlessPrompt& prompt)
{
    // The checks here are EXPECT macros because ASSERT macros return without a value and so can't
    // be used in a function that returns a Record.
    auto records = prompt.GetRecords();
    EXPECT_EQ(records.size(), 1u);
    // Stops records[0] from being read on an empty list. The empty Record has no dialog, so the
    // callers' ASSERT_TRUE on the dialog ends the test there.
    if (records.empty())
        return Record{};
    EXPECT_EQ(records[0].kind, Kind::MessageDialog);
    EXPECT_TRUE(records[0].dialog.has_value());
    return records[0];
}

std::vector<std::string> Captions(const ui::MessageDialogLayout& layout)
{
    // Keeps the layout's order, so comparing the result checks the position of the buttons as well
    // as their captions.
    std::vector<std::string> captions;
    for (const auto& button : layout.buttons)
        captions.push_back(button.caption);
    return captions;
}

// ---- The questions ---------------------------------------------------------------

enum class Step { Press, Escape };
// One scripted answer. The command counts for Press only; rows with Escape carry 0 as a filler.
struct ScriptStep {
    Step step;
    UINT command;
};

// An empty list of steps leaves the box to its default button: with noIsDefault 0 the result is 1,
// with noIsDefault 1 it is 0.
struct YesNoCase {
    const char* name;
    int noIsDefault;
    // Null leaves out the Help button. Otherwise it is the target that the opener must receive
    // when Help is pressed.
    const char* topic;
    std::vector<ScriptStep> steps;
    int result;
    std::vector<std::string> captions;
    int focused;   // the index of the default button
};

// Must run before the box is opened. Steps are played in the order of the list, and one box can
// use up several of them, as Help followed by Yes does.
void Queue(ui::CHeadlessPrompt& prompt, const std::vector<ScriptStep>& steps)
{
    for (const ScriptStep& step : steps) {
        if (step.step == Step::Press)
            prompt.QueuePress(step.command);
        else
            prompt.QueueEscape();
    }
}

class YesNoEsc : public ::testing::TestWithParam<YesNoCase> {};

TEST_P(YesNoEsc, OnlyYesGivesOne)
{
    // Both objects have to be alive before the call: one answers the box, the other catches the
    // help target instead of opening it.
    ui::CScopedHeadlessPrompt prompt;
    ui::CScopedRecordingOpener opener;
    Queue(prompt, GetParam().steps);
    EXPECT_EQ(YesNoEscMessageBox("Delete it?", IDI_EXCLAMATION, GetParam().noIsDefault, GetParam().topic),
              GetParam().result);
    Record box = OnlyBox(prompt);
    // An ASSERT, because the lines below dereference the optional dialog.
    ASSERT_TRUE(box.dialog);
    EXPECT_EQ(Captions(*box.dialog), GetParam().captions);
    EXPECT_EQ(box.dialog->defaultButton, GetParam().focused);
    EXPECT_EQ(box.text, "Delete it?");
    EXPECT_EQ(box.caption, "Quillbox 11");
    ASSERT_NE(box.dialog->icon, nullptr);
    EXPECT_EQ(AsIconResource(box.dialog->icon)->name, CResName(IDI_EXCLAMATION));
    // The expected target is derived from the script. It is at most one entry, so a row that
    // pressed Help twice would still expect a single target.
    bool helped = std::any_of(GetParam().steps.begin(), GetParam().steps.end(),
                              [](const ScriptStep& s) { return s.step == Step::Press && s.command == ID_HELP; });
    EXPECT_EQ(opener.GetTargets(), helped ? std::vector<std::string>{GetParam().topic} : std::vector<std::string>{});
}

// The ampersands are part of the recorded captions, since the comparison is made on the raw text.
const std::vector<std::string> kYesNo{"&Yes", "&No"};
const std::vector<std::string> kYesNoHelp{"&Yes", "&No", "&Help"};

// Command 6 answers Yes and gives 1; command 2 and Escape both give 0. Help doesn't end the box,
// so its rows need a second step: in helpKeepsItOpen the topic is opened first, then 6 returns 1.
// The "yes" and "no" rows press the button that is not the default, so the result can't come from
// the default by chance.
INSTANTIATE_TEST_SUITE_P(
    Answers, YesNoEsc,
    ::testing::Values(YesNoCase{"enterOnYes", 0, nullptr, {}, 1, kYesNo, 0},
                      YesNoCase{"enterOnNo", 1, nullptr, {}, 0, kYesNo, 1},
                      YesNoCase{"yes", 1, nullptr, {{Step::Press, 6}}, 1, kYesNo, 1},
                      YesNoCase{"no", 0, nullptr, {{Step::Press, 2}}, 0, kYesNo, 0},
                      YesNoCase{"escape", 0, nullptr, {{Step::Escape, 0}}, 0, kYesNo, 0},
                      YesNoCase{"helpKeepsItOpen", 0, "https://help.example/delete",
                                {{Step::Press, ID_HELP}, {Step::Press, 6}}, 1, kYesNoHelp, 0},
                      YesNoCase{"helpThenEscape", 0, "https://help.example/delete",
                                {{Step::Press, ID_HELP}, {Step::Escape, 0}}, 0, kYesNoHelp, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(YesNoEscFamily, IconsAndStringResources)
{
    static const SStringResource entries[] = {{41001, "Replace the file?"}};
    CStringTable table(entries);
    ui::CScopedHeadlessPrompt prompt;
    // One press for two boxes: it answers the first, and the second, with nothing left in the
    // queue, ends on its default button, which also gives 1.
    prompt.QueuePress(6);
    EXPECT_EQ(YesNoEscMessageQuestion(41001), 1);
    EXPECT_EQ(YesNoEscMessageExclamation("Sure?"), 1);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].text, "Replace the file?");
    EXPECT_EQ(AsIconResource(records[0].dialog->icon)->name, CResName(IDI_QUESTION));
    EXPECT_EQ(AsIconResource(records[1].dialog->icon)->name, CResName(IDI_EXCLAMATION));
}

TEST(YesNoEscFamily, MissingStringAssertsAndShowsNothing)
{
    // Declared before the sink that captures it by reference, so it is destroyed after the sink
    // and no late line can write to a dead vector.
    std::vector<std::string> assertions;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    logbook::CSinkToken sink([&](const logbook::Line& line) {
        if (line.kind == logbook::LineKind::Assertion)
            assertions.push_back(line.expression);
    });
    ui::CScopedHeadlessPrompt prompt;
    // No string is registered under 41999 here, so loading the text fails and asserts. The result
    // is 0, the same as for No, so a caller can't tell the two apart by the value.
    EXPECT_EQ(YesNoEscMessageBox(41999u, IDI_QUESTION), 0);
    EXPECT_TRUE(prompt.GetRecords().empty());
    EXPECT_EQ(assertions, std::vector<std::string>{"bRes"});
}

// The answer comes back in two parts: the result, and a flag that is set only by the "all" button.
// OK and "all" both give 1, so the flag is what separates them.
struct ConfirmCase {
    const char* name;
    // False describes a box that can't be worked from the keyboard: no tab stops, no default
    // button and captions without ampersands.
    bool accelerators;
    // Null gives the standard caption "OK to &All".
    const char* allCaption;
    // Null leaves this button out; a caption adds it after the "all" button.
    const char* otherCaption;
    const char* topic;
    std::vector<ScriptStep> steps;
    int result;
    bool all;
    std::vector<std::string> captions;
};

class ConfirmOKtoALLTest : public ::testing::TestWithParam<ConfirmCase> {};

TEST_P(ConfirmOKtoALLTest, Answers)
{
    const ConfirmCase& c = GetParam();
    ui::CScopedHeadlessPrompt prompt;
    ui::CScopedRecordingOpener opener;
    Queue(prompt, c.steps);
    // Has to start as false: with the flag already set the function answers 1 and shows no box.
    bool all = false;
    EXPECT_EQ(ConfirmOKtoALL("Move the item?", all, c.allCaption, c.otherCaption, c.topic, c.accelerators), c.result);
    EXPECT_EQ(all, c.all);
    Record box = OnlyBox(prompt);
    ASSERT_TRUE(box.dialog);
    EXPECT_EQ(Captions(*box.dialog), c.captions);
    EXPECT_TRUE(box.dialog->topmost);
    EXPECT_EQ(AsIconResource(box.dialog->icon)->name, CResName(IDI_QUESTION));
    // Without accelerators no button may be a tab stop or be drawn as the default. With them, the
    // default is checked once for the whole box, through defaultButton below.
    for (const auto& button : box.dialog->buttons) {
        EXPECT_EQ(button.tabStop, c.accelerators) << button.caption;
        if (!c.accelerators) {
            EXPECT_FALSE(button.defaultPush) << button.caption;
        }
    }
    // Index 0 is OK; -1 means that no button is the default.
    EXPECT_EQ(box.dialog->defaultButton, c.accelerators ? 0 : -1);
}

const std::vector<std::string> kConfirm{"OK", "&Skip", "OK to &All"};

// Skip and Escape give 2, and the extra button gives its own command, 7, with the flag left false.
// Pressing 6 gives 1 and sets the flag. In the "help" row the box stays open after Help, so a
// press of 1 follows to end it.
INSTANTIATE_TEST_SUITE_P(
    Answers, ConfirmOKtoALLTest,
    ::testing::Values(ConfirmCase{"enterIsOk", true, nullptr, nullptr, nullptr, {}, 1, false, kConfirm},
                      ConfirmCase{"skip", true, nullptr, nullptr, nullptr, {{Step::Press, 2}}, 2, false, kConfirm},
                      ConfirmCase{"all", true, nullptr, nullptr, nullptr, {{Step::Press, 6}}, 1, true, kConfirm},
                      ConfirmCase{"escape", true, nullptr, nullptr, nullptr, {{Step::Escape, 0}}, 2, false, kConfirm},
                      ConfirmCase{"other", true, "Replace &All", "&Rename", nullptr, {{Step::Press, 7}}, 7, false,
                                  {"OK", "&Skip", "Replace &All", "&Rename"}},
                      ConfirmCase{"help", true, nullptr, nullptr, "https://help.example/move",
                                  {{Step::Press, ID_HELP}, {Step::Press, 1}}, 1, false,
                                  {"OK", "&Skip", "OK to &All", "&Help"}},
                      // Nothing to press without the keyboard: Escape, which skips.
                      ConfirmCase{"noKeyboard", false, nullptr, nullptr, "https://help.example/move", {}, 2, false,
                                  {"OK", "Skip", "OK to All", "Help"}},
                      ConfirmCase{"noKeyboardAll", false, nullptr, nullptr, nullptr, {{Step::Press, 6}}, 1, true,
                                  {"OK", "Skip", "OK to All"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConfirmOKtoALL, AllFlagAnswersWithoutABox)
{
    ui::CScopedHeadlessPrompt prompt;
    // One press for two calls. The first sets the flag and the second is answered from it, so the
    // count of one record is the real proof; a result of 1 could also come from a second box.
    prompt.QueuePress(6);
    bool all = false;
    EXPECT_EQ(ConfirmOKtoALL("First?", all), 1);
    EXPECT_TRUE(all);
    EXPECT_EQ(ConfirmOKtoALL("Second?", all), 1);
    EXPECT_EQ(prompt.GetRecords().size(), 1u);
}

// ---- dlgMessage --------------------------------------------------------------------

TEST(dlgMessageBox, WithoutButtonsEscapeEndsIt)
{
    // Nothing is queued and there is no default button to fall back on, so the prompt ends the box
    // with Escape, recorded as a press of IDCANCEL.
    ui::CScopedHeadlessPrompt prompt;
    dlgMessage box;
    box.SetText("Nothing to press.");
    EXPECT_EQ(box.DoModal(), IDCANCEL);
    Record record = OnlyBox(prompt);
    ASSERT_TRUE(record.dialog);
    EXPECT_TRUE(record.dialog->buttons.empty());
    EXPECT_NE(record.dialog->icon, nullptr);
    EXPECT_EQ(record.pressed, std::vector<UINT>{IDCANCEL});
    // No row of buttons: the icon's row and the margins only.
    EXPECT_LT(record.dialog->client.cy, 32 + 3 * 14 * HIWORD(GetDialogBaseUnits()) / 8);
}

TEST(dlgMessageBox, LaterDefaultButtonHasTheFocusAndSixthIsIgnored)
{
    ui::CScopedHeadlessPrompt prompt;
    dlgMessage box;
    // Buttons 1, 3 and 5 ask to be the default. The sixth, index 5, is refused together with its
    // request, so the last accepted one wins: index 3, whose command is 103.
    for (UINT i = 0; i < 6; ++i)
        box.AddButton("B" + std::to_string(i), 100 + i, i == 1 || i == 3 || i == 5);
    EXPECT_EQ(box.GetButtonCount(), 5);
    EXPECT_EQ(box.DoModal(), 103);
    Record record = OnlyBox(prompt);
    ASSERT_TRUE(record.dialog);
    EXPECT_EQ(record.dialog->buttons.size(), 5u);
    EXPECT_EQ(record.dialog->defaultButton, 3);
}

struct LayoutCase {
    const char* name;
    BOOL rightAligned;
};

class ButtonRow : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ButtonRow, KeepsTheOrderOfAdding)
{
    ui::CScopedHeadlessPrompt prompt;
    dlgMessage box(nullptr, GetParam().rightAligned);
    box.SetText("Three buttons.");
    box.AddButton("first", 11);
    box.AddButton("second", 12);
    box.AddButton("third", 13);
    box.DoModal();
    Record record = OnlyBox(prompt);
    ASSERT_TRUE(record.dialog);
    const auto& buttons = record.dialog->buttons;
    ASSERT_EQ(buttons.size(), 3u);
    // The layout is defined in dialog units, so the expected pixels are worked out from the base
    // units: a quarter of the width and an eighth of the height per unit. With base units of 8 by
    // 16 a button is 100 by 28 pixels and the gap between two is 10.
    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(static_cast<DWORD>(units));
    int by = HIWORD(static_cast<DWORD>(units));
    // The horizontal placement is measured against the whole window, so the frame on both sides is
    // added to the client width.
    int windowWidth = record.dialog->client.cx + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i].rect.right - buttons[i].rect.left, 50 * bx / 4);
        EXPECT_EQ(buttons[i].rect.bottom - buttons[i].rect.top, 14 * by / 8);
        EXPECT_EQ(buttons[i].rect.top, buttons[0].rect.top);
        if (i > 0) {
            EXPECT_EQ(buttons[i].rect.left - buttons[i - 1].rect.right, 5 * bx / 4);
        }
    }
    // Buttons stand below the icon's row and inside the client area.
    EXPECT_GE(buttons[0].rect.top, record.dialog->iconRect.bottom);
    // Five vertical units stay free under the buttons, 10 pixels with a base height of 16.
    EXPECT_EQ(buttons[0].rect.bottom + 5 * by / 8, record.dialog->client.cy);
    if (GetParam().rightAligned) {
        // The 55 units are the last button's 50 plus a margin of 5. With a base width of 8 its
        // left edge lies 110 pixels before the window's width.
        EXPECT_EQ(buttons[2].rect.left, windowWidth - 55 * bx / 4);
    } else {
        // Centring applies to the row as a whole, from the first button's left edge to the last
        // one's right. The tolerance of 1 absorbs the rounding of the integer halves.
        int middle = (buttons[0].rect.left + buttons[2].rect.right) / 2;
        EXPECT_NEAR(middle, windowWidth / 2, 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Alignments, ButtonRow,
                         ::testing::Values(LayoutCase{"rightAligned", TRUE}, LayoutCase{"centred", FALSE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(dlgMessageBox, WideTextWrapsAtFiveSixthsOfTheMainWindow)
{
    // The window's width of 600 sets the limit for the text: 600 * 5 / 6 = 500 pixels.
    CMainWindow main(600, 400);
    ui::CScopedHeadlessPrompt prompt;
    std::string word = "wrapping ";
    std::string longText;
    // Adds nine characters a time and stops at 405, enough to need several lines. The spaces give
    // the text places to break.
    while (longText.size() < 400)
        longText += word;
    // No presses are queued: OK is the default button, so each box ends with IDOK.
    for (const std::string& text : {std::string("Short."), longText}) {
        dlgMessage box;
        box.SetText(text);
        box.AddButton("OK", IDOK, TRUE);
        EXPECT_EQ(box.DoModal(), IDOK);
    }
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    const auto& shortBox = *records[0].dialog;
    const auto& wideBox = *records[1].dialog;
    EXPECT_EQ(wideBox.textRect.right - wideBox.textRect.left, 600 * 5 / 6);
    // The short text gives the height to compare with, so the check holds for whatever font is in
    // use.
    EXPECT_GT(wideBox.textRect.bottom - wideBox.textRect.top, 2 * (shortBox.textRect.bottom - shortBox.textRect.top));
    EXPECT_GT(wideBox.client.cy, shortBox.client.cy);
    // The main window limits the width but doesn't become the owner, as the box was made without a
    // parent.
    EXPECT_EQ(records[1].owner, nullptr);
}

TEST(dlgMessageBox, TakesItsTemplateFromWidgetkitAndPutsTheHandleBack)
{
    // Sees the resource handle while the box is up.
    class CWatchingPrompt : public ui::CHeadlessPrompt {
    public:
        // Called from inside DoModal, so the handle is read while the box has it switched. The
        // base class then records the box and answers it.
        void ShowMessageDialog(const ui::MessageDialogLayout& layout, ui::IMessageDialog& box) override
        {
            m_during = AfxGetResourceHandle();
            ui::CHeadlessPrompt::ShowMessageDialog(layout, box);
        }
        HINSTANCE m_during = nullptr;
    } prompt;
    // The prompt is a local object, so it has to be taken out again with SetPrompt(nullptr) before
    // it goes out of scope.
    ui::SetPrompt(&prompt);
    HINSTANCE before = AfxGetResourceHandle();
    dlgMessage box;
    box.AddButton("OK", IDOK, TRUE);
    EXPECT_EQ(box.DoModal(), IDOK);
    ui::SetPrompt(nullptr);
    // If the module were not found both sides would be null and still compare equal; the next line
    // rules that out.
    EXPECT_EQ(prompt.m_during, GetModuleHandle("widgetkit.dll"));
    EXPECT_NE(prompt.m_during, nullptr);
    EXPECT_EQ(AfxGetResourceHandle(), before);
}

TEST(dlgMessageBox, MissingResourceHandleRaises)
{
    testsupport::CExpectedAssertions provoked({"NULL != hInstResourceClient"});   // on purpose
    ui::CScopedHeadlessPrompt prompt;
    HINSTANCE before = AfxGetResourceHandle();
    // The handle is global state, so the old value is put back below, before the remaining check,
    // to leave later tests unaffected.
    AfxSetResourceHandle(nullptr);
    dlgMessage box;
    try {
        box.DoModal();
        // Records the failure but doesn't return, unlike FAIL, so the resource handle is still
        // restored.
        ADD_FAILURE() << "no exception";
    } catch (const CQBXException& error) {
        EXPECT_NE(error.GetDetails().find("NULL != hInstResourceClient"), std::string::npos) << error.GetDetails();
    }
    AfxSetResourceHandle(before);
    EXPECT_TRUE(prompt.GetRecords().empty());
}

// A box with a check box under the text, as callers derive them.
class CCheckBoxMessage : public dlgMessage {
public:
    // The test must register a dialog template under this same number before it calls DoModal.
    static constexpr UINT kTemplate = 41617;
    CCheckBoxMessage() : dlgMessage(kTemplate, nullptr, TRUE, &CCheckBoxMessage::Ended) {}

    // The hooks append their names here, which lets the test compare the order in which the base
    // class calls them.
    std::vector<std::string> m_calls;
    CRect m_place;
    bool m_bChecked = false;
    static std::vector<std::string>* s_pEnded;

protected:
    void PrepareCtrl() override { m_calls.push_back("prepare"); }
    // Asks for 400 by 20. The width is larger than the short text needs, so the test can see the
    // control widen the box.
    int GetCtrlWH(int& width, int& height) override
    {
        m_calls.push_back("size");
        width = 400;
        height = 20;
        return 1;
    }
    void PositionCtrl(int x, int y, int width, int height) override
    {
        m_calls.push_back("place");
        m_place = CRect(x, y, x + width, y + height);
    }
    void OnFinish() override { m_calls.push_back("finish"); }
    // The value travels as text: a queued control value comes in through SetCtrlValue, and the
    // record keeps what is read back here. Anything other than "1" clears the check.
    std::string GetCtrlValue() const override { return m_bChecked ? "1" : "0"; }
    void SetCtrlValue(const std::string& value) override { m_bChecked = value == "1"; }

private:
    // The cast is valid because only this class's constructor hands the function over, so the box
    // it receives is a CCheckBoxMessage.
    static void Ended(dlgMessage& box) { static_cast<CCheckBoxMessage&>(box).m_calls.push_back("ended"); }
};

TEST(dlgMessageBox, DerivedBoxPlacesItsControlUnderTheText)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 266;
    dialog.cy = 80;
    // Registered in the module that is running the test, and before DoModal, which needs the
    // template to create the box.
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(CCheckBoxMessage::kTemplate), dialog);

    ui::CScopedHeadlessPrompt prompt;
    prompt.QueueControlValue("1");
    // The press is needed because Cancel is the default here; without it the result would not be
    // IDOK.
    prompt.QueuePress(IDOK);
    CCheckBoxMessage box;
    box.SetText("Keep going?");
    box.AddButton("OK", IDOK);
    box.AddButton("Cancel", IDCANCEL, TRUE);
    EXPECT_EQ(box.DoModal(), IDOK);
    EXPECT_TRUE(box.m_bChecked);
    // The control is prepared and measured before it is placed, since the layout depends on its
    // size. OnFinish comes before the callback given to the constructor.
    EXPECT_EQ(box.m_calls, (std::vector<std::string>{"prepare", "size", "place", "finish", "ended"}));
    Record record = OnlyBox(prompt);
    ASSERT_TRUE(record.dialog);
    EXPECT_TRUE(record.dialog->hasControl);
    EXPECT_EQ(record.controlValue, "1");
    // The control's width sets the box's; the buttons go under the control.
    EXPECT_GE(record.dialog->client.cx, 400);
    // The control starts at the icon's height plus ten vertical units, which is 20 pixels more
    // with a base height of 16.
    EXPECT_EQ(box.m_place.top, record.dialog->iconRect.bottom - record.dialog->iconRect.top +
                                   10 * HIWORD(GetDialogBaseUnits()) / 8);
    EXPECT_EQ(record.dialog->buttons[0].rect.top, box.m_place.bottom + 5 * HIWORD(GetDialogBaseUnits()) / 8);
}

TEST(dlgMessageBox, EnterBlockHidesTheNewestBox)
{
    class CBlockingPrompt : public ui::CHeadlessPrompt {
    public:
        void ShowMessageDialog(const ui::MessageDialogLayout& layout, ui::IMessageDialog& box) override
        {
            // Finds the object only if the handle belongs to an existing CWnd. If it is null, both
            // flags stay false and the test fails without a null access.
            CWnd* window = CWnd::FromHandlePermanent(layout.window);
            dlgMessage::EnterBlock();
            // Read between EnterBlock and LeaveBlock, the only time the box is hidden. The second
            // flag, read after LeaveBlock, shows that it came back.
            m_hidden = window && !window->IsWindowVisible();
            dlgMessage::LeaveBlock();
            m_shown = window && window->IsWindowVisible();
            ui::CHeadlessPrompt::ShowMessageDialog(layout, box);
        }
        bool m_hidden = false;
        bool m_shown = false;
    } prompt;
    ui::SetPrompt(&prompt);
    // Compared with the size at the end, so the test doesn't depend on the stack being empty at
    // the start.
    size_t before = dlgMessage::GetMessageStack().size();
    {
        // The box is on the stack from its construction, before DoModal. The inner scope destroys
        // it, which takes it off again before the sizes are compared.
        dlgMessage box;
        EXPECT_EQ(dlgMessage::GetMessageStack().top(), &box);
        box.DoModal();
    }
    ui::SetPrompt(nullptr);
    EXPECT_TRUE(prompt.m_hidden);
    EXPECT_TRUE(prompt.m_shown);
    EXPECT_EQ(dlgMessage::GetMessageStack().size(), before);
    dlgMessage::EnterBlock();   // no box: nothing happens
}

// ---- The standard boxes ---------------------------------------------------------

TEST(StandardBoxes, AddTheirIconAndGoThroughThePrompt)
{
    // Has to exist before the boxes are shown, because they take the main window as their owner.
    CMainWindow main;
    ui::CScopedHeadlessPrompt prompt;
    // Answers the first box only; the second finds the queue empty and ends with IDOK.
    prompt.QueueAnswer(IDNO);
    EXPECT_EQ(MessageStop("Cannot open the file.", MB_YESNO), IDNO);
    EXPECT_EQ(MessageExclamation("Careful."), IDOK);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].kind, Kind::MessageBox);
    // The icon flag is added to the caller's button flags, so MB_YESNO must survive next to it.
    EXPECT_EQ(records[0].type, MB_YESNO | MB_ICONSTOP);
    EXPECT_EQ(records[1].type, MB_OK | MB_ICONEXCLAMATION);
    EXPECT_EQ(records[0].text, "Cannot open the file.");
    EXPECT_EQ(records[0].owner, main.GetSafeHwnd());
}

// ---- The information pop-up -------------------------------------------------------

struct PopupCase {
    const char* name;
    // An empty text means a pop-up without a link, which stays open until it is closed.
    const char* link;
    bool closesItself;
};

class MessageInfoPopup : public ::testing::TestWithParam<PopupCase> {};

TEST_P(MessageInfoPopup, ClosesItselfOnlyWithALink)
{
    // Set up before the pop-up, so that its closing time is counted on this clock and the test
    // doesn't have to wait.
    wintypes::CScopedManualClock clock;
    CMainWindow main;
    ui::CScopedHeadlessPrompt prompt;
    MessageInfo("3 items were moved.", GetParam().link, 32801, true);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].kind, Kind::Popup);
    const ui::PopupContent& popup = *records[0].popup;
    EXPECT_EQ(popup.text, "3 items were moved.");
    EXPECT_EQ(popup.linkText, GetParam().link);
    EXPECT_EQ(popup.animation, 3);
    EXPECT_EQ(popup.transparency, 200);
    EXPECT_EQ(popup.position.x, -1);
    EXPECT_EQ(popup.owner, main.GetSafeHwnd());
    // 20000 milliseconds with a link; 0 means no automatic closing.
    EXPECT_EQ(popup.autoCloseMs, GetParam().closesItself ? 20000u : 0u);
    ASSERT_TRUE(IsWindow(popup.window));

    // Stops one millisecond short of the 20000 to show that the window isn't closed early; the
    // single step below then reaches the limit. Messages are pumped after each step so that a due
    // timer can take effect.
    clock.Advance(19999);
    wintypes::PumpMessages();
    EXPECT_TRUE(IsWindow(popup.window));
    clock.Advance(1);
    wintypes::PumpMessages();
    EXPECT_EQ(IsWindow(popup.window) == FALSE, GetParam().closesItself);
    // The pop-up without a link is still open and is closed by hand. For the one that closed
    // itself the lookup gives null and the call is skipped.
    if (CWnd* window = CWnd::FromHandlePermanent(popup.window))
        static_cast<CBCGPPopupWindow*>(window)->ClosePopup();
    EXPECT_FALSE(IsWindow(popup.window));
}

INSTANTIATE_TEST_SUITE_P(Links, MessageInfoPopup,
                         ::testing::Values(PopupCase{"withLink", "Show them", true},
                                           PopupCase{"withoutLink", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MessageInfo, LinkClickSendsItsCommandToTheMainWindowAndCloses)
{
    CMainWindow main;
    ui::CScopedHeadlessPrompt prompt;
    MessageInfo("Mail arrived.", "Open", 32802, false);
    auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].popup->icon, nullptr);
    // The handle is kept in a local because it is needed again after the click has closed the
    // window.
    HWND window = records[0].popup->window;
    static_cast<CBCGPPopupWindow*>(CWnd::FromHandlePermanent(window))->ClickLink();
    EXPECT_FALSE(IsWindow(window));
    // The window is already gone after the click itself, while the command is looked for only
    // after the messages have been pumped.
    wintypes::PumpMessages();
    EXPECT_EQ(main.m_commands, std::vector<UINT>{32802});
}

TEST(MessageInfo, LinkWithoutCommandIsLeftToTheToolkit)
{
    CMainWindow main;
    ui::CScopedHeadlessPrompt prompt;
    // A command of 0 means that there is nothing to send: the click reaches no command handler
    // and, unlike a link with a command, leaves the pop-up open.
    MessageInfo("Note.", "More", 0, false);
    HWND window = prompt.GetRecords().at(0).popup->window;
    auto* popup = static_cast<CBCGPPopupWindow*>(CWnd::FromHandlePermanent(window));
    popup->ClickLink();
    wintypes::PumpMessages();
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(main.m_commands.empty());
    // Neither the click nor a timer has closed the window, so the test does it itself.
    popup->ClosePopup();
}

}  // namespace
