// Shared by the note window's command tests: a note window on the first
// note, its commands run and their states read through its routing.
#pragma once

#include "itempanes/NoteTxWnd.h"
#include "itempanes/tests/window_fixture.h"

#include "platform/ter/ter.h"
#include "platform/ter/tereditor.h"
#include "platform/ui/cmdtarget.h"

namespace itempanes_test {

// Keeps what an update handler set.
class CRecordedUI : public CCmdUI {
public:
    void Enable(BOOL on) override { m_bEnabled = on != FALSE; }
    void SetCheck(int check) override { m_nCheck = check; }
    bool m_bEnabled = false;
    int m_nCheck = -1;
};

class NoteFixture : public WindowFixture {
protected:
    void Open(const char* text)
    {
        m_pFirst->SetText(text);
        ASSERT_TRUE(Make(m_Wnd, m_pFirst));
        ASSERT_NE(m_Wnd.GetEditorWnd(), nullptr);
        m_hTer = m_Wnd.GetEditorWnd()->GetTerWindow();
    }
    void Run(UINT id) { m_Wnd.OnCmdMsg(id, 0, nullptr, nullptr); }
    CRecordedUI State(UINT id)
    {
        CRecordedUI state;
        state.m_nID = id;
        m_Wnd.OnCmdMsg(id, CN_UPDATE_COMMAND_UI, &state, nullptr);
        return state;
    }
    const ter::CCharFormat& FormatAt(std::size_t pos)
    {
        const ter::CDocument& doc = TerGetEditor(m_hTer)->GetDocument();
        return doc.GetFormat(doc.GetFormatAt(pos));
    }

    CNoteTxWnd m_Wnd;
    HWND m_hTer = nullptr;
};

}  // namespace itempanes_test
