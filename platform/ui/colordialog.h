// The colour dialog seam and MFC's CColorDialog on it: the user picks a
// colour, starting from one. Headless by default: nothing is shown, each
// call is recorded and cancelled unless a test scripted a choice. The
// desktop program installs its toolkit's dialog. User-interface thread.
#pragma once

#include "platform/wintypes/messages.h"

#include <deque>
#include <optional>
#include <vector>

class CWnd;

constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

namespace ui {

class IColorDialog {
public:
    virtual ~IColorDialog() = default;
    // Shows the dialog with the colour as the first choice; true on OK, with
    // the colour then holding the choice.
    virtual bool ChooseColor(HWND owner, COLORREF& color, DWORD flags) = 0;
};

class CHeadlessColorDialog : public IColorDialog {
public:
    struct Record {
        COLORREF color = 0;
        DWORD flags = 0;
    };
    bool ChooseColor(HWND owner, COLORREF& color, DWORD flags) override;
    // The next call answers OK with the colour; nullopt cancels it.
    void QueueChoice(std::optional<COLORREF> color);
    const std::vector<Record>& GetRecords() const { return m_records; }

private:
    std::vector<Record> m_records;
    std::deque<std::optional<COLORREF>> m_choices;
};

IColorDialog& GetColorDialog();
// Installs a dialog, which must outlive its use; null restores the
// process-wide headless one.
void SetColorDialog(IColorDialog* dialog);

}  // namespace ui

class CColorDialog {
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    // IDOK with GetColor the choice, or IDCANCEL.
    int DoModal();
    COLORREF GetColor() const { return m_color; }

private:
    COLORREF m_color;
    DWORD m_nFlags;
    HWND m_hParent;
};
