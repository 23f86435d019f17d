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
constexpr DWORD SND_ALIAS = 0x00010000;
constexpr DWORD SND_FILENAME = 0x00020000;

namespace ui {

class ISoundPlayer {
public:
    virtual ~ISoundPlayer() = default;
    // Starts playing the file; asynchronously with SND_ASYNC (the call
    // returns at once), without the system's default sound for a file that
    // cannot be played with SND_NODEFAULT. True when playing started.
    virtual bool PlayFile(const std::string& path, DWORD flags) = 0;
    // Plays one of the system's sounds by its name ("SystemExclamation");
    // true when it played.
    virtual bool PlayAlias(const std::string& alias, DWORD flags) = 0;
    // The message beep of the type (MB_ICONEXCLAMATION ...).
    virtual bool Beep(UINT type) = 0;
};

// Records every call; answers the scripted answers first, then whether the
// path names a regular file (an alias and a beep: true).
class CHeadlessSoundPlayer : public ISoundPlayer {
public:
    enum class Kind { File, Alias, Beep };
    struct Record {
        Kind kind = Kind::File;
        std::string path;   // the file or the alias
        DWORD flags = 0;    // a beep: its type
        DWORD threadId = 0;   // the caller's thread
        bool answer = false;
    };

    bool PlayFile(const std::string& path, DWORD flags) override;
    bool PlayAlias(const std::string& alias, DWORD flags) override;
    bool Beep(UINT type) override;
    // The next call gets this answer.
    void QueueAnswer(bool answer);
    std::vector<Record> GetRecords() const;
    void Clear();

private:
    bool Add(Kind kind, const std::string& path, DWORD flags, bool bDefault);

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

// PlaySound through the seam, as the platform's call: sound files
// (SND_FILENAME) and the system's sounds by name (SND_ALIAS) are played
// here; a null name, which stops a sound on Windows, does nothing and
// answers TRUE. The module is not used.
BOOL PlaySoundA(const char* name, HMODULE module, DWORD flags);
// The message beep through the seam.
BOOL MessageBeep(UINT type);
