// The profiler: each measured function owns one named QBXProfiler, made on
// its first call as a function-level static, and times every call with a
// QBXProfileScope:
//
//     static QBXProfiler s_profiler("CQBXDoc::Load");
//     QBXProfileScope scope(s_profiler);
//
// Profilers form a tree by the order in which their functions were first
// entered, under the profiler "All" that foundation makes and opens when it
// loads. The host writes the figures as a text table (ReportToFile) or as a
// markup tree (ReportToFileXML). The ticks are nanoseconds of the
// monotonic clock. No lock: measured functions run on the user-interface
// thread only.
#pragma once

#include <cstdint>
#include <list>

class CXMLParser;

// What the timers read; tests install one that moves only when told to.
class IQBXTickSource {
public:
    virtual ~IQBXTickSource() = default;
    virtual std::uint64_t Read() const = 0;
};

struct QBXTimer {
    // Keeps the current count.
    void Start() { m_nStart = _RDTSC(); }
    // Stores the count now minus the start.
    void Stop() { m_nInterval = _RDTSC() - m_nStart; }
    std::uint64_t GetIntervals() const { return m_nInterval; }

    // The installed source's count (the monotonic clock in nanoseconds
    // unless a test set another).
    static std::uint64_t _RDTSC();
    // Installs a source, which must outlive its use; null restores the clock.
    static void SetTickSource(IQBXTickSource* source);

    std::uint64_t m_nStart;
    std::uint64_t m_nInterval;
};

class QBXProfiler {
public:
    // Keeps the name pointer (the text must outlive the profiler) and joins
    // the list of live profilers; the first one made becomes the root, every
    // later one a child of the current parent.
    explicit QBXProfiler(const char* name);
    // Copies the totals, the name pointer, the parent and the child list.
    QBXProfiler(const QBXProfiler& other) = default;
    QBXProfiler& operator=(const QBXProfiler& other) = default;
    // Leaves the list of live profilers and its parent's children; its own
    // children move up to its parent, so no report meets a freed profiler.
    ~QBXProfiler();

    // One more open scope; this profiler becomes the current parent.
    void Open();
    // One scope fewer; the current parent becomes this profiler's parent.
    void Close();
    // One more call of the given length.
    void AddCall(std::uint64_t ticks);

    const char* GetName() const { return m_pszName; }
    int GetCallCount() const { return m_nCallCount; }
    // The total ticks.
    std::uint64_t GetIntervals() const { return m_nTotalTicks; }

    // A table of every live profiler, largest total first; nothing when
    // fewer than two live or the file cannot be created.
    static void ReportToFile(const char* path);
    // The first call closes the scope of "All" and adds its time as one call.
    // Then, when more than one profiler lives and the file can be created,
    // writes the tree below the root as "Prof" elements inside
    // "Profiler_Root".
    static void ReportToFileXML(const char* path);
    // Adds a "Prof" element for each child (largest total first) at the
    // parser's current position, each holding its own children's elements.
    void Report(CXMLParser& parser, int depth);

    // Ticks per second of the timers' count.
    static std::uint64_t GetTicksPerSecond();

    static std::list<QBXProfiler*> m_lstProfiles;   // every live profiler, in order of construction
    static QBXProfiler* s_pRoot;                    // the first profiler made
    static QBXProfiler* s_pCurrentParent;           // the innermost open scope's
    static int s_nQueue;                            // open scopes

private:
    std::uint64_t m_nTotalTicks = 0;
    int m_nCallCount = 0;
    const char* m_pszName;
    QBXProfiler* m_pParent = nullptr;
    std::list<QBXProfiler*> m_lstChildren;
};

// Times one call of a measured function: starts a timer and opens the
// profiler; at the end stops and closes it and adds the call. When the body
// throws, the scope is closed all the same but no call is added.
class QBXProfileScope {
public:
    explicit QBXProfileScope(QBXProfiler& profiler);
    ~QBXProfileScope();
    QBXProfileScope(const QBXProfileScope&) = delete;
    QBXProfileScope& operator=(const QBXProfileScope&) = delete;

private:
    QBXProfiler& m_profiler;
    QBXTimer m_timer;
    int m_nUncaught;
};
