// The system clipboard as the Windows calls reach it: formats, each with a
// block of movable global memory, set by the one who opened and emptied it.
// Headless: one clipboard for the process; the desktop program later mirrors
// it to the desktop's. Any thread; the clipboard is open to one thread at a
// time.
#pragma once

#include "platform/storage/storage.h"
#include "platform/wintypes/messages.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_BITMAP = 2;
constexpr UINT CF_DIB = 8;
constexpr UINT CF_UNICODETEXT = 13;

// The format of a name, the same for every caller in the process (names are
// compared without regard to ASCII case); registered formats lie from
// 0xC000 on. 0 for an empty name or when all are taken.
UINT RegisterClipboardFormatA(const char* name);
// Copies the name of a registered format (at most size - 1 bytes and a zero)
// and answers its length; 0 for a format that is not registered.
int GetClipboardFormatNameA(UINT format, char* buffer, int size);

// A new block holding a copy of the bytes; null when memory fails.
HGLOBAL GlobalBlockOf(const void* bytes, std::size_t size, UINT flags = GMEM_MOVEABLE);
// The whole block's bytes; empty for a block that is not one.
std::string GlobalBlockBytes(HGLOBAL block);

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
// A format can also carry several blocks told apart by an index from 0, as
// "FileContents" carries one file each. These set and get one of them, as
// SetClipboardData and GetClipboardData do the block without an index
// (index -1 is that block). A format with indexed blocks only is available
// and enumerated as well. Indexed blocks stay in the process: the desktop
// is offered only the blocks without an index.
HANDLE SetClipboardDataAt(UINT format, LONG index, HANDLE memory);
HANDLE GetClipboardDataAt(UINT format, LONG index);
// The format after the given one (0: the first) among those on the
// clipboard, in the order of their numbers; 0 at the end, or when the
// calling thread has not opened the clipboard.
UINT EnumClipboardFormats(UINT format);
// The owner given to the OpenClipboard before the last EmptyClipboard.
HWND GetClipboardOwner();

namespace ui {

// The desktop's clipboard beside the process's: what was put on ours is
// offered there when the clipboard closes, and another program's data
// replaces ours when ours is opened or asked for a format. Called without
// the clipboard's lock, from any thread.
class IDesktopClipboard {
public:
    virtual ~IDesktopClipboard() = default;
    // (format, bytes of its block) as put.
    virtual void Offer(const std::vector<std::pair<UINT, std::string>>& blocks) = 0;
    // What another program has put there since we last offered or took;
    // nullopt when nothing new.
    virtual std::optional<std::vector<std::pair<UINT, std::string>>> TakeForeign() = 0;
};

// Installs the desktop's clipboard (which must outlive its use); null for none.
void SetDesktopClipboard(IDesktopClipboard* desktop);

}  // namespace ui
