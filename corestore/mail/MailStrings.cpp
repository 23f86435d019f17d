// The display names of the columns of e-mail lists (GetEMailFieldName, by
// field: subject, From, To, Cc, Bcc, Reply-To, received, sent, size,
// attachments), which the mail items' default grid headers and their rows
// share.
#include "corestore/mail/MailText_p.h"
#include "plaintools/StringResources.h"
#include "wintools/TextHelpers.h"

namespace {

const SStringResource kMailStrings[] = {
    {614, "Subject"}, {611, "From"}, {616, "To"}, {608, "Cc"}, {607, "Bcc"}, {612, "Reply-To"},
    {615, "Received"}, {613, "Sent"}, {684, "Size"}, {685, "Attachments"},
};

const CStringTable g_MailStrings(kMailStrings);

}  // namespace

namespace mailitems {

std::string EMailFieldName(int field)
{
    return GetEMailFieldName(field);
}

}  // namespace mailitems
