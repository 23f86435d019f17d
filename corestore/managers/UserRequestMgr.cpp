#include "corestore/managers/UserRequestMgr.h"

#include "corestore/Raise_p.h"

bool CUserRequestMgr::FireConfirmAuthentication(std::string& user, bool& bFlag, std::string& password)
{
    corestore::RaiseUnless(GetRemoteFileUserRequestClient() != nullptr,
                           "NULL != GetRemoteFileUserRequestClient()", "UserRequestMgr");
    return m_pClient->ConfirmAuthentication(user, bFlag, password);
}
