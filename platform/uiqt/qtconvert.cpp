#include "platform/uiqt/qtconvert.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/wnd.h"

#include <QImage>

namespace uiqt {

QString ToQString(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string FromQString(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString ToQLines(const std::string& text)
{
    QString converted = ToQString(text);
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    converted.replace(QChar('\r'), QChar('\n'));
    return converted;
}

std::string FromQLines(const QString& text)
{
    QString converted = text;
    converted.replace(QChar('\n'), QStringLiteral("\r\n"));
    return FromQString(converted);
}

QColor ToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

COLORREF FromQColor(const QColor& color)
{
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()), static_cast<BYTE>(color.blue()));
}

QPixmap PixmapOfIcon(HICON icon, int size)
{
    if (!icon)
        return QPixmap();
    // gdi knows the icons it made; a module's icon handle it does not, so
    // that one is read from its pixels and mask here.
    QImage image = gdi::ImageOfIcon(icon);
    if (image.isNull() && icon->width > 0 && icon->height > 0 &&
        icon->pixels.size() == static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height)) {
        image = QImage(icon->width, icon->height, QImage::Format_ARGB32);
        const bool masked = icon->mask.size() == icon->pixels.size();
        for (int y = 0; y < icon->height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < icon->width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(icon->width) +
                                       static_cast<std::size_t>(x);
                const COLORREF c = icon->pixels[at];
                row[x] = masked && (icon->mask[at] & 0x00FFFFFF) ? qRgba(0, 0, 0, 0)
                                                                 : qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            }
        }
    }
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image);
    return pixmap.size() == QSize(size, size) ? pixmap
                                              : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

Qt::CursorShape CursorShapeOf(UINT standardCursor)
{
    switch (standardCursor) {
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace uiqt
