/*
 * Turns the items of a menu command into colour pickers. CreateColorMenuButton collects the
 * command's items from the popup and its sub-menus, builds a temporary button through
 * CreateColorButton and gives that button's picker to each item found. The palette behind the
 * buttons is made on first use and kept until the process ends.
 */
#include "widgetkit/ColorMenuButton.h"

#include "platform/logbook/logbook.h"
#include "widgetkit/OurColors.h"

#include <vector>

namespace {

// The palette all colour buttons share: the table as it was at the first
// button.
const CPalette& SharedPalette()
{
    static const CPalette* palette = [] {
        // LOGPALETTE already holds one entry, so room for only 15 more is added to reach sixteen.
        // CreatePalette copies the data, which lets the buffer go when the lambda returns.
        std::vector<BYTE> record(sizeof(LOGPALETTE) + (kStandardColorCount - 1) * sizeof(PALETTEENTRY));
        auto* logical = reinterpret_cast<LOGPALETTE*>(record.data());
        logical->palVersion = 0x300;
        logical->palNumEntries = kStandardColorCount;
        PALETTEENTRY* entries = logical->palPalEntry;
        for (int i = 0; i < kStandardColorCount; ++i) {
            const COLORREF color = GetOurColor(i);
            entries[i] = PALETTEENTRY{GetRValue(color), GetGValue(color), GetBValue(color), 0};
        }
        auto* made = new CPalette;
        made->CreatePalette(logical);
        return made;
    }();
    return *palette;
}

// The positions of every item of the command, depth first.
void FindItems(HMENU menu, UINT id, std::vector<std::pair<HMENU, UINT>>& found)
{
    // Items are recorded by menu and position because one command can occur several times, and a
    // lookup by command would reach just the first.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        if (HMENU sub = GetSubMenu(menu, i))
            FindItems(sub, id, found);
        else if (GetMenuItemID(menu, i) == id)
            found.emplace_back(menu, static_cast<UINT>(i));
    }
}

}  // namespace

std::unique_ptr<CBCGPColorMenuButton> CreateColorButton(const std::string& text, UINT id)
{
    auto button = std::make_unique<CBCGPColorMenuButton>(id, text, &SharedPalette());
    button->EnableAutomaticButton("Automatic", 0, TRUE);
    button->EnableOtherButton("More Colors...", TRUE, TRUE);
    button->SetColumnsNumber(8);
    // SetColorName is static: a name belongs to a colour value, not to this button.
    for (int i = 0; i < kStandardColorCount; ++i)
        CBCGPColorMenuButton::SetColorName(button->GetColors()[static_cast<std::size_t>(i)], GetOurColorName(i));
    return button;
}

int CreateColorMenuButton(HMENU popup, UINT id)
{
    if (!popup || !IsMenu(popup))
        return 0;
    std::vector<std::pair<HMENU, UINT>> items;
    FindItems(popup, id, items);
    if (items.empty())
        return 0;
    // Only the first item found is checked for a picker; it stands for the whole command.
    if (GetMenuItemColorPicker(items.front().first, items.front().second, MF_BYPOSITION, nullptr))
        return 0;
    const std::string text = GetMenuText(items.front().first, items.front().second, MF_BYPOSITION);
    const std::unique_ptr<CBCGPColorMenuButton> button = CreateColorButton(text, id);
    // The picker carries the first item's text, and all the items found receive this same picker.
    const MenuColorPicker picker = button->GetPicker();
    for (const auto& [menu, position] : items) {
        const BOOL set = SetMenuItemColorPicker(menu, position, MF_BYPOSITION, picker);
        QBX_ASSERT(set);
    }
    return 1;
}
