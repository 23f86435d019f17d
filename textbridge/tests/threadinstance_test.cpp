#include "textbridge/RtfOfscreenEditor.h"

#include "platform/wintypes/kernelobjects.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/winthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A thread that takes its editor, uses it, and reports what it got.
class CEditorThread : public CWinThread {
public:
    explicit CEditorThread(HWND mainWindow) { m_pMainWnd = mainWindow; m_bAutoDelete = FALSE; }

    BOOL InitInstance() override
    {
        CRtfOfscreenEditor* editor = CRtfOfscreenEditor::GetThreadInstance();
        m_pEditor = editor;
        m_bSame = editor && CRtfOfscreenEditor::GetThreadInstance() == editor;
        if (editor) {
            m_hEditorWindow = editor->GetWindow();
            editor->SetPlainText("own text");
            std::string rtf;
            m_bUsable = editor->GetRtf(rtf) && rtf.find("own text") != std::string::npos;
            CRtfOfscreenEditor::ClearThreadInstance();
            m_bWindowGoneAfterClear = !IsWindow(m_hEditorWindow);
        }
        return FALSE;   // nothing more to do: the thread ends
    }

    CRtfOfscreenEditor* m_pEditor = nullptr;
    HWND m_hEditorWindow = nullptr;
    bool m_bSame = false;
    bool m_bUsable = false;
    bool m_bWindowGoneAfterClear = false;
};

class ThreadInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_hMain = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
        SetMainWindow(m_hMain);
    }
    void TearDown() override
    {
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }
    HWND m_hMain = nullptr;
};

TEST_F(ThreadInstance, TwoThreadsWithMainWindowsGetTheirOwnEditors)
{
    CEditorThread first(m_hMain);
    CEditorThread second(nullptr);   // takes the application's main window
    ASSERT_TRUE(first.CreateThread());
    ASSERT_TRUE(second.CreateThread());
    ASSERT_TRUE(first.WaitForExit(10000));
    ASSERT_TRUE(second.WaitForExit(10000));
    ASSERT_NE(first.m_hEditorWindow, nullptr);
    ASSERT_NE(second.m_hEditorWindow, nullptr);
    EXPECT_NE(first.m_hEditorWindow, second.m_hEditorWindow);
    EXPECT_TRUE(first.m_bSame);
    EXPECT_TRUE(second.m_bSame);
    EXPECT_TRUE(first.m_bUsable);
    EXPECT_TRUE(second.m_bUsable);
    EXPECT_TRUE(first.m_bWindowGoneAfterClear);
    // The thread's editor is not the main thread's.
    CRtfOfscreenEditor* mine = CRtfOfscreenEditor::GetThreadInstance();
    ASSERT_NE(mine, nullptr);
    EXPECT_NE(mine->GetWindow(), first.m_hEditorWindow);
}

TEST_F(ThreadInstance, ClearGivesANewEditorWindow)
{
    CRtfOfscreenEditor* editor = CRtfOfscreenEditor::GetThreadInstance();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(CRtfOfscreenEditor::GetThreadInstance(), editor);
    HWND before = editor->GetWindow();
    CRtfOfscreenEditor::ClearThreadInstance();
    EXPECT_FALSE(IsWindow(before));
    CRtfOfscreenEditor* again = CRtfOfscreenEditor::GetThreadInstance();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(IsWindow(again->GetWindow()));
    EXPECT_NE(again->GetWindow(), before);
}

TEST_F(ThreadInstance, WorkerThreadWithoutMainWindowGetsNone)
{
    std::atomic<bool> bNull{false};
    std::thread worker([&] { bNull = CRtfOfscreenEditor::GetThreadInstance() == nullptr; });
    worker.join();
    EXPECT_TRUE(bNull);
}

TEST_F(ThreadInstance, ThreadWhoseMainWindowIsGoneGetsNone)
{
    HWND gone = CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; });
    DestroyWindow(gone);
    CEditorThread thread(gone);
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_TRUE(thread.WaitForExit(10000));
    EXPECT_EQ(thread.m_pEditor, nullptr);
}

// An editor a thread leaves behind is ended with the thread.
TEST_F(ThreadInstance, EditorLeftByAThreadEndsWithIt)
{
    HWND left = nullptr;
    class CLeaver : public CWinThread {
    public:
        explicit CLeaver(HWND& out) : m_out(out) { m_bAutoDelete = FALSE; }
        BOOL InitInstance() override
        {
            CRtfOfscreenEditor* editor = CRtfOfscreenEditor::GetThreadInstance();
            m_out = editor ? editor->GetWindow() : nullptr;
            return FALSE;
        }
        HWND& m_out;
    } thread(left);
    ASSERT_TRUE(thread.CreateThread());
    ASSERT_TRUE(thread.WaitForExit(10000));
    ASSERT_NE(left, nullptr);
    EXPECT_FALSE(IsWindow(left));
}

}  // namespace
