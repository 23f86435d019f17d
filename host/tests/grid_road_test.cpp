// A database made by qbx, shown in grid mode by the desktop program
// offscreen: its cells by kind, edits typed into the table (text, a number
// with letters after it, a number past single precision, a combo text not
// listed, a tick) stored into the records, a sort by a title after which
// clearing and colouring reach the records the rows show, a copy pasted
// back leaving no stray item; in fresh processes Python's csv reads the
// values from qbx's delimited export and qbx tree lists the items.
#include "host/common/HostOptions.h"
#include "host/quillbox/ItemPane.h"
#include "host/tests/desktoproad.h"
#include "corestore/kinds/CompressedImage.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FormBase.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/GridWnd.h"
#include "corestore/managers/ClipboardManager.h"
#include "corestore/managers/UndoManager.h"
#include "selector/SelectorWidget.h"
#include "selector/SelectorWnd.h"
#include "widgetkit/ChoiceDialogs.h"
#include "widgetkit/OurColors.h"
#include "wintools/DIB.h"
#include "platform/ui/controls.h"
#include "platform/ui/bcgp.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"
#include "tests/support/xclip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using hosttest::Qbx;

constexpr int kName = 0, kCount = 1, kPrice = 2, kColour = 3, kDone = 4, kDue = 5;

// The default data file with the database "Parts" of three records; its
// identifier.
std::string MakeParts()
{
    const std::string file = hosttest::NewDefaultDataFile();
    const std::string db = Qbx({"add", file, "--kind", "database", "--caption", "Parts"});
    const char* fields[][2] = {{"Name", "text"},   {"Count", "number"}, {"Price", "currency"},
                               {"Colour", "combo"}, {"Done", "check"},   {"Due", "date"}};
    for (const auto& field : fields) {
        std::vector<std::string> args{"field", file, db, "--kind", field[1], "--caption", field[0]};
        if (std::string(field[1]) == "combo")
            args.insert(args.end(), {"--choices", "red|green|blue"});
        Qbx(args);
    }
    Qbx({"record", file, db, "Name=Bolt", "Count=3", "Colour=green", "Done=1"});
    Qbx({"record", file, db, "Name=Nut", "Count=7"});
    Qbx({"record", file, db, "Name=Axle", "Count=1"});
    return db;
}

class GridRoad : public hosttest::DesktopRoad {
protected:
    std::string MakeData() override { return MakeParts(); }
    CDataBaseNode* Database()
    {
        return dynamic_cast<CDataBaseNode*>(Item(m_sItem));
    }
    CGridWnd* GridWindow()
    {
        CDataBaseNode* base = Database();
        return base ? dynamic_cast<CGridWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*base)) : nullptr;
    }
    QTableView* Table()
    {
        CGridWnd* wnd = GridWindow();
        CBCGGridView* view = wnd ? wnd->GetGridView() : nullptr;
        return view && view->GetGrid() ? qobject_cast<QTableView*>(uiqt::GetWidget(*view->GetGrid())) : nullptr;
    }
    QModelIndex At(int row, int column) { return Table()->model()->index(row, column); }
    void Click(int row, int column)
    {
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, {}, Table()->visualRect(At(row, column)).center());
        QCoreApplication::processEvents();
    }
    // A click, F2, the keys, Enter: the editor Qt gives the cell.
    void Type(int row, int column, const QString& keys)
    {
        Click(row, column);
        QTest::keyClick(Table(), Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, nullptr);
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        QTest::keyClicks(editor, keys);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    std::string Stored(int record, int field) { return Database()->GetField(field)->GetDBValue(record).GetCommonValue(false); }
    void Command(UINT id)
    {
        GridWindow()->SendMessage(WM_COMMAND, id, 0);
        QCoreApplication::processEvents();
    }
};

TEST_F(GridRoad, EditsSortsClearsAndCopiesReachTheRecordsAndQbxReadsThem)
{
    ASSERT_NE(Database(), nullptr);
    // qbx makes no image field: one is added here, with a picture in the
    // second record.
    CDBField* photo = Database()->AddField(static_cast<NODETYPE>(18));
    photo->SetCaption("Photo");
    {
        CDIBitmap dib;
        dib.Create(4, 4, 24);
        dib.Fill(CRect(0, 0, 4, 4), RGB(200, 30, 30));
        CCompressedImage image;
        ASSERT_TRUE(image.CreateFromDIB(dib, CCompressedImage::PNG_IMAGE, 100, false));
        CDBValue value = photo->GetDBValue(1);
        value.SetValue(image, true);
        photo->SetDBValue(1, value);
    }
    Database()->SetGridMode(true);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    ASSERT_NE(GridWindow(), nullptr) << "the database opens in its grid";
    QTableView* table = Table();
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(table->isVisible());
    ASSERT_EQ(table->model()->rowCount(), 3);
    ASSERT_EQ(table->model()->columnCount(), 7);
    // The image's icon in the square at the left of its cell, nothing right
    // of it (the icon's frame is navy).
    {
        constexpr int kPhoto = 6;
        table->scrollTo(At(1, kPhoto));
        QCoreApplication::processEvents();
        const QRect cell = table->visualRect(At(1, kPhoto));
        const QImage shot = table->viewport()->grab().toImage();
        auto navy = [&](int left, int right) {
            int n = 0;
            for (int y = cell.top(); y <= cell.bottom(); ++y)
                for (int x = left; x <= right; ++x)
                    n += QColor(shot.pixel(x, y)) == QColor(0, 0, 128) ? 1 : 0;
            return n;
        };
        EXPECT_GT(navy(cell.left(), cell.left() + cell.height()), 20);
        EXPECT_EQ(navy(cell.left() + cell.height() + 1, cell.right()), 0);
        EXPECT_FALSE(At(1, kPhoto).flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(At(0, kPhoto).flags() & Qt::ItemIsEditable);
        table->scrollTo(At(0, kName));
    }
    EXPECT_EQ(table->model()->headerData(kPrice, Qt::Horizontal).toString(), "Price");

    // The cells by kind.
    EXPECT_EQ(At(0, kName).data().toString(), "Bolt");
    EXPECT_EQ(At(1, kCount).data().toString().toStdString(), Database()->GetField(kCount)->GetDBValue(1).GetCommonValue(false));
    EXPECT_EQ(At(0, kColour).data().toString(), "green");
    EXPECT_EQ(At(0, kDone).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(At(1, kDone).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(At(0, kDue).flags() & Qt::ItemIsEditable);

    // Edits: text, a number with letters after it, one past single
    // precision, a combo text that is not listed, a tick.
    Type(0, kName, "Bolt M8");
    Type(0, kCount, "12abc");
    Type(1, kPrice, "16777217.25");
    Type(2, kColour, "purple");
    EXPECT_TRUE(table->model()->setData(At(1, kDone), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(Stored(0, kName), "Bolt M8");
    EXPECT_EQ(Stored(0, kCount), "12");
    double price = 0;
    Database()->GetField(kPrice)->GetDBValue(1).GetFloatValue(price);
    EXPECT_EQ(price, 16777217.25);
    EXPECT_EQ(Database()->GetField(kColour)->GetDBValue(2).GetComboValue(), -1);
    EXPECT_EQ(Stored(1, kDone), "1");
    EXPECT_EQ(At(0, kCount).data().toString().toStdString(), Stored(0, kCount)) << "the cell shows what is stored";

    // A click on the title sorts by names: Axle, Bolt M8, Nut.
    QHeaderView* header = table->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(kName) + 10, header->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(At(0, kName).data().toString(), "Axle");
    ASSERT_EQ(At(1, kName).data().toString(), "Bolt M8");
    // Clearing the first row's count (the delete dialog's preset) clears
    // Axle's, the third record.
    Click(0, kCount);
    m_prompt.QueueDialogScript([](CDialog&) { return IDOK; });
    Command(CGridWnd::ID_GRID_DELETE);
    EXPECT_EQ(Stored(2, kCount), "");
    EXPECT_EQ(Stored(0, kCount), "12");
    // Colouring the second row's name colours Bolt's, the first record.
    Click(1, kName);
    CBCGPColorMenuButton::SetColorByCmdID(CGridWnd::ID_BK_COLOR, RGB(255, 220, 0));
    Command(CGridWnd::ID_BK_COLOR);
    EXPECT_TRUE(Database()->GetField(kName)->GetDBValue(0).GetIncludeBackColor());
    EXPECT_EQ(Database()->GetField(kName)->GetDBValue(0).GetBackColor(), RGB(255, 220, 0));
    EXPECT_FALSE(Database()->GetField(kName)->GetDBValue(2).GetIncludeBackColor());
    Click(2, kDue);
    const QImage picture = table->viewport()->grab().toImage();
    const QRect coloured = table->visualRect(At(1, kName));
    EXPECT_EQ(QColor(picture.pixel(coloured.right() - 2, coloured.top() + 2)), QColor(255, 220, 0));

    // Nut's name copied and pasted over Axle's by the keys: same kind, one
    // value.
    Click(2, kName);
    QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
    Click(0, kName);
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(Stored(2, kName), "Nut");
    EXPECT_EQ(At(0, kName).data().toString(), "Nut");
    EXPECT_TRUE(hosttest::MessageBoxTexts(m_prompt).empty());
    Quit();

    // Fresh processes read what was typed; the tree holds the database and
    // the notes of a new file, no copy left behind.
    const std::string file = qbxhost::GetDefaultDataFile();
    const std::string folder = testsupport::MakeTempFolder("gridroad");
    Qbx({"export", file, m_sItem, "--text", folder + "/parts.csv"});
    const std::string csv = RunProgram({QBX_PYTHON3, "-c",
                                        "import csv, sys\n"
                                        "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                        "    print('|'.join(row[:5]))\n",
                                        folder + "/parts.csv"});
    EXPECT_EQ(csv, "0:Name|Count|Price|Colour|Done\nBolt M8|12||green|1\nNut|7|16777217.25||1\nNut||||\n");
    std::string tree = RunProgram({QBX_PROGRAM, "tree", file});
    tree = std::regex_replace(tree, std::regex("\\{[-0-9A-F]+\\}"), "{}");
    EXPECT_EQ(tree, "0:File {} \n  Database {} Parts\n    Database Record {} Bolt M8\n    Database Record {} Nut\n"
                    "    Database Record {} Nut\n");
    std::filesystem::remove_all(folder);
}

// The grid's right-click menu opened on the cell and walked along the
// entries' texts: a text opens its sub-menu or picks the entry, "#n" clicks
// the colour picker's n-th colour. The top menu's texts, empty when none
// showed.
QStringList RightClickAndPick(QTableView& table, const QModelIndex& cell, const QStringList& path)
{
    QStringList texts;
    int depth = 0;
    QTimer poll;
    poll.setInterval(10);
    const QPoint at = table.visualRect(cell).center();
    const QPoint clicked = table.viewport()->mapToGlobal(at);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || menu->property("qbxWalked").toBool())
            return;
        menu->setProperty("qbxWalked", true);
        const QString step = path.value(depth++);
        if (depth == 1) {
            EXPECT_EQ(menu->pos().x(), clicked.x()) << "at the pointer";
            for (QAction* action : menu->actions())
                texts << action->text();
        }
        if (step.startsWith('#')) {
            const QList<QToolButton*> colours = menu->findChildren<QToolButton*>();
            const int n = step.mid(1).toInt();
            ASSERT_LT(n, colours.size());
            poll.stop();
            colours[n]->click();
            return;
        }
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == step)
                chosen = action;
        if (!chosen) {
            ADD_FAILURE() << "no entry " << step.toStdString();
            poll.stop();
            menu->close();
            return;
        }
        EXPECT_TRUE(chosen->isEnabled()) << step.toStdString();
        menu->setActiveAction(chosen);
        if (chosen->menu()) {
            QTest::keyClick(menu, Qt::Key_Right);
            return;
        }
        poll.stop();
        QTest::keyClick(menu, Qt::Key_Return);
    });
    poll.start();
    // QTest's click brings no menu request; the test sends it as the
    // window system does.
    QTest::mouseClick(table.viewport(), Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, clicked);
    QApplication::sendEvent(table.viewport(), &request);
    poll.stop();
    QCoreApplication::processEvents();
    return texts;
}

TEST_F(GridRoad, TheRightClickMenuShowsAgainAndAgainAndItsEntriesAct)
{
    ASSERT_NE(Database(), nullptr);
    Database()->SetGridMode(true);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    QTableView* table = Table();
    ASSERT_NE(table, nullptr);
    const int fields = Database()->GetCountField(), records = Database()->GetCountRecord();

    // A colour of the picker colours the cell's value.
    Click(1, kName);
    const QStringList texts = RightClickAndPick(*table, At(1, kName), {"&Background Color", "#2"});
    for (const char* text : {"Cu&t", "&Copy", "&Paste", "&Delete...", "Add &Record", "&Insert Field", "Te&xt Color",
                             "Co&lumn Properties...", "Pr&operties..."})
        EXPECT_TRUE(texts.contains(text)) << text << " in " << texts.join('|').toStdString();
    EXPECT_TRUE(Database()->GetField(kName)->GetDBValue(1).GetIncludeBackColor());
    EXPECT_EQ(Database()->GetField(kName)->GetDBValue(1).GetBackColor(), GetOurColor(2));

    // Shown again and again, its entries still act, a sub-menu's too.
    RightClickAndPick(*table, At(1, kName), {"&Insert Field", "&Number"});
    ASSERT_EQ(Database()->GetCountField(), fields + 1);
    EXPECT_EQ(static_cast<int>(Database()->GetField(fields)->GetNodeType()), 16);
    EXPECT_EQ(table->model()->columnCount(), fields + 1);
    RightClickAndPick(*table, At(0, kName), {"Add &Record"});
    EXPECT_EQ(Database()->GetCountRecord(), records + 1);
    Click(2, kCount);
    RightClickAndPick(*table, At(2, kCount), {"Te&xt Color", "#4"});
    EXPECT_TRUE(Database()->GetField(kCount)->GetDBValue(2).GetIncludeTextColor());
    EXPECT_EQ(Database()->GetField(kCount)->GetDBValue(2).GetTextColor(), GetOurColor(4));
    EXPECT_FALSE(Database()->GetField(kName)->GetDBValue(1).GetIncludeTextColor());
    EXPECT_TRUE(hosttest::MessageBoxTexts(m_prompt).empty());
}

// What another program reads from the desktop's clipboard and offers on
// it: xclip on an X server, else Qt's clipboard in this process.
class GridClipboard : public GridRoad {
protected:
    static bool OnX() { return QGuiApplication::platformName() == "xcb"; }
    std::string OtherProgramReads()
    {
        if (!OnX())
            return QGuiApplication::clipboard()->text().toStdString();
        return testsupport::XclipReads();
    }
    void OtherProgramOffers(const std::string& text)
    {
        if (!OnX()) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(text));
            return;
        }
        m_xclip.kill();
        m_xclip.waitForFinished(5000);
        // -quiet keeps xclip in the foreground, serving until it is killed.
        m_xclip.start("xclip", {"-i", "-quiet", "-selection", "clipboard"});
        ASSERT_TRUE(m_xclip.waitForStarted(5000));
        m_xclip.write(text.data(), static_cast<qint64>(text.size()));
        m_xclip.closeWriteChannel();
        ASSERT_TRUE(testsupport::RunQtUntil(
            [&] { return QGuiApplication::clipboard()->text().toStdString() == text; }));
    }
    void TearDown() override
    {
        m_xclip.kill();
        m_xclip.waitForFinished(5000);
        GridRoad::TearDown();
    }
    void ShiftClick(int row, int column)
    {
        QTest::mouseClick(Table()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                          Table()->visualRect(At(row, column)).center());
        QCoreApplication::processEvents();
    }
    void Keys(Qt::Key key)
    {
        QTest::keyClick(Table(), key, Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    std::string Shown(int row, int column) { return At(row, column).data().toString().toStdString(); }

    QProcess m_xclip;
};

TEST_F(GridClipboard, ABlockLeavesAsTabSeparatedTextAndOtherProgramsTextPastesIntoCells)
{
    ASSERT_NE(Database(), nullptr);
    Database()->SetGridMode(true);
    ASSERT_TRUE(Frame()->SelectNode(Database()->GetID()));
    QCoreApplication::processEvents();
    ASSERT_NE(Table(), nullptr);

    // Two rows by two columns, as the cells show them: a line a row, a
    // tab between cells; a ticked box as 1, an empty one as nothing.
    Click(0, kName);
    ShiftClick(1, kCount);
    Keys(Qt::Key_C);
    EXPECT_EQ(OtherProgramReads(), "Bolt\t" + Shown(0, kCount) + "\nNut\t" + Shown(1, kCount) + "\n");
    EXPECT_EQ(Shown(0, kCount), "3");
    Click(0, kColour);
    ShiftClick(1, kDone);
    Keys(Qt::Key_C);
    EXPECT_EQ(OtherProgramReads(), "green\t1\n\t\n");

    // Lines of another program go down the column from the cell, cut to
    // the rows there are: "Extra" has no row left.
    OtherProgramOffers("Washer\nSpring\nExtra");
    Click(1, kName);
    Keys(Qt::Key_V);
    EXPECT_EQ(Stored(1, kName), "Washer");
    EXPECT_EQ(Stored(2, kName), "Spring");
    EXPECT_EQ(Shown(2, kName), "Spring");
    EXPECT_EQ(Database()->GetCountRecord(), 3);
    EXPECT_TRUE(hosttest::MessageBoxTexts(m_prompt).empty());

    // A block reaching a number column is no text paste: the layout
    // message, nothing changed.
    OtherProgramOffers("Screw\t9");
    Click(0, kName);
    Keys(Qt::Key_V);
    EXPECT_EQ(Stored(0, kName), "Bolt");
    EXPECT_EQ(Stored(0, kCount), "3");
    EXPECT_EQ(hosttest::MessageBoxTexts(m_prompt),
              std::vector<std::string>{"Data on the Clipboard does not match the Database layout."});
    Quit();

    const std::string folder = testsupport::MakeTempFolder("gridclip");
    Qbx({"export", qbxhost::GetDefaultDataFile(), m_sItem, "--text", folder + "/parts.csv"});
    const std::string csv = RunProgram({QBX_PYTHON3, "-c",
                                        "import csv, sys\n"
                                        "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
                                        "    print(row[0])\n",
                                        folder + "/parts.csv"});
    EXPECT_EQ(csv, "0:Name\nBolt\nWasher\nSpring\n");
    std::filesystem::remove_all(folder);
}

}  // namespace

namespace {

// The same program with a database of 100,000 records added in the
// program (qbx would add them one process each).
class LargeGridRoad : public hosttest::DesktopRoad {
protected:
    std::string MakeData() override
    {
        const std::string file = hosttest::NewDefaultDataFile();
        const std::string db = Qbx({"add", file, "--kind", "database", "--caption", "Many"});
        Qbx({"field", file, db, "--kind", "text", "--caption", "Name"});
        Qbx({"field", file, db, "--kind", "number", "--caption", "Number"});
        return db;
    }
};

TEST_F(LargeGridRoad, AHundredThousandRecordsScrollToTheirEndAndBack)
{
    auto* database = dynamic_cast<CDataBaseNode*>(Item(m_sItem));
    ASSERT_NE(database, nullptr);
    constexpr int kRecords = 100000;
    while (database->GetCountRecord() < kRecords)
        database->AddRecord();
    CDBField* name = database->GetField(0);
    for (int r = 0; r < kRecords; ++r) {
        CDBValue value = name->GetDBValue(r);
        value.SetValue("record " + std::to_string(r + 1), true);
        name->SetDBValue(r, value);
    }
    database->SetGridMode(true);
    ASSERT_TRUE(Frame()->SelectNode(database->GetID()));
    QCoreApplication::processEvents();
    auto* wnd = dynamic_cast<CGridWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*database));
    ASSERT_NE(wnd, nullptr);
    CQBGridCtrl* grid = wnd->GetGridView()->GetGrid();
    auto* table = qobject_cast<QTableView*>(uiqt::GetWidget(*grid));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->model()->rowCount(), kRecords);
    const std::string prefix = qEnvironmentVariable("QT_QPA_PLATFORM") == "offscreen" ? "gridroad_" : "gridroad_x11_";
    auto shows = [&](int row) {
        QCoreApplication::processEvents();
        const QRect at = table->visualRect(table->model()->index(row, 0));
        if (!table->viewport()->rect().contains(at))
            return false;
        return hosttest::InkIn(table->viewport()->grab().toImage(), at) > 10 &&
               table->model()->index(row, 0).data().toString() == QString("record %1").arg(row + 1);
    };
    EXPECT_TRUE(shows(0));
    // To the end by Ctrl+End, as the user goes there, and back by Ctrl+Home.
    table->setFocus();
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->GetCurSelItemID().m_nRow, kRecords - 1);
    EXPECT_TRUE(shows(kRecords - 1));
    EXPECT_FALSE(shows(0));
    EXPECT_TRUE(hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR, (prefix + "end.png").c_str()));
    QTest::keyClick(table, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(grid->GetCurSelItemID().m_nRow, 0);
    EXPECT_TRUE(shows(0));
    EXPECT_TRUE(hosttest::SaveScreenshot(*m_pWindow, QBX_SCREENSHOT_DIR, (prefix + "start.png").c_str()));
}

}  // namespace

namespace {

// A topic shown in the Selector as a grid of three rows of three cells,
// and a database in grid mode of one text field and three records.
class SelectorGridCopies : public hosttest::DesktopRoad {
protected:
    std::string MakeData() override
    {
        const std::string file = hosttest::NewDefaultDataFile();
        m_sSheet = Qbx({"add", file, "--kind", "topic", "--caption", "Sheet"});
        for (const char* caption : {"a\t1\tx", "b\t2\ty", "c\t3\tz"})
            m_rows.push_back(Qbx({"add", file, "--kind", "note", "--caption", caption, "--text", "-", "--parent", m_sSheet}));
        const std::string db = Qbx({"add", file, "--kind", "database", "--caption", "Names"});
        Qbx({"field", file, db, "--kind", "text", "--caption", "Name"});
        for (const char* name : {"Ann", "Cy", "Bo"})
            Qbx({"record", file, db, std::string("Name=") + name});
        return db;
    }
    void SetUp() override
    {
        hosttest::DesktopRoad::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_pTree = Frame()->GetItemTree();
        ASSERT_NE(m_pTree, nullptr);
        ASSERT_TRUE(Selector().Expand(CQBXID(m_sSheet), false));
    }
    CSelectorWnd& Selector() { return m_pTree->GetSelector(); }
    CElement* Row(int i) { return dynamic_cast<CElement*>(Item(m_rows[static_cast<std::size_t>(i)])); }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> out;
        for (int i = 0; i < 3; ++i)
            out.push_back(Row(i)->GetCaption());
        return out;
    }
    // The row current in the column, the key pressed in the Selector with
    // the dialog's choice (0: no dialog expected).
    void Key(int row, int column, Qt::Key key, UINT choice)
    {
        ASSERT_GE(Selector().MakeCurrent(Row(row)->GetID(), true), 0);
        Selector().SetCurrentColumn(column);
        if (choice)
            m_prompt.QueueDialogScript([choice](CDialog& dialog) {
                if (auto* item = dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kItemId)))
                    item->SetCheck(BST_UNCHECKED);
                dynamic_cast<CButton*>(dialog.GetDlgItem(choice))->SetCheck(BST_CHECKED);
                return IDOK;
            });
        m_pTree->setFocus();
        QTest::keyClick(m_pTree, key, key == Qt::Key_Delete ? Qt::NoModifier : Qt::ControlModifier);
        QCoreApplication::processEvents();
    }
    CUndoManager& Undo() { return m_app.GetDataFile()->GetDocument().GetUndoManager(); }

    std::string m_sSheet;
    std::vector<std::string> m_rows;
    CSelectorWidget* m_pTree = nullptr;
};

TEST_F(SelectorGridCopies, ColumnsAndCellsGoByTheKeysEachOneUndoStepAndIntoADatabaseGrid)
{
    struct Step {
        const char* name;
        int row, column;
        Qt::Key key;
        UINT choice;
        std::vector<std::string> after;
        std::size_t steps;   // undo steps it adds
    };
    const std::vector<std::string> start{"a\t1\tx", "b\t2\ty", "c\t3\tz"};
    const Step steps[] = {
        {"copy a column", 1, 1, Qt::Key_C, CColumnModeDlg::kColumnId, start, 0},
        {"paste it after the first", 0, 0, Qt::Key_V, 0, {"a\t1\t1\tx", "b\t2\t2\ty", "c\t3\t3\tz"}, 1},
        {"copy a cell", 2, 3, Qt::Key_C, CColumnModeDlg::kCellId, {"a\t1\t1\tx", "b\t2\t2\ty", "c\t3\t3\tz"}, 0},
        {"paste it into another", 0, 1, Qt::Key_V, 0, {"a\tz\t1\tx", "b\t2\t2\ty", "c\t3\t3\tz"}, 1},
        {"cut a cell", 1, 2, Qt::Key_X, CColumnModeDlg::kCellId, {"a\tz\t1\tx", "b\t2\t\ty", "c\t3\t3\tz"}, 1},
        {"cut a column", 0, 2, Qt::Key_X, CColumnModeDlg::kColumnId, {"a\tz\tx", "b\t2\ty", "c\t3\tz"}, 1},
        {"delete a cell", 2, 1, Qt::Key_Delete, CColumnModeDlg::kCellId, {"a\tz\tx", "b\t2\ty", "c\t\tz"}, 1},
        {"delete a column", 0, 1, Qt::Key_Delete, CColumnModeDlg::kColumnId, {"a\tx", "b\ty", "c\tz"}, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = Undo().GetUndoList().size();
        Key(step.row, step.column, step.key, step.choice);
        EXPECT_EQ(Captions(), step.after);
        EXPECT_EQ(Undo().GetUndoList().size(), before + step.steps);
    }
    // Each step undoes alone, back to the start.
    for (std::size_t i = 0; i < 6; ++i)
        ASSERT_TRUE(Undo().Undo(false)) << i;
    EXPECT_EQ(Captions(), start);

    // The first column copied from the Selector fills the database's field.
    Key(0, 0, Qt::Key_C, CColumnModeDlg::kColumnId);
    auto* database = dynamic_cast<CDataBaseNode*>(Item(m_sItem));
    ASSERT_NE(database, nullptr);
    database->SetGridMode(true);
    ASSERT_TRUE(Frame()->SelectNode(database->GetID()));
    QCoreApplication::processEvents();
    auto* wnd = dynamic_cast<CGridWnd*>(Frame()->GetItemPane()->GetFrame().GetElementWnd(*database));
    ASSERT_NE(wnd, nullptr);
    CQBGridCtrl* grid = wnd->GetGridView()->GetGrid();
    auto* table = qobject_cast<QTableView*>(uiqt::GetWidget(*grid));
    ASSERT_NE(table, nullptr);
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(table->model()->index(0, 0)).center());
    QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    std::vector<std::string> names;
    for (int r = 0; r < 3; ++r)
        names.push_back(database->GetField(0)->GetDBValue(r).GetMsgValue().GetPlainText());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table->model()->index(2, 0).data().toString(), "c");
}

TEST_F(SelectorGridCopies, TheCommandsStatesAsTheRowsAllow)
{
    CElement* sheet = dynamic_cast<CElement*>(Item(m_sSheet));
    ASSERT_NE(sheet, nullptr);
    struct Case {
        const char* name;
        int format;      // the Selector format on the clipboard
        int row;         // -1: the first row of the Selector
        bool readOnly;   // the grid's topic
        bool copy, cut, paste;
    };
    CClipboardManager& clipboard = m_app.GetDataFile()->GetDocument().GetClipboardManager();
    const Case cases[] = {
        {"a grid row, a column on the clipboard", CClipboardManager::CF_QBX_SELECTOR_COLUMN, 1, false, true, true, true},
        {"a grid row, a cell on the clipboard", CClipboardManager::CF_QBX_SELECTOR_CELL, 2, false, true, true, true},
        {"a read-only grid", CClipboardManager::CF_QBX_SELECTOR_CELL, 1, true, true, true, false},
        {"the first row", CClipboardManager::CF_QBX_SELECTOR_COLUMN, -1, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(clipboard.Copy(std::vector<std::string>{"p"}, clipboard.GetFormat(
                                                                      static_cast<CClipboardManager::FormatIndex>(c.format))));
        ASSERT_TRUE(sheet->SetReadOnly(c.readOnly) || !c.readOnly);
        if (c.row >= 0)
            ASSERT_GE(Selector().MakeCurrent(Row(c.row)->GetID(), true), 0);
        else
            ASSERT_GE(Selector().MakeCurrent(0), 0);
        EXPECT_EQ(Selector().CanCopyCut(false), c.copy);
        EXPECT_EQ(Selector().CanCopyCut(true), c.cut);
        EXPECT_EQ(Selector().CanPaste(CSelectorWnd::kCmdPaste), c.paste);
        sheet->SetReadOnly(false);
    }
}

}  // namespace
