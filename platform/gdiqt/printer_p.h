// Internal to platform/gdiqt: printer DCs. The engine keeps a printer DC's
// sheet and job; the writing of the document is done by the printing
// module (printjob.h).
#pragma once

#include "platform/gdiqt/printjob.h"

#include <QPageLayout>

#include <memory>
#include <string>

class QPainter;
struct HDC__;

namespace gdi {

// A printer DC's state: its sheet, and the job while one is open.
struct CPrinterDC {
    ~CPrinterDC();
    std::string device;
    // A queue of the print service (the document goes there at EndDoc
    // unless the job names a file), else the PDF file printer.
    bool queue = false;
    DEVMODEA devMode{};
    QPageLayout layout;
    int resolution = 600;
    PrintJobMaker maker = nullptr;
    bool docOpen = false;
    bool pageOpen = false;
    int pages = 0;
    std::string target;     // the file the job names; empty for the queue
    std::string partial;    // the file written until EndDoc
    std::string title;
    std::unique_ptr<IPrintJob> job;
    QPainter* painter = nullptr;
    // Drops the job and what it wrote.
    void Abandon();
};

// The painter of a printer DC's open page, null between pages.
QPainter* PrinterPainter(const HDC__* dc);
// GetDeviceCaps of a printer DC.
int PrinterCaps(const HDC__* dc, int index);

}  // namespace gdi
