// The phone copy of a data file: a flat file of item records, FILE.wda
// beside the data file and a second copy in a sync folder, from which a
// phone application takes it. Only the to-do marks come back.
//
// Layout (integers 32-bit little-endian, texts without a terminating zero):
//   "QBA_01", int32 version 2, then the record of the data-file item.
// Record of one item:
//   int32 kind (1 data-file item, 2 topic, 3 note, 0 any other kind),
//   int32 length + identifier text (braced), int32 0 (an empty second text),
//   int32 length + caption, byte to-do (1 when the to-do level is above 0),
//   int32 child count, then the records of the children of collection 0.
#pragma once

#include "corestore/tree/QBXID.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CElement;

namespace android {

inline constexpr char kSignature[] = "QBA_01";
inline constexpr std::int32_t kVersion = 2;
inline constexpr char kExtension[] = "wda";

// The sync record a data-file item marked for the phone holds while the
// mark is set; it is not stored in the data file.
struct CAndroidSyncInfo {
    std::int32_t nFirst = 0;
    std::int32_t nSecond = 0;
    bool bDirty = false;
    std::string csSyncFolder;
};

// The folder the phone's sync tool takes the copies from, when no other is
// set: "Phone" in the program's data folder.
std::string DefaultSyncFolder();

// The record kind of an item kind.
std::int32_t RecordKind(const CElement& item);

// Appends the record of the item and those of all elements of its
// collection 0, depth first.
void AppendRecords(const CElement& item, std::string& out);

// The whole copy: signature, version, the item's records.
std::string MakeCopy(const CElement& file);

// What a copy holds: each record's identifier with its to-do byte, in the
// file's order. False, with the reason, for anything but a whole, well-formed
// copy of version 2 (every length checked, nothing left over).
struct CRecordMark {
    CQBXID id;
    bool bTodo = false;
};
bool ParseCopy(std::string_view bytes, std::vector<CRecordMark>& marks, std::string& why);

}  // namespace android
