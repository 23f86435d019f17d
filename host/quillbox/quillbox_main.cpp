// quillbox: the desktop program.
#include "host/quillbox/QuillboxApp.h"
#include "plaintools/ProgramInfo.h"
#include "platform/gdi/gdi.h"
#include "platform/uiqt/qtface.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "Usage: quillbox [option]\n"
                 "\n"
                 "The desktop program of Quillbox: opens the default data file of the data\n"
                 "folder (made when missing) in its main window. It needs a display; the\n"
                 "command-line face, qbx, works without one.\n"
                 "\n"
                 "Options:\n"
                 "  --version             the version\n"
                 "  --help                this text\n"
                 "  -platform NAME        a Qt platform (offscreen, xcb, wayland)\n");
}

bool HasDisplay(int argc, char** argv)
{
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return true;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0)
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Options that print and end come before any window.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s\n", GetProductVersion().c_str());
            return 0;
        }
        if (std::strcmp(argv[i], "-platform") == 0) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "quillbox: unknown option '%s'\n\n", argv[i]);
        PrintUsage(stderr);
        return 2;
    }
    if (!HasDisplay(argc, argv)) {
        std::fprintf(stderr, "quillbox: there is no display ($DISPLAY and $WAYLAND_DISPLAY are not set); "
                             "qbx works without one\n");
        return 1;
    }
    // The application of the whole process, made with the program's
    // arguments before anything draws.
    if (!gdi::EnsureGuiApplication(argc, argv)) {
        std::fprintf(stderr, "quillbox: the display cannot be used\n");
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QString::fromStdString(GetProductVersion()));
    uiqt::CQtFace face;
    quillbox::CQuillboxApp app;
    if (!app.InitInstance())
        return 1;
    int code = QApplication::exec();
    app.ExitInstance();
    return code;
}
