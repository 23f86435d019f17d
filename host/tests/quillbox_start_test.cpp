// The desktop program started offscreen in fresh folders, as a user would
// meet it: it makes the default data file and shows its item in the left
// pane (read from the picture), File New through a scripted query writes a
// data file that Debian's olefile reads, and after Quit qbx finds both
// files closed cleanly. A screenshot of the window goes to the screenshots
// folder of the build.
#include "host/common/HostOptions.h"
#include "host/tests/hostprocess.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/framewnd.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The pixels within the rectangle that stand out from its background (its
// most common colour): the ink of text drawn on a plain or selected row.
int InkIn(const QImage& picture, const QRect& wanted)
{
    const QRect area = wanted.intersected(picture.rect());
    std::map<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[picture.pixel(x, y)];
    if (counts.empty())
        return 0;
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    int ink = 0;
    for (auto& [colour, count] : counts) {
        int distance = std::abs(qRed(colour) - qRed(background)) + std::abs(qGreen(colour) - qGreen(background)) +
                       std::abs(qBlue(colour) - qBlue(background));
        if (distance > 120)
            ink += count;
    }
    return ink;
}

QAction* ActionOf(QMainWindow* window, UINT id)
{
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->data().toUInt() == id)
            return action;
    }
    return nullptr;
}

TEST(DesktopStart, MakesTheDefaultDataFileShowsItAndWritesANewOneThatClosesCleanly)
{
    ASSERT_TRUE(gdi::EnsureGuiApplication());
    const std::string defaultFile = qbxhost::GetDefaultDataFile();
    ASSERT_FALSE(testsupport::FileExists(defaultFile));
    uiqt::CQtFace face;
    quillbox::CQuillboxApp app(quillbox::StartOptions{false});
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.GetStartSteps(),
              (std::vector<std::string>{"files to delete", "temporary list", "date layout", "component classes",
                                        "document", "default data file made", "main frame"}));
    EXPECT_TRUE(testsupport::FileExists(defaultFile));
    EXPECT_EQ(app.GetDataFilePath(), defaultFile);

    quillbox::CMainFrame* frame = app.GetMainFrame();
    auto* window = qobject_cast<QMainWindow*>(uiqt::GetWidget(*frame));
    ASSERT_NE(window, nullptr);
    window->resize(900, 600);
    QTreeWidget* tree = frame->GetItemTree();
    ASSERT_NE(tree, nullptr);
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), "Quillbox.wd3");
    EXPECT_EQ(window->windowTitle(), "Quillbox 11 - Quillbox.wd3");

    // The row of the file's item has ink, the row below it none.
    QCoreApplication::processEvents();
    QImage picture = tree->viewport()->grab().toImage();
    QRect row = tree->visualItemRect(tree->topLevelItem(0));
    ASSERT_FALSE(row.isEmpty());
    EXPECT_GT(InkIn(picture, row), 20);
    EXPECT_EQ(InkIn(picture, row.translated(0, row.height() * 2)), 0);
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    EXPECT_TRUE(window->grab().save(QStringLiteral(QBX_SCREENSHOT_DIR "/desktop_offscreen_start.png")));

    // File New, the name picked by a scripted query.
    const std::string folder = testsupport::MakeTempFolder("new");
    const std::string made = folder + "/Größe.wd3";
    {
        ui::CScopedHeadlessFileDialog query;
        ui::FileDialogAnswer answer;
        answer.paths = {made};
        query.QueueAnswer(answer);
        QAction* fileNew = ActionOf(window, ID_FILE_NEW);
        ASSERT_NE(fileNew, nullptr);
        fileNew->trigger();
        std::vector<ui::FileDialogRequest> asked = query.GetRecords();
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_TRUE(asked[0].save);
        EXPECT_EQ(asked[0].defaultExtension, "wd3");
    }
    ASSERT_TRUE(testsupport::FileExists(made));
    EXPECT_EQ(app.GetDataFilePath(), made);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QString::fromUtf8("Größe.wd3"));
    std::string listed = RunProgram({QBX_PYTHON3, "-c",
                              "import olefile, sys\n"
                              "print('\\n'.join(sorted('/'.join(e) for e in olefile.OleFileIO(sys.argv[1]).listdir())))\n",
                              made});
    ASSERT_EQ(listed.rfind("0:", 0), 0u) << listed;
    const std::string names = "\n" + listed.substr(2);
    EXPECT_NE(names.find("\nMAIN\n"), std::string::npos) << listed;
    EXPECT_NE(names.find("\nTREE\n"), std::string::npos) << listed;

    // Quit: the loop ends, and both files were closed cleanly.
    QTimer::singleShot(0, [window] { ActionOf(window, ID_APP_EXIT)->trigger(); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_EQ(app.GetMainFrame()->GetSafeHwnd(), nullptr);
    app.ExitInstance();
    for (const std::string& file : {made, defaultFile}) {
        std::string checked = RunProgram({QBX_PROGRAM, "check", file});
        EXPECT_EQ(checked.rfind("0:", 0), 0u) << checked;
        EXPECT_NE(checked.find("no damage found"), std::string::npos) << checked;
        EXPECT_EQ(checked.find("not closed cleanly"), std::string::npos) << checked;
    }
}

}  // namespace
