// The previous generation's links to the disk: the file link (old type code
// 24), the folder link (60), a collection that may keep children, and the
// file manager (61), a folder link that remembers how its folder was shown.
// They become the current file link, folder link and file manager and back;
// the path crosses both ways, a file manager's view mode and flags too,
// its saved view state stays behind. Runs on the converting thread.
//
// | record        | fields                                                  |
// |---------------|---------------------------------------------------------|
// | file link     | item base, the path                                     |
// | folder link   | item base, collection bytes, children (below), path     |
// | file manager  | folder link; from 72: u32 view mode, u32 flags, the     |
// |               | view state (u32 n, n bytes)                             |
//
// A folder link's children: none below 72; always from 72 to 76; from 77 to
// 90 only when it is marked kept (flag word A bit 4); from 91 a byte (1:
// kept) and the children when it is nonzero.
#pragma once

#include "components/converter/elements/CollectionData.h"

#include <vector>

namespace old_qb {

class CFileLinkData : public CElementData {
    QBX_DECLARE_SERIAL(CFileLinkData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 24; }
    CString GetTypeName() const override { return "File Link"; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    // From a current file link or data-file item: its path.
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    CString m_strPath;
};

class CFolderLinkData : public CCollectionData {
    QBX_DECLARE_SERIAL(CFolderLinkData)
public:
    void Serialize(CArchive& ar) override;
    void SerializeChildren(CArchive& ar, int version) override;
    int GetTypeCode() const override { return 60; }
    CString GetTypeName() const override { return "Folder Link"; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    // The current link lists its folder from the disk and saves no
    // children: kept file and folder links (the old listing) are not
    // converted; any other kept child would be lost there and is a fault of
    // its own.
    HRESULT ConvertChildrenOut(CQBX& doc, CElement* pNode) override;
    // The path; the current link's children are its listing and stay
    // behind (the link is written as not kept).
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    CString m_strPath;

protected:
    // The folder link's own part after the collection record.
    void SerializePath(CArchive& ar);
};

class CFileManagerData : public CFolderLinkData {
    QBX_DECLARE_SERIAL(CFileManagerData)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 61; }
    CString GetTypeName() const override { return "File Manager"; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    DWORD m_dwViewMode = 0;
    DWORD m_dwViewFlags = 0;
    // The saved view state's bytes; empty for none.
    std::vector<BYTE> m_ViewState;
};

}  // namespace old_qb
