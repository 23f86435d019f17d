// The list view and the tree view on the Qt face, offscreen, as a screen
// reader reads them: both paint their own rows, so without their rows told
// a reader finds an empty window. The list's rows carry their first column
// as the name and the others under their headings; the tree's rows are the
// ones shown, with their depth, unfolding and check box; the current row
// follows the keys; a row is found at its place.
#include "platform/gdi/gdi.h"
#include "platform/ui/listctrl.h"
#include "platform/ui/treectrl.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {

// Fixture with a two-column report list beside a tree, both children of one host window that SetUp
// shows last, once the rows are in.
class RowsAccessibleQt : public ::testing::Test {
protected:
    // The application must exist before m_face is built, since the face installs its event filters
    // only on an application it finds.
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, WS_POPUP | WS_CAPTION, "Rows", CRect(0, 0, 420, 300), nullptr, 0));
        ASSERT_TRUE(m_list.CreateEx(0, WS_CHILD | WS_VISIBLE | LVS_REPORT, "", CRect(0, 0, 200, 120), &m_host, 10));
        m_list.InsertColumn(0, "Recipient", LVCFMT_LEFT, 120);
        m_list.InsertColumn(1, "Kind", LVCFMT_LEFT, 80);
        // The last row has no kind, which covers the empty description.
        const char* rows[][2] = {{"Ann Smith", "Delivery"}, {"Friends", "Group"}, {"bo@example.org", ""}};
        for (const auto& row : rows) {
            // Inserting at the current count appends, and the returned index addresses the same
            // row for its second column.
            const int at = m_list.InsertItem(m_list.GetItemCount(), row[0]);
            m_list.SetItemText(at, 1, row[1]);
        }
        ASSERT_TRUE(m_tree.CreateEx(0, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_CHECKBOXES, "",
                                    CRect(210, 0, 410, 120), &m_host, 11));
        m_mail = m_tree.InsertItem("Mail");
        // Inbox goes under Mail, which is left collapsed, so the tree starts with two shown rows
        // out of three items.
        m_inbox = m_tree.InsertItem("Inbox", m_mail);
        m_notes = m_tree.InsertItem("Notes");
        m_tree.SetCheck(m_notes, TRUE);
        QWidget* host = uiqt::GetWidget(m_host);
        host->show();
        ASSERT_TRUE(testsupport::RunQtUntil([host] { return host->isVisible(); }));
    }

    // Members are built in this order and destroyed in reverse, so the face is there to realise
    // the windows and outlives them.
    uiqt::CQtFace m_face;
    CWnd m_host;
    CListCtrl m_list;
    CTreeCtrl m_tree;
    HTREEITEM m_mail = nullptr, m_inbox = nullptr, m_notes = nullptr;
};

// Queries the list through QAccessible, then moves the focus by key and deletes a row, to see that
// the same interface follows both changes.
TEST_F(RowsAccessibleQt, AReaderReadsTheListsRowsAndFollowsTheFocusedOne)
{
    QWidget* widget = uiqt::GetWidget(m_list);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    ASSERT_EQ(list->childCount(), 3);
    struct Row {
        const char* name;
        const char* description;
    };
    // A description is the second column's heading and text, as in "Kind: Group"; an empty cell
    // gives an empty string, without the heading.
    const Row rows[] = {{"Ann Smith", "Kind: Delivery"}, {"Friends", "Kind: Group"}, {"bo@example.org", ""}};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* row = list->child(i);
        ASSERT_NE(row, nullptr) << i;
        EXPECT_EQ(row->text(QAccessible::Name), QString::fromUtf8(rows[i].name)) << i;
        EXPECT_EQ(row->text(QAccessible::Description), QString::fromUtf8(rows[i].description)) << i;
    }
    // Both rect and childAt use screen coordinates, so the centre of a row can be passed back
    // without mapping.
    const QRect second = list->child(1)->rect();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(list->childAt(second.center().x(), second.center().y()), list->child(1));

    widget->setFocus();
    // The Down key needs a row to start from: with row 0 focused and selected, it should land on
    // row 1.
    m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    QApplication::processEvents();
    QTest::keyClick(widget, Qt::Key_Down);
    QApplication::processEvents();
    // The control's own focus is checked first, so a failure after this points at what the reader
    // is told and not at the key handling.
    ASSERT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 1);
    EXPECT_EQ(list->focusChild(), list->child(1));
    EXPECT_TRUE(list->child(1)->state().selected);
    EXPECT_FALSE(list->child(0)->state().selected);

    // With Ann Smith gone, Friends moves from index 1 to index 0 and two rows remain.
    m_list.DeleteItem(0);
    QApplication::processEvents();
    ASSERT_EQ(list->childCount(), 2) << "a deleted row is not read";
    EXPECT_EQ(list->child(0)->text(QAccessible::Name), QStringLiteral("Friends"));
}

// Reads the tree collapsed, then unfolded, then moves and checks by key, with the row indexes
// shifting as Inbox appears.
TEST_F(RowsAccessibleQt, AReaderReadsTheTreesShownRowsWithDepthAndCheck)
{
    QWidget* widget = uiqt::GetWidget(m_tree);
    ASSERT_NE(widget, nullptr);
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    ASSERT_EQ(tree->childCount(), 2) << "a collapsed item's children are not read";
    EXPECT_EQ(tree->child(0)->text(QAccessible::Name), QStringLiteral("Mail"));
    EXPECT_TRUE(tree->child(0)->state().expandable);
    EXPECT_TRUE(tree->child(0)->state().collapsed);
    // The check box is told as the row's value; SetUp checked Notes alone.
    EXPECT_EQ(tree->child(0)->text(QAccessible::Value), QStringLiteral("not checked"));
    EXPECT_EQ(tree->child(1)->text(QAccessible::Name), QStringLiteral("Notes"));
    EXPECT_EQ(tree->child(1)->text(QAccessible::Value), QStringLiteral("checked"));

    // Unfolding puts Inbox between the other two, so the rows are now Mail 0, Inbox 1, Notes 2.
    m_tree.Expand(m_mail, TVE_EXPAND);
    QApplication::processEvents();
    ASSERT_EQ(tree->childCount(), 3);
    EXPECT_EQ(tree->child(1)->text(QAccessible::Name), QStringLiteral("Inbox"));
    EXPECT_TRUE(tree->child(0)->state().expanded);
    const QRect inbox = tree->child(1)->rect();
    ASSERT_FALSE(inbox.isEmpty());
    EXPECT_EQ(tree->childAt(inbox.center().x(), inbox.center().y()), tree->child(1));

    widget->setFocus();
    m_tree.SelectItem(m_mail);
    QApplication::processEvents();
    QTest::keyClick(widget, Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_EQ(m_tree.GetSelectedItem(), m_inbox);
    EXPECT_EQ(tree->focusChild(), tree->child(1));
    // Space acts on the selected Inbox, which nothing has checked so far, so its value turns to
    // "checked".
    QTest::keyClick(widget, Qt::Key_Space);
    QApplication::processEvents();
    EXPECT_EQ(tree->child(1)->text(QAccessible::Value), QStringLiteral("checked"));
}

}  // namespace
