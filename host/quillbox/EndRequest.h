// SIGTERM and SIGINT are the desktop's normal request to end (a logout, a
// kill, Ctrl+C in a terminal): they end the program as File Quit does, not
// as a crash. The signal handler only writes the signal's number to a pipe;
// the user-interface thread reads it under Qt's loop and calls the action.
// One at a time; user-interface thread only (except the handler).
#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <functional>
#include <memory>

namespace quillbox {

class CEndRequest : public QObject {
public:
    // Takes SIGTERM and SIGINT over from whatever handled them (the crash
    // handler); onEnd runs on this thread for each request.
    explicit CEndRequest(std::function<void()> onEnd);
    // Gives the signals back to their previous handlers.
    ~CEndRequest() override;
    CEndRequest(const CEndRequest&) = delete;
    CEndRequest& operator=(const CEndRequest&) = delete;

    // False when the pipe could not be made (the signals stay as they were).
    bool IsInstalled() const { return m_pNotifier != nullptr; }

private:
    void OnReadable();

    std::function<void()> m_onEnd;
    int m_fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    struct sigaction m_previousTerm {};
    struct sigaction m_previousInt {};
};

}  // namespace quillbox
