/*
 * Turns a path into a freshly drawn icon: backslashes become slashes, stat tells whether the entry
 * exists, and its kind picks the fill colour.
 */
#include "platform/ui/shellinfo.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// A filled square with a dark frame.
HICON MakeIcon(COLORREF fill)
{
    int width = GetSystemMetrics(SM_CXICON);
    int height = GetSystemMetrics(SM_CYICON);
    std::vector<COLORREF> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (x == 0 || y == 0 || x == width - 1 || y == height - 1)
                pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
                    RGB(64, 64, 64);
    return CreateIconFromPixels(width, height, pixels.data());
}

}  // namespace

HICON StandInFileIcon(const char* path)
{
    if (!path || !*path)
        return nullptr;
    std::string local(path);
    for (char& c : local)
        if (c == '\\')
            c = '/';
    // A relative path is refused too, so the working directory never matters; "C:\a" has become
    // "C:/a" and fails the first test.
    if (local[0] != '/' || (local.size() >= 2 && local[1] == '/'))
        return nullptr;
    struct stat st {};
    if (::stat(local.c_str(), &st) != 0)
        return nullptr;
    // An entry that exists but is no directory, even a device, gets the document colour.
    return MakeIcon(S_ISDIR(st.st_mode) ? kShellFolderIconColour : kShellDocumentIconColour);
}
