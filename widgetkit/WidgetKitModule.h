// widgetkit as a module: it registers itself as "widgetkit.dll" with its
// dialog templates when it loads, and registers the common list of window
// messages (common/QBXMessageNames.h) so that its numbers agree with every
// other library's. Read on any thread after load.
#pragma once

#include "platform/ui/resources.h"

#include <functional>

namespace widgetkit {

// "widgetkit.dll", the name GetModuleHandle finds the library by.
inline constexpr const char* kModuleName = "widgetkit.dll";

// widgetkit's module handle.
HMODULE GetModule();
// The number of the common message of that index (the order of the
// names), as widgetkit registered it.
UINT GetCommonMessage(int index);

// A modal dialog's template of that size (dialog units), caption and font.
DialogTemplate ModalTemplate(int cx, int cy, const char* caption, const char* fontFace);
// Registers, once in the process, the modal template of that size and
// caption in the application's module, its controls added by fill.
void RegisterModalTemplateOnce(UINT id, int cx, int cy, const char* caption,
                               const std::function<void(DialogTemplate&)>& fill);
// "&OK" (or another text for OK), "&Cancel" and "&Help" in a row.
void AddOkCancelHelp(DialogTemplate& dialog, const char* ok, int left, int y, int width, int height, int gap);

// The templates of the dialogs, each registered by the file of its dialog.
void RegisterListerTemplate(HMODULE module);
void RegisterChoiceDialogTemplates(HMODULE module);
void RegisterAuthenticationTemplate(HMODULE module);
void RegisterEditComboValuesTemplate(HMODULE module);
void RegisterRemoteSiteTemplate(HMODULE module);

}  // namespace widgetkit
