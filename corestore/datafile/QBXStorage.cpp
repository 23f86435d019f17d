/*
 * Wraps a structured storage so that its streams and sub-storages can be made, opened, tested,
 * removed and committed by UTF-8 names, which are turned into UTF-16 for each call. Failed calls
 * mostly become raised errors carrying the HRESULT; opening a sub-storage and the existence tests
 * report failure in their result instead. The iterator walks the elements of a storage one at a
 * time: construction already stands on the first element, and each step releases the name of the
 * former one before it fetches the next.
 */
#include "corestore/datafile/QBXStorage.h"

#include "corestore/Raise_p.h"
#include "platform/wintypes/unicode.h"

namespace {

constexpr const char* kSource = "QBXStorage";
// STGM_CREATE replaces an element that already has the name, so creating is also the way to start
// one over empty.
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kOpenStorageMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kProbeMode = STGM_SHARE_EXCLUSIVE | STGM_READ;

// Puts the element's name in quotes after the text: a null text with the name A gives: Storage
// element failed "A". Callers go on without a check after it, so it must not return.
[[noreturn]] void RaiseHr(HRESULT hr, const char* pText, const std::string& name)
{
    _brassert_("SUCCEEDED(_hr)", kSource, __LINE__);
    std::string text = pText ? std::string(pText) : std::string("Storage element failed");
    text += " \"" + name + "\"";
    CQBXException::RaiseError(hr, text.c_str(), kSource, -1);
}

}  // namespace

// The pointer handed back is borrowed: no reference is added for the caller.
IStorage* CQBXStorage::Require() const
{
    if (!m_pStorage) {
        _brassert_("_b", kSource, __LINE__);
        CQBXException::RaiseError("m_pStorage!=NULL", nullptr, kSource, -1);
    }
    return m_pStorage;
}

CComPtr<IStream> CQBXStorage::CreateStream(const std::string& name)
{
    IStorage* pStorage = Require();
    CComPtr<IStream> pStream;
    HRESULT hr = pStorage->CreateStream(Utf8ToUtf16(name).c_str(), kCreateMode, 0, 0, &pStream);
    if (FAILED(hr))
        RaiseHr(hr, "Cannot create stream", name);
    return pStream;
}

CComPtr<IStorage> CQBXStorage::CreateStorage(const std::string& name)
{
    IStorage* pStorage = Require();
    CComPtr<IStorage> pChild;
    HRESULT hr = pStorage->CreateStorage(Utf8ToUtf16(name).c_str(), kCreateMode, 0, 0, &pChild);
    if (FAILED(hr))
        RaiseHr(hr, nullptr, name);
    return pChild;
}

CComPtr<IStream> CQBXStorage::OpenStream(const std::string& name, bool bCreate, unsigned long mode)
{
    IStorage* pStorage = Require();
    std::u16string wide = Utf8ToUtf16(name);
    CComPtr<IStream> pStream;
    // Compound files open inner elements only with exclusive sharing, so that flag is added
    // whatever mode the caller passes.
    DWORD dwMode = static_cast<DWORD>(mode) | STGM_SHARE_EXCLUSIVE;
    HRESULT hr = pStorage->OpenStream(wide.c_str(), nullptr, dwMode, 0, &pStream);
    if (FAILED(hr) && bCreate)
        hr = pStorage->CreateStream(wide.c_str(), dwMode | STGM_CREATE, 0, 0, &pStream);
    if (FAILED(hr))
        RaiseHr(hr, "Cannot open stream", name);
    return pStream;
}

// Unlike OpenStream, a failure here is not raised: the caller gets a null pointer and must test
// it, even with bCreate set.
CComPtr<IStorage> CQBXStorage::OpenStorage(const std::string& name, bool bCreate)
{
    IStorage* pStorage = Require();
    std::u16string wide = Utf8ToUtf16(name);
    CComPtr<IStorage> pChild;
    HRESULT hr = pStorage->OpenStorage(wide.c_str(), nullptr, kOpenStorageMode, nullptr, 0, &pChild);
    if (FAILED(hr) && bCreate) {
        hr = pStorage->CreateStorage(wide.c_str(), kCreateMode, 0, 0, &pChild);
        if (FAILED(hr))
            pChild.Release();
    }
    return pChild;
}

bool CQBXStorage::StreamExists(const std::string& name)
{
    IStorage* pStorage = Require();
    CComPtr<IStream> pStream;
    return pStorage->OpenStream(Utf8ToUtf16(name).c_str(), nullptr, kProbeMode, 0, &pStream) == S_OK;
}

bool CQBXStorage::StorageExists(const std::string& name)
{
    IStorage* pStorage = Require();
    CComPtr<IStorage> pChild;
    return SUCCEEDED(pStorage->OpenStorage(Utf8ToUtf16(name).c_str(), nullptr, kProbeMode, nullptr, 0, &pChild));
}

// An element that neither probe can open is passed over without an error. The probes let go of
// what they opened before they return, so no handle of theirs is open when the element is
// destroyed.
void CQBXStorage::Remove(const std::string& name)
{
    IStorage* pStorage = Require();
    if (!StorageExists(name) && !StreamExists(name))
        return;
    HRESULT hr = pStorage->DestroyElement(Utf8ToUtf16(name).c_str());
    if (FAILED(hr))
        RaiseHr(hr, "Cannot remove element", name);
}

// Stricter than Remove: there is no probe first, so a name that does not exist raises. A returned
// value is therefore a success code.
HRESULT CQBXStorage::DestroyElement(const std::string& name)
{
    if (!m_pStorage)
        RaiseHr(E_POINTER, "No storage to destroy in", name);
    HRESULT hr = m_pStorage->DestroyElement(Utf8ToUtf16(name).c_str());
    if (FAILED(hr))
        RaiseHr(hr, "Cannot delete unused context stream", name);
    return hr;
}

// Without a storage there is nothing to commit, and the call does nothing instead of raising.
void CQBXStorage::Commit(unsigned long flags)
{
    if (!m_pStorage)
        return;
    HRESULT hr = m_pStorage->Commit(static_cast<DWORD>(flags));
    if (FAILED(hr)) {
        _brassert_("SUCCEEDED(_hr)", kSource, __LINE__);
        CQBXException::RaiseError(hr, "Cannot commit storage", kSource, -1);
    }
}

// --- CStorageElementItr -------------------------------------------------------

CStorageElementItr::CStorageElementItr(IStorage* pStorage) : m_pStorage(pStorage)
{
    // The enumerator allocates each element's name with the task allocator and leaves freeing it
    // to the receiver, so the allocator is fetched before the first element is taken.
    HRESULT hr = CoGetMalloc(1, &m_pMalloc);
    if (FAILED(hr)) {
        _brassert_("SUCCEEDED(_hr)", kSource, __LINE__);
        CQBXException::RaiseError(hr, "No task allocator for the element walk", kSource, -1);
    }
    First();
}

CStorageElementItr::~CStorageElementItr()
{
    FreeName();
}

void CStorageElementItr::FreeName()
{
    if (m_Stat.pwcsName) {
        if (m_pMalloc)
            m_pMalloc->Free(m_Stat.pwcsName);
        else
            CoTaskMemFree(m_Stat.pwcsName);
        // Cleared so that a second call, as from the destructor after the walk has ended, does not
        // free the name twice.
        m_Stat.pwcsName = nullptr;
    }
}

// The first call makes the enumerator, later ones rewind it. When it cannot be made the walk is
// simply empty, and another call tries again.
void CStorageElementItr::First()
{
    if (m_pEnum) {
        m_pEnum->Reset();
    } else if (m_pStorage) {
        if (FAILED(m_pStorage->EnumElements(0, nullptr, 0, &m_pEnum)))
            m_pEnum.Release();
    }
    Take();
}

void CStorageElementItr::Next()
{
    Take();
}

void CStorageElementItr::Take()
{
    // Must come before m_Stat is overwritten below, or the former name would leak.
    FreeName();
    m_bValid = false;
    if (!m_pEnum)
        return;
    ULONG nFetched = 0;
    m_Stat = STATSTG {};
    HRESULT hr = m_pEnum->Next(1, &m_Stat, &nFetched);
    // At the end Next answers S_FALSE with nothing fetched, which SUCCEEDED would accept; hence
    // the test for S_OK itself.
    m_bValid = hr == S_OK && nFetched == 1 && m_Stat.pwcsName != nullptr;
}

// Returns a copy that outlives the next step; empty once the walk is past the last element.
std::string CStorageElementItr::GetName() const
{
    if (!m_bValid || !m_Stat.pwcsName)
        return {};
    return Utf16ToUtf8(m_Stat.pwcsName);
}
