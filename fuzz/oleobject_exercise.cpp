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

}  // namespace

bool ExerciseOleObject(const std::uint8_t* data, std::size_t size)
{
    const std::vector<BYTE> raw(data, data + size);
    if (!ReadersHold(raw))
        return false;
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
    bool ok = true;
    IOleObject* object = nullptr;
    if (OleLoad(storage, IID_IOleObject, nullptr, reinterpret_cast<void**>(&object)) != S_OK || !object) {
        ok = false;
    } else {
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
                ok = ok && block && oleobject::CheckPackedDib(std::vector<BYTE>(block, block + n), offset);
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
    }
    storage->Commit(STGC_DEFAULT);
    storage->Release();
    // Nothing the object read is written back.
    ok = ok && Bytes(lockBytes) == before;
    lockBytes->Release();
    return ok;
}
