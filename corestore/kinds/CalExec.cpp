#include "corestore/kinds/CalExec.h"

#include "platform/wintypes/codepage.h"

bool CCalExec::operator==(const CCalExec& other) const
{
    return m_bExecEnabled == other.m_bExecEnabled && m_sApplicationName == other.m_sApplicationName &&
           m_sCommandLine == other.m_sCommandLine && m_bDefaultCurrentDirectory == other.m_bDefaultCurrentDirectory &&
           m_sCurrentDirectory == other.m_sCurrentDirectory;
}

void CCalExec::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar << m_bExecEnabled << m_sApplicationName << m_sCommandLine << m_bDefaultCurrentDirectory;
        if (!m_bDefaultCurrentDirectory)
            ar << m_sCurrentDirectory;
        return;
    }
    ar >> m_bExecEnabled >> m_sApplicationName >> m_sCommandLine >> m_bDefaultCurrentDirectory;
    // We write UTF-8; older writers wrote the legacy code page.
    m_sApplicationName = StoredBytesToUtf8(m_sApplicationName);
    m_sCommandLine = StoredBytesToUtf8(m_sCommandLine);
    if (m_bDefaultCurrentDirectory)
        m_sCurrentDirectory.clear();
    else
        ar >> m_sCurrentDirectory;
    m_sCurrentDirectory = StoredBytesToUtf8(m_sCurrentDirectory);
}
