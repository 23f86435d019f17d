// A page of an item's text as the preview page cache keeps it: where the
// text goes on on the next page and where the engine's position stood
// below the page, so that a later run of the preview takes its place on
// page n without drawing pages 1 to n - 1 (CQBTer::Print).
#pragma once

#include "components/pagesetter/PreviewHash.h"

#include <memory>

class CTerPreviewPageInfo : public CPreviewPageInfo {
public:
    CTerPreviewPageInfo(long nextPosition, int nextY, int column, int row)
        : m_nNextPosition(nextPosition), m_nNextY(nextY), m_nColumn(column), m_nRow(row)
    {
    }
    std::unique_ptr<CPreviewPageInfo> Clone() const override { return std::make_unique<CTerPreviewPageInfo>(*this); }

    // The text position the next page starts at; 0 when the text ended on
    // this page.
    long m_nNextPosition;
    // The engine's Y after the page's text, the target's pixels.
    int m_nNextY;
    // The engine's label or column cell when the page was recorded.
    int m_nColumn;
    int m_nRow;
};
