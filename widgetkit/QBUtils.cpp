/*
 * Sorts a clicked address into mail, web, file or other and hands it to the desktop's opener.
 * LaunchBrowserEx runs the tests in a fixed order: mail first, then file addresses turned into
 * plain paths, then web addresses given their scheme, and last the check that holds back program
 * files. The order matters, since ".com" ends both web addresses and programs. The home address is
 * the one piece of shared state and stands in for an empty address.
 */
#include "widgetkit/QBUtils.h"

#include "platform/logbook/logbook.h"
#include "platform/ui/opener.h"
#include "platform/ui/prompt.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <sys/stat.h>

namespace {

std::string g_csHomeAddress;

bool StartsWithNoCase(std::string_view text, std::string_view start)
{
    // The length is tested first because std::equal reads as many characters from the text as the
    // start has.
    return text.size() >= start.size() &&
           std::equal(start.begin(), start.end(), text.begin(), [](char a, char b) {
               // The casts keep bytes from 0x80 up from reaching tolower as negative values, for
               // which it is undefined.
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

bool EndsWithNoCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && StartsWithNoCase(text.substr(text.size() - end.size()), end);
}

bool IsAsciiLetter(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0;
}

// A letter or digit, the bytes of a multi-byte character counted as letters.
bool IsWordByte(char c)
{
    return static_cast<unsigned char>(c) >= 0x80 || std::isalnum(static_cast<unsigned char>(c)) != 0;
}

std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(blanks);
    // Text of blanks only ends here; substr would throw on a start of npos.
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

}  // namespace

bool QBUtils::HasScheme(const std::string& address)
{
    // The colon of "C:\notes" is at 1, so it is a path; that of "mailto:ann" is at 6, with only
    // scheme characters before it.
    std::size_t colon = address.find(':');
    if (colon == std::string::npos || colon < 2 || !IsAsciiLetter(address[0]))
        return false;
    return std::all_of(address.begin() + 1, address.begin() + static_cast<long>(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '.' || c == '-';
    });
}

namespace {

// A file the desktop would run rather than show: one with an execute bit,
// a launcher, or a program of the system the data files come from.
bool IsProgramFile(const std::string& path)
{
    static constexpr std::string_view kEndings[] = {".desktop", ".exe", ".com", ".bat", ".cmd", ".msi",
                                                    ".lnk",     ".pif", ".scr", ".jar", ".appimage"};
    // The name alone decides here, whether or not the file exists.
    for (std::string_view ending : kEndings) {
        if (EndsWithNoCase(path, ending))
            return true;
    }
    struct stat st;
    // Folders usually carry execute bits too, so only regular files count. A path that cannot be
    // examined is not taken for a program.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

void Open(const std::string& target)
{
    ui::GetOpener().Open(target);
}

void OpenInBrowser(const std::string& address)
{
    if (!ui::GetOpener().Open(address))
        AfxMessageBox("Could not start browser.\n\nMake sure you have installed an Internet Browser, and that the "
                      "URL is properly formatted.",
                      MB_ICONSTOP);
}

}  // namespace

bool QBUtils::WebAddressByDomain(const std::string& text)
{
    static const char* const kEndings[] = {".com", ".net", ".org", ".biz", ".info", ".us",
                                           ".uk",  ".de",  ".eu",  ".ru",  ".ua",   ".jp"};
    return std::any_of(std::begin(kEndings), std::end(kEndings), [&](std::string_view ending) {
        return text.size() > ending.size() && EndsWithNoCase(text, ending);
    });
}

bool QBUtils::IsEMailAddress(const std::string& text)
{
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Moves i over the longest stretch of accepted characters and tells whether there was one; the
    // steps below share i and so walk the text from left to right.
    auto run = [&](auto accept) {
        std::size_t start = i;
        while (i < n && accept(text[i]))
            ++i;
        return i > start;
    };
    if (!run([](char c) { return IsWordByte(c) || c == '_' || c == '-' || c == '.'; }))
        return false;
    if (i >= n || text[i++] != '@')
        return false;
    if (!run([](char c) { return IsWordByte(c) || c == '_' || c == '-'; }))
        return false;
    if (i >= n || text[i++] != '.')
        return false;
    std::size_t start = i;
    run(IsAsciiLetter);
    return i - start == 2 || i - start == 3;
}

void QBUtils::SetHomeAddress(const std::string& address)
{
    g_csHomeAddress = address;
}

std::string QBUtils::GetHomeAddress()
{
    return g_csHomeAddress;
}

void QBUtils::LaunchBrowserEx(const std::string& addressIn, bool bNewWindow)
{
    if (addressIn.rfind("mailto:", 0) == 0) {
        Open(addressIn);
        return;
    }
    if (IsEMailAddress(addressIn)) {
        Open("mailto:" + addressIn);
        return;
    }
    // Only a truly empty address is replaced by the home address; one made of blanks is trimmed to
    // nothing and opens nothing.
    std::string address = Trim(addressIn.empty() ? GetHomeAddress() : addressIn);
    if (address.empty())
        return;
    bool bFile = false;
    if (StartsWithNoCase(address, "file://")) {
        std::string path;
        for (std::size_t i = 7; i < address.size(); ++i) {
            if (address.compare(i, 3, "%20") == 0) {
                path += ' ';
                i += 2;
            } else {
                path += address[i];
            }
        }
        address = path;
        bFile = true;
    }
    const bool bWeb = !bFile && (StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "www."));
    const bool bDomainOnly = !bFile && !bWeb && !QBUtils::HasScheme(address) && WebAddressByDomain(address);
    // The desktop takes a web address without its scheme for a file name.
    if (bDomainOnly || (bWeb && !StartsWithNoCase(address, "http://")))
        address = "http://" + address;
    // Must come before the program check, which would refuse "example.com" for its ending.
    if (bDomainOnly || (bWeb && bNewWindow)) {
        OpenInBrowser(address);
        return;
    }
    if ((bFile || !QBUtils::HasScheme(address)) && IsProgramFile(address)) {
        _brtrace_("A link to the program %s is not opened.\n", address.c_str());
        return;
    }
    Open(address);
}
