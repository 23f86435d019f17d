// The main frame's formatting tool bar, offscreen: the face and size boxes
// and the buttons act on the active item window's selection (a note's
// stored RTF, an HTML note's page), the face box shows the font at the
// caret, and the buttons and boxes are enabled only while a window that
// takes them is active.
#include "corestore/document/QBX.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/datafile/RowBytes.h"
#include "host/quillbox/FormatBar.h"
#include "host/quillbox/ItemPane.h"
#include "host/quillbox/MainFrame.h"
#include "host/quillbox/QuillboxApp.h"
#include "host/tests/webdesk.h"
#include "itempanes/ElementFrame.h"
#include "itempanes/HTMLNoteWnd.h"
#include "itempanes/NoteTxWnd.h"
#include "platform/gdi/gdi.h"
#include "platform/ui/cmdtarget.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "platform/wintypes/messages.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <string>

namespace {

using quillbox::CFormatBar;

class QuillboxFormatBar : public hosttest::CWebDesk {
protected:
    CFormatBar& Bar() const { return *Frame()->GetFormatBar(); }
    static QComboBox* Box(CComboBox& box) { return qobject_cast<QComboBox*>(uiqt::GetWidget(box)); }
    // The bar's button of the command, as the user sees it.
    QWidget* Button(UINT id) const
    {
        auto* bar = qobject_cast<QToolBar*>(uiqt::GetWidget(Bar().GetBar()));
        if (!bar)
            return nullptr;
        for (QAction* action : bar->actions())
            if (action->data().toUInt() == id)
                return bar->widgetForAction(action);
        return nullptr;
    }
    // The idle update the frame runs: buttons' states and the boxes.
    void Idle() const
    {
        QCoreApplication::processEvents();
        wintypes::PumpMessages();
        Frame()->UpdateCommandStates();
        Bar().Refresh();
    }
    // Picks the entry from the box's open list by keys, as a user does.
    static void Choose(QComboBox* box, const QString& text)
    {
        // Offscreen, no window manager gives the frame back its activation
        // after a list closed.
        box->window()->activateWindow();
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return QApplication::focusWidget() == box; }));
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString() << " is not offered";
        box->showPopup();
        QAbstractItemView* list = box->view();
        ASSERT_TRUE(testsupport::RunQtUntil([&] { return list->isVisible(); }));
        list->setCurrentIndex(box->model()->index(index, 0));
        QTest::keyClick(list, Qt::Key_Return);
        wintypes::PumpMessages();
        ASSERT_EQ(box->currentText(), text);
    }
    // Whether the frame's focus went back to the widget (the frame made
    // active again, as the window manager would after the list closed).
    static bool FocusCameBack(QWidget* widget)
    {
        if (!testsupport::RunQtUntil([&] { return widget->window()->focusWidget() == widget; }))
            return false;
        widget->window()->activateWindow();
        return testsupport::RunQtUntil([&] { return QApplication::focusWidget() == widget; });
    }
    static std::string StoredText(CNoteNode* note)
    {
        CRowBytes body;
        note->GetData().GetBuffer(body);
        return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
    }
};

TEST_F(QuillboxFormatBar, FaceSizeAndBoldFromTheBarLandOnTheNotesSelection)
{
    auto* note = dynamic_cast<CNoteNode*>(Document().CreateNode(NT_NOTE, true));
    note->SetCaption("Garden");
    note->SetText("Prune in March");
    auto* wnd = Open<CNoteTxWnd>(note);
    ASSERT_NE(wnd, nullptr);
    ASSERT_NE(wnd->GetEditorWnd(), nullptr);
    QWidget* editor = uiqt::GetWidget(*wnd->GetEditorWnd());
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    ASSERT_TRUE(testsupport::RunQtUntil([&] { return QApplication::focusWidget() == editor; }));
    ASSERT_TRUE(wnd->OnCmdMsg(57642, CN_COMMAND, nullptr, nullptr));   // select all
    Idle();
    QComboBox* face = Box(Bar().GetFaceBox());
    QComboBox* size = Box(Bar().GetSizeBox());
    ASSERT_NE(face, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_TRUE(face->isEnabled());
    ASSERT_NE(face->currentText(), "DejaVu Serif");

    Choose(face, "DejaVu Serif");
    EXPECT_TRUE(FocusCameBack(editor)) << "the choice leaves the focus in the box";
    Choose(size, "14");
    ASSERT_TRUE(FocusCameBack(editor));
    QWidget* bold = Button(CNoteTxWnd::ID_CHAR_BOLD);
    ASSERT_NE(bold, nullptr);
    Idle();
    ASSERT_TRUE(bold->isEnabled());
    QTest::mouseClick(bold, Qt::LeftButton);
    wintypes::PumpMessages();

    wnd->SaveContent();
    const std::string rtf = StoredText(note);
    EXPECT_NE(rtf.find("DejaVu Serif"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\fs28"), std::string::npos) << rtf;
    EXPECT_NE(rtf.find("\\b"), std::string::npos) << rtf;
    EXPECT_FALSE(note->GetCaptionInfo().IsBold()) << "Bold went to the caption, not the text";
    // The caret's font is what the boxes show now.
    Idle();
    EXPECT_EQ(face->currentText(), "DejaVu Serif");
    EXPECT_EQ(size->currentText(), "14");
}

TEST_F(QuillboxFormatBar, TheFaceBoxShowsAndSetsTheFontOfAnHtmlNotesSelection)
{
    CHTMLNoteWnd* wnd = OpenPage("<html><body><p><font face=\"DejaVu Sans\">Roses are red</font></p></body></html>");
    ASSERT_NE(wnd, nullptr);
    browser::IBrowserDocument* document = wnd->GetIECtrl().GetDHtmlDocument();
    ASSERT_TRUE(SelectAll(*wnd, "Roses are red"));
    ASSERT_TRUE(document->Flush());
    QComboBox* face = Box(Bar().GetFaceBox());
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        Idle();
        return face->currentText() == "DejaVu Sans";
    })) << face->currentText().toStdString();
    EXPECT_TRUE(face->isEnabled());

    Choose(face, "DejaVu Sans Mono");
    ASSERT_TRUE(document->Flush());
    wnd->SaveContent();
    const std::string saved = wnd->GetHTMLNoteNode()->GetHTMLData().GetHTML();
    EXPECT_NE(saved.find("DejaVu Sans Mono"), std::string::npos) << saved;
    EXPECT_TRUE(testsupport::RunQtUntil([&] {
        Idle();
        return face->currentText() == "DejaVu Sans Mono";
    })) << face->currentText().toStdString();
}

// Rows: which window is active; whether the note's buttons and the font
// boxes take commands then.
struct SActiveRow {
    const char* name;
    int kind;   // 0: no item window
    bool buttons;
    bool boxes;
};

class QuillboxFormatBarStates : public QuillboxFormatBar, public ::testing::WithParamInterface<SActiveRow> {};

TEST_P(QuillboxFormatBarStates, TheBarIsEnabledAsTheActiveWindowTakesIt)
{
    const SActiveRow& row = GetParam();
    if (row.kind == NT_NOTE) {
        auto* note = dynamic_cast<CNoteNode*>(Document().CreateNode(NT_NOTE, true));
        note->SetText("Prune in March");
        ASSERT_NE(Open<CNoteTxWnd>(note), nullptr);
    } else if (row.kind == NT_HTML_NOTE) {
        ASSERT_NE(OpenPage("<html><body><p>Roses</p></body></html>"), nullptr);
    } else {
        ASSERT_EQ(Frame()->GetItemPane()->GetFrame().GetActiveChildWnd(), nullptr);
    }
    Idle();
    for (UINT id : CFormatBar::GetButtons()) {
        if (id == 0)
            continue;
        QWidget* button = Button(id);
        ASSERT_NE(button, nullptr) << id;
        EXPECT_EQ(button->isEnabled(), row.buttons) << id;
    }
    EXPECT_EQ(Box(Bar().GetFaceBox())->isEnabled(), row.boxes);
    EXPECT_EQ(Box(Bar().GetSizeBox())->isEnabled(), row.boxes);
}

INSTANTIATE_TEST_SUITE_P(Rows, QuillboxFormatBarStates,
                         ::testing::Values(SActiveRow {"None", 0, false, false},
                                           SActiveRow {"Note", NT_NOTE, true, true},
                                           SActiveRow {"HtmlNote", NT_HTML_NOTE, false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
