/*
 * Turns the absolute positions and step counts of a conversion into single forward steps of the
 * frame's bar, with m_nPosition counting the steps made since the bar was last started.
 */
#include "components/converter/FrameProgress.h"

CFrameProgress::~CFrameProgress()
{
    if (m_bShown)
        m_frame.EndProgress(0);
}

void CFrameProgress::SetText(const char* text)
{
    m_frame.SetStatusText(text ? text : "", 0);
}

void CFrameProgress::SetRange(int lower, int upper)
{
    if (m_bShown)
        m_frame.EndProgress(0);
    // An empty or reversed range gives a bar of 0 steps, on which SetPos and StepIt make no step.
    m_nRange = upper > lower ? upper - lower : 0;
    m_nPosition = 0;
    m_frame.StartProgress(static_cast<UINT>(m_nRange), 0);
    m_bShown = true;
}

void CFrameProgress::SetPos(int position)
{
    // The frame's bar only moves forward: it is begun again at 0 and
    // stepped to the position.
    if (!m_bShown || position == m_nPosition)
        return;
    if (position < m_nPosition) {
        m_frame.EndProgress(0);
        m_frame.StartProgress(static_cast<UINT>(m_nRange), 0);
        m_nPosition = 0;
    }
    // A position past the range stops at its end.
    while (m_nPosition < position && m_nPosition < m_nRange) {
        m_frame.StepProgress(0);
        ++m_nPosition;
    }
}

void CFrameProgress::StepIt()
{
    if (!m_bShown)
        return;
    for (int i = 0; i < m_nStep && m_nPosition < m_nRange; ++i) {
        m_frame.StepProgress(0);
        ++m_nPosition;
    }
}
