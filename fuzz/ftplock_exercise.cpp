/*
 * Walks the record's first line once while matching the returned name against it, so the reader
 * may drop characters of the line but not add or reorder them.
 */
#include "fuzz/ftplock_exercise.h"

#include "corestore/remote/RemoteFile.h"

#include <string>

bool ExerciseFtpLockRecord(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string who = CRemoteFileRequest::ReadAccessLogRecord(bytes);
    if (who.size() > 256)
        return false;
    const std::string line = bytes.substr(0, bytes.find_first_of("\r\n"));
    // What is kept comes from the line, in its order.
    std::size_t at = 0;
    for (char c : who) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
        at = line.find(c, at);
        if (at == std::string::npos)
            return false;
        // Stepping past the match makes a doubled letter need two in the line: "aa" out of "ab"
        // fails.
        ++at;
    }
    return true;
}
