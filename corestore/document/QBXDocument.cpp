#include "corestore/document/QBXDocument.h"

#include "platform/logbook/logbook.h"

#include <algorithm>

void CQBXDocument::OnContentChanged(QBX_NOTIFICATION notification, QBXNtf* pNtf)
{
    const std::vector<CContextEvents*> recipients = m_Recipients;
    for (CContextEvents* pRecipient : recipients)
        pRecipient->OnContextChanged(notification, pNtf);
}

void CQBXDocument::AddEventRecipient(CContextEvents* pRecipient)
{
    QBX_ASSERT(std::find(m_Recipients.begin(), m_Recipients.end(), pRecipient) == m_Recipients.end());
    m_Recipients.push_back(pRecipient);
}

void CQBXDocument::RemoveEventRecipient(CContextEvents* pRecipient)
{
    std::erase(m_Recipients, pRecipient);
}
