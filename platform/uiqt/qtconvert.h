// Conversions between the window layer's values and Qt's: texts (UTF-8 and
// the program's CR LF line ends), colours, icons, cursors, keys. User-interface
// thread only.
#pragma once

#include "platform/gdi/gdi.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>

#include <string>
#include <vector>

class QKeyEvent;

namespace uiqt {

QString ToQString(const std::string& text);
std::string FromQString(const QString& text);
// Line ends CR LF or CR become LF (Qt's) and back to CR LF.
QString ToQLines(const std::string& text);
std::string FromQLines(const QString& text);
// Windows' "&File" keeps its mnemonic; "&&" stays a literal "&".
QColor ToQColor(COLORREF color);
COLORREF FromQColor(const QColor& color);
// The icon at the size (its picture as gdi has it, transparent where its
// mask says); a null pixmap for none.
QPixmap PixmapOfIcon(HICON icon, int size);
// The virtual key of a Qt key, 0 for one without; QtKeyOf the other way.
// Every key the user types is mapped by these two.
UINT VirtualKeyOf(int key);
int QtKeyOf(UINT virtualKey);
// A message that a key event makes for a window.
struct SKeyMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
// What a key event says to a window, in order: its key going down or up
// (WM_KEYDOWN or WM_KEYUP, with Alt WM_SYSKEYDOWN or WM_SYSKEYUP) when it
// has a virtual key, then, for a press without Ctrl or Alt, WM_CHAR for each
// character it types (Backspace, Tab, Return and Esc among them).
std::vector<SKeyMessage> KeyMessagesOf(const QKeyEvent& event);
// Qt's shape of a standard cursor (ui's IDC_...); the arrow for another.
Qt::CursorShape CursorShapeOf(UINT standardCursor);
// Tells the window layer which shift keys are down.
void NoteModifiers(Qt::KeyboardModifiers modifiers);

}  // namespace uiqt
