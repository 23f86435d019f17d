// Typed numbers and numbers at a cursor from outside (forms, grids, older
// files): the readers must stay inside the text and give either their
// "no number" result or a value that writes back to itself.
#include "fuzz/fuzz_check.h"
#include "plaintools/NumberUtils.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Starts each reader at every offset up to the first NUL, so a scan may begin in the middle of a
// number.
void ScanEverywhere(std::string text)
{
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);
    for (const char* at = begin; at < end; ++at) {
        const char* cursor = at;
        LONG value = ScanIntLong(cursor);
        Check(cursor >= at && cursor <= end);
        // A result of 7 is written as "7", which must read as 7 again and leave the cursor on the
        // terminator.
        if (value != kScanIntLongNone) {
            std::string written;
            numstr_formatted(value, written);
            const char* again = written.c_str();
            Check(ScanIntLong(again) == value && *again == '\0');
        }
        // ScanIntLong may have moved the cursor, so ScanInt gets the same start afresh.
        cursor = at;
        DWORD small = ScanInt(cursor);
        Check(small == kScanIntNone || small <= 65534);
        Check(cursor >= at && cursor <= end);
    }
    for (char* at = text.data(); *at; ++at) {
        char* cursor = at;
        ScanPtr(cursor);
        Check(cursor >= at && cursor <= text.data() + text.size());
    }
}

void ReadTyped(const std::string& text)
{
    // Starting from -1 shows that StrToDouble sets the count even when it finds no number.
    int decimals = -1;
    double value = StrToDouble(text, decimals);
    Check(decimals >= 0);
    IsValidDouble(text.c_str(), 3, 2);
    IsNumeric(text.c_str());
    Str2DWORD(text);
    // A NaN never equals itself and would fail the comparison at the end.
    if (value == kStrToDoubleInvalid || !std::isfinite(value))
        return;
    std::string written;
    for (int places = 0; places <= 4; ++places)
        Double2Str(value, written, places);
    GetSizeText(written, value);
    fltstr(value, 17, written);
    int ignored = 0;
    // Compared without tolerance: the text from fltstr must give back exactly the same double.
    Check(StrToDouble(written, ignored) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    ScanEverywhere(text);
    ReadTyped(text);
    // Eight bytes fill the long long; memcpy avoids an unaligned read, and the sign bit lets
    // negative sizes through too.
    if (size >= 8) {
        long long bytes = 0;
        std::memcpy(&bytes, data, sizeof bytes);
        kmgSize(bytes);
    }
    return 0;
}
