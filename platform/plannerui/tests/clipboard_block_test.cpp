// The planner's clipboard block: what is written reads back, the texts on
// CF_TEXT, and a damaged block (cut at every field, counts and sizes out of
// range, bytes after the end) gives nothing but CArchiveException.
#include "fuzz/planner_clipboard_exercise.h"
#include "platform/mfcfile/afxarchive.h"
#include "platform/plannerui/plannerstorage.h"

#include "tests/support/corpusfiles.h"
#include "tests/support/rows.h"
#include "tests/support/testfolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The time defaults to midnight, so At(2026, 3, 5) is the very start of that day, which the
// all-day case in Three() relies on. Seconds are fixed at 0.
COleDateTime At(int y, int m, int d, int h = 0, int min = 0) { return COleDateTime(y, m, d, h, min, 0); }

// Serializes into memory and returns the raw block, so that the tests can cut it or overwrite
// bytes at known offsets.
std::string Block(const std::vector<const CBCGPAppointment*>& apps)
{
    CMemFile file;
    plannerui::SerializeAppointments(file, apps);
    // The string is sized before the read because Read fills storage that must already exist. It
    // may hold zero bytes, so its length and not a terminator marks the end.
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    // Writing leaves the file position at the end; without going back to the start, Read would
    // find nothing.
    file.Seek(0, CFile::begin);
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The appointments are deliberately not in order of start: the second, on 2 March, is the
// earliest. A reference taken from the first entry would therefore show up as wrong.
std::vector<std::unique_ptr<CBCGPAppointment>> Three()
{
    std::vector<std::unique_ptr<CBCGPAppointment>> apps;
    apps.push_back(std::make_unique<CBCGPAppointment>(At(2026, 3, 3, 9), At(2026, 3, 3, 10), "Dentist"));
    apps.push_back(std::make_unique<CBCGPAppointment>(At(2026, 3, 2, 14, 30), At(2026, 3, 4, 8), "Trip"));
    // The finish of an all-day appointment is exclusive: it is stored as midnight on 7 March, and
    // the text form names 6 March as the last day.
    auto allDay = std::make_unique<CBCGPAppointment>(At(2026, 3, 5), At(2026, 3, 7), "Fair");
    allDay->SetAllDay(true);
    apps.push_back(std::move(allDay));
    return apps;
}

// The pointers are borrowed. The vector passed in must outlive the result, which is why the tests
// keep Three() in a local variable.
std::vector<const CBCGPAppointment*> Views(const std::vector<std::unique_ptr<CBCGPAppointment>>& apps)
{
    std::vector<const CBCGPAppointment*> out;
    for (const auto& p : apps)
        out.push_back(p.get());
    return out;
}

TEST(ClipboardBlock, ManyReadBackWithTheEarliestStartAsReference)
{
    const auto apps = Three();
    const std::string bytes = Block(Views(apps));
    plannerui::CReadAppointments read = plannerui::ReadAppointments(bytes, nullptr);
    ASSERT_EQ(read.apps.size(), 3u);
    // The reference comes from the second appointment, not the first. The raw m_dt doubles are
    // compared, so a rounded date would fail.
    EXPECT_EQ(read.reference.m_dt, At(2026, 3, 2, 14, 30).m_dt);
    // Comparing index by index also fixes the order: appointments come back as they were written,
    // not sorted by start.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.apps[i]->GetDescription(), apps[i]->GetDescription());
        EXPECT_EQ(read.apps[i]->GetStart().m_dt, apps[i]->GetStart().m_dt);
        EXPECT_EQ(read.apps[i]->GetFinish().m_dt, apps[i]->GetFinish().m_dt);
        EXPECT_EQ(read.apps[i]->IsAllDay(), apps[i]->IsAllDay());
    }
}

TEST(ClipboardBlock, TheFactoryMakesEveryAppointment)
{
    // A type of its own lets the cast below tell objects made by the factory from those the reader
    // makes itself when it is given nullptr.
    struct CMarked : CBCGPAppointment {};
    const auto apps = Three();
    int made = 0;
    plannerui::CReadAppointments read = plannerui::ReadAppointments(Block(Views(apps)), [&made] {
        ++made;
        return std::make_unique<CMarked>();
    });
    // One call per record: a factory called for a trial object or called twice for a record would
    // raise the count above 3.
    EXPECT_EQ(made, 3);
    for (const auto& p : read.apps)
        EXPECT_NE(dynamic_cast<CMarked*>(p.get()), nullptr);
}

TEST(ClipboardBlock, TextsOneLinePerAppointmentJoinedByCrLf)
{
    const auto apps = Three();
    EXPECT_EQ(plannerui::JoinClipboardTexts(Views(apps)),
              "2026-03-03 09:00-10:00 Dentist\r\n"
              "2026-03-02 14:30 - 2026-03-04 08:00 Trip\r\n"
              "2026-03-05 - 2026-03-06 Fair");
    // An empty list gives an empty text, without a stray line break.
    EXPECT_EQ(plannerui::JoinClipboardTexts({}), "");
}

TEST(ClipboardBlock, AnAppointmentThatCannotBeStoredIsLeftOut)
{
    auto apps = Three();
    CBCGPAppointment backwards(At(2026, 3, 3, 10), At(2026, 3, 3, 9), "backwards");
    std::vector<const CBCGPAppointment*> list = Views(apps);
    // The finish is an hour before the start. Placed second of four, it has valid neighbours on
    // both sides, so the test shows that leaving it out does not disturb the records around it or
    // the stored count.
    list.insert(list.begin() + 1, &backwards);
    EXPECT_EQ(plannerui::ReadAppointments(Block(list), nullptr).apps.size(), 3u);
    EXPECT_EQ(plannerui::JoinClipboardTexts(list).find("backwards"), std::string::npos);
}

// The bytes of a block and what reading them must do.
struct DamageRow {
    const char* name;
    // Takes an intact block by value and returns the bytes to read, so a row may edit its copy
    // freely.
    std::function<std::string(std::string)> damage;
    int cause;   // 0: reads
    // Looked at only when cause is 0; rows that expect a refusal put 0 here.
    std::size_t count;
};

// Overwrites four bytes in place, lowest byte first, and never lengthens the string, so at + 4
// must not exceed its size. For example, 100000 is 0x000186A0 and is stored as A0 86 01 00.
void PutU32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string Cut(std::string s, std::size_t n) { return s.substr(0, n); }

class ClipboardBlockRows : public ::testing::TestWithParam<DamageRow> {};

TEST_P(ClipboardBlockRows, ReadsOrRefusesWhole)
{
    const DamageRow& row = GetParam();
    const auto apps = Three();
    const std::string bytes = row.damage(Block(Views(apps)));
    if (row.cause == 0) {
        EXPECT_EQ(plannerui::ReadAppointments(bytes, nullptr).apps.size(), row.count);
        return;
    }
    // Caught by hand because the cause has to be checked too. An exception of another type is not
    // caught here, and the test framework reports it as a failure.
    try {
        plannerui::ReadAppointments(bytes, nullptr);
        ADD_FAILURE() << "read a damaged block";
    } catch (const CArchiveException& e) {
        // The cause shows which check refused the block. A cut at 16 ends inside the reference and
        // gives endOfFile, while a cut at 20 leaves a full header whose count of 3 has no bytes
        // behind it and gives badIndex.
        EXPECT_EQ(e.m_cause, row.cause);
    }
}

// The block of Three(): header 20 bytes, then three records of a 4-byte
// size and the archive form.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClipboardBlockRows,
    ::testing::Values(
        DamageRow{"Whole", [](std::string s) { return s; }, 0, 3},
        DamageRow{"Empty", [](std::string) { return std::string(); }, CArchiveException::endOfFile, 0},
        DamageRow{"None",
                  [](std::string) {
                      CMemFile f;
                      // An empty list still writes a header, and these 20 bytes must read back as
                      // zero appointments rather than be refused.
                      plannerui::SerializeAppointments(f, {});
                      std::string b(20, '\0');
                      f.Seek(0, CFile::begin);
                      f.Read(b.data(), 20);
                      return b;
                  },
                  0, 0},
        DamageRow{"One",
                  [](std::string s) {
                      // The first record's size sits right after the header, at offset 20. Only
                      // its two low bytes are used, which is enough below 65536. The casts to an
                      // unsigned byte keep a char above 0x7F from being sign-extended into the
                      // higher bits.
                      const std::uint32_t size = static_cast<std::uint8_t>(s[20]) | (static_cast<std::uint8_t>(s[21]) << 8);
                      // Keeps the header, the size field and the first record: with a size of 80,
                      // bytes 0 to 103.
                      s = s.substr(0, 24 + size);
                      // The count at offset 8 must drop from 3 to 1 to match, or the block would
                      // promise records that are gone.
                      PutU32(s, 8, 1);
                      return s;
                  },
                  0, 1},
        DamageRow{"CutInTheMagic", [](std::string s) { return Cut(s, 2); }, CArchiveException::endOfFile, 0},
        DamageRow{"CutInTheVersion", [](std::string s) { return Cut(s, 6); }, CArchiveException::endOfFile, 0},
        DamageRow{"CutInTheCount", [](std::string s) { return Cut(s, 10); }, CArchiveException::endOfFile, 0},
        DamageRow{"CutInTheReference", [](std::string s) { return Cut(s, 16); }, CArchiveException::endOfFile, 0},
        DamageRow{"CutBeforeTheFirstRecord", [](std::string s) { return Cut(s, 20); }, CArchiveException::badIndex, 0},
        DamageRow{"CutInARecordsSize", [](std::string s) { return Cut(s, s.size() - 2); },
                  CArchiveException::endOfFile, 0},
        DamageRow{"CutInTheLastRecord", [](std::string s) { return Cut(s, s.size() - 1); },
                  CArchiveException::endOfFile, 0},
        DamageRow{"WrongMagic", [](std::string s) { s[0] = 'X'; return s; }, CArchiveException::badSchema, 0},
        DamageRow{"WrongVersion", [](std::string s) { PutU32(s, 4, 2); return s; }, CArchiveException::badSchema, 0},
        DamageRow{"CountBeyondTheBytes", [](std::string s) { PutU32(s, 8, 100000); return s; },
                  CArchiveException::badIndex, 0},
        DamageRow{"CountBeyondTheLimit", [](std::string s) { PutU32(s, 8, 0xFFFFFFFFu); return s; },
                  CArchiveException::badIndex, 0},
        DamageRow{"CountOneShort", [](std::string s) { PutU32(s, 8, 2); return s; }, CArchiveException::badSchema, 0},
        DamageRow{"ReferenceNotADate",
                  [](std::string s) {
                      const double nan = std::numeric_limits<double>::quiet_NaN();
                      // The reference fills bytes 12 to 19 of the header. Copying the bytes avoids
                      // writing a double through a char pointer.
                      std::memcpy(&s[12], &nan, 8);
                      return s;
                  },
                  CArchiveException::badSchema, 0},
        DamageRow{"RecordSizeZero", [](std::string s) { PutU32(s, 20, 0); return s; }, CArchiveException::badIndex, 0},
        DamageRow{"RecordSizeBeyondTheBytes", [](std::string s) { PutU32(s, 20, 0x7FFFFFFF); return s; },
                  CArchiveException::endOfFile, 0},
        DamageRow{"RecordLongerThanItsAppointment",
                  [](std::string s) {
                      // The first record's size grows by one and swallows the
                      // next record's first byte.
                      const std::uint32_t size = static_cast<std::uint8_t>(s[20]) | (static_cast<std::uint8_t>(s[21]) << 8);
                      // With a size of 80 the record now claims 81 bytes; the appointment ends
                      // after 80, and the byte left over makes the reader refuse the block.
                      PutU32(s, 20, size + 1);
                      return s;
                  },
                  CArchiveException::badSchema, 0},
        DamageRow{"BytesAfterTheEnd", [](std::string s) { return s + "x"; }, CArchiveException::badSchema, 0}),
    RowName<DamageRow>);

// Every cut of the block short of its end is refused.
TEST(ClipboardBlock, EveryCutIsRefused)
{
    const auto apps = Three();
    const std::string bytes = Block(Views(apps));
    // Stops one short of the full size, because the whole block does read. Any cause is accepted
    // here, since it depends on the field the cut falls in.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        try {
            plannerui::ReadAppointments(bytes.substr(0, n), nullptr);
            ADD_FAILURE() << "a block cut at " << n << " read";
        } catch (const CArchiveException&) {
        }
    }
}

using testsupport::CorpusFile;
// Each name is also a folder under the corpus directory, as the path built in the test below
// shows.
constexpr const char* kTargets[] = {"planner_clipboard"};

std::vector<CorpusFile> Files() { return testsupport::CorpusFiles(QBX_FUZZ_CORPUS_DIR, kTargets); }

class PlannerClipboardCorpus : public ::testing::TestWithParam<CorpusFile> {};

TEST_P(PlannerClipboardCorpus, ReadsCleanlyAndWritesBack)
{
    const CorpusFile& f = GetParam();
    const std::string bytes = testsupport::ReadFile(std::string(QBX_FUZZ_CORPUS_DIR) + "/" + f.target + "/" + f.name);
    // Runs the exercise declared in the fuzz folder on each stored file, so the corpus is replayed
    // as ordinary tests.
    EXPECT_TRUE(ExercisePlannerClipboard(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// With no files found, the suite above would have no cases and pass without running anything; this
// test makes a missing seed folder fail.
TEST(PlannerClipboardCorpusFolder, HoldsSeeds)
{
    std::string missing;
    EXPECT_TRUE(testsupport::HasFilesForEveryTarget(Files(), kTargets, &missing)) << missing;
}

// The folder is listed while the tests are being registered, so a new seed file becomes a case
// without a change here.
INSTANTIATE_TEST_SUITE_P(Seeds, PlannerClipboardCorpus, ::testing::ValuesIn(Files()), testsupport::CorpusFileName());

}  // namespace
