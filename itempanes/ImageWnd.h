// CImageWnd: the window of an image item. One image view fills its work
// area; the window loads the item's picture and stored zoom into it, writes
// every change of the picture back into the item (so the item is marked
// changed as soon as an edit is made) and the zoom mode into the document's
// view data, and couples its edit mode with the view's. User-interface
// thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "itempanes/ImageView.h"

#include <vector>

class CImageNode;

// What DirectCommandRequest's GetImageInfo fills, after the caller's header.
struct QBX_IMAGE_INFO {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    std::int32_t nZoom = 0;
    std::int32_t bFitZoom = 0;
    std::int32_t nImageType = 0;
};

class CImageWnd : public CElementWnd {
public:
    static constexpr UINT kViewId = 1;
    static constexpr UINT kPopupMenu = 668;

    CImageWnd() = default;
    ~CImageWnd() override;

    CImageView& GetView() { return m_View; }
    // The picture the window shows printed as the view prints it; 1 when
    // printed.
    int Print(CPrintEngine& engine) { return m_View.PrintImage(engine, nullptr) ? 1 : 0; }

    bool IsEditable() const override { return m_View.IsEditable(); }
    bool EnterEditMode(DWORD flags) override;
    bool ExitEditMode() override;
    bool SafeSetFocus() override;
    void LoadContent() override;
    bool DirectCommandRequest(ElementWndCommand command, void* data) override;
    BOOL OnShowPopupMenu(HMENU) override { return TRUE; }
    BOOL CreatePopupMenu(CMenu& menu) override;
    int GetMenuRibbonFloatyCmds(std::vector<UINT>& commands) override;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(LPCREATESTRUCT create) override;
    void OnDestroy() override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    CImageNode* GetImageNode() const;
    void PlaceView();

    CImageView m_View;
};
