// Clipboard formats as the desktop's MIME data and back, for the clipboard
// and drag and drop of the desktop face: text as "text/plain;charset=utf-8"
// (CF_TEXT, CF_UNICODETEXT; it leaves with LF line ends), rich text also as
// "text/rtf" and HTML (its CF_HTML document) also as "text/html", file lists as "text/uri-list" (CF_HDROP),
// pictures (CF_DIB) as "image/bmp" (only a block or file that reads as
// one), the file managers' copied or cut files under the registered format
// of that name as "x-special/gnome-copied-files" (only a list that reads),
// and each other registered format as "application/x-quillbox-<name>", its bytes as
// they are (a name's bytes outside letters, digits, "+", "-", "." and "_"
// escaped as %XX). Other programs' MIME data is outside input: a type or
// list that does not read is left out, never trusted. Any thread.
#pragma once

#include "platform/ui/datasource.h"

#include <string>
#include <utility>
#include <vector>

namespace ui {

// (MIME type, bytes) in the order offered.
using MimeEntries = std::vector<std::pair<std::string, std::string>>;
// (clipboard format, the bytes of its block) in the order put.
using FormatBlocks = std::vector<std::pair<UINT, std::string>>;

extern const char kQuillboxMimePrefix[];   // "application/x-quillbox-"
extern const char kCopiedFilesMime[];      // "x-special/gnome-copied-files", also the format's name

// The MIME type of a clipboard format; empty for one not offered outside.
std::string MimeTypeOfFormat(CLIPFORMAT format);
// The formats as MIME data.
MimeEntries MimeFromFormats(const FormatBlocks& blocks);
MimeEntries MimeFromDataSource(const COleDataSource& source);
// Puts what the MIME data holds on the source: text as CF_UNICODETEXT and
// CF_TEXT (UTF-8), local files of a URI list as CF_HDROP, our own types
// under their registered formats, the first BMP file that reads as CF_DIB.
FormatBlocks FormatsFromMime(const MimeEntries& mime);
void DataSourceFromMime(const MimeEntries& mime, COleDataSource& source);

// A device-independent bitmap block (its header, colours or masks, then
// its pixels) as a BMP file; empty for a block whose header does not read
// or whose pixels it does not hold.
std::string BmpFileOfDib(const std::string& dib);
// A BMP file as the block of CF_DIB (header, colours or masks, pixels, with
// no gap between them); empty for a file whose header does not read as
// BmpFileOfDib reads it, or that is short of its pixels.
std::string DibOfBmpFile(const std::string& file);

// The local paths of a URI list (RFC 2483: lines ending in CRLF or LF,
// "#" comments); addresses that are not "file:" ones, or name another host,
// are left out.
std::vector<std::string> PathsOfUriList(const std::string& list);
// The paths as a URI list, each line ending in CRLF.
std::string UriListOfPaths(const std::vector<std::string>& paths);

// The file managers' form of copied (or cut) files: "copy" or "cut", then
// each file's URI, on lines of their own separated by LF.
std::string CopiedFilesOfPaths(const std::vector<std::string>& paths, bool cut);
// The local paths of that form and whether they were cut; false (nothing
// set) when the first line is neither "copy" nor "cut" or no local file
// is named.
bool PathsOfCopiedFiles(const std::string& bytes, std::vector<std::string>& paths, bool& cut);

}  // namespace ui
