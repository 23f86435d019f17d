// Search folders: a named, saved view of the document's items. A folder
// (`CFolder`) holds items picked by hand (its static items, the chain it
// derives from) and an ordered list of conditions (`CFolderCondition`:
// saved searches and item-type selections) whose results are merged with
// the static items, left to right. Folder definitions live in the settings
// file (ReadWriteINI); static items travel with the data files (the folder
// manager). The thread that owns the model uses them.
#pragma once

#include "corestore/managers/Chain.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/QBXID.h"

#include <bitset>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CIniFile;
class CNode;
class CQBFilter;
class CQBX;
class CSearchOptions;

// The item-type bits of a type condition, one per kind of item.
inline constexpr std::size_t kViewByTypeBits = 44;
using CViewByTypeSet = std::bitset<kViewByTypeBits>;

class CFolderCondition {
public:
    enum ConditionType : std::int32_t { CT_None = 0, CT_Search = 1, CT_ByType = 2 };
    enum : std::uint32_t { kEnabled = 0x01, kNot = 0x02, kAnd = 0x04, kTypeShift = 3, kTypeMask = 0x38 };

    // Type 0, enabled.
    CFolderCondition();
    explicit CFolderCondition(ConditionType type);
    // The low byte of the flags and a copy of the data.
    CFolderCondition(const CFolderCondition& other);
    CFolderCondition& operator=(const CFolderCondition& other);
    ~CFolderCondition();

    // Clears the low byte, sets the type and the enabled bit, and makes the
    // data for the type anew.
    void Init(ConditionType type);
    ConditionType GetType() const { return static_cast<ConditionType>((m_dwFlags & kTypeMask) >> kTypeShift); }
    bool IsEnabled() const { return (m_dwFlags & kEnabled) != 0; }
    bool IsNot() const { return (m_dwFlags & kNot) != 0; }
    bool IsAnd() const { return (m_dwFlags & kAnd) != 0; }
    void SetEnabled(bool on) { SetBit(kEnabled, on); }
    void SetNot(bool on) { SetBit(kNot, on); }
    void SetAnd(bool on) { SetBit(kAnd, on); }
    std::uint8_t GetFlagByte() const { return static_cast<std::uint8_t>(m_dwFlags & 0xFF); }

    // The saved search of a search condition; another type asserts
    // "m_type == CT_Search" and answers null.
    CSearchOptions* GetSearchOptions();
    const CSearchOptions* GetSearchOptions() const;
    // The type set of an item-type condition; another type asserts
    // "m_type == CT_ByType" and answers null.
    CViewByTypeSet* GetVBT();
    const CViewByTypeSet* GetVBT() const;

    // Applies the condition to the filter being built: a search run at once
    // on this thread (an AND condition only within that filter), or the
    // items of the chosen types below the base, combined by AND/OR and NOT.
    // The base is the node, else the options' base or the root. False when
    // it did nothing (disabled, no base, a query that does not parse).
    bool GetFilter(CQBX& doc, CQBFilter& filter, CNode* pNode) const;
    // Appends the line the conditions list shows.
    void GetDescription(std::string& text) const;
    // A missing section is not read. "Flags" (the low byte), then the
    // search options in "<section>SearchOptions" or the type set as "VBT".
    void ReadWriteINI(CIniFile& ini, const std::string& section);

private:
    void SetBit(std::uint32_t bit, bool on) { m_dwFlags = on ? (m_dwFlags | bit) : (m_dwFlags & ~bit); }
    void CreateData();
    void FreeData();
    // What the condition found, into the filter being built.
    void CombineInto(CQBFilter& filter, CQBFilter& found, CNode* pBase) const;

    std::unique_ptr<CSearchOptions> m_pOptions;
    std::unique_ptr<CViewByTypeSet> m_pTypes;
    std::uint32_t m_dwFlags = 0;
};

class CFolder : public CChain {
public:
    enum SpecialFolderType : std::int32_t { SFT_NORMAL = 0, SFT_HIDDEN_FOLDERS = 1 };

    // A normal folder with a new identifier.
    CFolder() : CFolder(SFT_NORMAL) {}
    // A new identifier; the special folder is named "[Hidden Folders]".
    explicit CFolder(SpecialFolderType type);
    // That identifier, "Unnamed Folder", normal, visible.
    explicit CFolder(const CQBXID& id);
    // Same identifier, name, static items, copies of the conditions, path,
    // hidden flag, type and data files.
    CFolder(const CFolder& other);
    CFolder& operator=(const CFolder&) = delete;
    ~CFolder() override;

    // The chain's replacement, then the folder's identifier and the path.
    bool ReplaceID(const CQBXID& oldID, const CQBXID& newID) override;

    const CQBXID& GetID() const { return m_idFolder; }
    void SetID(const CQBXID& id) { m_idFolder = id; }
    const std::string& GetName() const { return m_sName; }
    // Both refuse a special folder ("GetSpecialFolderType() == SFT_NORMAL").
    void SetName(const std::string& name);
    void SetCurrentNodePath(const CNodePath& path);
    const CNodePath& GetCurrentNodePath() const { return m_pathCurrent; }
    bool IsHidden() const { return m_bHidden; }
    // Setting it on a special folder is refused.
    void SetHidden(bool bSet);
    SpecialFolderType GetSpecialFolderType() const { return m_eSpecial; }
    // Neither static items nor conditions.
    bool IsEmpty() const { return GetCount() == 0 && m_aConditions.empty(); }
    // The name, with " (empty)" for an empty folder.
    std::string GetUIName() const;

    // The folder as a filter: without a node the result is emptied and
    // becomes the folder's view (static items, then the conditions left to
    // right, validated, current path settled, type folder); with a node the
    // folder's items are added to it. A special folder is refused. Whether
    // anything was added.
    bool GetFilter(CQBX& doc, CQBFilter& result, CNode* pNode) const;
    // Takes ownership; a null condition asserts "pCondition".
    void AddCondition(CFolderCondition* pCondition);
    void ClearConditions() { m_aConditions.clear(); }
    std::size_t GetConditionCount() const { return m_aConditions.size(); }
    CFolderCondition* GetCondition(std::size_t i) { return m_aConditions.at(i).get(); }
    const CFolderCondition* GetCondition(std::size_t i) const { return m_aConditions.at(i).get(); }

    // The data files a hidden folder was read from.
    std::set<CQBXID>& GetDataFiles() { return m_DataFiles; }
    const std::set<CQBXID>& GetDataFiles() const { return m_DataFiles; }

    // "SpecialFolderType"; for a normal folder also "Name", "CurrentPath",
    // "NumberOfConditions" and the conditions in "<section>C<j>". An empty
    // section name asserts "!section.IsEmpty()".
    void ReadWriteINI(CIniFile& ini, const std::string& section);

    static const char* const s_HiddenFoldersName;
    static const char* const s_UnnamedName;

private:
    void RequireNormal() const;

    CQBXID m_idFolder;
    std::string m_sName;
    std::vector<std::unique_ptr<CFolderCondition>> m_aConditions;
    CNodePath m_pathCurrent;
    bool m_bHidden = false;
    SpecialFolderType m_eSpecial = SFT_NORMAL;
    std::set<CQBXID> m_DataFiles;
};
