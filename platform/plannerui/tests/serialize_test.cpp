// The control's SerializeTo and SerializeFrom: a block read whole adds its
// appointments moved to the date and selects them; a block cut anywhere, or
// empty, adds nothing and tells the parent nothing. SerializeRaw: every
// appointment as it stands in place of all there were, the parent not told.
#include "platform/plannerui/tests/plannerfixture.h"

#include "platform/mfcfile/afxarchive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plannertest::At;
using plannertest::CPlannerFixture;

// Writing leaves the file position at the end, so it is set back to the start before the bytes are
// read out.
std::string BlockOf(const std::vector<const CBCGPAppointment*>& apps)
{
    CMemFile file;
    CBCGPPlannerManagerCtrl::SerializeTo(file, apps);
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.Seek(0, CFile::begin);
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The string is taken by value because CMemFile wants a buffer it may write to; the file works
// directly on that copy, which lives until the call returns.
BOOL ReadInto(CBCGPPlannerManagerCtrl& planner, std::string bytes, const COleDateTime& date)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    return planner.SerializeFrom(file, date);
}

// The all-day fair starts first but is passed last in the blocks, so the tests can tell the
// earliest appointment from the first one in the block.
class PlannerSerialize : public ::testing::Test {
protected:
    PlannerSerialize()
        : m_a(At(2026, 3, 4, 9), At(2026, 3, 4, 10), "Dentist"),
          m_b(At(2026, 3, 5, 14), At(2026, 3, 5, 15), "Lunch"),
          m_c(At(2026, 3, 3), At(2026, 3, 6), "Fair")
    {
        m_c.SetAllDay(true);
        f.Planner().SetType(BCGP_PLANNER_TYPE_MONTH, FALSE);
        f.Planner().SetDate(At(2026, 3, 10), FALSE);
    }
    CBCGPAppointment m_a, m_b, m_c;
    CPlannerFixture f;
};

TEST_F(PlannerSerialize, AWholeBlockIsAddedAtTheDateAndSelected)
{
    ASSERT_TRUE(ReadInto(f.Planner(), BlockOf({&m_a, &m_b, &m_c}), At(2026, 3, 10)));
    std::vector<std::string> texts;
    // The storage keeps the block's order, not the order of dates. The fair ends at midnight on 6
    // March, which moves to 13 March; its last full day is the 12th, and that is the day the text
    // names.
    for (std::size_t i = 0; i < f.Planner().GetStorage().GetCount(); ++i)
        texts.push_back(plannerui::GetClipboardText(*f.Planner().GetStorage().GetAt(i)));
    // The earliest (the fair, 3 March) moves to 10 March, the others by the same 7 days.
    EXPECT_EQ(texts, (std::vector<std::string>{"2026-03-11 09:00-10:00 Dentist", "2026-03-12 14:00-15:00 Lunch",
                                              "2026-03-10 - 2026-03-12 Fair"}));
    EXPECT_EQ(f.parent.Names(), (std::vector<std::string>{"add", "add", "add"}));
    EXPECT_EQ(f.Planner().GetSelectedAppointmentsCount(), 3);
}

TEST_F(PlannerSerialize, ABlockOfNoneAddsNothing)
{
    // An empty block counts as a successful read, unlike a cut one.
    EXPECT_TRUE(ReadInto(f.Planner(), BlockOf({}), At(2026, 3, 10)));
    EXPECT_EQ(f.Planner().GetStorage().GetCount(), 0u);
    EXPECT_TRUE(f.parent.notes.empty());
}

TEST_F(PlannerSerialize, EveryCutAddsNothingAndTellsNothing)
{
    const std::string block = BlockOf({&m_a, &m_b, &m_c});
    // Tries each length from 0 to one byte less than the whole. Since the storage must be empty
    // after each cut, the appointments that did arrive whole may not be added before the rest has
    // been read.
    for (std::size_t n = 0; n < block.size(); ++n) {
        try {
            ReadInto(f.Planner(), block.substr(0, n), At(2026, 3, 10));
            ADD_FAILURE() << "a block cut at " << n << " was read";
        } catch (const CArchiveException&) {
        }
        ASSERT_EQ(f.Planner().GetStorage().GetCount(), 0u) << "cut at " << n;
        ASSERT_TRUE(f.parent.notes.empty()) << "cut at " << n;
    }
}

TEST_F(PlannerSerialize, AReadOnlyPlannerTakesNothing)
{
    f.Planner().SetReadOnly(TRUE);
    // Refusal is told by the return value and not by an exception, although the block itself is
    // whole.
    EXPECT_FALSE(ReadInto(f.Planner(), BlockOf({&m_a}), At(2026, 3, 10)));
    EXPECT_EQ(f.Planner().GetStorage().GetCount(), 0u);
}


// The archive has a buffer of its own, which is written out when the archive is destroyed. The
// inner braces end it before the length is taken; otherwise the last bytes would be missing.
std::string RawOf(CBCGPPlannerManagerCtrl& planner)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        planner.SerializeRaw(ar);
    }
    std::string bytes(static_cast<std::size_t>(file.GetLength()), '\0');
    file.Seek(0, CFile::begin);
    file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The same SerializeRaw reads here, as the archive's mode decides the direction. The archive is
// declared after the file and so is destroyed before it.
void LoadRaw(CBCGPPlannerManagerCtrl& planner, std::string bytes)
{
    CMemFile file(reinterpret_cast<BYTE*>(bytes.data()), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load);
    planner.SerializeRaw(ar);
}

std::vector<std::string> TextsOf(CBCGPPlannerManagerCtrl& planner)
{
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < planner.GetStorage().GetCount(); ++i)
        texts.push_back(plannerui::GetClipboardText(*planner.GetStorage().GetAt(i)));
    return texts;
}

TEST_F(PlannerSerialize, RawReplacesEverythingUnmovedAndTellsNothing)
{
    auto rule = CBCGPRecurrenceBaseRule::CreateRule(BCGP_PLANNER_RULE_DAILY);
    rule->SetDateStart(At(2026, 3, 5));
    rule->SetTimeInterval(COleDateTimeSpan(0, 14, 0, 0), COleDateTimeSpan(0, 1, 0, 0));
    m_b.SetRecurrenceRule(*rule);
    // Cancels the third day of the daily series that starts on 5 March, so the raw form has an
    // exception to carry as well as a rule.
    m_b.GetRecurrence()->DoException(At(2026, 3, 7), CBCGPAppointmentPropertyList(), true);
    // The planner takes ownership of what it is given, so it gets clones and the fixture keeps its
    // own three.
    for (CBCGPAppointment* p : {&m_a, &m_b, &m_c})
        f.Planner().AddAppointment(p->Clone(), FALSE, FALSE);
    const std::string raw = RawOf(f.Planner());

    CPlannerFixture other;
    // Something that must be gone after loading. Adding it may leave a note, so the notes are
    // cleared before the part under test.
    other.Planner().AddAppointment(std::make_unique<CBCGPAppointment>(At(2027, 1, 1, 8), At(2027, 1, 1, 9), "Old"));
    other.parent.notes.clear();
    LoadRaw(other.Planner(), raw);
    EXPECT_EQ(TextsOf(other.Planner()), TextsOf(f.Planner()));
    EXPECT_TRUE(other.parent.notes.empty());
    ASSERT_EQ(other.Planner().GetStorage().GetCount(), 3u);
    const CBCGPAppointment* pSeries = other.Planner().GetStorage().GetAt(1);
    ASSERT_TRUE(pSeries->IsRecurrence());
    EXPECT_TRUE(pSeries->GetRecurrence()->IsException(At(2026, 3, 7)));
    // Writing the loaded planner again must give the same bytes, which also covers what the texts
    // do not show.
    EXPECT_EQ(RawOf(other.Planner()), raw);

    // Cut short, nothing changes.
    for (std::size_t n : {std::size_t {0}, std::size_t {3}, raw.size() / 2, raw.size() - 1}) {
        EXPECT_THROW(LoadRaw(f.Planner(), raw.substr(0, n)), CArchiveException) << n;
        EXPECT_EQ(TextsOf(f.Planner()), TextsOf(other.Planner())) << n;
    }
}

}  // namespace
