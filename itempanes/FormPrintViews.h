// The print views of forms, databases, their fields and records. A form
// prints every field as on screen, scaled to the printer: the fields keep
// their vertical gaps and side-by-side places, each with its label, its
// box (filled with its colour unless the environment wants white
// backgrounds), its value drawn by the field's window and its frame. A
// field prints alone through its window; a database in grid mode prints
// its conversion into a note, otherwise its records one by one in the view
// context's order and filter. A record prints as text: the note converted
// from a form made of it. Forms, fields and records print through the
// item's form window (SetElementWnd); without one the item's caption is
// printed, traced, and the job goes on. User-interface thread only.
#pragma once

#include "itempanes/ElementPrintView.h"

#include <string>

class CDBField;
class CDBFieldWnd;
class CDBRecordNode;
class CElement;
class CFormBase;
class CFormBaseWnd;
class CQBXOptions;

class CFormPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;

    // Labels lie this many device units off their field's box.
    static constexpr int kLabelGap = 10;

protected:
    int PrintForm(CFormBaseWnd& window, CFormBase& form, CPrintEngine& engine);
    // The box grows down with a value that wraps below it.
    int PrintField(CPrintEngine& engine, const CDBField& field, CRect& rect, const CQBXOptions& options);
    static void DrawFrame(CDC* dc, const CRect* rect, int width);
    // The item's rectangle on screen, its view's origin taken off.
    static void GetElementRect(const CElement& element, CRect& rect);
    // The item's form window; null when it was given none.
    CFormBaseWnd* GetFormWnd() const;
};

class CFieldPrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }
    // The field window's value at the print position, at its screen size
    // scaled to the printer; Y goes below it.
    virtual int Print(CDBFieldWnd& window, CPrintEngine& engine);
};

class CDatabasePrintView : public CElementPrintView {
public:
    using CElementPrintView::CElementPrintView;
    int Print(CPrintEngine& engine) override;
    int ShouldPrintCaption(const CPrintEngine&) const override { return 0; }

protected:
    int PrintGrid(CPrintEngine& engine);
    int PrintRecordsAsForms(CPrintEngine& engine);
};

class CRecordPrintView : public CFormPrintView {
public:
    using CFormPrintView::CFormPrintView;
    int Print(CPrintEngine& engine) override;
    // The form's caption, then " - " and the record's place of the form's
    // records ("Stock - 3/10").
    int GetCaptionInfo(CCaptionInfo& info) override;

protected:
    int PrintRecordAsText(CDBRecordNode& record, CPrintEngine& engine);
};
