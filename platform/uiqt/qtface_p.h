// Implementation only: the parts the face installs.
#pragma once

#include "platform/ui/prompt.h"
#include "platform/ui/realiser.h"
#include "platform/ui/textmeasure.h"

#include <QFont>
#include <QObject>
#include <QTimer>

#include <memory>

namespace uiqt {

class CMessagePump {
public:
    CMessagePump();
    ~CMessagePump();
    CMessagePump(const CMessagePump&) = delete;
    CMessagePump& operator=(const CMessagePump&) = delete;

    void Pump();
    bool HasQuit() const { return m_bQuit; }
    int GetExitCode() const { return m_nExitCode; }

private:
    struct Target;
    std::shared_ptr<Target> m_pTarget;
    QObject m_receiver;
    QTimer m_timer;
    bool m_bQuit = false;
    int m_nExitCode = 0;
};

class CQtRealiser : public ui::IWindowRealiser {
public:
    std::unique_ptr<ui::IWindowPeer> Realise(CWnd& window) override;
    RECT GetWorkArea(HWND nearWindow) override;
    bool GetScreenRect(HWND child, RECT& rect) override;
    UINT TrackPopupMenu(HMENU menu, int x, int y, HWND owner) override;
    bool GetCursorPos(POINT& point) override;
    bool SetCursorPos(POINT point) override;
    bool WaitForInput() override;
    bool ShowNow(HWND window) override;
};

// The prompt seam's Qt face; calls from other threads are run on the
// user-interface thread, the caller waiting.
class CQtPrompt : public ui::IPrompt {
public:
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    void ShowErrorDialog(const std::string& text) override;
    bool ChooseKeys(HWND owner, const std::string& title, const std::vector<ui::PromptKey>& keys,
                    std::vector<size_t>& chosen) override;
    bool QueryKeyPassphrase(HWND owner, const std::string& title, const std::vector<ui::PromptKey>& keys,
                            ui::KeyPick pick, size_t& chosen, std::string& passphrase) override;
    void ShowMessageDialog(const ui::MessageDialogLayout& layout, ui::IMessageDialog& box) override;
    void RunDialog(CDialog& dialog) override;
    void ShowPopup(const ui::PopupContent& content) override;
};

// The widget of the window of the handle, for dialogs it owns; null when
// there is none.
class QWidget* OwnerWidget(HWND owner);
// Runs the function on the user-interface thread and waits for it.
void RunOnGuiThread(const std::function<void()>& function);

}  // namespace uiqt
