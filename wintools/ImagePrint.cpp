/*
 * Plans a print by plain arithmetic and keeps nothing between calls. A caller takes a scale from
 * GetImagePrintScale and hands that same scale to GetImagePrintSections, which gets the printed
 * size from it, cuts height and width separately with Cut and crosses the two lists into sections.
 */
#include "wintools/ImagePrint.h"

#include <algorithm>

namespace {

// One axis of the cut: (pixel start, pixels, printed) per piece.
struct CPiece {
    int start;
    int pixels;
    int printed;
};

std::vector<CPiece> Cut(int pixels, int printed, int output, float scale)
{
    std::vector<CPiece> pieces;
    int pixelStart = 0;
    int printedLeft = printed;
    while (pixelStart < pixels && printedLeft > 0) {
        const int pixelsLeft = pixels - pixelStart;
        const int printedHere = std::min(printedLeft, output);
        // The last piece takes the pixels that remain, so truncation loses none. 800 pixels at
        // scale 3 are 2400 printed; with an output of 1000 the pieces hold 333, 333 and 134
        // pixels, printed 1000, 1000 and 400.
        int pixelsHere = printedLeft <= output ? pixelsLeft : static_cast<int>(static_cast<float>(output) / scale);
        // A scale larger than the output would truncate to 0 pixels. The loop condition keeps
        // pixelsLeft at 1 or more, so the bounds are valid.
        pixelsHere = std::clamp(pixelsHere, 1, pixelsLeft);
        pieces.push_back({pixelStart, pixelsHere, printedHere});
        pixelStart += pixelsHere;
        printedLeft -= printedHere;
    }
    return pieces;
}

}  // namespace

CImagePrintScale GetImagePrintScale(const CSize& picture, const CSize& output, const CSize* target,
                                    const CSize& printerPixelsPerInch, const CSize& screenPixelsPerInch,
                                    bool fitToPage)
{
    CImagePrintScale scale;
    if (target) {
        if (picture.cx > 0 && picture.cy > 0) {
            scale.x = static_cast<float>(target->cx) / static_cast<float>(picture.cx);
            scale.y = static_cast<float>(target->cy) / static_cast<float>(picture.cy);
        }
        return scale;
    }
    if (screenPixelsPerInch.cx > 0 && screenPixelsPerInch.cy > 0) {
        scale.x = static_cast<float>(printerPixelsPerInch.cx) / static_cast<float>(screenPixelsPerInch.cx);
        scale.y = static_cast<float>(printerPixelsPerInch.cy) / static_cast<float>(screenPixelsPerInch.cy);
    }
    if (fitToPage && picture.cx > 0 && picture.cy > 0 && output.cx > 0 && output.cy > 0 && scale.x > 0 &&
        scale.y > 0) {
        // The tighter axis decides for both, and the factor may enlarge too. A 1000 x 500 picture
        // at scale 4 with a 2000 x 2000 output gives min(0.5, 1), so the scale becomes 2.
        const float fit = std::min(static_cast<float>(output.cx) / scale.x / static_cast<float>(picture.cx),
                                   static_cast<float>(output.cy) / scale.y / static_cast<float>(picture.cy));
        scale.x *= fit;
        scale.y *= fit;
    }
    return scale;
}

CSize GetPrintedImageSize(const CSize& picture, const CImagePrintScale& scale)
{
    return CSize(static_cast<int>(static_cast<float>(picture.cx) * scale.x),
                 static_cast<int>(static_cast<float>(picture.cy) * scale.y));
}

std::vector<CImagePrintSection> GetImagePrintSections(const CSize& picture, const CSize& output,
                                                      const CImagePrintScale& scale)
{
    std::vector<CImagePrintSection> sections;
    // Cut divides by the scale, so zero must stop here.
    if (picture.cx <= 0 || picture.cy <= 0 || output.cx <= 0 || output.cy <= 0 || scale.x <= 0 || scale.y <= 0)
        return sections;
    const CSize printed = GetPrintedImageSize(picture, scale);
    const std::vector<CPiece> rows = Cut(picture.cy, printed.cy, output.cy, scale.y);
    const std::vector<CPiece> columns = Cut(picture.cx, printed.cx, output.cx, scale.x);
    for (const CPiece& row : rows) {
        for (const CPiece& column : columns) {
            CImagePrintSection section;
            section.source = CRect(column.start, row.start, column.start + column.pixels, row.start + row.pixels);
            section.printed = CSize(column.printed, row.printed);
            section.bNewPage = !sections.empty();
            sections.push_back(section);
        }
    }
    return sections;
}
