// Wait cursors and progress: CQBWaitCursor puts up the application's wait
// cursor and a status-bar text for the length of an operation, at once or
// after a delay, optionally with a progress bar; CQBXProgressHelper keeps a
// stack of nested wait cursors for an operation made of steps; CCounter
// counts live instances in a shared number; CLockInfo is a plain record.
// The frame (platform/ui/frame.h) is borrowed and must outlive the cursors
// made on it. Wait cursors and progress helpers: user-interface thread
// only. CCounter: any thread.
#pragma once

#include "platform/ui/frame.h"

#include <atomic>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CQBWaitCursor {
public:
    // Down, with no text, delay or progress bar; the caller goes on with
    // __init__ or SetMessage. A null frame makes a cursor that shows nothing.
    explicit CQBWaitCursor(CQBXFrame* pFrame);
    // Constructs as above and calls __init__.
    CQBWaitCursor(CQBXFrame* pFrame, const std::string& text, DWORD delayMs = 0, UINT range = 0);
    // Ends the progress bar this cursor started, then takes it down.
    virtual ~CQBWaitCursor();
    CQBWaitCursor(const CQBWaitCursor&) = delete;
    CQBWaitCursor& operator=(const CQBWaitCursor&) = delete;

    // Without a delay puts the cursor up now (the status bar shows the
    // text); with one, arms it for Check. A range above 0 shows a progress
    // bar at once, even for a cursor still waiting for its delay. Without a
    // frame nothing happens.
    void __init__(const std::string& text, DWORD delayMs, UINT range);
    // Puts a delayed cursor up once its delay has run out: 1 when it did so
    // now, else 0. Nothing runs by itself; the owner calls Check.
    int Check();
    // Shows a new text; for a cursor that is up it replaces the top of the
    // stack of texts; a frame-only cursor goes up with it.
    void SetMessage(const std::string& text);
    // Takes the cursor down: the outer cursor's text shows again, or, when
    // none is left, the wait cursor goes and the status bar reads "Ready".
    void End();

    bool IsShown() const { return m_bShown; }
    // The status-bar texts of the cursors that are up, innermost last.
    static const std::vector<std::string>& GetMessages() { return s_messages; }

protected:
    // Called just before the application's wait cursor is raised or
    // lowered; does nothing here.
    virtual void OnActivate();

private:
    void BeginApplicationWaitCursor();

    bool m_bShown = false;
    DWORD m_nStartTick = 0;
    DWORD m_nDelay = 0;          // ms; 0: none
    std::string m_csMessage;
    CQBXFrame* m_pFrame;         // borrowed, may be null
    bool m_bProgressStarted = false;

    static std::vector<std::string> s_messages;
};

class CQBXProgressHelper {
public:
    CQBXProgressHelper() = default;
    // Expects every step ended; steps left open are ended innermost first.
    virtual ~CQBXProgressHelper();
    CQBXProgressHelper(const CQBXProgressHelper&) = delete;
    CQBXProgressHelper& operator=(const CQBXProgressHelper&) = delete;

    // The frame of the steps started later; borrowed.
    void SetQBXFrame(CQBXFrame* pFrame) { m_pFrame = pFrame; }
    // Opens a step: a wait cursor on the frame with the text, delay and
    // range, and the id that Update compares.
    void Start(const std::string& text, DWORD delayMs, UINT range, int id);
    // Sets the id of the innermost step; raises CQBXException when no step
    // is open.
    void SetID(int id);
    // Advances the progress bar when the innermost step has this id, on the
    // application's thread only; otherwise does nothing.
    void Update(int id);
    // Closes the innermost step (its cursor goes down and its progress bar
    // goes); raises CQBXException when no step is open.
    void End();

    bool IsEmpty() const { return m_waitCursors.empty(); }

private:
    std::vector<std::pair<int, std::unique_ptr<CQBWaitCursor>>> m_waitCursors;   // innermost last
    CQBXFrame* m_pFrame = nullptr;
};

// Counts itself in a shared number for its lifetime.
class CCounter {
public:
    explicit CCounter(std::atomic<LONG>& number) : m_pNumber(&number) { m_pNumber->fetch_add(1); }
    virtual ~CCounter() { m_pNumber->fetch_sub(1); }
    CCounter(const CCounter&) = delete;
    CCounter& operator=(const CCounter&) = delete;

private:
    std::atomic<LONG>* m_pNumber;
};

struct CRuntimeClass;

// A plain record of a lock: its address, the thread's class and handle.
class CLockInfo {
public:
    CLockInfo() = default;
    CLockInfo(DWORD lockAddress, const CRuntimeClass* pThreadClass, HANDLE hThread)
        : m_nLockAddress(lockAddress), m_pThreadClass(pThreadClass), m_hThread(hThread)
    {
    }

    DWORD GetLockAddress() const { return m_nLockAddress; }
    const CRuntimeClass* GetThreadClassInfo() const { return m_pThreadClass; }
    HANDLE GetThreadHandle() const { return m_hThread; }

private:
    DWORD m_nLockAddress = 0;
    const CRuntimeClass* m_pThreadClass = nullptr;
    HANDLE m_hThread = nullptr;
};
