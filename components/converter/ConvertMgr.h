// The conversion manager: follows a conversion while it runs (the old item
// being read or converted and in which phase, progress, cancellation, the
// items that failed, the nested data files exported, and the text that
// describes the last failure). It lives inside the conversion parameters of
// the converting thread (ConverterParameters.h); the old item classes reach
// it there, the converter's callers through CLegacyImport. Used by the
// thread that owns the parameters only; the progress interface is called on
// that thread.
#pragma once

#include <list>
#include <map>
#include <string>

class CNode;

namespace Brelmont {

// The caller's progress box. The converter calls it on its own thread and
// never owns it.
class IProgress {
public:
    virtual ~IProgress() = default;
    virtual void SetText(const char* text) = 0;
    virtual void SetRange(int lower, int upper) = 0;
    virtual void SetPos(int position) = 0;
    virtual void SetStep(int step) = 0;
    virtual void StepIt() = 0;
    // Non-zero when the user asked to stop.
    virtual int IsCancelled() = 0;
};

}  // namespace Brelmont

namespace old_qb {

class CElementData;
class CFileData;

// An item that failed: its caption, type and parent are copied when the
// fault is recorded, so that they outlive the old items. GetElementData
// names the item only as long as its converter lives and has not started
// another conversion.
class CItemFaultInfo {
public:
    CItemFaultInfo() = default;
    explicit CItemFaultInfo(const CElementData* pElement);

    const CElementData* GetElementData() const { return m_pElementData; }
    const std::string& GetItemCaption() const { return m_strCaption; }
    const std::string& GetItemTypeName() const { return m_strTypeName; }
    bool HasParent() const { return m_bHasParent; }
    // Empty without a parent.
    const std::string& GetParentCaption() const { return m_strParentCaption; }
    const std::string& GetParentTypeName() const { return m_strParentTypeName; }
    // Counted from the parent's end: the child count less the item's index;
    // 0 without a parent.
    int GetIndexInParent() const { return m_nIndexInParent; }

private:
    const CElementData* m_pElementData = nullptr;
    std::string m_strCaption;
    std::string m_strTypeName;
    bool m_bHasParent = false;
    std::string m_strParentCaption;
    std::string m_strParentTypeName;
    int m_nIndexInParent = 0;
};
using CItemFaultInfoList = std::list<CItemFaultInfo>;

class CConvertMgr {
public:
    enum EPhase {
        PhaseNone = 0,
        PhaseLoading = 1,
        PhaseConverting = 2,
        PhaseContexts = 3,
        PhaseAutoSort = 4,
        PhaseRecycleInfo = 5,
        PhaseReferences = 6,
    };

    CConvertMgr() = default;
    CConvertMgr(const CConvertMgr&) = delete;
    CConvertMgr& operator=(const CConvertMgr&) = delete;

    // The caller's progress interface (borrowed; null removes it).
    void SetProgressInterface(Brelmont::IProgress* pProgress) { m_pProgress = pProgress; }
    Brelmont::IProgress* GetProgressInterface() const { return m_pProgress; }
    // False without a progress interface.
    bool IsCancelled() const;

    // Phase 1 for the path; shows "Loading %s" with the path shortened to 40
    // characters.
    void StartLoadingFile(const std::string& path);
    // Counts the old items for the progress range, then Reset.
    void StartImport(CFileData* pRoot);
    // The node's tree size for the progress range, then Reset.
    void StartExport(const CNode* pNode, CFileData* pRoot);
    // Forgets the element, phase, loading type, faults, file name, enclosed
    // files, node and error text; keeps the progress interface, the root,
    // the export flag and the export target.
    void Reset();

    // The item and its phase; phase 2 steps the progress bar once for each
    // item (announcing the same item again in the same phase does not).
    void SetCurrentElement(const CElementData* pElement, int phase);
    void SetCurrentNode(const CNode* pNode, int phase);
    // Keeps the fault text of the current element and forgets the element:
    // called while a record that failed is still alive, before it goes.
    void CaptureCurrentElement();
    // The old type code of the record being read.
    void SetLoadingType(int code);
    const CElementData* GetCurrentElement() const { return m_pCurrentElement; }
    int GetPhase() const { return m_nPhase; }

    // Records the current element, else the given one.
    void AddFault(const CElementData* pElement, int handlingType);
    void GetFaults(CItemFaultInfoList& out) const { out = m_faults; }
    // Replaces the map's contents; the number of entries.
    int GetEnclosedFilesMap(std::map<std::string, std::string>& out) const;
    // The path of the old file for a nested data file: the export target's
    // folder, the source's name, ".wd2", made unique; empty when the source
    // is missing or no name is free.
    std::string GetEnclosedTargetPath(const std::string& sourcePath) const;
    void AddEnclosedFile(const std::string& sourcePath, const std::string& targetPath);

    // The text for the last failure (the explicit text when set, else the
    // current element's fault text for its phase, the type being read, the
    // file that cannot be opened, or "Unknown error").
    std::string GetErrorMessage() const;

    // The fault text of an element for a handling type (a phase number).
    static std::string GetFaultText(const CElementData& element, int handlingType);
    // The name of a phase, empty (asserting) for an unknown one.
    static std::string GetPhaseName(int phase);
    // The name of an old type code in the loading-type text.
    static std::string GetTypeCodeName(int code);

    // Set by the converter directly.
    bool m_bExportNestedFiles = false;
    std::string m_strExportTarget;
    std::string m_strErrorMessage;

private:
    void ShowText(const std::string& text) const;

    CFileData* m_pRoot = nullptr;
    const CElementData* m_pCurrentElement = nullptr;
    std::string m_strFileName;
    int m_nPhase = PhaseNone;
    int m_nLoadingType = 0;
    CItemFaultInfoList m_faults;
    Brelmont::IProgress* m_pProgress = nullptr;
    std::map<std::string, std::string> m_enclosedFiles;
    const CNode* m_pCurrentNode = nullptr;
    // The fault text of a current element that is gone, when one was taken.
    std::string m_strCapturedFault;
    bool m_bCaptured = false;
};

}  // namespace old_qb
