// The help topic: the address of the help page for whatever has the user's
// attention, one for all processes of the program (a small file in the
// private temporary folder, under $XDG_RUNTIME_DIR when it is set), and the
// opening of help pages through the opener seam (platform/ui/opener.h).
// Callers set topics on their user-interface thread; the last writer wins.
#pragma once

#include <string>

// The maker's help site, the base of every help page address.
std::string GetHelpSiteAddress();

// A null or empty topic clears the current one; otherwise its first 1023
// bytes (never cutting a character in two) become the current topic.
void SetHelpContext(const char* topic);

// Opens the address (a help page or file) with the desktop's opener.
void ShowHelp(const char* address);
// Opens the current topic; when there is none, the general help page
// (the help site followed by "/software/help.html").
void ShowHelp();
