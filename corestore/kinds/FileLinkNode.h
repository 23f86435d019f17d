// CFileLinkNode: the file link, item kind NT_FILE_LINK ("File Link"): an
// item that points at a file on disk by its path and holds none of its
// bytes. It opens the file in the desktop's program (a program, script or
// desktop entry only when the user confirms) and hands the path to other
// programs as a shell file list (CF_HDROP). The thread that owns the model
// uses it.
//
// Node stream: common extra data = the path (text); no content. From
// data-file version 1103 the item tree's PBFileLinkData block instead.
#pragma once

#include "corestore/tree/Element.h"
#include "platform/storage/storage.h"

#include <functional>
#include <string>

class CFileLinkNode : public CElement {
public:
    CFileLinkNode() = default;
    explicit CFileLinkNode(const CQBXID& id) : CElement(id) {}
    // The copy keeps the path: a duplicated link points where the original does.
    CFileLinkNode(const CFileLinkNode& other) = default;

    CNode* Duplicate() const override { return new CFileLinkNode(*this); }
    NODETYPE GetNodeType() const override { return NT_FILE_LINK; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "File Link"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    bool CanMoveChildren() const override { return false; }
    bool HasContent() const override { return false; }
    int GetSearchElementType() const override { return 8; }
    int GetSearchContentType() const override { return 9; }

    std::string GetFilePath() const override { return m_csPath; }
    void SetFilePath(const std::string& path);
    // The path as stored, without marking the item dirty.
    void SetStoredPath(const std::string& path) { m_csPath = path; }
    // Whether the path names an existing file or folder.
    bool IsFileExist() const;
    bool IsLinkBroken() const { return m_bBroken; }
    void SetLinkBroken(bool b) { m_bBroken = b; }

    // Opens the file through the opener seam; false when it does not exist,
    // when it would run and the user does not confirm, or when the opener
    // refuses.
    virtual bool ExecuteShellOpen();
    // A shell file list of the one path in a new block.
    virtual bool Copy_CF_HDROP(HGLOBAL& hGlobal) const;
    // A shell file list (DROPFILES, narrow names) of one path in a new block.
    static bool MakeShellFileList(const std::string& path, HGLOBAL& hGlobal);
    // Renames the disk file first when the item lies in a folder link; the
    // caption changes only when that is done (or nothing is to be renamed).
    void SetCaption(const std::string& caption) override;

    // The caption, else the path, else the element's answer.
    std::string GetNotEmptyCaption() const override;
    // Elements equal and the same path (compared, never raised).
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CFileLinkNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;

    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

    void GetAvailableFORMATETCs(CFORMATETCVector& formats) const override;
    bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format) override;
    bool RenderData(const FORMATETC& format, STGMEDIUM& medium) override;

private:
    std::string m_csPath;
    bool m_bBroken = false;
};

namespace kinds {

// The shell file list that make builds, cached under CF_HDROP for CF_HDROP or
// 0 (all formats); false for other formats or when make fails.
bool OfferShellFileList(COleDataSource* pSource, CLIPFORMAT format, const std::function<bool(HGLOBAL&)>& make,
                        const char* pFrom);
// The list rendered into an empty global medium; another format is traced
// under the class name and refused.
bool RenderShellFileList(const FORMATETC& format, STGMEDIUM& medium, const char* pClass,
                         const std::function<bool(HGLOBAL&)>& make, bool bAssertFailure, const char* pFrom);

}  // namespace kinds
