// A real HTTP server (python3's http.server, plain or behind TLS with a
// test certificate) serving a folder on 127.0.0.1, for the remote files'
// tests; it logs each request's path and range. The test binary defines
// QBX_PYTHON3 and QBX_REMOTE_SERVER (tests/remote_server.py).
#pragma once

#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <memory>
#include <string>
#include <vector>

namespace testsupport {

class CHttpServer {
public:
    CHttpServer(const std::string& folder, const std::string& certificate = {}, const std::string& key = {},
                const std::string& logName = "requests.log")
        : m_Log(folder + "/" + logName)
    {
        std::vector<std::string> argv {QBX_PYTHON3, QBX_REMOTE_SERVER, folder, m_Log};
        if (!certificate.empty()) {
            argv.push_back(certificate);
            argv.push_back(key);
        }
        m_pProcess = std::make_unique<testsupport::CChildProcess>(argv);
        m_Port = m_pProcess->ReadLine();
    }
    std::string Url(const std::string& scheme, const std::string& path) const
    {
        return scheme + "://127.0.0.1:" + m_Port + path;
    }
    std::string GetLog() const { return testsupport::FileExists(m_Log) ? testsupport::ReadFile(m_Log) : ""; }

private:
    std::string m_Log;
    std::unique_ptr<testsupport::CChildProcess> m_pProcess;
    std::string m_Port;
};

}  // namespace testsupport
