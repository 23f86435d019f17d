// The Selector on screen (offscreen): only the rows in view are painted.
#include "selector/tests/SelectorFixture.h"

#include "corestore/managers/ClipboardManager.h"
#include "corestore/tests/support/FakeOptions.h"
#include "platform/gdi/gdi.h"
#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/oledata.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "selector/SelectorColors.h"
#include "selector/SelectorItem.h"
#include "selector/SelectorWidget.h"
#include "selector/tests/SelectorFace.h"
#include "widgetkit/ChoiceDialogs.h"

#include "platform/ui/frame.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QtTest/QTest>

namespace selectortest {
namespace {

class SelectorWidgetRows : public testsupport::ModelTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // A topic "Many" of that many notes under the root, both open, in the
    // widget (300 x 400, not shown yet).
    CElement* AddMany(int nNotes, CFakeHostDocument& host, CSelectorWidget& widget)
    {
        CElement* pRoot = m_Doc.GetRootElement();
        CElement* pTopic = Add(pRoot, NT_TOPIC, "Many");
        for (int i = 0; i < nNotes; ++i)
            Add(pTopic, NT_NOTE, "n" + std::to_string(i));
        host.m_expanded = {pRoot->GetID(), pTopic->GetID()};
        widget.resize(300, 400);
        widget.GetSelector().SetDocument(&host);
        widget.GetSelector().RebuildAll(true);
        return pTopic;
    }
};

TEST_F(SelectorWidgetRows, ScrollingAPageOfAHundredThousandRowsPaintsOnlyTheRowsInView)
{
    CFakeHostDocument host(m_Doc);
    CShownSelector shown;
    CSelectorWidget& widget = *shown;
    CElement* pTopic = AddMany(100000, host, widget);
    ASSERT_EQ(widget.GetSelector().GetCount(), 100002);
    widget.show();
    widget.viewport()->grab();
    const int nPage = widget.viewport()->height() / widget.GetRowHeight();
    ASSERT_GT(nPage, 5);

    const long nBefore = widget.GetRowsPainted();
    ASSERT_GT(nBefore, 0);
    widget.verticalScrollBar()->setValue(nPage);
    widget.viewport()->grab();
    const long nPainted = widget.GetRowsPainted() - nBefore;
    EXPECT_GE(nPainted, nPage);
    EXPECT_LE(nPainted, nPage + 1) << "only the rows in view, the last perhaps in part";
    EXPECT_EQ(widget.GetSelector().GetItem(widget.RowAt(QPoint(5, 1)))->GetNodeID(),
              pTopic->GetNode(nPage - 2)->GetID())
        << "the top row follows the scroll bar";
    widget.GetSelector().SetDocument(nullptr);
}

// A Down key paints again the row it leaves and the one it comes to, also
// when it scrolls the view a row; what the screen then shows is what a paint
// of every row shows.
TEST_F(SelectorWidgetRows, ADownKeyPaintsOnlyTheRowsItChangesAndTheScreenStaysRight)
{
    CFakeHostDocument host(m_Doc);
    CShownSelector shown;
    CSelectorWidget& widget = *shown;
    AddMany(1000, host, widget);
    widget.show();
    QApplication::processEvents();
    // The first note: the keys stay among its siblings (a move to another
    // parent paints every row, whose size bars change).
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {},
                      QPoint(widget.GetCaptionLeft(2) + 4, widget.GetRowRect(2).center().y()));
    QApplication::processEvents();
    ASSERT_EQ(widget.GetSelector().GetCurrentIndex(), 2);
    // The screen as painted, not painted afresh as QWidget::grab would.
    const auto screen = [&widget] {
        QApplication::processEvents();
        return widget.screen()->grabWindow(widget.winId()).toImage();
    };
    const int nPage = widget.viewport()->height() / widget.GetRowHeight();
    ASSERT_GT(nPage, 5);
    // The last keys go past the bottom row: each scrolls a row.
    const int nKeys = nPage + 3;
    for (int i = 0; i < nKeys; ++i) {
        SCOPED_TRACE("key " + std::to_string(i + 1));
        const long nBefore = widget.GetRowsPainted();
        QTest::keyClick(&widget, Qt::Key_Down);
        const QImage painted = screen();
        EXPECT_GE(widget.GetRowsPainted() - nBefore, 2);
        EXPECT_LE(widget.GetRowsPainted() - nBefore, 3);
        widget.viewport()->update();
        EXPECT_TRUE(screen() == painted) << "the rows left unpainted differ from a paint of every row";
    }
    EXPECT_EQ(widget.GetSelector().GetCurrentIndex(), 2 + nKeys);
    EXPECT_GT(widget.verticalScrollBar()->value(), 0);
    widget.GetSelector().SetDocument(nullptr);
}

TEST_F(SelectorWidgetRows, AWideRowBringsTheBarAndTheRowsCaptionAndExpanderMoveWithIt)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pTopic = Add(pRoot, NT_TOPIC, "Deep");
    CElement* pWide = Add(pTopic, NT_TOPIC, std::string(120, 'M'));
    Add(pWide, NT_NOTE, "leaf");
    CFakeHostDocument host(m_Doc);
    host.m_expanded = {pRoot->GetID(), pTopic->GetID()};

    CShownSelector shown;
    CSelectorWidget& widget = *shown;
    widget.resize(250, 200);
    widget.GetSelector().SetDocument(&host);
    widget.GetSelector().RebuildAll(true);
    widget.show();
    widget.viewport()->grab();
    QApplication::processEvents();  // the fit after painting
    QScrollBar* pBar = widget.horizontalScrollBar();
    const int nRow = widget.GetSelector().GetItemIndexByNodeID(pWide->GetID());
    ASSERT_GE(nRow, 0);
    ASSERT_GT(pBar->maximum(), 0) << "the wide caption is not cut off";
    EXPECT_EQ(pBar->maximum(), widget.GetSelector().GetItem(nRow)->GetDrawWidth() - widget.viewport()->width());

    const int nCaption = widget.GetCaptionLeft(nRow);
    const QRect expander = widget.GetExpanderRect(nRow);
    pBar->setValue(60);
    EXPECT_EQ(widget.GetSelector().GetHScrollPos(), 60);
    EXPECT_EQ(widget.GetCaptionLeft(nRow), nCaption - 60);
    EXPECT_EQ(widget.GetExpanderRect(nRow), expander.translated(-60, 0));

    // A click where the expander now is opens the row.
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, Qt::NoModifier, widget.GetExpanderRect(nRow).center());
    EXPECT_TRUE(widget.GetSelector().GetItem(nRow)->IsExpanded());
    widget.GetSelector().SetDocument(nullptr);
}

}  // namespace
}  // namespace selectortest

namespace selectortest {
namespace {

// A drag out of a busy document is refused with an alert, shown the first
// time and then only after a minute; while idle a drag starts as usual.
TEST_F(SelectorWidgetRows, ADragWhileTheDocumentIsBusyAlertsAtMostOnceAMinute)
{
    CElement* pRoot = m_Doc.GetRootElement();
    Add(pRoot, NT_NOTE, "Roses");
    Add(pRoot, NT_NOTE, "Bread");
    CFakeHostDocument host(m_Doc);
    host.m_expanded = {pRoot->GetID()};
    CShownSelector shown;
    CSelectorWidget& widget = *shown;
    widget.resize(300, 200);
    widget.GetSelector().SetDocument(&host);
    widget.GetSelector().RebuildAll(true);
    widget.show();
    wintypes::CScopedManualClock clock;
    ui::CScopedHeadlessPrompt prompt;
    auto alerts = [&] {
        int n = 0;
        for (const auto& record : prompt.GetRecords())
            n += record.kind == ui::CHeadlessPrompt::Kind::Popup && record.popup &&
                 record.popup->text.rfind("Drag and Drop operations are temporaly disabled", 0) == 0;
        return n;
    };
    const QPoint press(widget.GetCaptionLeft(1) + 4, widget.GetRowRect(1).center().y());
    m_Doc.GetState().SetWord(1);  // busy
    const struct {
        unsigned advanceMs;
        int dx;
        int alerts;
    } moves[] = {
        {0, 3, 0},                                   // within 5 pixels
        {0, 6, 1},                                   // the first alert
        {1000, 12, 1},                               // a second later: nothing new
        {CSelectorWnd::kDragAlertPeriodMs - 1000, 14, 1},   // exactly a minute: still nothing
        {1, 16, 2},                                  // past the minute
    };
    QTest::mousePress(widget.viewport(), Qt::LeftButton, {}, press);
    for (const auto& move : moves) {
        clock.Advance(move.advanceMs);
        QMouseEvent event(QEvent::MouseMove, QPointF(press + QPoint(move.dx, 0)),
                          widget.viewport()->mapToGlobal(QPointF(press + QPoint(move.dx, 0))), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget.viewport(), &event);
        EXPECT_EQ(alerts(), move.alerts) << move.dx;
    }
    QTest::mouseRelease(widget.viewport(), Qt::LeftButton, {}, press);
    EXPECT_EQ(widget.GetSelector().GetCurrentIndex(), 1) << "the press still made the row current";
    m_Doc.GetState().SetWord(0);
    widget.GetSelector().SetDocument(nullptr);
}

TEST_F(SelectorWidgetRows, AClickOnAGridsCellMakesItsColumnCurrentAndCopyTakesThatCell)
{
    CElement* pRoot = m_Doc.GetRootElement();
    CElement* pPrices = Add(pRoot, NT_TOPIC, "Prices");
    Add(pPrices, NT_NOTE, "apple\t3\tred");
    CElement* pPear = Add(pPrices, NT_NOTE, "pear\t4\tgreen");
    CElement* pOther = Add(pRoot, NT_TOPIC, "Other");
    CFakeHostDocument host(m_Doc);
    host.m_expanded = {pRoot->GetID(), pPrices->GetID()};
    CShownSelector shown;
    CSelectorWidget& widget = *shown;
    widget.resize(400, 200);
    CSelectorWnd& wnd = widget.GetSelector();
    wnd.SetDocument(&host);
    wnd.RebuildAll(true);
    widget.show();
    widget.viewport()->grab();  // the rows laid out as painted
    const int nPear = wnd.GetItemIndexByNodeID(pPear->GetID());
    int left = 0, right = 0;
    wnd.GetItem(nPear)->GetColumnBoundaries(2, left, right);
    ASSERT_GT(right, left);
    const int y = widget.GetRowRect(nPear).center().y();
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {}, QPoint((left + right) / 2, y));
    EXPECT_EQ(wnd.GetCurrentIndex(), nPear);
    EXPECT_EQ(wnd.GetCurrentColumn(), 2);
    // On the row's icon, in the same grid: the column stays.
    const int nApple = nPear - 1;
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {},
                      QPoint(widget.GetCaptionLeft(nApple) - 8, widget.GetRowRect(nApple).center().y()));
    EXPECT_EQ(wnd.GetCurrentIndex(), nApple);
    EXPECT_EQ(wnd.GetCurrentColumn(), 2);
    {
        ui::CScopedHeadlessPrompt prompt;
        prompt.QueueDialogScript([](CDialog& dialog) {
            dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kItemId))->SetCheck(BST_UNCHECKED);
            dynamic_cast<CButton*>(dialog.GetDlgItem(CColumnModeDlg::kCellId))->SetCheck(BST_CHECKED);
            return IDOK;
        });
        QTest::keyClick(&widget, Qt::Key_C, Qt::ControlModifier);
        COleDataObject data;
        std::vector<std::string> texts;
        ASSERT_TRUE(data.AttachClipboard());
        EXPECT_TRUE(m_Doc.GetClipboardManager().PasteAsColumnOrCell(&data, texts));
        EXPECT_EQ(texts, (std::vector<std::string> {"red"}));
    }
    // A row of another parent starts at column 0.
    const int nOther = wnd.GetItemIndexByNodeID(pOther->GetID());
    QTest::mouseClick(widget.viewport(), Qt::LeftButton, {},
                      QPoint(widget.GetCaptionLeft(nOther) + 4, widget.GetRowRect(nOther).center().y()));
    EXPECT_EQ(wnd.GetCurrentColumn(), 0);
    wnd.SetDocument(nullptr);
}

// Keys and clicks reach the rows through the widget as a user gives them.
class SelectorWidgetInput : public testsupport::ModelTest {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    SelectorWidgetInput() : m_host(m_Doc)
    {
        CElement* pRoot = m_Doc.GetRootElement();
        CElement* pGarden = Add(pRoot, NT_TOPIC, "Garden");
        Add(pGarden, NT_NOTE, "Roses");
        CElement* pBeds = Add(pGarden, NT_TOPIC, "Beds");
        Add(pBeds, NT_NOTE, "North");
        Add(pGarden, NT_NOTE, "Tools");
        CElement* pKitchen = Add(pRoot, NT_TOPIC, "Kitchen");
        Add(pKitchen, NT_NOTE, "Bread");
        m_host.m_expanded = {pRoot->GetID(), pGarden->GetID(), pKitchen->GetID()};
        m_widget.resize(300, 300);
        m_widget.GetSelector().SetDocument(&m_host);
        m_widget.GetSelector().RebuildAll(true);
        m_widget.show();
    }
    ~SelectorWidgetInput() override { m_widget.GetSelector().SetDocument(nullptr); }
    // The captions of the current row and of the selected rows.
    std::string Caption(int nRow)
    {
        const CSelectorItem* pRow = m_widget.GetSelector().GetItem(nRow);
        const auto* pElement = pRow ? dynamic_cast<const CElement*>(pRow->GetNode()) : nullptr;
        return pElement ? (pElement->GetCaption().empty() ? "root" : pElement->GetCaption()) : "-";
    }
    std::string Selection()
    {
        std::string out;
        for (int i = 0; i < m_widget.GetSelector().GetCount(); ++i)
            if (m_widget.GetSelector().IsSelected(i))
                out += (out.empty() ? "" : ",") + Caption(i);
        return out;
    }
    int RowOf(const std::string& caption)
    {
        for (int i = 0; i < m_widget.GetSelector().GetCount(); ++i)
            if (Caption(i) == caption)
                return i;
        return -1;
    }
    void Click(const std::string& caption, Qt::KeyboardModifiers mods = {})
    {
        const int nRow = RowOf(caption);
        QTest::mouseClick(m_widget.viewport(), Qt::LeftButton, mods,
                          QPoint(m_widget.GetCaptionLeft(nRow) + 4, m_widget.GetRowRect(nRow).center().y()));
    }

    CFakeHostDocument m_host;
    CShownSelector m_shown;
    CSelectorWidget& m_widget = *m_shown;
};

// The host hears when the user comes to the Selector (the desktop ends the
// item windows' typing then), and only then.
TEST_F(SelectorWidgetInput, TheDocumentIsToldWhenTheSelectorGetsTheFocus)
{
    ui::CRecordingFrame frame;
    m_widget.GetSelector().SetFrame(&frame);
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason), out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(&m_widget, &in);
    EXPECT_EQ(m_host.m_nFocus, 1);
    EXPECT_EQ(frame.GetCalls(), std::vector<std::string>{"OnSelectorActivate(1)"});
    m_widget.GetSelector().SetFrame(nullptr);
    QApplication::sendEvent(&m_widget, &out);
    QTest::keyClick(&m_widget, Qt::Key_Down);
    EXPECT_EQ(m_host.m_nFocus, 1);
    QApplication::sendEvent(&m_widget, &in);
    EXPECT_EQ(m_host.m_nFocus, 2);
}

// What the host hands the window (the rows' texts, the menu's commands the
// Selector does not answer) is what its face shows and sends on.
TEST_F(SelectorWidgetInput, TheWindowsCaptionSourceAndCommandSinkServeItsFace)
{
    CSelectorWnd& selector = m_widget.GetSelector();
    EXPECT_EQ(m_widget.GetRowText(RowOf("Roses")), "Roses");
    selector.SetCaptionSource([](const CNode& node) {
        const auto* pElement = dynamic_cast<const CElement*>(&node);
        return "[" + (pElement ? pElement->GetCaption() : std::string()) + "]";
    });
    EXPECT_EQ(m_widget.GetRowText(RowOf("Roses")), "[Roses]");
    std::vector<UINT> sent;
    selector.SetCommandSink([&sent](UINT id) { sent.push_back(id); });
    constexpr UINT kOther = 41234;
    m_widget.OnMenuCommand(kOther);
    // The Selector's own, closing and opening the rows again.
    m_widget.OnMenuCommand(CSelectorWnd::kCmdExpandCollapseAll);
    m_widget.OnMenuCommand(CSelectorWnd::kCmdExpandCollapseAll);
    EXPECT_EQ(sent, std::vector<UINT>{kOther});
    selector.SetCaptionSource(nullptr);
    selector.SetCommandSink(nullptr);
    EXPECT_EQ(m_widget.GetRowText(RowOf("Roses")), "Roses");
    m_widget.OnMenuCommand(kOther);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(SelectorWidgetInput, KeysMoveTheCurrentRowOpenAndCloseRowsAndExtendTheSelection)
{
    // Rows: root, Garden, Roses, Beds, Tools, Kitchen, Bread.
    const struct {
        const char* start;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        const char* current;
        const char* selection;
    } cases[] = {
        {"Garden", Qt::Key_Down, {}, "Roses", "Roses"},
        {"Kitchen", Qt::Key_Up, {}, "Tools", "Tools"},
        {"Beds", Qt::Key_Right, {}, "Beds", "Beds"},          // opens: North follows
        {"Beds", Qt::Key_Down, {}, "North", "North"},
        {"North", Qt::Key_Left, {}, "Beds", "Beds"},          // a leaf goes to its parent
        {"Beds", Qt::Key_Left, {}, "Beds", "Beds"},           // closes
        {"Tools", Qt::Key_Home, {}, "Roses", "Roses"},
        {"Roses", Qt::Key_End, {}, "Tools", "Tools"},
        {"Bread", Qt::Key_Home, Qt::ControlModifier, "root", "root"},
        {"Roses", Qt::Key_Down, Qt::ShiftModifier, "Beds", "Roses,Beds"},
        {"Tools", Qt::Key_A, Qt::ControlModifier, "Tools", "Roses,Beds,Tools"},   // the siblings
        {"root", Qt::Key_A, Qt::ControlModifier, "root", "root"},                 // it has none
    };
    for (const auto& c : cases) {
        m_widget.GetSelector().MakeCurrent(RowOf(c.start));
        QTest::keyClick(&m_widget, c.key, c.mods);
        EXPECT_EQ(Caption(m_widget.GetSelector().GetCurrentIndex()), c.current) << c.start << " " << c.key;
        EXPECT_EQ(Selection(), c.selection) << c.start << " " << c.key;
    }
    EXPECT_EQ(RowOf("North"), -1) << "Beds closed again";
}

TEST_F(SelectorWidgetInput, ClicksSelectShiftRangesOverTheAnchorAndControlTogglesARow)
{
    const struct {
        const char* row;
        Qt::KeyboardModifiers mods;
        const char* current;
        const char* selection;
    } clicks[] = {
        {"Beds", {}, "Beds", "Beds"},
        {"Tools", Qt::ShiftModifier, "Tools", "Beds,Tools"},
        {"Roses", Qt::ShiftModifier, "Roses", "Roses,Beds"},       // back over the anchor: from it again
        {"Tools", Qt::ControlModifier, "Tools", "Roses,Beds,Tools"},  // added, and current as in a list
        {"Beds", Qt::ControlModifier, "Tools", "Roses,Tools"},        // taken out again
        {"Bread", Qt::ControlModifier, "Bread", "Bread"},          // another parent's: a new selection
    };
    for (const auto& c : clicks) {
        Click(c.row, c.mods);
        EXPECT_EQ(Caption(m_widget.GetSelector().GetCurrentIndex()), c.current) << c.row;
        EXPECT_EQ(Selection(), c.selection) << c.row;
    }
}

// A click on the caption of the row that was already current edits it once
// the double-click time has passed (here the test steps the waiting timer);
// a double click, a click that makes a row current, or the option off do not.
TEST_F(SelectorWidgetInput, AClickOnTheCurrentCaptionEditsItAfterTheDelay)
{
    testsupport::CFakeOptions options;
    m_Doc.SetOptions(&options);
    CSelectorWnd& wnd = m_widget.GetSelector();
    const struct {
        const char* name;
        bool bOption;
        const char* current;   // before the click on Roses
        bool bDouble;
        bool bEdits;
    } cases[] = {
        {"the current caption clicked", true, "Roses", false, true},
        {"the option off", false, "Roses", false, false},
        {"the click makes the row current", true, "Bread", false, false},
        {"a double click", true, "Roses", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        options.SetFlag("SelectorGroup", "SelectorEditCaptionOnClick", c.bOption);
        wnd.MakeCurrent(RowOf(c.current));
        // The click that only gives the focus edits nothing: the list has it.
        m_widget.activateWindow();
        m_widget.setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_widget));
        ASSERT_TRUE(m_widget.hasFocus());
        const int nRow = RowOf("Roses");
        const QPoint at(m_widget.GetCaptionLeft(nRow) + 4, m_widget.GetRowRect(nRow).center().y());
        if (c.bDouble)
            QTest::mouseDClick(m_widget.viewport(), Qt::LeftButton, {}, at);
        else
            QTest::mouseClick(m_widget.viewport(), Qt::LeftButton, {}, at);
        EXPECT_FALSE(wnd.InEditMode()) << "not before the delay";
        QTimer* pWaiting = nullptr;
        for (QTimer* pTimer : m_widget.findChildren<QTimer*>())
            if (pTimer->isActive() && pTimer->isSingleShot() &&
                pTimer->interval() == QApplication::doubleClickInterval() * 11 / 10)
                pWaiting = pTimer;
        EXPECT_EQ(pWaiting != nullptr, c.bEdits);
        if (pWaiting) {
            pWaiting->start(0);
            for (int i = 0; i < 100 && pWaiting->isActive(); ++i)
                QTest::qWait(1);
        }
        EXPECT_EQ(wnd.InEditMode(), c.bEdits);
        if (wnd.InEditMode()) {
            EXPECT_EQ(wnd.GetSelectorEditCtrl()->GetText(), "Roses");
            wnd.ExitEditMode(true);
        }
        EXPECT_EQ(Caption(wnd.GetCurrentIndex()), "Roses");
    }
    m_Doc.SetOptions(nullptr);
}

// The editor shows the caption as its row does: in the item's own colour
// (else the Selector's text colour) on the Selector's background, in the
// Selector's font, bold for an unread item; on screen too.
TEST_F(SelectorWidgetInput, TheEditorShowsTheCaptionsColourAndFontOnTheSelectorsBackground)
{
    CSelectorWnd& wnd = m_widget.GetSelector();
    auto* pRoses = dynamic_cast<CElement*>(wnd.GetItem(RowOf("Roses"))->GetNode());
    ASSERT_NE(pRoses, nullptr);
    LOGFONTA selectorFont{};
    ASSERT_TRUE(GetObjectA(wnd.GetCharFont(), sizeof(selectorFont), &selectorFont));
    const QFont expectedFont = gdi::FontOf(selectorFont);
    const auto qcolor = [](COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); };
    const struct {
        const char* name;
        int colour;
        bool bUnread;
        COLORREF text;
    } cases[] = {
        {"the Selector's text colour", 16, false, selectorcolors::GetSchemeColor(selectorcolors::kText)},
        {"red", 9, false, RGB(255, 0, 0)},
        {"navy and unread", 4, true, RGB(0, 0, 128)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pRoses->SetCaptionColor(static_cast<OURCOLOR>(c.colour));
        pRoses->SetWasRead(!c.bUnread);
        wnd.UpdateAll();
        wnd.MakeCurrent(RowOf("Roses"));
        ASSERT_TRUE(wnd.EnterEditMode());
        QLineEdit* pLine = m_widget.GetCaptionEditor();
        ASSERT_NE(pLine, nullptr);
        const QColor text = qcolor(c.text), background = qcolor(wnd.GetBackgroundColor());
        EXPECT_EQ(pLine->palette().color(QPalette::Text).name().toStdString(), text.name().toStdString());
        EXPECT_EQ(pLine->palette().color(QPalette::Base).name().toStdString(), background.name().toStdString());
        EXPECT_EQ(pLine->font().family().toStdString(), expectedFont.family().toStdString());
        EXPECT_EQ(pLine->font().pointSizeF(), expectedFont.pointSizeF());
        EXPECT_EQ(pLine->font().pixelSize(), expectedFont.pixelSize());
        EXPECT_EQ(pLine->font().bold(), c.bUnread);
        // The text's strokes are drawn in its colour, the rest is the
        // background.
        const QImage picture = pLine->grab().toImage();
        int nText = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                nText += QColor(picture.pixel(x, y)) == text ? 1 : 0;
        EXPECT_GT(nText, 3);
        EXPECT_EQ(QColor(picture.pixel(picture.width() - 3, picture.height() / 2)), background);
        wnd.ExitEditMode(true);
    }
}

// Up and Down between sibling captions that start at the same x keep the
// caret where it stands on the screen, whatever the letters' widths; into
// another parent's rows the caret starts at the caption's start.
TEST_F(SelectorWidgetInput, UpAndDownBetweenSiblingsKeepTheCaretsPlaceOnTheScreen)
{
    CSelectorWnd& wnd = m_widget.GetSelector();
    auto* pTools = dynamic_cast<CElement*>(wnd.GetItem(RowOf("Tools"))->GetNode());
    ASSERT_NE(pTools, nullptr);
    pTools->SetCaption("iiiiiiiiiiiiiiiiiiii");
    Add(pTools->GetParent(), NT_NOTE, "WWWWWWWW");
    wnd.RebuildAll(false);
    // Rows: root, Garden, Roses, Beds, iii..., WWW..., Kitchen, Bread.
    ASSERT_EQ(m_widget.GetCaptionLeft(RowOf("iiiiiiiiiiiiiiiiiiii")), m_widget.GetCaptionLeft(RowOf("WWWWWWWW")));
    const auto caretX = [](QLineEdit* pLine) {
        return pLine->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const struct {
        const char* name;
        const char* start;
        int caret;
        Qt::Key key;
        const char* target;
        bool bKeepsX;
    } cases[] = {
        {"up from wide letters to narrow ones", "WWWWWWWW", 3, Qt::Key_Up, "iiiiiiiiiiiiiiiiiiii", true},
        {"down from narrow letters to wide ones", "iiiiiiiiiiiiiiiiiiii", 12, Qt::Key_Down, "WWWWWWWW", true},
        {"down into another parent's rows", "WWWWWWWW", 3, Qt::Key_Down, "Kitchen", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wnd.MakeCurrent(RowOf(c.start));
        ASSERT_TRUE(wnd.EnterEditMode());
        QLineEdit* pLine = m_widget.GetCaptionEditor();
        ASSERT_NE(pLine, nullptr);
        pLine->setFocus(Qt::OtherFocusReason);
        pLine->setCursorPosition(c.caret);
        const int x = caretX(pLine);
        QTest::keyClick(pLine, c.key);
        ASSERT_TRUE(wnd.InEditMode());
        EXPECT_EQ(Caption(wnd.GetCurrentIndex()), c.target);
        pLine = m_widget.GetCaptionEditor();
        ASSERT_NE(pLine, nullptr);
        if (c.bKeepsX) {
            // Within half the widest letter, and so not the same character.
            EXPECT_LE(std::abs(caretX(pLine) - x), pLine->fontMetrics().horizontalAdvance('W') / 2 + 1);
            EXPECT_NE(pLine->cursorPosition(), c.caret);
            EXPECT_EQ(wnd.GetSelectorEditCtrl()->GetCaret(), pLine->cursorPosition()) << "the window knows the caret";
        } else {
            EXPECT_EQ(pLine->cursorPosition(), 0);
        }
        wnd.ExitEditMode(true);
    }
}

TEST_F(SelectorWidgetInput, BackspaceAndShiftBackspaceWalkTheBrowseHistory)
{
    Click("Roses");
    Click("Bread");
    Click("Tools");
    const struct {
        Qt::KeyboardModifiers mods;
        const char* current;
    } steps[] = {{{}, "Bread"}, {{}, "Roses"}, {Qt::ShiftModifier, "Bread"}, {Qt::ShiftModifier, "Tools"}};
    for (const auto& step : steps) {
        QTest::keyClick(&m_widget, Qt::Key_Backspace, step.mods);
        EXPECT_EQ(Caption(m_widget.GetSelector().GetCurrentIndex()), step.current);
    }
}

}  // namespace
}  // namespace selectortest
