/*
 * Obtains a password from a descriptor or from standard input and keeps it, so that one answer
 * serves the whole run. SetPasswordFd has to come before the first read, because ReadPassword
 * returns the kept text from then on. ForgetPassword drops that text and lets the next call read
 * again. The window made by InstallPasswordHandler leads the document's requests to the same
 * ReadPassword. The state is in plain globals without a lock.
 */
#include "host/PasswordSource.h"

#include "host/common/RTFService.h"

#include "host/common/ConvertOlderFile.h"
#include "host/TerminalText.h"

#include "corestore/datafile/ConvertWD.h"
#include "corestore/events/QBXMessages.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/messages.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace qbxhost {

namespace {

int g_nPasswordFd = -1;
bool g_bRead = false;
std::string g_Password;

// Reads byte by byte so that nothing after the line is taken from the descriptor. True with an
// empty line means that a bare line end was read.
bool ReadFdLine(int fd, std::string& line)
{
    bool got = false;
    for (;;) {
        char c;
        ssize_t n = ::read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got = true;
        if (c == '\n')
            break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return got;
}

}  // namespace

void SetPasswordFd(int fd)
{
    g_nPasswordFd = fd;
}

bool ReadTerminalLine(std::string& line, bool masked)
{
    termios saved {};
    // Echo is switched only if the old settings could be fetched, as they are needed to restore
    // it.
    const bool hide = masked && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hide) {
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    bool got = false;
    for (int c; (c = std::fgetc(stdin)) != EOF;) {
        got = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (hide) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        // The Enter key was not echoed either, so the cursor is moved on here.
        std::fprintf(stderr, "\n");
    }
    return got;
}

bool ReadPassword(const std::string& prompt, std::string& password)
{
    if (!g_bRead) {
        bool got;
        if (g_nPasswordFd >= 0) {
            got = ReadFdLine(g_nPasswordFd, g_Password);
        } else {
            std::fprintf(stderr, "%s ", EscapeControls(prompt).c_str());
            std::fflush(stderr);
            got = ReadTerminalLine(g_Password, true);
        }
        if (!got)
            return false;
        // An empty line counts as read too: this call and later ones return false without asking
        // again.
        g_bRead = true;
    }
    password = g_Password;
    return !password.empty();
}

bool ReadNewPassword(const std::string& prompt, std::string& password, bool* pMismatch)
{
    *pMismatch = false;
    if (g_nPasswordFd >= 0 || g_bRead)
        return ReadPassword(prompt, password);
    if (!ReadPassword(prompt, password))
        return false;
    std::fprintf(stderr, "Again: ");
    std::fflush(stderr);
    std::string again;
    // Read directly, since ReadPassword would return the first answer from its store.
    const bool bGot = ReadTerminalLine(again, true);
    const bool bSame = bGot && again == password;
    ui::ClearSecret(again);
    if (!bSame) {
        *pMismatch = true;
        // Without this the rejected first answer would be handed out by the next ReadPassword.
        ForgetPassword();
        ui::ClearSecret(password);
        return false;
    }
    return true;
}

void ForgetPassword()
{
    ui::ClearSecret(g_Password);
    g_bRead = false;
}

void InstallPasswordHandler()
{
    HWND hMain = CreateMessageWindow([](HWND, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        LRESULT result = 0;
        if (AnswerRTFRequest(message, wParam, result))
            return result;
        if (message == WM_QBX_CONVERT_WD && wParam)
            return ConvertOlderFile(*reinterpret_cast<CConvertWDRequest*>(wParam)) ? 1 : 0;
        if (message != WM_QBX_REQUEST_PASSWORD || !wParam || !lParam)
            return 0;
        // The string carries the name for the prompt in and the password out; when none is read,
        // both it and the flag stay as they were.
        auto* pText = reinterpret_cast<std::string*>(wParam);
        auto* pGiven = reinterpret_cast<bool*>(lParam);
        std::string password;
        if (ReadPassword("Password for " + *pText + ":", password)) {
            *pText = password;
            *pGiven = true;
        }
        ui::ClearSecret(password);
        return 1;
    });
    SetMainWindow(hMain);
}

}  // namespace qbxhost
