// CReplyNotes: the notes offered as reply texts. They live in memory only,
// while the document is open: nothing of them reaches a data file. The
// thread that owns the model uses it.
#pragma once

#include "corestore/managers/Templates.h"

class CReplyNotes : public CItemSetManager {
public:
    CReplyNotes()
        : CItemSetManager("REPLYNOTES", CQBEvent::ET_REPLY_NOTE_ADDED, CQBEvent::ET_REPLY_NOTE_REMOVED, false)
    {
    }
    // False when the note was already listed (or, for removing, was not).
    bool AddReplyNote(const CQBXID& id) { return Add(id); }
    bool RemoveReplyNote(const CQBXID& id) { return Remove(id); }
    bool IsReplyNote(const CQBXID& id) const { return HaveProperty(id); }
    CQBXID GetReplyNoteID(unsigned index) const { return GetID(index); }
};
