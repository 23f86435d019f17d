// CFileAttachment: the file behind an attachment item: its names, its bytes
// and where they live. The bytes are in memory (and saved in the item's node
// stream), or, for an item read that way, in a disk file of the data file's
// attachment folder (the disk file name); a stored disk file name counts only
// inside that folder, whatever path it names. The file is opened in another
// program through a temporary copy in the private temporary folder. The
// thread that owns the model uses it.
//
// Node stream (after the owner's data): the content ID (text) and, when
// there is no disk file name, int32 n and the n bytes; in confidential mode
// the 50 bytes of a marker text stand for the file.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

class CElement;
class CQBXStreamHelper;

class CFileAttachment {
public:
    // The largest file the format's signed 32-bit count holds.
    static constexpr std::uint64_t kMaxFileSize = std::numeric_limits<std::int32_t>::max();

    explicit CFileAttachment(CElement* pOwner = nullptr) : m_pOwner(pOwner) {}
    ~CFileAttachment();
    CFileAttachment(const CFileAttachment&) = delete;
    CFileAttachment& operator=(const CFileAttachment&) = delete;

    CElement* GetOwner() const { return m_pOwner; }
    void SetOwner(CElement* pOwner) { m_pOwner = pOwner; }

    // From a disk file: its bytes and its name (SetFileName). False, nothing
    // changed, when it cannot be read or is larger than kMaxFileSize (known
    // from its size, before anything is read).
    bool Create(const std::string& path);
    // From bytes in memory under a name.
    void Create(const std::string& name, std::vector<BYTE> bytes);
    // A copy that holds the bytes itself (read from the source's disk file
    // when it keeps them there).
    void Create(const CFileAttachment& other);

    // The name part of the path becomes the file name and the display name;
    // a display name without small letters is written with a capital first
    // and small letters after (REPORT.DOC gives Report.doc). The temporary
    // copy goes.
    void SetFileName(const std::string& path);
    const std::string& GetFileName() const { return m_csFileName; }
    const std::string& GetDisplayName() const { return m_csDisplayName; }
    void SetDisplayName(const std::string& name);
    const std::string& GetDiskFileName() const { return m_csDiskFileName; }
    void SetDiskFileName(const std::string& path);
    const std::string& GetContentID() const { return m_csContentID; }
    void SetContentID(const std::string& id);
    // The names as stored, without notifying the owner.
    void SetStoredNames(const std::string& displayName, const std::string& diskName, const std::string& fileName);
    // As read from a node stream: the file name and display name made from
    // the path as SetFileName does, without notifying the owner.
    void SetLoadedNames(const std::string& path, const std::string& diskName);

    // The bytes, read on first use from the disk file when the file keeps
    // them there (empty when that file is lost: see IsDiskFileLost).
    const std::vector<BYTE>& GetBytes() const;
    // A disk file name whose file is missing, unreadable, or outside the
    // attachment folder: the bytes are not there to offer.
    bool IsDiskFileLost() const;
    bool IsSavedOnDisk() const { return !m_csDiskFileName.empty(); }
    // No bytes in memory and no disk file name.
    bool IsEmpty() const { return !m_bLoaded && m_csDiskFileName.empty(); }
    // The bytes and the content ID go; the names stay.
    void Free();
    bool CanViewAsImage() const;

    // Names equal ignoring case, and the disk file names when this file has
    // one; the bytes are not compared.
    bool IsDataEqual(const CFileAttachment& other) const;
    bool IsSimilarTo(const CFileAttachment& other) const { return IsDataEqual(other); }
    unsigned GetMemSizeEstimate(bool bIncludeObject) const;
    unsigned GetDiskSizeEstimate() const;

    void Load(CQBXStreamHelper& sh);
    void Save(CQBXStreamHelper& sh);

    // Writes the bytes to the path (a file there is replaced only once the
    // new one is whole; never executable). 0 or the errno; ENOENT when the
    // bytes are lost.
    int SaveAs(const std::string& path) const;

    // Opens the file in the desktop's program through a temporary copy
    // (made once, exclusively, 0600). A program, script or desktop entry is
    // opened only when the user confirms. False when nothing was handed on.
    bool ExecuteShellOpen();
    // The temporary copy's path, made when needed; empty on failure.
    std::string GetFileNameOnDisk();

    // The name fit for a disk file: control characters and \ / : * ? " < > |
    // and ' left out; "TempFile.dat" when nothing is left.
    static std::string GetValidFileName(const std::string& name);
    // Whether opening the named file with these first bytes would run
    // something: programs, scripts, desktop entries.
    static bool IsRunnable(const std::string& name, const std::vector<BYTE>& bytes);
    // Whether the existing file, all links resolved (its own too), lies
    // below the folder.
    static bool IsFileInsideFolder(const std::string& path, const std::string& folder);

private:
    void NotifyOwner();
    // The attachment folder of the owner's data file; empty without one.
    std::string GetAttachmentDirectory() const;
    // The path whose bytes the disk file name stands for: the stored path
    // when it lies inside the attachment folder, else its name part there;
    // empty when neither is inside.
    std::string ResolveDiskFile() const;
    bool LoadFromDisk() const;
    bool MakeTempFile();
    // Takes in what another program wrote into the temporary copy.
    void UpdateTemp();
    void DropTempFile();

    CElement* m_pOwner = nullptr;
    std::string m_csContentID;
    std::string m_csDiskFileName;
    std::string m_csFileName;
    std::string m_csDisplayName;
    mutable std::vector<BYTE> m_Bytes;
    mutable bool m_bLoaded = false;     // m_Bytes holds the file
    mutable bool m_bLost = false;       // the disk file could not be read
    std::string m_csTempFile;           // the temporary copy, empty without
    std::int64_t m_nTempModified = 0;   // its modification time when recorded
};
