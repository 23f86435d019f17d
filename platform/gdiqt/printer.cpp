// Printer DCs: the sheet a device mode asks for, and the job calls. The
// document is written by the printing module into a file beside the one
// the job names, which takes that name when the job ends.
#include "platform/gdiqt/gdi_p.h"

#include "platform/wintypes/kernelobjects.h"

#include <QPageSize>

#include "platform/fsutil/filesystem.h"
#include "platform/printers/printers.h"

#include <dlfcn.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

namespace gdi {
namespace {

// Builds printer DCs from a device mode and takes each one's document through its job calls.
// Creation fixes the sheet, the resolution and the module's maker; after that docOpen and pageOpen
// in CPrinterDC decide which call is accepted. StartDocA only makes the partial file, the first
// StartPage creates the job and its painter, and EndDoc finishes it and either hands the file to
// the queue or renames it onto the target. A failure to write or deliver goes through Abandon,
// which removes the partial file and closes the document.
constexpr int kDefaultResolution = 600;
constexpr int kMinResolution = 72;
constexpr int kMaxResolution = 2400;

PrintJobMaker LoadPrintModule()
{
    // Beside the engine, as the engine lies beside platform/gdi; kept for
    // good, as its jobs may outlive any one DC.
    const std::string beside = LibraryFolder(reinterpret_cast<const void*>(&LoadPrintModule)) + kPrintModule;
    // RTLD_NOW makes an unresolved symbol fail here, where it can be reported, and not in the
    // middle of a job. RTLD_NODELETE keeps the code mapped while jobs still point into it.
    void* module = ::dlopen(beside.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    // The bare name leaves the search to the dynamic linker's own paths.
    if (!module)
        module = ::dlopen(kPrintModule, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = ::dlerror();
        std::fprintf(stderr, "cannot load the printing module: %s\n", why ? why : kPrintModule);
        return nullptr;
    }
    auto maker = reinterpret_cast<PrintJobMaker>(::dlsym(module, kPrintModuleEntry));
    if (!maker)
        std::fprintf(stderr, "the printing module %s answers no %s\n", beside.c_str(), kPrintModuleEntry);
    return maker;
}

// The first call loads the module and its result is kept for the life of the process. A failed
// load is kept too: later calls return null without trying again.
PrintJobMaker PrintModule()
{
    static std::once_flag once;
    static PrintJobMaker maker = nullptr;
    std::call_once(once, [] { maker = LoadPrintModule(); });
    return maker;
}

// Without a device mode the sheet is portrait Letter. Each field counts only when its dmFields bit
// is set.
QPageLayout LayoutOf(const DEVMODEA* dm)
{
    QPageSize size(QPageSize::Letter);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    if (dm) {
        // A width and length given together win over a paper number. They are tenths of a
        // millimetre: 2100 by 2970 becomes 210.0 by 297.0 mm.
        if ((dm->dmFields & DM_PAPERWIDTH) && (dm->dmFields & DM_PAPERLENGTH) && dm->dmPaperWidth > 0 &&
            dm->dmPaperLength > 0) {
            size = QPageSize(QSizeF(dm->dmPaperWidth / 10.0, dm->dmPaperLength / 10.0), QPageSize::Millimeter,
                             QString(), QPageSize::ExactMatch);
        } else if ((dm->dmFields & DM_PAPERSIZE) && dm->dmPaperSize > 0) {
            // The number is a Windows paper number; one that Qt does not know comes back as Custom
            // and leaves Letter in place.
            const QPageSize::PageSizeId id = QPageSize::id(dm->dmPaperSize);
            if (id != QPageSize::Custom)
                size = QPageSize(id);
        }
        if ((dm->dmFields & DM_ORIENTATION) && dm->dmOrientation == DMORIENT_LANDSCAPE)
            orientation = QPageLayout::Landscape;
    }
    // Zero margins make the whole sheet paintable, which PrinterCaps relies on when it reports
    // equal printable and physical sizes.
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

// The vertical resolution wins over the print quality. Negative qualities are the draft-to-high
// classes, not dots per inch, so they fall through to 600.
int ResolutionOf(const DEVMODEA* dm)
{
    int dpi = kDefaultResolution;
    if (dm && (dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0)
        dpi = dm->dmYResolution;
    else if (dm && (dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0)
        dpi = dm->dmPrintQuality;
    // A request for 5000 becomes 2400 and one for 50 becomes 72.
    return std::clamp(dpi, kMinResolution, kMaxResolution);
}

// Null both for a handle that names no DC and for a DC of another type, so the job calls need a
// single test.
CPrinterDC* PrinterOf(HDC dc)
{
    HDC__* found = FindDC(dc);
    return found && found->type == HDC__::Type::Printer ? found->printer.get() : nullptr;
}

// The job calls pass errno values here, so the last error holds an errno and not a Windows code.
int Fail(DWORD error)
{
    SetLastError(error);
    return SP_ERROR;
}

// A name beside the target that no other job of this process takes; the
// file is made here so that a folder that takes no file fails the job at
// its start.
bool MakePartial(const std::string& target, std::string& partial, int& error)
{
    // Shared by all DCs of the process, while the process id in the name keeps other processes
    // apart.
    static std::atomic<unsigned> counter {0};
    // The partial file stays in the target's folder so that EndDoc can rename it within one file
    // system. A target without a slash leaves the folder empty, which means the current one.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        // For the target /out/a.pdf, process 1234 and count 0 this gives /out/.a.pdf.1234.0.part.
        partial = folder + "." + name + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".part";
        std::unique_ptr<fsutil::IFile> file;
        error = fsutil::GetFileSystem().Create(partial, 0666, &file);
        if (error == 0)
            return true;
        // Only a name already taken is worth another try; a missing folder or a refused permission
        // would meet the next name as well.
        if (error != EEXIST)
            return false;
    }
    error = EEXIST;
    return false;
}

// What the printer wrote, made durable; 0 or an errno value.
int SyncFile(const std::string& path)
{
    std::unique_ptr<fsutil::IFile> file;
    const int error = fsutil::GetFileSystem().Open(path, fsutil::OpenMode::Read, &file);
    return error ? error : file->Sync();
}

// Where a job for a queue is written until it is handed over.
std::string SpoolTarget()
{
    // An empty TMPDIR counts as unset. The name returned is only the stem from which MakePartial
    // builds the real one.
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/quillbox-job.pdf";
}

// The folder whose entry the rename changes: "a.pdf" gives ".", "/a.pdf" gives "/" and "/x/a.pdf"
// gives "/x".
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

}  // namespace

// A DC deleted in the middle of a document leaves no partial file behind.
CPrinterDC::~CPrinterDC() { Abandon(); }

void CPrinterDC::Abandon()
{
    // The painter belongs to the job, so the pointer goes first, and the job goes before the file
    // it writes is removed. With no document open this does nothing harmful, so it may be called
    // repeatedly.
    painter = nullptr;
    job.reset();
    if (!partial.empty())
        fsutil::GetFileSystem().Remove(partial);
    partial.clear();
    docOpen = pageOpen = false;
    pages = 0;
}

QPainter* PrinterPainter(const HDC__* dc)
{
    // The painter pointer itself lasts from the first StartPage to EndDoc; pageOpen is what
    // withholds it between pages.
    return dc && dc->printer && dc->printer->pageOpen ? dc->printer->painter : nullptr;
}

int PrinterCaps(const HDC__* dc, int index)
{
    // The caller must pass a printer DC, as the pointer is not tested.
    const CPrinterDC& printer = *dc->printer;
    switch (index) {
    case TECHNOLOGY: return DT_RASPRINTER;
    case LOGPIXELSX:
    case LOGPIXELSY: return printer.resolution;
    case BITSPIXEL: return 24;
    case PLANES: return 1;
    // The whole sheet is printable.
    case HORZRES:
    case PHYSICALWIDTH: return dc->deviceWidth;
    case VERTRES:
    case PHYSICALHEIGHT: return dc->deviceHeight;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

}  // namespace gdi

HDC CreateDCA(const char* driver, const char* device, const char*, const DEVMODEA* devmode)
{
    // A device name is required even for the file printer. A null driver means a queue.
    if (!device || !*device)
        return nullptr;
    // Any printer but the file printer is a queue, which must be there.
    const bool queue = !driver || std::strcmp(driver, printers::kFilePrinterDriver) != 0;
    printers::CPrinter found;
    if (queue && !printers::FindPrinter(device, found)) {
        SetLastError(ENOENT);
        return nullptr;
    }
    // Loading the module here makes a missing one fail the DC's creation and not its first page.
    gdi::PrintJobMaker maker = gdi::PrintModule();
    if (!maker)
        return nullptr;
    auto printer = std::make_unique<gdi::CPrinterDC>();
    printer->device = device;
    printer->queue = queue;
    if (devmode)
        printer->devMode = *devmode;
    printer->layout = gdi::LayoutOf(devmode);
    printer->resolution = gdi::ResolutionOf(devmode);
    printer->maker = maker;
    // Letter is 612 by 792 points, so at 600 dpi the sheet is 5100 by 6600 pixels, and 6600 by
    // 5100 in landscape.
    const QRect sheet = printer->layout.fullRectPixels(printer->resolution);
    HDC dc = gdi::NewDC(HDC__::Type::Printer, 24, printer->resolution, printer->resolution);
    if (!dc)
        return nullptr;
    dc->deviceWidth = sheet.width();
    dc->deviceHeight = sheet.height();
    // The DC takes ownership only once it exists; on the earlier return the state is freed by its
    // unique_ptr.
    dc->printer = std::move(printer);
    return dc;
}

int StartDocA(HDC dc, const DOCINFOA* info)
{
    gdi::CPrinterDC* printer = gdi::PrinterOf(dc);
    if (!printer || printer->docOpen || !info)
        return gdi::Fail(EINVAL);
    // A named output wins even on a queue's DC: the document then goes to that file and nothing is
    // sent to the queue.
    const bool toFile = info->lpszOutput && *info->lpszOutput;
    if (!toFile && !printer->queue)
        return gdi::Fail(ENODEV);
    int error = 0;
    std::string partial;
    // The DC's state is written only after the file exists, so a failure here leaves no document
    // open.
    if (!gdi::MakePartial(toFile ? info->lpszOutput : gdi::SpoolTarget(), partial, error))
        return gdi::Fail(static_cast<DWORD>(error));
    printer->target = toFile ? info->lpszOutput : "";
    printer->partial = partial;
    printer->title = info->lpszDocName ? info->lpszDocName : "";
    printer->docOpen = true;
    printer->pageOpen = false;
    printer->pages = 0;
    // Numbers start at 1 and are counted per process; they are not the print service's job
    // numbers.
    static std::atomic<int> jobs {0};
    return ++jobs;
}

int StartPage(HDC dc)
{
    gdi::CPrinterDC* printer = gdi::PrinterOf(dc);
    if (!printer || !printer->docOpen || printer->pageOpen)
        return gdi::Fail(EINVAL);
    // The job is made with the first page, so a document without pages never reaches the module.
    if (printer->pages == 0) {
        gdi::CPrintSetup setup;
        setup.layout = printer->layout;
        setup.resolution = printer->resolution;
        setup.file = printer->partial;
        setup.title = printer->title;
        printer->job.reset(printer->maker(setup));
        printer->painter = printer->job ? printer->job->Begin() : nullptr;
        if (!printer->painter) {
            printer->Abandon();
            return gdi::Fail(EIO);
        }
    } else if (!printer->job->NewPage()) {
        // The whole document is dropped, so a later EndDoc finds none open and fails with EINVAL.
        printer->Abandon();
        return gdi::Fail(EIO);
    }
    ++printer->pages;
    printer->pageOpen = true;
    return 1;
}

int EndPage(HDC dc)
{
    gdi::CPrinterDC* printer = gdi::PrinterOf(dc);
    if (!printer || !printer->pageOpen)
        return gdi::Fail(EINVAL);
    // Only drawing stops here. The sheet is left to the next NewPage or to Finish, and the painter
    // is kept for them.
    printer->pageOpen = false;
    return 1;
}

int EndDoc(HDC dc)
{
    gdi::CPrinterDC* printer = gdi::PrinterOf(dc);
    if (!printer || !printer->docOpen)
        return gdi::Fail(EINVAL);
    // A page still open is ended without a call to EndPage.
    printer->pageOpen = false;
    // Without a page there is no job to finish, only the empty file made by StartDocA.
    if (printer->pages == 0) {
        printer->Abandon();
        return gdi::Fail(ENODATA);
    }
    // Cleared before Finish, so that no pointer to the job's painter outlasts the document.
    printer->painter = nullptr;
    const bool written = printer->job->Finish();
    printer->job.reset();
    fsutil::IFileSystem& fs = fsutil::GetFileSystem();
    if (printer->target.empty()) {
        // The queue takes a copy of the file; ours goes either way.
        std::string why;
        const int job = written ? printers::PrintFile(printer->device, printer->partial, printer->title,
                                                      &printer->devMode, &why)
                                : 0;
        // Zero stands for a document that was not written as well as for one the queue refused;
        // written tells the two errors apart.
        if (job == 0) {
            if (written)
                std::fprintf(stderr, "the printer \"%s\" refused the job: %s\n", printer->device.c_str(), why.c_str());
            printer->Abandon();
            return gdi::Fail(written ? EREMOTEIO : EIO);
        }
        fs.Remove(printer->partial);
        printer->partial.clear();
        printer->docOpen = false;
        printer->pages = 0;
        return 1;
    }
    // The data is synced before the rename; otherwise a crash could leave the target's name on a
    // file whose contents never reached the disk. Up to the rename, an older file of that name is
    // untouched.
    int error = written ? gdi::SyncFile(printer->partial) : EIO;
    if (error == 0)
        error = fs.Rename(printer->partial, printer->target);
    if (error != 0) {
        printer->Abandon();
        return gdi::Fail(static_cast<DWORD>(error));
    }
    // Makes the new name itself durable; the outcome does not alter the return value.
    fs.SyncFolder(gdi::FolderOf(printer->target));
    // The partial name no longer exists, and clearing it keeps the destructor's Abandon from
    // trying to remove it.
    printer->partial.clear();
    printer->docOpen = false;
    printer->pages = 0;
    return 1;
}

int AbortDoc(HDC dc)
{
    gdi::CPrinterDC* printer = gdi::PrinterOf(dc);
    if (!printer || !printer->docOpen)
        return gdi::Fail(EINVAL);
    printer->Abandon();
    return 1;
}
