/*
 * Lets a printer be chosen and keeps the choice in m_pd as two global memory blocks, the device
 * mode and the device names. DoModal builds a request from the printer list and the blocks already
 * held and asks the installed dialog, while GetDefaults takes the default printer without asking.
 * Both clear the extended error first and finish in TakePrinter, which replaces the blocks only
 * once both new ones exist, so a failure keeps the earlier choice. NewDevNames and ReadDevNames
 * are the two directions of the names block.
 */
#include "platform/ui/printdialog.h"

#include "platform/printers/printers.h"
#include "platform/ui/prompt.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/kernelobjects.h"

#include <cstring>

namespace ui {
namespace {

CHeadlessPrintSetupDialog& DefaultDialog()
{
    static CHeadlessPrintSetupDialog dialog;
    return dialog;
}

// Not owned: the pointer is only stored, so the dialog must outlive its use. Null selects the
// headless one.
IPrintSetupDialog* g_pDialog = nullptr;

}  // namespace

// Answers are used up in the order they were queued. With none left the result is empty, which
// DoModal treats as a cancel.
std::optional<PrintSetupAnswer> CHeadlessPrintSetupDialog::QueryPrinter(const PrintSetupRequest& request)
{
    m_records.push_back(request);
    if (m_answers.empty())
        return std::nullopt;
    std::optional<PrintSetupAnswer> answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

IPrintSetupDialog& GetPrintSetupDialog() { return g_pDialog ? *g_pDialog : DefaultDialog(); }

void SetPrintSetupDialog(IPrintSetupDialog* dialog) { g_pDialog = dialog; }

const std::vector<PaperChoice>& PaperChoices()
{
    static const std::vector<PaperChoice> choices {
        {DMPAPER_LETTER, "Letter"}, {DMPAPER_LEGAL, "Legal"}, {DMPAPER_EXECUTIVE, "Executive"},
        {DMPAPER_A3, "A3"},         {DMPAPER_A4, "A4"},       {DMPAPER_A5, "A5"},
    };
    return choices;
}

// Lays the three texts, each with its zero, behind the header and stores their byte offsets from
// the block's start. With an 8-byte header, "PS", "Lab" and "x" land at 8, 11 and 15 in a block of
// 17 bytes. The caller owns the block; null means too long or no memory.
HGLOBAL NewDevNames(const std::string& driver, const std::string& device, const std::string& port, WORD wDefault)
{
    const std::string* names[3] = {&driver, &device, &port};
    std::size_t size = sizeof(DEVNAMES);
    for (const std::string* name : names)
        size += name->size() + 1;
    // The offsets are 16-bit, so a larger block could not be addressed.
    if (size > 0xFFFF)
        return nullptr;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    auto* bytes = block ? static_cast<char*>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    auto* devNames = reinterpret_cast<DEVNAMES*>(bytes);
    WORD* offsets[3] = {&devNames->wDriverOffset, &devNames->wDeviceOffset, &devNames->wOutputOffset};
    std::size_t at = sizeof(DEVNAMES);
    for (int i = 0; i < 3; ++i) {
        *offsets[i] = static_cast<WORD>(at);
        std::memcpy(bytes + at, names[i]->c_str(), names[i]->size() + 1);
        at += names[i]->size() + 1;
    }
    devNames->wDefault = wDefault;
    GlobalUnlock(block);
    return block;
}

// The names are emptied first, so they are usable even when the result is false. True means only
// that the block could be locked; a name may still be empty.
bool ReadDevNames(HGLOBAL block, std::string names[3])
{
    for (int i = 0; i < 3; ++i)
        names[i].clear();
    const auto* bytes = block ? static_cast<const char*>(GlobalLock(block)) : nullptr;
    if (!bytes)
        return false;
    const std::size_t size = GlobalSize(block);
    if (size >= sizeof(DEVNAMES)) {
        DEVNAMES devNames;
        std::memcpy(&devNames, bytes, sizeof devNames);
        const WORD offsets[3] = {devNames.wDriverOffset, devNames.wDeviceOffset, devNames.wOutputOffset};
        for (int i = 0; i < 3; ++i) {
            // An offset into the header or past the block leaves that name empty, and strnlen
            // stops at the block's end if the closing zero is missing.
            if (offsets[i] >= sizeof(DEVNAMES) && offsets[i] < size)
                names[i].assign(bytes + offsets[i], strnlen(bytes + offsets[i], size - offsets[i]));
        }
    }
    GlobalUnlock(block);
    return true;
}

}  // namespace ui

namespace {

// Clears the caller's handle as well, so a second call does nothing.
void Free(HGLOBAL& block)
{
    if (block)
        GlobalFree(block);
    block = nullptr;
}

}  // namespace

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
{
    m_pd.lStructSize = sizeof(PRINTDLG);
    m_pd.Flags = flags | (printSetupOnly ? PD_PRINTSETUP : 0);
    m_pd.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
}

// Handles left in m_pd belong to this object and end with it.
CPrintDialog::~CPrintDialog()
{
    Free(m_pd.hDevMode);
    Free(m_pd.hDevNames);
}

// The index must be 0 to 2, in the order NewDevNames writes. Without a block the name is "".
std::string CPrintDialog::NameAt(int which) const
{
    std::string names[3];
    ui::ReadDevNames(m_pd.hDevNames, names);
    return names[which];
}

std::string CPrintDialog::GetDriverName() const { return NameAt(0); }
std::string CPrintDialog::GetDeviceName() const { return NameAt(1); }
std::string CPrintDialog::GetPortName() const { return NameAt(2); }

// Makes the named queue the current choice. The settings in over, when given, are merged into the
// printer's own device mode; null takes the printer's settings alone. On failure the extended
// error says why.
bool CPrintDialog::TakePrinter(const std::string& queue, const DEVMODEA* over)
{
    printers::CPrinter printer;
    if (!printers::FindPrinter(queue, printer)) {
        ui::SetCommDlgExtendedError(PDERR_PRINTERNOTFOUND);
        return false;
    }
    DEVMODEA fresh{};
    if (DocumentPropertiesA(nullptr, nullptr, queue.c_str(), &fresh, over, DM_OUT_BUFFER | (over ? DM_IN_BUFFER : 0)) <
        0) {
        ui::SetCommDlgExtendedError(PDERR_GETDEVMODEFAIL);
        return false;
    }
    HGLOBAL devMode = GlobalAlloc(GMEM_MOVEABLE, sizeof fresh);
    void* to = devMode ? GlobalLock(devMode) : nullptr;
    // Tried only when the device mode block could be locked, so the one test below covers a
    // failure of either block.
    HGLOBAL devNames =
        to ? ui::NewDevNames(printer.makeAndModel, printer.queue, printer.uri, printer.isDefault ? DN_DEFAULTPRN : 0)
           : nullptr;
    if (!devNames) {
        if (devMode)
            GlobalFree(devMode);
        ui::SetCommDlgExtendedError(CDERR_MEMALLOCFAILURE);
        return false;
    }
    std::memcpy(to, &fresh, sizeof fresh);
    GlobalUnlock(devMode);
    // Nothing can fail from here on, so the old blocks may go.
    Free(m_pd.hDevMode);
    Free(m_pd.hDevNames);
    m_pd.hDevMode = devMode;
    m_pd.hDevNames = devNames;
    return true;
}

BOOL CPrintDialog::GetDefaults()
{
    ui::SetCommDlgExtendedError(0);
    m_pd.Flags |= PD_RETURNDEFAULT;
    std::vector<printers::CPrinter> list;
    // The list is fetched only to tell "no printers" from "no default printer".
    if (!printers::ListPrinters(list) || list.empty()) {
        ui::SetCommDlgExtendedError(PDERR_NODEVICES);
        return FALSE;
    }
    printers::CPrinter printer;
    if (!printers::GetDefaultPrinter(printer)) {
        ui::SetCommDlgExtendedError(PDERR_NODEFAULTPRN);
        return FALSE;
    }
    // A fresh device mode: the one given is for whatever printer it was.
    return TakePrinter(printer.queue, nullptr) ? TRUE : FALSE;
}

INT_PTR CPrintDialog::DoModal()
{
    ui::SetCommDlgExtendedError(0);
    std::vector<printers::CPrinter> list;
    if (!printers::ListPrinters(list) || list.empty()) {
        ui::SetCommDlgExtendedError(PDERR_NODEVICES);
        return IDCANCEL;
    }
    // Empty when no printer was chosen before; the default printer is then preselected.
    const std::string named = GetDeviceName();
    ui::PrintSetupRequest request;
    request.owner = m_pd.hwndOwner;
    request.current = -1;
    for (std::size_t i = 0; i < list.size(); ++i) {
        request.printers.push_back({list[i].queue, list[i].makeAndModel, list[i].isDefault});
        if (named.empty() ? list[i].isDefault : list[i].queue == named)
            request.current = static_cast<int>(i);
    }
    if (request.current < 0) {
        // A named printer that is gone is an error rather than silently replaced. Without a name
        // and without a default, the first printer is preselected, which exists because the list
        // is not empty.
        if (!named.empty()) {
            ui::SetCommDlgExtendedError(PDERR_PRINTERNOTFOUND);
            return IDCANCEL;
        }
        request.current = 0;
    }
    DEVMODEA given{};
    // A block too small for a whole DEVMODEA is ignored as if none had been given.
    const bool haveGiven = m_pd.hDevMode && GlobalSize(m_pd.hDevMode) >= sizeof given;
    if (haveGiven) {
        std::memcpy(&given, GlobalLock(m_pd.hDevMode), sizeof given);
        GlobalUnlock(m_pd.hDevMode);
        if (given.dmFields & DM_ORIENTATION)
            request.orientation = given.dmOrientation;
        // 0 stands for no paper given, as only the field's bit says whether dmPaperSize holds a
        // value.
        request.paperSize = (given.dmFields & DM_PAPERSIZE) ? given.dmPaperSize : 0;
    }
    const std::optional<ui::PrintSetupAnswer> answer = ui::GetPrintSetupDialog().QueryPrinter(request);
    // The answer's index is checked before it is used on the list. The extended error stays 0
    // here, which tells a cancel from a failure.
    if (!answer || answer->printer < 0 || answer->printer >= static_cast<int>(list.size()))
        return IDCANCEL;
    const std::string& queue = list[answer->printer].queue;
    // The user's settings stay with the printer they were made for.
    DEVMODEA over = haveGiven && queue == named ? given : DEVMODEA{};
    over.dmOrientation = answer->orientation;
    over.dmFields |= DM_ORIENTATION;
    if (answer->paperSize > 0) {
        over.dmPaperSize = answer->paperSize;
        // An explicit width or length would take precedence over the paper size, so those bits go:
        // a given custom size answered with DMPAPER_A4 leaves just DM_PAPERSIZE of the three.
        over.dmFields = (over.dmFields | DM_PAPERSIZE) & ~(DM_PAPERWIDTH | DM_PAPERLENGTH);
    }
    return TakePrinter(queue, &over) ? IDOK : IDCANCEL;
}
