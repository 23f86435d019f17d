/*
 * Turns the bytes into a metafile handle, then copies them back, enumerates, plays and extracts
 * from that one handle before deleting it. Input that SetMetaFileBitsEx refuses returns false.
 * After that, a failed check aborts, so callers may ignore the result.
 */
#include "fuzz/metafile_exercise.h"

#include "wintools/OleHelpers.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace metafilefuzz {

namespace {

BOOL Count(HDC, HANDLETABLE*, METARECORD* record, int, LPARAM data)
{
    // rdSize counts 16-bit words, its own two and the function's one included, so 3 is the
    // smallest whole record.
    if (record->rdSize < 3)
        std::abort();
    ++*reinterpret_cast<int*>(data);
    return TRUE;
}

}  // namespace

bool ExerciseMetafile(const std::uint8_t* data, std::size_t size)
{
    if (size > 0xFFFFFFFF)
        return false;
    HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(size), data);
    if (!metafile)
        return false;
    std::vector<std::uint8_t> back(GetMetaFileBitsEx(metafile, 0, nullptr));
    if (back.size() != size || GetMetaFileBitsEx(metafile, static_cast<UINT>(back.size()), back.data()) != size ||
        std::memcmp(back.data(), data, size) != 0)
        std::abort();
    int records = 0;
    if (!EnumMetaFile(nullptr, metafile, Count, reinterpret_cast<LPARAM>(&records)))
        std::abort();
    // Played onto a small page: every record the player knows is read.
    HDC page = CreateDeviceDC(96, 96, 64, 64);
    if (page) {
        PlayMetaFile(page, metafile);
        DeleteDC(page);
    }
    METAFILEPICT picture;
    picture.hMF = metafile;
    CDIBitmap bitmap;
    // Extraction may fail, but a bitmap it yields must not be empty; a negative height passes.
    if (OleUIMetafilePictExtract(bitmap, &picture) && (bitmap.GetWidth() < 1 || bitmap.GetHeight() == 0))
        std::abort();
    DeleteMetaFile(metafile);
    return true;
}

}  // namespace metafilefuzz
