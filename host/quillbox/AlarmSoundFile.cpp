/*
 * Plays an alarm's WAVE file through one sound effect that is made on first use and then kept.
 * Play checks the file on the calling thread and hands Start to the thread that m_pContext belongs
 * to. Errors found later, while loading, reach the callback.
 */
#include "host/quillbox/AlarmSoundFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace quillbox {

CAlarmSoundFile::CAlarmSoundFile(std::function<void()> onFailed)
    : m_onFailed(std::move(onFailed)), m_pContext(std::make_unique<QObject>())
{
}

CAlarmSoundFile::~CAlarmSoundFile() = default;

bool CAlarmSoundFile::IsWaveFile(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(12);
    // Bytes 0 to 3 and 8 to 11 are compared; the four between hold a length and are ignored.
    return head.size() == 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WAVE";
}

// True means the file looked right and was handed over, not that it was heard.
bool CAlarmSoundFile::Play(const std::string& path)
{
    if (!IsWaveFile(path))
        return false;
    const QString file = QFileInfo(QString::fromStdString(path)).absoluteFilePath();
    // Direct on the player's thread, queued from any other.
    QMetaObject::invokeMethod(m_pContext.get(), [this, file] { Start(file); }, Qt::AutoConnection);
    return true;
}

QString CAlarmSoundFile::GetSource() const
{
    return m_pEffect ? m_pEffect->source().toLocalFile() : QString();
}

void CAlarmSoundFile::Start(const QString& path)
{
    if (!m_pEffect) {
        // The context is the parent, so the effect is deleted with it.
        m_pEffect = new QSoundEffect(m_pContext.get());
        QObject::connect(m_pEffect, &QSoundEffect::statusChanged, m_pContext.get(), [this] {
            if (m_pEffect && m_pEffect->status() == QSoundEffect::Error && m_onFailed)
                m_onFailed();
        });
    }
    const QUrl url = QUrl::fromLocalFile(path);
    // The same file is not loaded again, only stopped, so that play starts it from the beginning.
    if (m_pEffect->source() != url)
        m_pEffect->setSource(url);
    else
        m_pEffect->stop();
    m_pEffect->play();
}

}  // namespace quillbox
