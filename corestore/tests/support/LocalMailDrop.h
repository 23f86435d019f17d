// Another user's side of local mail for tests: notes of the given captions
// dropped on a local-mail item for the stack at the path, from a document
// of their own whose own stack is "/shared/ann.wd3", so that each arrives
// marked "[ann]".
#pragma once

#include "corestore/document/DataFileDocument.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/tests/support/FakeOptions.h"

#include <string>
#include <vector>

namespace testsupport {

// True when the stack took every note.
inline bool DropOnLocalMail(const std::string& stack, const std::vector<std::string>& captions)
{
    CFakeOptions options;
    options.SetText("LocalMail", "LocalMailStack", "/shared/ann.wd3");
    CDataFileDocument sender(&options);
    CQBX& doc = sender.GetDocument();
    auto* pTarget = dynamic_cast<CLocalMailNode*>(doc.CreateNode(NT_LOCAL_MAIL, true));
    if (!pTarget)
        return false;
    pTarget->SetFilePath(stack);
    sender.GetFileItem()->AddNode(pTarget);
    CNodeVector notes;
    for (const std::string& caption : captions) {
        auto* pNote = dynamic_cast<CElement*>(doc.CreateNode(NT_NOTE, true));
        pNote->SetCaption(caption);
        sender.GetFileItem()->AddNode(pNote);
        notes.push_back(pNote);
    }
    return pTarget->AppendToClosedFile(notes);
}

}  // namespace testsupport
