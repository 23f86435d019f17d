// The item kinds that the document's factory makes and that are not built
// yet: each is its class, its kind number, its display name and the child
// kinds it accepts; whatever it stores is kept whole (GetStoredRecord) until
// its own reader comes, so no data file loses an item's content. The kinds
// with more of their own are in DBField.h, FileNode.h, FileLinkNode.h, FolderLinkNode.h, TopicNode.h,
// RecycleBinNode.h, GridHeader.h, HTMLNoteNode.h, ShortcutNode.h, ReportNode.h,
// WebPageNode.h, OleNode.h and the calendar's CalendarNode.h, CalTopicNode.h and
// CalTaskNode.h. The thread that owns the model uses them.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/kinds/ShortcutNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/kinds/WebPageNode.h"

#include <string>
#include <vector>

namespace kinds {

// Which child kinds a kind accepts, by its ranges of kinds.
struct KindRange {
    int first;
    int last;
};
bool InRanges(NODETYPE type, const KindRange* pRanges, int nRanges);
// The child kinds of a data file (and of the main node).
bool FileAccepts(NODETYPE type, bool bAndroid);
// The child kinds of a topic (or, with bLocalMail, of a local-mail item);
// a kind neither listed nor refused is traced with the class name
// ("<class>::IsChildCompatible - Unknown Node Type <kind>") and raised as
// "false".
bool TopicAccepts(NODETYPE type, const char* pClass, bool bLocalMail);

// The block of an item kind in the item tree, kept as the bytes that were
// read (the kind's sub-message) and written back unchanged until the kind
// reads and writes its block itself. Empty when none was read.
class CKeptTreeBlock {
public:
    const std::string& GetStoredTreeBlock() const { return m_TreeBlock; }
    void SetStoredTreeBlock(std::string bytes) { m_TreeBlock = std::move(bytes); }

protected:
    ~CKeptTreeBlock() = default;

private:
    std::string m_TreeBlock;
};

// The common part of a kind not built yet: its number, its copy, its name
// and the records it keeps.
template <class TSelf, NODETYPE kType, class TBase = CElement>
class CLeastKind : public TBase, public CKeptTreeBlock {
public:
    CLeastKind() = default;
    // Made under that identifier (a new one for the null identifier).
    explicit CLeastKind(const CQBXID& id) : TBase(id) {}
    CNode* Duplicate() const override { return new TSelf(static_cast<const TSelf&>(*this)); }
    NODETYPE GetNodeType() const override { return kType; }
    std::string NodeTypeName() const override { return GetNodeTypeName(kType); }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(static_cast<TSelf&>(*this)); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(static_cast<const TSelf&>(*this)); }
    std::vector<BYTE>& GetStoredRecord() { return m_StoredRecord; }

private:
    std::vector<BYTE> m_StoredRecord;
};

}  // namespace kinds

class CDividerNode : public kinds::CLeastKind<CDividerNode, NT_DIVIDER> {
public:
    using CLeastKind::CLeastKind;
    int GetSearchElementType() const override { return 5; }
};
