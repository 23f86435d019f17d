// Combo boxes that draw their own entries and combo boxes with images, on
// the Qt face, offscreen: the box's WM_DRAWITEM paints the entries of the
// open list and the chosen one in its face, WM_MEASUREITEM gives their
// height, and a combo box with images shows each entry's image.
#include "platform/gdi/gdi.h"
#include "platform/ui/comboex.h"
#include "platform/uiqt/qtface.h"
#include "platform/uiqt/qtpeer.h"
#include "tests/support/qtwait.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>

#include <vector>

namespace {

// Indexed by entry number. The colours differ, so pixels counted for one swatch cannot come from
// another.
const COLORREF kSwatches[] = {RGB(213, 255, 255), RGB(250, 208, 174), RGB(168, 236, 236)};

// Each entry is a swatch of its colour, 22 pixels high.
class CSwatchCombo : public CComboBox {
public:
    int m_nDrawn = 0;
    // The item state from the latest drawing of the closed box's face; it stays 0 until such a
    // drawing comes.
    UINT m_nFaceState = 0;

protected:
    // The box answers its own draw and measure messages here, and everything else goes on to
    // CComboBox.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_DRAWITEM) {
            auto* record = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
            ++m_nDrawn;
            // Entries of the open list and the face arrive through the same message; this flag
            // tells the face apart.
            if (record->itemState & ODS_COMBOBOXEDIT)
                m_nFaceState = record->itemState;
            // itemID is unsigned, so the -1 that Windows uses for no entry becomes a huge number
            // and is kept out of the table too.
            if (record->itemID < 3)
                FillSolidRect(record->hDC, record->rcItem, kSwatches[record->itemID]);
            return TRUE;
        }
        if (message == WM_MEASUREITEM) {
            reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = 22;
            return TRUE;
        }
        return CComboBox::WindowProc(message, wParam, lParam);
    }
};

class CBox : public CWnd {
public:
    // The window is created in the constructor, so a test body can use m_box as a parent at once.
    CBox() { CreateEx(0, WS_POPUP | WS_CAPTION, "Combos", CRect(0, 0, 300, 200), nullptr, 0); }
};

// Counts the pixels that match the colour exactly; alpha is ignored and blended edge pixels do not
// count.
int Count(const QImage& image, COLORREF color)
{
    int found = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            found += RGB(qRed(pixel), qGreen(pixel), qBlue(pixel)) == color;
        }
    }
    return found;
}

class CombosQt : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(gdi::EnsureGuiApplication()); }
    // Declared before m_box so that the face is installed when the box creates its window.
    uiqt::CQtFace m_face;
    CBox m_box;
};

TEST_F(CombosQt, AnOwnerDrawnBoxPaintsItsEntriesAndItsFace)
{
    CSwatchCombo combo;
    ASSERT_TRUE(combo.CreateEx(0, WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS,
                               "", CRect(10, 10, 150, 300), &m_box, 3));
    for (const char* text : {"0", "1", "2"})
        combo.AddString(text);
    // Entry 1 is chosen, so the face must show the second swatch and none of the first.
    combo.SetCurSel(1);
    QWidget* box = uiqt::GetWidget(m_box);
    box->show();
    ASSERT_TRUE(testsupport::RunQtUntil([box] { return box->isVisible(); }));
    auto* widget = qobject_cast<QComboBox*>(uiqt::GetWidget(combo));
    ASSERT_NE(widget, nullptr);

    QApplication::processEvents();
    // Grabbing renders the widget into a pixmap, which makes the box draw its face.
    const QImage face = widget->grab().toImage();
    // A low bar instead of an exact area, so the style's frame and arrow do not matter.
    EXPECT_GT(Count(face, kSwatches[1]), 40);
    EXPECT_EQ(Count(face, kSwatches[0]), 0);
    EXPECT_TRUE(combo.m_nFaceState & ODS_COMBOBOXEDIT);

    widget->showPopup();
    QAbstractItemView* view = widget->view();
    ASSERT_TRUE(testsupport::RunQtUntil([view] { return view->isVisible(); }));
    // The 22 is the height the box answered to WM_MEASUREITEM.
    EXPECT_EQ(view->sizeHintForRow(0), 22);
    QApplication::processEvents();
    const QImage list = view->grab().toImage();
    for (const COLORREF swatch : kSwatches)
        EXPECT_GT(Count(list, swatch), 40);
    widget->hidePopup();
}

TEST_F(CombosQt, AComboBoxWithImagesShowsEachEntrysImage)
{
    CImageList images;
    images.Create(12, 12, ILC_MASK, 0, 0);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(&dc, 12, 12);
    HGDIOBJ old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(CRect(0, 0, 12, 12), RGB(200, 30, 30));
    // The bitmap is taken out of the device context before the image list reads it.
    dc.SelectObject(old);
    // The mask colour occurs nowhere in the solid red bitmap, so the whole image stays opaque.
    images.Add(&bitmap, RGB(255, 0, 255));

    CComboBoxEx combo;
    ASSERT_TRUE(combo.CreateEx(0, WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, "", CRect(10, 10, 150, 300), &m_box, 3));
    combo.SetImageList(&images);
    std::string inbox = "Inbox", plain = "Plain";
    COMBOBOXEXITEM item;
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_INDENT;
    item.iItem = 0;
    item.pszText = inbox.data();
    item.iImage = 0;
    item.iIndent = 1;
    combo.InsertItem(&item);
    // The record is reused with the first entry's image and indent still in it; the narrower mask
    // keeps them out of the second.
    item.mask = CBEIF_TEXT;
    item.iItem = 1;
    item.pszText = plain.data();
    combo.InsertItem(&item);
    combo.SetCurSel(0);
    auto* widget = qobject_cast<QComboBox*>(uiqt::GetWidget(combo));
    ASSERT_NE(widget, nullptr);
    ASSERT_EQ(widget->count(), 2);
    const QImage icon = widget->itemIcon(0).pixmap(widget->iconSize()).toImage();
    ASSERT_FALSE(icon.isNull());
    // The image stands behind its indent of ten pixels.
    EXPECT_EQ(icon.pixelColor(2, 5).alpha(), 0);
    // The 12 pixel image starts at x = 10, so x = 2 is in the clear indent and x = 14 is inside
    // the red.
    EXPECT_EQ(icon.pixelColor(14, 5), QColor(200, 30, 30));
    EXPECT_TRUE(widget->itemIcon(1).isNull());
}

}  // namespace
