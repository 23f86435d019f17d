/*
 * Looks up the desktop's tel: handler, passes addresses on to it and reads the country code from
 * the locale. Call runs xdg-mime through Capture and goes to the opener only if a handler was
 * named. GetTelHandler gives the installed handler or, while the pointer is null, the desktop's.
 */
#include "servers/ringer/TelHandler.h"

#include "platform/ui/opener.h"

#include <atomic>
#include <fcntl.h>
#include <cerrno>
#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ringer {
namespace {

// The standard output of a program started without a shell; empty when it
// cannot run or fails.
std::string Capture(const std::vector<std::string>& argv)
{
    // Close-on-exec keeps both ends out of the started program; the copy that adddup2 makes as its
    // standard output stays open.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    // The pointers lead into argv's strings, which outlive the spawn.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = -1;
    const int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Without this the parent would itself hold a write end, and read would never report the end
    // of the output.
    close(pipeFds[1]);
    std::string output;
    if (spawned == 0) {
        char buffer[512];
        for (;;) {
            const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got > 0)
                output.append(buffer, static_cast<std::size_t>(got));
            else if (got == 0 || errno != EINTR)
                break;
        }
    }
    close(pipeFds[0]);
    if (spawned != 0)
        return {};
    int status = 0;
    // Reaps the child after its output has been drained; waiting first could hang on a full pipe.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

CDesktopTelHandler g_desktop;
std::atomic<ITelHandler*> g_handler{nullptr};

}  // namespace

CallResult CDesktopTelHandler::Call(const std::string& uri)
{
    const std::string handler = Capture({"xdg-mime", "query", "default", "x-scheme-handler/tel"});
    // Capture gives an empty text on failure too, so an xdg-mime that cannot run also counts as no
    // handler.
    if (handler.find_first_not_of(" \t\r\n") == std::string::npos)
        return CallResult::NoHandler;
    return ui::GetOpener().Open(uri) ? CallResult::Handed : CallResult::Failed;
}

std::string GetLocaleCountryCode()
{
    // The category as the environment names it now, whatever the process
    // set with setlocale.
    const locale_t locale = newlocale(LC_TELEPHONE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale == static_cast<locale_t>(nullptr))
        return {};
    // Copied into the string before freelocale, since the text belongs to the locale object.
    std::string code = nl_langinfo_l(_NL_TELEPHONE_INT_PREFIX, locale);
    freelocale(locale);
    return code;
}

ITelHandler& GetTelHandler()
{
    ITelHandler* handler = g_handler.load();
    return handler ? *handler : g_desktop;
}

void SetTelHandler(ITelHandler* handler) { g_handler = handler; }

}  // namespace ringer
