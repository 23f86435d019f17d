// A database made with qbx, one field of each kind it offers, filled with
// multi-line and non-ASCII values in fresh processes and exported to dBASE:
// Debian's dbfread reads every record back equal, and Python's struct
// checks the table's header against the published dBASE III layout and
// every memo's blocks and end mark.
#include "host/tests/qbx_run.h"
#include "tests/support/testfolders.h"
#include "tests/support/testprocess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qbxtest::RunQbx;
using qbxtest::Trim;

// Python script that takes the table path, the memo path and the expected fields and records as
// JSON. It gathers faults and prints them, or "all equal" if there are none; it exits with 0
// either way, so the caller must compare the output as well as the code. For the eight fields and
// three records below, the header is 32 * 8 + 33 = 289 bytes, a record 1 + 46 = 47, and the table
// 289 + 3 * 47 = 430, with no byte after the last record.
const char* const kChecker = R"PY(
import datetime, json, struct, sys
from dbfread import DBF

table, memo, expected = sys.argv[1], sys.argv[2], json.loads(sys.argv[3])
faults = []
def check(what, ok):
    if not ok:
        faults.append(what)

data = open(table, 'rb').read()
version, yy, mm, dd, count, header_len, record_len = struct.unpack('<BBBBIHH', data[:12])
today = datetime.date.today()
check('version %#x' % version, version == 0x83)
check('date %d %d %d' % (yy, mm, dd), (1900 + yy, mm, dd) == (today.year, today.month, today.day))
check('reserved header bytes', data[12:32] == bytes(20))
n = (header_len - 33) // 32
check('header length %d' % header_len, header_len == 32 * n + 33 and n == len(expected['fields']))
check('record count %d' % count, count == len(expected['records']))
check('terminator', data[32 + 32 * n] == 0x0D)
check('file size %d' % len(data), len(data) == header_len + count * record_len)
lengths = 0
memo_fields = []
for i in range(n):
    d = data[32 + 32 * i: 64 + 32 * i]
    name = d[:11].rstrip(b'\0').decode('cp850')
    kind = chr(d[11])
    length, decimals = d[16], d[17]
    want = expected['fields'][i]
    check('descriptor %d %s %s %d %d' % (i, name, kind, length, decimals),
          [name, kind] == want[:2] and (len(want) < 3 or [length, decimals] == want[2:]))
    check('descriptor %d zero bytes' % i, d[12:16] == bytes(4) and d[18:] == bytes(14))
    lengths += length
    if kind == 'M':
        memo_fields.append((name, sum(data[32 + 32 * k + 16] for k in range(i)) + 1, length))
check('record length %d' % record_len, record_len == 1 + lengths)

m = open(memo, 'rb').read()
next_block = struct.unpack('<I', m[:4])[0]
check('memo header rest', m[4:512] == bytes(508))
check('memo size %d next %d' % (len(m), next_block), len(m) == next_block * 512)
block = 1
for r in range(count):
    rec = data[header_len + r * record_len: header_len + (r + 1) * record_len]
    check('deletion flag %d' % r, rec[:1] == b' ')
    for name, offset, length in memo_fields:
        field = rec[offset: offset + length]
        if field.strip() == b'':
            continue
        index = int(field)
        check('memo %s %d starts at %d' % (name, r, index), index == block)
        text = m[index * 512:]
        end = text.index(b'\x1a')
        blocks = end // 512 + 1
        check('memo %s %d rest of its blocks' % (name, r), text[end + 1: blocks * 512] == bytes(blocks * 512 - end - 1))
        block += blocks
check('memo blocks used', block == next_block)

records = []
for record in DBF(table, encoding='cp850', char_decode_errors='strict'):
    row = {}
    for key, value in record.items():
        if isinstance(value, datetime.date):
            value = value.isoformat()
        if isinstance(value, str):
            value = value.replace('\r\n', '\n')
        row[key] = value
    records.append(row)
for i, (got, want) in enumerate(zip(records, expected['records'])):
    for key, value in want.items():
        check('record %d %s: %r != %r' % (i, key, got.get(key), value), got.get(key) == value)
check('records read %d' % len(records), len(records) == len(expected['records']))
print('\n'.join(faults) if faults else 'all equal')
)PY";

// Gives each test a fresh folder and a data file path in it. The tests share no state but what qbx
// writes to disk, since each command runs in its own process.
class DBaseExport : public ::testing::Test {
protected:
    DBaseExport() : m_Folder(testsupport::MakeTempFolder("dbfexport")), m_Path(m_Folder + "/data.wd3") {}

    // Runs a command that must succeed and returns its trimmed output. A failure is recorded with
    // EXPECT because ASSERT can't be used in a function that returns a value, so the test goes on
    // after it.
    std::string Qbx(std::vector<std::string> args)
    {
        qbxtest::Result r = RunQbx(args);
        EXPECT_EQ(r.code, 0) << r.output;
        return Trim(r.output);
    }

    std::string m_Folder, m_Path;
};

TEST_F(DBaseExport, DbfreadReadsEveryRecordBack)
{
    Qbx({"new", m_Path});
    // The output of "add" names the new database, and every later command passes it back.
    const std::string db = Qbx({"add", m_Path, "--kind", "database", "--caption", "People"});
    Qbx({"field", m_Path, db, "--kind", "text", "--caption", "Full Name"});
    Qbx({"field", m_Path, db, "--kind", "number", "--caption", "Age"});
    Qbx({"field", m_Path, db, "--kind", "currency", "--caption", "Fee"});
    Qbx({"field", m_Path, db, "--kind", "combo", "--caption", "Colour", "--choices", "red|grün|blue"});
    Qbx({"field", m_Path, db, "--kind", "check", "--caption", "Member"});
    Qbx({"field", m_Path, db, "--kind", "date", "--caption", "Born"});
    Qbx({"field", m_Path, db, "--kind", "any", "--caption", "Remark"});
    Qbx({"field", m_Path, db, "--kind", "text", "--caption", "Story"});
    // 604 characters with the line break, so the text and its end mark need two 512-byte memo
    // blocks.
    const std::string longStory = std::string(600, 'x') + "\nend";
    Qbx({"record", m_Path, db, "Full Name=Åsa Öberg", "Age=42", "Fee=$ 12.5", "Colour=grün", "Member=1",
         "Born=1815-12-10", "Remark=née", "Story=first line\nsecond line"});
    Qbx({"record", m_Path, db, "Full Name=Zoë", "Age=-7.25", "Colour=blue", "Member=0", "Story=" + longStory});
    // Leaves most fields unset to show how empty values are read back. The 511 characters and the
    // end mark fill one memo block exactly; one more character would need a second. The three
    // stories therefore start at blocks 1, 2 and 4, and the next free block is 5.
    Qbx({"record", m_Path, db, "Full Name=Bo", "Born=2024-02-29", "Story=" + std::string(511, 'y')});

    // A name that is no field saves nothing.
    qbxtest::Result wrong = RunQbx({"record", m_Path, db, "Nobody=1"});
    // That nothing was saved is proved later, when the checker demands exactly three records.
    EXPECT_NE(wrong.code, 0);
    EXPECT_NE(wrong.output.find("no field Nobody"), std::string::npos) << wrong.output;

    const std::string table = m_Folder + "/people.dbf";
    // Only the table's path is given; the memo file is expected beside it as people.DBT, and the
    // case of that suffix matters where file names are case-sensitive.
    Qbx({"export", m_Path, db, table});

    // Widths follow the longest value: "Åsa Öberg" takes 9 bytes in cp850, "-7.250" takes 6 and
    // "12.50" takes 5. Story is created as text like Full Name but must come out as a memo, and
    // Full Name loses its space. An unset number, date or check reads as null, distinct from the
    // false of Member=0, while unset text reads as an empty string. In these raw strings \n stays
    // a JSON escape and is not a line break.
    const std::string expected = R"({
      "fields": [["FullName", "C", 9, 0], ["Age", "N", 6, 3], ["Fee", "N", 5, 2], ["Colour", "C", 4, 0],
                 ["Member", "L", 1, 0], ["Born", "D", 8, 0], ["Remark", "C", 3, 0], ["Story", "M", 10, 0]],
      "records": [
        {"FullName": "Åsa Öberg", "Age": 42.0, "Fee": 12.5, "Colour": "grün", "Member": true,
         "Born": "1815-12-10", "Remark": "née", "Story": "first line\nsecond line"},
        {"FullName": "Zoë", "Age": -7.25, "Fee": null, "Colour": "blue", "Member": false, "Born": null,
         "Remark": "", "Story": ")" + std::string(600, 'x') + R"(\nend"},
        {"FullName": "Bo", "Age": null, "Fee": null, "Colour": "", "Member": null, "Born": "2024-02-29",
         "Remark": "", "Story": ")" + std::string(511, 'y') + R"("}]})";
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", kChecker, table, m_Folder + "/people.DBT", expected},
                                      &output),
              0)
        << output;
    // Needed besides the exit code, which is 0 even when the script lists faults.
    EXPECT_EQ(Trim(output), "all equal");
}

// The delimited export as Python's csv reads it: quotes, separators and
// line breaks inside values.
TEST_F(DBaseExport, CsvReadsTheDelimitedText)
{
    Qbx({"new", m_Path});
    const std::string db = Qbx({"add", m_Path, "--kind", "database", "--caption", "Quotes"});
    // Both field names need quoting too: this one holds quotes, the next one the separator.
    Qbx({"field", m_Path, db, "--kind", "text", "--caption", "Said \"so\""});
    Qbx({"field", m_Path, db, "--kind", "number", "--caption", "N;o"});
    Qbx({"record", m_Path, db, "Said \"so\"=a \"quoted\" word", "N;o=1.5"});
    Qbx({"record", m_Path, db, "Said \"so\"=two\nlines; and more", "N;o=-2"});
    const std::string out = m_Folder + "/quotes.csv";
    Qbx({"export", m_Path, db, "--text", out, "--separator", ";"});
    // newline='' hands line breaks to the csv reader untouched, so one inside a quoted value is
    // compared as it was written.
    const char* reader = "import csv, json, sys\n"
                         "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8'), delimiter=';'))\n"
                         "print(json.dumps(rows))\n";
    std::string output;
    ASSERT_EQ(testsupport::RunProcess({QBX_PYTHON3, "-c", reader, out}, &output), 0) << output;
    // Every value comes back as a string, numbers included. The break in the second record must be
    // a bare \n, as \r\n would show up in the JSON.
    EXPECT_EQ(Trim(output), R"([["Said \"so\"", "N;o"], ["a \"quoted\" word", "1.5"], ["two\nlines; and more", "-2"]])");
    qbxtest::Result shown = RunQbx({"show", m_Path, db});
    EXPECT_EQ(shown.code, 0);
    // Here the separator is a comma, so N;o stands unquoted, while the quotes in the other name
    // are still doubled.
    EXPECT_NE(shown.output.find("\"Said \"\"so\"\"\",N;o"), std::string::npos) << shown.output;

    // Neither export writes over the data file it reads.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", m_Path, db, "--text", m_Path}, {"export", m_Path, db, m_Path}}) {
        // Run directly and not through Qbx(), which would count the expected exit code 1 as a
        // failure.
        qbxtest::Result over = RunQbx(args);
        EXPECT_EQ(over.code, 1) << over.output;
        EXPECT_NE(over.output.find("it is the data file"), std::string::npos) << over.output;
        // Reading the database again in a new process shows that the refused export left its
        // content as it was.
        EXPECT_EQ(RunQbx({"show", m_Path, db}).output, shown.output);
    }
}

}  // namespace
