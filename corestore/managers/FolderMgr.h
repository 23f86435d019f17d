// CFolderMgr: the document's search folders. It owns every folder by
// identifier (visible or hidden) and the order of the visible ones, keeps
// each folder's static items in the data file that holds them (stream
// "FOLDERS", save mode 0), keeps the definitions in the settings file
// (ReadWriteINI), and announces each change with the folder events
// (ET_FOLDER_CHANGED .. ET_FOLDER_MOVED). A folder that a data file names
// but the settings do not know is made hidden; all hidden folders are shown
// in the visible list by one special folder, "[Hidden Folders]". Positions
// are indexes into the visible list.
//
// Stream: the manager header, then per folder that has static items in the
// data file, in identifier order: int32 n > 0, the name, the 16-byte
// folder identifier, n item identifiers (remapped); a 32-bit 0 ends it.
//
// The thread that owns the model uses it.
#pragma once

#include "corestore/managers/ElementPropertyManager.h"
#include "corestore/tree/NodeVector.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CFolder;
class CIniFile;
class CNode;
class CQBFilter;

class CFolderMgr : public CElementPropertyManager {
public:
    CFolderMgr();
    ~CFolderMgr() override;

    // ET_FILE_CLOSING: hidden folders left empty and without data files go;
    // ET_NODE_INSERTED outside a load: copies join their source's folders.
    void OnEventEnd(const CQBEvent* pEvent) override;
    std::string GetStreamName() const override { return "FOLDERS"; }
    bool HaveProperty(const CQBXID& item) const override;
    // No folder holds a static item.
    bool HoldsNoProperty() const override;
    // From every folder, without events; the item's data file becomes dirty.
    void RemoveProperty(const CQBXID& item) override;
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;
    // All folders of the other manager, copied under the same identifiers.
    void Copy(const CFolderMgr& other);

    // Take ownership; null asserts "pFolder != NULL".
    void InsertVisibleFolder(CFolder* pFolder, int position);
    void AddVisibleFolder(CFolder* pFolder) { InsertVisibleFolder(pFolder, GetVisibleFolderCount()); }
    bool MakeFolderVisible(const CQBXID& id);
    bool MakeAllVisible();
    void DeleteFolder(const CQBXID& id);
    void DeleteVisibleFolder(int position);
    bool ClearVisibleFolder(int position);
    bool AddStaticItemsToVisibleFolder(int position, const CNodeIDArray& ids);
    bool RemoveStaticItemsFromVisibleFolder(int position, const CNodeIDArray& ids);
    bool MoveVisibleFolder(int from, int to, bool bAnnounce = true);
    // Before the second identifier; a null one: after the last.
    bool MoveVisibleFolder(const CQBXID& id, const CQBXID& before, bool bAnnounce = true);
    bool ActivateVisibleFolder(int position, CNode* pNode) const;

    int GetVisibleFolderCount() const { return static_cast<int>(m_aVisible.size()); }
    std::size_t GetFolderCount() const { return m_mapFolders.size(); }
    CFolder* GetVisibleFolder(int position) const;
    CFolder* GetVisibleFolder(const CQBXID& id) const;
    CFolder* GetFolder(const CQBXID& id) const;
    CQBXID GetVisibleFolderID(int position) const;
    int GetVisibleFolderPosition(const CQBXID& id) const;
    std::string GetVisibleFolderUIName(int position) const;
    bool HasVisibleFolderConditions(int position) const;
    bool HasVisibleFolderStaticItems(int position) const;
    bool IsVisibleFolderEmpty(int position) const;
    // The first, in identifier order, named so (with case) other than skip.
    CFolder* FindFolderByName(const std::string& name, const CQBXID& skip = CQBXID()) const;
    bool GetFilterFromVisibleFolder(int position, CQBFilter& filter, CNode* pNode) const;
    CQBXID GetNextStaticItemOfVisibleFolder(int position, const CQBXID& id) const;
    // ET_FOLDER_CHANGED; the data files of its static items become dirty.
    void VisibleFolderModifyed(int position);
    // Every folder that holds the source gets the new item too.
    void CreateDuplicates(const CQBXID& newID, const CQBXID& sourceID);
    bool SetSpecialFolderForHiddenFolders();
    int GetIndexOfSpecialFolderForHiddenFolders() const;

    // "Folders" / "NumberOfFolders" and "Folder%d"; reading starts afresh.
    void ReadWriteINI(CIniFile& ini);
    // The records of a "FOLDERS" stream at the helper's position.
    void LoadRecords(CSaveLoad* pSaveLoad, CQBXStreamHelper& sh, int fileVersion, bool bOpenFile,
                     const CQBXID& file);

    // Takes ownership; the folder is hidden from the list of folders.
    void AddHiddenFolder(CFolder* pFolder);

protected:
    bool AddSingleStaticItemToFolder(CFolder* pFolder, const CQBXID& id, bool bLast);
    bool RemoveSingleStaticItemFromFolder(CFolder* pFolder, const CQBXID& id, bool bLast);
    void ClearFolders();

private:
    CFolder* MissingFolder() const;

    std::map<CQBXID, std::unique_ptr<CFolder>> m_mapFolders;
    std::vector<CQBXID> m_aVisible;
};
