// The quick-text manager's interfaces: a pop-up list of stored phrases under
// the caret, made in process by CLSID from the class table (platform/com).
// Its "Closed" event reaches a sink the caller advises. Texts cross as
// BSTRs. User-interface thread only.
#pragma once

#include "platform/com/com.h"
#include "platform/wintypes/messages.h"

inline constexpr CLSID CLSID_SnippetsMgr = {
    0x96044B5B, 0xC75D, 0x4B52, {0x92, 0xFD, 0x37, 0xFB, 0x63, 0x52, 0xC4, 0xF5}};
inline constexpr IID IID_ISnippetsMgr = {
    0x84F1AE99, 0x390C, 0x4537, {0x8E, 0x42, 0xFA, 0x9A, 0x05, 0xFE, 0x71, 0x75}};
inline constexpr IID IID__ISnippetsMgrEvents = {
    0x9381461B, 0x9C37, 0x4806, {0x98, 0x15, 0x64, 0xB1, 0x1F, 0x78, 0x96, 0x53}};

// The manager's event interface.
struct _ISnippetsMgrEvents : IUnknown {
    // The pop-up closed; the phrase chosen (empty when an empty one was),
    // or null when none was.
    virtual HRESULT Closed(BSTR phrase) = 0;

protected:
    ~_ISnippetsMgrEvents() = default;
};

// Getters answer E_POINTER for a null out pointer; out texts are the
// caller's to free.
struct ISnippetsMgr : IUnknown {
    // Whether the pop-up exists.
    virtual HRESULT IsOn(BOOL* on) = 0;
    // The selection moves by count lines, never past the first or last.
    virtual HRESULT GoUp(long count) = 0;
    virtual HRESULT GoDown(long count) = 0;
    virtual HRESULT GoTop() = 0;
    virtual HRESULT GoBottom() = 0;
    // The selected line's text; empty without a pop-up or lines.
    virtual HRESULT GetCurrentPhrase(BSTR* phrase) = 0;
    virtual HRESULT ClearPhrases() = 0;
    // Adds a phrase unless one equal to it but for case is there.
    virtual HRESULT AddPhrase(BSTR phrase) = 0;
    // Opens the pop-up over the parent window, without activating it.
    virtual HRESULT Start(HWND parent) = 0;
    // Closes it, handing the selected phrase to Closed when asked.
    virtual HRESULT Stop(BOOL returnCurrentPhrase) = 0;
    virtual HRESULT get_Filter(BSTR* filter) = 0;
    virtual HRESULT put_Filter(BSTR filter) = 0;
    // The placement: left and top in screen coordinates; right and bottom
    // 0 let the size follow the candidates. Setting one moves an open
    // pop-up.
    virtual HRESULT get_WindowTop(long* top) = 0;
    virtual HRESULT put_WindowTop(long top) = 0;
    virtual HRESULT get_WindowRight(long* right) = 0;
    virtual HRESULT put_WindowRight(long right) = 0;
    virtual HRESULT get_WindowBottom(long* bottom) = 0;
    virtual HRESULT put_WindowBottom(long bottom) = 0;
    virtual HRESULT get_WindowLeft(long* left) = 0;
    virtual HRESULT put_WindowLeft(long left) = 0;
    // Whether the pop-up exists and holds the focus.
    virtual HRESULT IsSNDialogActive(BOOL* active) = 0;
    virtual HRESULT GetHwnd(HWND* window) = 0;
    // Replaces the phrases by the text's lines, filtered by start.
    virtual HRESULT InitFromText(BSTR text, BSTR start) = 0;
    virtual HRESULT GetPhrasesCount(unsigned long* count) = 0;
    virtual HRESULT GetFilteredPhrasesCount(unsigned long* count) = 0;
    virtual HRESULT GetFirstPhrase(BSTR* phrase) = 0;
    // The height of the caret's line, for opening above it.
    virtual HRESULT get_LineHeight(unsigned long* height) = 0;
    virtual HRESULT put_LineHeight(unsigned long height) = 0;
    // The connection point of the events: a reference to the sink is held
    // until Unadvise (or the manager's end); the sinks are called in the
    // order they were advised. E_POINTER for a null sink or cookie,
    // CONNECT_E_NOCONNECTION for a cookie not advised.
    virtual HRESULT Advise(_ISnippetsMgrEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~ISnippetsMgr() = default;
};
