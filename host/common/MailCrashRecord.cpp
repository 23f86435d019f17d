/*
 * Keeps one mail record in a small file of length-prefixed texts. Reading takes the four fields in
 * the order formatting wrote them, and one bad field makes the whole record empty. Writing an
 * empty record removes the file.
 */
#include "host/common/MailCrashRecord.h"

#include "plaintools/ProgramFolders.h"
#include "platform/fsutil/fsutil.h"
#include "platform/fsutil/filesystem.h"

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace qbxhost {

namespace {

constexpr std::uint64_t kMaxRecordBytes = 1 << 20;

// One field at pos: its length line, its bytes, a line end.
bool ReadField(std::string_view bytes, std::size_t& pos, std::string& out)
{
    const std::size_t end = bytes.find('\n', pos);
    // One to seven digits: enough for kMaxRecordBytes, 1048576, and too few for the sum below to
    // overflow.
    if (end == std::string_view::npos || end == pos || end - pos > 7)
        return false;
    std::size_t length = 0;
    for (std::size_t i = pos; i < end; ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return false;
        length = length * 10 + static_cast<std::size_t>(bytes[i] - '0');
    }
    pos = end + 1;
    // The length is compared with what is left, since pos + length could wrap for a wrong one.
    if (length > bytes.size() - pos || bytes.size() - pos - length < 1 || bytes[pos + length] != '\n')
        return false;
    out.assign(bytes.substr(pos, length));
    pos += length + 1;
    return true;
}

}  // namespace

std::string GetMailCrashRecordPath()
{
    return GetProgramSettingsDirectory() + "ReceivingMessage.rec";
}

CMailCrashRecord ReadMailCrashRecord(const std::string& path)
{
    std::string bytes;
    if (fsutil::ReadFile(path, &bytes, kMaxRecordBytes) != 0)
        return {};
    CMailCrashRecord record;
    std::size_t pos = 0;
    if (!ReadField(bytes, pos, record.id) || !ReadField(bytes, pos, record.from) ||
        !ReadField(bytes, pos, record.subject) || !ReadField(bytes, pos, record.path) || pos != bytes.size())
        return {};
    return record;
}

std::string FormatMailCrashRecord(const CMailCrashRecord& record)
{
    std::string bytes;
    // An id "ab" becomes "2\nab\n" and an empty field "0\n\n"; the length lets a field hold line
    // ends itself.
    for (const std::string* field : {&record.id, &record.from, &record.subject, &record.path})
        bytes += std::to_string(field->size()) + "\n" + *field + "\n";
    return bytes;
}

bool WriteMailCrashRecord(const std::string& path, const CMailCrashRecord& record)
{
    if (record.IsEmpty()) {
        const int error = fsutil::GetFileSystem().Remove(path);
        // A file that is already gone counts as cleared.
        return error == 0 || error == ENOENT;
    }
    return fsutil::ReplaceFile(path, FormatMailCrashRecord(record)) == 0;
}

}  // namespace qbxhost
