// The system's printers: the queues of the print service (CUPS), their
// defaults as a device mode, and jobs handed to them. libcups is opened by
// the first call that needs a printer, so a program that never prints
// never loads it. DEVNAMES of a queue: the driver is its make and model,
// the device the queue's name, the port its device URI. A queue's name
// reaches the service as a name in the request, never through a shell.
// Without a print service every call answers as with no printer. Any
// thread; each call asks the service anew.
#pragma once

#include "platform/wintypes/devmode.h"
#include "platform/wintypes/messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace printers {

// The driver name of the drawing engine's PDF file printer, which is no
// queue: a DC of it writes the file its job names.
constexpr const char* kFilePrinterDriver = "Quillbox";

struct CPrinter {
    std::string queue;
    std::string makeAndModel;
    std::string uri;
    bool isDefault = false;
};

// The queues, in the service's order. False when the service cannot be
// reached or libcups cannot be loaded (why says which); true with an empty
// list when it has none.
bool ListPrinters(std::vector<CPrinter>& printers, std::string* why = nullptr);
// The default queue; false when there is none (or no service).
bool GetDefaultPrinter(CPrinter& printer, std::string* why = nullptr);
// The queue of that name; false when the service has none.
bool FindPrinter(const std::string& queue, CPrinter& printer, std::string* why = nullptr);

// What a queue's attributes give a device mode (the device name, paper,
// orientation, source, duplex, colour, resolution, one copy) and the most
// copies it makes itself (0 when it does not say).
struct CPrinterDefaults {
    DEVMODEA devMode{};
    int maxCopies = 0;
};
// The queue's defaults; false when it cannot be asked.
bool GetPrinterDefaults(const std::string& queue, CPrinterDefaults& defaults, std::string* why = nullptr);
// The same from a Get-Printer-Attributes reply as the service sends it
// (IPP's encoding); false when the bytes are not one.
bool ParsePrinterAttributes(const std::uint8_t* bytes, std::size_t size, const std::string& queue,
                            CPrinterDefaults& defaults);

// The job attributes of a device mode: copies, media, orientation, sides,
// colour mode and media source, each only where the device mode sets it.
std::vector<std::pair<std::string, std::string>> JobOptions(const DEVMODEA* devMode);
// Hands the file (a PDF) to the queue under the title; the job's number,
// 0 when the service refused it (why says why).
int PrintFile(const std::string& queue, const std::string& path, const std::string& title, const DEVMODEA* devMode,
              std::string* why = nullptr);

// The locale's paper (LC_PAPER) for a device mode: a known sheet's number,
// else its width and length; letter when the locale does not say.
void SetLocalePaper(DEVMODEA& devMode);

// PWG media names and the sheets of a device mode: "iso_a4_210x297mm" and
// DMPAPER_A4; another named size gives its width and length (tenths of a
// millimetre) and paper size 0. False for a name that is no size.
bool PaperFromMedia(const std::string& media, short& paperSize, short& width, short& length);
std::string MediaOfDevMode(const DEVMODEA& devMode);

}  // namespace printers

// The platform's printer calls over the queues. A printer handle is a
// queue that was there when it was opened.
constexpr DWORD DM_IN_PROMPT = 4;
constexpr DWORD DM_OUT_BUFFER = 2;
constexpr DWORD DM_IN_BUFFER = 8;
constexpr WORD DC_COPIES = 18;
constexpr short DMDUP_SIMPLEX = 1;
constexpr short DMDUP_VERTICAL = 2;
constexpr short DMDUP_HORIZONTAL = 3;
constexpr short DMCOLOR_MONOCHROME = 1;
constexpr short DMCOLOR_COLOR = 2;
constexpr short DMBIN_UPPER = 1;
constexpr short DMBIN_LOWER = 2;
constexpr short DMBIN_MANUAL = 4;
constexpr short DMBIN_AUTO = 7;
constexpr short DMBIN_USER = 256;

// FALSE (and the last error ENOENT) when there is no such queue.
BOOL OpenPrinterA(const char* name, HANDLE* printer, void* defaults);
BOOL ClosePrinter(HANDLE printer);
// Mode 0: the size of the device mode (no driver bytes). DM_OUT_BUFFER:
// the queue's defaults into out, with DM_IN_BUFFER the fields in sets laid
// over them; 1 (IDOK), or -1 when the queue cannot be asked.
LONG DocumentPropertiesA(HWND window, HANDLE printer, const char* device, DEVMODEA* out, const DEVMODEA* in,
                         DWORD mode);
// DC_COPIES: the most copies the queue makes itself ("copies-supported");
// -1 for another capability or when the queue cannot be asked.
int DeviceCapabilitiesA(const char* device, const char* port, WORD capability, char* output, const DEVMODEA* devMode);
