// The frame seam: what code below the desktop program may ask of the host's
// main frame, namely a status-bar text, a progress bar and the application's
// wait-cursor count. The host implements CQBXFrame on its main window and
// hands it to the wait cursors by pointer; nothing below keeps a frame of
// its own. Calls come on the user-interface thread only.
#pragma once

#include "platform/wintypes/wintypes.h"

#include <string>
#include <vector>

class CQBXFrame {
public:
    virtual ~CQBXFrame() = default;

    // Shows the text in the status bar; the second argument is the host's
    // (callers pass 0).
    virtual void SetStatusText(const std::string& text, int pane) = 0;
    // Shows a progress bar of `range` steps, at step 0.
    virtual void StartProgress(UINT range, int pane) = 0;
    // Removes the progress bar.
    virtual void EndProgress(int pane) = 0;
    // Advances the progress bar by one step.
    virtual void StepProgress(int pane) = 0;

    // The application's wait cursor, counted as MFC counts it: Begin raises
    // the count and shows the cursor, Restore shows it again without
    // counting (after something else changed the cursor), End lowers the
    // count and takes the cursor away when the count reaches 0.
    virtual void BeginWaitCursor() = 0;
    virtual void RestoreWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
};

namespace ui {

// A frame that draws nothing and records every call in order, for tests.
class CRecordingFrame : public CQBXFrame {
public:
    void SetStatusText(const std::string& text, int pane) override;
    void StartProgress(UINT range, int pane) override;
    void EndProgress(int pane) override;
    void StepProgress(int pane) override;
    void BeginWaitCursor() override;
    void RestoreWaitCursor() override;
    void EndWaitCursor() override;

    // Lets a test put marks of its own between the frame's calls.
    void Note(const std::string& text);

    // The calls so far, one text each: SetStatusText(Ready,0),
    // StartProgress(10,0), EndProgress(0), StepProgress(0),
    // BeginWaitCursor, RestoreWaitCursor, EndWaitCursor, or a note.
    const std::vector<std::string>& GetCalls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

    // The state the calls left behind.
    int GetWaitCursorCount() const { return m_nWaitCursorCount; }
    const std::string& GetStatusText() const { return m_csStatusText; }
    bool IsProgressShown() const { return m_bProgress; }
    UINT GetProgressRange() const { return m_nProgressRange; }
    UINT GetProgressPosition() const { return m_nProgressPosition; }

private:
    std::vector<std::string> m_calls;
    int m_nWaitCursorCount = 0;
    std::string m_csStatusText;
    bool m_bProgress = false;
    UINT m_nProgressRange = 0;
    UINT m_nProgressPosition = 0;
};

}  // namespace ui
