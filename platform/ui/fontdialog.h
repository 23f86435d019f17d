// The font-dialog seam: the common font dialog, through which the user
// picks a font and a colour. Headless by default: nothing is shown, each
// call is recorded and cancelled unless a test scripted a choice. The
// desktop program installs its toolkit's dialog. User-interface thread.
#pragma once

#include "platform/wintypes/logfont.h"
#include "platform/wintypes/messages.h"

#include <deque>
#include <vector>

constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;

namespace ui {

class IFontDialog {
public:
    virtual ~IFontDialog() = default;
    // Shows the dialog with the font and colour as the first choice; true
    // on OK, with font and colour then holding the choice.
    virtual bool ChooseFont(HWND owner, LOGFONTA& font, COLORREF& color, DWORD flags) = 0;
};

class CHeadlessFontDialog : public IFontDialog {
public:
    struct Record {
        LOGFONTA font;
        COLORREF color = 0;
        DWORD flags = 0;
    };
    bool ChooseFont(HWND owner, LOGFONTA& font, COLORREF& color, DWORD flags) override;

    // The next call answers OK with this choice.
    void QueueChoice(const LOGFONTA& font, COLORREF color);
    const std::vector<Record>& GetRecords() const { return m_records; }

private:
    std::vector<Record> m_records;
    std::deque<Record> m_choices;
};

IFontDialog& GetFontDialog();
// Installs a dialog, which must outlive its use; null restores the
// process-wide headless one.
void SetFontDialog(IFontDialog* dialog);

}  // namespace ui

// MFC's font dialog over the seam.
class CFontDialog {
public:
    CFontDialog(const LOGFONTA* initial, DWORD flags, HWND parent = nullptr);
    // IDOK or IDCANCEL.
    int DoModal();
    void GetCurrentFont(LOGFONTA* font) const { *font = m_font; }
    COLORREF GetColor() const { return m_color; }

    // The initial colour; the chosen one after OK.
    COLORREF m_rgbColors = 0;

private:
    LOGFONTA m_font;
    COLORREF m_color = 0;
    DWORD m_nFlags;
    HWND m_hParent;
};
