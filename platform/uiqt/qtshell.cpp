/*
 * Draws file and shortcut icons from the desktop's icon theme and hands them out as HICONs.
 * Construction on the user-interface thread first widens Qt's theme search paths and fills in
 * fallback names. A file icon request then goes from path to MIME type, to the first theme icon
 * found, to a picture of the wanted size, and through PNG bytes to CreateIconFromPicture. Off that
 * thread, or when nothing matches, the icon methods return null. Display names and notification
 * icons go straight to the headless shell.
 */
#include "platform/uiqt/qtshell_p.h"

#include "platform/wintypes/sysmetrics.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QMimeDatabase>
#include <QPainter>
#include <QStandardPaths>
#include <QThread>

namespace {

// The theme GTK programs fall back to; a desktop without a theme of its own
// (a bare X session, the offscreen platform) then shows the same icons.
constexpr const char* kFallbackTheme = "Adwaita";

bool OnUserInterfaceThread()
{
    // Without an application there is no such thread yet, so this is false and the constructor
    // leaves the theme settings alone.
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Qt looks for themes only where its platform says; the offscreen platform
// says nowhere, and a bare X session names no theme.
void FindTheDesktopsThemes()
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString icons = QDir(data).filePath("icons");
        // Skipping listed paths keeps a second CQtShell from adding them again.
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths.append(icons);
    }
    QIcon::setThemeSearchPaths(paths);
    const QString fallback = QIcon::fallbackThemeName();
    if (fallback.isEmpty() || fallback == "hicolor")
        QIcon::setFallbackThemeName(kFallbackTheme);
    if (QIcon::themeName().isEmpty())
        QIcon::setThemeName(kFallbackTheme);
}

QIcon ThemeIcon(const QStringList& names)
{
    for (const QString& name : names) {
        if (name.isEmpty())
            continue;
        QIcon icon = QIcon::fromTheme(name);
        if (!icon.isNull())
            return icon;
    }
    return {};
}

HICON IconOfImage(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "PNG"))
        return nullptr;
    return CreateIconFromPicture(png.constData(), static_cast<std::size_t>(png.size()), image.width(), image.height());
}

QImage Picture(const QIcon& icon, int side)
{
    // A new QImage holds undefined pixels, so it is cleared before an icon that may not cover it
    // all is painted.
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, 0, 0, side, side);
    return image;
}

QIcon LinkEmblem() { return ThemeIcon({"emblem-symbolic-link", "insert-link"}); }

}  // namespace

namespace uiqt {

CQtShell::CQtShell()
{
    if (OnUserInterfaceThread())
        FindTheDesktopsThemes();
}

HICON CQtShell::GetFileIcon(const std::string& path, bool typeOnly, bool linkOverlay, int side)
{
    if (path.empty() || side < 1 || side > 256 || !OnUserInterfaceThread())
        return nullptr;
    QString local = QString::fromStdString(path);
    // A path written with backslashes, such as docs\, then also passes the directory test on its
    // trailing slash.
    local.replace('\\', '/');
    static const QMimeDatabase mimes;
    QMimeType type;
    if (local.endsWith('/'))
        type = mimes.mimeTypeForName("inode/directory");
    else if (typeOnly)
        type = mimes.mimeTypeForFile(local, QMimeDatabase::MatchExtension);
    else if (QFileInfo::exists(local))
        type = mimes.mimeTypeForFile(local);
    else
        return nullptr;
    // The most specific name comes first; the generic ones catch types the theme has no picture
    // for.
    const QIcon icon = ThemeIcon({type.iconName(), type.genericIconName(),
                                  type.inherits("text/plain") ? "text-x-generic" : "application-x-generic"});
    if (icon.isNull())
        return nullptr;
    QImage image = Picture(icon, side);
    if (linkOverlay) {
        const QIcon emblem = LinkEmblem();
        if (!emblem.isNull()) {
            // This painter ends with its block, before IconOfImage reads the picture.
            QPainter painter(&image);
            // The emblem fills the lower left quarter: for side 32 it is 16 by 16 at (0, 16).
            emblem.paint(&painter, 0, side - side / 2, side / 2, side / 2);
        }
    }
    return IconOfImage(image);
}

std::string CQtShell::GetDisplayName(const std::string& path) { return ui::GetHeadlessShell().GetDisplayName(path); }

HICON CQtShell::GetShortcutArrowIcon()
{
    if (!OnUserInterfaceThread())
        return nullptr;
    const QIcon emblem = LinkEmblem();
    const int side = GetSystemMetrics(SM_CXICON);
    return emblem.isNull() ? nullptr : IconOfImage(Picture(emblem, side));
}

bool CQtShell::NotifyIcon(DWORD message, const NOTIFYICONDATAA& data)
{
    return ui::GetHeadlessShell().NotifyIcon(message, data);
}

}  // namespace uiqt
