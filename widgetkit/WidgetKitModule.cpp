#include "widgetkit/WidgetKitModule.h"

#include "common/QBXMessageNames.h"
#include "platform/ui/wnd.h"
#include "platform/wintypes/messages.h"
#include "widgetkit/DateWnd.h"
#include "widgetkit/dMessage.h"

#include <mutex>
#include <set>

namespace widgetkit {
namespace {

// Dialog 617: the message box, every place replaced when the box opens.
DialogTemplate MessageBoxTemplate()
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = 266;
    dialog.cy = 63;
    dialog.caption = "Dialog";
    return dialog;
}

struct SLoad {
    SLoad()
    {
        module = RegisterModule(kModuleName);
        RegisterDialogTemplate(module, MAKEINTRESOURCE(dlgMessage::kTemplateId), MessageBoxTemplate());
        RegisterListerTemplate(module);
        RegisterChoiceDialogTemplates(module);
        RegisterAuthenticationTemplate(module);
        RegisterEditComboValuesTemplate(module);
        dategrid::RegisterResources(module);
        RegisterRemoteSiteTemplate(module);
        for (int i = 0; i < kQBXCommonMessageCount; ++i)
            messages[i] = RegisterWindowMessageA(kQBXCommonMessageNames[i]);
    }
    HMODULE module = nullptr;
    UINT messages[kQBXCommonMessageCount] = {};
};

SLoad& GetLoad()
{
    static SLoad load;
    return load;
}

// Registers at load, not at first use: other libraries find the module by
// name.
[[maybe_unused]] const SLoad& g_load = GetLoad();

}  // namespace

DialogTemplate ModalTemplate(int cx, int cy, const char* caption, const char* fontFace)
{
    DialogTemplate dialog;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.cx = cx;
    dialog.cy = cy;
    dialog.caption = caption;
    dialog.fontFace = fontFace;
    return dialog;
}

void RegisterModalTemplateOnce(UINT id, int cx, int cy, const char* caption,
                               const std::function<void(DialogTemplate&)>& fill)
{
    static std::mutex mutex;
    static std::set<UINT> registered;
    std::lock_guard<std::mutex> lock(mutex);
    if (!registered.insert(id).second)
        return;
    DialogTemplate dialog = ModalTemplate(cx, cy, caption, "MS Shell Dlg");
    fill(dialog);
    RegisterDialogTemplate(AfxGetInstanceHandle(), MAKEINTRESOURCE(id), dialog);
}

void AddOkCancelHelp(DialogTemplate& dialog, const char* ok, int left, int y, int width, int height, int gap)
{
    constexpr DWORD child = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
    dialog.items.emplace_back("Button", ok, IDOK, child | BS_DEFPUSHBUTTON, left, y, width, height);
    dialog.items.emplace_back("Button", "&Cancel", IDCANCEL, child, left + width + gap, y, width, height);
    dialog.items.emplace_back("Button", "&Help", ID_HELP, child, left + 2 * (width + gap), y, width, height);
}

HMODULE GetModule()
{
    return GetLoad().module;
}

UINT GetCommonMessage(int index)
{
    return index >= 0 && index < kQBXCommonMessageCount ? GetLoad().messages[index] : 0;
}

}  // namespace widgetkit
