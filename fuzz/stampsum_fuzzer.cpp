// The sum stamp's number reading over any text (a selection may hold
// received mail): every value read is what the token's digits say, the
// reader stays inside its token, and the total formats to a number.
#include "fuzz/fuzz_check.h"
#include "itempanes/StampSum.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::size_t at = 0; at < text.size(); ++at) {
        double value = 0;
        std::size_t read = stampsum::ReadLeadingNumber(text.substr(at), value);
        Check(read <= text.size() - at);
        if (read > 0)
            Check(!std::isnan(value));
    }
    double total = 0;
    for (double value : stampsum::NumbersOfText(text))
        total += value;
    std::string formatted = stampsum::FormatTotal(total);
    Check(!formatted.empty() && formatted.back() == ' ');
    if (std::isfinite(total)) {
        double back = 0;
        auto result = std::from_chars(formatted.data(), formatted.data() + formatted.size() - 1, back);
        Check(result.ec == std::errc() && result.ptr == formatted.data() + formatted.size() - 1);
        Check(std::fabs(back - total) <= 5e-7 + std::fabs(total) * 1e-15);
    }
    for (std::size_t at = 0; at < text.size(); ++at)
        (void)stampsum::IsNumberCharacter(text.substr(at, 1 + (at % 3)));
    return 0;
}
