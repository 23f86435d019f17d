// The converter's progress shown through the host frame's progress bar and
// status text (platform/ui/frame.h), for a host that has a main frame. The
// user's wish to stop is handed in by Cancel. The frame must outlive the
// object; the thread that owns the frame calls it.
#pragma once

#include "components/converter/ConvertMgr.h"
#include "platform/ui/frame.h"

#include <atomic>

class CFrameProgress : public Brelmont::IProgress {
public:
    explicit CFrameProgress(CQBXFrame& frame) : m_frame(frame) {}
    // Takes the progress bar away when one was shown.
    ~CFrameProgress() override;

    void SetText(const char* text) override;
    // Shows a bar of upper - lower steps.
    void SetRange(int lower, int upper) override;
    void SetPos(int position) override;
    void SetStep(int step) override { m_nStep = step; }
    void StepIt() override;
    int IsCancelled() override { return m_bCancelled.load() ? 1 : 0; }

    // Any thread: the conversion stops at its next check.
    void Cancel() { m_bCancelled.store(true); }

private:
    CQBXFrame& m_frame;
    bool m_bShown = false;
    int m_nRange = 0;
    int m_nPosition = 0;
    int m_nStep = 1;
    std::atomic<bool> m_bCancelled{false};
};
