// Printer DCs write PDF documents that Debian's poppler tools read back
// with the sheet, orientation and text the device mode and the drawing
// asked for; a job that fails leaves no file. And the scaling map modes
// that a print preview puts on its screen DC.
#include "platform/gdi/afxgdi.h"
#include "platform/gdi/gdi.h"
#include "platform/wintypes/kernelobjects.h"

#include "tests/support/rows.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using testsupport::FileExists;
using testsupport::ListFolder;
using testsupport::MakeTempFolder;

// dmFields names the members that count, and just the vertical resolution is given. The sheet test
// expects the horizontal one to follow it.
DEVMODEA Mode(short paper, short orientation, short dpi)
{
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_YRESOLUTION;
    dm.dmPaperSize = paper;
    dm.dmOrientation = orientation;
    dm.dmYResolution = dpi;
    return dm;
}

// A negative lfHeight asks for the height of the characters, not of the whole line cell. Callers
// pass a positive number in logical units.
LOGFONTA Font(int height)
{
    LOGFONTA font{};
    font.lfHeight = -height;
    std::strcpy(font.lfFaceName, "Liberation Sans");
    return font;
}

// lpszOutput points into path, so the string must outlive the returned structure and stay
// unchanged; a temporary must not be passed.
DOCINFOA Job(const std::string& path)
{
    DOCINFOA info;
    info.cbSize = sizeof info;
    info.lpszDocName = "Sheet";
    info.lpszOutput = path.c_str();
    return info;
}

// The sheet is given in pixels at the mode's resolution and in points, 72 to the inch. Letter at
// 300 is 2550 pixels wide, or 8.5 inches, or 612 points.
struct SheetRow {
    const char* name;
    DEVMODEA mode;
    int width;    // pixels
    int height;
    double widthPt;
    double heightPt;
};

class PrinterSheet : public ::testing::TestWithParam<SheetRow> {};

// Checks the sheet twice: first as the DC reports it, through the device caps and the escapes,
// then as the finished PDF holds it after two pages were printed.
TEST_P(PrinterSheet, TheDeviceModeGivesTheSheetAndThePdfKeepsIt)
{
    const SheetRow& row = GetParam();
    HDC dc = CreateDCA("Quillbox", "PDF", "", &row.mode);
    ASSERT_NE(dc, nullptr);
    const int dpi = row.mode.dmYResolution;
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), dpi);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), dpi);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), row.width);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), row.height);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), row.width);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), row.height);
    // With no offset the printable area is the whole sheet, which is why the resolution and the
    // physical size above are compared with the same numbers.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 0);
    // The escapes that the minimum margins are read from.
    for (DWORD code : {static_cast<DWORD>(GETPHYSPAGESIZE), static_cast<DWORD>(GETPRINTINGOFFSET)})
        EXPECT_EQ(Escape(dc, QUERYESCSUPPORT, sizeof code, &code, nullptr), 1);
    // The offset starts at -1, so the zeros expected below must come from the escape.
    POINT size{}, offset{-1, -1};
    EXPECT_EQ(Escape(dc, GETPHYSPAGESIZE, 0, nullptr, &size), 1);
    EXPECT_EQ(Escape(dc, GETPRINTINGOFFSET, 0, nullptr, &offset), 1);
    EXPECT_EQ(size.x, row.width);
    EXPECT_EQ(size.y, row.height);
    EXPECT_EQ(offset.x, 0);
    EXPECT_EQ(offset.y, 0);

    const std::string path = MakeTempFolder() + "/sheet.pdf";
    const DOCINFOA info = Job(path);
    ASSERT_GT(StartDocA(dc, &info), 0);
    // A sixth of an inch is 12 points, whatever the resolution: 50 pixels at 300.
    const LOGFONTA look = Font(dpi / 6);
    HFONT font = CreateFontIndirectA(&look);
    for (int page = 1; page <= 2; ++page) {
        ASSERT_GT(StartPage(dc), 0);
        HGDIOBJ old = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        // An inch from the left and two from the top.
        const std::string text = "Page" + std::to_string(page) + "Mark";
        EXPECT_TRUE(TextOutA(dc, dpi, 2 * dpi, text.c_str(), -1));
        // The font leaves the DC at the end of each page, so it is no longer selected when it is
        // deleted after the job.
        SelectObject(dc, old);
        ASSERT_GT(EndPage(dc), 0);
    }
    // Must be checked before EndDoc, which is what puts the document under its name.
    EXPECT_FALSE(FileExists(path)) << "the document takes its name at the end";
    ASSERT_GT(EndDoc(dc), 0);
    DeleteObject(font);
    EXPECT_TRUE(DeleteDC(dc));

    const testsupport::CPdfInfo pdf = testsupport::ReadPdfInfo(path);
    EXPECT_EQ(pdf.pages, 2);
    EXPECT_NEAR(pdf.width, row.widthPt, 1);
    EXPECT_NEAR(pdf.height, row.heightPt, 1);
    EXPECT_EQ(pdf.title, "Sheet");
    const std::vector<testsupport::CPdfWord> words = testsupport::ReadPdfWords(path);
    // The text of a page has no spaces, so each page gives a single word and the index in the list
    // follows from the page number.
    ASSERT_EQ(words.size(), 2u);
    for (int page = 1; page <= 2; ++page) {
        const testsupport::CPdfWord& word = words[static_cast<std::size_t>(page - 1)];
        EXPECT_EQ(word.page, page);
        EXPECT_EQ(word.text, "Page" + std::to_string(page) + "Mark");
        // The PDF is measured in points: one inch from the left is 72 and two from the top are
        // 144, whatever the resolution. The tolerance leaves room for the space between the text
        // position and the box around the word.
        EXPECT_NEAR(word.xMin, 72, 3);
        EXPECT_NEAR(word.yMin, 144, 6);
    }
    // The folder was made for this job alone, so a working file left behind would raise the count
    // to 2.
    EXPECT_EQ(ListFolder(path.substr(0, path.rfind('/'))).size(), 1u) << "nothing beside the document";
}

// The expected pixels agree with whole points: A4 across is 842 by 595 points, and 842 * 600 / 72
// is 7016.7, so 7017, while 595 * 600 / 72 is 4958.3, so 4958. At 72 an inch, pixels and points
// are the same number.
INSTANTIATE_TEST_SUITE_P(
    Gdi, PrinterSheet,
    ::testing::Values(SheetRow {"LetterUpright300", Mode(DMPAPER_LETTER, DMORIENT_PORTRAIT, 300), 2550, 3300, 612, 792},
                      SheetRow {"A4Across600", Mode(DMPAPER_A4, DMORIENT_LANDSCAPE, 600), 7017, 4958, 842, 595},
                      SheetRow {"LegalUpright72", Mode(DMPAPER_LEGAL, DMORIENT_PORTRAIT, 72), 612, 1008, 612, 1008}),
    RowName<SheetRow>);

TEST(PrinterDC, WithoutADeviceModeALetterSheetAt600)
{
    HDC dc = CreateDCA("Quillbox", "PDF", "", nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    // 8.5 by 11 inches at 600 pixels an inch.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 5100);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 6600);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(CreateDCA("Quillbox", "", "", nullptr), nullptr) << "no device named";
}

// Walks one DC through the order that a job needs: StartDoc, StartPage, EndPage, EndDoc. A call
// out of turn must return SP_ERROR and leave the state as it was, so the next proper call still
// succeeds.
TEST(PrinterDC, DrawingReachesThePageOnlyWhileOneIsOpen)
{
    HDC dc = CreateDCA("Quillbox", "PDF", "", nullptr);
    ASSERT_NE(dc, nullptr);
    RECT box{};
    // The DC has a clip box even before a job is started.
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    const std::string path = MakeTempFolder() + "/pages.pdf";
    const DOCINFOA info = Job(path);
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "no job";
    ASSERT_GT(StartDocA(dc, &info), 0);
    EXPECT_EQ(StartDocA(dc, &info), SP_ERROR) << "one job at a time";
    EXPECT_EQ(EndPage(dc), SP_ERROR) << "no page";
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR) << "a page is open";
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // One page, so the refused StartPage calls added none.
    EXPECT_EQ(testsupport::ReadPdfInfo(path).pages, 1);
    // The DC takes another job.
    const std::string again = path + ".2.pdf";
    const DOCINFOA second = Job(again);
    ASSERT_GT(StartDocA(dc, &second), 0);
    ASSERT_GT(StartPage(dc), 0);
    // The page is still open here. EndDoc has to finish it, and the document below counts it.
    ASSERT_GT(EndDoc(dc), 0);
    EXPECT_EQ(testsupport::ReadPdfInfo(again).pages, 1);
    EXPECT_TRUE(DeleteDC(dc));
}

// A folder nobody may write into, root included.
std::string LockedFolder()
{
    // Root is not held back by permission bits, so a folder without write permission would not
    // stop it; /sys does not take new files even from root. For other users the mode 0500 allows
    // listing and entering but not writing.
    if (::geteuid() == 0)
        return "/sys";
    const std::string folder = MakeTempFolder("locked");
    ::chmod(folder.c_str(), 0500);
    return folder;
}

// output is a function and not a string, so the temporary folder is made when the test runs and
// not while the table of rows is built.
struct FailureRow {
    const char* name;
    // The output file; empty for none.
    std::string (*output)();
    // What goes wrong: 0 at StartDoc, 1 at EndDoc without a page, 2 an
    // abandoned job, 3 a DC deleted with its job open.
    int step;
    // What GetLastError must give for steps 0 and 1. Steps 2 and 3 do not compare it and hold 0.
    DWORD error;
};

class PrinterJobFailure : public ::testing::TestWithParam<FailureRow> {};

TEST_P(PrinterJobFailure, LeavesNoFileAndKeepsAnOlderOne)
{
    const FailureRow& row = GetParam();
    const std::string path = row.output();
    // From step 1 on the job does start, and so there is an earlier file under its name that the
    // failure must leave untouched.
    const bool bOlder = row.step > 0;
    if (bOlder)
        testsupport::WriteFile(path, "older");
    HDC dc = CreateDCA("Quillbox", "PDF", "", nullptr);
    ASSERT_NE(dc, nullptr);
    DOCINFOA info = Job(path);
    if (path.empty())
        info.lpszOutput = nullptr;
    // Cleared so that the code compared below cannot be one left by an earlier call.
    SetLastError(0);
    if (row.step == 0) {
        EXPECT_EQ(StartDocA(dc, &info), SP_ERROR);
        EXPECT_EQ(GetLastError(), row.error);
    } else {
        ASSERT_GT(StartDocA(dc, &info), 0);
        if (row.step == 1) {
            EXPECT_EQ(EndDoc(dc), SP_ERROR);
            EXPECT_EQ(GetLastError(), row.error);
        } else {
            // Steps 2 and 3 both get as far as an open page. Step 3 then does nothing more, so the
            // DeleteDC below meets a job that is still open.
            ASSERT_GT(StartPage(dc), 0);
            if (row.step == 2) {
                EXPECT_GT(AbortDoc(dc), 0);
            }
        }
    }
    EXPECT_TRUE(DeleteDC(dc));
    // The /sys case is left out because that folder has entries of its own. Where the folder does
    // not exist, ListFolder has to come back empty.
    if (!path.empty() && path.rfind("/sys/", 0) != 0) {
        const std::string folder = path.substr(0, path.rfind('/'));
        EXPECT_EQ(ListFolder(folder).size(), bOlder ? 1u : 0u) << "no partial file is left";
        if (bOlder) {
            EXPECT_EQ(testsupport::ReadFile(path), "older");
        }
    }
    // This also covers the /sys path that the folder check passes by.
    if (!bOlder && !path.empty()) {
        EXPECT_FALSE(FileExists(path));
    }
}

std::string NoOutput() { return std::string(); }
std::string Unwritable() { return LockedFolder() + "/job.pdf"; }
std::string Missing() { return MakeTempFolder() + "/no/such/folder/job.pdf"; }
std::string Plain() { return MakeTempFolder() + "/job.pdf"; }

// The expected codes are errno values. A job without an output file gives ENODEV at the start, and
// one without pages gives ENODATA at the end.
INSTANTIATE_TEST_SUITE_P(
    Gdi, PrinterJobFailure,
    ::testing::Values(FailureRow {"NoOutputFile", NoOutput, 0, ENODEV},
                      FailureRow {"FolderWithoutWritePermission", Unwritable, 0, EACCES},
                      FailureRow {"FolderMissing", Missing, 0, ENOENT},
                      FailureRow {"EndedWithoutAPage", Plain, 1, ENODATA},
                      FailureRow {"Abandoned", Plain, 2, 0},
                      FailureRow {"DeletedWithItsJob", Plain, 3, 0}),
    RowName<FailureRow>);

// ---- the scaling map modes ------------------------------------------------------

class ScaledDC : public ::testing::Test {
protected:
    // The bitmap is whitened while the DC is still in MM_TEXT, where 200 units are 200 pixels. The
    // extents come after the mode because MM_TEXT ignores them. From then on a pixel is 600 / 96 =
    // 6.25 logical units.
    void SetUp() override
    {
        m_dc = CreateCompatibleDC(nullptr);
        ASSERT_NE(m_dc, nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, 200, 200);
        ASSERT_NE(m_bitmap, nullptr);
        m_old = SelectObject(m_dc, m_bitmap);
        PatBlt(m_dc, 0, 0, 200, 200, WHITENESS);
        // 600 logical units an inch onto 96 pixels.
        ASSERT_EQ(SetMapMode(m_dc, MM_ANISOTROPIC), MM_TEXT);
        ASSERT_TRUE(SetWindowExtEx(m_dc, 600, 600, nullptr));
        ASSERT_TRUE(SetViewportExtEx(m_dc, 96, 96, nullptr));
    }
    void TearDown() override
    {
        // The old bitmap goes back first, since a bitmap cannot be deleted while a DC holds it.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    // The dark pixels of a rectangle of device pixels.
    int Dark(int left, int top, int right, int bottom) const
    {
        // Looks at the low byte of the colour, the red part, which is enough for black drawn on
        // white.
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                dark += (GetPixel(m_dc, x, y) & 0xFF) < 128 ? 1 : 0;
        return dark;
    }
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST_F(ScaledDC, AFillLandsScaledAtTheWindowOrigin)
{
    // Logical (600, 300) is at the window origin: device (0, 0), then the
    // viewport origin.
    SetWindowOrgEx(m_dc, 600, 300, nullptr);
    SetViewportOrgEx(m_dc, 10, 20, nullptr);
    PatBlt(m_dc, 600, 300, 600, 300, BLACKNESS);
    EXPECT_EQ(Dark(0, 0, 200, 200), 96 * 48);
    // 600 by 300 units are 96 by 48 pixels, placed from (10, 20) to (106, 68). The whole bitmap
    // has the same count, so nothing was drawn outside this rectangle.
    EXPECT_EQ(Dark(10, 20, 106, 68), 96 * 48);
    RECT box{};
    ASSERT_NE(GetClipBox(m_dc, &box), ERROR_REGION);
    // The bitmap's left edge is 10 pixels, or 62.5 units, left of the origin, at 537.5. Integer
    // division takes off 62 and the last 1 brings it outwards to 537.
    EXPECT_EQ(box.left, 600 - 10 * 600 / 96 - 1) << "the box covers the bitmap, whole logical units";
}

TEST_F(ScaledDC, ThinRulesAndLinesKeepAPixel)
{
    RECT rule{0, 300, 600, 302};
    CDC dc;
    dc.Attach(m_dc);
    dc.FillSolidRect(rule, RGB(0, 0, 0));
    // Two units are a third of a pixel, which plain rounding could reduce to nothing. The rule
    // must still fill one row, 96 pixels long.
    EXPECT_EQ(Dark(0, 40, 200, 60), 96) << "a rule two logical units thin is a row of pixels";
    MoveToEx(m_dc, 0, 900, nullptr);
    LineTo(m_dc, 600, 900);
    // The line lies at 900 * 96 / 600 = 144, inside the band searched, and would be 96 pixels
    // long. The bound of 90 leaves some slack at its ends.
    EXPECT_GE(Dark(0, 140, 200, 148), 90);
    // Gives the handle back before dc goes out of scope, because TearDown still needs the DC and
    // deletes it itself. The EXPECT checks above do not return early, so this line is reached.
    dc.Detach();
}

TEST_F(ScaledDC, TextIsDrawnAtTheScaledPlaceAndSize)
{
    // 300 units come to 48 pixels on the bitmap, and the text position 600 to pixel 96.
    const LOGFONTA look = Font(300);   // half an inch of logical units
    HFONT font = CreateFontIndirectA(&look);
    HGDIOBJ old = SelectObject(m_dc, font);
    SetBkMode(m_dc, TRANSPARENT);
    TextOutA(m_dc, 600, 0, "H", 1);
    SelectObject(m_dc, old);
    DeleteObject(font);
    EXPECT_EQ(Dark(0, 0, 96, 200), 0) << "nothing left of the inch";
    EXPECT_GT(Dark(96, 0, 160, 48), 100) << "an H of about 35 pixels";
    EXPECT_EQ(Dark(96, 60, 200, 200), 0);
}

// A preview: output to the screen's bitmap, attributes and measuring of the
// printer; the zoom and the top-left offset move and shrink the page.
TEST(PreviewDC, MirrorsThePrintersPixelsOntoTheScreen)
{
    HDC printer = CreateDCA("Quillbox", "PDF", "", nullptr);   // 600 an inch
    ASSERT_NE(printer, nullptr);
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    HBITMAP bitmap = CreateCompatibleBitmap(screen.m_hDC, 300, 300);
    HGDIOBJ old = SelectObject(screen.m_hDC, bitmap);
    PatBlt(screen.m_hDC, 0, 0, 300, 300, WHITENESS);
    {
        // The preview lives in a block of its own, so it is gone before the pixels are counted and
        // before the printer DC that it measures with is deleted.
        CPreviewDC preview;
        preview.SetAttribDC(printer);
        preview.SetOutputDC(screen.m_hDC);
        EXPECT_EQ(preview.GetDeviceCaps(LOGPIXELSX), 600);
        preview.SetScaleRatio(1, 2);
        preview.SetTopLeftOffset(CSize(5, 7));
        POINT inch{600, 600};
        preview.PrinterDPtoScreenDP(&inch);
        // An inch is 96 pixels on the screen and the ratio halves it to 48. The top-left offset is
        // not part of this conversion, or x would be 53.
        EXPECT_EQ(inch.x, 48);
        EXPECT_EQ(inch.y, 48);
        POINT sheet{};
        EXPECT_EQ(preview.Escape(GETPHYSPAGESIZE, 0, nullptr, &sheet), 1) << "the escape reaches the printer";
        EXPECT_EQ(sheet.x, 5100);
        // An inch square an inch in: (48, 48) to (96, 96) after the offset.
        preview.FillSolidRect(CRect(600, 600, 1200, 1200), RGB(0, 0, 0));
        // The page bottom's origin sends what follows out of sight.
        preview.SetWindowOrg(0, -2 * 6600);
        // The origin just set moves drawing down by 13200 units, which is 1056 pixels at this
        // scale and far below a bitmap of 300. The fill that follows must leave no mark.
        preview.ClipToPage();
        preview.FillSolidRect(CRect(0, 0, 600, 600), RGB(0, 0, 0));
        // Both DCs are let go while they still exist; the screen DC is read again below.
        preview.ReleaseOutputDC();
        preview.ReleaseAttribDC();
    }
    int dark = 0, inside = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x) {
            const bool black = (GetPixel(screen.m_hDC, x, y) & 0xFF) < 128;
            dark += black;
            // The square starts at 48 plus the offsets 5 and 7, at (53, 55), and is 48 pixels each
            // way, so it ends at 101 and 103.
            inside += black && x >= 53 && x < 101 && y >= 55 && y < 103;
        }
    EXPECT_EQ(inside, 48 * 48);
    // Equal to the count inside the square, so there is no black pixel anywhere else, neither from
    // the second fill nor from a misplaced edge.
    EXPECT_EQ(dark, 48 * 48);
    EXPECT_EQ(GetMapMode(screen.m_hDC), MM_TEXT) << "the screen DC is given back as it was";
    SelectObject(screen.m_hDC, old);
    DeleteObject(bitmap);
    DeleteDC(printer);
}

}  // namespace
