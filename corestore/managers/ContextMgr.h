// CContextMgr: the document's ordered list of named workspaces (contexts),
// which one is the default, and the "CONTEXTS" stream of the main data file:
//
//   header "CONTEXTS", zero byte, int32 version    (saving version > 1019)
//   int32 count, 16-byte default identifier,
//   text ribbon state                              (versions 1011 to 1018)
//   count 16-byte context identifiers, in list order.
//
// A stream without header reads as 1018 (or the file's lower version). Each
// context's data is a stream of its own (CSaveLoad::LoadContext and
// SaveContext). Further data files only add contexts; a context named like
// one present merges into it. A context that cannot be read discards every
// context and the stream, so that the document starts afresh. The thread
// that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/managers/QBXContext.h"
#include "corestore/managers/QBXObjBase.h"
#include "corestore/tree/NodePath.h"
#include "corestore/tree/QBXID.h"

#include <list>
#include <memory>
#include <string>
#include <vector>

class CNode;
class CSaveLoad;

class CContextMgr : public CQBEventReceiver, public CQBXObjBase {
public:
    CContextMgr() = default;
    virtual ~CContextMgr();

    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;

    // pos < 0 appends.
    CQBXContext* CreateContext(const CQBXID& id, int pos);
    CQBXContext* CreateContext(int pos) { return CreateContext(CQBXID(), pos); }
    // Appended without marking the manager changed.
    CQBXContext* CreateTempContext();
    void DeleteTempContext(CQBXContext* pContext);
    void DeleteContext(CQBXContext* pContext);
    void Clear();
    CQBXContext* GetContext(const CQBXID& id) const;
    CQBXContext* GetContext(int index) const;
    int GetContextCount() const { return static_cast<int>(m_Contexts.size()); }
    int GetContextPosition(const CQBXID& id) const;
    CQBXContext* FindContext(const char* pName) const;
    // The default context, else the first, else a new one (changed).
    CQBXContext* GetDefaultContext();
    // As GetDefaultContext without making one: null for a document without contexts.
    CQBXContext* FindDefaultContext() const;
    // Whether the default context shows the item expanded (through its
    // filter when it filters); false without contexts.
    bool IsExpandedInDefaultContext(const CQBXID& item) const;
    const CQBXID& GetDefaultContextID() const { return m_DefaultID; }
    bool MoveContext(int from, int to);
    const std::string& GetRibbonState() const { return m_sRibbonState; }
    void SetRibbonState(const char* pText);
    void CreateDuplicates(const CNodePath& newPath, const CNodePath& oldPath);
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool on) { m_bChanged = on; }
    const std::vector<CQBXID>& GetStoredIDs() const { return m_Stored; }

    std::string GetStreamName() const { return "CONTEXTS"; }
    // The main data file (or a transfer storage).
    void Load(CSaveLoad* pSaveLoad, unsigned n, bool b);
    // A further data file: adds its contexts.
    void LoadAdditional(CSaveLoad* pSaveLoad, unsigned n, bool b);
    bool Save(CSaveLoad* pSaveLoad, unsigned n, bool bForce);
    bool ShouldSave(const CSaveLoad& saveLoad, const CNode* pSavedNode) const;
    // The identifiers a "CONTEXTS" stream lists (empty when it does not
    // read): the data file's stream map names them beside its items.
    static std::vector<CQBXID> ReadStoredIDs(CSaveLoad& saveLoad, unsigned n);

private:
    struct ListHead {
        std::int32_t nCount = 0;
        CQBXID defaultID;
        std::string ribbon;
        std::vector<CQBXID> ids;
    };
    static bool ReadList(CSaveLoad& saveLoad, unsigned n, ListHead& head);
    bool IsForeignFile(const CSaveLoad& saveLoad) const;
    // The context's stream of root n, when the data file has it; false
    // when it is not there or will not go.
    static bool DeleteStreamOf(CSaveLoad& saveLoad, const CQBXID& id, unsigned n);
    void Reported(const std::string& text);

    std::vector<std::unique_ptr<CQBXContext>> m_Contexts;
    CQBXID m_DefaultID;
    std::vector<CQBXID> m_Stored;
    bool m_bChanged = false;
    bool m_bSwitching = false;
    std::string m_sRibbonState;
    CNodePath m_ChangingItem;
};
