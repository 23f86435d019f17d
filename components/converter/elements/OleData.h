// The previous generation's OLE objects: the object's structured storage,
// kept on memory and loaded into our own embedded object (no server runs
// here), which gives the picture of it that the old note text shows; and
// the OLE item (old type code 23) that holds one, converted into a current
// OLE object item and back by copying the storage whole. Runs on the
// converting thread.
//
// | record      | fields                                                    |
// |-------------|-----------------------------------------------------------|
// | object      | u32 marker 256, u16 (written 0), u32 value, u32 n, n      |
// |             | bytes of a compound file                                  |
// | OLE item    | item base, the object, u32 flag (bit 0)                   |
//
// A blob that is no compound file leaves the object without storage: the
// record reads on, and converting the item is a fault (the rest of the file
// is not lost for it). A storage that loads no object raises the OLE error
// E_OUTOFMEMORY.
#pragma once

#include "components/converter/elements/ElementData.h"
#include "platform/com/ole.h"
#include "platform/storage/storage.h"
#include "platform/ui/dataobject.h"

#include <memory>
#include <string>

class CDIBitmap;
class COleObjectData;

namespace old_qb {

class COldOleObject {
public:
    static constexpr DWORD kMarker = 256;

    COldOleObject() = default;
    virtual ~COldOleObject();
    COldOleObject(const COldOleObject&) = delete;
    COldOleObject& operator=(const COldOleObject&) = delete;

    virtual void Serialize(CArchive& ar);
    // The storage blob into a storage of the object's own; its byte count.
    virtual DWORD ReadItem(CArchive& ar);
    // The storage's compound file as a blob (an empty one without).
    virtual void WriteStorage(CArchive& ar);
    virtual void ReleaseStorage();

    // The storage copied whole into the current object: S_OK, or E_FAIL
    // when there is none or it cannot be copied.
    HRESULT ConvertItemOut(COleObjectData& target);
    // The current object's storage copied into a storage of this object:
    // S_OK, or E_FAIL when it has none or it cannot be copied.
    HRESULT ConvertItemIn(const COleObjectData& source);

    IStorage* GetStorage() const { return m_lpStorage; }
    // The object loaded from the storage; null when it came in from the
    // current model or has no storage.
    IOleObject* GetObject() const { return m_lpObject; }
    HRESULT GetLoadResult() const { return m_hrLoad; }

    // A new picture of the loaded object and the clipboard format it came
    // from: the bitmap inside its metafile picture (CF_METAFILEPICT), else
    // its device-independent bitmap (CF_DIB, a file header before it
    // skipped). Null when it is not loaded, offers neither or the picture is
    // unusable; format 0 when it offers neither.
    std::unique_ptr<CDIBitmap> GetObjectPicture(CLIPFORMAT& format) const;
    // The storage in the OLE 1 stream form; empty without a storage. A
    // stream that cannot be made raises the OLE error.
    std::string CopyStorageToStream() const;

    DWORD m_dwStored = 1;

protected:
    virtual void SetLoadResult(HRESULT hr) { m_hrLoad = hr; }

    IOleObject* m_lpObject = nullptr;
    HRESULT m_hrLoad = S_OK;
    IStorage* m_lpStorage = nullptr;
    ILockBytes* m_lpLockBytes = nullptr;
};

class COleData : public CElementData, public COldOleObject {
    QBX_DECLARE_SERIAL(COleData)
public:
    COleData() = default;

    void Serialize(CArchive& ar) override;
    int GetTypeCode() const override { return 23; }
    CString GetTypeName() const override { return "OLE Object"; }
    bool IsSizeInCells() const override { return false; }

    HRESULT CreateCurrentElement(CQBX& doc, CElement*& pNode) override;
    HRESULT ConvertOut(CQBX& doc, CElement* pNode) override;
    HRESULT ConvertIn(CQBX& doc, CNode* pNode) override;

    bool m_bItemFlag = false;
};

}  // namespace old_qb
