// Address lists, free text and web addresses from outside (mail headers,
// item texts): the readers must stop inside the text, and a display name
// written by CreateEMailReference must read back as one recipient.
#include "fuzz/fuzz_check.h"
#include "plaintools/EMailUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void ReadList(const std::string& text)
{
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    const char* cursor = begin;
    for (int entries = 0; cursor; ++entries) {
        Check(entries <= static_cast<int>(text.size()) + 1);
        std::string name;
        const char* next = nullptr;
        GetAddress(cursor, name, &next, entries % 2 == 0);
        Check(!next || (next > cursor && next <= end));
        cursor = next;
    }
    std::map<std::string, std::string> byAddress;
    ExtractEMailAddresses(text, byAddress);
    std::vector<std::string> addresses;
    ExtractEMailAddresses(text, addresses);
    GetMailAddress(text);
}

void FindAddresses(const std::string& text)
{
    CStringSet found;
    CollectEMails(text, found);
    for (const std::string& address : found)
        Check(!address.empty() && text.find(address) != std::string::npos);

    const char* begin = text.c_str();
    std::size_t size = std::strlen(begin);
    for (std::size_t i = 0; i < size; ++i) {
        int length = -1;
        bool isMail = false;
        if (IsValidURL(begin + i, length, isMail))
            Check(length > 0 && static_cast<std::size_t>(length) <= size - i);
    }
    IsLooksLikeEmailAddress(begin);
    std::string copy = text;
    std::string postal;
    ExtractAddress(copy, postal);
    Check(copy.size() == text.size());
}

// A name of the input's bytes and a plain address make a reference that
// GetAddress reads back unchanged, as one entry.
void RoundTripReference(const std::string& text)
{
    std::string name;
    for (char c : text) {
        if (c != '<' && c != '>' && c != '\0')
            name += c;
    }
    constexpr const char* kTrimmed = " \t\"\r\n";
    std::size_t first = name.find_first_not_of(kTrimmed);
    if (first == std::string::npos)
        return;
    name = name.substr(first, name.find_last_not_of(kTrimmed) - first + 1);
    std::string reference;
    CreateEMailReference("someone@example.org", name.c_str(), reference);
    std::string readName;
    const char* next = nullptr;
    std::string address = GetAddress(reference.c_str(), readName, &next, false);
    Check(address == "someone@example.org");
    Check(readName == name);
    Check(next == nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ReadList(text);
    FindAddresses(text);
    RoundTripReference(text);
    return 0;
}
