// The sound files of alarms, played through QtMultimedia's sound effect.
// It takes uncompressed WAV files only, so anything else (no file, another
// format, a file too short to be one) is refused at once and the caller's
// beep is heard instead; a WAV file that fails while it loads calls the
// failure handler (the desktop beeps then). Play may be called from any
// thread: the effect lives on the thread that made the player (the
// user-interface thread) and starts there.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QSoundEffect;

namespace quillbox {

class CAlarmSoundFile {
public:
    explicit CAlarmSoundFile(std::function<void()> onFailed);
    ~CAlarmSoundFile();
    CAlarmSoundFile(const CAlarmSoundFile&) = delete;
    CAlarmSoundFile& operator=(const CAlarmSoundFile&) = delete;

    // True when the file is a WAV file and was handed to the effect (on
    // the player's thread at once, from elsewhere as soon as that thread
    // runs its loop); the same file again plays it from its start.
    bool Play(const std::string& path);
    // Whether the file starts as a WAV file does ("RIFF", size, "WAVE").
    static bool IsWaveFile(const std::string& path);
    // The file the effect holds (the player's thread); empty before any.
    QString GetSource() const;

private:
    void Start(const QString& path);

    std::function<void()> m_onFailed;
    // Owns the effect; queued starts die with it.
    std::unique_ptr<QObject> m_pContext;
    QPointer<QSoundEffect> m_pEffect;
};

}  // namespace quillbox
