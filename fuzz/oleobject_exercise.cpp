#include "fuzz/oleobject_exercise.h"

#include "platform/ui/oleobject.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Bytes(ILockBytes* lockBytes)
{
    STATSTG stat {};
    lockBytes->Stat(&stat, STATFLAG_NONAME);
    std::string bytes(static_cast<std::size_t>(stat.cbSize.QuadPart), '\0');
    ULONG read = 0;
    lockBytes->ReadAt(ULARGE_INTEGER {}, bytes.data(), static_cast<ULONG>(bytes.size()), &read);
    bytes.resize(read);
    return bytes;
}

// Each reader over the raw bytes: none may read past them, and what reads
// as a package writes back to the same bytes' meaning.
bool ReadersHold(const std::vector<BYTE>& raw)
{
    oleobject::CompObj compObj;
    oleobject::ParseCompObj(raw, compObj);
    oleobject::Presentation picture;
    oleobject::ParsePresentation(raw, picture);
    oleobject::ParseLinkPath(raw);
    std::size_t offset = 0;
    if (oleobject::CheckPackedDib(raw, offset) && offset > raw.size())
        return false;
    oleobject::PackagedFile file;
    if (oleobject::ParsePackage(raw, file)) {
        oleobject::PackagedFile again;
        if (!oleobject::ParsePackage(oleobject::MakePackage(file), again) || again.bytes != file.bytes ||
            again.label != file.label)
            return false;
    }
    return true;
}

// The object loaded from the storage: its facts, extent, cached picture and
// save. False when it fails to load or misbehaves.
bool ObjectHolds(IStorage* storage)
{
    IOleObject* object = nullptr;
    if (OleLoad(storage, IID_IOleObject, nullptr, reinterpret_cast<void**>(&object)) != S_OK || !object)
        return false;
    bool ok = true;
    SIZEL extent {};
    object->GetExtent(DVASPECT_CONTENT, &extent);
    IEmbeddedObjectFacts* facts = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IEmbeddedObjectFacts, reinterpret_cast<void**>(&facts)))) {
        facts->GetDisplayName();
        std::string name;
        std::vector<BYTE> bytes;
        facts->GetPackagedFile(name, bytes);
        facts->Release();
    }
    IDataObject* pictures = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&pictures)))) {
        FORMATETC etc;
        etc.cfFormat = CF_DIB;
        etc.tymed = TYMED_HGLOBAL;
        STGMEDIUM medium;
        if (SUCCEEDED(pictures->GetData(&etc, &medium))) {
            const std::size_t n = GlobalSize(medium.hGlobal);
            const auto* block = static_cast<const BYTE*>(GlobalLock(medium.hGlobal));
            std::size_t offset = 0;
            ok = block && oleobject::CheckPackedDib(std::vector<BYTE>(block, block + n), offset);
            if (block)
                GlobalUnlock(medium.hGlobal);
            ReleaseStgMedium(&medium);
        }
        pictures->Release();
    }
    IPersistStorage* persist = nullptr;
    if (SUCCEEDED(object->QueryInterface(IID_IPersistStorage, reinterpret_cast<void**>(&persist)))) {
        ok = ok && OleSave(persist, storage, TRUE) == S_OK;
        persist->Release();
    }
    object->Release();
    return ok;
}

// The bytes as a compound file: the object loaded from it writes nothing
// back.
bool CompoundFileHolds(const std::uint8_t* data, std::size_t size)
{
    ILockBytes* lockBytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes)))
        return true;
    ULONG written = 0;
    lockBytes->WriteAt(ULARGE_INTEGER {}, data, static_cast<ULONG>(size), &written);
    IStorage* storage = nullptr;
    if (FAILED(StgOpenStorageOnILockBytes(lockBytes, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                          &storage))) {
        lockBytes->Release();
        return true;
    }
    const std::string before = Bytes(lockBytes);
    bool ok = ObjectHolds(storage);
    storage->Commit(STGC_DEFAULT);
    storage->Release();
    ok = ok && Bytes(lockBytes) == before;
    lockBytes->Release();
    return ok;
}

// The bytes as an object in the OLE 1 stream form, as an older note's text
// holds one: refused with the form's own errors, or converted into a storage
// the object loads from.
bool Ole1FormHolds(const std::uint8_t* data, std::size_t size)
{
    const std::string form(reinterpret_cast<const char*>(data), size);
    ILockBytes* lockBytes = nullptr;
    if (FAILED(CreateILockBytesOnHGlobal(nullptr, TRUE, &lockBytes)))
        return true;
    IStorage* storage = nullptr;
    if (FAILED(StgCreateDocfileOnILockBytes(lockBytes, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0,
                                            &storage))) {
        lockBytes->Release();
        return true;
    }
    oleobject::COleStreamOnBytes stream(form);
    const HRESULT hr = OleConvertOLESTREAMToIStorage(&stream, storage, nullptr);
    // A compound file inside the form may be refused by the storage with an
    // error of its own; every other refusal is the form's.
    constexpr WORD kStorageErrors = 3;
    bool ok = hr == S_OK || hr == CONVERT10_E_OLESTREAM_GET || hr == CONVERT10_E_OLESTREAM_FMT ||
              HRESULT_FACILITY(hr) == kStorageErrors || hr == E_OUTOFMEMORY;
    if (hr == S_OK)
        ok = ObjectHolds(storage);
    storage->Release();
    lockBytes->Release();
    return ok;
}

}  // namespace

bool ExerciseOleObject(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BYTE> raw(data, data + size);
    return ReadersHold(raw) && CompoundFileHolds(data, size) && Ole1FormHolds(data, size);
}
