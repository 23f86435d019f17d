// Forms, fields, databases and records printed through their form windows
// on the PDF printer, read back with pdftotext -bbox and the pages' pixels
// with PIL: fields where they stand on screen (side by side, their gaps,
// a page started for one that does not fit), labels above or left of
// their boxes, no field without a label, boxes filled unless the
// environment wants white backgrounds, a long text wrapped whole above the
// next field, check, combo and date fields as they show; databases as a
// grid's note or record by record through the view's filter, records
// captioned with their place, and only with a form window. Printing raises
// no event.
#include "itempanes/FormPrintViews.h"
#include "itempanes/tests/PrintViewsFixture.h"
#include "itempanes/tests/formwnd_fixture.h"

#include "corestore/kinds/CompressedImage.h"
#include "corestore/tree/CaptionInfo.h"

#include "corestore/managers/FilterMgr.h"
#include "plaintools/WinDateTime.h"

#include "tests/support/testpdf.h"
#include "tests/support/testprocess.h"

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// The field kinds, as the fixture's database has them.
constexpr auto kText = static_cast<NODETYPE>(15);
constexpr auto kImage = static_cast<NODETYPE>(18);
constexpr auto kCombo = static_cast<NODETYPE>(19);
constexpr auto kCheck = static_cast<NODETYPE>(20);
constexpr auto kDate = static_cast<NODETYPE>(21);

using testsupport::CPdfWord;
using testsupport::Words;

// Screen pixels (96 an inch) in points.
double ScreenPt(int pixels) { return pixels * 72.0 / 96.0; }

using printviewstest::CWindowProvider;

class FormPrintViews : public FormFixture {
protected:
    FormPrintViews() : m_Provider(Doc(), Doc().GetContextManager().GetDefaultContext())
    {
        TerInstallPaperPainter();
        CPrintEngine::Reset();
        m_Options.SetFont("Font", "SummaryFont0", pagesettertest::TextFont());
        m_Options.SetNoteFont(pagesettertest::TextFont());
        m_pEnvironment = pagesettertest::NewPdfEnvironment();
        m_pEnvironment->m_bPrintCaptions = 0;
        m_pEnvironment->m_bColorsAsBlack = 0;
        m_pEnvironment->m_bWhiteFormBackground = 0;
        m_Environments.push_back(m_pEnvironment);
    }

    CFormBase* MakeForm(const std::string& caption)
    {
        auto* form = dynamic_cast<CFormBase*>(Doc().CreateNode(NT_FORM, true));
        form->SetCaption(caption);
        m_File.GetFileItem()->AddNode(form);
        return form;
    }
    // A field of the kind at that place on screen (the control's box).
    CDBField* Place(CFormBase& form, NODETYPE kind, const char* caption, FieldLabelPos label, RECT rect)
    {
        CDBField* field = form.AddField(kind);
        field->SetCaption(caption);
        field->SetLabelPos(label);
        field->GetViewData().SetWindowRect(rect);
        return field;
    }
    static void SetText(CDBField& field, const std::string& text, int record = 0)
    {
        CDBValue value = field.GetDBValue(record);
        value.SetValue(text, true);
        field.SetDBValue(record, value);
    }
    // The item printed through the window open on it (none: without one).
    std::string Print(const std::vector<CElement*>& items, const std::string& name)
    {
        m_Provider.m_pWnd = m_pWnd.get();
        m_Log.m_events.clear();
        const std::string path = m_sRoot + "/" + name + ".pdf";
        EXPECT_TRUE(printviewstest::PrintToPdf(Doc(), m_Environments, m_Provider, items, path));
        EXPECT_EQ(m_Log.m_events, std::vector<std::string>()) << "printing raised events";
        return path;
    }
    // A rich-text value: the words, one of them in red.
    static void SetRichText(CDBField& field, const std::string& words, const std::string& red)
    {
        const std::string rtf = "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}" + words + " {\\cf1 " + red +
                                "} " + words + "}";
        CMsgData body;
        body.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()),
                        words + " " + red + " " + words, true, true);
        CDBValue value = field.GetDBValue(0);
        field.SetDBValue(0, value.SetMsgValue(body, true));
    }
    static const CPdfWord* Find(const std::vector<CPdfWord>& words, const std::string& text)
    {
        auto found = std::find_if(words.begin(), words.end(), [&](const CPdfWord& w) { return w.text == text; });
        return found == words.end() ? nullptr : &*found;
    }

    CPrinterEnvironment* m_pEnvironment = nullptr;
    CEnvironments m_Environments;
    CWindowProvider m_Provider;
};

std::string ManyWords(const std::string& stem, int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += (i > 1 ? " " : "") + stem + std::to_string(i);
    return text;
}

// Fields side by side stay so; a long text wraps whole inside its box's
// width and the fields below it move down; labels lie above or left of
// their boxes; a field without a label is not printed; check, combo and
// date fields print what they show.
TEST_F(FormPrintViews, FieldsPrintAsOnScreenWithTheirLabelsAndValues)
{
    CFormBase* form = MakeForm("Order");
    CDBField* name = Place(*form, kText, "Name", flpTop, RECT {80, 40, 280, 64});
    CDBField* count = Place(*form, kText, "Count", flpLeft, RECT {380, 40, 480, 64});
    CDBField* notes = Place(*form, kText, "Notes", flpTop, RECT {80, 100, 480, 124});
    CDBField* done = Place(*form, kCheck, "Done", flpLeft, RECT {140, 150, 170, 174});
    CDBField* colour = Place(*form, kCombo, "Colour", flpLeft, RECT {300, 150, 400, 174});
    CDBField* due = Place(*form, kDate, "Due", flpTop, RECT {80, 220, 240, 244});
    CDBField* hidden = Place(*form, kText, "Hidden", flpNone, RECT {300, 220, 400, 244});
    SetText(*name, "Ada");
    SetText(*count, "Zwölf");
    SetText(*notes, ManyWords("Saat", 80));
    SetText(*hidden, "secret");
    CDBValue check = done->GetDBValue(0);
    done->SetDBValue(0, check.SetCheckValue(true, true));
    CDBValue list = colour->GetDefaultDBValue();
    list.SetComboList(std::vector<std::string> {"red", "green", "blue"}, false);
    colour->SetDefaultDBValue(list);
    CDBValue chosen = colour->GetDBValue(0);
    chosen.SetComboList(std::vector<std::string> {"red", "green", "blue"}, false);
    colour->SetDBValue(0, chosen.SetComboValue(1, true));
    CDBValue date = due->GetDBValue(0);
    due->SetDBValue(0, date.SetValue(CDate(2026, 3, 14), true));
    ASSERT_NE(Open<CFieldFormWnd>(form, RECT {0, 0, 600, 500}), nullptr);

    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(Print({form}, "form"));
    const CPdfWord* ada = Find(words, "Ada");
    const CPdfWord* zwoelf = Find(words, "Zwölf");
    ASSERT_TRUE(ada && zwoelf);
    EXPECT_NEAR(ada->yMin, zwoelf->yMin, 1.0) << "side by side";
    EXPECT_NEAR(zwoelf->xMin - ada->xMin, ScreenPt(300), 2.0);

    const CPdfWord* nameLabel = Find(words, "Name");
    const CPdfWord* countLabel = Find(words, "Count");
    ASSERT_TRUE(nameLabel && countLabel);
    EXPECT_NEAR(nameLabel->xMin, ada->xMin, 1.5) << "above its box, at its left";
    EXPECT_LT(nameLabel->yMax, ada->yMin);
    EXPECT_LT(ada->yMin - nameLabel->yMax, 6.0);
    EXPECT_NEAR(countLabel->yMin, zwoelf->yMin, 1.0) << "left of its box, at its top";
    EXPECT_LT(countLabel->xMax, zwoelf->xMin);
    EXPECT_LT(zwoelf->xMin - countLabel->xMax, 6.0);

    double lastNote = 0, noteRight = 0;
    for (int i = 1; i <= 80; ++i) {
        const CPdfWord* word = Find(words, "Saat" + std::to_string(i));
        ASSERT_NE(word, nullptr) << i;
        lastNote = std::max(lastNote, word->yMax);
        noteRight = std::max(noteRight, word->xMax);
    }
    EXPECT_LE(noteRight, ada->xMin + ScreenPt(400)) << "wrapped inside its box";
    const CPdfWord* ticked = Find(words, "\xE2\x98\x91");
    const CPdfWord* green = Find(words, "green");
    ASSERT_TRUE(ticked && green);
    EXPECT_GT(ticked->yMin, lastNote) << "below the long text";
    EXPECT_NEAR(ticked->yMin, green->yMin, 1.5);
    const std::string dueText = WinDateTime::GetDate(CDate(2026, 3, 14), 0);
    const CPdfWord* dueWord = Find(words, dueText);
    ASSERT_NE(dueWord, nullptr) << dueText;
    EXPECT_GT(dueWord->yMin, ticked->yMax);
    EXPECT_EQ(Find(words, "secret"), nullptr);
    EXPECT_EQ(Find(words, "Hidden"), nullptr);
}

// The bounds of the pixels of one colour on a page rendered at 96 dots an
// inch (so in screen pixels): "x0 y0 x1 y1", or "none".
std::string ColourBounds(const std::string& png, const std::string& test)
{
    const std::string script = "import sys\n"
                               "from PIL import Image\n"
                               "im = Image.open(sys.argv[1]).convert('RGB')\n"
                               "w, h = im.size\n"
                               "px = im.load()\n"
                               "pts = [(x, y) for y in range(h) for x in range(w) if (lambda r, g, b: " +
                               test + ")(*px[x, y])]\n"
                               "print('none' if not pts else '%d %d %d %d' % (min(p[0] for p in pts), min(p[1] for p "
                               "in pts), max(p[0] for p in pts) + 1, max(p[1] for p in pts) + 1))\n";
    std::string out;
    EXPECT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", script, png}, &out), 0) << out;
    return out.substr(0, out.find('\n'));
}

// A rich-text field prints through the editor: its formatting (a red
// word, where pdftotext finds the word), every word of a long text inside
// its box's width, the next field below it. An image field prints its
// picture fitted into its box, proportions kept and centred; one without
// a picture prints its frame only.
TEST_F(FormPrintViews, RichTextAndImageFieldsPrintTheirFormattingAndPicture)
{
    CFormBase* form = MakeForm("Album");
    CDBField* memo = Place(*form, kText, "Memo", flpTop, RECT {80, 40, 380, 64});
    CDBField* after = Place(*form, kText, "After", flpTop, RECT {80, 100, 380, 124});
    CDBField* photo = Place(*form, kImage, "Photo", flpTop, RECT {80, 160, 280, 260});
    Place(*form, kImage, "Blank", flpTop, RECT {300, 160, 400, 260});
    SetRichText(*memo, ManyWords("Wort", 60), "Rotwort");
    SetText(*after, "Danach");
    CCompressedImage picture;
    ASSERT_TRUE(picture.CreateFromScratch(60, 20, RGB(0, 0, 255), CCompressedImage::PNG_IMAGE));
    CDBValue value = photo->GetDBValue(0);
    photo->SetDBValue(0, value.SetValue(picture, true));
    ASSERT_NE(Open<CFieldFormWnd>(form, RECT {0, 0, 600, 500}), nullptr);

    const std::string pdf = Print({form}, "richimage");
    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(pdf);
    const CPdfWord* memoLabel = Find(words, "Memo");
    const CPdfWord* red = Find(words, "Rotwort");
    const CPdfWord* danach = Find(words, "Danach");
    ASSERT_TRUE(memoLabel && red && danach);
    double lastWord = 0, right = 0;
    for (int i = 1; i <= 60; ++i) {
        const std::string word = "Wort" + std::to_string(i);
        EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const CPdfWord& w) { return w.text == word; }), 2)
            << word;
    }
    for (const CPdfWord& word : words) {
        if (word.text.rfind("Wort", 0) == 0) {
            lastWord = std::max(lastWord, word.yMax);
            right = std::max(right, word.xMax);
        }
    }
    EXPECT_LE(right, memoLabel->xMin + ScreenPt(300) + 1.0) << "wrapped inside its box";
    EXPECT_GT(lastWord - memoLabel->yMax, ScreenPt(60)) << "many lines";
    EXPECT_GT(danach->yMin, lastWord) << "the next field below the text";

    const std::string png = testsupport::RenderPdfPage(pdf, 1, 96, pdf + ".page");
    ASSERT_FALSE(png.empty());
    std::istringstream redBox(ColourBounds(png, "r > 180 and g < 90 and b < 90"));
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    ASSERT_TRUE(redBox >> x0 >> y0 >> x1 >> y1) << "the red word is red";
    // Points to pixels at 96 dots an inch.
    const double k = 96.0 / 72.0;
    EXPECT_NEAR(x0, red->xMin * k, 3.0);
    EXPECT_NEAR(x1, red->xMax * k, 3.0);
    EXPECT_GT(y1, red->yMin * k);
    EXPECT_LT(y0, red->yMax * k);

    // The 60 x 20 picture in a 200 x 100 box (less its frame's pixel):
    // 198 wide and 66 high, in the box's middle.
    const CPdfWord* photoLabel = Find(words, "Photo");
    ASSERT_NE(photoLabel, nullptr);
    std::istringstream blueBox(ColourBounds(png, "b > 180 and r < 90 and g < 90"));
    ASSERT_TRUE(blueBox >> x0 >> y0 >> x1 >> y1) << "the picture is there";
    EXPECT_NEAR(x1 - x0, 198, 3.0);
    EXPECT_NEAR(y1 - y0, 66, 3.0);
    EXPECT_NEAR(x0, photoLabel->xMin * k + 1, 3.0);
    const double boxTop = danach->yMin * k + (160 - 100);
    EXPECT_NEAR(y0 - boxTop, (100 - 66) / 2.0, 4.0) << "centred in its box";
    EXPECT_LT(x1, photoLabel->xMin * k + 200 + 2) << "the blank field's box has none";
}

// A rich-text field whose text runs over the page end goes on at the next
// page's top; the field after it follows its end there.
TEST_F(FormPrintViews, ARichTextFieldGoesOnOverThePageEnd)
{
    CFormBase* form = MakeForm("Lang");
    SetText(*Place(*form, kText, "First", flpLeft, RECT {80, 20, 280, 44}), "Anfang");
    CDBField* memo = Place(*form, kText, "Memo", flpLeft, RECT {80, 620, 380, 644});
    SetText(*Place(*form, kText, "After", flpLeft, RECT {80, 660, 380, 684}), "Danach");
    SetRichText(*memo, ManyWords("Wort", 150), "Rotwort");
    ASSERT_NE(Open<CFieldFormWnd>(form, RECT {0, 0, 600, 500}), nullptr);
    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(Print({form}, "richpages"));
    const CPdfWord* danach = Find(words, "Danach");
    ASSERT_NE(danach, nullptr);
    int pageOne = 0, pageTwo = 0;
    double lastOnTwo = 0;
    for (int i = 1; i <= 150; ++i) {
        const std::string word = "Wort" + std::to_string(i);
        EXPECT_EQ(std::count_if(words.begin(), words.end(), [&](const CPdfWord& w) { return w.text == word; }), 2)
            << word;
    }
    for (const CPdfWord& word : words) {
        if (word.text.rfind("Wort", 0) != 0)
            continue;
        (word.page == 1 ? pageOne : pageTwo) += 1;
        if (word.page == 2)
            lastOnTwo = std::max(lastOnTwo, word.yMax);
    }
    EXPECT_GT(pageOne, 0);
    EXPECT_GT(pageTwo, 0) << "went on over the page end";
    EXPECT_EQ(danach->page, 2);
    EXPECT_GT(danach->yMin, lastOnTwo);
    EXPECT_LT(danach->yMin - lastOnTwo, ScreenPt(16) + 20);
}

// A field that does not fit below the print position starts a new page at
// its top, and the fields after it keep their gaps from it.
TEST_F(FormPrintViews, AFieldThatDoesNotFitStartsAPageAndTheGapsAfterItStay)
{
    CFormBase* form = MakeForm("Long");
    SetText(*Place(*form, kText, "A", flpLeft, RECT {80, 20, 280, 44}), "first");
    SetText(*Place(*form, kText, "B", flpLeft, RECT {80, 1020, 280, 1044}), "second");
    SetText(*Place(*form, kText, "C", flpLeft, RECT {80, 1124, 280, 1148}), "third");
    ASSERT_NE(Open<CFieldFormWnd>(form, RECT {0, 0, 600, 500}), nullptr);
    std::vector<testsupport::CPdfPageBox> pages;
    const std::vector<CPdfWord> words = testsupport::ReadPdfWords(Print({form}, "pages"), &pages);
    const CPdfWord* first = Find(words, "first");
    const CPdfWord* second = Find(words, "second");
    const CPdfWord* third = Find(words, "third");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->page, 1);
    EXPECT_EQ(second->page, 2);
    EXPECT_EQ(third->page, 2);
    EXPECT_NEAR(second->yMin, first->yMin, 1.0) << "at the top of the page, as the first was";
    EXPECT_NEAR(third->yMin - second->yMin, ScreenPt(104), 1.5);
}

// Each box is filled with its colour, unless the environment asks for
// white form backgrounds.
TEST_F(FormPrintViews, BoxesAreFilledWithTheirColourUnlessWhiteIsAskedFor)
{
    CFormBase* form = MakeForm("Coloured");
    CDBField* field = Place(*form, kText, "Red", flpLeft, RECT {100, 20, 300, 60});
    field->SetBackgroundIndex(static_cast<OURCOLOR>(9));
    ASSERT_NE(Open<CFieldFormWnd>(form, RECT {0, 0, 600, 500}), nullptr);
    const char* const script = R"(import sys
from PIL import Image
im = Image.open(sys.argv[1]).convert('RGB')
print(sum(1 for r, g, b in im.getdata() if r > 200 and g < 60 and b < 60))
)";
    for (int white = 0; white <= 1; ++white) {
        SCOPED_TRACE(white);
        m_pEnvironment->m_bWhiteFormBackground = white;
        const std::string pdf = Print({form}, "colour" + std::to_string(white));
        const std::string png = testsupport::RenderPdfPage(pdf, 1, 48, pdf + ".page");
        ASSERT_FALSE(png.empty());
        std::string out;
        ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", script, png}, &out), 0) << out;
        const int red = std::stoi(out);
        // The box is 200 by 40 screen pixels, 100 by 20 at 48 dots an inch.
        if (white)
            EXPECT_EQ(red, 0);
        else
            EXPECT_GT(red, 100 * 20 * 8 / 10);
    }
}

// A database in grid mode prints its conversion into a note; otherwise
// its records, through the view's filter, each as text; the document is as
// it was.
TEST_F(FormPrintViews, DatabasesPrintAsAGridOrRecordByRecordThroughTheFilter)
{
    CDBField* name = m_pDatabase->GetField(0);
    ASSERT_EQ(m_pDatabase->GetCountRecord(), 2);
    m_pDatabase->AddRecord();
    SetText(*name, "Anemone", 0);
    SetText(*name, "Begonie", 1);
    SetText(*name, "Clematis", 2);
    const int children = m_pDatabase->GetChildrenCount(0);
    ASSERT_NE(Open<CDatabaseWnd>(m_pDatabase, RECT {0, 0, 600, 500}), nullptr);

    std::vector<std::string> words = Words(testsupport::ReadPdfText(Print({m_pDatabase}, "records")));
    auto has = [&](const std::string& word) { return std::count(words.begin(), words.end(), word); };
    const std::vector<std::string> order = {"Anemone", "Begonie", "Clematis"};
    std::vector<std::string> printed;
    std::copy_if(words.begin(), words.end(), std::back_inserter(printed),
                 [&](const std::string& w) { return std::find(order.begin(), order.end(), w) != order.end(); });
    EXPECT_EQ(printed, order) << "each record once, in order";

    CQBXContext* context = Doc().GetContextManager().GetDefaultContext();
    CQBFilter* filter = Doc().GetFilterManager().CreateFilter();
    filter->AddNode(m_pDatabase->GetRecord(1)->GetID(), nullptr, true);
    context->SetFilterID(filter->GetID());
    context->SetFiltering(true);
    words = Words(testsupport::ReadPdfText(Print({m_pDatabase}, "filtered")));
    EXPECT_EQ(has("Begonie"), 1);
    EXPECT_EQ(has("Anemone") + has("Clematis"), 0);
    context->SetFiltering(false);

    m_pDatabase->SetGridMode(true);
    const std::string grid = testsupport::ReadPdfText(Print({m_pDatabase}, "grid"));
    EXPECT_NE(grid.find("Name,Count,Price"), std::string::npos) << grid;
    EXPECT_NE(grid.find("Anemone,"), std::string::npos) << grid;
    EXPECT_NE(grid.find("Clematis,"), std::string::npos) << grid;
    EXPECT_EQ(grid.find("Name:"), std::string::npos) << "one note, no records: " << grid;
    EXPECT_EQ(m_pDatabase->GetChildrenCount(0), children);
}

// A record's caption is its form's, then " - ", its place and the number
// of records of the form.
TEST_F(FormPrintViews, ARecordsCaptionIsItsFormsWithItsPlace)
{
    for (int i = 0; i < 8; ++i)
        m_pDatabase->AddRecord();
    const int count = m_pDatabase->GetCountRecord();
    ASSERT_EQ(count, 10);
    for (int i : {0, 2, 9}) {
        CRecordPrintView view(*m_pDatabase->GetRecord(i), m_Provider);
        CCaptionInfo info;
        ASSERT_EQ(view.GetCaptionInfo(info), 1);
        EXPECT_EQ(info.GetCaption(), "Stock - " + std::to_string(i + 1) + "/10");
    }
}

// A record prints as text only with its form window; without one its
// caption alone, and the job goes on to the next item.
TEST_F(FormPrintViews, ARecordPrintsOnlyWithItsFormWindow)
{
    m_pEnvironment->m_bPrintCaptions = 1;
    SetText(*m_pDatabase->GetField(0), "Anemone", 0);
    CNoteNode* after = AddNote("Afterwards");
    CElement* record = m_pDatabase->GetRecord(0);
    const std::string alone = testsupport::ReadPdfText(Print({record, after}, "alone"));
    SCOPED_TRACE(alone);
    std::vector<std::string> words = Words(alone);
    EXPECT_EQ(std::count(words.begin(), words.end(), "Anemone"), 0);
    EXPECT_EQ(std::count(words.begin(), words.end(), "1/2"), 1) << "its caption";
    EXPECT_EQ(std::count(words.begin(), words.end(), "Afterwards"), 1) << "the job went on";

    ASSERT_NE(Open<CDatabaseWnd>(m_pDatabase, RECT {0, 0, 600, 500}), nullptr);
    words = Words(testsupport::ReadPdfText(Print({record}, "withwindow")));
    EXPECT_EQ(std::count(words.begin(), words.end(), "Anemone"), 1);
}

}  // namespace
