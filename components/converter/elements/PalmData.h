// What the previous generation kept for its Palm synchronisation: the
// synchronisation preferences inside an item's record, which the converter
// reads past and drops, and the Palm file item, which becomes a topic with
// its children. Runs on the converting thread.
//
// CSyncPrefs record (36 bytes): u32 flags (bit 0 the first, bit 1 the
// second flag), two dates in MFC's archive form of a COleDateTime (u32
// status, then the date as an 8-byte double), two u32 numbers.
#pragma once

#include "components/converter/elements/CollectionData.h"

namespace old_qb {

class COldIniFile;

class CSyncPrefs : public CObject {
public:
    CSyncPrefs();
    void Serialize(CArchive& ar) override;
    // "SyncApprovalMode", "SyncCheckTicklers" and "SyncExitAppIfAutoRunned"
    // of the current section, each true by default.
    void SerializeIni(COldIniFile& ini);

    bool m_bFirst = false;
    bool m_bSecond = false;
    LONG m_nFirstDateStatus = 0;
    double m_dFirstDate = 0;
    LONG m_nSecondDateStatus = 1;   // invalid
    double m_dSecondDate = 0;
    DWORD m_nFirst = 10;
    DWORD m_nSecond = 0;

    // The settings of the old settings file.
    bool m_bSyncApprovalMode = true;
    bool m_bSyncCheckTicklers = true;
    bool m_bSyncExitAppIfAutoRunned = true;
};

// The Palm file item: a collection with the name of the Palm file it stood
// for. It reports the plain collection's code and names.
class CPalmPilotFileData : public CCollectionData {
    QBX_DECLARE_SERIAL(CPalmPilotFileData)
public:
    void Serialize(CArchive& ar) override;
    int GetCreationCode() const override { return ET_PALM_PILOT_FILE; }
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    CString m_strPalmFile;
};

}  // namespace old_qb
