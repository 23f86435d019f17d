#include "components/converter/LegacyImportModule.h"

#include "components/converter/elements/EncrFileSearch.h"
#include "platform/ui/wnd.h"

namespace legacyimport {
namespace {

struct SLoad {
    SLoad()
    {
        module = RegisterModule(kModuleName);
        DialogTemplate dialog;
        dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
        dialog.cx = 203;
        dialog.cy = 94;
        dialog.caption = "Quillbox";
        RegisterDialogTemplate(module, MAKEINTRESOURCE(old_qb::CdEncrFileSearch::kTemplateId), dialog);
    }
    HMODULE module = nullptr;
};

SLoad& GetLoad()
{
    static SLoad load;
    return load;
}

// Registers at load, not at first use: dialogs find the module by name.
[[maybe_unused]] const SLoad& g_load = GetLoad();

}  // namespace

HMODULE GetModule()
{
    return GetLoad().module;
}

}  // namespace legacyimport
