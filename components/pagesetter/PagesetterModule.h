// pagesetter's module and resources: the dialog templates of the print
// dialog (100), the page header dialog (200), the layout dialog (300) and
// of the print preview's bar (1002), registered
// under the module "pagesetter.dll" when the library loads; and the help
// pages of printing.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>

class CWnd;

namespace pagesetter {

constexpr const char* kModuleName = "pagesetter.dll";

// Registers the module and its templates; done at load, and again harmless.
void RegisterResources();

// The help topic of printing, the page of printing tips and the preview's.
std::string PrintingHelpAddress();
std::string PrintingTipsHelpAddress();
std::string PreviewHelpAddress();

// Shows or hides, enables or disables the dialog's control of that id, when
// it has one.
void ShowControl(CWnd& dialog, UINT id, bool show);
void EnableControl(CWnd& dialog, UINT id, bool enable);

}  // namespace pagesetter
