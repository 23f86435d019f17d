/*
 * Sends PlaySoundA and MessageBeep to one process-wide player pointer, or to the headless recorder
 * while that pointer is null. The recorder's three play calls meet in Add, which picks an answer
 * and stores a record under one mutex. A scripted answer must be queued before the call it is
 * meant for, since calls use answers up in order.
 */
#include "platform/ui/sound.h"

#include <atomic>

#include <sys/stat.h>

namespace ui {

namespace {

std::atomic<ISoundPlayer*> g_pPlayer {nullptr};

bool IsRegularFile(const std::string& path)
{
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool CHeadlessSoundPlayer::PlayFile(const std::string& path, DWORD flags)
{
    return Add(Kind::File, path, flags, IsRegularFile(path));
}

bool CHeadlessSoundPlayer::PlayAlias(const std::string& alias, DWORD flags)
{
    return Add(Kind::Alias, alias, flags, true);
}

bool CHeadlessSoundPlayer::Beep(UINT type)
{
    return Add(Kind::Beep, std::string(), type, true);
}

bool CHeadlessSoundPlayer::Add(Kind kind, const std::string& path, DWORD flags, bool bDefault)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Record record;
    record.kind = kind;
    record.path = path;
    record.flags = flags;
    record.threadId = GetCurrentThreadId();
    if (!m_answers.empty()) {
        record.answer = m_answers.front();
        m_answers.pop_front();
    } else {
        record.answer = bDefault;
    }
    m_records.push_back(record);
    return record.answer;
}

void CHeadlessSoundPlayer::QueueAnswer(bool answer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_answers.push_back(answer);
}

std::vector<CHeadlessSoundPlayer::Record> CHeadlessSoundPlayer::GetRecords() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_records;
}

void CHeadlessSoundPlayer::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
    m_answers.clear();
}

CHeadlessSoundPlayer& GetHeadlessSoundPlayer()
{
    // Made at first use and never deleted, so a sound played during static destruction still finds
    // it.
    static auto* player = new CHeadlessSoundPlayer;
    return *player;
}

ISoundPlayer& GetSoundPlayer()
{
    // Loaded once, so the null test and the dereference see the same pointer even if another
    // thread installs a player between them.
    ISoundPlayer* pPlayer = g_pPlayer.load();
    return pPlayer ? *pPlayer : GetHeadlessSoundPlayer();
}

void SetSoundPlayer(ISoundPlayer* player) { g_pPlayer.store(player); }

}  // namespace ui

BOOL PlaySoundA(const char* name, HMODULE, DWORD flags)
{
    if (!name)
        return TRUE;
    // With both flags set the name is taken as an alias.
    if (flags & SND_ALIAS)
        return ui::GetSoundPlayer().PlayAlias(name, flags) ? TRUE : FALSE;
    if (!(flags & SND_FILENAME))
        return FALSE;
    return ui::GetSoundPlayer().PlayFile(name, flags) ? TRUE : FALSE;
}

BOOL MessageBeep(UINT type)
{
    return ui::GetSoundPlayer().Beep(type) ? TRUE : FALSE;
}
