/*
 * Answers the editor's font query from the document's options, leaving the font untouched when any
 * of them is missing.
 */
#include "itempanes/OptionsFontCallbacks.h"

#include "corestore/document/QBX.h"
#include "corestore/document/QBXOptions.h"
#include "platform/logbook/logbook.h"

bool COptionsFontCallbacks::GetDefaultTextFont(LOGFONT* font)
{
    QBX_ASSERT(m_pQBX != nullptr);
    if (m_pQBX && m_pQBX->GetOptions() && font)
        m_pQBX->GetOptions()->GetDefaultNoteFont(*font);
    return false;
}
