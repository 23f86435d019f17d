// CFileNode (NT_FILE): the item of a data file, the root of that file's
// items; the main node (NT_ROOT) derives from it. Only what the item model
// and the item tree need is here: its paths, its state word (bit 0 file
// dirty, 1 read-only, 2 open, 3 opened read-only for lack of access), the
// changed mark that a dirty item below sets, its flag word, its last use,
// the settings the item tree stores (archiving, release when idle, last
// update, the file's internal identifier) and the copies of caption,
// background and flag words as the item's own file holds them. Its stored
// record is kept whole until the data-file classes read it. The thread that
// owns the model uses it.
#pragma once

#include "corestore/kinds/AndroidCopy.h"
#include "corestore/tree/Element.h"

#include <optional>

#include <vector>

class CFileNode : public CElement {
public:
    // Data-file flags (group 6).
    static constexpr unsigned long FF_DONT_INCLUDE_TICKLERS = 0x6000001;
    static constexpr unsigned long FF_CLOSE_ON_LOAD = 0x6000002;
    static constexpr unsigned long FF_ENCRYPTED = 0x6000004;
    static constexpr unsigned long FF_SHARED = 0x6000008;
    static constexpr unsigned long FF_LOCAL_MAIL = 0x6000010;
    static constexpr unsigned long FF_SAVE_IN_PREVIOUS_VERSION = 0x6000020;
    static constexpr unsigned long FF_AUTO_ARCHIVE = 0x6000040;
    static constexpr unsigned long FF_COMPRESSED = 0x6000080;
    static constexpr unsigned long FF_APPEAR_IN_WRITE_MOVE = 0x6000100;
    static constexpr unsigned long FF_ANDROID_FILE = 0x6000200;

    CFileNode();
    // Made under that identifier (a new one for the null identifier).
    explicit CFileNode(const CQBXID& id);
    CFileNode(const CFileNode& other);

    CNode* Duplicate() const override { return new CFileNode(*this); }
    NODETYPE GetNodeType() const override { return NT_FILE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return "File"; }
    unsigned GetMemSizeEstimateItself() const override { return 500; }
    const CFileNode* IsFile() const override { return this; }
    void SetFileChanged() override { SetChanged(true); }
    bool IsFileEncrypted() const override { return IsEncrypted(); }
    bool IsRootNode() const override { return true; }
    // 1, 2, 4 to 12, 25 to 27, 37, 41 to 53, 56 to 59 (in an Android data
    // file only 1 and 4).
    bool IsChildCompatible(NODETYPE type) const override;
    bool IsDirtyInParentFile() const override { return IsFileDirty(); }
    // Notes the current time as the last use, then tells the parent.
    void SetFileNotIdle() override;

    // The data file's full path.
    std::string GetFilePath() const override { return m_csFilePath; }
    // The data file's path.
    bool FillSearchKeyBody(CSearchKey& key) override;
    int GetSearchElementType() const override { return 6; }
    // An open data file, or one closed.
    int GetSearchContentType() const override { return IsOpen() ? 6 : 7; }
    void GetPath(std::string& out) const { out = m_csFilePath; }
    // Stores a differing path; outside the loading of a data file inside a
    // property event (EP_FILE_PATH) that marks the item dirty in its parent file.
    void SetFilePath(const std::string& path);

    // --- Changing another item into a data-file item ------------------------------
    // Topics and their special kinds, the recycle bin and local mail.
    static FillingType CanFillFrom(const CNode& source);
    bool FillFrom(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    bool CopyNodeData(const CNode& source, const CCopyingNodesOptions* pOptions) override;
    virtual bool FillFromFile(const CFileNode& file, const CCopyingNodesOptions* pOptions);
    virtual bool CopyFileData(const CFileNode& file);
    // The path becomes the caption as a file name beside the source's data
    // file; a caption that is no plain file name raises "bRes".
    virtual bool FillFromTopic(const CElement& topic);
    virtual bool CopyTopicData(const CElement& topic);
    virtual bool FillFromRecycleBin(const CElement& bin);
    virtual bool CopyRecycleBinData(const CElement& bin);
    // The local-mail item's data-file path, no children.
    virtual bool FillFromLocalMail(const CElement& localMail, const CCopyingNodesOptions* pOptions);

    bool IsFileDirty() const { return (m_dwState & 0x1) != 0; }
    void SetFileDirty(bool b) { SetState(0x1, b); }
    bool IsFileReadOnly() const { return (m_dwState & 0x2) != 0; }
    // False when unchanged; else the bit changes inside a property event
    // (EP_FILE_READ_ONLY).
    bool SetFileReadOnly(bool b);
    bool IsOpen() const { return (m_dwState & 0x4) != 0; }
    void SetOpen(bool b) { SetState(0x4, b); }
    bool IsFileOpenReadOnly() const { return (m_dwState & 0x8) != 0; }
    // SetFileReadOnly (b), then bit 3.
    bool SetFileOpenReadOnly(bool b);
    // Paths and settings the item tree stores, as plain values (no events).
    const std::string& GetRelativeFilePath() const { return m_csRelativePath; }
    const std::string& GetFilePathWD2() const { return m_csFilePathWD2; }
    // The path of the older-format file the item stands for (the file an
    // import reads, or the one it was made from).
    void SetFilePathWD2(const std::string& path) { m_csFilePathWD2 = path; }
    // The identifier under which the file's root is stored; null until the
    // first save gives it one.
    const CQBXID& GetInternalFileID() const { return m_InternalFileID; }
    void SetInternalFileID(const CQBXID& id) { m_InternalFileID = id; }
    int GetAutoArchiveSize() const { return m_nAutoArchiveSize; }
    int GetAutoArchiveDeadline() const { return m_nAutoArchiveDeadline; }
    int GetAutoArchivePeriod() const { return m_nAutoArchivePeriod; }
    const std::string& GetArchiveLocation() const { return m_csArchiveLocation; }
    long GetLastArchiveTime() const { return m_nLastArchiveTime; }
    // 0 never release, 1 close the file, 2 reload it.
    BYTE GetReleaseIdleMethod() const { return m_nReleaseIdleMethod; }
    void SetReleaseIdleMethod(BYTE method) { m_nReleaseIdleMethod = method; }
    void SetAppearInWriteMove(bool b) { SetFileFlag(FF_APPEAR_IN_WRITE_MOVE, b); }
    int GetReleaseIdleMinutes() const { return m_nReleaseIdleMinutes; }
    void SetReleaseIdleMinutes(int nMinutes) { m_nReleaseIdleMinutes = nMinutes; }
    // When an item of the file was last used (in memory only): what the
    // release of idle files measures from.
    const CTime& GetLastAccess() const { return m_LastAccess; }
    void SetLastAccess(const CTime& time) { m_LastAccess = time; }
    const CTime& GetLastUpdateTime() const { return m_LastUpdate; }
    void SetLastUpdateTime(const CTime& time) { m_LastUpdate = time; }
    // The caption, background index and flag words as the item's own file
    // holds them, valid once the item was loaded from it.
    const CCaptionInfo& GetInternalCaptionInfo() const { return m_InternalCaption; }
    const std::string& GetInternalCaption() const { return m_InternalCaption.GetCaption(); }
    int GetInternalBackground() const { return m_nInternalBackground; }
    const CFileNodeFlags& GetInternalFileFlags() const { return m_InternalFileFlags; }
    const CElementFlags& GetInternalElementFlags() const { return m_InternalElementFlags; }
    bool HasInternalCopies() const { return m_bInternalCopies; }

    // Set when an item below became dirty; read by saving.
    bool IsChanged() const { return m_bChanged; }
    void SetChanged(bool b) { m_bChanged = b; }
    const COleDateTime& GetLastUse() const { return m_LastUse; }

    const CFileNodeFlags& GetFileFlags() const { return m_FileFlags; }
    bool IsEncrypted() const { return m_FileFlags.IsFlagOn(FF_ENCRYPTED); }
    void SetEncrypted(bool b) { SetFileFlag(FF_ENCRYPTED, b); }
    bool IsShared() const { return m_FileFlags.IsFlagOn(FF_SHARED); }
    // In the flag word and in the copy the own file holds.
    void SetShared(bool b);
    // The data file is a local-mail file: one that others append items to.
    bool IsLocalMail() const { return m_FileFlags.IsFlagOn(FF_LOCAL_MAIL); }
    // In the flag word and in the copy the own file holds.
    void SetLocalMail(bool b) { SetFileFlagAndCopy(FF_LOCAL_MAIL, b); }
    bool IsSaveInPreviousVersion() const { return m_FileFlags.IsFlagOn(FF_SAVE_IN_PREVIOUS_VERSION); }
    void SetSaveInPreviousVersion(bool b) { SetFileFlag(FF_SAVE_IN_PREVIOUS_VERSION, b); }
    // The password of an encrypted data file while it is open; never stored,
    // never copied with the item, overwritten when it is replaced.
    const std::string& GetPassword() const { return m_csPassword; }
    void SetPassword(const std::string& password);
    bool GetNeedBackup() const { return m_bNeedBackup; }
    void SetNeedBackup(bool b) { m_bNeedBackup = b; }
    bool WasSavedManually() const { return m_bSavedManually; }
    void SetSavedManually(bool b) { m_bSavedManually = b; }
    bool GetForceSaving() const { return m_bForceSaving; }
    void SetForceSaving(bool b) { m_bForceSaving = b; }

    // --- The item's record in a node stream -------------------------------
    // Inside its own file the record keeps the file's caption, background
    // and flag words (the internal copies); the mounted item keeps its own.
    void Load(CQBXStreamHelper& sh, bool bDelayContent) override;
    void Save(CQBXStreamHelper& sh, bool bForce) override;
    void SaveCommonExtraData(CQBXStreamHelper& sh) override;
    void LoadCommonExtraData(CQBXStreamHelper& sh) override;
    // The element's; dirty with bRecordChanged also marks the file dirty (its
    // own record in the parent file is due).
    void SetDirty(bool bDirty, bool bUpdateTimes, bool bRecordChanged) override;
    // Only into the item's own file.
    bool ShouldSaveChildren(const CSaveLoad* pSaveLoad) const override;
    bool IsAndroidFile() const { return m_FileFlags.IsFlagOn(FF_ANDROID_FILE); }

    // --- The phone copy ---------------------------------------------------
    // Sets or clears the mark on the flag word and its copy; on, with a
    // fresh sync record (dirty clear, the default sync folder).
    void SetAndroidFile(bool on);
    // The dirty byte of the sync record; false (asserted) without the mark.
    bool IsAndroidFileDirty() const;
    void SetAndroidFileDirty(bool dirty);
    // The sync record while the mark is set (a loaded file gets a fresh one).
    const android::CAndroidSyncInfo* GetAndroidSyncInfo() const;
    // FILE.wda beside the data file.
    std::string GetAndroidCopyPath() const;
    // Writes the copy when the record is dirty, or the sync folder has no
    // copy of the data file's name, or an older one than the data file.
    // bWritten tells which; false with the reason when it cannot be written.
    bool AndroidSync(bool& bWritten, std::string& why);
    // Writes FILE.wda and its copy in the sync folder, each beside its
    // target and renamed over it; the dirty byte stays as it is.
    bool SaveAndroidData(std::string& why);
    // Reads FILE.wda beside the data file and gives the items of this file
    // that its records name, and that it marks, the to-do level 2; a copy
    // that is not whole and well-formed changes nothing and gives false with
    // the reason. nMarked: how many items were marked; nUnknown: records
    // that name no item of this file.
    bool LoadAndroidData(int& nMarked, int& nUnknown, std::string& why);

    // The item's stored record, kept whole until it is read.
    std::vector<BYTE>& GetStoredRecord() { return m_StoredRecord; }

private:
    friend class CTreeSerializer;   // the item tree restores these as stored
    void SetFileFlag(unsigned long flag, bool b)
    {
        if (b)
            m_FileFlags.SetFlagOn(flag);
        else
            m_FileFlags.SetFlagOff(flag);
    }
    // The flag word and the copy the own file holds.
    void SetFileFlagAndCopy(unsigned long flag, bool b)
    {
        SetFileFlag(flag, b);
        if (b)
            m_InternalFileFlags.SetFlagOn(flag);
        else
            m_InternalFileFlags.SetFlagOff(flag);
    }
    bool IsOwnRecord(const CSaveLoad* pSaveLoad) const;
    void SetState(std::uint32_t bit, bool b) { m_dwState = b ? (m_dwState | bit) : (m_dwState & ~bit); }

    std::string m_csFilePath;
    std::uint32_t m_dwState = 0;
    bool m_bChanged = false;
    CFileNodeFlags m_FileFlags;
    COleDateTime m_LastUse;
    std::vector<BYTE> m_StoredRecord;
    std::string m_csRelativePath;
    std::string m_csFilePathWD2;
    CQBXID m_InternalFileID;
    int m_nAutoArchiveSize = 50;
    int m_nAutoArchiveDeadline = 30;
    int m_nAutoArchivePeriod = 7;
    std::string m_csArchiveLocation;
    long m_nLastArchiveTime = 0;
    BYTE m_nReleaseIdleMethod = 0;
    int m_nReleaseIdleMinutes = 3;
    CTime m_LastUpdate;
    CTime m_LastAccess = CTime::GetCurrentTime();
    CCaptionInfo m_InternalCaption;
    int m_nInternalBackground = OC_DEFAULT;
    CFileNodeFlags m_InternalFileFlags;
    CElementFlags m_InternalElementFlags;
    bool m_bInternalCopies = false;
    std::string m_csPassword;
    bool m_bNeedBackup = true;
    bool m_bSavedManually = false;
    bool m_bForceSaving = false;
    mutable std::optional<android::CAndroidSyncInfo> m_pAndroidSyncInfo;
};
