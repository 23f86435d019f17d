/*
 * Keeps the planner's appointments, finds those in a range of time, and turns them into clipboard
 * text or a binary block and back. The storage owns its appointments; a query result only points
 * at them but owns the occurrences made for it, so it must not be used after an appointment it
 * lists is removed. Writer and reader share one layout, a 20-byte header followed by records with
 * their length in front, and one test of what may be stored. The reader throws on the first check
 * that fails and never returns part of a block.
 */
#include "platform/plannerui/plannerstorage.h"

#include "platform/mfcfile/afxarchive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The range of dates the archive form holds (100-01-01 to 9999-12-31).
constexpr double kFirstOleDay = -657434.0;
constexpr double kLastOleDay = 2958466.0;

// The status is not enough by itself: a time read from a block can hold any double, so its value
// is tested for being finite and in range too.
bool IsValidTime(const COleDateTime& t)
{
    return t.GetStatus() == COleDateTime::valid && std::isfinite(t.m_dt) && t.m_dt >= kFirstOleDay &&
           t.m_dt < kLastOleDay + 1;
}

// Low byte first on any machine: 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller must have checked that four bytes remain at the position.
std::uint32_t GetU32(const std::string& in, std::size_t at)
{
    std::uint32_t v = 0;
    // Without the step through unsigned char, a byte such as 0x80 could be sign-extended and set
    // all the bits above it.
    for (int i = 0; i < 4; ++i)
        v |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

// Declared as not returning, so the checks in the reader need no else or return after it.
[[noreturn]] void Damaged(int cause) { throw CArchiveException(cause); }

std::string Format2(int v)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

std::string DateText(const COleDateTime& t)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.GetYear(), t.GetMonth(), t.GetDay());
    return buf;
}

std::string TimeText(const COleDateTime& t) { return Format2(t.GetHour()) + ":" + Format2(t.GetMinute()); }

// Goes through the calendar fields instead of rounding m_dt down. Before day zero the fraction
// still counts forward within the day, so -1.25 is 6:00 on day -1, while rounding down would give
// -2.
COleDateTime DateOf(const COleDateTime& t)
{
    COleDateTime d;
    d.SetDate(t.GetYear(), t.GetMonth(), t.GetDay());
    return d;
}

}  // namespace

// ---- CBCGPAppointmentArray ------------------------------------------------------

void CBCGPAppointmentArray::AddOccurrence(std::unique_ptr<CBCGPAppointment> pClone, CBCGPAppointment* pSeries)
{
    if (!pClone)
        return;
    // The raw pointer must be taken before the move in the next line empties pClone.
    m_items.push_back({pClone.get(), pSeries});
    m_owned.push_back(std::move(pClone));
}

// Null means either that the appointment isn't in the array or that it was entered without a
// series.
CBCGPAppointment* CBCGPAppointmentArray::GetSeries(const CBCGPAppointment* pApp) const
{
    for (const Item& item : m_items)
        if (item.pApp == pApp)
            return item.pSeries;
    return nullptr;
}

bool CBCGPAppointmentArray::Contains(const CBCGPAppointment* pApp) const
{
    return std::any_of(m_items.begin(), m_items.end(), [pApp](const Item& item) { return item.pApp == pApp; });
}

// Entries that are dropped free their occurrence at once, while appointments owned elsewhere are
// just unlisted. Until the end m_items still names the freed ones, so the predicate must not look
// into this array.
void CBCGPAppointmentArray::RemoveIf(const std::function<bool(const CBCGPAppointment&)>& remove)
{
    std::vector<Item> kept;
    for (const Item& item : m_items) {
        if (!remove(*item.pApp)) {
            kept.push_back(item);
            continue;
        }
        auto owned = std::find_if(m_owned.begin(), m_owned.end(),
                                  [&item](const std::unique_ptr<CBCGPAppointment>& p) { return p.get() == item.pApp; });
        if (owned != m_owned.end())
            m_owned.erase(owned);
    }
    m_items = std::move(kept);
}

void CBCGPAppointmentArray::RemoveAll()
{
    m_items.clear();
    m_owned.clear();
}

// Orders by start, then by finish. Being stable, it leaves appointments with equal times in the
// order they were added.
void CBCGPAppointmentArray::Sort()
{
    std::stable_sort(m_items.begin(), m_items.end(), [](const Item& a, const Item& b) {
        if (a.pApp->GetStart() < b.pApp->GetStart())
            return true;
        if (b.pApp->GetStart() < a.pApp->GetStart())
            return false;
        return a.pApp->GetFinish() < b.pApp->GetFinish();
    });
}

// The range includes from and excludes to, and touching ends don't count. For 10:00 to 12:00, an
// appointment from 9:00 to 10:00 is out.
bool IsAppointmentInRange(const CBCGPAppointment& app, const COleDateTime& from, const COleDateTime& to)
{
    const COleDateTime& start = app.GetStart();
    const COleDateTime& finish = app.GetFinish();
    // One without length would fail the test below at from, so it is treated as a point: 10:00 is
    // in, 12:00 is out. A finish before the start is handled the same way.
    if (!(finish > start))
        return !(start < from) && start < to;
    return start < to && finish > from;
}

// ---- CBCGPAppointmentStorage ----------------------------------------------------

CBCGPAppointment* CBCGPAppointmentStorage::Add(std::unique_ptr<CBCGPAppointment> pApp)
{
    if (!pApp)
        return nullptr;
    m_apps.push_back(std::move(pApp));
    // The address stays good while the vector grows, since only the owning pointers move.
    return m_apps.back().get();
}

// Hands ownership to the caller, or null if the appointment isn't held here.
std::unique_ptr<CBCGPAppointment> CBCGPAppointmentStorage::Detach(const CBCGPAppointment* pApp)
{
    auto it = std::find_if(m_apps.begin(), m_apps.end(),
                           [pApp](const std::unique_ptr<CBCGPAppointment>& p) { return p.get() == pApp; });
    if (it == m_apps.end())
        return nullptr;
    std::unique_ptr<CBCGPAppointment> taken = std::move(*it);
    m_apps.erase(it);
    return taken;
}

// The detached pointer is a temporary, so the appointment is destroyed before this returns.
bool CBCGPAppointmentStorage::Remove(const CBCGPAppointment* pApp) { return Detach(pApp) != nullptr; }

bool CBCGPAppointmentStorage::Contains(const CBCGPAppointment* pApp) const
{
    return std::any_of(m_apps.begin(), m_apps.end(),
                       [pApp](const std::unique_ptr<CBCGPAppointment>& p) { return p.get() == pApp; });
}

void CBCGPAppointmentStorage::Query(CBCGPAppointmentArray& result, const COleDateTime& from,
                                    const COleDateTime& to) const
{
    // Also destroys the occurrences of the previous query held in the same array.
    result.RemoveAll();
    for (const std::unique_ptr<CBCGPAppointment>& p : m_apps) {
        // Single appointments, and occurrences stored on their own, are tested directly; the rest
        // are series that must be expanded.
        if (!p->IsRecurrence() || p->IsRecurrenceClone()) {
            if (IsAppointmentInRange(*p, from, to))
                result.Add(p.get());
            continue;
        }
        const CBCGPRecurrenceBaseRule* pRule = p->GetRecurrence()->GetRule();
        if (!pRule)
            continue;
        // An occurrence that began on an earlier day may still reach into
        // the range: look back by its whole duration.
        const double back = std::ceil(pRule->GetTimeStart().GetTotalDays() + pRule->GetDuration().GetTotalDays());
        COleDateTime first = DateOf(from) - COleDateTimeSpan(back);
        // Near the earliest date the step back can leave the valid range; the search then begins
        // at from itself.
        if (!IsValidTime(first))
            first = from;
        // The look back also yields occurrences that end before the range, so each is tested
        // again; those that fail are freed with the temporary list.
        for (std::unique_ptr<CBCGPAppointment>& clone : p->GetRecurrenceClones(first, to))
            if (IsAppointmentInRange(*clone, from, to))
                result.AddOccurrence(std::move(clone), p.get());
    }
    result.Sort();
}

// ---- The clipboard block --------------------------------------------------------

namespace plannerui {

// A start equal to the finish is accepted, a reversed pair is not. Both the writer and the reader
// apply this test.
bool CanBeStored(const CBCGPAppointment& app)
{
    return IsValidTime(app.GetStart()) && IsValidTime(app.GetFinish()) && !(app.GetFinish() < app.GetStart());
}

std::string GetClipboardText(const CBCGPAppointment& app)
{
    const COleDateTime& start = app.GetStart();
    const COleDateTime& finish = app.GetFinish();
    std::string text;
    if (app.IsAllDay()) {
        // An all-day appointment that ends at midnight ends with the day before.
        COleDateTime last = DateOf(finish);
        // The 3rd to midnight of the 5th reads as the 3rd to the 4th. The second condition keeps
        // one that starts and ends at the same midnight from ending before it starts.
        if (last.m_dt == finish.m_dt && last > DateOf(start))
            last = last - COleDateTimeSpan(1.0);
        text = DateText(start);
        if (DateOf(start) < last)
            text += " - " + DateText(last);
    } else if (DateOf(start) == DateOf(finish)) {
        text = DateText(start) + " " + TimeText(start) + "-" + TimeText(finish);
    } else {
        text = DateText(start) + " " + TimeText(start) + " - " + DateText(finish) + " " + TimeText(finish);
    }
    if (!app.GetDescription().empty())
        text += " " + app.GetDescription();
    return text;
}

// Passes over null entries and those that can't be stored, the same ones SerializeAppointments
// leaves out, and puts a line break only between texts.
std::string JoinClipboardTexts(const std::vector<const CBCGPAppointment*>& apps)
{
    std::string joined;
    for (const CBCGPAppointment* p : apps) {
        if (!p || !CanBeStored(*p))
            continue;
        std::string text = GetClipboardText(*p);
        if (text.empty())
            continue;
        if (!joined.empty())
            joined += "\r\n";
        joined += text;
    }
    return joined;
}

void SerializeAppointments(CFile& file, const std::vector<const CBCGPAppointment*>& apps)
{
    // Chosen before anything is written, because the count stands in front of the records. Those
    // beyond the maximum are left out without an error.
    std::vector<const CBCGPAppointment*> stored;
    for (const CBCGPAppointment* p : apps)
        if (p && CanBeStored(*p) && stored.size() < kMaxClipboardAppointments)
            stored.push_back(p);
    // The earliest start of all; it stays 0 when nothing is stored, which the reader insists on.
    double reference = 0;
    for (std::size_t i = 0; i < stored.size(); ++i)
        if (i == 0 || stored[i]->GetStart().m_dt < reference)
            reference = stored[i]->GetStart().m_dt;

    std::string block;
    PutU32(block, kClipboardMagic);
    PutU32(block, static_cast<std::uint32_t>(kClipboardVersion));
    PutU32(block, static_cast<std::uint32_t>(stored.size()));
    std::uint64_t bits = 0;
    // Copies the bit pattern, so the value comes back exactly; it is written low half first.
    std::memcpy(&bits, &reference, sizeof bits);
    PutU32(block, static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
    PutU32(block, static_cast<std::uint32_t>(bits >> 32));
    for (const CBCGPAppointment* p : stored) {
        // Each record is archived into its own file to learn its length before its bytes are added
        // to the block.
        CMemFile record;
        {
            CArchive ar(&record, CArchive::store);
            // Serialize is not const in the planner's shape; a copy writes.
            std::unique_ptr<CBCGPAppointment> copy = p->Clone();
            copy->Serialize(ar);
            // Flushes the archive's buffer into the record; the length read below would be short
            // without it.
            ar.Close();
        }
        const std::size_t size = static_cast<std::size_t>(record.GetLength());
        std::string bytes(size, '\0');
        record.Seek(0, CFile::begin);
        record.Read(bytes.data(), static_cast<UINT>(size));
        PutU32(block, static_cast<std::uint32_t>(size));
        block += bytes;
    }
    file.Write(block.data(), static_cast<UINT>(block.size()));
}

CReadAppointments ReadAppointments(const std::string& bytes, const AppointmentFactory& factory)
{
    // Magic, version and count take four bytes each, the reference eight.
    constexpr std::size_t kHeader = 20;
    if (bytes.size() < kHeader)
        Damaged(CArchiveException::endOfFile);
    if (GetU32(bytes, 0) != kClipboardMagic || static_cast<std::int32_t>(GetU32(bytes, 4)) != kClipboardVersion)
        Damaged(CArchiveException::badSchema);
    const std::uint32_t count = GetU32(bytes, 8);
    // Every record takes at least five bytes: a count beyond what remains
    // is refused before anything is made for it.
    if (count > kMaxClipboardAppointments || count > (bytes.size() - kHeader) / 5)
        Damaged(CArchiveException::badIndex);
    const std::uint64_t bits = GetU32(bytes, 12) | (static_cast<std::uint64_t>(GetU32(bytes, 16)) << 32);
    double reference = 0;
    std::memcpy(&reference, &bits, sizeof reference);
    CReadAppointments result;
    result.reference = COleDateTime(reference);
    // An empty block must carry a reference of exactly zero, any other a valid time.
    if (count == 0 ? reference != 0.0 : !IsValidTime(result.reference))
        Damaged(CArchiveException::badSchema);

    std::size_t at = kHeader;
    for (std::uint32_t i = 0; i < count; ++i) {
        // The subtraction can't wrap: at starts at the checked header size and moves on only after
        // the bytes were found to be there.
        if (bytes.size() - at < 4)
            Damaged(CArchiveException::endOfFile);
        const std::uint32_t size = GetU32(bytes, at);
        at += 4;
        if (size == 0)
            Damaged(CArchiveException::badIndex);
        // Compared with what remains, not as at + size, which could overflow where size_t is
        // narrow.
        if (size > bytes.size() - at)
            Damaged(CArchiveException::endOfFile);
        // The memory file works on this copy, which must therefore outlive the file and the
        // archive declared after it.
        std::string record = bytes.substr(at, size);
        at += size;
        // A factory lets the caller have its own class made; without one the plain appointment is
        // used.
        std::unique_ptr<CBCGPAppointment> pApp = factory ? factory() : std::make_unique<CBCGPAppointment>();
        if (!pApp)
            Damaged(CArchiveException::badClass);
        CMemFile file(reinterpret_cast<BYTE*>(record.data()), static_cast<UINT>(record.size()));
        CArchive ar(&file, CArchive::load);
        try {
            pApp->Serialize(ar);
        } catch (const CFileException&) {
            Damaged(CArchiveException::endOfFile);
        }
        // A record must be used up completely; bytes left over mean its content doesn't match what
        // Serialize reads.
        if (ar.GetRemaining() != 0)
            Damaged(CArchiveException::badSchema);
        ar.Abort();
        if (!CanBeStored(*pApp))
            Damaged(CArchiveException::badSchema);
        result.apps.push_back(std::move(pApp));
    }
    // Nothing may follow the last record.
    if (at != bytes.size())
        Damaged(CArchiveException::badSchema);
    return result;
}

}  // namespace plannerui
