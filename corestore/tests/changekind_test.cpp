// Changing an item into another kind: which kinds can be made from which,
// what the new item holds, and that the source stays as it was.
#include "corestore/datafile/QBXStreamHelper.h"
#include "corestore/datafile/SaveLoad.h"
#include "corestore/datafile/TreeSerializer.h"
#include "corestore/kinds/AttachmentNode.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/FileLinkNode.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/TopicNode.h"
#include "corestore/managers/Templates.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"
#include "corestore/mail/GroupDeliveryNode.h"

#include "corestore/tests/support/MemoryStreams.h"
#include "corestore/tests/support/ModelFixture.h"
#include "foundation/QBXException.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

// "caption(child,child...)" below the item; an empty caption is "-".
std::string Outline(const CNode* p)
{
    // Siblings are joined by commas, and a note gets its mark before its own children are listed:
    // a topic "Day 1" holding the note "Bus" gives "Day 1(Bus[note])". The cast result is used at
    // once, so every child has to be a CElement.
    std::string out;
    for (int i = 0; i < p->GetChildrenCount(0); ++i) {
        auto* pChild = dynamic_cast<const CElement*>(p->GetNode(i, 0));
        if (!out.empty())
            out += ",";
        out += pChild->GetCaption().empty() ? "-" : pChild->GetCaption();
        if (pChild->GetNodeType() == NT_NOTE)
            out += "[note]";
        if (pChild->GetChildrenCount(0) > 0)
            out += "(" + Outline(pChild) + ")";
    }
    return out;
}

// --- Which kinds can be made from which ----------------------------------------------

// Every source kind the tests make, each with a caption and a child topic.
const NODETYPE kSources[] = {NT_TOPIC,     NT_FILE,        NT_NOTE,       NT_DIVIDER,     NT_DELIVERY,
                             NT_GROUP_DELIVERY, NT_EMAIL_FILTER, NT_EMAIL,  NT_CALENDAR,    NT_DATABASE,
                             NT_FORM,      NT_HTML_NOTE,   NT_WEB_PAGE,   NT_IMAGE,       NT_ATTACHMENT,
                             NT_FOLDER_LINK, NT_FILE_LINK, NT_TRANSPORTER, NT_LOCAL_MAIL, NT_SHORTCUT};

// One target kind with the source kinds that fill it fully or partly. A source in neither set is
// expected to answer FT_NONE, so a kind added to the sources needs an entry in every row that
// accepts it.
struct TargetRow {
    const char* name;
    NODETYPE target;
    std::set<NODETYPE> full;
    std::set<NODETYPE> partial;
};

void PrintTo(const TargetRow& row, std::ostream* os)
{
    *os << row.name;
}

// The answers for the sources above. A data-file item that is not open, an
// empty attachment and a file link without a path count as the kinds that
// cannot be made from them.
const TargetRow kTargets[] = {
    {"Topic", NT_TOPIC, {NT_TOPIC, NT_NOTE, NT_DIVIDER, NT_EMAIL, NT_TRANSPORTER},
     {NT_DELIVERY, NT_GROUP_DELIVERY, NT_EMAIL_FILTER, NT_DATABASE}},
    {"DataFileItem", NT_FILE, {NT_TOPIC, NT_TRANSPORTER, NT_LOCAL_MAIL}, {}},
    {"Delivery", NT_DELIVERY, {NT_TOPIC, NT_DELIVERY}, {}},
    {"GroupDelivery", NT_GROUP_DELIVERY, {}, {}},
    {"EmailFilter", NT_EMAIL_FILTER, {NT_EMAIL_FILTER}, {}},
    {"Image", NT_IMAGE, {NT_IMAGE}, {}},
    {"Attachment", NT_ATTACHMENT, {NT_NOTE, NT_IMAGE, NT_ATTACHMENT, NT_FILE_LINK}, {}},
    {"Form", NT_FORM, {NT_DATABASE, NT_FORM}, {}},
    {"Database", NT_DATABASE, {NT_NOTE, NT_DATABASE, NT_FORM}, {}},
    {"Email", NT_EMAIL, {NT_TOPIC, NT_NOTE, NT_EMAIL, NT_IMAGE, NT_ATTACHMENT, NT_TRANSPORTER}, {}},
    {"RtfEmail", NT_EMAIL_11, {NT_TOPIC, NT_NOTE, NT_EMAIL, NT_IMAGE, NT_ATTACHMENT, NT_TRANSPORTER}, {}},
    {"Report", NT_REPORT, {}, {}},
    {"Note", NT_NOTE,
     {NT_TOPIC, NT_NOTE, NT_DIVIDER, NT_DELIVERY, NT_GROUP_DELIVERY, NT_EMAIL_FILTER, NT_EMAIL, NT_CALENDAR,
      NT_DATABASE, NT_FORM, NT_WEB_PAGE, NT_IMAGE, NT_ATTACHMENT, NT_FOLDER_LINK, NT_FILE_LINK, NT_TRANSPORTER},
     {}},
};

// What a data file keeps of the item: its node stream (at a version below
// the item tree) and its item-tree record.
std::vector<BYTE> StoredBytes(CElement& item)
{
    // Writes the item to memory in both forms and joins the results, so a change that shows in
    // just one of them still makes two snapshots differ.
    CSaveLoad file(nullptr, nullptr, false, true);
    CQBXStreamHelper sh(&file, testsupport::NewMemoryStream());
    sh.SetStreamVersion(1102);
    item.Save(sh, true);
    std::vector<BYTE> bytes = testsupport::BytesOf(sh.GetStream());
    const std::vector<BYTE> tree = CTreeSerializer({&item}, &file).WriteTree();
    bytes.insert(bytes.end(), tree.begin(), tree.end());
    return bytes;
}

// The parameter interface is added by itself because ModelTest is already a test fixture;
// TestWithParam would bring in a second base of the same kind.
class ChangeIntoKinds : public ModelTest, public ::testing::WithParamInterface<TargetRow> {
protected:
    CElement* Source(NODETYPE type)
    {
        CElement* pSource = Make(type, "Source");
        // Kinds that do not accept a topic stay without a child, so that for them the later
        // comparison of child counts compares zero with zero.
        if (pSource->IsChildCompatible(NT_TOPIC))
            Add(pSource, NT_TOPIC, "Child");
        return pSource;
    }
};

// For one target kind, goes through all source kinds: first the answer of CanFillNodeFrom, then a
// real conversion with the source compared before and after. A new source is made for each kind,
// so no round sees the effects of an earlier one.
TEST_P(ChangeIntoKinds, AnswerAsTheTableAndNeverAlterTheSource)
{
    const TargetRow& row = GetParam();
    for (NODETYPE type : kSources) {
        SCOPED_TRACE(static_cast<int>(type));
        CElement* pSource = Source(type);
        // For the target Topic a note is in the full set and gives FT_FULL, a delivery is in the
        // partial set and gives FT_PARTIAL, and an image is in neither and gives FT_NONE.
        const FillingType expected = row.full.count(type) ? FT_FULL : row.partial.count(type) ? FT_PARTIAL : FT_NONE;
        EXPECT_EQ(CQBX::CanFillNodeFrom(row.target, pSource), expected);
        // Two cases end here: an unfillable source gives merely an empty item, and a source of the
        // target's own kind is duplicated. Both have tests of their own below.
        if (expected == FT_NONE || type == row.target)
            continue;
        // A duplicate of the source in its own kind, taken before the conversion, serves as the
        // reference the source is compared with afterwards.
        const CNode* pBefore = m_Doc.CreateNode(type, pSource, nullptr);
        ASSERT_NE(pBefore, nullptr);
        const std::vector<BYTE> stored = StoredBytes(*pSource);
        ASSERT_FALSE(stored.empty());
        // Counted after the reference copy was made, since that copy is in the map as well.
        const std::size_t nMapped = m_Doc.GetNodeMapCount();
        CNode* pMade = nullptr;
        bool bRaised = false;
        // A conversion may raise although CanFillNodeFrom said yes, because some sources turn out
        // to be empty when the fill reads them. The error is noted and judged below instead of
        // ending the loop.
        try {
            pMade = m_Doc.CreateNode(row.target, pSource, nullptr);
        } catch (const CQBXException&) {
            bRaised = true;
        }
        if (pMade) {
            // An e-mail made from an e-mail takes the source's kind.
            const bool bEmails = row.target >= NT_EMAIL && row.target <= NT_EMAIL_11 && type >= NT_EMAIL &&
                                 type <= NT_EMAIL_11;
            // The row for the RTF e-mail shows this: made from an NT_EMAIL source, the result is
            // NT_EMAIL and not NT_EMAIL_11.
            EXPECT_EQ(pMade->GetNodeType(), bEmails ? type : row.target);
            EXPECT_NE(pMade->GetID(), pSource->GetID());
            EXPECT_EQ(m_Doc.GetNodeByID(pMade->GetID(), false, true), pMade);
            // Greater, not exactly one more, because copied children are entered in the map too.
            EXPECT_GT(m_Doc.GetNodeMapCount(), nMapped);
        } else {
            // An empty note, picture or link cannot become an attachment.
            EXPECT_TRUE(bRaised);
            EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
        }
        // Local mail is never compared; its caption and path are all it holds.
        // A calendar never answers equal.
        if (type == NT_LOCAL_MAIL || type == NT_CALENDAR)
            EXPECT_EQ(pSource->GetCaption(), static_cast<const CElement*>(pBefore)->GetCaption());
        else
            EXPECT_TRUE(pSource->IsDataEqual(pBefore, true));
        EXPECT_EQ(pSource->GetChildrenCount(0), pBefore->GetChildrenCount(0));
        // The stored bytes are compared for every kind, so local mail and calendars are checked
        // here beyond their captions.
        EXPECT_EQ(StoredBytes(*pSource), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ChangeIntoKinds, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

class ChangeInto : public ModelTest {};

// Separates a plain no from an error. A database record as target answers FT_NONE, while the value
// 60 or a missing source raises. FillNode answers false for a null source, but raises when the
// source is of a kind its target cannot be filled from.
TEST_F(ChangeInto, TargetKindsOutsideTheFamilyAndBadArgumentsAreRefused)
{
    CElement* pTopic = Make(NT_TOPIC, "t");
    EXPECT_EQ(CQBX::CanFillNodeFrom(NT_DB_RECORD, pTopic), FT_NONE);
    EXPECT_THROW(CQBX::CanFillNodeFrom(static_cast<NODETYPE>(60), pTopic), CQBXException);
    EXPECT_THROW(CQBX::CanFillNodeFrom(NT_TOPIC, nullptr), CQBXException);
    EXPECT_FALSE(m_Doc.FillNode(Make(NT_TOPIC), nullptr, nullptr));
    EXPECT_THROW(m_Doc.FillNode(Make(NT_DELIVERY), Make(NT_NOTE), nullptr), CQBXException);
}

TEST_F(ChangeInto, ASourceOfTheWantedKindIsDuplicatedWithItsSubtree)
{
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    // Add returns the new child, so the nested call puts the note below "Day 1" and not beside it.
    Add(Add(pTopic, NT_TOPIC, "Day 1"), NT_NOTE, "Bus");
    CNode* pCopy = m_Doc.CreateNode(NT_TOPIC, pTopic, nullptr);
    ASSERT_NE(pCopy, nullptr);
    EXPECT_NE(pCopy->GetID(), pTopic->GetID());
    EXPECT_EQ(Outline(pCopy), "Day 1(Bus[note])");
}

// CreateNode does not fail on a source that cannot fill the kind: it returns a new item with
// neither caption nor bytes. FillNode, asked for such a pair, raises instead.
TEST_F(ChangeInto, AnUnfillableSourceGivesAnEmptyItem)
{
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    auto* pAttachment = dynamic_cast<CAttachmentNode*>(m_Doc.CreateNode(NT_ATTACHMENT, pTopic, nullptr));
    ASSERT_NE(pAttachment, nullptr);
    EXPECT_EQ(pAttachment->GetCaption(), "");
    EXPECT_TRUE(pAttachment->GetBytes().empty());
}

TEST_F(ChangeInto, ATemplateStaysATemplateOnlyWhenAsked)
{
    CElement* pTopic = Add(m_Doc.GetRootElement(), NT_TOPIC, "Form letter");
    // A template is registered by its ID, and the item made from it gets a new one. Its standing
    // therefore has to be carried over on purpose, which happens when m_bKeepTemplate is set.
    ASSERT_TRUE(m_Doc.GetTemplates().AddTemplate(pTopic->GetID()));
    CNode* pPlain = m_Doc.CreateNode(NT_DELIVERY, pTopic, nullptr);
    EXPECT_FALSE(m_Doc.GetTemplates().IsTemplate(pPlain->GetID()));
    CCopyingNodesOptions options;
    options.m_bKeepTemplate = true;
    CNode* pKept = m_Doc.CreateNode(NT_DELIVERY, pTopic, &options);
    EXPECT_TRUE(m_Doc.GetTemplates().IsTemplate(pKept->GetID()));
}

TEST_F(ChangeInto, AFailedFillLeavesNoItemsInTheMap)
{
    // The data-file item takes the children first, then refuses the name.
    CElement* pTopic = Make(NT_TOPIC, "../elsewhere");
    Add(Add(pTopic, NT_TOPIC, "a"), NT_TOPIC, "b");
    // Counted with the three source items in place. After the error the new data-file item and
    // whatever was copied from "a" and "b" must all have left the map again.
    const std::size_t nMapped = m_Doc.GetNodeMapCount();
    EXPECT_THROW(m_Doc.CreateNode(NT_FILE, pTopic, nullptr), CQBXException);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
}

// --- Into topics ---------------------------------------------------------------------

struct NoteOutlineCase {
    // One note and the topic expected from it. The caption and the text go in, and the topic's
    // caption and the outline of its children come out, written as Outline writes them.
    const char* name;
    const char* caption;
    const char* text;
    // Concerns tabs inside a line. Tabs at the start of a line give its level and are not turned
    // into blanks.
    bool bTabsToSpaces;
    const char* topicCaption;
    const char* outline;
};

void PrintTo(const NoteOutlineCase& c, std::ostream* os)
{
    *os << c.name;
}

class NoteIntoTopic : public ModelTest, public ::testing::WithParamInterface<NoteOutlineCase> {};

TEST_P(NoteIntoTopic, GivesTheOutlineOfItsLeadingTabs)
{
    const NoteOutlineCase& c = GetParam();
    auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, c.caption));
    pNote->SetBodyAsPlainText(c.text);
    // The tab option reaches the fill through the copying options, so this test passes them even
    // where the case leaves the option off.
    CCopyingNodesOptions options;
    options.m_bTabsToSpaces = c.bTabsToSpaces;
    auto* pTopic = dynamic_cast<CTopicNode*>(m_Doc.CreateNode(NT_TOPIC, pNote, &options));
    ASSERT_NE(pTopic, nullptr);
    EXPECT_EQ(pTopic->GetCaption(), c.topicCaption);
    EXPECT_EQ(Outline(pTopic), c.outline);
}

// A single line in a note without caption becomes the topic's caption and leaves no children.
// Otherwise each line becomes a child at the level of its leading tabs. In "BareLineFeeds" the
// line "b" has two tabs but follows "a" with none, so the level between is filled by a topic
// without caption: "a(-(b)),c".
const NoteOutlineCase kNoteOutlines[] = {
    {"OneLineWithoutCaption", "", "Shopping", false, "Shopping", ""},
    {"OneLineTabsToSpaces", "", "a\tb", true, "a b", ""},
    {"Levels", "Plan", "first\r\n\tsecond\r\nthird", false, "Plan", "first(second),third"},
    {"BareLineFeeds", "Plan", "a\n\t\tb\nc", false, "Plan", "a(-(b)),c"},
    {"TabInsideKept", "Plan", "x\ty\r\nz", false, "Plan", "x\ty,z"},
    {"TabInsideToSpace", "Plan", "x\ty\r\nz", true, "Plan", "x y,z"},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoteIntoTopic, ::testing::ValuesIn(kNoteOutlines),
                         [](const auto& info) { return std::string(info.param.name); });

// The depth of an item below the document's root (its children lie at 1),
// as the data file counts the levels it keeps.
int DepthOf(const CNode* p)
{
    // Counts the steps up to an item without a parent: the root and an item lying nowhere both
    // give 0, and a child of the root gives 1.
    int nDepth = 0;
    for (; p && p->GetParent(); p = p->GetParent())
        ++nDepth;
    return nDepth;
}

// The depth of the item with that caption below the item, or -1.
int DepthOfCaption(const CNode* p, const std::string& caption)
{
    // Searches depth first in child order and stops at the first match, so the captions looked for
    // should occur once. The depth is counted from the topmost item, not from p. A found child
    // lies at 1 or deeper, so -1 cannot be mistaken for a depth.
    for (int i = 0; i < p->GetChildrenCount(0); ++i) {
        const CNode* pChild = p->GetNode(i, 0);
        if (static_cast<const CElement*>(pChild)->GetCaption() == caption)
            return DepthOf(pChild);
        if (int nDepth = DepthOfCaption(pChild, caption); nDepth >= 0)
            return nDepth;
    }
    return -1;
}

// A line of more leading tabs than a data file has levels left goes to the
// deepest level it keeps, whether the note lies at the top or deep already:
// no line is lost and the saved file holds every item where it was made.
TEST_F(ChangeInto, ANoteOutlineStopsAtTheDeepestLevelADataFileKeeps)
{
    constexpr int kMax = CTreeSerializer::kMaxDepth;
    // The first round has the note directly below the root. The second puts kMax - 10 topics above
    // it, so the note lies at kMax - 9 and a few levels are left below it.
    for (int nAbove : {0, kMax - 10}) {
        SCOPED_TRACE(nAbove);
        CNode* pParent = m_Doc.GetRootElement();
        for (int i = 0; i < nAbove; ++i)
            pParent = Add(pParent, NT_TOPIC, "above");
        auto* pNote = static_cast<CNoteNode*>(Add(pParent, NT_NOTE, "Deep"));
        // The second line has 500 tabs more than there are levels at all, so it is beyond the
        // limit in both rounds. The two lines after it show that cutting its level does not shift
        // what follows: "next" has two tabs and belongs three levels below the topic, "last" has
        // none and belongs one below.
        pNote->SetBodyAsPlainText("top\r\n" + std::string(kMax + 500, '\t') + "deepest\r\n\t\tnext\r\nlast");
        CNode* pTopic = m_Doc.CreateNode(NT_TOPIC, pNote, nullptr);
        ASSERT_NE(pTopic, nullptr);
        // The topic has to be in the tree before the checks, because DepthOf counts from the root.
        // It is put beside the note it was made from, so the depth the note had applies to it as
        // well.
        pParent->AddNode(pTopic);
        EXPECT_EQ(DepthOfCaption(pTopic, "deepest"), kMax);
        EXPECT_EQ(DepthOfCaption(pTopic, "next"), DepthOf(pTopic) + 3);
        EXPECT_EQ(DepthOfCaption(pTopic, "last"), DepthOf(pTopic) + 1);
        EXPECT_EQ(DepthOfCaption(pTopic, "top"), DepthOf(pTopic) + 1);
    }
}

// An empty divider still leaves something visible in the outline: its topic gets a caption of ten
// dashes.
TEST_F(ChangeInto, ADividerWithoutCaptionBecomesADashedTopic)
{
    CNode* pTopic = m_Doc.CreateNode(NT_TOPIC, Make(NT_DIVIDER), nullptr);
    EXPECT_EQ(static_cast<CElement*>(pTopic)->GetCaption(), "----------");
}

TEST_F(ChangeInto, DeliveriesBecomeLabelledOutlines)
{
    // A delivery with nothing filled in gives just the address label. The other fields are left
    // out when they are empty.
    auto* pDelivery = static_cast<CDeliveryNode*>(Make(NT_DELIVERY));
    auto* pBare = dynamic_cast<CTopicNode*>(m_Doc.CreateNode(NT_TOPIC, pDelivery, nullptr));
    EXPECT_EQ(Outline(pBare), "E-mail Addresses:");

    pDelivery->SetCaption("Ann");
    pDelivery->SetFirstName("Ann");
    pDelivery->AddAddress("ann@home.example");
    pDelivery->AddAddress("ann@work.example");
    // The default has to be one of the addresses added above; the outline marks it where it
    // stands, second in the list, and does not move it to the front.
    pDelivery->SetDefaultAddress("ann@work.example");
    pDelivery->SetNotes("met in\r\nParis");
    Add(pDelivery, NT_NOTE, "kept");
    auto* pTopic = dynamic_cast<CTopicNode*>(m_Doc.CreateNode(NT_TOPIC, pDelivery, nullptr));
    ASSERT_NE(pTopic, nullptr);
    EXPECT_EQ(pTopic->GetCaption(), "Ann");
    // A value of one line follows its label in the same caption, while addresses and lines of
    // notes become children of theirs. The item's own children come last. The label for the notes
    // ends in a blank here, which shows before the bracket.
    EXPECT_EQ(Outline(pTopic), "First Name: Ann,E-mail Addresses:(ann@home.example,ann@work.example (default)),"
                               "Notes: (met in,Paris),kept[note]");
}

// Notes of a group stand below their label even when they are a single line, and that label has no
// blank at its end, unlike the one a delivery gives.
TEST_F(ChangeInto, GroupsAndFiltersListTheirRecipientsUnderALabel)
{
    auto* pGroup = static_cast<CGroupDeliveryNode*>(Make(NT_GROUP_DELIVERY, "Club"));
    pGroup->SetName("Club");
    pGroup->SetNotes("monthly");
    auto* pTopic = m_Doc.CreateNode(NT_TOPIC, pGroup, nullptr);
    EXPECT_EQ(Outline(pTopic), "Name: Club,Notes:(monthly)");

    auto* pFilter = static_cast<CEmailFilterNode*>(Make(NT_EMAIL_FILTER, "Spam"));
    pFilter->SetText("viagra");
    EXPECT_EQ(Outline(m_Doc.CreateNode(NT_TOPIC, pFilter, nullptr)), "Text: viagra");
}

// Without a subject the topic is called "E-Mail", and a body of one line goes into a topic's
// caption after its label. With a subject that becomes the topic's caption, and a body of two
// lines is kept whole in a note, the last of three children.
TEST_F(ChangeInto, EMailsGiveHeaderTopicsAndTheirBody)
{
    auto* pEmail = static_cast<CEmailNode*>(Make(NT_EMAIL));
    pEmail->SetTo("bob@example.org");
    pEmail->SetBodyAsPlainText("see you");
    auto* pOne = static_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, pEmail, nullptr));
    EXPECT_EQ(pOne->GetCaption(), "E-Mail");
    ASSERT_EQ(pOne->GetChildrenCount(0), 2);
    // Looks for the colon and the value alone, so the wording of the label is not fixed by this
    // test.
    EXPECT_NE(static_cast<const CElement*>(pOne->GetNode(0, 0))->GetCaption().find(": bob@example.org"),
              std::string::npos);
    EXPECT_NE(static_cast<const CElement*>(pOne->GetNode(1, 0))->GetCaption().find(": see you"),
              std::string::npos);

    pEmail->SetSubject("Lunch");
    pEmail->SetBodyAsPlainText("see you\r\nat noon");
    auto* pTwo = static_cast<CElement*>(m_Doc.CreateNode(NT_TOPIC, pEmail, nullptr));
    EXPECT_EQ(pTwo->GetCaption(), "Lunch");
    ASSERT_EQ(pTwo->GetChildrenCount(0), 3);
    auto* pBody = dynamic_cast<const CNoteNode*>(pTwo->GetNode(2, 0));
    ASSERT_NE(pBody, nullptr);
    EXPECT_EQ(pBody->GetPlainText(), "see you\r\nat noon");
}

// --- Into deliveries and data-file items ------------------------------------------------

TEST_F(ChangeInto, ATopicCaptionedWithAnAddressGivesItsDefaultAddress)
{
    CElement* pTopic = Make(NT_TOPIC, "kim@example.net");
    Add(pTopic, NT_NOTE, "call");
    auto* pDelivery = dynamic_cast<CDeliveryNode*>(m_Doc.CreateNode(NT_DELIVERY, pTopic, nullptr));
    ASSERT_NE(pDelivery, nullptr);
    ASSERT_NE(pDelivery->GetDefaultAddress(), nullptr);
    EXPECT_EQ(*pDelivery->GetDefaultAddress(), "kim@example.net");
    EXPECT_EQ(pDelivery->GetAddresses().GetCount(), 1);
    EXPECT_EQ(Outline(pDelivery), "call[note]");

    auto* pFriends = dynamic_cast<CDeliveryNode*>(m_Doc.CreateNode(NT_DELIVERY, Make(NT_TOPIC, "Friends"), nullptr));
    EXPECT_EQ(pFriends->GetAddresses().GetCount(), 0);
}

struct FileNameCase {
    const char* name;
    const char* caption;
    bool bAccepted;
};

void PrintTo(const FileNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class TopicIntoDataFile : public ModelTest, public ::testing::WithParamInterface<FileNameCase> {};

// The new path is the folder of the data file the topic lies in, followed by the caption:
// "Archive" below /srv/notes/data.wd3 gives /srv/notes/Archive. No extension is added.
TEST_P(TopicIntoDataFile, TakesTheCaptionAsAFileNameBesideItsDataFile)
{
    const FileNameCase& c = GetParam();
    auto* pFile = static_cast<CFileNode*>(Add(m_Doc.GetRootElement(), NT_FILE, "Data"));
    // Has to be set before the conversion, since the folder of the new item is taken from this
    // path.
    pFile->SetFilePath("/srv/notes/data.wd3");
    CElement* pTopic = Add(pFile, NT_TOPIC, c.caption);
    Add(pTopic, NT_NOTE, "inside");
    if (!c.bAccepted) {
        EXPECT_THROW(m_Doc.CreateNode(NT_FILE, pTopic, nullptr), CQBXException);
        return;
    }
    auto* pMade = dynamic_cast<CFileNode*>(m_Doc.CreateNode(NT_FILE, pTopic, nullptr));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetFilePath(), std::string("/srv/notes/") + c.caption);
    EXPECT_EQ(Outline(pMade), "inside[note]");
}

// The caption becomes the last part of a path, so it has to be a single file name. Both kinds of
// slash, the parent folder, a control character and an empty caption are refused, while a dot
// inside the name is accepted.
const FileNameCase kFileNames[] = {
    {"Plain", "Archive", true},       {"WithDot", "old.wd3", true},     {"Parent", "..", false},
    {"Separator", "a/b", false},      {"Backslash", "a\\b", false},     {"Control", "a\tb", false},
    {"Empty", "", false},
};

INSTANTIATE_TEST_SUITE_P(Cases, TopicIntoDataFile, ::testing::ValuesIn(kFileNames),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Into attachments and images -------------------------------------------------------

std::string Bytes(const CAttachmentNode& attachment)
{
    // Built from the whole range and not from a C string, so a zero byte at the end of the data
    // would be kept and make a comparison fail.
    const std::vector<BYTE>& bytes = attachment.GetBytes();
    return std::string(bytes.begin(), bytes.end());
}

// The file is named after the caption with ".txt" added and holds just the characters of the text.
// A note without text gives an error instead of an empty file.
TEST_F(ChangeInto, APlainNoteBecomesATextFileWithoutATerminatingZero)
{
    auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, "Memo"));
    pNote->SetBodyAsPlainText("milk\r\neggs");
    auto* pAttachment = dynamic_cast<CAttachmentNode*>(m_Doc.CreateNode(NT_ATTACHMENT, pNote, nullptr));
    ASSERT_NE(pAttachment, nullptr);
    EXPECT_EQ(pAttachment->GetFileName(), "Memo.txt");
    EXPECT_EQ(Bytes(*pAttachment), "milk\r\neggs");

    auto* pEmpty = static_cast<CNoteNode*>(Make(NT_NOTE, "Empty"));
    pEmpty->SetBodyAsPlainText("");
    EXPECT_THROW(m_Doc.CreateNode(NT_ATTACHMENT, pEmpty, nullptr), CQBXException);
}

struct ImageNameCase {
    const char* name;
    const char* caption;
    CCompressedImage::ImageType type;
    const char* fileName;
};

void PrintTo(const ImageNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ImageIntoAttachment : public ModelTest, public ::testing::WithParamInterface<ImageNameCase> {};

// The picture is carried over unchanged, not encoded again: the attachment's bytes equal those of
// the image item. Only the file name is derived.
TEST_P(ImageIntoAttachment, KeepsTheBytesUnderTheCaptionAndThePicturesExtension)
{
    const ImageNameCase& c = GetParam();
    auto* pImage = static_cast<CImageNode*>(Make(NT_IMAGE, c.caption));
    ASSERT_TRUE(pImage->GetImageData().CreateFromScratch(8, 6, RGB(1, 2, 3), c.type));
    auto* pAttachment = dynamic_cast<CAttachmentNode*>(m_Doc.CreateNode(NT_ATTACHMENT, pImage, nullptr));
    ASSERT_NE(pAttachment, nullptr);
    EXPECT_EQ(pAttachment->GetFileName(), c.fileName);
    const std::vector<BYTE>& picture = pImage->GetContent().GetData();
    EXPECT_EQ(pAttachment->GetBytes(), picture);
}

// The extension of the picture's format is added unless the caption already ends in it, whatever
// the case, so "photo.JPG" stays. "a.jpg" holding a PNG does not end in ".png" and becomes
// "a.jpg.png". An empty caption is replaced by "Image".
const ImageNameCase kImageNames[] = {
    {"Captioned", "Photo", CCompressedImage::JPEG_IMAGE, "Photo.jpg"},
    {"OwnExtensionAnyCase", "photo.JPG", CCompressedImage::JPEG_IMAGE, "photo.JPG"},
    {"NoCaption", "", CCompressedImage::JPEG_IMAGE, "Image.jpg"},
    {"OtherExtension", "a.jpg", CCompressedImage::PNG_IMAGE, "a.jpg.png"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ImageIntoAttachment, ::testing::ValuesIn(kImageNames),
                         [](const auto& info) { return std::string(info.param.name); });

// An attachment or a link whose name says picture but whose bytes are none,
// and a note without text for an attachment, give an error that says so,
// not the bare failed condition.
TEST_F(ChangeInto, AFillThatFindsNothingToTakeSaysWhy)
{
    const std::string folder = testsupport::MakeTempFolder("changekind");
    testsupport::WriteFile(folder + "/photo.png", "only text under a picture's name");
    auto* pAttachment = static_cast<CAttachmentNode*>(Make(NT_ATTACHMENT, "photo"));
    ASSERT_TRUE(pAttachment->Create(folder + "/photo.png"));
    auto* pLink = static_cast<CFileLinkNode*>(Make(NT_FILE_LINK, "photo"));
    pLink->SetFilePath(folder + "/photo.png");
    auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, ""));
    pNote->SetBodyAsPlainText("");
    struct Case {
        NODETYPE target;
        CNode* pSource;
        std::string message;
    };
    const Case cases[] = {
        {NT_IMAGE, pAttachment, "The file is no picture this program reads: photo.png"},
        {NT_IMAGE, pLink, "The linked file cannot be read, or is no picture this program reads: " + folder + "/photo.png"},
        {NT_ATTACHMENT, pNote, "The note holds no text to put in a file"}};
    for (const auto& [target, pSource, message] : cases) {
        // The check beforehand lets all three through, because it does not look at what the file
        // or the note holds. The lack is found during the fill, which is why the fill needs
        // messages of its own.
        ASSERT_NE(CQBX::CanFillNodeFrom(target, pSource), FT_NONE);
        const std::size_t nMapped = m_Doc.GetNodeMapCount();
        try {
            m_Doc.CreateNode(target, pSource, nullptr);
            // Reached when no error was raised. It records the failure and lets the loop go on to
            // the other cases.
            ADD_FAILURE() << "no error for " << message;
        } catch (const CQBXException& e) {
            // Searches within the message, so text around the expected sentence is allowed.
            EXPECT_NE(e.GetErrorMessage().find(message), std::string::npos) << e.GetErrorMessage();
        }
        EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
    }
}

// The message names the full path, so the user can see which file the link points to. Once the
// same link points to a readable file, the conversion succeeds.
TEST_F(ChangeInto, ALinkToAFileThatCannotBeReadIsAClearError)
{
    const std::string folder = testsupport::MakeTempFolder("changekind");
    auto* pLink = static_cast<CFileLinkNode*>(Make(NT_FILE_LINK, "gone"));
    pLink->SetFilePath(folder + "/gone.txt");
    try {
        m_Doc.CreateNode(NT_ATTACHMENT, pLink, nullptr);
        ADD_FAILURE() << "no error";
    } catch (const CQBXException& e) {
        EXPECT_NE(e.GetErrorMessage().find("The linked file cannot be read: " + folder + "/gone.txt"),
                  std::string::npos);
    }

    testsupport::WriteFile(folder + "/here.txt", "hello");
    pLink->SetFilePath(folder + "/here.txt");
    auto* pAttachment = dynamic_cast<CAttachmentNode*>(m_Doc.CreateNode(NT_ATTACHMENT, pLink, nullptr));
    ASSERT_NE(pAttachment, nullptr);
    // The name comes from the linked path: the link's caption is still "gone".
    EXPECT_EQ(pAttachment->GetFileName(), "here.txt");
    EXPECT_EQ(Bytes(*pAttachment), "hello");
}

TEST_F(ChangeInto, APngAttachmentBecomesAnImageWithTheSameBytes)
{
    CCompressedImage png;
    ASSERT_TRUE(png.CreateFromScratch(12, 9, RGB(40, 50, 60), CCompressedImage::PNG_IMAGE));
    auto* pAttachment = static_cast<CAttachmentNode*>(Make(NT_ATTACHMENT));
    // Here the bytes are given directly under a name, without a file on disk. The extension in
    // capitals has to be recognised as a picture too.
    pAttachment->GetAttachment()->Create("picture.PNG", png.GetData());
    ASSERT_EQ(CQBX::CanFillNodeFrom(NT_IMAGE, pAttachment), FT_FULL);
    auto* pImage = dynamic_cast<CImageNode*>(m_Doc.CreateNode(NT_IMAGE, pAttachment, nullptr));
    ASSERT_NE(pImage, nullptr);
    EXPECT_EQ(pImage->GetContent().GetType(), CCompressedImage::PNG_IMAGE);
    EXPECT_EQ(pImage->GetContent().GetData(), png.GetData());
    // The attachment has no caption, so the image takes its file name instead.
    EXPECT_EQ(pImage->GetCaption(), "picture.PNG");

    auto* pText = static_cast<CAttachmentNode*>(Make(NT_ATTACHMENT));
    pText->GetAttachment()->Create("notes.txt", std::vector<BYTE>{'a'});
    // The name decides: "notes.txt" is refused as a picture here, while the text stored as
    // photo.png in the earlier test is let through to the fill.
    EXPECT_EQ(CQBX::CanFillNodeFrom(NT_IMAGE, pText), FT_NONE);
}

// --- Into forms and records -------------------------------------------------------------

class FormsChangeInto : public ModelTest {
protected:
    // Fields "Title" and "Year" over the rows.
    CDataBaseNode* Books(const std::vector<std::pair<std::string, std::string>>& rows)
    {
        auto* pBase = static_cast<CDataBaseNode*>(Make(NT_DATABASE, "Books"));
        pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("Title");
        pBase->AddField(static_cast<NODETYPE>(15))->SetCaption("Year");
        // Adds records until the count is reached instead of a fixed number, so a record the new
        // database might already have is not counted twice. The rows have to exist before values
        // are set in them.
        while (pBase->GetCountRecord() < static_cast<int>(rows.size()))
            pBase->AddRecord();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            Set(pBase->GetField(0), static_cast<int>(r), rows[r].first);
            Set(pBase->GetField(1), static_cast<int>(r), rows[r].second);
        }
        return pBase;
    }
    static void Set(CDBField* pField, int row, const std::string& text)
    {
        // The value is a copy, so changing it does nothing to the field until it is written back.
        CDBValue value = pField->GetDBValue(row);
        value.SetCommonValue(text);
        pField->SetDBValue(row, value);
    }
    // "caption=value,..." of a form's one record.
    static std::string Values(const CFormBase& form)
    {
        std::string out;
        for (int f = 0; f < form.GetCountField(); ++f) {
            const CDBField* pField = form.GetField(f);
            // Checks the rows each field holds, not the record items of the form, so a form whose
            // field kept other rows of its database is noticed.
            EXPECT_EQ(pField->GetCountRecord(), 1) << pField->GetCaption();
            out += (f ? "," : "") + pField->GetCaption() + "=" + pField->GetDBValue(0).GetCommonValue(false);
        }
        return out;
    }
};

TEST_F(FormsChangeInto, InAPlainNoteADatabaseGivesCommaLinesAndAFormLabelledValues)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ulysses", "1922"}});
    // Both items are put under one topic so that a single conversion writes both. Their order
    // below the topic is their order in the text, and the topic's own caption does not appear in
    // the body.
    CElement* pShelf = Make(NT_TOPIC, "Shelf");
    pShelf->AddNode(pBase);
    CNode* pForm = m_Doc.CreateNode(NT_FORM, pBase, nullptr);
    ASSERT_NE(pForm, nullptr);
    static_cast<CFormBase*>(pForm)->SetCaption("Card");
    // A line end inside the value forces the block form: the label stands alone and each line
    // follows one tab deeper.
    Set(static_cast<CFormBase*>(pForm)->GetField(1), 0, "1815\r\nreprinted");
    pShelf->AddNode(pForm);
    auto* pNote = dynamic_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, pShelf, nullptr));
    ASSERT_NE(pNote, nullptr);
    // The table under its caption, then the form's values; a value of two
    // lines in block form.
    EXPECT_EQ(pNote->GetData().GetPlainText(),
              "Books\r\n\tTitle,Year\r\n\tEmma,1815\r\n\tUlysses,1922\r\n"
              "Card\r\n\tTitle: Emma\r\n\tYear:\r\n\t\t1815\r\n\t\treprinted");
}

TEST_F(FormsChangeInto, TextBodiesGiveTheCaptionsLineAndTheValuesLine)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ul\tysses", "19\r22"}});
    // A database: its caption and the captions' line; its records their values.
    EXPECT_EQ(pBase->GetAsText_Body(1), "\tBooks\r\n\tTitle\tYear\r\n");
    const CDBRecordNode* pSecond = pBase->GetRecord(1);
    ASSERT_NE(pSecond, nullptr);
    // Tabs and carriage returns inside a value become blanks; one level less.
    EXPECT_EQ(pSecond->GetAsText_Body(2), "\tUl ysses\t19 22\r\n");
    EXPECT_EQ(pSecond->GetAsText_Body(0), "Ul ysses\t19 22\r\n");
    // A form: its values follow the captions.
    auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateNode(NT_FORM, pBase, nullptr));
    ASSERT_NE(pForm, nullptr);
    pForm->SetCaption("Card");
    EXPECT_EQ(pForm->GetAsText_Body(0), "Card\r\nTitle\tYear\r\nEmma\t1815\r\n");
    // The whole database as text: the records under it, each its line.
    EXPECT_EQ(pBase->GetAsText(0), "Books\r\nTitle\tYear\r\nEmma\t1815\r\nUl ysses\t19 22\r\n");
}

TEST_F(FormsChangeInto, ADatabaseGivesAFormOfItsCurrentRecord)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ulysses", "1922"}, {"Dubliners", "1914"}});
    // Records count from 0, so this is "Ulysses". A middle row is used so that taking the first or
    // the last by mistake would show.
    pBase->SetCurRecord(1);
    auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateNode(NT_FORM, pBase, nullptr));
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(pForm->GetCountRecord(), 1);
    EXPECT_EQ(Values(*pForm), "Title=Ulysses,Year=1922");
    // Picking one record for the form must not cut the database down: both its records and the
    // rows of its fields are counted.
    EXPECT_EQ(pBase->GetCountRecord(), 3);
    EXPECT_EQ(pBase->GetField(0)->GetCountRecord(), 3);
}

TEST_F(FormsChangeInto, WithoutACurrentRecordTheFirstIsTaken)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ulysses", "1922"}});
    // -1 leaves no record current, and the form then falls back to record 0.
    pBase->SetCurRecord(-1);
    auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateNode(NT_FORM, pBase, nullptr));
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(Values(*pForm), "Title=Emma,Year=1815");
}

TEST_F(FormsChangeInto, ARecordGivesAFormOfItsOwnValues)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ulysses", "1922"}, {"Dubliners", "1914"}});
    // The source is the record itself, so its own row is taken, whichever record of the database
    // is current.
    auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateNode(NT_FORM, pBase->GetRecord(2), nullptr));
    ASSERT_NE(pForm, nullptr);
    EXPECT_EQ(Values(*pForm), "Title=Dubliners,Year=1914");
    // No record of the database stays marked.
    for (int r = 0; r < pBase->GetCountRecord(); ++r)
        EXPECT_FALSE(pBase->GetRecord(r)->GetBlockFromCopy1Time());
}

TEST_F(FormsChangeInto, AFormGivesARecordWithoutCaptionAndANoteNoForm)
{
    auto* pForm = static_cast<CFormBase*>(Make(NT_FORM, "Card"));
    auto* pRecord = dynamic_cast<CDBRecordNode*>(m_Doc.CreateNode(NT_DB_RECORD, pForm, nullptr));
    ASSERT_NE(pRecord, nullptr);
    // The form's caption "Card" is not handed on to the record.
    EXPECT_EQ(pRecord->GetCaption(), "");
    EXPECT_EQ(CQBX::CanFillNodeFrom(NT_FORM, Make(NT_NOTE, "n")), FT_NONE);
}

TEST_F(FormsChangeInto, ADatabaseGivesADatabaseOfAllItsRowsAndItsCurrentRecord)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ulysses", "1922"}, {"Dubliners", "1914"}});
    pBase->SetCurRecord(2);
    pBase->SetCurField(1);
    // A database made from a database is a duplicate; the fill is reached
    // on an existing one.
    auto* pCopy = static_cast<CDataBaseNode*>(Make(NT_DATABASE, "Empty"));
    ASSERT_TRUE(m_Doc.FillNode(pCopy, pBase, nullptr));
    EXPECT_EQ(pCopy->GetCaption(), "Books");
    // Asserted, not just expected, because the loops below read three rows and two fields by
    // index.
    ASSERT_EQ(pCopy->GetCountRecord(), 3);
    ASSERT_EQ(pCopy->GetCountField(), 2);
    for (int f = 0; f < 2; ++f) {
        // The fields have to be items of their own: a shared field would let a change in the copy
        // reach the source.
        EXPECT_NE(pCopy->GetField(f), pBase->GetField(f));
        ASSERT_EQ(pCopy->GetField(f)->GetCountRecord(), 3);
        for (int r = 0; r < 3; ++r)
            EXPECT_EQ(pCopy->GetField(f)->GetDBValue(r).GetCommonValue(false),
                      pBase->GetField(f)->GetDBValue(r).GetCommonValue(false));
    }
    // The current record and field are carried over along with the rows.
    EXPECT_EQ(pCopy->GetCurRecordI(), 2);
    EXPECT_EQ(pCopy->GetCurFieldI(), 1);
    EXPECT_EQ(pBase->GetCountRecord(), 3);
}

TEST_F(FormsChangeInto, AFormGivesADatabaseOfOneRecord)
{
    CDataBaseNode* pBase = Books({{"Emma", "1815"}, {"Ulysses", "1922"}});
    // Made from record 1, so the form holds "Ulysses" alone, and the database made from it has
    // that one row and not the two of the first database.
    auto* pForm = dynamic_cast<CFormBase*>(m_Doc.CreateNode(NT_FORM, pBase->GetRecord(1), nullptr));
    ASSERT_NE(pForm, nullptr);
    auto* pCopy = dynamic_cast<CDataBaseNode*>(m_Doc.CreateNode(NT_DATABASE, pForm, nullptr));
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetCountRecord(), 1);
    EXPECT_EQ(Values(*pCopy), "Title=Ulysses,Year=1922");
}

TEST_F(FormsChangeInto, AFormWithoutARecordItemGivesADatabaseOfItsOneRow)
{
    auto* pForm = static_cast<CFormBase*>(Make(NT_FORM, "Card"));
    // The field takes a value in row 0 although the form counts no record item. The conversion
    // therefore has to go by the field's rows, or this value would be lost.
    Set(pForm->AddField(static_cast<NODETYPE>(15)), 0, "Ann");
    ASSERT_EQ(pForm->GetCountRecord(), 0) << "a form made new has no record item";
    auto* pBase = dynamic_cast<CDataBaseNode*>(m_Doc.CreateNode(NT_DATABASE, pForm, nullptr));
    ASSERT_NE(pBase, nullptr);
    ASSERT_EQ(pBase->GetCountRecord(), 1);
    EXPECT_EQ(pBase->GetField(0)->GetDBValue(0).GetCommonValue(false), "Ann");
    auto* pCopy = dynamic_cast<CFormBase*>(m_Doc.CreateNode(NT_FORM, pBase, nullptr));
    ASSERT_NE(pCopy, nullptr);
    // The field was given no caption, so nothing stands before the equals sign.
    EXPECT_EQ(Values(*pCopy), "=Ann");
}

TEST_F(FormsChangeInto, ANoteGivesADatabaseOfItsCommaSeparatedLines)
{
    CElement* pNote = Make(NT_NOTE, "Reading list");
    // Each line is a record and each comma starts a new field, except inside quotes: "Ulysses,
    // 1st" stays one value and loses its quotes. Two lines of two values give two records and two
    // fields.
    pNote->SetBodyAsPlainText("Emma,1815\r\n\"Ulysses, 1st\",1922");
    auto* pBase = dynamic_cast<CDataBaseNode*>(m_Doc.CreateNode(NT_DATABASE, pNote, nullptr));
    ASSERT_NE(pBase, nullptr);
    EXPECT_EQ(pBase->GetCaption(), "Reading list");
    ASSERT_EQ(pBase->GetCountField(), 2);
    EXPECT_EQ(pBase->GetField(0)->GetCaption(), "") << "the first line is a record, not a header";
    ASSERT_EQ(pBase->GetCountRecord(), 2);
    EXPECT_EQ(pBase->GetField(0)->GetDBValue(1).GetCommonValue(false), "Ulysses, 1st");
    EXPECT_EQ(pBase->GetField(1)->GetDBValue(0).GetCommonValue(false), "1815");
    EXPECT_EQ(CQBX::CanFillNodeFrom(NT_DATABASE, pBase->GetRecord(0)), FT_NONE);
}

}  // namespace
