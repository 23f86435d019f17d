// CSecBackupManager: the secondary backups of the open data files. Not
// built yet: it holds its document only. The thread that owns the model
// uses it.
#pragma once

#include "corestore/managers/QBXObjBase.h"

class CSecBackupManager : public CQBXObjBase {};
