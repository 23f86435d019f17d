// CFolderLinkNode: the folder link, item kind NT_FOLDER_LINK ("Folder
// Link"): an item that stands for a folder on disk. Its children are the
// folder's entries (a folder link for each subfolder, a file link for each
// file), listed from the disk when the item is expanded, searched or
// refreshed, and never saved. CFileManagerNode (NT_FILE_MANAGER, "File
// Manager") is a folder link that also watches its folder tree: the host's
// periodic ProcessNotification refreshes the file manager whose folder
// changed. The thread that owns the model uses them.
//
// Node stream: common extra data = the path (text); no content, no children.
// From data-file version 1103 the item tree's PBFolderLinkData block instead.
#pragma once

#include "corestore/tree/Element.h"
#include "platform/storage/storage.h"

#include <string>
#include <vector>

class CFileManagerNode;
class CSearchKey;

class CFolderLinkNode : public CElement {
public:
    enum : unsigned long {
        kBroken = 0x1,      // the folder does not exist or cannot be listed
        kEmpty = 0x2,       // no entries (or, listed, no children)
        kValidated = 0x4,   // broken and empty worked out since the last refresh
        kListed = 0x8,      // the children reflect the folder since the last refresh
    };

    CFolderLinkNode() = default;
    explicit CFolderLinkNode(const CQBXID& id) : CElement(id) {}
    // The copy keeps the path (a duplicated link points where the original
    // does), not the listing.
    CFolderLinkNode(const CFolderLinkNode& other);
    CFolderLinkNode& operator=(const CFolderLinkNode&) = delete;

    CNode* Duplicate() const override { return new CFolderLinkNode(*this); }
    NODETYPE GetNodeType() const override { return NT_FOLDER_LINK; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "Folder Link"; }
    bool IsChildCompatible(NODETYPE type) const override;
    bool CanMoveChildren() const override { return false; }
    bool HasContent() const override { return false; }
    bool ShouldSaveChildren(const CSaveLoad*) const override { return false; }
    int GetSearchElementType() const override { return 9; }
    int GetSearchContentType() const override { return 10; }

    std::string GetFilePath() const override { return m_csPath; }
    // Sets the path; the listing starts over.
    virtual void SetFilePath(const std::string& path);
    // The path as stored, without marking the item dirty.
    void SetStoredPath(const std::string& path);

    bool IsLinkBroken();
    bool IsFolderEmpty();
    bool IsFolderExist() const;
    unsigned long GetState() const { return m_dwState; }
    // The child folder link or file link of that path (case ignored), or null.
    CElement* IsCached(const std::string& path) const;
    // The child folder link of that caption (case kept), or null.
    CFolderLinkNode* SearchFolderByName(const std::string& name) const;
    // The nearest file manager among this item and its ancestors, or null.
    CFileManagerNode* GetFileManager();

    bool OnExpand(CQBXContext* pContext, const CQBFilter* pFilter) override;
    // Renames the disk folder first when the item lies in a folder link.
    void SetCaption(const std::string& caption) override;
    // Elements equal and the same path (compared, never raised).
    bool IsDataEqual(const CNode* pOther, bool bDeep) const override;
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CFolderLinkNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetDiskSizeEstimateV() const override;

    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;

    bool FillSearchKeyBody(CSearchKey& key) override;
    int AddToSearchFilter(CSearchFilter& scope, int parent) override;

    // A shell file list of the folder's path; false when the folder is broken.
    virtual bool Copy_CF_HDROP(HGLOBAL& hGlobal);
    void GetAvailableFORMATETCs(CFORMATETCVector& formats) const override;
    bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format) override;
    bool RenderData(const FORMATETC& format, STGMEDIUM& medium) override;

    // Lists the folder into the children: with bRefresh from the disk anew,
    // else only when not listed yet; with bList the entries are read, else
    // only whether the folder is broken or empty. False when the folder is
    // broken (or a listing of this item is running).
    bool UpdateChanges(bool bRefresh, CQBXContext* pContext, const CQBFilter* pFilter, bool bList);

protected:
    void Validate();
    void DisableUpdate() { ++m_nUpdateCounter; }
    void EnableUpdate();
    bool IsUpdateEnabled() const { return m_nUpdateCounter == 0; }
    void SetState(unsigned long flags, bool on);
    bool IsState(unsigned long flag) const { return (m_dwState & flag) != 0; }

private:
    // Whether a child folder link is to be listed: from the filter or the
    // context when given (neither is built yet), else whether it was listed.
    static bool IsExpanded(const CFolderLinkNode& child, CQBXContext* pContext, const CQBFilter* pFilter);
    void DeleteChild(CNode* pChild);
    void DeleteAllChildren();
    bool ListEntries(bool bRefresh, CQBXContext* pContext, const CQBFilter* pFilter);

    std::string m_csPath;
    int m_nUpdateCounter = 0;
    unsigned long m_dwState = 0;
};

// The watch list of all file managers of the process, at most 64.
class CFileSystemNotificationController {
public:
    static constexpr int kMaxWatches = 64;
    // The index of the item, or -1 when its handle is invalid or the list is full.
    int Add(CFileManagerNode* pItem);
    void Remove(CFileManagerNode* pItem);
    // Serves the first signalled folder (re-arms it, refreshes its item); never waits.
    void Process();
    int GetCount() const { return static_cast<int>(m_Items.size()); }

private:
    std::vector<CFileManagerNode*> m_Items;
    std::vector<int> m_Handles;
};

struct FOLDERSETTINGS {
    unsigned ViewMode = 4;   // the details view
    unsigned fFlags = 0;
};

class CFileManagerNode : public CFolderLinkNode {
public:
    CFileManagerNode() = default;
    explicit CFileManagerNode(const CQBXID& id) : CFolderLinkNode(id) {}
    // The copy watches its own folder.
    CFileManagerNode(const CFileManagerNode& other);
    ~CFileManagerNode() override;

    CNode* Duplicate() const override { return new CFileManagerNode(*this); }
    NODETYPE GetNodeType() const override { return NT_FILE_MANAGER; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "File Manager"; }
    bool IsChildCompatible(NODETYPE type) const override { return CElement::IsChildCompatible(type); }
    int GetSearchElementType() const override { return 7; }
    int GetSearchContentType() const override { return 8; }
    unsigned GetMemSizeEstimateItself() const override { return sizeof(CFileManagerNode); }

    // Sets the path and moves the watch there.
    void SetFilePath(const std::string& path) override;
    // Lists the folder anew, inside an ET_FILE_MANAGER_REFRESHED event.
    void Refresh();
    // Serves a signalled folder of any file manager; the host calls it often.
    static void ProcessNotification() { s_fsnc.Process(); }
    static CFileSystemNotificationController& GetController() { return s_fsnc; }

    void GetFolderSettings(FOLDERSETTINGS& settings) const { settings = m_FolderSettings; }
    void SetFolderSettings(const FOLDERSETTINGS& settings);
    int GetHandle() const { return m_hNotification; }

    // An object the window that shows the file manager keeps with the item:
    // the item takes over the reference and releases it when it goes (or a
    // new one comes). A copy holds none.
    void SetHeldInterface(IUnknown* pHeld);
    IUnknown* GetHeldInterface() const { return m_pHeld; }

private:
    void Unwatch();
    void StartWatch();

    static CFileSystemNotificationController s_fsnc;
    FOLDERSETTINGS m_FolderSettings;
    int m_hNotification = -1;
    IUnknown* m_pHeld = nullptr;
};
