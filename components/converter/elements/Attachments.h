// The attachments of the previous generation: contained objects of a note's
// attachment list (or of the conversion's list, for an item's own file),
// not items of the tree. A file attachment carries a file's bytes (in the
// archive, or in an outside file named by its linked path); an element
// attachment carries a whole old item; an OLE attachment an OLE object,
// which this model cannot read (its record fails the read clearly). The
// conversion gives a note one embedded file per file attachment and an
// "Attachments" topic per element attachment. Runs on the converting thread.
//
// | record              | fields                                                   |
// |---------------------|----------------------------------------------------------|
// | attachment          | u32 id, content, view size (2 x s32), text position (s32),|
// |                     | from 54 the view-size flag (u32, bit 0)                  |
// | file attachment     | from 80 linked path; the attachment's record (content: a |
// |                     | stream blob when there is no linked path); display name; |
// |                     | file name; below 66 u32 kind, from 66 u32 flags (bits 0-3|
// |                     | kind, 4 view as image, 5 a size follows); u32 n + n      |
// |                     | bytes (skipped); from 74 a collection's record; from 82  |
// |                     | content ID; from 88 with flag bit 5 a compact size       |
// | element attachment  | the attachment's record, content: the item as an archive |
// |                     | object                                                   |
//
// A linked path is read only when it resolves inside the old file's folder:
// an imported file never pulls in the user's other files.
#pragma once

#include "components/converter/ConverterHelpers.h"
#include "components/converter/elements/Containers.h"
#include "components/converter/elements/ElementData.h"
#include "components/converter/elements/OleData.h"

#include <memory>
#include <string>
#include <vector>

class CMsgData;
class CNoteNode;
class CTXAttachment;

namespace old_qb {

class CCollectionData;
class CFileAttachment;

class CAttachment : public CContainedInStg {
    QBX_DECLARE_SERIAL(CAttachment)
public:
    CAttachment() = default;
    explicit CAttachment(CContainer* pContainer) : CContainedInStg(pContainer) {}

    void Serialize(CArchive& ar) override;
    // The attachment's own fields.
    void SerializeRaw(CArchive& ar);
    int GetTypeNumber() const override { return 34; }
    virtual bool CopyFrom(const CAttachment* pAttach);
    virtual CFileAttachment* GetFileAttachment() { return nullptr; }
    virtual bool IsShowAsPicture() const { return false; }
    DWORD GetObjectSize() const { return m_dwObjectSize; }
    void SetObjectSize(DWORD size) { m_dwObjectSize = size; }

    SIZE m_ViewSize{0, 0};
    LONG m_nTextPosition = 0;
    bool m_bViewSizeValid = false;

private:
    DWORD m_dwObjectSize = 0;
};

// The temporary copy of a file attachment's content; its file goes with it.
class CTempFileAttachment : public CTempFile {
public:
    CTempFileAttachment(const std::string& path, CFileAttachment* pAttach);
    ~CTempFileAttachment() override;
    CFileAttachment* GetAttachment() const { return m_pAttach; }

private:
    CFileAttachment* m_pAttach;
};

class CFileAttachment : public CAttachment {
    QBX_DECLARE_SERIAL(CFileAttachment)
public:
    CFileAttachment();
    explicit CFileAttachment(CContainer* pContainer);
    ~CFileAttachment() override;

    void Serialize(CArchive& ar) override;
    int GetTypeNumber() const override { return 35; }
    DWORD StoreStorage(CArchive& ar) override;
    DWORD LoadStorage(CArchive& ar) override;
    bool CopyFrom(const CAttachment* pAttach) override;
    CFileAttachment* GetFileAttachment() override { return this; }
    bool IsShowAsPicture() const override { return m_bViewAsImage; }

    // The content, rewound; made empty when asked to. A linked path outside
    // the old file's folder gives none. The attachment keeps the reference.
    IStream* GetStream(bool bCreate);
    void SetStream(IStream* pStream);
    void ReleaseStream();
    // The content's bytes (empty without content).
    std::vector<BYTE> GetBytes();
    // The names from the path's file part; a name without small letters is
    // written with a capital first and small letters after.
    void SetFileName(const std::string& path);
    // The content from the bytes, or from the file when there are none.
    bool LoadFromFile(const std::string& path, const BYTE* pData, std::size_t count);
    // A disk file that holds the content: the temporary copy, written when
    // needed, in the private temporary folder.
    bool GetFilePath(std::string& path);
    bool SaveToTempFile();
    // Writes the content into the named file; E_FAIL when it cannot.
    HRESULT SaveToFile(const std::string& path);

    HRESULT ConvertOut(CTXAttachment& object);
    bool ConvertIn(const CTXAttachment& object);

    // Control characters and \ / : * ? " < > | left out.
    static std::string MakeValidFileName(const std::string& name);
    // Whether the linked path may be read (inside the old file's folder);
    // the resolved path when it may.
    static bool ResolveLinkedPath(const std::string& linked, std::string& resolved);

    std::string m_strLinkedPath;
    std::string m_strDisplayName;
    std::string m_strFileName;
    std::string m_strContentID;
    int m_nKind = 0;
    bool m_bViewAsImage = false;
    // Carried with the attachment from 74; not converted.
    std::unique_ptr<CCollectionData> m_pCollection;

private:
    IStream* m_lpStm = nullptr;
    std::unique_ptr<CTempFileAttachment> m_pTempFile;
};

// An item's own file (an attachment item's), on the conversion's list.
class CSelectorFileAttachment : public CFileAttachment {
public:
    CSelectorFileAttachment(CContainer* pContainer, CElementData* pOwner)
        : CFileAttachment(pContainer), m_pOwner(pOwner)
    {
    }
    int GetTypeNumber() const override { return 0; }
    CElementData* GetOwnerElement() const { return m_pOwner; }

private:
    CElementData* m_pOwner;
};

class CElemAttachment : public CAttachment {
    QBX_DECLARE_SERIAL(CElemAttachment)
public:
    CElemAttachment();
    ~CElemAttachment() override;

    int GetTypeNumber() const override { return 37; }
    DWORD StoreStorage(CArchive& ar) override;
    DWORD LoadStorage(CArchive& ar) override;

    // The carried item, owned by the attachment.
    std::unique_ptr<CElementData> m_pElem;
};

// An OLE object in a note: its identifier, the object's record (the
// storage kept as read, loaded into our own object) and the attachment's
// view data. It is not carried into the current note's embedded objects;
// the note's text shows its picture.
class COleAttachment : public CAttachment, public COldOleObject {
    QBX_DECLARE_SERIAL(COleAttachment)
public:
    void Serialize(CArchive& ar) override;
    int GetTypeNumber() const override { return 36; }
    bool IsShowAsPicture() const override { return true; }
};

// A note's attachment list, and the conversion's list of the items' own
// files: it owns its attachments.
class CAttachmentList : public CStgContainer {
public:
    ~CAttachmentList() override { RemoveAll(); }
    bool IsEmpty() const { return m_items.empty(); }
    CAttachment* FindAttachment(DWORD id) const { return dynamic_cast<CAttachment*>(FindByID(id)); }
    // The most attachments a note's commands can name (01 to 99).
    static constexpr std::size_t kMaxNoteAttachments = 99;
    // One file attachment per embedded object of the text, numbered from 1
    // in their order; an object whose file cannot be read is left out, and
    // so is every object after the 99th. The number of objects left out.
    std::size_t ConvertIn(const std::vector<const CTXAttachment*>& objects);
};

// Converts the attachments a note's text referred to, in order: files into
// embedded objects of the note, items under "Attachments" topics. S_OK.
HRESULT ConvertAttachmentsOut(CQBX& doc, CElement& owner, CMsgData& data, const std::vector<CAttachment*>& attachments);

}  // namespace old_qb
