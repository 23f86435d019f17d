// The hand-over of a request to a running quillbox of the same user: a
// listing of receivers in the user's private runtime folder (a 32-bit count,
// then that many 32-bit receiver numbers in order of preference, within 4096
// bytes, little-endian), and a Unix socket per receiver beside it. A sender
// offers the request to each listed receiver in turn until one takes it.
// A frame: "QBXH", a 32-bit count of texts, then each text as a 32-bit
// length and its bytes; the receiver answers one byte, 1 taken, 0 passed.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sendtolib {

inline constexpr const char* kListingName = "Quillbox R9 Messsages Handler Mapping";
inline constexpr std::size_t kListingSize = 4096;
inline constexpr std::uint32_t kMaxListed = (kListingSize - 4) / 4;   // 1023
// The most a frame may carry, in all.
inline constexpr std::uint32_t kMaxFrame = 1 << 20;

// The folder of the listing and the sockets: the user's private runtime
// folder (xdg::GetPrivateTempFolder); throws when it cannot be used.
std::string GetHandOverFolder();

// The listing as stored: the count clamped to what 4096 bytes hold, every
// number read within them.
std::vector<std::uint32_t> ParseListing(const std::string& bytes);
std::string FormatListing(const std::vector<std::uint32_t>& receivers);

// A frame's bytes; ParseFrame gives the texts back, or nothing when a
// length does not fit what remains or the frame is not one.
std::string FormatFrame(const std::vector<std::string>& texts);
std::optional<std::vector<std::string>> ParseFrame(const std::string& bytes);

// What a hand-over came to.
enum class HandOverResult {
    Taken,     // a listed receiver took it
    Dropped,   // receivers are listed, none took it
    NoListing  // no receiver is listed (or the listing cannot be read)
};

// Offers the texts to the listed receivers of the folder in their order;
// receivers whose socket is gone or refuses connections are taken off the
// listing.
HandOverResult OfferToReceivers(const std::string& folder, const std::vector<std::string>& texts);

// A receiver: listed while it lives, last in the order (a later quillbox
// comes after an earlier one). Accept is called when its socket is
// readable (or blocks for one client); the handler decides whether the
// request is taken.
class CHandOverReceiver {
public:
    using Handler = std::function<bool(const std::vector<std::string>& texts)>;

    // Throws std::runtime_error when the socket or the listing cannot be made.
    CHandOverReceiver(const std::string& folder, Handler handler);
    ~CHandOverReceiver();
    CHandOverReceiver(const CHandOverReceiver&) = delete;
    CHandOverReceiver& operator=(const CHandOverReceiver&) = delete;

    // The listening socket, for the caller's event loop.
    int GetSocket() const { return m_nSocket; }
    std::uint32_t GetNumber() const { return m_nNumber; }
    // Serves one client if one waits (blocking when none does and `wait`):
    // peers of another user are closed unread, frames are read with every
    // length checked and a deadline. False when nobody was served.
    bool Accept(bool wait = false);
    // The texts of requests that did not parse or came from another user.
    int GetRefused() const { return m_nRefused; }

private:
    std::string m_strFolder;
    Handler m_handler;
    int m_nSocket = -1;
    std::uint32_t m_nNumber = 0;
    int m_nRefused = 0;
};

}  // namespace sendtolib
