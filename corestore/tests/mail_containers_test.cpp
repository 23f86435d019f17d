// Mail containers and the items that file mail: the container's settings and
// filing by action, its sound, the document's list of containers, the
// delivery's names, addresses, acceptance and auto-join, the address lists of
// groups and filters, the group delivery, the Inbox and the local-mail
// item's path. The event-contract checker watches every test.
#include "corestore/mail/DeliveryItemList.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"
#include "corestore/mail/InboxNode.h"
#include "corestore/mail/LocalMailNode.h"
#include "corestore/managers/ContextMgr.h"
#include "corestore/managers/NodeContext.h"
#include "corestore/managers/QBXContext.h"
#include "foundation/QBXException.h"
#include "platform/ui/sound.h"
#include "textbridge/RtfOfscreenEditor.h"

#include "corestore/tests/support/LogCapture.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/PropertyProbe.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using testsupport::CPropertyProbe;

class MailContainers : public testsupport::ModelTest {
protected:
    // The document belongs to the base class and the probe to this one, so both exist when the
    // probe is registered here.
    MailContainers()
    {
        m_pRoot = m_Doc.GetRootElement();
        m_Doc.AddReceiver(&m_Properties);
    }
    // The probe has to be taken off before it is destroyed. The document lives in the base class
    // and outlasts it, and would otherwise still hold a receiver that is gone.
    ~MailContainers() override { m_Doc.RemoveReceiver(&m_Properties); }

    // Without an address the delivery gets no entry at all rather than an empty one. The address
    // is only added to the list; tests that need a default address set it themselves.
    CDeliveryNode* AddDelivery(CNode* pParent, const std::string& address = {})
    {
        auto* pDelivery = static_cast<CDeliveryNode*>(Add(pParent, NT_DELIVERY));
        if (!address.empty())
            pDelivery->AddAddress(address);
        return pDelivery;
    }
    // The message is made but not added to the tree. A test either files it through PutMessage or
    // deletes it with DeleteNodeRaw.
    CEmailNode* NewMail(const std::string& from, const std::string& to, NODETYPE type = NT_EMAIL)
    {
        auto* pMail = static_cast<CEmailNode*>(Make(type));
        pMail->SetFrom(from);
        pMail->SetTo(to);
        return pMail;
    }

    // Points into the document, which owns the root, so the fixture does not delete it.
    CElement* m_pRoot;
    CPropertyProbe m_Properties;
};

// --- The container ----------------------------------------------------------------------------

TEST_F(MailContainers, ANewContainerHasTheDefaults)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    EXPECT_EQ(pDelivery->GetActionForNewMessages(), CEmailContainer::NMA_KEEP_UNREAD);
    EXPECT_EQ(pDelivery->GetSendConfirmation(), CEmailContainer::CR_1);
    EXPECT_EQ(pDelivery->GetSortingPriority(), 5);
    EXPECT_EQ(pDelivery->GetSoundFile(), "");
    EXPECT_FALSE(pDelivery->IsAutoConfirmDelivery());
    EXPECT_EQ(pDelivery->GetTodoTimeout(), 0);
    EXPECT_EQ(pDelivery->GetTodoTimeoutLeft(), 0);
    EXPECT_FALSE(pDelivery->IsSPAMFilter());
}

TEST_F(MailContainers, AnEqualSettingRaisesNothingAndLeavesTheItemClean)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    // Clears what adding the delivery left behind, so that the checks below see only the effect of
    // the setter. The first call passes 5, the default of a new container, and is therefore an
    // equal setting; a changed default would break this test too.
    pDelivery->SetDirty(false, false, false);
    m_Properties.events.clear();
    pDelivery->SetSortingPriority(5);
    EXPECT_TRUE(m_Properties.events.empty());
    EXPECT_FALSE(pDelivery->IsDirty());
    pDelivery->SetSortingPriority(9);
    EXPECT_EQ(m_Properties.Count(pDelivery, EP_EMAIL_CONTAINER_SETTINGS), 1);
    EXPECT_TRUE(pDelivery->IsDirty());
}

// The column filed is what PutMessage must return, and spam is what IsSPAMFilter must say once the
// action is set. The read value of a row that is not filed is not checked, because the test
// returns before that.
struct ActionCase {
    const char* name;
    CEmailContainer::NEW_MESSAGE_ACTION action;
    bool filed;
    bool read;
    bool spam;
};

class PutMessageByAction : public MailContainers, public ::testing::WithParamInterface<ActionCase> {};

TEST_P(PutMessageByAction, FilesTheMessageFirstReadOrUnreadOrRefusesIt)
{
    const ActionCase& c = GetParam();
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    // With a child already present, finding the message at index 0 proves that it was put in front
    // and not appended. For a refused message the count of 1 shows that only this note is there.
    Add(pDelivery, NT_NOTE, "older child");
    pDelivery->SetActionForNewMessages(c.action);
    EXPECT_EQ(pDelivery->IsSPAMFilter(), c.spam);
    CEmailNode* pMail = NewMail("a@example.com", "b@example.com");
    pMail->SetTodoLevel(2);
    // The message starts with the opposite of the expected state: read for NMA_KEEP_UNREAD, unread
    // for the others. The check after filing thus proves that the container set the flag and did
    // not just leave it alone.
    pMail->SetWasRead(c.action != CEmailContainer::NMA_KEEP_UNREAD ? false : true);
    // PutMessage can change the pointer it is given, so it gets a variable of its own. pMail still
    // names the message afterwards, which the refused case needs in order to delete it.
    CMessage* pPut = pMail;
    EXPECT_EQ(pDelivery->PutMessage(pPut), c.filed);
    if (!c.filed) {
        EXPECT_EQ(pPut, nullptr);
        EXPECT_EQ(pDelivery->GetChildrenCount(0), 1);
        m_Doc.DeleteNodeRaw(pMail, false, true);
        return;
    }
    ASSERT_EQ(pDelivery->GetNode(0, 0), pMail);
    EXPECT_EQ(pMail->IsWasRead(), c.read);
    EXPECT_EQ(pMail->GetTodoLevel(), c.read ? 0 : 2);
    EXPECT_EQ(pDelivery->HasUnreadMail(), !c.read);
}

INSTANTIATE_TEST_SUITE_P(
    Actions, PutMessageByAction,
    ::testing::Values(ActionCase {"keepUnread", CEmailContainer::NMA_KEEP_UNREAD, true, false, false},
                      ActionCase {"markRead", CEmailContainer::NMA_MARK_READ, true, true, false},
                      ActionCase {"spamMarkRead", CEmailContainer::NMA_SPAM_MARK_READ, true, true, true},
                      ActionCase {"refuse", CEmailContainer::NMA_REFUSE, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailContainers, TheSoundPlaysOncePerThreadAndIsTriedAgainAfterAFailure)
{
    // The player stands in for sound output and records each attempt. QueueAnswer(false) makes the
    // first attempt fail; with nothing queued the attempts succeed.
    ui::CScopedHeadlessSoundPlayer player;
    const std::string sound = testsupport::MakeTempFolder("sound") + "/arrival.wav";
    testsupport::WriteFile(sound, "RIFF");
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    // No sound file is set yet, so this call must not reach the player.
    pDelivery->OnMessageReceived();
    EXPECT_TRUE(player.GetRecords().empty());
    pDelivery->SetSoundFile(sound);
    player.QueueAnswer(false);
    // The first of these calls fails, the second tries again and succeeds, and the third stays
    // silent because this thread has now played the sound. The call from the new thread plays it
    // once more, which makes three records from four calls.
    pDelivery->OnMessageReceived();
    pDelivery->OnMessageReceived();
    pDelivery->OnMessageReceived();
    // Joining at once keeps the two threads from using the delivery together and ensures that the
    // record is complete before it is read.
    std::thread([&] { pDelivery->OnMessageReceived(); }).join();
    auto records = player.GetRecords();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FALSE(records[0].answer);
    EXPECT_TRUE(records[1].answer);
    EXPECT_EQ(records[1].flags, SND_FILENAME | SND_ASYNC | SND_NODEFAULT);
    EXPECT_NE(records[2].threadId, records[1].threadId);
}

TEST_F(MailContainers, FindDeliverySkipsDeliveriesInsideDeliveriesAndFilters)
{
    // Four deliveries are added but only two can be found. Being inside a topic does not hide a
    // delivery, whereas being inside another delivery or a filter does. The topic's entry also has
    // brackets, a semicolon and capitals, so the lookup must ignore these as well.
    CDeliveryNode* pOuter = AddDelivery(m_pRoot, "outer@example.com");
    AddDelivery(pOuter, "nested@example.com");
    CElement* pFilter = Add(m_pRoot, NT_EMAIL_FILTER, "filter");
    AddDelivery(pFilter, "filtered@example.com");
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "folder");
    CDeliveryNode* pInTopic = AddDelivery(pTopic, "<Topic@Example.com>;");
    const CEMailContainerList& list = m_Doc.GetEMailContainers();
    EXPECT_EQ(list.FindDelivery("outer@example.com"), pOuter);
    EXPECT_EQ(list.FindDelivery("nested@example.com"), nullptr);
    EXPECT_EQ(list.FindDelivery("filtered@example.com"), nullptr);
    EXPECT_EQ(list.FindDelivery("topic@example.com"), pInTopic);
}

// --- Deliveries ------------------------------------------------------------------------------------

struct NameCase {
    const char* name;
    const char* full;
    const char* title;
    const char* first;
    const char* last;
};

class DeliveryNames : public MailContainers, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DeliveryNames, AFullNameIsSplitIntoTitleFirstAndLast)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    // Title and last name are filled beforehand so that the rows can show what SetName leaves
    // alone: "Old" or "Previous" in an expected column means that the full name supplied no such
    // part.
    pDelivery->SetTitle("Old");
    pDelivery->SetLastName("Previous");
    pDelivery->SetName(GetParam().full);
    EXPECT_EQ(pDelivery->GetTitle(), GetParam().title);
    EXPECT_EQ(pDelivery->GetFirstName(), GetParam().first);
    EXPECT_EQ(pDelivery->GetLastName(), GetParam().last);
}

// A title counts only when spelled with its capital and followed by more text. "Mr. Last" leaves
// one word, which becomes the first name, so the last name stays "Previous". "dr. first last" has
// no title: its first word becomes "Dr.", its last word "Last", and the middle is dropped. " Solo"
// begins with an empty word, so the first name is empty and the last name is "Solo".
INSTANTIATE_TEST_SUITE_P(
    Names, DeliveryNames,
    ::testing::Values(NameCase {"titleFirstLast", "Dr. First Last", "Dr.", "First", "Last"},
                      NameCase {"titleLastCommaFirst", "Prof. Last, First", "Prof.", "First", "Last"},
                      NameCase {"titleWordOnly", "Mr. Last", "Mr.", "Last", "Previous"},
                      NameCase {"titleAlone", "Miss", "Old", "Miss", "Previous"},
                      NameCase {"commaWithoutBlank", "Last,First", "Old", "Last,First", "Previous"},
                      NameCase {"semicolon", "Last; First", "Old", "First", "Last"},
                      NameCase {"middleNameDropped", "First Middle Last", "Old", "First", "Last"},
                      NameCase {"smallTitleIsNoTitle", "dr. first last", "Old", "Dr.", "Last"},
                      NameCase {"address", "ann.lee@example.com", "Old", "Ann.lee", "Previous"},
                      NameCase {"empty", "", "Old", "", "Previous"},
                      NameCase {"leadingBlank", " Solo", "Old", "", "Solo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MailContainers, GetNameIsATextOfItsOwn)
{
    CDeliveryNode* pA = AddDelivery(m_pRoot);
    pA->SetFirstName("Ann");
    CDeliveryNode* pB = AddDelivery(m_pRoot);
    pB->SetLastName("Brown");
    const std::string a = pA->GetName();
    const std::string b = pB->GetName();
    // The blank follows the first name even when there is no last name, but none is put in front
    // of a last name that stands alone. Both texts are taken before either is compared.
    EXPECT_EQ(a, "Ann ");
    EXPECT_EQ(b, "Brown");
}

TEST_F(MailContainers, FindAddressStripsOnlyTheEndsOfAnEntry)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    pDelivery->AddAddress("<ann@example.com>;");
    pDelivery->AddAddress("'bob@example.com'");
    // Taking marks off the ends cannot remove "Carol <" from the middle of this entry, so it never
    // equals the bare address.
    pDelivery->AddAddress("Carol <carol@example.com>");
    EXPECT_TRUE(pDelivery->ContainAddress("ANN@example.com"));
    EXPECT_TRUE(pDelivery->ContainAddress("bob@example.com"));
    EXPECT_FALSE(pDelivery->ContainAddress("carol@example.com"));
}

TEST_F(MailContainers, TheDefaultAddressIsFoundOrAppendedAndItsHeaderFormQuotesTitles)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot, "First@Example.com");
    pDelivery->SetDirty(false, false, false);
    // Blanks around the address and its case are ignored in the search, so the existing entry
    // becomes the default and keeps its own spelling. The list does not grow, yet the item becomes
    // dirty.
    pDelivery->SetDefaultAddress("  first@example.com ");
    EXPECT_EQ(pDelivery->GetAddresses().GetCount(), 1);
    EXPECT_EQ(*pDelivery->GetDefaultAddress(), "First@Example.com");
    EXPECT_TRUE(pDelivery->IsDirty());
    // This address is not in the list yet, so it is appended as the second entry and the default
    // index becomes 1.
    pDelivery->SetDefaultAddress("second@example.com");
    EXPECT_EQ(pDelivery->GetAddresses().GetCount(), 2);
    EXPECT_EQ(pDelivery->GetDefaultAddressIndex(), 1);
    // With no name set, the blank between name and bracket remains at the front of the header
    // form.
    EXPECT_EQ(pDelivery->GetDefaultAddressWithName(), " <second@example.com>");
    // The title brings a dot into the name, and the header form then puts the name in quotes. Once
    // the title is emptied the quotes go too. The apostrophe of O'Hara is left out in both forms,
    // while the stored name is not checked here.
    pDelivery->SetName("Dr. Ann O'Hara");
    EXPECT_EQ(pDelivery->GetDefaultAddressWithName(), "\"Dr. Ann OHara\" <second@example.com>");
    pDelivery->SetTitle("");
    EXPECT_EQ(pDelivery->GetDefaultAddressWithName(), "Ann OHara <second@example.com>");
    // Passing null takes the default away, after which GetDefaultAddress returns null. Its result
    // has to be tested before it is read.
    pDelivery->SetDefaultAddress(nullptr);
    EXPECT_EQ(pDelivery->GetDefaultAddress(), nullptr);
}

TEST_F(MailContainers, AcceptMessageBySenderOrByRecipients)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot, "ann@example.com");
    CEmailNode* pFromAnn = NewMail("Ann Lee <ANN@example.com>", "me@example.com");
    CEmailNode* pToAnn = NewMail("me@example.com", "Other <o@example.com>, \"Lee, Ann\" <ann@example.com>");
    // The flag chooses the side that is compared: true looks at the sender, false at the
    // recipients. Each message has Ann on one side only, so both directions are tested with a yes
    // and a no.
    EXPECT_TRUE(pDelivery->AcceptMessage(pFromAnn, true));
    EXPECT_FALSE(pDelivery->AcceptMessage(pFromAnn, false));
    EXPECT_FALSE(pDelivery->AcceptMessage(pToAnn, true));
    EXPECT_TRUE(pDelivery->AcceptMessage(pToAnn, false));
    EXPECT_FALSE(pDelivery->AcceptMessage(nullptr, true));
    m_Doc.DeleteNodeRaw(pFromAnn, false, true);
    m_Doc.DeleteNodeRaw(pToAnn, false, true);
}

// Adds what joining texts needs around the document: a main window, here one whose procedure
// answers 0 to every message, and the thread's offscreen editor, which is cleared away after the
// test.
class AutoJoin : public MailContainers {
protected:
    AutoJoin() : m_hMain(CreateMessageWindow([](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }))
    {
        SetMainWindow(m_hMain);
    }
    ~AutoJoin() override
    {
        // The editor goes first, while the main window still exists. The window is then
        // unregistered before it is destroyed, so that no stale handle stays set as the main
        // window.
        CRtfOfscreenEditor::ClearThreadInstance();
        SetMainWindow(nullptr);
        DestroyWindow(m_hMain);
    }
    HWND m_hMain;
};

TEST_F(AutoJoin, OnlyAnUnreadMessageOfTheSameKindAndRecipientsTakesTheNewOne)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot, "ann@example.com");
    pDelivery->SetAutoJoinEmail(true);
    CEmailNode* pFirst = NewMail("ann@example.com", "Me <me@example.com>");
    pFirst->SetSubject("one");
    CMessage* pPut = pFirst;
    ASSERT_TRUE(pDelivery->PutMessage(pPut));
    // The display name and the case of the address differ from the first message, yet the
    // recipients count as the same.
    CEmailNode* pSecond = NewMail("ann@example.com", "me <ME@example.com>");
    pSecond->SetSubject("two");
    pPut = pSecond;
    // False has two meanings that the pointer tells apart: null after a refusal, the existing
    // message after a join. In both cases the new message was not filed and the caller still has
    // to delete it.
    EXPECT_FALSE(pDelivery->PutMessage(pPut));
    EXPECT_EQ(pPut, pFirst);
    EXPECT_EQ(pDelivery->GetChildrenCount(0), 1);
    EXPECT_EQ(pFirst->GetSubject(), "one + two");
    m_Doc.DeleteNodeRaw(pSecond, false, true);
    // Other recipients, another kind, or a read message: filed as new items.
    CEmailNode* pOtherTo = NewMail("ann@example.com", "else@example.com");
    pPut = pOtherTo;
    EXPECT_TRUE(pDelivery->PutMessage(pPut));
    CEmailNode* pHtml = NewMail("ann@example.com", "Me <me@example.com>", NT_EMAIL_10);
    pPut = pHtml;
    EXPECT_TRUE(pDelivery->PutMessage(pPut));
    pFirst->SetWasRead(true);
    // Nothing in the delivery can take this message: the first is read by now, the second has
    // another recipient and the third is of another kind. With the joined one not counted, that
    // makes four children.
    CEmailNode* pThird = NewMail("ann@example.com", "Me <me@example.com>");
    pPut = pThird;
    EXPECT_TRUE(pDelivery->PutMessage(pPut));
    EXPECT_EQ(pDelivery->GetChildrenCount(0), 4);
}

TEST_F(MailContainers, EncryptingADeliveryMarksItsUnsentMessagesForAutomaticEncryption)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    // A freshly added message is neither sent nor incoming and so counts as unsent. The other two
    // each have one of these flags set, which is enough to keep them out of automatic encryption.
    auto* pDraft = static_cast<CEmailNode*>(Add(pDelivery, NT_EMAIL));
    auto* pSent = static_cast<CEmailNode*>(Add(pDelivery, NT_EMAIL));
    pSent->SetWasSent(true);
    auto* pReceived = static_cast<CEmailNode*>(Add(pDelivery, NT_EMAIL));
    pReceived->SetIncoming(true);
    pDelivery->SetIsEncrypted(true);
    EXPECT_TRUE(pDraft->IsAutoEncrypted());
    EXPECT_FALSE(pSent->IsAutoEncrypted());
    EXPECT_FALSE(pReceived->IsAutoEncrypted());
    pDelivery->SetIsEncrypted(false);
    EXPECT_FALSE(pDraft->IsAutoEncrypted());
}

TEST_F(MailContainers, AddressListsThatDifferInCaseAreNotDataEqual)
{
    CDeliveryNode* pA = AddDelivery(m_pRoot, "ann@example.com");
    CDeliveryNode* pB = AddDelivery(m_pRoot, "ann@example.com");
    EXPECT_TRUE(pA->IsDataEqual(pB, false));
    CDeliveryNode* pC = AddDelivery(m_pRoot, "Ann@example.com");
    EXPECT_FALSE(pA->IsDataEqual(pC, false));
    // The accounts are changed only after the address checks, so that each difference is tested
    // alone. An empty account and "Default" are different data but still similar, which shows that
    // the two comparisons follow different rules.
    pB->SetMailAccount("");
    pA->SetMailAccount("Default");
    EXPECT_FALSE(pA->IsDataEqual(pB, false));
    EXPECT_TRUE(pA->IsSimilarTo(pB, false, false));
}

TEST_F(MailContainers, TheCaptionNamesAnUnnamedDeliveryAndShowsASingleMessage)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    // The delivery has no name yet, so its caption is split into first and last name. Emptying the
    // caption afterwards does not clear the names, and the displayed text falls back to them.
    pDelivery->SetCaption("Ann Lee");
    EXPECT_EQ(pDelivery->GetFirstName(), "Ann");
    EXPECT_EQ(pDelivery->GetLastName(), "Lee");
    pDelivery->SetCaption("");
    // The capture has to exist before the captions are read, because it must catch the assertion
    // that is logged on the way. This test opens no selector context for the delivery, and the
    // caption still comes out in its collapsed form.
    testsupport::CLogCapture log;
    EXPECT_EQ(pDelivery->GetTextForDisplayCaption(false), "Ann Lee");
    auto* pMail = static_cast<CEmailNode*>(Add(pDelivery, NT_EMAIL));
    pMail->SetSubject("Hello");
    EXPECT_EQ(pDelivery->GetTextForDisplayCaption(false), "Ann Lee - (Hello)");
    EXPECT_TRUE(log.HasAssertion("pContext != NULL"));
}

// The caption as the default context shows the delivery: collapsed, a
// single message with a subject is named after it; expanded, its row lists
// the messages and the caption is the delivery's own.
struct DeliveryCaptionCase {
    const char* name;
    bool bExpanded;
    std::vector<std::string> subjects;   // of the messages it holds
    std::string caption;
};

class DeliveryCaption : public MailContainers, public ::testing::WithParamInterface<DeliveryCaptionCase> {};

TEST_P(DeliveryCaption, AsTheDefaultContextShowsIt)
{
    CDeliveryNode* pDelivery = AddDelivery(m_pRoot);
    pDelivery->SetCaption("Ann Lee");
    for (const std::string& subject : GetParam().subjects)
        static_cast<CEmailNode*>(Add(pDelivery, NT_EMAIL))->SetSubject(subject);
    CQBXContext* pContext = m_Doc.GetContextManager().GetDefaultContext();
    ASSERT_NE(pContext, nullptr);
    // The selector context is handed back to the context that gave it, but only after the caption
    // has been read, since the caption depends on the expanded state set in it.
    CSelectorContext* pSelector = pContext->GetSelectorContext(pDelivery);
    pSelector->SetExpanded(GetParam().bExpanded);
    EXPECT_EQ(pDelivery->GetTextForDisplayCaption(false), GetParam().caption);
    pContext->ReleaseContext(pSelector);
}

// The subject is added only if the delivery is collapsed and holds exactly one message whose
// subject is not empty. The first row meets all of this, and each of the others fails on one
// point.
INSTANTIATE_TEST_SUITE_P(
    Rows, DeliveryCaption,
    ::testing::Values(DeliveryCaptionCase{"CollapsedWithOneMessage", false, {"Hello"}, "Ann Lee - (Hello)"},
                      DeliveryCaptionCase{"ExpandedWithOneMessage", true, {"Hello"}, "Ann Lee"},
                      DeliveryCaptionCase{"CollapsedWithoutSubject", false, {""}, "Ann Lee"},
                      DeliveryCaptionCase{"CollapsedWithTwoMessages", false, {"Hello", "Again"}, "Ann Lee"},
                      DeliveryCaptionCase{"CollapsedEmpty", false, {}, "Ann Lee"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Address lists of groups and filters ---------------------------------------------------------

TEST_F(MailContainers, FillFromTakesDeliveriesAndAddsEachAddressOnce)
{
    CDeliveryNode* pAnn = AddDelivery(m_pRoot, "ann@example.com");
    pAnn->SetName("Ann Lee");
    pAnn->SetDefaultAddress("ann@example.com");
    CDeliveryItemList list;
    // Comma and semicolon both separate here. Bob's address comes twice and the first name given,
    // "Bob", wins over "Bobby". Ann's address belongs to a delivery, so her entry takes its kind
    // and name from there, while Bob's kind stays 0.
    list.FillFrom("Bob <bob@example.com>, ann@example.com; \"Bobby\" <bob@example.com>", m_Doc.GetDeliveries());
    ASSERT_EQ(list.size(), 2u);
    const CDeliveryItem* pAnnItem = list.FindSingleItemByAddress("ANN@example.com");
    ASSERT_NE(pAnnItem, nullptr);
    EXPECT_EQ(pAnnItem->GetKind(), NT_DELIVERY);
    EXPECT_EQ(pAnnItem->GetName(), "Ann Lee");
    const CDeliveryItem* pBob = list.FindSingleItemByAddress("bob@example.com");
    ASSERT_NE(pBob, nullptr);
    EXPECT_EQ(pBob->GetKind(), 0);
    EXPECT_EQ(pBob->GetName(), "Bob");
    std::string text;
    list.CopyTo(text);
    // CopyTo puts every name in quotes, even one without special characters, and joins the entries
    // with a comma and no blank.
    EXPECT_EQ(text, "\"Ann Lee\" <ann@example.com>,\"Bob\" <bob@example.com>");
}

TEST(DeliveryItemList, CopyToOfEntriesWithoutAnAddressIsEmpty)
{
    CDeliveryItemList list;
    auto pItem = std::make_unique<CDeliveryItem>();
    pItem->SetName("Only a name");
    list.push_back(std::move(pItem));
    // The old content shows that CopyTo replaces the text even when no entry has an address to
    // write.
    std::string text = "old";
    list.CopyTo(text);
    EXPECT_EQ(text, "");
}

TEST_F(MailContainers, TheDeliveryListFiltersEachDeliveryOnceInTheOrderOfItsFirstAddress)
{
    CDeliveryNode* pAnn = AddDelivery(m_pRoot, "ann@example.com");
    pAnn->AddAddress("ann2@example.com");
    auto* pGroup = static_cast<CGroupDeliveryNode*>(Add(m_pRoot, NT_GROUP_DELIVERY));
    auto pMember = std::make_unique<CDeliveryItem>();
    pMember->SetEmail("team@example.com");
    pGroup->GetRecipients().push_back(std::move(pMember));
    std::list<CNode*> out;
    // The order follows the addresses asked for, not the tree: the group's member address comes
    // first, then ann2 brings in Ann. Her other address adds nothing, and an unknown address is
    // passed over.
    m_Doc.GetDeliveries().FilterDeliveries({"team@example.com", "ann2@example.com", "ANN@example.com", "x@y.z"}, out);
    EXPECT_EQ(out, (std::list<CNode*> {pGroup, pAnn}));
    std::list<CNode*> all;
    // This variant gives one entry per matching address, so a delivery with two of the addresses
    // appears twice.
    m_Doc.GetDeliveries().FilterAllDeliveries({"ann@example.com", "ann2@example.com"}, all);
    EXPECT_EQ(all, (std::list<CNode*> {pAnn, pAnn}));
}

// --- Group deliveries ---------------------------------------------------------------------------------

TEST_F(MailContainers, ANewGroupIsInTheAddressBookAndNotASingleMessage)
{
    auto* pGroup = static_cast<CGroupDeliveryNode*>(Add(m_pRoot, NT_GROUP_DELIVERY));
    EXPECT_TRUE(pGroup->GetIncludeToAB());
    EXPECT_FALSE(pGroup->GetSingleMessageFlag());
    // Inclusion in the address book alone is stored as 1. The single-message flag adds 2, which
    // gives 3 when both are on. Stored values depend on these numbers.
    EXPECT_EQ(pGroup->GetStoredSwitches(), 1);
    pGroup->SetSingleMessageFlag(true);
    EXPECT_EQ(pGroup->GetStoredSwitches(), 3);
}

TEST_F(MailContainers, AGroupsFirstCaptionNamesItOnce)
{
    // The group is made outside the tree so that its caption can be tested before it is added.
    // Adding it at the end hands it to the document, which is why it is not deleted here.
    auto* pGroup = static_cast<CGroupDeliveryNode*>(Make(NT_GROUP_DELIVERY));
    EXPECT_EQ(pGroup->GetTextForDisplayCaption(false), "");
    pGroup->SetCaption("Team");
    EXPECT_EQ(pGroup->GetName(), "Team");
    // Only the first caption becomes the name. A later one changes just the caption, and once that
    // is empty the display falls back to the name "Team".
    pGroup->SetCaption("Renamed");
    EXPECT_EQ(pGroup->GetName(), "Team");
    pGroup->SetCaption("");
    EXPECT_EQ(pGroup->GetTextForDisplayCaption(false), "Team");
    m_pRoot->AddNode(pGroup);
}

TEST_F(MailContainers, AGroupCollectsAnAddressOfItsNotesAndOfAMemberOnce)
{
    auto* pGroup = static_cast<CGroupDeliveryNode*>(Add(m_pRoot, NT_GROUP_DELIVERY));
    // The address sits in the middle of a sentence, so it has to be picked out of the notes.
    // Comparing the whole set also proves that no other word of the sentence was collected.
    pGroup->SetNotes("Write to ann@example.com about it.");
    auto pMember = std::make_unique<CDeliveryItem>();
    pMember->SetEmail("ann@example.com");
    pGroup->GetRecipients().push_back(std::move(pMember));
    CStringSet set;
    pGroup->CollectEMails(set);
    EXPECT_EQ(set, CStringSet {"ann@example.com"});
}

// --- Inbox and local mail -----------------------------------------------------------------------------------

TEST_F(MailContainers, TheInboxIsNeverFilledFromOrComparedWithAnotherItem)
{
    auto* pInbox = static_cast<CInboxNode*>(Add(m_pRoot, NT_INBOX, "Inbox"));
    CElement* pTopic = Add(m_pRoot, NT_TOPIC, "t");
    // Both calls throw instead of returning a result, even with an ordinary topic as the other
    // item. Code that fills or compares items in general has to leave the Inbox out or handle the
    // exception.
    EXPECT_THROW(pInbox->FillFrom(*pTopic, nullptr), CQBXException);
    EXPECT_THROW(pInbox->IsDataEqual(pTopic, false), CQBXException);
    EXPECT_EQ(m_Doc.GetInbox(), pInbox);
}

TEST_F(MailContainers, ALocalMailPathSetWhileADataFileLoadsRaisesNoEvent)
{
    auto* pLocal = static_cast<CLocalMailNode*>(Add(m_pRoot, NT_LOCAL_MAIL));
    m_Properties.events.clear();
    pLocal->SetFilePath("/share/ann.wd3");
    EXPECT_EQ(m_Properties.Count(pLocal, EP_FILE_PATH), 1);
    {
        // The loading event lasts until the end of the block. While it exists the path is changed
        // without an EP_FILE_PATH event, so the count stays at 1 although the new path is stored.
        CQBEvent loading(&m_Doc, CQBEvent::ET_FILE_LOADING, std::make_unique<CQBEvNode>(pLocal), false, true);
        pLocal->SetFilePath("/share/bob.wd3");
    }
    EXPECT_EQ(m_Properties.Count(pLocal, EP_FILE_PATH), 1);
    EXPECT_EQ(pLocal->GetFilePath(), "/share/bob.wd3");
    EXPECT_FALSE(pLocal->IsChildCompatible(NT_DB_RECORD));
    EXPECT_TRUE(pLocal->IsChildCompatible(NT_LOCAL_MAIL));
    // A type the item does not recognise is an error, not a plain no: it throws, while
    // NT_DB_RECORD above merely returns false.
    EXPECT_THROW(pLocal->IsChildCompatible(static_cast<NODETYPE>(3)), CQBXException);
}

}  // namespace
