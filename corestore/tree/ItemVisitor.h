// CItemVisitor and CConstItemVisitor: what a caller does for each item kind,
// chosen by the item itself (CElement::Accept) instead of by a chain of
// casts. A visitor has one Visit overload a kind; one it does not override
// hands the item to its base kind's (a file manager to the folder link's, an
// e-mail item to CMessage's and on to CRecipientsNode's), up to CElement's,
// which does nothing. So a caller overrides only the kinds it treats, and an
// overload of a base kind takes the kinds below it as a cast to it would.
//
// The kinds are only declared here, since the tree never includes one; the
// hand-over to the base kinds is defined among the kinds (kinds/ItemVisitor.cpp).
// A kind added gets an overload here, its hand-over there and an Accept of
// its own. Used on the thread that owns the model.
#pragma once

class CElement;
class CGridHeaderNode;
// kinds/
class CTopicNode;
class CSentItemsNode;
class CTransporterNode;
class CFileNode;
class CQBXMainNode;
class CNoteNode;
class CCalendarTopicNode;
class CDividerNode;
class CCalendarNode;
class CCalendarTaskNode;
class CDBField;
class CDBImageField;
class CDBRecordNode;
class CFormBase;
class CFormNode;
class CDataBaseNode;
class CHTMLNoteNode;
class CRecycleBinNode;
class CWebPageNode;
class CImageNode;
class CAttachmentNode;
class CFolderLinkNode;
class CFileManagerNode;
class CFileLinkNode;
class CRecipientsNode;
class CReportNode;
class COleNode;
class CShortcutNode;
// mail/
class CInboxNode;
class CEmailContainer;
class CDeliveryNode;
class CEmailFilterNode;
class CGroupDeliveryNode;
class CMessage;
class CEmailNode;
class CLocalMailNode;

namespace itemvisit {

template <class T>
using Mutable = T&;
template <class T>
using Const = const T&;

// The visitor over items reached as Ref<kind>: CItemVisitor changes them,
// CConstItemVisitor reads them. The comment names the overload that a kind's
// default hands the item to.
template <template <class> class Ref>
class CVisitor {
public:
    virtual ~CVisitor() = default;

    virtual void Visit(Ref<CElement> item);               // nothing
    virtual void Visit(Ref<CGridHeaderNode> item);        // CElement
    virtual void Visit(Ref<CTopicNode> item);             // CElement
    virtual void Visit(Ref<CSentItemsNode> item);         // CTopicNode
    virtual void Visit(Ref<CTransporterNode> item);       // CTopicNode
    virtual void Visit(Ref<CInboxNode> item);             // CTopicNode
    virtual void Visit(Ref<CFileNode> item);              // CElement
    virtual void Visit(Ref<CQBXMainNode> item);           // CFileNode
    virtual void Visit(Ref<CNoteNode> item);              // CElement
    virtual void Visit(Ref<CCalendarTopicNode> item);     // CNoteNode
    virtual void Visit(Ref<CDividerNode> item);           // CElement
    virtual void Visit(Ref<CCalendarNode> item);          // CElement
    virtual void Visit(Ref<CCalendarTaskNode> item);      // CElement
    virtual void Visit(Ref<CDBField> item);               // CElement
    virtual void Visit(Ref<CDBImageField> item);          // CDBField
    virtual void Visit(Ref<CDBRecordNode> item);          // CElement
    virtual void Visit(Ref<CFormBase> item);              // CElement
    virtual void Visit(Ref<CFormNode> item);              // CFormBase
    virtual void Visit(Ref<CDataBaseNode> item);          // CFormBase
    virtual void Visit(Ref<CHTMLNoteNode> item);          // CElement
    virtual void Visit(Ref<CRecycleBinNode> item);        // CElement
    virtual void Visit(Ref<CWebPageNode> item);           // CElement
    virtual void Visit(Ref<CImageNode> item);             // CElement
    virtual void Visit(Ref<CAttachmentNode> item);        // CElement
    virtual void Visit(Ref<CFolderLinkNode> item);        // CElement
    virtual void Visit(Ref<CFileManagerNode> item);       // CFolderLinkNode
    virtual void Visit(Ref<CFileLinkNode> item);          // CElement
    virtual void Visit(Ref<CRecipientsNode> item);        // CElement
    virtual void Visit(Ref<CReportNode> item);            // CRecipientsNode
    virtual void Visit(Ref<CMessage> item);               // CRecipientsNode
    virtual void Visit(Ref<CEmailNode> item);             // CMessage
    virtual void Visit(Ref<COleNode> item);               // CElement
    virtual void Visit(Ref<CShortcutNode> item);          // CElement
    virtual void Visit(Ref<CEmailContainer> item);        // CElement
    virtual void Visit(Ref<CDeliveryNode> item);          // CEmailContainer
    virtual void Visit(Ref<CEmailFilterNode> item);       // CEmailContainer
    virtual void Visit(Ref<CGroupDeliveryNode> item);     // CElement
    virtual void Visit(Ref<CLocalMailNode> item);         // CElement
};

extern template class CVisitor<Mutable>;
extern template class CVisitor<Const>;

}  // namespace itemvisit

using CItemVisitor = itemvisit::CVisitor<itemvisit::Mutable>;
using CConstItemVisitor = itemvisit::CVisitor<itemvisit::Const>;
