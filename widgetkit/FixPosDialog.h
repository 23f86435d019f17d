// CFixPosDialog: a dialog that opens where the user last left a dialog of
// its class. The place is kept in the registry, under the workspace's
// section "DlgPos\class <most-derived class name>", as the four numbers
// "Top", "Left", "Bottom" and "Right" of the normal window rectangle in
// screen coordinates. All dialogs of one class share one place; every
// instance writes it when its window is destroyed. Registry failures are
// silent: nothing stored means the template's place. Without an installed
// workspace (GetWorkspace) nothing is read or written, and that is
// asserted. User-interface thread only.
#pragma once

#include "platform/ui/wnd.h"

#include <string>

class CFixPosDialog : public CDialog {
public:
    CFixPosDialog(UINT templateId, CWnd* parent = nullptr);
    CFixPosDialog(const char* templateName, CWnd* parent = nullptr);
    CFixPosDialog();

    // Remembers the focus, asserts off the application's thread (and goes
    // on), runs the dialog, then gives the focus back.
    INT_PTR DoModal() override;
    // CDialog's, then RestorePos.
    BOOL OnInitDialog() override;
    // Whether OnInitDialog put the dialog at its stored place.
    bool IsPositionRestored() const { return m_bPositionRestored; }

    // The registry key of the dialog's class (below HKEY_CURRENT_USER);
    // empty without a workspace.
    std::string GetPositionKey() const;

protected:
    // SavePos, then CWnd's.
    void OnDestroy() override;
    void RestorePos();
    void SavePos();

private:
    bool m_bPositionRestored = false;
};
