// XListBox on the Qt face, offscreen: a list in non-ASCII text shows every
// row in the picture, the selected row in the highlight colour at its
// place; the arrow keys and a click through QTest move that highlight, a
// double click tells the parent, and the scroll bar scrolls the rows.
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/sysmetrics.h"
#include "widgetkit/ComboList.h"
#include "widgetkit/OurColors.h"
#include "widgetkit/XEdit.h"
#include "widgetkit/XListBox.h"
#include "widgetkit/tests/mainwindow_testutil.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Row 3 begins with a colour command whose green and blue are zero bytes.
const std::vector<std::string> kRows = {"Größe und Gewicht", "Ελληνικά γράμματα", "Русский текст",
                                        "\x08\xc0\x00\x00" "Čeština\t\x0c\x01tučně"s, "Ąą Łł Żż"};

COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb pixel = image.pixel(x, y);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

int Count(const QImage& image, const QRect& area, COLORREF color, bool equal)
{
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found += (PixelAt(image, x, y) == color) == equal;
    }
    return found;
}

class XListBoxQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY, CRect(10, 10, 250, 60), &m_main, 41));
        for (const std::string& row : kRows)
            m_list.Add(new std::string(row));
        QWidget* main = uiqt::GetWidget(m_main);
        main->show();
        ASSERT_TRUE(testsupport::RunQtUntil([main] { return main->isVisible(); }));
        m_widget = uiqt::GetWidget(m_list);
        ASSERT_NE(m_widget, nullptr);
    }
    QImage Grab()
    {
        QApplication::processEvents();
        return m_widget->grab().toImage();
    }
    QRect RowArea(int row)
    {
        CRect rect;
        m_list.GetItemRect(row, &rect);
        const int width = m_widget->width() - GetSystemMetrics(SM_CXVSCROLL);
        return QRect(0, rect.top, width, rect.Height()).intersected(QRect(0, 0, width, m_widget->height()));
    }
    uiqt::CQtFace m_face;
    CMainWindow m_main{400, 300};
    XListBox m_list;
    QWidget* m_widget = nullptr;
};

TEST_F(XListBoxQt, EveryVisibleRowOfNonAsciiTextShows)
{
    const QImage image = Grab();
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    int shown = 0;
    for (int row = 0; row < m_list.GetCount(); ++row) {
        if (!m_list.IsItemVisible(row))
            continue;
        ++shown;
        EXPECT_GT(Count(image, RowArea(row), background, false), 40) << row;
    }
    EXPECT_GE(shown, 3);
    // The colour command of row 3 reaches the screen.
    if (m_list.IsItemVisible(3)) {
        EXPECT_GT(Count(image, RowArea(3), RGB(0xc0, 0, 0), true), 5);
    }
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(QBX_SCREENSHOT_DIR "/xlistbox_rows.png")));
}

TEST_F(XListBoxQt, KeysAndClicksMoveTheHighlight)
{
    const COLORREF highlight = m_list.GetHighlightColor();
    m_widget->setFocus();
    QTest::mouseClick(m_widget, Qt::LeftButton, Qt::NoModifier, RowArea(1).center());
    EXPECT_EQ(m_list.CListBox::GetCurSel(), 1);
    QImage image = Grab();
    EXPECT_GT(Count(image, RowArea(1), highlight, true), RowArea(1).width());
    EXPECT_EQ(Count(image, RowArea(0), highlight, true), 0);

    QTest::keyClick(m_widget, Qt::Key_Down);
    EXPECT_EQ(m_list.CListBox::GetCurSel(), 2);
    image = Grab();
    EXPECT_EQ(Count(image, RowArea(1), highlight, true), 0);
    EXPECT_GT(Count(image, RowArea(2), highlight, true), RowArea(2).width());

    QTest::mouseDClick(m_widget, Qt::LeftButton, Qt::NoModifier, RowArea(0).center());
    QApplication::processEvents();
    EXPECT_NE(std::find(m_main.m_commands.begin(), m_main.m_commands.end(), 41u), m_main.m_commands.end());
}

TEST_F(XListBoxQt, TheScrollBarScrollsTheRows)
{
    QScrollBar* bar = m_widget->findChild<QScrollBar*>();
    ASSERT_NE(bar, nullptr);
    ASSERT_GT(bar->maximum(), 0);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QApplication::processEvents();
    EXPECT_EQ(m_list.GetTopIndex(), 1);
    // Row 1 is drawn at the top now.
    CRect top;
    m_list.GetItemRect(1, &top);
    EXPECT_EQ(top.top, 0);
    QTest::keyClick(m_widget, Qt::Key_End);
    EXPECT_EQ(m_list.CListBox::GetCurSel(), static_cast<int>(kRows.size()) - 1);
    EXPECT_TRUE(m_list.IsItemVisible(static_cast<int>(kRows.size()) - 1));
}

TEST_F(XListBoxQt, ComboListShowsTheDefaultMark)
{
    CComboList combo;
    ASSERT_TRUE(combo.Create(CRect(260, 10, 390, 110), &m_main, 42));
    combo.Add(new CComboListElem(0, "Zürich"));
    combo.Add(new CComboListElem(1, "Ålesund"));
    combo.SetDefault(0);
    QWidget* widget = uiqt::GetWidget(combo);
    ASSERT_NE(widget, nullptr);
    QApplication::processEvents();
    const QImage image = widget->grab().toImage();
    EXPECT_GT(Count(image, QRect(0, 0, image.width(), combo.GetItemHeight(0)), GetSysColor(COLOR_WINDOW), false), 40);
    std::string text;
    combo.GetAsString(0, text);
    EXPECT_EQ(text, "Zürich (Default)");
    // Its sunken edge, in the system's colours, round a client two pixels in.
    auto at = [&image](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    };
    EXPECT_EQ(at(60, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(at(60, 1), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(at(0, 50), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(at(60, image.height() - 1), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(at(60, image.height() - 2), GetSysColor(COLOR_3DLIGHT));
    CRect client;
    combo.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, 126, 96));
}

// The editor on screen: what is typed into the face wraps into the row
// with a soft break, Escape reaches the list (and stores the text), and
// the focus going to the list ends an edit while it going elsewhere keeps it.
TEST_F(XListBoxQt, EditorTypesWrapsAndEndsByEscape)
{
    m_list.SetCurSel(0);
    m_list.EnterEditMode();
    ASSERT_TRUE(m_list.IsEditing());
    auto* face = qobject_cast<QPlainTextEdit*>(uiqt::GetWidget(*m_list.GetEdit()));
    ASSERT_NE(face, nullptr);
    face->setFocus();
    QApplication::processEvents();
    face->moveCursor(QTextCursor::End);
    QTest::keyClicks(face, " und noch viel mehr Text dazu");
    QApplication::processEvents();
    EXPECT_GT(m_list.GetEdit()->GetLineCount(), 1);
    EXPECT_NE(m_list.GetStringAt(0).find('\n'), std::string::npos);
    QTest::keyClick(face, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(m_list.IsEditing());
    std::string stored = m_list.GetStringAt(0);
    stored.erase(std::remove(stored.begin(), stored.end(), '\n'), stored.end());
    EXPECT_EQ(stored, "Größe und Gewicht und noch viel mehr Text dazu");
}

// The editor on screen shows the list's colours, not the face's defaults.
TEST_F(XListBoxQt, TheEditorShowsTheListsColours)
{
    struct CColouredList : public XListBox {
        COLORREF GetBackgroundColor() override { return RGB(250, 240, 200); }
        COLORREF GetForegroundColor() override { return RGB(0, 0, 150); }
    } list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(10, 100, 250, 160), &m_main, 44));
    list.Add(new std::string("Farbe und Schrift"));
    list.SetCurSel(0);
    list.EnterEditMode();
    ASSERT_TRUE(list.IsEditing());
    QWidget* face = uiqt::GetWidget(*list.GetEdit());
    ASSERT_NE(face, nullptr);
    QApplication::processEvents();
    const QImage image = face->grab().toImage();
    const QRect all(0, 0, image.width(), image.height());
    EXPECT_GT(Count(image, all, RGB(250, 240, 200), true), image.width() * image.height() / 2);
    EXPECT_GT(Count(image, all, RGB(0, 0, 150), true), 5) << "the text in the list's colour";
    list.ExitEditMode();
}

// A screen reader reads the list as a list of the rows' shown texts (no
// command bytes), finds a row by its place, and finds the current row as
// the keys move it (the events that tell it so need a reader on the bus:
// the offscreen face has none).
TEST_F(XListBoxQt, AScreenReaderReadsTheRowsAndFollowsTheCurrentOne)
{
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(m_widget);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 5);
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Größe und Gewicht"));
    EXPECT_EQ(list->child(3)->text(QAccessible::Name), QStringLiteral("Čeština tučně"));
    EXPECT_EQ(list->child(3)->role(), QAccessible::ListItem);
    EXPECT_EQ(list->indexOfChild(list->child(2)), 2);
    const QRect second = list->child(1)->rect();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(list->childAt(second.center().x(), second.center().y()), list->child(1));
    EXPECT_TRUE(list->child(4)->state().offscreen || m_list.IsItemVisible(4));

    m_widget->setFocus();
    QApplication::processEvents();
    QTest::keyClick(m_widget, Qt::Key_Down);
    QApplication::processEvents();
    const int current = m_list.CListBox::GetCurSel();
    ASSERT_GE(current, 0);
    EXPECT_EQ(list->focusChild(), list->child(current));
    EXPECT_TRUE(list->child(current)->state().focused);
    EXPECT_TRUE(list->child(current)->state().selected);
    EXPECT_FALSE(list->child(current == 0 ? 1 : 0)->state().focused);

    // Rows that go are no longer read.
    m_list.Delete(4);
    QApplication::processEvents();
    EXPECT_EQ(list->childCount(), 4);
}

// The caret the user puts into the editor with the mouse is where the
// split falls.
TEST_F(XListBoxQt, ASplitFallsAtTheCaretTheMousePlaced)
{
    m_list.SetCurSel(0);
    m_list.EnterEditMode();
    ASSERT_TRUE(m_list.IsEditing());
    auto* face = qobject_cast<QPlainTextEdit*>(uiqt::GetWidget(*m_list.GetEdit()));
    ASSERT_NE(face, nullptr);
    face->setFocus();
    QApplication::processEvents();
    // Between "Größe " and "und Gewicht": the place of character 6.
    QTextCursor at = face->textCursor();
    at.setPosition(6);
    const QPoint point = face->cursorRect(at).center();
    QTest::mouseClick(face->viewport(), Qt::LeftButton, Qt::NoModifier, point);
    QApplication::processEvents();
    ASSERT_EQ(face->textCursor().position(), 6);
    std::string tail;
    ASSERT_TRUE(m_list.ExitEditModeSplit(tail));
    EXPECT_EQ(m_list.GetStringAt(0), "Größe ");
    EXPECT_EQ(tail, "und Gewicht");
}

TEST_F(XListBoxQt, FocusToTheListEndsTheEditFocusElsewhereKeepsIt)
{
    CEdit other;
    ASSERT_TRUE(other.CreateEx(0, WS_CHILD | WS_VISIBLE | WS_TABSTOP, "", CRect(10, 200, 200, 224), &m_main, 43));
    m_list.SetCurSel(1);
    m_list.EnterEditMode();
    QWidget* face = uiqt::GetWidget(*m_list.GetEdit());
    ASSERT_NE(face, nullptr);
    face->setFocus();
    QApplication::processEvents();
    uiqt::GetWidget(other)->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(m_list.IsEditing());
    face->setFocus();
    QApplication::processEvents();
    m_widget->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(m_list.IsEditing());
}

}  // namespace
