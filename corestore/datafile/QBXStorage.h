// CQBXStorage: one open storage of a data file (its root storage, the
// "Attachments" storage or an item's storage below it), with the access modes
// that the whole program uses and every failure raised as CQBXException.
// Element names are the program's text (UTF-8); they reach the storage as
// UTF-16.
//
//   operation                      mode
//   create a stream or storage     create + exclusive + read-write (replaces
//                                  an element of that name)
//   open a storage                 exclusive + read-write
//   open a stream                  the caller's mode + exclusive (+ create
//                                  when it is created instead)
//   test that an element exists    exclusive + read (closed again at once)
//
// CStorageElementItr walks the elements of one storage in the storage's own
// order. Both are used by one thread at a time, like the storage.
#pragma once

#include "platform/com/com.h"
#include "platform/storage/storage.h"

#include <string>

class CQBXStorage {
public:
    CQBXStorage() = default;
    // References the storage (null gives an empty wrapper).
    explicit CQBXStorage(IStorage* pStorage) : m_pStorage(pStorage) {}
    CQBXStorage(const CQBXStorage& other) = default;
    CQBXStorage& operator=(const CQBXStorage& other) = default;
    CQBXStorage& operator=(IStorage* pStorage)
    {
        m_pStorage = CComPtr<IStorage>(pStorage);
        return *this;
    }
    ~CQBXStorage() = default;

    operator IStorage*() const { return m_pStorage; }
    IStorage* Get() const { return m_pStorage; }
    bool IsValid() const { return m_pStorage != nullptr; }
    void Release() { m_pStorage.Release(); }

    // Every operation below but Commit and DestroyElement raises
    // "m_pStorage!=NULL" (after the assertion "_b") on an empty wrapper.

    // The new stream or storage, replacing an element of that name. Raise
    // "Cannot create stream" / the HRESULT on failure.
    CComPtr<IStream> CreateStream(const std::string& name);
    CComPtr<IStorage> CreateStorage(const std::string& name);
    // Opens the stream with the mode (exclusive added); when that fails and
    // bCreate is set, creates it with the same mode. Raises the HRESULT when
    // there is still no stream.
    CComPtr<IStream> OpenStream(const std::string& name, bool bCreate, unsigned long mode);
    // Opens (or, with bCreate, creates) the storage; empty when it neither
    // opened nor was created. Raises nothing else.
    CComPtr<IStorage> OpenStorage(const std::string& name, bool bCreate);
    // A stream that opens with S_OK; a storage that opens at all.
    bool StreamExists(const std::string& name);
    bool StorageExists(const std::string& name);
    // Destroys the stream or storage of that name; nothing when there is
    // none. Raises the HRESULT when the destruction fails.
    void Remove(const std::string& name);
    // Destroys the element; raises "Cannot delete unused context stream" with
    // the HRESULT on failure, and E_POINTER on an empty wrapper.
    HRESULT DestroyElement(const std::string& name);
    // Nothing on an empty wrapper; raises "Cannot commit storage" on failure.
    void Commit(unsigned long flags);

private:
    IStorage* Require() const;

    CComPtr<IStorage> m_pStorage;
};

class CStorageElementItr {
public:
    // Starts at the first element. Raises the HRESULT when the task
    // allocator cannot be had; a storage that cannot be enumerated leaves
    // the walk invalid.
    explicit CStorageElementItr(IStorage* pStorage);
    ~CStorageElementItr();
    CStorageElementItr(const CStorageElementItr&) = delete;
    CStorageElementItr& operator=(const CStorageElementItr&) = delete;

    void First();
    void Next();
    // True while the last step found an element with a name.
    bool IsValid() const { return m_bValid; }
    // The current element's name; empty when there is none.
    std::string GetName() const;
    // The current element's kind (STGTY_STREAM, STGTY_STORAGE), 0 when none.
    DWORD GetType() const { return m_bValid ? m_Stat.type : 0; }

private:
    void Take();
    void FreeName();

    CComPtr<IStorage> m_pStorage;
    CComPtr<IEnumSTATSTG> m_pEnum;
    STATSTG m_Stat;
    CComPtr<IMalloc> m_pMalloc;
    bool m_bValid = false;
};
