/*
 * Feeds one line to a list box that lives as long as the process, drawing it into a memory bitmap.
 * Each list mode is drawn with both flag values, then measured and turned into its shown text.
 * Last, the line becomes a real row for the extent and hit test calls, and is deleted again.
 */
#include "fuzz/xlistbox_line_exercise.h"

#include "platform/gdi/afxgdi.h"
#include "widgetkit/XListBox.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class CExerciseList : public XListBox {
public:
    // Reads a field, so one list can serve both modes without being created again.
    BOOL IsEditMultiLine() override { return m_bMultiLine; }
    BOOL m_bMultiLine = TRUE;
};

constexpr UINT kImage = 7901;
constexpr UINT kMask = 7902;

struct Fixture {
    Fixture()
        : image(CImageResource::Kind::Bitmap, kImage, 5, 7, std::vector<COLORREF>(35, RGB(200, 10, 10))),
          mask(CImageResource::Kind::Bitmap, kMask, 5, 7, std::vector<COLORREF>(35, RGB(0, 0, 0)))
    {
        list.Create(0, CRect(0, 0, 200, 120), nullptr, 1);
        list.AddBitmap(kImage, kMask);
        list.AddBitmap(kMask, 0);
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, 200, 120);
        dc.SelectObject(&bitmap);
    }
    CImageResource image;
    CImageResource mask;
    CExerciseList list;
    CDC dc;
    CBitmap bitmap;
};

}  // namespace

bool ExerciseListLine(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed, so the bitmap stays valid while it is selected into the DC.
    static Fixture* fixture = new Fixture;
    CExerciseList& list = fixture->list;
    // An exact copy on the heap, so that a read past the line is caught.
    const std::unique_ptr<char[]> copy(new char[size]);
    std::copy(data, data + size, copy.get());
    const std::string_view line(copy.get(), size);
    bool sound = true;
    for (BOOL multiLine : {TRUE, FALSE}) {
        list.m_bMultiLine = multiLine;
        for (WORD flags : {0, 1}) {
            list.SetInvertBitmaps(flags);
            list.DrawLine(&fixture->dc, CSize(200, 120), line, flags, 0, TRUE);
        }
        sound = sound && list.MeasureString(line) >= list.GetCharHeight() &&
                list.GetLineHeight(line) >= list.GetCharHeight();
        // What a screen reader is told holds no command byte.
        const std::string shown = list.GetShownText(line);
        // The cast matters where char is signed: byte 0xC3 would be -61 and count as a control
        // character.
        sound = sound && shown.size() <= size &&
                std::none_of(shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
    }
    // The loop leaves the mode at FALSE; the row is tested as multi-line.
    list.m_bMultiLine = TRUE;
    list.Add(new std::string(line));
    list.GetLineExtent(0);
    list.getBtnIDByHitPoint(CPoint(8, 3));
    // Leaves the list empty, so row 0 is the next call's own line.
    list.Delete(0);
    return sound;
}
