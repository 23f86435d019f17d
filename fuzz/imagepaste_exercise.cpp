/*
 * Drives an image view in edit mode with the input, either as a clipboard bitmap or as a picture
 * file. Both roads start from the same small valid picture and meet again at ExitEditMode, after
 * which the view must hold a valid main bitmap, at least one history entry and no floating
 * picture. An input that cannot be offered at all counts as a pass, because the view was never
 * given it.
 */
#include "fuzz/imagepaste_exercise.h"

#include "itempanes/ImageView.h"
#include "corestore/kinds/CompressedImage.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/prompt.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Answers WM_IMAGE_REQUEST_EDITING with 1, so that a view asking its parent for leave to edit gets
// it; other messages go to CWnd.
class CParent : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_IMAGE_REQUEST_EDITING)
            return 1;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

bool PutDib(const std::uint8_t* data, std::size_t size)
{
    if (!OpenClipboard(nullptr))
        return false;
    EmptyClipboard();
    // An empty input still gets one byte, since a movable block of size zero is allocated as
    // discarded.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    if (!block) {
        CloseClipboard();
        return false;
    }
    if (size)
        std::memcpy(GlobalLock(block), data, size);
    GlobalUnlock(block);
    const bool set = SetClipboardData(CF_DIB, block) != nullptr;
    // Once SetClipboardData succeeds the system owns the block, so it is freed here only on
    // failure.
    if (!set)
        GlobalFree(block);
    CloseClipboard();
    return set;
}

}  // namespace

bool ExerciseImagePaste(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return true;
    static ui::CScopedHeadlessPrompt* prompt = new ui::CScopedHeadlessPrompt;
    const std::uint8_t road = data[0];
    ++data;
    --size;
    CParent parent;
    parent.CreateEx(0, WS_VISIBLE, "fuzz", RECT{0, 0, 300, 200}, nullptr, 0);
    CDIBitmap start;
    start.Create(40, 30, 24);
    start.Fill(CRect(0, 0, 40, 30), RGB(10, 200, 10));
    // Declared before the view, which is given its address, and so destroyed after it.
    CCompressedImage image;
    if (!image.CreateFromDIB(start, CCompressedImage::PNG_IMAGE, 100, false))
        return false;
    CImageView view;
    view.SetImage(&image, 100, 16, RGB(255, 255, 255), true);
    if (!view.Create(WS_CHILD | WS_VISIBLE, 0, RECT{0, 0, 300, 200}, &parent, 1) || !view.EnterEditMode(0))
        return false;
    if ((road & 1) == 0) {
        if (!PutDib(data, size))
            return true;
        // Both answers are queued before the command runs. The second follows bit 1: road 2 gives
        // IDOK, road 0 IDCANCEL.
        prompt->QueueAnswer(IDOK);
        prompt->QueueAnswer((road & 2) ? IDOK : IDCANCEL);
        view.RunCommand(CImageView::ID_EDIT_PASTE);
    } else {
        static const char* kNames[] = {".png", ".jpg", ".bmp", ".gif"};
        char folder[] = "/tmp/qbx-imagepaste-XXXXXX";
        if (!::mkdtemp(folder))
            return true;
        // Road 5 is odd and (5 >> 1) & 3 = 2, which names the file picture.bmp.
        const std::string path = std::string(folder) + "/picture" + kNames[(road >> 1) & 3];
        {
            // The inner scope closes the stream, so the bytes are written out before the view
            // opens the file.
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        }
        view.InsertImageFiles({path});
        std::remove(path.c_str());
        ::rmdir(folder);
    }
    view.ExitEditMode();
    const CDIBitmap* main = view.GetProfInfo().GetMainDIB();
    if (!main || !main->IsValid() || view.GetProfInfo().GetCount() < 1)
        return false;
    // A picture that came in and was merged leaves the canvas at most the
    // limit; the floating one is gone.
    if (view.GetProfInfo().GetPastedDIB())
        return false;
    view.DestroyWindow();
    parent.DestroyWindow();
    return true;
}
