// Any bytes as an old address list: the tokenizer, the command stripper and
// the conversion into the current address list must stay inside the text,
// and what they give must hold no byte they promise to remove.
#include "components/converter/elements/MailTexts.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Tokens(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    const char* begin = buffer.data();
    const char* end = begin + std::strlen(begin);
    char* context = nullptr;
    std::size_t count = 0;
    for (char* token = old_qb::TokenizeOutsideCommands(buffer.data(), ";,", &context); token;
         token = old_qb::TokenizeOutsideCommands(nullptr, ";,", &context)) {
        if (token < begin || token >= end || *token == '\0' || *token == ';' || *token == ',')
            return false;
        if (++count > text.size())
            return false;
    }
    return true;
}

bool Stripped(const std::string& text)
{
    std::string copy = text;
    old_qb::StripNoteCommands(copy);
    if (copy.size() > text.size())
        return false;
    for (const char c : copy) {
        if ((static_cast<unsigned char>(c) < 32 && c != '\t') || c == '\x01' || c == '\x02')
            return false;
    }
    return true;
}

bool Converted(const std::string& text)
{
    const std::string list = old_qb::ConvertAddressList(text);
    if (list.find('\0') != std::string::npos)
        return false;
    // Only blanks and separators give no address at all.
    if (text.find_first_not_of("; ") == std::string::npos && !list.empty())
        return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!Tokens(text) || !Stripped(text) || !Converted(text))
        __builtin_trap();
    return 0;
}
