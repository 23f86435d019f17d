// CElementPropertyManager: the base of the per-document managers that
// attach a property to items by identifier (templates, stamps, reply notes,
// default templates, numbers, view data, bookmarks, links, calendar,
// reminders, filters, folders). The properties live in the manager and are
// stored per data file, in one stream per root item of the file named
// "%s%d" (the base name and the root's index + 1, e.g. TEMPLATES1).
//
// It keeps the set of data files whose share of the manager's data changed
// (the dirty set) and the items whose data file is in flux (removed and not
// yet re-inserted, or given a property before they had an open data file),
// and follows the removal (ET_NODE_REMOVED), insertion (ET_NODE_INSERTED),
// deletion (ET_NODE_DELETED) and file-closing (ET_FILE_CLOSING) events so
// that the data files on both sides of a move are marked dirty. The save mode
// fixes in which data file an item's property is stored:
//
//   0  the data file above the item (a root item without one: itself)
//   1  the data file of the item, the item itself included
//   2  both: its own data file and, for a data-file item, the one above
//
// Stream header (when the saving version is above 1): the base name's
// bytes, one zero byte, the saving version as int32 little-endian. A
// stream without it reads as version 1 (or the data file's lower version).
//
// The document builds one of each manager and registers them as receivers.
// The thread that owns the model uses them.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "corestore/tree/QBXID.h"
#include "corestore/managers/QBXObjBase.h"
#include "platform/wintypes/wintypes.h"

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CNode;
class CFileNode;
class CSaveLoad;
class CQBXStreamHelper;

class CElementPropertyManager : public CQBEventReceiver, public CQBXObjBase {
public:
    enum SaveProperty : std::int32_t {
        SP_PARENT_FILE = 0,
        SP_OWN_FILE = 1,
        SP_BOTH_FILES = 2,
    };

    explicit CElementPropertyManager(SaveProperty mode) : m_SaveProperty(mode) {}
    CElementPropertyManager(const CElementPropertyManager& other) = default;
    CElementPropertyManager& operator=(const CElementPropertyManager& other) = default;
    virtual ~CElementPropertyManager() = default;

    // Notes the data files of removed items that have a property (not while
    // a data file closes); the items a closing data file lets go of at once
    // (ET_TREE_RELEASING) lose theirs.
    void OnEventBegin(const CQBEvent* pEvent) override;
    // Settles insertions (not while a data file loads), deletions and the
    // closing of data files.
    void OnEventEnd(const CQBEvent* pEvent) override;

    // Whether the item's property belongs in the stream written for that
    // root item and data file.
    virtual bool CanSaveProperty(const CQBXID& item, const CNode* pRoot, const CFileNode* pFile,
                                 const CSaveLoad* pSaveLoad) const;
    // Takes over the dirty set, pending items, save mode and stream version.
    virtual void Copy(const CElementPropertyManager& other) { *this = other; }
    virtual std::string GetStreamName() const = 0;
    virtual bool HaveProperty(const CQBXID&) const { return false; }
    // True only when no item has the property: the items a closing data
    // file lets go of are then not asked about one by one.
    virtual bool HoldsNoProperty() const { return false; }
    // The base marks the item's data file dirty.
    virtual void RemoveProperty(const CQBXID& item) { SetDirtyClosestFile(item); }
    // Marks the item's data file dirty; without one the item waits among
    // the pending items until it is inserted into one.
    virtual void AddProperty(const CQBXID& item);

    // The manager's stream of root n of the data file: Load reads it when
    // it is there; Save writes it when the data file's share of the
    // manager changed (with bForce in any case) and answers whether it
    // wrote. Both raise CQBXException for what they cannot do.
    virtual void Load(CSaveLoad& p, unsigned n) = 0;
    virtual bool Save(CSaveLoad& p, unsigned n, bool bForce) = 0;

    // "%s%d" of the base name and n.
    std::string GetStreamNameFor(unsigned n) const;
    // The identifier through the data file's save-side (bSaving) or
    // load-side remapping; a null one, or no data file, leaves it.
    static CQBXID Remapped(const CQBXID& id, CSaveLoad* pSaveLoad, bool bSaving);
    // The start of a save of records: with nothing to write the stream goes
    // and the file counts as clean (false); else the stream is made with
    // its header (false when it cannot be).
    bool StartRecords(CSaveLoad& p, unsigned n, bool bAnything, CQBXStreamHelper& sh);
    // The stream "%s%d" of the data file: opened for reading (false when
    // missing), created anew for writing (false when it cannot be), or
    // destroyed.
    bool OpenStream(CSaveLoad& p, unsigned n, CQBXStreamHelper& sh) const;
    bool CreateStream(CSaveLoad& p, unsigned n, CQBXStreamHelper& sh) const;
    void DestroyStream(CSaveLoad& p, unsigned n) const;
    // Writes the header of the data file's saving version (nothing at 1).
    void SavingVersion(CSaveLoad& p, CQBXStreamHelper& sh) const;
    // Reads the header at the helper's position as LoadStreamVersion does;
    // without one the position stays.
    int LoadStreamVersion(CQBXStreamHelper& sh, int fileStreamVersion);

    // The bytes of a stream kept as they were read (a stream a manager does
    // not read yet, or one that did not read), per data file and root index,
    // to be written back unchanged.
    void KeepStream(const CQBXID& file, unsigned n, std::vector<BYTE> bytes);
    // The kept bytes, or null.
    const std::vector<BYTE>* GetKeptStream(const CQBXID& file, unsigned n) const;
    void ForgetStream(const CQBXID& file, unsigned n) { m_Kept.erase({file, n}); }
    // Forgets what a data file's streams held (the file is closed).
    void ForgetFile(const CQBXID& file);
    // Writes the kept bytes as stream n and marks the file clean; false when
    // none are kept. Raises when the stream cannot be created.
    bool WriteKeptStream(CSaveLoad& p, unsigned n);
    // Reads stream n (none: nothing happens) through read from a copy of its
    // bytes; when read raises, the bytes are kept to be written back, the
    // file's data counts as clean, and the exception goes on.
    void LoadKeepingDamaged(CSaveLoad& p, unsigned n, const std::function<void(CQBXStreamHelper&)>& read);
    // Before a save of records: kept bytes of a file whose data did not
    // change are written back (true, bWritten tells whether); kept bytes of
    // a changed one are forgotten (false: the records are to be written).
    bool SaveKeptStream(CSaveLoad& p, unsigned n, bool& bWritten);
    // The checks before a manager writes its records: raises
    // "NULL != p.GetNode()" and "NULL != pRootNode"; true when the save ends
    // here (a file whose data did not change, or kept bytes written back),
    // with its answer in bWritten.
    bool SaveEndsEarly(CSaveLoad& p, unsigned n, bool bForce, bool& bWritten);
    // The header of a stream written at that saving version (empty at 1 or below).
    std::vector<BYTE> MakeStreamHeader(int savingVersion) const;
    // The same header for any base name (the name's bytes, a zero byte, the
    // version as int32).
    static std::vector<BYTE> MakeNamedHeader(const std::string& name, int version);
    // Reads such a header at the helper's position: its version, the
    // position behind it; without one the position stays and the default
    // version is the answer.
    static int ReadNamedHeader(const std::string& name, CQBXStreamHelper& sh, int defaultVersion);
    // Reads the header at the offset: the version it holds, the offset moved
    // behind it; a short or foreign start leaves the offset and gives the
    // default version (1, or the file's lower stream version). The version
    // is kept as the manager's stream version.
    int LoadStreamVersion(const std::vector<BYTE>& stream, std::size_t& offset, int fileStreamVersion = 1);
    // Asserts "m_nStreamVersion >= 0" and "m_nStreamVersion <=
    // CSaveLoadManager::m_nMaxSupportedVersion".
    int GetStreamVersion() const;
    void SetStreamVersion(int version) { m_nStreamVersion = version; }

    bool IsFileDirty(const CQBXID& file) const { return m_DirtyFiles.count(file) != 0; }
    // A null identifier is ignored.
    void SetFileDirty(const CQBXID& file, bool bDirty);
    // Marks the data file that stores the item's property dirty when it is
    // open; true when such a data file was found.
    bool SetDirtyClosestFile(const CQBXID& item);
    // The item is among the pending items.
    bool Removed(const CQBXID& item) const { return m_Pending.count(item) != 0; }
    // Version -1, no dirty files, no pending items.
    void ClearAll();
    SaveProperty GetSaveMode() const { return m_SaveProperty; }
    const std::set<CQBXID>& GetDirtyFiles() const { return m_DirtyFiles; }

protected:
    // The data file that stores the item's property (mode 0: above it, with
    // the root-item fallback when asked; modes 1 and 2: its own).
    const CFileNode* GetStoringFile(const CNode* pNode, bool bRootFallback) const;

private:
    void MarkFile(const CFileNode* pFile, bool bOnlyOpen);

    std::set<CQBXID> m_DirtyFiles;
    std::map<CQBXID, std::pair<CQBXID, CQBXID>> m_Pending;
    SaveProperty m_SaveProperty;
    int m_nStreamVersion = -1;
    std::map<std::pair<CQBXID, unsigned>, std::vector<BYTE>> m_Kept;
};

// A manager whose records are not read yet keeps the bytes of its stream
// per data file and root index and writes them back unchanged, so that no
// file loses a manager's data because its reader came early.
class CKeptStreamManager : public CElementPropertyManager {
public:
    CKeptStreamManager(SaveProperty mode, const char* pStreamName)
        : CElementPropertyManager(mode), m_pStreamName(pStreamName)
    {
    }
    std::string GetStreamName() const override { return m_pStreamName; }
    // Keeps the bytes of the stream, and writes back what was kept.
    void Load(CSaveLoad& p, unsigned n) override;
    bool Save(CSaveLoad& p, unsigned n, bool bForce) override;

private:
    const char* m_pStreamName;
};
