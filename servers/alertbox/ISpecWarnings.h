// The warnings server's interfaces: warnings the host collects, shown one at
// a time as a pop-up sliding out of a corner of the work area and all
// together in a dialog, made in process by CLSID or ProgID from the class
// table (platform/com). User-interface thread only: its sinks are called on
// it.
#pragma once

#include "platform/com/com.h"
#include "platform/wintypes/messages.h"

#include <list>
#include <string>

inline constexpr CLSID CLSID_SpecWarnings = {
    0x1497F793, 0x42D1, 0x4CCD, {0xAA, 0x50, 0x7D, 0x29, 0x6E, 0x50, 0x74, 0xBA}};
inline constexpr IID IID_ISpecWarnings = {
    0x671D5A72, 0x9DD6, 0x4478, {0x87, 0x78, 0x1B, 0x28, 0x7B, 0xE2, 0x13, 0x7C}};
inline constexpr IID IID__ISpecWarningsEvents = {
    0x88117580, 0x991F, 0x46D8, {0xA9, 0xC0, 0x7D, 0x63, 0x29, 0x0E, 0x46, 0x6D}};

// A warning's style: its icon.
enum : unsigned char {
    kWarningError = 0,         // the stop icon
    kWarningInformation = 2,   // the information icon
    // any other value: the exclamation icon
};

struct WarningInfo {
    std::string text;   // UTF-8
    unsigned char style = 1;
};
// An ordered list of warnings, as the host and the server hand it over.
using CWarningInfoList = std::list<WarningInfo>;

struct _ISpecWarningsEvents : IUnknown {
    // The number of warnings collected since the dialog was last shown.
    virtual HRESULT WarningsCountChanged(long count) = 0;

protected:
    ~_ISpecWarningsEvents() = default;
};

// E_POINTER for a null list or out pointer; the others always S_OK.
struct ISpecWarnings : IUnknown {
    // Collects the warning (a null text is an empty one) and queues it for
    // its pop-up; fires WarningsCountChanged.
    virtual HRESULT AddWarning(BSTR warning, unsigned char style) = 0;
    // Whether any warning was collected since the dialog was last shown.
    virtual HRESULT HasUnshownWarnings(BOOL* has) = 0;
    // Shows the collected warnings in the dialog, modal, after emptying the
    // lists (WarningsCountChanged with 0); nothing when none is collected.
    virtual HRESULT ShowUnshown() = 0;
    // Holds the pop-ups back while the count is above 0; in pairs.
    virtual HRESULT LockWarnings() = 0;
    virtual HRESULT UnlockWarnings() = 0;
    // A new list with a copy of the collected warnings; the caller owns it.
    virtual HRESULT GetWarnings(CWarningInfoList** list) = 0;
    // ClearWarnings, then AddWarnings.
    virtual HRESULT SetWarnings(const CWarningInfoList* list) = 0;
    // AddWarning for each in order.
    virtual HRESULT AddWarnings(const CWarningInfoList* list) = 0;
    // Empties both lists; fires WarningsCountChanged with 0.
    virtual HRESULT ClearWarnings() = 0;
    virtual HRESULT get_WarningsDlgCaption(BSTR* caption) = 0;
    virtual HRESULT put_WarningsDlgCaption(BSTR caption) = 0;
    virtual HRESULT get_WarningCaption(BSTR* caption) = 0;
    virtual HRESULT put_WarningCaption(BSTR caption) = 0;
    // The owner of the pop-ups and the dialog. No pop-up shows before it is
    // set: its timer window is its child.
    virtual HRESULT get_MainWindow(HWND* window) = 0;
    virtual HRESULT put_MainWindow(HWND window) = 0;
    // The connection point of the events.
    virtual HRESULT Advise(_ISpecWarningsEvents* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~ISpecWarnings() = default;
};
