#include "corestore/managers/UserRequestMgr.h"

#include "corestore/Raise_p.h"

bool CUserRequestMgr::FireConfirmAuthentication(std::string& user, bool& bFlag, std::string& password)
{
    if (!GetRemoteFileUserRequestClient())
        corestore::Raise("NULL != GetRemoteFileUserRequestClient()", nullptr, "UserRequestMgr", __LINE__);
    return m_pClient->ConfirmAuthentication(user, bFlag, password);
}
