// A static text control as a web link: underlined, blue on a transparent
// background, the hand cursor over it, and a click opens the address (the
// control's text when none was set) in the browser. The control needs
// SS_NOTIFY for its clicks to arrive. User-interface thread.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/wnd.h"

#include <string>

class CStaticHyperLink : public CStatic {
public:
    CStaticHyperLink() = default;

    // Creates the control, then InitStatic.
    BOOL Create(const std::string& text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetAddress(const std::string& address) { m_csAddress = address; }
    const std::string& GetAddress() const { return m_csAddress; }
    bool IsInitialised() const { return m_bInitialised; }
    HFONT GetLinkFont() const { return static_cast<HFONT>(m_Font.GetSafeHandle()); }
    HCURSOR GetLinkCursor() const { return m_hLinkCursor; }

    // The own font: the control's font underlined; FALSE when the control
    // has no font.
    virtual BOOL SetDefaultTextFont();
    virtual void SetDefaultLinkCursor();
    // The cursor, and the own font unless made already; TRUE.
    virtual BOOL InitStatic();
    // The own font, blue text on a transparent background; the hollow brush.
    virtual HBRUSH CtlColor(HDC dc, UINT controlType);
    // Opens the address: "http://" in front of one without a scheme.
    virtual void OnClicked();

protected:
    void PreSubclassWindow() override;
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override;
    // The parent's colour request and the click, reflected.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    HCURSOR m_hLinkCursor = nullptr;
    CFont m_Font;
    std::string m_csAddress;
    bool m_bInitialised = false;
};
