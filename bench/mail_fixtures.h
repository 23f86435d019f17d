// What the receiving benchmarks share: the messages of 20 KB they receive,
// and plain libcurl fetching a mailbox over one connection as the baseline.
#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace benchmail {

// A message of about 20 KB from the sender's address.
inline std::string MakeMessage(int n, const std::string& sender = "sender@example.org")
{
    std::string message = "From: Sender <" + sender + ">\r\nTo: bench@example.org\r\n"
                          "Subject: Message " + std::to_string(n) + "\r\n"
                          "Date: Tue, 1 Mar 2011 00:30:00 +0100\r\n"
                          "Message-ID: <bench" + std::to_string(n) + "@example.org>\r\n"
                          "Content-Type: text/plain; charset=us-ascii\r\n\r\n";
    while (message.size() < 20 * 1024)
        message += "Line of the body of a message that is twenty kilobytes long, more or less.\r\n";
    return message;
}

inline size_t Collect(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Fetches messages 1 to count of the mailbox over one connection; the bytes
// fetched.
// With a folder, each message is written into a file of its own there and
// the files are flushed to disk together at the end, as a receipt files and
// saves what it fetched; then, as a receipt deletes what it saved, each is
// deleted on the server over the same connection before its QUIT.
inline std::uint64_t FetchWithCurl(int port, int count, const char* user, const char* password,
                                   const std::string& folder = {})
{
    CURL* curl = curl_easy_init();
    std::string body;
    std::uint64_t total = 0;
    curl_easy_setopt(curl, CURLOPT_USERNAME, user);
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    for (int n = 1; n <= count; ++n) {
        std::string url = "pop3://127.0.0.1:" + std::to_string(port) + "/" + std::to_string(n);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        body.clear();
        if (curl_easy_perform(curl) != CURLE_OK)
            throw std::runtime_error("curl could not fetch message " + std::to_string(n));
        total += body.size();
        if (!folder.empty()) {
            std::FILE* pFile = std::fopen((folder + "/" + std::to_string(n) + ".eml").c_str(), "wb");
            if (!pFile || std::fwrite(body.data(), 1, body.size(), pFile) != body.size() || std::fclose(pFile) != 0)
                throw std::runtime_error("curl's message " + std::to_string(n) + " could not be written");
        }
        long connects = 0;
        curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects);
        if (n > 1 && connects != 0)
            throw std::runtime_error("curl made a second connection");
    }
    if (!folder.empty()) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0 || ::syncfs(fd) != 0)
            throw std::runtime_error("the fetched messages could not be flushed");
        ::close(fd);
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, "DELE");
        curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        for (int n = 1; n <= count; ++n) {
            const std::string url = "pop3://127.0.0.1:" + std::to_string(port) + "/" + std::to_string(n);
            curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
            long connects = 0;
            if (curl_easy_perform(curl) != CURLE_OK ||
                curl_easy_getinfo(curl, CURLINFO_NUM_CONNECTS, &connects) != CURLE_OK || connects != 0)
                throw std::runtime_error("curl could not delete message " + std::to_string(n));
        }
    }
    // Its QUIT, where the server removes what was deleted.
    curl_easy_cleanup(curl);
    return total;
}

}  // namespace benchmail
