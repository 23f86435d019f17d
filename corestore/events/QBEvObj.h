// The payloads of model events: CQBEvObj and one class per payload kind.
// An event owns its payload and deletes it after its End; receivers read
// the payload while they handle the event and keep no pointer to it. Every
// payload class takes its objects from a pool of its own. The thread that
// owns the model makes and reads them.
//
// Payloads name objects of the model that they do not own (items, windows,
// a selection) by plain pointer; the chain and folder property numbers and
// the undo actions are declared here with their width and named by the
// headers of the managers that raise them.
#pragma once

#include "corestore/events/FixedAlloc.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/QBXID.h"

#include <cstdint>
#include <memory>
#include <vector>

class CNode;
class CWnd;
class CSelectionInfo;

namespace Undo {
// The user actions that undo records, 0 (none) to 60.
enum UndoAction : std::int32_t;
}  // namespace Undo

// Properties of a chain of links and of a search folder, as listed by the
// events of those managers.
enum CHAIN_PROPERTY : std::int32_t;
enum FOLDER_PROPERTY : std::int32_t;

// What changed in an item-property event (ET_PROPERTY_CHANGED). The numbers are shared
// with every library that receives the events.
enum ELEM_PROPERTY : std::int32_t {
    EP_CAPTION = 1,                    // also a general refresh of the caption line
    EP_CONTENT = 2,
    EP_CAPTION_COLOR = 3,
    EP_CAPTION_BOLD = 4,
    EP_CAPTION_ITALIC = 5,
    EP_CAPTION_UNDERLINE = 6,
    EP_CAPTION_STRIKEOUT = 7,
    EP_CAPTION_SUBSCRIPT = 8,
    EP_CAPTION_SUPERSCRIPT = 9,
    EP_TODO_LEVEL = 10,
    EP_FORM_REPLY = 11,
    EP_CHECK_MARK = 12,
    EP_CHECKED = 13,
    EP_READ_ONLY = 14,
    EP_SEARCH_BARRIER = 15,
    EP_RETAIN_EDIT_STATE = 16,
    EP_LOCKED_FOR_DELETE = 17,
    EP_DB_FIELD_COPIED = 18,
    EP_HOT_SPOT = 20,
    EP_READ = 21,
    EP_SENT = 23,
    EP_INCOMING = 24,
    EP_SENDING_FAILED = 25,
    EP_SENDING = 26,                   // also outbound mail below the item
    EP_DELIVERY_REPORT = 27,
    EP_AUTO_ENCRYPTED = 28,
    EP_AUTO_DECRYPTED = 29,
    EP_BODY_ENCRYPTION = 30,          // an item's text was encrypted or decrypted
    EP_SUBJECT = 31,
    EP_FROM = 32,
    EP_TO = 33,
    EP_CC = 34,
    EP_BCC = 35,
    EP_REPLY_TO = 36,
    EP_TIME = 37,
    EP_NEW_MAIL = 38,                  // own or below the item
    EP_EMAIL_CONTAINER_SETTINGS = 39,
    EP_FORWARDED = 40,
    EP_GRID_HEADER_CAPTION = 41,
    EP_NOTE_CONTENT = 45,
    EP_ARCHIVING_OPTIONS = 46,
    EP_FILE_PATH = 47,
    EP_ITEM_DATA = 48,
    EP_REPORT_MARKER = 49,
    EP_REPORT_DESTINATION = 50,
    EP_REPORT_TO = 51,
    EP_REPORT_CC = 52,
    EP_REPORT_BCC = 53,
    EP_REPORT_SUBJECT = 54,
    EP_RELEASE_IDLE_METHOD = 55,
    EP_FILE_READ_ONLY = 56,
    EP_ENCRYPTED = 57,
    EP_HAS_ATTACHMENTS = 58,
};

// Property numbers in the order the raiser added them; a number may repeat.
template <typename TProperty>
using CPropertyList = std::vector<TProperty>;

class CQBEvObj {
public:
    // The payload kind, which tells the receiver which class it holds.
    enum Type : std::int32_t {
        EOT_WND = 0,
        EOT_NODE = 1,
        EOT_LINK = 2,
        EOT_IDS = 3,
        EOT_FOLDER = 4,
        EOT_ID = 5,
        EOT_SELECTION = 6,
        EOT_UNDO = 7,
        EOT_TREE = 8,
    };

    virtual ~CQBEvObj();
    CQBEvObj(const CQBEvObj&) = delete;
    CQBEvObj& operator=(const CQBEvObj&) = delete;

    Type GetType() const { return m_Type; }

protected:
    explicit CQBEvObj(Type type) : m_Type(type) {}

private:
    Type m_Type;
};

// EOT_WND: a window event, with the window and its item.
class CQBEvWnd : public CQBEvObj {
public:
    CQBEvWnd(CWnd* pWnd, CNode* pNode) : CQBEvObj(EOT_WND), m_pWnd(pWnd), m_pNode(pNode) {}
    CWnd* GetWnd() const { return m_pWnd; }
    void SetWnd(CWnd* pWnd) { m_pWnd = pWnd; }
    CNode* GetNode() const { return m_pNode; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvWnd);

private:
    CWnd* m_pWnd;
    CNode* m_pNode;
};

// EOT_NODE: an item event. The node is the item the event is about; the main
// node is the top of the subtree that the event moves (null: the node
// itself) and the main parent its parent. The node path keeps the item's
// identifier, which stays valid after the item itself is deleted.
class CQBEvNode : public CQBEvObj {
public:
    // With a node, the path is made from it.
    explicit CQBEvNode(CNode* pNode = nullptr, CNode* pMainNode = nullptr, CNode* pMainParentNode = nullptr);
    ~CQBEvNode() override;

    CNode* GetNode() const { return m_pNode; }
    // With a node, the path is made from it; null keeps the path.
    void SetNode(CNode* pNode);
    CNode* GetMainNode() const { return m_pMainNode; }
    CNode* GetMainParentNode() const { return m_pMainParentNode; }
    // True when there is no main node or the node is the main node.
    bool IsMainNode() const { return !m_pMainNode || m_pMainNode == m_pNode; }

    const CNodePath& GetNodePath() const { return m_NodePath; }
    // The path's target: the item's identifier, null for an empty path.
    CQBXID GetID() const { return m_NodePath.GetTargetNodeID(); }

    // The items receivers walk, made on the first call: with a main node,
    // the main node and its whole subtree in pre-order; else only the node
    // ("m_pNode" asserted when there is none). Kept until the payload goes.
    const std::vector<CNode*>& GetAllNodes();
    // The node and its whole subtree in pre-order, made on the first call
    // (the node asserted) and kept until the payload goes.
    const std::vector<CNode*>& GetSubtree();

    // The changed properties (ET_PROPERTY_CHANGED); made empty on the first call and
    // kept until the payload is destroyed.
    CPropertyList<ELEM_PROPERTY>& GetPropertyList();

    QBX_DECLARE_FIXED_ALLOC(CQBEvNode);

private:
    CNode* m_pNode;
    CNode* m_pMainNode;
    CNode* m_pMainParentNode;
    std::unique_ptr<std::vector<CNode*>> m_pAllNodes;
    std::unique_ptr<std::vector<CNode*>> m_pSubtree;
    CNodePath m_NodePath;
    std::unique_ptr<CPropertyList<ELEM_PROPERTY>> m_pPropertyList;
};

// EOT_LINK: a chain of links and, for links added or removed, the item.
class CQBEvLink : public CQBEvObj {
public:
    explicit CQBEvLink(const CQBXID& chainID, const CQBXID& nodeID = CQBXID::s_NullID)
        : CQBEvObj(EOT_LINK), m_ChainID(chainID), m_NodeID(nodeID)
    {
    }
    const CQBXID& GetChainID() const { return m_ChainID; }
    void SetChainID(const CQBXID& id) { m_ChainID = id; }
    const CQBXID& GetNodeID() const { return m_NodeID; }
    void SetNodeID(const CQBXID& id) { m_NodeID = id; }
    CPropertyList<CHAIN_PROPERTY>& GetPropertyList() { return m_Properties; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvLink);

private:
    CQBXID m_ChainID;
    CQBXID m_NodeID;
    CPropertyList<CHAIN_PROPERTY> m_Properties;
};

// EOT_IDS: two identifiers (an item and a filter, an old and a new identifier,
// a context switch whose second identifier is the new context).
class CQBEvIDs : public CQBEvObj {
public:
    CQBEvIDs() : CQBEvObj(EOT_IDS) {}
    explicit CQBEvIDs(const CQBXID& id1) : CQBEvObj(EOT_IDS), m_ID1(id1) {}
    CQBEvIDs(const CQBXID& id1, const CQBXID& id2) : CQBEvObj(EOT_IDS), m_ID1(id1), m_ID2(id2) {}
    const CQBXID& GetID1() const { return m_ID1; }
    const CQBXID& GetID2() const { return m_ID2; }
    void SetID2(const CQBXID& id) { m_ID2 = id; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvIDs);

private:
    CQBXID m_ID1;
    CQBXID m_ID2;
};

// EOT_FOLDER: a search folder, the item put into or taken out of it, or the two
// positions of a folder that moves.
class CQBEvFolder : public CQBEvObj {
public:
    explicit CQBEvFolder(const CQBXID& folderID, const CQBXID& nodeID = CQBXID::s_NullID)
        : CQBEvObj(EOT_FOLDER), m_FolderID(folderID), m_NodeID(nodeID)
    {
    }
    CQBEvFolder(unsigned from, unsigned to) : CQBEvObj(EOT_FOLDER), m_nFrom(from), m_nTo(to) {}
    const CQBXID& GetFolderID() const { return m_FolderID; }
    void SetFolderID(const CQBXID& id) { m_FolderID = id; }
    const CQBXID& GetNodeID() const { return m_NodeID; }
    void SetNodeID(const CQBXID& id) { m_NodeID = id; }
    CPropertyList<FOLDER_PROPERTY>& GetPropertyList() { return m_Properties; }
    void GetMoveParameters(unsigned& from, unsigned& to) const
    {
        from = m_nFrom;
        to = m_nTo;
    }

    QBX_DECLARE_FIXED_ALLOC(CQBEvFolder);

private:
    CQBXID m_FolderID;
    CQBXID m_NodeID;
    CPropertyList<FOLDER_PROPERTY> m_Properties;
    unsigned m_nFrom = 0;
    unsigned m_nTo = 0;
};

// EOT_ID: one identifier.
class CQBEvID : public CQBEvObj {
public:
    CQBEvID() : CQBEvObj(EOT_ID) {}
    explicit CQBEvID(const CQBXID& id) : CQBEvObj(EOT_ID), m_ID(id) {}
    const CQBXID& GetID() const { return m_ID; }
    void SetID(const CQBXID& id) { m_ID = id; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvID);

protected:
    CQBEvID(Type type, const CQBXID& id) : CQBEvObj(type), m_ID(id) {}

private:
    CQBXID m_ID;
};

// EOT_SELECTION: the selection to set (ET_SET_SELECTION) or to fill
// (ET_GET_SELECTION); not owned.
class CQBEvSelection : public CQBEvObj {
public:
    explicit CQBEvSelection(CSelectionInfo* pSelection = nullptr) : CQBEvObj(EOT_SELECTION), m_pSelection(pSelection) {}
    CSelectionInfo* GetSelection() const { return m_pSelection; }
    void SetSelection(CSelectionInfo* pSelection) { m_pSelection = pSelection; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvSelection);

private:
    CSelectionInfo* m_pSelection;
};

// EOT_UNDO: an undoable operation: the user action and up to two identifiers.
class CQBEvUndo : public CQBEvObj {
public:
    // The first identifier is required (a null pointer asserts "pID1" and
    // leaves it null); a null second one leaves the second identifier null.
    CQBEvUndo(Undo::UndoAction action, const CQBXID* pID1, const CQBXID* pID2 = nullptr);
    Undo::UndoAction GetAction() const { return m_Action; }
    const CQBXID& GetID1() const { return m_ID1; }
    const CQBXID& GetID2() const { return m_ID2; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvUndo);

private:
    Undo::UndoAction m_Action;
    CQBXID m_ID1;
    CQBXID m_ID2;
};

// EOT_TREE: the item of a data file and the size of its tree (saving, reading
// and releasing a tree).
class CQBEvTree : public CQBEvID {
public:
    CQBEvTree(const CQBXID& id, std::uint32_t treeSize) : CQBEvID(EOT_TREE, id), m_nTreeSize(treeSize) {}
    std::uint32_t GetTreeSize() const { return m_nTreeSize; }

    QBX_DECLARE_FIXED_ALLOC(CQBEvTree);

private:
    std::uint32_t m_nTreeSize;
};
