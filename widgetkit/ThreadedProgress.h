// CThreadedProgress: the small box that shows how far a long piece of work
// of the user-interface thread has come: a description over a progress
// bar. The work calls it between its steps and the loop does not run
// meanwhile, so every change is drawn at once. The box goes with the object.
// User-interface thread only.
#pragma once

#include <memory>
#include <string>

class CWnd;

class CThreadedProgress {
public:
    CThreadedProgress();
    ~CThreadedProgress();
    CThreadedProgress(const CThreadedProgress&) = delete;
    CThreadedProgress& operator=(const CThreadedProgress&) = delete;

    // Shows the box centred over the owner's window (the main window when
    // null), a window of its own above the others;
    // false when it could not be made (the calls below then do nothing).
    bool CreateProgressDialog(CWnd* owner = nullptr);
    void DestroyProgressDialog();
    bool IsShown() const;

    void SetDescription(const std::string& text);
    void SetRange(int lower, int upper);
    void SetStep(int step);
    void SetPos(int position);
    // Moves on by the step.
    void StepIt();
    int GetPos() const;

private:
    class CBox;
    std::unique_ptr<CBox> m_pBox;
};
