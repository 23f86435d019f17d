// CLocalMailNode: the local-mail item, item kind NT_LOCAL_MAIL ("Local
// Mail"): it stands for a data file on a local or shared path into which
// users drop items to pass them to another user. An item dropped on it is
// appended, as a copy marked with the sender's own local-mail file, to that
// data file without opening it in the tree. The thread that owns the model
// uses it.
//
// Node stream: common extra data = one text, the file path; from data-file
// version 1103 the item tree's PBLocalMailData block. It has no content.
#pragma once

#include "corestore/tree/Element.h"
#include "corestore/tree/NodeVector.h"

#include <string>

class CLocalMailNode : public CElement {
public:
    CLocalMailNode() = default;
    explicit CLocalMailNode(const CQBXID& id) : CElement(id) {}
    CLocalMailNode(const CLocalMailNode& other) = default;

    CNode* Duplicate() const override { return new CLocalMailNode(*this); }
    NODETYPE GetNodeType() const override { return NT_LOCAL_MAIL; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Local Mail"; }
    bool IsExpandable() const override { return false; }
    bool HasContent() const override { return false; }
    int GetSearchElementType() const override { return 38; }
    // The local-mail file's path.
    bool FillSearchKeyBody(CSearchKey& key) override;
    // A topic's list with database records refused; any other kind traced
    // and raised as "false".
    bool IsChildCompatible(NODETYPE type) const override;
    // Raises "FALSE".
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;

    std::string GetFilePath() const override { return m_csFilePath; }
    // Outside the loading of a data file, a change raises EP_FILE_PATH and
    // marks the item dirty; else the path is only stored.
    void SetFilePath(const std::string& path);

    // Appends copies of the items to the local-mail file: a file of the
    // previous generation ("wd2") through the host (WM_QBX_SEND_LOCAL_MAIL to
    // the main window, success a non-zero answer), any other through the
    // document's register of data files, under the stack's lock. With the option "LocalMailStack" of
    // "LocalMail" set, each copy's caption ends with "[" + that file's name
    // + "]". The copies never stay in the document. True on success.
    bool AppendToClosedFile(const CNodeVector& nodes);
    // An item dropped here is appended; with the move effect it is deleted
    // once that succeeded. A failure is told to the user ("Local Mail:
    // Cannot write to file - file might be open:" and the path). Answers
    // this item.
    CNode* AcceptNodeFrom(int index, CNode* pSrc, unsigned long effect, COleDragInfo* pInfo) override;

    unsigned GetMemSizeEstimateItself() const override { return sizeof(CLocalMailNode); }
    unsigned GetMemSizeEstimateV() const override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

    // The lock file that appenders and the receiving program hold while
    // they change or read the stack at the path.
    static std::string GetStackLockPath(const std::string& path) { return path + ".lock"; }

    // The path as the item tree stores it, put in place silently.
    void SetStoredFilePath(const std::string& path) { m_csFilePath = path; }

private:
    std::string m_csFilePath;
};
