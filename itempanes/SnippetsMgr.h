// The quick-text manager as the editor wrapper uses it (the interfaces are
// the snippets server's, servers/snippets). The server registers itself in
// the class table; where it is not registered, the wrapper tells the user
// once per attempt. User-interface thread only.
#pragma once

#include "servers/snippets/ISnippetsMgr.h"

#include <string>

// One reference to a manager. Each member asserts that there is an
// interface and does nothing without one; a failed call raises the COM
// error.
class CSnipperMgr {
public:
    // Creates and runs the manager; raises the COM error when the class
    // cannot be made. An object without ISnippetsMgr leaves no interface.
    CSnipperMgr();
    ~CSnipperMgr();
    CSnipperMgr(const CSnipperMgr&) = delete;
    CSnipperMgr& operator=(const CSnipperMgr&) = delete;

    bool HasInterface() const { return m_SnippetsMgrPtr != nullptr; }
    bool IsOn();
    void GoUp(long count);
    void GoDown(long count);
    void ClearPhrases();
    void Start(HWND parent);
    void Stop(bool returnCurrentPhrase);
    void SetFilter(const std::string& filter);
    void SetWindowTop(long top);
    void SetWindowLeft(long left);
    void SetLineHeight(unsigned long height);
    HWND GetHwnd();
    void InitFromText(const std::string& text, const std::string& start);
    unsigned long GetFilteredPhrasesCount();
    std::string GetFirstPhrase();
    DWORD Advise(_ISnippetsMgrEvents* sink);
    void Unadvise(DWORD cookie);

private:
    bool Check() const;

    CComPtr<ISnippetsMgr> m_SnippetsMgrPtr;
};
