// The print preview on the Qt face, offscreen, worked by QTest: page n of
// a three-page job shows its text where poppler's picture of the printed
// page n has it; only page n is drawn for real; the page and zoom buttons,
// the centring and the wheel behave as the preview's rules say; a view that
// fails closes the preview and the trace names its item; each page renders
// under the program's wait cursor; the view ends where the status bar
// begins.
#include "components/pagesetter/PrintPreview.h"
#include "components/pagesetter/PrntEngn.h"

#include "components/pagesetter/tests/TestPrintViews.h"
#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame.h"
#include "platform/ui/window.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"

#include "tests/support/qtwait.h"
#include "tests/support/testfolders.h"
#include "tests/support/testpdf.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QWidget>

#include <set>
#include <string>

namespace {

using pagesettertest::CLinesPrintView;
using pagesettertest::CTestProvider;

class PreviewQt : public testsupport::ModelTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    PreviewQt()
    {
        CPrintEngine::Reset();
        m_Environments.push_back(pagesettertest::NewPdfEnvironment());
    }
    ~PreviewQt() override
    {
        if (m_pFrame && m_Engine && m_Engine->GetPreviewWnd())
            m_pFrame->DestroyWindow();
        CPrintEngine::Reset();
    }

    CLinesPrintView& Item(const std::string& caption, int lines)
    {
        CElement* pElement = Make(NT_NOTE, caption);
        m_Nodes.push_back(pElement->GetID());
        return m_Provider.Add(*pElement, lines);
    }

    // A preview of the job, shown and painted at a size of its own.
    void Open(int width = 1100, int height = 900)
    {
        m_Engine = std::make_unique<CPrintEngine>(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        m_Engine->SetNodes(m_Nodes);
        m_Engine->SetPrintViewProvider(&m_Provider);
        m_pFrame = new CPreviewWnd(nullptr);
        ASSERT_TRUE(m_pFrame->Create(m_Engine.get(), "Job"));
        m_pFrame->MoveWindow(0, 0, width, height);
        m_pFrame->ShowWindow(SW_SHOW);
        ASSERT_TRUE(Painted(1));
    }

    // Runs Qt's loop until the page shown is the one rendered.
    bool Painted(int page)
    {
        CPrintPage& pageWnd = m_pFrame->GetPrintView()->GetPrintPage();
        pageWnd.Invalidate();
        return testsupport::RunQtUntil([&] { return pageWnd.GetCachedPage() == page; });
    }

    QPushButton* Button(const char* text)
    {
        QWidget* bar = uiqt::GetWidget(m_pFrame->GetDialogBar());
        QWidget* frame = uiqt::GetWidget(*m_pFrame);
        for (QPushButton* button : bar->findChildren<QPushButton*>())
            if (button->text() == text && button->isVisibleTo(frame))
                return button;
        return nullptr;
    }
    void Click(const char* text)
    {
        QPushButton* button = Button(text);
        ASSERT_NE(button, nullptr) << text;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    bool Enabled(const char* text)
    {
        QPushButton* button = Button(text);
        return button && button->isEnabled();
    }

    QImage Grab()
    {
        QWidget* page = uiqt::GetWidget(m_pFrame->GetPrintView()->GetPrintPage());
        return page ? page->grab().toImage() : QImage();
    }

    uiqt::CQtFace m_Face;
    CEnvironments m_Environments;
    CTestProvider m_Provider;
    CNodeIDList m_Nodes;
    std::unique_ptr<CPrintEngine> m_Engine;
    CPreviewWnd* m_pFrame = nullptr;
};

// The rows of a picture that hold ink.
std::set<int> InkRows(const QImage& picture)
{
    std::set<int> rows;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                rows.insert(y);
                break;
            }
    return rows;
}

TEST_F(PreviewQt, PageNShowsItsTextWherePopplersPageNHasIt)
{
    CLinesPrintView& view = Item("Line", 150);
    Open();
    view.m_nRealLines = 0;
    Click("&Next Page");
    ASSERT_TRUE(Painted(2));
    const int realLines = view.m_nRealLines;
    const QImage shown = Grab();
    ASSERT_EQ(CSize(shown.width(), shown.height()), m_pFrame->GetPrintView()->GetBasePageSize());
    QDir().mkpath(QBX_SCREENSHOT_DIR);
    shown.save(QStringLiteral(QBX_SCREENSHOT_DIR "/print_preview_page2.png"));
    m_pFrame->DestroyWindow();
    m_pFrame = nullptr;

    // The same job printed, its page 2 pictured at the screen's resolution.
    const std::string folder = testsupport::MakeTempFolder("preview");
    CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    engine.SetNodes(m_Nodes);
    engine.SetPrintViewProvider(&m_Provider);
    engine.SetOutputFile(folder + "/job.pdf");
    ASSERT_TRUE(PrintNodes(engine, "Job"));
    EXPECT_EQ(testsupport::ReadPdfInfo(folder + "/job.pdf").pages, 3);
    HDC screen = ::GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
    ::ReleaseDC(nullptr, screen);
    const std::string png = testsupport::RenderPdfPage(folder + "/job.pdf", 2, dpi, folder + "/page2");
    ASSERT_FALSE(png.empty());
    QImage printed(QString::fromStdString(png));
    EXPECT_NEAR(printed.width(), shown.width(), 1);
    EXPECT_NEAR(printed.height(), shown.height(), 1);
    // Only page 2 was drawn where it would be seen: its lines.
    const std::string text = testsupport::ReadPdfText(folder + "/job.pdf", 2, 2);
    int lines = 0;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    EXPECT_NEAR(realLines, lines, 1) << text;
    // The lines stand at the same rows, within a pixel of rounding.
    const std::set<int> a = InkRows(shown), b = InkRows(printed);
    ASSERT_GT(a.size(), 500u);
    int matched = 0;
    for (int row : a)
        matched += b.count(row) || b.count(row - 1) || b.count(row + 1) ? 1 : 0;
    EXPECT_GT(matched, static_cast<int>(a.size() * 95 / 100));
    EXPECT_NEAR(static_cast<double>(a.size()), static_cast<double>(b.size()), b.size() * 0.1);
    EXPECT_NEAR(*a.begin(), *b.begin(), 2);
    EXPECT_NEAR(*a.rbegin(), *b.rbegin(), 2);
}

TEST_F(PreviewQt, APageJobKeepsBothPageButtonsOff)
{
    Item("Line", 5);
    Open();
    EXPECT_FALSE(Enabled("Pre&v Page"));
    EXPECT_FALSE(Enabled("&Next Page"));
    EXPECT_FALSE(Enabled("Zoom &In"));
    EXPECT_TRUE(Enabled("Zoom &Out"));
}

TEST_F(PreviewQt, NextAndPrevWalkThePagesTheRunsFound)
{
    Item("Line", 150);
    Open();
    EXPECT_TRUE(Enabled("&Next Page")) << "the first run drew three pages";
    EXPECT_FALSE(Enabled("Pre&v Page"));
    Click("&Next Page");
    ASSERT_TRUE(Painted(2));
    Click("&Next Page");
    ASSERT_TRUE(Painted(3));
    EXPECT_EQ(m_Engine->GetPreviewPage(), 3);
    EXPECT_FALSE(Enabled("&Next Page")) << "nothing after the third";
    EXPECT_TRUE(Enabled("Pre&v Page"));
    Click("Pre&v Page");
    ASSERT_TRUE(Painted(2));
    EXPECT_TRUE(Enabled("&Next Page"));
    Click("Pre&v Page");
    ASSERT_TRUE(Painted(1));
    EXPECT_FALSE(Enabled("Pre&v Page"));
}

TEST_F(PreviewQt, ZoomStepsByThreeQuartersToALeastAndCentresThePage)
{
    Item("Line", 5);
    Open(1100, 900);
    CPrintView& view = *m_pFrame->GetPrintView();
    const CSize base = view.GetBasePageSize();
    CSize expected = base;
    for (int step = 1; step <= 4; ++step) {
        Click("Zoom &Out");
        expected = CSize(MulDiv(expected.cx, 3, 4), MulDiv(expected.cy, 3, 4));
        EXPECT_EQ(view.GetPageSize(), expected) << step;
        ASSERT_TRUE(Painted(1));
        EXPECT_EQ(Grab().size(), QSize(expected.cx, expected.cy)) << "rendered again at the new size";
    }
    EXPECT_NEAR(view.GetPageSize().cx, base.cx * 81.0 / 256, 2);
    EXPECT_FALSE(Enabled("Zoom &Out"));
    EXPECT_TRUE(Enabled("Zoom &In"));
    // A page narrower than the view by 40 and more is centred across.
    CRect client;
    view.GetClientRect(&client);
    EXPECT_EQ(view.GetPagePosition().x, client.Width() / 2 - view.GetPageSize().cx / 2);
    for (int step = 0; step < 4; ++step)
        Click("Zoom &In");
    EXPECT_FALSE(Enabled("Zoom &In"));
    EXPECT_EQ(view.GetPageSize().cx, MulDiv(MulDiv(MulDiv(MulDiv(expected.cx, 4, 3), 4, 3), 4, 3), 4, 3));
    // Wider than the view: 20 pixels from its edge.
    m_pFrame->MoveWindow(0, 0, 500, 400);
    testsupport::RunQtUntil([&] {
        CRect now;
        view.GetClientRect(&now);
        return now.Width() < 500;
    });
    EXPECT_EQ(view.GetPagePosition().x, 20);
    EXPECT_EQ(view.GetPagePosition().y, 20);
}

TEST_F(PreviewQt, EachWheelNotchScrollsFiftyPixelsAndHalfNotchesAddUp)
{
    Item("Line", 5);
    Open(700, 500);
    CPrintView& view = *m_pFrame->GetPrintView();
    QWidget* widget = uiqt::GetWidget(view);
    ASSERT_NE(widget, nullptr);
    auto wheel = [&](int delta) {
        ::SendMessage(view.GetSafeHwnd(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), 0);
    };
    wheel(-120);
    EXPECT_EQ(view.GetScrollPosition().y, 50);
    wheel(-60);
    EXPECT_EQ(view.GetScrollPosition().y, 50) << "half a notch waits";
    wheel(-60);
    EXPECT_EQ(view.GetScrollPosition().y, 100);
    wheel(120);
    EXPECT_EQ(view.GetScrollPosition().y, 50);
    // The scroll bar's line and page steps, held within the range.
    ::SendMessage(view.GetSafeHwnd(), WM_VSCROLL, MAKEWPARAM(SB_PAGEUP, 0), 0);
    EXPECT_EQ(view.GetScrollPosition().y, 0);
    ::SendMessage(view.GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
    EXPECT_EQ(view.GetScrollPosition().x, 50);
}

TEST_F(PreviewQt, EscapeClosesThePreview)
{
    Item("Line", 5);
    Open();
    QWidget* frame = uiqt::GetWidget(*m_pFrame);
    ASSERT_NE(frame, nullptr);
    QTest::keyClick(uiqt::GetWidget(m_pFrame->GetDialogBar())->findChildren<QPushButton*>().front(), Qt::Key_Escape);
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return m_Engine->GetPreviewWnd() == nullptr; }));
    m_pFrame = nullptr;
}

TEST_F(PreviewQt, AFailingViewClosesThePreviewAndTheTraceNamesIt)
{
    testsupport::CLogCapture log;
    Item("Broken", 3).m_bFail = true;
    m_Engine = std::make_unique<CPrintEngine>(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
    m_Engine->SetNodes(m_Nodes);
    m_Engine->SetPrintViewProvider(&m_Provider);
    m_pFrame = new CPreviewWnd(nullptr);
    ASSERT_TRUE(m_pFrame->Create(m_Engine.get(), "Job"));
    m_pFrame->ShowWindow(SW_SHOW);
    EXPECT_TRUE(testsupport::RunQtUntil([&] { return m_Engine->GetPreviewWnd() == nullptr; }));
    m_pFrame = nullptr;
    bool traced = false;
    for (const std::string& line : log.Traces())
        traced = traced || line == "Print preview was stopped due to error on item Broken\n";
    EXPECT_TRUE(traced);
    EXPECT_TRUE(log.HasAssertion("bOk"));
    EXPECT_FALSE(CPrintEngine::IsPrinting());
}

// The program's main window: its frame counts the wait cursors.
class CWaitingMain : public CWnd, public ui::CRecordingFrame {};

// Each page shown runs its job under the program's wait cursor, up once
// for the run and down when the page is drawn.
TEST_F(PreviewQt, EachPageRendersUnderTheWaitCursor)
{
    CWaitingMain main;
    ASSERT_TRUE(main.CreateEx(0, WS_POPUP, "Main", CRect(0, 0, 100, 100), nullptr, 0));
    CWnd* pOldMain = AfxGetMainWnd();
    AfxSetMainWnd(&main);
    std::vector<int> during;
    Item("Long", 150).m_onPrint = [&] { during.push_back(main.GetWaitCursorCount()); };
    Open();
    ASSERT_FALSE(during.empty());
    EXPECT_EQ(during, std::vector<int>(during.size(), 1)) << "up while the job runs";
    EXPECT_EQ(main.GetWaitCursorCount(), 0) << "down once the page is drawn";
    const std::vector<std::string> once = {"BeginWaitCursor", "EndWaitCursor"};
    EXPECT_EQ(main.GetCalls(), once);
    main.ClearCalls();
    during.clear();
    Click("&Next Page");
    ASSERT_TRUE(Painted(2));
    EXPECT_EQ(main.GetCalls(), once);
    EXPECT_EQ(main.GetWaitCursorCount(), 0);
    AfxSetMainWnd(pOldMain);
    main.DestroyWindow();
}

// The view fills the room between the page buttons and the status bar and
// no part of it lies behind the status bar, also after a resize.
TEST_F(PreviewQt, TheViewEndsWhereTheStatusBarBegins)
{
    Item("Short", 3);
    Open(900, 700);
    auto* frame = qobject_cast<QMainWindow*>(uiqt::GetWidget(*m_pFrame));
    QWidget* view = uiqt::GetWidget(*m_pFrame->GetPrintView());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(view, nullptr);
    QStatusBar* status = frame->statusBar();
    ASSERT_TRUE(status->isVisible());
    for (QSize size : {QSize(900, 700), QSize(700, 500)}) {
        frame->resize(size);
        QApplication::processEvents();
        const QPoint bottom = view->mapTo(frame, QPoint(0, view->height()));
        EXPECT_GT(status->height(), 0);
        EXPECT_EQ(bottom.y(), status->geometry().top()) << size.width() << "x" << size.height();
    }
}

}  // namespace
