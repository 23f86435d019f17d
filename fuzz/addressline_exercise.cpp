/*
 * Feeds one input into an address line and checks that its text form settles. The parent window
 * and the line are made on the first call and reused, so each call clears the line before it
 * appends the pieces in order. The text is then read and written back twice.
 */
#include "fuzz/addressline_exercise.h"

#include "itempanes/AddressEdit.h"

#include <string>
#include <string_view>

bool ExerciseAddressLine(const std::uint8_t* data, std::size_t size)
{
    static CWnd* s_pParent = [] {
        auto* parent = new CWnd;
        parent->CreateEx(0, 0, "", RECT{0, 0, 400, 300}, nullptr, 0);
        return parent;
    }();
    static CAddressEdit* s_pLine = [] {
        auto* line = new CAddressEdit(nullptr, nullptr);
        line->Create(ES_MULTILINE, RECT{0, 0, 300, 60}, s_pParent, 446);
        line->SetNoUrlDetect(true);
        return line;
    }();
    CAddressEdit& line = *s_pLine;
    line.ClearAll();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    bool link = false;
    std::size_t at = 0;
    // The <= gives empty pieces their turn: an "a" followed by 0x01 yields "a" as text, then an
    // empty link at position 2.
    while (at <= input.size()) {
        std::size_t cut = input.find('\x01', at);
        if (cut == std::string_view::npos)
            cut = input.size();
        const std::string_view piece = input.substr(at, cut - at);
        if (link) {
            const std::size_t bar = piece.find('\x02');
            const std::string visible(piece.substr(0, bar));
            // npos + 1 would wrap to 0 and make the whole piece the target, so a missing bar is
            // tested first.
            const std::string target(bar == std::string_view::npos ? std::string_view() : piece.substr(bar + 1));
            line.AppendLink(visible, target);
        } else {
            line.AppendText(std::string(piece));
        }
        link = !link;
        at = cut + 1;
    }
    const std::string first = line.GetAddressText();
    line.SetAddressText(first);
    const std::string second = line.GetAddressText();
    line.SetAddressText(second);
    return line.GetAddressText() == second;
}
