#include "platform/curlcalls/transferpolicy.h"

#include <mutex>

namespace curlcalls {

namespace {

std::mutex g_Lock;
std::string g_TrustedAuthorities;

// A server that takes no connection, or stops answering commands, is left
// after these; a slow but moving transfer is not cut.
constexpr long kConnectSeconds = 30;
constexpr long kResponseSeconds = 60;

}  // namespace

void SetTrustedAuthorities(const std::string& pemFile)
{
    std::lock_guard<std::mutex> lock(g_Lock);
    g_TrustedAuthorities = pemFile;
}

std::string GetTrustedAuthorities()
{
    std::lock_guard<std::mutex> lock(g_Lock);
    return g_TrustedAuthorities;
}

CURL* OpenPolicyHandle(const std::string& url, const CTransferPolicy& policy)
{
    CURL* e = easy_init();
    if (!e)
        return nullptr;
    easy_setopt(e, CURLOPT_URL, url.c_str());
    easy_setopt(e, CURLOPT_PROTOCOLS_STR, policy.protocols);
    easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    easy_setopt(e, CURLOPT_USERAGENT, "Quillbox");
    easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string authorities = GetTrustedAuthorities();
    if (!authorities.empty())
        easy_setopt(e, CURLOPT_CAINFO, authorities.c_str());
    easy_setopt(e, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, kResponseSeconds);
    // Plain FTP moves to TLS when the server offers AUTH TLS; a password
    // goes only inside it, unless the caller allows it in clear.
    const bool bSecret = !policy.user.empty() || !policy.password.empty();
    const bool bClearAllowed = !policy.bRequireTls && (policy.bAllowPasswordInClear || !bSecret);
    easy_setopt(e, CURLOPT_USE_SSL, static_cast<long>(bClearAllowed ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    easy_setopt(e, CURLOPT_FTP_USE_EPSV, 1L);
    if (policy.port)
        easy_setopt(e, CURLOPT_PORT, static_cast<long>(policy.port));
    if (!policy.user.empty()) {
        easy_setopt(e, CURLOPT_USERNAME, policy.user.c_str());
        easy_setopt(e, CURLOPT_PASSWORD, policy.password.c_str());
    }
    return e;
}

}  // namespace curlcalls
