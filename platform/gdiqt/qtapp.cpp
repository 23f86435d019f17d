// Qt's application object, which fonts and painters need, and the desktop's
// metrics and colours read from it.
#include "platform/gdiqt/gdi_p.h"

#include "platform/logbook/logbook.h"
#include "platform/wintypes/sysmetrics.h"

#include <QApplication>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QScreen>
#include <QStyle>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Creates the process's Qt application on first need and copies the desktop's screen size, font,
// icon sizes and palette into the emulated system metrics and colours. EnsureGuiApplication does
// this once and leaves an event filter behind that rereads the colours or the font when the
// desktop changes them. The icon functions call it before they use Qt's pictures or style.
// IconOfImage and ImageOfIcon convert between Qt's alpha channel and an icon's separate colour and
// mask pixels.
std::once_flag g_once;
// Lets later calls skip the once flag. It stays false for good when the process already runs a
// console-only Qt application.
std::atomic<bool> g_bReady{false};

// A variable that is present but empty counts as not set.
bool Set(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Without a screen the toolkit's notices (no runtime folder, no fonts
// configured...) are not the user's business: they go to the trace, and
// standard error keeps what the program itself says.
void TraceToolkitMessage(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    _brtrace_("Qt: %s\n", message.toUtf8().constData());
    // The message is traced first, so that the reason is on record before the process ends.
    if (type == QtFatalMsg)
        std::abort();
}

// The application's arguments, kept for its lifetime as Qt asks.
struct CArguments {
    // The pointers lead into these strings, so no text may be added once the pointers are taken.
    std::vector<std::string> texts;
    std::vector<char*> pointers;
    // QApplication takes the count by reference and may change it, so it has to live as long as
    // the application.
    int count = 0;
};

// Meant to run once, as it does under the once flag: a second run would append the arguments and
// pointers again. The object is never freed.
CArguments& Arguments(int argc, const char* const* argv)
{
    static auto* arguments = new CArguments;
    // A null argv or a null entry is skipped, so callers without arguments may pass none.
    for (int i = 0; i < argc && argv; ++i)
        if (argv[i])
            arguments->texts.emplace_back(argv[i]);
    // Qt expects a program name in the first place.
    if (arguments->texts.empty())
        arguments->texts.emplace_back("quillbox");
    bool platform = false;
    // Both spellings count, "-platform xcb" as two arguments and "-platform=xcb" as one.
    for (const std::string& text : arguments->texts)
        platform = platform || text == "-platform" || text.rfind("-platform=", 0) == 0;
    // Without a display (and without a platform asked for) the offscreen
    // one: real fonts, no windows on a screen.
    if (!platform && !Set("QT_QPA_PLATFORM") && !Set("DISPLAY") && !Set("WAYLAND_DISPLAY")) {
        // With only the program name given, the list becomes three texts and the count 3.
        arguments->texts.emplace_back("-platform");
        arguments->texts.emplace_back("offscreen");
        // Installed before the application is created, so that the notices of its start are caught
        // as well.
        qInstallMessageHandler(TraceToolkitMessage);
    }
    // Taken only after the last text is added, because growth of the vector moves the strings, and
    // short ones carry their characters with them.
    for (std::string& text : arguments->texts)
        arguments->pointers.push_back(text.data());
    // The closing null that argv needs; the count does not include it.
    arguments->pointers.push_back(nullptr);
    arguments->count = static_cast<int>(arguments->texts.size());
    return *arguments;
}

// The alpha is dropped, as a COLORREF has none.
COLORREF ColourOf(const QColor& colour) { return RGB(colour.red(), colour.green(), colour.blue()); }

// Runs at the start and again on each palette change, overwriting the listed system colours.
void ReadColours()
{
    const QPalette palette = QGuiApplication::palette();
    // Colours come from the active group unless a row names another, as the inactive captions and
    // the disabled grey text do.
    auto role = [&](QPalette::ColorRole r, QPalette::ColorGroup group = QPalette::Active) {
        return ColourOf(palette.color(group, r));
    };
    // The older system has more colours than the palette has roles, so several rows share one: the
    // desktop background, the workspace and the button shadow are all Dark.
    const struct {
        int index;
        COLORREF colour;
    } table[] = {
        {COLOR_SCROLLBAR, role(QPalette::Mid)},
        {COLOR_BACKGROUND, role(QPalette::Dark)},
        {COLOR_ACTIVECAPTION, role(QPalette::Highlight)},
        {COLOR_INACTIVECAPTION, role(QPalette::Highlight, QPalette::Inactive)},
        {COLOR_MENU, role(QPalette::Window)},
        {COLOR_WINDOW, role(QPalette::Base)},
        {COLOR_WINDOWFRAME, role(QPalette::Shadow)},
        {COLOR_MENUTEXT, role(QPalette::WindowText)},
        {COLOR_WINDOWTEXT, role(QPalette::Text)},
        {COLOR_CAPTIONTEXT, role(QPalette::HighlightedText)},
        {COLOR_ACTIVEBORDER, role(QPalette::Button)},
        {COLOR_INACTIVEBORDER, role(QPalette::Button, QPalette::Inactive)},
        {COLOR_APPWORKSPACE, role(QPalette::Dark)},
        {COLOR_HIGHLIGHT, role(QPalette::Highlight)},
        {COLOR_HIGHLIGHTTEXT, role(QPalette::HighlightedText)},
        {COLOR_BTNFACE, role(QPalette::Button)},
        {COLOR_BTNSHADOW, role(QPalette::Dark)},
        {COLOR_GRAYTEXT, role(QPalette::Text, QPalette::Disabled)},
        {COLOR_BTNTEXT, role(QPalette::ButtonText)},
        {COLOR_INACTIVECAPTIONTEXT, role(QPalette::HighlightedText, QPalette::Inactive)},
        {COLOR_BTNHIGHLIGHT, role(QPalette::Light)},
        {COLOR_3DDKSHADOW, role(QPalette::Shadow)},
        {COLOR_3DLIGHT, role(QPalette::Midlight)},
        {COLOR_INFOTEXT, role(QPalette::ToolTipText)},
        {COLOR_INFOBK, role(QPalette::ToolTipBase)},
        {COLOR_HOTLIGHT, role(QPalette::Link)},
        {COLOR_GRADIENTACTIVECAPTION, role(QPalette::Highlight)},
        {COLOR_GRADIENTINACTIVECAPTION, role(QPalette::Highlight, QPalette::Inactive)},
        {COLOR_MENUHILIGHT, role(QPalette::Highlight)},
        {COLOR_MENUBAR, role(QPalette::Window)},
    };
    // SetSysColors wants separate arrays of indexes and colours, while a row holds one of each, so
    // the rows go one at a time.
    for (const auto& entry : table)
        SetSysColors(1, &entry.index, &entry.colour);
}


// Sits on the application object, which owns it as its parent. It adds no signals or slots, so it
// needs no Q_OBJECT.
class CDesktopWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A filter on the application object sees the events of other objects too; only those sent
        // to the application itself count here.
        if (watched != QCoreApplication::instance())
            return false;
        if (event->type() == QEvent::ApplicationPaletteChange)
            ReadColours();
        else if (event->type() == QEvent::ApplicationFontChange)
            gdi::ReadDesktopFont();
        // False lets the event go on to its receiver, so Qt still applies the change itself.
        return false;
    }
};

}  // namespace

namespace gdi {

// True when fonts and painters can be used. The arguments matter only on the call that creates the
// application; later ones are ignored.
bool EnsureGuiApplication(int argc, const char* const* argv)
{
    // The acquire pairs with the release store below, so a thread that sees true also sees the
    // application object.
    if (g_bReady.load(std::memory_order_acquire))
        return true;
    std::call_once(g_once, [argc, argv] {
        // An application the host program has already made is used as it stands, and the arguments
        // are left alone.
        if (!QCoreApplication::instance()) {
            CArguments& arguments = Arguments(argc, argv);
            // Never deleted: Qt's own objects may outlive main().
            new QApplication(arguments.count, arguments.pointers.data());
        }
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            return;   // a console application: no fonts
        // Set before the reads, so that a nested call made during them returns at the first test.
        // Entering call_once again from inside its own function would deadlock.
        g_bReady.store(true, std::memory_order_release);
        ReadDesktopMetrics();
        ReadDesktopFont();
        // The system colours and the dialog font follow the desktop's
        // palette and font as its theme changes them.
        QCoreApplication::instance()->installEventFilter(new CDesktopWatch(QCoreApplication::instance()));
    });
    // Read again because the function above may have returned early or been run by another thread.
    return g_bReady.load(std::memory_order_acquire);
}

void ReadDesktopMetrics()
{
    // The function can be called from outside, so it makes its own test for a GUI application.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // Without a primary screen the earlier sizes and resolution stay as they are.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect geometry = screen->geometry();
        SetScreenSize(geometry.width(), geometry.height());
        SetSystemMetrics(SM_CXSCREEN, geometry.width());
        SetSystemMetrics(SM_CYSCREEN, geometry.height());
        // The resolution is rounded to the nearest whole number, so 95.99 becomes 96. A depth of
        // 24 is kept and any other is reported as 32.
        SetScreenMetrics(static_cast<int>(std::lround(screen->logicalDotsPerInchX())),
                         static_cast<int>(std::lround(screen->logicalDotsPerInchY())), screen->depth() == 24 ? 24 : 32);
    }
    ReadColours();
    // The style belongs to QApplication. Under a plain QGuiApplication the icon sizes are left
    // unchanged.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        const int icon = QApplication::style()->pixelMetric(QStyle::PM_LargeIconSize);
        SetIconMetrics(icon, icon);
        const int small = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
        SetSystemMetrics(SM_CXSMICON, small);
        SetSystemMetrics(SM_CYSMICON, small);
    }
}

namespace {

// An icon of the picture at its size: colours where it is opaque, the mask
// where its alpha is below half.
HICON IconOfImage(const QImage& picture)
{
    // This format is not premultiplied, so colours need no division by alpha, and each pixel is
    // one QRgb, which the cast below relies on.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    if (image.isNull())
        return nullptr;
    // The sizes are widened before the multiplication, so the product is not formed in int.
    std::vector<COLORREF> pixels(static_cast<std::size_t>(image.width()) * static_cast<std::size_t>(image.height()));
    std::vector<COLORREF> mask(pixels.size());
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width()) +
                                   static_cast<std::size_t>(x);
            // An alpha of 128 is opaque and 127 is masked. A masked pixel gets colour 0 and a
            // white mask, the pair that leaves the background showing in a Windows icon.
            const bool opaque = qAlpha(line[x]) >= 128;
            pixels[at] = opaque ? FromQRgb(line[x]) : 0;
            mask[at] = opaque ? 0 : RGB(255, 255, 255);
        }
    }
    HICON icon = CreateIconFromPixels(image.width(), image.height(), pixels.data());
    // The mask is moved in only when the icon was created; otherwise null is returned.
    if (icon)
        icon->mask = std::move(mask);
    return icon;
}

}  // namespace

QImage ImageOfBitmap(HBITMAP bitmap)
{
    const HBITMAP__* found = Find<HBITMAP__>(bitmap, Kind::Bitmap);
    // A deep copy, so that later drawing on the bitmap does not show in the returned image.
    return found ? found->image.copy() : QImage();
}

// The reverse of IconOfImage. Alpha comes back as 0 or full, so partly transparent edges are not
// restored.
QImage ImageOfIcon(HICON icon)
{
    const HICON__* found = Find<HICON__>(icon, Kind::Icon);
    if (!found || found->width < 1 || found->height < 1)
        return QImage();
    QImage image(found->width, found->height, QImage::Format_ARGB32);
    if (image.isNull())
        return image;
    for (int y = 0; y < found->height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < found->width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(found->width) +
                                   static_cast<std::size_t>(x);
            // Either array may be shorter than the size promises: a missing colour reads as black
            // and a missing mask entry as opaque.
            const COLORREF colour = at < found->pixels.size() ? found->pixels[at] : 0;
            // Any mask colour other than black makes the pixel transparent, not just white.
            const bool kept = at < found->mask.size() && (found->mask[at] & 0x00FFFFFF) != 0;
            line[x] = kept ? qRgba(0, 0, 0, 0) : ToQRgb(colour);
        }
    }
    return image;
}

}  // namespace gdi

HICON CreateIconFromPicture(const void* bytes, std::size_t size, int width, int height)
{
    // The size is limited because it is passed to Qt as an int. The arguments are tested first, so
    // a bad call does not start the application.
    if (!bytes || size == 0 || size > 0x7FFFFFFF || width < 1 || height < 1 || width > 256 || height > 256 ||
        !gdi::EnsureGuiApplication())
        return nullptr;
    // Qt recognises the format from the bytes; data it cannot read gives a null image.
    const QImage picture = QImage::fromData(static_cast<const uchar*>(bytes), static_cast<int>(size));
    if (picture.isNull())
        return nullptr;
    // The aspect ratio is not kept: a 64 by 32 picture asked for at 32 by 32 is squeezed to half
    // its width.
    return gdi::IconOfImage(picture.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

HICON CreateSystemIcon(UINT id, int width, int height)
{
    static const struct {
        UINT id;
        QStyle::StandardPixmap pixmap;
    } icons[] = {
        {32512, QStyle::SP_DesktopIcon},          {32513, QStyle::SP_MessageBoxCritical},
        {32514, QStyle::SP_MessageBoxQuestion},   {32515, QStyle::SP_MessageBoxWarning},
        {32516, QStyle::SP_MessageBoxInformation}, {32517, QStyle::SP_ComputerIcon},
        {32518, QStyle::SP_VistaShield},
    };
    // Standard icons come from the style, so a GUI application without widgets gets null.
    if (width < 1 || height < 1 || width > 256 || height > 256 || !gdi::EnsureGuiApplication() ||
        !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return nullptr;
    // An icon's pixmap may come out smaller than asked for, hence the scaling to the exact size. A
    // null pixmap ends as a null icon in IconOfImage.
    for (const auto& icon : icons)
        if (icon.id == id)
            return gdi::IconOfImage(QApplication::style()->standardIcon(icon.pixmap).pixmap(width, height).toImage().scaled(
                width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return nullptr;
}
