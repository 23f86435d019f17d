// Each kind's default overload hands the item to its base kind's: here,
// where every kind's class is known.
#include "corestore/tree/ItemVisitor.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FolderLinkNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/HTMLNoteNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/OleNode.h"
#include "corestore/kinds/RecycleBinNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/kinds/ShortcutNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/tree/GridHeader.h"

#include <type_traits>

namespace itemvisit {

// Default behaviour of the item visitors: an item passed to Visit climbs from its own kind to its
// base kinds until it reaches CElement, where this empty overload ends the climb. The macro below
// writes one forwarding overload for each pair of kind and base, and the two instantiations at the
// end produce the code for the Mutable and Const forms of R. A visitor that handles just a base
// kind thus also receives the kinds derived from it.
template <template <class> class R>
void CVisitor<R>::Visit(R<CElement>) {}

// The base kind's overload of the same visitor.
#define QBX_HAND_TO(kind, base)                                                                  \
    template <template <class> class R>                                                          \
    void CVisitor<R>::Visit(R<kind> item)                                                        \
    {                                                                                            \
        static_assert(std::is_base_of_v<base, kind> && !std::is_same_v<base, kind>, #kind);      \
        Visit(static_cast<R<base>>(item));                                                       \
    }

// The pairs form chains: a CEmailNode goes to CMessage, then CRecipientsNode, then CElement. The
// static_assert stops a pair that names the same kind twice, which would make the overload call
// itself without end. It does accept an indirect base, so a pair that skips a kind in between
// still compiles and passes over that kind's overload.
QBX_HAND_TO(CGridHeaderNode, CElement)
QBX_HAND_TO(CTopicNode, CElement)
QBX_HAND_TO(CSentItemsNode, CTopicNode)
QBX_HAND_TO(CTransporterNode, CTopicNode)
QBX_HAND_TO(CInboxNode, CTopicNode)
QBX_HAND_TO(CFileNode, CElement)
QBX_HAND_TO(CQBXMainNode, CFileNode)
QBX_HAND_TO(CNoteNode, CElement)
QBX_HAND_TO(CCalendarTopicNode, CNoteNode)
QBX_HAND_TO(CDividerNode, CElement)
QBX_HAND_TO(CCalendarNode, CElement)
QBX_HAND_TO(CCalendarTaskNode, CElement)
QBX_HAND_TO(CDBField, CElement)
QBX_HAND_TO(CDBImageField, CDBField)
QBX_HAND_TO(CDBRecordNode, CElement)
QBX_HAND_TO(CFormBase, CElement)
QBX_HAND_TO(CFormNode, CFormBase)
QBX_HAND_TO(CDataBaseNode, CFormBase)
QBX_HAND_TO(CHTMLNoteNode, CElement)
QBX_HAND_TO(CRecycleBinNode, CElement)
QBX_HAND_TO(CWebPageNode, CElement)
QBX_HAND_TO(CImageNode, CElement)
QBX_HAND_TO(CAttachmentNode, CElement)
QBX_HAND_TO(CFolderLinkNode, CElement)
QBX_HAND_TO(CFileManagerNode, CFolderLinkNode)
QBX_HAND_TO(CFileLinkNode, CElement)
QBX_HAND_TO(CRecipientsNode, CElement)
QBX_HAND_TO(CReportNode, CRecipientsNode)
QBX_HAND_TO(CMessage, CRecipientsNode)
QBX_HAND_TO(CEmailNode, CMessage)
QBX_HAND_TO(COleNode, CElement)
QBX_HAND_TO(CShortcutNode, CElement)
QBX_HAND_TO(CEmailContainer, CElement)
QBX_HAND_TO(CDeliveryNode, CEmailContainer)
QBX_HAND_TO(CEmailFilterNode, CEmailContainer)
QBX_HAND_TO(CGroupDeliveryNode, CElement)
QBX_HAND_TO(CLocalMailNode, CElement)

#undef QBX_HAND_TO

template class CVisitor<Mutable>;
// The bodies above are visible in this source file alone, so other sources link against these two
// instantiations, and another R would need a line of its own. They have to stay below the macro's
// uses, because an explicit instantiation covers just the members defined before it.
template class CVisitor<Const>;

}  // namespace itemvisit
