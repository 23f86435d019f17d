/*
 * Lists a document globally while it lives, its identifier made first.
 */
#include "corestore/QBX.h"

#include "corestore/QBXGlobal.h"

CQBX::CQBX()
{
    m_QBXID.Create();
    CQBXGlobal::AddQBX(this);
}

CQBX::~CQBX()
{
    CQBXGlobal::RemoveQBX(this);
}
