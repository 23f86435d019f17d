/*
 * Turns a signal into an ordinary call on the thread that runs Qt's loop. The constructor makes
 * the pipe and publishes its writing end before it installs the handler, and the destructor puts
 * the old handlers back before it closes the pipe.
 */
#include "host/quillbox/EndRequest.h"

#include "platform/logbook/logbook.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace quillbox {
namespace {

// The pipe's writing end for the handler; -1 when none is installed.
volatile sig_atomic_t g_nWriteFd = -1;

void OnEndSignal(int signal)
{
    // The write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const int fd = g_nWriteFd;
    if (fd >= 0) {
        const unsigned char number = static_cast<unsigned char>(signal);
        // A full pipe holds requests enough already.
        [[maybe_unused]] ssize_t written = ::write(fd, &number, 1);
    }
    errno = saved;
}

}  // namespace

CEndRequest::CEndRequest(std::function<void()> onEnd) : m_onEnd(std::move(onEnd))
{
    // Non-blocking at both ends: a full pipe cannot stall the handler, nor an empty one the
    // reader.
    if (::pipe2(m_fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        _brtrace_("no pipe for the end signals: errno %d\n", errno);
        m_fds[0] = m_fds[1] = -1;
        return;
    }
    m_pNotifier = std::make_unique<QSocketNotifier>(m_fds[0], QSocketNotifier::Read);
    QObject::connect(m_pNotifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    g_nWriteFd = m_fds[1];
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    // A slow call the signal breaks goes on (the pipe is what matters).
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &m_previousTerm);
    ::sigaction(SIGINT, &action, &m_previousInt);
}

CEndRequest::~CEndRequest()
{
    if (!m_pNotifier)
        return;
    ::sigaction(SIGTERM, &m_previousTerm, nullptr);
    ::sigaction(SIGINT, &m_previousInt, nullptr);
    g_nWriteFd = -1;
    m_pNotifier.reset();
    ::close(m_fds[0]);
    ::close(m_fds[1]);
}

void CEndRequest::OnReadable()
{
    unsigned char numbers[64];
    ssize_t got = 0;
    bool any = false;
    // Reads until the pipe is empty. Three signals waiting together give three trace lines but one
    // call of the action.
    while ((got = ::read(m_fds[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i)
            _brtrace_("signal %d: the program ends\n", numbers[i]);
        any = true;
    }
    if (any && m_onEnd)
        m_onEnd();
}

}  // namespace quillbox
