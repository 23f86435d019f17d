// Shared by the item-window tests: a data file with two notes, a frame that
// lends the editor pool, a main window that saves items as the host does
// and records the messages it gets, a container window and a receiver that
// records the document's events.
#pragma once

#include "itempanes/CharFormat.h"
#include "itempanes/ElementWnd.h"
#include "itempanes/IECtrl.h"
#include "itempanes/TextEditorWindowsManager.h"

#include "corestore/datafile/SaveLoadManager.h"
#include "corestore/document/DataFileDocument.h"
#include "corestore/events/QBEvent.h"
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/texts/MsgData.h"
#include "plaintools/RegistryUtils.h"
#include "platform/ui/bcgp.h"
#include "platform/ui/frame.h"
#include "platform/ui/prompt.h"
#include "platform/ui/window.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace itempanes_test {

class CPoolFrame : public ui::CRecordingFrame {
public:
    CTextEditorWindowsManager* GetEditorWindowsManager() override { return m_pPool; }
    void NotifyEditMode(bool editing) override { m_editModes.push_back(editing); }
    bool RequestViewEditMode(CNode*) override
    {
        ++m_nViewEditRequests;
        return m_bTakeViewEditRequests;
    }
    // An object active in place in the window (true) or no longer (false).
    void OnInPlaceObjectActivated(HWND site) override { m_inPlace.emplace_back(true, site); }
    void OnInPlaceObjectDeactivated(HWND site) override { m_inPlace.emplace_back(false, site); }
    CTextEditorWindowsManager* m_pPool = nullptr;
    std::vector<std::pair<bool, HWND>> m_inPlace;
    std::vector<bool> m_editModes;
    bool m_bTakeViewEditRequests = false;
    int m_nViewEditRequests = 0;
};

// Answers WM_QBX_SAVE_NODE as the host does: the item saved in place.
class CSavingMainWnd : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_QBX_SAVE_NODE) {
            ++m_nSaves;
            auto* node = reinterpret_cast<CNode*>(wParam);
            if (m_bFail || !node || !node->GetQBX())
                return 0;
            return node->GetQBX()->GetSaveLoadManager().SaveNode(node) ? 1 : 0;
        }
        if (message == WM_QBX_TRACE_NODE)
            ++m_nTraces;
        if (message == WM_COMMAND)
            m_commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    int m_nSaves = 0;
    int m_nTraces = 0;
    bool m_bFail = false;
    std::vector<UINT> m_commands;
};

// The document's events: "+47" begins, "-47" ends.
class CEventLog : public CQBEventReceiver {
public:
    void OnEventBegin(const CQBEvent* e) override { m_events.push_back("+" + std::to_string(e->GetType())); }
    void OnEventEnd(const CQBEvent* e) override { m_events.push_back("-" + std::to_string(e->GetType())); }
    // Only the events of the types asked for.
    std::vector<std::string> Of(std::initializer_list<int> types) const
    {
        std::vector<std::string> out;
        for (const std::string& e : m_events)
            for (int t : types)
                if (e.substr(1) == std::to_string(t))
                    out.push_back(e);
        return out;
    }
    std::vector<std::string> m_events;
};

// The bytes a note stores as its text.
// A notification of the host's font box, sent to an item window; its
// answer.
inline LRESULT SendFontBox(CWnd& wnd, UINT code, NMCHARFORMAT& format)
{
    format.hdr.idFrom = CIECtrl::kFontBoxId;
    format.hdr.code = code;
    return wnd.SendMessage(WM_NOTIFY, CIECtrl::kFontBoxId, reinterpret_cast<LPARAM>(&format));
}

inline std::string StoredText(CNoteNode* note)
{
    CRowBytes body;
    note->GetData().GetBuffer(body);
    return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
}

class WindowFixture : public ::testing::Test {
protected:
    WindowFixture()
        : m_sRoot(testsupport::MakeTempFolder("itemwnd")), m_sPath(m_sRoot + "/notes.wd3"), m_File(&m_Options),
          m_Pool(m_Frame, 1, 2)
    {
        m_Options.SetText("SavingGroup", "SavingTempAttachmentsLocation", m_sRoot + "/att");
        m_Frame.SetDocument(&Doc());
        m_Frame.m_pPool = &m_Pool;
        m_pFirst = AddNote("First");
        m_pSecond = AddNote("Second");
        EXPECT_EQ(m_File.Create(m_sPath), S_OK);
        m_Main.CreateEx(0, 0, "main", RECT{0, 0, 800, 600}, nullptr, 0);
        AfxSetMainWnd(&m_Main);
        m_Container.CreateEx(0, WS_CHILD | WS_VISIBLE, "", RECT{0, 0, 600, 400}, &m_Main, 1001);
        m_Pool.PrepareEditorWindows();
        Doc().AddReceiver(&m_Log);
    }
    ~WindowFixture() override
    {
        Doc().RemoveReceiver(&m_Log);
        m_Pool.DestroyEditorWindows();
        AfxSetMainWnd(nullptr);
    }

    CQBX& Doc() { return m_File.GetDocument(); }
    CNoteNode* AddNote(const std::string& caption)
    {
        auto* note = dynamic_cast<CNoteNode*>(Doc().CreateNode(NT_NOTE, true));
        note->SetCaption(caption);
        m_File.GetFileItem()->AddNode(note);
        return note;
    }
    // Prepares a window of the item inside the container.
    template <class Window>
    bool Make(Window& wnd, CNode* node, RECT rect = RECT{10, 10, 310, 210})
    {
        wnd.SetNode(node);
        wnd.SetContainer(&m_Container);
        wnd.SetQBXFrame(&m_Frame);
        return wnd.Create(0, 0, rect, &m_Container, 2) != FALSE;
    }
    std::vector<std::string> Prompts()
    {
        std::vector<std::string> out;
        for (const auto& r : m_Prompt.GetRecords())
            out.push_back(r.text);
        return out;
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_sRoot, m_sPath;
    testsupport::CFakeOptions m_Options;
    CDataFileDocument m_File;
    CPoolFrame m_Frame;
    CTextEditorWindowsManager m_Pool;
    CSavingMainWnd m_Main;
    CWnd m_Container;
    CEventLog m_Log;
    CNoteNode* m_pFirst = nullptr;
    CNoteNode* m_pSecond = nullptr;
};

// The program's workspace installed while it lives: what windows keep in
// its part of the registry is kept.
class CScopedWorkspace {
public:
    CScopedWorkspace()
    {
        m_Workspace.SetRegistryKey(GetQBKey());
        SetWorkspace(&m_Workspace);
    }
    ~CScopedWorkspace() { SetWorkspace(nullptr); }
    CScopedWorkspace(const CScopedWorkspace&) = delete;
    CScopedWorkspace& operator=(const CScopedWorkspace&) = delete;

private:
    CBCGPWorkspace m_Workspace;
};

}  // namespace itempanes_test
