#include "components/pagesetter/PagesetterModule.h"

#include "components/pagesetter/PageHeaderDlg.h"
#include "components/pagesetter/PrintPreview.h"
#include "platform/ui/controls.h"
#include "platform/ui/resources.h"
#include "platform/ui/wnd.h"
#include "plaintools/HelpContext.h"

namespace pagesetter {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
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
    items.emplace_back("Button", "Top", CPageHeaderDlg::kTopId, kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                       15, 20, 50, 10);
    items.emplace_back("Button", "Bottom", CPageHeaderDlg::kBottomId, kChild | BS_AUTORADIOBUTTON, 15, 35, 50, 10);
    items.emplace_back("Button", "Alignment", kStatic, kChild | BS_GROUPBOX, 85, 7, 90, 46);
    items.emplace_back("Button", "Left", CPageHeaderDlg::kLeftId,
                       kChild | BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 93, 20, 35, 10);
    items.emplace_back("Button", "Center", CPageHeaderDlg::kCenterId, kChild | BS_AUTORADIOBUTTON, 133, 20, 38, 10);
    items.emplace_back("Button", "Right", CPageHeaderDlg::kRightId, kChild | BS_AUTORADIOBUTTON, 93, 35, 35, 10);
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

// Dialog 1002: the print preview's bar, a row of buttons.
DialogTemplate PreviewBarTemplate()
{
    DialogTemplate dialog;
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
    int x = 4;
    for (const auto& button : buttons) {
        dialog.items.emplace_back("Button", button.text, button.id, kChild | WS_TABSTOP, x, 3, 50, 14);
        x += 54;
    }
    return dialog;
}

struct SLoad {
    SLoad()
    {
        module = RegisterModule(kModuleName);
        RegisterDialogTemplate(module, MAKEINTRESOURCE(CPageHeaderDlg::kTemplateId), PageHeaderTemplate());
        RegisterDialogTemplate(module, MAKEINTRESOURCE(IDD_PREVIEW_BAR), PreviewBarTemplate());
    }
    HMODULE module = nullptr;
};

SLoad& GetLoad()
{
    static SLoad load;
    return load;
}

// Registers at load: dialogs find their templates by module.
[[maybe_unused]] const SLoad& g_load = GetLoad();

}  // namespace

void RegisterResources() { GetLoad(); }

std::string PrintingHelpAddress() { return GetHelpSiteAddress() + "/software/Printing/printing.html"; }

std::string PrintingTipsHelpAddress() { return GetHelpSiteAddress() + "/software/Printing/printing-tips.html"; }

std::string PreviewHelpAddress() { return GetHelpSiteAddress() + "/software/Printing/print-preview.html"; }

}  // namespace pagesetter
