// CTXAttachment: a picture or file embedded in an item's rich text: where its
// file lies (a bare name while it lies in the item's attachment folder, else
// a full path), where it came from, where it sits in the text, how it is
// shown, and the stream of the item's attachment storage that keeps its
// bytes. CTXAttachments is the owning list of a text's objects. The thread
// that uses the text uses them.
//
// Stream record of one object (the text writes its kind, int32 1 or 2,
// before it):
//   int32 0 (reserved), file path (text), stream name (text, never masked),
//   int32 object number, int32 line, int32 column, content ID (text),
//   byte view-as-image; from version 1008 byte custom-size and, when it is
//   not 0, int32 width and height; from 1009 int32 absolute position.
// A file path read from a stream that is relative but names folders (or
// "..") is reduced to its last component: a stored record never points a
// file outside the item's attachment folder.
#pragma once

#include "platform/wintypes/timetypes.h"
#include "platform/wintypes/wintypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CNode;
class CQBXStreamHelper;

class CTXAttachment {
public:
    enum EType : std::int32_t { ATT_NONE = 0, ATT_FILE = 1, ATT_PICTURE = 2 };

    // Kind 0 until a derived class names it; then SetFilePath (path).
    CTXAttachment(CNode* pParent, long nObjectId, const std::string& path);
    CTXAttachment(const CTXAttachment& other) = default;
    CTXAttachment& operator=(const CTXAttachment& other) = default;
    virtual ~CTXAttachment() = default;

    // Raise the stream helper's errors.
    virtual void Save(CQBXStreamHelper& sh) const;
    virtual void Load(CQBXStreamHelper& sh);
    virtual unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    virtual unsigned GetDiskSizeEstimate() const;

    // Equal when of the same kind; nothing else is compared.
    bool operator==(const CTXAttachment& other) const { return m_eType == other.m_eType; }
    bool operator!=(const CTXAttachment& other) const { return !(*this == other); }
    // Same kind, absolute position and file name; sizes too when both are
    // known.
    bool IsSimilarTo(const CTXAttachment& other) const;

    CNode* GetParent() const { return m_pParent; }
    void SetParent(CNode* pParent) { m_pParent = pParent; }
    EType GetType() const { return m_eType; }

    // Keeps only the file name when the path is a full path inside the
    // parent's attachment folder (the parent in a data file); a path without
    // a file name is traced and stored all the same.
    void SetFilePath(const std::string& path);
    // The full path: the stored full path, or the parent's attachment folder
    // joined with the stored name (the stored name alone without one).
    std::string GetFilePath() const;
    // The path as stored.
    const std::string& GetStoredFilePath() const { return m_csFilePath; }
    std::string GetFileName() const;
    bool InAttachmentDir() const;
    void SetOriginalFilePath(const std::string& path);
    // The original path, or the stored file path when none was set.
    std::string GetOriginalFilePath() const;
    const std::string& GetStreamName() const { return m_csStreamName; }
    void SetStreamName(const std::string& name) { m_csStreamName = name; }
    const std::string& GetContentID() const { return m_csContentID; }
    void SetContentID(const std::string& id) { m_csContentID = id; }
    long GetObjectId() const { return m_nObjectId; }
    void SetObjectId(long nId) { m_nObjectId = nId; }
    void SetTextPosition(long nLine, long nColumn)
    {
        m_nLine = nLine;
        m_nColumn = nColumn;
    }
    void GetTextPosition(long& nLine, long& nColumn) const
    {
        nLine = m_nLine;
        nColumn = m_nColumn;
    }
    long GetAbsTextPosition() const { return m_nAbsPosition; }
    void SetAbsTextPosition(long nPosition) { m_nAbsPosition = nPosition; }
    bool GetViewAsImage() const { return m_bViewAsImage; }
    void SetViewAsImage(bool on) { m_bViewAsImage = on; }
    DWORD GetSizeOnDisk() const { return m_nSizeOnDisk; }
    void SetSizeOnDisk(DWORD nSize) { m_nSizeOnDisk = nSize; }
    bool IsCustomSize() const { return m_bCustomSize; }
    const SIZE& GetViewSize() const { return m_ViewSize; }
    // Also marks the size as set.
    void SetViewSize(const SIZE& size)
    {
        m_ViewSize = size;
        m_bCustomSize = true;
    }
    const COleDateTime& GetFileModificationTime() const { return m_FileTime; }
    void SetFileModificationTime(const COleDateTime& time) { m_FileTime = time; }
    bool IsAttDirty() const { return m_bDirty; }
    void SetAttDirty(bool on) { m_bDirty = on; }

    // The file part of a path as it may be used inside the attachment
    // folder: empty for a path without one and for "." and "..".
    static std::string SafeFileName(const std::string& path);
    // ASCII letters lower-cased, as names compare without regard to case.
    static std::string Lower(std::string text);
    // Copies the object's file into the folder under its own name, the
    // number at the end raised while that name is taken (nothing is
    // overwritten), and gives the new path. A failure raises "Cannot copy
    // file to the attachment folder".
    std::string CopyFileInto(const std::string& folder) const;
    // The attachment folder of the item's data file, created; raises
    // "pSL!=NULL" for an item in no data file.
    static std::string MakeAttachmentFolderOf(const CNode& item);

protected:
    EType m_eType = ATT_NONE;

private:
    CNode* m_pParent;
    std::string m_csFilePath;
    std::string m_csOriginalFilePath;
    std::string m_csStreamName;
    std::string m_csContentID;
    long m_nObjectId;
    long m_nColumn = 0;
    long m_nLine = 0;
    long m_nAbsPosition = -1;
    bool m_bViewAsImage = false;
    DWORD m_nSizeOnDisk = 0;
    bool m_bCustomSize = false;
    SIZE m_ViewSize {20, 20};
    COleDateTime m_FileTime;
    bool m_bDirty = false;
};

class CTXFileAttachment : public CTXAttachment {
public:
    explicit CTXFileAttachment(CNode* pParent) : CTXFileAttachment(pParent, -1, std::string()) {}
    CTXFileAttachment(CNode* pParent, long nObjectId, const std::string& path)
        : CTXAttachment(pParent, nObjectId, path)
    {
        m_eType = ATT_FILE;
    }
};

class CTXPictureAttachment : public CTXAttachment {
public:
    explicit CTXPictureAttachment(CNode* pParent) : CTXPictureAttachment(pParent, -1, std::string()) {}
    CTXPictureAttachment(CNode* pParent, long nObjectId, const std::string& path)
        : CTXAttachment(pParent, nObjectId, path)
    {
        m_eType = ATT_PICTURE;
    }
};

// The objects of one text in insertion order. The list owns its objects and
// deletes them when it is destroyed. The copy forms share the other list's
// objects instead of copying them: one of the two lists must give them up
// (RemoveAll (false)) before both are destroyed.
class CTXAttachments {
public:
    class Itr {
    public:
        explicit Itr(const CTXAttachments* pList) : m_pList(pList) { First(); }
        bool First()
        {
            m_nIndex = 0;
            return IsValid();
        }
        bool Next()
        {
            ++m_nIndex;
            return IsValid();
        }
        bool IsValid() const { return m_pList && m_nIndex < m_pList->Count(); }
        CTXAttachment* Current() const { return IsValid() ? m_pList->GetAt(m_nIndex) : nullptr; }
        CTXAttachment* operator*() const { return Current(); }

    private:
        const CTXAttachments* m_pList;
        int m_nIndex = 0;
    };

    CTXAttachments() = default;
    CTXAttachments(const CTXAttachments& other) : m_Items(other.m_Items) {}
    explicit CTXAttachments(const CTXAttachments* pOther) { Append(pOther); }
    CTXAttachments& operator=(const CTXAttachments& other)
    {
        if (this != &other)
            m_Items = other.m_Items;
        return *this;
    }
    virtual ~CTXAttachments() { RemoveAll(true); }

    int Count() const { return static_cast<int>(m_Items.size()); }
    bool IsEmpty() const { return m_Items.empty(); }
    // The list owns the object from then on.
    void Add(CTXAttachment* pObject) { m_Items.push_back(pObject); }
    // Null at or past the end; a negative index raises std::out_of_range.
    CTXAttachment* GetAt(int nIndex) const;
    CTXAttachment* operator[](int nIndex) const { return GetAt(nIndex); }
    bool Exist(const CTXAttachment* pObject) const { return Find(pObject) >= 0; }
    int Find(const CTXAttachment* pObject) const;
    // Lookups without regard to letter case; -1 when nothing matches.
    int FindPath(const std::string& path) const;
    int FindFilename(const std::string& name) const;
    int FindOriginalPath(const std::string& path) const;
    int FindContentID(const std::string& id) const;
    // Take entries out without deleting the objects.
    bool Remove(int nIndex);
    bool Remove(const CTXAttachment* pObject);
    void RemoveAll(bool bDelete);
    // Highest absolute position first.
    void SortByPos();
    void Append(const CTXAttachments* pOther);

    bool operator==(const CTXAttachments& other) const;
    bool operator!=(const CTXAttachments& other) const { return !(*this == other); }
    bool IsSimilarTo(const CTXAttachments& other) const;
    unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    unsigned GetDiskSizeEstimate() const;

private:
    template <class F>
    int FindNoCase(const std::string& text, F key) const;

    std::vector<CTXAttachment*> m_Items;
};
