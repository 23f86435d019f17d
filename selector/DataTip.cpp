/*
 * Set stores a text and its spot and starts a single-shot timer; when that ends, the tip is shown
 * only if the mouse is still on the spot.
 */
#include "selector/DataTip.h"

#include <QCursor>
#include <QRect>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

int TFXDataTip::s_nDelay = 500;

TFXDataTip::TFXDataTip()
{
    m_pTimer = new QTimer(this);
    m_pTimer->setSingleShot(true);
    connect(m_pTimer, &QTimer::timeout, this, [this] { OnTimer(); });
}

TFXDataTip::~TFXDataTip()
{
    if (m_bShown)
        QToolTip::hideText();
}

bool TFXDataTip::Create(QWidget* pOwner)
{
    m_pOwner = pOwner;
    return m_pOwner != nullptr;
}

void TFXDataTip::Set(const QPoint& point, const std::string& text)
{
    if (!m_bOn || !m_pOwner || !m_pOwner->rect().contains(point))
        return;
    const QPoint spot = m_pOwner->mapToGlobal(point);
    // The same spot returns early, so repeated mouse moves there neither restart the delay nor
    // change the text.
    if (spot == m_spot)
        return;
    m_text = text;
    m_spot = spot;
    m_pTimer->start(s_nDelay);
}

void TFXDataTip::Hide()
{
    m_pTimer->stop();
    if (m_bShown)
        QToolTip::hideText();
    m_bShown = false;
}

bool TFXDataTip::IsPending() const
{
    return m_pTimer->isActive();
}

QPoint TFXDataTip::CursorPos() const
{
    return QCursor::pos();
}

void TFXDataTip::OnTimer()
{
    if (CursorPos() == m_spot)
        Display();
}

void TFXDataTip::Display()
{
    if (!m_pOwner)
        return;
    const QPoint owner = m_pOwner->mapFromGlobal(m_spot);
    // The rectangle is in the owner's coordinates: a spot at (40, 20) there gives (38, 18) to (42,
    // 22), both corners included.
    QToolTip::showText(m_spot + m_offset, QString::fromUtf8(m_text.c_str()), m_pOwner,
                       QRect(owner - QPoint(2, 2), owner + QPoint(2, 2)));
    m_bShown = true;
}
