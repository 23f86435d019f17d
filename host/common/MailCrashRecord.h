// The record of the received message in transfer or being filed, kept in a
// file of the data folder so that the next run knows which message the last
// one ended in: replaced whole on every change (a crash leaves the old
// record or the new one), removed when cleared. Four texts, each its length
// in decimal and a line end, then its bytes and a line end. Any thread; one
// process writes it at a time.
#pragma once

#include <string>

namespace qbxhost {

struct CMailCrashRecord {
    std::string id, from, subject, path;
    bool IsEmpty() const { return id.empty() && from.empty() && subject.empty() && path.empty(); }
};

// "ReceivingMessage.rec" in the data folder.
std::string GetMailCrashRecordPath();
// The record the file holds; empty when there is none or it is damaged
// (a length that does not fit, a missing line end, bytes left over).
CMailCrashRecord ReadMailCrashRecord(const std::string& path);
// The file's bytes for the record.
std::string FormatMailCrashRecord(const CMailCrashRecord& record);
// Replaces the file whole, or removes it for an empty record; false when
// that failed.
bool WriteMailCrashRecord(const std::string& path, const CMailCrashRecord& record);

}  // namespace qbxhost
