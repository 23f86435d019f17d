// The toolkit's customisation sheet for the tool bars of a frame: pick a
// bar, show or hide its buttons, put them in order, put separators between
// them, go back to the bar's own buttons, and switch the bars' text labels
// on or off. Each change is on the bar at once and kept in the workspace's
// settings (CToolBar::SaveState). Made with new and shown modeless; it
// deletes itself when its window goes. User-interface thread only.
#pragma once

#include "platform/ui/framewnd.h"
#include "platform/ui/wnd.h"

#include <vector>

// The sheet's options, as the toolkit numbers them.
constexpr UINT BCGCUSTOMIZE_MENU_SHADOWS = 0x0001;
constexpr UINT BCGCUSTOMIZE_TEXT_LABELS = 0x0002;
constexpr UINT BCGCUSTOMIZE_LOOK_2000 = 0x0004;
constexpr UINT BCGCUSTOMIZE_MENU_ANIMATIONS = 0x0008;

class CBCGPToolbarCustomize : public CDialog {
public:
    static constexpr UINT kTemplateId = 30201;
    static constexpr UINT kToolBarListId = 1001;
    static constexpr UINT kAvailableListId = 1002;
    static constexpr UINT kCurrentListId = 1003;
    static constexpr UINT kAddId = 1004;
    static constexpr UINT kRemoveId = 1005;
    static constexpr UINT kMoveUpId = 1006;
    static constexpr UINT kMoveDownId = 1007;
    static constexpr UINT kResetId = 1008;
    static constexpr UINT kTextLabelsId = 1009;
    // The entry that stands for a separator.
    static constexpr const char* kSeparatorText = "Separator";

    // The frame's tool bars; the menus are the frame's own whatever
    // fromMenus says (the sheet offers the bars' own buttons only). Only
    // the text-label option changes what the sheet offers.
    CBCGPToolbarCustomize(CFrameWnd* frame, BOOL fromMenus = FALSE, UINT flags = BCGCUSTOMIZE_TEXT_LABELS);

    // Makes and shows the window; FALSE (the caller deletes the sheet) when
    // it could not be made.
    BOOL Create();

    // The bar the sheet works on (the first of the frame's unless chosen).
    CToolBar* GetSelectedToolBar() const;

protected:
    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnCancel() override;
    void PostNcDestroy() override;

private:
    std::vector<CToolBar*> ToolBars() const;
    // The lists again from the bar, the entry at the index chosen.
    void FillButtons(int currentSelection = -1);
    std::string ButtonText(UINT id) const;
    // The bar gets the buttons and keeps them.
    void Apply(const std::vector<UINT>& buttons, int currentSelection);

    // The frame may go while the sheet shows: it is looked up each time.
    CFrameWnd* Frame() const;

    HWND m_hFrame;
    UINT m_nFlags;
    // What the two lists show, in their order (0: a separator).
    std::vector<UINT> m_available;
    std::vector<UINT> m_current;
};
