// The previous generation's synchronisation records, read so that a file
// reads past them and written back as they were, never converted: an
// item's synchronisation record (28 bytes and, when its bit says so, a
// history of 8-byte entries), and the workgroup synchronisation base (old
// type code 46), a collection that describes a shared copy of the data
// file (its location as a remote file, times, counters and the computers
// that held it), which becomes a plain topic with its children. The remote
// file description (also a nested data file's, FileData.h) converts into
// and out of the current one (corestore/remote), though no current item
// keeps one for these owners. Runs on the converting thread.
//
// | record              | fields                                               |
// |---------------------|------------------------------------------------------|
// | sync record         | 28 bytes; bit 13 of bytes 4-7: a history follows     |
// | history             | count (archive count), 8 bytes each                  |
// | remote file         | u32 schema (written 4, below 89: 2), URL, u32        |
// |                     | anonymous, u32 save password, password, user; s>=1:  |
// |                     | u32 size, s64 time; s>=2: u16 port; s>=3: u32; s>=4: |
// |                     | u8 passive                                           |
// | collision           | computer name, date-time (u32 status, f64 date)      |
// | workgroup sync base | collection; text, u8 flags, two date-times, two u32, |
// |                     | s32 n, n collisions; from 74 u32 present, location   |
#pragma once

#include "components/converter/elements/CollectionData.h"
#include "corestore/remote/RemoteFile.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace old_qb {

class COldSyncHistory {
public:
    using Entry = std::array<BYTE, 8>;

    // A count the archive does not hold raises its end of file before
    // anything is allocated.
    void Serialize(CArchive& ar);

    std::vector<Entry> m_Entries;
};

class COldSyncItem {
public:
    static constexpr DWORD kHasHistory = 1u << 13;

    // Raises CQBXException ("NULL != elem") without its item.
    explicit COldSyncItem(CElementData* pElement);

    void Serialize(CArchive& ar);
    bool HasHistory() const { return (m_dwWords[1] & kHasHistory) != 0; }

    CElementData* GetElement() const { return m_pElement; }
    // The 28 bytes as seven little-endian words, as they stand.
    std::array<DWORD, 7> m_dwWords{};
    std::unique_ptr<COldSyncHistory> m_pHistory;

private:
    CElementData* m_pElement;
};

// An OLE date and its status, as the archive writes them.
struct COldDateTime {
    LONG m_nStatus = 0;   // 0 valid
    double m_dDate = 0.0;

    void Serialize(CArchive& ar);
};

// A current remote file whose size, time and port the conversion fills.
class CPublicRemoteFile : public ::CRemoteFile {
public:
    void SetSize(std::uint64_t size) { m_nSize = size; }
    void SetStoredTime(const COleDateTime& time) { m_Time = time; }
    void SetStoredPort(unsigned short port) { m_nPort = port; }
};

class CRemoteFile : public CObject {
    QBX_DECLARE_SERIAL(CRemoteFile)
public:
    // The defaults of a new description: anonymous, port 21, the time
    // 2 January 1970 00:00 local time.
    CRemoteFile();
    void Serialize(CArchive& ar) override;
    // Into the current description, copied whole; S_OK.
    HRESULT ConvertOut(::CRemoteFile& target) const;
    // From the current description; a time that is invalid or before 1900
    // is written as 0. S_OK.
    HRESULT ConvertIn(const ::CRemoteFile& source);

    DWORD m_dwSchema = 4;
    CString m_strUrl;
    DWORD m_bAnonymous = 1;
    DWORD m_bSavePassword = 0;
    CString m_strPassword;
    CString m_strUser;
    DWORD m_dwSize = 0;
    LONGLONG m_tTime;
    WORD m_wPort = 21;
    DWORD m_dwReserved = 0;
    BYTE m_bPassive = 0;
};

class CNetCollisionInfo {
public:
    void Serialize(CArchive& ar);

    CString m_strComputer;
    COldDateTime m_odtTime{1, 0.0};
};

class CWorkgroupSyncBase : public CCollectionData {
    QBX_DECLARE_SERIAL(CWorkgroupSyncBase)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 46; }
    CString GetTypeName() const override { return "Workgroup SyncBase"; }

    // A plain topic: nothing of the base's own reaches the current model.
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertIn(CQBX&, CNode*) override { return S_OK; }

    CString m_strText;
    bool m_bFlagA = false;
    bool m_bFlagB = false;
    COldDateTime m_TimeA;
    COldDateTime m_TimeB;
    DWORD m_dwValueA = 1;
    DWORD m_dwValueB = 1;
    std::vector<std::unique_ptr<CNetCollisionInfo>> m_Collisions;
    std::unique_ptr<CRemoteFile> m_pLocation;
};

}  // namespace old_qb
