// CUserRequestMgr: the document's forwarder of a remote file's request for
// credentials to the user interface. The host implements the client and hands
// it over; the manager passes each request on unchanged. The thread that owns
// the model uses it.
#pragma once

#include "corestore/managers/QBXObjBase.h"

#include <string>

// Implemented by the host: asks the user to confirm the user name, the flag
// and the password of a remote file; true when the user confirmed.
class CRemoteFileUserRequestClient {
public:
    virtual bool ConfirmAuthentication(std::string& user, bool& bFlag, std::string& password) = 0;

protected:
    ~CRemoteFileUserRequestClient() = default;
};

class CUserRequestMgr : public CQBXObjBase {
public:
    // The client is not owned; it must outlive the manager or be replaced.
    void SetRemoteFileUserRequestClient(CRemoteFileUserRequestClient* pClient) { m_pClient = pClient; }
    CRemoteFileUserRequestClient* GetRemoteFileUserRequestClient() const { return m_pClient; }

    // The client's answer, the references passed on as they are. Raises
    // "NULL != GetRemoteFileUserRequestClient()" without a client.
    bool FireConfirmAuthentication(std::string& user, bool& bFlag, std::string& password);

private:
    CRemoteFileUserRequestClient* m_pClient = nullptr;
};
