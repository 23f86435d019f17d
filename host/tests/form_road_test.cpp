// A database made by qbx with a field of every kind qbx offers, opened in
// the desktop program offscreen in its form: every field stands at its
// place with its label inked beside it; a user types text, a number and an
// amount, picks a combo entry, ticks the check box, sets a date and goes
// round the fields with Tab; switching the record stores what was typed. In
// fresh processes Python's csv reads the values from qbx's delimited export
// and Debian's dbfread agrees with its dBASE table.
#include "host/common/HostOptions.h"
#include "host/quillbox/FormItemCommands.h"
#include "host/quillbox/ItemCommands.h"
#include "host/quillbox/ItemPane.h"
#include "host/tests/desktoproad.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/tree/Element.h"
#include "itempanes/DBTerEditFieldWnd.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/FieldWnd.h"
#include "itempanes/FormBaseWnd.h"
#include "itempanes/QBTerView.h"
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtpeer.h"
#include "selector/SelectorWidget.h"
#include "selector/SelectorWnd.h"
#include "tests/support/testfolders.h"
#include "tests/support/qtwait.h"
#include "tests/support/testprocess.h"
#include "widgetkit/EditComboValuesDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDir>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using hosttest::Qbx;
using hosttest::InkIn;
using hosttest::TypeKeys;

// The captions of the fields, in field order, and their kinds for qbx.
struct FieldKind {
    const char* caption;
    const char* kind;
};
constexpr FieldKind kFields[] = {{"Name", "text"},    {"Count", "number"}, {"Price", "currency"},
                                 {"Colour", "combo"}, {"Done", "check"},   {"Due", "date"}};
constexpr int kName = 0, kCount = 1, kPrice = 2, kColour = 3, kDone = 4, kDue = 5;

// The default data file with the database "Stock" and two records; the
// database's identifier.
std::string MakeStock()
{
    const std::string file = hosttest::NewDefaultDataFile();
    const std::string db = Qbx({"add", file, "--kind", "database", "--caption", "Stock"});
    for (const FieldKind& field : kFields) {
        std::vector<std::string> args{"field", file, db, "--kind", field.kind, "--caption", field.caption};
        if (std::string(field.kind) == "combo")
            args.insert(args.end(), {"--choices", "red|green|blue"});
        Qbx(args);
    }
    Qbx({"record", file, db, "Name=Bolt"});
    Qbx({"record", file, db, "Name=Nut", "Count=7", "Colour=blue"});
    return db;
}

// Offscreen and on an X server, each run's own pictures.
void SaveScreenshot(QWidget& widget, const char* name)
{
    const std::string prefix = qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen" ? "formroad_" : "formroad_x11_";
    EXPECT_TRUE(hosttest::SaveScreenshot(widget, QBX_SCREENSHOT_DIR, (prefix + name).c_str()));
}

class FormRoad : public hosttest::DesktopRoad {
protected:
    std::string MakeData() override { return MakeStock(); }
    CFormBase* Database()
    {
        return dynamic_cast<CFormBase*>(Item(m_sItem));
    }
    CDatabaseWnd* FormWindow()
    {
        CFormBase* base = Database();
        return base ? dynamic_cast<CDatabaseWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*base)) : nullptr;
    }
    CDBFieldWnd* FieldWindow(int i) { return FormWindow()->FindFieldWnd(Database()->GetField(i)); }
    QWidget* ControlWidget(int i)
    {
        CDBFieldWnd* wnd = FieldWindow(i);
        if (auto* edit = dynamic_cast<CDBTerEditFieldWnd*>(wnd))
            return edit->GetEditor() ? uiqt::GetWidget(*edit->GetEditor()) : nullptr;
        return wnd && wnd->GetControl() ? uiqt::GetWidget(*wnd->GetControl()) : nullptr;
    }
    // Into a rich-text field: a click at the end of its text, then the keys.
    void TypeInto(int i, const QString& keys)
    {
        auto* view = dynamic_cast<CQBTerView*>(ControlWidget(i));
        ASSERT_NE(view, nullptr) << kFields[i].caption;
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 5, 5));
        QCoreApplication::processEvents();
        for (const QChar ch : keys) {
            if (ch == '\b')
                QTest::keyClick(view, Qt::Key_Backspace);
            else
                TypeKeys(*view, QString(ch));
        }
        QCoreApplication::processEvents();
    }
    std::string Shown(int i)
    {
        auto* edit = dynamic_cast<CDBTerEditFieldWnd*>(FieldWindow(i));
        return edit && edit->GetEditor() ? edit->GetEditor()->GetPlainText() : "<none>";
    }
    std::string Stored(int record, int field) { return Database()->GetField(field)->GetDBValue(record).GetCommonValue(false); }
};

TEST_F(FormRoad, WhatIsTypedIntoTheFormIsStoredAndReadByCsvAndDbfread)
{
    ASSERT_NE(Database(), nullptr);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    CDatabaseWnd* form = FormWindow();
    ASSERT_NE(form, nullptr) << "the database opens in its form";
    QWidget* surface = uiqt::GetWidget(*form);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isVisible());
    ASSERT_EQ(form->GetFieldWnds().size(), std::size(kFields));
    EXPECT_EQ(Database()->GetCurRecordI(), 0);

    // Each field at its place, its label inked beside the control.
    const QImage picture = surface->grab().toImage();
    for (int i = 0; i < static_cast<int>(std::size(kFields)); ++i) {
        SCOPED_TRACE(kFields[i].caption);
        CDBFieldWnd* wnd = FieldWindow(i);
        ASSERT_NE(wnd, nullptr);
        QWidget* control = ControlWidget(i);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        const QRect at(control->mapTo(surface, QPoint(0, 0)), control->size());
        const CRect stored = wnd->GetStoredControlRect();
        // Within the stored rectangle (the control's grown by 2), where the
        // label and the caption strip measured in the desktop's font leave it.
        const QRect place(stored.left - 2, stored.top - 2, stored.Width() + 4, stored.Height() + 4);
        EXPECT_TRUE(place.contains(at)) << "the stored place";
        QWidget* label = uiqt::GetWidget(wnd->GetLabel());
        ASSERT_NE(label, nullptr);
        const QRect labelAt(label->mapTo(surface, QPoint(0, 0)), label->size());
        if (wnd->GetLabelPos() == 1)
            EXPECT_LE(labelAt.bottom(), at.top()) << "above";
        else
            EXPECT_LE(labelAt.right(), at.left()) << "beside";
        EXPECT_GT(InkIn(picture, labelAt), 10) << "the caption is drawn";
    }
    SaveScreenshot(*m_pWindow, "opened.png");

    // Text, a number with a refused letter, an amount with a refused third
    // decimal.
    TypeInto(kName, " M8");
    EXPECT_EQ(Shown(kName), "Bolt M8");
    TypeInto(kCount, "\b12x");
    EXPECT_EQ(Shown(kCount), "12");
    TypeInto(kPrice, "\b3.456");
    EXPECT_EQ(Shown(kPrice), "3.45");

    // The combo box's next entries by the keys, the check box by a click, a
    // date in the date field.
    auto* combo = qobject_cast<QComboBox*>(ControlWidget(kColour));
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->currentText(), "green");
    EXPECT_LE(combo->height(), combo->sizeHint().height()) << "the box shows its face, not its list's room";
    auto* check = qobject_cast<QCheckBox*>(ControlWidget(kDone));
    ASSERT_NE(check, nullptr);
    QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(check->height() / 2, check->height() / 2));
    EXPECT_TRUE(check->isChecked());
    auto* date = qobject_cast<QDateEdit*>(ControlWidget(kDue));
    ASSERT_NE(date, nullptr);
    date->setFocus();
    date->setDate(QDate(2026, 3, 5));
    QCoreApplication::processEvents();

    // Tab from the last field goes round to the first.
    QTest::keyClick(date, Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->GetActiveFieldWnd(), FieldWindow(kName));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus && (focus == ControlWidget(kName) || ControlWidget(kName)->isAncestorOf(focus)));
    SaveScreenshot(*m_pWindow, "typed.png");

    // Switching to the other record stores the first.
    form->ShowRecord(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored(0, kName), "Bolt M8");
    EXPECT_EQ(Stored(0, kCount), "12");
    EXPECT_EQ(Stored(0, kPrice), "3.45");
    EXPECT_EQ(Stored(0, kColour), "green");
    EXPECT_EQ(Stored(0, kDone), "1");
    EXPECT_EQ(Shown(kName), "Nut") << "the second record is shown";
    EXPECT_EQ(Shown(kCount), "7");
    auto* shownCheck = qobject_cast<QCheckBox*>(ControlWidget(kDone));
    ASSERT_NE(shownCheck, nullptr);
    EXPECT_FALSE(shownCheck->isChecked());
    EXPECT_EQ(Stored(1, kPrice), "") << "the second record keeps its own";
    Quit();

    // Fresh processes read what was typed.
    const std::string file = qbxhost::GetDefaultDataFile();
    const std::string folder = testsupport::MakeTempFolder("formroad");
    Qbx({"export", file, m_sItem, "--text", folder + "/stock.csv"});
    // The dates as the user's short layout writes them, read back by Python's.
    const std::string csv = RunProgram(
        {QBX_PYTHON3, "-c",
         "import csv, datetime, locale, sys\n"
         "locale.setlocale(locale.LC_TIME, '')\n"
         "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
         "    if row[5] and row[5] != 'Due':\n"
         "        row[5] = datetime.datetime.strptime(row[5], '%x').date().isoformat()\n"
         "    print('|'.join(row))\n",
         folder + "/stock.csv"});
    EXPECT_EQ(csv, "0:Name|Count|Price|Colour|Done|Due\nBolt M8|12|3.45|green|1|2026-03-05\nNut|7||blue||\n");
    Qbx({"export", file, m_sItem, folder + "/stock.dbf"});
    const std::string dbf = RunProgram({QBX_PYTHON3, "-c",
                                        "import sys\n"
                                        "from dbfread import DBF\n"
                                        "for r in DBF(sys.argv[1], encoding='cp850'):\n"
                                        "    print('|'.join(str(v) for v in r.values()))\n",
                                        folder + "/stock.dbf"});
    EXPECT_EQ(dbf, "0:Bolt M8|12.0|3.45|green|True|2026-03-05\nNut|7.0|None|blue|None|None\n");
}

// Esc in the check box and in the combo box (controls Qt draws) leaves the
// form for the Selector, as in the rich-text fields; the combo field's
// Edit Values... gives its box a new entry, chosen as the default, which
// the record keeps and a fresh qbx reads.
TEST_F(FormRoad, EscLeavesTheComboAndCheckFieldsAndEditValuesAddsAnEntry)
{
    ASSERT_NE(Database(), nullptr);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    ASSERT_NE(FormWindow(), nullptr);
    QWidget* tree = Frame()->GetItemTree();
    ASSERT_NE(tree, nullptr);
    for (const int i : {kColour, kDone}) {
        SCOPED_TRACE(kFields[i].caption);
        QWidget* control = ControlWidget(i);
        ASSERT_NE(control, nullptr);
        control->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_TRUE(testsupport::RunQtUntil([&] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == tree || tree->isAncestorOf(focus));
        })) << "the Selector has the keys";
    }

    using V = CEditComboValuesDlg;
    m_prompt.QueueDialogScript([](CDialog& values) {
        values.SetDlgItemText(V::kEntryId, "black");
        values.SendMessage(WM_COMMAND, MAKEWPARAM(V::kAddId, BN_CLICKED), 0);
        values.SendMessage(WM_COMMAND, MAKEWPARAM(V::kDefaultId, BN_CLICKED), 0);
        return IDOK;
    });
    FieldWindow(kColour)->SendMessage(WM_COMMAND, ID_FIELD_EDIT_VALUES);
    auto* combo = qobject_cast<QComboBox*>(ControlWidget(kColour));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 4);
    EXPECT_EQ(combo->currentText(), "black");
    EXPECT_EQ(Stored(0, kColour), "black");
    std::vector<std::string> list;
    Database()->GetField(kColour)->GetDefaultDBValue().GetComboList(list);
    EXPECT_EQ(list, (std::vector<std::string>{"red", "green", "blue", "black"}));
    Quit();

    const std::string folder = testsupport::MakeTempFolder("formroad_values");
    Qbx({"export", qbxhost::GetDefaultDataFile(), m_sItem, "--text", folder + "/stock.csv"});
    const std::string csv = testsupport::ReadFile(folder + "/stock.csv");
    EXPECT_NE(csv.find("Bolt,,,black,"), std::string::npos) << csv;
}

// Rows of the database dragged in the Selector with Shift (a move): a
// field below the last field, then, in record mode, a record below the
// other. Each move is one step of Undo, and a fresh qbx reads the order.
TEST_F(FormRoad, AFieldAndARecordDraggedInTheSelectorMoveOneUndoStepEach)
{
    CFormBase* base = Database();
    ASSERT_NE(base, nullptr);
    ASSERT_TRUE(Frame()->SelectNode(base->GetID()));
    QCoreApplication::processEvents();
    CSelectorWidget* tree = Frame()->GetItemTree();
    ASSERT_NE(tree, nullptr);
    CSelectorWnd& selector = tree->GetSelector();
    ASSERT_TRUE(selector.Expand(base->GetID(), false));
    QCoreApplication::processEvents();
    auto fields = [&] {
        std::string order;
        for (int f = 0; f < base->GetCountField(); ++f)
            order += (f ? " " : "") + base->GetField(f)->GetCaption();
        return order;
    };
    auto records = [&] {
        std::string order;
        // The names, wherever the field stands by then.
        for (int f = 0; f < base->GetCountField(); ++f)
            if (base->GetField(f)->GetCaption() == "Name")
                for (int r = 0; r < base->GetCountRecord(); ++r)
                    order += (r ? " " : "") + Stored(r, f);
        return order;
    };
    // Pressed on the row, pulled away, dropped on the lower edge of the
    // other row with Shift held.
    auto drag = [&](const CNode* row, const CNode* onto) {
        const int from = selector.GetItemIndexByNodeID(row->GetID());
        const int to = selector.GetItemIndexByNodeID(onto->GetID());
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        const QPoint press(tree->GetCaptionLeft(from) + 4, tree->GetRowRect(from).center().y());
        const QPoint drop(tree->GetCaptionLeft(to) + 4, tree->GetRowRect(to).bottom() - 1);
        bool dropped = false;
        tree->SetDragRunner([&](QDrag& started, Qt::DropActions supported, Qt::DropAction) {
            // A drop within 200 ms of the start would count as no drag.
            QThread::msleep(220);
            const QMimeData* data = started.mimeData();
            QDragEnterEvent enter(drop, supported, data, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(tree->viewport(), &enter);
            QDragMoveEvent over(drop, supported, data, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(tree->viewport(), &over);
            QDropEvent done(QPointF(drop), supported, data, Qt::LeftButton, Qt::ShiftModifier);
            QApplication::sendEvent(tree->viewport(), &done);
            dropped = done.isAccepted();
            return dropped ? done.dropAction() : Qt::IgnoreAction;
        });
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, press);
        const QPoint away = press + QPoint(0, 2 * tree->GetRowHeight());
        QMouseEvent pulled(QEvent::MouseMove, QPointF(away), tree->viewport()->mapToGlobal(QPointF(away)), Qt::NoButton,
                           Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree->viewport(), &pulled);
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, away);
        tree->SetDragRunner({});
        QCoreApplication::processEvents();
        EXPECT_TRUE(dropped);
    };
    auto keys = [&](Qt::Key key) {
        tree->setFocus();
        QTest::keyClick(tree, key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    };

    base->SetRecordMode(false, false);
    QCoreApplication::processEvents();
    drag(base->GetField(kName), base->GetField(kDue));
    EXPECT_EQ(fields(), "Count Price Colour Done Due Name");
    EXPECT_EQ(base->GetCountField(), 6) << "moved, not copied";

    base->SetRecordMode(true, false);
    QCoreApplication::processEvents();
    ASSERT_EQ(records(), "Bolt Nut");
    drag(base->GetRecord(0), base->GetRecord(1));
    EXPECT_EQ(records(), "Nut Bolt");
    EXPECT_EQ(base->GetCountRecord(), 2);

    // One step each: the first Undo takes back the record's move only.
    keys(Qt::Key_Z);
    EXPECT_EQ(records(), "Bolt Nut");
    EXPECT_EQ(fields(), "Count Price Colour Done Due Name");
    keys(Qt::Key_Y);
    EXPECT_EQ(records(), "Nut Bolt");
    Quit();

    const std::string folder = testsupport::MakeTempFolder("formroad_drag");
    Qbx({"export", qbxhost::GetDefaultDataFile(), m_sItem, "--text", folder + "/stock.csv"});
    const std::string csv = RunProgram({QBX_PYTHON3, "-c",
                                        "import csv, sys\n"
                                        "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                        "    print('|'.join((row[0], row[5])))\n",
                                        folder + "/stock.csv"});
    EXPECT_EQ(csv, "0:Count|Name\n7|Nut\n|Bolt\n");
    std::filesystem::remove_all(folder);
}

// The edit commands of a form reached as a user reaches them: the Edit
// menu's rows act on the focused field, the Selector's own rows when the
// Selector has the keys; the form's right-click menu holds the item menu
// with the database's rows, its edit rows act on the field, and a host row
// (New Record) reaches the main window.
TEST_F(FormRoad, TheEditMenuAndTheFormsMenuReachTheFocusedFieldOrTheSelector)
{
    ASSERT_NE(Database(), nullptr);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    CDatabaseWnd* form = FormWindow();
    ASSERT_NE(form, nullptr);
    QClipboard* clipboard = QGuiApplication::clipboard();
    auto run = [&](UINT id) {
        ASSERT_TRUE(hosttest::IsCommandEnabled(m_pWindow, id)) << id;
        hosttest::ActionOf(m_pWindow, id)->trigger();
        QCoreApplication::processEvents();
    };
    TypeInto(kName, "");
    ASSERT_EQ(Shown(kName), "Bolt");
    clipboard->clear();
    EXPECT_FALSE(hosttest::IsCommandEnabled(m_pWindow, ID_EDIT_COPY)) << "nothing selected in the field";

    struct Step {
        UINT command;
        const char* shown;
        const char* clipboard;
    };
    const Step steps[] = {{quillbox::ID_EDIT_SELECT_ALL, "Bolt", ""},
                          {ID_EDIT_COPY, "Bolt", "Bolt"},
                          {ID_EDIT_CUT, "", "Bolt"},
                          {ID_EDIT_PASTE, "Bolt", "Bolt"},
                          {ID_EDIT_PASTE, "BoltBolt", "Bolt"}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        run(step.command);
        EXPECT_EQ(Shown(kName), step.shown);
        EXPECT_EQ(clipboard->text().toStdString(), step.clipboard);
    }

    // With the keys in the Selector, Copy takes its current row (the
    // field last worked in) as an item, not the field's text.
    CSelectorWidget* tree = Frame()->GetItemTree();
    ASSERT_NE(tree, nullptr);
    tree->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tree->hasFocus());
    const auto* current = dynamic_cast<const CElement*>(tree->GetSelector().GetCurrentNode());
    ASSERT_NE(current, nullptr);
    run(ID_EDIT_COPY);
    EXPECT_NE(clipboard->text().toStdString().find(current->GetCaption()), std::string::npos);
    EXPECT_NE(clipboard->text().toStdString(), "BoltBolt");
    EXPECT_TRUE(clipboard->mimeData()->formats().join(' ').contains("Quillbox")) << "the item's own format";
    EXPECT_EQ(Shown(kName), "BoltBolt");

    // The form's own menu, asked on its empty lower corner: the rows it
    // shows, then Copy of the field's selection and New Record.
    QWidget* surface = uiqt::GetWidget(*form);
    ASSERT_NE(surface, nullptr);
    auto pick = [&](UINT command) {
        std::vector<UINT> shown;
        auto* picker = new QTimer;
        picker->setInterval(10);
        QObject::connect(picker, &QTimer::timeout, [picker, command, &shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            picker->stop();
            // The menu has shown: what its opening sent is handled first.
            QCoreApplication::processEvents();
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    shown.push_back(action->data().toUInt());
                if (action->data().toUInt() == command)
                    menu->setActiveAction(action);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        picker->start();
        const QPoint at(surface->width() - 8, surface->height() - 8);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QApplication::sendEvent(surface, &event);
        picker->deleteLater();
        QCoreApplication::processEvents();
        return shown;
    };
    TypeInto(kName, "");
    run(quillbox::ID_EDIT_SELECT_ALL);
    clipboard->clear();
    const std::vector<UINT> rows = pick(ID_EDIT_COPY);
    EXPECT_EQ(clipboard->text().toStdString(), "BoltBolt") << "the menu's Copy took the field's selection";
    ASSERT_FALSE(rows.empty()) << "the form shows its menu";
    auto has = [&rows](UINT id) { return std::find(rows.begin(), rows.end(), id) != rows.end(); };
    EXPECT_EQ(rows.front(), quillbox::ID_NEW_RECORD) << "the database's rows first";
    for (UINT id : {UINT(ID_EDIT_CUT), UINT(ID_EDIT_COPY), UINT(ID_EDIT_PASTE), quillbox::ID_ITEM_PROPERTIES,
                    quillbox::ID_ITEM_INFORMATION, UINT(CFormBaseWnd::ID_ARRANGE)})
        EXPECT_TRUE(has(id)) << id;
    for (UINT id : {40365u, 40474u, 40106u})
        EXPECT_FALSE(has(id)) << id << " is taken out for a database";
    ASSERT_EQ(Database()->GetCountRecord(), 2);
    pick(quillbox::ID_NEW_RECORD);
    EXPECT_EQ(Database()->GetCountRecord(), 3) << "the host made the record";
    Quit();

    // A fresh process reads the pasted name and the new, empty record.
    const std::string folder = testsupport::MakeTempFolder("formroad_edit");
    Qbx({"export", qbxhost::GetDefaultDataFile(), m_sItem, "--text", folder + "/stock.csv"});
    const std::string csv = RunProgram({QBX_PYTHON3, "-c",
                                        "import csv, sys\n"
                                        "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                        "    print(row[0])\n",
                                        folder + "/stock.csv"});
    EXPECT_EQ(csv, "0:Name\nBoltBolt\nNut\n\n");
    std::filesystem::remove_all(folder);
}

// The Edit menu opened with the mouse on the menu bar, over a field with a
// selection: the field stays the one its rows act on, Copy takes the
// selected part, and once the menu has closed the keys go on into it.
TEST_F(FormRoad, TheEditMenuOpenedByTheMouseCopiesTheFieldsSelection)
{
    ASSERT_NE(Database(), nullptr);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    CDatabaseWnd* form = FormWindow();
    ASSERT_NE(form, nullptr);
    auto* field = dynamic_cast<CDBTerEditFieldWnd*>(FieldWindow(kName));
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetEditor(), nullptr);
    TypeInto(kName, "");
    QWidget* editor = ControlWidget(kName);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(editor, Qt::Key_Left, Qt::ShiftModifier);
    ASSERT_EQ(field->GetEditor()->GetSelectedText(), "lt");
    QClipboard* clipboard = QGuiApplication::clipboard();
    QMenuBar* bar = m_pWindow->menuBar();
    QAction* edit = nullptr;
    for (QAction* action : bar->actions())
        if (action->text() == "&Edit")
            edit = action;
    ASSERT_NE(edit, nullptr);

    // The menu's rows as the user sees them while it is open, after the
    // states the idle time brings.
    auto open = [&]() -> QMenu* {
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(edit).center());
        EXPECT_TRUE(testsupport::RunQtUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }));
        Frame()->UpdateCommandStates();
        QCoreApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    };
    auto row = [](QMenu& menu, UINT id) -> QAction* {
        for (QAction* action : menu.actions())
            if (action->data().toUInt() == id)
                return action;
        return nullptr;
    };
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        clipboard->clear();
        QMenu* menu = open();
        ASSERT_NE(menu, nullptr) << "the Edit menu opened";
        ASSERT_EQ(menu->menuAction(), edit);
        QAction* copy = row(*menu, ID_EDIT_COPY);
        QAction* cut = row(*menu, ID_EDIT_CUT);
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(cut, nullptr);
        EXPECT_TRUE(copy->isEnabled());
        EXPECT_TRUE(cut->isEnabled()) << "the field is editable";
        EXPECT_EQ(form->GetActiveFieldWnd(), field);
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(clipboard->text().toStdString(), "lt");
        EXPECT_EQ(field->GetEditor()->GetSelectedText(), "lt");
    }
    // The menu closed with Esc leaves the field with the keys.
    ASSERT_NE(open(), nullptr);
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    if (QApplication::activePopupWidget())
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(form->GetActiveFieldWnd(), field);
    TypeKeys(*editor, "x");
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(kName), "Box");
}

}  // namespace
