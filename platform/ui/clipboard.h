// The system clipboard as the Windows calls reach it: formats, each with a
// block of movable global memory, set by the one who opened and emptied it.
// Headless: one clipboard for the process; the desktop program later mirrors
// it to the desktop's. Any thread; the clipboard is open to one thread at a
// time.
#pragma once

#include "platform/storage/storage.h"
#include "platform/wintypes/messages.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;

// Opens the clipboard for the calling thread, with the window (or none) as
// its owner; FALSE while another thread has it open.
BOOL OpenClipboard(HWND owner);
// FALSE when the calling thread has not opened it.
BOOL CloseClipboard();
// Frees every block on the clipboard; FALSE unless the calling thread has it
// open.
BOOL EmptyClipboard();
// Puts the block on the clipboard under the format, replacing (and freeing)
// one there; the clipboard owns it from then on. Null (the caller keeps the
// block) unless the calling thread has the clipboard open.
HANDLE SetClipboardData(UINT format, HANDLE memory);
// The block of the format, still the clipboard's; null when the calling
// thread has not opened the clipboard or the format is not there.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
// The owner given to the OpenClipboard before the last EmptyClipboard.
HWND GetClipboardOwner();
