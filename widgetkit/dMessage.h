// The program's message boxes: dlgMessage, a modal box with an icon, a
// text, up to five buttons of the caller's choice and room for one extra
// control of a derived box; the questions built on it (ConfirmOKtoALL, the
// YesNoEscMessageBox family); MessageStop and MessageExclamation over the
// standard message box; MessageInfo, a pop-up that does not stop the user;
// and MessageInfoThreadSafe, which any thread may call to have a text shown
// by the user-interface thread. Everything but MessageInfoThreadSafe and
// GetMessageInfoCriticalMutex belongs to the user-interface thread.
// Boxes are shown through the prompt seam (platform/ui/prompt.h).
#pragma once

#include "platform/ui/bcgp.h"
#include "platform/wintypes/syncobjects.h"

#include <deque>
#include <memory>
#include <stack>
#include <string>

// The command of a Help button.
constexpr UINT ID_HELP = 57670;

class dlgMessage : public CBCGPDialog, private ui::IMessageDialog {
public:
    // A button's own handling: called with the box, the button's command
    // and its help text when the button is pressed; true ends the box.
    using ButtonCallback = bool (*)(dlgMessage& box, UINT command, const std::string& helpText);
    // Called when a button ends the box.
    using EndCallback = void (*)(dlgMessage& box);

    static constexpr UINT kTemplateId = 617;
    static constexpr UINT kFirstButtonId = 919;
    static constexpr UINT kIconId = 924;
    static constexpr UINT kTextId = 925;
    static constexpr int kMaxButtons = 5;

    // The box on dialog 617; buttons from the right edge when rightAligned
    // is set, else centred.
    dlgMessage(CWnd* parent, BOOL rightAligned);
    explicit dlgMessage(BOOL rightAligned);
    // A derived box on its own dialog template, with an end callback.
    dlgMessage(UINT templateId, CWnd* parent, BOOL rightAligned, EndCallback end);
    // No parent, buttons right-aligned.
    dlgMessage();
    // Pops the top of the stack of boxes.
    ~dlgMessage() override;

    // Fills the next button slot; nothing when five buttons exist. The help
    // text is kept only with a callback; the last button marked default is
    // the default one.
    void AddButton(const std::string& caption, UINT command, BOOL isDefault = FALSE,
                   ButtonCallback callback = nullptr, const std::string& helpText = std::string());
    void SetText(const std::string& text) { m_strText = text; }
    void SetCaption(const std::string& caption) { m_strCaption = caption; }
    // A system icon number (IDI_...) or the name of an icon resource.
    void SetIcon(LPCSTR iconName) { m_iconName = CResName(iconName); }
    void SetTopmost(BOOL topmost) { m_bTopmost = topmost != FALSE; }
    BOOL GetTopmost() const { return m_bTopmost ? TRUE : FALSE; }
    // With false no button is a tab stop and none is the default push button.
    void AllowKeyboard(BOOL allow) { m_bKeyboard = allow != FALSE; }

    // Shows the box and returns the command of the button that ended it;
    // IDCANCEL for Escape or the close box. The box itself (not a derived
    // one) takes its template and icons from widgetkit whichever library
    // calls. Raises CQBXException when the current resource handle or
    // widgetkit's module is missing.
    INT_PTR DoModal() override;

    // Hide and show again the newest box; nothing when there is none.
    static void EnterBlock();
    static void LeaveBlock();
    // The callback of a Help button: shows the topic and keeps the box open.
    static bool ShowStandardHelp(dlgMessage& box, UINT command, const std::string& topic);
    // The boxes that exist, newest on top.
    static std::stack<dlgMessage*, std::deque<dlgMessage*>>& GetMessageStack();

    const std::string& GetText() const { return m_strText; }
    const std::string& GetCaption() const { return m_strCaption; }
    int GetButtonCount() const { return m_nButtons; }
    int GetDefaultButton() const { return m_nDefault; }
    const CResName& GetIconName() const { return m_iconName; }
    bool IsKeyboardAllowed() const { return m_bKeyboard; }
    bool IsRightAligned() const { return m_bRightAligned != FALSE; }

protected:
    void Init(BOOL rightAligned);
    // The text's size in pixels, as it is laid out.
    void GetTextWH(int& width, int& height);
    // widgetkit's module, found by its name.
    static HINSTANCE GetDllHandle();
    // True for dlgMessage itself, false for a derived box.
    bool UseDllResources() const;
    void OnButton0() { do_OnButton(0); }
    void OnButton1() { do_OnButton(1); }
    void OnButton2() { do_OnButton(2); }
    void OnButton3() { do_OnButton(3); }
    void OnButton4() { do_OnButton(4); }
    void do_OnButton(int slot);
    void do_EndDialog(int slot);
    // Every control stands on the face colour: sets the background colour
    // and returns the face brush.
    const CBrush& OnCtlColor(CWnd* control, COLORREF& background);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void RunModalLoop() override;

    // A derived box's extra control under the text.
    // While the box opens, after the icon is set and before anything is
    // measured.
    virtual void PrepareCtrl();
    // When a button ends the box, before the end callback.
    virtual void OnFinish();
    // Whether there is an extra control (non-zero) and its size in pixels.
    virtual int GetCtrlWH(int& width, int& height);
    // Where the extra control goes, in client pixels.
    virtual void PositionCtrl(int x, int y, int width, int height);
    // The extra control's value as text, for whoever shows the box.
    virtual std::string GetCtrlValue() const;
    virtual void SetCtrlValue(const std::string& value);

private:
    struct SButton {
        CBCGPButton m_button;
        UINT m_nCommand = 0;
        std::string m_strCaption;
        ButtonCallback m_pCallback = nullptr;
        std::string m_strHelp;
    };

    void CreateControls();
    ui::MessageDialogLayout MakeLayout() const;

    // ui::IMessageDialog
    bool ClickButton(size_t index) override;
    void Cancel() override;
    bool IsEnded() const override { return CDialog::IsEnded(); }
    int GetResult() const override { return GetModalResult(); }
    std::string GetControlValue() const override { return GetCtrlValue(); }
    void SetControlValue(const std::string& value) override { SetCtrlValue(value); }

    SButton m_buttons[kMaxButtons];
    CStatic m_icon;
    CBrush m_brFace;
    int m_nButtons = 0;
    std::string m_strText;
    std::string m_strCaption;
    int m_nDefault = -1;
    BOOL m_bRightAligned = TRUE;
    CResName m_iconName;
    bool m_bKeyboard = true;
    bool m_bTopmost = false;
    EndCallback m_pEndCallback = nullptr;
    CEdit m_textCtrl;
    // The extra control's place, as the last layout gave it.
    bool m_bHasCtrl = false;
    CRect m_ctrlRect;
};

// The standard message box with MB_ICONSTOP (MB_ICONEXCLAMATION) added to
// the flags, owned by the main window, with the program's caption; the
// button pressed.
int MessageStop(const std::string& text, UINT flags = MB_OK);
int MessageExclamation(const std::string& text, UINT flags = MB_OK);

// Yes (command 6), No (command 2) and, with a topic, Help; Yes is the
// default when noIsDefault is 0. 1 when Yes ended the box, else 0. Asserts
// off the application's thread, and goes on.
int YesNoEscMessageBox(const std::string& text, LPCSTR iconName, int noIsDefault = 0, const char* helpTopic = nullptr);
// The text of the string resource; 0 without a box (asserting "bRes") when
// there is no such string.
int YesNoEscMessageBox(UINT stringId, LPCSTR iconName, int noIsDefault = 0, const char* helpTopic = nullptr);
int YesNoEscMessageExclamation(const std::string& text, int noIsDefault = 0, const char* helpTopic = nullptr);
int YesNoEscMessageQuestion(const std::string& text, int noIsDefault = 0, const char* helpTopic = nullptr);
int YesNoEscMessageQuestion(UINT stringId, int noIsDefault = 0, const char* helpTopic = nullptr);

// Asks whether to go on, with an all-button: 1 at once when all is already
// true; else OK gives 1, the all-button 1 and sets all, the other button 7,
// anything else (Skip, Escape, closing) 2. Null or empty captions take the
// defaults; without accelerators the keyboard is not allowed.
int ConfirmOKtoALL(const std::string& text, bool& all, const char* allCaption = nullptr,
                   const char* otherCaption = nullptr, const char* helpTopic = nullptr, bool accelerators = true);

// The pop-up of MessageInfo: a link click with a command posts it to the
// main window and closes the pop-up.
class CQBBCGPPopupWindow : public CBCGPPopupWindow {
public:
    ~CQBBCGPPopupWindow() override;

protected:
    BOOL OnClickLinkButton(UINT id) override;
};

// Shows the text in a pop-up on the desktop without stopping the user. With
// a link text it closes itself after 20 seconds; the link's command goes to
// the main window. The icon is the application's icon 1156. Failures are
// swallowed.
void MessageInfo(const std::string& text, const std::string& linkText = std::string(), UINT linkCommand = 0,
                 bool withIcon = true);

// Any thread: posts WM_QBX_MESSAGE_INFO to the main window with a heap copy
// of the text (a std::string made with new) as wParam and the number as
// lParam; the receiver takes it with TakeMessageInfoText. Nothing is posted
// (and the copy is freed) when there is no main window or the post fails.
void MessageInfoThreadSafe(const std::string& text, LPARAM number = 0);
// The receiver's side: takes ownership of the copy a WM_QBX_MESSAGE_INFO
// carries.
inline std::unique_ptr<std::string> TakeMessageInfoText(WPARAM wParam)
{
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(wParam));
}
// The process-wide mutex under which MessageInfoThreadSafe posts.
CMutex& GetMessageInfoCriticalMutex();
// The number of WM_QBX_MESSAGE_INFO.
UINT GetMessageInfoMessage();
