// Typing through an input method in the editor's view: what it composes is
// shown at the caret and leaves the text alone; what it commits is typed
// (one step to undo), also over the text it replaces.
#include "platform/terqt/terview.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QtTest/QTest>

#include <memory>
#include <string>

namespace {

// Sends made-up input method events to a view on a real editor window and checks what reaches the
// engine and what is only drawn. Each test gets its own window and view, so it starts from an
// empty text with nothing to undo. The window must exist before the view is attached to it and
// must outlive the view.
class InputMethod : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    void SetUp() override
    {
        m_hTer = CreateTerWindow(0, 0, 400, 300, 1, nullptr, 0);
        ASSERT_NE(m_hTer, nullptr);
        m_view = std::make_unique<CTerView>();
        m_view->resize(400, 200);
        m_view->SetTerWindow(m_hTer);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        m_view->setFocus();
    }
    void TearDown() override
    {
        // The view goes first because it borrows the window's engine and hands back the change
        // handler on detach.
        m_view.reset();
        CloseTer(m_hTer, FALSE);
    }
    ter::CEditor& Editor() { return *TerGetEditor(m_hTer); }
    std::string Text() { return Editor().GetDocument().GetPlainText(); }
    void Send(const QString& preedit, const QString& commit, int replaceFrom = 0, int replaceLength = 0)
    {
        QList<QInputMethodEvent::Attribute> attributes;
        // A length of 1 makes the composing cursor visible, here behind the last composed
        // character.
        if (!preedit.isEmpty())
            attributes.append(QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, static_cast<int>(preedit.size()), 1));
        QInputMethodEvent event(preedit, attributes);
        // A replace length without text still needs a commit string, since that is a pure
        // deletion.
        if (!commit.isEmpty() || replaceLength > 0)
            event.setCommitString(commit, replaceFrom, replaceLength);
        QApplication::sendEvent(m_view.get(), &event);
    }
    // Returns a count, not a position: the pixels darker than mid-grey from x0 rightwards in the
    // top 30 rows.
    int InkRight(int x0)
    {
        const QImage image = m_view->viewport()->grab().toImage();
        int dark = 0;
        for (int x = std::max(x0, 0); x < image.width(); ++x)
            for (int y = 0; y < 30 && y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 128)
                    ++dark;
        return dark;
    }

    HWND m_hTer = nullptr;
    std::unique_ptr<CTerView> m_view;
};

TEST_F(InputMethod, ThePreeditIsShownAtTheCaretAndTheCommitIsTypedAsOneStep)
{
    // The view overrides this query as protected, so the call goes through QWidget, where it is
    // public.
    EXPECT_TRUE(static_cast<QWidget*>(m_view.get())->inputMethodQuery(Qt::ImEnabled).toBool());
    const int before = InkRight(0);
    Send(QString::fromUtf8("にほん"), QString());
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(m_view->GetPreedit(), QString::fromUtf8("にほん"));
    EXPECT_GT(InkRight(0), before + 20) << "the composed text is drawn";

    Send(QString(), QString::fromUtf8("日本"));
    EXPECT_EQ(Text(), "日本");
    // Positions count characters, not UTF-8 bytes: the two committed characters take six bytes.
    EXPECT_EQ(Editor().GetCaret(), 2u);
    EXPECT_TRUE(m_view->GetPreedit().isEmpty());
    EXPECT_EQ(static_cast<QWidget*>(m_view.get())->inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);

    SendMessage(m_hTer, WM_COMMAND, ID_TER_UNDO, 0);
    EXPECT_EQ(Text(), "");
    EXPECT_FALSE(Editor().CanUndo()) << "the commit was one step";
}

TEST_F(InputMethod, ACommitReplacesTheTextBeforeTheCaretItNames)
{
    Editor().TypeText("cafe");
    // The start is relative to the caret: from 4, -1 gives 3, so the "e" goes and the caret ends
    // at 4 again.
    Send(QString(), QString::fromUtf8("é"), -1, 1);
    EXPECT_EQ(Text(), "café");
    EXPECT_EQ(Editor().GetCaret(), 4u);
    // A read-only text takes nothing.
    Editor().SetReadOnly(true);
    Send(QString(), QStringLiteral("x"));
    EXPECT_EQ(Text(), "café");
}

}  // namespace
