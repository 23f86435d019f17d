// CReplyNotes: the per-document manager of reply notes, stream
// "REPLYNOTES" (save mode 0). Its records are not read yet: it keeps the
// bytes of its stream per data file and writes them back unchanged. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/QBXID.h"

#include <set>

class CReplyNotes : public CKeptStreamManager {
public:
    CReplyNotes() : CKeptStreamManager(SP_PARENT_FILE, "REPLYNOTES") {}

    // The notes offered as form replies in this session; false when the
    // note was already listed (or, for removing, was not).
    bool AddReplyNote(const CQBXID& id) { return m_Notes.insert(id).second; }
    bool RemoveReplyNote(const CQBXID& id) { return m_Notes.erase(id) > 0; }
    bool IsReplyNote(const CQBXID& id) const { return m_Notes.count(id) > 0; }

private:
    std::set<CQBXID> m_Notes;
};
