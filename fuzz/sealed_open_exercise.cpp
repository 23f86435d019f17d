#include "fuzz/sealed_open_exercise.h"

#include "corestore/datafile/QBXEncryptedStorage.h"
#include "fuzz/encrypted_streams.h"
#include "fuzz/memory_storage.h"

#include <string>
#include <vector>

namespace {

constexpr char kPassword[] = "fuzzing lantern";

void PutStream(IStorage* pStorage, const char16_t* pName, const std::vector<unsigned char>& bytes)
{
    PutFuzzStream(pStorage, pName, bytes.data(), bytes.size());
}

// The marker of one file made at the first call: every input that takes it
// shares its salt, so its key is made once.
const std::vector<unsigned char>& RightMarker()
{
    static const std::vector<unsigned char> s_Marker = [] {
        CQBXEncryptedStorageImpl impl;
        std::vector<unsigned char> marker;
        if (impl.StartNew(EEncryptionScheme::Sealed) && impl.SetPassword(kPassword))
            impl.MakeSealedMarker(marker);
        return marker;
    }();
    return s_Marker;
}

}  // namespace

void ExerciseSealedOpen(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 64 * 1024)
        return;
    CComPtr<IStorage> pRaw = NewMemoryStorage();
    if (!pRaw)
        return;
    // The first byte says what is taken from the input, the second where a
    // byte is changed; the rest is cut into the contents.
    const std::uint8_t control = data[0];
    const std::uint8_t flip = data[1];
    data += 2;
    size -= 2;
    std::vector<unsigned char> marker = RightMarker();
    if (control & 1) {
        // The input's header, with the right cost: a key made with any cost
        // the bounds allow would take the fuzzer's time, not test the reader.
        const std::size_t n = size < marker.size() ? size : marker.size();
        std::vector<unsigned char> given(data, data + n);
        if (given.size() > 11 && marker.size() > 11)
            std::copy(marker.begin() + 8, marker.begin() + 11, given.begin() + 8);
        marker = given;
        data += n;
        size -= n;
    }
    PutStream(pRaw, CQBXEncryptedStorage::kMarkerStream, marker);
    const std::size_t third = size / 3;
    std::vector<unsigned char> main(data, data + third);
    std::vector<unsigned char> inner(data + third, data + 2 * third);
    std::vector<unsigned char> table(data + 2 * third, data + size);
    CQBXEncryptedStorageImpl sealer;
    if (sealer.UseMarkerOf(pRaw) && sealer.GetScheme() == EEncryptionScheme::Sealed &&
        sealer.SetPassword(kPassword)) {
        if (!(control & 2))
            sealer.EncodeContent(u"MAIN", main);
        if (!(control & 4))
            sealer.EncodeContent(u"Attachments/17", inner);
        if ((control & 8) && !main.empty())
            main[flip % main.size()] ^= static_cast<unsigned char>(1u << (flip % 8));
    }
    PutStream(pRaw, u"MAIN", main);
    {
        CComPtr<IStorage> pSub;
        if (SUCCEEDED(pRaw->CreateStorage(u"Attachments", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                          &pSub)))
            PutStream(pSub, u"17", inner);
    }
    if (control & 16)
        PutStream(pRaw, CQBXEncryptedStorage::kLengthsStream, table);
    else if (sealer.GetScheme() == EEncryptionScheme::Sealed)
        sealer.WriteLengths(pRaw);

    CQBXEncryptedStorage cipher;
    cipher.IsPasswordValid(pRaw, kPassword, nullptr);
    for (int round = 0; round < 2; ++round) {
        auto* pWrapper = new CQBXEncryptedStorageWrapper(nullptr, pRaw);
        CComPtr<IStorage> pFile;
        pFile.Attach(pWrapper);
        if (!pWrapper->SetPassword(kPassword))
            return;
        pWrapper->CheckTree();
        ReadFuzzStream(pFile, u"MAIN", round == 0 && (control & 32));
        CComPtr<IStorage> pSub;
        if (SUCCEEDED(pFile->OpenStorage(u"Attachments", nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                         &pSub)))
            ReadFuzzStream(pSub, u"17", round == 0 && (control & 64));
        pSub.Release();
        pFile->Commit(STGC_DEFAULT);
    }
}
