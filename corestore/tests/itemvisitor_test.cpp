// The visitor of the item kinds: every kind the factory makes reaches the
// overload of its own class, through both Accepts, and an overload that a
// visitor does not override hands the item on as a cast to the base kind
// would take it.
#include "corestore/tree/ItemVisitor.h"

#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/CalTopicNode.h"
#include "corestore/kinds/CalendarNode.h"
#include "corestore/kinds/DBImageField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/ItemKinds.h"
#include "corestore/kinds/RecipientsNode.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/tree/GridHeader.h"
#include "foundation/QBXException.h"

#include "corestore/tests/support/ModelFixture.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Notes the class whose overload the item reached, and how often one was.
template <template <class> class R>
class CReached : public itemvisit::CVisitor<R> {
public:
    // Stays null until an overload is reached, which lets a test tell "no overload" from "the
    // wrong one". Type information lives as long as the program, so the bare pointer stays valid.
    const std::type_info* m_pClass = nullptr;
    int m_nCalls = 0;

    // Every overload names its class itself instead of relying on the argument. A kind that is
    // added to the visitor needs a line here too: without one, its default hands the item on and
    // the base kind's class is noted instead.
    void Visit(R<CElement>) override { Hit<CElement>(); }
    void Visit(R<CGridHeaderNode>) override { Hit<CGridHeaderNode>(); }
    void Visit(R<CTopicNode>) override { Hit<CTopicNode>(); }
    void Visit(R<CSentItemsNode>) override { Hit<CSentItemsNode>(); }
    void Visit(R<CTransporterNode>) override { Hit<CTransporterNode>(); }
    void Visit(R<CInboxNode>) override { Hit<CInboxNode>(); }
    void Visit(R<CFileNode>) override { Hit<CFileNode>(); }
    void Visit(R<CQBXMainNode>) override { Hit<CQBXMainNode>(); }
    void Visit(R<CNoteNode>) override { Hit<CNoteNode>(); }
    void Visit(R<CCalendarTopicNode>) override { Hit<CCalendarTopicNode>(); }
    void Visit(R<CDividerNode>) override { Hit<CDividerNode>(); }
    void Visit(R<CCalendarNode>) override { Hit<CCalendarNode>(); }
    void Visit(R<CCalendarTaskNode>) override { Hit<CCalendarTaskNode>(); }
    void Visit(R<CDBField>) override { Hit<CDBField>(); }
    void Visit(R<CDBImageField>) override { Hit<CDBImageField>(); }
    void Visit(R<CDBRecordNode>) override { Hit<CDBRecordNode>(); }
    void Visit(R<CFormBase>) override { Hit<CFormBase>(); }
    void Visit(R<CFormNode>) override { Hit<CFormNode>(); }
    void Visit(R<CDataBaseNode>) override { Hit<CDataBaseNode>(); }
    void Visit(R<CHTMLNoteNode>) override { Hit<CHTMLNoteNode>(); }
    void Visit(R<CRecycleBinNode>) override { Hit<CRecycleBinNode>(); }
    void Visit(R<CWebPageNode>) override { Hit<CWebPageNode>(); }
    void Visit(R<CImageNode>) override { Hit<CImageNode>(); }
    void Visit(R<CAttachmentNode>) override { Hit<CAttachmentNode>(); }
    void Visit(R<CFolderLinkNode>) override { Hit<CFolderLinkNode>(); }
    void Visit(R<CFileManagerNode>) override { Hit<CFileManagerNode>(); }
    void Visit(R<CFileLinkNode>) override { Hit<CFileLinkNode>(); }
    void Visit(R<CRecipientsNode>) override { Hit<CRecipientsNode>(); }
    void Visit(R<CReportNode>) override { Hit<CReportNode>(); }
    void Visit(R<CMessage>) override { Hit<CMessage>(); }
    void Visit(R<CEmailNode>) override { Hit<CEmailNode>(); }
    void Visit(R<COleNode>) override { Hit<COleNode>(); }
    void Visit(R<CShortcutNode>) override { Hit<CShortcutNode>(); }
    void Visit(R<CEmailContainer>) override { Hit<CEmailContainer>(); }
    void Visit(R<CDeliveryNode>) override { Hit<CDeliveryNode>(); }
    void Visit(R<CEmailFilterNode>) override { Hit<CEmailFilterNode>(); }
    void Visit(R<CGroupDeliveryNode>) override { Hit<CGroupDeliveryNode>(); }
    void Visit(R<CLocalMailNode>) override { Hit<CLocalMailNode>(); }

private:
    template <class T>
    void Hit()
    {
        m_pClass = &typeid(T);
        // Counting shows an item that is delivered twice, which the class pointer alone would hide
        // because the last call overwrites it.
        ++m_nCalls;
    }
};

// Overrides the base kind's overload alone.
template <class TBase>
class CReachedBase : public CItemVisitor {
public:
    bool m_bReached = false;
    // This declaration hides the other overloads by name in this class, but Accept calls through
    // the visitor's base class, where all of them remain visible, and their defaults run.
    void Visit(TBase&) override { m_bReached = true; }
};

// Supplies the items both tests run on and the two checks, one for visitors that override
// everything and one for visitors that override a single base kind.
class ItemVisitorTest : public testsupport::ModelTest {
protected:
    // An item of every kind number the factory takes (it refuses the
    // numbers of no kind), and an image field, which it does not make.
    std::vector<CElement*> MakeEveryKind()
    {
        std::vector<CElement*> items;
        // Numbers start at 1 and NT_LASTTYPE is included, so a kind added within that range is
        // covered without a change here.
        for (int n = 1; n <= NT_LASTTYPE; ++n) {
            CNode* pNode = nullptr;
            try {
                pNode = m_Doc.CreateNode(static_cast<NODETYPE>(n), false);
            } catch (const CQBXException&) {
                // Only the program's own exception means "no such kind"; any other one ends the
                // test as a failure.
                continue;
            }
            EXPECT_NE(pNode, nullptr) << n;
            // The expectation above does not stop the loop, so the null check is still needed
            // before the call.
            if (pNode)
                items.push_back(pNode->ToElement());
        }
        // The fixture owns this field, and the list only borrows its address, so the list must not
        // be used after the test.
        items.push_back(&m_ImageField);
        return items;
    }

    // TItem is deduced with its const, so the same code calls the const Accept for a const item
    // and the other one for a mutable item.
    template <template <class> class R, class TItem>
    static void ExpectOwnOverload(TItem& item)
    {
        CReached<R> visitor;
        item.Accept(visitor);
        ASSERT_NE(visitor.m_pClass, nullptr);
        // For a polymorphic object typeid gives the class it was created as, not CElement, and it
        // ignores const, so one comparison serves both visitors.
        EXPECT_EQ(*visitor.m_pClass, typeid(item)) << "reached " << visitor.m_pClass->name();
        EXPECT_EQ(visitor.m_nCalls, 1);
    }

    // The cast is the measure in both directions: an item derived from TBase must arrive, however
    // many kinds lie in between, and any other item must not.
    template <class TBase>
    static void ExpectHandedOnAsACastWould(const std::vector<CElement*>& items)
    {
        for (CElement* pItem : items) {
            CReachedBase<TBase> visitor;
            pItem->Accept(visitor);
            EXPECT_EQ(visitor.m_bReached, dynamic_cast<TBase*>(pItem) != nullptr)
                << typeid(*pItem).name() << " at the overload of " << typeid(TBase).name();
        }
    }

    CDBImageField m_ImageField {CQBXID()};
};

TEST_F(ItemVisitorTest, EveryKindReachesTheOverloadOfItsOwnClassOnce)
{
    const std::vector<CElement*> items = MakeEveryKind();
    // Far more than a factory refusing most numbers would leave.
    ASSERT_GT(items.size(), 30u);
    for (CElement* pItem : items) {
        SCOPED_TRACE(typeid(*pItem).name());
        ExpectOwnOverload<itemvisit::Mutable>(*pItem);
        // as_const selects the const Accept, which takes the other family of visitors; a kind that
        // overrides only one of the two Accepts would be caught here.
        ExpectOwnOverload<itemvisit::Const>(std::as_const(*pItem));
    }
}

TEST_F(ItemVisitorTest, AnOverloadLeftAloneHandsTheItemToItsBaseKind)
{
    const std::vector<CElement*> items = MakeEveryKind();
    // Every kind that other kinds derive from.
    ExpectHandedOnAsACastWould<CElement>(items);
    ExpectHandedOnAsACastWould<CTopicNode>(items);
    ExpectHandedOnAsACastWould<CFileNode>(items);
    ExpectHandedOnAsACastWould<CNoteNode>(items);
    ExpectHandedOnAsACastWould<CDBField>(items);
    ExpectHandedOnAsACastWould<CFormBase>(items);
    ExpectHandedOnAsACastWould<CFolderLinkNode>(items);
    ExpectHandedOnAsACastWould<CRecipientsNode>(items);
    ExpectHandedOnAsACastWould<CMessage>(items);
    ExpectHandedOnAsACastWould<CEmailContainer>(items);
}

}  // namespace
