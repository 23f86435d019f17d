#include "widgetkit/ThreadedProgress.h"

#include "platform/ui/controls.h"
#include "platform/ui/realiser.h"
#include "platform/ui/window.h"
#include "platform/ui/wnd.h"

namespace {
constexpr int kWidth = 340;
constexpr int kHeight = 90;
constexpr int kMargin = 12;
constexpr UINT kTextId = 1;
constexpr UINT kBarId = 2;
}  // namespace

class CThreadedProgress::CBox : public CWnd {
public:
    CStatic m_Text;
    CProgressCtrl m_Bar;

    // Draws what changed now: the user-interface loop is busy with the work.
    void Show(CWnd& control) { control.UpdateWindow(); }
};

CThreadedProgress::CThreadedProgress() = default;

CThreadedProgress::~CThreadedProgress()
{
    DestroyProgressDialog();
}

bool CThreadedProgress::CreateProgressDialog(CWnd* owner)
{
    if (m_pBox)
        return true;
    if (!owner)
        owner = AfxGetMainWnd();
    CRect around(0, 0, kWidth * 3, kHeight * 5);
    if (owner && owner->GetSafeHwnd())
        owner->GetWindowRect(&around);
    const int left = around.left + (around.Width() - kWidth) / 2;
    const int top = around.top + (around.Height() - kHeight) / 2;
    auto box = std::make_unique<CBox>();
    if (!box->CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, WS_POPUP | WS_CAPTION | WS_BORDER, "Please wait",
                       CRect(left, top, left + kWidth, top + kHeight), nullptr, 0))
        return false;
    CRect client;
    box->GetClientRect(&client);
    const int inner = client.Width() - 2 * kMargin;
    if (!box->m_Text.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(kMargin, kMargin, kMargin + inner, kMargin + 20),
                              box.get(), kTextId) ||
        !box->m_Bar.CreateEx(0, WS_CHILD | WS_VISIBLE, "", CRect(kMargin, kMargin + 28, kMargin + inner, kMargin + 48),
                             box.get(), kBarId)) {
        box->DestroyWindow();
        return false;
    }
    box->ShowWindow(SW_SHOWNOACTIVATE);
    ui::ShowNow(box->GetSafeHwnd());
    m_pBox = std::move(box);
    return true;
}

void CThreadedProgress::DestroyProgressDialog()
{
    if (!m_pBox)
        return;
    if (m_pBox->GetSafeHwnd())
        m_pBox->DestroyWindow();
    m_pBox.reset();
}

bool CThreadedProgress::IsShown() const
{
    return m_pBox && m_pBox->GetSafeHwnd();
}

void CThreadedProgress::SetDescription(const std::string& text)
{
    if (!IsShown())
        return;
    m_pBox->m_Text.SetWindowText(text.c_str());
    m_pBox->Show(m_pBox->m_Text);
}

void CThreadedProgress::SetRange(int lower, int upper)
{
    if (!IsShown())
        return;
    m_pBox->m_Bar.SetRange32(lower, upper);
    m_pBox->Show(m_pBox->m_Bar);
}

void CThreadedProgress::SetStep(int step)
{
    if (IsShown())
        m_pBox->m_Bar.SetStep(step);
}

void CThreadedProgress::SetPos(int position)
{
    if (!IsShown())
        return;
    m_pBox->m_Bar.SetPos(position);
    m_pBox->Show(m_pBox->m_Bar);
}

void CThreadedProgress::StepIt()
{
    if (!IsShown())
        return;
    m_pBox->m_Bar.StepIt();
    m_pBox->Show(m_pBox->m_Bar);
}

int CThreadedProgress::GetPos() const
{
    return IsShown() ? m_pBox->m_Bar.GetPos() : 0;
}
