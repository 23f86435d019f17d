// CSaveLoadManager: the document's register of its data files. It keeps one
// CSaveLoad per data-file item (made when the item is created, ET_NODE_CREATED;
// forgotten when it is deleted, ET_NODE_DELETED), finds the data file of any item,
// opens, loads, saves and closes data files with the questions that needs
// (files open elsewhere, files of an older version), and holds the removal
// lock (while it is above 0, taking items out of the tree keeps their node
// streams). The CSaveLoad objects are shared: a caller that found one keeps
// it alive while it works. The thread that owns the model uses it.
#pragma once

#include "corestore/events/QBEventSender.h"
#include "platform/storage/storage.h"
#include "corestore/tree/NodeVector.h"
#include "corestore/tree/QBXID.h"
#include "corestore/managers/QBXObjBase.h"
#include "platform/wintypes/hresult.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/wintypes.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corestore/tree/QBXID.h"

#include <map>
#include <memory>
#include <string>

class CFileNode;
class CNode;
class CSaveLoad;

class CSaveLoadManager : public CQBEventReceiver, public CQBXObjBase {
public:
    // The newest data-file version read and written.
    static constexpr int m_nMaxSupportedVersion = 1104;
    static constexpr int m_nMaxSaveVersion = 1104;
    // The last version of the node-stream layout; files marked to keep the
    // older format are written with it.
    static int GetLastV10FileVersion() { return 1024; }

    CSaveLoadManager();
    ~CSaveLoadManager();

    // Registers a data file for items created (ET_NODE_CREATED) and forgets
    // those of deleted data-file items (ET_NODE_DELETED).
    void OnEventBegin(const CQBEvent* pEvent) override;
    void OnEventEnd(const CQBEvent* pEvent) override;

    void LockRemoving() { ++m_nRemovingLock; }
    void UnlockRemoving();
    bool IsRemovingLocked() const { return m_nRemovingLock > 0; }

    // The item's attachment folder in its data file; false, empty, without one.
    bool GetNodeAttachmentFolder(std::string& folder, const CNode* pNode) const;

    void SetRecoverDataOnLoading(bool bRecover) { m_bRecoverOnLoading = bRecover; }
    bool GetRecoverDataOnLoading() const { return m_bRecoverOnLoading; }
    // The data file of items that have none above them (paste builds items
    // outside the tree); null by default, and again once that item is
    // deleted.
    CFileNode* GetCustomParentFile() const { return m_pCustomParentFile; }
    void SetCustomParentFile(CFileNode* pFile) { m_pCustomParentFile = pFile; }

    // --- The register -------------------------------------------------------
    // Registers (or returns the registered) data file of the item.
    std::shared_ptr<CSaveLoad> CreateSaveLoad(CFileNode* pFile);
    // The data file of the node: the node itself when it is a data-file item
    // that is open (or bAlsoClosed), else the nearest one above it; null when
    // none is registered.
    std::shared_ptr<CSaveLoad> GetSaveLoad(const CNode* pNode, bool bAlsoClosed) const;
    // Every registered item with the path (letter case ignored).
    int GetFileByPath(const std::string& path, std::vector<CFileNode*>& files) const;
    // The first open data-file item with the path; null when none is open.
    const CFileNode* IsFileAlreadyOpen(const std::string& path) const;
    // Whether another registered data-file item lies below the item.
    bool HaveEnclosedFiles(const CFileNode& file) const;
    // Opens the storage of the node's data file again; false when it has
    // none or it cannot be opened.
    bool ReopenNodeStorage(const CNode* pNode);
    void Clear() { m_Files.clear(); }
    std::size_t GetCount() const { return m_Files.size(); }
    static std::string GetBackupPath(const std::string& path) { return path + ".bak"; }

    // --- Opening and closing ----------------------------------------------
    // Opens the item's data file (false when another item has it open).
    bool OpenFile(CFileNode* pFile, bool bInteractive, const char* pPassword, bool bAnnounce, bool bDirect);
    // Opens and loads the data file into its item; converts a file of an
    // older version (".copy" of the old one, then a complete save). False,
    // with the file closed, when it cannot be opened or loaded.
    bool LoadFile(CFileNode* pFile, const char* pPath, bool bFreeAfterLoading, bool bInteractive,
                  const char* pPassword, bool bAdditional);
    // Closes the item's data file (saving first when asked); true for a file
    // that is not open and has nothing to close.
    bool CloseFile(CFileNode* pFile, bool bSave, bool bForget, bool bCloseFlag);
    // Asks whether a file of an older version is converted. Inside a long
    // operation (ET_CONTEXT_SWITCH) the question offers "OK to &All Files"
    // and "&Not To All Files", and either answer holds for every later file
    // of the process without asking; outside one both are forgotten.
    bool ConfirmLoadingOldVersionFile(const CFileNode* pFile);
    // Makes the open item's data file read-only or writable again. Going
    // read-only, every open writable data file below it, then the item's
    // own, is loaded whole and saved and lets its file go; going writable,
    // the file is read again from disk. A closed item is loaded in the asked
    // state. False when a save or the load fails, or when the file stays
    // read-only (another program holds it).
    bool ReloadFile(CFileNode* pFile, bool bReadOnly, bool bInteractive, const char* pPassword);
    // Closes the data files below the node (not the node's own), saving them
    // first when asked.
    void CloseFilesInside(CNode* pNode, bool bSave);
    // Saves in place every open data file below the item.
    bool SaveDescendants(CFileNode& file);
    // Whether an open data file below the item holds what its save would
    // write.
    bool AreDescendantsDirty(const CFileNode& file) const;
    // Closes (release method 1) or makes read-only (method 2) every open
    // data file but the document's main one that has gone unused for its
    // release minutes or more (a shared read-only one at once), unless a
    // receiver of ET_FILE_AUTO_CLOSING vetoes it. Times come from the
    // installed clock.
    bool AutoCloseInactiveFiles();
    // Lets the data files give up their storages (and file handles): those
    // unused for 15 minutes or more, or every one when forced. They reopen
    // when next used.
    void ReleaseStorage(bool bForce);
    static constexpr int kReleaseStorageMinutes = 15;
    // Commits every data file that has changes waiting for a commit.
    void CommitPendingChanges();
    // The password of the item's data file: true at once (bEncrypted false)
    // when the file is not encrypted. Otherwise the given password is
    // tested, then the item's; when neither is right the host is asked
    // (WM_QBX_REQUEST_PASSWORD to the main window: wParam a std::string
    // holding the path, which the host replaces by the password, lParam a
    // bool it sets when it gave one). An empty or wrong answer is told
    // ("Password can not be empty.", "Password is not valid.") when bTell,
    // and answers false. bOk: the password is right; *pTried: a password
    // was tested last (wrong), not none given.
    static bool GetPassword(const CFileNode* pFile, bool& bEncrypted, bool& bOk, std::string& password,
                            bool bTell = true, bool* pTried = nullptr);
    // Whether a file that was not closed cleanly or is damaged is converted
    // (the answer of the process, asked once).
    static void ResetProcessAnswers();

    // --- Saving -------------------------------------------------------------
    HRESULT SaveFile(CFileNode* pFile, bool bForceComplete, bool bCheckAccess, long nVersion, bool bCompleteRequest);
    bool SaveFileAs(CFileNode* pFile, const char* pPath, long nVersion);
    // Saves every open data file; false when any failed (the others are
    // still saved).
    bool SaveAllFiles(bool bFromMenu, HWND hProgress, int nPane, bool bComplete, bool bMinorChanges);
    // Whether SaveNode commits the item's data file at once, or leaves the
    // stream names and the commit to CommitSavedNodes or the next save (a
    // run of many items, where a commit each would cost the whole file's
    // structure every time).
    enum class Commit { Now, Later };
    // One item into its node stream, and its parent's record when that
    // changed. The item's data file keeps "TREE" due for the next save.
    bool SaveNode(CNode* pNode, Commit commit = Commit::Now);
    // Confidential copies (every text masked) of every open data file into
    // the folder: "Tech 0" for the document's main file, "Tech 1", "Tech
    // 2"... for the others in the register's order, each with its file's
    // extension. False when any copy could not be written whole (the others
    // are still written); the paths written go to pWritten.
    bool SaveConfidentialAll(const std::string& folder, int nPane, std::vector<std::string>* pWritten = nullptr);
    bool SaveConfidentialFileAs(CFileNode* pFile, const std::string& path, long nVersion);
    // Writes the stream names and commits the data file of the item.
    void CommitSavedNodes(CNode* pNode);
    // Appends copies of the items (with their subtrees) to the data file at
    // the path, which is not open in the document: it is opened for the
    // append, written, committed and closed. False when it cannot be opened
    // for writing (held by another program, read-only, newer), when an item
    // cannot be copied or when writing fails; the file then stays as it was.
    bool AppendToClosedFile(const std::string& path, const CNodeVector& items);
    // Puts the file at the source path in the place of the item's data file
    // and loads it. With bKeepCurrent the two files change places (the
    // former data file then lies at the source path), else the former one
    // goes. The data file is never gone before the source is in its place,
    // and a source that is not a whole compound file is refused with the
    // data file reopened as it was. Without a source the file is loaded
    // again. False when nothing can be loaded.
    bool RevertFile(CFileNode* pFile, const char* pSource, bool bKeepCurrent);
    // The temporary name of an exchange: the path with the extension "plf"
    // (".qlf" for one that is "plf" already).
    static std::string MakePLFPath(const std::string& path);

    // --- Compound files in memory (clipboard, drag and drop) ----------------
    // The items written into a new compound file in memory, each item's own
    // stream bracketed by the event type. bWithContextFolder: the default
    // context's folder limits what is written (no context names one yet).
    // Null, traced, on failure; the caller owns the reference.
    IStorage* SaveToStorage(const CNodeVector& items, CQBEvent::Type type, bool bWithContextFolder);
    // The roots of such a compound file as new items of the document with
    // new identifiers (the links between them follow), appended to the
    // vector and not inserted; they belong to the data file nearest to the
    // parent (none without a parent). The number of roots; 0, traced, when
    // it cannot be read. Releases the given reference.
    int LoadFromStorage(IStorage* pStorage, CNode* pParent, CNodeVector& items);
    // The one root of such a file, or null.
    CNode* LoadFromStorage(IStorage* pStorage, CNode* pParent);

private:
    int LoadFromStorage(IStorage* pStorage, CNode* pParent, CNodeVector& items, int nMaxRoots);

    std::map<CQBXID, std::shared_ptr<CSaveLoad>> m_Files;
    int m_nRemovingLock = 0;
    bool m_bRecoverOnLoading = false;
    CFileNode* m_pCustomParentFile = nullptr;
};
