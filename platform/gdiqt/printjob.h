// The printing module of the drawing engine (platform/gdiprint), which the
// engine loads from its own folder with the first printer DC, so that only
// a program that prints loads Qt's printing library: what a job is, and
// the one entry the module shows. The engine's thread only.
#pragma once

#include <QPageLayout>

#include <string>

class QPainter;

namespace gdi {

// What a job is written as: the sheet and resolution, the file the module
// writes (beside the one the job names) and the job's name.
struct CPrintSetup {
    QPageLayout layout;
    int resolution = 600;
    std::string file;
    std::string title;
};

// One document being written. Deleting it before Finish abandons it (what
// it wrote is left for the engine to remove).
class IPrintJob {
public:
    virtual ~IPrintJob() = default;
    // The painter of the first page, in the sheet's pixels with the origin
    // at its corner; null when the document cannot begin.
    virtual QPainter* Begin() = 0;
    // A new page on the same painter; false when the printer cannot go on.
    virtual bool NewPage() = 0;
    // Ends the document; false when it could not be written whole.
    virtual bool Finish() = 0;
};

using PrintJobMaker = IPrintJob* (*)(const CPrintSetup& setup);
constexpr const char* kPrintModule = "libplatform_gdiprint.so";
constexpr const char* kPrintModuleEntry = "QbxGdiPrintJob";

}  // namespace gdi
