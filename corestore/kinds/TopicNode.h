// CTopicNode (NT_TOPIC), the folder of the item tree, and the special items
// derived from it: Sent Items (NT_SENT_ITEMS) and the Transporter
// (NT_TRANSPORTER) here, the Inbox in mail/InboxNode.h; and CQBXMainNode
// (NT_ROOT), the document's root element, a data-file item. The document
// finds the special items by remembered identifier or by kind (CQBX). The
// thread that owns the model uses them.
#pragma once

#include "corestore/kinds/FileNode.h"

#include <string>
#include <utility>
#include <vector>

class CDataBaseNode;
class CDeliveryNode;
class CEmailFilterNode;
class CEmailNode;
class CGroupDeliveryNode;
class CNoteNode;
class CRecycleBinNode;

class CTopicNode : public CElement {
public:
    CTopicNode() = default;
    // Made under that identifier (a new one for the null identifier).
    explicit CTopicNode(const CQBXID& id) : CElement(id) {}
    CTopicNode(const CTopicNode& other) = default;

    CNode* Duplicate() const override { return new CTopicNode(*this); }
    NODETYPE GetNodeType() const override { return NT_TOPIC; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Topic"; }
    // A data file's children plus the grid header; calendar topics and
    // tasks, database fields and the main node refused; any other kind traced
    // ("CTopicNode::IsChildCompatible - Unknown Node Type <kind>") and raised
    // as "false". The inbox, sent items and transporter answer the same.
    bool IsChildCompatible(NODETYPE type) const override;
    bool GetTextContents(std::string&) override { return true; }
    // A topic has no content part to load or save.
    bool HasContent() const override { return false; }
    // Raises "NULL != pNode" for none; itself true; else the element's
    // comparison, which for an equal item must be a topic ("NULL != pTopic").
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    // A new sub-topic with the caption at the depth below this topic (level
    // 0: a child); missing levels are filled with empty topics. Null when
    // the last child at a level is no topic. Raises "NULL != pQBX" outside
    // a document.
    virtual CTopicNode* AppendTopicAtLevel(const std::string& caption, int level);
    // One sub-topic per line (a CR ends a line, LF is dropped). Raises
    // "0 < nTextLen" for an empty text.
    virtual void AppendLinesAsTopics(const char* pText);

    // --- Changing another item into a topic --------------------------------------
    // Full for topics and their special kinds, notes, dividers, e-mail, the
    // recycle bin and a data-file item whose file is open; partial for
    // deliveries, group deliveries, e-mail filters and databases (their data
    // becomes captions).
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;

    // (text, depth) pairs: a paragraph goes below the nearest earlier one
    // of a smaller depth still open.
    using CParagraphList = std::vector<std::pair<std::string, int>>;
    void AppendParagraphTopics(const CParagraphList& paragraphs);
    // One sub-topic filled from each child of the item that a topic can be
    // made from.
    bool AppendChildrenAsTopics(const CNode& item);

    virtual bool FillFromNote(const CNoteNode& note, const CCopyingNodesOptions* pOptions);
    virtual bool CopyNoteData(const CNoteNode& note, const CCopyingNodesOptions* pOptions);
    virtual bool FillFromEmail(const CEmailNode& email, const CCopyingNodesOptions* pOptions);
    virtual bool CopyEmailData(const CEmailNode& email);
    virtual bool FillFromDivider(const CElement& divider);
    virtual bool CopyDividerData(const CElement& divider);
    virtual bool FillFromDelivery(const CDeliveryNode& delivery);
    virtual bool CopyDeliveryData(const CDeliveryNode& delivery);
    virtual bool FillFromTopic(const CElement& topic);
    virtual bool CopyTopicData(const CElement& topic);
    virtual bool FillFromFile(const CFileNode& file, const CCopyingNodesOptions* pOptions);
    virtual bool CopyFileData(const CFileNode& file);
    virtual bool FillFromDB(const CDataBaseNode& database, const CCopyingNodesOptions* pOptions);
    virtual bool CopyDBData(const CDataBaseNode& database);
    virtual bool FillFromGroupDelivery(const CGroupDeliveryNode& group);
    virtual bool CopyGroupDeliveryData(const CGroupDeliveryNode& group);
    virtual bool FillFromEmailFilter(const CEmailFilterNode& filter);
    virtual bool CopyEmailFilterData(const CEmailFilterNode& filter);
    virtual bool FillFromRecycleBin(const CRecycleBinNode& bin);
    virtual bool CopyRecycleBinData(const CRecycleBinNode& bin);
};

class CSentItemsNode : public CTopicNode {
public:
    using CTopicNode::CTopicNode;
    CNode* Duplicate() const override { return new CSentItemsNode(*this); }
    NODETYPE GetNodeType() const override { return NT_SENT_ITEMS; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Sent Items"; }
    // Never filled from or compared with another item: raise "FALSE"
    // (source "SentItemsNode").
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    // Raises "NULL != pNode" for none; itself true; false unless bDeep;
    // else the topic's comparison.
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
};

class CTransporterNode : public CTopicNode {
public:
    using CTopicNode::CTopicNode;
    CNode* Duplicate() const override { return new CTransporterNode(*this); }
    NODETYPE GetNodeType() const override { return NT_TRANSPORTER; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Transporter"; }
};

class CQBXMainNode : public CFileNode {
public:
    CQBXMainNode() = default;
    explicit CQBXMainNode(const CQBXID& id) : CFileNode(id) {}
    CQBXMainNode(const CQBXMainNode& other) = default;

    CNode* Duplicate() const override { return new CQBXMainNode(*this); }
    NODETYPE GetNodeType() const override { return NT_ROOT; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Main Node"; }
    // Must never be called: assert "FALSE" and raise (source "QBXMainNode").
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    static bool CanCopyNodeData(const CNode& source);
};
