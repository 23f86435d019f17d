/*
 * Translates values between Qt and the Win32-style types of the window layer, without keeping any
 * state between calls. Key events pass through one table and a few range rules to become window
 * messages, and the same table read backwards turns virtual keys into Qt keys. Text crosses as
 * UTF-8, and the line-end variants build on the plain ones. Icons come from gdi if it has a
 * picture, or else from the handle's own pixels, and are then scaled to the size asked for.
 */
#include "platform/uiqt/qtconvert.h"

#include "platform/gdiqt/gdiqt.h"
#include "platform/ui/wnd.h"

#include <QImage>
#include <QKeyEvent>

namespace uiqt {
namespace {

// The one map between Qt's keys and virtual keys, both ways; letters,
// digits and function keys follow by rule. The punctuation keys carry the
// codes of a US layout, as the keyboard paths that read them expect.
struct SKeyPair {
    int nQtKey;
    UINT nVirtualKey;
};
// Both lookups stop at the first match, so the order of pairs sharing a virtual key matters:
// VK_TAB gives Key_Tab and not Key_Backtab, and VK_RETURN gives Key_Return and not Key_Enter.
constexpr SKeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},           {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},      {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},          {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},      {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},         {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},       {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},     {Qt::Key_Semicolon, 0xBA},
    {Qt::Key_Equal, 0xBB},         {Qt::Key_Comma, 0xBC},           {Qt::Key_Minus, 0xBD},
    {Qt::Key_Period, 0xBE},        {Qt::Key_Slash, 0xBF},           {Qt::Key_QuoteLeft, 0xC0},
    {Qt::Key_BracketLeft, 0xDB},   {Qt::Key_Backslash, 0xDC},       {Qt::Key_BracketRight, 0xDD},
    {Qt::Key_Apostrophe, 0xDE},
};

}  // namespace

UINT VirtualKeyOf(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<UINT>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<UINT>('0' + (key - Qt::Key_0));
    // Both sides number their function keys without gaps, so the distance from F1 carries over:
    // Key_F3 gives VK_F1 + 2.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    for (const SKeyPair& pair : kKeys)
        if (pair.nQtKey == key)
            return pair.nVirtualKey;
    return 0;
}

int QtKeyOf(UINT virtualKey)
{
    // Qt numbers these keys by their ASCII codes, so the value passes unchanged. Only capitals
    // belong here: 0x70 is 'p' as a character but VK_F1 as a virtual key, and is left to the next
    // test.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<int>(virtualKey);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    for (const SKeyPair& pair : kKeys)
        if (pair.nVirtualKey == virtualKey)
            return pair.nQtKey;
    return 0;
}

// The key message and the characters are independent: a key without a virtual key, such as one
// that types an accented letter, can still yield WM_CHAR alone.
std::vector<SKeyMessage> KeyMessagesOf(const QKeyEvent& event)
{
    std::vector<SKeyMessage> messages;
    const bool bAlt = (event.modifiers() & Qt::AltModifier) != 0;
    const bool bDown = event.type() == QEvent::KeyPress;
    // This is the high word of a Win32 key lParam: 0x2000 says Alt is held, 0x4000 that the key
    // was already down, 0x8000 that it is going up. A release sets the last two together, so
    // releasing a key with Alt held gives 0xE000. No scan code is filled in.
    const WORD flags = static_cast<WORD>((bAlt ? 0x2000 : 0) | (event.isAutoRepeat() ? 0x4000 : 0) | (bDown ? 0 : 0xC000));
    // The low word is the repeat count, 1 even for an auto-repeated press, since each event makes
    // its own message.
    const LPARAM lParam = static_cast<LPARAM>(MAKELONG(1, flags));
    if (const UINT virtualKey = VirtualKeyOf(event.key()))
        messages.push_back({bDown ? (bAlt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (bAlt ? WM_SYSKEYUP : WM_KEYUP), virtualKey, lParam});
    if (bDown && !bAlt && !(event.modifiers() & Qt::ControlModifier)) {
        // Going through UCS-4 makes one WM_CHAR of a character outside the 16-bit range, with its
        // full code in wParam, where UTF-16 would give two halves.
        for (char32_t code : event.text().toUcs4()) {
            // Delete types nothing, as on Windows.
            if ((code >= 0x20 && code != 0x7F) || code == '\r' || code == '\t' || code == '\b' || code == 0x1B)
                messages.push_back({WM_CHAR, code, lParam});
        }
    }
    return messages;
}

QString ToQString(const std::string& text)
{
    // The length is passed along, so a NUL inside the text does not end it.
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
    // CR LF has to go first. If lone CRs were replaced before it, "a\r\nb" would become "a\n\nb",
    // with an extra empty line.
    converted.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    converted.replace(QChar('\r'), QChar('\n'));
    return converted;
}

std::string FromQLines(const QString& text)
{
    QString converted = text;
    // Expects bare LF ends, as ToQLines leaves them; a CR LF already in the text would come out as
    // CR CR LF.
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
    // The pixel count must match width times height exactly, because the loop below indexes by
    // both without further checks.
    if (image.isNull() && icon->width > 0 && icon->height > 0 &&
        icon->pixels.size() == static_cast<std::size_t>(icon->width) * static_cast<std::size_t>(icon->height)) {
        image = QImage(icon->width, icon->height, QImage::Format_ARGB32);
        // A mask of another size than the picture is ignored, and the icon is then fully opaque.
        const bool masked = icon->mask.size() == icon->pixels.size();
        for (int y = 0; y < icon->height; ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < icon->width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(icon->width) +
                                       static_cast<std::size_t>(x);
                const COLORREF c = icon->pixels[at];
                // Any non-zero colour in the mask makes the pixel transparent; the top byte of the
                // mask value is not looked at.
                row[x] = masked && (icon->mask[at] & 0x00FFFFFF) ? qRgba(0, 0, 0, 0)
                                                                 : qRgb(GetRValue(c), GetGValue(c), GetBValue(c));
            }
        }
    }
    if (image.isNull())
        return QPixmap();
    QPixmap pixmap = QPixmap::fromImage(image);
    // The aspect ratio is kept, so the result fits in the square but need not fill it: a 32 x 16
    // icon at size 16 becomes 16 x 8.
    return pixmap.size() == QSize(size, size) ? pixmap
                                              : pixmap.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

Qt::CursorShape CursorShapeOf(UINT standardCursor)
{
    switch (standardCursor) {
    case IDC_HAND: return Qt::PointingHandCursor;
    case IDC_SIZEWE: return Qt::SizeHorCursor;
    case IDC_CROSS: return Qt::CrossCursor;
    case IDC_SIZEALL: return Qt::SizeAllCursor;
    case IDC_SIZENS: return Qt::SizeVerCursor;
    default: return Qt::ArrowCursor;
    }
}

}  // namespace uiqt
