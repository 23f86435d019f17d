/*
 * Passes a list of texts from one process to another of the same user, over Unix sockets found
 * through a shared listing file. The sending side copies the listed numbers under the file's lock,
 * releases it, then connects to each socket in order until one answers 1, and afterwards strikes
 * out the numbers that proved dead. The receiving side binds its socket before it adds its number,
 * so a number in the listing already has a socket behind it, and then serves one client per Accept
 * call. Both sides share the same frame and listing formats, kept in matching Format and Parse
 * pairs.
 */
#include "servers/sendto/HandOver.h"

#include "platform/fsutil/filesystem.h"
#include "platform/xdg/xdgdirs.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace sendtolib {
namespace {

constexpr char kMagic[4] = {'Q', 'B', 'X', 'H'};
// How long a peer may take to send its frame, and a receiver to answer.
constexpr int kReadMilliseconds = 5000;
constexpr int kAnswerMilliseconds = 10000;

std::uint32_t ReadU32(const std::string& bytes, std::size_t at)
{
    // Each byte goes through unsigned char, as a plain char of 0xF0 could be negative and its sign
    // bits would fill the upper bytes of the result. Nothing is checked here: the caller makes
    // sure that at + 4 lies within the bytes.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
}

void AppendU32(std::string& bytes, std::uint32_t value)
{
    // Lowest byte first whatever the machine's own order, so 258 (0x0102) becomes 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

std::string SocketPath(const std::string& folder, std::uint32_t number)
{
    return folder + "/handover-" + std::to_string(number) + ".sock";
}

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path must leave room for its closing NUL, which the copy below takes along with size() +
    // 1. A path cut short would name another socket, so one that is too long is refused.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool IsSameUser(int fd)
{
    // The kernel supplies the peer's credentials, so the peer cannot state them itself. A failed
    // query counts as another user.
    ucred peer {};
    socklen_t size = sizeof peer;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer && peer.uid == geteuid();
}

// Waits until the descriptor is ready for the events or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        // The time left is worked out anew on each pass, so a signal that interrupts poll does not
        // start the full wait again.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry {fd, events, 0};
        const int ready = poll(&entry, 1, static_cast<int>(left.count()));
        // Ready also covers a hang-up or an error on the descriptor; the recv that follows then
        // reports it.
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

bool ReadExact(int fd, char* buffer, std::size_t n, std::chrono::steady_clock::time_point deadline)
{
    // One deadline covers all n bytes, so a peer that sends a byte now and then cannot stretch the
    // wait. False also means that the peer closed early (recv gives 0), and the buffer may then be
    // partly filled.
    std::size_t done = 0;
    while (done < n) {
        if (!WaitFor(fd, POLLIN, deadline))
            return false;
        const ssize_t got = recv(fd, buffer + done, n - done, 0);
        if (got > 0)
            done += static_cast<std::size_t>(got);
        else if (got == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
    return true;
}

bool WriteAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a peer that has closed into an error return; without it SIGPIPE would
        // by default end the process.
        const ssize_t put = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (put > 0)
            done += static_cast<std::size_t>(put);
        else if (put < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// The listing, locked for as long as this lives.
class CLockedListing {
public:
    // With create false a missing listing simply leaves the object not open. Callers must ask
    // IsOpen, since no failure throws here.
    CLockedListing(const std::string& folder, bool create)
    {
        const std::string path = folder + "/" + kListingName;
        fsutil::IFileSystem& files = fsutil::GetFileSystem();
        int error = files.Open(path, fsutil::OpenMode::ReadWrite, &m_file);
        if (error == ENOENT && create) {
            error = files.Create(path, 0600, &m_file);
            // Another process may create the file between the failed Open and this Create; its
            // file is then opened instead.
            if (error == EEXIST)
                error = files.Open(path, fsutil::OpenMode::ReadWrite, &m_file);
        }
        if (error != 0 || m_file->Lock(0, kListingSize, fsutil::LockKind::Exclusive, true) != 0) {
            m_file.reset();
            return;
        }
        // Read only after the lock is held, so that no other holder's change falls between this
        // read and a later Write. A file just created gives no bytes and parses as an empty list.
        std::string bytes(kListingSize, '\0');
        std::size_t read = 0;
        if (m_file->ReadAt(0, bytes.data(), bytes.size(), &read) != 0) {
            m_file.reset();
            return;
        }
        bytes.resize(read);
        m_receivers = ParseListing(bytes);
    }
    ~CLockedListing()
    {
        if (m_file)
            m_file->Unlock(0, kListingSize);
    }

    bool IsOpen() const { return m_file != nullptr; }
    // Changes made through this reference stay in memory until Write is called; the destructor
    // only unlocks.
    std::vector<std::uint32_t>& Receivers() { return m_receivers; }
    bool Write()
    {
        const std::string bytes = FormatListing(m_receivers);
        return m_file && m_file->WriteAt(0, bytes.data(), bytes.size()) == 0 && m_file->SetSize(bytes.size()) == 0;
    }

private:
    std::unique_ptr<fsutil::IFile> m_file;
    std::vector<std::uint32_t> m_receivers;
};

void TakeOffListing(const std::string& folder, const std::vector<std::uint32_t>& gone)
{
    // Reads the listing afresh under its own lock and removes only the given numbers, so receivers
    // that joined since the caller's copy was taken are kept.
    CLockedListing listing(folder, false);
    if (!listing.IsOpen())
        return;
    auto& receivers = listing.Receivers();
    const auto before = receivers.size();
    receivers.erase(std::remove_if(receivers.begin(), receivers.end(),
                                   [&](std::uint32_t n) { return std::find(gone.begin(), gone.end(), n) != gone.end(); }),
                    receivers.end());
    if (receivers.size() != before)
        listing.Write();
}

// Gone is the only outcome that costs a receiver its place in the listing. Passed also stands for
// failures that do not prove the receiver dead, such as no descriptor being free for the socket.
enum class Offer { Taken, Passed, Gone };

Offer OfferTo(const std::string& folder, std::uint32_t number, const std::string& frame)
{
    sockaddr_un address;
    if (!MakeAddress(SocketPath(folder, number), address))
        return Offer::Gone;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return Offer::Passed;
    Offer result = Offer::Passed;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // Nobody listens there any more: its process is gone.
        if (errno == ECONNREFUSED || errno == ENOENT || errno == ENOTSOCK)
            result = Offer::Gone;
    } else if (IsSameUser(fd) && WriteAll(fd, frame)) {
        char answer = 0;
        // The wait starts once the whole frame is sent and includes the time the receiver's
        // handler runs. Any byte but 1, or no byte in time, leaves the result at Passed.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerMilliseconds);
        if (ReadExact(fd, &answer, 1, deadline) && answer == 1)
            result = Offer::Taken;
    }
    close(fd);
    return result;
}

}  // namespace

std::string GetHandOverFolder()
{
    return xdg::GetPrivateTempFolder();
}

std::vector<std::uint32_t> ParseListing(const std::string& bytes)
{
    std::vector<std::uint32_t> receivers;
    if (bytes.size() < 4)
        return receivers;
    // The stored count is not relied on: a file of 12 bytes has room for (12 - 4) / 4 = 2 numbers,
    // so a count of 5000 in it still yields 2.
    const std::size_t available = (std::min(bytes.size(), kListingSize) - 4) / 4;
    const std::size_t count = std::min<std::size_t>(ReadU32(bytes, 0), available);
    for (std::size_t i = 0; i < count; ++i)
        receivers.push_back(ReadU32(bytes, 4 + 4 * i));
    return receivers;
}

std::string FormatListing(const std::vector<std::uint32_t>& receivers)
{
    std::string bytes;
    const std::size_t count = std::min<std::size_t>(receivers.size(), kMaxListed);
    AppendU32(bytes, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        AppendU32(bytes, receivers[i]);
    // Padded with zeros to the full size, so a shorter list overwrites all that a longer one left
    // behind. Numbers past kMaxListed are left out.
    bytes.resize(kListingSize, '\0');
    return bytes;
}

std::string FormatFrame(const std::vector<std::string>& texts)
{
    std::string body;
    AppendU32(body, static_cast<std::uint32_t>(texts.size()));
    for (const std::string& text : texts) {
        AppendU32(body, static_cast<std::uint32_t>(text.size()));
        body += text;
    }
    // After the magic comes the body's length, which counts from byte 8 on. For the single text
    // "ab" the body is 4 + 4 + 2 = 10 bytes and the frame 18.
    std::string frame(kMagic, sizeof kMagic);
    AppendU32(frame, static_cast<std::uint32_t>(body.size()));
    return frame + body;
}

std::optional<std::vector<std::string>> ParseFrame(const std::string& bytes)
{
    // Twelve bytes are the least a frame can have: magic, body length and a text count of 0. This
    // must come first, as the reads below rely on it.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    if (ReadU32(bytes, 4) != bytes.size() - 8 || bytes.size() - 8 > kMaxFrame)
        return std::nullopt;
    // From here on `at` never exceeds bytes.size(), so the subtractions below cannot wrap round.
    // The bound on count also keeps reserve from being asked for more than the frame could hold.
    std::size_t at = 8;
    const std::uint32_t count = ReadU32(bytes, at);
    at += 4;
    // Every text takes at least its length field.
    if (count > (bytes.size() - at) / 4)
        return std::nullopt;
    std::vector<std::string> texts;
    texts.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        if (bytes.size() - at < 4)
            return std::nullopt;
        const std::uint32_t length = ReadU32(bytes, at);
        at += 4;
        if (length > bytes.size() - at)
            return std::nullopt;
        texts.push_back(bytes.substr(at, length));
        at += length;
    }
    // Bytes left over after the last text make the frame invalid.
    if (at != bytes.size())
        return std::nullopt;
    return texts;
}

HandOverResult OfferToReceivers(const std::string& folder, const std::vector<std::string>& texts)
{
    // The numbers are copied in a scope of their own, so the lock is released before any offer:
    // each may wait seconds for its answer, and TakeOffListing takes the lock itself.
    std::vector<std::uint32_t> receivers;
    {
        CLockedListing listing(folder, false);
        if (!listing.IsOpen())
            return HandOverResult::NoListing;
        receivers = listing.Receivers();
    }
    const std::string frame = FormatFrame(texts);
    std::vector<std::uint32_t> gone;
    bool anyAlive = false;
    HandOverResult result = HandOverResult::Dropped;
    for (std::uint32_t number : receivers) {
        const Offer offer = OfferTo(folder, number, frame);
        if (offer == Offer::Gone) {
            gone.push_back(number);
            continue;
        }
        anyAlive = true;
        if (offer == Offer::Taken) {
            result = HandOverResult::Taken;
            break;
        }
    }
    if (!gone.empty())
        TakeOffListing(folder, gone);
    // A listing of receivers that are all gone is no running program.
    return anyAlive ? result : HandOverResult::NoListing;
}

CHandOverReceiver::CHandOverReceiver(const std::string& folder, Handler handler)
    : m_strFolder(folder), m_handler(std::move(handler))
{
    // Held to the end of the constructor, so the number chosen stays unique and the room found is
    // still there when the listing is written.
    CLockedListing listing(folder, true);
    if (!listing.IsOpen())
        throw std::runtime_error("the hand-over listing in " + folder + " cannot be opened");
    auto& receivers = listing.Receivers();
    std::random_device random;
    do {
        // Drawn again while it is 0 or already listed, as the number also names the socket file.
        m_nNumber = random();
    } while (m_nNumber == 0 || std::find(receivers.begin(), receivers.end(), m_nNumber) != receivers.end());
    const std::string path = SocketPath(folder, m_nNumber);
    sockaddr_un address;
    if (!MakeAddress(path, address))
        throw std::runtime_error("the hand-over folder's path is too long: " + folder);
    // A socket file left at this path would make bind fail with EADDRINUSE.
    fsutil::GetFileSystem().Remove(path);
    m_nSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (m_nSocket < 0 || bind(m_nSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(m_nSocket, 16) != 0) {
        // The reason is kept before close, which may change errno.
        const std::string reason = std::strerror(errno);
        if (m_nSocket >= 0)
            close(m_nSocket);
        throw std::runtime_error("the hand-over socket " + path + " cannot be made: " + reason);
    }
    // A full listing makes room by its first entries that are gone.
    if (receivers.size() >= kMaxListed) {
        std::vector<std::uint32_t> alive;
        for (std::uint32_t n : receivers) {
            sockaddr_un other;
            const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const bool live = probe >= 0 && MakeAddress(SocketPath(folder, n), other) &&
                              connect(probe, reinterpret_cast<const sockaddr*>(&other), sizeof other) == 0;
            if (probe >= 0)
                close(probe);
            if (live)
                alive.push_back(n);
        }
        receivers = alive;
    }
    if (receivers.size() >= kMaxListed) {
        close(m_nSocket);
        fsutil::GetFileSystem().Remove(path);
        throw std::runtime_error("the hand-over listing is full");
    }
    receivers.push_back(m_nNumber);
    // The destructor does not run for a constructor that throws, so the socket and its file are
    // cleared away here.
    if (!listing.Write()) {
        close(m_nSocket);
        fsutil::GetFileSystem().Remove(path);
        throw std::runtime_error("the hand-over listing in " + folder + " cannot be written");
    }
}

CHandOverReceiver::~CHandOverReceiver()
{
    // Off the listing first, so that senders reading it from now on no longer find a number whose
    // socket is about to vanish.
    TakeOffListing(m_strFolder, {m_nNumber});
    close(m_nSocket);
    fsutil::GetFileSystem().Remove(SocketPath(m_strFolder, m_nNumber));
}

bool CHandOverReceiver::Accept(bool wait)
{
    if (wait) {
        pollfd entry {m_nSocket, POLLIN, 0};
        while (poll(&entry, 1, -1) < 0 && errno == EINTR) {
        }
    }
    // The listening socket is non-blocking, so without `wait` and with no client this fails at
    // once and gives false. The accepted descriptor does not inherit that flag; reads on it are
    // held to the deadline by poll.
    const int fd = accept4(m_nSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0)
        return false;
    if (!IsSameUser(fd)) {
        ++m_nRefused;
        close(fd);
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadMilliseconds);
    std::string frame(8, '\0');
    bool taken = false;
    // The fixed eight bytes come first, and the size in them is checked against kMaxFrame before
    // the buffer grows to it. The body shares the header's deadline.
    if (ReadExact(fd, frame.data(), 8, deadline) && std::memcmp(frame.data(), kMagic, sizeof kMagic) == 0 &&
        ReadU32(frame, 4) <= kMaxFrame) {
        const std::uint32_t size = ReadU32(frame, 4);
        frame.resize(8 + size);
        if (ReadExact(fd, frame.data() + 8, size, deadline)) {
            if (auto texts = ParseFrame(frame))
                taken = m_handler(*texts);
            else
                ++m_nRefused;
        }
    } else {
        ++m_nRefused;
    }
    // Refused and unreadable frames are answered with 0 too, so the sender can go on to its next
    // receiver without waiting out its time.
    const char answer = taken ? 1 : 0;
    WriteAll(fd, std::string(1, answer));
    close(fd);
    return true;
}

}  // namespace sendtolib
