// The dBASE export's rules for names, lengths, line breaks and memo blocks,
// read back from the bytes it wrote; the memo question through the prompt
// seam, whose Cancel leaves no table behind.
#include "corestore/kinds/ExportDBF.h"
#include "corestore/kinds/DBField.h"
#include "foundation/QBXException.h"
#include "platform/ui/prompt.h"

#include "corestore/tests/support/ModelFixture.h"
#include "tests/support/faultfs.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Binary mode keeps line breaks and control bytes as they were written. A file that cannot be
// opened gives an empty string and no error, so the caller's checks have to notice it.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One column of the table. The kind is cast to NODETYPE when the field is made, and values holds
// one text per record, counted from the first record; a list shorter than the others leaves its
// remaining cells unset.
struct FieldSpec {
    int kind;
    std::string caption;
    std::vector<std::string> values;
};

// The folder is declared before the table path because the path is built from it, and members are
// initialised in order of declaration.
class ExportDBF : public testsupport::ModelTest {
protected:
    ExportDBF() : m_Folder(testsupport::MakeTempFolder("exportdbf")), m_Table(m_Folder + "/out.dbf") {}

    // A database of the fields, with as many records as the longest list.
    CElement* Database(const std::vector<FieldSpec>& specs)
    {
        CElement* pBase = Make(NT_DATABASE, "base");
        std::size_t nRecords = 0;
        for (const FieldSpec& spec : specs)
            nRecords = std::max(nRecords, spec.values.size());
        for (std::size_t i = 0; i < nRecords; ++i)
            Add(pBase, NT_DB_RECORD);
        for (const FieldSpec& spec : specs) {
            // The cast result is used unchecked, so a spec's kind must be one whose node is a
            // CDBField.
            auto* pField = dynamic_cast<CDBField*>(Add(pBase, static_cast<NODETYPE>(spec.kind), spec.caption));
            // Gives the field a cell for every record before the loop writes by index. Without it
            // a field could hold fewer cells than its list has values.
            pField->AdjustSize(static_cast<int>(nRecords));
            for (std::size_t i = 0; i < spec.values.size(); ++i)
                pField->GetaDBValue()[i].SetCommonValue(spec.values[i]);
        }
        return pBase;
    }
    // A dBASE header is 32 bytes, followed by 32 bytes for each field. Field 2, counted from zero,
    // therefore starts at 32 + 64 = 96.
    std::string Descriptor(const std::string& table, int i) { return table.substr(32 + 32 * i, 32); }
    // The name takes the first 11 bytes of the descriptor and ends at the first zero. Were there
    // no zero, find would give npos and all 11 bytes would be returned, so an unterminated name
    // shows up as a mismatch.
    std::string Name(const std::string& table, int i)
    {
        std::string d = Descriptor(table, i).substr(0, 11);
        return d.substr(0, d.find('\0'));
    }

    ui::CScopedHeadlessPrompt m_Prompt;
    std::string m_Folder, m_Table;
};

// Blanks are dropped and the rest is cut to 10 characters: "OrderNumber" becomes "OrderNumbe". An
// empty caption takes its position counted from one, here Field3. Three captions shorten to
// "CustomerNa"; the first keeps it, and the later ones give up two characters for ~1 and ~2,
// staying at 10. Umlauts become single DOS code page bytes, and the euro sign, which has none,
// becomes a question mark. The last "e" of the sixth name is a separate literal because it would
// otherwise be read as part of the hex escape.
TEST_F(ExportDBF, NamesFromCaptions)
{
    CElement* pBase = Database({{15, "  Order   Number ", {"1"}},
                                {15, "Second", {"x"}},
                                {15, "", {"y"}},
                                {15, "Customer Name A", {}},
                                {15, "CustomerNameB", {}},
                                {15, "CustomerNaX", {}},
                                {15, "Größe", {}},
                                {15, "€uro", {}}});
    CExportDBF exporter(pBase, m_Table);
    ASSERT_TRUE(exporter.Export());
    const std::string table = ReadAll(m_Table);
    const std::vector<std::string> names {"OrderNumbe", "Second", "Field3", "CustomerNa", "Customer~1",
                                          "Customer~2", "Gr\x94\xE1" "e", "?uro"};
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        EXPECT_EQ(Name(table, i), names[static_cast<std::size_t>(i)]) << i;
    // The byte that closes the descriptors follows directly after the eighth one, at offset 32 +
    // 256 = 288.
    EXPECT_EQ(table[32 + 32 * 8], '\x0D');
}

TEST_F(ExportDBF, LengthsCutsAndLineBreaks)
{
    // No keeps "Breaks" a character field. Its inner line break becomes one space and the trailing
    // one vanishes, so "a\r\nb\r\n" is stored as "a b" and the field is 3 wide.
    m_Prompt.QueueAnswer(IDNO);
    CElement* pBase = Database({{15, "Long", {std::string(300, 'L'), "short"}},
                                {15, "Empty", {"", ""}},
                                {15, "Breaks", {"a\r\nb\r\n", "c"}},
                                {18, "Picture", {}},
                                {20, "Ticked", {"1", "0"}},
                                {16, "Number", {"3.5", "-12"}}});
    CExportDBF exporter(pBase, m_Table);
    ASSERT_TRUE(exporter.Export());
    ASSERT_EQ(m_Prompt.GetRecords().size(), 1u);
    EXPECT_NE(m_Prompt.GetRecords()[0].text.find("Breaks\nThis field contains multiple paragraphs at record number 0."),
              std::string::npos);
    const std::string table = ReadAll(m_Table);
    // The picture takes no descriptor.
    const int nFields = 5;
    // The header length is a 16-bit value with the low byte first: 32 * 5 + 33 = 193. The casts
    // are needed because 193 would turn negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(table[8]) | static_cast<unsigned char>(table[9]) << 8, 32 * nFields + 33);
    // Byte 16 of a descriptor is the field width. The 300 characters are cut to 255, the most that
    // one byte can express, and the field with only empty values still gets a width of 1.
    EXPECT_EQ(static_cast<unsigned char>(Descriptor(table, 0)[16]), 255);
    EXPECT_EQ(static_cast<unsigned char>(Descriptor(table, 1)[16]), 1);
    EXPECT_EQ(Descriptor(table, 2)[11], 'C');
    EXPECT_EQ(static_cast<unsigned char>(Descriptor(table, 2)[16]), 3);
    EXPECT_EQ(Descriptor(table, 3)[11], 'L');
    EXPECT_EQ(Descriptor(table, 4)[11], 'N');
    // Three decimals for the whole column. The widest value, "-12.000", takes 7 characters, so
    // "3.5" is stored as "3.500" with two spaces in front.
    EXPECT_EQ(Descriptor(table, 4)[17], 3);
    const int nNumber = static_cast<unsigned char>(Descriptor(table, 4)[16]);
    EXPECT_EQ(nNumber, 7);
    // The leading 1 is the deletion flag, a space for a live record. The sum is 268, which no
    // longer fits into one byte, so the check that follows also covers the high byte.
    const std::size_t nRecordLength = 1 + 255 + 1 + 3 + 1 + nNumber;
    EXPECT_EQ(static_cast<unsigned char>(table[10]) | static_cast<unsigned char>(table[11]) << 8, nRecordLength);
    const std::string first = table.substr(32 * nFields + 33, nRecordLength);
    EXPECT_EQ(first, " " + std::string(255, 'L') + " " + "a b" + "T" + "  3.500");
    // Runs to the end of the file, so the comparison also proves that nothing follows the last
    // record.
    const std::string second = table.substr(32 * nFields + 33 + nRecordLength);
    EXPECT_EQ(second, " short" + std::string(250, ' ') + " " + "c  " + "F" + "-12.000");
}

// A memo block is 512 bytes and a text is closed by 0x1A. The first text is 511 bytes plus the
// mark, exactly block 1. The second is 512 plus the mark, 513 in all, and so takes blocks 2 and 3.
// The empty text takes no block, and the fourth lands in block 4.
TEST_F(ExportDBF, MemoBlocksAtTheBoundary)
{
    m_Prompt.QueueAnswer(IDYES);
    CElement* pBase = Database({{15, "Memo", {std::string(510, 'a') + "\n", std::string(511, 'b') + "\n", "", "x\ny"}}});
    {
        CExportDBF exporter(pBase, m_Table);
        ASSERT_TRUE(exporter.Export());
    }
    const std::string table = ReadAll(m_Table);
    EXPECT_EQ(static_cast<unsigned char>(table[0]), 0x83);
    // With a single field the records start at 32 + 32 + 1 = 65. Each is a flag and a block number
    // set right in 10 characters; the empty memo leaves those 10 blank.
    const std::string records = table.substr(65);
    EXPECT_EQ(records, " " + std::string(9, ' ') + "1" + " " + std::string(9, ' ') + "2" + " " + std::string(10, ' ') +
                           " " + std::string(9, ' ') + "4");
    const std::string memo = ReadAll(m_Folder + "/out.DBT");
    // Block 0 is the header and the texts take blocks 1 to 4, so the file has five whole blocks,
    // the last one filled up to its full size. The header begins with the next free block, 5, low
    // byte first.
    ASSERT_EQ(memo.size(), 5u * 512);
    EXPECT_EQ(memo.substr(0, 4), std::string("\x05\0\0\0", 4));
    EXPECT_EQ(memo.substr(512, 512), std::string(510, 'a') + "\n\x1A");
    EXPECT_EQ(memo.substr(1024, 513), std::string(511, 'b') + "\n\x1A");
    EXPECT_EQ(memo.substr(2048, 4), "x\ny\x1A");
}

TEST_F(ExportDBF, CancelledMemoQuestionWritesNoTable)
{
    m_Prompt.QueueAnswer(IDCANCEL);
    CElement* pBase = Database({{15, "Memo", {"one\ntwo"}}});
    CExportDBF exporter(pBase, m_Table);
    EXPECT_FALSE(exporter.Export());
    struct stat st {};
    // A stat that fails shows that the table was not created at all, which an empty read could not
    // tell from an empty file.
    EXPECT_NE(::stat(m_Table.c_str(), &st), 0);
}

// The table and its memo file over older ones with the Nth step of the disk
// failing (once, and for good): an export that fails says so and leaves
// each file the older one or, when only the flush of the folder after its
// rename failed, the new one whole; nothing is left beside them.
TEST_F(ExportDBF, AFailedExportLeavesEachFileOlderOrWhole)
{
    CElement* pBase = Database({{15, "Memo", {"one\ntwo", "three"}}, {15, "Name", {"Ann", "Bob"}}});
    const std::string memoPath = m_Folder + "/out.DBT";
    // Memo fields yes; going on without the memo file, no.
    const auto exportNow = [&] {
        ui::CScopedHeadlessPrompt prompt;
        prompt.QueueAnswer(IDYES);
        prompt.QueueAnswer(IDNO);
        try {
            return CExportDBF(pBase, m_Table).Export();
        } catch (const CQBXException&) {
            return false;
        }
    };
    // A run on the working disk supplies the bytes that a whole new file must have. The memo is
    // the header and one block for each of the two texts.
    ASSERT_TRUE(exportNow());
    const std::string table = ReadAll(m_Table), memo = ReadAll(memoPath);
    ASSERT_EQ(memo.size(), 3u * 512);
    for (const testsupport::EFailure failure : {testsupport::EFailure::Once, testsupport::EFailure::ForGood}) {
        int failedRuns = 0;
        const auto run = [&](testsupport::CFailingFileSystem& fs, int n) {
            // The older files are put back before the failing file system is installed, so these
            // writes neither fail nor count as steps of the export.
            testsupport::WriteFile(m_Table, "the older table");
            testsupport::WriteFile(memoPath, "the older memo");
            bool bExported = false;
            {
                // The scope restores the normal file system before the results are read and the
                // folder is listed.
                testsupport::CInstalledFileSystem installed(fs);
                bExported = exportNow();
            }
            // A run that met no failure must have succeeded; otherwise a broken export could pass
            // as a failed disk.
            if (fs.GetFailures() == 0) {
                EXPECT_TRUE(bExported) << "run " << n << " met no failure";
            }
            const std::string nowTable = ReadAll(m_Table), nowMemo = ReadAll(memoPath);
            if (bExported) {
                EXPECT_EQ(nowTable, table) << "run " << n;
                EXPECT_EQ(nowMemo, memo) << "run " << n;
            } else {
                ++failedRuns;
                // Table and memo are judged separately, since one may already have been replaced
                // when the other fails. What is ruled out is a mixture or a cut-off file under
                // either name.
                EXPECT_TRUE(nowTable == "the older table" || nowTable == table) << "run " << n;
                EXPECT_TRUE(nowMemo == "the older memo" || nowMemo == memo) << "run " << n;
            }
            EXPECT_EQ(testsupport::ListFolder(m_Folder), (std::set<std::string> {"out.DBT", "out.dbf"})) << "run " << n;
        };
        EXPECT_GT(testsupport::RunFailingEachStep(failure, run), 2);
        // Makes sure that the branch for failed exports was really reached, as its checks would
        // otherwise prove nothing.
        EXPECT_GT(failedRuns, 0);
    }
}

// Without fields the header is 32 bytes and the closing byte, 33 in all, and a record is only its
// flag, so two records give 35 bytes. Bytes 4, 8 and 10 hold the low bytes of the record count,
// header length and record length.
TEST_F(ExportDBF, NoFieldsGivesTheBareHeader)
{
    CElement* pBase = Database({});
    Add(pBase, NT_DB_RECORD);
    Add(pBase, NT_DB_RECORD);
    CExportDBF exporter(pBase, m_Table);
    ASSERT_TRUE(exporter.Export());
    const std::string table = ReadAll(m_Table);
    ASSERT_EQ(table.size(), 33u + 2);
    EXPECT_EQ(table.substr(33), "  ");
    EXPECT_EQ(table[4], 2);
    EXPECT_EQ(table[8], 33);
    EXPECT_EQ(table[10], 1);
}

}  // namespace
