// How an object saves itself into a stream or a storage and loads itself
// back (the persistence interfaces of OLE), and the class identifier that
// leads a saved object: 16 bytes at the start of a stream, or the class of a
// storage. The interfaces follow their objects' threading rules; the
// functions may be called from any thread on streams and storages it owns.
#pragma once

#include "platform/storage/storage.h"

extern const IID IID_IPersist;
extern const IID IID_IPersistStream;
extern const IID IID_IPersistStreamInit;
extern const IID IID_IPersistStorage;

struct IPersist : IUnknown {
    virtual HRESULT GetClassID(CLSID* pClassID) = 0;

protected:
    ~IPersist() = default;
};

struct IPersistStream : IPersist {
    // S_OK when the object changed since it was last saved, else S_FALSE.
    virtual HRESULT IsDirty() = 0;
    // Reads from the stream's position; a damaged or short stream gives an
    // error (STG_E_READFAULT, E_FAIL) and leaves the object as it was.
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* pcbSize) = 0;

protected:
    ~IPersistStream() = default;
};

struct IPersistStreamInit : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT Load(IStream* pStm) = 0;
    virtual HRESULT Save(IStream* pStm, BOOL fClearDirty) = 0;
    virtual HRESULT GetSizeMax(ULARGE_INTEGER* pCbSize) = 0;
    // Starts a new object in place of a load.
    virtual HRESULT InitNew() = 0;

protected:
    ~IPersistStreamInit() = default;
};

struct IPersistStorage : IPersist {
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* pStg) = 0;
    virtual HRESULT Load(IStorage* pStg) = 0;
    // fSameAsLoad: the storage is the one the object was loaded from.
    virtual HRESULT Save(IStorage* pStgSave, BOOL fSameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* pStgNew) = 0;
    virtual HRESULT HandsOffStorage() = 0;

protected:
    ~IPersistStorage() = default;
};

// The identifier as 16 little-endian bytes at the stream's position.
HRESULT WriteClassStm(IStream* pStm, REFCLSID rclsid);
// STG_E_READFAULT when fewer than 16 bytes remain.
HRESULT ReadClassStm(IStream* pStm, CLSID* pclsid);
// The class of the storage (its directory entry).
HRESULT WriteClassStg(IStorage* pStg, REFCLSID rclsid);
HRESULT ReadClassStg(IStorage* pStg, CLSID* pclsid);
