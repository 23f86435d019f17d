/*
 * Lists printers, reads their defaults and prints files through CUPS, whose library is loaded at
 * run time and called through one shared table of functions. Calls that need CUPS first ask Cups()
 * for that table and fail if it cannot be had. A printer's defaults arrive as an IPP response,
 * from the print service or from bytes in memory, and Convert turns either into a DEVMODEA. On the
 * way back JobOptions turns a DEVMODEA into CUPS options for PrintFile. The Windows-style
 * functions at the end are thin layers over these calls.
 */
#include "platform/printers/printers.h"

#include "platform/soload/soload.h"
#include "platform/wintypes/kernelobjects.h"

#include <cups/cups.h>

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace printers {
namespace {

// The ABI of libcups 2 since 2006.
constexpr const char* kLibrary = "libcups.so.2";

// The types come from the CUPS header through decltype, which does not evaluate its operand, so
// the program needs no link to the library. A new call needs a field here and a line in TakeAll.
struct CTable {
    decltype(&::cupsGetDests2) getDests2;
    decltype(&::cupsFreeDests) freeDests;
    decltype(&::cupsGetNamedDest) getNamedDest;
    decltype(&::cupsGetOption) getOption;
    decltype(&::cupsLastErrorString) lastErrorString;
    decltype(&::cupsLastError) lastError;
    decltype(&::cupsDoRequest) doRequest;
    decltype(&::cupsPrintFile2) printFile2;
    decltype(&::cupsAddOption) addOption;
    decltype(&::cupsFreeOptions) freeOptions;
    decltype(&::ippNew) ippNew;
    decltype(&::ippNewRequest) ippNewRequest;
    decltype(&::ippAddString) ippAddString;
    decltype(&::ippAddStrings) ippAddStrings;
    decltype(&::ippDelete) ippDelete;
    decltype(&::ippFindAttribute) ippFindAttribute;
    decltype(&::ippGetString) ippGetString;
    decltype(&::ippGetInteger) ippGetInteger;
    decltype(&::ippGetRange) ippGetRange;
    decltype(&::ippGetResolution) ippGetResolution;
    decltype(&::ippGetValueTag) ippGetValueTag;
    decltype(&::ippGetCount) ippGetCount;
    decltype(&::ippGetStatusCode) ippGetStatusCode;
    decltype(&::ippReadIO) ippReadIO;
};

// Pairs each name in the library with its field. The names are plain strings, so a misspelt one is
// not caught when compiling.
void TakeAll(soload::CCalls& calls, CTable& table)
{
    calls.Take("cupsGetDests2", table.getDests2);
    calls.Take("cupsFreeDests", table.freeDests);
    calls.Take("cupsGetNamedDest", table.getNamedDest);
    calls.Take("cupsGetOption", table.getOption);
    calls.Take("cupsLastErrorString", table.lastErrorString);
    calls.Take("cupsLastError", table.lastError);
    calls.Take("cupsDoRequest", table.doRequest);
    calls.Take("cupsPrintFile2", table.printFile2);
    calls.Take("cupsAddOption", table.addOption);
    calls.Take("cupsFreeOptions", table.freeOptions);
    calls.Take("ippNew", table.ippNew);
    calls.Take("ippNewRequest", table.ippNewRequest);
    calls.Take("ippAddString", table.ippAddString);
    calls.Take("ippAddStrings", table.ippAddStrings);
    calls.Take("ippDelete", table.ippDelete);
    calls.Take("ippFindAttribute", table.ippFindAttribute);
    calls.Take("ippGetString", table.ippGetString);
    calls.Take("ippGetInteger", table.ippGetInteger);
    calls.Take("ippGetRange", table.ippGetRange);
    calls.Take("ippGetResolution", table.ippGetResolution);
    calls.Take("ippGetValueTag", table.ippGetValueTag);
    calls.Take("ippGetCount", table.ippGetCount);
    calls.Take("ippGetStatusCode", table.ippGetStatusCode);
    calls.Take("ippReadIO", table.ippReadIO);
}

// Built on first use and kept for the life of the program, so the callers share one table.
soload::CLoaded<CTable>& Library()
{
    static soload::CLoaded<CTable> loaded(kLibrary, TakeAll);
    return loaded;
}

// Gives null when the library cannot be used, with the loader's reason in why if the caller wants
// it. On success why is left as it was.
const CTable* Cups(std::string* why)
{
    const CTable* cups = Library().Get();
    if (!cups && why)
        *why = Library().Why();
    return cups;
}

// CUPS keeps only the latest error, so this has to run before another request replaces it. An
// empty or missing text gets a general sentence instead.
void Tell(const CTable& cups, std::string* why)
{
    if (why) {
        const char* text = cups.lastErrorString();
        *why = text && *text ? text : "the print service does not answer";
    }
}

// Returns a copy, which outlives the destination it was read from; an option that is not set gives
// an empty string.
std::string Option(const CTable& cups, const cups_dest_t& dest, const char* name)
{
    const char* value = cups.getOption(name, dest.num_options, dest.options);
    return value ? value : "";
}

// Copies all it needs, so the destinations can be freed afterwards.
CPrinter PrinterOf(const CTable& cups, const cups_dest_t& dest)
{
    CPrinter printer;
    printer.queue = dest.name ? dest.name : "";
    printer.makeAndModel = Option(cups, dest, "printer-make-and-model");
    printer.uri = Option(cups, dest, "device-uri");
    printer.isDefault = dest.is_default != 0;
    return printer;
}

// Sheets a device mode names by number: tenths of a millimetre.
struct CSheet {
    // One of the DMPAPER numbers; the sizes below are for the upright sheet, and media is the name
    // CUPS uses for it.
    short paperSize;
    short width;
    short length;
    const char* media;
};

// Used both ways: from a size to a number in SheetOfSize, and from a number to a media name in
// MediaOfDevMode. For example, 8.5 inches is 215.9 mm and so 2159.
constexpr CSheet kSheets[] = {
    {DMPAPER_LETTER, 2159, 2794, "na_letter_8.5x11in"},
    {DMPAPER_LEGAL, 2159, 3556, "na_legal_8.5x14in"},
    {DMPAPER_EXECUTIVE, 1842, 2667, "na_executive_7.25x10.5in"},
    {DMPAPER_A3, 2970, 4200, "iso_a3_297x420mm"},
    {DMPAPER_A4, 2100, 2970, "iso_a4_210x297mm"},
    {DMPAPER_A5, 1480, 2100, "iso_a5_148x210mm"},
};

// Allows one millimetre of difference on each side, because some sources round. Letter given as
// 216 by 279 mm arrives as 2160 by 2790 and still matches 2159 by 2794. A sheet turned sideways
// does not match.
const CSheet* SheetOfSize(int width, int length)
{
    for (const CSheet& sheet : kSheets) {
        if (std::abs(sheet.width - width) <= 10 && std::abs(sheet.length - length) <= 10)
            return &sheet;
    }
    return nullptr;
}

struct CSource {
    short bin;
    const char* keyword;
};

// Read by Convert from keyword to bin and by JobOptions from bin to keyword. Numbered trays are
// not listed, as both handle them by arithmetic.
constexpr CSource kSources[] = {
    {DMBIN_UPPER, "top"}, {DMBIN_LOWER, "bottom"}, {DMBIN_MANUAL, "manual"}, {DMBIN_AUTO, "auto"},
};

// A keyword, text or name value of the attribute, or empty.
std::string StringOf(const CTable& cups, ipp_t* response, const char* name)
{
    // The zero tag matches a value of whatever type, so the type is checked below before the value
    // is read. Only the first value counts.
    ipp_attribute_t* attribute = cups.ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attribute || cups.ippGetCount(attribute) < 1)
        return "";
    switch (cups.ippGetValueTag(attribute)) {
    case IPP_TAG_KEYWORD:
    case IPP_TAG_NAME:
    case IPP_TAG_TEXT:
    case IPP_TAG_NAMELANG:
    case IPP_TAG_TEXTLANG: {
        const char* text = cups.ippGetString(attribute, 0, nullptr);
        return text ? text : "";
    }
    // Values of another kind, such as a number or the mark for "no value", are treated like a
    // missing attribute.
    default: return "";
    }
}

// Leaves value untouched when it returns false, so the caller's preset stands.
bool IntegerOf(const CTable& cups, ipp_t* response, const char* name, int& value)
{
    ipp_attribute_t* attribute = cups.ippFindAttribute(response, name, IPP_TAG_ZERO);
    if (!attribute || cups.ippGetCount(attribute) < 1)
        return false;
    const ipp_tag_t tag = cups.ippGetValueTag(attribute);
    if (tag != IPP_TAG_INTEGER && tag != IPP_TAG_ENUM)
        return false;
    value = cups.ippGetInteger(attribute, 0);
    return true;
}

// Fills the device mode from scratch. A field's flag in dmFields is set only if the printer gave a
// value that is understood here, apart from orientation, copies and the paper, which have
// fallbacks.
void Convert(const CTable& cups, ipp_t* response, const std::string& queue, CPrinterDefaults& defaults)
{
    DEVMODEA& dm = defaults.devMode;
    dm = DEVMODEA{};
    // Cut before a character that would not fit whole.
    std::size_t n = std::min<std::size_t>(queue.size(), CCHDEVICENAME - 1);
    // A UTF-8 byte of the form 10xxxxxx continues a character, so if the first byte left out is
    // one, the cut would split it. With 31 bytes of room and a two-byte character at positions 30
    // and 31, n goes back to 30. The rest of the field is already zero and ends the string.
    while (n > 0 && n < queue.size() && (static_cast<unsigned char>(queue[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(dm.dmDeviceName, queue.data(), n);
    dm.dmSpecVersion = 0x0401;
    dm.dmSize = sizeof(DEVMODEA);
    dm.dmFields = DM_ORIENTATION | DM_COPIES;
    dm.dmCopies = 1;
    dm.dmOrientation = DMORIENT_PORTRAIT;

    short paperSize = 0, width = 0, length = 0;
    if (PaperFromMedia(StringOf(cups, response, "media-default"), paperSize, width, length)) {
        // A known sheet is stored by its number alone, another one by its size. If the printer
        // names no readable medium, the user's locale decides.
        if (paperSize) {
            dm.dmPaperSize = paperSize;
            dm.dmFields |= DM_PAPERSIZE;
        } else {
            dm.dmPaperWidth = width;
            dm.dmPaperLength = length;
            dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
        }
    } else {
        SetLocalePaper(dm);
    }
    int orientation = 0;
    // 4 is the IPP number for landscape; with another value or none the portrait set above
    // remains.
    if (IntegerOf(cups, response, "orientation-requested-default", orientation) && orientation == 4)
        dm.dmOrientation = DMORIENT_LANDSCAPE;

    const std::string source = StringOf(cups, response, "media-source-default");
    for (const CSource& known : kSources) {
        if (source == known.keyword) {
            dm.dmDefaultSource = known.bin;
            dm.dmFields |= DM_DEFAULTSOURCE;
        }
    }
    // Numbered trays are placed above DMBIN_USER: "tray-2" becomes DMBIN_USER + 2. atoi gives 0
    // for text that is not a number, which the check refuses, and the upper limit keeps the sum
    // within a short.
    if (source.rfind("tray-", 0) == 0) {
        const int tray = std::atoi(source.c_str() + 5);
        if (tray > 0 && tray < 1000) {
            dm.dmDefaultSource = static_cast<short>(DMBIN_USER + tray);
            dm.dmFields |= DM_DEFAULTSOURCE;
        }
    }

    const std::string sides = StringOf(cups, response, "sides-default");
    if (sides == "one-sided" || sides == "two-sided-long-edge" || sides == "two-sided-short-edge") {
        // Binding on the long edge is what Windows calls vertical duplex, on the short edge
        // horizontal.
        dm.dmDuplex = sides == "one-sided" ? DMDUP_SIMPLEX
                                          : (sides == "two-sided-long-edge" ? DMDUP_VERTICAL : DMDUP_HORIZONTAL);
        dm.dmFields |= DM_DUPLEX;
    }
    const std::string color = StringOf(cups, response, "print-color-mode-default");
    if (!color.empty()) {
        // Keywords not named here, such as "auto", count as colour.
        dm.dmColor = color == "monochrome" || color == "bi-level" || color == "auto-monochrome" ? DMCOLOR_MONOCHROME
                                                                                               : DMCOLOR_COLOR;
        dm.dmFields |= DM_COLOR;
    }
    ipp_attribute_t* resolution = cups.ippFindAttribute(response, "printer-resolution-default", IPP_TAG_RESOLUTION);
    if (resolution && cups.ippGetCount(resolution) > 0) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = cups.ippGetResolution(resolution, 0, &y, &units);
        // Values per centimetre are turned into dots per inch: 118 per cm is 299.72 and rounds to
        // 300.
        const double perInch = units == IPP_RES_PER_CM ? 2.54 : 1.0;
        const long dpiX = std::lround(x * perInch), dpiY = std::lround(y * perInch);
        // The limits also keep out zero and negative numbers, which matters because negative
        // values of dmPrintQuality stand for quality levels and not for dots per inch. Both
        // directions must pass, or neither is set.
        if (dpiX >= 72 && dpiX <= 2400 && dpiY >= 72 && dpiY <= 2400) {
            dm.dmPrintQuality = static_cast<short>(dpiX);
            dm.dmYResolution = static_cast<short>(dpiY);
            dm.dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
        }
    }

    // 0 stands for "not known". For a range such as 1 to 99 the upper end is taken, and the result
    // is capped at 0xFFFF.
    defaults.maxCopies = 0;
    ipp_attribute_t* copies = cups.ippFindAttribute(response, "copies-supported", IPP_TAG_ZERO);
    if (copies && cups.ippGetCount(copies) > 0) {
        int upper = 0;
        if (cups.ippGetValueTag(copies) == IPP_TAG_RANGE)
            cups.ippGetRange(copies, 0, &upper);
        else if (cups.ippGetValueTag(copies) == IPP_TAG_INTEGER)
            upper = cups.ippGetInteger(copies, 0);
        defaults.maxCopies = upper > 0 ? std::min(upper, 0xFFFF) : 0;
    }
}

struct CReader {
    const std::uint8_t* at;
    std::size_t left;
};

// Hands out at most what is left and then returns 0, so a message that is cut short ends the
// reading and never runs past the buffer.
ssize_t ReadBytes(void* context, ipp_uchar_t* buffer, size_t bytes)
{
    auto* reader = static_cast<CReader*>(context);
    const std::size_t n = std::min(bytes, reader->left);
    std::memcpy(buffer, reader->at, n);
    reader->at += n;
    reader->left -= n;
    return static_cast<ssize_t>(n);
}

// What a HANDLE from OpenPrinterA points to: only the queue's name, so the printer's settings are
// asked for anew each time.
struct CHandle {
    std::string queue;
};

}  // namespace

// Returns true with an empty list when there are simply no printers, and false when the library or
// the print service fails. The list is cleared in either case.
bool ListPrinters(std::vector<CPrinter>& list, std::string* why)
{
    list.clear();
    const CTable* cups = Cups(why);
    if (!cups)
        return false;
    cups_dest_t* dests = nullptr;
    const int count = cups->getDests2(CUPS_HTTP_DEFAULT, &dests);
    // Taken directly after the query, before another CUPS call can change it.
    const ipp_status_t status = cups->lastError();
    for (int i = 0; i < count; ++i) {
        // An instance is a further set of saved options for the same queue; leaving instances out
        // keeps the queue from appearing more than once.
        if (!dests[i].instance)
            list.push_back(PrinterOf(*cups, dests[i]));
    }
    cups->freeDests(count, dests);
    // The status counts only if nothing was found. "Not found" is the service's way of saying that
    // it has no printers, which is not a failure here.
    if (count == 0 && status > IPP_STATUS_OK_EVENTS_COMPLETE && status != IPP_STATUS_ERROR_NOT_FOUND) {
        Tell(*cups, why);
        return false;
    }
    return true;
}

// Leaves printer untouched on failure. The reason tells an empty list apart from one in which no
// printer is marked as the default.
bool GetDefaultPrinter(CPrinter& printer, std::string* why)
{
    std::vector<CPrinter> list;
    if (!ListPrinters(list, why))
        return false;
    for (const CPrinter& candidate : list) {
        if (candidate.isDefault) {
            printer = candidate;
            return true;
        }
    }
    if (why)
        *why = list.empty() ? "no printer is installed" : "no printer is the default";
    return false;
}

// Compares the queue name exactly, with upper and lower case distinct, and leaves printer
// untouched if there is no match.
bool FindPrinter(const std::string& queue, CPrinter& printer, std::string* why)
{
    std::vector<CPrinter> list;
    if (!ListPrinters(list, why))
        return false;
    for (const CPrinter& candidate : list) {
        if (candidate.queue == queue) {
            printer = candidate;
            return true;
        }
    }
    if (why)
        *why = "there is no printer \"" + queue + "\"";
    return false;
}

bool GetPrinterDefaults(const std::string& queue, CPrinterDefaults& defaults, std::string* why)
{
    const CTable* cups = Cups(why);
    if (!cups || queue.empty())
        return false;
    cups_dest_t* dest = cups->getNamedDest(CUPS_HTTP_DEFAULT, queue.c_str(), nullptr);
    if (!dest) {
        if (why)
            *why = "there is no printer \"" + queue + "\"";
        return false;
    }
    // Copied out before the destination is freed, since the option's text belongs to it.
    const std::string uri = Option(*cups, *dest, "printer-uri-supported");
    cups->freeDests(1, dest);
    if (uri.empty()) {
        if (why)
            *why = "the printer \"" + queue + "\" gives no address";
        return false;
    }
    ipp_t* request = cups->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri.c_str());
    static const char* const kWanted[] = {"media-default",         "orientation-requested-default",
                                          "media-source-default",  "sides-default",
                                          "print-color-mode-default", "printer-resolution-default",
                                          "copies-supported"};
    // Asks only for the attributes that Convert looks up. One that is read there but not listed
    // here may be absent from the answer and would then look as if the printer had no such
    // default.
    cups->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                        static_cast<int>(std::size(kWanted)), nullptr, kWanted);
    // cupsDoRequest frees the request itself, whether it succeeds or not, so only the response is
    // deleted here.
    ipp_t* response = cups->doRequest(CUPS_HTTP_DEFAULT, request, "/");
    // Status codes up to this one are kinds of success, including answers in which some attributes
    // were ignored.
    if (!response || cups->ippGetStatusCode(response) > IPP_STATUS_OK_EVENTS_COMPLETE) {
        Tell(*cups, why);
        if (response)
            cups->ippDelete(response);
        return false;
    }
    Convert(*cups, response, queue, defaults);
    cups->ippDelete(response);
    return true;
}

// Takes the same way through Convert as GetPrinterDefaults, but from a stored IPP message and
// without a print service. The library is still needed, as it does the parsing.
bool ParsePrinterAttributes(const std::uint8_t* bytes, std::size_t size, const std::string& queue,
                            CPrinterDefaults& defaults)
{
    const CTable* cups = Cups(nullptr);
    if (!cups || !bytes)
        return false;
    ipp_t* response = cups->ippNew();
    CReader reader{bytes, size};
    const ipp_state_t state = cups->ippReadIO(&reader, ReadBytes, 1, nullptr, response);
    // The data state means that the message was read up to its end mark. With anything less
    // defaults stays as it was.
    const bool read = state == IPP_STATE_DATA;
    if (read)
        Convert(*cups, response, queue, defaults);
    cups->ippDelete(response);
    return read;
}

// Writes the three results only when it returns true. "iso_a4_210x297mm" gives the part
// "210x297mm", then 2100 by 2970 tenths of a millimetre, which is DMPAPER_A4.
bool PaperFromMedia(const std::string& media, short& paperSize, short& width, short& length)
{
    // class_name_WIDTHxLENGTHunit: the size is the last part.
    const std::size_t last = media.rfind('_');
    if (last == std::string::npos)
        return false;
    const std::string size = media.substr(last + 1);
    const bool inches = size.size() > 2 && size.compare(size.size() - 2, 2, "in") == 0;
    const bool mm = size.size() > 2 && size.compare(size.size() - 2, 2, "mm") == 0;
    if (!inches && !mm)
        return false;
    const std::size_t x = size.find('x');
    if (x == std::string::npos || x == 0)
        return false;
    char* end = nullptr;
    // The 3 takes off the x and the two letters of the unit: in "210x297mm", 9 - 3 - 3 leaves the
    // three characters "297". The unit has been checked, so the x is at least three from the end
    // and the length cannot go below zero.
    const std::string first = size.substr(0, x), second = size.substr(x + 1, size.size() - x - 3);
    const double w = std::strtod(first.c_str(), &end);
    // strtod stops at the first character it cannot use, so anything left over makes the name
    // invalid. An empty part leaves nothing over and needs its own test.
    if (*end || first.empty())
        return false;
    const double l = std::strtod(second.c_str(), &end);
    if (*end || second.empty())
        return false;
    // Tenths of a millimetre in one inch or in one millimetre.
    const double scale = inches ? 254.0 : 10.0;
    // Written as a negated condition so that NaN, for which each comparison is false, is refused
    // too. The upper limit keeps the results within a short.
    if (!(w > 0 && l > 0 && w * scale < 32767 && l * scale < 32767))
        return false;
    const int tenthsW = static_cast<int>(std::lround(w * scale)), tenthsL = static_cast<int>(std::lround(l * scale));
    const CSheet* sheet = SheetOfSize(tenthsW, tenthsL);
    // 0 tells the caller that the sheet has no number here and must be given by width and length.
    paperSize = sheet ? sheet->paperSize : 0;
    width = static_cast<short>(tenthsW);
    length = static_cast<short>(tenthsL);
    return true;
}

// A size in the device mode goes before a paper number. 2100 by 2970 gives the A4 name, while 1000
// by 1500 matches no sheet and gives "custom_100x150mm". The result is empty if neither is set or
// the number is not in the table, and the job then names no medium.
std::string MediaOfDevMode(const DEVMODEA& dm)
{
    if ((dm.dmFields & DM_PAPERWIDTH) && (dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperWidth > 0 &&
        dm.dmPaperLength > 0) {
        if (const CSheet* sheet = SheetOfSize(dm.dmPaperWidth, dm.dmPaperLength))
            return sheet->media;
        char name[64];
        std::snprintf(name, sizeof name, "custom_%gx%gmm", dm.dmPaperWidth / 10.0, dm.dmPaperLength / 10.0);
        return name;
    }
    if (dm.dmFields & DM_PAPERSIZE) {
        for (const CSheet& sheet : kSheets) {
            if (sheet.paperSize == dm.dmPaperSize)
                return sheet.media;
        }
    }
    return "";
}

// Passes on only the fields flagged in dmFields, so the printer's own defaults hold for the rest.
// No device mode at all gives no options.
std::vector<std::pair<std::string, std::string>> JobOptions(const DEVMODEA* dm)
{
    std::vector<std::pair<std::string, std::string>> options;
    if (!dm)
        return options;
    if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 1)
        options.emplace_back("copies", std::to_string(dm->dmCopies));
    const std::string media = MediaOfDevMode(*dm);
    if (!media.empty())
        options.emplace_back("media", media);
    // 4 and 3 are the IPP numbers for landscape and portrait.
    if (dm->dmFields & DM_ORIENTATION)
        options.emplace_back("orientation-requested", dm->dmOrientation == DMORIENT_LANDSCAPE ? "4" : "3");
    if (dm->dmFields & DM_DUPLEX) {
        if (dm->dmDuplex == DMDUP_SIMPLEX)
            options.emplace_back("sides", "one-sided");
        else if (dm->dmDuplex == DMDUP_VERTICAL)
            options.emplace_back("sides", "two-sided-long-edge");
        else if (dm->dmDuplex == DMDUP_HORIZONTAL)
            options.emplace_back("sides", "two-sided-short-edge");
    }
    if (dm->dmFields & DM_COLOR) {
        if (dm->dmColor == DMCOLOR_MONOCHROME)
            options.emplace_back("print-color-mode", "monochrome");
        else if (dm->dmColor == DMCOLOR_COLOR)
            options.emplace_back("print-color-mode", "color");
    }
    if (dm->dmFields & DM_DEFAULTSOURCE) {
        for (const CSource& known : kSources) {
            if (known.bin == dm->dmDefaultSource)
                options.emplace_back("media-source", known.keyword);
        }
        // The reverse of the tray rule in Convert, with the same limits: DMBIN_USER + 2 becomes
        // "tray-2". The named bins lie below DMBIN_USER, so at most one source is added.
        if (dm->dmDefaultSource > DMBIN_USER && dm->dmDefaultSource < DMBIN_USER + 1000)
            options.emplace_back("media-source", "tray-" + std::to_string(dm->dmDefaultSource - DMBIN_USER));
    }
    return options;
}

// Returns the number of the new job, or 0 on failure with the reason in why.
int PrintFile(const std::string& queue, const std::string& path, const std::string& title, const DEVMODEA* dm,
              std::string* why)
{
    const CTable* cups = Cups(why);
    if (!cups)
        return 0;
    cups_option_t* options = nullptr;
    int count = 0;
    // addOption can move the array when it grows and returns the new count, so both have to be
    // carried from one call to the next.
    for (const auto& [name, value] : JobOptions(dm))
        count = cups->addOption(name.c_str(), value.c_str(), count, &options);
    const int job = cups->printFile2(CUPS_HTTP_DEFAULT, queue.c_str(), path.c_str(), title.c_str(), count, options);
    cups->freeOptions(count, options);
    if (job <= 0) {
        Tell(*cups, why);
        return 0;
    }
    return job;
}

// Sets the paper from the locale of the user's environment. Letter is used if the locale cannot be
// loaded or gives no usable size.
void SetLocalePaper(DEVMODEA& dm)
{
    short paperSize = DMPAPER_LETTER;
    int width = 0, length = 0;
    if (locale_t locale = ::newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(nullptr))) {
        // glibc gives the sheet in millimetres as the pointer's value.
        width = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_WIDTH, locale)));
        length = static_cast<int>(reinterpret_cast<std::intptr_t>(::nl_langinfo_l(_NL_PAPER_HEIGHT, locale)));
        ::freelocale(locale);
    }
    // The old number and size are both cleared first, because just one of the two forms is set
    // below.
    dm.dmFields &= ~(DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH);
    // Below 3000 mm, ten times the value is at most 29990 and fits in a short.
    if (width > 0 && length > 0 && width < 3000 && length < 3000) {
        const CSheet* sheet = SheetOfSize(width * 10, length * 10);
        if (!sheet) {
            dm.dmPaperWidth = static_cast<short>(width * 10);
            dm.dmPaperLength = static_cast<short>(length * 10);
            dm.dmFields |= DM_PAPERWIDTH | DM_PAPERLENGTH;
            return;
        }
        paperSize = sheet->paperSize;
    }
    dm.dmPaperSize = paperSize;
    dm.dmFields |= DM_PAPERSIZE;
}

}  // namespace printers

// Looks the printer up first, so a handle exists only for a queue that was found. On failure the
// handle is null and the last error is ENOENT. The caller has to give the handle back through
// ClosePrinter, which deletes it.
BOOL OpenPrinterA(const char* name, HANDLE* printer, void*)
{
    if (!printer)
        return FALSE;
    *printer = nullptr;
    printers::CPrinter found;
    if (!name || !printers::FindPrinter(name, found)) {
        SetLastError(ENOENT);
        return FALSE;
    }
    *printer = new printers::CHandle{found.queue};
    return TRUE;
}

// Deleting null does nothing, so a null handle only gives FALSE.
BOOL ClosePrinter(HANDLE printer)
{
    delete static_cast<printers::CHandle*>(printer);
    return printer ? TRUE : FALSE;
}

// Mode 0 asks for the size of the buffer. Without an output buffer the answer is 1 and the printer
// is not asked. Otherwise the printer's defaults are written to out, with the caller's fields laid
// over them if DM_IN_BUFFER is set; -1 means that the defaults could not be read.
LONG DocumentPropertiesA(HWND, HANDLE printer, const char* device, DEVMODEA* out, const DEVMODEA* in, DWORD mode)
{
    if (mode == 0)
        return static_cast<LONG>(sizeof(DEVMODEA));
    const auto* handle = static_cast<const printers::CHandle*>(printer);
    // The handle's queue goes before the device name, which is used only when there is no handle.
    const std::string queue = handle ? handle->queue : (device ? device : "");
    if (!(mode & DM_OUT_BUFFER) || !out)
        return 1;
    printers::CPrinterDefaults defaults;
    if (!printers::GetPrinterDefaults(queue, defaults))
        return -1;
    *out = defaults.devMode;
    if ((mode & DM_IN_BUFFER) && in) {
        struct CField {
            DWORD flag;
            short DEVMODEA::*field;
        };
        // Links each flag to its field through a pointer to member, so one loop can copy them all.
        // A field missing from this table is ignored even if the caller flags it.
        static const CField kFields[] = {
            {DM_ORIENTATION, &DEVMODEA::dmOrientation}, {DM_PAPERSIZE, &DEVMODEA::dmPaperSize},
            {DM_PAPERLENGTH, &DEVMODEA::dmPaperLength}, {DM_PAPERWIDTH, &DEVMODEA::dmPaperWidth},
            {DM_SCALE, &DEVMODEA::dmScale},             {DM_COPIES, &DEVMODEA::dmCopies},
            {DM_DEFAULTSOURCE, &DEVMODEA::dmDefaultSource}, {DM_PRINTQUALITY, &DEVMODEA::dmPrintQuality},
            {DM_COLOR, &DEVMODEA::dmColor},             {DM_DUPLEX, &DEVMODEA::dmDuplex},
            {DM_YRESOLUTION, &DEVMODEA::dmYResolution}, {DM_TTOPTION, &DEVMODEA::dmTTOption},
            {DM_COLLATE, &DEVMODEA::dmCollate},
        };
        for (const CField& field : kFields) {
            // A field without its flag keeps the printer's default, whatever value the caller's
            // structure holds.
            if (in->dmFields & field.flag) {
                out->*field.field = in->*field.field;
                out->dmFields |= field.flag;
            }
        }
        // A sheet named by its number is not the printer's sheet by size.
        if ((in->dmFields & DM_PAPERSIZE) && !(in->dmFields & (DM_PAPERWIDTH | DM_PAPERLENGTH)))
            out->dmFields &= ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    return 1;
}

// Answers only the question for the number of copies, and -1 for another capability or if the
// printer cannot be read. A result of 0 means that the printer names no limit.
int DeviceCapabilitiesA(const char* device, const char*, WORD capability, char*, const DEVMODEA*)
{
    if (capability != DC_COPIES || !device)
        return -1;
    printers::CPrinterDefaults defaults;
    if (!printers::GetPrinterDefaults(device, defaults))
        return -1;
    return defaults.maxCopies;
}
