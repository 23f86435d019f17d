#include "widgetkit/dMessage.h"

#include "foundation/ApplicationThread.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/textmeasure.h"
#include "platform/wintypes/sysmetrics.h"
#include "plaintools/ProgramInfo.h"
#include "plaintools/HelpContext.h"
#include "plaintools/StringResources.h"
#include "widgetkit/WidgetKitModule.h"

#include <algorithm>
#include <typeinfo>

namespace {

constexpr int kIconSize = 32;
constexpr UINT kInfoIconId = 1156;
constexpr UINT kLinkCloseMs = 20000;

// Puts the resource handle back however the modal loop ends.
class CResourceSwitch {
public:
    explicit CResourceSwitch(HINSTANCE replacement) : m_hSaved(AfxGetResourceHandle())
    {
        AfxSetResourceHandle(replacement);
    }
    ~CResourceSwitch() { AfxSetResourceHandle(m_hSaved); }
    CResourceSwitch(const CResourceSwitch&) = delete;
    CResourceSwitch& operator=(const CResourceSwitch&) = delete;

private:
    HINSTANCE m_hSaved;
};

[[noreturn]] void RaiseMissing(const char* expression, int line)
{
    _brassert_(expression, __FILE__, static_cast<unsigned>(line));
    CQBXException::RaiseError(nullptr, expression, __FILE__, line);
}

CWnd* GetMainWnd()
{
    return CWnd::FromHandlePermanent(GetMainWindow());
}

}  // namespace

// ---- dlgMessage -------------------------------------------------------------

dlgMessage::dlgMessage(CWnd* parent, BOOL rightAligned) : CBCGPDialog(kTemplateId, parent)
{
    Init(rightAligned);
}

dlgMessage::dlgMessage(BOOL rightAligned) : CBCGPDialog(kTemplateId, nullptr)
{
    Init(rightAligned);
}

dlgMessage::dlgMessage(UINT templateId, CWnd* parent, BOOL rightAligned, EndCallback end)
    : CBCGPDialog(templateId, parent)
{
    Init(rightAligned);
    m_pEndCallback = end;
}

dlgMessage::dlgMessage() : CBCGPDialog(kTemplateId, nullptr)
{
    Init(TRUE);
}

dlgMessage::~dlgMessage()
{
    // The top, not this box: boxes end in the reverse order of their making.
    auto& boxes = GetMessageStack();
    if (!boxes.empty())
        boxes.pop();
}

void dlgMessage::Init(BOOL rightAligned)
{
    m_nButtons = 0;
    m_strText.clear();
    m_strCaption = GetProgramCaption();
    m_nDefault = -1;
    m_bRightAligned = rightAligned;
    m_iconName = CResName(IDI_QUESTION);
    m_bKeyboard = true;
    m_bTopmost = false;
    m_pEndCallback = nullptr;
    GetMessageStack().push(this);
    SetBackgroundColor(GetToolkitFaceColor());
}

std::stack<dlgMessage*, std::deque<dlgMessage*>>& dlgMessage::GetMessageStack()
{
    static std::stack<dlgMessage*, std::deque<dlgMessage*>> boxes;
    return boxes;
}

void dlgMessage::AddButton(const std::string& caption, UINT command, BOOL isDefault, ButtonCallback callback,
                           const std::string& helpText)
{
    if (m_nButtons >= kMaxButtons)
        return;
    SButton& slot = m_buttons[m_nButtons];
    slot.m_nCommand = command;
    slot.m_strCaption = caption;
    slot.m_pCallback = callback;
    slot.m_strHelp = callback ? helpText : std::string();
    if (isDefault)
        m_nDefault = m_nButtons;
    ++m_nButtons;
}

void dlgMessage::EnterBlock()
{
    auto& boxes = GetMessageStack();
    if (!boxes.empty() && boxes.top()->GetSafeHwnd())
        boxes.top()->ShowWindow(SW_HIDE);
}

void dlgMessage::LeaveBlock()
{
    auto& boxes = GetMessageStack();
    if (!boxes.empty() && boxes.top()->GetSafeHwnd())
        boxes.top()->ShowWindow(SW_SHOW);
}

bool dlgMessage::ShowStandardHelp(dlgMessage&, UINT, const std::string& topic)
{
    ShowHelp(topic.c_str());
    return false;
}

HINSTANCE dlgMessage::GetDllHandle()
{
    return GetModuleHandle(widgetkit::kModuleName);
}

bool dlgMessage::UseDllResources() const
{
    return typeid(*this) == typeid(dlgMessage);
}

INT_PTR dlgMessage::DoModal()
{
    if (!UseDllResources())
        return CBCGPDialog::DoModal();
    HINSTANCE client = AfxGetResourceHandle();
    if (!client)
        RaiseMissing("NULL != hInstResourceClient", __LINE__);
    HINSTANCE dll = GetDllHandle();
    if (!dll)
        RaiseMissing("NULL != hInstResourceDll", __LINE__);
    CResourceSwitch resources(dll);
    return CBCGPDialog::DoModal();
}

void dlgMessage::CreateControls()
{
    // The controls of dialog 617, which a derived template holds as well.
    for (int i = 0; i < kMaxButtons; ++i) {
        DWORD style = WS_TABSTOP | (i == 0 ? WS_GROUP | BS_DEFPUSHBUTTON : 0);
        m_buttons[i].m_button.CreateEx(0, style, "Button" + std::to_string(i), CRect(0, 0, 0, 0), this,
                                       kFirstButtonId + static_cast<UINT>(i));
    }
    m_icon.CreateEx(0, WS_VISIBLE | SS_ICON, std::string(), CRect(0, 0, 0, 0), this, kIconId);
    m_textCtrl.CreateEx(0, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
                        std::string(), CRect(0, 0, 0, 0), this, kTextId);
    SetDefID(kFirstButtonId);
}

BOOL dlgMessage::OnInitDialog()
{
    CBCGPDialog::OnInitDialog();
    CreateControls();

    if (!m_bKeyboard) {
        GetDlgItem(kFirstButtonId)->ModifyStyle(0x10007, 0);
        for (UINT id = kFirstButtonId + 1; id < kFirstButtonId + kMaxButtons; ++id)
            GetDlgItem(id)->ModifyStyle(0x10000, 0);
    }

    HICON icon = LoadIcon(nullptr, m_iconName.Get());
    if (!icon) {
        if (HINSTANCE module = AfxFindResourceHandle(m_iconName.Get(), RT_GROUP_ICON))
            icon = LoadIcon(module, m_iconName.Get());
    }
    if (!icon)
        _brassert_("NULL != hicon", __FILE__, __LINE__);
    m_icon.SetIcon(icon, TRUE);

    PrepareCtrl();

    int tw = 0;
    int th = 0;
    GetTextWH(tw, th);

    LONG units = GetDialogBaseUnits();
    int bx = LOWORD(static_cast<DWORD>(units));
    int by = HIWORD(static_cast<DWORD>(units));
    int gap = 5 * bx / 4;
    int bw = 50 * bx / 4;
    int bh = 14 * by / 8;
    int m = 5 * by / 8;

    int cw = 0;
    int ch = 0;
    bool hasCtrl = GetCtrlWH(cw, ch) != 0;
    int W;
    int ew;
    if (hasCtrl) {
        W = std::max(gap + kIconSize + tw, cw);
        ew = W - gap - kIconSize;
    } else {
        ew = std::max(tw, cw);
        W = gap + kIconSize + ew;
    }

    int n = m_nButtons;
    int B = gap * (n - 1) + bw * n;
    int cwid = std::max(W, B) + 10 * bx / 4;

    int rh = std::max(th, kIconSize);
    int iconX = cwid / 2 - W / 2;
    int iconY = rh / 2 - 16 + m;
    m_icon.MoveWindow(iconX, iconY, kIconSize, kIconSize);
    int textX = gap - W / 2 + kIconSize + cwid / 2;
    int textY = m - th / 2 + rh / 2;
    m_textCtrl.MoveWindow(textX, textY, ew, th);

    int ctrlX = hasCtrl ? (cwid - W) / 2 : textX;
    int ctrlY = 10 * by / 8 + rh;
    m_bHasCtrl = hasCtrl;
    m_ctrlRect = CRect(ctrlX, ctrlY, ctrlX + cw, ctrlY + ch);
    PositionCtrl(ctrlX, ctrlY, cw, ch);

    int buttonsY = ctrlY + (ch != 0 ? ch + m : 0);
    int clientHeight = m + bh + buttonsY;

    int windowWidth = cwid + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    int windowHeight = clientHeight + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME);
    SetWindowPos(m_bTopmost ? wndTopMost : nullptr, 0, 0, windowWidth, windowHeight,
                 SWP_NOMOVE | (m_bTopmost ? 0 : SWP_NOZORDER));

    CRect window;
    GetWindowRect(&window);
    int ww = window.Width();
    if (m_bRightAligned) {
        int x = ww - 55 * bx / 4;
        for (int i = n - 1; i >= 0; --i) {
            CBCGPButton& button = m_buttons[i].m_button;
            button.SetWindowText(m_buttons[i].m_strCaption);
            button.MoveWindow(x, buttonsY, bw, bh);
            button.ShowWindow(SW_SHOW);
            x -= bw + gap;
        }
    } else {
        int x = gap + ((ww - 10 * bx / 4) - gap * (n - 1) - bw * n) / 2;
        for (int i = 0; i < n; ++i) {
            CBCGPButton& button = m_buttons[i].m_button;
            button.SetWindowText(m_buttons[i].m_strCaption);
            button.MoveWindow(x, buttonsY, bw, bh);
            button.ShowWindow(SW_SHOW);
            x += bw + gap;
        }
    }

    COLORREF face = GetToolkitFaceColor();
    for (int i = 0; i < n; ++i) {
        m_buttons[i].m_button.m_nFlatStyle = CBCGPButton::BUTTONSTYLE_SEMIFLAT;
        m_buttons[i].m_button.SetFaceColor(face);
    }
    m_brFace.CreateSolidBrush(face);
    SetWindowText(m_strCaption);
    m_textCtrl.SetWindowText(m_strText);

    BOOL result = TRUE;
    if (m_nDefault >= 0 && m_nDefault < n) {
        GotoDlgCtrl(&m_buttons[m_nDefault].m_button);
        result = FALSE;
    }

    SetHelpContext("");
    SetForegroundWindow();
    return result;
}

void dlgMessage::GetTextWH(int& width, int& height)
{
    ui::ITextMeasurer& measurer = ui::GetTextMeasurer();
    width = 0;
    const std::string& text = m_strText;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) {
            // The terminating zero is measured with the last line.
            width = std::max(width, measurer.GetTextWidth(text.substr(pos) + std::string(1, '\0')));
            break;
        }
        width = std::max(width, measurer.GetTextWidth(text.substr(pos, end - pos + 1)));
        pos = text.find_first_not_of("\r\n", end);
        if (pos == std::string::npos)
            break;
    }

    CRect client;
    CWnd* main = GetMainWnd();
    if (main)
        main->GetClientRect(&client);
    if (!main || client.IsRectEmpty())
        client = CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    width = std::min(width, client.Width() * 5 / 6);
    height = measurer.GetWrappedHeight(text, width);
}

const CBrush& dlgMessage::OnCtlColor(CWnd*, COLORREF& background)
{
    background = GetToolkitFaceColor();
    return m_brFace;
}

void dlgMessage::DoDataExchange(CDataExchange* exchange)
{
    CBCGPDialog::DoDataExchange(exchange);
}

BOOL dlgMessage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    switch (id) {
    case kFirstButtonId: OnButton0(); return TRUE;
    case kFirstButtonId + 1: OnButton1(); return TRUE;
    case kFirstButtonId + 2: OnButton2(); return TRUE;
    case kFirstButtonId + 3: OnButton3(); return TRUE;
    case kFirstButtonId + 4: OnButton4(); return TRUE;
    default: return CBCGPDialog::OnCommand(wParam, lParam);
    }
}

void dlgMessage::do_OnButton(int slot)
{
    if (slot < 0 || slot >= m_nButtons)
        return;
    SButton& button = m_buttons[slot];
    if (button.m_pCallback && !button.m_pCallback(*this, button.m_nCommand, button.m_strHelp))
        return;
    do_EndDialog(slot);
}

void dlgMessage::do_EndDialog(int slot)
{
    OnFinish();
    if (m_pEndCallback)
        m_pEndCallback(*this);
    UINT command = m_buttons[slot].m_nCommand;
    if (command == static_cast<UINT>(IDOK))
        CBCGPDialog::OnOK();
    else
        EndDialog(static_cast<int>(command));
}

ui::MessageDialogLayout dlgMessage::MakeLayout() const
{
    ui::MessageDialogLayout layout;
    layout.window = GetSafeHwnd();
    layout.owner = m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr;
    layout.caption = GetWindowText();
    layout.text = m_textCtrl.GetWindowText();
    layout.icon = m_icon.GetIcon(TRUE);
    CWnd* focus = GetFocus();
    for (int i = 0; i < m_nButtons; ++i) {
        const CBCGPButton& button = m_buttons[i].m_button;
        ui::MessageDialogButton out;
        out.caption = button.GetWindowText();
        out.command = m_buttons[i].m_nCommand;
        button.GetWindowRect(&out.rect);
        ScreenToClient(&out.rect);
        out.tabStop = (button.GetStyle() & WS_TABSTOP) != 0;
        out.defaultPush = (button.GetStyle() & BS_DEFPUSHBUTTON) != 0;
        if (focus == &button)
            layout.defaultButton = i;
        layout.buttons.push_back(out);
    }
    layout.topmost = (GetExStyle() & WS_EX_TOPMOST) != 0;
    CRect client;
    GetClientRect(&client);
    layout.client = SIZE{client.Width(), client.Height()};
    m_icon.GetWindowRect(&layout.iconRect);
    ScreenToClient(&layout.iconRect);
    m_textCtrl.GetWindowRect(&layout.textRect);
    ScreenToClient(&layout.textRect);
    layout.hasControl = m_bHasCtrl;
    layout.controlRect = m_ctrlRect;
    layout.controlValue = GetCtrlValue();
    return layout;
}

void dlgMessage::RunModalLoop()
{
    ui::GetPrompt().ShowMessageDialog(MakeLayout(), *this);
}

bool dlgMessage::ClickButton(size_t index)
{
    if (index < static_cast<size_t>(m_nButtons))
        ::SendMessage(GetSafeHwnd(), WM_COMMAND, kFirstButtonId + index, 0);
    return CDialog::IsEnded();
}

void dlgMessage::Cancel()
{
    OnCancel();
}

void dlgMessage::PrepareCtrl()
{
}

void dlgMessage::OnFinish()
{
}

int dlgMessage::GetCtrlWH(int& width, int& height)
{
    width = 0;
    height = 0;
    return 0;
}

void dlgMessage::PositionCtrl(int, int, int, int)
{
}

std::string dlgMessage::GetCtrlValue() const
{
    return std::string();
}

void dlgMessage::SetCtrlValue(const std::string&)
{
}

// ---- The standard boxes and the questions -------------------------------------

int MessageStop(const std::string& text, UINT flags)
{
    return ui::GetPrompt().MessageBox(GetMainWindow(), text, GetProgramCaption(), flags | MB_ICONSTOP);
}

int MessageExclamation(const std::string& text, UINT flags)
{
    return ui::GetPrompt().MessageBox(GetMainWindow(), text, GetProgramCaption(), flags | MB_ICONEXCLAMATION);
}

int YesNoEscMessageBox(const std::string& text, LPCSTR iconName, int noIsDefault, const char* helpTopic)
{
    QBX_ASSERT(IsApplicationThread());
    dlgMessage box(TRUE);
    box.SetText(text);
    box.SetIcon(iconName);
    box.AddButton("&Yes", static_cast<UINT>(IDYES), noIsDefault == 0);
    box.AddButton("&No", static_cast<UINT>(IDCANCEL), noIsDefault != 0);
    if (helpTopic && *helpTopic)
        box.AddButton("&Help", ID_HELP, FALSE, dlgMessage::ShowStandardHelp, helpTopic);
    return box.DoModal() == IDYES ? 1 : 0;
}

int YesNoEscMessageBox(UINT stringId, LPCSTR iconName, int noIsDefault, const char* helpTopic)
{
    std::string text;
    bool bRes = LoadString(stringId, text);
    if (!bRes) {
        QBX_ASSERT(bRes);
        return 0;
    }
    return YesNoEscMessageBox(text, iconName, noIsDefault, helpTopic);
}

int YesNoEscMessageExclamation(const std::string& text, int noIsDefault, const char* helpTopic)
{
    return YesNoEscMessageBox(text, IDI_EXCLAMATION, noIsDefault, helpTopic);
}

int YesNoEscMessageQuestion(const std::string& text, int noIsDefault, const char* helpTopic)
{
    return YesNoEscMessageBox(text, IDI_QUESTION, noIsDefault, helpTopic);
}

int YesNoEscMessageQuestion(UINT stringId, int noIsDefault, const char* helpTopic)
{
    return YesNoEscMessageBox(stringId, IDI_QUESTION, noIsDefault, helpTopic);
}

int ConfirmOKtoALL(const std::string& text, bool& all, const char* allCaption, const char* otherCaption,
                   const char* helpTopic, bool accelerators)
{
    if (all)
        return 1;
    dlgMessage box(TRUE);
    box.SetText(text);
    box.SetTopmost(TRUE);
    box.AddButton("OK", static_cast<UINT>(IDOK), accelerators);
    box.AddButton(accelerators ? "&Skip" : "Skip", static_cast<UINT>(IDCANCEL));
    if (allCaption && *allCaption)
        box.AddButton(allCaption, static_cast<UINT>(IDYES));
    else
        box.AddButton(accelerators ? "OK to &All" : "OK to All", static_cast<UINT>(IDYES));
    if (otherCaption && *otherCaption)
        box.AddButton(otherCaption, static_cast<UINT>(IDNO));
    if (helpTopic && *helpTopic)
        box.AddButton(accelerators ? "&Help" : "Help", ID_HELP, FALSE, dlgMessage::ShowStandardHelp, helpTopic);
    if (!accelerators)
        box.AllowKeyboard(FALSE);
    switch (box.DoModal()) {
    case IDOK: return 1;
    case IDYES: all = true; return 1;
    case IDNO: return 7;
    default: return 2;
    }
}

// ---- The information pop-up ----------------------------------------------------

CQBBCGPPopupWindow::~CQBBCGPPopupWindow() = default;

BOOL CQBBCGPPopupWindow::OnClickLinkButton(UINT id)
{
    if (id == 0)
        return FALSE;
    if (HWND main = GetMainWindow())
        ::PostMessage(main, WM_COMMAND, id, 0);
    DestroyWindow();
    return TRUE;
}

void MessageInfo(const std::string& text, const std::string& linkText, UINT linkCommand, bool withIcon)
{
    try {
        auto* popup = new CQBBCGPPopupWindow;
        popup->SetAnimationType(3);
        popup->SetTransparency(200);
        CBCGPPopupWndParams params;
        params.m_strText = text;
        params.m_strURL = linkText;
        params.m_nURLCmdID = linkCommand;
        if (withIcon)
            params.m_hIcon = LoadImage(AfxGetInstanceHandle(), MAKEINTRESOURCE(kInfoIconId), IMAGE_ICON, 32, 32,
                                       LR_DEFAULTCOLOR);
        if (!linkText.empty())
            popup->SetAutoCloseTime(kLinkCloseMs);
        if (!popup->Create(GetMainWnd(), params, nullptr, CPoint(-1, -1)))
            delete popup;
    } catch (...) {
        // A pop-up that cannot be made is not worth an error of its own.
    }
}

// ---- Texts from other threads ----------------------------------------------------

CMutex& GetMessageInfoCriticalMutex()
{
    static CMutex* mutex = new CMutex;
    return *mutex;
}

UINT GetMessageInfoMessage()
{
    static const UINT message = RegisterWindowMessageA("WM_QBX_MESSAGE_INFO");
    return message;
}

void MessageInfoThreadSafe(const std::string& text, LPARAM number)
{
    auto copy = std::make_unique<std::string>(text);
    CMutex& mutex = GetMessageInfoCriticalMutex();
    mutex.Lock();
    HWND main = GetMainWindow();
    if (main && PostMessage(main, GetMessageInfoMessage(), reinterpret_cast<WPARAM>(copy.get()), number))
        copy.release();
    mutex.Unlock();
}
