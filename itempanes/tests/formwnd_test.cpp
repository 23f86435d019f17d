// The form windows headless: the geometry of a field window in both
// directions, the stored places of fields (one convention, damage brought
// back, renormalised layouts, new fields placed), the number fields' values
// and the record and database windows.
#include "itempanes/tests/formwnd_fixture.h"

#include "itempanes/ElementWindowContainer.h"
#include "itempanes/GridWnd.h"
#include "corestore/search/SearchFind.h"
#include "corestore/texts/MsgData.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/userlocale.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

using namespace itempanes_test;

namespace {

// ---- Geometry -----------------------------------------------------------------------------------

struct GeometryRow {
    const char* name;
    // 0 means no label, 1 a label above the control, 2 a label to its left.
    int labelPos;
    SIZE control;
    SIZE label;
    // Adds to the width of the window and not to its height: a control 80 wide without a label
    // gives 80 + 3 + 3 + 7 = 93.
    int caption;
    SIZE window;
    // Measured from the top left corner of the field window, not of the form.
    POINT controlAt;
    CRect labelRect;
    // What the way back from the window gives.
    SIZE backControl;
    // The way back starts from the window's size alone, so it need not return the control and
    // label that the way forward started from.
    POINT backControlAt;
    CRect backLabel;
};

class FieldGeometry : public ::testing::TestWithParam<GeometryRow> {};

TEST_P(FieldGeometry, FromTheControlAndBackFromTheWindow)
{
    const GeometryRow& row = GetParam();
    // Placed away from the form's origin, so that an offset lost in the calculation shows up.
    const CRect control(200, 100, 200 + row.control.cx, 100 + row.control.cy);
    const FieldRects forward = FieldRectsFromControl(row.labelPos, control, row.label, row.caption);
    EXPECT_EQ(forward.window.Width(), row.window.cx);
    EXPECT_EQ(forward.window.Height(), row.window.cy);
    EXPECT_EQ(forward.control.left, row.controlAt.x);
    EXPECT_EQ(forward.control.top, row.controlAt.y);
    EXPECT_EQ(forward.control.Width(), row.control.cx);
    EXPECT_TRUE(forward.label == row.labelRect) << forward.label.left << "," << forward.label.top << ","
                                                << forward.label.right << "," << forward.label.bottom;
    // The control stays where it was on the form.
    EXPECT_EQ(forward.window.left + forward.control.left, control.left);
    // For the wide label above, the control lies at (30, 19) in its window, so the window starts
    // at (170, 81) and 81 + 19 gives the control's top of 100 again.
    EXPECT_EQ(forward.window.top + forward.control.top, control.top);

    // Back from a window size, as after the user has resized the field: the control takes the room
    // that the label and the margins leave.
    const FieldRects back = FieldRectsFromWindow(row.labelPos, row.window, row.label, row.caption);
    EXPECT_EQ(back.control.Width(), row.backControl.cx);
    EXPECT_EQ(back.control.Height(), row.backControl.cy);
    EXPECT_EQ(back.control.left, row.backControlAt.x);
    EXPECT_EQ(back.control.top, row.backControlAt.y);
    EXPECT_TRUE(back.label == row.backLabel);
}

// LabelAboveWiderThanTheControl forward: width 100 + 7 = 107, height 16 + 3 + 20 + 3 = 42, control
// centred at (100 - 40) / 2 = 30. Back: the control fills the width, 107 - 7 - 6 = 94, and the
// label starts at 5. LabelLeftTallerThanTheControl centres the control at (30 - 10) / 2 = 10, but
// on the way back it is 30 - 6 = 24 high and starts at 3. A label of size 0 gives the same window
// as no label at all.
INSTANTIATE_TEST_SUITE_P(
    Positions, FieldGeometry,
    ::testing::Values(
        GeometryRow{"NoLabel", 0, {80, 20}, {50, 16}, 7, {93, 26}, {3, 3}, CRect(), {80, 20}, {3, 3}, CRect()},
        GeometryRow{"LabelAboveWiderThanTheControl", 1, {40, 20}, {100, 16}, 7, {107, 42}, {30, 19},
                    CRect(0, 0, 100, 16), {94, 20}, {3, 19}, CRect(5, 0, 105, 16)},
        GeometryRow{"LabelAboveNarrowerThanTheControl", 1, {120, 20}, {40, 16}, 8, {134, 42}, {3, 19},
                    CRect(43, 0, 83, 16), {120, 20}, {3, 19}, CRect(5, 0, 45, 16)},
        GeometryRow{"LabelLeft", 2, {80, 20}, {60, 16}, 7, {153, 26}, {63, 3}, CRect(0, 5, 60, 21), {80, 20},
                    {63, 3}, CRect(0, 5, 60, 21)},
        GeometryRow{"LabelLeftTallerThanTheControl", 2, {80, 10}, {60, 30}, 8, {154, 30}, {63, 10},
                    CRect(0, 0, 60, 30), {80, 24}, {63, 3}, CRect(0, 5, 60, 35)},
        GeometryRow{"EmptyCaptionAbove", 1, {80, 20}, {0, 0}, 7, {93, 26}, {3, 3}, CRect(), {80, 20}, {3, 3},
                    CRect()},
        GeometryRow{"EmptyCaptionLeft", 2, {80, 20}, {0, 0}, 7, {93, 26}, {3, 3}, CRect(), {80, 20}, {3, 3},
                    CRect()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldGeometryEdges, AnUnknownLabelPositionGivesAnEmptyWindow)
{
    int assertions = 0;
    testsupport::CExpectedAssertions ownAssertions;   // read from the sink below
    // Adds 1 for each log line of the assertion kind. The token has to live across both calls
    // below, each of which is to report position 7 once.
    logbook::CSinkToken sink([&](const logbook::Line& line) { assertions += line.kind == logbook::LineKind::Assertion; });
    const FieldRects rects = FieldRectsFromControl(7, CRect(10, 10, 90, 30), SIZE{40, 16}, 7);
    EXPECT_EQ(rects.window.Width(), 0);
    EXPECT_EQ(rects.control.Width(), 80) << "the control keeps its size at offset 0";
    EXPECT_EQ(rects.control.left, 0);
    EXPECT_EQ(FieldRectsFromWindow(7, SIZE{100, 40}, SIZE{40, 16}, 7).control.Width(), 0);
    EXPECT_EQ(assertions, 2);
}

// ---- The form window -------------------------------------------------------------------------------

class FormWnd : public FormFixture {};

TEST_F(FormWnd, EveryFieldGetsAWindowOfItsKindWithItsLabel)
{
    // Opening places the fields and makes one window for each, so the checks below need no further
    // step.
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    ASSERT_EQ(wnd->GetFieldWnds().size(), std::size(kFieldKinds));
    EXPECT_NE(dynamic_cast<CDBTextFieldWnd*>(wnd->FindFieldWnd(Field(0))), nullptr);
    EXPECT_NE(dynamic_cast<CDBNumberFieldWnd*>(wnd->FindFieldWnd(Field(1))), nullptr);
    EXPECT_NE(dynamic_cast<CDBCurrencyFieldWnd*>(wnd->FindFieldWnd(Field(2))), nullptr);
    EXPECT_NE(dynamic_cast<CDBImageFieldWnd*>(wnd->FindFieldWnd(Field(3))), nullptr);
    EXPECT_NE(dynamic_cast<CDBComboFieldWnd*>(wnd->FindFieldWnd(Field(4))), nullptr);
    EXPECT_NE(dynamic_cast<CDBCheckFieldWnd*>(wnd->FindFieldWnd(Field(5))), nullptr);
    EXPECT_NE(dynamic_cast<CDBDateFieldWnd*>(wnd->FindFieldWnd(Field(6))), nullptr);
    for (std::size_t i = 0; i < std::size(kFieldKinds); ++i) {
        CDBFieldWnd* field = wnd->FindFieldWnd(Field(static_cast<int>(i)));
        EXPECT_EQ(field->GetLabel().GetWindowText(), kFieldCaptions[i]);
        ASSERT_NE(field->GetControl(), nullptr);
        // Each field window is the parent of its own control, so the id 1 can repeat from field to
        // field.
        EXPECT_EQ(field->GetControl()->GetDlgCtrlID(), 1u);
        EXPECT_FALSE(field->GetViewData().IsNonPositioned()) << "every new field was placed";
    }
    EXPECT_EQ(wnd->GetDataBaseNode(), m_pDatabase);
    // The combo shows the field's list when its value has none.
    auto* combo = dynamic_cast<CDBComboFieldWnd*>(wnd->FindFieldWnd(Field(4)));
    EXPECT_EQ(combo->GetComboBox().GetItems(), (std::vector<std::string>{"red", "green", "blue"}));
    // The list comes from the field's default, but the record has chosen nothing, so no entry is
    // selected.
    EXPECT_EQ(combo->GetComboBox().GetCurSel(), -1);
}

TEST_F(FormWnd, TheNewFieldsStandBelowEachOtherAtFourMargins)
{
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    RECT first, second;
    // The places are read from the stored view data, which the opening has filled in, and not from
    // the windows.
    Field(0)->GetViewData().GetWindowRect(first);
    Field(1)->GetViewData().GetWindowRect(second);
    EXPECT_EQ(first.left, 80);
    EXPECT_EQ(first.top, 20);
    EXPECT_GE(second.top, first.bottom) << "the arranger keeps them apart";
}

TEST_F(FormWnd, AScrolledMovedFieldKeepsItsPlaceOverThreeReopenings)
{
    // Seven fields, 60 apart and 30 high: the last one ends at 50 + 360 = 410, far below a window
    // 150 high, which forces the vertical bar.
    for (int i = 0; i < m_pDatabase->GetCountField(); ++i)
        Field(i)->GetViewData().SetWindowRect(CRect(80, 20 + 60 * i, 230, 50 + 60 * i));
    CDatabaseWnd* wnd = Open(nullptr, RECT{0, 0, 300, 150});
    ASSERT_NE(wnd, nullptr);
    EXPECT_NE(wnd->GetStyle() & WS_VSCROLL, 0u) << "the fields reach below the window";
    wnd->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    wnd->SendMessage(WM_VSCROLL, SB_LINEDOWN);
    // Two lines of 5 each. The test stops here if the form has not scrolled, because at offset 0 a
    // mix-up of window and surface coordinates would go unnoticed.
    ASSERT_EQ(wnd->GetScrollOffset().y, 10);
    // The user drags the third field 30 pixels right and 7 down.
    CDBFieldWnd* moved = wnd->FindFieldWnd(Field(2));
    RECT before;
    Field(2)->GetViewData().GetWindowRect(before);
    CRect r;
    moved->GetWindowRect(&r);
    // Gives the field's place in the form's client area, which already has the scroll offset taken
    // off.
    wnd->ScreenToClient(&r);
    moved->SetWindowPos(nullptr, r.left + 30, r.top + 7, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    // Tells the form that the child has moved. The form stores the new place on the surface, so
    // the scroll offset of 10 must be added back before it is stored.
    wnd->OnChildPositionChanged(moved);
    RECT stored;
    Field(2)->GetViewData().GetWindowRect(stored);
    // Stored rectangles are kept in dialog units: the place may round down
    // once, and from then on it holds.
    const CRect expected(stored);
    EXPECT_NEAR(stored.left, before.left + 30, 1);
    EXPECT_NEAR(stored.top, before.top + 7, 1);
    // Several rounds, because an error of one pixel at each save or load would pass a single round
    // and add up here.
    for (int round = 0; round < 3; ++round) {
        wnd->SaveContent();
        // The window is really destroyed, so the next one has nothing but the stored view data to
        // go by.
        Close();
        wnd = Open(nullptr, RECT{0, 0, 300, 150});
        ASSERT_NE(wnd, nullptr);
        Field(2)->GetViewData().GetWindowRect(stored);
        EXPECT_TRUE(CRect(stored) == expected) << "round " << round << ": " << stored.left << "," << stored.top;
        CDBFieldWnd* again = wnd->FindFieldWnd(Field(2));
        CRect shown;
        again->GetWindowRect(&shown);
        wnd->ScreenToClient(&shown);
        CRect control;
        again->GetControl()->GetWindowRect(&control);
        wnd->ScreenToClient(&control);
        // Adding the scroll offset turns client coordinates into surface coordinates; the 2 is the
        // distance of the control inside its stored rectangle.
        EXPECT_EQ(control.left - 2 + wnd->GetScrollOffset().x, expected.left)
            << "the control lies at its stored place on the surface";
        EXPECT_EQ(control.top - 2 + wnd->GetScrollOffset().y, expected.top);
    }
}

struct DamageRow {
    const char* name;
    CRect stored;
    // The scroll position stored with the field, which can be damaged independently of its
    // rectangle.
    POINT origin;
};

class FormDamage : public FormFixture, public ::testing::WithParamInterface<DamageRow> {};

TEST_P(FormDamage, AFieldPlacedOffTheSurfaceComesBackOnIt)
{
    // The damage is written before Open, since it is the opening of the form that brings the field
    // back.
    Field(0)->GetViewData().SetWindowRect(GetParam().stored);
    Field(0)->GetViewData().SetViewOrg(GetParam().origin);
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    RECT stored;
    Field(0)->GetViewData().GetWindowRect(stored);
    EXPECT_GE(stored.left, 0);
    EXPECT_GE(stored.top, 0);
    // The right and bottom edges are held to a fifth of kMaxSurface, while the scroll offset below
    // is held to the whole of it.
    EXPECT_LE(stored.right, CFormBaseWnd::kMaxSurface / 5);
    EXPECT_LE(stored.bottom, CFormBaseWnd::kMaxSurface / 5);
    // Bringing the field back must not squeeze its width to nothing, which matters most for the
    // Huge row.
    EXPECT_GT(stored.right, stored.left);
    EXPECT_GE(wnd->GetScrollOffset().x, 0);
    EXPECT_LE(wnd->GetScrollOffset().y, CFormBaseWnd::kMaxSurface);
}

// Negative lies wholly left of and above the surface. Huge starts at a good place, but its far
// edges come close to the int limit of 2147483647, so careless sums with them could overflow.
// FarAway has an ordinary size of 150 by 30 at an impossible place. WildOrigin has a good
// rectangle and a damaged scroll position.
INSTANTIATE_TEST_SUITE_P(Damage, FormDamage,
                         ::testing::Values(DamageRow{"Negative", CRect(-50000, -400, -49800, -370), {0, 0}},
                                           DamageRow{"Huge", CRect(10, 10, 2000000000, 2000000000), {0, 0}},
                                           DamageRow{"FarAway", CRect(5000000, 5000000, 5000150, 5000030), {0, 0}},
                                           DamageRow{"WildOrigin", CRect(10, 10, 160, 40), {-900000, 77777777}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormWnd, AFormScrolledFarAwayStartsAgainAtTheMargins)
{
    for (int i = 0; i < m_pDatabase->GetCountField(); ++i) {
        // Each field stands 10 to the right of the one before it and 40 below, so the shape of the
        // layout can be recognised after the move.
        Field(i)->GetViewData().SetWindowRect(CRect(5000 + 10 * i, 4000 + 40 * i, 5150 + 10 * i, 4030 + 40 * i));
        Field(i)->GetViewData().SetViewOrg(POINT{4000, 3500});
    }
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    EXPECT_EQ(wnd->GetScrollOffset().x, 0);
    EXPECT_EQ(wnd->GetScrollOffset().y, 0);
    RECT first, second;
    Field(0)->GetViewData().GetWindowRect(first);
    Field(1)->GetViewData().GetWindowRect(second);
    EXPECT_EQ(first.left, 80);
    EXPECT_EQ(first.top, 20);
    // The layout moves as a whole: the first field goes from (5000, 4000) to (80, 20), that is
    // 4920 left and 3980 up, and the second from (5010, 4040) by the same amounts to (90, 60).
    EXPECT_EQ(second.left, 90);
    EXPECT_EQ(second.top, 60);
}

TEST_F(FormWnd, ANumberWithoutBodyShowsItsNumberAndATextThatIsNoNumberIsRefused)
{
    CDBValue count = Field(1)->GetDBValue(0);
    count.SetValue(12.5, true);
    Field(1)->SetDBValue(0, count);
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    auto* number = dynamic_cast<CDBNumberFieldWnd*>(wnd->FindFieldWnd(Field(1)));
    ASSERT_NE(number, nullptr);
    ASSERT_NE(number->GetEditor(), nullptr);
    EXPECT_EQ(number->GetEditor()->GetPlainText(), "12.5");
    auto* price = dynamic_cast<CDBCurrencyFieldWnd*>(wnd->FindFieldWnd(Field(2)));
    EXPECT_EQ(price->GetEditor()->GetPlainText(), "0") << "no number at all shows 0";

    // Text put in from outside the input mode: refused, the value stays.
    CMsgData bad;
    bad.SetTextData("12x", false, true);
    number->GetEditor()->LoadContent(bad, Field(1), nullptr, 0, nullptr);
    // Marked as changed, because an editor that is not modified stores nothing.
    number->GetEditor()->SetModify(TRUE);
    number->UpdateValue();
    double stored = 0;
    // Read from the record and not from the editor, to show that the refused text has not reached
    // it.
    ASSERT_TRUE(Field(1)->GetDBValue(0).GetFloatValue(stored));
    EXPECT_EQ(stored, 12.5);
    // One refusal gives one prompt, and the prompt names the field by its caption.
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("Count"), std::string::npos) << Prompts()[0];
    EXPECT_EQ(number->GetEditor()->GetPlainText(), "12.5") << "the stored value is shown again";

    // A number is stored as a number.
    CMsgData good;
    good.SetTextData("7.25", false, true);
    number->GetEditor()->LoadContent(good, Field(1), nullptr, 0, nullptr);
    number->GetEditor()->SetModify(TRUE);
    number->UpdateValue();
    ASSERT_TRUE(Field(1)->GetDBValue(0).GetFloatValue(stored));
    EXPECT_EQ(stored, 7.25);
    // The body text was stored along with the number, in the form in which it was entered.
    EXPECT_EQ(Field(1)->GetDBValue(0).GetCommonValue(false), "7.25");
}

// ---- Number and currency input under a locale ------------------------------------------------

struct InputLocaleRow {
    const char* name;
    const char* locale;
};

// The process and the user's settings in the locale for the test's time.
class FormInput : public FormFixture, public ::testing::WithParamInterface<InputLocaleRow> {
protected:
    void SetUp() override
    {
        // Checked before anything global is changed; a missing locale fails the test with its
        // name.
        ASSERT_TRUE(m_User.GetShortDatePicture().has_value()) << GetParam().locale << " is not installed";
        ASSERT_NE(std::setlocale(LC_ALL, GetParam().locale), nullptr);
        SetUserLocale(&m_User);
    }
    void TearDown() override
    {
        // googletest runs TearDown even when SetUp has failed, so this must work from either
        // state. The pointer to m_User is withdrawn here, before that member is destroyed.
        SetUserLocale(nullptr);
        std::setlocale(LC_ALL, m_sBefore.c_str());
    }
    // '%' stands for the locale's decimal separator.
    std::string Local(std::string text) const
    {
        const std::string separator = m_User.GetDecimalSeparator().value_or(".");
        // Replaces each '%' in turn: "12%5" becomes "12,5" under the German locale. The loop ends
        // because the separator put in is not itself a '%'.
        for (std::size_t at; (at = text.find('%')) != std::string::npos;)
            text.replace(at, 1, separator);
        return text;
    }

    // Taken while the fixture is constructed, before SetUp changes the locale. It is copied into a
    // string because a later setlocale call may overwrite the text its pointer refers to.
    std::string m_sBefore = std::setlocale(LC_ALL, nullptr);
    CSystemUserLocale m_User{GetParam().locale};
};

// What a user types into a number or currency field: a key that would make
// it no number of its kind is undone, Backspace never; what stays is stored
// as the number when the field is left.
TEST_P(FormInput, KeysThatMakeNoNumberAreUndoneAndTheRestIsStored)
{
    // An undone key does not stop the ones after it: in "1%2%3" the second separator is taken back
    // and the 3 still goes in, which leaves "1%23" and stores 1.23. A currency stops at two
    // decimals and at sixteen digits. In the last row Backspace turns "x7" into "x"; the key is
    // allowed, but the text is refused when the value is stored.
    const struct {
        const char* name;
        int field;           // 1 the number, 2 the currency field
        const char* loaded;  // put in from outside first, the caret at its end
        const char* typed;   // '\b' is Backspace
        const char* kept;
        std::optional<double> stored;   // none: refused, the value stays
    } rows[] = {
        {"decimals", 1, "", "12%5", "12%5", 12.5},
        {"a letter", 1, "", "1a2", "12", 12},
        {"a second separator", 1, "", "1%2%3", "1%23", 1.23},
        {"a minus after the first place", 1, "", "-4-", "-4", -4},
        {"a third decimal of a currency", 2, "", "3%456", "3%45", 3.45},
        {"a seventeenth digit of a currency", 2, "", "12345678901234567", "1234567890123456", 1234567890123456},
        {"Backspace on a number", 2, "", "3%4\b\b", "3", 3},
        {"Backspace that leaves no number", 1, "x7", "\b", "x", std::nullopt},
    };
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The rows share one open window, so each begins by resetting the record and reloading the
    // view.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CDBValue start = Field(row.field)->GetDBValue(0);
        // 0.5 is no row's expected result, so finding it in the record afterwards means that the
        // text was refused.
        start.SetValue(0.5, false);
        Field(row.field)->SetDBValue(0, start);
        auto* field = dynamic_cast<CDBTerEditFieldWnd*>(wnd->FindFieldWnd(Field(row.field)));
        ASSERT_NE(field, nullptr);
        field->LoadView();
        CQBTer* editor = field->GetEditor();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->GetPlainText(), Local("0%5")) << "an empty body shows the number";
        CMsgData loaded;
        loaded.SetTextData(row.loaded, false, true);
        // Loading goes round the check on typed keys, which is how a text such as "x7" gets into
        // the editor.
        editor->LoadContent(loaded, Field(row.field), nullptr, 0, nullptr);
        // The loaded texts contain no '%', so their length here is also their length in the
        // editor.
        const long end = static_cast<long>(std::string(row.loaded).size());
        editor->SetSel(end, end);
        // One message a character, as from a keyboard. The cast keeps a byte above 127 from
        // becoming a negative key code.
        for (char c : Local(row.typed))
            editor->SendMessage(WM_CHAR, static_cast<unsigned char>(c), 1);
        EXPECT_EQ(editor->GetPlainText(), Local(row.kept));
        // Prompts pile up over the rows, so each row compares with the count just before its own
        // update.
        const std::size_t prompts = Prompts().size();
        field->UpdateValue();
        double stored = 0;
        ASSERT_TRUE(Field(row.field)->GetDBValue(0).GetFloatValue(stored));
        EXPECT_EQ(stored, row.stored.value_or(0.5));
        EXPECT_EQ(Prompts().size(), prompts + (row.stored ? 0 : 1)) << "a refusal is said";
    }
}

// The two locales differ in their decimal separator, a point against a comma, so a fixed '.' in
// the input check would fail the German row.
INSTANTIATE_TEST_SUITE_P(Locales, FormInput,
                         ::testing::Values(InputLocaleRow{"C", "C.UTF-8"}, InputLocaleRow{"German", "de_DE.UTF-8"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormWnd, UnchangedEditorsStoreNothing)
{
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // Starts from a clean field, so that the save has no earlier change to write.
    Field(0)->SetDirty(false, false, false);
    const CDBValue before = Field(0)->GetDBValue(0);
    wnd->SaveContent();
    EXPECT_TRUE(Field(0)->GetDBValue(0) == before);
}

TEST_F(FormWnd, SwitchingTheRecordStoresTheShownValues)
{
    m_pDatabase->AddRecord();
    // Set explicitly, so that the window opens on the first record whatever adding one did to the
    // current record.
    m_pDatabase->SetCurRecord(0);
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    auto* name = dynamic_cast<CDBTextFieldWnd*>(wnd->FindFieldWnd(Field(0)));
    CMsgData text;
    text.SetTextData("Widget", false, true);
    name->GetEditor()->LoadContent(text, Field(0), nullptr, 0, nullptr);
    name->GetEditor()->SetModify(TRUE);
    auto* done = dynamic_cast<CDBCheckFieldWnd*>(wnd->FindFieldWnd(Field(5)));
    // Only the box is set here; its state has to be picked up when the record is left.
    done->GetCheckBox().SetCheck(BST_CHECKED);
    // The shown values must be stored before the second record is loaded into the same controls,
    // or they would be lost or end up in record 1.
    wnd->ShowRecord(1);
    EXPECT_EQ(Field(0)->GetDBValue(0).GetCommonValue(false), "Widget");
    EXPECT_TRUE(Field(5)->GetDBValue(0).GetCheckValue());
    EXPECT_EQ(name->GetEditor()->GetPlainText(), "") << "the second record is shown";
    EXPECT_EQ(done->GetCheckBox().GetCheck(), BST_UNCHECKED);
    // Going back reads "Widget" from the record, since the editor was emptied in between.
    wnd->ShowRecord(0);
    EXPECT_EQ(name->GetEditor()->GetPlainText(), "Widget");
}

// Lets work that was posted to the queue take place. PeekMessage returns at once when the queue is
// empty, and the limit of 1000 ends the loop if a handler keeps posting.
void PumpMessages()
{
    MSG msg;
    for (int i = 0; i < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
        DispatchMessage(&msg);
}

// A value set into a record while the form shows the field (another
// record's, or the shown one's) is not overwritten by the field window's
// control; only a new caption rebuilds the window.
TEST_F(FormWnd, AValueSetWhileTheFormIsOpenStaysAndOnlyACaptionRebuilds)
{
    m_pDatabase->AddRecord();
    m_pDatabase->SetCurRecord(0);
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    CDBFieldWnd* before = wnd->FindFieldWnd(Field(4));
    ASSERT_NE(before, nullptr);
    const std::vector<std::string> colours{"cyan", "magenta"};
    CDBValue defaults = Field(4)->GetDefaultDBValue();
    defaults.SetComboList(colours, false);
    Field(4)->SetDefaultDBValue(defaults);
    // Record 1 is not on the screen and record 0 is, so both cases of a value set behind an open
    // form are covered.
    for (const int record : {1, 0}) {
        SCOPED_TRACE(record);
        CDBValue value = Field(4)->GetDBValue(record);
        value.SetComboList(colours, false);
        // The entries count from 0, so 1 picks "magenta".
        value.SetComboValue(1, false);
        Field(4)->SetDBValue(record, value);
        EXPECT_EQ(Field(4)->GetDefaultDBValue().GetComboListSize(), 2);
        EXPECT_EQ(Field(4)->GetDBValue(record).GetCommonValue(false), "magenta");
    }
    // Handled before the check, so that a rebuild waiting in the queue would have happened by now.
    PumpMessages();
    EXPECT_EQ(wnd->FindFieldWnd(Field(4)), before) << "not rebuilt for a value";
    m_pDatabase->Data2View();
    Field(4)->SetCaption("Shade");
    PumpMessages();
    // Looked up again, because after a rebuild the old pointer must not be used.
    CDBFieldWnd* after = wnd->FindFieldWnd(Field(4));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetLabel().GetWindowText(), "Shade");
    EXPECT_EQ(Field(4)->GetDBValue(0).GetCommonValue(false), "magenta") << "stored before the rebuild";
}

TEST_F(FormWnd, TabGoesInFieldOrderRoundTheEnds)
{
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // Starts on the last of the seven fields, so a single step forward already has to wrap.
    wnd->ActivateFieldWnd(wnd->FindFieldWnd(Field(6)));
    wnd->SelectNextField(false);
    EXPECT_EQ(wnd->GetActiveFieldWnd(), wnd->FindFieldWnd(Field(0))) << "the last wraps to the first";
    wnd->SelectNextField(true);
    EXPECT_EQ(wnd->GetActiveFieldWnd(), wnd->FindFieldWnd(Field(6))) << "and back";
    // A step back from the last field that does not cross an end.
    wnd->SelectNextField(true);
    EXPECT_EQ(wnd->GetActiveFieldWnd(), wnd->FindFieldWnd(Field(5)));
}

TEST_F(FormWnd, AFieldWindowDeletedEarlyGivesItsEditorBack)
{
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    // The editors come from a shared pool, and its count of lent ones is the measure for the rest
    // of this test.
    const std::size_t lent = m_Pool.GetAssignedCount();
    EXPECT_EQ(lent, 3u) << "text, number and currency";
    {
        auto early = std::make_unique<CDBTextFieldWnd>();
        early->SetNode(Field(0));
        early->SetQBXFrame(&m_Frame);
        // The node and the frame are set first; once the window is made, one more editor is on
        // loan.
        ASSERT_TRUE(early->CreateEx(0, 0x56010000, "", CRect(0, 0, 100, 30), wnd, 99));
        EXPECT_EQ(m_Pool.GetAssignedCount(), lent + 1);
        // The object goes while its window lives: its WM_DESTROY never
        // reaches the field window's handler.
    }
    // The destructor alone returned the editor, since the window's own destroy message was not
    // handled.
    EXPECT_EQ(m_Pool.GetAssignedCount(), lent);
    Close();
    // Closing the form gives back the three editors of its own fields as well.
    EXPECT_EQ(m_Pool.GetAssignedCount(), 0u);
}

TEST_F(FormWnd, FindGoesThroughTheFieldsInOrder)
{
    CDBValue name = Field(0)->GetDBValue(0);
    CMsgData text;
    text.SetTextData("blue sky", false, true);
    name.SetMsgValue(text, true);
    Field(0)->SetDBValue(0, name);
    CDBValue count = Field(1)->GetDBValue(0);
    count.SetValue(42.0, true);
    Field(1)->SetDBValue(0, count);
    CDatabaseWnd* wnd = Open();
    ASSERT_NE(wnd, nullptr);
    CSearchSubKey term;
    term.CreateTextSubKey("2", false, false, true, false);
    CSearchFind find(term);
    // The search starts at the database; Find moves this pointer to the field with the hit and
    // goes on from there at the next call.
    find.m_pNode = m_pDatabase;
    EXPECT_TRUE(wnd->Find(find));
    EXPECT_EQ(find.m_pNode, Field(1)) << "the first field has no 2";
    // The hit also becomes the database's current field.
    EXPECT_EQ(m_pDatabase->GetCurFieldI(), 1);
    EXPECT_FALSE(wnd->Find(find)) << "no second hit";
}

TEST_F(FormWnd, ARecordWindowStaysEmptyWithItsRecordsDatabase)
{
    // The window is opened on the record's node, while GetDataBaseNode has to lead to the database
    // that owns the record.
    CDBRecordWnd* wnd = Open<CDBRecordWnd>(m_pDatabase->GetRecord(0));
    ASSERT_NE(wnd, nullptr);
    EXPECT_TRUE(wnd->GetFieldWnds().empty());
    EXPECT_TRUE(wnd->GetChildren().empty());
    EXPECT_EQ(wnd->GetDataBaseNode(), m_pDatabase);
}

TEST_F(FormWnd, TheFactoryMakesFormWindowsAndGridWindowsByTheDatabasesMode)
{
    CElementWindowContainer container;
    container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 600, 400}, &m_Main, 1002);
    container.SetQBX(&Doc());
    container.SetQBXFrame(&m_Frame);
    // The caller owns the window the container returns, so each one is held here and destroyed
    // before the next is made.
    std::unique_ptr<CElementWnd> database(container.CreateChildWnd(m_pDatabase, 5, nullptr));
    EXPECT_NE(dynamic_cast<CDatabaseWnd*>(database.get()), nullptr);
    database->DestroyWindow();
    std::unique_ptr<CElementWnd> record(container.CreateChildWnd(m_pDatabase->GetRecord(0), 6, nullptr));
    EXPECT_NE(dynamic_cast<CDBRecordWnd*>(record.get()), nullptr);
    record->DestroyWindow();
    std::unique_ptr<CElementWnd> field(container.CreateChildWnd(Field(0), 7, nullptr));
    // A field has no window of its own: the factory opens the form of its table, and the window's
    // node is the database.
    EXPECT_EQ(dynamic_cast<CDatabaseWnd*>(field.get())->GetNode(), m_pDatabase) << "a field shows its table";
    field->DestroyWindow();
    // The same node now has to give another class of window, which shows that the mode decides and
    // not the node's kind.
    m_pDatabase->SetGridMode(true);
    std::unique_ptr<CElementWnd> grid(container.CreateChildWnd(m_pDatabase, 8, nullptr));
    EXPECT_NE(dynamic_cast<CGridWnd*>(grid.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CDatabaseWnd*>(grid.get()), nullptr);
    grid->DestroyWindow();
    // The container is a local object and goes before the fixture's document, so it lets go of the
    // document first.
    container.SetQBX(nullptr);
}

}  // namespace
