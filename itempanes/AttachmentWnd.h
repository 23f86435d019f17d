// CAttachmentWnd: the window of an attachment item. It shows the file's icon
// with the file's name under it, centred in the window, or, when the item's
// view data ask for it, the file's picture (whole, or as a thumbnail whose
// longer side is two inches). Sizes are reckoned at the screen's resolution
// and scaled to the device painted on, so that a printer page shows what the
// screen does. A double click makes the item current and asks the host to
// open the item's file (the host opens it through the opener seam; nothing
// runs from here). User-interface thread only.
#pragma once

#include "itempanes/ElementWnd.h"
#include "wintools/DIB.h"

#include <string>

class CAttachmentNode;

class CAttachmentWnd : public CElementWnd {
public:
    // The host's command that opens the current item's file.
    static constexpr UINT ID_OPEN_CURRENT_FILE = 40459;
    // The program's icon for a file the shell has none for.
    static constexpr UINT IDI_ATTACHMENT_FALLBACK = 665;

    // Where the icon and the name go in the client rectangle, on the device.
    struct IconLayout {
        RECT block{};   // the icon and the name together, centred
        RECT icon{};
        RECT text{};    // empty without a name
        bool wrapped = false;
    };

    CAttachmentWnd() = default;
    ~CAttachmentWnd() override;

    void PaintClient(CDC* dc) override;

    // The layout on the device of the DC for the display name.
    IconLayout LayoutIcon(HDC dc, const RECT& client, const std::string& name) const;
    // The size of the picture on the device of the DC (the picture loaded
    // first); 0 x 0 when it cannot be read.
    SIZE GetPictureSize(HDC dc, bool thumbnail);
    // The layout of the last paint of the icon and the name.
    const IconLayout& GetPaintedLayout() const { return m_Painted; }
    // Whether the picture was read (it is read once).
    bool HasPicture() const { return m_Picture.IsValid(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnLButtonDblClk(UINT flags, CPoint point) override;
    void OnDestroy() override;
    // A change of the item's view data (picture or icon, thumbnail or whole)
    // repaints the window.
    void OnEventEnd(const CQBEvent* event) override;

private:
    CAttachmentNode* GetAttachment() const;
    bool IsViewAsImage() const;
    bool IsViewAsThumbnail() const;
    void PaintIconAndName(HDC dc, const RECT& client, CAttachmentNode& attachment);
    void PaintPicture(HDC dc, const RECT& client);
    bool LoadPicture();
    // The rest of the client around the centred rectangle, in the item's
    // background colour.
    void FillAround(HDC dc, const RECT& client, const RECT& inner) const;

    IconLayout m_Painted;
    HICON m_hIcon = nullptr;
    bool m_bIconFetched = false;
    CDIBitmap m_Picture;
    bool m_bPictureTried = false;
    HDRAWDIB m_hDrawDib = nullptr;
};
