// Where qbx takes the password of an encrypted data file from: a file
// descriptor named on the command line (--password-fd N: its first line), or
// else the terminal, asked without echo (standard input when it is no
// terminal). Never the command line itself or the environment. The password
// lives in memory only as long as the run and is overwritten at its end.
// Main thread only.
#pragma once

#include <string>

namespace qbxhost {

// -1: ask the terminal.
void SetPasswordFd(int fd);
// The password: asked with the prompt (on the standard error), or read from
// the descriptor once and kept for later asks of the run. False when none
// could be read (end of input, a descriptor that does not read).
bool ReadPassword(const std::string& prompt, std::string& password);
// A new password: from the descriptor as ReadPassword reads it, else asked
// twice on the terminal. False when none could be read or the two differ
// (*pMismatch set then).
bool ReadNewPassword(const std::string& prompt, std::string& password, bool* pMismatch);
// Reads one line of standard input, without echo when masked and it is a
// terminal; false at the end of input with nothing read.
bool ReadTerminalLine(std::string& line, bool masked);
// Answers WM_QBX_REQUEST_PASSWORD from the document through a message
// window that becomes the main window; it answers the rich-text requests
// and the conversion of older files too.
void InstallPasswordHandler();
// Overwrites the kept password.
void ForgetPassword();

}  // namespace qbxhost
