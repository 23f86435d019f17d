/*
 * Turns a fatal signal, a terminate call or a failed operator new into a crash file, a registry
 * note, an exception report and a message to the user, then ends the process with status 1. The
 * installers first gather in g_prepared what would need allocation later and start a helper thread
 * for the registry. In a crash, EnterCrash lets one thread through and HandleCrash calls
 * CreateMiniDump, which names the file, hands its path to the helper over a pipe and writes the
 * file from fixed buffers. SIGINT and SIGTERM take the same path.
 */
#include "foundation/CrashHandler.h"

#include "foundation/CrashHandler_p.h"

#include "plaintools/ProgramInfo.h"
#include "platform/fsutil/fsutil.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/prompt.h"
#include "platform/wintypes/clock.h"
#include "platform/xdg/xdgdirs.h"
#include "plaintools/ProgramFolders.h"
#include "plaintools/RegistryUtils.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <new>
#include <poll.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

namespace crashfile {

// A null text appends nothing.
void CFixedText::Append(const char* text)
{
    if (text)
        Append(text, std::strlen(text));
}

void CFixedText::Append(const char* text, std::size_t length)
{
    if (m_nCapacity == 0)
        return;
    // One byte stays reserved for the terminator, and text beyond the room is cut without notice:
    // capacity 8 with 5 characters in use leaves 2, so "abc" adds "ab". The check for capacity 0
    // has to come first, as the subtraction would wrap.
    std::size_t room = m_nCapacity - 1 - m_nLength;
    if (length > room)
        length = room;
    std::memcpy(m_pBuffer + m_nLength, text, length);
    m_nLength += length;
    Terminate();
}

void CFixedText::AppendDecimal(std::uint64_t value)
{
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are appended in reverse. Testing at the end of the loop
    // makes 0 give one digit; a 64-bit value has at most 20.
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n > 0)
        AppendChar(digits[--n]);
}

// The digit count is a minimum, not a limit: 0x1F with 4 gives 001F, 0x12345 with 4 gives 12345.
void CFixedText::AppendHex(std::uint64_t value, int digits)
{
    char text[20];
    int n = 0;
    do {
        text[n++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0 && n < 16);
    while (n < digits && n < 16)
        text[n++] = '0';
    while (n > 0)
        AppendChar(text[--n]);
}

void CFixedText::AppendPadded(std::uint64_t value, int digits)
{
    // The limit starts at the smallest number that has the full digit count and falls by a factor
    // of ten per zero written. For 7 with 2 digits it is 10: one zero, then the 7, giving 07. A
    // longer value is written whole.
    std::uint64_t limit = 1;
    for (int i = 1; i < digits; ++i)
        limit *= 10;
    for (; limit > 1 && value < limit; limit /= 10)
        AppendChar('0');
    AppendDecimal(value);
}

// Takes ticks of 100 ns since 1601 and names the file by local time. Ticks of 116444736000000000,
// the start of 1970, with an offset of 3600 give Quillbox_Crash_1970-01-01_01-00-00.dmp.
void AppendCrashFileName(CFixedText& out, std::uint64_t utcTicks, long utcOffsetSeconds)
{
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    constexpr std::uint64_t kSeconds1601To1970 = 11644473600ull;
    // Adding half a second before the division rounds to the nearest second.
    std::int64_t seconds = static_cast<std::int64_t>((utcTicks + kTicksPerSecond / 2) / kTicksPerSecond) -
                           static_cast<std::int64_t>(kSeconds1601To1970) + utcOffsetSeconds;
    // Integer division cuts towards zero, so times before 1970 need the shift to round down:
    // second -1 becomes day -1 with second 86399, not day 0 with a negative second.
    std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    std::int64_t secondOfDay = seconds - days * 86400;
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    std::int64_t z = days + 719468;
    // An era is 400 years, 146097 days. Years are counted from 1 March here, which puts the leap
    // day at the end of a year. For 1970-01-01, z is 719468: era 4, day of era 135080, year of era
    // 369, day of year 306.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    std::int64_t dayOfEra = z - era * 146097;
    std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months from March as 0. Day 306 gives 10, which is January, day 1.
    std::int64_t mp = (5 * dayOfYear + 2) / 153;
    std::int64_t day = dayOfYear - (153 * mp + 2) / 5 + 1;
    std::int64_t month = mp < 10 ? mp + 3 : mp - 9;
    // January and February still belong to the previous March-based year, hence the extra one: 369
    // + 4 * 400 + 1 = 1970.
    std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    // The year is cast to an unsigned type below, where a negative one would turn into a huge
    // number.
    if (year < 0)
        year = 0;

    out.Append("Quillbox_Crash_");
    out.AppendPadded(static_cast<std::uint64_t>(year), 4);
    out.AppendChar('-');
    out.AppendPadded(static_cast<std::uint64_t>(month), 2);
    out.AppendChar('-');
    out.AppendPadded(static_cast<std::uint64_t>(day), 2);
    out.AppendChar('_');
    out.AppendPadded(static_cast<std::uint64_t>(secondOfDay / 3600), 2);
    out.AppendChar('-');
    out.AppendPadded(static_cast<std::uint64_t>(secondOfDay / 60 % 60), 2);
    out.AppendChar('-');
    out.AppendPadded(static_cast<std::uint64_t>(secondOfDay % 60), 2);
    out.Append(".dmp");
}

std::string NormalizeProductVersion(const std::string& text)
{
    std::string version;
    for (char c : text) {
        if (c == ' ')
            continue;
        version += c == ',' ? '.' : c;
    }
    return version;
}

}  // namespace crashfile

using crashfile::CFixedText;

namespace {

// The dumps folder may use 64 bytes less than this: the file name takes 38 characters with a
// four-digit year, plus the terminator.
constexpr std::size_t kMaxPath = 4096;
// How long a crash waits for the registry note before it writes the file
// regardless.
constexpr int kRegistryNoteWaitMs = 3000;
// How often the helper thread takes the local zone's offset afresh, so that a
// change to or from daylight saving reaches the file name.
constexpr int kOffsetRefreshMs = 60000;
// The handling puts buffers of 4096 and 8192 bytes on this stack, some of them at the same time,
// besides the frames of the calls it makes.
constexpr std::size_t kSignalStackBytes = 256 * 1024;

// Everything a crash needs that would allocate, made at installation.
struct CPrepared {
    char szFolder[kMaxPath] = {};     // the dumps folder with its '/'; empty: too long
    char szVersion[128] = {};
    DWORD nOsMajor = 0;
    DWORD nOsMinor = 0;
    std::uint64_t nTotalMb = 0;
    std::uint64_t nVirtualMb = 0;
    long nPageSize = 4096;
};

CPrepared g_prepared;
// Set after g_prepared is filled; from then on the structure is read without the lock.
std::atomic<bool> g_bPrepared{false};
std::mutex g_installMutex;          // installation only, never in a crash

// Seconds east of UTC. A crash reads this value instead of asking the time zone code, which may
// lock or allocate.
std::atomic<long> g_nUtcOffset{0};

// The registry helper: requests (a path) go down one pipe, one byte comes
// back up the other when the note is written.
int g_requestFd[2] = {-1, -1};
int g_replyFd[2] = {-1, -1};
std::atomic<bool> g_bHelperRunning{false};
std::atomic<long> g_nHelperThread{0};

// The thread whose crash is being handled; 0 while there is none.
std::atomic<long> g_nCrashingThread{0};

// The signal of the crash being handled, for the crash file.
struct CSignalFacts {
    int nSignal = 0;
    int nCode = 0;
    void* pFaultAddress = nullptr;
};
// Stays false when the crash came without a signal; the crash file then has no signal lines.
std::atomic<bool> g_bSignalFacts{false};
CSignalFacts g_signalFacts;

// The pointers of a signal, and those GetExceptionPointers builds.
EXCEPTION_RECORD g_signalRecord;
// Static storage, since the pointers handed on have to outlive the function that fills them and a
// crash should not allocate.
CONTEXT g_signalContext;
EXCEPTION_POINTERS g_signalPointers;
EXCEPTION_RECORD g_ownRecord;
CONTEXT g_ownContext;
EXCEPTION_POINTERS g_ownPointers;

// The kernel's thread id is above 0, which lets 0 stand for "no thread" in the atomics.
long CurrentThread()
{
    return static_cast<long>(::syscall(SYS_gettid));
}

// Reads a small file into the buffer (zero-terminated); the length read.
std::size_t ReadSmallFile(const char* path, char* buffer, std::size_t capacity)
{
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0 || capacity == 0)
        return 0;
    std::size_t length = 0;
    while (length + 1 < capacity) {
        ssize_t n = ::read(fd, buffer + length, capacity - 1 - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        length += static_cast<std::size_t>(n);
    }
    ::close(fd);
    buffer[length] = '\0';
    return length;
}

// The decimal number at the text, after blanks; 0 without one.
std::uint64_t ParseDecimal(const char*& text)
{
    // The pointer is the caller's and ends up behind the number, so a second call reads the next
    // field.
    while (*text == ' ' || *text == '\t')
        ++text;
    std::uint64_t value = 0;
    while (*text >= '0' && *text <= '9')
        value = value * 10 + static_cast<std::uint64_t>(*text++ - '0');
    return value;
}

std::uint64_t UsedMemoryMb()
{
    char statm[256];
    if (ReadSmallFile("/proc/self/statm", statm, sizeof statm) == 0)
        return 0;
    const char* p = statm;
    ParseDecimal(p);   // total program size
    std::uint64_t resident = ParseDecimal(p);
    // The field counts pages: 5120 pages of 4096 bytes are 20971520 bytes, 20 MB.
    return resident * static_cast<std::uint64_t>(g_prepared.nPageSize) >> 20;
}

std::uint64_t TotalMemoryMb()
{
    std::ifstream in("/proc/meminfo");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("MemTotal:", 0) != 0)
            continue;
        // Skips the 9 characters of "MemTotal:". A figure of 16384000 kB gives 16000 MB.
        const char* p = line.c_str() + 9;
        return ParseDecimal(p) * 1024 >> 20;   // the file counts kB
    }
    return 0;
}

// The user part of the address space: what the architecture gives a
// process, unless a limit on the address space is smaller.
std::uint64_t VirtualMemoryMb()
{
#if defined(__x86_64__)
    std::uint64_t bytes = 1ull << 47;
#elif defined(__aarch64__)
    std::uint64_t bytes = 1ull << 48;
#else
    std::uint64_t bytes = sizeof(void*) == 4 ? 3ull << 30 : 1ull << 47;
#endif
    rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<std::uint64_t>(limit.rlim_cur) < bytes)
        bytes = static_cast<std::uint64_t>(limit.rlim_cur);
    return bytes >> 20;
}

void RefreshUtcOffset()
{
    constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
    std::uint64_t ticks = wintypes::GetClock().NowUtcTicks();
    // A clock before 1970 would wrap in the unsigned subtraction, so it counts as 0. If the
    // conversion below fails, the earlier offset stays.
    time_t now = ticks > kEpochTicks ? static_cast<time_t>((ticks - kEpochTicks) / 10000000) : 0;
    tm local {};
    if (::localtime_r(&now, &local))
        g_nUtcOffset.store(local.tm_gmtoff);
}

void CopyInto(char* target, std::size_t capacity, const std::string& text)
{
    // Text that does not fit with its terminator is dropped whole, because a path cut short would
    // name another place. CreateMiniDump takes the empty folder as the sign to write no file.
    if (text.size() >= capacity) {
        target[0] = '\0';
        return;
    }
    std::memcpy(target, text.c_str(), text.size() + 1);
}

// Fills g_prepared once; allocates, so never called in a crash before the
// handlers are installed (the installers call it first).
void Prepare()
{
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (g_bPrepared.load())
        return;
    // Leaves room for the file name.
    CopyInto(g_prepared.szFolder, kMaxPath - 64, CrashHandler::GetCrashDumpDirectory());
    CopyInto(g_prepared.szVersion, sizeof g_prepared.szVersion, CrashHandler::GetProductVersion());
    g_prepared.nOsMajor = GetOSVersionNum();
    g_prepared.nOsMinor = GetOSMinorVersionNum();
    g_prepared.nTotalMb = TotalMemoryMb();
    g_prepared.nVirtualMb = VirtualMemoryMb();
    long pageSize = ::sysconf(_SC_PAGESIZE);
    if (pageSize > 0)
        g_prepared.nPageSize = pageSize;
    RefreshUtcOffset();
    // The first backtrace loads the unwinder, which allocates: done now, not
    // in a crash.
    void* frames[4];
    ::backtrace(frames, 4);
    g_bPrepared.store(true);
}

void HelperLoop()
{
    // Stored by the thread itself before it takes a request, so that NoteInRegistry can tell when
    // the helper is the thread that crashed.
    g_nHelperThread.store(CurrentThread());
    char path[kMaxPath];
    for (;;) {
        pollfd request {g_requestFd[0], POLLIN, 0};
        // The timeout doubles as the timer for the zone offset; a request cuts the wait short.
        int ready = ::poll(&request, 1, kOffsetRefreshMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return;
        if (ready == 0) {
            RefreshUtcOffset();
            continue;
        }
        // One read is taken as one path. The sender writes it in a single call without a
        // terminator, so the count read is its length.
        ssize_t n = ::read(g_requestFd[0], path, sizeof path - 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        // This runs on an ordinary thread, not in a signal handler, so it may allocate and take
        // locks. If the crashed thread holds such a lock, this call can hang, which is why the
        // sender's wait is limited.
        CrashHandler::WriteFileNameToRegistry(std::string(path, static_cast<std::size_t>(n)));
        char done = 1;
        fsutil::WriteAll(g_replyFd[1], std::string_view(&done, 1));
    }
}

void StartHelper()
{
    std::lock_guard<std::mutex> lock(g_installMutex);
    if (g_bHelperRunning.load())
        return;
    if (::pipe2(g_requestFd, O_CLOEXEC) != 0)
        return;
    // The reply end does not block, so the crashing thread can empty the pipe and can read after a
    // timeout without getting stuck.
    if (::pipe2(g_replyFd, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(g_requestFd[0]);
        ::close(g_requestFd[1]);
        return;
    }
    try {
        // Detached because nobody joins it: it serves requests for as long as the process runs.
        // When no thread can be started the flag stays false, the pipes are closed and
        // NoteInRegistry writes directly.
        std::thread(HelperLoop).detach();
        g_bHelperRunning.store(true);
    } catch (const std::system_error&) {
        for (int fd : {g_requestFd[0], g_requestFd[1], g_replyFd[0], g_replyFd[1]})
            ::close(fd);
    }
}

// Writes "Crash_Dump" through the helper thread when there is one, waiting
// a few seconds at most; directly when the handlers are not installed.
void NoteInRegistry(const char* path)
{
    long self = CurrentThread();
    if (g_bHelperRunning.load()) {
        if (self == g_nHelperThread.load())
            return;   // the helper itself crashed: the registry is not safe to touch
        char stale[16];
        // A reply left from an earlier request that ran out of time would otherwise pass for the
        // answer to this one.
        while (::read(g_replyFd[0], stale, sizeof stale) > 0) {
        }
        std::size_t length = std::strlen(path);
        if (::write(g_requestFd[1], path, length) != static_cast<ssize_t>(length))
            return;
        pollfd reply {g_replyFd[0], POLLIN, 0};
        // An interrupted wait starts again with the full time. After a timeout the read below
        // finds nothing, fails at once and ends its loop, and the crash goes on without the
        // confirmation.
        while (::poll(&reply, 1, kRegistryNoteWaitMs) < 0 && errno == EINTR) {
        }
        char done;
        while (::read(g_replyFd[0], &done, 1) < 0 && errno == EINTR) {
        }
        return;
    }
    CrashHandler::WriteFileNameToRegistry(path);
}

// Creates the folder and its missing parents; mkdir only.
void MakeFoldersSafely(const char* folder)
{
    char partial[kMaxPath];
    std::size_t length = std::strlen(folder);
    if (length >= sizeof partial)
        return;
    // Starting at 1 skips the root. For "/a/b/" it makes "/a", "/a/b" and then "/a/b/"; folders
    // that already exist make mkdir fail, which is ignored.
    for (std::size_t i = 1; i <= length; ++i) {
        if (i == length || folder[i] == '/') {
            std::memcpy(partial, folder, i);
            partial[i] = '\0';
            ::mkdir(partial, 0700);
        }
    }
}

void AppendSystemInfo(CFixedText& text)
{
    text.Append("Operating System:");
    text.AppendDecimal(g_prepared.nOsMajor);
    text.AppendChar('.');
    text.AppendDecimal(g_prepared.nOsMinor);
    // The product type of the Windows NT family; none here.
    text.Append("(0)\n");
    text.Append("Used Memory:");
    // The one figure read afresh at each call; the others come from g_prepared.
    text.AppendDecimal(UsedMemoryMb());
    text.Append("MB\nTotal Memory:");
    text.AppendDecimal(g_prepared.nTotalMb);
    text.Append("MB\nVirtual Memory:");
    text.AppendDecimal(g_prepared.nVirtualMb);
    text.Append("MB\n");
}

void AppendPointer(CFixedText& text, const void* pointer)
{
    text.Append("0x");
    text.AppendHex(reinterpret_cast<std::uintptr_t>(pointer), static_cast<int>(sizeof(void*) * 2));
}

void AppendSigned(CFixedText& text, long value)
{
    if (value < 0) {
        text.AppendChar('-');
        // Adding 1 before the negation keeps the smallest long from overflowing: -5 becomes 4,
        // then 5.
        text.AppendDecimal(static_cast<std::uint64_t>(-(value + 1)) + 1);
    } else {
        text.AppendDecimal(static_cast<std::uint64_t>(value));
    }
}

void AppendExceptionFacts(CFixedText& text, const EXCEPTION_POINTERS* pointers)
{
    std::uint32_t code = 0;
    const void* address = nullptr;
    // Missing pointers or a missing record leave code and address at 0, and the lines are still
    // written.
    if (pointers && pointers->ExceptionRecord) {
        code = pointers->ExceptionRecord->ExceptionCode;
        address = pointers->ExceptionRecord->ExceptionAddress;
    }
    text.Append("Exception code: 0x");
    text.AppendHex(code, 8);
    text.Append("\nException address: ");
    AppendPointer(text, address);
    text.AppendChar('\n');
    if (g_bSignalFacts.load()) {
        text.Append("Signal: ");
        text.AppendDecimal(static_cast<std::uint64_t>(g_signalFacts.nSignal));
        text.Append("\nSignal code: ");
        AppendSigned(text, g_signalFacts.nCode);
        text.Append("\nFault address: ");
        AppendPointer(text, g_signalFacts.pFaultAddress);
        text.AppendChar('\n');
    }
    text.Append("Thread: ");
    text.AppendDecimal(static_cast<std::uint64_t>(CurrentThread()));
    text.AppendChar('\n');
}

void CopyFileInto(int fd, const char* path)
{
    int in = ::open(path, O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return;
    char buffer[4096];
    // Files under /proc report no useful size, so the copy runs until a read returns nothing.
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        fsutil::WriteAll(fd, std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    ::close(in);
}

// Only the first thread that crashes goes on; a second one waits for the
// process to end, and a fault inside the handling ends it at once.
void EnterCrash()
{
    long self = CurrentThread();
    long expected = 0;
    if (g_nCrashingThread.compare_exchange_strong(expected, self))
        return;
    // A failed exchange has put the owner's id into expected. If that is this thread, the handling
    // itself has faulted, and going on would repeat the fault.
    if (expected == self)
        ::_exit(1);
    // pause returns after a handled signal, hence the loop.
    for (;;)
        ::pause();
}

void NoteSignal(int signal, const siginfo_t* info)
{
    g_signalFacts.nSignal = signal;
    g_signalFacts.nCode = info ? info->si_code : 0;
    g_signalFacts.pFaultAddress = info ? info->si_addr : nullptr;
    g_bSignalFacts.store(true);
}

// The Windows code a fault stands for; the signal with the high bit set
// where there is none.
std::uint32_t ExceptionCodeOf(int signal, int code)
{
    switch (signal) {
    case SIGSEGV: return 0xC0000005;
    case SIGILL: return 0xC000001D;
    case SIGFPE:
        switch (code) {
        case FPE_INTDIV: return 0xC0000094;
        case FPE_INTOVF: return 0xC0000095;
        case FPE_FLTDIV: return 0xC000008E;
        case FPE_FLTOVF: return 0xC0000091;
        case FPE_FLTUND: return 0xC0000093;
        case FPE_FLTRES: return 0xC000008F;
        case FPE_FLTINV: return 0xC0000090;
        case FPE_FLTSUB: return 0xC000008C;
        default: break;
        }
        break;
    default: break;
    }
    // SIGBUS, 7 on x86-64 Linux, becomes 0x80000007; an arithmetic fault with an unlisted code
    // gets the same treatment.
    return 0x80000000u | static_cast<std::uint32_t>(signal);
}

EXCEPTION_POINTERS* PointersOfSignal(int signal, const siginfo_t* info, void* context)
{
    g_signalRecord = EXCEPTION_RECORD();
    g_signalContext = CONTEXT();
    g_signalRecord.ExceptionCode = ExceptionCodeOf(signal, info ? info->si_code : 0);
    g_signalContext.ContextFlags = 0x10003;   // control and integer registers
    if (const auto* uc = static_cast<const ucontext_t*>(context)) {
#if defined(__x86_64__)
        g_signalContext.InstructionPointer = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RIP]);
        g_signalContext.StackPointer = reinterpret_cast<void*>(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
        g_signalContext.InstructionPointer = reinterpret_cast<void*>(uc->uc_mcontext.pc);
        g_signalContext.StackPointer = reinterpret_cast<void*>(uc->uc_mcontext.sp);
#else
        (void)uc;
#endif
    }
    // This is the instruction that faulted. The memory address it tried to use is kept apart, in
    // g_signalFacts.
    g_signalRecord.ExceptionAddress = g_signalContext.InstructionPointer;
    g_signalPointers.ExceptionRecord = &g_signalRecord;
    g_signalPointers.ContextRecord = &g_signalContext;
    return &g_signalPointers;
}

[[noreturn]] void HandleCrash(EXCEPTION_POINTERS* pointers)
{
    // The crash file comes first: if the report or the message faults, EnterCrash ends the process
    // with the file already written. _exit then skips exit handlers and static destructors, which
    // might touch damaged state.
    CrashHandler::CreateMiniDump(pointers);
    CBRExceptionReport::GenerateExceptionReport(pointers);
    CrashHandler::NotifyUser();
    ::_exit(1);
}

[[noreturn]] void HandleFault(int signal, siginfo_t* info, void* context)
{
    EnterCrash();
    NoteSignal(signal, info);
    HandleCrash(PointersOfSignal(signal, info, context));
}

[[noreturn]] void HandleWithoutPointers(int signal, const siginfo_t* info)
{
    EnterCrash();
    // Signal 0 marks a call from terminate or operator new, which has no signal facts to record.
    if (signal != 0)
        NoteSignal(signal, info);
    EXCEPTION_POINTERS* pointers = nullptr;
    CrashHandler::GetExceptionPointers(0, &pointers);
    HandleCrash(pointers);
}

void InstallSignal(int signal, void (*handler)(int, siginfo_t*, void*))
{
    struct sigaction action {};
    action.sa_sigaction = handler;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: a fault inside the handling reaches the handler again,
    // which ends the process, instead of the kernel killing it silently.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    ::sigaction(signal, &action, nullptr);
}

// A thread's own stack for the handlers, freed when the thread ends.
class CThreadSignalStack {
public:
    void Give()
    {
        if (m_pStack)
            return;
        stack_t current {};
        if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
            current.ss_size >= kSignalStackBytes)
            return;   // someone gave the thread a large enough one already
        // A handler needs a stack of its own when the thread has used up its normal one. If the
        // mapping or the switch fails, the thread simply goes on without it.
        void* stack = ::mmap(nullptr, kSignalStackBytes, PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (stack == MAP_FAILED)
            return;
        stack_t given {};
        given.ss_sp = stack;
        given.ss_size = kSignalStackBytes;
        if (::sigaltstack(&given, nullptr) != 0) {
            ::munmap(stack, kSignalStackBytes);
            return;
        }
        m_pStack = stack;
    }
    ~CThreadSignalStack()
    {
        if (!m_pStack)
            return;
        // The kernel has to let go of the stack before it is unmapped, or a later signal would run
        // on memory that is gone.
        stack_t off {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        ::munmap(m_pStack, kSignalStackBytes);
    }

private:
    void* m_pStack = nullptr;
};

// One object per thread: its destructor at thread end releases the stack that Give set up for that
// thread.
thread_local CThreadSignalStack t_signalStack;

}  // namespace

CrashHandler::~CrashHandler() = default;

void CrashHandler::SetProcessExceptionHandlers()
{
    Prepare();
    StartHelper();
    // NewHandler does not return, so after this a failed allocation ends the process instead of
    // throwing std::bad_alloc.
    std::set_new_handler(NewHandler);
    InstallSignal(SIGABRT, SigabrtHandler);
    InstallSignal(SIGINT, SigintHandler);
    InstallSignal(SIGTERM, SigtermHandler);
}

void CrashHandler::SetThreadExceptionHandlers()
{
    Prepare();
    StartHelper();
    // The signal stack belongs to the calling thread alone, so a further thread has to call this
    // itself to get one. The signal handlers installed below hold for the whole process.
    t_signalStack.Give();
    // libstdc++ ends a pure virtual call through terminate as well.
    std::set_terminate(TerminateHandler);
    InstallSignal(SIGFPE, SigfpeHandler);
    InstallSignal(SIGILL, SigillHandler);
    InstallSignal(SIGSEGV, SigsegvHandler);
    InstallSignal(SIGBUS, SigbusHandler);
}

bool CrashHandler::CreateMiniDump(EXCEPTION_POINTERS* pointers)
{
    if (!g_bPrepared.load())
        Prepare();
    if (g_prepared.szFolder[0] == '\0')
        return false;
    MakeFoldersSafely(g_prepared.szFolder);
    char path[kMaxPath];
    CFixedText text(path, sizeof path);
    text.Append(g_prepared.szFolder);
    crashfile::AppendCrashFileName(text, wintypes::GetClock().NowUtcTicks(), g_nUtcOffset.load());
    // The path is noted before the file is written, so the registry can name a file that could not
    // be created.
    NoteInRegistry(path);
    return CreateMiniDump(pointers, path);
}

bool CrashHandler::CreateMiniDump(EXCEPTION_POINTERS* pointers, const char* path)
{
    if (!g_bPrepared.load())
        Prepare();
    char buffer[8192];
    CFixedText comment(buffer, sizeof buffer);
    comment.Append("Quillbox Crash dump\nVersion: ");
    comment.Append(g_prepared.szVersion);
    comment.AppendChar('\n');
    AppendSystemInfo(comment);
    // The summary goes to standard output even when there is no path to write to.
    fsutil::WriteAll(STDOUT_FILENO, comment.View());
    if (!path || !*path)
        return false;

    // The mode keeps the file to its owner, and O_NOFOLLOW makes the open fail when the last part
    // of the path is a symbolic link. An existing file is emptied.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    fsutil::WriteAll(fd, comment.View());

    // Reuses the buffer, so the summary has to be written out before this point.
    CFixedText facts(buffer, sizeof buffer);
    AppendExceptionFacts(facts, pointers);
    facts.Append("Stack:\n");
    void* frames[64];
    // Raw addresses are enough here: turning them into names with backtrace_symbols would
    // allocate. The memory map copied below tells which module an address lies in. At 21
    // characters a line, 64 frames take 1344 bytes of the buffer.
    int count = ::backtrace(frames, 64);
    for (int i = 0; i < count; ++i) {
        facts.Append("  ");
        AppendPointer(facts, frames[i]);
        facts.AppendChar('\n');
    }
    facts.Append("Memory map:\n");
    fsutil::WriteAll(fd, facts.View());
    CopyFileInto(fd, "/proc/self/maps");
    ::fsync(fd);
    ::close(fd);
    return true;
}

std::string CrashHandler::GetCrashDumpDirectory()
{
    // The closing slash is needed, as the file name is appended directly.
    return xdg::GetDataFolder() + "/Dumps/";
}

std::string CrashHandler::GetCrashDumpFilePath()
{
    return ReadFileNameFromRegistry(std::string());
}

void CrashHandler::ClearRegistryEntry()
{
    // Clearing stores an empty path; the entry itself is not deleted.
    WriteFileNameToRegistry(std::string());
}

std::string CrashHandler::GetProductVersion()
{
    // The leading :: picks the global function; without it the name would find this class's own.
    return crashfile::NormalizeProductVersion(::GetProductVersion());
}

std::string CrashHandler::GetProductVersion(const std::string& file)
{
    struct stat given {};
    struct stat self {};
    if (::stat(file.c_str(), &given) != 0 || ::stat("/proc/self/exe", &self) != 0)
        return std::string();
    // Device and inode together identify a file, so another path or a link to the running program
    // still matches. For a different file the version is empty.
    if (given.st_dev != self.st_dev || given.st_ino != self.st_ino)
        return std::string();
    return GetProductVersion();
}

std::string CrashHandler::GetSystemInfo()
{
    if (!g_bPrepared.load())
        Prepare();
    char buffer[512];
    CFixedText text(buffer, sizeof buffer);
    AppendSystemInfo(text);
    return std::string(text.Get(), text.GetLength());
}

// Must not be inlined: the return address would then be that of the caller's caller. The address
// recorded is the place of this call, so after a terminate it points into the handling, not at the
// cause.
__attribute__((noinline)) void CrashHandler::GetExceptionPointers(DWORD code, EXCEPTION_POINTERS** pointers)
{
    g_ownRecord = EXCEPTION_RECORD();
    g_ownContext = CONTEXT();
    g_ownRecord.ExceptionCode = code;
    g_ownRecord.ExceptionAddress = __builtin_return_address(0);
    g_ownContext.ContextFlags = 0x10001;
    g_ownContext.InstructionPointer = __builtin_return_address(0);
    g_ownContext.StackPointer = __builtin_frame_address(0);
    g_ownPointers.ExceptionRecord = &g_ownRecord;
    g_ownPointers.ContextRecord = &g_ownContext;
    if (pointers)
        *pointers = &g_ownPointers;
}

void CrashHandler::NotifyUser()
{
    DlgCrash().DoModal();
}

std::string CrashHandler::GetRegistryKey()
{
    return GetQBKey() + "\\General";
}

std::string CrashHandler::GetRegistryEntry()
{
    return "Crash_Dump";
}

std::string CrashHandler::ReadFileNameFromRegistry(const std::string& defaultValue)
{
    return ReadFromRegistry(GetRegistryKey(), GetRegistryEntry(), defaultValue);
}

bool CrashHandler::WriteFileNameToRegistry(const std::string& path)
{
    return WriteToRegistry(GetRegistryKey(), GetRegistryEntry(), path);
}

void CrashHandler::SigsegvHandler(int signal, siginfo_t* info, void* context)
{
    HandleFault(signal, info, context);
}

void CrashHandler::SigfpeHandler(int signal, siginfo_t* info, void* context)
{
    HandleFault(signal, info, context);
}

void CrashHandler::SigillHandler(int signal, siginfo_t* info, void* context)
{
    HandleFault(signal, info, context);
}

void CrashHandler::SigbusHandler(int signal, siginfo_t* info, void* context)
{
    HandleFault(signal, info, context);
}

void CrashHandler::SigabrtHandler(int signal, siginfo_t* info, void*)
{
    // The context is not used: the record gets code 0 and an address inside the handling, while
    // the signal number still reaches the crash file through NoteSignal.
    HandleWithoutPointers(signal, info);
}

void CrashHandler::SigintHandler(int signal, siginfo_t* info, void*)
{
    HandleWithoutPointers(signal, info);
}

void CrashHandler::SigtermHandler(int signal, siginfo_t* info, void*)
{
    HandleWithoutPointers(signal, info);
}

void CrashHandler::TerminateHandler()
{
    HandleWithoutPointers(0, nullptr);
}

void CrashHandler::NewHandler()
{
    HandleWithoutPointers(0, nullptr);
}

int DlgCrash::DoModal()
{
    return ui::GetPrompt().MessageBox(nullptr, kText, kCaption, MB_OK);
}
