// Opening an address the user clicked (a hyperlink in a rich text, the web
// and mail links of the item windows): an e-mail address in the mail program,
// a web address in the browser, anything else with the desktop's default.
// Everything goes out through the opener seam as one argument; web addresses
// leave as http addresses, and a file that is a program or a launcher is
// never opened. User-interface thread.
#pragma once

#include <string>

class QBUtils {
public:
    // Opens the address; the wish for a new browser window sends a web
    // address to the browser even when the desktop would open it otherwise.
    // A browser that cannot be reached is reported to the user.
    static void LaunchBrowserEx(const std::string& address, bool bNewWindow);
    // True when the text is longer than one of the web address endings
    // (".com", ".net"...) and ends with it, ignoring case.
    static bool WebAddressByDomain(const std::string& text);
    // Whether an e-mail address (no "mailto:") begins the text: a name of
    // letters, digits, "_", "-" and ".", "@", one label, "." and two or
    // three letters; what follows those letters does not matter.
    static bool IsEMailAddress(const std::string& text);
    // "scheme:..." with a scheme of two characters or more ("C:" is a drive).
    static bool HasScheme(const std::string& address);
    // The address an empty one opens; empty (nothing opens) unless set.
    static void SetHomeAddress(const std::string& address);
    static std::string GetHomeAddress();
};
