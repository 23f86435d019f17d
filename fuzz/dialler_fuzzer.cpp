// Selected text and the user's formats from outside: recognition and
// expansion must stay inside their texts, and whatever reaches the desktop
// must be a tel: address of digits and separators only, so that nothing of
// the text can pass for anything else.
#include "fuzz/fuzz_check.h"
#include "servers/ringer/PhoneNumbers_p.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace {

void CheckUri(const std::string& number)
{
    const std::optional<std::string> uri = ringer::TelUri(number, "49", "30");
    if (!uri)
        return;
    Check(uri->rfind("tel:", 0) == 0);
    const std::string rest = uri->substr(4);
    const std::size_t context = rest.find(";phone-context=+49-30");
    const std::string digits = rest.substr(0, context);
    Check(context == std::string::npos || context + 21 == rest.size());
    std::size_t count = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        Check((c >= '0' && c <= '9') || c == '-' || (c == '+' && i == 0));
        count += c >= '0' && c <= '9';
    }
    Check(count >= 1 && count <= 15);
}

}  // namespace

// The first line holds formats separated by "|", the rest is the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t line = input.find('\n');
    const std::string specs = input.substr(0, line);
    const std::string text = line == std::string::npos ? input : input.substr(line + 1);
    ringer::CPhoneFormats formats;
    for (std::size_t start = 0; start <= specs.size();) {
        const std::size_t bar = std::min(specs.find('|', start), specs.size());
        formats.Add("t", specs.substr(start, bar - start));
        start = bar + 1;
    }
    for (bool expand : {false, true}) {
        if (const std::optional<ringer::CRecognized> found = formats.Recognize(text, expand, "49", "30")) {
            Check(!found->number.empty());
            Check(ringer::IsLetterFormat(found->format.format));
            CheckUri(found->number);
        }
    }
    CheckUri(text);
    CheckUri(ringer::ExpandNumber(text, "49", "30"));
    return 0;
}
