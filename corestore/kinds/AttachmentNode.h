// CAttachmentNode: the attachment, item kind NT_ATTACHMENT ("Attachment"): a
// leaf that holds one file, its bytes, its file name (name and extension of
// the path it came from) and the name shown for it. The bytes live in the
// item's node stream, or, for an item read that way, in a disk file of the
// data file's attachment folder (the disk file name). The thread that owns
// the model uses it.
//
// Node stream: common extra data = display name, disk file name (texts);
// content = the element's, then the content ID (text) and, when there is
// no disk file name, int32 n and the n bytes. From data-file version 1103
// the extra data is the item tree's PBAttachmentData block instead.
#pragma once

#include "corestore/kinds/FileAttachment.h"
#include "corestore/tree/Element.h"

#include <string>
#include <vector>

class CAttachmentNode : public CElement {
public:
    CAttachmentNode() : m_File(this) {}
    explicit CAttachmentNode(const CQBXID& id) : CElement(id), m_File(this) {}
    // Loads the source first: the copy holds the bytes itself.
    CAttachmentNode(const CAttachmentNode& other);

    CNode* Duplicate() const override { return new CAttachmentNode(*this); }
    NODETYPE GetNodeType() const override { return NT_ATTACHMENT; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Attachment"; }
    bool IsExpandable() const override { return false; }
    bool CanMoveChildren() const override { return false; }

    // Fills the item from a disk file: its bytes, and its name as file name
    // and display name (SetFileName). False, nothing changed, when the file
    // cannot be read (or is 2 GB or larger, which the format cannot hold).
    bool Create(const std::string& path);
    // The file, after loading the item.
    CFileAttachment* GetAttachment();
    const CFileAttachment* GetAttachment() const;

    // The name part of the path becomes the file name and the display name;
    // a display name without small letters is written with a capital first
    // and small letters after (REPORT.DOC gives Report.doc).
    void SetFileName(const std::string& path) { m_File.SetFileName(path); }
    const std::string& GetFileName() const { return m_File.GetFileName(); }
    const std::string& GetDisplayName() const { return m_File.GetDisplayName(); }
    void SetDisplayName(const std::string& name) { m_File.SetDisplayName(name); }
    const std::string& GetDiskFileName() const { return m_File.GetDiskFileName(); }
    // The file's bytes, loaded on demand (empty when its disk file is lost:
    // GetAttachment ()->IsDiskFileLost ()).
    const std::vector<BYTE>& GetBytes() const;
    // Whether the file name has the extension of a picture.
    bool CanViewAsImage() const { return m_File.CanViewAsImage(); }
    // Writes the file's bytes to the path: 0 or the errno (ENOENT when the
    // file's disk file is lost).
    int SaveAs(const std::string& path) const;
    // Opens the file in the desktop's program (CFileAttachment::ExecuteShellOpen).
    virtual bool ExecuteShellOpen();

    // --- Changing another item into an attachment ----------------------------------
    // Notes, images, attachments and file links.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    virtual bool FillFromAttachment(const CAttachmentNode& attachment);
    virtual bool CopyAttachmentData(const CAttachmentNode& attachment);
    // A linked file that cannot be read raises "bRes" rather than giving
    // an empty attachment.
    virtual bool FillFromFileLink(const class CFileLinkNode& link);
    virtual bool CopyFileLinkData(const class CFileLinkNode& link);
    // The compressed bytes as they are, named after the caption ("Image")
    // with the picture's extension.
    virtual bool FillFromImage(const class CImageNode& image);
    virtual bool CopyImageData(const class CImageNode& image);
    // The body as a ".txt", ".rtf" or ".htm" file named after the caption
    // ("Attachment"); an empty body gives false.
    virtual bool FillFromNote(const class CNoteNode& note, const CCopyingNodesOptions* pOptions);
    virtual bool CopyNoteData(const class CNoteNode& note, const CCopyingNodesOptions* pOptions);

    // The caption, else the display name, else the element's answer.
    std::string GetNotEmptyCaption() const override;
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CAttachmentNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    // The bytes and the content ID go; the names stay.
    void FreeContent() override;

    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;
    void LoadContent(CQBXStreamHelper& sh) override;

    // The three names of the item tree's block, put in place as stored.
    void SetStoredNames(const std::string& displayName, const std::string& diskName, const std::string& fileName);

private:
    CFileAttachment m_File;
};
