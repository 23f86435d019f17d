// The transfers' progress dialog without a display: its rows and their
// texts, hiding, the message fields, the sizes, the bar as drawn into a
// bitmap, and the mailer's rows and abort through it.
#include "corestore/document/DataFileDocument.h"
#include "corestore/mail/QBXMailAccount.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/frame.h"
#include "platform/wintypes/sysmetrics.h"
#include "postoffice/MailProgressDlg.h"
#include "postoffice/Mailer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Dlg = CMailProgressDlg;

// Each test gets a fresh fixture, so it starts with a dialog that is created, not yet visible and
// without rows.
class MailProgress : public ::testing::Test {
protected:
    MailProgress() { m_Dialog.Create(); }

    // The list's rows as "account|progress".
    std::vector<std::string> Shown()
    {
        // Reads what the list itself shows, not the dialog's own records. A row without a progress
        // text ends in the bar, as in "Home - Sending messages|".
        std::vector<std::string> rows;
        CListCtrl& list = m_Dialog.GetList();
        for (int i = 0; i < list.GetItemCount(); ++i)
            rows.push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1));
        return rows;
    }
    std::vector<std::string> Fields()
    {
        // The order is from, to, subject, size; the expected lists in the tests follow it.
        return {m_Dialog.GetDlgItemText(Dlg::kFromId), m_Dialog.GetDlgItemText(Dlg::kToId),
                m_Dialog.GetDlgItemText(Dlg::kSubjectId), m_Dialog.GetDlgItemText(Dlg::kSizeId)};
    }
    // Only the size varies between callers; the texts are fixed so that the expected fields can be
    // written out.
    static Dlg::MessageInfo Info(long size)
    {
        Dlg::MessageInfo info;
        info.from = "Ann <ann@example.org>";
        info.to = "bob@example.net";
        info.subject = "Minutes";
        info.size = size;
        return info;
    }

    Dlg m_Dialog;
};

TEST_F(MailProgress, TwoHalfWidthColumnsAndFullRowSelection)
{
    CListCtrl& list = m_Dialog.GetList();
    ASSERT_EQ(list.GetColumnCount(), 2);
    EXPECT_EQ(list.GetColumnHeading(0), "Account");
    EXPECT_EQ(list.GetColumnHeading(1), "Progress");
    CRect client;
    list.GetClientRect(&client);
    // Room for a vertical scroll bar is left out before halving, so both columns still fit when
    // one appears. With a client width of 300 and a scroll bar of 16 each column gets 142; an odd
    // pixel is dropped.
    const int half = (client.Width() - GetSystemMetrics(SM_CXVSCROLL)) / 2;
    EXPECT_GT(half, 0);
    EXPECT_EQ(list.GetColumnWidth(0), half);
    EXPECT_EQ(list.GetColumnWidth(1), half);
    EXPECT_TRUE(list.GetExtendedStyle() & LVS_EX_FULLROWSELECT);
    EXPECT_EQ(m_Dialog.GetWindowText(), "Quillbox Mail Sending\\Receiving Progress");
    EXPECT_FALSE(m_Dialog.IsWindowVisible());
}

TEST_F(MailProgress, ARowsTextFollowsItsState)
{
    // One account can receive and send at the same time, so its ID gives two different keys.
    const std::uint32_t receiving = Dlg::ReceivingKey(7);
    const std::uint32_t sending = Dlg::SendingKey(7);
    // The list is recorded after each step and compared once at the end, so a failure prints the
    // whole sequence.
    std::vector<std::vector<std::string>> steps;
    m_Dialog.AddAccountRow(receiving, "Home - Receiving messages");
    steps.push_back(Shown());
    m_Dialog.SetRowStarted(receiving);
    steps.push_back(Shown());
    // Once the count is known the "Connecting ..." text goes, since the cell then shows the drawn
    // bar in place of a stored text.
    m_Dialog.SetRowCount(receiving, 3);
    steps.push_back(Shown());
    m_Dialog.SetRowWaiting(receiving);
    steps.push_back(Shown());
    // A new message number also ends the waiting state: the text is cleared and the row counts as
    // running again.
    m_Dialog.SetRowCurrent(receiving, 2);
    steps.push_back(Shown());
    // The same account sending: a row of its own; renaming keeps one item.
    m_Dialog.AddAccountRow(sending, "Home - Sending messages");
    // The key is already present, so this changes the name of the existing row. It stays first in
    // the list, ahead of the sending row that was added in between.
    m_Dialog.AddAccountRow(receiving, "House - Receiving messages");
    steps.push_back(Shown());
    EXPECT_EQ(steps, (std::vector<std::vector<std::string>>{
                         {"Home - Receiving messages|"},
                         {"Home - Receiving messages|Connecting ..."},
                         {"Home - Receiving messages|"},
                         {"Home - Receiving messages|Waiting for user's response ..."},
                         {"Home - Receiving messages|"},
                         {"House - Receiving messages|", "Home - Sending messages|"}}));
    // Every item carries its row's key as item data, which ties a line of the list to its record
    // whatever its name is.
    EXPECT_EQ(m_Dialog.GetList().GetItemData(0), receiving);
    EXPECT_EQ(m_Dialog.GetList().GetItemData(1), sending);
    EXPECT_EQ(receiving, 7u);
    // The receiving key is the account's ID itself; the sending key has the top four bits set as
    // well, so 7 becomes 0xF0000007.
    EXPECT_EQ(sending, 0xF0000007u);
    // The total and the current number were set before the row was renamed, so renaming must leave
    // them alone.
    const Dlg::Row& row = m_Dialog.GetRows().at(receiving);
    EXPECT_EQ(row.total, 3);
    EXPECT_EQ(row.current, 2);
    EXPECT_EQ(row.state, Dlg::Running);
}

TEST_F(MailProgress, RowOperationsWithoutTheirRowDoNothing)
{
    // None of these calls may create the row it doesn't find. A late report for a finished or
    // cleared row would otherwise bring it back.
    m_Dialog.SetRowStarted(1);
    m_Dialog.SetRowCount(1, 5);
    m_Dialog.SetRowCurrent(1, 2);
    m_Dialog.SetRowWaiting(1);
    m_Dialog.FinishRow(1);
    EXPECT_TRUE(m_Dialog.GetRows().empty());
    EXPECT_TRUE(Shown().empty());
    m_Dialog.AddAccountRow(2, "Work - Receiving messages");
    // The same call with one row present: it must neither add a second one nor touch the row of
    // key 2.
    m_Dialog.SetRowCount(1, 5);   // another account's key
    EXPECT_EQ(m_Dialog.GetRows().size(), 1u);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Work - Receiving messages|"});
}

TEST_F(MailProgress, FinishingTheLastRowHidesTheDialogAndALaterRowShowsAgain)
{
    m_Dialog.AddAccountRow(1, "Home - Receiving messages");
    m_Dialog.AddAccountRow(2, "Work - Receiving messages");
    m_Dialog.ShowWindow(SW_SHOW);
    // One row is left, so the dialog stays visible; only finishing the last row hides it.
    m_Dialog.FinishRow(1);
    EXPECT_TRUE(m_Dialog.IsWindowVisible());
    EXPECT_EQ(Shown(), std::vector<std::string>{"Work - Receiving messages|"});
    m_Dialog.FinishRow(2);
    EXPECT_FALSE(m_Dialog.IsWindowVisible());
    EXPECT_TRUE(Shown().empty());
    // The key of a finished row can be used again and starts afresh, with no text left from
    // before.
    m_Dialog.AddAccountRow(1, "Home - Receiving messages");
    m_Dialog.ShowWindow(SW_SHOW);
    EXPECT_EQ(Shown(), std::vector<std::string>{"Home - Receiving messages|"});
    // Clearing has to empty both the list and the records behind it; if only one were emptied,
    // later calls would find keys without items or the reverse.
    m_Dialog.ClearRows();
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(m_Dialog.GetRows().empty());
}

TEST_F(MailProgress, HideEscapeAndClosingOnlyHide)
{
    // The dialog is shown again in each round, because the round before has hidden it.
    for (UINT message : {static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_CLOSE)}) {
        m_Dialog.ShowWindow(SW_SHOW);
        if (message == WM_COMMAND)
            m_Dialog.SendMessage(WM_COMMAND, MAKEWPARAM(Dlg::kHideId, BN_CLICKED), 0);
        else
            m_Dialog.SendMessage(WM_CLOSE);
        EXPECT_FALSE(m_Dialog.IsWindowVisible());
        // The window must still exist after it is hidden: transfers go on and keep writing to its
        // rows, and it can be shown again.
        EXPECT_NE(m_Dialog.GetSafeHwnd(), nullptr);
    }
}

TEST_F(MailProgress, TheMessageFieldsShowTheRecordAndANewMessageNumberClearsThem)
{
    m_Dialog.AddAccountRow(1, "Home - Receiving messages");
    m_Dialog.SetRowCount(1, 2);
    const Dlg::MessageInfo info = Info(20480);
    // 20480 divided by 1000 is 20.48, shown as "20 Kb" since the fraction is dropped.
    m_Dialog.ShowMessageInfo(&info);
    EXPECT_EQ(Fields(), (std::vector<std::string>{"Ann <ann@example.org>", "bob@example.net", "Minutes", "20 Kb"}));
    // The number now belongs to another message, so all four fields are emptied until that
    // message's record arrives.
    m_Dialog.SetRowCurrent(1, 2);
    EXPECT_EQ(Fields(), (std::vector<std::string>{"", "", "", ""}));
    // A null record is accepted and leaves the four fields empty.
    m_Dialog.ShowMessageInfo(nullptr);
    EXPECT_EQ(Fields(), (std::vector<std::string>{"", "", "", ""}));
}

// One case of the size test: the test's name, the size in bytes and the text expected for it.
struct SizeRow {
    const char* name;
    long size;
    const char* shown;
};

class MailProgressSize : public ::testing::TestWithParam<SizeRow> {};

TEST_P(MailProgressSize, IsShownInBytesKbOrMb)
{
    EXPECT_EQ(CMailProgressDlg::FormatSize(GetParam().size), GetParam().shown);
}

// Both limits are inclusive and the divisor is 1000, not 1024: 1000 is still bytes and 1001
// becomes "1 Kb"; 1000000 is "1000 Kb" and 1000001 becomes "1 Mb". Fractions are dropped, so
// 2500000 is "2 Mb". The names are single words because GoogleTest allows only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Rows, MailProgressSize,
                         ::testing::Values(SizeRow{"Zero", 0, "0"}, SizeRow{"Thousand", 1000, "1000"},
                                           SizeRow{"ThousandAndOne", 1001, "1 Kb"},
                                           SizeRow{"Million", 1000000, "1000 Kb"},
                                           SizeRow{"MillionAndOne", 1000001, "1 Mb"},
                                           SizeRow{"TwoAndAHalfMillion", 2500000, "2 Mb"}),
                         [](const ::testing::TestParamInfo<SizeRow>& info) { return std::string(info.param.name); });

// A white bitmap of the list's size, the list painted into it.
class CPainted {
public:
    CPainted(int width, int height)
    {
        m_dc = CreateCompatibleDC(nullptr);
        m_bitmap = CreateCompatibleBitmap(m_dc, width, height);
        // The device context's first bitmap is kept, because it has to be selected back before
        // this one can be deleted.
        m_old = SelectObject(m_dc, m_bitmap);
        // A new bitmap's contents are not defined, so it is whitened before anything is counted in
        // it.
        PatBlt(m_dc, 0, 0, width, height, WHITENESS);
    }
    ~CPainted()
    {
        // The order matters: a bitmap can't be deleted while it is selected, so the old one goes
        // back in first, and the context is deleted last.
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC Dc() const { return m_dc; }
    COLORREF At(int x, int y) const { return GetPixel(m_dc, x, y); }
    // How many pixels of the colour the rectangle holds.
    int Count(const CRect& area, COLORREF color) const
    {
        // The right and bottom edges are not included, as usual for rectangles: CRect(1, 1, 101,
        // 2) covers 100 pixels of a single line.
        int count = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                count += At(x, y) == color ? 1 : 0;
        return count;
    }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
};

TEST_F(MailProgress, ThreeOfFourFillsHalfTheCellAndWritesTheCountInBothColours)
{
    // Colours apart from the white paper, so each pixel tells what drew it.
    const int indices[] = {COLOR_HIGHLIGHT, COLOR_WINDOW};
    const COLORREF colors[] = {RGB(0, 0, 200), RGB(255, 255, 0)};
    // System colours are shared by everything in the process, so the old values are kept to be put
    // back after painting.
    const COLORREF savedHighlight = GetSysColor(COLOR_HIGHLIGHT), savedWindow = GetSysColor(COLOR_WINDOW);
    ASSERT_TRUE(SetSysColors(2, indices, colors));
    CListCtrl& list = m_Dialog.GetList();
    list.SetColumnWidth(1, 102);   // 100 pixels inside the frame
    m_Dialog.AddAccountRow(1, "Home - Receiving messages");
    m_Dialog.SetRowCount(1, 4);
    // The bar shows the messages that are done, not the one under way: (3 - 1) of 4 is a half, so
    // 50 of the 100 pixels inside the frame.
    m_Dialog.SetRowCurrent(1, 3);
    m_Dialog.AddAccountRow(2, "Work - Receiving messages");
    m_Dialog.SetRowWaiting(2);
    CRect cell, waiting;
    ASSERT_TRUE(list.GetSubItemRect(0, 1, LVIR_BOUNDS, cell));
    ASSERT_TRUE(list.GetSubItemRect(1, 1, LVIR_BOUNDS, waiting));
    // The list paints at its own coordinates, so the bitmap has to reach past the right edge and
    // the lower of the two cells.
    CPainted painted(cell.right + 10, waiting.bottom + 10);
    list.Paint(painted.Dc());
    // Put back as soon as the list is painted; the checks below read only the bitmap. The
    // temporary vector lives until the call has returned.
    SetSysColors(2, indices, std::vector<COLORREF>{savedHighlight, savedWindow}.data());

    const COLORREF black = RGB(0, 0, 0), blue = colors[0], yellow = colors[1];
    const int mid = (cell.top + cell.bottom) / 2;
    EXPECT_EQ(painted.At(cell.left, mid), black);
    // The rectangle's right edge lies outside the cell, so the frame's last column is at right -
    // 1.
    EXPECT_EQ(painted.At(cell.right - 1, mid), black);
    EXPECT_EQ(painted.At(cell.left + 5, cell.top), black);
    // The top line inside: no text there, so filled exactly to the middle.
    const int line = cell.top + 1;
    // Columns left + 1 to left + 50 are the filled half, all 50 of them blue; the next check finds
    // none in the other 50.
    EXPECT_EQ(painted.Count(CRect(cell.left + 1, line, cell.left + 51, line + 1), blue), 50);
    EXPECT_EQ(painted.Count(CRect(cell.left + 51, line, cell.right - 1, line + 1), blue), 0);
    // "3 of 4" straddles the middle: window colour on the blue part, blue on the white.
    const CRect filled(cell.left + 1, cell.top + 1, cell.left + 51, cell.bottom - 1);
    const CRect rest(cell.left + 51, cell.top + 1, cell.right - 1, cell.bottom - 1);
    // Yellow can only come from the text here. It must appear on the blue half and not beyond it,
    // so the text changes colour exactly where the bar ends.
    EXPECT_GT(painted.Count(filled, yellow), 0);
    EXPECT_EQ(painted.Count(rest, yellow), 0);
    // The bar stops before this half, so the blue found in it is the text.
    EXPECT_GT(painted.Count(rest, blue), 0);
    // A row waiting for the user draws no bar, only its text.
    EXPECT_EQ(painted.Count(waiting, blue), 0);
    // White at the left edge, where the first row has its black frame, shows that no frame is
    // drawn either.
    EXPECT_EQ(painted.At(waiting.left, (waiting.top + waiting.bottom) / 2), RGB(255, 255, 255));
}

TEST(MailProgressBar, TheFirstMessageFillsNothingAndTheLastAllButOneShare)
{
    // With 4 messages and 100 pixels inside the frame, message 1 gives 0, message 4 gives 3 * 100
    // / 4 = 75, and a current number of 0 gives 0 and not a negative width.
    for (const auto& [current, filledWidth] : std::vector<std::pair<long, int>>{{1, 0}, {4, 75}, {0, 0}}) {
        CPainted painted(110, 20);
        CMailProgressDlg::DrawProgressBar(painted.Dc(), CRect(0, 0, 102, 17), current, 4);
        // Only the first line inside the frame is counted, since the text does not reach it.
        EXPECT_EQ(painted.Count(CRect(1, 1, 101, 2), GetSysColor(COLOR_HIGHLIGHT)), filledWidth) << current;
    }
}

// Lets a test say how many threads the frame reports, without starting any.
class CQuietFrame : public ui::CRecordingFrame {
public:
    int GetThreadsCount() override { return threads; }
    int threads = 0;
};

TEST(MailerProgress, AReceiptAddsItsRowAndAbortClearsTheRowsAndHides)
{
    testsupport::CFakeOptions options;
    CDataFileDocument file{&options, CDataFileDocument::Access::Edit, CDataFileDocument::Reports::ToCaller};
    CQBXMailAccountCollection accounts;
    auto pAccount = std::make_unique<CQBXMailAccount>();
    pAccount->SetName("Home");
    pAccount->SetIncomingServer("127.0.0.1");
    accounts.AddAccount(std::move(pAccount));
    file.GetDocument().SetMailAccounts(&accounts);
    CQuietFrame frame;
    frame.threads = 1;   // another thread runs: the task waits
    {
        // The mailer lives in a block of its own, so it is gone before the accounts are taken from
        // the document and before the frame it points to.
        CMailer mailer(&file.GetDocument());
        mailer.SetQBXFrame(&frame);
        CQBXMailAccount& account = accounts.GetAccount(0);
        // The row is there as soon as the call returns, although the task itself has not begun.
        mailer.ReceiveMessages(&account, true);
        CMailProgressDlg* pProgress = mailer.GetProgressDlg();
        ASSERT_EQ(pProgress->GetList().GetItemCount(), 1);
        EXPECT_EQ(pProgress->GetList().GetItemText(0, 0), "Home - Receiving messages");
        EXPECT_EQ(pProgress->GetList().GetItemData(0), CMailProgressDlg::ReceivingKey(account.GetAccountID()));
        // Shown by hand, so that the check after the abort tells something: a dialog that was
        // already hidden would pass it too.
        pProgress->ShowWindow(SW_SHOW);
        ASSERT_EQ(mailer.GetTasks().size(), 1u);
        // SendMessage returns when the command has been handled, so the tasks, rows and visibility
        // can be checked without pumping messages.
        pProgress->SendMessage(WM_COMMAND, MAKEWPARAM(CMailProgressDlg::kAbortId, BN_CLICKED), 0);
        EXPECT_TRUE(mailer.GetTasks().empty());
        EXPECT_EQ(pProgress->GetList().GetItemCount(), 0);
        EXPECT_FALSE(pProgress->IsWindowVisible());

        // Hidden by the option, a show request does nothing; a hide always hides.
        options.SetFlag("Email", "AutoShowReceivingProgress", false);
        mailer.ShowReceivingProgress(true);
        EXPECT_FALSE(pProgress->IsWindowVisible());
        options.SetFlag("Email", "AutoShowReceivingProgress", true);
        mailer.ShowReceivingProgress(true);
        EXPECT_TRUE(pProgress->IsWindowVisible());
        mailer.ShowReceivingProgress(false);
        EXPECT_FALSE(pProgress->IsWindowVisible());
    }
    // The collection is destroyed before the document, being declared after it, so the document
    // must not keep the pointer.
    file.GetDocument().SetMailAccounts(nullptr);
}

}  // namespace
