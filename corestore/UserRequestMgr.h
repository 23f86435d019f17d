// CUserRequestMgr: asks the user interface for the credentials of remote
// data files. Not built yet: it holds its document only. The thread that
// owns the model uses it.
#pragma once

#include "corestore/QBXObjBase.h"

class CUserRequestMgr : public CQBXObjBase {};
