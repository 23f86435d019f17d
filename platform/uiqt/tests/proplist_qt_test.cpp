// The property list on the Qt face, offscreen: its rows paint (groups in
// the face colour, the selected name in the highlight, values as text),
// a click on a choice puts Qt's combo box over the value and its pick
// reaches the parent, a text typed into the in-place edit is taken by
// Return, and the picture is kept for people to look at.
#include "platform/gdi/gdi.h"
#include "platform/ui/proplist.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/sysmetrics.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <string>
#include <vector>

namespace {

// Turns Qt's pixel into a COLORREF so it can be compared with GetSysColor. The two keep red and
// blue at opposite ends of the number, so comparing the raw values would mix those colours up;
// alpha is dropped.
COLORREF PixelAt(const QImage& image, QPoint at)
{
    const QRgb pixel = image.pixel(at);
    return RGB(qRed(pixel), qGreen(pixel), qBlue(pixel));
}

// Counts the pixels whose match with the colour comes out as asked: true counts the matches, false
// the others, so the two counts of one area add up to its size. QRect's bottom and right are
// inclusive (top 0, height 20 gives bottom 19), hence the <= in both loops.
int Count(const QImage& image, const QRect& area, COLORREF color, bool equal)
{
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            found += (PixelAt(image, QPoint(x, y)) == color) == equal;
    }
    return found;
}

class CHost : public CWnd {
public:
    // Created without WS_VISIBLE, so SetUp has to show the widget itself. The 360 by 340 rectangle
    // leaves room for the list at (8, 8) to (328, 300).
    CHost() { CreateEx(0, WS_POPUP | WS_CAPTION, "Properties", CRect(0, 0, 360, 340), nullptr, 0); }
    std::vector<std::string> m_changes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The property is read while the message is being handled, so the noted text proves that
        // it already holds its new value when the parent is told.
        if (message == BCGM_PROPERTY_CHANGED) {
            auto* prop = reinterpret_cast<CBCGPProp*>(lParam);
            m_changes.push_back(prop->GetName() + "=" + prop->FormatProperty());
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// An item whose in-place edit is a password edit, as a password item makes it.
class CSecretProp : public CBCGPProp {
public:
    CSecretProp() : CBCGPProp("Secret", _variant_t("s3cret-word"), "Hidden", 30) {}
    CWnd* CreateInPlaceEdit(CRect rectEdit, BOOL& defaultFormat) override
    {
        CEdit* edit = CBCGPPropList::MakeInPlaceEdit(*m_pWndList, WS_VISIBLE | ES_AUTOHSCROLL, rectEdit, 3);
        // The message goes to the edit's window and has to reach the Qt widget behind it; the
        // clipboard test checks this through the line edit's echo mode.
        if (edit)
            edit->SendMessage(EM_SETPASSWORDCHAR, '*');
        defaultFormat = TRUE;
        return edit;
    }
};

class PropListQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // Builds five rows in this order: View, Week view with End time and Name below it, Secret. The
    // screen reader test finds rows by index, so a new or moved property changes its numbers. The
    // properties are handed to the list or the group; the fixture keeps plain pointers and deletes
    // none.
    void SetUp() override
    {
        ASSERT_TRUE(m_list.Create(WS_VISIBLE, CRect(8, 8, 328, 300), &m_host, 1));
        m_list.EnableHeaderCtrl(FALSE);
        m_list.EnableDescriptionArea();
        m_list.SetVSDotNetLook();
        m_view = new CBCGPProp("View", _variant_t("Week"), "Modify type", 0);
        // The order gives the combo box its indexes: Week is 2 and Month is 3, which the click
        // test picks by number.
        for (const char* option : {"Day", "Work Week", "Week", "Month"})
            m_view->AddOption(option);
        m_view->AllowEdit(FALSE);
        m_list.AddProperty(m_view);
        m_group = new CBCGPProp("Week view", 100);
        m_end = new CBCGPProp("End time", _variant_t(true), "Show end time", 9);
        m_group->AddSubItem(m_end);
        m_name = new CBCGPProp("Name", _variant_t("Größe"), "A text of our own", 20);
        m_group->AddSubItem(m_name);
        m_list.AddProperty(m_group);
        m_secret = new CSecretProp;
        m_list.AddProperty(m_secret);

        QWidget* host = uiqt::GetWidget(m_host);
        host->show();
        ASSERT_TRUE(testsupport::RunQtUntil([host] { return host->isVisible(); }));
        m_widget = uiqt::GetWidget(m_list);
        ASSERT_NE(m_widget, nullptr);
    }
    QImage Grab()
    {
        // Delivers what is still posted first, so that the picture shows the state the test has
        // just set.
        QApplication::processEvents();
        return m_widget->grab().toImage();
    }
    // The in-place edit on screen, null when none shows.
    QLineEdit* VisibleEdit() const
    {
        // The search goes through all levels of children and also finds hidden edits, so
        // visibility decides.
        for (QLineEdit* found : m_widget->findChildren<QLineEdit*>()) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // A CRect's right and bottom lie outside it while QRect's are inside, so the size is passed
    // and not the corners: (8, 8, 328, 300) becomes 320 by 292.
    static QRect Area(const CRect& rect) { return QRect(rect.left, rect.top, rect.Width(), rect.Height()); }
    // The part of the row where the name stands. It starts one row height in for a top item and
    // two for a sub-item, plus one pixel: with rows of 20 pixels a sub-item's area begins 41
    // pixels from the row's left. The column's last pixel and the row's bottom line are left out.
    QRect NameArea(CBCGPProp* prop) const
    {
        CRect rect = prop->GetRect();
        rect.left += (prop->GetParent() ? 2 : 1) * m_list.GetRowHeight() + 1;
        rect.right = m_list.GetPropertyColumnWidth() - 1;
        rect.bottom -= 1;
        return Area(rect);
    }
    // The part of the row right of the name column. The tests count its pixels and also click its
    // centre to start editing.
    QRect ValueArea(CBCGPProp* prop) const
    {
        CRect rect = prop->GetRect();
        rect.left = m_list.GetPropertyColumnWidth() + 2;
        rect.bottom -= 1;
        return Area(rect);
    }

    // Declared before the host and the list, so the face exists when they create their windows and
    // is destroyed after them.
    uiqt::CQtFace m_face;
    CHost m_host;
    CBCGPPropList m_list;
    CBCGPProp* m_view = nullptr;
    CBCGPProp* m_group = nullptr;
    CBCGPProp* m_end = nullptr;
    CBCGPProp* m_name = nullptr;
    CBCGPProp* m_secret = nullptr;
    QWidget* m_widget = nullptr;
};

TEST_F(PropListQt, RowsPaintGroupsNamesAndValues)
{
    m_list.SetFocus();
    // Both the highlight and the description area checked below follow from this selection, so it
    // comes before the picture is taken.
    m_list.SetCurSel(m_name);
    const QImage image = Grab();
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    // The group's row is in the face colour, apart from its bold name.
    CRect groupRow = m_group->GetRect();
    groupRow.bottom -= 1;
    // More than half of the row must be plain face colour; the next check wants over 20 other
    // pixels, which the name supplies. A row of 300 by 19 pixels needs more than 2850.
    EXPECT_GT(Count(image, Area(groupRow), GetSysColor(COLOR_BTNFACE), true), groupRow.Width() * groupRow.Height() / 2);
    EXPECT_GT(Count(image, Area(groupRow), GetSysColor(COLOR_BTNFACE), false), 20);
    // Every value is text on the window colour.
    for (CBCGPProp* prop : {m_view, m_end, m_name}) {
        SCOPED_TRACE(prop->GetName());
        const QRect value = ValueArea(prop);
        // Some pixels must differ, or no text was drawn, and over half must be the window colour,
        // or the value was filled with something else.
        EXPECT_GT(Count(image, value, window, false), 15);
        EXPECT_GT(Count(image, value, window, true), value.width() * value.height() / 2);
    }
    // The selected name lies in the highlight.
    const QRect name = NameArea(m_name);
    EXPECT_GT(Count(image, name, GetSysColor(COLOR_HIGHLIGHT), true), name.width() * name.height() / 2);
    // End time is a neighbour in the same group, so one highlighted pixel here would mean the
    // selection spilled over.
    EXPECT_EQ(Count(image, NameArea(m_end), GetSysColor(COLOR_HIGHLIGHT), true), 0);
    // The description area names the selected item.
    const QRect description = Area(m_list.GetDescriptionRect());
    EXPECT_GT(Count(image, description, GetSysColor(COLOR_BTNFACE), false), 40);
    // QImage::save does not create folders, so the folder is made first.
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(QBX_SCREENSHOT_DIR "/proplist_rows.png")));
}

TEST_F(PropListQt, AClickOnAChoiceShowsQtsComboOverTheValue)
{
    QTest::mouseClick(m_widget, Qt::LeftButton, Qt::NoModifier, ValueArea(m_view).center());
    QApplication::processEvents();
    QComboBox* combo = nullptr;
    for (QComboBox* found : m_widget->findChildren<QComboBox*>()) {
        if (found->isVisible())
            combo = found;
    }
    ASSERT_NE(combo, nullptr);
    // The combo's geometry is relative to its parent and the value's area to the list's widget, so
    // the two compare directly when the combo is a child of the list.
    EXPECT_TRUE(combo->geometry().contains(ValueArea(m_view).center()));
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), "Week");
    combo->setCurrentIndex(3);
    // Qt emits activated for a user's pick and not for setCurrentIndex, so the test emits it
    // itself after moving the index.
    emit combo->activated(3);
    QApplication::processEvents();
    // Comparing the whole vector also fails when the parent is told twice.
    EXPECT_EQ(m_host.m_changes, std::vector<std::string>{"View=Month"});
    EXPECT_EQ(m_view->FormatProperty(), "Month");
}

// A screen reader reads the list as a tree of the rows shown: each with its
// name, its value and description, sub-items below their open group; the
// current row follows the keys.
TEST_F(PropListQt, AScreenReaderReadsTheRowsShownAsATree)
{
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(m_widget);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    m_group->Expand(TRUE);
    // With the group open the rows are View 0, Week view 1, End time 2, Name 3 and Secret 4.
    ASSERT_EQ(tree->childCount(), 5);
    QAccessibleInterface* view = tree->child(0);
    EXPECT_EQ(view->role(), QAccessible::TreeItem);
    EXPECT_EQ(view->text(QAccessible::Name), QStringLiteral("View"));
    EXPECT_EQ(view->text(QAccessible::Value), QStringLiteral("Week"));
    // The description joins the value and the property's own description with a full stop and a
    // space.
    EXPECT_EQ(view->text(QAccessible::Description), QStringLiteral("Week. Modify type"));
    QAccessibleInterface* group = tree->child(1);
    EXPECT_EQ(group->text(QAccessible::Name), QStringLiteral("Week view"));
    EXPECT_TRUE(group->state().expandable);
    EXPECT_TRUE(group->state().expanded);
    EXPECT_EQ(tree->child(3)->text(QAccessible::Value), QStringLiteral("Größe"));
    const QRect name = tree->child(3)->rect();
    ASSERT_FALSE(name.isEmpty());
    // The rectangle and childAt both use screen coordinates. The same pointer has to come back, so
    // a row must keep its one interface between calls.
    EXPECT_EQ(tree->childAt(name.center().x(), name.center().y()), tree->child(3));

    m_widget->setFocus();
    m_list.SetCurSel(m_view);
    QApplication::processEvents();
    QTest::keyClick(m_widget, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(m_list.GetCurSel(), m_group);
    // The focus is asked from both sides: the tree names its focused child, and that child's own
    // state says so too.
    EXPECT_EQ(tree->focusChild(), tree->child(1));
    EXPECT_TRUE(tree->child(1)->state().focused);

    m_group->Expand(FALSE);
    QApplication::processEvents();
    ASSERT_EQ(tree->childCount(), 3) << "a closed group's sub-items are not read";
    // With End time and Name gone, Secret moves up from index 4 to 2.
    EXPECT_EQ(tree->child(2)->text(QAccessible::Name), QStringLiteral("Secret"));
    EXPECT_TRUE(tree->child(1)->state().collapsed);
}

TEST_F(PropListQt, ReturnTakesTheTypedText)
{
    QTest::mouseClick(m_widget, Qt::LeftButton, Qt::NoModifier, ValueArea(m_name).center());
    QApplication::processEvents();
    QLineEdit* line = VisibleEdit();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QString::fromUtf8("Größe"));
    // With everything selected, the first typed letter replaces the old value instead of adding to
    // it.
    line->selectAll();
    // Keys that carry their text, as an input method gives them.
    for (const QChar character : QString::fromUtf8("Ελληνικά")) {
        // The key code is 0, so the text alone says which letter was typed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(line, &press);
    }
    QTest::keyClick(line, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(m_name->IsInPlaceEditing());
    EXPECT_EQ(m_name->FormatProperty(), "Ελληνικά");
    // Eight letters were typed but one change is told, so the parent hears of the finished value
    // and not of each key.
    EXPECT_EQ(m_host.m_changes, std::vector<std::string>{"Name=Ελληνικά"});
    // The edit went with the editing.
    EXPECT_EQ(VisibleEdit(), nullptr);
}

TEST_F(PropListQt, APasswordEditNeverHandsItsTextToTheClipboard)
{
    // A known text is put there first, so that anything copied later would show as a difference.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    QTest::mouseClick(m_widget, Qt::LeftButton, Qt::NoModifier, ValueArea(m_secret).center());
    QApplication::processEvents();
    QLineEdit* line = VisibleEdit();
    ASSERT_NE(line, nullptr);
    // Checked before the copy keys, because their result means something only if the edit really
    // is masked.
    EXPECT_EQ(line->echoMode(), QLineEdit::Password);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_X, Qt::ControlModifier);
    QApplication::processEvents();
    // A cut takes the text away without copying it.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));
}

}  // namespace
