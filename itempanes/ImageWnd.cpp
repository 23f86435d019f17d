/*
 * Passes loading, sizing, edit mode and commands from an image item's window to its embedded view,
 * and carries the view's results back to the item. LoadContent moves picture, zoom mode and
 * background index from the node into the view. WindowProc takes the opposite path when the view
 * sends its private messages. The child view does not exist until OnCreate makes it, so the
 * handlers that need its window test its handle first.
 */
#include "itempanes/ImageWnd.h"

#include "corestore/document/QBX.h"
#include "corestore/kinds/ImageNode.h"
#include "corestore/managers/ViewDataManager.h"
#include "platform/logbook/logbook.h"
#include "platform/ui/frame.h"
#include "platform/ui/menu.h"

CImageWnd::~CImageWnd() = default;

CImageNode* CImageWnd::GetImageNode() const { return dynamic_cast<CImageNode*>(GetNode()); }

int CImageWnd::OnCreate(LPCREATESTRUCT create)
{
    if (CElementWnd::OnCreate(create) == -1)
        return -1;
    // Loading comes before the view has a window, so LoadContent passes true for deferLayout on
    // this first call.
    LoadContent();
    CQBXFrame* frame = GetQBXFrame();
    QBX_ASSERT(frame != nullptr);
    m_View.SetOwner(frame);
    RECT area{};
    GetWorkArea(&area);
    // If the view cannot be created, -1 makes creation of this window fail as well.
    return m_View.Create(WS_CHILD | WS_VISIBLE, 0, area, this, kViewId) ? 0 : -1;
}

void CImageWnd::OnDestroy()
{
    if (m_View.GetSafeHwnd())
        m_View.DestroyWindow();
    CElementWnd::OnDestroy();
}

void CImageWnd::OnSize(UINT type, int cx, int cy)
{
    CElementWnd::OnSize(type, cx, cy);
    PlaceView();
}

void CImageWnd::PlaceView()
{
    // Size messages can arrive before OnCreate has made the view; they are ignored, as Create gets
    // the work area itself.
    if (!m_View.GetSafeHwnd())
        return;
    RECT area{};
    GetWorkArea(&area);
    m_View.MoveWindow(area.left, area.top, area.right - area.left, area.bottom - area.top, TRUE);
}

void CImageWnd::LoadContent()
{
    CImageNode* image = GetImageNode();
    if (!image) {
        QBX_ASSERT(!"pImageNode != NULL");
        return;
    }
    image->MakeSureLoaded();
    CQBX* qbx = image->GetQBX();
    QBX_ASSERT(qbx != nullptr);
    // Without a document the zoom mode falls back to -1.
    const int zoomMode = qbx ? qbx->GetViewDataManager().GetImageViewDataManager().GetZoom(image->GetID()) : -1;
    const bool created = m_View.GetSafeHwnd() != nullptr;
    m_View.SetImage(&image->GetImageData(), zoomMode, image->GetBackgroundIndex(), image->GetDefaultWindowColor(),
                    !created);
}

bool CImageWnd::EnterEditMode(DWORD flags)
{
    if (!CElementWnd::EnterEditMode(flags))
        return false;
    // The base class enters edit mode first. If the view then refuses, that step is undone, so
    // window and view do not end up in different modes.
    if (!m_View.EnterEditMode(0)) {
        CElementWnd::ExitEditMode();
        return false;
    }
    return true;
}

bool CImageWnd::ExitEditMode()
{
    m_View.ExitEditMode();
    return CElementWnd::ExitEditMode();
}

bool CImageWnd::SafeSetFocus()
{
    if (m_View.GetSafeHwnd())
        m_View.SetFocus();
    return true;
}

bool CImageWnd::DirectCommandRequest(ElementWndCommand command, void* data)
{
    if (command != ElementWndCommand::GetImageInfo)
        return false;
    auto* info = static_cast<QBX_IMAGE_INFO*>(data);
    CImageNode* image = GetImageNode();
    // True here means the command was recognised, not that data was filled in.
    if (!info || !image)
        return true;
    image->MakeSureLoaded();
    const CSize size = image->GetImageData().GetDimensions();
    // The size comes from the stored item but the zoom from the view; the caller's header fields
    // stay untouched.
    info->nWidth = size.cx;
    info->nHeight = size.cy;
    info->nZoom = m_View.GetZoom();
    // This compares percentages, not modes: a fixed zoom of 80 also reports 1 when the fit zoom
    // happens to be 80.
    info->bFitZoom = m_View.GetZoom() == m_View.GetFitZoom() ? 1 : 0;
    info->nImageType = image->GetImageData().GetType();
    return true;
}

BOOL CImageWnd::CreatePopupMenu(CMenu& menu)
{
    CQBXFrame* frame = GetQBXFrame();
    if (!frame)
        return FALSE;
    HMENU popup = frame->GetMenuForResource(kPopupMenu);
    if (!popup)
        return FALSE;
    menu.Attach(popup);
    return TRUE;
}

int CImageWnd::GetMenuRibbonFloatyCmds(std::vector<UINT>& commands)
{
    for (UINT id : {CImageView::ID_IMAGE_ZOOM_IN, CImageView::ID_IMAGE_ZOOM_OUT, CImageView::ID_IMAGE_ZOOM_TOGGLE,
                    CImageView::ID_IMAGE_CROP, CImageView::ID_IMAGE_ROTATE, CImageView::ID_IMAGE_MIRROR,
                    CImageView::ID_IMAGE_RESIZE, CImageView::ID_IMAGE_BRIGHTNESS_CONTRAST,
                    CImageView::ID_IMAGE_BLACK_WHITE, CImageView::ID_IMAGE_QUALITY})
        commands.push_back(id);
    return TRUE;
}

BOOL CImageWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // The view gets each command first; what it does not handle goes on to the base class.
    if (m_View.GetSafeHwnd() && m_View.OnCmdMsg(id, code, extra, info))
        return TRUE;
    return CElementWnd::OnCmdMsg(id, code, extra, info);
}

LRESULT CImageWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IMAGE_SAVE_TO_DATA) {
        CImageNode* image = GetImageNode();
        if (!image) {
            QBX_ASSERT(!"pImageNode != NULL");
            return 1;
        }
        if (wParam == 1) {
            // The mode travels in lParam as a percentage or -1, and both fit a short, since the
            // view's largest zoom is 500.
            if (CQBX* qbx = image->GetQBX())
                qbx->GetViewDataManager().GetImageViewDataManager().SetZoom(image->GetID(),
                                                                           static_cast<short>(lParam));
        } else if (wParam == 2) {
            const CCompressedImage* picture = m_View.GetProfInfo().Current().m_pImage.get();
            if (!picture) {
                QBX_ASSERT(!"pImage != NULL");
                return 1;
            }
            image->MakeSureLoaded();
            // The qualified name calls the base class Copy directly, with no virtual dispatch to
            // an override.
            image->GetImageData().CCompressedImage::Copy(*picture);
            image->SetBackgroundIndex(static_cast<OURCOLOR>(m_View.GetProfInfo().Current().m_nColorIndex));
        }
        return 1;
    }
    if (message == WM_IMAGE_REQUEST_EDITING) {
        // The sender gets 1 even when edit mode is refused, so the reply does not tell whether
        // editing began.
        if (wParam == 1)
            EnterEditMode(0);
        else
            OnEscape();
        return 1;
    }
    return CElementWnd::WindowProc(message, wParam, lParam);
}
