// MFC's tool tip control: a list of tools (a window, or a rectangle of a
// window's client area under an id of its own) with a text each, shown as a
// tip while the pointer rests over the tool. The control keeps the tools,
// their texts and whether it is active; the owner relays its mouse messages
// (RelayEvent), a button press hiding a tip that is shown. A realised
// control's peer shows the tip of the tool under the pointer in the
// desktop's own tool tip; headless, nothing shows and HitTest tells which
// text would. The colour palette, the flat buttons, the property-grid items
// and the date grid use one. User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <string>
#include <vector>

constexpr DWORD TTS_ALWAYSTIP = 0x01;
constexpr DWORD TTS_NOPREFIX = 0x02;

constexpr UINT TTM_ACTIVATE = WM_USER + 1;
constexpr UINT TTM_RELAYEVENT = WM_USER + 7;

constexpr DWORD TTDT_AUTOMATIC = 0;
constexpr DWORD TTDT_RESHOW = 1;
constexpr DWORD TTDT_AUTOPOP = 2;
constexpr DWORD TTDT_INITIAL = 3;

class CToolTipCtrl : public CWnd {
public:
    const char* GetWindowClassName() const override { return "tooltips_class32"; }

    struct Tool {
        HWND window = nullptr;
        UINT id = 0;
        // Client coordinates of the window; empty: the whole window.
        RECT rect{};
        std::string text;
    };

    // Makes the control (a pop-up owned by the parent, hidden) with the
    // TTS_ styles; FALSE when it exists already.
    BOOL Create(CWnd* parent, DWORD style = 0);
    // A tool for the window (with a rectangle: that part of its client area,
    // named by the id). A tool of the same window and id is replaced. FALSE
    // without a window.
    BOOL AddTool(CWnd* window, const std::string& text, const RECT* rect = nullptr, UINT toolId = 0);
    void DelTool(CWnd* window, UINT toolId = 0);
    // The tool's text; a tool that is not there is left out.
    void UpdateTipText(const std::string& text, CWnd* window, UINT toolId = 0);
    // "" for a tool that is not there.
    std::string GetText(CWnd* window, UINT toolId = 0) const;
    void SetToolRect(CWnd* window, UINT toolId, const RECT* rect);
    int GetToolCount() const { return static_cast<int>(m_tools.size()); }
    const std::vector<Tool>& GetTools() const { return m_tools; }
    // The tool whose area holds the point (the window's client
    // coordinates): one with a rectangle first, then the whole window's;
    // null for none.
    const Tool* HitTest(const CWnd* window, POINT point) const;

    // An inactive control shows no tips.
    void Activate(BOOL activate);
    bool IsActive() const { return m_bActive; }
    // TTDT_INITIAL: how long the pointer rests before the tip shows;
    // TTDT_AUTOMATIC sets it alone (as MFC's one-argument form does).
    void SetDelayTime(DWORD which, int ms);
    void SetDelayTime(UINT ms) { SetDelayTime(TTDT_AUTOMATIC, static_cast<int>(ms)); }
    int GetDelayTime(DWORD which) const;
    void SetMaxTipWidth(int width) { m_nMaxWidth = width; }
    int GetMaxTipWidth() const { return m_nMaxWidth; }

    // A mouse message of a tool's window: a button press hides a tip that
    // is shown (the peer follows); the last one relayed is kept.
    void RelayEvent(const MSG* message);
    const MSG& GetLastRelayed() const { return m_lastRelayed; }
    int GetRelayCount() const { return m_nRelayed; }
    // Hides a tip that is shown now.
    void Pop();
    // How many times a shown tip was hidden (by Pop or a press).
    int GetPopCount() const { return m_nPops; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Tool* Find(HWND window, UINT id);
    const Tool* Find(HWND window, UINT id) const;

    std::vector<Tool> m_tools;
    bool m_bActive = true;
    int m_nInitialDelay = 500;
    int m_nMaxWidth = -1;
    MSG m_lastRelayed{};
    int m_nRelayed = 0;
    int m_nPops = 0;
};
