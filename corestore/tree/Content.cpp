/*
 * Forwards a part's change unless the part is held or ownerless.
 */
#include "corestore/tree/Content.h"

void CContent::NotifyOwner(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    if (m_pOwner && m_nHoldCount <= 0)
        m_pOwner->OnContentChanged(notification, pNtf);
}
