#include "platform/ui/frame.h"

void CQBXFrame::SetReceivingMessage(const std::string& id, const std::string& from, const std::string& subject,
                                    const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_receivingMutex);
    m_sReceivingId = id;
    m_sReceivingFrom = from;
    m_sReceivingSubject = subject;
    m_sReceivingPath = path;
}

void CQBXFrame::GetReceivingMessage(std::string& id, std::string& from, std::string& subject, std::string& path)
{
    std::lock_guard<std::mutex> lock(m_receivingMutex);
    id = m_sReceivingId;
    from = m_sReceivingFrom;
    subject = m_sReceivingSubject;
    path = m_sReceivingPath;
}

namespace ui {

void CRecordingFrame::SetStatusText(const std::string& text, int pane)
{
    m_calls.push_back("SetStatusText(" + text + "," + std::to_string(pane) + ")");
    m_csStatusText = text;
}

void CRecordingFrame::StartProgress(UINT range, int pane)
{
    m_calls.push_back("StartProgress(" + std::to_string(range) + "," + std::to_string(pane) + ")");
    m_bProgress = true;
    m_nProgressRange = range;
    m_nProgressPosition = 0;
}

void CRecordingFrame::EndProgress(int pane)
{
    m_calls.push_back("EndProgress(" + std::to_string(pane) + ")");
    m_bProgress = false;
}

void CRecordingFrame::StepProgress(int pane)
{
    m_calls.push_back("StepProgress(" + std::to_string(pane) + ")");
    if (m_bProgress && m_nProgressPosition < m_nProgressRange)
        ++m_nProgressPosition;
}

void CRecordingFrame::BeginWaitCursor()
{
    m_calls.push_back("BeginWaitCursor");
    ++m_nWaitCursorCount;
}

void CRecordingFrame::RestoreWaitCursor()
{
    m_calls.push_back("RestoreWaitCursor");
}

void CRecordingFrame::EndWaitCursor()
{
    m_calls.push_back("EndWaitCursor");
    // MFC never lets the count go below 0.
    if (m_nWaitCursorCount > 0)
        --m_nWaitCursorCount;
}

void CRecordingFrame::SetLoadingItemText(const char* idText)
{
    m_calls.push_back(std::string("SetLoadingItemText(") + (idText ? idText : "null") + ")");
}

void CRecordingFrame::UpdatePageNumber()
{
    m_calls.push_back("UpdatePageNumber");
}

void CRecordingFrame::OnFindStarted()
{
    m_calls.push_back("OnFindStarted");
}

void CRecordingFrame::OnSelectorActivate(bool bActive)
{
    m_calls.push_back(std::string("OnSelectorActivate(") + (bActive ? "1" : "0") + ")");
}

HMENU CRecordingFrame::GetMenuForResource(UINT id)
{
    auto found = m_menus.find(id);
    return found == m_menus.end() ? nullptr : found->second;
}

bool CRecordingFrame::GetColorButtonColor(UINT id, COLORREF& color)
{
    auto found = m_colors.find(id);
    if (found == m_colors.end())
        return false;
    color = found->second;
    return true;
}

void CRecordingFrame::SetColorButtonColor(UINT id, COLORREF color)
{
    m_calls.push_back("SetColorButtonColor(" + std::to_string(id) + "," + std::to_string(color) + ")");
    m_colors[id] = color;
}

void CRecordingFrame::Note(const std::string& text)
{
    m_calls.push_back(text);
}

}  // namespace ui
