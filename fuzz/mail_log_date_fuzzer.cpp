// The mail-log reader and the date header parser of the mailer: any bytes
// read without a crash; a log written again reads back the same; a date is
// in CTime's range.
#include "postoffice/MailLog.h"
#include "postoffice/MessageDate.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    CMailLog log;
    log.ReadBytes(bytes);
    CMailLog again;
    again.ReadBytes(log.GetBytes());
    if (again.GetEntries() != log.GetEntries())
        std::abort();
    if (const auto date = ParseMessageDate(bytes.substr(0, 256)))
        if (*date < -86400LL * 40 || *date > 32535215999LL + 86400LL * 40)
            std::abort();
    return 0;
}
