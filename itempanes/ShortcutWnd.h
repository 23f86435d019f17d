// CShortcutWnd: the window of a shortcut item, a small box that shows the
// item's caption, sized to fit it and again after a rename. A double click
// makes the item the shortcut points to the current one. User-interface
// thread only.
#pragma once

#include "itempanes/ElementWnd.h"

#include <string>

class CShortcutWnd : public CElementWnd {
public:
    CShortcutWnd();

    // The system window colour.
    virtual COLORREF GetPaintBkColor() const;
    // The size the window needs for the text in its font: the text's extent
    // and a margin of half a caption's height across and a quarter down;
    // nothing for an empty text.
    virtual SIZE CalcTextSize(const std::string& text) const;

    // Placed at half a caption's height from the corner, sized to the
    // caption; the style is always a clipped, visible child with a client
    // edge.
    BOOL Create(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id) override;
    void OnCaptionChanged() override;
    void PaintClient(CDC* dc) override;

protected:
    void OnLButtonDblClk(UINT flags, CPoint point) override;

private:
    std::string Caption() const;
};
