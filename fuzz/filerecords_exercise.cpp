/*
 * Round-trips one stored record through the program's own load and save calls. The first byte
 * picks the item class, and ReadsBack does the work for each: it reads the remaining bytes into
 * one item, writes that out, reads the result into a second item and compares the two. The classes
 * differ only in the read, write and compare callables passed in.
 */
#include "fuzz/filerecords_exercise.h"

#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/FileAttachment.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "foundation/QBXException.h"
#include "fuzz/memory_stream.h"
#include "platform/com/com.h"

#include <vector>

namespace {

// The attachment's record read from the stream: the names, then the file.
void ReadAttachment(CAttachmentNode& item, CQBXStreamHelper& sh)
{
    item.LoadCommonExtraData(sh);
    item.GetAttachment()->Load(sh);
}

bool SameAttachment(const CAttachmentNode& a, const CAttachmentNode& b)
{
    const CFileAttachment& fa = *a.GetAttachment();
    const CFileAttachment& fb = *b.GetAttachment();
    // The record keeps the display name, read back as the file name too; a
    // disk file name keeps the bytes out of the record: none are read.
    return fa.GetDisplayName() == fb.GetDisplayName() &&
           fa.GetDiskFileName() == fb.GetDiskFileName() && fa.GetContentID() == fb.GetContentID() &&
           (fa.IsSavedOnDisk() || fa.GetBytes() == fb.GetBytes());
}

// A failed first read counts as success, since arbitrary input may be damaged; a failed second
// read gives false, because those bytes came from write itself. The call to write stands outside
// both try blocks, so an exception from it leaves the function.
template <class TItem, class TRead, class TWrite, class TSame>
bool ReadsBack(const std::uint8_t* data, std::size_t size, TRead read, TWrite write, TSame same)
{
    CSaveLoad file(nullptr, nullptr, false, true);
    TItem item;
    try {
        CQBXStreamHelper in(&file, StreamOf(data, size));
        read(item, in);
    } catch (const CQBXException&) {
        return true;
    }
    CQBXStreamHelper out(&file, StreamOf(nullptr, 0));
    write(item, out);
    const std::vector<BYTE> bytes = BytesOf(out.GetStream());
    TItem back;
    CQBXStreamHelper again(&file, StreamOf(bytes.data(), bytes.size()));
    try {
        read(back, again);
    } catch (const CQBXException&) {
        return false;
    }
    // Leftover bytes mean that read takes less than write puts out, even if the compared fields
    // agree.
    return again.GetRemaining() == 0 && same(item, back);
}

}  // namespace

bool ExerciseFileRecords(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return true;
    // A folder link keeps its path as a file link does; what it lists is not read.
    if ((data[0] & 3) == 2) {
        return ReadsBack<CFolderLinkNode>(
            data + 1, size - 1, [](CFolderLinkNode& link, CQBXStreamHelper& sh) { link.LoadCommonExtraData(sh); },
            [](CFolderLinkNode& link, CQBXStreamHelper& sh) { link.SaveCommonExtraData(sh); },
            [](const CFolderLinkNode& a, const CFolderLinkNode& b) { return a.GetFilePath() == b.GetFilePath(); });
    }
    // Low bits 1 and 3 both come here, as 2 was taken above: a first byte of 7 gives a file link,
    // 4 an attachment.
    if (data[0] & 1) {
        return ReadsBack<CFileLinkNode>(
            data + 1, size - 1, [](CFileLinkNode& link, CQBXStreamHelper& sh) { link.LoadCommonExtraData(sh); },
            [](CFileLinkNode& link, CQBXStreamHelper& sh) { link.SaveCommonExtraData(sh); },
            [](const CFileLinkNode& a, const CFileLinkNode& b) { return a.GetFilePath() == b.GetFilePath(); });
    }
    return ReadsBack<CAttachmentNode>(
        data + 1, size - 1, ReadAttachment,
        [](CAttachmentNode& item, CQBXStreamHelper& sh) {
            // Same order as in ReadAttachment: names first, then the file.
            item.SaveCommonExtraData(sh);
            item.GetAttachment()->Save(sh);
        },
        SameAttachment);
}
