// The quick-text manager as the editor wrapper uses it: a pop-up list of
// stored phrases under the caret, created in process by CLSID from the
// class table (platform/com). The server that implements it is a library
// of its own; where it is not built the class table lacks it, and the
// wrapper tells the user once per attempt. Its "Closed" event reaches the
// wrapper through a sink it advises. Texts cross as BSTRs. User-interface
// thread only.
#pragma once

#include "platform/com/com.h"
#include "platform/wintypes/messages.h"

#include <string>

inline constexpr CLSID CLSID_SnippetsMgr = {
    0x96044B5B, 0xC75D, 0x4B52, {0x92, 0xFD, 0x37, 0xFB, 0x63, 0x52, 0xC4, 0xF5}};
inline constexpr IID IID_ISnippetsMgr = {
    0x84F1AE99, 0x390C, 0x4537, {0x8E, 0x42, 0xFA, 0x9A, 0x05, 0xFE, 0x71, 0x75}};
inline constexpr IID IID__ISnippetsMgrEvents = {
    0x9381461B, 0x9C37, 0x4806, {0x98, 0x15, 0x64, 0xB1, 0x1F, 0x78, 0x96, 0x53}};

// The manager's event interface.
struct _ISnippetsMgrEvents {
    // The pop-up closed; the phrase chosen, or null when none was.
    virtual BOOL Closed(BSTR phrase) = 0;

protected:
    ~_ISnippetsMgrEvents() = default;
};

struct ISnippetsMgr : IUnknown {
    virtual HRESULT IsOn(BOOL* on) = 0;
    virtual HRESULT GoUp(long count) = 0;
    virtual HRESULT GoDown(long count) = 0;
    virtual HRESULT ClearPhrases() = 0;
    // Opens the pop-up over the parent window.
    virtual HRESULT Start(HWND parent) = 0;
    // Closes it, handing the selected phrase to Closed when asked.
    virtual HRESULT Stop(BOOL returnCurrentPhrase) = 0;
    virtual HRESULT put_Filter(BSTR filter) = 0;
    virtual HRESULT put_WindowTop(long top) = 0;
    virtual HRESULT put_WindowLeft(long left) = 0;
    virtual HRESULT put_LineHeight(unsigned long height) = 0;
    virtual HRESULT GetHwnd(HWND* window) = 0;
    // Replaces the phrases by the text's lines, filtered by start.
    virtual HRESULT InitFromText(BSTR text, BSTR start) = 0;
    virtual HRESULT GetFilteredPhrasesCount(unsigned long* count) = 0;
    virtual HRESULT GetFirstPhrase(BSTR* phrase) = 0;
    // The connection point of the events: the sink stays the caller's.
    virtual HRESULT Advise(_ISnippetsMgrEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~ISnippetsMgr() = default;
};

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
