// An FTP server of Debian's python3-pyftpdlib on 127.0.0.1 at a free port
// (corestore/tests/ftp_server.py, named by QBX_FTP_SERVER, run by
// QBX_PYTHON3): user "anna" with the given password owns the folder; with
// a certificate it offers AUTH TLS, or speaks TLS from the first byte. It
// logs every command but the password. Stopped with the object.
#pragma once

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class CFtpTestServer {
public:
    enum class Tls { kNone, kExplicit, kImplicit };

    CFtpTestServer(const std::string& folder, const std::string& log, Tls tls = Tls::kNone,
                   const std::string& certificate = {}, const std::string& key = {},
                   const std::string& password = "ftp-pw")
        : m_Log(log)
    {
        std::vector<std::string> argv {QBX_PYTHON3, QBX_FTP_SERVER, folder, log, password};
        if (tls != Tls::kNone) {
            argv.push_back(certificate);
            argv.push_back(key);
            argv.push_back(tls == Tls::kImplicit ? "implicit" : "explicit");
        }
        m_pProcess = std::make_unique<CChildProcess>(argv);
        m_Port = m_pProcess->ReadLine();
    }
    const std::string& GetPort() const { return m_Port; }
    std::string Url(const std::string& path, const std::string& scheme = "ftp") const
    {
        return scheme + "://127.0.0.1:" + m_Port + path;
    }
    std::string GetLog() const { return FileExists(m_Log) ? ReadFile(m_Log) : ""; }

private:
    std::string m_Log;
    std::unique_ptr<CChildProcess> m_pProcess;
    std::string m_Port;
};

}  // namespace testsupport
