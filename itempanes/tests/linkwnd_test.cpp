// The attachment, file-link and folder-link windows: the icon and name laid
// out and painted, pictures and thumbnails sized for the screen and for a
// printer, opening through the host and the opener seam, the folder list's
// keys, its refresh and the factory's rows.
#include "itempanes/AttachmentWnd.h"
#include "itempanes/ElementWindowContainer.h"
#include "itempanes/FileLinkWnd.h"
#include "itempanes/FolderLinkWnd.h"
#include "itempanes/ItemPaneMessages.h"
#include "itempanes/ShortcutWnd.h"
#include "itempanes/tests/canvas_dc.h"
#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/kinds/ShortcutNode.h"
#include "corestore/managers/ViewDataManager.h"
#include "foundation/QBXException.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/opener.h"
#include "platform/xdg/xdgdirs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace itempanes_test;

namespace {

// Both test images are filled with one plain colour, so a search of the canvas for that colour
// gives the exact rectangle where the image was drawn.
constexpr COLORREF kIconColour = RGB(200, 0, 0);
constexpr COLORREF kPictureColour = RGB(0, 90, 200);

// A frame that records the items it is asked to make current.
class CSelectingFrame : public CPoolFrame {
public:
    // The request is recorded before the answer is given, so a refused one still shows in
    // m_selected. Tests use that to tell "asked and refused" from "never asked".
    bool SelectNode(const CQBXID& id) override
    {
        m_selected.push_back(id);
        return m_bTakes;
    }
    std::vector<CQBXID> m_selected;
    bool m_bTakes = true;
};

bool SameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Str(const RECT& r)
{
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

class LinkWndFixture : public WindowFixture {
protected:
    // The fallback icon is a solid 32 by 32 square under the id the attachment window uses. The
    // selecting frame gets the fixture's own document and pool, so ids it records can be compared
    // with nodes made here.
    LinkWndFixture()
        : m_Icon(CImageResource::Kind::Icon, CAttachmentWnd::IDI_ATTACHMENT_FALLBACK, 32, 32,
                 std::vector<COLORREF>(32 * 32, kIconColour))
    {
        m_Select.SetDocument(&Doc());
        m_Select.m_pPool = &m_Pool;
    }
    // A failed ASSERT leaves a test before its own release of Shift, and a key left down would
    // turn a later test's Delete into a permanent one.
    ~LinkWndFixture() override { SetKeyDown(VK_SHIFT, false); }

    // The frame is set after Make, so from then on the window's selection requests land in
    // m_Select. Windows made this way share that one record, and tests with two of them must mind
    // the order of their checks.
    template <class Window>
    bool MakeSelecting(Window& wnd, CNode* node, RECT rect = RECT{10, 10, 410, 310})
    {
        const bool made = Make(wnd, node, rect);
        wnd.SetQBXFrame(&m_Select);
        return made;
    }
    // The default content is a single byte, enough for tests that look at the name or the icon and
    // not at the data.
    CAttachmentNode* AddAttachment(const std::string& name, std::vector<BYTE> bytes = {'x'})
    {
        auto* attachment = dynamic_cast<CAttachmentNode*>(Doc().CreateNode(NT_ATTACHMENT, true));
        attachment->GetAttachment()->Create(name, std::move(bytes));
        m_File.GetFileItem()->AddNode(attachment);
        return attachment;
    }
    CAttachmentViewDataManager& Views() { return Doc().GetViewDataManager().GetAttachmentViewDataManager(); }
    // Delivers what was posted; the main window records its commands.
    void Pump()
    {
        MSG msg;
        // The limit of 1000 messages ends the loop even if a handler keeps posting new ones, where
        // an open loop would hang the test run.
        for (int i = 0; i < 1000 && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++i)
            DispatchMessage(&msg);
    }
    // Posted commands show up here once Pump has delivered them, so a check made before it would
    // find nothing.
    bool MainGot(UINT command) const
    {
        return std::find(m_Main.m_commands.begin(), m_Main.m_commands.end(), command) != m_Main.m_commands.end();
    }

    CImageResource m_Icon;
    CSelectingFrame m_Select;
};

// --- The icon and the name ----------------------------------------------------------------

struct NameRow {
    // The label becomes the test's name and must be a valid identifier, while name is the display
    // name and may be empty or hold spaces.
    const char* label;
    const char* name;
    int dpi;
    bool wrapped;
};

class AttachmentNames : public LinkWndFixture, public ::testing::WithParamInterface<NameRow> {};

TEST_P(AttachmentNames, TheBlockIsCentredWithTheNameUnderTheIcon)
{
    const NameRow& row = GetParam();
    CAttachmentNode* attachment = AddAttachment(std::string(row.name) + ".txt");
    attachment->SetDisplayName(row.name);
    CAttachmentWnd wnd;
    ASSERT_TRUE(Make(wnd, attachment));
    // The icon grows with the device: 32 pixels at 96 dots per inch become 32 * 600 / 96 = 200 at
    // 600.
    const int icon = 32 * row.dpi / 96;
    // Wide enough for the largest case. At 600 dots per inch the wrapped name takes 4 * 200 = 800
    // pixels, and a client narrower than the block would be laid out from its corner instead of
    // centred.
    const RECT client{0, 0, 1400, 1200};
    CanvasDC canvas(row.dpi, client.right, client.bottom);
    const CAttachmentWnd::IconLayout layout = wnd.LayoutIcon(canvas.dc, client, row.name);
    TEXTMETRICA metrics{};
    ASSERT_TRUE(GetTextMetricsA(canvas.dc, &metrics));

    EXPECT_EQ(layout.icon.right - layout.icon.left, icon);
    EXPECT_EQ(layout.icon.bottom - layout.icon.top, icon);
    EXPECT_EQ(layout.wrapped, row.wrapped);
    // Centred on both axes (within the pixel an odd rest leaves).
    EXPECT_LE(std::abs((layout.block.left - client.left) - (client.right - layout.block.right)), 1)
        << Str(layout.block);
    EXPECT_LE(std::abs((layout.block.top - client.top) - (client.bottom - layout.block.bottom)), 1)
        << Str(layout.block);
    EXPECT_LE(std::abs((layout.icon.left - layout.block.left) - (layout.block.right - layout.icon.right)), 1);
    EXPECT_EQ(layout.icon.top, layout.block.top);
    // An empty name has no text rectangle and no gap below the icon, so the checks on the text do
    // not apply.
    if (std::string(row.name).empty()) {
        EXPECT_TRUE(SameRect(layout.block, layout.icon)) << "without a name the block is the icon";
        return;
    }
    // The gap of 4 pixels is the same on the screen and on the printer. Unlike the icon it does
    // not scale with the resolution.
    EXPECT_EQ(layout.text.top, layout.icon.bottom + 4);
    EXPECT_EQ(layout.block.bottom, layout.text.bottom);
    const LONG blockWidth = layout.block.right - layout.block.left;
    // A wrapped text rectangle has a fixed width of four icons: 128 pixels on the screen, 800 at
    // 600 dots per inch. The block may be up to 4 pixels wider than that.
    if (row.wrapped) {
        EXPECT_EQ(layout.text.right - layout.text.left, 4 * icon) << "a long name wraps in four icon widths";
        EXPECT_GT(blockWidth, icon);
        EXPECT_LE(blockWidth, 4 * icon + 4);
        EXPECT_GE(layout.text.bottom - layout.text.top, 2 * metrics.tmHeight) << "more than one line";
    } else {
        // A short name keeps its own width plus 4, but the block never gets narrower than the icon
        // above it. A name 20 pixels wide would give max(32, 24) = 32 on the screen.
        EXPECT_EQ(blockWidth, std::max<LONG>(icon, layout.text.right - layout.text.left + 4));
        EXPECT_LT(layout.text.right - layout.text.left, 4 * icon);
        EXPECT_EQ(layout.text.bottom - layout.text.top, metrics.tmHeight);
    }
}

// The printer's long name has more words than the screen's because it has to overflow 800 pixels
// instead of 128 before it wraps.
INSTANTIATE_TEST_SUITE_P(Rows, AttachmentNames,
                         ::testing::Values(NameRow{"shortOnScreen", "Plan", 96, false},
                                           NameRow{"emptyOnScreen", "", 96, false},
                                           NameRow{"longOnScreen",
                                                   "The quarterly report of the north-western office with its "
                                                   "appendices and the minutes",
                                                   96, true},
                                           NameRow{"shortOnPrinter", "Plan", 600, false},
                                           NameRow{"longOnPrinter",
                                                   "The quarterly report of the north-western office with its "
                                                   "appendices, the minutes of the board and the letters of "
                                                   "the shareholders to the management",
                                                   600, true}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(LinkWndFixture, ABlockLargerThanTheWindowStartsAtItsCorner)
{
    CAttachmentNode* attachment = AddAttachment("plan.txt");
    CAttachmentWnd wnd;
    ASSERT_TRUE(Make(wnd, attachment));
    CanvasDC canvas(96, 400, 300);
    // The client is narrower than the 32 pixel icon. Plain centring would give a negative left
    // edge and cut the block off on both sides, so that axis starts at 0 while the other one is
    // still centred.
    const CAttachmentWnd::IconLayout tight = wnd.LayoutIcon(canvas.dc, RECT{0, 0, 20, 300}, "Plan");
    EXPECT_EQ(tight.block.left, 0) << "wider than the window";
    EXPECT_GT(tight.block.top, 0) << "still centred on the axis where it fits";
    // The same on the other axis: a height of 30 is less than the icon alone.
    const CAttachmentWnd::IconLayout low = wnd.LayoutIcon(canvas.dc, RECT{0, 0, 400, 30}, "Plan");
    EXPECT_EQ(low.block.top, 0);
    EXPECT_GT(low.block.left, 0);
}

TEST_F(LinkWndFixture, TheIconAndTheNameArePaintedWhereTheyAreLaidOut)
{
    // Long enough to wrap at both resolutions: the name's font is not scaled.
    const std::string name = "A rather long attachment name that has to wrap below its icon, on the screen as "
                             "on a printer of six hundred dots per inch, where four icons are wide";
    CAttachmentNode* attachment = AddAttachment("notes.txt");
    attachment->SetDisplayName(name);
    const COLORREF background = attachment->GetBackgroundColor();
    // Without this difference an area the window never painted would pass for background in the
    // pixel checks below.
    ASSERT_NE(background, RGB(0, 0, 0)) << "a fresh canvas is black";
    CAttachmentWnd wnd;
    ASSERT_TRUE(Make(wnd, attachment, RECT{0, 0, 500, 400}));
    for (int dpi : {96, 600}) {
        SCOPED_TRACE(dpi);
        // At 600 dots per inch the wrapped name is 800 pixels wide and does not fit the 500 pixel
        // window, so the window grows before the second pass. The same window serves both passes
        // and must lay itself out anew for the second device.
        if (dpi == 600)
            wnd.SetWindowPos(nullptr, 0, 0, 1500, 1200, SWP_NOMOVE | SWP_NOZORDER);
        RECT client;
        wnd.GetClientRect(&client);
        CanvasDC canvas(dpi, client.right, client.bottom);
        PaintInto(wnd, canvas.dc);
        // This is the layout the last paint used, so it is read after PaintInto. The pixels are
        // then compared with what the window itself says it did.
        const CAttachmentWnd::IconLayout& layout = wnd.GetPaintedLayout();
        EXPECT_TRUE(layout.wrapped);
        EXPECT_EQ(layout.icon.right - layout.icon.left, 32 * dpi / 96);
        EXPECT_LE(std::abs((layout.block.left - client.left) - (client.right - layout.block.right)), 1);
        EXPECT_LE(std::abs((layout.block.top - client.top) - (client.bottom - layout.block.bottom)), 1);
        // The comparison is exact: the scaled icon has to fill its rectangle to the last pixel and
        // must not show up anywhere else in the client area.
        EXPECT_TRUE(SameRect(canvas.BoundsOf(kIconColour, client), layout.icon))
            << Str(canvas.BoundsOf(kIconColour, client)) << " against " << Str(layout.icon);
        // The corners are the item's background; the name's ink lies inside
        // its rectangle.
        EXPECT_EQ(GetPixel(canvas.dc, 1, 1), background);
        EXPECT_EQ(GetPixel(canvas.dc, client.right - 2, client.bottom - 2), background);
        // The scan starts at the icon's lower edge, so the 4 pixel gap is covered too and ink
        // there counts as stray. Right and bottom edges are exclusive, as usual for a RECT.
        int ink = 0, stray = 0;
        for (int y = layout.icon.bottom; y < client.bottom; ++y)
            for (int x = 0; x < client.right; ++x) {
                if (GetPixel(canvas.dc, x, y) == background)
                    continue;
                const bool inside = x >= layout.text.left && x < layout.text.right && y >= layout.text.top &&
                                    y < layout.text.bottom;
                ++(inside ? ink : stray);
            }
        EXPECT_GT(ink, 0) << "the name is drawn";
        EXPECT_EQ(stray, 0) << "nothing is drawn outside the icon and the name";
    }
}

// --- Pictures ---------------------------------------------------------------------------------------

std::vector<BYTE> SolidPicture(int width, int height, CCompressedImage::ImageType type)
{
    CCompressedImage image;
    // A fatal ASSERT cannot stand in a function that returns a value. A failure here is reported
    // and the test goes on with whatever data the image has.
    EXPECT_TRUE(image.CreateFromScratch(width, height, kPictureColour, type));
    return image.GetData();
}

// Width and height are the stored picture's pixels. The drawn size is what the device should get
// after any thumbnail reduction and the scaling to its resolution.
struct PictureRow {
    const char* label;
    const char* file;
    int width, height;
    bool thumbnail;
    int dpi;
    int drawnWidth, drawnHeight;
};

class AttachmentPictures : public LinkWndFixture, public ::testing::WithParamInterface<PictureRow> {};

TEST_P(AttachmentPictures, ThePictureIsSizedForTheDeviceAndDrawnCentred)
{
    const PictureRow& row = GetParam();
    const std::string file = row.file;
    // The case-sensitive search for ".png" picks the format, and any other name gets JPEG data.
    // That covers "tall.jpg", "tall.JPEG" and "photo.jpe", so the rows try several spellings of
    // the extension.
    const auto type =
        file.find(".png") != std::string::npos ? CCompressedImage::PNG_IMAGE : CCompressedImage::JPEG_IMAGE;
    CAttachmentNode* attachment = AddAttachment(file, SolidPicture(row.width, row.height, type));
    // The view flags belong to the attachment's id in the document's view data and not to the
    // window, so they can be set before the window exists.
    Views().SetViewAsImage(attachment->GetID(), true);
    Views().SetViewAsThumbnail(attachment->GetID(), row.thumbnail);
    // The 200 and 100 spare pixels split into margins of 100 left and right and 50 above and
    // below. The rectangle expected at the end of the test is built from those margins.
    const RECT client{0, 0, row.drawnWidth + 200, row.drawnHeight + 100};
    CAttachmentWnd wnd;
    ASSERT_TRUE(Make(wnd, attachment, client));
    CanvasDC canvas(row.dpi, client.right, client.bottom);
    const SIZE size = wnd.GetPictureSize(canvas.dc, row.thumbnail);
    EXPECT_EQ(size.cx, row.drawnWidth);
    EXPECT_EQ(size.cy, row.drawnHeight);
    PaintInto(wnd, canvas.dc);
    // A JPEG of one colour may come back a shade off: the centre's colour
    // is the picture's.
    const COLORREF drawn = GetPixel(canvas.dc, client.right / 2, client.bottom / 2);
    // The blue part alone is compared, within 8 steps. The bounds are then searched with the
    // colour actually found, because a JPEG shade one step off would match nothing if the constant
    // were used.
    EXPECT_LE(std::abs(GetBValue(drawn) - GetBValue(kPictureColour)), 8);
    const RECT bounds = canvas.BoundsOf(drawn, client);
    EXPECT_TRUE(SameRect(bounds, RECT{100, 50, 100 + row.drawnWidth, 50 + row.drawnHeight})) << Str(bounds);
}

// A thumbnail's longer side is 192 pixels at 96 dots per inch, so 4000 by 1000 becomes 192 by 48,
// and at 600 both sides grow by 600 / 96 = 6.25 to 1200 by 300. A whole picture skips the first
// step: 300 by 200 gives 1875 by 1250 at 600, and half its size at 48.
INSTANTIATE_TEST_SUITE_P(
    Rows, AttachmentPictures,
    ::testing::Values(PictureRow{"wideThumbnailOnScreen", "wide.png", 4000, 1000, true, 96, 192, 48},
                      PictureRow{"wideThumbnailOnPrinter", "wide.png", 4000, 1000, true, 600, 1200, 300},
                      PictureRow{"tallThumbnailOnScreen", "tall.jpg", 500, 2000, true, 96, 48, 192},
                      PictureRow{"tallThumbnailOnPrinter", "tall.JPEG", 500, 2000, true, 600, 300, 1200},
                      PictureRow{"wholeOnScreen", "photo.jpe", 300, 200, false, 96, 300, 200},
                      PictureRow{"wholeOnPrinter", "photo.png", 300, 200, false, 600, 1875, 1250},
                      // A device of fewer dots per inch than the screen shrinks
                      // the picture instead of enlarging it.
                      PictureRow{"wholeOnCoarseDevice", "photo.png", 300, 200, false, 48, 150, 100}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(LinkWndFixture, APictureThatCannotBeReadLeavesTheWindowBlank)
{
    // The data begins like a PNG and then breaks off into junk, so the name and the first bytes
    // promise a picture that cannot be decoded.
    CAttachmentNode* attachment = AddAttachment("broken.png", {0x89, 'P', 'N', 'G', 1, 2, 3});
    const COLORREF background = attachment->GetBackgroundColor();
    Views().SetViewAsImage(attachment->GetID(), true);
    CAttachmentWnd wnd;
    ASSERT_TRUE(Make(wnd, attachment));
    CanvasDC canvas(96, 300, 200);
    PaintInto(wnd, canvas.dc);
    // Asked after the paint, so the window has had its occasion to load the picture and the answer
    // reflects a failed attempt.
    EXPECT_FALSE(wnd.HasPicture());
    RECT client;
    wnd.GetClientRect(&client);
    EXPECT_TRUE(SameRect(canvas.BoundsOf(background, client), client)) << "every pixel is the background";
    // An empty rectangle from BoundsOf means the colour was not found. A failed picture must not
    // fall back to the icon.
    EXPECT_TRUE(SameRect(canvas.BoundsOf(kIconColour, client), RECT{})) << "no icon in image mode";
}

// --- Opening -----------------------------------------------------------------------------------------

TEST_F(LinkWndFixture, ADoubleClickMakesTheAttachmentCurrentAndAsksTheHostToOpenIt)
{
    CAttachmentNode* attachment = AddAttachment("report.odt");
    CAttachmentWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, attachment));
    // The open command names no file, it speaks of the current one. The attachment therefore has
    // to be made current first, and the test checks both halves after Pump has delivered what was
    // posted.
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(20, 40));
    Pump();
    ASSERT_EQ(m_Select.m_selected.size(), 1u);
    EXPECT_EQ(m_Select.m_selected[0], attachment->GetID());
    EXPECT_TRUE(MainGot(CAttachmentWnd::ID_OPEN_CURRENT_FILE));
}

TEST_F(LinkWndFixture, ADoubleClickWithoutAHostThatSelectsDoesNothing)
{
    CAttachmentNode* attachment = AddAttachment("report.odt");
    CAttachmentWnd orphan;
    ASSERT_TRUE(Make(orphan, attachment));
    // Takes away the frame after Make, so this window has nobody to ask and its double click
    // leaves no record.
    orphan.SetQBXFrame(nullptr);
    orphan.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(20, 40));
    CAttachmentWnd refused;
    ASSERT_TRUE(MakeSelecting(refused, attachment));
    // This frame is asked and says no. The request is recorded, but the open command must not
    // follow, since it would open whichever item is current instead of this one.
    m_Select.m_bTakes = false;
    refused.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(20, 40));
    Pump();
    EXPECT_EQ(m_Select.m_selected.size(), 1u) << "only the window with a host asked";
    EXPECT_FALSE(MainGot(CAttachmentWnd::ID_OPEN_CURRENT_FILE));
}

// --- File links -----------------------------------------------------------------------------------------

TEST_F(LinkWndFixture, AFileLinkWindowIsTheMenuColourAndOpensThroughTheOpener)
{
    const std::string document = m_sRoot + "/letter.txt";
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the link points to it.
    std::ofstream(document) << "Dear reader";
    const std::string script = m_sRoot + "/tidy.sh";
    std::ofstream(script) << "#!/bin/sh\nrm -rf \"$HOME\"\n";
    auto* link = dynamic_cast<CFileLinkNode*>(Doc().CreateNode(NT_FILE_LINK, true));
    link->SetFilePath(document);
    m_File.GetFileItem()->AddNode(link);
    CFileLinkWnd wnd;
    ASSERT_TRUE(Make(wnd, link, RECT{0, 0, 120, 80}));

    CanvasDC canvas(96, 120, 80);
    EXPECT_EQ(wnd.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(canvas.dc)), TRUE);
    RECT client;
    wnd.GetClientRect(&client);
    // The canvas is searched over its full 120 by 80 pixels, so the equality shows both that the
    // client area is filled and that nothing beyond it is.
    EXPECT_TRUE(SameRect(canvas.BoundsOf(GetSysColor(COLOR_MENU), RECT{0, 0, 120, 80}), client));

    // Has to exist before the first open command, since it collects the targets opened while it
    // lives.
    ui::CScopedRecordingOpener opener;
    wnd.SendMessage(WM_COMMAND, CFileLinkWnd::ID_FILE_OPEN_LINKED);
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{document});
    // The path changes under a living window, so the second command shows that the target is taken
    // from the node when the command runs. No answer is queued, the question gets its default, and
    // the list of targets stays at the one document.
    link->SetFilePath(script);
    wnd.SendMessage(WM_COMMAND, CFileLinkWnd::ID_FILE_OPEN_LINKED);
    EXPECT_EQ(opener.GetTargets().size(), 1u) << "a script is not run without a Yes";
    EXPECT_FALSE(Prompts().empty());
}

// --- Folder links -------------------------------------------------------------------------------------------

class FolderWndTest : public LinkWndFixture {
protected:
    // Two folders and three files in mixed case, so that sorting folders first and ignoring case
    // gives another order than plain byte order. Tests that count entries rely on these five.
    FolderWndTest() : m_sFolder(m_sRoot + "/docs")
    {
        namespace fs = std::filesystem;
        fs::create_directories(m_sFolder + "/Beta");
        fs::create_directories(m_sFolder + "/alpha");
        for (const char* name : {"b.txt", "A.txt", "c.txt"})
            std::ofstream(m_sFolder + "/" + name) << name;
    }
    // Serves both the folder link and the file manager, since a node of either type is a
    // CFolderLinkNode.
    CFolderLinkNode* AddFolder(NODETYPE type, const std::string& path)
    {
        auto* link = dynamic_cast<CFolderLinkNode*>(Doc().CreateNode(type, true));
        link->SetFilePath(path);
        m_File.GetFileItem()->AddNode(link);
        return link;
    }
    std::vector<std::string> Names(CQBXShellList& list)
    {
        std::vector<std::string> names;
        for (int i = 0; i < list.GetItemCount(); ++i)
            names.push_back(list.GetEntry(i)->name);
        return names;
    }
    // Moves the list's focused entry, which also becomes the one chosen, and not the keyboard
    // focus. A missing name fails here, but ASSERT leaves just this helper and the calling test
    // runs on.
    void Focus(CFolderLinkWnd& wnd, const std::string& name)
    {
        const int index = wnd.GetList().FindItem(name);
        ASSERT_GE(index, 0) << name;
        wnd.GetList().SetFocusedItem(index);
    }
    // The key goes straight to the list whichever window has the keyboard focus. Pump then
    // delivers what the handler posted, so a test can check the result at once.
    void Key(CFolderLinkWnd& wnd, UINT key)
    {
        wnd.GetList().SendMessage(WM_KEYDOWN, key, 0);
        Pump();
    }
    std::string m_sFolder;
};

TEST_F(FolderWndTest, TheListShowsTheFolderBelowTheCaption)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    // The expected position below leaves room for the caption, so the item must not be shown
    // maximized.
    link->GetViewData().SetMaximized(false);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(Make(wnd, link, RECT{10, 10, 310, 210}));
    // Folders come before files, and case is ignored within each group. By byte value "Beta" would
    // stand before "alpha".
    EXPECT_EQ(Names(wnd.GetList()), (std::vector<std::string>{"alpha", "Beta", "A.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(wnd.GetList().GetFocusedItem(), 0);
    Pump();   // the posted layout
    RECT list, client;
    // GetWindowRect answers in screen coordinates. They have to be converted before they can be
    // compared with the client area of the parent window.
    wnd.GetList().GetWindowRect(&list);
    wnd.ScreenToClient(&list);
    wnd.GetClientRect(&client);
    EXPECT_EQ(list.top, CElementWnd::kCaptionHeight);
    EXPECT_EQ(list.bottom, client.bottom) << "the last rows are not under the window's edge";
    EXPECT_EQ(list.right, client.right);

    wnd.SetWindowPos(nullptr, 0, 0, 200, 120, SWP_NOMOVE | SWP_NOZORDER);
    // No Pump follows this time: the new layout has to be in place when the message returns, while
    // the first one was posted.
    wnd.SendMessage(WM_SIZE, 0, MAKELPARAM(200, 120));
    wnd.GetList().GetWindowRect(&list);
    wnd.ScreenToClient(&list);
    wnd.GetClientRect(&client);
    EXPECT_EQ(list.top, CElementWnd::kCaptionHeight);
    EXPECT_EQ(list.bottom, client.bottom);
}

TEST_F(FolderWndTest, BackspaceGoesUpInAFolderLinkAndNotInAFileManager)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkNode* manager = AddFolder(NT_FILE_MANAGER, m_sFolder);
    CFolderLinkWnd linkWnd, managerWnd;
    ASSERT_TRUE(MakeSelecting(linkWnd, link));
    ASSERT_TRUE(MakeSelecting(managerWnd, manager));

    CCmdUI ui;
    ui.Reset(CFolderLinkWnd::ID_FOLDER_UP);
    ui.DoUpdate(&linkWnd, TRUE);
    EXPECT_TRUE(ui.GetState().enabled);
    // Reset again, so that the enabled state left by the folder link does not carry over into the
    // file manager's answer.
    ui.Reset(CFolderLinkWnd::ID_FOLDER_UP);
    ui.DoUpdate(&managerWnd, TRUE);
    EXPECT_FALSE(ui.GetState().enabled) << "a file manager has no way up";

    // The file manager goes first because both windows report to the same frame. After the link's
    // Backspace the record would no longer be empty and this check would prove nothing.
    Key(managerWnd, VK_BACK);
    EXPECT_TRUE(m_Select.m_selected.empty());
    Key(linkWnd, VK_BACK);
    ASSERT_EQ(m_Select.m_selected.size(), 1u);
    EXPECT_EQ(m_Select.m_selected[0], link->GetParent()->GetID());
    // The request belongs to the class and not to one window, because the parent's window may not
    // exist yet when the key is pressed. It waits until a folder-link window is made.
    EXPECT_TRUE(CFolderLinkWnd::IsFocusListPending()) << "the parent's window is to focus its list";

    // The next folder-link window made takes the request.
    CFolderLinkWnd next;
    // Making the window uses the request up and puts the keyboard focus on its list. It also keeps
    // a pending request from spilling over into a later test.
    ASSERT_TRUE(MakeSelecting(next, link));
    EXPECT_FALSE(CFolderLinkWnd::IsFocusListPending());
    EXPECT_EQ(CWnd::GetFocus(), &next.GetList());
}

TEST_F(FolderWndTest, EnterOnAFolderMakesItsItemCurrentAndOnAFileOpensIt)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, link));
    ui::CScopedRecordingOpener opener;

    Focus(wnd, "Beta");
    Key(wnd, VK_RETURN);
    ASSERT_EQ(m_Select.m_selected.size(), 1u);
    // IsCached finds the child node for a path once the item has been expanded, so a result here
    // shows that Enter created the node the frame was asked to select.
    CElement* child = link->IsCached(m_sFolder + "/Beta");
    ASSERT_NE(child, nullptr) << "the item was expanded";
    EXPECT_EQ(m_Select.m_selected[0], child->GetID());
    // "Beta" is empty, so a list that had moved into it would not show these five entries.
    EXPECT_EQ(Names(wnd.GetList()).size(), 5u) << "the list itself stays where it was";

    Focus(wnd, "c.txt");
    Key(wnd, VK_RETURN);
    EXPECT_EQ(m_Select.m_selected.size(), 1u) << "a file is the list's own affair";
    EXPECT_EQ(opener.GetTargets(), std::vector<std::string>{m_sFolder + "/c.txt"});
}

TEST_F(FolderWndTest, ADoubleClickOnAFolderFollowsTheUserIntoIt)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, link));
    Pump();
    const int row = wnd.GetList().FindItem("alpha");
    // The click lands 2 pixels inside the row. The row number can be used as it is because a list
    // of five entries has not been scrolled.
    wnd.GetList().SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(10, row * wnd.GetList().GetRowHeight() + 2));
    Pump();
    std::string shown;
    ASSERT_TRUE(wnd.GetList().GetCurrentFolder(shown));
    // Unlike Enter, which leaves the list where it was, the double click moves the list into the
    // folder and makes the child item current as well.
    EXPECT_EQ(shown, m_sFolder + "/alpha");
    ASSERT_EQ(m_Select.m_selected.size(), 1u);
    EXPECT_EQ(m_Select.m_selected[0], link->IsCached(m_sFolder + "/ALPHA")->GetID()) << "paths match ignoring case";
}

TEST_F(FolderWndTest, EscapeLeavesTheWindowAsTheElementWindowDoes)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, link));
    Key(wnd, VK_ESCAPE);
    EXPECT_TRUE(MainGot(CElementWnd::ID_ELEMENT_ESCAPED));
}

TEST_F(FolderWndTest, DeleteMovesToTheTrashAndShiftDeleteDeletesForGoodEachAfterAYes)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, link));
    // The desktop trash keeps the files themselves in "files" under the user's data folder, so a
    // trashed entry is looked for there under its old name.
    const std::string trash = xdg::GetDataHome() + "/Trash/files/";

    Focus(wnd, "A.txt");
    // Answers are queued before the key, because the question is asked and answered while Key is
    // still running.
    m_Prompt.QueueAnswer(IDNO);
    Key(wnd, VK_DELETE);
    EXPECT_TRUE(std::filesystem::exists(m_sFolder + "/A.txt")) << "No keeps it";

    m_Prompt.QueueAnswer(IDYES);
    // A No leaves the entry focused, so the second Delete acts on "A.txt" again without another
    // Focus.
    Key(wnd, VK_DELETE);
    EXPECT_FALSE(std::filesystem::exists(m_sFolder + "/A.txt"));
    EXPECT_TRUE(std::filesystem::exists(trash + "A.txt")) << "it can be brought back";
    EXPECT_EQ(wnd.GetList().FindItem("A.txt"), -1);

    Focus(wnd, "c.txt");
    // WM_KEYDOWN does not carry the state of Shift, so the handler has to look at the keyboard.
    // The key is therefore held in the simulated state for as long as the deletes run.
    SetKeyDown(VK_SHIFT, true);
    Key(wnd, VK_DELETE);   // the default answer is No
    EXPECT_TRUE(std::filesystem::exists(m_sFolder + "/c.txt"));
    m_Prompt.QueueAnswer(IDYES);
    Key(wnd, VK_DELETE);
    SetKeyDown(VK_SHIFT, false);
    EXPECT_FALSE(std::filesystem::exists(m_sFolder + "/c.txt"));
    // An entry deleted for good must not turn up in the trash, which is what sets this apart from
    // a plain Delete.
    EXPECT_FALSE(std::filesystem::exists(trash + "c.txt"));
    EXPECT_EQ(Names(wnd.GetList()), (std::vector<std::string>{"alpha", "Beta", "b.txt"}));
}

// Several entries chosen go together after one question; one that cannot
// go is named in one message and keeps nothing else from going.
TEST_F(FolderWndTest, DeleteTakesEveryChosenEntryAfterOneQuestion)
{
    namespace fs = std::filesystem;
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, link));
    Pump();
    const std::string trash = xdg::GetDataHome() + "/Trash/files/";
    CQBXShellList& list = wnd.GetList();
    // The row is counted from the first visible entry, so the click still hits its target in a
    // scrolled list. Control is passed in the message's own flags, without SetKeyDown.
    const auto ctrlClick = [&](const char* name) {
        const int row = list.FindItem(name) - list.GetTopIndex();
        list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MakePointParam(10, row * list.GetRowHeight() + 2));
    };
    // Asks the window through the same update route a menu or toolbar uses, with a fresh state for
    // every question.
    const auto enabled = [&](UINT command) {
        CCmdUI ui;
        ui.Reset(command);
        ui.DoUpdate(&wnd, TRUE);
        return ui.GetState().enabled;
    };

    Focus(wnd, "Beta");
    ctrlClick("A.txt");
    ctrlClick("c.txt");
    // The list reads alpha, Beta, A.txt, b.txt, c.txt, so the three chosen entries are 1, 2 and 4.
    // The gap at 3 lets the test see that "b.txt" is spared.
    ASSERT_EQ(list.GetSelectedItems(), (std::vector<int>{1, 2, 4}));
    m_Prompt.QueueAnswer(IDNO);
    Key(wnd, VK_DELETE);
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Move these 3 entries to the trash?"});
    EXPECT_EQ(Names(list).size(), 5u) << "No keeps them all";

    // The choice survived the No, so the next Delete still covers "c.txt", which now has no file
    // behind it and must fail alone.
    fs::remove(m_sFolder + "/c.txt");   // gone behind the list's back
    m_Prompt.Clear();
    m_Prompt.QueueAnswer(IDYES);
    Key(wnd, VK_DELETE);
    // The first text is the question and the second the report. The two entries that can be moved
    // go all the same, and the list drops the vanished file as well.
    const std::vector<std::string> asked = Prompts();
    ASSERT_EQ(asked.size(), 2u) << "one question, one report";
    EXPECT_EQ(asked[1], "\"c.txt\" could not be moved to the trash.");
    EXPECT_TRUE(fs::is_directory(trash + "Beta"));
    EXPECT_TRUE(fs::exists(trash + "A.txt"));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"alpha", "b.txt"}));

    Focus(wnd, "alpha");
    ctrlClick("b.txt");
    ctrlClick("alpha");   // taken out again
    // Two entries are left, alpha at 0 and b.txt at 1. Focus chose alpha, the clicks added b.txt
    // and took alpha out, so the delete has to go by the choice and spare the entry clicked last.
    ASSERT_EQ(list.GetSelectedItems(), std::vector<int>{1});
    m_Prompt.Clear();
    m_Prompt.QueueAnswer(IDYES);
    SetKeyDown(VK_SHIFT, true);
    Key(wnd, VK_DELETE);
    SetKeyDown(VK_SHIFT, false);
    // A single entry is named in the question, where several are given as a number.
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Delete \"b.txt\" for good? It cannot be brought back."});
    EXPECT_EQ(Names(list), std::vector<std::string>{"alpha"}) << "only what was chosen";

    // The click takes out the one entry left. With nothing chosen both delete commands are
    // disabled, and the key must neither ask nor fall back to the focused entry.
    ctrlClick("alpha");   // nothing chosen now
    ASSERT_TRUE(list.GetSelectedItems().empty());
    EXPECT_FALSE(enabled(CFolderLinkWnd::ID_DELETE_TO_TRASH));
    EXPECT_FALSE(enabled(CFolderLinkWnd::ID_DELETE_FOR_GOOD));
    m_Prompt.Clear();
    Key(wnd, VK_DELETE);
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(fs::exists(m_sFolder + "/alpha"));
}

TEST_F(FolderWndTest, TheListTakesCopyAndPasteOnlyWhileItHasTheFocus)
{
    CFolderLinkNode* link = AddFolder(NT_FOLDER_LINK, m_sFolder);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, link));
    Pump();
    Focus(wnd, "b.txt");
    // With a handler info passed in, OnCmdMsg reports who would handle the command and does not
    // run it, so nothing is copied or pasted here. Checking the target as well tells the list from
    // another handler on the route.
    auto taken = [&wnd](UINT id) {
        AFX_CMDHANDLERINFO info;
        return wnd.OnCmdMsg(id, CN_COMMAND, nullptr, &info) != FALSE && info.pTarget == &wnd.GetList();
    };
    // With the focus on the outer window the edit commands must not be claimed for the list, or
    // Copy would act on files while the user is working elsewhere.
    wnd.SetFocus();
    for (UINT id : {CQBXShellList::ID_EDIT_COPY, CQBXShellList::ID_EDIT_CUT, CQBXShellList::ID_EDIT_PASTE})
        EXPECT_FALSE(taken(id)) << id;
    wnd.GetList().SetFocus();
    for (UINT id : {CQBXShellList::ID_EDIT_COPY, CQBXShellList::ID_EDIT_CUT, CQBXShellList::ID_EDIT_PASTE,
                    CQBXShellList::ID_PASTE_OTHER})
        EXPECT_TRUE(taken(id)) << id;
}

TEST_F(FolderWndTest, ARefreshOfTheItemKeepsTheFocusedEntryInView)
{
    // Sixty more files, n100 to n159, give far more rows than a window 200 pixels high can show,
    // so keeping an entry in view takes real scrolling.
    for (int i = 0; i < 60; ++i)
        std::ofstream(m_sFolder + "/n" + std::to_string(100 + i) + ".txt") << i;
    auto* manager = dynamic_cast<CFileManagerNode*>(AddFolder(NT_FILE_MANAGER, m_sFolder));
    auto* other = dynamic_cast<CFileManagerNode*>(AddFolder(NT_FILE_MANAGER, m_sRoot));
    manager->GetViewData().SetMaximized(false);
    CFolderLinkWnd wnd;
    ASSERT_TRUE(MakeSelecting(wnd, manager, RECT{0, 0, 300, 200}));
    Pump();
    Focus(wnd, "n150.txt");
    const int before = wnd.GetList().GetFocusedItem();

    // Entries that sort before it arrive.
    for (const char* name : {"m1.txt", "m2.txt", "m3.txt"})
        std::ofstream(m_sFolder + "/" + name) << name;
    // Two file managers exist and the window shows the first. Refreshing the other one must not
    // reload this list, so the new files are still unknown to it.
    other->Refresh();
    EXPECT_EQ(wnd.GetList().FindItem("m1.txt"), -1) << "another item's refresh is not this window's";
    manager->Refresh();
    ASSERT_NE(wnd.GetList().FindItem("m1.txt"), -1);
    const int after = wnd.GetList().GetFocusedItem();
    // The focus follows the name and not the row. Five fixture entries and n100 to n149 put
    // "n150.txt" at row 55, and the three new files sort ahead of it, which makes it 58.
    EXPECT_EQ(after, before + 3);
    EXPECT_EQ(wnd.GetList().GetEntry(after)->name, "n150.txt");
    // The first visible row counts as in view, and the row after the last one does not.
    EXPECT_GE(after, wnd.GetList().GetTopIndex());
    EXPECT_LT(after, wnd.GetList().GetTopIndex() + wnd.GetList().GetRowsInView());
}

TEST_F(FolderWndTest, AWindowOfAnotherKindRefusesToLoadOrSave)
{
    CFolderLinkWnd wnd;
    // The node is set without creating the window, since the kind of the node alone has to make
    // both calls throw. m_pFirst is a note, not a folder item.
    wnd.SetNode(m_pFirst);
    EXPECT_THROW(wnd.LoadContent(), CQBXException);
    EXPECT_THROW(wnd.SaveContent(), CQBXException);
}

// --- The factory and the shortcut -----------------------------------------------------------------------------

TEST_F(FolderWndTest, TheFactoryMakesTheWindowOfEachKind)
{
    CElementWindowContainer container;
    container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 300, 200}, &m_Main, 5);
    auto* fileLink = dynamic_cast<CFileLinkNode*>(Doc().CreateNode(NT_FILE_LINK, true));
    m_File.GetFileItem()->AddNode(fileLink);
    // The folder link and the file manager are both expected to get a CFolderLinkWnd, so the two
    // share the default case below. The label just marks a failure in the output.
    const std::vector<std::pair<CNode*, std::string>> rows{
        {AddAttachment("a.txt"), "attachment"},
        {AddFolder(NT_FOLDER_LINK, m_sFolder), "folder link"},
        {AddFolder(NT_FILE_MANAGER, m_sFolder), "file manager"},
        {fileLink, "file link"},
    };
    for (const auto& [node, label] : rows) {
        SCOPED_TRACE(label);
        // The caller owns the window object that the container returns. The window is destroyed at
        // the end of each round, before the pointer frees the object.
        std::unique_ptr<CElementWnd> wnd(container.CreateChildWnd(node, 1, nullptr));
        ASSERT_NE(wnd, nullptr);
        switch (node->GetNodeType()) {
        case NT_ATTACHMENT: EXPECT_NE(dynamic_cast<CAttachmentWnd*>(wnd.get()), nullptr); break;
        case NT_FILE_LINK: EXPECT_NE(dynamic_cast<CFileLinkWnd*>(wnd.get()), nullptr); break;
        default: EXPECT_NE(dynamic_cast<CFolderLinkWnd*>(wnd.get()), nullptr); break;
        }
        wnd->DestroyWindow();
    }
}

TEST_F(LinkWndFixture, AShortcutWhoseTargetWentMakesNothingCurrent)
{
    CNoteNode* target = AddNote("Going");
    auto* shortcut = dynamic_cast<CShortcutNode*>(Doc().CreateNode(NT_SHORTCUT, true));
    shortcut->FillFrom(*target, nullptr);
    shortcut->SetCaption("To it");
    m_File.GetFileItem()->AddNode(shortcut);
    // The target goes after the shortcut was filled from it and before the window is made, so the
    // shortcut refers to an item that no longer exists.
    ASSERT_TRUE(Doc().DeleteNode(target->GetID(), false, true, static_cast<Undo::UndoAction>(0)));
    CShortcutWnd wnd;
    ASSERT_TRUE(Make(wnd, shortcut));
    wnd.SendMessage(WM_LBUTTONDBLCLK, 0, MakePointParam(2, 2));
    MSG msg;
    // The queue is read here instead of through Pump, which would deliver the messages without
    // showing them. Each one is looked at and dropped, so a request to change the current item
    // cannot slip by.
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        EXPECT_NE(msg.message, WM_QBX_MAKE_CURRENTNODE);
}

}  // namespace
