// The sound seam: the one way code below the desktop program plays a sound
// file (the arrival sound of a mail container, alarms). Headless by default:
// nothing is heard, each call is recorded and answered as a player would
// answer it (true for a file that is there, false for one that is not), unless a
// test scripted the answer. The desktop program installs a player of its
// own. Any thread may call; the installed player must be safe for that.
#pragma once

#include "platform/ui/resources.h"
#include "platform/wintypes/wintypes.h"

#include <deque>
#include <mutex>
#include <string>
#include <vector>

// The flags of PlaySound, with their Windows values.
constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_FILENAME = 0x00020000;

namespace ui {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing the file; asynchronously with SND_ASYNC (the call
    // returns at once), without the system's default sound for a file that
    // cannot be played with SND_NODEFAULT. True when playing started.
    virtual bool PlayFile(const std::string& path, DWORD flags) = 0;
};

// Records every call; answers the scripted answers first, then whether the
// path names a regular file.
class CHeadlessSoundPlayer : public ISoundPlayer {
public:
    struct Record {
        std::string path;
        DWORD flags = 0;
        DWORD threadId = 0;   // the caller's thread
        bool answer = false;
    };

    bool PlayFile(const std::string& path, DWORD flags) override;
    // The next call gets this answer.
    void QueueAnswer(bool answer);
    std::vector<Record> GetRecords() const;
    void Clear();

private:
    mutable std::mutex m_mutex;   // guards everything below
    std::deque<bool> m_answers;
    std::vector<Record> m_records;
};

// The installed player (a process-wide headless one unless set).
ISoundPlayer& GetSoundPlayer();
// Installs a player, which must outlive its use; null restores the default.
void SetSoundPlayer(ISoundPlayer* player);
CHeadlessSoundPlayer& GetHeadlessSoundPlayer();

// A headless player installed for its lifetime, for tests.
class CScopedHeadlessSoundPlayer : public CHeadlessSoundPlayer {
public:
    CScopedHeadlessSoundPlayer() { SetSoundPlayer(this); }
    ~CScopedHeadlessSoundPlayer() override { SetSoundPlayer(nullptr); }
};

}  // namespace ui

// PlaySound through the seam, as the platform's call: only sound files
// (SND_FILENAME) are played here; a null name, which stops a sound on
// Windows, does nothing and answers TRUE. The module is not used.
BOOL PlaySoundA(const char* name, HMODULE module, DWORD flags);
