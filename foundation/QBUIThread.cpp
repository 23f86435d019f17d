/*
 * The thread's constructor and destructor move the manager's count, in atomic steps that need no
 * lock.
 */
#include "foundation/QBUIThread.h"

void CQBThreadManager::Register(CQBUIThread*)
{
    m_nCount.fetch_add(1);
}

void CQBThreadManager::Unregister(CQBUIThread*)
{
    m_nCount.fetch_sub(1);
}

CQBUIThread::CQBUIThread(CQBThreadManager& manager) : m_manager(manager)
{
    m_manager.Register(this);
}

CQBUIThread::~CQBUIThread()
{
    m_manager.Unregister(this);
}
