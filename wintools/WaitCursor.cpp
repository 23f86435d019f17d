#include "wintools/WaitCursor.h"

#include "foundation/ApplicationThread.h"
#include "foundation/QBXException.h"
#include "platform/logbook/logbook.h"
#include "platform/wintypes/clock.h"

#include <new>

std::vector<std::string> CQBWaitCursor::s_messages;

CQBWaitCursor::CQBWaitCursor(CQBXFrame* pFrame) : m_pFrame(pFrame)
{
}

CQBWaitCursor::CQBWaitCursor(CQBXFrame* pFrame, const std::string& text, DWORD delayMs, UINT range)
    : m_pFrame(pFrame)
{
    __init__(text, delayMs, range);
}

CQBWaitCursor::~CQBWaitCursor()
{
    if (m_bProgressStarted && m_pFrame) {
        m_pFrame->EndProgress(0);
        m_bProgressStarted = false;
    }
    if (m_bShown)
        End();
}

void CQBWaitCursor::OnActivate()
{
}

void CQBWaitCursor::BeginApplicationWaitCursor()
{
    OnActivate();
    if (m_pFrame)
        m_pFrame->BeginWaitCursor();
}

void CQBWaitCursor::__init__(const std::string& text, DWORD delayMs, UINT range)
{
    m_csMessage = text;
    m_bProgressStarted = false;
    if (!m_pFrame) {
        m_bShown = false;
        m_nDelay = 0;
        return;
    }
    m_nDelay = delayMs;
    if (m_nDelay != 0) {
        m_nStartTick = GetTickCount();
    } else {
        m_bShown = true;
        if (s_messages.empty())
            BeginApplicationWaitCursor();
        else
            m_pFrame->RestoreWaitCursor();
        m_pFrame->SetStatusText(m_csMessage, 0);
        s_messages.push_back(m_csMessage);
    }
    if (range != 0) {
        m_bProgressStarted = true;
        m_pFrame->StartProgress(range, 0);
    }
}

int CQBWaitCursor::Check()
{
    if (m_bShown || m_nDelay == 0)
        return 0;
    // Unsigned difference: the 32-bit tick count wraps after 49.7 days.
    if (static_cast<DWORD>(GetTickCount() - m_nStartTick) < m_nDelay)
        return 0;
    if (s_messages.empty())
        BeginApplicationWaitCursor();
    s_messages.push_back(m_csMessage);
    m_bShown = true;
    if (m_pFrame)
        m_pFrame->SetStatusText(m_csMessage, 0);
    return 1;
}

void CQBWaitCursor::SetMessage(const std::string& text)
{
    if (!m_pFrame)
        return;
    m_pFrame->SetStatusText(text, 0);
    m_csMessage = text;
    if (m_bShown) {
        if (s_messages.empty()) {
            _brassert_("!s_messages.empty()", __FILE__, __LINE__);
            s_messages.push_back(text);
        } else {
            s_messages.back() = text;
        }
        return;
    }
    if (m_nDelay != 0)
        return;   // goes on the stack when Check puts the cursor up
    if (!s_messages.empty()) {
        // Pushing here would leave a text that no End ever takes off, and
        // the wait cursor would then stay up for good.
        _brassert_("s_messages.empty()", __FILE__, __LINE__);
        return;
    }
    s_messages.push_back(text);
    m_bShown = true;
    BeginApplicationWaitCursor();
}

void CQBWaitCursor::End()
{
    if (!m_bShown)
        return;
    m_bShown = false;
    if (!s_messages.empty()) {
        s_messages.pop_back();
        if (!s_messages.empty()) {
            if (m_pFrame)
                m_pFrame->SetStatusText(s_messages.back(), 0);
            return;
        }
    }
    OnActivate();
    if (m_pFrame) {
        m_pFrame->EndWaitCursor();
        m_pFrame->SetStatusText("Ready", 0);
    }
}

CQBXProgressHelper::~CQBXProgressHelper()
{
    if (!m_waitCursors.empty()) {
        _brassert_("m_waitCursors.empty()", __FILE__, __LINE__);
        while (!m_waitCursors.empty())
            m_waitCursors.pop_back();
    }
}

void CQBXProgressHelper::Start(const std::string& text, DWORD delayMs, UINT range, int id)
{
    std::unique_ptr<CQBWaitCursor> cursor;
    try {
        cursor = std::make_unique<CQBWaitCursor>(m_pFrame);
    } catch (const std::bad_alloc&) {
        CQBXException::RaiseError(nullptr, "pCursor != NULL", __FILE__, __LINE__);
    }
    cursor->__init__(text, delayMs, range);
    m_waitCursors.emplace_back(id, std::move(cursor));
}

void CQBXProgressHelper::SetID(int id)
{
    if (m_waitCursors.empty()) {
        _brassert_("!m_waitCursors.empty()", __FILE__, __LINE__);
        CQBXException::RaiseError(nullptr, "!m_waitCursors.empty()", __FILE__, __LINE__);
    }
    m_waitCursors.back().first = id;
}

void CQBXProgressHelper::Update(int id)
{
    if (!m_pFrame || m_waitCursors.empty() || m_waitCursors.back().first != id || !IsApplicationThread())
        return;
    m_pFrame->StepProgress(0);
}

void CQBXProgressHelper::End()
{
    if (m_waitCursors.empty()) {
        _brassert_("!m_waitCursors.empty()", __FILE__, __LINE__);
        CQBXException::RaiseError(nullptr, "!m_waitCursors.empty()", __FILE__, __LINE__);
    }
    m_waitCursors.pop_back();
}
