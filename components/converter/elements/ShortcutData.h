// Three small pieces of the previous generation's items: the shortcut item
// (type code 7), which pointed at a file or program and has no current
// counterpart (it becomes a topic "Unsupported shortcut"); the sorting bin
// (type code 59), converted as any old collection; and the sound file that
// old deliveries, e-mail filters and newsgroups carry in their records.
// Runs on the converting thread.
//
// | record         | fields                                                  |
// |----------------|---------------------------------------------------------|
// | shortcut       | from 75: u32 (written 0, not read), u32 value; the path |
// | shortcut item  | the item base, the shortcut, u32 word, u8 flags         |
// | sorting bin    | the collection's record                                 |
// | sound file     | from 88: the file's path; below 88 nothing              |
#pragma once

#include "components/converter/elements/CollectionData.h"
#include "components/converter/elements/ElementData.h"

class CEmailContainer;

namespace old_qb {

class CShortcut {
public:
    void Serialize(CArchive& ar);

    CString m_Path;
    DWORD m_dwValue = 0;
};

class CShortcutData : public CElementData {
    QBX_DECLARE_SERIAL(CShortcutData)
public:
    static constexpr const char* kCaption = "Unsupported shortcut";

    CShortcutData();

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 7; }
    CString GetTypeName() const override { return "Shortcut"; }
    bool CanBeDefault() const override { return true; }
    int GetDefaultIndex() const override { return 6; }

    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;
    // A topic: the current model has no shortcut to a program.
    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;

    CShortcut m_Shortcut;
    DWORD m_dwWord = 0;
    BYTE m_byFlags = 0;
};

class CSortingBin : public CCollectionData {
    QBX_DECLARE_SERIAL(CSortingBin)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 59; }
    CString GetTypeName() const override { return "Sorting Bin"; }
};

class CSoundConfirmation {
public:
    virtual ~CSoundConfirmation() = default;
    // The file's path from 88 on; below 88 nothing is read or written.
    void Serialize(CArchive& ar);
    virtual HRESULT ConvertOut(CQBX& doc, CEmailContainer& container);
    virtual HRESULT ConvertIn(CQBX& doc, const CEmailContainer& container);

    CString m_strSoundFile;
};

}  // namespace old_qb
