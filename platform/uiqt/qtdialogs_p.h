// Implementation only: the file, colour and font dialogs the face installs,
// and a LOGFONT as a QFont and back.
#pragma once

#include "platform/ui/colordialog.h"
#include "platform/ui/filedialog.h"
#include "platform/ui/fontdialog.h"
#include "platform/ui/printdialog.h"

#include <QFont>

namespace uiqt {

class CQtFileDialog : public ui::IFileDialog {
public:
    std::optional<ui::FileDialogAnswer> QueryFile(const ui::FileDialogRequest& request) override;
};

class CQtColorDialog : public ui::IColorDialog {
public:
    bool ChooseColor(HWND owner, COLORREF& color, DWORD flags) override;
};

// The font's colour is not offered: it stays as it was.
class CQtFontDialog : public ui::IFontDialog {
public:
    bool ChooseFont(HWND owner, LOGFONTA& font, COLORREF& color, DWORD flags) override;
};

// The print setup: the queues (the default one marked), the sheet and the
// orientation. Its widgets carry object names for tests: "qbxPrinter",
// "qbxPaper", "qbxPortrait", "qbxLandscape".
class CQtPrintSetupDialog : public ui::IPrintSetupDialog {
public:
    std::optional<ui::PrintSetupAnswer> QueryPrinter(const ui::PrintSetupRequest& request) override;
};

// The face, the height in pixels (character or cell height alike), weight,
// italic, underline and strike-out.
QFont FontOfLogFont(const LOGFONTA& font);
void LogFontOfFont(const QFont& font, LOGFONTA& out);

}  // namespace uiqt
