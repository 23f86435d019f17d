/*
 * Checks that CFixPosDialog writes its rectangle to the registry on closing and opens there the
 * next time. The test dialogs note their rectangle at the end of OnInitDialog, before the script
 * queued by Run can move them, so the opening place and the closing place can be told apart. Store
 * and Stored reach the registry directly, which lets a test plant a position or inspect one
 * without opening a second dialog. The fixture deletes the stored values and installs a workspace
 * before each test, because both outlast a single dialog.
 */
#include "widgetkit/FixPosDialog.h"

#include "platform/ui/bcgp.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/RegistryUtils.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kSizingTemplate = 41701;
constexpr UINT kFixedTemplate = 41702;

// Template places: (10, 20) dialog units, 200 x 100.
void RegisterTemplates()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.x = 10;
    dialog.y = 20;
    dialog.cx = 200;
    dialog.cy = 100;
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kFixedTemplate), dialog);
    // One struct serves both templates, so the order matters: the fixed one has to be registered
    // before the sizing border is added.
    dialog.style |= WS_THICKFRAME;
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(kSizingTemplate), dialog);
}

class CSizingDialog : public CFixPosDialog {
public:
    CSizingDialog() : CFixPosDialog(kSizingTemplate) {}
    CRect m_opened;   // where it stood once open
    bool m_bRestored = false;

protected:
    BOOL OnInitDialog() override
    {
        // The base goes first, since the place must be settled before it is read. Run's script
        // moves the window later, so m_opened keeps the opening place.
        BOOL result = CFixPosDialog::OnInitDialog();
        GetWindowRect(&m_opened);
        m_bRestored = IsPositionRestored();
        return result;
    }
};

// Adds nothing but a class name, which is enough to give it a registry key of its own although the
// template is the same.
class COtherSizingDialog : public CSizingDialog {
};

class CFixedDialog : public CFixPosDialog {
public:
    CFixedDialog() : CFixPosDialog(kFixedTemplate) {}
    CRect m_opened;

protected:
    BOOL OnInitDialog() override
    {
        BOOL result = CFixPosDialog::OnInitDialog();
        GetWindowRect(&m_opened);
        return result;
    }
};

class FixPosTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTemplates();
        m_workspace.SetRegistryKey(GetQBKey());
        SetWorkspace(&m_workspace);
        // Values left by an earlier test would count as a stored position. A further dialog class
        // used with this fixture needs its name in this list.
        for (const std::string& key : {Key("CSizingDialog"), Key("COtherSizingDialog"), Key("CFixedDialog")}) {
            for (const char* value : {"Top", "Left", "Bottom", "Right"})
                DeleteFromRegistry(key.c_str(), value);
        }
    }
    // The global pointer refers to a member of the fixture, so it is cleared before the fixture
    // goes.
    void TearDown() override { SetWorkspace(nullptr); }

    static std::string Key(const char* className)
    {
        // The last part of the key is the word class, a space and the class name, as in "class
        // CSizingDialog".
        return GetQBKey() + "\\Workspace\\DlgPos\\class " + className;
    }
    static void Store(const std::string& key, const CRect& rect)
    {
        // Negative coordinates survive the cast: -1600 is stored as 0xFFFFF9C0, and the cast to
        // int in Stored turns it back into -1600.
        WriteDWToRegistry(key, "Top", static_cast<DWORD>(rect.top));
        WriteDWToRegistry(key, "Left", static_cast<DWORD>(rect.left));
        WriteDWToRegistry(key, "Bottom", static_cast<DWORD>(rect.bottom));
        WriteDWToRegistry(key, "Right", static_cast<DWORD>(rect.right));
    }
    static CRect Stored(const std::string& key)
    {
        // A missing value reads as 0xFFFFFFFF and so becomes -1; a position that was never stored
        // comes back as (-1, -1, -1, -1).
        auto read = [&](const char* name) { return static_cast<int>(ReadDWFromRegistry(key, name, 0xFFFFFFFF)); };
        return CRect(read("Left"), read("Top"), read("Right"), read("Bottom"));
    }
    // Runs the dialog, moving it to the place when one is given, as the user would.
    template <class Dialog>
    static void Run(Dialog& dialog, const CRect* moveTo = nullptr, int button = IDOK)
    {
        ui::CScopedHeadlessPrompt prompt;
        // Queued before DoModal, which does not return until the dialog ends. The button the
        // script returns is what DoModal is expected to give back.
        prompt.QueueDialogScript([&](CDialog& shown) {
            if (moveTo)
                shown.MoveWindow(*moveTo);
            return button;
        });
        EXPECT_EQ(dialog.DoModal(), button);
    }
    // The template's place in pixels.
    static CRect TemplatePlace(DWORD style)
    {
        // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the
        // base height. With base units of 8 x 16 the place is (20, 40) and the client area 400 x
        // 200. Multiplying before dividing keeps the fractions from being lost early.
        LONG units = GetDialogBaseUnits();
        int bx = LOWORD(static_cast<DWORD>(units));
        int by = HIWORD(static_cast<DWORD>(units));
        // The template's size is that of the client area, so borders and caption are added to
        // width and height but do not shift the corner.
        int frame = (style & WS_CAPTION) ? 2 * GetSystemMetrics(SM_CXDLGFRAME) : 0;
        int caption = (style & WS_CAPTION) ? GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME) : 0;
        int x = 10 * bx / 4;
        int y = 20 * by / 8;
        return CRect(x, y, x + 200 * bx / 4 + frame, y + 100 * by / 8 + caption);
    }

    CBCGPWorkspace m_workspace;
};

TEST_F(FixPosTest, FirstOpeningStaysAtTheTemplatePlaceAndStoresItWhenClosed)
{
    CSizingDialog dialog;
    EXPECT_EQ(dialog.GetPositionKey(), Key("CSizingDialog"));
    // Cancelling has to store the place too, just as OK does in the next test.
    Run(dialog, nullptr, IDCANCEL);
    EXPECT_FALSE(dialog.m_bRestored);
    EXPECT_EQ(dialog.m_opened, TemplatePlace(WS_CAPTION));
    EXPECT_EQ(Stored(Key("CSizingDialog")), TemplatePlace(WS_CAPTION));
}

TEST_F(FixPosTest, NextOpeningIsWhereTheUserLeftIt)
{
    CRect moved(300, 200, 900, 650);
    {
        CSizingDialog dialog;
        Run(dialog, &moved);
    }
    EXPECT_EQ(Stored(Key("CSizingDialog")), moved);
    // A new object knows nothing of the move, so the place has to come from the registry.
    CSizingDialog again;
    Run(again);
    EXPECT_TRUE(again.m_bRestored);
    EXPECT_EQ(again.m_opened, moved);
}

struct StoredCase {
    const char* name;
    CRect stored;
    // When false, the dialog is expected at the template's place instead.
    bool restored;
};

// The rows are on a screen of 1920 x 1080 with a caption 22 high, whatever
// screen an earlier test in the process found (a display, or Qt's offscreen
// one once something drew).
class StoredPosition : public FixPosTest, public ::testing::WithParamInterface<StoredCase> {
protected:
    void SetUp() override
    {
        // Bound by reference, so the old value lands in m_metrics, where TearDown finds it. The
        // metrics are replaced before the base sets up and put back after it has torn down.
        for (auto& [index, value, saved] : m_metrics) {
            saved = GetSystemMetrics(index);
            SetSystemMetrics(index, value);
        }
        FixPosTest::SetUp();
    }
    void TearDown() override
    {
        FixPosTest::TearDown();
        for (auto& [index, value, saved] : m_metrics)
            SetSystemMetrics(index, saved);
    }

private:
    struct Metric {
        int index;
        int value;
        int saved;
    };
    Metric m_metrics[3] = {{SM_CXSCREEN, 1920, 0}, {SM_CYSCREEN, 1080, 0}, {SM_CYCAPTION, 22, 0}};
};

TEST_P(StoredPosition, IsUsedOnlyWhenATopCornerIsOnTheScreen)
{
    Store(Key("CSizingDialog"), GetParam().stored);
    CSizingDialog dialog;
    Run(dialog);
    EXPECT_EQ(dialog.m_bRestored, GetParam().restored);
    // A usable position is taken whole, neither clipped nor shifted: (1800, 100, 2300, 400) opens
    // reaching 380 pixels past the right edge.
    EXPECT_EQ(dialog.m_opened, GetParam().restored ? GetParam().stored : TemplatePlace(WS_CAPTION));
}

// The screen is 1920 x 1080 and a caption 22 high: the band 1058 to 1080 is out.
INSTANTIATE_TEST_SUITE_P(
    Places, StoredPosition,
    ::testing::Values(StoredCase{"onTheScreen", CRect(100, 100, 500, 400), true},
                      StoredCase{"monitorOnTheLeftGone", CRect(-1600, 100, -1000, 400), false},
                      StoredCase{"monitorOnTheRightGone", CRect(2000, 100, 2600, 400), false},
                      StoredCase{"onlyTopRightOnScreen", CRect(-200, 100, 200, 400), true},
                      StoredCase{"onlyTopLeftOnScreen", CRect(1800, 100, 2300, 400), true},
                      StoredCase{"topInTheCaptionBand", CRect(100, 1060, 500, 1300), false},
                      StoredCase{"topJustAboveTheBand", CRect(100, 1057, 500, 1300), true},
                      StoredCase{"aboveTheScreen", CRect(100, -5, 500, 400), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FixPosTest, HalfStoredPositionIsIgnored)
{
    // Bottom and Right stay absent, as SetUp deleted them; two of the four values must not move
    // the dialog.
    WriteDWToRegistry(Key("CSizingDialog"), "Top", 100);
    WriteDWToRegistry(Key("CSizingDialog"), "Left", 100);
    CSizingDialog dialog;
    Run(dialog);
    EXPECT_FALSE(dialog.m_bRestored);
    EXPECT_EQ(dialog.m_opened, TemplatePlace(WS_CAPTION));
}

TEST_F(FixPosTest, DialogWithoutSizingBorderKeepsItsTemplateSize)
{
    // The stored size is 1000 x 700, but only the corner (400, 300) may be used. The position
    // still counts as restored.
    Store(Key("CFixedDialog"), CRect(400, 300, 1400, 1000));
    CFixedDialog dialog;
    Run(dialog);
    EXPECT_TRUE(dialog.IsPositionRestored());
    CRect size = TemplatePlace(WS_CAPTION);
    EXPECT_EQ(dialog.m_opened, CRect(400, 300, 400 + size.Width(), 300 + size.Height()));
}

TEST_F(FixPosTest, ClassesKeepSeparatePlacesAndInstancesShareOne)
{
    CRect first(100, 100, 500, 400);
    CRect second(700, 500, 1100, 800);
    {
        CSizingDialog a;
        Run(a, &first);
        COtherSizingDialog b;
        Run(b, &second);
    }
    EXPECT_EQ(Stored(Key("CSizingDialog")), first);
    EXPECT_EQ(Stored(Key("COtherSizingDialog")), second);

    CSizingDialog one;
    // Built before the third place is stored, so it can open there only if the position is read on
    // opening and not in the constructor.
    CSizingDialog two;
    Run(one);
    CRect third(50, 60, 450, 360);
    Run(one, &third);
    Run(two);
    EXPECT_EQ(two.m_opened, third);
    COtherSizingDialog other;
    Run(other);
    EXPECT_EQ(other.m_opened, second);
}

TEST_F(FixPosTest, FocusGoesBackToWhereItWas)
{
    CWnd field;
    field.CreateEx(0, WS_POPUP, "field", CRect(0, 0, 10, 10), nullptr, 0);
    field.SetFocus();
    CSizingDialog dialog;
    // Run is not used here because the script has to look at the focus while the dialog is open.
    ui::CScopedHeadlessPrompt prompt;
    CWnd* during = nullptr;
    prompt.QueueDialogScript([&](CDialog&) {
        during = CWnd::GetFocus();
        return IDOK;
    });
    dialog.DoModal();
    EXPECT_NE(during, &field);
    EXPECT_EQ(CWnd::GetFocus(), &field);
}

TEST_F(FixPosTest, WithoutWorkspaceNothingIsStored)
{
    // Set up before the workspace is taken away, so that the assertion this provokes is expected
    // and does not fail the test.
    testsupport::CExpectedAssertions provoked({"NULL != GetWorkspace()"});   // on purpose
    SetWorkspace(nullptr);
    CSizingDialog dialog;
    EXPECT_EQ(dialog.GetPositionKey(), "");
    CRect moved(300, 200, 900, 650);
    Run(dialog, &moved);
    EXPECT_FALSE(dialog.m_bRestored);
    SetWorkspace(&m_workspace);
    // All four at -1 is what Stored gives for missing values, so closing the dialog wrote nothing
    // under this key.
    EXPECT_EQ(Stored(Key("CSizingDialog")), CRect(-1, -1, -1, -1));
}

}  // namespace
