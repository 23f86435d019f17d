// The print views of e-mail, deliveries and filters on the PDF printer,
// read back with pdftotext: alone each prints its conversion into a note
// (an e-mail's header fields, then its body), captions only when the
// summary asks for them; with the selection as the range an e-mail prints
// only the selected characters of its body, in a preview too, and a
// delivery or a filter its whole conversion. Printing leaves the document
// as it was.
#include "itempanes/MailPrintViews.h"
#include "itempanes/tests/PrintViewsFixture.h"

#include "corestore/mail/DeliveryNode.h"
#include "corestore/mail/EMailNode.h"
#include "corestore/mail/EmailFilterNode.h"

#include "tests/support/testpdf.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testsupport::Words;

class MailPrintViews : public printviewstest::PrintViewsTest {
protected:
    MailPrintViews()
    {
        m_pEnvironment->m_bPrintCaptions = 0;
        m_pEmail = static_cast<CEmailNode*>(Add(m_pTopic, NT_EMAIL, "Seeds"));
        m_pEmail->SetTo("ada@example.org");
        m_pEmail->SetFrom("bob@example.org");
        m_pEmail->SetSubject("Seeds");
        m_pEmail->SetBodyAsPlainText("one two three four eight");
        m_pDelivery = static_cast<CDeliveryNode*>(Add(m_pTopic, NT_DELIVERY, "Ada"));
        m_pDelivery->SetFirstName("Adelheid");
        m_pDelivery->SetLastName("Gärtner");
        m_pFilter = static_cast<CEmailFilterNode*>(Add(m_pTopic, NT_EMAIL_FILTER, "Catalogues"));
        m_pFilter->SetText("Saatgutkatalog");
    }

    // The item printed alone with the selection as the range (characters
    // 4 to 13 of a body); the PDF's words.
    std::vector<std::string> PrintSelection(CElement& item, const std::string& name, CDC* preview = nullptr)
    {
        ClearEvents();
        CPrintEngine engine(m_Doc, pagesettertest::TextFont(), m_Environments, 0);
        SelectCharacters(engine, 4, 13);
        engine.SetPrintViewProvider(&m_Provider);
        const std::string path = m_Folder + "/" + name + ".pdf";
        engine.SetOutputFile(path);
        CNodePrintView* pView = m_Provider.GetNodePrintView(item.GetID());
        EXPECT_NE(pView, nullptr);
        if (!pView)
            return {};
        EXPECT_TRUE(engine.StartPrinting(name.c_str(), false, preview));
        EXPECT_EQ(pView->Print(engine), 1);
        if (preview) {
            CNodePreviewPageInfoHash* hash = engine.GetPreviewHash(false);
            EXPECT_TRUE(hash && hash->GetPreviewPageInfoMap(item.GetID(), false))
                << "the message's preview pages are recorded";
        }
        engine.EndPrinting();
        m_Provider.Clear();
        EXPECT_EQ(Events(), std::vector<std::string>()) << "printing raised events";
        return preview ? std::vector<std::string>() : Words(testsupport::ReadPdfText(path));
    }

    CEmailNode* m_pEmail = nullptr;
    CDeliveryNode* m_pDelivery = nullptr;
    CEmailFilterNode* m_pFilter = nullptr;
};

// Each view prints its item's conversion, once and in print order; the
// e-mail's header fields before its body.
TEST_F(MailPrintViews, EachPrintsItsConversionAloneHeaderFieldsBeforeTheBody)
{
    const std::string path = PrintJob({m_pEmail, m_pDelivery, m_pFilter}, "mail");
    const std::string text = testsupport::ReadPdfText(path);
    SCOPED_TRACE(text);
    const std::vector<std::string> words = Words(text);
    auto at = [&](const std::string& word) {
        EXPECT_EQ(std::count(words.begin(), words.end(), word), 1) << word;
        return std::find(words.begin(), words.end(), word) - words.begin();
    };
    const std::vector<std::string> order = {"ada@example.org", "bob@example.org", "Seeds", "one", "eight",
                                            "Adelheid", "Gärtner", "Saatgutkatalog"};
    for (std::size_t i = 1; i < order.size(); ++i)
        EXPECT_LT(at(order[i - 1]), at(order[i])) << order[i - 1] << " before " << order[i];
    EXPECT_EQ(m_pTopic->GetChildrenCount(), 3) << "no temporary note stays";
}

// With "SummaryCaptionsOnly" the conversion gives the captions alone.
TEST_F(MailPrintViews, CaptionsOnlyPrintsTheCaptionsAlone)
{
    m_DefaultOptions.SetFlag("Summary", "SummaryCaptionsOnly", true);
    const std::vector<std::string> words = Words(testsupport::ReadPdfText(PrintJob({m_pEmail}, "captions")));
    EXPECT_EQ(words, std::vector<std::string> {"Seeds"});
}

// Only an e-mail takes the selection road: its body's characters 4 to 13;
// a delivery and a filter print their whole conversion.
TEST_F(MailPrintViews, OnlyAnEmailPrintsTheSelectedCharacters)
{
    EXPECT_EQ(PrintSelection(*m_pEmail, "email"), (std::vector<std::string> {"two", "three"}));
    const struct {
        CElement* item;
        const char* word;
    } rows[] = {{m_pDelivery, "Adelheid"}, {m_pFilter, "Saatgutkatalog"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.word);
        const std::vector<std::string> words = PrintSelection(*row.item, row.word);
        EXPECT_NE(std::find(words.begin(), words.end(), row.word), words.end());
    }
}

// A preview of the selection prints through the editor too, its pages
// kept for the message.
TEST_F(MailPrintViews, APreviewOfTheSelectionRecordsTheMessagesPages)
{
    CDC screen;
    ASSERT_TRUE(screen.CreateCompatibleDC(nullptr));
    HBITMAP bitmap = CreateCompatibleBitmap(screen.m_hDC, 300, 400);
    HGDIOBJ old = SelectObject(screen.m_hDC, bitmap);
    PrintSelection(*m_pEmail, "preview", &screen);
    SelectObject(screen.m_hDC, old);
    DeleteObject(bitmap);
}

}  // namespace
