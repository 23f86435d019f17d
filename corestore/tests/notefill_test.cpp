// Changing items into notes: which kinds a note can be made of, the plain
// renderings of each kind compared exactly, the appending steps' edge cases,
// and on an RTF body the requests that go to a recording host.
#include "corestore/events/QBXMessages.h"
#include "corestore/kinds/CalTaskNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/kinds/DBField.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/NoteNode.h"
#include "corestore/kinds/ReportNode.h"
#include "corestore/kinds/Summary.h"
#include "corestore/kinds/WebPageNode.h"
#include "corestore/managers/NumberManager.h"
#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/MailText_p.h"
#include "corestore/texts/RTFRequest.h"
#include "corestore/texts/TXAttachment.h"
#include "corestore/tests/support/AttachmentFixture.h"
#include "corestore/tests/support/DefaultFolder.h"
#include "corestore/tests/support/FakeOptions.h"
#include "corestore/tests/support/ModelFixture.h"
#include "corestore/tests/support/RecordingRtfHost.h"
#include "foundation/QBXException.h"
#include "platform/ui/datasource.h"
#include "platform/wintypes/messages.h"
#include "plaintools/FileSystem.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testsupport::ModelTest;

class NoteFill : public ModelTest {
protected:
    NoteFill() { m_Doc.SetOptions(&m_Options); }

    // A note made of the item by the document (no host: a plain body).
    CNoteNode* MakeNote(CElement* pSource)
    {
        CNode* pMade = m_Doc.CreateNode(NT_NOTE, pSource, nullptr);
        EXPECT_NE(pMade, nullptr);
        return static_cast<CNoteNode*>(pMade);
    }
    // A plain-bodied note filled from the item directly.
    CNoteNode* PlainNote(bool bDelimited = false)
    {
        auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE));
        pNote->GetData().SetType(CMsgData::MDT_TEXT, false);
        pNote->SetNoteDelimited(bDelimited);
        return pNote;
    }
    static std::string Body(CNoteNode* pNote) { return pNote ? pNote->GetData().GetPlainText() : "<none>"; }

    testsupport::CFakeOptions m_Options;
};

TEST_F(NoteFill, ATopicGivesItsChildrenAsLinesAndTheirChildrenIndented)
{
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    Add(Add(pTopic, NT_TOPIC, "Day 1"), NT_TOPIC, "Bus");
    Add(pTopic, NT_TOPIC, "Day 2");
    Add(Add(pTopic, NT_TOPIC, "Day 3"), NT_DIVIDER, "");
    CNoteNode* pNote = MakeNote(pTopic);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetCaption(), "Trip");
    // Without a host the body is put together as text and kept as RTF.
    EXPECT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    // A divider is never indented.
    EXPECT_EQ(Body(pNote), "Day 1\r\n\tBus\r\nDay 2\r\nDay 3\r\n----------");
    // The source is as it was.
    EXPECT_EQ(pTopic->GetChildrenCount(0), 3);
    EXPECT_EQ(Body(MakeNote(Make(NT_TOPIC, "Alone"))), "");
}

TEST_F(NoteFill, KindsRenderAsThePartSays)
{
    struct Case {
        const char* name;
        std::string expected;
        CElement* pSource;
    };
    std::vector<Case> cases;

    auto* pOne = static_cast<CDeliveryNode*>(Make(NT_DELIVERY, "Dana"));
    pOne->AddAddress("dana@example.org");
    // A delivery's caption is its first name.
    cases.push_back({"deliveryWithOneAddress", "First Name:  Dana\r\nE-Mail Address: dana@example.org\r\n", pOne});

    auto* pTwo = static_cast<CDeliveryNode*>(Make(NT_DELIVERY, "Eli"));
    pTwo->AddAddress("eli@work.example");
    pTwo->AddAddress("eli@home.example");
    pTwo->SetDefaultAddress("eli@home.example");
    cases.push_back({"deliveryWithTwoAddresses",
                     "First Name:  Eli\r\nE-Mail Addresses:\r\n\teli@work.example\r\n\teli@home.example "
                     "(default)\r\n",
                     pTwo});

    CElement* pEmpty = Make(NT_DELIVERY);
    cases.push_back({"emptyDeliveryGivesItsCaption", pEmpty->GetNotEmptyCaption(), pEmpty});

    CElement* pDivider = Make(NT_DIVIDER, "Part two");
    cases.push_back({"dividerWithCaption", "----- Part two -----", pDivider});

    auto* pPage = static_cast<CWebPageNode*>(Make(NT_WEB_PAGE, "Docs"));
    pPage->SetLocationURL("https://docs.example/");
    CElement* pPages = Make(NT_TOPIC, "Pages");
    pPages->AddNode(pPage);
    auto* pBare = static_cast<CWebPageNode*>(Make(NT_WEB_PAGE));
    pBare->SetLocationURL("https://bare.example/");
    pPages->AddNode(pBare);
    // Without a caption the link text is the address itself: the caption line.
    cases.push_back({"webPagesInATopic", "Docs <https://docs.example/>\r\n" + pBare->GetNotEmptyCaption(), pPages});

    CElement* pNotes = Make(NT_TOPIC, "Notes");
    auto* pInner = static_cast<CNoteNode*>(Add(pNotes, NT_NOTE, "Memo"));
    pInner->SetBodyAsPlainText("first\rsecond\r\n");
    cases.push_back({"noteInATopic", "Memo\r\n\tfirst\r\n\tsecond", pNotes});

    CElement* pDay = Make(NT_TOPIC, "Monday");
    auto* pReview = static_cast<CCalendarTaskNode*>(Add(pDay, NT_CALENDAR_TASK, "Review"));
    CTask review(COleDateTime(2024, 3, 4, 9, 0, 0), COleDateTime(2024, 3, 4, 10, 30, 0), "bring slides",
                 BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    review.SetIsDone(true, CDate());
    pReview->SetTask(review);
    pReview->SetCaption("Review");
    auto* pLunch = static_cast<CCalendarTaskNode*>(Add(pDay, NT_CALENDAR_TASK, "Lunch"));
    CTask lunch(COleDateTime(2024, 3, 4, 12, 5, 0), COleDateTime(2024, 3, 4, 13, 0, 0), "",
                BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR, BCGP_PLANNER_DEFAULT_COLOR);
    pLunch->SetTask(lunch);
    pLunch->SetCaption("Lunch");
    cases.push_back({"calendarTasksInATopic",
                     "Review\r\n\t09:00 - 10:30, done\r\n\tbring slides\r\nLunch\r\n\t12:05 - 13:00", pDay});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CNoteNode::CanFillFrom(*c.pSource), FT_FULL);
        EXPECT_EQ(Body(MakeNote(c.pSource)), c.expected);
    }
}

// Caption lines of numbered children: the number text and a blank, or "* "
// for bullets, before each caption; a multi-level numbering puts the
// parent's number in front.
TEST_F(NoteFill, NumberedChildrenGiveNumberedCaptionLines)
{
    struct Case {
        const char* name;
        int planStyle;
        char prefix, suffix;
        int gammaStyle;       // Gamma's own children (0: none)
        bool bGammaMulti;
        const char* expected;
    };
    const Case cases[] = {
        {"arabic", 1, 0, '.', 0, false, "1. Alpha\r\n2. Beta\r\n3. Gamma\r\n\tDetail\r\n\tMore"},
        {"capitalLetters", 2, 0, '.', 0, false, "A. Alpha\r\nB. Beta\r\nC. Gamma\r\n\tDetail\r\n\tMore"},
        {"smallLettersInParentheses", 3, '(', ')', 0, false,
         "(a) Alpha\r\n(b) Beta\r\n(c) Gamma\r\n\tDetail\r\n\tMore"},
        {"capitalRoman", 4, 0, 0, 0, false, "I Alpha\r\nII Beta\r\nIII Gamma\r\n\tDetail\r\n\tMore"},
        {"smallRomanBelowArabic", 5, 0, ')', 1, false,
         "i) Alpha\r\nii) Beta\r\niii) Gamma\r\n\t1 Detail\r\n\t2 More"},
        {"multiLevel", 1, 0, '.', 3, true, "1. Alpha\r\n2. Beta\r\n3. Gamma\r\n\t3.a Detail\r\n\t3.b More"},
        {"bullets", 17, 0, 0, 0, false, "* Alpha\r\n* Beta\r\n* Gamma\r\n\tDetail\r\n\tMore"},
        {"wingDingsBulletsKeepNoPrefix", 22, '<', '>', 0, false,
         "* Alpha\r\n* Beta\r\n* Gamma\r\n\tDetail\r\n\tMore"},
        // A bulleted level gives the one below nothing to put in front.
        {"multiLevelBelowBullets", 18, 0, 0, 1, true, "* Alpha\r\n* Beta\r\n* Gamma\r\n\t1 Detail\r\n\t2 More"},
        {"bulletsBelowMultiLevelNumbers", 1, 0, '.', 19, true,
         "1. Alpha\r\n2. Beta\r\n3. Gamma\r\n\t* Detail\r\n\t* More"},
    };
    CElement* pPlan = Make(NT_TOPIC, "Plan");
    Add(pPlan, NT_TOPIC, "Alpha");
    Add(pPlan, NT_TOPIC, "Beta");
    CElement* pGamma = Add(pPlan, NT_TOPIC, "Gamma");
    Add(pGamma, NT_TOPIC, "Detail");
    Add(pGamma, NT_TOPIC, "More");
    CNumberManager& numbers = m_Doc.GetNumberManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        numbers.SetNumber(pPlan->GetID(), static_cast<NumberType>(c.planStyle), false, c.prefix, c.suffix);
        numbers.SetNumber(pGamma->GetID(), static_cast<NumberType>(c.gammaStyle), c.bGammaMulti, 0, 0);
        EXPECT_EQ(Body(MakeNote(pPlan)), c.expected);
    }
    // The plain lines once the numbering goes.
    numbers.SetNumber(pPlan->GetID(), ntNone, false, 0, 0);
    numbers.SetNumber(pGamma->GetID(), ntNone, false, 0, 0);
    EXPECT_EQ(Body(MakeNote(pPlan)), "Alpha\r\nBeta\r\nGamma\r\n\tDetail\r\n\tMore");
}

TEST_F(NoteFill, AnEMailGivesItsHeaderLinesTheBodyLabelAndItsTextOneLevelDeeper)
{
    auto* pMail = static_cast<CEmailNode*>(Make(NT_EMAIL, "Hello"));
    pMail->SetTo("ann@example.org");
    pMail->SetSubject("Hello");
    pMail->SetBodyAsPlainText("line one\rline two");
    CElement* pInbox = Make(NT_TOPIC, "Inbox");
    pInbox->AddNode(pMail);
    using mailitems::EMailFieldName;
    EXPECT_EQ(Body(MakeNote(pInbox)), "Hello\r\n\t" + EMailFieldName(2) + ": ann@example.org\r\n\t" +
                                          EMailFieldName(0) + ": Hello\r\n\t" + EMailFieldName(9) +
                                          ":\r\n\t\tline one\r\n\t\tline two");
    // Made of the e-mail itself: the header at level 0; captions only gives just the caption.
    EXPECT_EQ(Body(MakeNote(pMail)), EMailFieldName(2) + ": ann@example.org\r\n" + EMailFieldName(0) +
                                         ": Hello\r\n" + EMailFieldName(9) + ":\r\n\tline one\r\n\tline two");
    CCopyingNodesOptions options;
    options.m_bCaptionsOnly = true;
    auto* pCaptionOnly = static_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, pMail, &options));
    EXPECT_EQ(Body(pCaptionOnly), "Hello");
}

TEST_F(NoteFill, SummaryCaptionsOnlyGivesCaptionLinesAndADelimitedNoteIndentsNothing)
{
    CElement* pTopic = Make(NT_TOPIC, "Tree");
    CElement* pSub = Add(pTopic, NT_TOPIC, "Sub");
    auto* pNote = static_cast<CNoteNode*>(Add(pSub, NT_NOTE, "Memo"));
    pNote->SetBodyAsPlainText("text");
    auto* pDelivery = static_cast<CDeliveryNode*>(Add(pTopic, NT_DELIVERY, "Dana"));
    pDelivery->AddAddress("dana@example.org");
    m_Options.SetFlag("Summary", "SummaryCaptionsOnly", true);
    EXPECT_EQ(Body(MakeNote(pTopic)), "Sub\r\n\tMemo\r\nDana");
    m_Options.SetFlag("Summary", "SummaryCaptionsOnly", false);
    m_Options.SetText("EditorGroup", "NoteDelimiter", "--");
    CNoteNode* pDelimited = PlainNote(true);
    ASSERT_TRUE(pDelimited->FillFrom(*pTopic, nullptr));
    // Before each topic and note; a delivery gives its caption only.
    EXPECT_EQ(Body(pDelimited), "--\r\nSub\r\n--\r\nMemo\r\ntext\r\nDana");
}

TEST_F(NoteFill, TheAppendingStepsOnAPlainBody)
{
    CNoteNode* pNote = PlainNote();
    ASSERT_TRUE(pNote->AppendText("one", 0, nullptr));
    ASSERT_TRUE(pNote->AppendText("two\rthree", 0, nullptr));
    EXPECT_EQ(Body(pNote), "one\r\ntwo\r\nthree");
    ASSERT_TRUE(pNote->AppendText("a\r\nb", 2, nullptr));
    EXPECT_EQ(Body(pNote), "one\r\ntwo\r\nthree\r\n\t\ta\r\n\t\tb");
    // A line after a bare line feed is not indented.
    CNoteNode* pBare = PlainNote();
    ASSERT_TRUE(pBare->AppendText("x\ny", 1, nullptr));
    EXPECT_EQ(Body(pBare), "\tx\ny");
    EXPECT_FALSE(pBare->AppendTableRow("cell\nnext", 0, nullptr));
    EXPECT_EQ(Body(pBare), "\tx\ny");
    CNoteNode* pDelimited = PlainNote(true);
    ASSERT_TRUE(pDelimited->AppendText("a\rb", 3, nullptr));
    EXPECT_EQ(Body(pDelimited), "a\r\nb");
    // One trailing line end of another body goes.
    for (const auto& [text, expected] : std::vector<std::pair<std::string, std::string>> {
             {"ends\r\n", "ends"}, {"two\n\n", "two\n"}, {"none", "none"}}) {
        CMsgData other;
        other.SetTextData(text.c_str(), false, true);
        CNoteNode* pTarget = PlainNote();
        ASSERT_TRUE(pTarget->AppendMsgData(other, 0));
        EXPECT_EQ(Body(pTarget), expected) << text;
    }
    // An HTML body takes nothing.
    auto* pHtml = static_cast<CNoteNode*>(Make(NT_NOTE));
    pHtml->GetData().SetHTMLData("<p>x</p>", false);
    EXPECT_FALSE(pHtml->AppendText("y", 0, nullptr));
}

TEST_F(NoteFill, WhatANoteCanBeMadeOf)
{
    CElement* pReport = Make(NT_REPORT, "Report");
    EXPECT_EQ(CNoteNode::CanFillFrom(*pReport), FT_PARTIAL);
    Add(pReport, NT_SHORTCUT, "To somewhere");
    EXPECT_EQ(CNoteNode::CanFillFrom(*pReport), FT_NONE);
    EXPECT_EQ(CNoteNode::CanFillFrom(*Make(NT_OLE, "Object")), FT_PARTIAL);
    EXPECT_EQ(CNoteNode::CanFillFrom(*Make(NT_FILE, "Closed")), FT_NONE);
    EXPECT_EQ(CNoteNode::CanFillFrom(*Make(NT_HTML_NOTE, "Page")), FT_NONE);
    EXPECT_EQ(CQBX::CanFillNodeFrom(NT_NOTE, Make(NT_CALENDAR_TASK, "Task")), FT_FULL);
    // An HTML note below a topic is not looked for, but no note is made.
    CElement* pTopic = Make(NT_TOPIC, "Holds HTML");
    Add(pTopic, NT_HTML_NOTE, "Page");
    EXPECT_EQ(CNoteNode::CanFillFrom(*pTopic), FT_FULL);
    const std::size_t nMapped = m_Doc.GetNodeMapCount();
    EXPECT_EQ(m_Doc.CreateNode(NT_NOTE, pTopic, nullptr), nullptr);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
}

TEST_F(NoteFill, TextExportsOfANoteAndAnEMail)
{
    auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, "Memo"));
    EXPECT_EQ(pNote->GetAsText(1), "\tMemo\r\n");
    pNote->SetBodyAsPlainText("one\rtwo");
    EXPECT_EQ(pNote->GetAsText(1), "\tMemo\r\n\tone\r\n\ttwo\r\n");
    auto* pMail = static_cast<CEmailNode*>(Make(NT_EMAIL, "Hi"));
    pMail->SetTo("ann@example.org");
    using mailitems::EMailFieldName;
    // An empty text ends with the body label.
    EXPECT_EQ(pMail->GetAsText(0), "Hi\r\n" + EMailFieldName(2) + ": ann@example.org\r\n" + EMailFieldName(9) + ":\r\n");
    pMail->SetBodyAsPlainText("see you");
    EXPECT_EQ(pMail->GetAsText(1), "\tHi\r\n\t" + EMailFieldName(2) + ": ann@example.org\r\n\t" + EMailFieldName(9) +
                                      ":\r\n\tsee you\r\n");
}

// --- Summaries ---------------------------------------------------------------------------

TEST_F(NoteFill, ASummaryTakesCaptionsAndTheLinesAroundAMarker)
{
    auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, "Log TODO"));
    pNote->SetBodyAsPlainText("a TODO one\rplain\rb todo two\rafter\rlast");
    CSummaryOptions options;
    options.m_Marker = "TODO";
    options.m_bCaption = true;
    options.m_bBodyLines = true;
    options.m_bUseMarker = true;
    // Every line that holds the marker (any case), the marker cut out.
    CNoteNode* pOut = PlainNote();
    kinds::AppendSummary(*pNote, *pOut, options, 0);
    // The caption after its marker is empty: an empty line, nothing on an empty body.
    EXPECT_EQ(Body(pOut), "a  one\r\nb  two");
    options.m_bKeepMarker = true;
    pOut = PlainNote();
    kinds::AppendSummary(*pNote, *pOut, options, 0);
    EXPECT_EQ(Body(pOut), "TODO\r\na TODO one\r\nb todo two");
    // The second and third lines counted from a marker's line; the walk
    // goes on behind them.
    options.m_bCaption = false;
    options.m_nFirstLine = 2;
    options.m_nLastLine = 3;
    pOut = PlainNote();
    kinds::AppendSummary(*pNote, *pOut, options, 0);
    EXPECT_EQ(Body(pOut), "plain\r\nb todo two");
    // A caption without the marker gives an empty line; no lines at all for
    // a last line before the first (and the walk ends).
    options.m_bCaption = true;
    options.m_nFirstLine = 2;
    options.m_nLastLine = 1;
    pOut = PlainNote();
    auto* pOther = static_cast<CNoteNode*>(Make(NT_NOTE, "Plain"));
    pOther->SetBodyAsPlainText("TODO x\rTODO y");
    kinds::AppendSummary(*pOther, *pOut, options, 0);
    EXPECT_EQ(Body(pOut), "");
    // A body that starts with the end-of-text character gives no lines.
    options = CSummaryOptions();
    options.m_bBodyLines = true;
    options.m_nLastLine = 5;
    pOther->SetBodyAsPlainText(std::string(1, '\x17') + "hidden");
    pOut = PlainNote();
    kinds::AppendSummary(*pOther, *pOut, options, 0);
    EXPECT_EQ(Body(pOut), "");
}

TEST_F(NoteFill, ATopicsSummaryDescendsToTheDepthLimit)
{
    CElement* pTopic = Make(NT_TOPIC, "Top");
    CElement* pChild = Add(pTopic, NT_TOPIC, "Child");
    Add(pChild, NT_TOPIC, "Grandchild");
    auto* pNote = static_cast<CNoteNode*>(Add(pTopic, NT_NOTE, "Memo"));
    pNote->SetBodyAsPlainText("first\rsecond");
    CSummaryOptions options;
    options.m_bCaption = true;
    options.m_bBodyLines = true;
    options.m_nDepthLimit = 1;
    options.m_nLastLine = 1;
    CNoteNode* pOut = PlainNote();
    kinds::AppendSummary(*pTopic, *pOut, options, 0);
    EXPECT_EQ(Body(pOut), "Top\r\n\tChild\r\n\t" + pNote->GetTextForDisplayCaption(true) + "\r\n\tfirst");
}

TEST_F(NoteFill, TheDefaultContextsFolderLimitsWhatIsRenderedAndCopied)
{
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    CElement* pDay1 = Add(pTopic, NT_TOPIC, "Day 1");
    Add(pDay1, NT_TOPIC, "Bus");
    CElement* pDay2 = Add(pTopic, NT_TOPIC, "Day 2");
    CElement* pTrain = Add(pDay2, NT_TOPIC, "Train");
    Add(pTopic, NT_TOPIC, "Day 3");
    // Day 2 lies outside the folder: it goes with its train, though the
    // folder holds the train.
    testsupport::ShowFolderOf(m_Doc, {pTopic, pDay1, pTrain});
    EXPECT_EQ(Body(MakeNote(pTopic)), "Day 1");
    CNode* pCopy = m_Doc.CreateNode(NT_EMAIL, pTopic, nullptr);
    ASSERT_NE(pCopy, nullptr);
    ASSERT_EQ(pCopy->GetChildrenCount(0), 1);
    EXPECT_EQ(static_cast<const CElement*>(pCopy->GetNode(0, 0))->GetCaption(), "Day 1");
    // A copied child takes its whole subtree.
    EXPECT_EQ(pCopy->GetNode(0, 0)->GetChildrenCount(0), 1);
    EXPECT_EQ(pTopic->GetChildrenCount(0), 3);
}

// --- The RTF build through a recording host -------------------------------------------

class NoteFillHost : public NoteFill, public testsupport::CRecordingRtfHost {};

TEST_F(NoteFillHost, ATopicTreeIsOneBuildOfCaptionsBodiesAndObjects)
{
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    CElement* pDay = Add(pTopic, NT_TOPIC, "Day 1");
    auto* pMemo = static_cast<CNoteNode*>(Add(pDay, NT_NOTE, "Memo"));
    pMemo->SetBodyAsPlainText("pack");
    Add(pTopic, NT_IMAGE, "Map");
    Add(pTopic, NT_DATABASE, "Costs");
    CNoteNode* pNote = MakeNote(pTopic);
    ASSERT_NE(pNote, nullptr);
    EXPECT_EQ(pNote->GetData().GetType(), CMsgData::MDT_RTF);
    // Begin with the levels below the topic, the captions and the memo's
    // body one level deeper each, the picture and the table under their
    // captions, stored, ended.
    EXPECT_EQ(Codes(), "0@2 2@0 2@1 3@2 2@0 4@1 2@0 5@1 11@-1 1@-1");
    ASSERT_EQ(m_Requests.size(), 10u);
    EXPECT_EQ(m_Requests[1].text, "Day 1");
    EXPECT_EQ(m_Requests[2].text, "Memo");
    EXPECT_EQ(m_Requests[3].text, "pack");
    EXPECT_EQ(m_Requests[6].text, "Costs");
    // Each step sends its own request: every one names the note's build.
    for (const Request& r : m_Requests)
        EXPECT_EQ(r.id, pNote->GetID()) << r.nCode;
}

TEST_F(NoteFillHost, AStoreTheHostRefusesFailsTheChangeAndEveryBuildIsEnded)
{
    CElement* pTopic = Make(NT_TOPIC, "Trip");
    Add(pTopic, NT_TOPIC, "Day 1");
    m_nRefused = CRTFRequest::kStore;
    const std::size_t nMapped = m_Doc.GetNodeMapCount();
    EXPECT_EQ(m_Doc.CreateNode(NT_NOTE, pTopic, nullptr), nullptr);
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
    EXPECT_EQ(Codes(), "0@1 2@0 11@-1 1@-1");
    // A window that does not begin builds (no rich-text service): the note
    // is put together as text and kept as RTF.
    m_Requests.clear();
    m_nRefused = CRTFRequest::kBegin;
    CNoteNode* pPlainMade = MakeNote(pTopic);
    ASSERT_NE(pPlainMade, nullptr);
    EXPECT_EQ(pPlainMade->GetData().GetType(), CMsgData::MDT_RTF);
    EXPECT_EQ(Body(pPlainMade), "Day 1");
    EXPECT_EQ(Codes(), "0@1 1@-1");
    // Several items for the clipboard: a build the host does not begin is not ended.
    m_Requests.clear();
    m_nRefused = CRTFRequest::kBegin;
    auto* pClip = static_cast<CNoteNode*>(Make(NT_NOTE));
    CNodeVector items;
    items.push_back(pTopic);
    EXPECT_FALSE(pClip->FillByNodes(items));
    EXPECT_EQ(Codes(), "0@1");
    m_Requests.clear();
    m_nRefused = -1;
    ASSERT_TRUE(pClip->FillByNodes(items));
    EXPECT_EQ(Codes(), "0@1 2@0 2@1 11@-1 1@-1");
}

TEST_F(NoteFillHost, ACaptionWithATabIsATableRowAndAWebPageALink)
{
    CElement* pTopic = Make(NT_TOPIC, "Table");
    Add(pTopic, NT_TOPIC, "left\tright");
    auto* pPage = static_cast<CWebPageNode*>(Add(pTopic, NT_WEB_PAGE, "Docs"));
    pPage->SetLocationURL("https://docs.example/");
    ASSERT_NE(MakeNote(pTopic), nullptr);
    EXPECT_EQ(Codes(), "0@1 9@0 8@0 11@-1 1@-1");
    EXPECT_EQ(m_Requests[1].text, "left\tright");
    EXPECT_EQ(m_Requests[2].text, "Docs");
}

TEST_F(NoteFillHost, ANoteOnTheClipboardStartsWithItsCaptionAndItsBodyOneLevelDeeper)
{
    auto* pNote = static_cast<CNoteNode*>(Make(NT_NOTE, "Memo"));
    pNote->SetBodyAsPlainText("body");
    COleDataSource source;
    const std::size_t nMapped = m_Doc.GetNodeMapCount();
    pNote->GetAsDataSource(&source, 0);
    EXPECT_EQ(Codes(), "0@1 2@0 3@1 11@-1 1@-1");
    ASSERT_EQ(m_Requests.size(), 5u);
    EXPECT_EQ(m_Requests[1].text, "Memo");
    EXPECT_EQ(m_Requests[2].text, "body");
    // The temporary note is gone again.
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
    // A window without the rich-text service: the note's own formats.
    m_Requests.clear();
    m_nRefused = CRTFRequest::kBegin;
    COleDataSource own;
    EXPECT_TRUE(pNote->GetAsDataSource(&own, 0));
    EXPECT_EQ(Codes(), "0@1");
    EXPECT_EQ(m_Doc.GetNodeMapCount(), nMapped);
}

// --- Embedded files of another body ------------------------------------------------------------

class NoteDocAttachments : public testsupport::AttachmentTest {
protected:
    CNoteNode* NoteInTheFile()
    {
        auto* pNote = static_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, false));
        m_pFile->AddNode(pNote);
        return pNote;
    }
    std::string NoteFolder(const CNoteNode* pNote) const
    {
        return m_pSaveLoad->GetNodeAttachmentFolder(pNote);
    }
    // A file outside every attachment folder, embedded at line 2, column 3.
    CTXFileAttachment* Embedded(CNode* pOwner, const std::string& name, const std::string& bytes, long nId)
    {
        const std::string path = testsupport::MakeTempFolder("src") + "/" + name;
        testsupport::WriteFile(path, bytes);
        auto* pObject = new CTXFileAttachment(pOwner, nId, path);
        pObject->SetTextPosition(2, 3);
        pObject->SetAbsTextPosition(40 + nId);
        return pObject;
    }
};

TEST_F(NoteDocAttachments, FilesAreCopiedUnderFreeNamesAndPlacedWhereTheyWere)
{
    CNoteNode* pNote = NoteInTheFile();
    FileSystem::MakePath(NoteFolder(pNote).c_str());
    testsupport::WriteFile(NoteFolder(pNote) + "/plan.txt", "already here");
    CMsgData source;
    source.SetType(CMsgData::MDT_RTF, false);
    source.GetAttachments().Add(Embedded(nullptr, "plan.txt", "the plan", 1));
    source.GetAttachments().Add(Embedded(nullptr, "map.png", "a map", 2));

    ASSERT_TRUE(pNote->CopyDocAttachments(source, false));
    const CTXAttachments& copied = pNote->GetData().GetAttachments();
    ASSERT_EQ(copied.Count(), 2);
    std::vector<std::string> names;
    for (CTXAttachments::Itr it(&copied); it.IsValid(); it.Next()) {
        const CTXAttachment* p = it.Current();
        EXPECT_EQ(p->GetType(), CTXAttachment::ATT_FILE);
        EXPECT_EQ(FileSystem::ExtractPath(p->GetFilePath()), FileSystem::ExtractPath(NoteFolder(pNote) + "/x"));
        long nLine = 0;
        long nColumn = 0;
        p->GetTextPosition(nLine, nColumn);
        EXPECT_EQ(nLine, 2);
        EXPECT_EQ(nColumn, 3);
        EXPECT_EQ(p->GetAbsTextPosition(), 40 + p->GetObjectId());
        names.push_back(p->GetFileName());
    }
    // The taken name gets a raised number; the file that held it stays.
    EXPECT_NE(names[0], "plan.txt");
    EXPECT_EQ(testsupport::ReadFile(NoteFolder(pNote) + "/" + names[0]), "the plan");
    EXPECT_EQ(names[1], "map.png");
    EXPECT_EQ(testsupport::ReadFile(NoteFolder(pNote) + "/map.png"), "a map");
    EXPECT_EQ(testsupport::ReadFile(NoteFolder(pNote) + "/plan.txt"), "already here");
    // The source keeps its own objects.
    EXPECT_EQ(source.GetAttachments().Count(), 2);
}

TEST_F(NoteDocAttachments, NothingToCopyChangesNothingAndFailuresRaise)
{
    CNoteNode* pNote = NoteInTheFile();
    pNote->SetBodyAsPlainText("text");
    const std::string before = pNote->GetData().GetPlainText();
    CMsgData empty;
    EXPECT_TRUE(pNote->CopyDocAttachments(empty, false));
    EXPECT_EQ(pNote->GetData().GetPlainText(), before);
    EXPECT_TRUE(pNote->GetData().GetAttachments().IsEmpty());

    CMsgData missing;
    missing.GetAttachments().Add(new CTXFileAttachment(nullptr, 1, m_csRoot + "/gone.txt"));
    EXPECT_THROW(pNote->CopyDocAttachments(missing, false), CQBXException);

    CMsgData one;
    one.GetAttachments().Add(Embedded(nullptr, "plan.txt", "the plan", 1));
    auto* pLoose = static_cast<CNoteNode*>(m_Doc.CreateNode(NT_NOTE, false));
    EXPECT_THROW(pLoose->CopyDocAttachments(one, false), CQBXException);
}

}  // namespace
