// Menus, data sources and dropped files, lists and cells, array clearing,
// the compact archive form byte for byte, confirmations, window centring,
// the notification icon, file icons and scroll bars.
#include "wintools/MfcHelpers.h"

#include "platform/ui/prompt.h"
#include "plaintools/StringResources.h"
#include "wintools/tests/dibtest.h"
#include "tests/support/assertions.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <malloc.h>

namespace {

// The helpers under test look these up by id. Levels 0 to 3 follow the order of the first four
// rows, and 9001 is the question that Confirm is given by number.
const SStringResource kNames[] = {{659, "None"}, {660, "Low"}, {661, "Normal"}, {662, "Urgent"}, {9001, "Sure?"}};
const CStringTable g_names(kNames);

// Turns a menu into one string an item, so that order, text and id are compared at once. A
// separator gives "-"; an item that opens a sub-menu has no command id, so GetMenuItemID gives -1
// and it reads as "Sub=-1".
std::vector<std::string> Texts(HMENU menu)
{
    std::vector<std::string> out;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        MENUITEMINFOA info;
        info.fMask = MIIM_FTYPE;
        GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info);
        out.push_back(info.fType & MFT_SEPARATOR ? "-" : GetMenuText(menu, static_cast<UINT>(i), MF_BYPOSITION) + "=" +
                                                             std::to_string(static_cast<int>(GetMenuItemID(menu, i))));
    }
    return out;
}

TEST(MenuHelpers, MergeKeepsOrderAndSharesSubMenus)
{
    CMenu destination, source;
    destination.CreateMenu();
    source.CreateMenu();
    destination.AppendMenu(MF_STRING, 1, "One");
    source.AppendMenu(MF_STRING, 2, "Two");
    source.AppendMenu(MF_SEPARATOR, 0, nullptr);
    HMENU sub = CreatePopupMenu();
    AppendMenuA(sub, MF_STRING, 5, "Five");
    source.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
    // With true the source's items go behind the destination's own.
    MergeMenus(&destination, &source, true);
    EXPECT_EQ(Texts(destination), (std::vector<std::string>{"One=1", "Two=2", "-", "Sub=-1"}));
    // The very same handle now hangs in two menus. Destroying a menu destroys its sub-menus too,
    // so one of the two has to let go before both CMenu objects end.
    EXPECT_EQ(destination.GetSubMenu(3), sub);
    CMenu front;
    front.CreateMenu();
    front.AppendMenu(MF_STRING, 9, "Nine");
    CMenu few;
    few.CreateMenu();
    few.AppendMenu(MF_STRING, 7, "Seven");
    few.AppendMenu(MF_STRING, 8, "Eight");
    // With false the source goes in front as a block that keeps its own order: Seven, Eight, Nine.
    // Inserting one item after another at position 0 would give Eight, Seven, Nine.
    MergeMenus(&front, &few, false);
    EXPECT_EQ(Texts(front), (std::vector<std::string>{"Seven=7", "Eight=8", "Nine=9"}));
    // The shared sub-menu belongs to the source; the destination lets go.
    RemoveMenu(destination, 3, MF_BYPOSITION);
}

TEST(MenuHelpers, MergedCopiesOwnTheirSubMenusAndLeaveTheSourceWhole)
{
    // A kept menu with a sub-menu inside a sub-menu, merged into popups
    // that are destroyed after each showing.
    CMenu kept;
    kept.CreateMenu();
    HMENU inner = CreatePopupMenu();
    AppendMenuA(inner, MF_STRING | MF_GRAYED, 7, "Seven");
    HMENU outer = CreatePopupMenu();
    AppendMenuA(outer, MF_STRING, 5, "Five");
    AppendMenuA(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "Inner");
    kept.AppendMenu(MF_STRING, 1, "One");
    kept.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(outer), "Outer");
    // The popup ends with each pass and takes its sub-menus along. Were outer shared and not
    // copied, the second pass would already find it destroyed.
    for (int showing = 0; showing < 3; ++showing) {
        SCOPED_TRACE(showing);
        CMenu popup;
        popup.CreatePopupMenu();
        popup.AppendMenu(MF_STRING, 9, "Nine");
        MergeMenuCopies(&popup, &kept, true);
        EXPECT_EQ(Texts(popup), (std::vector<std::string>{"Nine=9", "One=1", "Outer=-1"}));
        HMENU copied = popup.GetSubMenu(2);
        ASSERT_NE(copied, nullptr);
        EXPECT_NE(copied, outer);
        EXPECT_EQ(Texts(copied), (std::vector<std::string>{"Five=5", "Inner=-1"}));
        ASSERT_NE(GetSubMenu(copied, 1), nullptr);
        // The copy has to go down all the levels: a new outer that still held the old inner would
        // destroy inner together with the popup.
        EXPECT_NE(GetSubMenu(copied, 1), inner);
        EXPECT_EQ(Texts(GetSubMenu(copied, 1)), (std::vector<std::string>{"Seven=7"}));
        // The state of an item is copied along with its text and id.
        EXPECT_EQ(GetMenuState(GetSubMenu(copied, 1), 7, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
        // What the popup's owner takes out stays in the kept menu.
        popup.DeleteMenu(5, MF_BYCOMMAND);
        EXPECT_EQ(Texts(outer), (std::vector<std::string>{"Five=5", "Inner=-1"}));
    }
    // Three popups have been destroyed by now, and both handles still name live menus in their old
    // places.
    EXPECT_TRUE(IsMenu(outer));
    EXPECT_TRUE(IsMenu(inner));
    EXPECT_EQ(kept.GetSubMenu(1), outer);
    EXPECT_EQ(GetSubMenu(outer, 1), inner);
}

TEST(MenuHelpers, DeleteSubmenuFindsTheDirectHolder)
{
    CMenu menu;
    menu.CreateMenu();
    HMENU first = CreatePopupMenu();
    AppendMenuA(first, MF_STRING, 10, "Ten");
    HMENU second = CreatePopupMenu();
    AppendMenuA(second, MF_STRING, 20, "Twenty");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(first), "First");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(second), "Second");
    // No sub-menu holds the command 99, so nothing is removed and the result is false.
    EXPECT_FALSE(DeleteSubmenu(&menu, 99));
    // The sub-menu is named by a command inside it, not by its own position: 20 sits in second, so
    // the item "Second" goes and first stays at position 0.
    EXPECT_TRUE(DeleteSubmenu(&menu, 20));
    EXPECT_EQ(menu.GetMenuItemCount(), 1);
    EXPECT_EQ(menu.GetSubMenu(0), first);
}

TEST(MenuHelpers, TodoLevelsAndASeparatorReplaceThePlaceholder)
{
    testsupport::CExpectedAssertions provoked({"tl >= 0 && tl <= TL_MAX"});   // on purpose
    CMenu menu;
    menu.CreateMenu();
    menu.AppendMenu(MF_STRING, 1, "Before");
    menu.AppendMenu(MF_STRING, 500, "Placeholder");
    menu.AppendMenu(MF_STRING, 2, "After");
    // The item 500 marks the place and disappears. Each level gets the id 600 plus its number, so
    // Urgent, level 3, is 603, and the separator parts the levels from "After".
    CreateTodoLevelSubMenu(&menu, 500, 600);
    EXPECT_EQ(Texts(menu), (std::vector<std::string>{"Before=1", "None=600", "Low=601", "Normal=602", "Urgent=603",
                                                     "-", "After=2"}));
    dibtest::CLogRecorder log;
    // Level 4 is one past the last. It raises the assertion and still returns an empty name, so a
    // caller has text to work with.
    EXPECT_EQ(GetTodoLevelName(4), "");
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"tl >= 0 && tl <= TL_MAX"}));
}

TEST(DataSourceHelpers, BytesAndTextGoIntoTheSourceAndBackOut)
{
    testsupport::CExpectedAssertions provoked({"pSource != NULL"});   // on purpose
    COleDataSource source;
    constexpr CLIPFORMAT kBytes = 0xC100, kText = 0xC101;
    // The zero in the middle shows that the bytes go by the given length and not by a terminator.
    const char data[] = {'a', 0, 'b'};
    EXPECT_TRUE(PutDataIntoClipboard(&source, data, 3, kBytes));
    EXPECT_TRUE(PutTextIntoClipboard(&source, "hello", kText));
    HGLOBAL bytes = source.GetCachedData(kBytes);
    ASSERT_NE(bytes, nullptr);
    // The length 3 is passed on both sides, as a string built from the bare pointer would stop at
    // the zero and compare only "a".
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(bytes)), 3), std::string(data, 3));
    GlobalUnlock(bytes);
    EXPECT_EQ(GetTextFromHandle(bytes, 3), "a") << "the text ends at the zero";
    HGLOBAL text = source.GetCachedData(kText);
    // Six bytes cover "hello" and its zero, which does not become part of the text. The size is an
    // upper limit: 3 cuts it to "hel", and a size of 0 or a null handle gives an empty text.
    EXPECT_EQ(GetTextFromHandle(text, 6), "hello");
    EXPECT_EQ(GetTextFromHandle(text, 3), "hel");
    EXPECT_EQ(GetTextFromHandle(text, 0), "");
    EXPECT_EQ(GetTextFromHandle(nullptr, 5), "");

    dibtest::CLogRecorder log;
    EXPECT_FALSE(PutTextIntoClipboard(nullptr, "x", kText));
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"pSource != NULL"}));
}

TEST(DataSourceHelpers, DroppedFileNames)
{
    testsupport::CExpectedAssertions provoked({"IsDataAvailable(CF_HDROP)"});   // on purpose
    COleDataSource source;
    COleDataObject empty;
    // The source holds nothing yet, so the object has no CF_HDROP to offer. GetFileNames then
    // asserts and returns null, not an empty array.
    empty.Attach(&source);
    dibtest::CLogRecorder log;
    EXPECT_EQ(GetFileNames(&empty), nullptr);
    EXPECT_EQ(log.assertions, (std::vector<std::string>{"pDataObject->IsDataAvailable(CF_HDROP)"}));

    // The second path has a blank in it, so the names must be split at their terminators and not
    // at white space.
    source.CacheGlobalData(CF_HDROP, CreateDropFilesBlock({"/home/u/a.txt", "/home/u/b c.txt"}));
    COleDataObject object;
    object.Attach(&source);
    auto names = GetFileNames(&object);
    ASSERT_NE(names, nullptr);
    CStringArray expected;
    expected.Add("/home/u/a.txt");
    expected.Add("/home/u/b c.txt");
    EXPECT_EQ(*names, expected);
    EXPECT_NE(source.GetCachedData(CF_HDROP), nullptr) << "the object read a copy";
}

TEST(ListHelpers, PiecesInAndJoinedOut)
{
    CComboBox combo;
    // Empty pieces are dropped: the leading, the doubled and the trailing separator add no items,
    // and of ";a;;b;" only a and b remain.
    PutList(&combo, ";a;;b;", ';');
    ASSERT_EQ(combo.GetCount(), 2);
    std::string text;
    EXPECT_EQ(GetList(&combo, text, ';'), "a;b");
    CListBox list;
    list.AddString("old");
    // PutList replaces what the list held, so "old" is gone. The separator for joining need not be
    // the one used for splitting.
    PutList(&list, "x|y|z", '|');
    EXPECT_EQ(GetList(&list, text, ','), "x,y,z");
    // An empty text leaves an empty list, not a list with one empty item.
    PutList(&list, "", '|');
    EXPECT_EQ(GetList(&list, text, ','), "");
}

struct CellCase {
    const char* name;
    const char* text;
    int index;
    const char* cell;
};

class GetCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(GetCellTest, Cell)
{
    // An index outside the row gives an empty string, the same as a cell that is empty, so a
    // caller cannot tell the two apart by the result.
    EXPECT_EQ(GetCell(GetParam().text, GetParam().index), GetParam().cell);
}

// Cells count from 0. Two tabs side by side enclose an empty cell, so in EmptyCell the c stays at
// index 2; PutList, in contrast, skips empty pieces.
INSTANTIATE_TEST_SUITE_P(Cells, GetCellTest,
                         ::testing::Values(CellCase{"First", "a\tb\tc", 0, "a"}, CellCase{"Middle", "a\tb\tc", 1, "b"},
                                           CellCase{"Last", "a\tb\tc", 2, "c"}, CellCase{"PastTheEnd", "a\tb\tc", 3, ""},
                                           CellCase{"Negative", "a\tb\tc", -1, ""},
                                           CellCase{"EmptyCell", "a\t\tc", 1, ""}, CellCase{"NoTabs", "abc", 0, "abc"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ArrayHelpers, ComparisonAndClearing)
{
    CStringArray a, b;
    // The arrays differ only in the case of a letter, and that is enough to make them unequal.
    a.Add("x");
    b.Add("X");
    EXPECT_TRUE(a != b);
    b.SetAt(0, "x");
    EXPECT_TRUE(a == b);
    b.Add("y");
    EXPECT_FALSE(a == b);

    // Static, because a local class cannot use the automatic variables of the function around it.
    static int destroyed = 0;
    struct Counted : CObject {
        ~Counted() override { ++destroyed; }
    };
    CObArray objects;
    objects.Add(new Counted);
    // A null entry has to be passed over: three entries, two destructors run, and the array is
    // empty afterwards.
    objects.Add(nullptr);
    objects.Add(new Counted);
    ClearObArray(&objects);
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(objects.GetSize(), 0);
}

TEST(ArrayHelpers, ClearPtrArrayFreesFromTheEndDownToTheFirstIndex)
{
    testsupport::CExpectedAssertions provoked({"idxStart"});   // on purpose
    constexpr std::size_t kBlock = 4 << 20;   // served by mmap, so freeing shows at once
    CPtrArray blocks;
    for (int i = 0; i < 5; ++i)
        blocks.Add(std::malloc(kBlock));
    // The addresses are kept to show that the first two entries are still the same blocks, which
    // the array size alone would not prove.
    void* keep0 = blocks.GetAt(0);
    void* keep1 = blocks.GetAt(1);
    // hblkhd is the number of bytes malloc holds in mapped blocks, so its fall tells how much was
    // really freed and not just dropped from the array.
    const std::size_t before = mallinfo2().hblkhd;
    ClearPtrArray(&blocks, 2);
    const std::size_t after = mallinfo2().hblkhd;
    // Start index 2 frees the entries 2, 3 and 4. Each mapping is a little larger than the
    // request, so the fall is somewhat above three blocks; staying below four shows that the kept
    // ones were not freed.
    EXPECT_GE(before - after, 3 * kBlock);
    EXPECT_LT(before - after, 4 * kBlock);
    ASSERT_EQ(blocks.GetSize(), 2);
    EXPECT_EQ(blocks.GetAt(0), keep0);
    EXPECT_EQ(blocks.GetAt(1), keep1);
    dibtest::CLogRecorder log;
    // A negative start is refused with one assertion, and the array keeps its two entries.
    ClearPtrArray(&blocks, -1);
    EXPECT_EQ(blocks.GetSize(), 2);
    EXPECT_EQ(log.assertions.size(), 1u);
    // Without a start index the whole array is cleared, which also frees the two blocks kept so
    // far.
    ClearPtrArray(&blocks);
    EXPECT_EQ(blocks.GetSize(), 0);
}

// The number of values picks the form under test: two are stored as a size and read back as a
// point, four are a rectangle.
struct SmartCase {
    const char* name;
    std::vector<LONG> values;
    std::string bytes;
};

class SmartSerializeTest : public ::testing::TestWithParam<SmartCase> {};

TEST_P(SmartSerializeTest, StoredBytesAndReadBack)
{
    const SmartCase& c = GetParam();
    CMemFile file;
    {
        CArchive out(&file, CArchive::store);
        std::vector<LONG> v = c.values;
        if (v.size() == 2)
            SmartSerializeSize(out, v[0], v[1]);
        else {
            RECT r{v[0], v[1], v[2], v[3]};
            SmartSerializeRect(out, r);
        }
        // Closing flushes the archive's buffer into the file. The length and the bytes read below
        // are complete only after that.
        out.Close();
    }
    std::string stored(static_cast<std::size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    file.Read(stored.data(), static_cast<UINT>(stored.size()));
    EXPECT_EQ(stored, c.bytes);
    // Reading the bytes for the comparison moved the position to the end, so the file is rewound
    // before the archive loads from it.
    file.SeekToBegin();
    CArchive in(&file, CArchive::load);
    if (c.values.size() == 2) {
        // Starting from 99 and not 0, a coordinate that loading forgot to set would show, even in
        // the rows that expect a zero.
        POINT p{99, 99};
        SmartSerializePoint(in, p);
        EXPECT_EQ(p.x, c.values[0]);
        EXPECT_EQ(p.y, c.values[1]);
    } else {
        RECT r{};
        SmartSerializeRect(in, r);
        EXPECT_EQ(CRect(r), CRect(c.values[0], c.values[1], c.values[2], c.values[3]));
    }
}

// The first byte holds two bits a value, the first value lowest: 0 for a zero with no bytes, 1 for
// a signed byte, 2 for a word, 3 for four bytes. In ZeroAnd200 it is 0 + 2 * 4 = 8, since 200 is
// above 127 and needs a word. In Rectangle it is 3 * 16 + 1 * 64 = 0x70, then 100000 in four bytes
// and 5 in one. The lengths are spelled out because several strings contain zeros.
INSTANTIATE_TEST_SUITE_P(
    Forms, SmartSerializeTest,
    ::testing::Values(SmartCase{"ZeroAnd200", {0, 200}, std::string("\x08\xC8\x00", 3)},
                      SmartCase{"MinusOneAndZero", {-1, 0}, std::string("\x01\xFF", 2)},
                      SmartCase{"ByteLimits", {-128, 127}, std::string("\x05\x80\x7F", 3)},
                      SmartCase{"WordLimits", {-129, 32767}, std::string("\x0A\x7F\xFF\xFF\x7F", 5)},
                      SmartCase{"FourBytes", {-32769, 32768}, std::string("\x0F\xFF\x7F\xFF\xFF\x00\x80\x00\x00", 9)},
                      SmartCase{"Rectangle", {0, 0, 100000, 5}, std::string("\x70\xA0\x86\x01\x00\x05", 6)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SmartSerialize, LoadingFromAStoringArchiveRaisesWriteOnly)
{
    CMemFile file;
    CArchive out(&file, CArchive::store);
    // The archive goes by its direction: reading through a storing one
    // is what raises.
    BYTE b = 0;
    try {
        out >> b;
        FAIL() << "no exception";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::writeOnly);
    }
}

TEST(Questions, ConfirmationsAskThroughThePrompt)
{
    ui::CScopedHeadlessPrompt prompt;
    // Answers are used up in the order they are queued, one a question, so these three belong to
    // the three calls below.
    prompt.QueueAnswer(IDOK);
    prompt.QueueAnswer(IDCANCEL);
    prompt.QueueAnswer(IDNO);
    EXPECT_TRUE(Confirm(9001));
    // Only IDOK counts as a yes here; IDCANCEL gives false, as IDNO does for ConfirmYN.
    EXPECT_FALSE(Confirm(std::string("Go on?")));
    EXPECT_FALSE(ConfirmYN("Delete?"));
    const auto records = prompt.GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].text, "Sure?");
    // 33 is MB_ICONQUESTION, 32, with MB_OKCANCEL, 1. The 36 further down is the same icon with
    // MB_YESNO, 4.
    EXPECT_EQ(records[0].type, 33u);
    EXPECT_EQ(records[2].type, 36u);
}

TEST(WindowHelpers, CentringOnTheScreenAndInsideIt)
{
    gdi::EnsureGuiApplication();   // it reads the screen's own size
    SetScreenSize(1000, 800);
    CWnd window;
    // The odd width shows the rounding: half the screen less half the window is 500 - 100 = 400,
    // where (1000 - 201) / 2 would give 399.
    window.MoveWindow(0, 0, 201, 100, FALSE);
    uCenterWindowOnScreen(&window, false);
    RECT r;
    window.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(400, 350, 601, 450));
    EXPECT_EQ(window.GetRepaintCount(), 0);

    CWnd other;
    // The centre of this window is (0, 800), which would put the other at left -100 and top 750,
    // bottom 850. It is pushed to left 0 and up by 50 to end at the screen's bottom, 800.
    other.MoveWindow(-100, 700, 200, 200, FALSE);
    uCenterWindowInWindow(&window, &other);
    window.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 700, 201, 800)) << "moved right and up into the screen";
    EXPECT_EQ(window.GetRepaintCount(), 1);

    // With neither a window nor a main window to go by, the screen is the reference. Once a main
    // window is set, it stands in for the null argument.
    AfxSetMainWnd(nullptr);
    uCenterWindowInWindow(&window, nullptr);
    window.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(400, 350, 601, 450));
    AfxSetMainWnd(&other);
    uCenterWindowInWindow(&window, nullptr);
    window.GetWindowRect(&r);
    EXPECT_EQ(CRect(r), CRect(0, 700, 201, 800));
    // The main window pointer and the screen size outlast the test. The pointer is cleared before
    // other goes out of scope, and later tests do not get the 1000 by 800 screen.
    AfxSetMainWnd(nullptr);
    SetScreenSize(1920, 1080);
}

TEST(ShellHelpers, TrayIconFileIconsAndScrollBars)
{
    CWnd main;
    // A made-up handle is enough, as the headless shell files its icons under the pair of window
    // handle and id.
    main.m_hWnd = reinterpret_cast<HWND>(0x1234);
    AfxSetMainWnd(&main);
    const std::string tip(100, 't');
    EXPECT_TRUE(UpdateSysTaskBar(NIM_ADD, 3, NIF_TIP | NIF_MESSAGE, nullptr, tip.c_str()));
    EXPECT_FALSE(UpdateSysTaskBar(NIM_MODIFY, 4, NIF_TIP, nullptr, "x")) << "no such icon";
    auto icons = ui::GetHeadlessShell().GetNotifyIcons();
    ASSERT_EQ(icons.count({main.m_hWnd, 3}), 1u);
    const NOTIFYICONDATAA& data = icons[{main.m_hWnd, 3}];
    EXPECT_EQ(data.cbSize, 504u);
    EXPECT_EQ(data.uCallbackMessage, WM_APP + 100);
    // The tip of 100 bytes is cut to 63, followed by its terminating zero.
    EXPECT_EQ(std::string(data.szTip), tip.substr(0, 63));
    EXPECT_TRUE(UpdateSysTaskBar(NIM_DELETE, 3, 0, nullptr, nullptr));
    // 62 letters and a character of two UTF-8 bytes make 64, one more than fits. Cutting at 63
    // would leave half a character behind.
    std::string accented(62, 'a');
    accented += "\xC3\xA9";
    EXPECT_TRUE(UpdateSysTaskBar(NIM_ADD, 5, NIF_TIP, nullptr, accented.c_str()));
    EXPECT_EQ(std::string(ui::GetHeadlessShell().GetNotifyIcons()[{main.m_hWnd, 5}].szTip), std::string(62, 'a'))
        << "a character that does not fit is left out whole";
    EXPECT_TRUE(UpdateSysTaskBar(NIM_DELETE, 5, 0, nullptr, nullptr));
    AfxSetMainWnd(nullptr);

    CImageResource icon(CImageResource::Kind::Icon, 7020, 2, 2, std::vector<COLORREF>(4, RGB(1, 2, 3)));
    // With no icon for the path and 0 as the fallback id the result is null; with 7020 the
    // fallback resource supplies one, which the caller has to destroy.
    EXPECT_EQ(GetFileIcon("/x/y.txt", 0), nullptr);
    HICON fallback = GetFileIcon("/x/y.txt", 7020);
    EXPECT_NE(fallback, nullptr);
    DestroyIcon(fallback);
    EXPECT_EQ(GetShellLinkIcon(), nullptr) << "the headless shell has no arrow";
    // Resetting is called here although no arrow was obtained.
    ResetShellLinkIcon();

    CWnd scrolled;
    // The arguments after the bar are the range 0 to 100, the page size 10 and the position 50,
    // and setting them together costs a single redraw.
    SetScrollInfoForWnd(&scrolled, SB_VERT, 0, 100, 10, 50);
    SCROLLINFO info;
    ASSERT_TRUE(scrolled.GetScrollInfo(SB_VERT, &info));
    EXPECT_EQ(info.nMax, 100);
    EXPECT_EQ(info.nPage, 10u);
    EXPECT_EQ(info.nPos, 50);
    EXPECT_TRUE(scrolled.IsScrollDisabledWhenIdle(SB_VERT));
    EXPECT_EQ(scrolled.GetScrollRedrawCount(SB_VERT), 1);
}

// A shell with a shortcut arrow, counting how often it is asked.
class CArrowShell : public ui::CHeadlessShell {
public:
    HICON GetShortcutArrowIcon() override
    {
        ++asked;
        return FindImageResourceIcon(MAKEINTRESOURCEA(7030));
    }
    int asked = 0;
};

TEST(ShellHelpers, TheShortcutArrowIsKeptUntilReset)
{
    CImageResource arrow(CImageResource::Kind::Icon, 7030, 2, 2, std::vector<COLORREF>(4, 0));
    CArrowShell shell;
    ui::SetShell(&shell);
    HICON first = GetShellLinkIcon();
    EXPECT_NE(first, nullptr);
    // The second request returns the kept handle without asking the shell, so the count stays at
    // 1.
    EXPECT_EQ(GetShellLinkIcon(), first);
    EXPECT_EQ(shell.asked, 1);
    ResetShellLinkIcon();
    // DestroyIcon fails on a handle that is already gone, which is how the test sees that the
    // reset did free the icon.
    EXPECT_FALSE(DestroyIcon(first)) << "the reset destroyed it";
    EXPECT_NE(GetShellLinkIcon(), nullptr);
    EXPECT_EQ(shell.asked, 2);
    // The kept icon is released and the shell taken out before the local shell object ends, since
    // ui::SetShell was given only its address.
    ResetShellLinkIcon();
    ui::SetShell(nullptr);
}

}  // namespace
