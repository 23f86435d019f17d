// The body of the printer attributes' fuzz target, shared with the test
// that replays the corpus: the bytes are a print service's reply to
// Get-Printer-Attributes (a recorded one, with bytes changed), made into a
// device mode. Returns false when an invariant breaks: the device mode is
// not the queue's, asks for other than one copy or an orientation, paper or
// resolution outside their ranges.
#pragma once

#include "platform/printers/printers.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace printerattrsfuzz {

inline bool Run(const std::uint8_t* data, std::size_t size)
{
    printers::CPrinterDefaults defaults;
    if (!printers::ParsePrinterAttributes(data, size, "Queue", defaults))
        return true;
    const DEVMODEA& dm = defaults.devMode;
    bool ok = std::strcmp(reinterpret_cast<const char*>(dm.dmDeviceName), "Queue") == 0 && dm.dmSize == 156 &&
              dm.dmCopies == 1 && (dm.dmOrientation == DMORIENT_PORTRAIT || dm.dmOrientation == DMORIENT_LANDSCAPE);
    if (dm.dmFields & DM_PRINTQUALITY)
        ok = ok && dm.dmPrintQuality >= 72 && dm.dmPrintQuality <= 2400 && dm.dmYResolution >= 72 &&
             dm.dmYResolution <= 2400;
    if (dm.dmFields & DM_PAPERWIDTH)
        ok = ok && dm.dmPaperWidth > 0 && dm.dmPaperLength > 0;
    if (dm.dmFields & DM_PAPERSIZE)
        ok = ok && dm.dmPaperSize > 0;
    return ok && defaults.maxCopies >= 0 && defaults.maxCopies <= 0xFFFF;
}

}  // namespace printerattrsfuzz
