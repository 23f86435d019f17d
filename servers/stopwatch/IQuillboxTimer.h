// The stopwatch's interfaces: the generic one of a modeless dialog the host
// creates, places and shows (INonmodalDialog), and the stopwatch's own
// (IQuillboxTimer). Made in process by CLSID or ProgID from the class table
// (platform/com). User-interface thread only.
#pragma once

#include "platform/com/com.h"
#include "platform/wintypes/messages.h"
#include "platform/wintypes/timetypes.h"

inline constexpr CLSID CLSID_QuillboxTimer = {
    0xB394B046, 0x7005, 0x452D, {0x9D, 0xB5, 0x6A, 0x99, 0xFF, 0xEC, 0x7D, 0xA2}};
inline constexpr IID IID_INonmodalDialog = {
    0xD51BE2CB, 0xB7E9, 0x4749, {0x82, 0x87, 0xFD, 0x08, 0x07, 0x85, 0x0B, 0xB0}};
inline constexpr IID IID_IQuillboxTimer = {
    0xB8E07522, 0xB7F8, 0x4720, {0xBF, 0x3C, 0x85, 0x29, 0x68, 0xEC, 0xC1, 0x2A}};

// S_FALSE where a window operation could not be done (no dialog, or the
// window refused); E_POINTER for a null out pointer.
struct INonmodalDialog : IUnknown {
    // Makes the dialog under the parent, hidden, unless it exists; S_OK when
    // it exists afterwards.
    virtual HRESULT CreateDlg(HWND parent) = 0;
    virtual HRESULT DestroyDlg() = 0;
    // ShowWindow with the command (SW_SHOW, SW_HIDE...).
    virtual HRESULT ShowDlg(long command) = 0;
    virtual HRESULT BringDlgToTop() = 0;
    // Centres the dialog over that window.
    virtual HRESULT CenterDlg(HWND over) = 0;
    // The dialog's window rectangle in screen coordinates.
    virtual HRESULT GetDlgRect(RECT* rect) = 0;
    // Moves the dialog, keeping its size.
    virtual HRESULT MoveDlg(long x, long y) = 0;
    // S_FALSE when no window had the focus before.
    virtual HRESULT SetActiveDlg() = 0;
    virtual HRESULT get_DlgCaption(BSTR* caption) = 0;
    virtual HRESULT put_DlgCaption(BSTR caption) = 0;
    virtual HRESULT GetDlgExist(BOOL* exists) = 0;
    virtual HRESULT GetDlgVisible(BOOL* visible) = 0;
    // Null before the dialog is made and after it is gone.
    virtual HRESULT GetDlgHWND(HWND* window) = 0;

protected:
    ~INonmodalDialog() = default;
};

// Spans are days as a DATE. Every member but get_TimeSpan and IsTimerOn
// answers S_FALSE and does nothing while the dialog does not exist.
struct IQuillboxTimer : IUnknown {
    // The span measured up to the last stop (or set), without the running
    // segment.
    virtual HRESULT get_TimeSpan(DATE* span) = 0;
    // The measured span becomes the value (invalid beyond 3615897 days) and
    // the running segment starts anew.
    virtual HRESULT put_TimeSpan(DATE span) = 0;
    virtual HRESULT Start() = 0;
    virtual HRESULT Stop() = 0;
    // Back to zero; a running stopwatch goes on running.
    virtual HRESULT Reset() = 0;
    virtual HRESULT IsTimerOn(BOOL* on) = 0;

protected:
    ~IQuillboxTimer() = default;
};
