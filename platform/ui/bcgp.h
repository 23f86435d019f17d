// The few classes of the toolkit BCGControlBar Pro that the shared dialogs
// stand on, headless as wnd.h: its dialog (a face-coloured background), its
// button (a flat style and a face colour), its desktop pop-up (shown
// through the prompt seam, closing itself after a time) and its workspace
// (where the application keeps window state in the registry), and the
// colours its colour menu buttons hold.
// User-interface thread only.
#pragma once

#include "platform/gdi/afxgdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/menu.h"
#include "platform/ui/wnd.h"

#include <string>
#include <vector>

// The toolkit's face colour (COLOR_BTNFACE).
COLORREF GetToolkitFaceColor();

class CBCGPDialog : public CDialog {
public:
    using CDialog::CDialog;
    void SetBackgroundColor(COLORREF color) { m_clrBackground = color; }
    COLORREF GetBackgroundColor() const { return m_clrBackground; }

private:
    COLORREF m_clrBackground = 0;
};

class CBCGPButton : public CButton {
public:
    enum FlatStyle { BUTTONSTYLE_3D = 0, BUTTONSTYLE_FLAT = 1, BUTTONSTYLE_SEMIFLAT = 2, BUTTONSTYLE_NOBORDERS = 3 };
    void SetFaceColor(COLORREF color) { m_clrFace = color; }
    COLORREF GetFaceColor() const { return m_clrFace; }

    int m_nFlatStyle = BUTTONSTYLE_3D;

private:
    COLORREF m_clrFace = 0;
};

// The colour menu button of toolbars and menus: a command, its text, the
// colours of a palette (eight to a row unless set), an automatic choice and
// a choice through the colour dialog, each shown only when enabled. A menu
// item carries it as its colour picker (menu.h, GetPicker). Each command id
// keeps the colour last chosen on its buttons, automatic (all bits set)
// until one is; a pick on screen sets it.
class CBCGPColorMenuButton {
public:
    // The palette's colours are copied; null gives none.
    CBCGPColorMenuButton(UINT id, const std::string& text, const CPalette* palette = nullptr);

    UINT m_nID;
    std::string m_strText;

    void EnableAutomaticButton(const std::string& text, COLORREF color, BOOL enable = TRUE);
    // altColorDialog: the toolkit's own dialog (the desktop's here either way).
    void EnableOtherButton(const std::string& text, BOOL altColorDialog = TRUE, BOOL enable = TRUE);
    void SetColumnsNumber(int columns) { m_nColumns = columns; }
    int GetColumnsNumber() const { return m_nColumns; }
    const std::vector<COLORREF>& GetColors() const { return m_colors; }
    const std::string& GetAutomaticText() const { return m_strAutomatic; }
    COLORREF GetAutomaticColor() const { return m_clrAutomatic; }
    const std::string& GetOtherText() const { return m_strOther; }
    // The picker a menu item carries for this button, with the colours'
    // names (SetColorName) as their tips.
    MenuColorPicker GetPicker() const;

    static COLORREF GetColorByCmdID(UINT id);
    static void SetColorByCmdID(UINT id, COLORREF color);
    // The name shown for a colour in every colour button; "" when none.
    static void SetColorName(COLORREF color, const std::string& name);
    static std::string GetColorName(COLORREF color);

private:
    std::vector<COLORREF> m_colors;
    int m_nColumns = 8;
    std::string m_strAutomatic;
    COLORREF m_clrAutomatic = 0;
    std::string m_strOther;
};

struct CBCGPPopupWndParams {
    HICON m_hIcon = nullptr;
    std::string m_strText;
    std::string m_strURL;      // the link's text
    UINT m_nURLCmdID = 0;
};

// A pop-up on the desktop. Made with new: it deletes itself once its window
// is gone (closed by the user, by its link or by its time running out).
class CBCGPPopupWindow : public CWnd {
public:
    CBCGPPopupWindow() = default;

    void SetAnimationType(int type) { m_nAnimation = type; }
    void SetAnimationSpeed(UINT speed) { m_nAnimationSpeed = speed; }
    void SetTransparency(BYTE transparency) { m_nTransparency = transparency; }
    void SetSmallCaption(BOOL small) { m_bSmallCaption = small != FALSE; }
    // Milliseconds after which the pop-up closes itself; 0: it stays.
    void SetAutoCloseTime(UINT ms) { m_nAutoCloseMs = ms; }
    int GetAnimationType() const { return m_nAnimation; }
    UINT GetAnimationSpeed() const { return m_nAnimationSpeed; }
    bool HasSmallCaption() const { return m_bSmallCaption; }
    BYTE GetTransparency() const { return m_nTransparency; }
    UINT GetAutoCloseTime() const { return m_nAutoCloseMs; }

    // Makes the window, owned by owner (may be null), starts the closing
    // timer (on the installed clock, so the calling thread's loop must run)
    // and hands it to the prompt seam. The menu is not used. The window's
    // text is the pop-up's caption (none until set).
    BOOL Create(CWnd* owner, const CBCGPPopupWndParams& params, void* menu, CPoint position);

    // The user clicked the link: OnClickLinkButton decides; when it does not
    // handle the click, a link with a command posts WM_COMMAND with it to the
    // owner and the pop-up stays.
    void ClickLink();
    // The user closed the pop-up.
    void ClosePopup();

protected:
    // TRUE when the click was handled.
    virtual BOOL OnClickLinkButton(UINT id);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostNcDestroy() override;

    CWnd* m_pOwner = nullptr;
    CBCGPPopupWndParams m_params;

private:
    int m_nAnimation = 0;
    UINT m_nAnimationSpeed = 0;
    BYTE m_nTransparency = 255;
    bool m_bSmallCaption = false;
    UINT m_nAutoCloseMs = 0;
};

// The toolkit's caption bar: a band across the top of a frame showing a
// text in the toolkit's face colour, at the left, in the middle or at the
// right. Its height is the default one unless given.
class CBCGPCaptionBar : public CWnd {
public:
    enum BarElementAlignment { ALIGN_LEFT = 0, ALIGN_RIGHT = 1, ALIGN_CENTER = 2 };
    static constexpr int kDefaultHeight = 20;

    // A child of the frame with the id; height -1 for the default.
    BOOL Create(DWORD style, CWnd* parent, UINT id, int height = -1);
    int GetHeight() const { return m_nHeight; }
    void SetFlatBorder(BOOL flat = TRUE) { m_bFlatBorder = flat != FALSE; }
    BOOL IsFlatBorder() const { return m_bFlatBorder; }
    void SetText(const std::string& text, BarElementAlignment alignment = ALIGN_LEFT);
    const std::string& GetText() const { return m_strText; }
    BarElementAlignment GetTextAlignment() const { return m_TextAlignment; }

protected:
    void OnPaint() override;

private:
    int m_nHeight = kDefaultHeight;
    bool m_bFlatBorder = false;
    std::string m_strText;
    BarElementAlignment m_TextAlignment = ALIGN_LEFT;
};

// MFC's desktop alert: the same pop-up under MFC's names.
using CMFCDesktopAlertWndInfo = CBCGPPopupWndParams;
class CMFCDesktopAlertWnd : public CBCGPPopupWindow {
};

// The application's workspace: the registry key under which it keeps
// window state, "<registry key>\<base>" with the base "Workspace" unless
// set. The host's application object is the workspace; it installs it with
// SetWorkspace.
class CBCGPWorkspace {
public:
    virtual ~CBCGPWorkspace() = default;
    // The application's key below HKEY_CURRENT_USER ("Software\Brelmont\...").
    void SetRegistryKey(const std::string& key) { m_strRegistryKey = key; }
    // Null or empty: "Workspace".
    void SetRegistryBase(const char* section = nullptr);
    // "<key>\<base>" and, with a section, "\<section>", without a trailing
    // separator.
    std::string GetRegSectionPath(const char* section = nullptr) const;

private:
    std::string m_strRegistryKey;
    std::string m_strRegistryBase = "Workspace";
};

// The installed workspace, null when none; SetWorkspace(null) removes it.
CBCGPWorkspace* GetWorkspace();
void SetWorkspace(CBCGPWorkspace* workspace);
