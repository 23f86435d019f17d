// A form's or database's values merged into a rich-text template: one
// document a record, by the "{Caption}" and "@1".."@9" markers, each value
// on one line; what unrtf reads of the documents made.
#include "itempanes/FormMergeContext.h"

#include "itempanes/tests/window_fixture.h"

#include "corestore/kinds/DBField.h"
#include "corestore/kinds/DBValue.h"
#include "corestore/kinds/FileNode.h"
#include "corestore/kinds/FormBase.h"
#include "corestore/texts/MsgData.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace itempanes_test;

namespace {

// Values of a database or a form are merged into RTF templates through CFormMergeContext, and the
// documents made are checked. Table builds a database in the fixture's data file, and MergeAll
// calls CreateOneDocument with a fresh template until it returns false. The results are compared
// as plain text or, in one test, after the unrtf program has read them. The context holds the
// place in the records: a successful call uses up one record, so the order of calls on one context
// matters.
CMsgData Rtf(const std::string& rtf)
{
    CMsgData data(CMsgData::MDT_RTF);
    data.SetRTFData(reinterpret_cast<const BYTE*>(rtf.data()), static_cast<DWORD>(rtf.size()), "", true, true);
    return data;
}

// The string is built with an explicit length, so a zero byte in the body would not cut it short.
std::string Bytes(const CMsgData& data)
{
    CRowBytes body;
    data.GetBuffer(body);
    return std::string(reinterpret_cast<const char*>(body.GetBuffer()), body.GetBufferSize());
}

class FormMerge : public WindowFixture {
protected:
    // The context takes an owner window, so one is created before a test body runs.
    FormMerge() { m_Owner.CreateEx(0, 0, "owner", RECT{0, 0, 100, 100}, nullptr, 0); }
    // A database of text fields with those captions and one record a row.
    CDataBaseNode* Table(const std::vector<std::string>& captions, const std::vector<std::vector<std::string>>& rows)
    {
        auto* base = dynamic_cast<CDataBaseNode*>(Doc().CreateNode(NT_DATABASE, true));
        m_File.GetFileItem()->AddNode(base);
        for (const std::string& caption : captions)
            base->AddField(static_cast<NODETYPE>(15))->SetCaption(caption);
        // Looping on the count gives the right number of records even when a new database already
        // holds one.
        while (base->GetCountRecord() < static_cast<int>(rows.size()))
            base->AddRecord();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // A row may have fewer values than there are captions; the remaining fields stay as
            // they were created.
            for (std::size_t f = 0; f < rows[r].size(); ++f) {
                CDBField* field = base->GetField(static_cast<int>(f));
                CDBValue value = field->GetDBValue(static_cast<int>(r));
                CMsgData text(CMsgData::MDT_TEXT);
                text.SetTextData(rows[r][f].c_str(), false, true);
                value.SetMsgValue(text, true);
                // The text was set in a local value, so it has to be written back to the record.
                field->SetDBValue(static_cast<int>(r), value);
            }
        }
        return base;
    }
    // The documents merged from the template until the source has none left.
    std::vector<CMsgData> MergeAll(CFormMergeContext& context, const std::string& rtf)
    {
        std::vector<CMsgData> made;
        // The bound ends the loop even if the context never runs out; a source with more than 20
        // records would be cut off here.
        for (int guard = 0; guard < 20; ++guard) {
            // A new copy each round, because CreateOneDocument replaces the markers in the
            // document it is given.
            CMsgData document = Rtf(rtf);
            if (!context.CreateOneDocument(document, false))
                break;
            made.push_back(document);
        }
        return made;
    }
    CWnd m_Owner;
};

TEST_F(FormMerge, EachRecordGivesOneDocumentThenNoMoreAndUnrtfReadsItsValuesOnOneLine)
{
    CDataBaseNode* base = Table({"Name", "City"}, {{"Ann", "Rome"}, {"Bob", "Oslo\r\nNorth"}, {"Cy", "Lima  "}});
    CFormMergeContext context(m_Owner, *base, 0);
    EXPECT_TRUE(context.SourceIsDB());
    // In RTF a bare brace opens a group, so the marker's braces are escaped. The template uses
    // both ways to name a field: by caption and by number.
    const std::vector<CMsgData> made = MergeAll(context, "{\\rtf1\\ansi Dear \\{Name\\}, of @2.\\par}");
    ASSERT_EQ(made.size(), 3u);
    const std::string folder = testsupport::MakeTempFolder("formmerge");
    // The line break in Bob's city becomes one blank, and the blanks after Lima are dropped before
    // the full stop.
    const char* const expected[] = {"Dear Ann, of Rome.", "Dear Bob, of Oslo North.", "Dear Cy, of Lima."};
    for (std::size_t i = 0; i < made.size(); ++i) {
        EXPECT_EQ(made[i].GetType(), CMsgData::MDT_RTF);
        const std::string path = folder + "/doc" + std::to_string(i) + ".rtf";
        testsupport::WriteFile(path, Bytes(made[i]));
        // Needs unrtf on the path: a shell that cannot find it returns a nonzero status, and the
        // test fails rather than skips.
        ASSERT_EQ(std::system(("unrtf --text " + path + " > " + path + ".txt 2>/dev/null").c_str()), 0);
        const std::string text = testsupport::ReadFile(path + ".txt");
        // Searched for inside the text, since unrtf may put lines of its own around it.
        EXPECT_NE(text.find(expected[i]), std::string::npos) << text;
    }
    CMsgData more = Rtf("{\\rtf1 @1}");
    EXPECT_FALSE(context.CreateOneDocument(more, false)) << "no record is left";
}

TEST_F(FormMerge, AStartRecordAndPartsOfOneDocumentShareTheirRecord)
{
    CDataBaseNode* base = Table({"Name"}, {{"Ann"}, {"Bob"}, {"Cy"}});
    // The start record counts from 0, so Ann is passed over.
    CFormMergeContext context(m_Owner, *base, 1);
    std::vector<CMsgData> parts = {Rtf("{\\rtf1 head @1}"), Rtf("{\\rtf1 body @1}")};
    // Both parts go in with one call and take the same record; two separate calls would have given
    // Bob and then Cy.
    ASSERT_TRUE(context.CreateOneDocument(parts));
    EXPECT_EQ(parts[0].GetPlainText(), "head Bob");
    EXPECT_EQ(parts[1].GetPlainText(), "body Bob");
    EXPECT_EQ(MergeAll(context, "{\\rtf1 @1}").size(), 1u) << "Cy, and then none";
}

TEST_F(FormMerge, CaptionMarkersKeepTheirWidthAndOnlyTheFirstNineFieldsHaveNumbers)
{
    // The empty caption makes the second field reachable by "@2" alone.
    std::vector<std::string> captions = {"Name", ""};
    std::vector<std::string> values = {"Al", "second"};
    // Adds F3 to F10, ten fields in all, one more than the numbered markers can reach.
    for (int i = 3; i <= 10; ++i) {
        captions.push_back("F" + std::to_string(i));
        values.push_back("v" + std::to_string(i));
    }
    CDataBaseNode* base = Table(captions, {values});
    CFormMergeContext context(m_Owner, *base, 0);
    // Five blanks follow Name inside its marker, so "Al" is filled up with three blanks to five
    // characters; the length of the caption itself does not count.
    const std::vector<CMsgData> made =
        MergeAll(context, "{\\rtf1 [\\{Name     \\}] [@2] [@9] [\\{F10\\}] [@10]}");
    ASSERT_EQ(made.size(), 1u);
    // A value is padded to the width that stood after the caption; the
    // field without a caption is reached by its number only; "@10" is "@1"
    // and a 0.
    EXPECT_EQ(made[0].GetPlainText(), "[Al   ] [second] [v9] [v10] [Al0]");
}

TEST_F(FormMerge, AFormIsOneDocument)
{
    auto* form = dynamic_cast<CFormBase*>(Doc().CreateNode(NT_FORM, true));
    m_File.GetFileItem()->AddNode(form);
    CDBField* field = form->AddField(static_cast<NODETYPE>(15));
    field->SetCaption("Title");
    // A form has a single set of values, read and written as record 0.
    CDBValue value = field->GetDBValue(0);
    CMsgData text(CMsgData::MDT_TEXT);
    text.SetTextData("Memo", false, true);
    value.SetMsgValue(text, true);
    field->SetDBValue(0, value);
    // No start record is passed for a form.
    CFormMergeContext context(m_Owner, *form);
    EXPECT_FALSE(context.SourceIsDB());
    CMsgData document = Rtf("{\\rtf1 \\{Title\\}}");
    ASSERT_TRUE(context.CreateOneDocument(document, false));
    EXPECT_EQ(document.GetPlainText(), "Memo");
}

}  // namespace
