/*
 * Builds the templates of the page header, print and layout dialogs and of the preview bar in
 * memory and registers them under one module, so that dialogs can be created from them by id. The
 * builder functions return templates by value, SLoad's constructor hands them to the registry, and
 * GetLoad makes sure this happens once, at load or on the first RegisterResources call, whichever
 * comes first. Item order inside a template matters: it sets the tab order, the radio groups and
 * which edit a label or spin belongs to. The rest are help addresses and small control helpers
 * shared by the dialogs.
 */
#include "components/pagesetter/PagesetterModule.h"

#include "components/pagesetter/MarginsDlg.h"
#include "components/pagesetter/PageHeaderDlg.h"
#include "components/pagesetter/PrintDlg.h"
#include "components/pagesetter/PrintPreview.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"
#include "plaintools/HelpContext.h"

namespace pagesetter {
namespace {

// The templates' items all start out visible, so a control that does not apply has to be hidden
// after the dialog is created. Being constexpr, the value is ready even when the builders run
// during static initialisation.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
// Shared by several items of one dialog, so GetDlgItem cannot tell them apart. A label that code
// has to show, hide or enable needs an id of its own.
constexpr UINT kStatic = 0xFFFF;

// Dialog 200, "Page Header".
DialogTemplate PageHeaderTemplate()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 250;
    dialog.cy = 150;
    dialog.caption = "Page Header";
    auto& items = dialog.items;
    items.emplace_back("Button", "Position", kStatic, kChild | BS_GROUPBOX, 7, 7, 70, 46);
    // A radio group runs from one WS_GROUP item to the next: Top and Bottom form one, Left, Center
    // and Right the other. Without the flag on Left, choosing an alignment would clear the
    // position.
    items.emplace_back("Button", "Top", CPageHeaderDlg::kTopId, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                       15, 20, 50, 10);
    items.emplace_back("Button", "Bottom", CPageHeaderDlg::kBottomId, kChild | BS_AUTORADIOBUTTON, 15, 35, 50, 10);
    items.emplace_back("Button", "Alignment", kStatic, kChild | BS_GROUPBOX, 85, 7, 90, 46);
    items.emplace_back("Button", "Left", CPageHeaderDlg::kLeftId,
                       kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 93, 20, 35, 10);
    items.emplace_back("Button", "Center", CPageHeaderDlg::kCenterId, kChild | BS_AUTORADIOBUTTON, 133, 20, 38, 10);
    items.emplace_back("Button", "Right", CPageHeaderDlg::kRightId, kChild | BS_AUTORADIOBUTTON, 93, 35, 35, 10);
    // WS_GROUP here ends the alignment group, so the arrow keys stay among its three buttons.
    items.emplace_back("Button", "&Font", CPageHeaderDlg::kFontId, kChild | WS_TABSTOP | WS_GROUP, 183, 12, 60, 14);
    items.emplace_back("Static", "Format string", kStatic, kChild, 7, 62, 60, 8);
    items.emplace_back("Edit", "", CPageHeaderDlg::kFormatId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 72,
                       236, 14);
    items.emplace_back("Static",
                       "The following macro substitutions can be used\n\t%D - current date                    "
                       "       %T - current time                            %P - page number",
                       kStatic, kChild, 7, 92, 236, 28);
    items.emplace_back("Button", "&OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 73, 129, 54, 14);
    items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 131, 129, 54, 14);
    items.emplace_back("Button", "&Help", CPageHeaderDlg::kHelpId, kChild | WS_TABSTOP, 189, 129, 54, 14);
    return dialog;
}

// Dialog 100, "Print".
DialogTemplate PrintTemplate()
{
    using D = CPrintDlg;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 290;
    dialog.cy = 214;
    dialog.caption = "Print";
    auto& items = dialog.items;
    items.emplace_back("Static", "Printer:", 101, kChild, 7, 9, 30, 8);
    items.emplace_back("Static", "", D::kPrinterNameId, kChild, 40, 9, 150, 8);
    items.emplace_back("Button", "&Environment", D::kEnvironmentGroupId, kChild | BS_GROUPBOX, 7, 22, 214, 58);
    items.emplace_back("ComboBox", "", D::kEnvironmentListId, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 14,
                       35, 140, 14);
    items.emplace_back("Button", "P&rinter", D::kPrinterId, kChild | WS_TABSTOP, 160, 34, 54, 14);
    items.emplace_back("Button", "La&yout...", D::kLayoutId, kChild | WS_TABSTOP, 160, 52, 54, 14);
    items.emplace_back("Static", "Environment: a printer configuration for printing in a specific format.", kStatic,
                       kChild, 14, 54, 140, 20);
    items.emplace_back("Button", "Range", 107, kChild | BS_GROUPBOX, 7, 84, 100, 40);
    items.emplace_back("Button", "Se&lection", D::kSelectionId, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                       14, 96, 86, 10);
    items.emplace_back("Button", "Selected &Item(s)", D::kSelectedItemsId, kChild | BS_AUTORADIOBUTTON, 14, 109, 86,
                       10);
    // WS_GROUP ends the range group that begins at Selection.
    items.emplace_back("Button", "Print C&aptions", D::kCaptionsId, kChild | BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP,
                       114, 88, 100, 10);
    items.emplace_back("Button", "Print Page Numbers", D::kPageNumbersId, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 114,
                       101, 100, 10);
    items.emplace_back("Button", "Fit image to page", D::kFitImageId, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 114, 114,
                       100, 10);
    // Tab follows the order of this list, not the position on screen: Font, at y 124, comes before
    // the copies edit, and Outline, at y 106, before Help at y 79.
    items.emplace_back("Button", "&Font...", D::kFontId, kChild | WS_TABSTOP, 228, 124, 54, 14);
    // A label's mnemonic moves the focus to the next control that can take it, so the edit must
    // come directly after its label.
    items.emplace_back("Static", "&Copies:", D::kCopiesLabelId, kChild, 7, 132, 30, 8);
    items.emplace_back("Edit", "1", D::kCopiesId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 40, 130, 30, 12);
    items.emplace_back("Button", "Print Re&port", D::kPrintReportId, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 7, 148, 80,
                       10);
    items.emplace_back("Button", "As &Single Note", D::kSingleNoteId, kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 90, 148,
                       80, 10);
    items.emplace_back("ListBox", "", D::kReportListId, kChild | WS_TABSTOP | WS_BORDER | WS_VSCROLL, 7, 160, 214, 30);
    items.emplace_back("Static", "Static label", D::kWarningId, kChild, 7, 194, 214, 16);
    items.emplace_back("Button", "Pri&nt", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 228, 7, 54, 14);
    items.emplace_back("Button", "&Close", IDCANCEL, kChild | WS_TABSTOP, 228, 25, 54, 14);
    items.emplace_back("Button", "Pre&view", D::kPreviewId, kChild | WS_TABSTOP, 228, 43, 54, 14);
    items.emplace_back("Button", "&Page Header", D::kPageHeaderId, kChild | WS_TABSTOP, 228, 61, 54, 14);
    items.emplace_back("Button", "Outline", D::kOutlineId, kChild | WS_TABSTOP, 228, 106, 54, 14);
    items.emplace_back("Button", "&Help", D::kHelpId, kChild | WS_TABSTOP, 228, 79, 54, 14);
    return dialog;
}

// Dialog 300, "Layout".
DialogTemplate LayoutTemplate()
{
    using D = CMarginsDlg;
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 380;
    dialog.cy = 230;
    dialog.caption = "Layout";
    auto& items = dialog.items;
    items.emplace_back("Button", "Layout Type", kStatic, kChild | BS_GROUPBOX, 7, 7, 150, 26);
    // The only WS_GROUP in this dialog. A second set of radio buttons would need the flag on its
    // first button, or it would share one selection with the layout type.
    items.emplace_back("Button", "&Normal", D::kNormalId, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 12, 18,
                       44, 10);
    items.emplace_back("Button", "&Labels", D::kLabelsId, kChild | BS_AUTORADIOBUTTON, 58, 18, 44, 10);
    items.emplace_back("Button", "Co&lumns", D::kColumnsId, kChild | BS_AUTORADIOBUTTON, 104, 18, 48, 10);
    // One row for each label and edit pair. The label's id is the edit's id less one, except for
    // Gutter (339 and 342), so neither can be computed from the other.
    const struct {
        const char* label;
        UINT labelId;
        UINT editId;
        int x, y;
        int labelWidth;
    } edits[] = {{"&Left:", 306, D::kLeftId, 7, 40, 30},           {"&Right:", 308, D::kRightId, 7, 56, 30},
                 {"&Top:", 312, D::kTopId, 7, 72, 30},             {"&Bottom:", 314, D::kBottomId, 7, 88, 30},
                 {"&Vertical Pitch:", 310, D::kVPitchId, 76, 40, 70}, {"&Horizontal Pitch:", 316, D::kHPitchId, 76, 56, 70},
                 {"H&eight:", 320, D::kHeightId, 76, 72, 70},       {"&Width:", 325, D::kWidthId, 76, 88, 70},
                 {"Number &Across:", 322, D::kAcrossId, 76, 104, 70}, {"Number &Down:", 327, D::kDownId, 76, 120, 70},
                 {"Gutter:", 339, D::kGutterId, 76, 136, 70}};
    // Left has x 7 and label width 30, so its edit starts at 7 + 30 + 2 = 39 and ends at 67, clear
    // of the second column at 76. There the edits run from 148 to 176, and the spins from 176 to
    // 186.
    for (const auto& edit : edits) {
        // Two units down centres the 8-unit label on the 12-unit edit.
        items.emplace_back("Static", edit.label, edit.labelId, kChild, edit.x, edit.y + 2, edit.labelWidth, 8);
        // UDS_AUTOBUDDY ties a spin to the control created just before it, so nothing may be added
        // between a count's edit and its spin. UDS_SETBUDDYINT then makes the spin write its
        // position into that edit.
        items.emplace_back("Edit", "", edit.editId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                           edit.x + edit.labelWidth + 2, edit.y, 28, 12);
        // The two counts step by a spin at the edit's right.
        if (edit.editId == D::kAcrossId || edit.editId == D::kDownId)
            items.emplace_back("msctls_updown32", "", edit.editId == D::kAcrossId ? D::kAcrossSpinId : D::kDownSpinId,
                               kChild | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_AUTOBUDDY | UDS_ARROWKEYS,
                               edit.x + edit.labelWidth + 30, edit.y, 10, 12);
    }
    items.emplace_back("Static", "Environment &Name", 318, kChild, 7, 160, 70, 8);
    items.emplace_back("Edit", "", D::kNameId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 170, 170, 12);
    items.emplace_back("Static", "Use Avery Standard", 338, kChild, 7, 190, 70, 8);
    items.emplace_back("ComboBox", "", D::kStockId, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 80, 188, 97,
                       14);
    items.emplace_back("Button", "Colors As Solid Black Text", D::kColorsAsBlackId,
                       kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 185, 7, 130, 10);
    items.emplace_back("Button", "Solid White Background in Forms", D::kWhiteBackgroundId,
                       kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 185, 19, 130, 10);
    items.emplace_back("Button", "Print text background", D::kTextBackgroundId, kChild | BS_AUTOCHECKBOX | WS_TABSTOP,
                       185, 31, 130, 10);
    items.emplace_back("Button", "Multiple items per page", 330, kChild | BS_GROUPBOX, 185, 44, 188, 60);
    items.emplace_back("Button", "Allow &Multiple items per page", D::kAllowMultipleId,
                       kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 190, 55, 140, 10);
    items.emplace_back("Button", "Resist splitting items across &pages", D::kResistSplittingId,
                       kChild | BS_AUTOCHECKBOX | WS_TABSTOP, 190, 67, 150, 10);
    items.emplace_back("Static", "&Spacing between items", 333, kChild, 190, 81, 90, 8);
    items.emplace_back("Edit", "", D::kSpacingId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 282, 79, 28, 12);
    items.emplace_back("Static", "&Expand small items to:", 335, kChild, 190, 93, 90, 8);
    items.emplace_back("Edit", "", D::kExpandId, kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 282, 91, 28, 12);
    items.emplace_back("Static", "", D::kPictureId, kChild | WS_BORDER, 185, 108, 188, 96);
    items.emplace_back("Button", "&OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 201, 210, 54, 14);
    items.emplace_back("Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 260, 210, 54, 14);
    items.emplace_back("Button", "&Help", D::kHelpId, kChild | WS_TABSTOP, 319, 210, 54, 14);
    return dialog;
}

// Dialog 1002: the print preview's bar, a row of buttons.
DialogTemplate PreviewBarTemplate()
{
    DialogTemplate dialog;
    // A child without WS_VISIBLE: the bar sits inside another window and stays hidden until it is
    // shown.
    dialog.style = WS_CHILD;
    dialog.cx = 390;
    dialog.cy = 20;
    const struct {
        const char* text;
        UINT id;
    } buttons[] = {{"Pre&v Page", IDC_PREVIEW_PREV}, {"&Next Page", IDC_PREVIEW_NEXT},
                   {"Zoom &In", IDC_PREVIEW_ZOOM_IN}, {"Zoom &Out", IDC_PREVIEW_ZOOM_OUT},
                   {"&Print", IDC_PREVIEW_PRINT},    {"&Close", IDC_PREVIEW_CLOSE},
                   {"&Help", IDC_PREVIEW_HELP}};
    // Buttons are 50 wide and 4 apart, so the seven start at 4, 58, 112 and so on to 328, and the
    // last ends at 378 of 390. An eighth would end at 432, so cx has to grow with the table.
    int x = 4;
    for (const auto& button : buttons) {
        dialog.items.emplace_back("Button", button.text, button.id, kChild | WS_TABSTOP, x, 3, 50, 14);
        x += 54;
    }
    return dialog;
}

// Registration is the constructor's work. The module comes first because its handle is the key
// under which the four templates are stored.
struct SLoad {
    SLoad()
    {
        module = RegisterModule(kModuleName);
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CPageHeaderDlg::kTemplateId), PageHeaderTemplate());
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CPrintDlg::kTemplateId), PrintTemplate());
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CMarginsDlg::kTemplateId), LayoutTemplate());
        RegisterDialogTemplate(module, MAKEINTRESOURCE(IDD_PREVIEW_BAR), PreviewBarTemplate());
    }
    // This initialiser runs before the constructor's body, so it does not overwrite the handle
    // assigned there.
    HMODULE module = nullptr;
};

SLoad& GetLoad()
{
    // A local static is built on the first call only, so a caller in another file's static
    // initialisation still finds the templates registered, and later calls register nothing twice.
    static SLoad load;
    return load;
}

// Registers at load: dialogs find their templates by module.
[[maybe_unused]] const SLoad& g_load = GetLoad();

}  // namespace

// Dialogs call this before they open. The call also refers to this object file, which a linker
// taking it from a static library could otherwise leave out together with g_load.
void RegisterResources() { GetLoad(); }

// The path starts with a slash, so the site address should come without a trailing one. A c_str()
// taken from the returned temporary lasts only to the end of the calling statement.
std::string PrintingHelpAddress() { return GetHelpSiteAddress() + "/software/Printing/printing.html"; }

std::string PrintingTipsHelpAddress() { return GetHelpSiteAddress() + "/software/Printing/printing-tips.html"; }

std::string PreviewHelpAddress() { return GetHelpSiteAddress() + "/software/Printing/print-preview.html"; }

// An id the dialog does not have is ignored, so callers need not check for it first.
void ShowControl(CWnd& dialog, UINT id, bool show)
{
    if (CWnd* control = dialog.GetDlgItem(id))
        control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The focus is not moved here; a caller that disables the focused control has to move it on
// itself.
void EnableControl(CWnd& dialog, UINT id, bool enable)
{
    if (CWnd* control = dialog.GetDlgItem(id))
        control->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace pagesetter
