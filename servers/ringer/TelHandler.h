// The dialler's way out: a tel: address handed to the desktop's handler of
// that scheme, the default application for x-scheme-handler/tel. Tests
// install their own. User-interface thread.
#pragma once

#include <string>

namespace ringer {

enum class CallResult { Handed, NoHandler, Failed };

class ITelHandler {
public:
    virtual ~ITelHandler() = default;
    virtual CallResult Call(const std::string& uri) = 0;
};

// Asks xdg-mime for the default handler (nothing of the number reaches it),
// then hands the address to the opener seam, which starts xdg-open with it
// as its one argument, without a shell.
class CDesktopTelHandler : public ITelHandler {
public:
    CallResult Call(const std::string& uri) override;
};

// The country code of the locale's telephone category (LC_TELEPHONE):
// "49" for de_DE; empty when it has none.
std::string GetLocaleCountryCode();

ITelHandler& GetTelHandler();
// Installs a handler, which must outlive its use; null restores the desktop's.
void SetTelHandler(ITelHandler* handler);

}  // namespace ringer
