// OLE object items, kind NT_OLE ("OLE Object"): one object of another
// program, kept as its own structured storage on lock bytes in memory
// (COleObjectData), or, before the object exists, as the description the
// item window makes it from. Showing and activating the object is the item
// window's work; the model keeps, copies and stores it and hands it to the
// host for the clipboard. The thread that owns the model uses them.
//
// Node stream, after the element's content: int32 flags (bit 0: a storage
// follows), the storage as a block (uint32 size and the compound file's
// bytes), draw aspect and init type (one byte each), init path (string),
// init class (16 bytes), object type (int32). The data object and the
// picture are not stored.
#pragma once

#include "corestore/tree/Element.h"
#include "platform/gdi/gdi.h"
#include "platform/com/com.h"
#include "platform/storage/storage.h"
#include "platform/ui/dataobject.h"

#include <cstdint>
#include <string>

using HGLOBAL = HANDLE;

// MFC's kinds of client objects.
enum OLE_OBJTYPE : std::int32_t { OT_UNKNOWN = 0, OT_LINK = 1, OT_EMBEDDED = 2, OT_STATIC = 3 };

class COleObjectData {
public:
    // How the item window is to make the object: a new object of the init
    // class, from the init file, linked to it, an embedding of the init data
    // object's object, a static picture of it, a link to its source.
    enum : std::int32_t {
        createNewItem = 0,
        createFromFile = 1,
        createLinkToFile = 2,
        createFromData = 3,
        createStaticFromData = 4,
        createLinkFromData = 5
    };

    COleObjectData() = default;
    COleObjectData(const COleObjectData&) = delete;
    // A deep copy: the storage copied into one of its own, else the
    // description taken over.
    COleObjectData& operator=(const COleObjectData& other);
    virtual ~COleObjectData();

    // A new compound file on lock bytes in memory; raises
    // "m_lpStorage != NULL" when none results.
    virtual void AllocateItemStorage();
    virtual void ReleaseItemStorage();
    virtual unsigned GetMemSizeEstimate(bool bIncludeItself) const;
    virtual unsigned GetDiskSizeEstimate() const;
    virtual void SetObjectSize() {}

    IStorage* GetStorage() const { return m_pStorage; }
    void SetStorage(IStorage* pStorage);
    ILockBytes* GetLockBytes() const { return m_pLockBytes; }
    void SetLockBytes(ILockBytes* pLockBytes);
    DWORD GetDrawAspect() const { return m_dwDrawAspect; }
    void SetDrawAspect(DWORD aspect) { m_dwDrawAspect = aspect; }
    std::int32_t GetInitType() const { return m_nInitType; }
    void SetInitType(std::int32_t type) { m_nInitType = type; }
    const std::string& GetInitPathName() const { return m_csInitPathName; }
    void SetInitPathName(const std::string& path) { m_csInitPathName = path; }
    const CLSID& GetInitCLSID() const { return m_InitCLSID; }
    void SetInitCLSID(const CLSID& clsid) { m_InitCLSID = clsid; }
    IDataObject* GetInitDataObject() const { return m_pInitDataObject; }
    void SetInitDataObject(IDataObject* pData);
    HGLOBAL GetMetaFilePict() const { return m_hMetaFilePict; }
    // A copy of the picture (its metafile too) becomes the object's; 1 on
    // success, 0 otherwise (the object then has none).
    int SetMetaFilePict(HGLOBAL hPicture);
    OLE_OBJTYPE GetType() const { return m_eType; }
    void SetType(OLE_OBJTYPE type) { m_eType = type; }

    // Storage, picture and data object go; the rest back to a new object's.
    void Free();
    // The other storage copied into a new one of this object, committed; 1
    // on success.
    int CopyStorage(IStorage* pSource);
    bool IsSimilarTo(const COleObjectData&) const { return false; }

    // Makes the object of an embedding from the init data object, as the
    // item window's creation does: the data object writes it ("Embedded
    // Object", GetDataHere) into a new storage on memory lock bytes, which
    // is committed and kept, so that the object is saved with the item.
    // False, with no storage, without a data object or when it fails.
    bool CreateStorageFromInitDataObject();

    // The file becomes a package (its name and bytes) in a new storage of
    // the object's own, as the item window makes an object from a file;
    // false, with no storage, when it cannot be read.
    bool CreatePackageFromFile(const std::string& path);

    // The lock bytes that hold the whole storage: its own, or, for a storage
    // without them, new ones it is copied onto; null without a storage.
    CComPtr<ILockBytes> GetWholeLockBytes() const;
    // A storage without lock bytes of its own is written through such a copy.
    void Save(CQBXStreamHelper& sh) const;
    void Load(CQBXStreamHelper& sh);

private:
    void FreePicture();

    IStorage* m_pStorage = nullptr;
    ILockBytes* m_pLockBytes = nullptr;
    DWORD m_dwDrawAspect = 1;
    std::int32_t m_nInitType = 0;
    std::string m_csInitPathName;
    CLSID m_InitCLSID {};
    IDataObject* m_pInitDataObject = nullptr;
    HGLOBAL m_hMetaFilePict = nullptr;
    OLE_OBJTYPE m_eType = OT_UNKNOWN;
};

// The record WM_QBX_GET_AS_DATA_SOURCE carries to the host.
struct CGetAsDataSourceRequest {
    COleDataSource* pSource;
    class COleNode* pNode;
    std::uint16_t nFormat;
};

class COleNode : public CElement {
public:
    COleNode() = default;
    explicit COleNode(const CQBXID& id) : CElement(id) {}
    // The element, then a deep copy of the object (the source is loaded).
    COleNode(const COleNode& other);
    ~COleNode() override = default;

    void Copy(const COleNode& other);

    CNode* Duplicate() const override { return new COleNode(*this); }
    NODETYPE GetNodeType() const override { return NT_OLE; }
    void Accept(CItemVisitor& visitor) override { visitor.Visit(*this); }
    void Accept(CConstItemVisitor& visitor) const override { visitor.Visit(*this); }
    std::string NodeTypeName() const override { return NodeTypeNameStatic(); }
    static std::string NodeTypeNameStatic() { return "OLE Object"; }
    bool IsExpandable() const override { return false; }
    bool IsChildCompatible(NODETYPE) const override { return false; }
    // Two objects are never similar: always false.
    bool IsSimilarTo(const CNode* pOther, bool bDeep, bool bStrict) const override;
    int GetSearchElementType() const override { return 12; }

    // Load the item.
    COleObjectData& GetOleObjectData();
    const COleObjectData& GetOleObjectData() const;
    OLE_OBJTYPE GetOleObjectType() const { return GetOleObjectData().GetType(); }

    // The clipboard format the host puts objects on the clipboard with.
    static CLIPFORMAT GetEmbeddedObjectFormat();
    void GetAvailableFORMATETCs(CFORMATETCVector&) const override {}
    // Asks the host (WM_QBX_GET_AS_DATA_SOURCE) to put the object on the
    // data source; false without a storage, for another format than
    // "Embedded Object" or 0, or when the host says no.
    bool GetAsDataSource(COleDataSource* pSource, CLIPFORMAT format) override;
    // What the host does with that request: the object's storage, as the
    // bytes of a compound file, goes on the data source under "Embedded
    // Object", and the pictures it keeps with it; false without a storage.
    static bool PutOnDataSource(const CGetAsDataSourceRequest& request);
    // The pictures the object keeps (its IDataObject's formats) onto the
    // data source, which owns them; data held by another object is left out.
    static void PutCachedPictures(IUnknown* pObject, COleDataSource* pSource);

    unsigned GetMemSizeEstimateItself() const override { return sizeof(COleNode); }
    unsigned GetMemSizeEstimateV() const override;
    unsigned GetContentDiskSize() const override;
    void FreeContent() override;
    void LoadContent(CQBXStreamHelper& sh) override;
    void SaveContent(CQBXStreamHelper& sh) override;

private:
    COleObjectData m_Object;
};
