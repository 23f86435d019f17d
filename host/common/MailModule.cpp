/*
 * Has the mail module opened and casts the entry it gets to MakeMailerEntry.
 */
#include "host/common/MailModule.h"

#include "host/common/HostModule.h"

namespace qbxhost {

MakeMailerEntry LoadMailModule(std::string& why)
{
    return reinterpret_cast<MakeMailerEntry>(OpenHostModule(kMailModule, nullptr, "mail", kMailEntry, why));
}

}  // namespace qbxhost
