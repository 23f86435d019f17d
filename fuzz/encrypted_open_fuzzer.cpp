// An encrypted data file of any shape opened with a fixed password: the
// input gives the marker's bytes (a right marker, or whatever the input
// holds), the streams of the root and of a sub-storage (any size, whole
// blocks or not) and the table of plain lengths. Every stream is read
// through the wrappers, written back, committed and read again. Nothing may
// crash, hang, leak or take memory out of proportion to the input.
#include "corestore/datafile/QBXEncryptedStorage.h"
#include "fuzz/encrypted_streams.h"
#include "fuzz/memory_storage.h"
#include "servers/cipherhost/Cipherhost.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr char kPassword[] = "fuzzing lantern";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static bool registered = (RegisterCipherhostClasses(), true);
    (void)registered;
    if (size < 2 || size > 64 * 1024)
        return 0;
    CComPtr<IStorage> pRaw = NewMemoryStorage();
    if (!pRaw)
        return 0;
    // The first byte picks the marker and cuts the rest into streams.
    const std::uint8_t control = data[0];
    ++data;
    --size;
    if (control & 1) {
        CQBXEncryptedStorage().CreateMarker(pRaw, kPassword);
    } else {
        std::size_t n = size < 8 ? size : 8;
        PutFuzzStream(pRaw, CQBXEncryptedStorage::kMarkerStream, data, n);
        data += n;
        size -= n;
    }
    const std::size_t third = size / 3;
    PutFuzzStream(pRaw, CQBXEncryptedStorage::kLengthsStream, data, (control & 2) ? third : 0);
    PutFuzzStream(pRaw, u"MAIN", data + third, third);
    {
        CComPtr<IStorage> pSub;
        if (SUCCEEDED(pRaw->CreateStorage(u"Attachments", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                          &pSub)))
            PutFuzzStream(pSub, u"17", data + 2 * third, size - 2 * third);
    }
    CQBXEncryptedStorage cipher;
    bool bUpper = false;
    cipher.IsPasswordValid(pRaw, kPassword, &bUpper);
    for (int round = 0; round < 2; ++round) {
        auto* pWrapper = new CQBXEncryptedStorageWrapper(nullptr, pRaw);
        pWrapper->SetPassword(kPassword);
        CComPtr<IStorage> pFile;
        pFile.Attach(pWrapper);
        ReadFuzzStream(pFile, u"MAIN", round == 0 && (control & 4));
        CComPtr<IStorage> pSub;
        if (SUCCEEDED(pFile->OpenStorage(u"Attachments", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                         &pSub)))
            ReadFuzzStream(pSub, u"17", round == 0 && (control & 8));
        pSub.Release();
        pFile->Commit(STGC_DEFAULT);
    }
    return 0;
}
