#include "host/quillbox/start/DesktopMain.h"

#include "host/quillbox/QuillboxApp.h"
#include "plaintools/ProgramInfo.h"
#include "platform/gdi/gdi.h"
#include "platform/logbook/logbook.h"
#include "platform/uiqt/qtface.h"
#include "servers/sendto/HandOver.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The program's icon from the desktop's theme; else from the icons
// installed beside the program (a prefix the desktop does not search) or
// made in the build.
QIcon ApplicationIcon()
{
    const QString id = QString::fromLatin1(QBX_APP_ID);
    QIcon icon;
    const QDir program(QCoreApplication::applicationDirPath());
    for (const QString& top : {program.filePath(QStringLiteral("../share/icons/hicolor")),
                               program.filePath(QStringLiteral("../desktop/icons"))}) {
        for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString file = QStringLiteral("%1/%2x%2/apps/%3.png").arg(top).arg(size).arg(id);
            if (QFileInfo::exists(file))
                icon.addFile(file, QSize(size, size));
        }
        if (!icon.isNull())
            break;
    }
    return QIcon::fromTheme(id, icon);
}

// The program's windows, its loop and their end; the application object
// exists.
int RunDesktop(const char* const* requests, int requestCount, const char* handOverFolder)
{
    QApplication::setApplicationName(QStringLiteral("Quillbox"));
    QApplication::setApplicationVersion(QString::fromStdString(GetProductVersion()));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(QBX_APP_ID));
    QApplication::setWindowIcon(ApplicationIcon());
    uiqt::CQtFace face;
    quillbox::CQuillboxApp app;
    if (!app.InitInstance())
        return 1;
    // Later quillboxes hand their requests here; they are taken on the
    // loop's next turn, so that the sender is answered at once.
    std::unique_ptr<sendtolib::CHandOverReceiver> receiver;
    std::unique_ptr<QSocketNotifier> notifier;
    if (handOverFolder && *handOverFolder) {
        try {
            receiver = std::make_unique<sendtolib::CHandOverReceiver>(
                handOverFolder, [&app](const std::vector<std::string>& texts) {
                    QTimer::singleShot(0, qApp, [&app, texts] { app.TakeRequests(texts); });
                    return true;
                });
            notifier = std::make_unique<QSocketNotifier>(receiver->GetSocket(), QSocketNotifier::Read);
            QObject::connect(notifier.get(), &QSocketNotifier::activated, [&receiver] { receiver->Accept(); });
        } catch (const std::runtime_error& e) {
            _brtrace_("quillbox takes no requests of others: %s", e.what());
        }
    }
    const std::vector<std::string> own(requests, requests + requestCount);
    if (!own.empty())
        QTimer::singleShot(0, qApp, [&app, own] { app.TakeRequests(own); });
    const int code = QApplication::exec();
    notifier.reset();
    receiver.reset();
    app.ExitInstance();
    return code;
}

}  // namespace

int QuillboxDesktopMain(int qtArgc, char** qtArgv, const char* const* requests, int requestCount,
                        const char* handOverFolder)
{
    static int argc = qtArgc;
    quillbox::PrepareWebEngine();
    if (!gdi::EnsureGuiApplication(argc, qtArgv)) {
        std::fprintf(stderr, "quillbox: the display cannot be used\n");
        return 1;
    }
    const int code = RunDesktop(requests, requestCount, handOverFolder);
    // A web engine that an HTML item opened ends with the application
    // object, while the program's memory is whole; left to the program's end
    // its threads would meet memory already freed.
    delete QCoreApplication::instance();
    return code;
}
