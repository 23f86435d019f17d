#include "selector/SelectorColors.h"

#include "platform/wintypes/sysmetrics.h"

#include <cstdlib>

namespace selectorcolors {
namespace {

const CSchemeEntry kScheme[kEntryCount] = {
    {"Selector Background", 16, 15, 1},
    {"Selector Text", 16, 18, 1},
    {"Selector Highlight", 16, 13, 1},
    {"Selector Highlight Text", 16, 14, 1},
    {"Selector Filtered Items", 16, 17, 1},
    {"Selector Closed File", 16, 17, 1},
    {"Selector Size Bar", 9, 13, 1},
    {"Selector Size Bar Background", 7, 15, 1},
    {"Search Map Boxes", 9, 13, 1},
    {"Search Map Boxes Not Found", 0, 15, 1},
    {"Folder Empty Background", 16, 15, 1},
    {"Folder Empty Text", 16, 18, 1},
    {"Folder Active Background", 9, 13, 1},
    {"Folder Active Text", 16, 14, 1},
    {"Calendar Background", 16, 5, 1},
    {"Calendar Monthly Text", 16, 8, 1},
    {"Calendar Daily Text", 16, 17, 1},
    {"Calendar Highlight", 16, 13, 1},
    {"Calendar Highlight Text", 16, 14, 1},
    {"Calendar Inactive Highlight", 16, 3, 1},
    {"Calendar Inactive Highlight Text", 16, 19, 1},
    {"Calendar Button Background", 16, 15, 1},
    {"Calendar Button Outline", 16, 16, 1},
    {"Calendar Hot Button", 16, 13, 0},
    {"Calendar Tickler Background", 16, 5, 1},
    {"Calendar Holiday", 1, 14, 1},
    {"Calendar Default Task Color", 16, 8, 1},
    {"Calendar Text Disabled", 16, 17, 1},
    {"Markup Mode Deleted Text", 8, 17, 1},
    {"Markup Mode Inserted Text", 9, 13, 1},
    {"Hypertext Links", 16, 8, 1},
};

struct CStandard {
    const char* name;
    COLORREF color;
};

const CStandard kStandard[16] = {
    {"Black", RGB(0, 0, 0)},        {"Maroon", RGB(128, 0, 0)},     {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},    {"Navy", RGB(0, 0, 128)},       {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},     {"Gray", RGB(128, 128, 128)},   {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},        {"Lime", RGB(0, 255, 0)},       {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},       {"Fuchsia", RGB(255, 0, 255)},  {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};

}  // namespace

const CSchemeEntry* GetSchemeEntry(int nEntry)
{
    return nEntry >= 0 && nEntry < kEntryCount ? &kScheme[nEntry] : nullptr;
}

COLORREF GetSchemeColor(int nEntry)
{
    const CSchemeEntry* p = GetSchemeEntry(nEntry);
    if (!p)
        return 0;
    // The current colour of an entry is its default here.
    if (p->nDefault > 15)
        return GetSysColor(p->nSysColor);
    return GetStandardColor(p->nDefault);
}

COLORREF GetStandardColor(int nIndex)
{
    return nIndex >= 0 && nIndex < 16 ? kStandard[nIndex].color : 0;
}

const char* GetStandardColorName(int nIndex)
{
    return nIndex >= 0 && nIndex < 16 ? kStandard[nIndex].name : "";
}

int NearestStandardColor(COLORREF color)
{
    int nBest = -1;
    int nBestDistance = 1000;
    for (int i = 0; i < 16; ++i) {
        const COLORREF c = kStandard[i].color;
        const int d = std::abs(int(GetRValue(c)) - int(GetRValue(color))) +
                      std::abs(int(GetGValue(c)) - int(GetGValue(color))) +
                      std::abs(int(GetBValue(c)) - int(GetBValue(color)));
        if (d < nBestDistance) {
            nBestDistance = d;
            nBest = i;
        }
    }
    return nBest;
}

}  // namespace selectorcolors
