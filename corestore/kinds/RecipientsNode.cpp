/*
 * Gathers a recipient item's addresses into one set, reading the fields through virtual getters.
 */
#include "corestore/kinds/RecipientsNode.h"

#include "plaintools/EMailUtils.h"

void CRecipientsNode::CollectEMails(CStringSet& out) const
{
    CElement::CollectEMails(out);
    ::CollectEMails(GetTo(), out);
    ::CollectEMails(GetCC(), out);
    ::CollectEMails(GetBCC(), out);
}
