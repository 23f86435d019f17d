// CSaveLoad: the reader and writer of one data file, or of a compound file in
// memory (clipboard, drag and drop). It holds the root storage, the data
// file's item, the two stream versions, the stream-name map and the flags that
// loading and saving share, and reads and writes the data file's own header
// and state streams. Opening, loading the items, saving them and closing the
// file build on it.
//
// The data file, a compound file:
//   "MAIN"               header (below)
//   "TREE"               int32 n, then n bytes: the item tree (CTreeSerializer),
//                        zipped when zipping succeeded (versions 1103, 1104)
//   "StreamMap", "StreamMap_Changes"  item -> stream number
//                        (CQBXStreamNameDispatcher)
//   "EditState"          int32 saving version, byte edited, double time
//                        stamp (local time as OLE date); missing: not edited
//   "NeedBackupState"    byte: 1 when a backup copy is due; missing: due
//   "17", "17N1" ...     node streams and auxiliary streams of the items
//   "Attachments"        storage: one storage per item with embedded files
//   manager streams      "TEMPLATES1", "LINKS2" ... (base name + root number)
//
// "MAIN":
//   offset  size    field
//   0       4       stream version (int32)
//   4       4       from 1018: product major number, 1100
//   8       4       from 1018: product minor number, 36
//   12      4       from 1018: length L of the product text
//   16      L + 1   from 1018: "Quillbox 11 for Windows" and a NUL
//   then    4       root count n (int32)
//   then    16 n    root identifiers; for a data file's item its internal
//                   file identifier
// Below 1018 the root count follows the version.
//
// Node streams: versions up to 1102 start with the children offset, the
// content offset, the kind and the stream version (four int32) followed by the
// item's data; from 1103 with 0, 0, kind, version and the item's content at
// offset 16.
//
// Every reader checks what it reads against what the stream holds: a damaged
// header raises CQBXException naming the stream. The thread that loads or
// saves the data file uses the object.
//
// Saving never destroys the last good copy: an in-place save commits the
// transacted root storage (old or new state after a crash), a complete save
// writes the path with ".temp" appended, flushes it, renames it over the
// data file and flushes the folder. A save that cannot reach the file
// fails; it never reports success without writing.
#pragma once

#include "corestore/managers/QBXObjBase.h"
#include "corestore/datafile/IDRemapTable.h"
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "corestore/datafile/QBXStorage.h"
#include "corestore/datafile/QBXStreamNameDispatcher.h"
#include "corestore/events/QBEvent.h"
#include "corestore/tree/NodeType.h"
#include "corestore/tree/QBXID.h"
#include "corestore/tree/QBXIDSet.h"
#include "platform/wintypes/timetypes.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class CElement;
class CFileNode;
class CNode;
class CNodePath;
class CNoteNode;
class CQBX;
class CQBXOptions;
class PBElements;
class CQBXStreamHelper;
class CZipSegments;

#include "corestore/tree/NodeVector.h"

class CQBXContext;
class CSaveLoad : public CQBXObjBase {
public:
    // Where the items of a load come from.
    enum LOAD_NODES_MODE : int {
        LNM_FILE = 1,      // a data file opened into its data-file item
        LNM_STORAGE = 2,   // a compound file of the clipboard or of drag and drop
    };

    // What a reader takes from "MAIN".
    struct VersionInfo {
        int m_nMajor = 0;
        int m_nMinor = 0;
        std::string m_csProduct;
        int m_nStreamVersion = -1;
    };

    // The four int32 at the head of a node stream.
    struct NodeStreamHeader {
        std::int32_t m_nChildrenOffset = 0;
        std::int32_t m_nContentOffset = 0;
        NODETYPE m_nType = NT_UNKNOWN;
        std::int32_t m_nVersion = 0;

        void Write(CQBXStreamHelper& sh) const;
        // Raises through the helper when the stream is shorter.
        void Read(CQBXStreamHelper& sh);
    };

    static constexpr int SV_First = 1000;  // the oldest version of this generation
    static constexpr int SV_Last = 9999;   // the highest a version field can mean
    static constexpr int SV_1018 = 1018;   // "MAIN" carries the product
    static constexpr int SV_1102 = 1102;   // the last of the per-node family
    static constexpr int SV_1103 = 1103;   // the first of the tree family
    static constexpr int SV_MaxSupported = 1104;
    static constexpr int kProductMajor = 1100;
    static constexpr int kProductMinor = 36;
    // Where the content of a node stream of the tree family starts.
    static constexpr DWORD kTreeContentStart = 16;
    static const char* GetProductText();
    // The committed image of a file that may be written meanwhile (two
    // equal reads in a row, so that no commit fell between), opened
    // read-only in memory; the bytes it lies on too when asked.
    // whileChecked, when given, runs on each image that opens: on a large
    // image on a thread of its own while the file is read again, else
    // once the image is found whole. The image it ran on last is the one
    // given back; work it did on an image found changed is the caller's to
    // undo (at the next image's call, or when the open fails).
    static HRESULT OpenSnapshot(const std::string& path, CComPtr<IStorage>& pStorage, CComPtr<ILockBytes>* pImage,
                                const std::function<void(IStorage*, ILockBytes*)>& whileChecked = {});
    // A new compound file at the path, with the 4096-byte sectors of a data
    // file, replacing what is there; opened exclusive for reading and writing.
    static HRESULT CreateFileStorage(const std::string& path, CComPtr<IStorage>& pStorage);

    // The item of the data file (a data-file item) or, for a compound file in
    // memory, the item being loaded or saved; neither is owned. Stream version
    // -1, saving version 1104.
    CSaveLoad(CNode* pFile, CQBX* pQBX, bool bBound, bool bTemporary);
    virtual ~CSaveLoad();
    CSaveLoad(const CSaveLoad&) = delete;
    CSaveLoad& operator=(const CSaveLoad&) = delete;

    CNode* GetNode() const { return m_pNode; }
    void SetNode(CNode* pNode) { m_pNode = pNode; }
    // Bound to a data-file item (false for compound files in memory).
    bool IsFile() const { return m_bFile; }
    bool IsTemporary() const { return m_bTemporary; }
    bool IsMerge() const { return m_bMerge; }
    void SetMerge(bool bMerge) { m_bMerge = bMerge; }
    // The stream-name map or the item tree was not read fully.
    bool IsCorrupted() const { return m_bCorrupted; }
    void SetCorrupted(bool bCorrupted) { m_bCorrupted = bCorrupted; }
    // Marks the file damaged and keeps what was found, for DescribeDamage.
    void NoteDamage(const std::string& what);
    const std::vector<std::string>& GetDamage() const { return m_Damage; }
    // A stream of the document's managers (reminders, links, calendars...)
    // that the last load could not read: the items are whole, what the
    // stream holds is not in use. By the stream's name, with what was wrong.
    struct UnreadStream {
        std::string m_Name;
        std::string m_Why;
    };
    const std::vector<UnreadStream>& GetUnreadStreams() const { return m_UnreadStreams; }
    // "The data file PATH is damaged: " and what was found (or that its
    // stream map or item tree was not read whole).
    std::string DescribeDamage() const;
    // The last load found no item tree ("TREE") it could read, in a file of
    // the tree family.
    bool IsTreeUnreadable() const { return m_bTreeUnreadable; }
    // An encrypted file opens even when some of its streams do not read as
    // written (each is then unreadable alone): for a recovery.
    void SetReadPastDamagedStreams(bool bRead) { m_bReadPastDamagedStreams = bRead; }
    // Rebuilds what the node streams of the open file of the tree family
    // hold, its item tree being lost: an item per stream, of the kind its
    // header gives, with the identifier the stream map gives it (a fresh one
    // without), its content read, below `under` (of another document). A
    // note's caption is the first line of its text; its embedded files come
    // along as files embedded from the disk. A sentence per stream or
    // embedded file that cannot be read goes to faults. The number of items
    // made; nothing is written. Streams of the items taken (placed already
    // by the recovery) are passed over.
    int RecoverItems(CElement& under, std::vector<std::string>& faults, const CQBXIDSet* pTaken = nullptr);
    // For a recovery of the open file: the records its item tree yields up
    // to its damage, the file's own first (CTreeSerializer::
    // DecodeUpToDamage); true when the tree read whole.
    bool ReadTreeUpToDamage(PBElements& records);
    // The items the stream map names whose node streams the file holds.
    CQBXIDSet GetItemsWithNodeStreams();
    // The first root the header ("MAIN") names; null when it cannot be read.
    CQBXID ReadHeaderRoot();
    // The version the headers of the node streams give most often, or 0.
    int ReadNodeStreamsVersion();
    // Reads the content of an item of another document from the node stream
    // this file keeps for its identifier, as RecoverItems does; false when
    // there is none of the item's kind.
    bool RecoverContent(CElement& item, std::vector<std::string>& faults);
    // After a load: how many items the stream-name map names that are not
    // in the document.
    int GetMissingItems() const { return m_nMissingItems; }
    int GetStreamVersion() const { return m_nStreamVersion; }
    void SetStreamVersion(int nVersion) { m_nStreamVersion = nVersion; }
    int GetSavingVersion() const { return m_nSavingVersion; }
    void SetSavingVersion(int nVersion) { m_nSavingVersion = nVersion; }
    int GetConfidentialMode() const { return m_nConfidentialMode; }
    void SetConfidentialMode(int nMode) { m_nConfidentialMode = nMode; }
    // The next save must write the whole file anew.
    void ForceCompleteSave(bool bForce) { m_bForceCompleteSave = bForce; }
    bool IsForceCompleteSave() const { return m_bForceCompleteSave; }
    CQBXStreamNameDispatcher& GetStreamNameDispatcher() { return m_StreamNames; }
    // Identifier remap tables: document -> file (saving), file -> document
    // (loading).
    const std::map<CQBXID, CQBXID>& GetSavingRemapTable() const { return m_SavingRemap; }
    const CIDRemapTable& GetLoadingRemapTable() const { return m_LoadingRemap; }

    // --- The root storage ---------------------------------------------------
    IStorage* GetStorage() const { return m_Storage.Get(); }
    // A new root storage also lets go of the attachment storage of the old.
    void SetStorage(IStorage* pStorage)
    {
        m_AttachmentStorage.Release();
        m_Storage = pStorage;
    }
    bool IsStorageOpen() const { return m_Storage.IsValid(); }

    // Opens a stream of the root storage for reading and binds it, with this
    // data file, to the helper; false when it does not open. Raises
    // "Storage Object is NULL!" without a root storage.
    bool OpenStream(const char16_t* pName, CQBXStreamHelper& sh);
    // Creates (replacing) a stream for writing and binds it; false, after the
    // assertion "SUCCEEDED(hRes)", when that fails. Either way the file is
    // marked changed.
    bool CreateStream(const char16_t* pName, CQBXStreamHelper& sh);
    // Destroys an element of the root storage and marks the file changed.
    HRESULT DestroyElement(const char16_t* pName);

    // --- "MAIN" -------------------------------------------------------------
    // The version field alone (the first four bytes of "MAIN"); raises as
    // ReadVersion does.
    static int ReadVersionField(IStorage* pStorage);
    // "11.04" for 1104; "unknown" for a field that holds no version.
    static std::string FormatVersion(int nVersion);
    // Reads the header up to the product text; raises "Cannot read version"
    // when it is short.
    static int ReadVersion(IStream* pStream, int& nMajor, int& nMinor, std::string& product);
    // Opens "MAIN" of the storage; raises "Cannot open main stream".
    static int ReadVersion(IStorage* pStorage, int& nMajor, int& nMinor, std::string& product);
    // The root count, then at most nMax identifiers (all when negative);
    // raises "Cannot read node count" and "Cannot read root element guids".
    // Returns the number of identifiers read.
    static int ReadMainGuids(IStream* pStream, std::vector<CQBXID>& roots, int nMax);
    int ReadStorageHeader(IStorage* pStorage, std::vector<CQBXID>& roots, int nMax, VersionInfo* pInfo);
    // The saving version and, from 1018, the product fields.
    void WriteMainStreamHeader(IStream* pStream);
    // The root count and the identifiers, behind the header.
    void WriteMainGuids(IStream* pStream, const std::vector<CQBXID>& roots);
    // "MAIN" created anew for writing.
    CComPtr<IStream> OpenMainStream();
    // "MAIN" and "StreamMap" both open.
    bool KeyStreamsExists();

    // --- State streams --------------------------------------------------------
    // False without a root storage or when the stream is short; a missing
    // stream reads as not edited. The date stays null.
    bool GetEditState(bool& bEdited, COleDateTime& date);
    bool SetEditState(bool bEdited);
    // A missing stream reads as due.
    bool GetNeedBackup(bool& bNeedBackup);
    // Writes only when the flag differs from the one last read or written.
    bool SetNeedBackup(bool bNeedBackup);
    // Marks the file changed: backup due, and edited at the first change.
    void SetStorageDirty(bool bDirty);
    bool GetStorageDirty() const { return m_bStorageDirty; }

    // The version at offset 12 of a node stream; the position is back at 0.
    static int ReadNodeStreamVersion(CQBXStreamHelper& sh);

    // --- Opening (the file's own item must be a data-file item) -------------
    // Resets the flags and versions, empties the stream-name map when asked
    // and closes the storage.
    void Init(bool bClearNames);
    // Opens the compound file at the item's path: exclusive (direct when
    // bDirect, else transacted); a file another opener holds, or one without
    // write access, opens read-only and the item is marked shared and
    // read-only. An encrypted file needs its password (pPassword, else the
    // item's): the root storage is then a wrapper that deciphers; without
    // the right one the open fails (Failure::Encrypted) with nothing open and
    // nothing written. The item keeps the password.
    // Reads "EditState" and "NeedBackupState" and marks the file edited-no.
    // With bAnnounce the open is bracketed by ET_FILE_OPENED. False on failure;
    // the error is shown when bShowErrors.
    bool Open(bool bAnnounce, const char* pPassword, bool bShowErrors, bool bDirect);
    // Opens for inspection only: read-only, nothing is written to the file
    // (not "EditState", not a conversion); the item is marked read-only.
    // Other writers are not kept out.
    void SetInspectOnly(bool bInspect) { m_bInspectOnly = bInspect; }
    bool IsInspectOnly() const { return m_bInspectOnly; }
    // An inspecting open that reads the items' own streams when they are
    // first asked for, not all at the load: the storage stays open for them.
    void SetLoadOnDemand(bool bOnDemand) { m_bLoadOnDemand = bOnDemand; }
    bool IsLoadOnDemand() const { return m_bLoadOnDemand && m_bInspectOnly; }
    // For an inspecting open: the encryption marker of the file at the
    // path (None when it does not open), read from the root storage that the
    // next Open of that path then takes, so that the file is opened and
    // checked once. A plain file's storage only is kept.
    EMarker ReadMarkerToInspect(const std::string& path);
    // Lets go of a storage ReadMarkerToInspect kept that no Open took.
    void ForgetMarkerStorage()
    {
        m_pHandedOver.Release();
        m_csHandedOverPath.clear();
    }
    // Opens as a writer that has to write: transacted, held from opening to
    // closing, with readers let in. While another writer holds the file the
    // open is tried again for up to nWaitMs (on the installed clock), then
    // refused as busy; a file that may not be written is refused. Without
    // it, such files open read-only.
    void SetHeldForWriting(bool bHeld, std::uint32_t nWaitMs)
    {
        m_bHeldForWriting = bHeld;
        m_nBusyWaitMs = nWaitMs;
    }
    bool IsHeldForWriting() const { return m_bHeldForWriting; }
    // Opening neither converts an older file nor repairs a damaged one: such
    // a file fails to open (Failure::NeedsConversion, Failure::Damaged) and
    // stays as it is.
    void SetRewriteRefused(bool bRefused) { m_bRewriteRefused = bRefused; }
    bool IsRewriteRefused() const { return m_bRewriteRefused; }

    // Why the last open or load failed, or why a save found the file
    // replaced.
    enum class Failure {
        None,
        NotFound,         // no file at the path
        NoFolder,         // the folder it should be in is missing
        IsFolder,         // the path names a folder
        SpecialFile,      // the path names a pipe, a socket or a device
        AccessDenied,     // the user may not read it (or write it, for a writer)
        NotADataFile,     // not a compound file, or one of another program
        Busy,             // another process holds it
        Newer,            // written by a newer version
        UnknownVersion,   // its version field holds no version
        Encrypted,        // encrypted, and no right password was given
        Damaged,          // its structure or its items cannot be read whole
        NeedsConversion,  // an older version, and converting was not allowed
        NeedsRepair,      // damaged but read whole, and repairing was not allowed
        Replaced,         // a save found another program's file in its place
        Other,
    };
    // What a failed open of the compound file at the path (hr) means, and
    // the sentence that says so: one wording for every opener of a data
    // file. A writer that may not write is told so.
    static std::pair<Failure, std::string> DescribeOpenFailure(const std::string& path, HRESULT hr, bool bWriter);
    Failure GetFailure() const { return m_eFailure; }
    // The sentence that names what is wrong, with the path.
    const std::string& GetFailureText() const { return m_csFailureText; }
    // Failures are told the user through the prompt seam (as the desktop
    // program does, the default), or only kept for the caller to tell.
    void SetTellFailures(bool bTell) { m_bTellFailures = bTell; }
    // Keeps the failure and, when failures are told, shows it (the text
    // shown may be another, as the desktop program words it).
    void TellFailure(Failure eFailure, const std::string& text, const std::string& shown = {});
    // Keeps the failure without showing it.
    void KeepFailure(Failure eFailure, const std::string& text);
    void ClearFailure()
    {
        m_eFailure = Failure::None;
        m_csFailureText.clear();
    }
    // The root storage, reopened (transacted, exclusive) from the remembered
    // path when it was released; null when that fails.
    IStorage* ReopenedStorage();
    const std::string& GetRememberedPath() const { return m_csReopenPath; }
    // The path of the data-file item (empty without one).
    std::string GetFilePath() const;
    // The copies of the file at the path lie beside the file itself, also
    // when the path is a link to it: ".copy" and ".bak" after its resolved
    // path (the path as it is when it names nothing).
    static std::string GetCorruptedPath(const std::string& path);
    static std::string GetBackupPath(const std::string& path);
    // The item's node stream (or auxiliary stream nIndex), bound to the
    // helper; created when asked. Reading sets the helper's version from
    // offset 12 of the stream, creating from the saving version.
    bool OpenNodeStream(const CQBXID& id, bool bCreate, CQBXStreamHelper& sh, unsigned nIndex = 0);
    CComPtr<IStream> OpenStreamByGUID(const CQBXID& id, bool bCreate, unsigned nIndex = 0);
    bool NodeStreamExists(const CQBXID& id);
    bool CheckStreamName(const CQBXID& id);
    bool GetPersistentStorage() const { return m_bPersistentStorage; }
    void SetPersistentStorage(bool b) { m_bPersistentStorage = b; }
    // Option "TraceLoadingFile" of "SavingGroup".
    bool GetTraceLoadingFile() const;
    bool GetClosedProperlyInPreviousSession() const { return m_bClosedProperly; }
    void SetClosedProperlyInPreviousSession(bool b) { m_bClosedProperly = b; }
    void SetBackupOnSave(bool b) { m_bBackupOnSave = b; }

    // --- Identifiers and access -------------------------------------------
    // Replaces the identifier through the saving (or loading) table, forward
    // by key or backward by value; true when replaced.
    bool RemapID(CQBXID& id, bool bSaving, bool bBackward) const;
    bool RemapPath(CNodePath& path, bool bSaving) const;
    // False (with the message to the user, or to the main window for
    // automatic saves) when the item's path names no file.
    bool CheckAccessToFile();
    bool TestRead();

    // --- Loading ------------------------------------------------------------
    // Reads "MAIN" and loads the roots (the node-stream family below 1103,
    // "TREE" from 1103). A file of version 1105 or newer is refused with the
    // message "Unable to read file generated\nby a newer release of
    // Quillbox.\n" and nothing is loaded. Returns the number of roots.
    int LoadMultipleNodes(bool bLazy, CNodeVector& nodes, LOAD_NODES_MODE mode, bool bRecover, int nMaxRoots,
                          bool bAdditional);
    CNode* LoadSingleNode(bool bLazy, LOAD_NODES_MODE mode, bool bRecover, bool bAdditional);
    // Builds the items of "TREE". A tree that fails to build leaves no item
    // of it in the document and raises on.
    bool LoadTree(LOAD_NODES_MODE mode, std::vector<CElement*>& roots, bool bRemap);
    std::vector<BYTE> LoadTreeToBuffer();
    // One item of the node-stream family with its subtree.
    CNode* LoadNode(const CQBXID& id, CNode* pParent, bool bLazy, bool bFileRoot);
    void LoadManagers(bool bAdditional, int nRoot);
    // The document context of that identifier (made when the document has
    // none) read from its stream of root n; a new one whose stream is
    // missing goes again (null). bFull: an existing context is read whole,
    // not only its records. Read errors raise.
    CQBXContext* LoadContext(const CQBXID& id, bool b, unsigned n, bool bFull);
    // Reads every content not read yet, then closes the storage.
    void EnsureLoadedDeep();
    bool ReadFileFlags(CFileNode* pFile, int& nVersion);
    void PrepareLoadingFile(const CQBXID& root);

    // --- Saving -------------------------------------------------------------
    // In place, or complete (into a new file) when asked, when a path is
    // given or when the version changes family. nVersion -1: the saving
    // version. S_OK, or a failure HRESULT; write failures raise.
    HRESULT Save(bool bForceComplete, bool bCheckAccess, int nVersion, const char* pPath, bool bCompleteRequest);
    HRESULT SaveComplete(const char* pPath, long nVersion);
    // Saves the file, then writes a copy of it at the path in which every
    // text is masked (confidential mode), then writes the file anew under
    // its own path, open again. False when any of the three saves failed;
    // the item keeps its own path whatever happened.
    bool SaveConfidential(const std::string& path, long nVersion);
    bool SaveNodesV10(bool bAll, bool bComplete, const CNodeVector* pRoots, bool bWithoutLoading);
    bool SaveNodesV11(bool bAll, bool bComplete, const CNodeVector* pRoots, bool bWithoutLoading);
    void SaveTree(const std::vector<CElement*>& roots);
    void SaveTreeFromBuffer(const std::vector<BYTE>& buffer);
    // Appends the items (copies made for this file, each with its subtree)
    // below the root of a data file that is open for it but not loaded: their
    // node streams, and their records in "TREE" (tree family) or their
    // identifiers at the front of the root's children list (node-stream
    // family). False, nothing appended, without items or for a file that has
    // not exactly one root. Write failures raise.
    bool AppendNodesToClosedFile(const CNodeVector& items);
    // The items, each with its subtree, all their content and the
    // managers' streams for them, written into a new compound file in
    // global memory in the layout of a data file (the clipboard's and drag
    // and drop's form). The CSaveLoad must have no storage yet and no
    // data-file item. Never raises: a failure is traced ("Can't save to
    // Storage") and gives null. The caller owns the reference.
    CComPtr<IStorage> SaveToStorage(const CNodeVector& items);
    // The event that brackets the writing of each item's own stream
    // (ET_NODE_SAVED; ET_NODE_SAVED_TO_CLIPBOARD for the clipboard).
    void SetSaveEventType(CQBEvent::Type type) { m_eSaveEventType = type; }
    bool SaveManagers(bool bAll, unsigned long nRoot);
    // The document context's stream of root n, written when forced or
    // dirty; nothing without such a context.
    void SaveContext(const CQBXID& id, bool bForce, bool bTailOnly, unsigned n);
    // The identifier leaves the stream map (its streams are gone).
    void ForgetStreamName(const CQBXID& id) { m_StreamNames.ClearStreamName(id); }
    CQBXID PrepareSavingFile();
    void CommitChanges();
    bool CanCommit();
    // Option "SecureDataDeletion": commits overwrite the sectors the file no
    // longer uses, and a complete save the replaced file.
    bool GetSecureDataDeletion() const;
    // Once per run, for a data file: a path (the given one, else the file's)
    // inside the folder the program is installed in gets the advice to keep
    // it elsewhere (a pop-up; nothing stops).
    void CheckFileLocation(const char* pPath = nullptr) const;
    // The folder the program is installed in: the running program's folder,
    // or the one above it when that is a "bin". Settable for the host and
    // tests (empty: the program's own again); the warning's once-per-run
    // mark goes with it.
    static std::string GetProgramsFolder();
    static void SetProgramsFolder(const std::string& folder);
    void ForceImmediateSave(bool bForce);
    void SetSavingFailed(bool bFailed)
    {
        if (bFailed)
            ++m_nFailedSavings;
    }
    short GetFailedSavings() const { return m_nFailedSavings; }
    bool IsCompleteSaving() const { return m_bCompleteSaving; }
    bool IsCommitPending() const { return m_bCommitPending; }
    void SetCommitPending(bool b) { m_bCommitPending = b; }
    int IsSavedFromMenu() const { return m_nSavedFromMenu; }
    void SetSavedFromMenu(int n) { m_nSavedFromMenu = n; }
    bool GetDirtyEvenWithMinorChanges() const { return m_bDirtyEvenWithMinorChanges; }
    void SetDirtyEvenWithMinorChanges(bool b) { m_bDirtyEvenWithMinorChanges = b; }
    bool IsOpenStorage() const { return IsStorageOpen(); }
    // An item's common data went into its node stream alone: "TREE" is due
    // at the next save of the tree family.
    bool IsTreeChanged() const { return m_bTreeChanged; }
    // The deflated segments of the tree last loaded or saved; null when it
    // was not zipped in segments.
    const std::shared_ptr<const CZipSegments>& GetTreeSegments() const { return m_pTreeSegments; }

    // --- What changed, and writing items --------------------------------------
    bool IsDirty(const CNode& node) const;
    bool ShouldSave(const CNode& node) const;
    static bool IsTreeDirty(const CElement* pRoot);
    static bool AreTreesDirty(const std::vector<CElement*>& roots);
    bool HaveDataToSave(const CNodeVector* pRoots);
    // bTreeSaved: the tree was just written for good, and the items that
    // live in it alone are saved with it.
    bool SaveElementRecursive(CElement* pElement, bool bAll, const CQBXID& id, bool bTreeSaved = false);
    bool SaveNode(const CQBXID& id, CNode* pNode, bool bAll, unsigned long parts, bool bWithoutLoading);
    bool SaveNode(CNode* pNode, bool bAll, unsigned long parts);
    bool DeleteNodeStream(const CQBXID& id, unsigned nIndex);
    // The stream of an item that left the file goes with the next save of the
    // tree, in its transaction: a file closed or committed before then still
    // holds the content of every item its stored tree lists.
    void DeleteStream(const CQBXID& id);
    // The same for every item of a subtree that leaves the file (a data file
    // inside it keeps its own items).
    void DeleteStreams(const CNode& subtree);
    std::size_t GetDeletedStreamCount() const { return m_DeletedStreams.size(); }
    // Destroys the streams of the items gone that did not come back, or
    // only forgets their names (a complete save writes a file without them).
    void DestroyDeletedStreams();
    void ForgetDeletedStreams();
    // Before a complete save: the file's items go under their identifiers
    // in the document, whatever the file held them under.
    void ForgetRemappedIDs();
    std::vector<CQBXID> TakeDeletedStreams();

    // --- Closing --------------------------------------------------------------
    // Saves first when asked (a failed save leaves the file open: false),
    // makes the backup on exit, raises ET_FILE_CLOSING, releases the storage and
    // deletes the file's items. False for a file that is not open.
    bool Close(bool bSave, bool bBackupOnExit);
    // Commits and releases the storage; nothing leaves it.
    void CloseStorage();
    // Drops what was written since the last commit: the storage (and its
    // attachment storage) reverted and released without a commit, so that
    // a close after a failed commit does not make the change after all.
    void DiscardChanges();
    bool ReleaseStorage(bool bTestOnly);
    // Commits the attachment storage and lets go of it (it is opened again
    // from the root when next asked for).
    void ReleaseAttachmentStorage();
    bool ReopenStorage();
    // The ".bak" copy; the old one stays until the new one is complete. One
    // that cannot be made (a full disk) is told the user, as failures are,
    // and kept in GetBackupFailure until the next one is made.
    bool CreareBackup();
    const std::string& GetBackupFailure() const { return m_csBackupFailure; }
    // The ".copy" of a damaged file, then a complete save.
    HRESULT SaveCorrupted();
    // Copies a file beside its target and renames it over it (the old
    // target stays whole until then); the errno of a failure, else 0.
    static int CopyDataFile(const std::string& from, const std::string& to);
    // The first name of "stem (2).ext", "stem (3).ext" ... beside the path
    // that names nothing; empty when none is free.
    static std::string GetFreeNameBeside(const std::string& path);
    // The copies that saves of the data file at the path (and of the file a
    // link there names) left when they were killed: their temporaries
    // beside it whose makers are gone (fsutil's FindDeadTemporaries), the
    // complete save's ".temp" among them, and those of its ".bak", its
    // ".copy" and, with the options, of its backup series. Removed when
    // asked; by path.
    static std::vector<std::string> FindLeftovers(const std::string& path, bool bRemove,
                                                  const CQBXOptions* pOptions = nullptr);
    // Copies the data file aside before it is converted or repaired, under
    // the first free name of path.copy, path.copy1, path.copy2 ...: an
    // earlier copy is never replaced, and a copy that holds the same bytes
    // already serves again. The copy's path; empty (traced) when none
    // could be made.
    static std::string CopyAside(const std::string& path);

    // --- Attachment storage -----------------------------------------------------
    // "Attachments" holds one storage per item with embedded files, named by
    // the item's stream number, with one stream per file. It is opened once
    // and kept until the root storage is replaced. Every creation and every
    // removal marks the file changed. The first three raise
    // "GetStorage()!=NULL" without a root storage.
    void CreateNodeAttachmentStorage(const CQBXID& item);
    // The item's stream name; with bExistingOnly no number is handed out
    // (false when the item has none).
    bool GetNodeAttachmentStorageName(std::string& name, const CQBXID& item, bool bExistingOnly);
    // Creates nothing.
    bool HaveNodeAttachmentStorage(const CQBXID& item);
    bool HaveStreamInNodeAttachmentStorage(const CQBXID& item, const char* pName);
    // Binds the item's stream to the helper, which keeps the item's storage
    // open while it holds the stream (no other stream of the item opens
    // meanwhile). False when there is no such stream and it is not created.
    bool OpenNodeAttachmentStream(const CQBXID& item, const char* pName, CQBXStreamHelper& sh, bool bCreate,
                                  bool bWrite);
    // Destroys the stream or storage of that name in "Attachments"; S_FALSE
    // when there is none (or no "Attachments").
    HRESULT RemoveFromAttachmentStorage(const char* pName);
    // Removes every element of the item's storage whose name is not kept
    // (exact comparison); the storage itself stays.
    void RemoveNodeAttachmentStreamsNotInList(const CQBXID& item, const std::set<std::string>& keep);

    // --- Attachment folder ------------------------------------------------------
    // The folder where the items' embedded files live while they are loaded:
    // "SavingTempAttachmentsLocation" of "SavingGroup". An empty option is
    // asserted and the program's default below the data folder is used, so
    // that no file lands in the current or the root folder.
    std::string GetAttachmentFolder() const;
    // The attachment folder, one separator, the item identifier's braced
    // text. Raises "pNode!=NULL".
    std::string GetNodeAttachmentFolder(const CNode* pNode) const;
    // Raise "pQBX!=0" without a document.
    bool IsInAttachmentFolder(const std::string& path) const;
    bool IsInNodeAttachmentFolder(const std::string& path, const CNode* pNode) const;
    // Lists the attachment folder for emptying when the program ends.
    void ClearAttachmentFolder();

protected:
    // "Attachments", created when asked; empty when missing.
    CQBXStorage GetAttachmentStorage(bool bCreate);
    // The item's storage in "Attachments", created (with a stream number)
    // when asked; empty when missing.
    CQBXStorage GetNodeAttachmentStorage(const CQBXID& item, bool bCreate);

private:
    // A save in place that raised: its writes are dropped from the file's
    // transaction and the next save is a complete one.
    void RevertFailedSave();
    // Writes the embedded files of a note rebuilt from this file's node
    // streams (known here as was) out of "Attachments", for the note's new
    // file to pack; those that cannot be read leave the note, said in faults.
    void RecoverEmbeddedFiles(CNoteNode& note, const CQBXID& was, const std::string& what,
                              std::vector<std::string>& faults);
    // The content after the header of a recovered item's stream, and its
    // embedded files; the stream is known here as was.
    void LoadRecoveredContent(CElement& item, CQBXStreamHelper& sh, const CQBXID& was, const std::string& what,
                              std::vector<std::string>& faults);
    // The root storage of the compound file at the path (4096-byte sectors).
    static HRESULT OpenRoot(const std::string& path, DWORD mode, CComPtr<IStorage>& pStorage);
    // The root storage for a writer held to the file (SetHeldForWriting).
    HRESULT OpenForWriting(const std::string& path, CComPtr<IStorage>& pStorage);
    // A complete save into a target that must keep its inode (other hard
    // links, an owner this user cannot give a new file): the new storage's
    // contents replace the target's in the target's own transaction. pOld,
    // the storage of the file being saved (from oldPath), serves when it is
    // the target; otherwise it may be let go. pTarget: the storage written.
    HRESULT WriteInPlace(const std::string& target, IStorage* pNew, CComPtr<IStorage>& pOld,
                         const std::string& oldPath, CComPtr<IStorage>& pTarget);
    // Wraps the open root storage of an encrypted file with the password
    // (its upper-case form when only that matches); false when it is wrong.
    // pFailure and pText, when given, say why it was not installed.
    bool InstallCipher(const std::string& password, Failure* pFailure = nullptr, std::string* pText = nullptr);
    CComPtr<IStream> CreateStateStream(const char16_t* pName, const char* pFailText);
    CFileNode* GetFileNode() const;
    // LoadMultipleNodes but for the count of missing items.
    int LoadRoots(bool bLazy, CNodeVector& nodes, LOAD_NODES_MODE mode, bool bRecover, int nMaxRoots,
                  bool bAdditional);
    int LoadMultipleNodesV11(CNodeVector& nodes, LOAD_NODES_MODE mode, bool bAdditional);
    int LoadMultipleNodesV10(CNodeVector& nodes, bool bRecover, int nMaxRoots, bool bAdditional);
    // Adds a loaded root and loads the managers' streams for it.
    bool AddRoot(CNodeVector& nodes, CNode* pRoot, bool bAdditional);
    // The streams of the root storage named by a number alone.
    int CountNodeStreams();
    // The kind, the stored identifier (null when none) and the children of
    // the node stream of that name; raises when it cannot be read.
    bool RetreiveNodeInfoFromTheStream(const std::string& name, NODETYPE& type, CQBXID& id,
                                       std::vector<CQBXID>& children);
    // Rebuilds the tree of a per-node file from its node streams: streams
    // the stream map lacks get entries, a data-file item serves as root
    // (the data-file item itself when none loads; headerRoot then names
    // it), and the items nobody holds go below a new topic "Recovered Data"
    // of it. A root loaded already (pLoaded) is kept. The damage is noted;
    // the root, or null.
    CNode* RecoverTree(const CQBXID& headerRoot, CNode* pLoaded);
    // Counts (and notes as damage) the items the stream-name map names that
    // the load did not bring into the document.
    void CountMissingItems(int nRoots);
    // The item of the document that an identifier of the file names.
    CNode* FindLoaded(const CQBXID& id) const;
    bool ShouldRemapIDs() const;
    void LogRemapping() const;
    void CheckStructure();
    void TellNewerVersion(const VersionInfo& info);
    // False, with the failure told, for a version this reader does not
    // take or one that disagrees with the streams the file holds.
    bool CheckVersion(const VersionInfo& info);
    void SaveNodesCommon(bool bAll, const std::vector<CElement*>& roots);
    bool WriteItem(CElement* pElement, const CQBXID& id, bool bAll);
    void AppendNodesToSavedTree(const CNodeVector& items);
    void PrependRootChildren(const CQBXID& root, const CNodeVector& items);

    CNode* m_pNode;
    CQBXStorage m_Storage;
    CQBXStorage m_AttachmentStorage;
    bool m_bForceCompleteSave = false;
    int m_nStreamVersion = -1;
    int m_nSavingVersion = SV_MaxSupported;
    CQBXStreamNameDispatcher m_StreamNames;
    bool m_bFile;
    bool m_bTemporary;
    bool m_bMerge = false;
    bool m_bCorrupted = false;
    bool m_bTreeUnreadable = false;
    bool m_bReadPastDamagedStreams = false;
    std::map<CQBXID, CQBXID> m_SavingRemap;
    // The deflated segments of the tree last loaded or saved: a save
    // deflates only the segments that hold something else.
    std::shared_ptr<const CZipSegments> m_pTreeSegments;
    CIDRemapTable m_LoadingRemap;
    int m_nConfidentialMode = 0;
    bool m_bStorageDirty = false;
    bool m_bNeedBackup = false;   // as last read or written
    std::string m_csReopenPath;
    CComPtr<IStorage> m_pHandedOver;
    std::string m_csHandedOverPath;
    // Which file the path named when it was read: one found there under
    // another identity was put there by someone else since, and is neither
    // read nor written over as this one.
    bool m_bReopenIdentity = false;
    std::uint64_t m_nReopenDevice = 0, m_nReopenInode = 0;
    void RememberIdentity(const std::string& path);
    void RememberIdentity(IStorage* pStorage, const std::string& path);
    bool IsRememberedFileReplaced(const std::string& path) const;
    // Keeps and tells the failure of a save that found another program's
    // file in the place of the one read; beside names where the changes
    // went instead (empty when nowhere).
    void TellFileReplaced(const std::string& path, const std::string& beside = {});
    // Whether the file read (its path while it is open) was replaced by
    // another program's file.
    bool IsOpenFileReplaced() const;
    // The changes of a file replaced while it was open, saved completely
    // beside it under a free name (the file's item takes that name), or the
    // open storage copied there as committed (bCommitted): the other
    // program's file stays. E_FAIL either way, with the failure kept
    // (Failure::Replaced) and told.
    HRESULT KeepBesideReplaced(bool bCommitted);
    // A copy of the open storage as it is stored, written at the target,
    // which must name nothing.
    HRESULT CopyStorageTo(const std::string& target);
    bool m_bSavingBeside = false;   // a complete save to a free name beside
    bool m_bLazy = false;
    bool m_bCompleteSaving = false;
    bool m_bClosedProperly = true;
    bool m_bCommitPending = false;
    std::set<CQBXID> m_DeletedStreams;   // items gone since the tree was saved
    bool m_bConsolidateOnClose = false;
    bool m_bPersistentStorage = false;
    bool m_bBackupOnSave = false;
    int m_nSavedFromMenu = 0;
    bool m_bDirtyEvenWithMinorChanges = true;
    short m_nFailedSavings = 0;
    short m_nFailedAccessChecks = 0;
    bool m_bInspectOnly = false;
    bool m_bLoadOnDemand = false;
    bool m_bHeldForWriting = false;
    bool m_bRewriteRefused = false;
    std::vector<std::string> m_Damage;
    std::vector<UnreadStream> m_UnreadStreams;
    int m_nMissingItems = 0;
    std::uint32_t m_nBusyWaitMs = 0;
    bool m_bTellFailures = true;
    Failure m_eFailure = Failure::None;
    std::string m_csFailureText;
    std::string m_csBackupFailure;
    bool m_bTreeChanged = false;
    CQBEvent::Type m_eSaveEventType = CQBEvent::ET_NODE_SAVED;
};
