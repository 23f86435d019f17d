// The one policy of every file transfer the program makes (the remote
// files and the remote-site dialog): the protocols it speaks, certificates
// and host names always checked (against the system's authorities or the
// settings' CA file), a password never sent outside TLS unless the caller
// allows it, no redirects, and timeouts that let a dead server go. Any
// thread; the CA file is set once at start-up (or by a test).
#pragma once

#include "platform/curlcalls/curlcalls.h"

#include <string>

namespace curlcalls {

struct CTransferPolicy {
    // "ftp,ftps,http,https" or fewer.
    const char* protocols = "ftp,ftps,http,https";
    std::string user;
    std::string password;
    // 0: the scheme's own.
    unsigned short port = 0;
    // TLS for the whole FTP session (AUTH TLS, or implicit for ftps://)
    // even without a password; otherwise it is required only when a
    // password goes and bAllowPasswordInClear is off.
    bool bRequireTls = false;
    bool bAllowPasswordInClear = false;
};

// The certificate authorities trusted instead of the system's (a file of
// PEM certificates); empty: the system's.
void SetTrustedAuthorities(const std::string& pemFile);
std::string GetTrustedAuthorities();

// A new handle for the URL under the policy; null when libcurl cannot be
// had. The caller frees it with easy_cleanup.
CURL* OpenPolicyHandle(const std::string& url, const CTransferPolicy& policy);

}  // namespace curlcalls
