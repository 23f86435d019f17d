#include "fuzz/mimeformats_exercise.h"

#include "platform/ui/clipboard.h"
#include "platform/ui/mimeformats.h"
#include "platform/ui/shell.h"

#include <cstring>

namespace {

// Entries as [type length: 1][type][data length: 2, little-endian][data].
ui::MimeEntries EntriesOf(const std::uint8_t* data, std::size_t size)
{
    ui::MimeEntries entries;
    std::size_t at = 0;
    while (at < size) {
        std::size_t typeLength = data[at++];
        if (size - at < typeLength)
            break;
        std::string type(reinterpret_cast<const char*>(data + at), typeLength);
        at += typeLength;
        if (size - at < 2)
            break;
        std::size_t length = data[at] | (static_cast<std::size_t>(data[at + 1]) << 8);
        at += 2;
        length = std::min(length, size - at);
        entries.emplace_back(type, std::string(reinterpret_cast<const char*>(data + at), length));
        at += length;
    }
    return entries;
}

bool DropReads(const std::string& bytes)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (!block)
        return true;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    bool good = true;
    const UINT count = DragQueryFileA(block, 0xFFFFFFFF, nullptr, 0);
    if (count == 0)
        good = false;
    for (UINT i = 0; good && i < count; ++i) {
        char path[4096];
        const UINT length = DragQueryFileA(block, i, path, sizeof(path));
        good = length > 0 && path[0] == '/';
    }
    GlobalFree(block);
    return good;
}

}  // namespace

bool ExerciseMimeFormats(const std::uint8_t* data, std::size_t size)
{
    const ui::FormatBlocks taken = ui::FormatsFromMime(EntriesOf(data, size));
    for (const auto& [format, bytes] : taken) {
        if (format == CF_HDROP && !DropReads(bytes))
            return false;
    }
    const ui::FormatBlocks again = ui::FormatsFromMime(ui::MimeFromFormats(taken));
    if (again != taken)
        return false;
    // The same bytes as a picture of ours: a BMP file of exactly those bytes
    // behind its header, or nothing.
    const std::string dib(reinterpret_cast<const char*>(data), size);
    const std::string file = ui::BmpFileOfDib(dib);
    if (!file.empty() && (file.size() != size + 14 || file.compare(0, 2, "BM") != 0 || file.compare(14, std::string::npos, dib) != 0))
        return false;
    const ui::MimeEntries picture = ui::MimeFromFormats({{CF_DIB, dib}});
    if (picture.size() != (file.empty() ? 0u : 1u) || (!file.empty() && picture[0].second != file))
        return false;
    // The same bytes as another program's BMP file: a block that goes out
    // as a file reading back to the same block, or nothing.
    const std::string block = ui::DibOfBmpFile(dib);
    if (block.empty())
        return true;
    const std::string out = ui::BmpFileOfDib(block);
    return !out.empty() && ui::DibOfBmpFile(out) == block && block.size() < size;
}
