// The appointment dialog's label and show-as lists: a drop-down list whose
// entries are texts with a colour each, drawn as a colour square before the
// text (an entry without text as a bar of its colour). User-interface
// thread only.
#pragma once

#include "platform/ui/comboex.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"

#include <map>
#include <string>

class CCalendarCalendarColorComboBox : public COwnerDrawnComboBox {
public:
    // The entry's index, or the list's negative error.
    int AddColor(COLORREF color, const std::string& text);
    // The first entry of the colour; -1 when none has it.
    int FindColor(COLORREF color) const;
    // The entry's colour; false when the entry has none.
    bool GetColor(int index, COLORREF& color) const;

    // The entry's picture: its square (white without a colour) framed in
    // the text colour and its text, on the highlight when selected.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    // The entry height: the text's plus 6 pixels.
    virtual int MeasureItem(int textHeight) const { return textHeight + 6; }
    // The entries are never sorted against each other.
    virtual int CompareItem(int, int) const { return 0; }

    // The box's own WM_DRAWITEM and WM_MEASUREITEM, as the face sends them.
    void OnDrawItem(LPDRAWITEMSTRUCT drawItem) override { DrawItem(drawItem); }
    void OnMeasureItem(LPMEASUREITEMSTRUCT measureItem) override;

private:
    std::map<int, COLORREF> m_colors;
};
