// The print-setup seam and MFC's CPrintDialog on it: the user picks one of
// the print service's queues, its paper and orientation. Headless by
// default: nothing is shown, each request is recorded and answered by the
// scripted answer, or cancelled when none is scripted. The desktop program
// installs its toolkit's dialog. CPrintDialog keeps the common dialog's
// record (PRINTDLG) with a device mode and a DEVNAMES block, and owns both:
// its destructor frees what m_pd still holds, so a caller that keeps one
// takes it and sets the handle to null. CommDlgExtendedError tells why a
// dialog failed. User-interface thread.
#pragma once

#include "platform/storage/storage.h"
#include "platform/ui/filedialog.h"
#include "platform/wintypes/devmode.h"
#include "platform/wintypes/messages.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

class CWnd;

constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = 0x00040000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;

// CommDlgExtendedError of the print dialogs.
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD PDERR_PARSEFAILURE = 0x1002;
constexpr DWORD PDERR_LOADDRVFAILURE = 0x1004;
constexpr DWORD PDERR_GETDEVMODEFAIL = 0x1005;
constexpr DWORD PDERR_NODEVICES = 0x1007;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;
constexpr DWORD PDERR_PRINTERNOTFOUND = 0x100B;
constexpr DWORD PDERR_DEFAULTDIFFERENT = 0x100C;

struct PRINTDLG {
    DWORD lStructSize = 0;
    HWND hwndOwner = nullptr;
    // Movable blocks: a DEVMODEA and a DEVNAMES.
    HGLOBAL hDevMode = nullptr;
    HGLOBAL hDevNames = nullptr;
    DWORD Flags = 0;
    WORD nCopies = 1;
};

namespace ui {

struct PrintSetupPrinter {
    std::string queue;
    std::string makeAndModel;
    bool isDefault = false;
};

struct PrintSetupRequest {
    HWND owner = nullptr;
    std::vector<PrintSetupPrinter> printers;
    int current = 0;
    // DMPAPER_ numbers, 0 for a sheet given by its size.
    short paperSize = DMPAPER_LETTER;
    short orientation = DMORIENT_PORTRAIT;
};

struct PrintSetupAnswer {
    int printer = 0;
    short paperSize = DMPAPER_LETTER;
    short orientation = DMORIENT_PORTRAIT;
};

class IPrintSetupDialog {
public:
    virtual ~IPrintSetupDialog() = default;
    // The user's pick, nullopt when cancelled.
    virtual std::optional<PrintSetupAnswer> QueryPrinter(const PrintSetupRequest& request) = 0;
};

class CHeadlessPrintSetupDialog : public IPrintSetupDialog {
public:
    std::optional<PrintSetupAnswer> QueryPrinter(const PrintSetupRequest& request) override;
    // The next request gets this answer; nullopt cancels it.
    void QueueAnswer(std::optional<PrintSetupAnswer> answer) { m_answers.push_back(answer); }
    const std::vector<PrintSetupRequest>& GetRecords() const { return m_records; }

private:
    std::vector<PrintSetupRequest> m_records;
    std::deque<std::optional<PrintSetupAnswer>> m_answers;
};

IPrintSetupDialog& GetPrintSetupDialog();
// Installs a dialog, which must outlive its use; null restores the default.
void SetPrintSetupDialog(IPrintSetupDialog* dialog);

class CScopedHeadlessPrintSetupDialog : public CHeadlessPrintSetupDialog {
public:
    CScopedHeadlessPrintSetupDialog() { SetPrintSetupDialog(this); }
    ~CScopedHeadlessPrintSetupDialog() override { SetPrintSetupDialog(nullptr); }
};

// The sheets the dialog offers, in its order.
struct PaperChoice {
    short paperSize;
    const char* name;
};
const std::vector<PaperChoice>& PaperChoices();

// A DEVNAMES block of the driver, device and port names in a new movable
// block (null when memory fails); the caller frees it.
HGLOBAL NewDevNames(const std::string& driver, const std::string& device, const std::string& port,
                    WORD wDefault = 0);
// The three names of a DEVNAMES block (driver, device, port); a name whose
// offset lies outside the block is empty, one without its zero ends with
// the block. False when the handle is null or cannot be locked.
bool ReadDevNames(HGLOBAL block, std::string names[3]);

}  // namespace ui

class CPrintDialog {
public:
    CPrintDialog(BOOL printSetupOnly, DWORD flags = PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS |
                                                  PD_HIDEPRINTTOFILE | PD_NOSELECTION,
                 CWnd* parent = nullptr);
    virtual ~CPrintDialog();
    CPrintDialog(const CPrintDialog&) = delete;
    CPrintDialog& operator=(const CPrintDialog&) = delete;

    // Shows the queues with the one m_pd.hDevNames names (else the
    // default) chosen. IDOK with m_pd holding the printer's fresh device
    // mode (the one given laid over it when the same printer stays) and
    // its DEVNAMES; IDCANCEL when the user cancelled (error 0) or it
    // failed: PDERR_NODEVICES without a print service or a queue,
    // PDERR_PRINTERNOTFOUND when the named queue is gone,
    // PDERR_GETDEVMODEFAIL when the queue does not answer.
    virtual INT_PTR DoModal();
    // The default queue into m_pd without showing anything; FALSE with
    // PDERR_NODEVICES or PDERR_NODEFAULTPRN.
    BOOL GetDefaults();

    std::string GetDeviceName() const;
    std::string GetDriverName() const;
    std::string GetPortName() const;

    PRINTDLG m_pd;

private:
    // The queue's device mode and DEVNAMES into m_pd (the old blocks
    // freed); false with the error set.
    bool TakePrinter(const std::string& queue, const DEVMODEA* over);
    std::string NameAt(int which) const;
};
