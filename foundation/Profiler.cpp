/*
 * Times measured functions and turns their totals into a table or a markup tree. A scope starts
 * its timer and opens its profiler, and on leaving stops, closes and adds the call. An open
 * profiler is the current parent, which is how one constructed inside it finds its place in the
 * tree. Totals include the time of nested measured calls. The table reads the static list and the
 * tree follows the child lists; both are sorted in place first.
 */
#include "foundation/Profiler.h"

#include "foundation/XMLParser.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <string>

namespace {

constexpr std::uint64_t kNanosecondsPerSecond = 1000000000ull;

class CMonotonicTicks final : public IQBXTickSource {
public:
    std::uint64_t Read() const override
    {
        // CLOCK_MONOTONIC is not moved by setting the wall clock, so a later reading is not below
        // an earlier one. A reading of 2 s and 5 ns gives 2000000005.
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<std::uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
               static_cast<std::uint64_t>(now.tv_nsec);
    }
};

CMonotonicTicks g_monotonicTicks;

// A report replaces an older one only when whole.
void WriteReport(const char* path, const std::string& text)
{
    fsutil::SaveOptions options;
    options.newFileMode = 0666;
    if (const int error = fsutil::ReplaceFile(path, text, options); error != 0)
        _brtrace_("The profile cannot be written to %s: %s", path, std::strerror(error));
}
std::atomic<IQBXTickSource*> g_tickSource{&g_monotonicTicks};

}  // namespace

std::uint64_t QBXTimer::_RDTSC()
{
    return g_tickSource.load()->Read();
}

void QBXTimer::SetTickSource(IQBXTickSource* source)
{
    g_tickSource.store(source ? source : &g_monotonicTicks);
}

// Defined before the profiler "All" below, which joins them when the
// library loads.
std::list<QBXProfiler*> QBXProfiler::m_lstProfiles;
QBXProfiler* QBXProfiler::s_pRoot = nullptr;
QBXProfiler* QBXProfiler::s_pCurrentParent = nullptr;
int QBXProfiler::s_nQueue = 0;

namespace {

// The root "All", open from the library's loading until the first markup
// report closes it.
struct CProcessScope {
    QBXProfiler all{"All"};
    QBXTimer timer{};
    bool bClosed = false;

    CProcessScope()
    {
        // Opening the root here makes it the parent of a profiler first constructed while no
        // measured scope is open.
        all.Open();
        timer.Start();
    }
};

CProcessScope g_processScope;

double Milliseconds(std::uint64_t ticks)
{
    // Converted to double before the multiplication, so a large total cannot wrap around: 1500000
    // ticks give 1.5 ms.
    return static_cast<double>(ticks) * 1000.0 / static_cast<double>(QBXProfiler::GetTicksPerSecond());
}

// No calls means no average, not a division by zero.
double AverageMilliseconds(const QBXProfiler& profiler)
{
    int calls = profiler.GetCallCount();
    return calls > 0 ? Milliseconds(profiler.GetIntervals()) / calls : 0.0;
}

std::string PadLeft(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "%<width>d" and "%<width>.4lf", in the C locale whatever the process's is.
std::string FormatInt(long value, std::size_t width)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return PadLeft(std::string(buffer, result.ptr), width);
}

std::string FormatFixed(double value, std::size_t width)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 4);
    // In fixed notation a huge double can need over 300 digits, more than the buffer holds; the
    // column then shows a question mark.
    if (result.ec != std::errc())
        return PadLeft("?", width);
    return PadLeft(std::string(buffer, result.ptr), width);
}

std::string Underscored(std::string text)
{
    // Keeps the padding visible in the attributes: 7 at width 5 becomes ____7. Blanks inside a
    // name change as well.
    std::replace(text.begin(), text.end(), ' ', '_');
    return text;
}

void SortByTotal(std::list<QBXProfiler*>& profilers)
{
    profilers.sort([](const QBXProfiler* a, const QBXProfiler* b) { return a->GetIntervals() > b->GetIntervals(); });
}

}  // namespace

QBXProfiler::QBXProfiler(const char* name) : m_pszName(name)
{
    m_lstProfiles.push_back(this);
    if (!s_pRoot) {
        s_pRoot = this;
        return;
    }
    m_pParent = s_pCurrentParent;
    if (m_pParent)
        m_pParent->m_lstChildren.push_back(this);
}

QBXProfiler::~QBXProfiler()
{
    m_lstProfiles.remove(this);
    if (m_pParent)
        m_pParent->m_lstChildren.remove(this);
    // A copy shares its original's children; only those that name this one
    // as their parent move.
    for (QBXProfiler* child : m_lstChildren) {
        if (child->m_pParent != this)
            continue;
        child->m_pParent = m_pParent;
        if (m_pParent)
            m_pParent->m_lstChildren.push_back(child);
    }
    m_lstChildren.clear();
    if (s_pRoot == this)
        s_pRoot = nullptr;
    // Otherwise the next profiler made would link itself to a destroyed parent.
    if (s_pCurrentParent == this)
        s_pCurrentParent = m_pParent;
}

void QBXProfiler::Open()
{
    ++s_nQueue;
    s_pCurrentParent = this;
}

void QBXProfiler::Close()
{
    --s_nQueue;
    s_pCurrentParent = m_pParent;
}

void QBXProfiler::AddCall(std::uint64_t ticks)
{
    ++m_nCallCount;
    m_nTotalTicks += ticks;
}

std::uint64_t QBXProfiler::GetTicksPerSecond()
{
    return kNanosecondsPerSecond;
}

void QBXProfiler::ReportToFile(const char* path)
{
    if (m_lstProfiles.size() < 2 || !path)
        return;
    SortByTotal(m_lstProfiles);
    // 98 is the width of a row: the columns take 5, 50, 6, 11 and 11 characters, the bars and
    // blanks around them 15.
    const std::string rule(98, '-');
    std::string text = rule + "\n";
    text += "|Number| " + std::string(23, ' ') + "Name" + std::string(23, ' ') +
            " | Calls  |  Total(ms)  | Average(ms) |\n";
    text += rule + "\n";
    long number = 1;
    for (const QBXProfiler* profiler : m_lstProfiles) {
        text += "|" + FormatInt(number++, 5) + " | " + PadLeft(profiler->GetName(), 50) + " | " +
                FormatInt(profiler->GetCallCount(), 6) + " | " +
                FormatFixed(Milliseconds(profiler->GetIntervals()), 11) + " | " +
                FormatFixed(AverageMilliseconds(*profiler), 11) + " |\n";
    }
    text += rule + "\n";
    WriteReport(path, text);
}

void QBXProfiler::ReportToFileXML(const char* path)
{
    if (!g_processScope.bClosed) {
        // Done once, and before the checks below, so even a call that writes nothing ends the
        // scope. Until then the table shows "All" with 0 calls.
        g_processScope.bClosed = true;
        g_processScope.timer.Stop();
        g_processScope.all.Close();
        g_processScope.all.AddCall(g_processScope.timer.GetIntervals());
    }
    if (m_lstProfiles.size() < 2 || !path)
        return;
    if (!s_pRoot) {
        _brassert_("s_pRoot", __FILE__, static_cast<unsigned>(__LINE__));
        return;
    }
    CXMLParser parser;
    parser.AddElem("Profiler_Root");
    parser.IntoElem();
    s_pRoot->Report(parser, 0);
    WriteReport(path, parser.GetDoc());
}

void QBXProfiler::Report(CXMLParser& parser, int depth)
{
    SortByTotal(m_lstChildren);
    // The name column narrows by one for each level, from 50 at depth 0 to 30 at depth 20, and
    // stays there.
    std::size_t nameWidth = static_cast<std::size_t>(std::max(50 - depth, 30));
    long number = 1;
    for (QBXProfiler* child : m_lstChildren) {
        parser.AddElem("Prof");
        parser.SetAttrib("i", Underscored(FormatInt(number++, 5)).c_str());
        parser.SetAttrib("Name", Underscored(PadLeft(child->GetName(), nameWidth)).c_str());
        parser.SetAttrib("Calls", Underscored(FormatInt(child->GetCallCount(), 5)).c_str());
        parser.SetAttrib("Average_ms", Underscored(FormatFixed(AverageMilliseconds(*child), 11)).c_str());
        parser.SetAttrib("Total_ms", Underscored(FormatFixed(Milliseconds(child->GetIntervals()), 11)).c_str());
        parser.SetAttrib("HaveChild", child->m_lstChildren.empty() ? "0" : "1");
        parser.IntoElem();
        // Must stand between IntoElem and OutOfElem, so that the child's own elements nest inside
        // it and the next sibling lands beside it.
        child->Report(parser, depth + 1);
        parser.OutOfElem();
    }
}

QBXProfileScope::QBXProfileScope(QBXProfiler& profiler)
    : m_profiler(profiler), m_timer{}, m_nUncaught(std::uncaught_exceptions())
{
    m_timer.Start();
    m_profiler.Open();
}

QBXProfileScope::~QBXProfileScope()
{
    m_timer.Stop();
    m_profiler.Close();
    // Compared with the count at entry, not with 0: a scope entered while another exception
    // unwinds starts at 1, ends at 1 and still counts its call.
    if (std::uncaught_exceptions() == m_nUncaught)
        m_profiler.AddCall(m_timer.GetIntervals());
}
