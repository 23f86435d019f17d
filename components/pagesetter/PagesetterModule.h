// pagesetter's module and resources: the dialog templates of the page
// header dialog (200) and of the print preview's bar (1002), registered
// under the module "pagesetter.dll" when the library loads; and the help
// pages of printing.
#pragma once

#include <string>

namespace pagesetter {

constexpr const char* kModuleName = "pagesetter.dll";

// Registers the module and its templates; done at load, and again harmless.
void RegisterResources();

// The help topic of printing, the page of printing tips and the preview's.
std::string PrintingHelpAddress();
std::string PrintingTipsHelpAddress();
std::string PreviewHelpAddress();

}  // namespace pagesetter
