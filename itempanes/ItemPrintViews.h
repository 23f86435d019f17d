// The print views of attachments, dividers and pictures. An attachment
// prints its display name in the plain caption font (no caption block, no
// item end, so no spacing follows it); a divider a rule across the page
// with its caption set into it, 100 device units in, in the caption's
// colour always; a picture its caption block and then the picture at its
// size on the screen (or fitted to the page), cut into page-sized
// sections. User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

class CAttachmentNode;
class CDIBitmap;
class CReportNode;

class CAttachmentPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

protected:
    int PrintAttachment(CAttachmentNode& attachment, CPrintEngine& engine);
};

class CDividerPrintView : public CElementPrintView {
public:
    // Where the caption starts right of XMin, device units.
    static constexpr int kCaptionIndent = 100;

    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }
};

class CImagePrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    // A picture that does not decode prints the caption alone, is traced,
    // and the job goes on.
    int Print(CPrintEngine& engine) override;
};

// A report prints as the note the document converts it into; a report
// whose text cannot be read prints its caption, is traced, and the job
// goes on.
class CReportPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

protected:
    int PrintReport(CReportNode& report, CPrintEngine& engine);
};

// An OLE object prints its caption and then its cached picture (the item's
// metafile picture, else the bitmap or metafile its object keeps) from Y
// down, at its size on the screen scaled to the printer, on a new page
// when it does not fit; Y goes below it. No object here prints itself, so
// the engine's job always goes on. Without a picture the caption alone
// prints, traced.
class COLEPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

protected:
    // Printing by the object's own program: never here (0).
    int OlePrint(CPrintEngine&) { return 0; }
};

// Prints the picture from Y down on the engine, as the scale rule says,
// over as many pages as it takes (a target rectangle instead: into it);
// false without a DC or environment.
bool PrintPicture(CPrintEngine& engine, CDIBitmap& picture, const CRect* target);
