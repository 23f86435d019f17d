// CFileLinkWnd: the window of a file link. Its client area is the menu
// colour; its open command opens the linked file through the item, which
// hands it to the opener seam and runs no program, script or desktop entry
// unless the user confirms. User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"

class CFileLinkWnd : public CElementWnd {
public:
    // The open command.
    static constexpr UINT ID_FILE_OPEN_LINKED = 57601;

    void PaintClient(CDC* dc) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillClient(HDC dc);
};
