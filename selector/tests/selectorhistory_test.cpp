// The browse history dialog: the items visited, newest first, each once;
// the changed-only and sort boxes; Go To makes the chosen item current.
#include "SelectorFixture.h"

#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "selector/BrowseHistoryDlg.h"
#include "selector/SelectorIconStrip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QListWidget>
#include <QTimer>

using namespace selectortest;

namespace {

// Opens the browse history through the window's OnBrowseHistory and checks the lines, their order,
// their icons and the item that is current afterwards. The headless tests queue a script first; it
// gets the dialog while OnBrowseHistory runs, works its controls and returns the button that ends
// it. The Qt test instead drives the real modal dialog from timers. Scripts and timers write into
// locals of the test, which stay alive because OnBrowseHistory returns only after the dialog has
// closed.
std::vector<std::string> ListTexts(CDialog& dialog)
{
    auto* pList = dynamic_cast<CListBox*>(dialog.GetDlgItem(CBrowseHistoryDlg::kListId));
    return pList ? pList->GetItems() : std::vector<std::string>{};
}

void Click(CDialog& dialog, UINT id)
{
    // The box is toggled by hand before the command is sent, because the message only tells the
    // dialog of a click and does not change the check mark. A control that is not a button just
    // gets the command.
    if (auto* pBox = dynamic_cast<CButton*>(dialog.GetDlgItem(id)))
        pBox->SetCheck(pBox->GetCheck() ? 0 : 1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class SelectorHistoryTest : public SelectorTest {
protected:
    void Visit(std::initializer_list<const CNode*> nodes)
    {
        // The row is looked up for each item just before it is made current, and the order of the
        // arguments is the order of the visits.
        for (const CNode* p : nodes)
            m_wnd.MakeCurrent(Row(p));
    }
    ui::CScopedHeadlessPrompt m_prompt;
};

}  // namespace

TEST_F(SelectorHistoryTest, ListsEachItemOnceNewestFirstAndGoesToThePick)
{
    // Roses is visited twice: the later visit moves it ahead of Bread and the earlier one leaves
    // no second line, which gives Spade, Roses, Bread. The empty line after them is the root,
    // whose caption is empty.
    Visit({m_pRoses, m_pBread, m_pRoses, m_pSpade});
    std::vector<std::string> listed, sorted;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        listed = ListTexts(dialog);
        Click(dialog, CBrowseHistoryDlg::kSortId);
        sorted = ListTexts(dialog);
        // The first sorted line is Bread.
        dynamic_cast<CListBox*>(dialog.GetDlgItem(CBrowseHistoryDlg::kListId))->SetCurSel(0);
        return IDOK;
    });
    m_wnd.OnBrowseHistory();
    // Garden was current when the window was built; every visit counts once.
    EXPECT_EQ(listed, (std::vector<std::string>{"Spade", "Roses", "Bread", ""}));
    EXPECT_EQ(sorted, (std::vector<std::string>{"", "Bread", "Roses", "Spade"}));
    EXPECT_EQ(Current(), "root");
    // Now the root was visited last: root, Spade, Roses, Bread.
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        listed = ListTexts(dialog);
        dynamic_cast<CListBox*>(dialog.GetDlgItem(CBrowseHistoryDlg::kListId))->SetCurSel(3);
        return IDOK;
    });
    m_wnd.OnBrowseHistory();
    EXPECT_EQ(listed, (std::vector<std::string>{"", "Spade", "Roses", "Bread"}));
    EXPECT_EQ(Current(), "Bread");
}

TEST_F(SelectorHistoryTest, ChangedOnlyListsItemsChangedSinceTheWindowWasMade)
{
    // Moves the window's creation time to now, so the items made by the fixture before this do not
    // count as changed.
    m_wnd.SetTimeCreated(COleDateTime::GetCurrentTime());
    Visit({m_pRoses, m_pBread});
    m_pBread->SetCaption("Fresh bread");
    // One minute ahead, so the change is later than the creation time even if both clock readings
    // are equal. Roses is visited but not changed and must drop out of the list.
    m_pBread->SetModificationTime(COleDateTime::GetCurrentTime() + COleDateTimeSpan(0, 0, 1, 0));
    std::vector<std::string> changed;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        Click(dialog, CBrowseHistoryDlg::kChangedOnlyId);
        changed = ListTexts(dialog);
        return IDCANCEL;
    });
    const std::string before = Current();
    m_wnd.OnBrowseHistory();
    EXPECT_EQ(changed, (std::vector<std::string>{"Fresh bread"}));
    EXPECT_EQ(Current(), before) << "Cancel goes nowhere";
}

TEST_F(SelectorHistoryTest, GoToWithoutALineKeepsTheDialogOpen)
{
    Visit({m_pRoses});
    bool bStillOpen = false;
    m_prompt.QueueDialogScript([&](CDialog& dialog) {
        auto& history = dynamic_cast<CBrowseHistoryDlg&>(dialog);
        // No line is selected, so OnOK must return without a choice: m_nChosen stays -1. The
        // IDCANCEL below then ends the dialog.
        history.OnOK();
        bStillOpen = history.m_nChosen == -1;
        return IDCANCEL;
    });
    m_wnd.OnBrowseHistory();
    EXPECT_TRUE(bStillOpen);
}

namespace {

class SelectorHistoryQtTest : public SelectorTest {
protected:
    // Qt widgets need an application object, so one is ensured before a test body opens the
    // dialog.
    SelectorHistoryQtTest() { gdi::EnsureGuiApplication(); }
    uiqt::CQtFace m_face;
};

// The icon's pixels as the strip's cell of the number has them.
bool ShowsStripCell(const QIcon& icon, int nIcon)
{
    using namespace selectoricons;
    if (icon.isNull())
        return false;
    const QImage image = icon.pixmap(kCellSize, kCellSize).toImage().convertToFormat(QImage::Format_ARGB32);
    const std::vector<COLORREF> strip = MakeIconStrip();
    int opaque = 0;
    for (int y = 0; y < kCellSize; ++y) {
        for (int x = 0; x < kCellSize; ++x) {
            // The strip is one row of kCells square cells, numbered from 1, stored line by line.
            // For icon 4 the cell begins 3 * kCellSize pixels into each line, and each line is
            // kCells * kCellSize pixels long.
            const COLORREF c = strip[static_cast<std::size_t>(y * kCells * kCellSize + (nIcon - 1) * kCellSize + x)];
            const QRgb shown = image.pixel(x, y);
            // The strip marks see-through pixels with a key colour, while the icon must have them
            // with alpha 0; their colour is not compared.
            if (c == kTransparent) {
                if (qAlpha(shown) != 0)
                    return false;
                continue;
            }
            ++opaque;
            if (qAlpha(shown) != 255 || qRed(shown) != GetRValue(c) || qGreen(shown) != GetGValue(c) ||
                qBlue(shown) != GetBValue(c))
                return false;
        }
    }
    // A cell with nothing but see-through pixels would match a blank icon, so at least one opaque
    // pixel is required.
    return opaque > 0;
}

}  // namespace

TEST_F(SelectorHistoryQtTest, EachLineShowsItsItemsIconAlsoWhenSorted)
{
    m_wnd.MakeCurrent(Row(m_pRoses));
    m_wnd.MakeCurrent(Row(m_pBeds));
    std::vector<std::pair<QString, bool>> lines, sortedLines;
    // The icon lookup comes in as a plain function pointer, which works because iconOf captures
    // nothing.
    auto read = [](QListWidget* list, int iconOf(const QString&)) {
        std::vector<std::pair<QString, bool>> out;
        for (int i = 0; i < list->count(); ++i)
            out.emplace_back(list->item(i)->text(), ShowsStripCell(list->item(i)->icon(), iconOf(list->item(i)->text())));
        return out;
    };
    // Beds is a closed topic with children, Roses a note, the root a data file.
    auto iconOf = [](const QString& text) { return text == "Beds" ? 2 : text == "Roses" ? 4 : 26; };
    // Queued before OnBrowseHistory, since that call blocks in the dialog's loop; the timer fires
    // inside the loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* list = dialog->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr);
        lines = read(list, iconOf);
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text().contains("Sort"))
                box->click();
        // The box's command reaches the dialog through its loop.
        QTimer::singleShot(0, dialog, [&, dialog, list] {
            // By now the outer callback has returned, so dialog and list were captured by copy;
            // the rest refers to locals of the test, which is still inside OnBrowseHistory.
            sortedLines = read(list, iconOf);
            dialog->reject();
        });
    });
    m_wnd.OnBrowseHistory();
    using Lines = std::vector<std::pair<QString, bool>>;
    // Beds was visited last and comes first. The flag of each pair tells whether the icon matched,
    // so a line with the right text and a wrong icon fails too.
    EXPECT_EQ(lines, (Lines{{"Beds", true}, {"Roses", true}, {"", true}}));
    EXPECT_EQ(sortedLines, (Lines{{"", true}, {"Beds", true}, {"Roses", true}}));
}
