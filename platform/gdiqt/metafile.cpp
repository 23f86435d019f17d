// Windows metafiles: recording on a metafile DC, the bytes of a metafile,
// and the walk over its records.
#include "platform/gdiqt/gdi_p.h"

#include <cstring>
#include <map>
#include <mutex>
#include <new>

namespace {

// Turns drawing calls into metafile records and manages the resulting metafile objects.
// CreateMetaFileA gives a memory DC a recorder and an empty metafile; CloseMetaFile has the
// recorder produce the bytes, registers the metafile and takes it out of the DC before deleting
// that DC. SetMetaFileBitsEx reaches the same registered state from outside bytes, after checking
// their structure. Registered metafiles are found by handle through the object tracking and by
// number through a map that a mutex guards. EnumMetaFile walks the finished bytes record by
// record.
constexpr std::size_t kHeaderBytes = 18;

void PutWord(std::vector<BYTE>& out, WORD value)
{
    out.push_back(static_cast<BYTE>(value));
    out.push_back(static_cast<BYTE>(value >> 8));
}

WORD WordAt(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD DwordAt(const BYTE* p) { return static_cast<DWORD>(WordAt(p)) | (static_cast<DWORD>(WordAt(p + 2)) << 16); }

void AppendBytesAsWords(std::vector<WORD>& words, const BYTE* bytes, std::size_t count)
{
    for (std::size_t i = 0; i < count; i += 2)
        words.push_back(static_cast<WORD>(bytes[i] | (i + 1 < count ? bytes[i + 1] << 8 : 0)));
}

HMETAFILE__* FindMetaFile(HMETAFILE metafile) { return gdi::Find<HMETAFILE__>(metafile, gdi::Kind::Metafile); }

std::mutex g_idsMutex;
DWORD g_nLastId = 0;
// Callers must hold g_idsMutex. The map is allocated once and never freed, so it stays usable
// while static objects are being destroyed at exit.
std::map<DWORD, HMETAFILE__*>& Ids()
{
    static auto* ids = new std::map<DWORD, HMETAFILE__*>;
    return *ids;
}

// Registers a new metafile under the next free number; false when memory
// fails.
bool Register(HMETAFILE__* metafile)
{
    std::lock_guard<std::mutex> lock(g_idsMutex);
    try {
        // Zero is skipped because GetMetaFileId returns it for failure, and after the counter
        // wraps, numbers still in use are passed over.
        do
            ++g_nLastId;
        while (g_nLastId == 0 || Ids().count(g_nLastId));
        Ids()[g_nLastId] = metafile;
    } catch (const std::bad_alloc&) {
        return false;
    }
    metafile->id = g_nLastId;
    // If tracking fails, the number is taken out of the map again; the metafile itself stays with
    // its owner, who still has to free it.
    if (!gdi::Track(metafile, gdi::Kind::Metafile)) {
        Ids().erase(metafile->id);
        return false;
    }
    return true;
}

// Whether the bytes are a header followed by whole records up to META_EOF.
bool IsWellFormed(const BYTE* bytes, std::size_t size)
{
    if (size < kHeaderBytes)
        return false;
    WORD type = WordAt(bytes);
    if ((type != 1 && type != 2) || WordAt(bytes + 2) != 9)
        return false;
    std::size_t at = kHeaderBytes;
    // A length is accepted only if the record fits in what remains, so at never passes size and
    // size - at can't wrap. The minimum of 3 words covers the length and the function, and also
    // makes the walk advance.
    while (size - at >= 6) {
        DWORD words = DwordAt(bytes + at);
        if (words < 3 || words > (size - at) / 2)
            return false;
        if (WordAt(bytes + at + 4) == META_EOF)
            return true;
        at += static_cast<std::size_t>(words) * 2;
    }
    return false;
}

}  // namespace

namespace gdi {

// The length counts itself (2 words) and the function (1 word): a record with 2 parameters has
// size 5. The largest size is kept for the header that Finish writes.
void CMetaRecorder::Record(WORD function, const std::vector<WORD>& params)
{
    const DWORD size = static_cast<DWORD>(params.size() + 3);
    m_words.push_back(static_cast<WORD>(size & 0xFFFF));
    m_words.push_back(static_cast<WORD>(size >> 16));
    m_words.push_back(function);
    m_words.insert(m_words.end(), params.begin(), params.end());
    if (size > m_nMaxRecord)
        m_nMaxRecord = size;
}

// Returns the slot of a font, writing its create record at first use. Fonts are matched by
// address, so two objects with equal LOGFONTs get separate slots. The slot number is the creation
// order, which agrees with a player that puts a new object in the first free slot.
WORD CMetaRecorder::FontSlot(const HFONT__* font)
{
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i] == font)
            return static_cast<WORD>(i);
    const LOGFONTA& f = font->logfont;
    std::vector<WORD> params = {static_cast<WORD>(f.lfHeight),      static_cast<WORD>(f.lfWidth),
                                static_cast<WORD>(f.lfEscapement),  static_cast<WORD>(f.lfOrientation),
                                static_cast<WORD>(f.lfWeight)};
    const BYTE flags[8] = {f.lfItalic,        f.lfUnderline,     f.lfStrikeOut, f.lfCharSet,
                           f.lfOutPrecision,  f.lfClipPrecision, f.lfQuality,   f.lfPitchAndFamily};
    AppendBytesAsWords(params, flags, 8);
    BYTE face[LF_FACESIZE] = {};
    std::memcpy(face, f.lfFaceName, strnlen(f.lfFaceName, LF_FACESIZE - 1));
    AppendBytesAsWords(params, face, LF_FACESIZE);
    Record(META_CREATEFONTINDIRECT, params);
    m_slots.push_back(font);
    return static_cast<WORD>(m_slots.size() - 1);
}

std::vector<BYTE> CMetaRecorder::Finish()
{
    // Added before the header is built, because the total size there includes the closing record.
    Record(META_EOF, {});
    std::vector<BYTE> out;
    out.reserve(kHeaderBytes + m_words.size() * 2);
    const DWORD total = static_cast<DWORD>(kHeaderBytes / 2 + m_words.size());
    PutWord(out, 1);        // in memory
    PutWord(out, 9);        // header words
    PutWord(out, 0x0300);
    PutWord(out, static_cast<WORD>(total & 0xFFFF));
    PutWord(out, static_cast<WORD>(total >> 16));
    PutWord(out, static_cast<WORD>(m_slots.size()));
    PutWord(out, static_cast<WORD>(m_nMaxRecord & 0xFFFF));
    PutWord(out, static_cast<WORD>(m_nMaxRecord >> 16));
    PutWord(out, 0);
    for (WORD w : m_words)
        PutWord(out, w);
    return out;
}

// Packs a rectangle of the bitmap as a 24-bit DIB for a record. Parts outside the bitmap come out
// black, and a size out of range gives an empty result. Rows are padded to 4 bytes: a width of 5
// needs 15 bytes and gets (120 + 31) / 32 * 4 = 16.
std::vector<WORD> DibWords(const HBITMAP__* bitmap, int x, int y, int width, int height)
{
    if (!bitmap || width < 1 || height < 1 || width > 0x7FFF || height > 0x7FFF)
        return {};
    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    std::vector<BYTE> bytes(40 + stride * static_cast<std::size_t>(height), 0);
    auto put32 = [&](std::size_t at, DWORD v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, static_cast<DWORD>(width));
    put32(8, static_cast<DWORD>(height));
    bytes[12] = 1;    // planes
    bytes[14] = 24;   // bits
    put32(20, static_cast<DWORD>(stride * height));
    for (int k = 0; k < height; ++k) {
        const long long sy = static_cast<long long>(y) + height - 1 - k;   // bottom-up
        BYTE* row = bytes.data() + 40 + stride * static_cast<std::size_t>(k);
        for (int i = 0; i < width; ++i) {
            const long long sx = static_cast<long long>(x) + i;
            COLORREF c = 0;
            if (sx >= 0 && sy >= 0 && sx < bitmap->Width() && sy < bitmap->Height())
                c = gdi::FromQRgb(bitmap->image.pixel(static_cast<int>(sx), static_cast<int>(sy)));
            row[3 * i] = GetBValue(c);
            row[3 * i + 1] = GetGValue(c);
            row[3 * i + 2] = GetRValue(c);
        }
    }
    std::vector<WORD> words;
    AppendBytesAsWords(words, bytes.data(), bytes.size());
    return words;
}

}  // namespace gdi

// A file name is refused, as recording here goes to memory. The DC owns both the recorder and the
// metafile until CloseMetaFile.
HDC CreateMetaFileA(const char* fileName)
{
    if (fileName)
        return nullptr;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    if (!dc)
        return nullptr;
    auto* recorder = new (std::nothrow) gdi::CMetaRecorder;
    auto* recording = new (std::nothrow) HMETAFILE__;
    if (!recorder || !recording) {
        delete recorder;
        delete recording;
        DeleteDC(dc);
        return nullptr;
    }
    dc->type = HDC__::Type::MetaFile;
    dc->recorder.reset(recorder);
    // The calls are kept twice: as records for whoever reads the bytes, and
    // as operations that PlayMetaFile repeats.
    recording->recorded = true;
    dc->recording.reset(recording);
    return dc;
}

HMETAFILE CloseMetaFile(HDC dc)
{
    HDC__* found = gdi::FindDC(dc);
    if (!found || !found->recorder || !found->recording)
        return nullptr;
    HMETAFILE__* metafile = found->recording.get();
    try {
        metafile->bytes = found->recorder->Finish();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!Register(metafile))
        return nullptr;
    // Ownership passes on only after registration has succeeded; until then a failure leaves the
    // metafile with the DC. Without the release, deleting the DC would destroy the metafile being
    // returned.
    found->recording.release();
    found->type = HDC__::Type::Memory;
    DeleteDC(dc);
    return metafile;
}

BOOL DeleteMetaFile(HMETAFILE metafile)
{
    HMETAFILE__* found = FindMetaFile(metafile);
    if (!found)
        return FALSE;
    gdi::Untrack(found);
    {
        std::lock_guard<std::mutex> lock(g_idsMutex);
        Ids().erase(found->id);
    }
    delete found;
    return TRUE;
}

DWORD GetMetaFileId(HMETAFILE metafile)
{
    HMETAFILE__* found = FindMetaFile(metafile);
    return found ? found->id : 0;
}

HMETAFILE GetMetaFileById(DWORD id)
{
    std::lock_guard<std::mutex> lock(g_idsMutex);
    auto it = Ids().find(id);
    return it == Ids().end() ? nullptr : it->second;
}

// A null buffer asks for the size. A buffer that is too small receives the first size bytes, and
// the return value tells how many were copied.
UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, void* buffer)
{
    HMETAFILE__* found = FindMetaFile(metafile);
    if (!found)
        return 0;
    const UINT count = static_cast<UINT>(found->bytes.size());
    if (!buffer)
        return count;
    const UINT copied = size < count ? size : count;
    std::memcpy(buffer, found->bytes.data(), copied);
    return copied;
}

HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* bytes)
{
    if (!bytes || !IsWellFormed(bytes, size))
        return nullptr;
    auto* metafile = new (std::nothrow) HMETAFILE__;
    if (!metafile)
        return nullptr;
    try {
        metafile->bytes.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        delete metafile;
        return nullptr;
    }
    if (!Register(metafile)) {
        delete metafile;
        return nullptr;
    }
    return metafile;
}

// Stops with FALSE when the callback returns zero. Record lengths aren't checked again here: the
// walk relies on bytes that Finish produced or IsWellFormed accepted.
BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC procedure, LPARAM data)
{
    HMETAFILE__* found = FindMetaFile(metafile);
    if (!found || !procedure)
        return FALSE;
    const BYTE* bytes = found->bytes.data();
    const std::size_t size = found->bytes.size();
    const int objects = WordAt(bytes + 10);
    // One table serves the whole walk, so handles the callback stores in it are there for later
    // records. It has one entry even when the header promises no objects.
    std::vector<HGDIOBJ> table(objects > 0 ? static_cast<std::size_t>(objects) : 1, nullptr);
    std::vector<DWORD> aligned;
    for (std::size_t at = kHeaderBytes; size - at >= 6;) {
        const DWORD words = DwordAt(bytes + at);
        if (WordAt(bytes + at + 4) == META_EOF)
            return TRUE;
        // A copy on a 4-byte boundary, so that the record's fields can be read
        // in place; two bytes more so that rdParm[0] exists.
        const std::size_t length = static_cast<std::size_t>(words) * 2;
        aligned.assign((length + 2 + 3) / 4 + 1, 0);
        std::memcpy(aligned.data(), bytes + at, length);
        if (!procedure(dc, reinterpret_cast<HANDLETABLE*>(table.data()), reinterpret_cast<METARECORD*>(aligned.data()),
                       objects, data))
            return FALSE;
        at += length;
    }
    return TRUE;
}
